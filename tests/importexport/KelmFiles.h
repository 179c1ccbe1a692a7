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

// The receivables of version 8: a deletion mark, then the fields (189 bytes).
const PoleKelm kPohledavky[] = {
    {"DAVPZ", 1, "A", "Doklad1", 10, 0, 0},    {"DAVPZ", 11, "A", "PárZn", 10, 0, 0},
    {"DAVPZ", 21, "A", "Symboly", 20, 0, 0},   {"DAVPZ", 41, "D", "DatumVyst", 0, 0, 0},
    {"DAVPZ", 47, "D", "DatumDPH", 0, 0, 0},   {"DAVPZ", 53, "D", "DatumSpl", 0, 0, 0},
    {"DAVPZ", 59, "A", "Firma", 5, 0, 0},      {"DAVPZ", 64, "A", "Druh", 5, 0, 0},
    {"DAVPZ", 69, "A", "Středisko", 5, 0, 0},  {"DAVPZ", 74, "A", "Výkon", 5, 0, 0},
    {"DAVPZ", 79, "A", "Zakázka", 5, 0, 0},    {"DAVPZ", 84, "A", "Pozn", 20, 0, 0},
    {"DAVPZ", 104, "A", "Text", 30, 0, 0},     {"DAVPZ", 134, "A", "Pohl", 1, 0, 0},
    {"DAVPZ", 135, "F", "Kurz", 0, 5, 3},      {"DAVPZ", 139, "A", "Měna", 3, 0, 0},
    {"DAVPZ", 142, "F", "BezDaně", 0, 11, 2},  {"DAVPZ", 148, "A", "TypDPH", 5, 0, 0},
    {"DAVPZ", 153, "F", "Celkem", 0, 11, 2},   {"DAVPZ", 159, "F", "DPHs", 0, 11, 2},
    {"DAVPZ", 165, "F", "DPHz", 0, 11, 2},     {"DAVPZ", 171, "F", "ZáklDPHs", 0, 11, 2},
    {"DAVPZ", 177, "F", "ZáklDPHz", 0, 11, 2}, {"DAVPZ", 183, "F", "VCizíMěně", 0, 11, 2},
};

struct Pohledavka {
    const char *doklad, *symboly;
    double vystaveno, dph;
    const char *firma, *pohl, *mena;
    double celkem, dphz, zakladz, cizi;
};

inline QByteArray Zaznam(const Pohledavka &p) {
    return QByteArray(1, '\0') + Text(p.doklad, 10) + Text("P1", 10) + Text(p.symboly, 20) +
           Datum(p.vystaveno) + Datum(p.dph) + Datum(p.vystaveno + 14) + Text(p.firma, 5) + Text("", 5) +
           Text("S1", 5) + Text("", 5) + Text("", 5) + Text("pozn.", 20) + Text("Zbo\xA7\xA1", 30) +
           Text(p.pohl, 1) + Fixed(1, 3, 4) + Text(p.mena, 3) + Fixed(0, 2, 6) + Text("", 5) +
           Fixed(p.celkem, 2, 6) + Fixed(0, 2, 6) + Fixed(p.dphz, 2, 6) + Fixed(0, 2, 6) +
           Fixed(p.zakladz, 2, 6) + Fixed(p.cizi, 2, 6);
}

// The chart of accounts of version 6: a deletion mark, then the fields (64 bytes).
const PoleKelm kRozvrh[] = {
    {"GROZVRH", 1, "A", "Účet", 6, 0, 0},       {"GROZVRH", 7, "A", "Název", 30, 0, 0},
    {"GROZVRH", 37, "A", "TypÚčtu", 1, 0, 0},   {"GROZVRH", 38, "F", "PS_MD", 0, 11, 2},
    {"GROZVRH", 44, "F", "PS_D", 0, 11, 2},     {"GROZVRH", 50, "F", "Celkem_MD", 0, 11, 2},
    {"GROZVRH", 56, "F", "Celkem_D", 0, 11, 2}, {"GROZVRH", 62, "B", "Sald", 0, 0, 0},
    {"GROZVRH", 63, "B", "Daň", 0, 0, 0},       {"GDOKLADY", 0, "A", "Rada", 5, 0, 0},
};

inline QByteArray Ucet(char smazany, const QByteArray &ucet, const QByteArray &nazev, const QByteArray &typ,
                       double psMD, double psD, double obratMD, double obratD, char sald, char dan) {
    return QByteArray(1, smazany) + Text(ucet, 6) + Text(nazev, 30) + Text(typ, 1) + Fixed(psMD, 2, 6) +
           Fixed(psD, 2, 6) + Fixed(obratMD, 2, 6) + Fixed(obratD, 2, 6) + sald + dan;
}

} // namespace kelm
