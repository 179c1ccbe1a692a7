/*
 * Converts text between bytes and UTF-16 units with one table lookup per character. An object
 * without a map passes the lookup to the cp1250 functions; one built by fromNumber carries a
 * forward table for decoding and a sorted reverse list for encoding, filled once and then shared
 * read-only by its copies. The string conversions rest on toUnicode and fromUnicode, and encode
 * turns a failed tryEncode into an exception.
 */
#include "platform/core/CodePage.h"

#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

struct CodePage::Map {
    int number = 0;
    std::array<char16_t, 256> chars{};
    std::vector<std::pair<char16_t, unsigned char>> bytes; // sorted by character
};

std::optional<CodePage> CodePage::fromNumber(int number) {
    if (number == 1250)
        return CodePage();
    if (number <= 0 || number > 65535)
        return std::nullopt;
    // Converter names for the usual spellings of Windows and DOS code pages.
    const QByteArray names[] = {"windows-" + QByteArray::number(number), "IBM" + QByteArray::number(number),
                                "cp" + QByteArray::number(number)};
    // The first name a converter accepts settles the answer: a page refused below is not tried
    // again under the remaining names.
    for (const QByteArray &name : names) {
        QStringDecoder decoder(name.constData());
        if (!decoder.isValid())
            continue;
        auto map = std::make_shared<Map>();
        map->number = number;
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b) {
            all[b] = char(b);
            // A fresh decoder for each byte keeps an unfinished sequence from one byte out of the
            // next one's result.
            QStringDecoder one(name.constData());
            const QString c = one.decode(QByteArray(1, char(b)));
            // An undefined byte keeps its own value; a byte that starts a longer sequence makes
            // the code page a multi-byte one, which no Paradox text here uses.
            if (one.hasError() || c.size() != 1 || c[0] == QChar::ReplacementCharacter)
                map->chars[std::size_t(b)] = char16_t(b);
            else
                map->chars[std::size_t(b)] = c[0].unicode();
        }
        QStringDecoder whole(name.constData());
        // Decoded in one run, the 256 bytes must give 256 UTF-16 units; a page that joins
        // neighbouring bytes into one character changes the count and is refused.
        if (QString(whole.decode(all)).size() != 256)
            return std::nullopt;
        // Several bytes for one character: lower_bound finds the lowest of them.
        for (int b = 0; b < 256; ++b)
            map->bytes.emplace_back(map->chars[std::size_t(b)], static_cast<unsigned char>(b));
        // Pairs were added by ascending byte and the sort is stable, so two bytes sharing a
        // character keep that order.
        std::stable_sort(map->bytes.begin(), map->bytes.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        CodePage page;
        page.m_map = std::move(map);
        return page;
    }
    return std::nullopt;
}

int CodePage::number() const {
    return m_map ? m_map->number : 1250;
}

QString CodePage::name() const {
    const int n = number();
    return n >= 1250 && n <= 1258 ? QStringLiteral("Windows-%1").arg(n) : QString::number(n);
}

char16_t CodePage::toUnicode(unsigned char byte) const {
    return m_map ? m_map->chars[byte] : cp1250::toUnicode(byte);
}

int CodePage::fromUnicode(char16_t ch) const {
    if (!m_map)
        return cp1250::fromUnicode(ch);
    const auto &bytes = m_map->bytes;
    const auto it = std::lower_bound(bytes.begin(), bytes.end(), ch,
                                     [](const auto &entry, char16_t c) { return entry.first < c; });
    // lower_bound may stop at a larger character, so only an exact match counts; byte 0 is a valid
    // result, hence -1 for a miss.
    return it != bytes.end() && it->first == ch ? it->second : -1;
}

QString CodePage::decode(QByteArrayView bytes) const {
    QString s(bytes.size(), Qt::Uninitialized);
    QChar *out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
    return s;
}

QString CodePage::decodeZ(QByteArrayView bytes) const {
    qsizetype n = 0;
    while (n < bytes.size() && bytes[n] != '\0')
        ++n;
    return decode(bytes.first(n));
}

// On failure `out` already has the full length of the text, but only the bytes before the bad
// position are written, so its content is not usable.
bool CodePage::tryEncode(QStringView text, QByteArray &out, qsizetype *badPos) const {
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

QByteArray CodePage::encodeLossy(QStringView text) const {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = fromUnicode(text[i].unicode());
        out[i] = b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

// `at` must be an index inside `text`. A character outside the 16-bit range takes two units, and
// both go into the message.
QString CodePage::unwritable(QStringView text, qsizetype at) const {
    return QStringLiteral("znak '%1' nelze zapsat v kódové stránce %2.")
        .arg(text.mid(at, text[at].isHighSurrogate() ? 2 : 1), name());
}

QByteArray CodePage::encode(QStringView text) const {
    QByteArray out;
    qsizetype bad = 0;
    if (!tryEncode(text, out, &bad)) {
        QString message = unwritable(text, bad);
        message[0] = message[0].toUpper();
        throw EConvertError(message);
    }
    return out;
}
