#pragma once
// What the registers subsystem hands the program at start-up: the data module of module L,
// made by the start-up after dmG and dmLsys, and the services of the unit's settings that the
// lower layers call.

#include "system/DataModules.h"

#include <memory>

class TdmAbs;
class TSystemApp;

// A new module L for TDataModuleKind::L; null for the modules of other subsystems.
std::unique_ptr<TdmAbs> CreateRegistersDataModule(TDataModuleKind kind);
// Registers the providers of the registers in the application object: module L's data module
// and the company settings the lower layers read.
void RegisterRegisters();
