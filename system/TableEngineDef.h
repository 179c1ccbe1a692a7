#pragma once
// The engine's structure of a table definition, for the code of this folder that makes and
// repairs tables; the rest of the program sees only TableDefinitions.h.

#include "platform/paradox/TableDef.h"
#include "system/TableDefinitions.h"

// A key field that the table lacks or a type letter the engine does not know is a fault of the
// definition: EAssertionFailed.
px::TableDef ToTableDef(const TableDefinition &def);
