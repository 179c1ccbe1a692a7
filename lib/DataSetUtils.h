#pragma once
// Helpers around datasets: a locate and a lookup that search a table regardless of its filter and
// master link, copies of record values, the next value of a field, filling of Null fields,
// writing a table's changes to disk, and tests of fields and of engine errors.
//
// Extended locate, in a try/finally pair:
//
//     TLocateExParams p;
//     p.DropFilter = p.DropMasterSource = p.RestorePosition = true;
//     try {
//         if (LocateExStart(table, "Cislo", 12, p)) { ... read the record ... }
//     } catch (...) { LocateExEnd(table, p); throw; }
//     LocateExEnd(table, p);
//
// LocateExStart switches off what the flags ask and searches; LocateExEnd puts filter, master
// link, position and controls back. A table that is closed or being edited is refused with
// ELocateEx, and the flags are cleared so that LocateExEnd then does nothing.

#include "platform/core/Exceptions.h"
#include "platform/core/TDateTime.h"
#include "platform/db/DbTypes.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <memory>

class TDataSet;
class TDataSource;
class TField;
class TTable;

class ELocateEx : public Exception {
public:
    using Exception::Exception;
};

class ELookupEx : public Exception {
public:
    using Exception::Exception;
};

struct TLocateExParams {
    bool DropMasterSource = false; // search without the master link
    bool DropFilter = false;       // search without the filter
    bool DisableControls = false;  // controls do not follow the search
    bool RestorePosition = false;  // LocateExEnd returns to the record current before (PutBackPosition)
    // Filled by LocateExStart.
    QPointer<TDataSource> SavedMasterSource;
    bool SavedFiltered = false;
    TBookmark SavedBookmark;
};

// Locate (options as TDataSet::Locate) after switching off what the flags ask.
bool LocateExStart(TTable *table, const QString &keyFields, const QVariant &keyValues,
                   TLocateExParams &params, TLocateOptions options = {});
// Puts back what LocateExStart switched off; for a finally path, so it raises nothing.
void LocateExEnd(TTable *table, TLocateExParams &params);

// The values of resultFields ("X", or "X;Y" as a QVariantList) of the first record whose
// keyFields equal keyValues; defaultValue when none matches or the value is Null. The filter
// and the master link take part unless dropFilter / dropMaster. The table's position, filter,
// master link and index stay as they were; a record being edited stays untouched (the search then
// runs on a second cursor of the table, so it sees posted records only). Failures raise ELookupEx.
QVariant LookupEx(TTable *table, const QString &keyFields, const QVariant &keyValues,
                  const QString &resultFields, const QVariant &defaultValue, bool dropFilter,
                  bool dropMaster);

// While one lives, LookupEx that drops both the filter and the master link keeps what it found
// per table, key and result fields, and answers again from it as long as the table's rows are
// as they were (TDataSet::RowsVersion): a run that asks the same register row for every record
// it writes (an import) reads it once. Calculated results are always looked up.
class TLookupMemo {
public:
    TLookupMemo();
    ~TLookupMemo();
    TLookupMemo(const TLookupMemo &) = delete;
    TLookupMemo &operator=(const TLookupMemo &) = delete;
};
// Whether a TLookupMemo lives: other register look-ups of such a run may keep their results
// the same way (checked against the rows' versions of the tables they read).
bool LookupMemoActive();

// Every field's value in field order.
QVariantList RecordToVariant(const TDataSet *dataSet);
// Element i into field i, for every field that can be modified (Null or invalid clears it);
// the dataset must be in edit or insert state.
void VariantToRecord(TDataSet *dataSet, const QVariantList &values);
// Every non-Null field of the source into the destination field of the same name, when the
// destination has one.
void CopyFieldValues(const TDataSet *source, TDataSet *destination);

// Makes the dataset's fields from its file once (the dataset is closed), so that handlers set
// on them stay while it is closed and opened again; false when it has fields already.
bool CreatePersistentFields(TDataSet *dataSet);
// A calculated field appended to the closed dataset (size for texts, 0 otherwise).
TField *AddCalcField(TDataSet *dataSet, TFieldType type, const QString &name, int size);

// A table in a message: its words once the dictionary labelled it, else its name.
QString NazevProZpravu(const TTable *table);
// A closed table on the same table file (DatabaseName: the given one, or the source's when
// empty), owned by the caller.
std::unique_ptr<TTable> CreateTableLike(const TTable *table, const QString &databaseName = QString());
// The cursor of its own on the table's file that `kept` holds from use to use, open: made (named
// as the table, for messages) when there is none, made anew when the one kept is on another file
// (a former unit's).
TTable *KeptTableLike(std::unique_ptr<TTable> &kept, const TTable *table);
// An open table, or nullptr when it cannot be opened (nothing is raised).
std::unique_ptr<TTable> OpenTempTable(const QString &databaseName, const QString &tableName);
// Reads an open table in browse state anew (it shows what a statement or a rollback changed); a
// failure is only logged. Nothing for a table in another state.
void RefreshBrowsing(TTable *table);

// Sets the Null fields among those named (all fields for an empty list; unknown names are
// skipped) of every record of the table: logical to False, numbers to 0; other types stay
// Null. Only records that get a value are edited and posted.
void ZeroNullFields(TTable *table, const QStringList &fieldNames = {});
// The same on a table opened for the purpose; nothing when it cannot be opened, and nothing
// is raised.
void ZeroNullFieldsOfTable(const QString &databaseName, const QString &tableName,
                           const QStringList &fieldNames = {});

// Posts a pending edit, writes the table's changes to disk and refreshes it. False for a dataset
// that is not a table; an error (a refused save) is logged and goes on to the caller, who shows
// it.
bool SaveTableChanges(TDataSet *dataSet);

// The value that follows `value` in a field (proposals of the next code, number or date):
//   text      Null: as many "0" as the field's size; else IncAlphaNumCode, cut to its last
//             size characters ("A9Z" -> "B0A")
//   integer   Null: 0; else value + 1          float   Null: 0; else value + 1
//   logical   Null: False; else not value      date    Null: 1 January this year; else + 1 day
// Other types have no next value: false, and the result is left as it was.
bool NextFieldValue(const TField *field, const QVariant &value, QVariant &result);
// 0 for Null; a number field's value; else the text read as a number (0 when it is none).
double FieldAsFloat(const TField *field);
// Whether F4 may copy a value into the field: it exists, can be modified, and the program's
// table class, when the field belongs to one, does not refuse it (OnAskCanDuplicate).
bool CanDuplicateField(TField *field);
// A stored (not calculated, not lookup) field that is not a BLOB.
bool IsDataNonBlobField(const TField *field);
// Fields whose values take quotes in condition texts: texts, dates, times, memos.
bool IsQuotedFieldType(const TField *field);
inline bool IsAssigned(const void *reference) {
    return reference != nullptr;
}
// In edit, insert or set-key state.
bool IsEditing(const TDataSet *dataSet);
// True for a closed table, and for one that is at its beginning and its end at once.
bool IsTableEmpty(const TDataSet *dataSet);

// Keeps the dataset's controls quiet for the lifetime of the guard (enabled again whatever
// happens).
class ControlsDisabled {
public:
    explicit ControlsDisabled(TDataSet *ds);
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    TDataSet *m_ds;
};

// The error's message (the Czech text of the program's own exceptions).
QString MessageOf(const std::exception &error);
// Whether the error is the engine's key violation (9729) among its entries.
bool IsKeyViolation(const std::exception &error);
// Whether the error is a lock conflict (10241 record locked, 10247 already locked). The holder is
// taken from a 10241 entry whose message names the "user": the trimmed rest of the line after its
// first ":".
bool GetLockUser(const std::exception &error, QString &userName);
