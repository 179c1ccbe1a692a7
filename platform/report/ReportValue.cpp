#include "platform/report/ReportValue.h"

#include "platform/core/FormatSettings.h"

TReportValue TReportValue::Integer(qint64 value) {
    TReportValue v;
    v.m_kind = TReportValueKind::Integer;
    v.m_int = value;
    return v;
}

TReportValue TReportValue::Float(double value) {
    TReportValue v;
    v.m_kind = TReportValueKind::Float;
    v.m_float = value;
    return v;
}

TReportValue TReportValue::Text(const QString &value) {
    TReportValue v;
    v.m_kind = TReportValueKind::Text;
    v.m_text = value.left(ReportTextLimit);
    return v;
}

TReportValue TReportValue::Logical(bool value) {
    TReportValue v;
    v.m_kind = TReportValueKind::Logical;
    v.m_int = value ? 1 : 0;
    return v;
}

TReportValue TReportValue::Error(const QString &message) {
    TReportValue v;
    v.m_kind = TReportValueKind::Error;
    v.m_text = message;
    return v;
}

qint64 TReportValue::AsInteger() const {
    switch (m_kind) {
    case TReportValueKind::Integer:
    case TReportValueKind::Logical:
        return m_int;
    case TReportValueKind::Float:
        return qint64(m_float);
    default:
        return 0;
    }
}

double TReportValue::AsFloat() const {
    switch (m_kind) {
    case TReportValueKind::Integer:
    case TReportValueKind::Logical:
        return double(m_int);
    case TReportValueKind::Float:
        return m_float;
    default:
        return 0.0;
    }
}

QString TReportValue::ToText() const {
    switch (m_kind) {
    case TReportValueKind::Integer:
        return QString::number(m_int);
    case TReportValueKind::Float:
        return FloatToStr(m_float);
    case TReportValueKind::Logical:
        return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case TReportValueKind::Text:
    case TReportValueKind::Error:
        return m_text;
    }
    return QString();
}

bool TReportValue::operator==(const TReportValue &other) const {
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case TReportValueKind::Float:
        return m_float == other.m_float;
    case TReportValueKind::Text:
    case TReportValueKind::Error:
        return m_text == other.m_text;
    default:
        return m_int == other.m_int;
    }
}
