// Sort keys of the Czech order: the same key for a text however often it is asked for, whether
// it was kept from an earlier call or not, in long runs of distinct texts as well.

#include "platform/paradox/Collation.h"

#include "tests/support/QtPrinters.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

namespace {

QByteArray Key(const QString &text, bool caseInsensitive) {
    QByteArray out("x"); // appended to what the buffer holds
    px::collation::appendSortKey(out, text, caseInsensitive);
    return out;
}

TEST(CollationTest, ATextHasOneKeyAmongManyDistinctTexts) {
    for (const bool caseInsensitive : {false, true}) {
        const QString texts[] = {QStringLiteral("Chalupa"), QStringLiteral("hrad"),
                                 QString(QStringLiteral("Ž").repeated(40))};
        QByteArray first[3];
        for (int i = 0; i < 3; ++i)
            first[i] = Key(texts[i], caseInsensitive);
        // Enough distinct names to fill what is remembered of the texts seen, several times.
        for (int round = 0; round < 3; ++round) {
            for (int n = 0; n < 70000; ++n)
                Key(QStringLiteral("Firma %1, s.r.o.").arg(round * 70000 + n), caseInsensitive);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Key(texts[i], caseInsensitive), first[i]) << texts[i].toStdString() << " " << round;
        }
        EXPECT_TRUE(first[0].startsWith('x') && first[0].endsWith('\0'));
        EXPECT_LT(first[1], first[0]); // ch after h
    }
}

} // namespace
