#include "platform/db/RecordHold.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DbConsts.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TTable.h"

void HoldRecord(TTable &table) {
    const TBookmark bookmark = table.GetBookmark();
    if (!table.Active() || bookmark.isEmpty())
        throw EDatabaseError(DbMessage(dbmsg::RecordNotFound));
    // The engine table every dataset of this process on the file shares.
    const std::shared_ptr<SharedTable> shared = SharedTable::acquire(table.TableFilePath(), false);
    shared->table().holdRecord(bookmark);
}

void CatchUpTable(TTable &table) {
    if (!table.Active() || table.Exclusive())
        return; // (a file held alone: nobody else writes it)
    SharedTable::acquire(table.TableFilePath(), false)->table().catchUp();
}
