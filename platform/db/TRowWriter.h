#pragma once
// TRowWriter: new records of an open table written one after another below the dataset, for a
// run of inserts (an import of many lines) inside a TTable::TBulkInsert scope.
//
// Each record is filled field by field and inserted straight into the engine: the dataset stays
// in browse state, no field object stores a value and no QVariant is made for a value that the
// engine takes as it is. The values are converted by the rules of the fields' own setters
// (SetAsString, SetAsBoolean) and refused with the same messages, and the engine gets the same
// values that a field's SetData would give it, so a record written here has the same bytes as
// one written by Insert, the setters and Post.
//
// It may be used only when the dataset's insert and post would add nothing to that (CanWrite):
// the table open in browse state and modifiable, no master link, no handler of the insert, the
// post or a scroll, and every field to be filled a plain data field of a class whose setter the
// writer knows, writable and without OnValidate/OnChange. A table class with insert or post
// rules of its own is for its owner to judge: CanWrite looks only at what TTable defines.

#include "platform/db/DbTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <memory>
#include <vector>

class TField;
class TTable;
namespace px {
class Record;
}

class TRowWriter {
public:
    // Whether records of `table` with these fields filled may be written by a TRowWriter.
    static bool CanWrite(TTable *table, const std::vector<TField *> &fields);
    // Whether these fields of the table's record being inserted may be filled by BeginInsert and
    // the setters below: the dataset's own insert and post run as usual around them (handlers,
    // master link, required fields); only the fields' storing is skipped, so the fields must
    // have no OnValidate/OnChange and be writable data fields of the known classes.
    static bool CanFill(TTable *table, const std::vector<TField *> &fields);

    explicit TRowWriter(TTable *table);
    ~TRowWriter();
    TRowWriter(const TRowWriter &) = delete;
    TRowWriter &operator=(const TRowWriter &) = delete;

    // A blank new record (every field Null), written by Post.
    void Begin();
    // The setters fill the record the table (in insert state) is inserting, which the table's
    // Post writes. The record is not marked modified by them: a field set through its own
    // setter does that.
    void BeginInsert();
    // As the field's SetAsString: blank text (only blanks for numbers and dates) is Null; text
    // that the field's type does not take raises EDatabaseError with the field's message and the
    // field keeps its value. A string, integer, float, money or date/time field.
    void SetText(TField *field, QStringView text);
    // As SetAsBoolean of a logical field.
    void SetBoolean(TField *field, bool value);
    // The field without a value, as its Clear leaves it.
    void SetNull(TField *field);
    bool IsNull(const TField *field) const;
    // Checks the required fields (EDatabaseError as Post gives it) and inserts the record. A key
    // violation raises EDBEngineError as Post does; the record is then not written.
    void Post();

private:
    enum class Kind { None, String, Integer, Float, DateTime, Boolean };
    struct Column {
        Kind kind = Kind::None;
        qint64 min = 0, max = 0; // integer fields
        int maxLength = 0;       // string fields (0: no limit)
        TFieldType type = ftUnknown;
        char engineType = 0; // the stored type's letter
        int engineSize = 0;  // characters of a stored text
    };
    const Column &ColumnOf(const TField *field, Kind expected) const;
    void Store(const TField *field, const QVariant &value);

    TTable *m_table;
    std::vector<Column> m_columns; // by the stored field's position
    std::vector<TField *> m_required;
    std::vector<char> m_touched; // by position: given a value since Begin
    std::unique_ptr<px::Record> m_own;
    px::Record *m_record = nullptr; // the one being filled: m_own or the dataset's
    // The table's code page writes the printable ASCII characters as themselves.
    bool m_asciiAsIs = false;
};
