/*
 * Handles date, time and combined values in one class: the field type given to the constructor
 * picks the stored form, so the date and time subclasses add only their type and width. Writes end
 * in SetData with a value of that type, or null for empty input. Reads start from GetData, and
 * texts are made in GetText.
 */
#include "platform/db/TDateTimeFields.h"

#include "platform/core/Formatting.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSet.h"

#include <cmath>

TDateTimeField::TDateTimeField(QObject *owner) : TDateTimeField(ftDateTime, owner) {}

TDateTimeField::TDateTimeField(TFieldType type, QObject *owner) : TField(type, owner) {}

TDateField::TDateField(QObject *owner) : TDateTimeField(ftDate, owner) {}

TTimeField::TTimeField(QObject *owner) : TDateTimeField(ftTime, owner) {}

void TDateTimeField::SetDisplayFormat(const QString &format) {
    m_displayFormat = format;
    if (DataSet())
        DataSet()->DataEvent(deLayoutChange);
}

TDateTime TDateTimeField::AsDateTime() const {
    TDateTime dt;
    // The result of the conversion is not looked at, so a null field cannot be told from a date
    // here; IsNull tells that.
    fieldconv::ToDateTime(GetData(), dt);
    return dt;
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
    // The finite test is needed because NaN compares false with everything and would pass the
    // range test.
    if (!std::isfinite(value.value()) || std::fabs(value.value()) > 2958465.0) // 31 Dec 9999
        ConvertError(dbmsg::InvalidDate, FloatToStr(value.value()));
    // Only the part the field holds is kept: 1.25 gives a time field 06:00 and drops the whole
    // day.
    switch (DataType()) {
    case ftDate:
        SetData(value.toDate());
        break;
    case ftTime:
        SetData(value.toTime());
        break;
    default:
        SetData(value.toQDateTime());
    }
}

double TDateTimeField::AsFloat() const {
    return AsDateTime().value();
}

void TDateTimeField::SetAsFloat(double value) {
    SetAsDateTime(TDateTime(value));
}

QString TDateTimeField::AsString() const {
    // Passing false leaves DisplayFormat out, so the string value does not depend on how the field
    // is shown.
    return GetText(false);
}

void TDateTimeField::SetAsString(const QString &value) {
    if (value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    const QVariant v = fieldconv::ToFieldType(value, DataType());
    if (!v.isValid())
        ConvertError(dbmsg::InvalidDate, value);
    SetData(v);
}

QVariant TDateTimeField::AsVariant() const {
    const QVariant v = GetData();
    if (!v.isValid())
        return {};
    return fieldconv::ToFieldType(v, DataType());
}

void TDateTimeField::SetAsVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    if (value.typeId() == QMetaType::QString) {
        SetAsString(value.toString());
        return;
    }
    TDateTime dt;
    // A boolean is refused before any conversion is tried; text has already gone to SetAsString.
    if (value.typeId() == QMetaType::Bool || !fieldconv::ToDateTime(value, dt))
        AccessError(QString::fromLatin1(value.typeName()));
    SetAsDateTime(dt);
}

QString TDateTimeField::GetText(bool displayText) const {
    const QVariant v = GetData();
    if (!v.isValid())
        return QString();
    QString format;
    if (displayText && !m_displayFormat.isEmpty())
        format = m_displayFormat;
    else if (DataType() == ftDate)
        format = FormatSettings::ShortDateFormat.toString();
    else if (DataType() == ftTime)
        format = FormatSettings::LongTimeFormat.toString();
    TDateTime value;
    fieldconv::ToDateTime(v, value);
    return FormatDateTime(format, value);
}
