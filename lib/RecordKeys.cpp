#include "lib/RecordKeys.h"

#include "platform/db/TTable.h"

std::optional<TIndexDef> GetPrimaryIndexDef(TDataSet *dataSet) {
    auto *table = qobject_cast<TTable *>(dataSet);
    if (!table)
        return std::nullopt;
    table->UpdateIndexDefs();
    TIndexDefs *defs = table->IndexDefs();
    for (int i = 0; i < defs->Count(); ++i)
        if (defs->Items(i).Options.testFlag(ixPrimary))
            return defs->Items(i);
    return std::nullopt;
}
