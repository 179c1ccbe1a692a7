#pragma once
// The virtual-table module "paradox": SQLite sees each Paradox table that a statement names
// as a virtual table temp."px_<n>". Reads walk the table's blocks (or an index when a condition
// fixes leading key fields); writes go through the engine, so its key checks and transactions
// apply: a statement that fails part-way changes nothing.
//
// The registry declares each table once per connection and holds the table itself only while
// statements run: between statements nothing of SQL keeps a file open (a table can then be
// opened exclusively, replaced or deleted).

#include "platform/paradox/Table.h"

#include <QtCore/QString>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace sql {

// Opens a table for the connection; `write`: the statement changes it. The default shares the
// open table of the process with the datasets (SharedTable), so that SQL sees their posted rows
// at once and their transactions cover SQL writes too.
using TableOpener = std::function<std::shared_ptr<px::Table>(const QString &path, bool write)>;

struct RegisteredTable {
    int id = 0;
    QString path;    // the .DB file as found on disk
    QString sqlName; // temp."px_<id>"
    std::shared_ptr<px::Table> table;
    px::TableDef def;                  // the structure declared to SQLite
    std::vector<px::IndexDef> indexes; // indexes usable for lookups (ascending)
    std::vector<int> offsets;          // byte offset of each field in a record
    int keyBytes = 0;                  // bytes of the primary key at the start of a record
    CodePage codePage;                 // of the table's text

    // Lookups by = on a small table, answered from a hash of its records (per statement;
    // dropped when the table is written).
    struct Hash {
        std::vector<int> columns;
        int lookups = 0;
        bool built = false;
        QByteArray records;                                    // copies of every record, in block order
        std::unordered_map<QByteArray, std::vector<int>> rows; // key -> record numbers
    };
    std::vector<std::unique_ptr<Hash>> hashes;

    // The statement that writes the table.
    struct Undo {
        enum Kind { Inserted, Updated, Deleted } kind;
        px::Bookmark bookmark; // Inserted/Updated: where the row is now
        px::Record old;        // Updated/Deleted: the row as it was
    };
    bool writing = false;
    bool ownTransaction = false; // the statement began the engine transaction
    std::vector<Undo> undo;      // kept when the statement runs inside someone else's transaction
    // Rowids handed to SQLite: rowid n is the record of rowids[n]. They stay valid while any
    // statement runs (a RIGHT JOIN and an UPDATE look rows up again by them).
    std::vector<px::Bookmark> rowids;
    std::unordered_map<QByteArray, qint64> rowidOf;
    std::vector<qint64> deletedPositions; // unkeyed tables: positions deleted by the statement
};

class TableRegistry {
public:
    TableRegistry(sqlite3 *db, TableOpener opener);
    ~TableRegistry();

    void setOpener(TableOpener opener) { m_opener = std::move(opener); }

    // The registered table of an existing .DB file, opened (for writing when asked); when its
    // structure changed since it was registered, it is registered anew.
    RegisteredTable &use(const QString &path, bool write);
    RegisteredTable *byId(int id);
    // Lets a table go (it is opened again when a statement needs it).
    void release(const QString &path);
    void releaseAll();

    // Bumped whenever a table is declared anew: prepared statements of an older version must
    // be translated again.
    int schemaVersion() const { return m_schemaVersion; }

    // The first C++ exception raised inside a module callback of the running statement.
    std::exception_ptr pendingError;

    // Statements running on the connection; when the last one ends the tables are let go and
    // the rowids forgotten.
    void statementStarted() { ++m_running; }
    void statementEnded();

private:
    void declare(RegisteredTable &t);
    void retire(std::unique_ptr<RegisteredTable> t);
    void open(RegisteredTable &t, bool write);

    sqlite3 *m_db;
    TableOpener m_opener;
    std::map<QString, std::unique_ptr<RegisteredTable>> m_tables; // by path
    std::vector<std::unique_ptr<RegisteredTable>> m_retired;      // declared under an old structure
    int m_nextId = 1;
    int m_schemaVersion = 0;
    int m_running = 0;
};

// The byte form of a 1-based position: the bookmark of a record of an unkeyed table (see
// px::Table) and of a row of a query result. bookmarkPosition gives -1 for another form.
QByteArray positionBookmark(qint64 position);
qint64 bookmarkPosition(const QByteArray &bookmark);

// Registers the module on a connection (once).
void registerParadoxModule(sqlite3 *db, TableRegistry *registry);

} // namespace sql
