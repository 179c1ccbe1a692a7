#pragma once
// What the registers subsystem hands the program at start-up: the data module of module L,
// made by the start-up after dmG and dmLsys.

#include "system/DataModules.h"

#include <memory>

class TdmAbs;

// A new module L for TDataModuleKind::L; null for the modules of other subsystems.
std::unique_ptr<TdmAbs> CreateRegistersDataModule(TDataModuleKind kind);
// Registers the provider of module L in the application object.
void RegisterRegisters();
