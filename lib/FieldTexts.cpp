/*
 * Turns a field's value into fixed text and sets a field from such text, as a pair that must stay
 * in step: FieldValueText writes dates month first and floats with a decimal point, and
 * SetFieldValueText parses the same forms. Null and empty text stand for each other, so an empty
 * string field comes back as Null. Types not listed in the switches are left to the field's own
 * string conversion.
 */
#include "lib/FieldTexts.h"

#include "lib/TextUtils.h"
#include "platform/core/Formatting.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TField.h"

namespace {

// The date and time parts of the key form; "/" is the date separator ".".
const QString KeyDateFormat = QStringLiteral("mm/dd/yyyy");
const QString KeyTimeFormat = QStringLiteral("hh:nn:ss");

// The month comes first, so "03.05.2002" is 5 March.
bool ParseKeyDate(QStringView text, QDate &date) {
    return ScanDate(text.trimmed(), DateOrder::MDY, ExpandYearByWindow, date);
}

// Never returns, so code after a failed check can rely on a parsed value.
[[noreturn]] void InvalidText(const TField *field, const char16_t *message, const QString &text) {
    DatabaseError(DbMessage(message, text, field->DisplayName()));
}

} // namespace

QString FieldValueText(const TField *field) {
    if (field->IsNull())
        return QString();
    switch (field->DataType()) {
    case ftBoolean:
        return field->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case ftDate:
        return FormatDateTime(KeyDateFormat, field->AsDateTime());
    case ftTime:
        return FormatDateTime(KeyTimeFormat, field->AsDateTime());
    case ftDateTime: {
        const TDateTime value = field->AsDateTime();
        QString text = FormatDateTime(KeyDateFormat, value);
        // SetFieldValueText reads a missing time as 00:00, so leaving midnight out loses nothing.
        if (value.msecOfDay() != 0)
            text += u' ' + FormatDateTime(KeyTimeFormat, value);
        return text;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return FloatToStr(field->AsFloat(), u'.');
    default:
        return field->AsString();
    }
}

void SetFieldValueText(TField *field, const QString &text) {
    if (text.isEmpty()) {
        field->Clear();
        return;
    }
    switch (field->DataType()) {
    case ftBoolean:
        if (text == u"1" || text == u"0")
            field->SetAsBoolean(text == u"1");
        else
            field->SetAsString(text);
        return;
    case ftDate: {
        QDate date;
        if (!ParseKeyDate(text, date))
            InvalidText(field, dbmsg::InvalidDate, text);
        field->SetAsVariant(date);
        return;
    }
    case ftDateTime: {
        const QStringView t = QStringView(text).trimmed();
        // The first blank parts date and time: "03.05.2002 09:05:03" splits at index 10. Without a
        // blank the whole text is the date.
        const qsizetype blank = t.indexOf(u' ');
        QDate date;
        QTime time(0, 0);
        if (!ParseKeyDate(blank < 0 ? t : t.left(blank), date) ||
            (blank >= 0 && !fieldconv::ParseTime(t.mid(blank + 1), time)))
            InvalidText(field, dbmsg::InvalidDate, text);
        field->SetAsDateTime(TDateTime::fromDateTime(date, time));
        return;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        // Only the key form: a decimal comma here would be a different number.
        double value = 0;
        // Parsing goes into a local value, so a bad text raises before the field is touched.
        if (!TryStrToFloat(text, value, EngineNumbers))
            InvalidText(field, dbmsg::InvalidFloat, text);
        field->SetAsFloat(value);
        return;
    }
    default:
        field->SetAsString(text);
    }
}

QString FieldNamesToText(const std::vector<TField *> &fields, const QString &sep) {
    QString text;
    // A null entry counts as an empty name.
    for (const TField *field : fields)
        AppendWithSep(text, sep, field ? field->FieldName() : QString());
    return text;
}
