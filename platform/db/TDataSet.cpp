/*
 * Runs the life of a set of records: opening, moving, filtering, editing, searching and telling
 * linked data sources, while the storage is reached through the Internal methods. m_state decides
 * which buffer a field reads or writes; the temporary states let filter and calculation handlers
 * read another record through the same fields. m_hasCurrent, m_bof and m_eof describe the
 * position, and RecordMoved() after a change of it marks calculated values as stale. Moves pass
 * through CheckBrowseMode(), which posts or cancels a pending edit before the position changes.
 */
#include "platform/db/TDataSet.h"

#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/FilterExpr.h"
#include "platform/db/Logging.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TRecordBuffer.h"

#include <algorithm>

namespace {
// Clears a flag when the scope ends, whichever way.
struct TScopeFlag {
    // The flag ends up false whatever it was before, so scopes on one flag must not be nested.
    explicit TScopeFlag(bool &flag) : flag(flag) {}
    ~TScopeFlag() { flag = false; }
    bool &flag;
};

// Returns a state on leaving scope (temporary CalcFields / Filter states).
class TempState {
public:
    // m_saved takes the old state before the body overwrites it. No event goes out, and a throw
    // from a handler still puts the old state back.
    TempState(TDataSetState &state, TDataSetState temp) : m_state(state), m_saved(state) { state = temp; }
    ~TempState() { m_state = m_saved; }
    TempState(const TempState &) = delete;
    TempState &operator=(const TempState &) = delete;

private:
    TDataSetState &m_state;
    TDataSetState m_saved;
};
} // namespace

TDataSet::TDataSet(QObject *owner) : QObject(owner), m_fieldDefs(this) {}

TDataSet::~TDataSet() {
    // A descendant closes while its storage exists (CloseForDestroy); here only the links go.
    ForEachDataSource([](TDataSource *ds) { ds->DataSetDestroyed(); });
    // The loop works on a copy of the list and cuts each field's way back to this set, since a
    // field may live longer than this body.
    for (TField *f : std::vector<TField *>(m_fields.m_list)) {
        f->m_dataSet = nullptr;
        f->m_fieldNo = -1;
    }
    m_fields.Clear();
}

QString TDataSet::DescriptiveName() const {
    return objectName().isEmpty() ? QString() : QLatin1Char(' ') + objectName();
}

void TDataSet::CloseForDestroy() {
    if (m_state == dsInactive)
        return;
    // Destruction closes without events: no handler may run on a set that is going away.
    m_state = dsInactive;
    m_edit.reset();
    CloseCursor();
}

// --- state ---------------------------------------------------------------------------------

void TDataSet::SetState(TDataSetState state) {
    if (m_state == state)
        return;
    m_state = state;
    m_modified = false;
    DataEvent(deUpdateState);
}

// Unlike SetState() this sends no event and keeps m_modified; the caller has to put the returned
// state back.
TDataSetState TDataSet::SetTempState(TDataSetState state) {
    const TDataSetState old = m_state;
    m_state = state;
    return old;
}

void TDataSet::CheckActive() const {
    if (m_state == dsInactive)
        DatabaseError(dbmsg::DataSetClosed, DescriptiveName());
}

void TDataSet::CheckInactive() const {
    if (m_state != dsInactive)
        DatabaseError(dbmsg::DataSetOpen, DescriptiveName());
}

bool TDataSet::CanModify() const {
    return m_state != dsInactive && InternalCanModify();
}

void TDataSet::CheckCanModify() const {
    if (!CanModify())
        DatabaseError(dbmsg::DataSetReadOnly, DescriptiveName());
}

// --- open and close ------------------------------------------------------------------------

void TDataSet::SetActive(bool active) {
    // A Before handler can stop either way by throwing, as nothing has changed yet. On closing,
    // linked sources hear of it while the cursor and field bindings still exist; only then does
    // CloseCursor() take them away. An edit still pending at that point is dropped, not posted.
    if (active == Active())
        return;
    if (active) {
        DoBeforeOpen();
        try {
            OpenCursor();
        } catch (...) {
            // CloseCursor() has to cope with a cursor only partly open and fields only partly
            // bound.
            m_state = dsInactive;
            CloseCursor();
            throw;
        }
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        DoBeforeClose();
        m_edit.reset();
        SetState(dsInactive);
        CloseCursor();
        DoAfterClose();
    }
}

void TDataSet::OpenCursor() {
    // The order matters: creating and binding fields reads m_fieldDefs, the filter text is parsed
    // against the fields, and FirstAccepted() needs the parsed tree. m_state turns to dsBrowse
    // only after all of this.
    InternalOpen();
    // Fields are made from the definitions only when none were declared; a single declared field
    // means that no others are added.
    if (m_fields.Count() == 0)
        CreateFields();
    BindFields();
    if (m_filtered && !m_filterText.isEmpty())
        m_filterTree = filterexpr::Parse(m_filterText, m_fields, m_filterOptions);
    m_filteredRows = {};
    m_hasCurrent = FirstAccepted();
    m_bof = true;
    m_eof = !m_hasCurrent;
    RecordMoved();
}

void TDataSet::CloseCursor() {
    m_filterTree.reset();
    m_filteredRows = {};
    m_hasCurrent = false;
    m_bof = m_eof = true;
    m_calc.clear();
    m_calcValid = false;
    InternalClose();
    UnbindFields();
}

void TDataSet::CreateFields() {
    for (int i = 0; i < m_fieldDefs.Count(); ++i) {
        TField *f = m_fieldDefs[i].CreateField(this);
        f->m_dynamic = true;
        f->m_dataSet = this;
        m_fields.Add(f);
    }
}

namespace {
int typeFamily(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return 1;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return 2;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return 3;
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
        return 4;
    default:
        // Each remaining type is a family of its own and binds only to itself; adding 10 keeps
        // these numbers apart from families 1 to 4.
        return 10 + int(t);
    }
}
} // namespace

// Ties data fields to table columns by name and gives the others a slot in m_calc, numbered from 0
// in field order. For the fields data, calculated, data, lookup, the second gets slot 0, the
// fourth slot 1, and m_calc has two entries. A data field without a column, or of another type
// family, stops the open.
void TDataSet::BindFields() {
    m_calcCount = 0;
    for (TField *f : m_fields) {
        if (f->m_fieldKind == fkData) {
            const TFieldDef *def = m_fieldDefs.Find(f->m_fieldName);
            if (!def)
                DatabaseError(dbmsg::FieldNotFound, f->m_fieldName);
            // A persistent field may be declared with a neighbouring class of its family
            // (an integer field over a small integer, a date-time over a date).
            if (typeFamily(def->DataType) != typeFamily(f->m_dataType))
                DatabaseError(dbmsg::FieldTypeMismatch, f->DisplayName(), FieldTypeName(f->m_dataType),
                              FieldTypeName(def->DataType));
            f->m_fieldNo = def->FieldNo;
            f->m_storedSize = def->Size;
            f->m_storedType = def->DataType;
            f->m_calcIndex = -1;
        } else {
            f->m_fieldNo = -1;
            f->m_calcIndex = m_calcCount++;
        }
    }
    m_calc.assign(std::size_t(m_calcCount), QVariant());
}

void TDataSet::UnbindFields() {
    // Remove() changes m_fields, so the loop needs a copy. m_dataSet is cleared before the delete,
    // which leaves the dying field no way back into this set.
    for (TField *f : std::vector<TField *>(m_fields.m_list)) {
        if (f->m_dynamic) {
            f->m_dataSet = nullptr;
            m_fields.Remove(f);
            delete f;
        } else {
            // With -1 here GetFieldData() returns an empty value and SetFieldData() refuses a data
            // field, until the next BindFields().
            f->m_fieldNo = -1;
            f->m_storedSize = 0;
            f->m_storedType = ftUnknown;
        }
    }
}

void TDataSet::FieldDestroyed(TField *field) {
    m_fields.Remove(field);
    if (field->m_calcIndex >= 0)
        m_calcValid = false;
    if (m_state != dsInactive)
        FieldListChanged();
}

// --- field values --------------------------------------------------------------------------

TRecordBuffer *TDataSet::ActiveBuffer() {
    // The state picks the record behind the fields: the cursor's own when browsing, the edit copy
    // while editing, and the record under calculation or test in the temporary states. With null
    // the data fields read as empty. The cursor's record must not be written through this pointer;
    // SetFieldData() stores into m_edit or, in dsSetKey, into a key buffer.
    switch (m_state) {
    case dsBrowse:
        return m_hasCurrent ? const_cast<TRecordBuffer *>(InternalCurrent()) : nullptr;
    case dsEdit:
    case dsInsert:
        return m_edit.get();
    case dsCalcFields:
        return const_cast<TRecordBuffer *>(m_calcSource);
    case dsFilter:
        return const_cast<TRecordBuffer *>(m_filterBuffer);
    default:
        return nullptr;
    }
}

// No field counts as a key field here, so in dsSetKey assigning a data field ends with
// NotIndexField before ActiveBuffer() is asked for a key buffer, which this class does not have.
bool TDataSet::IsIndexField(const TField *) const {
    return false;
}

QVariant TDataSet::GetFieldData(const TField *field) const {
    if (field->m_fieldKind == fkData) {
        if (field->m_fieldNo < 0)
            return {};
        const TRecordBuffer *buffer = const_cast<TDataSet *>(this)->ActiveBuffer();
        if (!buffer)
            return {};
        QVariant v = buffer->GetValue(field->m_fieldNo);
        // A typed null becomes an invalid variant, so callers can test for null with isValid()
        // alone, as CalculateFields() does for its keys.
        if (v.isNull())
            v = QVariant();
        return v;
    }
    if (field->m_calcIndex < 0)
        return {};
    // Calculated values come from three places: the vector being filled during a calculation, the
    // row's own vector while ReadRecords() shows a row, and m_calc for the current record. In
    // dsFilter without m_filterCalc they read as empty.
    switch (m_state) {
    case dsCalcFields:
        return m_calcTarget ? (*m_calcTarget)[std::size_t(field->m_calcIndex)] : QVariant();
    case dsFilter:
        return m_filterCalc ? (*m_filterCalc)[std::size_t(field->m_calcIndex)] : QVariant();
    case dsBrowse:
    case dsEdit:
    case dsInsert:
        EnsureCalcFields();
        return m_calc[std::size_t(field->m_calcIndex)];
    default:
        return {};
    }
}

void TDataSet::StoreValue(TRecordBuffer *buffer, TField *field, const QVariant &value) {
    try {
        buffer->SetValue(field->m_fieldNo, value);
    } catch (const EConvertError &e) {
        DatabaseError(dbmsg::ValueRejected, field->DisplayName(), e.Message());
    }
}

void TDataSet::SetFieldData(TField *field, const QVariant &value) {
    if (field->m_fieldKind == fkLookup)
        DatabaseError(dbmsg::LookupNotSupported, field->DisplayName());
    if (field->m_fieldKind == fkCalculated) {
        if (m_state == dsCalcFields) {
            (*m_calcTarget)[std::size_t(field->m_calcIndex)] = value;
            return;
        }
        if (m_state != dsEdit && m_state != dsInsert)
            DatabaseError(dbmsg::NotEditing, DescriptiveName());
        // A pending recalculation runs first; run later, it would clear every slot and the new
        // value with it. m_modified stays as it is, so a calculated value alone does not make
        // CheckBrowseMode() post.
        EnsureCalcFields();
        m_calc[std::size_t(field->m_calcIndex)] = value;
        DataEvent(deFieldChange, field);
        return;
    }
    if (field->m_fieldNo < 0)
        DatabaseError(dbmsg::DataSetClosed, DescriptiveName());
    // Key values are taken without OnValidate and OnChange and do not set m_modified.
    if (m_state == dsSetKey) {
        if (!IsIndexField(field))
            DatabaseError(dbmsg::NotIndexField, field->DisplayName());
        StoreValue(ActiveBuffer(), field, value);
        DataEvent(deFieldChange, field);
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        DatabaseError(dbmsg::NotEditing, DescriptiveName());
    if (field->m_readOnly)
        DatabaseError(dbmsg::FieldReadOnly, field->DisplayName());
    // The new value waits in m_validatingValue while OnValidate runs. The record still has the old
    // one, so a handler that throws refuses the value with nothing to undo in the record.
    if (field->OnValidate) {
        field->m_validating = true;
        field->m_validatingValue = value;
        try {
            field->OnValidate(field);
        } catch (...) {
            field->m_validating = false;
            field->m_validatingValue = QVariant();
            throw;
        }
        field->m_validating = false;
        field->m_validatingValue = QVariant();
    }
    StoreValue(m_edit.get(), field, value);
    // Both marks are set before OnChange, so a handler that reads a calculated field gets it
    // computed from the new value. With m_autoCalcFields off, the values stay until something
    // else, such as a move, marks them as stale.
    m_modified = true;
    if (m_autoCalcFields)
        m_calcValid = false;
    if (field->OnChange)
        field->OnChange(field);
    DataEvent(deFieldChange, field);
}

QVariant TDataSet::FieldValues(const QString &names) const {
    const std::vector<TField *> fields = FieldsByNames(m_fields, names);
    if (fields.size() == 1)
        return fields.front()->AsVariant();
    QVariantList list;
    for (TField *f : fields)
        list << f->AsVariant();
    return list;
}

void TDataSet::SetFieldValues(const QString &names, const QVariant &values) {
    const std::vector<TField *> fields = FieldsByNames(m_fields, names);
    const std::vector<QVariant> list = ToKeyValues(fields, values);
    // The fields are set one after another: when the second refuses its value, the first keeps its
    // new one.
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->SetAsVariant(list[i]);
}

std::vector<QVariant> TDataSet::ToKeyValues(const std::vector<TField *> &fields,
                                            const QVariant &values) const {
    std::vector<QVariant> out;
    // A single field takes a bare value or a list of one. Two fields need a list of two; a bare
    // number there turns into an empty list and raises KeyValueCount with 0.
    if (fields.size() == 1 && values.typeId() != QMetaType::QVariantList) {
        out.push_back(values);
        return out;
    }
    const QVariantList list = values.toList();
    if (std::size_t(list.size()) != fields.size()) {
        QStringList names;
        for (TField *f : fields)
            names << f->FieldName();
        DatabaseError(dbmsg::KeyValueCount, QString::number(list.size()), names.join(u';'));
    }
    out.assign(list.begin(), list.end());
    return out;
}

// --- calculated fields ---------------------------------------------------------------------

void TDataSet::EnsureCalcFields() const {
    if (m_calcValid || m_calcCount == 0)
        return;
    auto *self = const_cast<TDataSet *>(this);
    self->m_calcValid = true; // a handler reading a calculated field must not recurse
    const TRecordBuffer *source = self->ActiveBuffer();
    if (!source && m_state == dsBrowse) {
        std::fill(m_calc.begin(), m_calc.end(), QVariant());
        return;
    }
    self->CalculateFields(source, m_calc);
}

// Fills target for the record source, which need not be the current one. In dsCalcFields data
// fields read m_calcSource and calculated ones are written to m_calcTarget, so OnCalcFields works
// with the ordinary fields. Both pointers are put back, also on a throw, so a calculation inside
// another leaves the outer one intact.
void TDataSet::CalculateFields(const TRecordBuffer *source, std::vector<QVariant> &target) {
    std::fill(target.begin(), target.end(), QVariant());
    const TRecordBuffer *savedSource = m_calcSource;
    std::vector<QVariant> *savedTarget = m_calcTarget;
    m_calcSource = source;
    m_calcTarget = &target;
    try {
        TempState temp(m_state, dsCalcFields);
        // Lookup fields are done before OnCalcFields, whose handler can then read them. One whose
        // set is missing or closed stays null.
        for (TField *f : m_fields) {
            TDataSet *lookup = f->LookupDataSet();
            if (f->m_fieldKind != fkLookup || !lookup || !lookup->Active())
                continue;
            const QVariant keys = FieldValues(f->m_keyFields);
            // One null among the keys leaves the result null without a search: for the keys 7 and
            // null, Lookup() is not called.
            bool anyNull = false;
            for (const QVariant &k :
                 keys.typeId() == QMetaType::QVariantList ? keys.toList() : QVariantList{keys})
                anyNull = anyNull || !k.isValid();
            if (!anyNull)
                target[std::size_t(f->m_calcIndex)] =
                    lookup->Lookup(f->m_lookupKeyFields, keys, f->m_lookupResultField);
        }
        DoOnCalcFields();
    } catch (...) {
        m_calcSource = savedSource;
        m_calcTarget = savedTarget;
        throw;
    }
    m_calcSource = savedSource;
    m_calcTarget = savedTarget;
}

void TDataSet::RecordMoved() {
    m_calcValid = false;
}

// --- filter --------------------------------------------------------------------------------

bool TDataSet::IsFiltering() const {
    return m_filtered && (m_filterTree || m_onFilterRecord);
}

// Does not look at m_filtered: callers ask IsFiltering() first. The handler runs only for records
// that pass the expression. In dsFilter the fields read the record given here, so a scan can test
// records without moving the cursor. A handler that leaves accept alone lets the record through.
bool TDataSet::AcceptRecord(const TRecordBuffer *record) {
    if (!record)
        return false;
    if (m_filterTree && !m_filterTree->Eval(*record))
        return false;
    if (!m_onFilterRecord)
        return true;
    const TRecordBuffer *saved = m_filterBuffer;
    m_filterBuffer = record;
    bool accept = true;
    try {
        TempState temp(m_state, dsFilter);
        m_onFilterRecord(this, accept);
    } catch (...) {
        m_filterBuffer = saved;
        throw;
    }
    m_filterBuffer = saved;
    return accept;
}

void TDataSet::ApplyFilterText(const QString &text, TFilterOptions options) {
    std::unique_ptr<filterexpr::Node> tree;
    if (Active() && m_filtered)
        tree = filterexpr::Parse(text, m_fields, options); // throws before anything changes
    m_filterText = text;
    m_filterOptions = options;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        m_filterTree = std::move(tree);
        ResetPosition();
    }
}

void TDataSet::SetFilter(const QString &text) {
    if (text == m_filterText)
        return;
    ApplyFilterText(text, m_filterOptions);
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
    if (options == m_filterOptions)
        return;
    ApplyFilterText(m_filterText, options);
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == m_filtered)
        return;
    if (!Active()) {
        m_filtered = filtered;
        return;
    }
    CheckBrowseMode();
    // Parsed before m_filtered changes, so a faulty text leaves the filter as it was. Switching
    // off leaves the new tree null, which drops the old one.
    std::unique_ptr<filterexpr::Node> tree;
    if (filtered)
        tree = filterexpr::Parse(m_filterText, m_fields, m_filterOptions);
    m_filtered = filtered;
    m_filterTree = std::move(tree);
    ResetPosition();
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent handler) {
    m_onFilterRecord = std::move(handler);
    RefilterIfActive();
}

void TDataSet::RefilterIfActive() {
    if (Active() && m_filtered) {
        CheckBrowseMode();
        ResetPosition();
    }
}

void TDataSet::ResetPosition() {
    m_filteredRows = {}; // the filter changed
    m_hasCurrent = FirstAccepted();
    m_bof = true;
    m_eof = !m_hasCurrent;
    RecordMoved();
    DataEvent(deDataSetChange);
}

// --- moving --------------------------------------------------------------------------------

bool TDataSet::AcceptOrStep(int direction) {
    // The record under the cursor is tested first, then the following ones until one passes. False
    // means the cursor has run off that end, and the caller has to bring it back or clear
    // m_hasCurrent.
    if (!IsFiltering())
        return true;
    for (;;) {
        if (AcceptRecord(InternalCurrent()))
            return true;
        if (!(direction > 0 ? InternalNext() : InternalPrior()))
            return false;
    }
}

bool TDataSet::FirstAccepted() {
    return InternalFirst() && AcceptOrStep(1);
}

bool TDataSet::LastAccepted() {
    return InternalLast() && AcceptOrStep(-1);
}

bool TDataSet::StepAccepted(int direction) {
    if (!(direction > 0 ? InternalNext() : InternalPrior()))
        return false;
    return AcceptOrStep(direction);
}

void TDataSet::TakeInCommits(bool search) {
    // A read from the start, and a search, see what was stored before it. When nobody can tell
    // (the folder's lock file out of reach), the records are read as they were read last, as
    // before; what cannot be read then reports itself.
    try {
        // First() and Last() set a new position right after this, so catching up is enough. A
        // search may find nothing and leave the position alone, so there Resync() has to put the
        // current record right.
        if (!search)
            InternalCatchUp();
        else if (InternalTakeInCommits())
            Resync(true); // a window never stands on a record that is gone
    } catch (const EDatabaseError &e) {
        qCWarning(lcDb).noquote() << "records of" << DescriptiveName()
                                  << "read without another station's commits:" << e.Message();
    }
}

void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    TakeInCommits();
    m_hasCurrent = FirstAccepted();
    m_bof = true;
    m_eof = !m_hasCurrent;
    RecordMoved();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    TakeInCommits();
    m_hasCurrent = LastAccepted();
    m_eof = true;
    m_bof = !m_hasCurrent;
    RecordMoved();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// Returns the steps really made, negative backwards. On the fourth of five records, MoveBy(3)
// makes one step, fails on the second, sets m_eof, steps back onto the fifth and returns 1.
// MoveBy(1) from the fourth ends on the fifth with m_eof still false; only the next try sets it.
// The scroll events run even when nothing moves.
int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    int moved = 0;
    DoBeforeScroll();
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = m_eof = false;
        if (!m_hasCurrent) {
            m_bof = m_eof = true;
        } else {
            const int direction = distance > 0 ? 1 : -1;
            while (distance != 0) {
                if (StepAccepted(direction)) {
                    moved += direction;
                    distance -= direction;
                    continue;
                }
                // Past the end: back onto the last record that passed (the one we came from).
                if (direction > 0)
                    m_eof = true;
                else
                    m_bof = true;
                if (!AcceptOrStepBack(direction))
                    m_hasCurrent = false;
                break;
            }
        }
        RecordMoved();
        DataEvent(deDataSetScroll);
    }
    DoAfterScroll();
    return moved;
}

bool TDataSet::AcceptOrStepBack(int direction) {
    // The cursor is off the end, so one step back reaches the outermost record, which the filter
    // may reject. If only the first three of five records pass, a forward move that failed comes
    // back over 5 and 4 to 3.
    if (!(direction > 0 ? InternalPrior() : InternalNext()))
        return false;
    return AcceptOrStep(-direction);
}

int TDataSet::RecNo() const {
    if (m_state == dsInactive || m_state == dsInsert || !m_hasCurrent)
        return -1;
    auto *self = const_cast<TDataSet *>(this);
    if (!IsFiltering())
        return int(self->InternalRecNo());
    const TBookmark current = self->InternalBookmark();
    FilteredRows *rows = self->KnownFilteredRows();
    const quint64 version = rows ? rows->version : 0;
    int n = 0;
    // The walk uses a scan of its own, so the cursor stays on the current record.
    std::unique_ptr<TRecordScan> scan = self->InternalScan();
    if (rows)
        for (std::size_t i = 0; i < rows->first.size(); ++i)
            if (rows->first[i] == current)
                return int(i) + 1;
    // The record lies beyond those known: the walk goes on from the last of them.
    bool on = StartAfterKnownRows(*scan, rows, n);
    // With three rows known and the current record fifth, the walk starts behind the third with n
    // = 3, meets the fourth and fifth and returns 5.
    int found = -1;
    for (; on; on = scan->Next()) {
        if (!self->AcceptRecord(scan->Current()))
            continue;
        ++n;
        const TBookmark bookmark = scan->Bookmark();
        // The list must have no gaps, because index plus one is taken as the record number.
        if (ExtendsFilteredRows(rows, n))
            rows->first.push_back(bookmark);
        if (bookmark == current) {
            found = n;
            break;
        }
    }
    // Only a walk that ran to the end knows the total; one that stopped at the current record
    // leaves count alone.
    if (rows && !on)
        rows->count = n;
    self->KeepFilteredRowsIf(version);
    return found;
}

void TDataSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    if (recNo == RecNo())
        return;
    DoBeforeScroll();
    bool found = false;
    if (!IsFiltering()) {
        found = recNo >= 1 && InternalMoveTo(recNo);
    } else if (recNo >= 1) {
        FilteredRows *rows = KnownFilteredRows();
        const quint64 version = rows ? rows->version : 0;
        // A known row is reached by its bookmark at once, and a number beyond a known total is
        // refused without a walk. Otherwise the walk goes on behind the known rows. A count below
        // 0 means that the total is not known yet.
        if (rows && std::size_t(recNo) <= rows->first.size()) {
            found = InternalGotoBookmark(rows->first[std::size_t(recNo) - 1]);
        } else if (!rows || rows->count < 0 || recNo <= rows->count) {
            std::unique_ptr<TRecordScan> scan = InternalScan();
            int n = 0;
            bool on = StartAfterKnownRows(*scan, rows, n);
            for (; on && !found; on = scan->Next())
                if (AcceptRecord(scan->Current())) {
                    ++n;
                    if (ExtendsFilteredRows(rows, n))
                        rows->first.push_back(scan->Bookmark());
                    if (n == recNo)
                        found = InternalGotoBookmark(scan->Bookmark());
                }
            if (rows && !on && !found)
                rows->count = n;
        }
        KeepFilteredRowsIf(version);
    }
    if (found) {
        m_hasCurrent = true;
        m_bof = m_eof = false;
    } else {
        Resync(true);
    }
    RecordMoved();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::RecordCount() const {
    if (m_state == dsInactive)
        return 0;
    auto *self = const_cast<TDataSet *>(this);
    if (!IsFiltering())
        return int(self->InternalRecordCount());
    FilteredRows *rows = self->KnownFilteredRows();
    if (rows && rows->count >= 0)
        return rows->count;
    // From the last record known on (they are the first ones), else from the first record; the
    // walk keeps what a grid reads next.
    const quint64 version = rows ? rows->version : 0;
    std::unique_ptr<TRecordScan> scan = self->InternalScan();
    int n = 0;
    bool on = StartAfterKnownRows(*scan, rows, n);
    for (; on; on = scan->Next())
        if (self->AcceptRecord(scan->Current())) {
            ++n;
            if (ExtendsFilteredRows(rows, n))
                rows->first.push_back(scan->Bookmark());
        }
    if (rows)
        rows->count = n;
    self->KeepFilteredRowsIf(version);
    return n;
}

int TDataSet::KnownRecordCount() const {
    if (m_state == dsInactive)
        return 0;
    auto *self = const_cast<TDataSet *>(this);
    if (!IsFiltering())
        return int(self->InternalRecordCount());
    const FilteredRows *rows = self->KnownFilteredRows();
    // No walk is made for the answer: -1 means the total is unknown, as it is whenever an
    // OnFilterRecord handler filters.
    return rows ? rows->count : -1;
}

bool TDataSet::StartAfterKnownRows(TRecordScan &scan, const FilteredRows *rows, int &n) {
    // Puts the scan right behind the last known row and sets n to the number of known rows, so the
    // caller's next accepted record is number n + 1. False means that nothing is left to walk.
    if (!rows || rows->first.empty()) {
        n = 0;
        return scan.First();
    }
    n = int(rows->first.size());
    return scan.GotoBookmark(rows->first.back()) && scan.Next();
}

TDataSet::FilteredRows *TDataSet::KnownFilteredRows() {
    // Rows are remembered only for an expression filter. A handler may answer differently at any
    // time, with nothing to show it, and version 0 gives nothing to compare later.
    if (m_onFilterRecord || !m_filterTree)
        return nullptr;
    const quint64 version = InternalRowsVersion();
    if (version == 0)
        return nullptr;
    if (m_filteredRows.version != version)
        m_filteredRows = {version, -1, {}};
    return &m_filteredRows;
}

void TDataSet::KeepFilteredRowsIf(quint64 version) {
    // Rows learned in a walk during which the storage changed may mix two versions, so they are
    // dropped.
    if (version != 0 && InternalRowsVersion() != version)
        m_filteredRows = {};
}

// Returns how many records were shown. Unlike RecNo() this moves the real cursor, so the place is
// noted first and restored at the end or on a throw; m_hasCurrent, m_bof and m_eof are not
// touched. The read runs in dsFilter, where data fields read m_filterBuffer.
int TDataSet::ReadRecords(int firstRecNo, int count,
                          const std::function<void(int recNo, const TBookmark &bookmark)> &visit) {
    if (m_state == dsInactive || firstRecNo < 1 || count <= 0)
        return 0;
    const bool hadRecord = InternalHasRecord();
    const TBookmark home = hadRecord ? InternalBookmark() : TBookmark();
    const TRecordBuffer *saved = m_filterBuffer;
    const std::vector<QVariant> *savedCalc = m_filterCalc;
    std::vector<QVariant> rowCalc(static_cast<std::size_t>(m_calcCount));
    int visited = 0;
    auto restore = [&] {
        m_filterBuffer = saved;
        m_filterCalc = savedCalc;
        if (!hadRecord || !InternalGotoBookmark(home)) {
            // With no record to return to, the cursor is left behind the last one.
            InternalLast();
            InternalNext();
        }
    };
    // The record at the position is the `n`th: the fields read it while `visit` runs.
    int n = firstRecNo;
    auto show = [&](const TRecordBuffer *record, const TBookmark &bookmark) {
        m_filterBuffer = record;
        if (m_calcCount > 0) {
            // A grid shows these fields in every row, not only in the current one.
            CalculateFields(record, rowCalc);
            m_filterCalc = &rowCalc;
        }
        visit(n++, bookmark);
        // Cleared after each row, so a filter test of the next record does not read this row's
        // calculated values.
        m_filterCalc = nullptr;
        ++visited;
    };
    quint64 version = 0;
    try {
        TempState temp(m_state, dsFilter);
        if (!IsFiltering()) {
            for (bool on = InternalMoveTo(firstRecNo); on && visited < count; on = InternalNext())
                show(InternalCurrent(), InternalBookmark());
        } else {
            FilteredRows *rows = KnownFilteredRows();
            version = rows ? rows->version : 0;
            // Records known by their bookmarks are read by them, with no walk.
            bool walk = true;
            bool onLastKnown = false; // the position is on the last record known
            // Asked for four rows from 3 with five known, this loop shows 3, 4 and 5 by bookmark
            // and leaves n at 6; the walk below goes on from the fifth with seen = 5 and shows the
            // sixth.
            while (rows && visited < count && std::size_t(n) <= rows->first.size()) {
                const TBookmark bookmark = rows->first[std::size_t(n) - 1];
                if (!InternalGotoBookmark(bookmark)) { // (cannot be: the rows have not changed since)
                    rows = nullptr;
                    m_filteredRows = {};
                    break;
                }
                show(InternalCurrent(), bookmark);
                // show() has already raised n, so n - 1 is the row just shown. If that was the
                // last known one, the walk need not go to its bookmark again.
                onLastKnown = rows->first.size() == std::size_t(n) - 1;
            }
            if (visited == count || (rows && rows->count >= 0 && n > rows->count))
                walk = false;
            if (walk) {
                // From the last record known on when the rows asked for lie beyond them, else
                // from the first record.
                int seen = 0;
                bool on = false;
                if (rows && !rows->first.empty() && std::size_t(n) > rows->first.size()) {
                    seen = int(rows->first.size());
                    on = (onLastKnown || InternalGotoBookmark(rows->first.back())) && InternalNext();
                } else {
                    on = InternalFirst();
                }
                for (; on && visited < count; on = InternalNext()) {
                    const TRecordBuffer *record = InternalCurrent();
                    if (!AcceptRecord(record))
                        continue;
                    ++seen;
                    const bool learn = ExtendsFilteredRows(rows, seen);
                    if (!learn && seen < n)
                        continue;
                    const TBookmark bookmark = InternalBookmark();
                    if (learn)
                        rows->first.push_back(bookmark);
                    if (seen >= n)
                        show(record, bookmark);
                }
                // The cursor ran out, so the accepted records have all been counted and the total
                // is known.
                if (rows && !on)
                    rows->count = seen;
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    KeepFilteredRowsIf(version);
    return visited;
}

void TDataSet::Resync(bool checkFilter) {
    // The record under the cursor stays current if it may, else the next accepted one after it is
    // taken, else the last accepted one. With checkFilter false, as after a post, a record stays
    // even if the filter rejects it, so one just saved does not vanish at once.
    if (InternalHasRecord() && (!checkFilter || !IsFiltering() || AcceptRecord(InternalCurrent()))) {
        m_hasCurrent = true;
    } else if (InternalHasRecord() && AcceptOrStep(1)) {
        m_hasCurrent = true;
    } else {
        m_hasCurrent = LastAccepted();
    }
    m_bof = m_eof = !m_hasCurrent;
    RecordMoved();
    DataEvent(deDataSetChange);
}

// --- editing -------------------------------------------------------------------------------

void TDataSet::CheckOperation(const std::function<void()> &operation, const TDataSetErrorEvent &errorEvent) {
    // Repeats the operation as long as the handler answers daRetry, so it must be fit to run again
    // after a failure. Without a handler the error goes on to the caller; daAbort replaces it by
    // EAbort. Exceptions other than EDatabaseError pass without asking the handler.
    for (;;) {
        try {
            operation();
            return;
        } catch (EDatabaseError &e) {
            TDataAction action = daFail;
            if (errorEvent)
                errorEvent(this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                throw EAbort();
            // daRetry: run the step again
        }
    }
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // A record in its own write is leaving its edit already: a write it makes (of the master
    // whose linked detail this dataset is) must not post it a second time.
    if (m_writing && (m_state == dsEdit || m_state == dsInsert))
        return;
    DataEvent(deCheckBrowseMode);
    switch (m_state) {
    case dsEdit:
    case dsInsert:
        // Pending input of the controls goes into the fields first, because it may be what sets
        // m_modified. An edit in which nothing changed is cancelled, so leaving it writes nothing.
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord() {
    if (m_state != dsEdit && m_state != dsInsert && m_state != dsSetKey)
        DatabaseError(dbmsg::NotEditing, DescriptiveName());
    DataEvent(deUpdateRecord);
}

void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    // Made only after the Before events, which can still stop the insert by throwing. The state is
    // assigned directly and its event sent by hand, once the buffer and the stale mark are in
    // place.
    m_edit = InternalNewRecord();
    m_inserting = true;
    m_state = dsInsert;
    m_calcValid = false;
    DataEvent(deUpdateState);
    try {
        DoOnNewRecord();
    } catch (...) {
        m_edit.reset();
        m_inserting = false;
        SetState(dsBrowse);
        Resync(false);
        throw;
    }
    // What OnNewRecord filled in does not count as a change, so leaving a new record untouched
    // cancels it instead of storing the defaults.
    m_modified = false;
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert() {
    m_appending = false;
    BeginInsertAppend();
}

void TDataSet::Append() {
    // Records of a keyed table take their place by key; a new record is shown after the last.
    m_appending = true;
    BeginInsertAppend();
}

void TDataSet::Edit() {
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (IsEmpty() && m_state == dsBrowse) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    // Locked and read anew before BeforeEdit: what its handlers take as the record before the
    // edit is the record the edit changes, not what this program last showed of it.
    CheckOperation([&] { InternalLockRecord(); }, OnEditError);
    m_calcValid = false;
    std::unique_ptr<TRecordBuffer> copy;
    try {
        DoBeforeEdit();
        CheckOperation([&] { copy = InternalEdit(); }, OnEditError);
    } catch (...) {
        // The record is locked by now, so a failure has to end in InternalCancel(); the set is
        // still in browse state and m_edit not yet taken over.
        InternalCancel();
        throw;
    }
    m_edit = std::move(copy);
    m_inserting = false;
    m_calcValid = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::CheckRequiredFields() {
    for (TField *f : m_fields) {
        // An empty autoincrement field passes, since its number is given when the record is
        // stored. The first missing field gets the focus and ends the check.
        if (f->m_fieldKind == fkData && f->m_required && f->m_dataType != ftAutoInc && f->IsNull()) {
            f->FocusControl();
            DatabaseError(dbmsg::FieldRequired, f->DisplayName());
        }
    }
}

void TDataSet::Post() {
    // Raises NotEditing when there is nothing to post. Handlers run by this call or by the steps
    // below may end the edit themselves, which is why the state is tested again after them.
    UpdateRecord();
    if (m_state == dsSetKey) {
        EndSetKey(true);
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    // A handler that posted or cancelled the record itself has ended this post.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    try {
        // Required fields are checked inside the operation, so OnPostError hears of a missing
        // value too and a retry checks again.
        CheckOperation(
            [&] {
                CheckRequiredFields();
                // Keeps CheckBrowseMode() from posting a second time while the storage writes. The
                // scope ends with each try, so the flag is down again before OnPostError runs.
                m_writing = true;
                const TScopeFlag writing(m_writing);
                InternalPost(*m_edit, m_state == dsInsert);
            },
            OnPostError);
    } catch (...) {
        // After a failed post the state and m_edit stay, so the input can be corrected and posted
        // again.
        if (m_state == dsEdit)
            InternalPostFailed();
        throw;
    }
    InternalPosted();
    m_edit.reset();
    m_inserting = false;
    SetState(dsBrowse);
    Resync(false);
    DoAfterPost();
}

void TDataSet::Cancel() {
    if (m_state == dsSetKey) {
        EndSetKey(false);
        return;
    }
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    // Only an edit has locked a record; an insert has just its buffer to drop.
    if (m_state == dsEdit)
        InternalCancel();
    m_edit.reset();
    m_inserting = false;
    SetState(dsBrowse);
    Resync(false);
    DoAfterCancel();
}

void TDataSet::EndSetKey(bool) {
    SetState(dsBrowse);
}

void TDataSet::Delete() {
    CheckActive();
    if (m_state == dsInsert || m_state == dsSetKey) {
        Cancel();
        return;
    }
    if (!m_hasCurrent)
        DatabaseError(dbmsg::DataSetEmpty, DescriptiveName());
    CheckCanModify();
    DataEvent(deCheckBrowseMode);
    // A record deleted while browsing is locked and read anew first, as for an edit.
    const bool lock = m_state == dsBrowse;
    if (lock) {
        CheckOperation([&] { InternalLockRecord(); }, OnDeleteError);
        m_calcValid = false;
    }
    try {
        DoBeforeDelete();
        DoBeforeScroll();
        CheckOperation([&] { InternalDelete(); }, OnDeleteError);
    } catch (...) {
        // Releases only the lock taken here. When a delete fails out of dsEdit, the lock belongs
        // to the edit, which goes on.
        if (lock)
            InternalCancel();
        throw;
    }
    m_edit.reset();
    m_inserting = false;
    SetState(dsBrowse);
    // The record that becomes current in place of the deleted one must pass the filter, hence
    // true.
    Resync(true);
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::Refresh() {
    DoBeforeRefresh();
    CheckBrowseMode();
    InternalRefresh();
    Resync(true);
    DoAfterRefresh();
    emit Refreshed();
}

bool TDataSet::CatchUp() {
    // Outside browse state nothing is read, so an edit is not disturbed. When there was nothing
    // new, no event runs.
    if (m_state != dsBrowse || !InternalCatchUp())
        return false;
    Resync(true);
    DoAfterRefresh();
    emit Refreshed();
    return true;
}

// --- bookmarks -----------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const {
    if (!m_hasCurrent || (m_state != dsBrowse && m_state != dsEdit))
        return {};
    return const_cast<TDataSet *>(this)->InternalBookmark();
}

void TDataSet::GotoBookmark(const TBookmark &bookmark) {
    if (bookmark.isEmpty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    const TBookmark before = m_hasCurrent ? InternalBookmark() : TBookmark();
    bool ok = InternalGotoBookmark(bookmark);
    // A record hidden by the filter counts as not found, and the cursor goes back to where it was
    // before the error is thrown.
    if (ok && IsFiltering() && !AcceptRecord(InternalCurrent())) {
        ok = false;
        if (!before.isEmpty())
            InternalGotoBookmark(before);
    }
    if (!ok) {
        RecordMoved();
        throw EDBEngineError(dbierr::RecNotFound, DbMessage(dbmsg::RecordNotFound));
    }
    m_hasCurrent = true;
    m_bof = m_eof = false;
    RecordMoved();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const {
    if (bookmark.isEmpty() || m_state == dsInactive)
        return false;
    auto *self = const_cast<TDataSet *>(this);
    // Tried on a separate scan, so asking does not move the cursor.
    std::unique_ptr<TRecordScan> scan = self->InternalScan();
    if (!scan->GotoBookmark(bookmark))
        return false;
    return !IsFiltering() || self->AcceptRecord(scan->Current());
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const {
    // An empty bookmark sorts behind the others: empty against a filled one gives 1, the reverse
    // -1, and two empty ones 0.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    if (a == b)
        return 0;
    CheckActive();
    const int r = const_cast<TDataSet *>(this)->InternalCompareBookmarks(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// --- searching -----------------------------------------------------------------------------

bool TDataSet::RecordMatches(const TRecordBuffer *record, const std::vector<TField *> &fields,
                             const QVariantList &values, TLocateOptions options) {
    const Qt::CaseSensitivity cs =
        options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TField *f = fields[i];
        // Values are compared in the table's own type, as a declared integer field may sit on a
        // small integer column. The declared type serves only while the field is not bound.
        const TFieldType type = f->m_storedType != ftUnknown ? f->m_storedType : f->m_dataType;
        if (!fieldconv::SameValue(record->GetValue(f->m_fieldNo), values[qsizetype(i)], type, cs,
                                  options.testFlag(loPartialKey)))
            return false;
    }
    return true;
}

TBookmark TDataSet::FindRecord(const std::vector<TField *> &fields, const QVariantList &values,
                               TLocateOptions options) {
    // Gives the first match from the start of a separate scan, or an empty bookmark. Keys are
    // compared before the filter is asked, so a filter handler runs just for records that match.
    std::unique_ptr<TRecordScan> scan = InternalScan();
    for (bool on = scan->First(); on; on = scan->Next()) {
        const TRecordBuffer *record = scan->Current();
        if (RecordMatches(record, fields, values, options) && (!IsFiltering() || AcceptRecord(record)))
            return scan->Bookmark();
    }
    return {};
}

namespace {
// Locate's key fields with their values converted to the fields' types (EDatabaseError for a
// value the field cannot take).
QVariantList convertKeyValues(const std::vector<TField *> &fields, const std::vector<QVariant> &values) {
    QVariantList out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TField *f = fields[i];
        // RecordMatches() reads the raw record by field number, so a calculated or unbound field
        // cannot be a key.
        if (f->FieldKind() != fkData || f->FieldNo() < 0)
            DatabaseError(dbmsg::FieldAccess, f->DisplayName(), QStringLiteral("Locate"));
        const QVariant &v = values[i];
        if (!v.isValid() || v.isNull()) {
            out << QVariant();
            continue;
        }
        const TFieldType type = f->StoredType();
        if (type == ftString || type == ftMemo || type == ftFmtMemo) {
            out << v.toString();
            continue;
        }
        const QVariant c = fieldconv::ToFieldType(v, type);
        if (!c.isValid())
            DatabaseError(dbmsg::InvalidFloat, v.toString(), f->DisplayName());
        out << c;
    }
    return out;
}
} // namespace

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options) {
    CheckBrowseMode();
    const std::vector<TField *> fields = FieldsByNames(m_fields, keyFields);
    // Converted before the scroll event, so a value that does not fit raises its error with no
    // scroll handler run.
    const QVariantList values = convertKeyValues(fields, ToKeyValues(fields, keyValues));
    DoBeforeScroll();
    TakeInCommits(true);
    const TBookmark found = FindRecord(fields, values, options);
    if (found.isEmpty() || !InternalGotoBookmark(found))
        return false;
    m_hasCurrent = true;
    m_bof = m_eof = false;
    RecordMoved();
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

bool TDataSet::FindByCondition(const QString &condition, TFilterOptions options, TScanFrom from) {
    CheckActive();
    // Parsed before CheckBrowseMode(), so a faulty condition is reported before a pending edit is
    // posted.
    const std::unique_ptr<filterexpr::Node> test = filterexpr::Parse(condition, m_fields, options);
    CheckBrowseMode();
    DoBeforeScroll();
    const bool hadRecord = m_hasCurrent && InternalHasRecord();
    const TBookmark home = hadRecord ? InternalBookmark() : TBookmark();
    const bool forward = from != TScanFrom::Prior;
    bool on = false;
    // From the third of five records, Current tests 3, 4 and 5, Prior tests 2 and 1, and the
    // remaining mode starts at 4. Without a current record only First tests anything.
    if (from == TScanFrom::First)
        on = InternalFirst();
    else if (hadRecord)
        on = from == TScanFrom::Current || (forward ? InternalNext() : InternalPrior());
    TBookmark found;
    try {
        for (; on; on = forward ? InternalNext() : InternalPrior()) {
            const TRecordBuffer *record = InternalCurrent();
            if (test->Eval(*record) && (!IsFiltering() || AcceptRecord(record))) {
                found = InternalBookmark();
                break;
            }
        }
    } catch (...) {
        // Unlike FindRecord(), this search moves the real cursor, so a throw in its middle must
        // not leave it there.
        if (!hadRecord || !InternalGotoBookmark(home))
            Resync(true);
        throw;
    }
    if (found.isEmpty()) {
        // Back to the record that was current (the position may have run off either end).
        if (hadRecord)
            InternalGotoBookmark(home);
        return false;
    }
    m_hasCurrent = true;
    m_bof = m_eof = false;
    RecordMoved();
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) {
    // Reads fields of the first matching record without going to it: no scroll events run, and
    // CheckBrowseMode() is not called, so a pending edit is not posted. One result field gives its
    // bare value, several give a list, and no match gives an invalid variant.
    CheckActive();
    const std::vector<TField *> fields = FieldsByNames(m_fields, keyFields);
    const QVariantList values = convertKeyValues(fields, ToKeyValues(fields, keyValues));
    const std::vector<TField *> results = FieldsByNames(m_fields, resultFields);
    TakeInCommits(true);
    const TBookmark found = FindRecord(fields, values, {});
    if (found.isEmpty())
        return {};
    std::unique_ptr<TRecordScan> scan = InternalScan();
    if (!scan->GotoBookmark(found))
        return {};
    const TRecordBuffer *record = scan->Current();
    // Calculated results are computed for the found record without touching the current one.
    std::vector<QVariant> calc(static_cast<std::size_t>(m_calcCount));
    bool needCalc = false;
    for (TField *f : results)
        needCalc = needCalc || f->m_calcIndex >= 0;
    if (needCalc)
        CalculateFields(record, calc);
    QVariantList out;
    const TRecordBuffer *saved = m_filterBuffer;
    // In dsFilter the data fields among the results read m_filterBuffer, here the record found;
    // calculated results are taken from calc.
    m_filterBuffer = record;
    try {
        TempState temp(m_state, dsFilter);
        for (TField *f : results)
            out << (f->m_calcIndex >= 0 ? calc[std::size_t(f->m_calcIndex)] : f->AsVariant());
    } catch (...) {
        m_filterBuffer = saved;
        throw;
    }
    m_filterBuffer = saved;
    return out.size() == 1 ? out.front() : QVariant(out);
}

// --- controls ------------------------------------------------------------------------------

void TDataSet::DisableControls() {
    if (m_disableCount == 0) {
        m_disableState = m_state;
        m_enableEvent = deDataSetChange;
    }
    ++m_disableCount;
}

void TDataSet::EnableControls() {
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        // Only the call that matches the first DisableControls() reports. If the set was closed at
        // either end of the span, deUpdateState alone goes out; otherwise one further event stands
        // for all that was held back.
        DataEvent(deUpdateState);
        if (m_state != dsInactive && m_disableState != dsInactive)
            DataEvent(m_enableEvent);
    }
}

void TDataSet::DataEvent(TDataEvent event, TField *field) {
    // While disabled, events are dropped, not queued; remembered is only that the layout changed
    // or the set was closed meanwhile, when its fields may be new ones. deUpdateRecord is dropped
    // too, so a post in that span stores what the fields hold, without pending input of the
    // controls.
    if (m_disableCount > 0) {
        if (event == deLayoutChange || (event == deUpdateState && m_state == dsInactive))
            m_enableEvent = deLayoutChange;
        return;
    }
    ForEachDataSource([&](TDataSource *ds) { ds->DataEvent(event, field); });
}

void TDataSet::ForEachDataSource(const std::function<void(TDataSource *)> &f) {
    // The walk goes over a copy, since handling an event may attach or detach sources. The search
    // skips one detached, and perhaps destroyed, in the meantime; one added during the walk is not
    // called.
    for (TDataSource *ds : std::vector<TDataSource *>(m_dataSources))
        if (std::find(m_dataSources.begin(), m_dataSources.end(), ds) != m_dataSources.end())
            f(ds);
}
