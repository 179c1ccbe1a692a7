/*
 * Writes field values as lines of the form name=value and reads such lines back. Further lines of
 * a value start with a tab, which is how the reader joins them to the entry above. The checks only
 * read the fields and raise ETemplateError on a bad value, so a whole text can be checked before
 * the first value is set.
 */
#include "lib/RecordText.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TStringField.h"

#include <QtCore/QRegularExpression>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Whether the text is one of the logical field's texts (a leading part of either, as the field
// reads it).
bool IsBooleanText(const TBooleanField *field, const QString &text) {
    const QString s = text.trimmed();
    const QString values = field->DisplayValues();
    // Without a ";" the index is -1, and both left(-1) and mid(0) give the whole text, so the one
    // text serves for both values.
    const qsizetype semi = values.indexOf(u';');
    return values.left(semi).startsWith(s, Qt::CaseInsensitive) ||
           values.mid(semi + 1).startsWith(s, Qt::CaseInsensitive);
}

} // namespace

QStringList SplitTemplateText(const QString &text) {
    // CR LF stands first in the pattern, so it counts as one break and not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

// ---- the record text ---------------------------------------------------------------------------

QString TemplateValue(const TField *field) {
    if (field->IsNull())
        return QString();
    switch (field->DataType()) {
    case ftDate:
        return FormatDateTime(QStringLiteral("dd.mm.yyyy"), field->AsDateTime());
    case ftTime:
        return FormatDateTime(QStringLiteral("hh:nn:ss"), field->AsDateTime());
    case ftDateTime:
        return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), field->AsDateTime());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return FloatToStr(field->AsFloat(), u',');
    default:
        return field->AsString();
    }
}

QString TemplateLine(const TField *field, const QString &prefix) {
    // A field M holding a and b on two lines gives "M=a", then a tab and "b". The tab keeps a
    // blank line or one containing "=" inside the value when it is read back.
    return prefix + field->FieldName() + u'=' + SplitTemplateText(TemplateValue(field)).join(kCrLf + u'\t');
}

std::vector<TTemplateLine> ReadTemplateLines(const QString &text) {
    std::vector<TTemplateLine> lines;
    for (const QString &line : SplitTemplateText(text)) {
        if (line.startsWith(u'\t')) {
            if (lines.empty())
                throw ETemplateError(
                    QStringLiteral("řádek \"%1\" nenavazuje na žádný údaj").arg(line.mid(1)));
            // Just one tab is removed, so tabs of the value itself survive; Text keeps the line as
            // typed for error messages.
            lines.back().Value += kCrLf + line.mid(1);
            lines.back().Text += kCrLf + line;
            continue;
        }
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Covers both a missing "=" (-1) and an empty name (0). The first "=" divides the line:
        // A=b=c gives the name A and the value b=c.
        if (eq <= 0)
            throw ETemplateError(QStringLiteral("řádek \"%1\" nemá tvar název=hodnota").arg(line));
        lines.push_back({line.left(eq), line.mid(eq + 1), line});
    }
    return lines;
}

const TTemplateLine *FindTemplateLine(const std::vector<TTemplateLine> &lines, const QString &name) {
    for (const TTemplateLine &line : lines)
        if (line.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &line;
    return nullptr;
}

void CheckTemplateValue(const TField *field, const TTemplateLine &line) {
    // A blank value passes for every type; it must not reach IsBooleanText, where an empty text
    // would match as a leading part.
    if (line.Value.trimmed().isEmpty())
        return;
    // Length is limited only for stored text fields with a positive MaxLength, and each line break
    // in the value counts as two characters.
    bool valid = true;
    if (const auto *logical = qobject_cast<const TBooleanField *>(field))
        valid = IsBooleanText(logical, line.Value);
    else if (const auto *text = qobject_cast<const TStringField *>(field))
        valid =
            text->FieldKind() != fkData || text->MaxLength() <= 0 || line.Value.size() <= text->MaxLength();
    else
        valid = fieldconv::ToFieldType(line.Value, field->DataType()).isValid();
    if (!valid)
        throw ETemplateError(
            QStringLiteral("řádek \"%1\" nemá platnou hodnotu údaje %2").arg(line.Text, field->FieldName()));
}

void CheckTemplateLines(const TDataSet *dataSet, const std::vector<TTemplateLine> &lines) {
    // Lines whose name matches no field are passed over; the first bad value ends the check.
    for (const TTemplateLine &line : lines)
        if (const TField *field = dataSet->FindField(line.Name))
            CheckTemplateValue(field, line);
}

void SetTemplateValue(TField *field, const QString &value) {
    field->SetAsString(value);
}
