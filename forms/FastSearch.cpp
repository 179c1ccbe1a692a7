/*
 * Turns typed search text into a single filter node chosen by the field's data type, decides
 * whether an index can serve the search, and otherwise scans the dataset with the condition.
 * Values are only roughly normalised here. One that the field cannot take passes through the node
 * and is refused when the expression is generated, which ends as "not found".
 */
#include "forms/FastSearch.h"

#include "forms/Logging.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

namespace {

QString WithoutBlanks(QString text) {
    text.remove(u' ');
    text.remove(FormatSettings::ThousandSeparator);
    return text;
}

TFFilter OneNode(const TField *field, TFilterOperator op, const QString &value) {
    TFFilterNode node;
    node.Field = field->FieldName();
    node.Operator = op;
    node.Value = value;
    // Only the text operators carry a quoted value; dates, numbers and booleans compared with Eq
    // go in bare.
    node.Quoted = op == TFilterOperator::Begins || op == TFilterOperator::Contains;
    TFFilter filter;
    filter.SetOptions(false, false);
    filter.Nodes.push_back(node);
    return filter;
}

} // namespace

std::optional<TFFilter> FastSearchCondition(const TField *field, const QString &text) {
    if (!field)
        return std::nullopt;
    switch (field->DataType()) {
    case ftDate:
    case ftDateTime: {
        TDateTime date;
        // The parsed date serves only as a test; the node keeps the trimmed text.
        if (!TryStrToDate(text.trimmed(), date))
            return std::nullopt;
        return OneNode(field, TFilterOperator::Eq, text.trimmed());
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        QString number = WithoutBlanks(text);
        // Thousand separators must go before this step. With "." for thousands, "1.234,50" becomes
        // "1234,50" and then "1234.50"; in the reverse order the new point would be removed too.
        number.replace(FormatSettings::DecimalSeparator, u'.');
        if (number.isEmpty())
            return std::nullopt;
        return OneNode(field, TFilterOperator::Eq, number);
    }
    case ftBoolean: {
        // The appended T gives front() a character on empty text, which therefore counts as TRUE.
        const QString flag = WithoutBlanks(text).toUpper() + u'T';
        const bool yes = flag.front() == u'T' || flag.front() == u'A';
        return OneNode(field, TFilterOperator::Eq, yes ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    case ftInteger: {
        const QString number = WithoutBlanks(text);
        if (number.isEmpty())
            return std::nullopt;
        return OneNode(field, TFilterOperator::Eq, number);
    }
    default:
        break;
    }
    if (text.startsWith(u'*'))
        return OneNode(field, TFilterOperator::Contains, text.mid(1));
    return OneNode(field, TFilterOperator::Begins, text);
}

bool FastSearchByIndex(TDataSet *dataSet, const TField *field, const QString &text) {
    if (!field)
        return false;
    if (field->DataType() == ftDate || field->DataType() == ftDateTime)
        return true;
    auto *table = qobject_cast<TTable *>(dataSet);
    // An index orders values by their beginning, so it cannot find a contained text.
    if (!table || text.startsWith(u'*'))
        return false;
    table->UpdateIndexDefs();
    return table->IndexDefs()->GetIndexForFields(field->FieldName(), true) != nullptr;
}

bool FindFastSearchMatch(TDataSet *dataSet, const TFFilter &condition, TDataSet::TScanFrom from) {
    if (!dataSet || !dataSet->Active())
        return false;
    try {
        return dataSet->FindByCondition(condition.FilterExpression(*dataSet), foCaseInsensitive, from);
    } catch (const EFilterDefinition &e) {
        // A value the field cannot take ("abc" in a number) finds nothing.
        qCDebug(lcForms) << "fast search not performed:" << e.Message();
        return false;
    }
}
