/*
 * Converts between Windows-1250 bytes and UTF-16 units with fixed tables. Bytes below 0x80 map to
 * themselves; the upper half is read from kHigh, and the reverse table is derived from kHigh too,
 * so both directions stay in step when an entry changes. The string functions convert unit by unit
 * through toUnicode and fromUnicode, differing only in how they treat a character without a byte.
 */
#include "platform/core/Cp1250.h"

#include "platform/core/Exceptions.h"

#include <array>

namespace cp1250 {
namespace {

// Upper half of the code page, 0x80..0xFF. Undefined positions hold their own value.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

// Reverse map for the characters above 0x7F, built once.
struct Reverse {
    // Indexed directly by character, with -1 for no byte; the signed 16-bit entries hold both that
    // and 0x80..0xFF. An entry of kHigh at 0x2200 or above would be written past the end.
    std::array<int16_t, 0x2200> map{}; // covers every target code point (max 0x2122)
    Reverse() {
        map.fill(-1);
        // For example kHigh[0] is 0x20AC, so map[0x20AC] becomes 0x80.
        for (int i = 0; i < 128; ++i)
            map[kHigh[i]] = static_cast<int16_t>(0x80 + i);
    }
};

const Reverse &reverse() {
    static const Reverse r;
    return r;
}

} // namespace

// Byte 0x8A, for example, reads kHigh[10] and gives 0x0160.
char16_t toUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t(byte) : kHigh[byte - 0x80];
}

// The first test is needed because the map holds only the upper half and would answer -1 for plain
// ASCII. Characters from 0x2200 up, surrogates included, fall outside the map and have no byte.
int fromUnicode(char16_t ch) {
    if (ch < 0x80)
        return ch;
    if (ch >= reverse().map.size())
        return -1;
    return reverse().map[ch];
}

QString decode(QByteArrayView bytes) {
    QString s(bytes.size(), Qt::Uninitialized);
    QChar *out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
    return s;
}

QString decodeZ(QByteArrayView bytes) {
    qsizetype n = 0;
    while (n < bytes.size() && bytes[n] != '\0')
        ++n;
    return decode(bytes.first(n));
}

bool tryEncode(QStringView text, QByteArray &out, qsizetype *badPos) {
    out.resize(text.size());
    char *p = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = fromUnicode(text[i].unicode());
        if (b < 0) {
            if (badPos)
                *badPos = i;
            return false;
        }
        p[i] = static_cast<char>(b);
    }
    return true;
}

// Works per UTF-16 unit, so the result is as long as `text` and a surrogate pair becomes two
// question marks.
QByteArray encodeLossy(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = fromUnicode(text[i].unicode());
        out[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

QByteArray encode(QStringView text) {
    QByteArray out;
    qsizetype bad = 0;
    // `bad` is the index tryEncode stopped at, so it lies inside `text` here.
    if (!tryEncode(text, out, &bad))
        throw EConvertError(QStringLiteral("Znak '%1' nelze zapsat v kódové stránce Windows-1250.")
                                .arg(text.mid(bad, text[bad].isHighSurrogate() ? 2 : 1)));
    return out;
}

} // namespace cp1250
