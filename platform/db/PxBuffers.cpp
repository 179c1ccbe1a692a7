/*
 * Translates between the Paradox engine and the dataset layer: field types both ways, field and
 * index descriptions outward, values inward. ToEngineValue is the one gate for written values:
 * RecordBuffer::SetValue passes its result to the record, KeyBuffer::SetValue keeps it in a plain
 * vector after a length check. A value that does not fit raises EConvertError before anything is
 * stored, so the buffer keeps what it had.
 */
#include "platform/db/PxBuffers.h"

#include "platform/core/Exceptions.h"
#include "platform/core/TDateTime.h"
#include "platform/db/FieldConvert.h"

#include <QtCore/QDateTime>

#include <cmath>

namespace pxadapt {

TFieldType ToFieldType(px::FieldType type) {
    switch (type) {
    case px::FieldType::Alpha:
        return ftString;
    case px::FieldType::Date:
        return ftDate;
    case px::FieldType::Short:
        return ftSmallint;
    case px::FieldType::Long:
        return ftInteger;
    case px::FieldType::Money:
        return ftCurrency;
    case px::FieldType::Number:
        return ftFloat;
    case px::FieldType::Logical:
        return ftBoolean;
    case px::FieldType::Memo:
        return ftMemo;
    case px::FieldType::Binary:
        return ftBlob;
    case px::FieldType::FmtMemo:
        return ftFmtMemo;
    case px::FieldType::Ole:
        return ftParadoxOle;
    case px::FieldType::Graphic:
        return ftGraphic;
    case px::FieldType::Time:
        return ftTime;
    case px::FieldType::Timestamp:
        return ftDateTime;
    case px::FieldType::AutoInc:
        return ftAutoInc;
    case px::FieldType::BCD:
        return ftBCD;
    case px::FieldType::Bytes:
        return ftBytes;
    }
    // Reached only by a value outside the cases above. With no default label, compilers can warn
    // when a new engine type is left out.
    return ftUnknown;
}

TFieldDef ToFieldDef(const px::FieldDef &field) {
    int size = 0;
    if (field.type == px::FieldType::Alpha || field.type == px::FieldType::Bytes ||
        field.type == px::FieldType::BCD || px::isBlobType(field.type))
        size = field.size;
    return TFieldDef(field.name, ToFieldType(field.type), size, false);
}

TIndexDef ToIndexDef(const std::vector<px::FieldDef> &fields, const px::IndexDef &index) {
    QStringList names;
    // Positions count from 0: {0, 2} over fields A, B, C gives "A;C". A position outside the list,
    // negative ones included, makes at() throw std::out_of_range.
    for (int pos : index.fields)
        names << fields.at(std::size_t(pos)).name;
    TIndexOptions options;
    // The primary index is marked unique here even when its own unique flag is not set.
    if (index.primary)
        options |= ixPrimary | ixUnique;
    if (index.unique)
        options |= ixUnique;
    if (index.descending)
        options |= ixDescending;
    if (index.caseInsensitive)
        options |= ixCaseInsensitive;
    return TIndexDef(index.name, names.join(u';'), options);
}

std::optional<px::FieldType> ToEngineType(TFieldType type) {
    switch (type) {
    case ftString:
        return px::FieldType::Alpha;
    case ftSmallint:
        return px::FieldType::Short;
    case ftInteger:
    // Not Short, whose 16 bits end at 32767 while a Word reaches 65535. ToFieldType maps Long to
    // ftInteger, so a Word field reads back as an Integer one.
    case ftWord:
        return px::FieldType::Long;
    case ftAutoInc:
        return px::FieldType::AutoInc;
    case ftBoolean:
        return px::FieldType::Logical;
    case ftFloat:
        return px::FieldType::Number;
    case ftCurrency:
        return px::FieldType::Money;
    case ftBCD:
        return px::FieldType::BCD;
    case ftDate:
        return px::FieldType::Date;
    case ftTime:
        return px::FieldType::Time;
    case ftDateTime:
        return px::FieldType::Timestamp;
    case ftBytes:
        return px::FieldType::Bytes;
    case ftBlob:
        return px::FieldType::Binary;
    case ftMemo:
        return px::FieldType::Memo;
    case ftGraphic:
        return px::FieldType::Graphic;
    case ftFmtMemo:
        return px::FieldType::FmtMemo;
    case ftParadoxOle:
        return px::FieldType::Ole;
    case ftUnknown:
        break;
    }
    return std::nullopt;
}

namespace {
[[noreturn]] void cannotConvert(const px::FieldDef &field, const QVariant &value) {
    throw EConvertError(QStringLiteral("hodnotu '%1' nelze uložit do údaje typu %2.")
                            .arg(value.toString(), QString(QChar::fromLatin1(px::typeLetter(field.type)))));
}
} // namespace

QVariant ToEngineValue(const px::FieldDef &field, const QVariant &value) {
    // Null leaves as an invalid QVariant whatever the field type, so no case below has to deal
    // with it.
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case px::FieldType::Alpha:
    case px::FieldType::Memo:
        return value.toString();
    case px::FieldType::Short:
    case px::FieldType::Long:
    case px::FieldType::AutoInc: {
        // A whole number already (what the fields store) needs no conversion.
        const bool whole = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong;
        const QVariant v = whole ? value : fieldconv::ToFieldType(value, ftInteger);
        if (!v.isValid())
            cannotConvert(field, value);
        const qint64 n = v.toLongLong();
        // Tested in 64 bits before narrowing: 2147483648 is refused here, where int(n) alone would
        // turn it into -2147483648.
        if (n < INT32_MIN || n > INT32_MAX)
            cannotConvert(field, value);
        return int(n);
    }
    case px::FieldType::Number:
    case px::FieldType::Money: {
        if (value.typeId() == QMetaType::Double)
            return value;
        const QVariant v = fieldconv::ToFieldType(value, ftFloat);
        if (!v.isValid())
            cannotConvert(field, value);
        return v.toDouble();
    }
    case px::FieldType::BCD: {
        const QVariant v = fieldconv::ToFieldType(value, ftFloat);
        // Infinity and NaN have no decimal digits; the formatting below would give "inf" or "nan"
        // as text.
        if (!v.isValid() || !std::isfinite(v.toDouble()))
            cannotConvert(field, value);
        // The field's size is its number of decimals: with size 2, 12.5 becomes "12.50".
        return QString::number(v.toDouble(), 'f', field.size);
    }
    case px::FieldType::Logical:
        // Only a real bool is taken: the number 1 or the text 'TRUE' is refused, so callers
        // convert first.
        if (value.typeId() != QMetaType::Bool)
            cannotConvert(field, value);
        return value.toBool();
    case px::FieldType::Date:
    case px::FieldType::Time:
    case px::FieldType::Timestamp: {
        TDateTime dt;
        // The bool test comes first, so that true or false never reaches the date conversion as if
        // it were a number.
        if (value.typeId() == QMetaType::Bool || !fieldconv::ToDateTime(value, dt))
            cannotConvert(field, value);
        // One parsed moment serves three types: from 1.3.2003 14:30 a Date field takes the day, a
        // Time field 14:30 and a Timestamp both.
        if (field.type == px::FieldType::Date)
            return dt.toDate();
        if (field.type == px::FieldType::Time)
            return dt.toTime();
        return dt.toQDateTime();
    }
    case px::FieldType::Binary:
    case px::FieldType::FmtMemo:
    case px::FieldType::Ole:
    case px::FieldType::Graphic:
    case px::FieldType::Bytes:
        // Text given to one of these types becomes its UTF-8 bytes; FmtMemo is handled as bytes
        // too, unlike Memo.
        return value.toByteArray();
    }
    return value;
}

void KeyBuffer::SetValue(int fieldNo, const QVariant &value) {
    // fieldNo counts from 0 and is not checked; it indexes the definition and the values alike,
    // which the constructor made equally long. The definition is held by pointer and must outlive
    // the buffer.
    const px::FieldDef &def = m_def->fields[std::size_t(fieldNo)];
    QVariant v = ToEngineValue(def, value);
    // Counted in UTF-16 units after conversion: size 10 admits 10 and refuses 11. Null gives an
    // empty text and passes.
    if (def.type == px::FieldType::Alpha && v.toString().size() > def.size)
        throw EConvertError(QStringLiteral("text je delší než %1 znaků.").arg(def.size));
    values[std::size_t(fieldNo)] = std::move(v);
}

// Refuses every value, Null too, because the view shows the stored record itself; changes go
// through a RecordBuffer.
void ViewBuffer::SetValue(int, const QVariant &) {
    throw EConvertError(QStringLiteral("uložený záznam nelze měnit bez úprav."));
}

} // namespace pxadapt
