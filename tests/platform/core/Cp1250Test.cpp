/*
 * Checks the code page 1250 conversions byte by byte over the full range, then on Czech text,
 * characters the page lacks and NUL-terminated data. The five bytes the page leaves undefined are
 * skipped in the comparison with ICU and pinned by a test of their own.
 */
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QStringDecoder>
#include <gtest/gtest.h>

TEST(Cp1250, EveryByteRoundTrips) {
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QString text = cp1250::decode(all);
    ASSERT_EQ(text.size(), 256);
    // Equality over all 256 values also proves that no two bytes decode to the same character.
    EXPECT_EQ(cp1250::encode(text), all);
}

TEST(Cp1250, DefinedBytesAgreeWithIcu) {
    // ICU's table is an independent source for every byte the code page defines.
    QStringDecoder icu("windows-1250");
    ASSERT_TRUE(icu.isValid());
    const QList<int> undefined = {0x81, 0x83, 0x88, 0x90, 0x98};
    for (int b = 0; b < 256; ++b) {
        if (undefined.contains(b))
            continue;
        const QByteArray one(1, char(b));
        const QString expected = icu.decode(one);
        EXPECT_EQ(cp1250::decode(one), expected) << "byte " << b;
    }
}

TEST(Cp1250, UndefinedBytesAreKeptAsControlCharacters) {
    for (int b : {0x81, 0x83, 0x88, 0x90, 0x98}) {
        EXPECT_EQ(cp1250::toUnicode(uchar(b)), char16_t(b));
        EXPECT_EQ(cp1250::fromUnicode(char16_t(b)), b);
    }
}

TEST(Cp1250, CzechTextAndUnmappableCharacters) {
    const QString czech = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy – „Č“ €");
    const QByteArray bytes = cp1250::encode(czech);
    // Holds because each accented letter is one precomposed character; a separate combining mark
    // would add to the size.
    EXPECT_EQ(bytes.size(), czech.size());
    EXPECT_EQ(cp1250::decode(bytes), czech);
    EXPECT_EQ(uchar(bytes[1]), 0xF8); // ř

    QByteArray out;
    qsizetype bad = -1;
    EXPECT_FALSE(cp1250::tryEncode(QStringLiteral("ab\u0416c"), out, &bad)); // Cyrillic Zhe
    // The zero-based index of the Zhe, after a and b.
    EXPECT_EQ(bad, 2);
    EXPECT_THROW(cp1250::encode(QStringLiteral("\u4E2D")), EConvertError);
    EXPECT_EQ(cp1250::encodeLossy(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
}

TEST(Cp1250, DecodeZStopsAtNul) {
    // The explicit length 7 keeps the NUL and "def" in the array, so there is something to cut
    // off.
    EXPECT_EQ(cp1250::decodeZ(QByteArray("abc\0def", 7)), QStringLiteral("abc"));
    EXPECT_EQ(cp1250::decodeZ(QByteArray(4, '\0')), QString());
}
