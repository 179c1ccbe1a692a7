#pragma once
// px::Scanner walks every record of a table in the order of its block chain (key order for a
// keyed table, the order of insertion for an unkeyed one) without building sort keys: the
// cheap way to read a whole table, as a scan of SQL or an export does. A cursor, in contrast,
// keeps each record's key so that it can find its place again after a change.
//
// A change of the table while a scanner walks it ends the walk: next() then raises
// EDBEngineError.

#include "platform/paradox/Record.h"

#include <memory>

namespace px {

class Table;
class TableImpl;

class Scanner {
public:
    explicit Scanner(const Table &table);
    ~Scanner();
    Scanner(Scanner &&) noexcept;
    Scanner &operator=(Scanner &&) noexcept;

    // Moves to the next record (the first one after construction); false at the end.
    bool next();
    // The current record's bytes in the file layout; valid until next().
    const char *data() const { return m_record; }
    // The current record as a view (for blob fields and decoded values).
    RecordView view() const;
    Bookmark bookmark() const;

private:
    std::shared_ptr<TableImpl> m_t;
    quint64 m_version = 0;
    int m_link = -1;
    int m_slot = 0;
    int m_count = 0;
    int m_recordSize = 0;
    RecordView m_block; // the first record of the current block (keeps the block alive)
    const char *m_record = nullptr;
};

} // namespace px
