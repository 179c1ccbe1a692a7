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

TEST(RecordSignature, KeyedHashOfTheJoinedTexts) {
    const QVariantList row{1, QStringLiteral("Správce"), kStamp};
    // A fixed vector, computed independently (HMAC-SHA256 under the seed's four big-endian
    // bytes, the first four bytes of the digest): signatures already stored stay valid.
    EXPECT_EQ(RecordSignature(row, 12345), 125301306);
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
