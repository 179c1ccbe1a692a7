/*
 * Compares two digit strings as numbers of unlimited length, cutting leading zeros and then
 * weighing length before digits; other pairs fall back to plain text order.
 */
#include "registers/DocumentNumbers.h"

namespace {

QStringView WithoutLeadingZeros(const QString &digits) {
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0')
        ++i;
    // An all-zero text leaves an empty view, so "000" equals "0".
    return QStringView(digits).mid(i);
}

} // namespace

bool JenCislice(const QString &text) {
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

int PorovnejCislaDokladu(const QString &a, const QString &b) {
    if (!a.isEmpty() && !b.isEmpty() && JenCislice(a) && JenCislice(b)) {
        const QStringView va = WithoutLeadingZeros(a);
        const QStringView vb = WithoutLeadingZeros(b);
        if (va.size() != vb.size())
            return va.size() < vb.size() ? -1 : 1;
        return va.compare(vb, Qt::CaseSensitive);
    }
    return a.compare(b, Qt::CaseSensitive);
}
