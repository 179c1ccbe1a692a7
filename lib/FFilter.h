#pragma once
// TFFilter: one record condition held as data, a flat list of TFFilterNode. It is the only
// filter definition of the program: the views store it, the condition grid and the search edit
// it, the status line and the printed lists read it. Three generators turn it into the dataset's
// filter expression, the SQL condition (without WHERE) and the Czech readable text; they work
// from the data only, so the three always say the same.
//
// A node: a field, an operator, a value (and a second one for "je v rozmezí"), whether the value
// takes quotes, a connector to the next node (and, or) or the end (end, end negated), and a
// switched-on flag (a switched-off node is kept but not evaluated). "and" binds before "or";
// there is no nesting. A negated end negates the whole condition.
//
// Operators: the six comparisons of the condition grid (=, >=, <=, >, <, <>, by their index
// 0..5) and the templates of the view editor (contains, begins, ends, does not contain, is empty,
// is filled, empty or blank, between, and the relative dates yesterday ... next month). Which
// operators a field offers follows its kind (text, memo, time, date, number, logical, other).
//
// Values are literal: "%" and "_" of a typed text match themselves (LIKE with the escape
// character "\"), an apostrophe is doubled by the one quoting routine.
//
// The dataset's filter (the expression with the definition's options) is what a definition
// means; the SQL condition selects the same rows on the same table: texts without their trailing
// blanks and an empty text as '', letter case ignored unless CaseSensitive, an "is exactly"
// value ending in "*" a prefix unless FullCompare, a value of blanks or TABs a value like any
// other, and every node true or false (never SQL's NULL), so that a negated end keeps the rows
// with an empty field that the filter keeps. Numbers are read with a
// decimal comma or point, dates as the date edits read them; relative dates become dates when
// the condition is generated, against the given today.
//
// Definition text (the fourth and following lines of a view's filter file): one node per line
// as compact JSON, every character above ASCII written as \uXXXX so that the text is the same
// bytes in any code page, lines joined by CR LF; keys
//   "f" field name, "o" operator name (OperatorName), "v" value, "v2" second value,
//   "q" quoted (true/false), "c" connector ("end", "and", "or", "endnot"), "on" switched on.
// Example: {"c":"end","f":"Nazev","o":"contains","on":true,"q":true,"v":"O'Neil","v2":""}
// The empty text is the empty definition (no condition). A text that does not read as this
// format (an older installation's, a hand-edited one) is invalid, and its user takes the empty
// definition instead.
//
// A definition is invalid for a dataset when it names a field the dataset lacks, uses an
// operator the field's kind does not offer, holds a value the field cannot take, or ends before
// its last node; the generators then raise EFilterDefinition.

#include "platform/core/Exceptions.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <vector>

class TDataSet;
class TField;

enum class TFilterOperator : quint8 {
    Eq = 0,
    Ge,
    Le,
    Gt,
    Lt,
    Ne,
    Contains,
    Begins,
    Ends,
    NotContains,
    IsEmpty,
    IsFilled,
    EmptyOrBlank,
    Between,
    Yesterday,
    Today,
    Tomorrow,
    Last7Days,
    Next7Days,
    LastWeek,
    ThisWeek,
    NextWeek,
    LastMonth,
    ThisMonth,
    NextMonth,
};
constexpr int FilterOperatorCount = int(TFilterOperator::NextMonth) + 1;

enum class TFilterConnector : quint8 { End = 0, And = 1, Or = 2, EndNot = 3 };

// The kinds of fields that offer the same operators.
enum class TFilterFieldKind { Text, Memo, Time, Date, Number, Logical, Other };

struct TFFilterNode {
    QString Field;
    TFilterOperator Operator = TFilterOperator::Eq;
    QString Value;
    QString Value2;
    bool Quoted = false;
    TFilterConnector Connector = TFilterConnector::End;
    bool Enabled = true;
    bool operator==(const TFFilterNode &) const = default;
};

// A definition that cannot be applied to the dataset; the message says why (Czech).
class EFilterDefinition : public Exception {
public:
    using Exception::Exception;
};

class TFFilter {
public:
    std::vector<TFFilterNode> Nodes;
    // The options the condition is searched or filtered with (the dataset's filter options).
    bool CaseSensitive = false;
    bool FullCompare = false;
    void SetOptions(bool caseSensitive, bool fullCompare) {
        CaseSensitive = caseSensitive;
        FullCompare = fullCompare;
    }

    bool operator==(const TFFilter &) const = default;
    // No switched-on node: no condition.
    bool IsEmpty() const;

    // The definition text (see the header comment); empty for no nodes.
    QString ToDefinition() const;
    // Reads a definition text; false (and an empty filter) when it is not in the format.
    static bool FromDefinition(const QString &text, TFFilter &filter);

    // The generators (see the header comment); empty texts for no condition. The SQL condition
    // follows the options of this definition.
    QString FilterExpression(const TDataSet &dataSet, TDateTime today = TDateTime::today()) const;
    QString FilterSQL(const TDataSet &dataSet, TDateTime today = TDateTime::today()) const;
    QString Readable(const TDataSet &dataSet) const;
    // Raises EFilterDefinition when the definition does not fit the dataset.
    void Check(const TDataSet &dataSet) const;

    // The short text of the switched-on nodes, for lists and titles (never applied): one node
    // bare, several each in brackets joined by "and"/"or" (with blanks: " and ("), a negated end
    // as "not (...)"; field names with a blank in "[" "]", quoted values by QuoteText, the
    // templates in their expression form. Raises EFilterDefinition for an end before the last.
    QString GetHistoryString(bool blanks = false, TDateTime today = TDateTime::today()) const;
    // GetHistoryString without blanks, "; " and the options "(V,C)", "(C)" (full compare),
    // "(V)" (case-sensitive); "<všechny záznamy>" without a condition.
    QString GetDisplayText() const;
};

// The operator texts of the condition grid by index (0..5): "=", ">= ", "<=", ">", "<", "<>".
QString ComparisonText(TFilterOperator op);

TFilterFieldKind FilterFieldKind(const TField *field);
// Whether a field of the kind offers the operator.
bool OperatorOffered(TFilterFieldKind kind, TFilterOperator op);
// The operator's caption for a field of the kind ("obsahuje", "je dnes", "je rovno").
QString OperatorCaption(TFilterFieldKind kind, TFilterOperator op);
// Whether the operator takes a value (Between takes two).
bool OperatorTakesValue(TFilterOperator op);
// The stored name of an operator ("eq", "contains", "thismonth"); OperatorByName reads it.
QString OperatorName(TFilterOperator op);
bool OperatorByName(const QString &name, TFilterOperator &op);

// The three texts of a definition text for a dataset; empty when the text is empty or invalid.
// The SQL condition takes a view's default options (letter case ignored, partial compare).
QString GetFilterText(const TDataSet &dataSet, const QString &definition,
                      TDateTime today = TDateTime::today());
QString GetFilterSQL(const TDataSet &dataSet, const QString &definition,
                     TDateTime today = TDateTime::today());
QString GetFilterReadable(const TDataSet &dataSet, const QString &definition);
