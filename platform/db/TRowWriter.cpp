#include "platform/db/TRowWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/PxBuffers.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"

#include <cmath>

namespace {

// Only the classes themselves: a descendant may convert in its own way.
template <class T> bool Is(const TField *field) {
    return field->metaObject() == &T::staticMetaObject;
}

bool Blank(QStringView text) {
    return text.trimmed().isEmpty();
}

} // namespace

bool TRowWriter::CanWrite(TTable *table, const std::vector<TField *> &fields) {
    if (!table || !table->Active() || table->State() != dsBrowse || table->m_bulkInsert == 0 ||
        !table->CanModify() || table->MasterSource())
        return false;
    if (table->BeforeInsert || table->AfterInsert || table->OnNewRecord || table->BeforePost ||
        table->AfterPost || table->OnPostError || table->BeforeScroll || table->AfterScroll)
        return false;
    for (const TField *field : fields) {
        if (!field || field->DataSet() != table || field->FieldKind() != fkData || field->FieldNo() < 0 ||
            field->ReadOnly() || field->OnValidate || field->OnChange)
            return false;
        const bool known = Is<TStringField>(field) || Is<TIntegerField>(field) || Is<TSmallintField>(field) ||
                           Is<TWordField>(field) || Is<TFloatField>(field) || Is<TCurrencyField>(field) ||
                           Is<TDateField>(field) || Is<TTimeField>(field) || Is<TDateTimeField>(field) ||
                           Is<TBooleanField>(field);
        if (!known)
            return false;
    }
    return true;
}

TRowWriter::TRowWriter(TTable *table) : m_table(table) {
    m_record = std::make_unique<px::Record>(table->Engine().newRecord());
    m_columns.resize(std::size_t(m_record->fieldCount()));
    for (TField *field : table->Fields()) {
        if (field->FieldKind() != fkData || field->FieldNo() < 0 || field->FieldNo() >= int(m_columns.size()))
            continue;
        if (field->Required() && field->DataType() != ftAutoInc)
            m_required.push_back(field);
        Column &c = m_columns[std::size_t(field->FieldNo())];
        if (const auto *s = qobject_cast<const TStringField *>(field)) {
            c.kind = Kind::String;
            c.maxLength = s->MaxLength();
        } else if (const auto *i = qobject_cast<const TIntegerField *>(field)) {
            c.kind = Kind::Integer;
            c.min = i->MinValue();
            c.max = i->MaxValue();
        } else if (qobject_cast<const TFloatField *>(field)) {
            c.kind = Kind::Float;
        } else if (qobject_cast<const TDateTimeField *>(field)) {
            c.kind = Kind::DateTime;
        } else if (qobject_cast<const TBooleanField *>(field)) {
            c.kind = Kind::Boolean;
        }
    }
}

TRowWriter::~TRowWriter() = default;

void TRowWriter::Begin() {
    m_record->clear();
}

const TRowWriter::Column &TRowWriter::ColumnOf(const TField *field, Kind expected) const {
    const int no = field->FieldNo();
    if (no < 0 || no >= int(m_columns.size()) || field->DataSet() != m_table ||
        (expected != Kind::None && m_columns[std::size_t(no)].kind != expected))
        throw EDatabaseError(
            QStringLiteral("Údaj '%1' nelze zapsat řádkem tabulky.").arg(field->DisplayName()));
    return m_columns[std::size_t(no)];
}

void TRowWriter::Store(const TField *field, const QVariant &value) {
    // What RecordBuffer::SetValue does for the field's SetData, with the dataset's message.
    const int no = field->FieldNo();
    try {
        m_record->setValue(no, pxadapt::ToEngineValue(m_record->field(no), value));
    } catch (const EConvertError &e) {
        DatabaseError(dbmsg::ValueRejected, field->DisplayName(), e.Message());
    }
}

void TRowWriter::SetText(TField *field, QStringView text) {
    const Column &c = ColumnOf(field, Kind::None);
    switch (c.kind) {
    case Kind::String:
        if (c.maxLength > 0 && text.size() > c.maxLength)
            DatabaseError(dbmsg::ValueTooLong, field->DisplayName(), QString::number(c.maxLength));
        Store(field, text.isEmpty() ? QVariant() : QVariant(text.toString()));
        return;
    case Kind::Integer: {
        if (Blank(text)) {
            Store(field, QVariant());
            return;
        }
        qint64 v = 0;
        if (!fieldconv::ParseInteger(text, v))
            DatabaseError(dbmsg::InvalidInteger, text.toString(), field->DisplayName());
        if (v < c.min || v > c.max)
            DatabaseError(dbmsg::OutOfRange, QString::number(v), field->DisplayName(), QString::number(c.min),
                          QString::number(c.max));
        Store(field, QVariant(qint32(v)));
        return;
    }
    case Kind::Float: {
        if (Blank(text)) {
            Store(field, QVariant());
            return;
        }
        double v = 0;
        if (!fieldconv::ParseFloat(text, v))
            DatabaseError(dbmsg::InvalidFloat, text.toString(), field->DisplayName());
        if (!std::isfinite(v))
            DatabaseError(dbmsg::InvalidFloat, FloatToStr(v), field->DisplayName());
        Store(field, QVariant(v));
        return;
    }
    case Kind::DateTime: {
        if (Blank(text)) {
            Store(field, QVariant());
            return;
        }
        const QVariant v = fieldconv::ToFieldType(QVariant(text.toString()), field->DataType());
        if (!v.isValid())
            DatabaseError(dbmsg::InvalidDate, text.toString(), field->DisplayName());
        Store(field, v);
        return;
    }
    case Kind::Boolean:
    case Kind::None:
        break;
    }
    throw EDatabaseError(QStringLiteral("Údaj '%1' nelze zapsat řádkem tabulky.").arg(field->DisplayName()));
}

void TRowWriter::SetBoolean(TField *field, bool value) {
    ColumnOf(field, Kind::Boolean);
    Store(field, QVariant(value));
}

bool TRowWriter::IsNull(const TField *field) const {
    ColumnOf(field, Kind::None);
    return m_record->isNull(field->FieldNo());
}

void TRowWriter::Post() {
    for (const TField *field : m_required)
        if (m_record->isNull(field->FieldNo()))
            DatabaseError(dbmsg::FieldRequired, field->DisplayName());
    m_table->InsertInRun(*m_record);
}
