#pragma once
// What the registers subsystem hands the program at start-up: the data module of module L,
// made by the start-up after dmG and dmLsys, and the services of the unit's settings that the
// lower layers call.

#include "system/DataModules.h"
#include "system/StartUp.h"

#include <memory>

class TdmAbs;
class TSystemApp;

// A new module L for TDataModuleKind::L; null for the modules of other subsystems.
std::unique_ptr<TdmAbs> CreateRegistersDataModule(TDataModuleKind kind);
// Sets the start-up's data-module hook to CreateRegistersDataModule.
void RegisterRegisters(TStartUpHooks &hooks);
// The services the application object offers the lower layers from the unit's settings: the
// VAT rounding flags of the open unit (false without module L) and the main bank account of a
// unit's folder.
void RegisterRegistersServices(TSystemApp &app);
