#pragma once
// A transaction over the tables of the shared global folder: every table of the folder that
// this program writes while it lives is written together or not at all. Rolled back on
// destruction unless committed; a failed rollback is logged.

#include "platform/db/TDatabase.h"

class TGlobalTransaction {
public:
    TGlobalTransaction();
    ~TGlobalTransaction();
    TGlobalTransaction(const TGlobalTransaction &) = delete;
    TGlobalTransaction &operator=(const TGlobalTransaction &) = delete;
    void Commit() { m_db.Commit(); }

private:
    TDatabase m_db;
};
