#pragma once
// What the registers subsystem hands the program at start-up: the data module of module L,
// made by the start-up after dmG and dmLsys.

#include "system/DataModules.h"
#include "system/StartUp.h"

#include <memory>

class TdmAbs;

// A new module L for TDataModuleKind::L; null for the modules of other subsystems.
std::unique_ptr<TdmAbs> CreateRegistersDataModule(TDataModuleKind kind);
// Sets the start-up's data-module hook to CreateRegistersDataModule.
void RegisterRegisters(TStartUpHooks &hooks);
