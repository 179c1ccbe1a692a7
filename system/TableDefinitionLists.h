#pragma once
// The lists of table definitions, one source file per module. Callers use TableDefinitions.h.

#include "system/TableDefinitions.h"

namespace tabledefs {

// GL and GS: the level's tables, or those the installation brings.
std::span<const TableDefinition> Global(TableLevel level, bool installed);
// LL and LS.
std::span<const TableDefinition> ModuleL(TableLevel level, bool installed);
// CS.
std::span<const TableDefinition> ModuleC();
// KS.
std::span<const TableDefinition> ModuleK();

} // namespace tabledefs
