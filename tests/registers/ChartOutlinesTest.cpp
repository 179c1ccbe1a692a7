// The accounts of the chart outlines for 2001 and 2002.

#include "DmLFixture.h"

#include "registers/ChartOutlines.h"
#include "system/CreateTables.h"
#include "system/FolderLayout.h"
#include "system/RightsCatalogue.h"
#include "system/Users.h"

#include <QtCore/QDir>

namespace {
class ChartOutlinesTest : public DmLTest {
protected:
    // The template chart of a double-entry unit with two new accounts of the 2002 outline and
    // an old one; the unit's chart holds one of the new ones under its own name. The user holds
    // the one right on the chart.
    void SetUp() override {
        DmLTest::SetUp();
        if (HasFatalFailure())
            return;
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
            t.FieldByName(QStringLiteral("Nazev"))
                ->SetAsString(QStringLiteral("Účet ") + QLatin1String(ucet));
            t.FieldByName(QStringLiteral("TypUctu"))->SetAsString(QStringLiteral("A"));
            t.Post();
        }
        t.Close();
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "Nazev"},
             {{"549", "Vlastní"}});
        Pravo(RightInsert);
    }
    static void Pravo(qint32 udelene) {
        for (qint32 pravo : {RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaUctovyRozvrh, pravo == udelene, pravo);
    }
};
} // namespace

TEST_F(ChartOutlinesTest, NewAccountsOfThe2002OutlineAreAddedOnce) {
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
    EXPECT_EQ(l->taRozvrh->FieldByName(QStringLiteral("Nazev"))->AsString(), "Vlastní")
        << "the unit's own row stays";

    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet"}, {{"454"}});
    EXPECT_TRUE(MaRozvrhUctyOsnovy2001());
}

// The accounts go into the chart as the user's new records: without the right to enter them none
// is added, the guard naming the right; with it they are. Nothing to add asks no right.
TEST_F(ChartOutlinesTest, TheAccountsNeedTheRightToEnterTheChartsRecords) {
    Pravo(RightRead);
    m_boxes.push(IDOK);
    EXPECT_THROW(DoplnNoveUctyOsnovy2002(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Nemáte přístupové oprávnění\n'zápis nových' pro Účtový rozvrh."));
    l->taRozvrh->Refresh();
    EXPECT_FALSE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("043")));
    Pravo(RightInsert);
    EXPECT_TRUE(DoplnNoveUctyOsnovy2002());
    Pravo(RightRead);
    EXPECT_FALSE(DoplnNoveUctyOsnovy2002());
}
