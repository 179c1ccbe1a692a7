#include "platform/paradox/FieldCodec.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/paradox/Errors.h"

#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QTimeZone>

#include <cmath>
#include <limits>

namespace px::codec {
namespace {

constexpr qint64 kJulianOfDayZero = 1721425; // Julian day of 0001-01-00
constexpr qint64 kMaxDays = 3652059;         // 9999-12-31
constexpr qint64 kMsPerDay = 86400000;

[[noreturn]] void refuse(const FieldDef &field, const QString &why) {
    throw EConvertError(QStringLiteral("%1: %2").arg(fieldLabel(field), why));
}

QString typeName(const QVariant &v) {
    return QString::fromLatin1(v.metaType().name());
}

[[noreturn]] void wrongType(const FieldDef &field, const QVariant &v) {
    refuse(field, QStringLiteral("hodnotu typu %1 nelze uložit do pole typu %2.")
                      .arg(typeName(v))
                      .arg(QChar::fromLatin1(typeLetter(field.type))));
}

bool isIntegral(const QVariant &v) {
    return HoldsWholeNumber(v);
}

bool isFloating(const QVariant &v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// A whole number from an integral or integral-valued floating value.
qint64 wholeNumber(const FieldDef &field, const QVariant &v) {
    if (isIntegral(v)) {
        if (v.typeId() == QMetaType::ULongLong &&
            v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            refuse(field, QStringLiteral("číslo je mimo rozsah pole."));
        return v.toLongLong();
    }
    if (isFloating(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            refuse(field, QStringLiteral("hodnota není konečné číslo."));
        if (!IsWholeNumber(d))
            refuse(field, d == std::trunc(d) ? QStringLiteral("číslo je mimo rozsah pole.")
                                             : QStringLiteral("pole přijímá jen celá čísla (%1).").arg(d));
        return qint64(d);
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    wrongType(field, v);
}

double floatingNumber(const FieldDef &field, const QVariant &v) {
    double d;
    if (isIntegral(v) || isFloating(v) || v.typeId() == QMetaType::Bool)
        d = v.toDouble();
    else
        wrongType(field, v);
    if (!std::isfinite(d))
        refuse(field, QStringLiteral("hodnota není konečné číslo."));
    return d;
}

QDate dateOf(const FieldDef &field, const QVariant &v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    wrongType(field, v);
}

qint64 checkedDays(const FieldDef &field, const QDate &date) {
    const qint64 days = daysOf(date);
    if (days < 1 || days > kMaxDays)
        refuse(field, QStringLiteral("datum %1 je mimo rozsah 1.1.0001 až 31.12.9999.")
                          .arg(date.toString(Qt::ISODate)));
    return days;
}

void encodeAlpha(const FieldDef &field, const QVariant &v, char *out, const CodePage &codePage) {
    QString text;
    if (v.typeId() == QMetaType::QString)
        text = v.toString();
    else if (v.typeId() == QMetaType::QChar)
        text = QString(v.toChar());
    else
        wrongType(field, v);
    if (text.contains(QChar(0)))
        refuse(field, QStringLiteral("text nesmí obsahovat znak s kódem 0."));
    QByteArray bytes;
    qsizetype bad = 0;
    if (!codePage.tryEncode(text, bytes, &bad))
        refuse(field, codePage.unwritable(text, bad));
    if (bytes.size() > field.size)
        refuse(field, QStringLiteral("text je příliš dlouhý (%1 znaků, nejvýše %2).")
                          .arg(bytes.size())
                          .arg(field.size));
    std::memset(out, 0, size_t(field.size));
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
}

void encodeInteger(const FieldDef &field, const QVariant &v, char *out, int bytes) {
    const qint64 limit = bytes == 2 ? 32767 : 2147483647;
    const qint64 n = wholeNumber(field, v);
    if (n < -limit || n > limit)
        refuse(field, QStringLiteral("číslo %1 je mimo rozsah %2 až %3.").arg(n).arg(-limit).arg(limit));
    putFlipped(out, bytes, n);
}

int bcdDigit(const char *p, int i) {
    const quint8 b = quint8(p[1 + i / 2]);
    return (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
}

} // namespace

QString fieldLabel(const FieldDef &field) {
    return QStringLiteral("Pole %1").arg(field.name);
}

bool allZero(const char *p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

qint64 getFlipped(const char *p, int bytes) {
    quint64 u = 0;
    for (int i = 0; i < bytes; ++i)
        u = (u << 8) | quint8(p[i]);
    u ^= quint64(1) << (8 * bytes - 1);
    // Sign-extend from `bytes` bytes.
    const int shift = 64 - 8 * bytes;
    return qint64(u << shift) >> shift;
}

void putFlipped(char *p, int bytes, qint64 value) {
    quint64 u = quint64(value) ^ (quint64(1) << (8 * bytes - 1));
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = char(u & 0xFF);
        u >>= 8;
    }
}

double getNumber(const char *p) {
    quint64 u = 0;
    for (int i = 0; i < 8; ++i)
        u = (u << 8) | quint8(p[i]);
    if (u & (quint64(1) << 63))
        u &= ~(quint64(1) << 63);
    else
        u = ~u;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

void putNumber(char *p, double value) {
    if (value == 0.0)
        value = 0.0; // -0.0 is stored as +0.0
    quint64 u;
    std::memcpy(&u, &value, 8);
    if (u & (quint64(1) << 63))
        u = ~u;
    else
        u |= quint64(1) << 63;
    for (int i = 7; i >= 0; --i) {
        p[i] = char(u & 0xFF);
        u >>= 8;
    }
}

qint64 daysOf(const QDate &date) {
    return date.toJulianDay() - kJulianOfDayZero;
}
QDate dateOfDays(qint64 days) {
    return QDate::fromJulianDay(days + kJulianOfDayZero);
}

void damaged(const FieldDef &field, const QString &detail) {
    raise(err::FileCorrupt,
          QStringLiteral("%1 obsahuje poškozenou hodnotu: %2").arg(fieldLabel(field), detail));
}

QDate storedDate(const FieldDef &field, const char *p) {
    if (allZero(p, 4))
        return {};
    const qint64 days = getFlipped(p, 4);
    if (days < 1 || days > kMaxDays)
        damaged(field, QStringLiteral("datum mimo roky 1 až 9999."));
    return dateOfDays(days);
}

bool isBlank(const FieldDef &field, const char *p) {
    switch (field.type) {
    case FieldType::BCD:
        return p[0] == 0;
    default:
        return allZero(p, field.recordBytes());
    }
}

QVariant decode(const FieldDef &field, const char *p, const CodePage &codePage) {
    if (isBlank(field, p))
        return {};
    switch (field.type) {
    case FieldType::Alpha:
        return codePage.decodeZ(QByteArrayView(p, field.size));
    case FieldType::Date:
        return storedDate(field, p);
    case FieldType::Short:
        return int(getFlipped(p, 2));
    case FieldType::Long:
    case FieldType::AutoInc:
        return int(getFlipped(p, 4));
    case FieldType::Money:
    case FieldType::Number:
        return getNumber(p);
    case FieldType::Logical:
        return (quint8(p[0]) & 0x80) != 0 ? quint8(p[0]) != 0x80 : true;
    case FieldType::Time:
        return QTime::fromMSecsSinceStartOfDay(int(getFlipped(p, 4)));
    case FieldType::Timestamp: {
        const double total = getNumber(p);
        // Milliseconds since 0001-01-00: day 1 (1.1.0001) up to the end of 31.12.9999.
        if (!std::isfinite(total) || total < double(kMsPerDay) || total >= double((kMaxDays + 1) * kMsPerDay))
            damaged(field, QStringLiteral("časový údaj mimo roky 1 až 9999."));
        qint64 ms = qint64(std::llround(total));
        const qint64 days = ms / kMsPerDay;
        ms -= days * kMsPerDay;
        return QDateTime(dateOfDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
    }
    case FieldType::BCD:
        return bcdToText(p, field.size);
    case FieldType::Bytes:
        return QByteArray(p, field.size);
    default:
        return {};
    }
}

void encode(const FieldDef &field, const QVariant &value, char *out, const CodePage &codePage) {
    const int bytes = field.recordBytes();
    const bool null = !value.isValid() || value.isNull();
    if (null && value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
        std::memset(out, 0, size_t(bytes));
        return;
    }
    switch (field.type) {
    case FieldType::Alpha:
        encodeAlpha(field, value, out, codePage);
        return;
    case FieldType::Date:
        putFlipped(out, 4, checkedDays(field, dateOf(field, value)));
        return;
    case FieldType::Short:
        encodeInteger(field, value, out, 2);
        return;
    case FieldType::Long:
    case FieldType::AutoInc:
        encodeInteger(field, value, out, 4);
        return;
    case FieldType::Money:
    case FieldType::Number:
        putNumber(out, floatingNumber(field, value));
        return;
    case FieldType::Logical:
        if (value.typeId() == QMetaType::Bool || isIntegral(value))
            out[0] = char(value.toLongLong() != 0 ? 0x81 : 0x80);
        else
            wrongType(field, value);
        return;
    case FieldType::Time: {
        if (value.typeId() != QMetaType::QTime)
            wrongType(field, value);
        const QTime t = value.toTime();
        if (!t.isValid()) {
            std::memset(out, 0, 4);
            return;
        }
        putFlipped(out, 4, t.msecsSinceStartOfDay());
        return;
    }
    case FieldType::Timestamp: {
        QDate date;
        QTime time(0, 0);
        if (value.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            date = dt.date();
            time = dt.time();
        } else if (value.typeId() == QMetaType::QDate) {
            date = value.toDate();
        } else {
            wrongType(field, value);
        }
        if (!date.isValid()) {
            std::memset(out, 0, 8);
            return;
        }
        putNumber(out, double(checkedDays(field, date) * kMsPerDay + time.msecsSinceStartOfDay()));
        return;
    }
    case FieldType::BCD: {
        char buf[17];
        QString text;
        if (value.typeId() == QMetaType::QString)
            text = value.toString();
        else if (isIntegral(value))
            text = QString::number(value.toLongLong());
        else if (isFloating(value)) {
            const double d = value.toDouble();
            if (!std::isfinite(d))
                refuse(field, QStringLiteral("hodnota není konečné číslo."));
            text = QString::number(d, 'f', field.size);
        } else
            wrongType(field, value);
        if (text.trimmed().isEmpty()) {
            std::memset(out, 0, 17);
            return;
        }
        if (!textToBcd(text, field.size, buf))
            refuse(field, QStringLiteral("'%1' není číslo, které se do pole vejde (%2 desetinných míst).")
                              .arg(text)
                              .arg(field.size));
        std::memcpy(out, buf, 17);
        return;
    }
    case FieldType::Bytes: {
        if (value.typeId() != QMetaType::QByteArray)
            wrongType(field, value);
        const QByteArray data = value.toByteArray();
        if (data.size() > field.size)
            refuse(field, QStringLiteral("data jsou příliš dlouhá (%1 bajtů, nejvýše %2).")
                              .arg(data.size())
                              .arg(field.size));
        std::memset(out, 0, size_t(field.size));
        std::memcpy(out, data.constData(), size_t(data.size()));
        return;
    }
    default:
        refuse(field, QStringLiteral("pole typu %1 nelze zapsat touto cestou.")
                          .arg(QChar::fromLatin1(typeLetter(field.type))));
    }
}

QString bcdToText(const char *p, int decimals) {
    if (p[0] == 0)
        return {};
    const bool negative = (quint8(p[0]) & 0x80) == 0;
    decimals = qBound(0, decimals, 32);
    QString digits;
    digits.reserve(33);
    for (int i = 0; i < 32; ++i) {
        int d = bcdDigit(p, i);
        if (negative)
            d = 15 - d;
        digits.append(QChar(u'0' + (d > 9 ? 9 : d)));
    }
    QString whole = digits.left(32 - decimals);
    int lead = 0;
    while (lead < whole.size() - 1 && whole[lead] == u'0')
        ++lead;
    whole = whole.mid(lead);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString text = whole;
    if (decimals > 0)
        text += u'.' + digits.right(decimals);
    const bool zero = !std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; });
    return negative && !zero ? u'-' + text : text;
}

bool textToBcd(QStringView text, int decimals, char *out) {
    text = text.trimmed();
    if (decimals < 0 || decimals > 32 || text.isEmpty())
        return false;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    QString whole, frac;
    bool inFraction = false;
    for (QChar c : text) {
        if (c == u'.' || c == u',') {
            if (inFraction)
                return false;
            inFraction = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            (inFraction ? frac : whole).append(c);
        } else {
            return false;
        }
    }
    if (whole.isEmpty() && frac.isEmpty())
        return false;
    while (frac.size() > decimals) {
        if (frac.back() != u'0')
            return false; // more decimals than the field keeps
        frac.chop(1);
    }
    while (!whole.isEmpty() && whole.front() == u'0')
        whole.remove(0, 1);
    if (whole.size() > 32 - decimals)
        return false;
    frac = frac.leftJustified(decimals, u'0');
    const QString digits = whole.rightJustified(32 - decimals, u'0') + frac;
    if (!std::any_of(digits.begin(), digits.end(), [](QChar c) { return c != u'0'; }))
        negative = false;
    std::memset(out, 0, 17);
    out[0] = char((negative ? 0x00 : 0x80) | 0x40 | decimals);
    for (int i = 0; i < 32; ++i) {
        int d = digits[i].unicode() - u'0';
        if (negative)
            d = 15 - d;
        out[1 + i / 2] = char(quint8(out[1 + i / 2]) | (i % 2 == 0 ? d << 4 : d));
    }
    return true;
}

} // namespace px::codec
