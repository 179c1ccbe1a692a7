#pragma once
// The records of the Paradox engine as the dataset layer sees them (TRecordBuffer), and the
// mapping between engine field types and dataset field types. Used by the dataset family only
// (and by tests that look at the engine's side).
//
// Engine type -> field type:  A String, D Date, S Smallint, I Integer, $ Currency, N Float,
// L Boolean, M Memo, B Blob, F FmtMemo, O ParadoxOle, G Graphic, T Time, @ DateTime,
// + AutoInc, # BCD (Size = decimals), Y Bytes. A new table stores Word as I.

#include "platform/db/DbTypes.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TIndexDefs.h"
#include "platform/db/TRecordBuffer.h"
#include "platform/db/TableStructure.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/Record.h"

#include <optional>
#include <vector>

namespace pxadapt {

TFieldType ToFieldType(px::FieldType type);
// How a dataset describes an engine field (size: characters, decimals or bytes kept in the
// record for A, #, Y and blobs; 0 for fixed-size types) and an engine index of a table with
// these fields (key fields by name joined by ";"; the primary index is primary and unique).
TFieldDef ToFieldDef(const px::FieldDef &field);
TIndexDef ToIndexDef(const std::vector<px::FieldDef> &fields, const px::IndexDef &index);
// The engine's structure of a table described above it (TableStructure.h). EDBEngineError
// (InvalidFieldDesc, InvalidIndexDesc) for an unknown type letter or index field.
px::TableDef ToEngineDef(const TTableStructure &structure);
// The engine type of a new field; nullopt for a type Paradox cannot store.
std::optional<px::FieldType> ToEngineType(TFieldType type);
// A value in the form the engine takes for a field type (int for S I +, double for N $,
// decimal text for #, QDate for D, ...). Throws EConvertError when it cannot be converted.
QVariant ToEngineValue(const px::FieldDef &field, const QVariant &value);

// A stored record looked at without copying.
class ViewBuffer : public TRecordBuffer {
public:
    px::RecordView view;
    QVariant GetValue(int fieldNo) const override { return view.value(fieldNo); }
    bool IsNull(int fieldNo) const override { return view.isNull(fieldNo); }
    QString GetString(int fieldNo) const override { return view.asString(fieldNo); }
    qint64 GetInteger(int fieldNo) const override { return view.asInteger(fieldNo); }
    double GetFloat(int fieldNo) const override { return view.asFloat(fieldNo); }
    void SetValue(int, const QVariant &) override;
};

// A record being edited, inserted or used as a search key.
class RecordBuffer : public TRecordBuffer {
public:
    explicit RecordBuffer(px::Record r) : record(std::move(r)) {}
    px::Record record;
    QVariant GetValue(int fieldNo) const override { return record.value(fieldNo); }
    bool IsNull(int fieldNo) const override { return record.isNull(fieldNo); }
    void SetValue(int fieldNo, const QVariant &value) override {
        record.setValue(fieldNo, ToEngineValue(record.field(fieldNo), value));
    }
};

// A search key: engine values of the table's fields, checked as a record would check them
// (type, range, length of texts) but never encoded, since they only feed seeks and ranges.
class KeyBuffer : public TRecordBuffer {
public:
    explicit KeyBuffer(const px::TableDef &def) : values(def.fields.size()), m_def(&def) {}
    std::vector<QVariant> values;
    QVariant GetValue(int fieldNo) const override { return values[std::size_t(fieldNo)]; }
    void SetValue(int fieldNo, const QVariant &value) override;
    void Clear() { std::fill(values.begin(), values.end(), QVariant()); }

private:
    const px::TableDef *m_def;
};

} // namespace pxadapt
