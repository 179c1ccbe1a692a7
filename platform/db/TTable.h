#pragma once
// TTable: a Paradox table as a dataset (see TDataSet.h for states, events and edits).
//
// Where: DatabaseName (a TDatabase of the session, an alias or a folder; TSession.h) and
// TableName ("GBANKY.DB", "CPOKL"; ".DB" is added when missing; a name with a folder ignores
// DatabaseName, ":ALIAS:FILE.DB" names the alias's folder). The file is found without regard
// to letter case. An open table is one of its database's DataSets.
//
// Sharing: every TTable of this process on one file uses one engine table, so a second TTable
// sees the first one's posted rows at once (the record it shows is read anew by its Refresh)
// and never its pending edit; Refresh also re-reads what other programs committed. Open, First
// and Last (so also a range applied and a master's move) first take in what other programs
// committed meanwhile, and so do the searches whose result a save stores or checks: Locate,
// Lookup, GotoKey, GotoNearest, FindKey and FindNearest (the records shown are left for the
// next move or CatchUp to re-read). CatchUp brings the records shown up to them. Open, First,
// Last and CatchUp each cost one look at the folder's change stamp when nobody wrote; a search
// costs none when the running operation (Operation.h: an event the program handles, a report's
// data) has looked already, so another station's commit is taken in by the next operation.
// Inside a transaction that has looked none costs one (the stamp read in it serves until the
// transaction takes a record lock).
// Exclusive: nobody else, in this process or another, may have the file open meanwhile.
// ReadOnly, or a file nobody may write: the dataset refuses changes. Writes go through the
// engine one record at a time, so the file is whole after every post.
//
// Other users: Edit locks the record (another station's lock: EDBEngineError 10241 whose last
// entry is "User: <name>"; another dataset of this program: 10247) and reads it as it is now;
// Post and Cancel release the lock (a record written inside a database transaction stays
// locked until the transaction ends). LockTable(ltWriteLock) keeps other programs from writing
// the table, LockTable(ltReadLock) from write-locking it, until UnlockTable.
//
// Order: IndexName (a secondary index; empty = the primary key, or the physical order of an
// unkeyed table) or IndexFieldNames ("A;B": the first index, primary first, whose fields begin
// with these and that is not descending). Changing either on an open table keeps the current
// record.
//
// Keys (dsSetKey state; see TDataSet.h): SetKey clears the search key and EditKey keeps it; the
// index fields are then assigned; GotoKey finds the first record (within range and filter)
// whose leading KeyFieldCount index fields (0 = all of them) equal the key; GotoNearest goes to
// the first record at or after it in index order (descending indexes too), or to the last
// record when none follows. FindKey / FindNearest do both steps with a list of values (their
// count is the KeyFieldCount).
//
// Ranges: SetRangeStart / SetRangeEnd (assign the leading index fields) then ApplyRange, or
// SetRange(start values, end values): only records whose leading index fields lie between the
// two keys, both inclusive, are shown. Index fields left unassigned at the end of a range key
// do not take part (a range on the first field of a composite key). CancelRange shows all.
//
// Master and detail: with MasterSource (the master's data source) and MasterFields ("A;B" of
// the master) the table shows only the records whose leading index fields equal the master's
// current values; it follows the master's moves and edits and fills those fields in a new
// record. MasterSource := nullptr switches the link off (all records, the current one kept);
// setting it again switches it on (the first of the master's records). While the master's
// controls are disabled the detail does not follow.
//
// Whole table: CreateTable (from FieldDefs and IndexDefs; replaces an existing table, which
// must not be open in this process), EmptyTable, DeleteTable (closed table), AddIndex,
// DeleteIndex, FlushBuffers (committed changes on the disk). AddTemporaryIndex adds an index
// that lives only in this process's engine table (never in the files, never seen by other
// programs) for as long as a TTable of this process holds the file open; IsTemporaryIndex
// tells such an index from one the table defines.
//
// Errors: EDBEngineError with the engine's code (9729 key violation: the dataset stays in
// edit or insert state with the typed values; nothing was written), EDatabaseError for misuse.
//
// What a descendant (the program's own table class) may override, all protected virtual:
//   DoBeforeOpen .. DoAfterRefresh, DoOnNewRecord, DoOnCalcFields — the event dispatchers of
//     TDataSet; an override runs its own steps before or after calling the base, which fires
//     the user's handler (TTable::DoOnNewRecord first fills the master-link fields);
//   InternalPost(record, inserting) — the write of a post (call TTable::InternalPost to write);
//   SetTableName (public) — to normalise the name; DescriptiveName — how messages name it.
// It may call DataEvent(deLayoutChange) when its own marks change, the bookmark operations,
// FlushBuffers, DisableControls/EnableControls, and Post/Cancel/Append/Refresh from its
// handlers; every event member (BeforePost, ..., OnFilterRecord through its setter) can be
// saved, cleared and restored, and so can the fields' OnGetText/OnSetText/OnValidate/OnChange.

#include "platform/db/TDataSet.h"
#include "platform/db/TIndexDefs.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <memory>
#include <optional>

class SharedTable;
class TMasterDataLink;
namespace px {
class Cursor;
class Record;
class Table;
struct IndexDef;
} // namespace px
namespace pxadapt {
class ViewBuffer;
class RecordBuffer;
} // namespace pxadapt

enum TLockType { ltReadLock, ltWriteLock };

class TDatabase;

class TTable : public TDataSet {
    Q_OBJECT
public:
    explicit TTable(QObject *owner = nullptr);
    ~TTable() override;

    // --- the table ---------------------------------------------------------------------------
    const QString &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    const QString &TableName() const { return m_tableName; }
    virtual void SetTableName(const QString &name);
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool exclusive);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The path of the table file as DatabaseName and TableName give it.
    QString TableFilePath() const;
    // Whether the table file exists.
    bool Exists() const;
    QString DescriptiveName() const override;

    // --- order -------------------------------------------------------------------------------
    const QString &IndexName() const { return m_indexName; }
    void SetIndexName(const QString &name);
    const QString &IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    TIndexDefs *IndexDefs() { return &m_indexDefs; }
    // The fields of the index in force (open table); nullptr for an index field that has no
    // field object (a persistent field list without it).
    int IndexFieldCount() const;
    TField *IndexFields(int index) const;
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options);
    // The table must be open (a closed table would drop the index with the engine table).
    void AddTemporaryIndex(const QString &name, const QString &fields, TIndexOptions options);
    bool IsTemporaryIndex(const QString &name) const;
    void DeleteIndex(const QString &name);
    // Fills IndexDefs from the table (open or closed).
    void UpdateIndexDefs();

    // --- whole table -------------------------------------------------------------------------
    void CreateTable();
    void EmptyTable();
    void DeleteTable();
    void FlushBuffers();
    // Rewrites the closed table's file with another language driver (its sort order); the
    // records and indexes stay. A failure leaves the old file as it was.
    void SetLanguageDriver(const QString &driver);
    void LockTable(TLockType type);
    // Inside a transaction of its database: takes the table's write lock now, waiting while
    // another program writes the table as a post would, and keeps it to the transaction's end.
    // A transaction that writes several tables takes them so in one order before its first
    // write, and two such transactions never hold what the other waits for.
    void TakeWriteLock();
    void UnlockTable(TLockType type);
    // The database the open table belongs to (null for a closed table or an empty
    // DatabaseName).
    TDatabase *Database() const;

    // The version of the rows the file stores, once what other programs committed is taken in
    // (one look at the change stamp when nobody wrote): it moves with every commit, this
    // program's own posts through any dataset included, and never with a move, an index or a
    // range. An answer read from the rows holds as long as it stays. 0 for a closed table.
    quint64 StoredVersion();
    // The same for the primary keys alone: a record rewritten under its own key leaves it, so
    // which keys the table holds, as read under it, holds as long as it stays.
    quint64 StoredKeysVersion();
    // The texts of the stored fields named (as their AsString gives them) of every record the
    // file stores, record after record in the order of the primary key (the physical order of a
    // table without one), once what other programs committed is taken in as a search takes it
    // in. The dataset's fields, position, index, range and filter take no part; it does not move.
    std::vector<QString> StoredTexts(const QStringList &fieldNames);
    // The open file the table reads, one per file in this process and shared by every TTable on
    // it: what was read from it under a version above holds only while this stays the same. It
    // expires when the file's last TTable closes, so a file opened again (another unit's in the
    // same TTable included) is another. Empty for a closed table.
    std::weak_ptr<const void> OpenFile() const;

    // --- keys --------------------------------------------------------------------------------
    void SetKey();
    void EditKey();
    bool GotoKey();
    void GotoNearest();
    bool FindKey(const QVariantList &keyValues);
    void FindNearest(const QVariantList &keyValues);
    int KeyFieldCount() const;
    void SetKeyFieldCount(int count);

    // --- ranges ------------------------------------------------------------------------------
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(const QVariantList &startValues, const QVariantList &endValues);

    // --- runs of inserts ----------------------------------------------------------------------
    // While one lives (an import of many records), a posted new record does not become the
    // current one at each post: the cursor stays where it was and no record is read back; when
    // the last one ends, the last record inserted becomes current (when it lies in the range).
    // Handlers that read the posted record after its post (AfterPost) must not be in use.
    class TBulkInsert {
    public:
        explicit TBulkInsert(TTable *table);
        ~TBulkInsert();
        TBulkInsert(const TBulkInsert &) = delete;
        TBulkInsert &operator=(const TBulkInsert &) = delete;

    private:
        TTable *m_table;
    };

    // --- master and detail -------------------------------------------------------------------
    TDataSource *MasterSource() const override;
    void SetMasterSource(TDataSource *source);
    const QString &MasterFields() const { return m_masterFields; }
    void SetMasterFields(const QString &names);

protected:
    void DoOnNewRecord() override;

    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    bool InternalFirst() override;
    bool InternalLast() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    bool InternalHasRecord() override;
    const TRecordBuffer *InternalCurrent() override;
    TBookmark InternalBookmark() override;
    bool InternalGotoBookmark(const TBookmark &bookmark) override;
    int InternalCompareBookmarks(const TBookmark &a, const TBookmark &b) override;
    qint64 InternalRecordCount() override;
    qint64 InternalRecNo() override;
    bool InternalMoveTo(qint64 recNo) override;
    std::unique_ptr<TRecordScan> InternalScan() override;
    quint64 InternalRowsVersion() override;
    std::unique_ptr<TRecordBuffer> InternalNewRecord() override;
    void InternalLockRecord() override;
    std::unique_ptr<TRecordBuffer> InternalEdit() override;
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalCancel() override;
    void InternalPosted() override;
    void InternalPostFailed() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    bool InternalCatchUp() override;
    bool InternalTakeInCommits() override;
    bool InternalCanModify() const override;

    TRecordBuffer *ActiveBuffer() override;
    bool IsIndexField(const TField *field) const override;
    void FieldListChanged() override { m_indexFields.clear(); }
    void EndSetKey(bool commit) override;
    TBookmark FindRecord(const std::vector<TField *> &fields, const QVariantList &values,
                         TLocateOptions options) override;

private:
    friend class TMasterDataLink;
    friend class TRowWriter;
    // A record of a run of inserts written past the dataset (TRowWriter): inserted as a post of
    // the run inserts it; the dataset's state and current record stay.
    void InsertInRun(px::Record &record);
    enum KeyKind { kiLookup, kiRangeStart, kiRangeEnd, kiCount };
    struct KeyBuffer;

    px::Table &Engine() const;
    void FillFieldDefs(const px::Table &table);
    void FillIndexDefs(const px::Table &table);
    void AddEngineIndex(const QString &name, const QString &fields, TIndexOptions options, bool persistent);
    // Runs f with the engine table of the file, opening it for the call when the dataset is
    // closed.
    void WithEngineTable(const std::function<void(px::Table &)> &f);
    QString ResolveIndex(const px::Table &table) const;
    void OpenIndex(const QString &engineName);
    void SwitchIndex();
    void CheckKeyed() const;
    void SetKeyBuffer(KeyKind kind, bool clear);
    void SetKeyFields(KeyKind kind, const QVariantList &values);
    std::vector<QVariant> KeyValues(KeyKind kind, bool dropTrailingNulls) const;
    bool KeyMatches(const TRecordBuffer *record, const std::vector<QVariant> &key) const;
    void ApplyCursorRange();
    // The cursor stands where a record another program deleted was: onto the one that followed.
    void StepOffGoneRecord();
    // The records the dataset reads are now those of the engine table as it stands.
    void NoteRead();
    // The master's current values as the range (false when there is no master link).
    bool TakeMasterRange();
    void MasterChanged();
    // masterGoing: the master or its data source is being destroyed.
    void MasterDisabled(bool masterGoing);
    QVariant EngineKeyValue(int indexPart, const QVariant &value) const;

    QString m_databaseName;
    QString m_tableName;
    bool m_exclusive = false;
    bool m_readOnly = false;
    QString m_indexName;
    QString m_indexFieldNames;
    TIndexDefs m_indexDefs;
    QString m_masterFields;
    std::unique_ptr<TMasterDataLink> m_masterLink;

    std::shared_ptr<SharedTable> m_shared;
    QPointer<TDatabase> m_database;
    std::unique_ptr<px::Cursor> m_cursor;
    std::unique_ptr<px::IndexDef> m_index; // the index in force
    QString m_engineIndexName;
    mutable std::vector<TField *> m_indexFields; // fields of the index in force, found once
    std::unique_ptr<pxadapt::ViewBuffer> m_view;
    bool m_viewDirty = true;
    int m_bulkInsert = 0; // TBulkInsert scopes alive
    TBookmark m_bulkLast; // the last record such a scope inserted
    // An insert of such a scope left the cursor on a record (it was on one before, and an insert
    // takes none away), as of the table's version after it: the post's resync asks no more.
    bool m_bulkOnRecord = false;
    quint64 m_bulkVersion = 0;
    quint64 m_rowsOrder = 1; // moved on by every change of the index or the range (InternalRowsVersion)
    // The engine table's version when the dataset last read its records (CatchUp).
    quint64 m_readVersion = 0;
    // The engine table's version when a search last found the current record still there.
    quint64 m_onRecordAt = ~quint64(0);
    TBookmark m_editBookmark; // the edited record's, kept until the post ends
    // The edit's record was written once in this post already: its lock went with the write (to
    // the transaction, or released outside one), so a second write takes it again first.
    bool m_editWritten = false;

    // Range on the cursor: the master's, or the one ApplyRange set.
    bool m_rangeActive = false;
    std::vector<QVariant> m_rangeLow, m_rangeHigh;

    std::unique_ptr<KeyBuffer> m_keys[kiCount];
    KeyKind m_keyKind = kiLookup;
    std::vector<QVariant> m_keySaved; // the key before SetKey / EditKey, for Cancel
    int m_keySavedCount = 0;
};
