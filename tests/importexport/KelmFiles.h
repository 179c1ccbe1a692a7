#pragma once
// Small data and memo files of the DOS-era format for the tests, written byte by byte from the
// format: a header of the record count (int32) and the record length (uint16), then the records.

#include "importexport/KelmData.h"
#include "platform/db/TTable.h"
#include "system/DmG.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <cmath>

namespace kelm {

inline QByteArray LE(quint64 value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// A data file of the records (all of `length` bytes); `count` overrides the header's count.
inline QByteArray Soubor(const QList<QByteArray> &records, int length, std::optional<qint32> count = {}) {
    QByteArray data = LE(quint32(count.value_or(qint32(records.size()))), 4) + LE(quint16(length), 2);
    for (const QByteArray &record : records) {
        EXPECT_EQ(record.size(), length);
        data += record;
    }
    return data;
}

// A text field of `length` bytes, padded with zeros.
inline QByteArray Text(const QByteArray &text, int length, bool coded = false) {
    QByteArray bytes = text.left(length);
    bytes.append(length - bytes.size(), '\0');
    if (coded) // the padding is scrambled too: it reads as 0 once unscrambled
        for (char &c : bytes)
            c = char(static_cast<unsigned char>(c) ^ KelmScramble);
    return bytes;
}

// A fixed-point field: the value times 10^decimals, big-endian two's complement of `bytes`.
inline QByteArray Fixed(double value, int decimals, int bytes) {
    const auto whole = qint64(std::llround(value * std::pow(10.0, decimals)));
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((quint64(whole) >> (8 * i)) & 0xFF);
    return out;
}

// A 6-byte real.
inline QByteArray Real(double value) {
    if (value == 0)
        return QByteArray(6, '\0');
    int exponent = 0;
    const double f = std::frexp(std::fabs(value), &exponent); // |value| = f * 2^exponent, f in [0.5, 1)
    const auto fraction = quint64(std::llround((2 * f - 1) * std::ldexp(1.0, 39)));
    QByteArray out = QByteArray(1, char(exponent + 128)) + LE(fraction, 5);
    if (value < 0)
        out[5] = char(out[5] | 0x80);
    return out;
}

// A date-time value (day 0 = 30 December 1899) as the stored day number.
inline QByteArray Datum(double value) {
    return Real(value + 693594);
}

// Packed digits from a text of digits (an odd count is padded with 0).
inline QByteArray Packed(const QByteArray &digits) {
    QByteArray padded = digits;
    if (padded.size() % 2)
        padded += '0';
    QByteArray out;
    for (qsizetype i = 0; i < padded.size(); i += 2)
        out += char((padded[i] - '0') << 4 | (padded[i + 1] - '0'));
    return out;
}

inline void Zapis(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A catalog record: task, file name, kind (two digits), path, label.
inline QByteArray Katalog(const QByteArray &uloha, const QByteArray &soubor, const QByteArray &ar,
                          const QByteArray &cesta) {
    return Text(uloha, 8) + Text(soubor, 8) + Packed(ar) + Text(cesta, 79) + Text("", 11);
}

// A field of a table's description in the metadata: table, offset, kind, name, size, L1, L2.
struct PoleKelm {
    const char *tabulka;
    int offset;
    const char *typ;
    const char *nazev;
    int size, l1, l2;
};

// The metadata rows of a table (GZIETBLS) and of its fields (GZIEFLDS), as the installation
// would bring them.
inline void PopisTabulky(TdmG &g, const char *program, const char *tabulka, bool indexed) {
    TTable *t = g.taIeTables;
    t->Append();
    t->FieldByName(QStringLiteral("Program"))->SetAsString(QLatin1String(program));
    t->FieldByName(QStringLiteral("LTable"))->SetAsString(QLatin1String(tabulka));
    t->FieldByName(QStringLiteral("Indexed"))->SetAsBoolean(indexed);
    t->Post();
}
inline void PopisPole(TdmG &g, const char *program, const PoleKelm &p) {
    TTable *t = g.taIeFields;
    t->Append();
    const QVariantList hodnoty{QLatin1String(program),
                               QLatin1String(p.tabulka),
                               p.offset,
                               QLatin1String(p.typ),
                               QString::fromUtf8(p.nazev),
                               p.size,
                               p.l1,
                               p.l2,
                               QString(),
                               false};
    for (int i = 0; i < hodnoty.size(); ++i)
        t->Fields()[i]->SetAsVariant(hodnoty[i]);
    t->Post();
}

} // namespace kelm
