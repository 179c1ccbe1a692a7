/*
 * Converts numbers and texts to the value a numeric field stores, and back to text. The value
 * setters end in Clear or SetData: those of the integer family pass through SetInteger, which
 * checks the range, those of the float family through SetAsFloat, which demands a finite number.
 * SetAsVariant sorts values by kind and hands whole numbers to the virtual SetWholeNumber, so each
 * family takes its own route. AsInteger and AsFloat read the record buffer directly when
 * StoredBuffer gives one; the other reads use GetData, where Null shows as an invalid QVariant.
 */
#include "platform/db/TNumericFields.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TRecordBuffer.h"

#include <cmath>

TNumericField::TNumericField(TFieldType type, QObject *owner) : TField(type, owner) {
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const QString &format) {
    m_displayFormat = format;
    // The format changes the text shown, so the controls must lay out again; a field without a
    // dataset has nobody to tell.
    if (DataSet())
        DataSet()->DataEvent(deLayoutChange);
}

void TNumericField::SetEditFormat(const QString &format) {
    m_editFormat = format;
}

void TNumericField::SetAsVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    // Tested before the switch, which has no case for integer types and would raise AccessError.
    // This route also spares integer fields a detour through double, which turns 9007199254740993
    // into 9007199254740992.
    if (HoldsWholeNumber(value)) {
        SetWholeNumber(value.toLongLong());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        SetAsFloat(value.toDouble());
        break;
    case QMetaType::QString:
        SetAsString(value.toString());
        break;
    default:
        AccessError(QString::fromLatin1(value.typeName()));
    }
}

void TNumericField::SetWholeNumber(qint64 value) {
    SetAsFloat(double(value));
}

// --- integer family ------------------------------------------------------------------------

TIntegerField::TIntegerField(QObject *owner) : TIntegerField(ftInteger, INT32_MIN, INT32_MAX, owner) {}

TIntegerField::TIntegerField(TFieldType type, qint64 min, qint64 max, QObject *owner)
    : TNumericField(type, owner), m_min(min), m_max(max) {}

TSmallintField::TSmallintField(QObject *owner) : TIntegerField(ftSmallint, -32768, 32767, owner) {}

TWordField::TWordField(QObject *owner) : TIntegerField(ftWord, 0, 65535, owner) {}

TAutoIncField::TAutoIncField(QObject *owner) : TIntegerField(ftAutoInc, 1, INT32_MAX, owner) {}

void TIntegerField::SetWholeNumber(qint64 value) {
    SetInteger(value);
}

// The range is tested on 64 bits before the cast: 4294967297 cast first would become 1 and pass.
// Smallint and word values are handed on as qint32 too, so the limits given to the constructor are
// what keeps them within their type.
void TIntegerField::SetInteger(qint64 value) {
    if (value < m_min || value > m_max)
        DatabaseError(dbmsg::OutOfRange, QString::number(value), DisplayName(), QString::number(m_min),
                      QString::number(m_max));
    SetData(QVariant(qint32(value)));
}

qint32 TIntegerField::AsInteger() const {
    if (const TRecordBuffer *b = StoredBuffer())
        return qint32(b->GetInteger(FieldNo()));
    // Null comes out as 0 here; callers that must tell them apart ask IsNull or AsVariant.
    return GetData().toInt();
}

void TIntegerField::SetAsInteger(qint32 value) {
    SetInteger(value);
}

double TIntegerField::AsFloat() const {
    if (const TRecordBuffer *b = StoredBuffer())
        return double(b->GetInteger(FieldNo()));
    return GetData().toDouble();
}

void TIntegerField::SetAsFloat(double value) {
    // NaN, infinity and huge values have no defined cast to qint64, so they are refused first. The
    // bound lies just below 2^53 (about 9.007e15), up to which a double holds every whole number
    // exactly.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e15)
        DatabaseError(dbmsg::OutOfRange, FloatToStr(value), DisplayName(), QString::number(m_min),
                      QString::number(m_max));
    // Rounding comes before the range check: for a smallint field 32767.4 becomes 32767 and is
    // stored, while 32767.5 becomes 32768 and is refused.
    SetInteger(qint64(std::round(value)));
}

QString TIntegerField::AsString() const {
    const QVariant v = GetData();
    return v.isValid() ? QString::number(v.toLongLong()) : QString();
}

void TIntegerField::SetAsString(const QString &value) {
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    qint64 v = 0;
    if (!fieldconv::ParseInteger(value, v))
        ConvertError(dbmsg::InvalidInteger, value);
    SetInteger(v);
}

QVariant TIntegerField::AsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? QVariant(v.toInt()) : QVariant();
}

QString TIntegerField::GetText(bool displayText) const {
    const QVariant v = GetData();
    if (!v.isValid())
        return QString();
    const QString &format = displayText ? DisplayFormat() : EditFormat();
    if (format.isEmpty())
        return QString::number(v.toLongLong());
    return FormatFloat(format, v.toDouble());
}

// --- float family --------------------------------------------------------------------------

TFloatField::TFloatField(QObject *owner) : TFloatField(ftFloat, owner) {}

TFloatField::TFloatField(TFieldType type, QObject *owner) : TNumericField(type, owner) {}

TCurrencyField::TCurrencyField(QObject *owner) : TFloatField(ftCurrency, owner) {
    SetCurrency(true);
}

TBCDField::TBCDField(QObject *owner) : TFloatField(ftBCD, owner) {
    // Decimals until SetSize gives another number; GetText builds its default format from it.
    SetSize(4);
}

void TFloatField::SetCurrency(bool currency) {
    m_currency = currency;
    if (DataSet())
        DataSet()->DataEvent(deLayoutChange);
}

double TFloatField::AsFloat() const {
    if (const TRecordBuffer *b = StoredBuffer())
        return b->GetFloat(FieldNo());
    return GetData().toDouble();
}

void TFloatField::SetAsFloat(double value) {
    if (!std::isfinite(value))
        ConvertError(dbmsg::InvalidFloat, FloatToStr(value));
    SetData(value);
}

QString TFloatField::AsString() const {
    const QVariant v = GetData();
    return v.isValid() ? FloatToStr(v.toDouble()) : QString();
}

void TFloatField::SetAsString(const QString &value) {
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    double v = 0;
    if (!fieldconv::ParseFloat(value, v))
        ConvertError(dbmsg::InvalidFloat, value);
    // Tested after parsing, so text that is no number and a number with too many whole digits
    // raise different messages. The limit applies to text only; SetAsFloat asks just for a finite
    // value.
    if (!fieldconv::FloatFitsField(v))
        DatabaseError(dbmsg::FloatOutOfRange, value.trimmed(), DisplayName(),
                      QString::number(fieldconv::FloatFieldWholeDigits));
    SetAsFloat(v);
}

QVariant TFloatField::AsVariant() const {
    const QVariant v = GetData();
    return v.isValid() ? QVariant(v.toDouble()) : QVariant();
}

QString TFloatField::GetText(bool displayText) const {
    const QVariant v = GetData();
    if (!v.isValid())
        return QString();
    const double d = v.toDouble();
    const QString &format = displayText ? DisplayFormat() : EditFormat();
    // A format set on the field wins over the currency and BCD defaults below.
    if (!format.isEmpty())
        return FormatFloat(format, d);
    // The edit text leaves out the thousands grouping and the unit, so that what the user edits
    // stays a plain number: 1234.5 is edited with two decimals and no "Kč".
    if (m_currency)
        return displayText ? FormatFloat(QStringLiteral(",0.00 Kč"), d)
                           : FormatFloat(QStringLiteral("0.00"), d);
    // One optional digit per decimal: Size 2 gives "0.##". A negative size counts as 0.
    if (DataType() == ftBCD)
        return FormatFloat(QStringLiteral("0.") + QString(qMax(0, Size()), u'#'), d);
    return FloatToStr(d);
}
