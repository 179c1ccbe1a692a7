// The accounts of the chart outlines for 2001 and 2002.

#include "DmLFixture.h"

#include "registers/ChartOutlines.h"
#include "system/CreateTables.h"
#include "system/FolderLayout.h"

#include <QtCore/QDir>

namespace {
class ChartOutlinesTest : public DmLTest {};
} // namespace

TEST_F(ChartOutlinesTest, NewAccountsOfThe2002OutlineAreAddedOnce) {
    const QString vzor = GetNovaTypDir(QStringLiteral("P")) + QStringLiteral("/LDATA/S");
    QDir().mkpath(vzor);
    CreateLSTables(vzor);
    TTable t;
    t.SetDatabaseName(vzor);
    t.SetTableName(QStringLiteral("LROZVRH.DB"));
    t.Open();
    for (const char *ucet : {"043", "311", "549"}) {
        t.Append();
        t.FieldByName(QStringLiteral("Ucet"))->SetAsString(QLatin1String(ucet));
        t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Účet ") + QLatin1String(ucet));
        t.FieldByName(QStringLiteral("TypUctu"))->SetAsString(QStringLiteral("A"));
        t.Post();
    }
    t.Close();
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "Nazev"}, {{"549", "Vlastní"}});

    EXPECT_TRUE(JeNovyUcetOsnovy2002(QStringLiteral("667")));
    EXPECT_FALSE(JeNovyUcetOsnovy2002(QStringLiteral("6670")));
    EXPECT_FALSE(MaRozvrhUctyOsnovy2001());
    EXPECT_TRUE(DoplnNoveUctyOsnovy2002());
    EXPECT_FALSE(DoplnNoveUctyOsnovy2002()) << "nothing more the second time";
    l->taRozvrh->Refresh();
    EXPECT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("043")));
    EXPECT_EQ(l->taRozvrh->FieldByName(QStringLiteral("Nazev"))->AsString(), "Účet 043");
    EXPECT_FALSE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311")));
    ASSERT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("549")));
    EXPECT_EQ(l->taRozvrh->FieldByName(QStringLiteral("Nazev"))->AsString(), "Vlastní") << "the unit's own row stays";

    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet"}, {{"454"}});
    EXPECT_TRUE(MaRozvrhUctyOsnovy2001());
}
