#include "platform/db/TTable.h"

#include "platform/core/VFile.h"
#include "platform/db/DatabasePath.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/Logging.h"
#include "platform/db/PxBuffers.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TDataLink.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"

#include <QtCore/QDir>

#include <algorithm>

namespace {
constexpr int kWriteFailure = 0x2402;
constexpr int kIndexInUse = 0x2A09;
constexpr int kNotIndexed = 0x2A05;

// Engine I/O failures reach callers (and OnPostError) as engine errors.
template <class F> auto engineCall(F &&f) -> decltype(f()) {
    try {
        return f();
    } catch (const vfs::EInOutError &e) {
        throw EDBEngineError(kWriteFailure, e.Message());
    }
}
} // namespace

// --- the master link -----------------------------------------------------------------------

class TMasterDataLink : public TDataLink {
public:
    explicit TMasterDataLink(TTable *table) : m_table(table) {}
    std::vector<TField *> fields;

protected:
    void ActiveChanged() override {
        fields.clear();
        if (Active() && DataSet())
            fields = FieldsByNames(DataSet()->Fields(), m_table->m_masterFields);
        if (!m_table->Active())
            return;
        if (Active())
            m_table->MasterChanged();
        else
            m_table->MasterDisabled(SourceGoing());
    }
    void LayoutChanged() override { ActiveChanged(); }
    void RecordChanged(TField *field) override {
        if (!m_table->Active() || fields.empty() || DataSource()->State() == dsSetKey)
            return;
        if (field && std::find(fields.begin(), fields.end(), field) == fields.end())
            return;
        m_table->MasterChanged();
    }
    void CheckBrowseMode() override {
        if (m_table->Active())
            m_table->CheckBrowseMode();
    }

private:
    TTable *m_table;
};

// --- a walk over the table's records independent of the dataset's position ------------------

namespace {
class TableScan : public TRecordScan {
public:
    TableScan(px::Table &table, const QString &index, bool ranged, const std::vector<QVariant> &low,
              const std::vector<QVariant> &high)
        : m_cursor(table.cursor(index)) {
        if (ranged)
            m_cursor.setRange(low, high);
    }
    bool First() override {
        m_dirty = true;
        return m_cursor.first();
    }
    bool Next() override {
        m_dirty = true;
        return m_cursor.next();
    }
    bool Seek(const QVariantList &key) override {
        m_dirty = true;
        return m_cursor.seek(std::vector<QVariant>(key.begin(), key.end()), px::SeekMode::Exact);
    }
    bool GotoBookmark(const TBookmark &bookmark) override {
        m_dirty = true;
        return m_cursor.gotoBookmark(bookmark);
    }
    const TRecordBuffer *Current() override {
        if (m_dirty) {
            m_buffer.view = m_cursor.view();
            m_dirty = false;
        }
        return &m_buffer;
    }
    TBookmark Bookmark() override { return m_cursor.bookmark(); }

private:
    px::Cursor m_cursor;
    pxadapt::ViewBuffer m_buffer;
    bool m_dirty = true;
};
} // namespace

struct TTable::KeyBuffer {
    explicit KeyBuffer(const px::TableDef &def) : record(def) {}
    pxadapt::KeyBuffer record;
    int fieldCount = 0;
};

// --- construction --------------------------------------------------------------------------

TTable::TTable(QObject *owner)
    : TDataSet(owner), m_indexDefs(this), m_masterLink(new TMasterDataLink(this)) {}

TTable::~TTable() {
    CloseForDestroy();
    m_masterLink.reset();
}

void TTable::SetDatabaseName(const QString &name) {
    CheckInactive();
    m_databaseName = name;
}

void TTable::SetTableName(const QString &name) {
    CheckInactive();
    m_tableName = name;
}

void TTable::SetExclusive(bool exclusive) {
    CheckInactive();
    m_exclusive = exclusive;
}

void TTable::SetReadOnly(bool readOnly) {
    CheckInactive();
    m_readOnly = readOnly;
}

QString TTable::TableFilePath() const {
    if (m_tableName.isEmpty())
        DatabaseError(dbmsg::NoTableName);
    return TablePath(m_databaseName, m_tableName);
}

bool TTable::Exists() const {
    return !m_tableName.isEmpty() && px::Table::exists(TableFilePath());
}

void TTable::SetLanguageDriver(const QString &driver) {
    CheckInactive();
    const std::unique_ptr<px::Table> engine = px::Table::open(TableFilePath());
    px::TableDef def = engine->def();
    // A table that already sorts so stays as it is: the restructure would only copy its files.
    if (def.sortOrder == driver)
        return;
    def.sortOrder = driver;
    engine->restructure(def);
}

QString TTable::DescriptiveName() const {
    if (!m_tableName.isEmpty())
        return QLatin1Char(' ') + m_tableName;
    return TDataSet::DescriptiveName();
}

px::Table &TTable::Engine() const {
    if (!m_shared)
        DatabaseError(dbmsg::DataSetClosed, DescriptiveName());
    return m_shared->table();
}

void TTable::WithEngineTable(const std::function<void(px::Table &)> &f) {
    if (m_shared) {
        engineCall([&] { f(m_shared->table()); });
        return;
    }
    std::shared_ptr<SharedTable> shared =
        engineCall([&] { return SharedTable::acquire(TableFilePath(), false); });
    engineCall([&] { f(shared->table()); });
}

// --- structure -----------------------------------------------------------------------------

void TTable::FillFieldDefs(const px::Table &table) {
    FieldDefs()->Clear();
    for (int i = 0; i < table.fieldCount(); ++i) {
        const TFieldDef def = pxadapt::ToFieldDef(table.field(i));
        FieldDefs()->Add(def.Name, def.DataType, def.Size, def.Required);
    }
}

void TTable::FillIndexDefs(const px::Table &table) {
    m_indexDefs.Clear();
    for (const px::IndexDef &ix : table.indexes()) {
        const TIndexDef def = pxadapt::ToIndexDef(table.def().fields, ix);
        m_indexDefs.Add(def.Name, def.Fields, def.Options);
    }
}

void TTable::InternalInitFieldDefs() {
    WithEngineTable([&](px::Table &t) { FillFieldDefs(t); });
}

void TTable::UpdateIndexDefs() {
    WithEngineTable([&](px::Table &t) { FillIndexDefs(t); });
}

QString TTable::ResolveIndex(const px::Table &table) const {
    if (!m_indexFieldNames.isEmpty()) {
        const QStringList wanted = SplitFieldNames(m_indexFieldNames);
        for (const px::IndexDef &ix : table.indexes()) {
            if (ix.descending || ix.fields.size() < std::size_t(wanted.size()))
                continue;
            bool match = true;
            for (qsizetype i = 0; i < wanted.size() && match; ++i)
                match =
                    table.field(ix.fields[std::size_t(i)]).name.compare(wanted[i], Qt::CaseInsensitive) == 0;
            if (match)
                return ix.name;
        }
        DatabaseError(dbmsg::NoIndexForFields, QDir::toNativeSeparators(m_tableName), m_indexFieldNames);
    }
    if (!m_indexName.isEmpty() && !table.findIndex(m_indexName))
        EngineError(dbierr::NoSuchIndex, DbMessage(dbmsg::IndexNotFound, m_indexName, m_tableName));
    return m_indexName;
}

void TTable::OpenIndex(const QString &engineName) {
    px::Table &t = Engine();
    auto cursor = std::make_unique<px::Cursor>(t.cursor(engineName));
    m_index = std::make_unique<px::IndexDef>(cursor->index());
    m_cursor = std::move(cursor);
    m_engineIndexName = engineName;
    m_indexFields.clear();
    m_viewDirty = true;
    ++m_rowsOrder;
}

void TTable::InternalOpen() {
    if (!m_databaseName.isEmpty())
        m_database = Session().OpenDatabase(m_databaseName);
    const QString path = TableFilePath();
    try {
        m_shared = engineCall([&] { return SharedTable::acquire(path, m_exclusive); });
    } catch (...) {
        m_database = nullptr;
        throw;
    }
    try {
        px::Table &t = m_shared->table();
        FillFieldDefs(t);
        FillIndexDefs(t);
        OpenIndex(ResolveIndex(t));
        m_view = std::make_unique<pxadapt::ViewBuffer>();
        m_rangeActive = false;
        if (TakeMasterRange())
            ApplyCursorRange();
        NoteRead();
    } catch (...) {
        InternalClose();
        throw;
    }
    if (m_database)
        m_database->RegisterDataSet(this);
}

void TTable::InternalClose() {
    for (auto &k : m_keys)
        k.reset();
    m_keySaved.clear();
    m_view.reset();
    m_cursor.reset();
    m_index.reset();
    m_indexFields.clear();
    m_rangeActive = false;
    m_rangeLow.clear();
    m_rangeHigh.clear();
    m_editBookmark.clear();
    m_editWritten = false;
    m_onRecordAt = ~quint64(0);
    if (m_shared && m_shared->inThisProcess())
        m_shared->table().unlockAll(this);
    m_shared.reset();
    if (TDatabase *db = m_database) {
        m_database = nullptr;
        db->UnregisterDataSet(this);
    }
}

TDatabase *TTable::Database() const {
    return m_database;
}

// --- the storage interface -----------------------------------------------------------------

bool TTable::InternalFirst() {
    m_viewDirty = true;
    return engineCall([&] { return m_cursor->first(); });
}

bool TTable::InternalLast() {
    m_viewDirty = true;
    return engineCall([&] { return m_cursor->last(); });
}

bool TTable::InternalNext() {
    m_viewDirty = true;
    return engineCall([&] { return m_cursor->next(); });
}

bool TTable::InternalPrior() {
    m_viewDirty = true;
    return engineCall([&] { return m_cursor->prior(); });
}

bool TTable::InternalHasRecord() {
    if (std::exchange(m_bulkOnRecord, false) && m_shared && m_shared->table().version() == m_bulkVersion)
        return true;
    return m_cursor && m_cursor->hasRecord();
}

const TRecordBuffer *TTable::InternalCurrent() {
    if (m_viewDirty) {
        try {
            m_view->view = engineCall([&] { return m_cursor->view(); });
        } catch (const EDBEngineError &e) {
            // The record shown is gone (another station deleted it; an edit's start or another
            // reader of the file took that in): said in the words of a refused edit, not as the
            // engine's cursor with the file's path.
            if (e.ErrorCode() == dbierr::RecNotFound)
                throw EDBEngineError(dbierr::RecNotFound, DbMessage(dbmsg::RecordNotFound));
            throw;
        }
        m_viewDirty = false;
    }
    return m_view.get();
}

TBookmark TTable::InternalBookmark() {
    return engineCall([&] { return m_cursor->bookmark(); });
}

bool TTable::InternalGotoBookmark(const TBookmark &bookmark) {
    m_viewDirty = true;
    return engineCall([&] { return m_cursor->gotoBookmark(bookmark); });
}

int TTable::InternalCompareBookmarks(const TBookmark &a, const TBookmark &b) {
    // The engine numbers records in index order, so two positions compare as numbers.
    px::Cursor c = Engine().cursor(m_engineIndexName);
    const qint64 ra = c.gotoBookmark(a) ? c.recNo() : -1;
    const qint64 rb = c.gotoBookmark(b) ? c.recNo() : -1;
    if (ra < 0 || rb < 0) // a record that is gone: the byte forms decide, for a stable order
        return a < b ? -1 : (b < a ? 1 : 0);
    return ra < rb ? -1 : (rb < ra ? 1 : 0);
}

qint64 TTable::InternalRecordCount() {
    return engineCall([&] { return m_cursor->recordCount(); });
}

qint64 TTable::InternalRecNo() {
    return m_cursor->recNo();
}

bool TTable::InternalMoveTo(qint64 recNo) {
    m_viewDirty = true;
    return engineCall([&] { return m_cursor->moveTo(recNo); });
}

std::unique_ptr<TRecordScan> TTable::InternalScan() {
    return std::make_unique<TableScan>(Engine(), m_engineIndexName, m_rangeActive, m_rangeLow, m_rangeHigh);
}

quint64 TTable::InternalRowsVersion() {
    // The engine table's rows (shared by every dataset of the process on the file) and this
    // dataset's order and range.
    return m_shared ? (quint64(m_rowsOrder) << 40) ^ m_shared->table().version() : 0;
}

std::unique_ptr<TRecordBuffer> TTable::InternalNewRecord() {
    return std::make_unique<pxadapt::RecordBuffer>(Engine().newRecord());
}

void TTable::InternalLockRecord() {
    TBookmark bm = InternalBookmark();
    if (bm.isEmpty())
        throw EDBEngineError(dbierr::RecNotFound, DbMessage(dbmsg::RecordNotFound));
    px::Table &t = Engine();
    // The record is locked first, then read as it is now: another program may have changed it
    // since it was shown, and nobody can change it until Post, Cancel or the delete.
    for (int attempt = 0;; ++attempt) {
        engineCall([&] { t.lockRecord(bm, this); });
        try {
            m_viewDirty = true;
            engineCall([&] { return t.catchUp(); }); // (nothing to do while this program writes it)
            // A table without a key names its records by position: another program's delete
            // taken in just now moved the record (the cursor went with it) or took it away, and
            // the position locked is another record's.
            if (!t.keyed()) {
                const TBookmark now = InternalBookmark();
                if (now.isEmpty() || (now != bm && attempt >= 3))
                    throw EDBEngineError(dbierr::RecNotFound, DbMessage(dbmsg::RecordNotFound));
                if (now != bm) {
                    t.unlockRecord(bm, this);
                    bm = now;
                    continue;
                }
            }
            if (!engineCall([&] { return m_cursor->gotoBookmark(bm); }))
                throw EDBEngineError(dbierr::RecNotFound, DbMessage(dbmsg::RecordNotFound));
            m_editBookmark = bm;
            m_editWritten = false;
            return;
        } catch (...) {
            t.unlockRecord(bm, this);
            throw;
        }
    }
}

std::unique_ptr<TRecordBuffer> TTable::InternalEdit() {
    // The record locked, also when a BeforeEdit handler moved the table meanwhile.
    if (m_editBookmark.isEmpty() || !engineCall([&] { return m_cursor->gotoBookmark(m_editBookmark); }))
        throw EDBEngineError(dbierr::RecNotFound, DbMessage(dbmsg::RecordNotFound));
    m_viewDirty = true;
    auto edited = std::make_unique<pxadapt::RecordBuffer>(engineCall([&] { return m_cursor->record(); }));
    edited->record.keepAsRead(); // written back only over the record read
    return edited;
}

void TTable::InternalPost(TRecordBuffer &record, bool inserting) {
    px::Record &r = static_cast<pxadapt::RecordBuffer &>(record).record;
    px::Table &t = Engine();
    TBookmark bm;
    // A second write of the same edit (the post failed after the first, which a rollback may
    // have undone): the record is under the bookmark it had before the edit, and its lock is
    // taken again (borrowed from a transaction still open, or anew after its rollback).
    if (!inserting && m_editWritten)
        engineCall([&] { t.lockRecord(m_editBookmark, this); });
    try {
        bm = engineCall([&] { return inserting ? t.insert(r) : t.update(m_editBookmark, r, this); });
    } catch (const EConvertError &e) {
        DatabaseError(e.Message());
    }
    m_viewDirty = true;
    if (!inserting) { // (a record written in a transaction stays locked by the transaction)
        t.unlockRecord(m_editBookmark, this);
        m_editWritten = true;
        // A second write of the edit (InternalPostFailed) finds the record as this one left it,
        // or as it was read when a rollback undid this one; not read back, it is refused as a
        // moved record would be, and this post stands.
        px::Record stored;
        try {
            if (!t.keyed() && t.fetch(bm, stored))
                r.keepAsWritten(stored.bytes());
        } catch (const std::exception &e) {
            qCWarning(lcDb).noquote()
                << "the record written to" << DescriptiveName() << "not read back:" << e.what();
        }
    }
    if (inserting && m_bulkInsert > 0) {
        m_bulkLast = bm; // current when the run ends
        m_bulkOnRecord = HasCurrent();
        m_bulkVersion = t.version();
        return;
    }
    // The new record becomes current when it lies in the range; else the position stays.
    engineCall([&] { return m_cursor->gotoBookmark(bm); });
}

TTable::TBulkInsert::TBulkInsert(TTable *table) : m_table(table) {
    if (m_table->m_bulkInsert++ == 0)
        m_table->m_bulkLast.clear();
}

TTable::TBulkInsert::~TBulkInsert() {
    if (--m_table->m_bulkInsert > 0 || m_table->m_bulkLast.isEmpty())
        return;
    m_table->m_bulkOnRecord = false;
    const TBookmark last = std::exchange(m_table->m_bulkLast, TBookmark());
    if (!m_table->Active() || m_table->State() != dsBrowse || !m_table->m_cursor)
        return;
    try {
        m_table->m_viewDirty = true;
        engineCall([&] { return m_table->m_cursor->gotoBookmark(last); });
        m_table->Resync(false);
    } catch (const std::exception &) {
        // The record may be gone with a rolled-back transaction: the position stays.
    }
}

void TTable::InsertInRun(px::Record &record) {
    if (m_bulkInsert == 0 || State() != dsBrowse)
        DatabaseError(dbmsg::NotEditing, DescriptiveName());
    px::Table &t = Engine();
    TBookmark bm;
    try {
        bm = engineCall([&] { return t.insert(record); });
    } catch (const EConvertError &e) {
        DatabaseError(e.Message());
    }
    m_viewDirty = true;
    m_bulkLast = bm;
}

void TTable::InternalCancel() {
    if (!m_editBookmark.isEmpty() && m_shared)
        m_shared->table().unlockRecord(m_editBookmark, this);
    m_editBookmark.clear();
    m_editWritten = false;
}

void TTable::InternalPosted() {
    m_editBookmark.clear();
    m_editWritten = false;
}

void TTable::InternalPostFailed() {
    if (!m_editWritten || m_editBookmark.isEmpty() || !m_shared)
        return;
    // The edit goes on: its record locked again at once, so that nobody changes it meanwhile.
    // Another station that took it after a rollback is named by the next write instead.
    try {
        engineCall([&] { m_shared->table().lockRecord(m_editBookmark, this); });
        m_editWritten = false;
    } catch (const EDBEngineError &) {
    }
}

void TTable::InternalDelete() {
    // The record locked for the delete (or the edit), also when a handler moved the table.
    if (!m_editBookmark.isEmpty() && !engineCall([&] { return m_cursor->gotoBookmark(m_editBookmark); }))
        throw EDBEngineError(dbierr::RecNotFound, DbMessage(dbmsg::RecordNotFound));
    const TBookmark bm = InternalBookmark();
    px::Table &t = Engine();
    engineCall([&] { t.remove(bm, this); });
    m_viewDirty = true;
    // Its lock goes with it (a record deleted in a transaction stays locked by the transaction).
    t.unlockRecord(bm, this);
    m_editBookmark.clear();
    m_editWritten = false;
    // The cursor stands where the record was; step onto the record that followed it.
    engineCall([&] { return m_cursor->next(); });
}

void TTable::InternalRefresh() {
    // Table objects of this process share the engine table and see each other's posts; the
    // engine re-reads what other processes committed (not while this program writes the table
    // in a transaction: nobody else can meanwhile). When the record shown was deleted, the
    // record that followed it takes its place.
    px::Table &t = Engine();
    engineCall([&] { return t.refresh(); });
    m_viewDirty = true;
    StepOffGoneRecord();
    NoteRead();
}

bool TTable::InternalCatchUp() {
    // The rows may have changed by another program's commit taken in now, or earlier by another
    // reader of the shared engine table (a statement, another dataset) or this program's posts
    // through another dataset: the engine table's version tells.
    px::Table &t = Engine();
    engineCall([&] { return t.catchUp(); });
    if (t.version() == m_readVersion)
        return false;
    m_viewDirty = true;
    StepOffGoneRecord();
    NoteRead();
    return true;
}

bool TTable::InternalTakeInCommits() {
    // Only the engine table is brought up to date: the position and the records shown stay as
    // the dataset read them (m_readVersion), so that CatchUp still re-reads them. A current
    // record that is gone, by this look or by an earlier one of another reader of the shared
    // engine table, is not stood on: its controls could read nothing, and a lookup's restore
    // would have no record to give them.
    px::Table &t = Engine();
    const quint64 before = t.version();
    engineCall([&] { return t.catchUpInOperation(); });
    if (t.version() != before)
        m_viewDirty = true;
    // A record is gone only by a change of the rows; a move lands on one that exists.
    if (State() != dsBrowse || !HasCurrent() || t.version() == m_onRecordAt)
        return false;
    if (engineCall([&] { return m_cursor->hasRecord(); })) {
        m_onRecordAt = t.version();
        return false;
    }
    m_viewDirty = true;
    StepOffGoneRecord();
    return true;
}

quint64 TTable::StoredVersion() {
    if (!m_shared)
        return 0;
    TakeInCommits(true);
    return m_shared->table().version();
}

quint64 TTable::StoredKeysVersion() {
    if (!m_shared)
        return 0;
    TakeInCommits(true);
    return m_shared->table().keysVersion();
}

std::vector<QString> TTable::StoredTexts(const QStringList &fieldNames) {
    TakeInCommits(true);
    px::Table &table = Engine();
    std::vector<int> numbers;
    numbers.reserve(std::size_t(fieldNames.size()));
    for (const QString &name : fieldNames) {
        numbers.push_back(table.fieldIndex(name));
        if (numbers.back() < 0)
            DatabaseError(dbmsg::FieldNotFound, name);
    }
    std::vector<QString> texts;
    engineCall([&] {
        px::Cursor cursor = table.cursor();
        texts.reserve(std::size_t(cursor.recordCount()) * numbers.size());
        for (bool on = cursor.first(); on; on = cursor.next()) {
            const px::RecordView view = cursor.view();
            for (const int number : numbers)
                texts.push_back(view.asString(number));
        }
    });
    return texts;
}

std::weak_ptr<const void> TTable::OpenFile() const {
    return m_shared;
}

void TTable::StepOffGoneRecord() {
    if (m_cursor && !m_cursor->hasRecord() && !m_cursor->eof())
        engineCall([&] { return m_cursor->next(); });
}

void TTable::NoteRead() {
    m_readVersion = Engine().version();
}

bool TTable::InternalCanModify() const {
    return !m_readOnly && m_shared && !m_shared->table().readOnly();
}

// --- index fields and keys -----------------------------------------------------------------

int TTable::IndexFieldCount() const {
    return m_index ? int(m_index->fields.size()) : 0;
}

TField *TTable::IndexFields(int index) const {
    if (!m_index || index < 0 || index >= int(m_index->fields.size()) || !Active())
        return nullptr;
    if (m_indexFields.size() != m_index->fields.size()) {
        m_indexFields.clear();
        for (int pos : m_index->fields) {
            TField *found = nullptr;
            for (TField *f : Fields())
                if (f->FieldKind() == fkData && f->FieldNo() == pos)
                    found = f;
            m_indexFields.push_back(found);
        }
    }
    return m_indexFields[std::size_t(index)];
}

bool TTable::IsIndexField(const TField *field) const {
    if (!m_index || field->FieldNo() < 0)
        return false;
    return std::find(m_index->fields.begin(), m_index->fields.end(), field->FieldNo()) !=
           m_index->fields.end();
}

QVariant TTable::EngineKeyValue(int indexPart, const QVariant &value) const {
    const px::FieldDef &def = Engine().field(m_index->fields[std::size_t(indexPart)]);
    try {
        return pxadapt::ToEngineValue(def, value);
    } catch (const EConvertError &e) {
        DatabaseError(dbmsg::ValueRejected, def.name, e.Message());
    }
}

TRecordBuffer *TTable::ActiveBuffer() {
    if (State() == dsSetKey)
        return m_keys[m_keyKind] ? &m_keys[m_keyKind]->record : nullptr;
    return TDataSet::ActiveBuffer();
}

void TTable::SetKeyBuffer(KeyKind kind, bool clear) {
    CheckBrowseMode();
    CheckKeyed();
    std::unique_ptr<KeyBuffer> &kb = m_keys[kind];
    if (!kb)
        kb = std::make_unique<KeyBuffer>(Engine().def());
    m_keySaved = kb->record.values;
    m_keySavedCount = kb->fieldCount;
    if (clear) {
        kb->record.Clear();
        kb->fieldCount = 0;
    }
    m_keyKind = kind;
    SetState(dsSetKey);
    DataEvent(deDataSetChange);
}

void TTable::EndSetKey(bool commit) {
    if (!commit && m_keys[m_keyKind]) {
        m_keys[m_keyKind]->record.values = m_keySaved;
        m_keys[m_keyKind]->fieldCount = m_keySavedCount;
    }
    m_keySaved.clear();
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
}

void TTable::SetKey() {
    SetKeyBuffer(kiLookup, true);
}

void TTable::EditKey() {
    SetKeyBuffer(kiLookup, false);
}

void TTable::SetRangeStart() {
    SetKeyBuffer(kiRangeStart, true);
}

void TTable::SetRangeEnd() {
    SetKeyBuffer(kiRangeEnd, true);
}

void TTable::EditRangeStart() {
    SetKeyBuffer(kiRangeStart, false);
}

void TTable::EditRangeEnd() {
    SetKeyBuffer(kiRangeEnd, false);
}

int TTable::KeyFieldCount() const {
    const KeyKind kind = State() == dsSetKey ? m_keyKind : kiLookup;
    return m_keys[kind] ? m_keys[kind]->fieldCount : 0;
}

void TTable::SetKeyFieldCount(int count) {
    const KeyKind kind = State() == dsSetKey ? m_keyKind : kiLookup;
    if (m_keys[kind])
        m_keys[kind]->fieldCount = std::max(0, count);
}

void TTable::CheckKeyed() const {
    if (!Engine().keyed())
        EngineError(kNotIndexed, DbMessage(dbmsg::NotKeyed, m_tableName));
}

void TTable::SetKeyFields(KeyKind kind, const QVariantList &values) {
    CheckActive();
    CheckKeyed();
    if (values.size() > IndexFieldCount())
        DatabaseError(dbmsg::KeyValueCount, QString::number(values.size()),
                      m_index ? m_engineIndexName : QString());
    std::unique_ptr<KeyBuffer> &kb = m_keys[kind];
    if (!kb)
        kb = std::make_unique<KeyBuffer>(Engine().def());
    kb->record.Clear();
    kb->fieldCount = int(values.size());
    // Through the fields, so that a value of the wrong kind gets the field's message.
    const KeyKind savedKind = m_keyKind;
    const TDataSetState savedState = SetTempState(dsSetKey);
    m_keyKind = kind;
    try {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (TField *f = IndexFields(int(i))) {
                f->SetAsVariant(values[i]);
                continue;
            }
            const int pos = m_index->fields[std::size_t(i)];
            try {
                kb->record.SetValue(pos, values[i]);
            } catch (const EConvertError &e) {
                DatabaseError(dbmsg::ValueRejected, Engine().field(pos).name, e.Message());
            }
        }
    } catch (...) {
        RestoreState(savedState);
        m_keyKind = savedKind;
        throw;
    }
    RestoreState(savedState);
    m_keyKind = savedKind;
}

std::vector<QVariant> TTable::KeyValues(KeyKind kind, bool dropTrailingNulls) const {
    std::vector<QVariant> key;
    const KeyBuffer *kb = m_keys[kind].get();
    if (!kb || !m_index)
        return key;
    int count = kb->fieldCount > 0 ? std::min(kb->fieldCount, IndexFieldCount()) : IndexFieldCount();
    for (int i = 0; i < count; ++i)
        key.push_back(kb->record.values[std::size_t(m_index->fields[std::size_t(i)])]);
    if (dropTrailingNulls && kb->fieldCount == 0)
        while (!key.empty() && !key.back().isValid())
            key.pop_back();
    return key;
}

bool TTable::KeyMatches(const TRecordBuffer *record, const std::vector<QVariant> &key) const {
    const Qt::CaseSensitivity cs = m_index->caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int pos = m_index->fields[i];
        if (!fieldconv::SameValue(record->GetValue(pos), key[i],
                                  pxadapt::ToFieldType(Engine().field(pos).type), cs))
            return false;
    }
    return true;
}

bool TTable::GotoKey() {
    CheckBrowseMode();
    DoBeforeScroll();
    TakeInCommits(true);
    const std::vector<QVariant> key = KeyValues(kiLookup, false);
    // An exact seek that finds nothing leaves the position alone; only skipping hidden
    // records can move it.
    const TBookmark before = HasCurrent() && IsFiltering() ? InternalBookmark() : TBookmark();
    m_viewDirty = true;
    bool found = engineCall([&] { return m_cursor->seek(key, px::SeekMode::Exact); });
    // Records with the key that the filter hides do not count.
    while (found && IsFiltering() && !AcceptRecord(InternalCurrent())) {
        found = InternalNext() && KeyMatches(InternalCurrent(), key);
    }
    if (!found) {
        if (!before.isEmpty())
            InternalGotoBookmark(before);
        RecordMoved();
        return false;
    }
    Resync(false);
    DoAfterScroll();
    return true;
}

void TTable::GotoNearest() {
    CheckBrowseMode();
    DoBeforeScroll();
    TakeInCommits(true);
    const std::vector<QVariant> key = KeyValues(kiLookup, false);
    m_viewDirty = true;
    engineCall([&] { return m_cursor->seek(key, px::SeekMode::Nearest); });
    // Resync takes the record found, the next one that passes the filter, or the last one.
    Resync(true);
    DoAfterScroll();
}

bool TTable::FindKey(const QVariantList &keyValues) {
    CheckBrowseMode();
    SetKeyFields(kiLookup, keyValues);
    return GotoKey();
}

void TTable::FindNearest(const QVariantList &keyValues) {
    CheckBrowseMode();
    SetKeyFields(kiLookup, keyValues);
    GotoNearest();
}

// --- ranges --------------------------------------------------------------------------------

void TTable::ApplyCursorRange() {
    m_viewDirty = true;
    ++m_rowsOrder;
    engineCall([&] {
        if (m_rangeActive)
            m_cursor->setRange(m_rangeLow, m_rangeHigh);
        else
            m_cursor->clearRange();
    });
}

void TTable::ApplyRange() {
    CheckBrowseMode();
    CheckKeyed();
    m_rangeLow = KeyValues(kiRangeStart, true);
    m_rangeHigh = KeyValues(kiRangeEnd, true);
    m_rangeActive = true;
    ApplyCursorRange();
    First();
}

void TTable::SetRange(const QVariantList &startValues, const QVariantList &endValues) {
    CheckBrowseMode();
    SetKeyFields(kiRangeStart, startValues);
    SetKeyFields(kiRangeEnd, endValues);
    ApplyRange();
}

void TTable::CancelRange() {
    CheckBrowseMode();
    if (m_masterLink->Active() && !m_masterLink->fields.empty()) {
        MasterChanged();
        return;
    }
    const TBookmark bm = HasCurrent() ? InternalBookmark() : TBookmark();
    m_rangeActive = false;
    ApplyCursorRange();
    if (!bm.isEmpty())
        InternalGotoBookmark(bm);
    Resync(true);
}

// --- master and detail ---------------------------------------------------------------------

TDataSource *TTable::MasterSource() const {
    return m_masterLink->DataSource();
}

void TTable::SetMasterSource(TDataSource *source) {
    if (source && source->IsLinkedTo(this))
        DatabaseError(dbmsg::CircularLink, DescriptiveName());
    m_masterLink->SetDataSource(source); // the link tells the table (MasterChanged / MasterDisabled)
}

void TTable::SetMasterFields(const QString &names) {
    m_masterFields = names;
    if (m_masterLink->Active() && m_masterLink->DataSet()) {
        m_masterLink->fields = FieldsByNames(m_masterLink->DataSet()->Fields(), names);
        if (Active())
            MasterChanged();
    }
}

bool TTable::TakeMasterRange() {
    // The master may have been closed or reopened while its controls were disabled: the link
    // heard nothing of it, so its fields are looked up anew from the master as it is now.
    TDataSet *master = m_masterLink->DataSet();
    if (!m_masterLink->Active() || !master || !master->Active())
        return false;
    m_masterLink->fields = FieldsByNames(master->Fields(), m_masterFields);
    if (m_masterLink->fields.empty())
        return false;
    if (IndexFieldCount() < int(m_masterLink->fields.size()))
        DatabaseError(dbmsg::MasterFieldCount, m_tableName);
    m_rangeLow.clear();
    for (std::size_t i = 0; i < m_masterLink->fields.size(); ++i)
        m_rangeLow.push_back(EngineKeyValue(int(i), m_masterLink->fields[i]->AsVariant()));
    m_rangeHigh = m_rangeLow;
    m_rangeActive = true;
    return true;
}

void TTable::MasterChanged() {
    CheckBrowseMode();
    const bool ranged = m_rangeActive;
    const std::vector<QVariant> low = m_rangeLow, high = m_rangeHigh;
    if (!TakeMasterRange())
        return;
    // The master going into edit or saved without a new key (its own rules, an item locking its
    // header) leaves the detail on its current record: only a new range starts from its first.
    if (ranged && m_rangeLow == low && m_rangeHigh == high)
        return;
    ApplyCursorRange();
    First();
}

void TTable::MasterDisabled(bool masterGoing) {
    // Like CancelRange: every record, the current one kept.
    if (!Active() || !m_rangeActive)
        return;
    if (masterGoing && (State() == dsEdit || State() == dsInsert)) {
        // A master being destroyed never saves its detail's edit: the edit stays for its owner
        // to save or drop, and only the range goes, without a word to the detail's links.
        m_rangeActive = false;
        ApplyCursorRange();
        return;
    }
    CheckBrowseMode();
    const TBookmark bm = HasCurrent() ? InternalBookmark() : TBookmark();
    m_rangeActive = false;
    ApplyCursorRange();
    if (!bm.isEmpty())
        InternalGotoBookmark(bm);
    Resync(true);
}

void TTable::DoOnNewRecord() {
    if (m_masterLink->Active() && !m_masterLink->fields.empty()) {
        for (std::size_t i = 0; i < m_masterLink->fields.size(); ++i)
            if (TField *f = IndexFields(int(i)))
                f->SetAsVariant(m_masterLink->fields[i]->AsVariant());
    }
    TDataSet::DoOnNewRecord();
}

// --- order ---------------------------------------------------------------------------------

void TTable::SwitchIndex() {
    if (!Active())
        return;
    CheckBrowseMode();
    const TBookmark bm = HasCurrent() ? InternalBookmark() : TBookmark();
    OpenIndex(ResolveIndex(Engine()));
    for (auto &k : m_keys)
        k.reset();
    if (!TakeMasterRange())
        m_rangeActive = false;
    ApplyCursorRange();
    if (!bm.isEmpty() && InternalGotoBookmark(bm))
        Resync(true);
    else
        ResetPosition();
}

void TTable::SetIndexName(const QString &name) {
    if (name == m_indexName && m_indexFieldNames.isEmpty())
        return;
    const QString oldName = m_indexName, oldFields = m_indexFieldNames;
    m_indexName = name;
    m_indexFieldNames.clear();
    try {
        SwitchIndex();
    } catch (...) {
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        throw;
    }
}

void TTable::SetIndexFieldNames(const QString &names) {
    if (names == m_indexFieldNames)
        return;
    const QString oldName = m_indexName, oldFields = m_indexFieldNames;
    m_indexFieldNames = names;
    m_indexName.clear();
    try {
        SwitchIndex();
    } catch (...) {
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        throw;
    }
}

// --- Locate through an index ---------------------------------------------------------------

namespace {
// Most keys one Locate seeks for the spellings of alpha values with trailing blanks; beyond
// them the records are scanned.
constexpr std::size_t kMaxKeySpellings = 256;
} // namespace

TBookmark TTable::FindRecord(const std::vector<TField *> &fields, const QVariantList &values,
                             TLocateOptions options) {
    px::Table &t = Engine();
    if (options.testFlag(loPartialKey) || !t.keyed())
        return TDataSet::FindRecord(fields, values, options);
    // An index whose leading fields are exactly the key fields (in any order); the index in
    // force first, as it already carries the range.
    std::vector<px::IndexDef> candidates = t.indexes();
    std::stable_partition(candidates.begin(), candidates.end(), [&](const px::IndexDef &ix) {
        return ix.name.compare(m_engineIndexName, Qt::CaseInsensitive) == 0;
    });
    for (const px::IndexDef &ix : candidates) {
        if (ix.fields.size() < fields.size())
            continue;
        // The key's values, each alpha one in each spelling (with trailing blanks); the keys
        // are made one at a time when looked for (the first spelling mostly finds the record).
        struct Part {
            QVariant value;          // the value, or the text without trailing blanks
            qsizetype spellings = 1; // alpha: the text with 0 .. spellings - 1 blanks
        };
        std::vector<Part> parts;
        std::size_t combinations = 1;
        bool usable = true;
        bool hasText = false;
        for (std::size_t i = 0; i < fields.size() && usable; ++i) {
            const auto it = std::find_if(fields.begin(), fields.end(),
                                         [&](const TField *f) { return f->FieldNo() == ix.fields[i]; });
            if (it == fields.end()) {
                usable = false;
                break;
            }
            const px::FieldDef &def = t.field(ix.fields[i]);
            const QVariant &wanted = values[qsizetype(it - fields.begin())];
            if (def.type != px::FieldType::Alpha || !wanted.isValid()) {
                try {
                    parts.push_back({pxadapt::ToEngineValue(def, wanted), 1});
                } catch (const EConvertError &) {
                    usable = false;
                }
                continue;
            }
            // Trailing blanks do not count: a stored "311  " equals "311", and each spelling
            // is its own key in the index.
            hasText = true;
            const QString text = fieldconv::WithoutTrailingBlanks(wanted.toString());
            const std::size_t spellings = std::size_t(std::max<qsizetype>(0, def.size - text.size() + 1));
            if (spellings == 0 || combinations * spellings > kMaxKeySpellings) {
                usable = false;
                break;
            }
            combinations *= spellings;
            parts.push_back({text, qsizetype(spellings)});
        }
        if (!usable)
            continue;
        // A case-sensitive index cannot list the records that differ only in letter case.
        if (hasText && options.testFlag(loCaseInsensitive) && !ix.caseInsensitive)
            continue;
        // Another index does not know the range: each candidate is checked against it.
        const bool current = ix.name.compare(m_engineIndexName, Qt::CaseInsensitive) == 0;
        TableScan scan(t, ix.name, current && m_rangeActive, m_rangeLow, m_rangeHigh);
        std::unique_ptr<TableScan> inRange;
        if (!current && m_rangeActive)
            inRange = std::make_unique<TableScan>(t, m_engineIndexName, true, m_rangeLow, m_rangeHigh);
        const TLocateOptions loose =
            options | (ix.caseInsensitive ? TLocateOptions(loCaseInsensitive) : TLocateOptions());
        // The spellings in order, the last value's changing first.
        std::vector<qsizetype> spelling(parts.size(), 0);
        QVariantList key;
        key.reserve(qsizetype(parts.size()));
        for (const Part &p : parts)
            key << p.value;
        for (std::size_t n = 0; n < combinations; ++n) {
            if (n > 0)
                for (std::size_t i = parts.size(); i-- > 0;) {
                    if (++spelling[i] < parts[i].spellings) {
                        key[qsizetype(i)] = parts[i].value.toString() + QString(spelling[i], u' ');
                        break;
                    }
                    spelling[i] = 0;
                    key[qsizetype(i)] = parts[i].value;
                }
            for (bool on = engineCall([&] { return scan.Seek(key); }); on; on = scan.Next()) {
                const TRecordBuffer *record = scan.Current();
                if (!RecordMatches(record, fields, values, loose))
                    break; // past the records with this key
                if (!RecordMatches(record, fields, values, options))
                    continue;
                const TBookmark bm = scan.Bookmark();
                if (inRange && !inRange->GotoBookmark(bm))
                    continue;
                if (IsFiltering() && !AcceptRecord(record))
                    continue;
                return bm;
            }
        }
        return {};
    }
    return TDataSet::FindRecord(fields, values, options);
}

// --- whole table ---------------------------------------------------------------------------

void TTable::AddIndex(const QString &name, const QString &fields, TIndexOptions options) {
    AddEngineIndex(name, fields, options, true);
}

void TTable::AddTemporaryIndex(const QString &name, const QString &fields, TIndexOptions options) {
    CheckActive();
    AddEngineIndex(name, fields, options, false);
}

bool TTable::IsTemporaryIndex(const QString &name) const {
    if (name.isEmpty() || !m_shared)
        return false;
    const px::Table &t = m_shared->table();
    if (!t.findIndex(name))
        return false;
    for (const px::IndexDef &ix : t.def().secondary)
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void TTable::AddEngineIndex(const QString &name, const QString &fields, TIndexOptions options,
                            bool persistent) {
    if (options.testFlag(ixPrimary))
        DatabaseError(dbmsg::BadPrimaryIndex);
    WithEngineTable([&](px::Table &t) {
        px::IndexDef def;
        def.name = name;
        for (const QString &n : SplitFieldNames(fields)) {
            const int pos = t.fieldIndex(n);
            if (pos < 0)
                DatabaseError(dbmsg::FieldNotFound, n);
            def.fields.push_back(pos);
        }
        def.unique = options.testFlag(ixUnique);
        def.descending = options.testFlag(ixDescending);
        def.caseInsensitive = options.testFlag(ixCaseInsensitive);
        t.addIndex(def, persistent);
        FillIndexDefs(t);
    });
}

void TTable::DeleteIndex(const QString &name) {
    if (Active() && name.compare(m_engineIndexName, Qt::CaseInsensitive) == 0)
        EngineError(kIndexInUse,
                    QStringLiteral("Index '%1' tabulky %2 je právě používán.").arg(name, m_tableName));
    WithEngineTable([&](px::Table &t) {
        t.deleteIndex(name);
        FillIndexDefs(t);
    });
}

void TTable::CreateTable() {
    CheckInactive();
    const QString path = TableFilePath();
    if (SharedTable::isOpen(path))
        EngineError(dbierr::TableBusy, DbMessage(dbmsg::TableInUse, QDir::toNativeSeparators(path)));
    if (FieldDefs()->Count() == 0)
        DatabaseError(dbmsg::NoFieldDefs, m_tableName);
    px::TableDef def;
    for (int i = 0; i < FieldDefs()->Count(); ++i) {
        const TFieldDef &fd = FieldDefs()->Items(i);
        const std::optional<px::FieldType> type = pxadapt::ToEngineType(fd.DataType);
        if (!type)
            DatabaseError(dbmsg::FieldTypeMismatch, fd.Name, QStringLiteral("Paradox"),
                          FieldTypeName(fd.DataType));
        px::FieldDef f;
        f.name = fd.Name;
        f.type = *type;
        f.size = fd.Size;
        def.fields.push_back(f);
    }
    for (int i = 0; i < m_indexDefs.Count(); ++i) {
        const TIndexDef &ix = m_indexDefs[i];
        const QStringList names = ix.FieldList();
        if (ix.Options.testFlag(ixPrimary)) {
            // Paradox keys are the leading fields of the record, in order.
            for (qsizetype k = 0; k < names.size(); ++k)
                if (k >= qsizetype(def.fields.size()) ||
                    def.fields[std::size_t(k)].name.compare(names[k], Qt::CaseInsensitive) != 0)
                    DatabaseError(dbmsg::BadPrimaryIndex);
            def.keyFieldCount = int(names.size());
            continue;
        }
        px::IndexDef sx;
        sx.name = ix.Name;
        for (const QString &n : names) {
            const int pos = def.fieldIndex(n);
            if (pos < 0)
                DatabaseError(dbmsg::FieldNotFound, n);
            sx.fields.push_back(pos);
        }
        sx.unique = ix.Options.testFlag(ixUnique);
        sx.descending = ix.Options.testFlag(ixDescending);
        sx.caseInsensitive = ix.Options.testFlag(ixCaseInsensitive);
        def.secondary.push_back(sx);
    }
    engineCall([&] { px::Table::create(path, def, px::CreateMode::Replace)->close(); });
}

void TTable::EmptyTable() {
    if (Active()) {
        CheckBrowseMode();
        CheckCanModify();
        engineCall([&] { Engine().emptyTable(); });
        m_viewDirty = true;
        ResetPosition();
        return;
    }
    WithEngineTable([](px::Table &t) { t.emptyTable(); });
}

void TTable::DeleteTable() {
    CheckInactive();
    const QString path = TableFilePath();
    if (SharedTable::isOpen(path))
        EngineError(dbierr::TableBusy, DbMessage(dbmsg::TableInUse, QDir::toNativeSeparators(path)));
    engineCall([&] { px::Table::deleteTable(path); });
}

void TTable::FlushBuffers() {
    if (m_shared)
        engineCall([&] { m_shared->table().flush(); });
}

void TTable::LockTable(TLockType type) {
    CheckActive();
    engineCall([&] { Engine().lockTable(type == ltWriteLock); });
}

void TTable::TakeWriteLock() {
    CheckActive();
    engineCall([&] { Engine().takeWriteLock(); });
}

void TTable::UnlockTable(TLockType type) {
    CheckActive();
    Engine().unlockTable(type == ltWriteLock);
}
