#pragma once
// Reads EAN-13 and EAN-8 symbols back from a picture, with the published code tables and
// without any code of the program, so that tests check the bars the program draws by decoding
// them rather than by comparing them with what the code under test computes.

#include <QtCore/QString>
#include <QtGui/QImage>

#include <algorithm>
#include <utility>
#include <vector>

// The published code tables: set A (odd parity), set B (even parity), set C (right half), and
// the parity pattern of the left half by the first digit of EAN-13 (A = 0, B = 1).
inline const char *const EanSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                        "0110001", "0101111", "0111011", "0110111", "0001011"};
inline const char *const EanSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                        "0111001", "0000101", "0010001", "0001001", "0010111"};
inline const char *const EanSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                        "1001110", "1010000", "1000100", "1001000", "1110100"};
inline const char *const EanParity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                          "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

struct TDecodedEan {
    QString digits; // empty when the row is no EAN symbol
    int moduleWidth = 0;
    int quietLeft = 0;  // modules before the first bar
    int quietRight = 0; // modules after the last bar
};

inline bool IsEanBar(const QImage &image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// Decodes one pixel row: module width from the narrowest run between the first and the last
// bar, the modules from the runs, then guards, digit codes and the check digit.
inline TDecodedEan DecodeEan(const QImage &image, int y) {
    TDecodedEan out;
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (IsEanBar(image, x, y)) {
            if (first < 0)
                first = x;
            last = x;
        }
    if (first < 0)
        return out;
    std::vector<std::pair<bool, int>> runs;
    for (int x = first; x <= last; ++x) {
        const bool bar = IsEanBar(image, x, y);
        if (runs.empty() || runs.back().first != bar)
            runs.push_back({bar, 0});
        ++runs.back().second;
    }
    int width = runs.front().second;
    for (const auto &run : runs)
        width = std::min(width, run.second);
    QString bits;
    for (const auto &[bar, length] : runs) {
        if (length % width != 0)
            return out;
        bits += QString(length / width, bar ? u'1' : u'0');
    }
    out.moduleWidth = width;
    out.quietLeft = first / width;
    out.quietRight = (image.width() - 1 - last) / width;
    const int halves = bits.size() == 95 ? 6 : bits.size() == 67 ? 4 : 0;
    if (halves == 0 || bits.left(3) != u"101" || bits.right(3) != u"101" ||
        bits.mid(3 + 7 * halves, 5) != u"01010")
        return out;
    auto find = [](const char *const table[10], const QString &code) {
        for (int d = 0; d < 10; ++d)
            if (code == QLatin1String(table[d]))
                return d;
        return -1;
    };
    QString left, parity;
    for (int i = 0; i < halves; ++i) {
        const QString code = bits.mid(3 + 7 * i, 7);
        int d = find(EanSetA, code);
        if (d >= 0) {
            parity += u'A';
        } else if ((d = find(EanSetB, code)) >= 0 && halves == 6) {
            parity += u'B';
        } else {
            return out;
        }
        left += QChar(u'0' + d);
    }
    QString right;
    for (int i = 0; i < halves; ++i) {
        const int d = find(EanSetC, bits.mid(3 + 7 * halves + 5 + 7 * i, 7));
        if (d < 0)
            return out;
        right += QChar(u'0' + d);
    }
    QString digits = left + right;
    if (halves == 6) {
        const int firstDigit = find(EanParity, parity);
        if (firstDigit < 0)
            return out;
        digits.prepend(QChar(u'0' + firstDigit));
    }
    // Modulo 10: weights 3 and 1 from the right, the check digit included with weight 1.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (i % 2 == 0 ? 1 : 3) * digits[digits.size() - 1 - i].digitValue();
    if (sum % 10 != 0)
        return out;
    out.digits = digits;
    return out;
}
