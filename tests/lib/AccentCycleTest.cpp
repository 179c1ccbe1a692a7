#include "lib/AccentCycle.h"
#include "platform/core/Cp1250.h"

#include <QtCore/QString>
#include <gtest/gtest.h>

TEST(AccentCycle, EachLetterStepsThroughItsFormsAndBackToThePlainLetter) {
    const QString cycles[] = {"AÁÂÄĂĄ", "CČÇĆ", "DĎĐ", "EÉĚËĘ", "IÍÎ",   "LĽŁĹ", "NŇŃ",
                              "OÓÔÖŐ",  "RŘŔ",  "SŠŞ", "TŤŢ",   "UÚŮÜŰ", "YÝ",   "ZŽŹŻ",
                              "aáâäăą", "cčçć", "dďđ", "eéěëę", "iíî",   "lľłĺ", "nňń",
                              "oóôöő",  "rřŕ",  "sšş", "tťţ",   "uúůüű", "yý",   "zžźż"};
    for (const QString &cycle : cycles) {
        SCOPED_TRACE(cycle.toStdString());
        QChar c = cycle.front();
        for (qsizetype i = 1; i <= cycle.size(); ++i) {
            // Every form can be stored in the tables' code page.
            EXPECT_GE(cp1250::fromUnicode(c.unicode()), 0);
            c = NextAccentChar(c);
            EXPECT_EQ(c, cycle[i % cycle.size()]) << "step " << i;
        }
    }
}

TEST(AccentCycle, FourPressesFromZAndCharactersOutsideEveryCycle) {
    QString typed;
    for (QChar c = u'z'; typed.size() < 4;)
        typed += (c = NextAccentChar(c));
    EXPECT_EQ(typed, QStringLiteral("žźżz"));
    // The last L form leads back to the plain L, not into a loop among the accented ones.
    EXPECT_EQ(NextAccentChar(u'Ĺ'), u'L');
    EXPECT_EQ(NextAccentChar(u'ĺ'), u'l');

    for (QChar c : QStringView(u"bBqQ5 ;ßñ€"))
        EXPECT_EQ(NextAccentChar(c), c) << int(c.unicode());
}
