/*
 * Converts between a field's text and integers, floats, booleans and dates. The typed setters
 * format their value and pass it to SetAsString, which checks the length and turns empty text into
 * Null. The typed getters parse what AsString returns: empty text reads as zero, false or a
 * default TDateTime, and numbers or dates that do not parse go to ConvertError.
 */
#include "platform/db/TStringField.h"

#include "platform/core/Formatting.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TRecordBuffer.h"

TStringField::TStringField(QObject *owner) : TField(ftString, owner) {
    SetSize(20);
}

int TStringField::MaxLength() const {
    return StoredSize() > 0 ? StoredSize() : Size();
}

QString TStringField::AsString() const {
    if (const TRecordBuffer *b = StoredBuffer())
        return b->GetString(FieldNo());
    return GetData().toString();
}

void TStringField::SetAsString(const QString &value) {
    // Only data fields have a limit, and a MaxLength of 0 turns the check off. With a limit of 20,
    // 20 characters pass and 21 are refused.
    if (FieldKind() == fkData && MaxLength() > 0 && value.size() > MaxLength())
        DatabaseError(dbmsg::ValueTooLong, DisplayName(), QString::number(MaxLength()));
    SetData(value.isEmpty() ? QVariant() : QVariant(value));
}

qint32 TStringField::AsInteger() const {
    const QString s = AsString();
    if (s.isEmpty())
        return 0;
    qint64 v = 0;
    // The 64-bit value is range-checked before the cast, so 3000000000 is an error and does not
    // wrap.
    if (!fieldconv::ParseInteger(s, v) || v < INT32_MIN || v > INT32_MAX)
        ConvertError(dbmsg::InvalidInteger, s);
    return qint32(v);
}

void TStringField::SetAsInteger(qint32 value) {
    SetAsString(QString::number(value));
}

double TStringField::AsFloat() const {
    const QString s = AsString();
    if (s.isEmpty())
        return 0.0;
    double v = 0;
    if (!fieldconv::ParseFloat(s, v))
        ConvertError(dbmsg::InvalidFloat, s);
    return v;
}

void TStringField::SetAsFloat(double value) {
    SetAsString(FloatToStr(value));
}

bool TStringField::AsBoolean() const {
    const QString s = AsString();
    // Leading blanks are not skipped, so " T" is false, as is "1".
    return !s.isEmpty() && QStringLiteral("YyTt").contains(s[0]);
}

void TStringField::SetAsBoolean(bool value) {
    SetAsString(value ? QStringLiteral("T") : QStringLiteral("F"));
}

TDateTime TStringField::AsDateTime() const {
    const QString s = AsString();
    if (s.isEmpty())
        return TDateTime();
    TDateTime dt;
    if (!fieldconv::ToDateTime(s, dt))
        ConvertError(dbmsg::InvalidDate, s);
    return dt;
}

void TStringField::SetAsDateTime(TDateTime value) {
    SetAsString(FormatDateTime(QString(), value));
}

void TStringField::SetAsVariant(const QVariant &value) {
    // Comes before the switch, since a null variant typed Double would otherwise be stored as
    // zero.
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        SetAsFloat(value.toDouble());
        break;
    // The default branch would store "true" here, not "T".
    case QMetaType::Bool:
        SetAsBoolean(value.toBool());
        break;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: {
        TDateTime dt;
        fieldconv::ToDateTime(value, dt);
        SetAsDateTime(dt);
        break;
    }
    default:
        SetAsString(value.toString());
    }
}

QString TStringField::GetText(bool) const {
    return AsString();
}
