#include "system/RecordSignature.h"

#include "SystemAppFixture.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace {

const QDateTime kStamp(QDate(2002, 3, 5), QTime(9, 5, 3, 0), Qt::UTC);

TEST(RecordSignature, TextForms) {
    const struct {
        QVariant value;
        const char *text;
    } cases[] = {
        {42, "42"},
        {qint64(-7000000000), "-7000000000"},
        {1.5, "1.50"},
        {2.675, "2.68"},
        {-0.004, "0.00"},
        {kStamp, "020305090503"},
        {QDate(1999, 12, 31), "991231000000"},
        {QStringLiteral("Správce"), "Správce"},
        {true, "11"},
        {QVariant(QMetaType(QMetaType::Int)), "1"}, // Null
        {QVariant(), "0"},                          // empty
    };
    for (const auto &c : cases)
        EXPECT_EQ(SignText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(RecordSignature, EachValueIsSealedWithItsKindAndLength) {
    EXPECT_EQ(SealText({1, QStringLiteral("Správce"), kStamp, 2.5, QVariant()}),
              QStringLiteral("I1:1S7:SprávceD12:020305090503F4:2.50N1:0"));
    // No character moves to a neighbour unseen, and a number is not its digits as a text.
    const struct {
        QVariantList a, b;
    } differ[] = {
        {{11, 2}, {1, 12}},
        {{QStringLiteral("Správce"), 1234560}, {QStringLiteral("Správce123456"), 0}},
        {{1, 1, 110, 666, 0}, {1, 11, 10, 666, 0}},
        {{12}, {QStringLiteral("12")}},
        {{QStringLiteral("a"), QStringLiteral("")}, {QStringLiteral(""), QStringLiteral("a")}},
    };
    for (const auto &d : differ) {
        EXPECT_NE(SealText(d.a), SealText(d.b));
        EXPECT_NE(RecordSignature(d.a, 12345), RecordSignature(d.b, 12345));
        EXPECT_EQ(JoinedTextSignature(d.a, 12345), JoinedTextSignature(d.b, 12345)) << "the former rule";
    }
}

TEST(RecordSignature, KeyedHashOfTheSealedText) {
    const QVariantList row{1, QStringLiteral("Správce"), kStamp};
    // Fixed vectors, computed independently (HMAC-SHA256 under the seed's four big-endian
    // bytes, the first four bytes of the digest): seals already stored stay valid, and so do
    // the rows that the former rule sealed over the joined texts, until they are re-sealed.
    EXPECT_EQ(JoinedTextSignature(row, 12345), 125301306);
    EXPECT_EQ(JoinedTextSignature(QVariantList{}, -7), 1487475193);
    EXPECT_EQ(RecordSignature(row, 12345), -2012902833);
    EXPECT_EQ(RecordSignature(QVariantList{}, -7), 1487475193);

    EXPECT_EQ(RecordSignature(row, 12345), RecordSignature(row, 12345));
    EXPECT_NE(RecordSignature(row, 12345), RecordSignature(row, 12346));
    EXPECT_NE(RecordSignature(row, 12345),
              RecordSignature(QVariantList{1, QStringLiteral("Spravce"), kStamp}, 12345));
    // Date-times enter only to the second.
    EXPECT_EQ(RecordSignature(row, 12345),
              RecordSignature(QVariantList{1, QStringLiteral("Správce"), kStamp.addMSecs(999)}, 12345));
    EXPECT_NE(RecordSignature(row, 12345),
              RecordSignature(QVariantList{1, QStringLiteral("Správce"), kStamp.addSecs(1)}, 12345));
    EXPECT_EQ(RecordSignature(QStringLiteral("x"), 3), RecordSignature(QVariantList{QStringLiteral("x")}, 3));
}

using RecordSignatureSeed = SystemAppTest;

TEST_F(RecordSignatureSeed, UsesTheInstallationsSeed) {
    const QVariantList row{7, QStringLiteral("Jan")};
    EXPECT_EQ(RecordSignature(row), RecordSignature(row, Param().DataSecondOfDay()));
}

} // namespace
