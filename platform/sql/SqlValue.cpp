#include "platform/sql/SqlValue.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/sql/SqlTranslator.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace sql {
namespace {

QString textOf(sqlite3_value *v) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

QVariant integerVariant(qint64 n) {
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return QVariant(int(n));
    return QVariant(qlonglong(n));
}

[[noreturn]] void notA(const QString &text, const char *what) {
    throw EConvertError(QStringLiteral("„%1“ není %2.").arg(text, QLatin1String(what)));
}

// Days of a storage value that may be an integer day, a TDateTime or a text.
qint64 daysOf(sqlite3_value *v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT:
        return qint64(std::floor(sqlite3_value_double(v)));
    default: {
        const QString t = textOf(v);
        if (auto d = parseDateLiteral(t))
            return dayNumber(*d);
        if (auto ts = parseTimestampLiteral(t))
            return dayNumber(ts->date());
        notA(t, "datum");
    }
    }
}

// A number, or a text holding one; nullopt for a blank text.
std::optional<double> numberOf(sqlite3_value *v) {
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    const QString t = textOf(v);
    if (t.trimmed().isEmpty())
        return std::nullopt;
    auto n = parseNumberLiteral(t);
    if (!n)
        notA(t, "číslo");
    return n;
}

double timestampOf(sqlite3_value *v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const QString t = textOf(v);
        if (auto ts = parseTimestampLiteral(t))
            return timestampNumber(*ts);
        notA(t, "datum a čas");
    }
    }
}

qint64 msecsOf(sqlite3_value *v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT: { // a TDateTime: its time part
        const double d = sqlite3_value_double(v);
        return qint64(std::llround((d - std::floor(d)) * 86400000.0)) % 86400000;
    }
    default: {
        const QString t = textOf(v);
        if (auto tm = parseTimeLiteral(t))
            return tm->msecsSinceStartOfDay();
        notA(t, "čas");
    }
    }
}

} // namespace

void bindValue(sqlite3_stmt *st, int index, const QVariant &value, const SqlType &type) {
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    const int id = value.typeId();
    const bool isText = id == QMetaType::QString;
    const auto bindText = [&](const QString &s) {
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text(st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    const auto bindNumberText = [&](const QString &s) {
        if (s.trimmed().isEmpty()) {
            sqlite3_bind_null(st, index);
            return;
        }
        auto n = parseNumberLiteral(s);
        if (!n)
            notA(s, "číslo");
        const double d = *n;
        if (IsWholeNumber(d))
            sqlite3_bind_int64(st, index, qint64(d));
        else
            sqlite3_bind_double(st, index, d);
    };
    switch (type.kind) {
    case Kind::Date:
        if (id == QMetaType::QDate)
            sqlite3_bind_int64(st, index, dayNumber(value.toDate()));
        else if (id == QMetaType::QDateTime)
            sqlite3_bind_int64(st, index, dayNumber(value.toDateTime().date()));
        else if (isText) {
            const QString s = value.toString();
            if (s.trimmed().isEmpty()) {
                sqlite3_bind_null(st, index);
                return;
            }
            auto d = parseDateLiteral(s);
            if (!d) {
                auto ts = parseTimestampLiteral(s);
                if (!ts)
                    notA(s, "datum");
                d = ts->date();
            }
            sqlite3_bind_int64(st, index, dayNumber(*d));
        } else
            sqlite3_bind_int64(st, index, qint64(std::floor(value.toDouble())));
        return;
    case Kind::Time:
        if (id == QMetaType::QTime)
            sqlite3_bind_int64(st, index, value.toTime().msecsSinceStartOfDay());
        else if (id == QMetaType::QDateTime)
            sqlite3_bind_int64(st, index, value.toDateTime().time().msecsSinceStartOfDay());
        else if (isText) {
            auto t = parseTimeLiteral(value.toString());
            if (!t)
                notA(value.toString(), "čas");
            sqlite3_bind_int64(st, index, t->msecsSinceStartOfDay());
        } else
            sqlite3_bind_int64(st, index, value.toLongLong());
        return;
    case Kind::Timestamp:
        if (id == QMetaType::QDateTime)
            sqlite3_bind_double(st, index, timestampNumber(value.toDateTime()));
        else if (id == QMetaType::QDate)
            sqlite3_bind_int64(st, index, dayNumber(value.toDate()));
        else if (isText) {
            auto ts = parseTimestampLiteral(value.toString());
            if (!ts)
                notA(value.toString(), "datum a čas");
            sqlite3_bind_double(st, index, timestampNumber(*ts));
        } else
            sqlite3_bind_double(st, index, value.toDouble());
        return;
    case Kind::Logical:
        if (isText) {
            auto b = parseLogicalLiteral(value.toString());
            if (!b)
                notA(value.toString(), "logická hodnota");
            sqlite3_bind_int(st, index, *b ? 1 : 0);
        } else
            sqlite3_bind_int(st, index, value.toBool() ? 1 : 0);
        return;
    case Kind::Integer:
    case Kind::Float:
        if (isText)
            bindNumberText(value.toString());
        else if (id == QMetaType::Double || id == QMetaType::Float)
            sqlite3_bind_double(st, index, value.toDouble());
        else if (id == QMetaType::Bool)
            sqlite3_bind_int(st, index, value.toBool() ? 1 : 0);
        else
            sqlite3_bind_int64(st, index, value.toLongLong());
        return;
    case Kind::Text:
        if (id == QMetaType::QDate)
            bindText(dateText(value.toDate()));
        else if (id == QMetaType::Bool)
            bindText(value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        else
            bindText(value.toString());
        return;
    default:
        break;
    }
    // No type asked for: the storage of the value's own type.
    switch (paramKindOf(value)) {
    case ParamKind::Logical:
        sqlite3_bind_int(st, index, value.toBool() ? 1 : 0);
        break;
    case ParamKind::Integer:
        sqlite3_bind_int64(st, index, value.toLongLong());
        break;
    case ParamKind::Float:
        sqlite3_bind_double(st, index, value.toDouble());
        break;
    case ParamKind::Date:
        sqlite3_bind_int64(st, index, dayNumber(value.toDate()));
        break;
    case ParamKind::Time:
        sqlite3_bind_int64(st, index, value.toTime().msecsSinceStartOfDay());
        break;
    case ParamKind::Timestamp:
        sqlite3_bind_double(st, index, timestampNumber(value.toDateTime()));
        break;
    case ParamKind::Blob: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        bindText(value.toString());
        break;
    }
}

QVariant readValue(sqlite3_value *v, const SqlType &type) {
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL)
        return {};
    switch (type.kind) {
    case Kind::Text: {
        if (storage == SQLITE_FLOAT)
            return FloatToStr(sqlite3_value_double(v), u'.');
        QString s = textOf(v);
        if (s.isEmpty())
            return {};
        return s;
    }
    case Kind::Integer:
        if (storage == SQLITE_INTEGER)
            return integerVariant(sqlite3_value_int64(v));
        if (const auto d = numberOf(v)) {
            if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18)
                notA(QString::number(*d), "celé číslo");
            return integerVariant(std::llround(*d));
        }
        return {};
    case Kind::Float: {
        const auto n = numberOf(v);
        if (!n)
            return {};
        const double d = *n;
        if (type.field == px::FieldType::BCD)
            return QString::number(d, 'f', type.size);
        return d;
    }
    case Kind::Logical:
        if (storage == SQLITE_TEXT) {
            const QString t = textOf(v);
            auto b = parseLogicalLiteral(t);
            if (!b)
                notA(t, "logická hodnota");
            return *b;
        }
        return sqlite3_value_double(v) != 0.0;
    case Kind::Date:
        return dateOfDayNumber(daysOf(v));
    case Kind::Time:
        return QTime::fromMSecsSinceStartOfDay(int(msecsOf(v)));
    case Kind::Timestamp:
        return dateTimeOfNumber(timestampOf(v));
    case Kind::Blob:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return integerVariant(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default: {
        QString s = textOf(v);
        if (s.isEmpty())
            return {};
        return s;
    }
    }
}

QVariant fieldValue(sqlite3_value *v, const px::FieldDef &field) {
    if (px::isBlobType(field.type) && field.type != px::FieldType::Memo &&
        field.type != px::FieldType::FmtMemo) {
        if (sqlite3_value_type(v) == SQLITE_NULL)
            return {};
        if (sqlite3_value_type(v) == SQLITE_TEXT)
            return textOf(v).toUtf8();
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    }
    try {
        return readValue(v, SqlType::of(field)); // out of range: the engine refuses it, naming the field
    } catch (const EConvertError &e) {
        throw EConvertError(QStringLiteral("Pole %1: %2").arg(field.name, e.Message()));
    }
}

void resultValue(sqlite3_context *ctx, const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (HoldsWholeNumber(value)) {
        // SQLite's integers are 64-bit signed; a larger unsigned one goes as the nearest real.
        if (value.typeId() == QMetaType::ULongLong &&
            value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            sqlite3_result_double(ctx, value.toDouble());
        else
            sqlite3_result_int64(ctx, value.toLongLong());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_result_int(ctx, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(ctx, value.toDouble());
        break;
    case QMetaType::QDate:
        sqlite3_result_int64(ctx, dayNumber(value.toDate()));
        break;
    case QMetaType::QTime:
        sqlite3_result_int64(ctx, value.toTime().msecsSinceStartOfDay());
        break;
    case QMetaType::QDateTime:
        sqlite3_result_double(ctx, timestampNumber(value.toDateTime()));
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray u = value.toString().toUtf8();
        sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace sql
