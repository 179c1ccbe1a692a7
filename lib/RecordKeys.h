#pragma once
// Record keys: the primary index of a dataset and the fields it is made of.

#include "platform/db/TIndexDefs.h"

#include <optional>

class TDataSet;

// The first index definition of a table (read anew from the table) whose options contain
// ixPrimary; none for an unkeyed table or a dataset that is not a table.
std::optional<TIndexDef> GetPrimaryIndexDef(TDataSet *dataSet);
