#pragma once
// TReportValue: the value of a report expression and of a report function's argument or result.
//
// Kinds: integer, floating-point number, text, logical, error. A text holds at most 255
// characters (ReportTextLimit): longer texts are cut when the value is made. An error may carry
// a text that says what went wrong ("Chybný datový typ ve funkci ..."); an error spreads through
// every operator and function that receives it. Dates are floating-point day numbers
// (TDateTime) that a date mask prints; the functions Date and Time give texts.

#include <QtCore/QString>

constexpr int ReportTextLimit = 255;

enum class TReportValueKind { Integer, Float, Text, Logical, Error };

class TReportValue {
public:
    // An error without text.
    TReportValue() = default;

    static TReportValue Integer(qint64 value);
    static TReportValue Float(double value);
    static TReportValue Text(const QString &value);
    static TReportValue Logical(bool value);
    static TReportValue Error(const QString &message = QString());

    TReportValueKind Kind() const { return m_kind; }
    bool IsError() const { return m_kind == TReportValueKind::Error; }
    bool IsNumber() const { return m_kind == TReportValueKind::Integer || m_kind == TReportValueKind::Float; }
    bool IsText() const { return m_kind == TReportValueKind::Text; }
    bool IsLogical() const { return m_kind == TReportValueKind::Logical; }

    qint64 AsInteger() const;
    // An integer as a float too.
    double AsFloat() const;
    bool AsLogical() const { return m_kind == TReportValueKind::Logical && m_int != 0; }
    // The text of a text value; the error's own text of an error.
    const QString &TextValue() const { return m_text; }
    const QString &ErrorText() const { return m_text; }

    // The value written as text: an integer in digits, a float in the program's general form
    // ("19215,5"), a logical as "True" or "False", an error as its text.
    QString ToText() const;

    bool operator==(const TReportValue &other) const;

private:
    TReportValueKind m_kind = TReportValueKind::Error;
    qint64 m_int = 0;
    double m_float = 0.0;
    QString m_text;
};
