#pragma once
// The expression language of report templates.
//
//   literals    12  3.5  'text' ('' inside a text is one quote)  TRUE  FALSE
//   operators   + - * /   = <> < > <= >=   AND OR NOT   ( )       (keywords in any letter case)
//   fields      ds.F      the field F of the dataset named ds; ds.[F] for a name that is no
//                         plain name ("ds.[Cena-DPH]")
//   built-ins   IF(c,a,b)  PAGENUMBER  Date  Time
//   aggregates  SUM(x) COUNT MIN(x) MAX(x) AVERAGE(x)
//   functions   Name(args...) or Name, from the function library (ReportFunctions.h)
//
// Values and operators: integer op integer stays an integer (a result beyond the 64-bit range
// widens to a float), with a float it becomes a float;
// "/" always gives a float and x/0 an error. "+" with a text on either side joins the two as
// texts ('Strana '+PAGENUMBER). Comparisons take two numbers, two texts (in the Czech order:
// "Č" before "D", "ch" after "h") or two logicals; AND,
// OR, NOT and the condition of IF take logicals. Any other mix, and any error operand, gives an
// error. Field values: integer fields give integers, float, currency and BCD fields floats,
// dates and times floats (day numbers), logical fields logicals, everything else texts; Null
// gives 0, False or an empty text. Date and Time give the current date and time as texts.
//
// Aggregates collect once per main record, when the generator calls Accumulate (also while
// the detail band is disabled), and start again when ResetAggregates is called (an expression
// element does that after it prints, when it resets after print). An aggregate that reads a
// field of a sub-detail band's dataset collects once per record of that dataset instead, in the
// sub-detail's own loop, so that a template with two lists side by side can total each of them
// and set the totals against each other. COUNT counts the records; SUM of integers stays an
// integer; AVERAGE of nothing is 0.
//
// Life of an expression: Parse when the template is loaded (syntax errors, names that are
// neither built-ins nor functions of the library, and nesting deeper than 256 levels of
// brackets, signs, NOT and call arguments refuse the template, with the position),
// Bind before the report is generated (an unknown dataset or field refuses it), then Evaluate.

#include "platform/core/Exceptions.h"
#include "platform/report/ReportValue.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class TField;
class TReportDataResolver;

// An expression that cannot be read or bound. Position is 1-based within the text, 0 when the
// fault is not in one place; Detail says what is wrong ("neznámá funkce Foo").
class EReportExpressionError : public Exception {
public:
    EReportExpressionError(int position, const QString &detail);
    int Position() const { return m_position; }
    const QString &Detail() const { return m_detail; }

private:
    int m_position;
    QString m_detail;
};

// What an expression reads besides fields while it is evaluated.
class TReportExprEnvironment {
public:
    virtual ~TReportExprEnvironment() = default;
    virtual int PageNumber() const = 0;
    // The datasets of the report being generated (for functions such as IsEmpty).
    virtual TReportDataResolver *DataSets() const = 0;
    // The dataset of the sub-detail loop that is collecting aggregates; empty in the main loop.
    virtual QString LoopDataSet() const { return QString(); }
    // Whether the dataset of that name is read by a sub-detail band in its own loop.
    virtual bool IsSubDetailDataSet(const QString &) const { return false; }
};

class TReportExpression {
public:
    TReportExpression();
    ~TReportExpression();
    TReportExpression(TReportExpression &&) noexcept;
    TReportExpression &operator=(TReportExpression &&) noexcept;

    // Reads the text (an empty text gives an empty expression). Throws EReportExpressionError.
    static TReportExpression Parse(const QString &text);

    const QString &Text() const { return m_text; }
    bool IsEmpty() const { return !m_root; }
    // The dataset names of its "ds.F" references, each once, in order of appearance.
    QStringList DataSetNames() const;
    bool HasAggregates() const;

    // Finds the fields of its "ds.F" references. Throws EReportExpressionError naming the
    // first dataset or field that the resolver does not have.
    void Bind(TReportDataResolver &dataSets);
    void Accumulate(const TReportExprEnvironment &environment);
    void ResetAggregates();
    TReportValue Evaluate(const TReportExprEnvironment &environment) const;

    // The field the expression prints, when it is "ds.F" or SUM, MIN, MAX or AVERAGE of it
    // (its display format is then the default mask); null otherwise or before Bind.
    TField *SoleField() const;

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
};

// A value as an element prints it: a number through the mask, as a date when the mask is a
// date format ("d.m.yyyy": no 0 or # in it), else as a number ("0.00", ",0.00"); other values
// and an empty mask give TReportValue::ToText.
QString FormatReportValue(const TReportValue &value, const QString &mask);
// Whether the mask prints numbers as dates (a mask without 0 or #).
bool IsDateMask(const QString &mask);

// The display format of a numeric or date field; empty for others or when none is set.
QString FieldDisplayMask(const TField *field);
