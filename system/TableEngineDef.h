#pragma once
// The structure of a table definition as the session makes and repairs tables from it
// (TSession::CreateTable, CreateTableIfMissing, RepairTable), for the code of this folder that
// makes and repairs tables; the rest of the program sees only TableDefinitions.h.

#include "platform/db/TableStructure.h"
#include "system/TableDefinitions.h"

// A key field that the table lacks or a type letter the engine does not know is a fault of the
// definition: EAssertionFailed.
TTableStructure ToTableDef(const TableDefinition &def);
