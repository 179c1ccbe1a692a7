#pragma once
// Connects the main window's help menu to the program's own dialogs: help and law texts, the
// order form, the support report, the about box and the older program's module. One call at
// start-up, once the main window exists. (The colour dialogs, the program settings and the
// help's contents are the forms' providers.)

#include <QtCore/QStringList>

class TfmMain;

// An item that the window lacks is logged and left out.
void RegisterProgramDialogs(TfmMain &main);
// The items connected here that the window lacks; empty when the window has them all.
QStringList MissingProgramDialogItems(const TfmMain &main);
