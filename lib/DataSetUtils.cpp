/*
 * Searches, copies, fills and saves datasets, and reads engine errors for the callers that report
 * them. A lookup first consults a memo kept in the application's state, then runs on the table
 * itself or, when that table is being edited, on a second cursor. A locate is split in two: the
 * start changes the table's view and stores what it changed in the caller's parameters, and the
 * end reads them to undo it, so both calls need the same parameter object. The table helpers build
 * on one another, from making a closed twin to opening it and filling its Nulls.
 */
#include "lib/DataSetUtils.h"

#include "platform/db/TFieldDefs.h"

#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "lib/Logging.h"
#include "lib/NumberUtils.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "lib/WholeTableView.h"
#include "platform/core/Application.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include <QtCore/QHash>
#include <QtCore/QScopeGuard>

#include <optional>
#include <vector>

namespace {

// The first two texts take the table's name as %1; the third takes the result fields as %1 and the
// table as %2, so the order of the arguments matters there.
const char16_t *const ClosedTableMsg = u"Nelze provést hledání nad zavřenou tabulkou (%1).";
const char16_t *const EditedTableMsg = u"Nelze provést hledání nad rozeditovanou tabulkou (%1).";
const char16_t *const EditedLookupMsg = u"Nelze provést hledání %1 nad tabulkou (%2) se změněným záznamem.";

QString Msg(const char16_t *text) {
    return QString::fromUtf16(text);
}

// This group and the float group below choose the arithmetic in NextFieldValue, ZeroNullFields and
// FieldAsFloat. A type in neither group is not treated as a number there.
bool IsIntegerType(TFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

// Currency and BCD fields are handled as doubles along with plain floats.
bool IsFloatType(TFieldType type) {
    return type == ftFloat || type == ftCurrency || type == ftBCD;
}

// The lookup of LookupEx on a second table of the same file, which sees posted records only and
// so leaves the record being edited alone.
QVariant LookupOnSecondCursor(TTable *table, const QString &keyFields, const QVariant &keyValues,
                              const QString &resultFields, bool dropFilter, bool dropMaster) {
    // Everything that shapes the view is set before Open, so the cursor opens with its index, link
    // and filter in place. OnCalcFields is not carried over, which is why LookupEx refuses
    // calculated results before coming here.
    TTable copy;
    copy.SetDatabaseName(table->DatabaseName());
    copy.SetTableName(table->TableName());
    // The index goes over in the form the table uses: by its field names when it has them,
    // otherwise by its name.
    if (!table->IndexFieldNames().isEmpty())
        copy.SetIndexFieldNames(table->IndexFieldNames());
    else
        copy.SetIndexName(table->IndexName());
    // With the link kept, the copy hangs on the same master source and so follows the same master
    // record as the table.
    if (!dropMaster && table->MasterSource()) {
        copy.SetMasterFields(table->MasterFields());
        copy.SetMasterSource(table->MasterSource());
    }
    // The handler, the options and the text go in before the filter is switched to the table's own
    // state.
    if (!dropFilter) {
        copy.SetOnFilterRecord(table->OnFilterRecord());
        copy.SetFilterOptions(table->FilterOptions());
        copy.SetFilter(table->Filter());
        copy.SetFiltered(table->Filtered());
    }
    copy.Open();
    return copy.Lookup(keyFields, keyValues, resultFields);
}

// The lookup of LookupEx on the table itself, with the master link and the filter off as asked;
// all of it and the position are back afterwards, also after a failure.
QVariant LookupInPlace(TTable *table, const QString &keyFields, const QVariant &keyValues,
                       const QString &resultFields, bool dropFilter, bool dropMaster) {
    // Declared outside the block so that the view outlives it: the result is computed first, and
    // leaving the function then ends the view.
    std::optional<WholeTableView> view;
    {
        // Switching the view moves over records whose calculated fields are of no use here.
        const TDataSetNotifyEvent onCalcFields = table->OnCalcFields;
        table->OnCalcFields = nullptr;
        // The handler returns at the end of this block, also when making the view throws. It is
        // therefore back before Lookup runs, which may need it for calculated result fields.
        const auto putBack = qScopeGuard([&] { table->OnCalcFields = onCalcFields; });
        view.emplace(table, dropMaster, dropFilter);
    }
    return table->Lookup(keyFields, keyValues, resultFields);
}

// The values LookupEx found while a TLookupMemo lives, by the table, key and result fields.
struct TLookupMemoState {
    // The rows' version is stored beside the value. An entry whose version no longer matches is
    // ignored and overwritten by the next lookup with the same key.
    struct Entry {
        quint64 version = 0;
        QVariant value;
    };
    // Counts the living TLookupMemo objects; entries are used only while it is above zero.
    int depth = 0;
    QHash<QString, Entry> entries;
};

// The state belongs to the application object, so every caller in the program shares one memo and
// one depth.
TLookupMemoState &LookupMemo() {
    return CurrentApplication().State<TLookupMemoState>();
}

// Flattens a value, or a list of them recursively, into the key. The type number goes in front, so
// the integer 12 gives "2:12" and the text "12" gives "10:12", and the two do not share an entry.
void AppendMemoKey(QString &key, const QVariant &value) {
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &v : value.toList())
            AppendMemoKey(key, v);
        return;
    }
    key += QString::number(value.typeId());
    if (value.isNull()) {
        // A null has its own mark, which keeps it apart from a value of the same type whose text
        // is empty.
        key += u'~';
    } else {
        key += u':';
        key += value.toString();
    }
    // The unit separator ends each part, so that "1","23" and "12","3" give different keys.
    key += u'\x1f';
}

// The memo's key of a lookup; empty when its result cannot be kept.
QString LookupMemoKey(TTable *table, const QString &keyFields, const QVariant &keyValues,
                      const QString &resultFields) {
    // A calculated result can change without the rows' version showing it, and an unknown name
    // cannot be checked, so either one makes the lookup bypass the memo.
    for (const QString &name : SplitFieldNames(resultFields)) {
        const TField *field = table->FindField(name);
        if (!field || field->Calculated())
            return {};
    }
    QString key;
    // The object's address alone would not do: another table may later live at the same address,
    // or the same object may be pointed at another file or index. The names and the index
    // therefore take part too.
    for (const QString &part :
         {QString::number(quintptr(table), 16), table->DatabaseName(), table->TableName(), table->IndexName(),
          table->IndexFieldNames(), keyFields, resultFields}) {
        key += part;
        key += u'\x1f';
    }
    AppendMemoKey(key, keyValues);
    return key;
}

// An empty text counts as Null here, so NextFieldValue starts a new series for it instead of
// incrementing nothing.
bool IsNullValue(const QVariant &value) {
    return VarIsNullOrEmpty(value) || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

QString NazevProZpravu(const TTable *table) {
    const auto *ftable = qobject_cast<const TFTable *>(table);
    // A label equal to the table name says nothing more than the file does, so it is treated as no
    // label.
    if (ftable && !ftable->DisplayLabel().isEmpty() && ftable->DisplayLabel() != ftable->TableName())
        return ftable->DisplayLabel();
    return table->Name();
}

// --- extended locate and lookup --------------------------------------------------------------------

bool LocateExStart(TTable *table, const QString &keyFields, const QVariant &keyValues,
                   TLocateExParams &params, TLocateOptions options) {
    // Clears the flags before throwing, because the caller runs LocateExEnd after a failure too
    // and nothing has been switched off at this point.
    const auto refuse = [&](const char16_t *text) {
        params.DropMasterSource = params.DropFilter = params.DisableControls = params.RestorePosition = false;
        throw ELocateEx(Msg(text).arg(NazevProZpravu(table)));
    };
    if (!table->Active())
        refuse(ClosedTableMsg);
    if (IsEditing(table))
        refuse(EditedTableMsg);

    // Parameters may be used again for another search; values left from the previous one would
    // make LocateExEnd restore a link or filter that this call never removed.
    params.SavedMasterSource = nullptr;
    params.SavedFiltered = false;
    // Controls first, so that they never show the table without its filter or master link.
    if (params.DisableControls)
        table->DisableControls();
    // Taken before the link and filter go, while the table still stands on the caller's record in
    // the caller's view.
    if (params.RestorePosition)
        params.SavedBookmark = PositionToPutBack(table);
    // A failure from here on leaves the flags and saved values as they are, so LocateExEnd can
    // undo whatever part was already done.
    try {
        if (params.DropMasterSource && table->MasterSource()) {
            params.SavedMasterSource = table->MasterSource();
            table->SetMasterSource(nullptr);
        }
        if (params.DropFilter && table->Filtered()) {
            params.SavedFiltered = true;
            table->SetFiltered(false);
        }
        // The link and filter stay off whether or not a record was found, so that the caller can
        // read the found record before calling LocateExEnd.
        return table->Locate(keyFields, keyValues, options);
    } catch (const std::exception &e) {
        throw ELocateEx(QStringLiteral("LocateExStart on ") + keyFields + u'\n' + MessageOf(e));
    }
}

void LocateExEnd(TTable *table, TLocateExParams &params) {
    try {
        // The saved source is a QPointer and reads as null if it was destroyed meanwhile. A master
        // source that someone set during the search is kept rather than replaced.
        if (params.DropMasterSource && params.SavedMasterSource && !table->MasterSource())
            table->SetMasterSource(params.SavedMasterSource);
        if (params.DropFilter && params.SavedFiltered)
            table->SetFiltered(true);
    } catch (const std::exception &e) {
        // Swallowed so that the position and, above all, the controls are still put back below;
        // each DisableControls needs its EnableControls.
        qCWarning(lcLib).noquote() << "LocateExEnd on" << table->TableName() << ":" << MessageOf(e);
    }
    // Comes after the link and filter, since the position was taken in that view, and before the
    // controls, so that they do not show the move.
    if (params.RestorePosition)
        PutBackPosition(table, params.SavedBookmark, "LocateExEnd:");
    if (params.DisableControls)
        table->EnableControls();
}

QVariant LookupEx(TTable *table, const QString &keyFields, const QVariant &keyValues,
                  const QString &resultFields, const QVariant &defaultValue, bool dropFilter,
                  bool dropMaster) {
    if (!table->Active())
        throw ELookupEx(Msg(ClosedTableMsg).arg(NazevProZpravu(table)));
    // Set-key state counts as editing too, so such a table is also searched through the second
    // cursor.
    const bool editing = IsEditing(table);
    if (editing) {
        for (const QString &name : SplitFieldNames(resultFields)) {
            const TField *field = table->FindField(name);
            if (field && field->Calculated())
                throw ELookupEx(Msg(EditedLookupMsg).arg(resultFields, NazevProZpravu(table)));
        }
    }
    // Both views see every posted record of the file, so one memo serves them.
    TLookupMemoState &memo = LookupMemo();
    QString memoKey;
    quint64 version = 0;
    // Only a lookup over the whole file is kept: with a filter or master link in play the answer
    // could change although no row did.
    if (memo.depth > 0 && dropFilter && dropMaster) {
        // Read before the search so that it can be compared afterwards. A version of 0 leaves the
        // key empty, and the memo is then neither read nor written.
        version = table->RowsVersion();
        if (version != 0)
            memoKey = LookupMemoKey(table, keyFields, keyValues, resultFields);
        if (!memoKey.isEmpty()) {
            // The memo holds the raw value, Null included, and the default is applied on the way
            // out. Two callers with different defaults can thus share one entry, and a search that
            // found nothing is not repeated either.
            const auto found = memo.entries.constFind(memoKey);
            if (found != memo.entries.cend() && found->version == version)
                return VarIsNullOrEmpty(found->value) ? defaultValue : found->value;
        }
    }
    QVariant value;
    try {
        value = editing
                    ? LookupOnSecondCursor(table, keyFields, keyValues, resultFields, dropFilter, dropMaster)
                    : LookupInPlace(table, keyFields, keyValues, resultFields, dropFilter, dropMaster);
    } catch (const std::exception &e) {
        // Whatever the engine threw reaches the caller as ELookupEx, with the key fields on the
        // first line and the original message on the next.
        throw ELookupEx(QStringLiteral("LookupEx on ") + keyFields + u'\n' + MessageOf(e));
    }
    // Kept only when the lookup itself left the rows as they were.
    if (!memoKey.isEmpty() && table->RowsVersion() == version)
        memo.entries.insert(memoKey, {version, value});
    return VarIsNullOrEmpty(value) ? defaultValue : value;
}

TLookupMemo::TLookupMemo() {
    // Memos may nest; an inner one only raises the count and shares the entries of the outer one.
    ++LookupMemo().depth;
}

bool LookupMemoActive() {
    return LookupMemo().depth > 0;
}

TLookupMemo::~TLookupMemo() {
    TLookupMemoState &memo = LookupMemo();
    // Only the end of the outermost memo empties the entries, so an inner one going out of scope
    // does not cost the outer run its results.
    if (--memo.depth == 0)
        memo.entries.clear();
}

// --- record values ---------------------------------------------------------------------------------

QVariantList RecordToVariant(const TDataSet *dataSet) {
    QVariantList values;
    for (const TField *field : dataSet->Fields())
        values << field->AsVariant();
    return values;
}

void VariantToRecord(TDataSet *dataSet, const QVariantList &values) {
    // The shorter side decides: with five fields and three values, the last two fields keep what
    // they hold.
    const int count = std::min(dataSet->FieldCount(), int(values.size()));
    for (int i = 0; i < count; ++i) {
        TField *field = dataSet->Fields()[i];
        // Read-only fields are passed over but still use up their element, which keeps the
        // remaining values aligned with their fields.
        if (!field->CanModify())
            continue;
        if (VarIsNullOrEmpty(values[i]))
            field->Clear();
        else
            field->SetAsVariant(values[i]);
    }
}

void CopyFieldValues(const TDataSet *source, TDataSet *destination) {
    for (const TField *field : source->Fields()) {
        // A Null in the source does not clear the destination, which keeps its own value there.
        if (field->IsNull())
            continue;
        if (TField *target = destination->FindField(field->FieldName()))
            target->SetAsVariant(field->AsVariant());
    }
}

// --- tables ----------------------------------------------------------------------------------------

bool CreatePersistentFields(TDataSet *dataSet) {
    // All or nothing: a single existing field, even one added by AddCalcField, stops the creation.
    // Calculated fields therefore have to be added after this call.
    if (dataSet->Fields().Count() > 0)
        return false;
    TFieldDefs &defs = *dataSet->FieldDefs();
    // The definitions are read anew first, because the loop makes one field for each of them.
    defs.Update();
    for (int i = 0; i < defs.Count(); ++i)
        defs[i].CreateField(dataSet)->SetDataSet(dataSet);
    return true;
}

TField *AddCalcField(TDataSet *dataSet, TFieldType type, const QString &name, int size) {
    TField *field = CreateFieldOfType(type, dataSet);
    field->SetFieldName(name);
    if (size > 0)
        field->SetSize(size);
    // Name, size and kind are set before the field is attached, so the dataset receives it
    // complete.
    field->SetFieldKind(fkCalculated);
    field->SetDataSet(dataSet);
    return field;
}

std::unique_ptr<TTable> CreateTableLike(const TTable *table, const QString &databaseName) {
    // Only the database and table names are taken over; index, filter and master link stay at
    // their defaults.
    auto copy = std::make_unique<TTable>();
    copy->SetDatabaseName(databaseName.isEmpty() ? table->DatabaseName() : databaseName);
    copy->SetTableName(table->TableName());
    return copy;
}

TTable *KeptTableLike(std::unique_ptr<TTable> &kept, const TTable *table) {
    // The names are compared exactly, letter case included. A reset destroys the old table, so
    // pointers returned by earlier calls are no longer valid after a change of file.
    if (kept && (kept->DatabaseName() != table->DatabaseName() || kept->TableName() != table->TableName()))
        kept.reset();
    if (!kept) {
        // Stored before it is opened: if Open throws, the closed table stays in `kept` and the
        // next call tries to open it again.
        kept = CreateTableLike(table);
        kept->setObjectName(table->objectName());
    }
    if (!kept->Active())
        kept->Open();
    // The pointer is only lent; `kept` remains the owner.
    return kept.get();
}

std::unique_ptr<TTable> OpenTempTable(const QString &databaseName, const QString &tableName) {
    try {
        auto table = std::make_unique<TTable>();
        table->SetDatabaseName(databaseName);
        table->SetTableName(tableName);
        table->Open();
        return table;
    } catch (const std::exception &e) {
        qCWarning(lcLib).noquote() << "OpenTempTable" << databaseName << tableName << ":" << e.what();
        return nullptr;
    }
}

void ZeroNullFields(TTable *table, const QStringList &fieldNames) {
    // The fields are resolved once, before the walk, instead of by name in every record.
    std::vector<TField *> fields;
    if (fieldNames.isEmpty()) {
        fields.assign(table->Fields().begin(), table->Fields().end());
    } else {
        for (const QString &name : fieldNames)
            if (TField *field = table->FindField(name))
                fields.push_back(field);
    }
    if (fields.empty())
        return;
    WaitCursor wait;
    // The walk leaves the table at its end; the former position is not put back.
    for (table->First(); !table->Eof(); table->Next()) {
        for (TField *field : fields) {
            const TFieldType type = field->DataType();
            const bool zeroable = type == ftBoolean || IsFloatType(type) || IsIntegerType(type);
            if (!zeroable || !field->IsNull())
                continue;
            // Edit is called at the first Null that needs a value, so a record without one is
            // never locked or written. Further Nulls of the same record go into the same edit.
            if (table->State() != dsEdit)
                table->Edit();
            if (type == ftBoolean)
                field->SetAsBoolean(false);
            else if (IsFloatType(type))
                field->SetAsFloat(0);
            else
                field->SetAsInteger(0);
        }
        // One Post per record covers all its filled fields.
        if (table->State() == dsEdit)
            table->Post();
    }
}

void ZeroNullFieldsOfTable(const QString &databaseName, const QString &tableName,
                           const QStringList &fieldNames) {
    std::unique_ptr<TTable> table = OpenTempTable(databaseName, tableName);
    if (!table)
        return;
    try {
        // An exception ends the whole walk: records already posted keep their zeros, and those
        // after the failing one are not visited.
        ZeroNullFields(table.get(), fieldNames);
    } catch (const std::exception &e) {
        // A record that cannot be written (locked by another station) keeps its Nulls.
        qCWarning(lcLib).noquote() << "ZeroNullFieldsOfTable" << databaseName << tableName << ":" << e.what();
        // Gives up the half-filled record, so that it is not left in edit when the table is
        // destroyed.
        if (table->State() == dsEdit)
            table->Cancel();
    }
}

bool SaveTableChanges(TDataSet *dataSet) {
    auto *table = qobject_cast<TTable *>(dataSet);
    if (!table)
        return false;
    try {
        // The order matters: the pending record must be posted before the buffers are flushed, and
        // the refresh then reads what was written. Set-key state is not posted.
        if (table->State() == dsEdit || table->State() == dsInsert)
            table->Post();
        table->FlushBuffers();
        table->Refresh();
        return true;
    } catch (const std::exception &e) {
        // Logged, and the caller shows the reason as for any refused save.
        qCWarning(lcLib).noquote() << "SaveTableChanges" << table->TableName() << ":" << e.what();
        // Rethrown as it is, so the caller can still pass it to IsKeyViolation or GetLockUser.
        throw;
    }
}

// --- fields ----------------------------------------------------------------------------------------

bool NextFieldValue(const TField *field, const QVariant &value, QVariant &result) {
    const TFieldType type = field->DataType();
    const bool null = IsNullValue(value);
    if (type == ftString) {
        const int size = field->Size();
        // For size 4 a Null gives "0000". Keeping the right end means that a code that grows past
        // the field's size loses its leading characters.
        result = null ? CharString(u'0', size) : RightChars(IncAlphaNumCode(value.toString()), size);
    } else if (IsIntegerType(type)) {
        result = null ? 0 : value.toInt() + 1;
    } else if (type == ftBoolean) {
        result = null ? false : !value.toBool();
    } else if (IsFloatType(type)) {
        result = null ? 0.0 : value.toDouble() + 1;
    } else if (type == ftDate || type == ftDateTime) {
        // For Null this date is itself the result; a day is added only to an existing value.
        TDateTime date = StartOfThisYear();
        // Returns before `result` is assigned, which keeps the promise that it stays unchanged on
        // failure.
        if (!null && !fieldconv::ToDateTime(value, date))
            return false;
        // One unit of TDateTime is a day, so a date with time keeps its hour: 14 May 8:30 becomes
        // 15 May 8:30.
        if (!null)
            date = TDateTime(date + 1);
        result = type == ftDate ? QVariant(date.toDate()) : QVariant(date.toQDateTime());
    } else {
        return false;
    }
    return true;
}

double FieldAsFloat(const TField *field) {
    if (field->IsNull())
        return 0;
    const TFieldType type = field->DataType();
    if (IsIntegerType(type) || IsFloatType(type))
        return field->AsFloat();
    // The text is parsed as a long double and narrowed to double only after the parse succeeded.
    long double value = 0;
    return TryStrToFloat(field->AsString(), value) ? double(value) : 0;
}

bool CanDuplicateField(TField *field) {
    if (!field || !field->CanModify())
        return false;
    bool canDuplicate = true;
    // A field without a dataset, or in a dataset of another class, gives null here, and being
    // modifiable is then enough.
    auto *table = qobject_cast<TFTable *>(field->DataSet());
    // The handler receives the answer by reference, already true, so one that does not touch it
    // allows the copy.
    if (table && table->OnAskCanDuplicate)
        table->OnAskCanDuplicate(table, field, canDuplicate);
    return canDuplicate;
}

bool IsDataNonBlobField(const TField *field) {
    return field && field->FieldKind() == fkData && !field->IsBlob();
}

ControlsDisabled::ControlsDisabled(TDataSet *ds) : m_ds(ds) {
    // The dataset is held by a plain pointer and must outlive the guard.
    m_ds->DisableControls();
}

ControlsDisabled::~ControlsDisabled() {
    m_ds->EnableControls();
}

bool IsQuotedFieldType(const TField *field) {
    switch (field->DataType()) {
    case ftString:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftMemo:
    case ftFmtMemo:
        return true;
    default:
        return false;
    }
}

void RefreshBrowsing(TTable *table) {
    if (!table || !table->Active() || table->State() != dsBrowse)
        return;
    try {
        table->Refresh();
    } catch (const std::exception &e) {
        qCWarning(lcLib).noquote() << "refresh of" << table->TableName() << ":" << MessageOf(e);
    }
}

bool IsEditing(const TDataSet *dataSet) {
    const TDataSetState s = dataSet->State();
    // Set-key state is included because its record buffer holds search keys rather than a record;
    // LocateExStart and LookupEx both rely on this test.
    return s == dsEdit || s == dsInsert || s == dsSetKey;
}

bool IsTableEmpty(const TDataSet *dataSet) {
    // Both marks are needed: after First on a table with records Bof is true but Eof is not.
    return !dataSet->Active() || (dataSet->Bof() && dataSet->Eof());
}

// --- engine errors ---------------------------------------------------------------------------------

QString MessageOf(const std::exception &error) {
    // The program's own exceptions hold their message as a QString; for others the bytes of what()
    // are read as UTF-8.
    if (const auto *e = dynamic_cast<const Exception *>(&error))
        return e->Message();
    return QString::fromUtf8(error.what());
}

bool IsKeyViolation(const std::exception &error) {
    const auto *e = dynamic_cast<const EDBEngineError *>(&error);
    if (!e)
        return false;
    // One engine error may carry several entries, and the violation need not be the first.
    for (const DBErrorEntry &entry : e->Entries())
        if (entry.ErrorCode == dbierr::KeyViol)
            return true;
    return false;
}

bool GetLockUser(const std::exception &error, QString &userName) {
    // Cleared first, so a name from an earlier call does not survive when this error has none.
    userName.clear();
    const auto *e = dynamic_cast<const EDBEngineError *>(&error);
    if (!e)
        return false;
    bool locked = false;
    for (const DBErrorEntry &entry : e->Entries()) {
        if (entry.ErrorCode != dbierr::Locked && entry.ErrorCode != dbierr::AlreadyLocked)
            continue;
        // Set before the name is looked for: the result may be true with an empty name, as for an
        // entry that is only "already locked".
        locked = true;
        // For "Locked, user: PC4" followed by a line with the statement, the text after the colon
        // is cut at the line break and trimmed to "PC4". If several entries name a holder, the
        // last one wins.
        const qsizetype colon = entry.Message.indexOf(u':');
        if (entry.ErrorCode == dbierr::Locked && colon >= 0 &&
            entry.Message.contains(QStringLiteral("user"), Qt::CaseInsensitive))
            // Local SQL adds its statement on the next line.
            userName = entry.Message.mid(colon + 1).section(u'\n', 0, 0).trimmed();
    }
    return locked;
}
