#pragma once
// What the register windows of module L share: the notification hubs of the module. The open
// window of a class (OpenForm) and the detail controls of a window's .ui (SetupDetailUi) come with
// the register windows of the forms layer.

#include "forms/GlobalRegisters.h"

class TDataSource;
class TNotifyEvents;
class TNotifySubscriber;
class TdmL;

// The notification hub of a data source of module L; null when the module or the hub is not there.
TNotifyEvents *HubOfL(TDataSource *source);

// Subscribes the window to the notification hub of a data source of module L with the flags,
// or takes the subscription back; nothing when the module or the hub is not there.
void HubL(TNotifySubscriber *okno, TDataSource *source, unsigned flags, bool pripojit);
