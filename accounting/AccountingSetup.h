#pragma once
// What the accounting data subsystem hands the program at start-up: the data module of module C
// (made by the start-up after dmL) and the where-used searches that the registers' guards ask.

#include "system/StartUp.h"

// The start-up's data-module hook makes dmC for TDataModuleKind::C and leaves the other kinds
// to the hook set before; the where-used provider is registered in the current application
// object.
void RegisterAccounting(TStartUpHooks &hooks);
