// A household made the way the new-unit wizard makes it, from the installation's images: it
// has its currency, its series, groups and kinds on the first day, a new series is entered
// and saved, and the public VAT rates answer for a date.

#include "DmLFixture.h"

#include "platform/db/TField.h"
#include "system/CreateTables.h"
#include "system/DictionaryRows.h"
#include "system/Firmy.h"
#include "system/GlobalLookups.h"
#include "system/ImageRows.h"

#include <QtCore/QDate>

namespace {

class NewHouseholdTest : public DmLTest {
protected:
    // The kind of the unit made, and whether the wizard's end gives its settings their defaults.
    virtual QString Typ() const { return QStringLiteral("H"); }
    virtual bool VychoziNastaveni() const { return true; }

    void SetUp() override {
        typ = Typ();
        DmLTest::SetUp();
        if (HasFailure())
            return;
        g->ZavriDataFirmy();
        // The dictionaries a first start copies from the images.
        FillDictionaryRows(Param().GetGDataLDir());
        struct Bar : ImageProgressBar {
            void AddMax(int) override {}
            void Step() override {}
        } bar;
        BuildDatabaseImages(Root(QString()), bar);
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        QString msg;
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightZalozit);
        firmaId = firmy.NovaFirmaZeSablony(QStringLiteral("Rodina"), QStringLiteral("Rodina"), false, {}, msg,
                                           false, false, TDateTime::encodeDate(2025, 1, 1), typ,
                                           QStringLiteral("rodina"));
        ASSERT_GT(firmaId, 0) << msg.toStdString();
        const auto firma = firmy.CreateFirma(firmaId);
        ASSERT_TRUE(g->OtevriDataFirmy(firma->GetLocalDataDir(), firma->GetDataDir(), false, msg))
            << msg.toStdString();
        l->NastavPotvrzovani(false, false);
        l->taDoklRady->SetConfirmUsrPost(false);
        l->FirmaChanged();
        // What the wizard's end does for an empty unit.
        if (VychoziNastaveni()) {
            ASSERT_TRUE(l->InicializujNastaveni());
        }
    }
    static QStringList Rows(TTable *table, std::initializer_list<const char *> fields) {
        QStringList rows;
        if (!table->Active())
            table->Open();
        for (table->First(); !table->Eof(); table->Next()) {
            QStringList values;
            for (const char *name : fields)
                values << table->FieldByName(QLatin1String(name))->AsString();
            rows << values.join(u'|');
        }
        return rows;
    }
};

TEST_F(NewHouseholdTest, HasItsCurrencySeriesGroupsAndKinds) {
    EXPECT_EQ(Rows(l->taMeny, {"Mena", "Nazev"}), QStringList{QStringLiteral("Kč|Koruna česká")});
    EXPECT_EQ(Rows(l->taDoklRady, {"Rada", "Nazev", "Agenda", "CaNazevAgendy", "PristiCislo", "Mena"}),
              (QStringList{QStringLiteral("BU|Bankovní účet|B|Bankovní výpisy|0001|Kč"),
                           QStringLiteral("HOT|Hotovost|P|Hotovost|0001|Kč"),
                           QStringLiteral("PLAN|Plánované platby|PZ|Plánované platby|0001|Kč"),
                           QStringLiteral("PRIK|Příkazy k úhradě|PP|Příkazy k úhradě|0001|Kč")}));
    const QStringList skupiny = Rows(l->taSloupce, {"Sloupec", "Typ"});
    EXPECT_EQ(skupiny.size(), 13);
    EXPECT_EQ(skupiny.filter(QStringLiteral("|P")).size(), 4) << "incomes";
    EXPECT_TRUE(skupiny.contains(QStringLiteral("PS|X")))
        << "the opening balances: neither income nor expense";
    const QStringList druhy = Rows(l->taDruhy, {"Druh", "Sloupec", "SmerPlatby", "CaNazevSloupce"});
    EXPECT_EQ(druhy.size(), 15);
    // The year-end's opening kind is the unit's.
    EXPECT_TRUE(druhy.contains(QStringLiteral("PS|PS|P|Počáteční stavy")));
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("DruhPS"))->AsString(), QStringLiteral("PS"));
    for (const char *druh : {"MZDA|P1|P|Mzdy a platy", "DUCH|P2|P|Důchody", "POTR|V1|V|Potraviny",
                             "ENERG|V2|V|Bydlení a energie", "UVER|V7|V|Spoření a úvěry"})
        EXPECT_TRUE(druhy.contains(QString::fromUtf8(druh))) << druh;
    // Every kind passes its register's checks: its group exists and fits its direction.
    for (l->taDruhy->First(); !l->taDruhy->Eof(); l->taDruhy->Next()) {
        l->ProvedKontrolyDruhu(nullptr);
        EXPECT_TRUE(SystemApp().DataModules().Errors.empty())
            << l->taDruhy->FieldByName(QStringLiteral("Druh"))->AsString().toStdString();
    }
}

// Column titles and the names in messages are the dictionary's labels for the unit's kind,
// for every table of the unit once it is open: those opened with the unit, those their users
// open later, and those whose fields are made anew at every opening.
TEST_F(NewHouseholdTest, EveryFieldOfTheUnitsTablesCarriesItsLabelOnceOpen) {
    const auto label = [](TTable *table, const char *field) {
        return table->FieldByName(QLatin1String(field))->DisplayLabel();
    };
    EXPECT_EQ(label(l->taDoklRady, "PristiCislo"), QStringLiteral("Příští číslo"));
    EXPECT_EQ(label(l->taDoklRady, "Rada"), QStringLiteral("Řada"));
    EXPECT_EQ(label(l->taDruhy, "Sloupec"), QStringLiteral("Skupina")) << "a household's word";
    EXPECT_EQ(label(l->taMeny, "Mnozstvi"), QStringLiteral("Množství"));
    l->taMeny->Close();
    l->taMeny->Open();
    EXPECT_EQ(label(l->taMeny, "Mnozstvi"), QStringLiteral("Množství")) << "after reopening";
    ASSERT_FALSE(l->taAlgoritmy->Active());
    l->taAlgoritmy->Open();
    EXPECT_EQ(label(l->taAlgoritmy, "VykazId"), QStringLiteral("Výkaz")) << "opened by its user";
}

TEST_F(NewHouseholdTest, ANewSeriesOpensWithTheHomeCurrencyAndSaves) {
    // Also when the register of currencies lacks it: the home currency is always valid.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            ASSERT_TRUE(l->taMeny->Locate(QStringLiteral("Mena"), QStringLiteral("Kč")));
            m_boxes.push(IDNO); // keep the record? No: delete it
            l->taMeny->Delete();
            ASSERT_TRUE(l->taMeny->IsEmpty());
        }
        l->taDoklRady->Append();
        EXPECT_TRUE(m_lists.shown.empty()) << "no check before anything is typed";
        EXPECT_EQ(Rada("Mena")->AsString(), QStringLiteral("Kč"));
        Rada("Rada")->SetAsString(pass == 0 ? QStringLiteral("SP") : QStringLiteral("SP2"));
        Rada("Nazev")->SetAsString(QStringLiteral("Spořicí účet"));
        Rada("Agenda")->SetAsString(QStringLiteral("B"));
        l->taDoklRady->Post();
        EXPECT_EQ(l->taDoklRady->State(), dsBrowse);
        EXPECT_TRUE(m_lists.shown.empty());
        EXPECT_EQ(l->taDoklRady->RecordCount(), 5 + pass);
    }
    // A currency that is neither in the register nor the home one is still refused.
    l->taDoklRady->Append();
    EXPECT_THROW(Rada("Mena")->SetAsString(QStringLiteral("USD")), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_TRUE(m_lists.shown[0].lines.value(0).contains(QStringLiteral("Měna USD není v seznamu měn.")));
    l->taDoklRady->Cancel();
}

// A double-entry unit made from the program's image whose settings nobody wrote yet (a unit
// that took only lists of another one): "Kč" is its home currency, and a series in it saves.
class NewDoubleEntryUnitTest : public NewHouseholdTest {
protected:
    QString Typ() const override { return QStringLiteral("P"); }
    bool VychoziNastaveni() const override { return false; }
};

TEST_F(NewDoubleEntryUnitTest, ItsImageNamesTheHomeCurrencyAndASeriesInItSaves) {
    EXPECT_EQ(Rows(l->taFirma, {"Mena", "TypMeny"}), QStringList{QStringLiteral("Kč|K")});
    l->taDoklRady->Append();
    Rada("Rada")->SetAsString(QStringLiteral("BU"));
    Rada("Nazev")->SetAsString(QStringLiteral("Běžný účet"));
    Rada("Agenda")->SetAsString(QStringLiteral("B"));
    Rada("Mena")->SetAsString(QStringLiteral("Kč"));
    l->taDoklRady->Post();
    EXPECT_EQ(l->taDoklRady->State(), dsBrowse);
    EXPECT_TRUE(m_lists.shown.empty()) << m_lists.shown.front().lines.join(u'|').toStdString();
    EXPECT_EQ(Rows(l->taDoklRady, {"Rada", "Mena"}), QStringList{QStringLiteral("BU|Kč")});
}

TEST_F(NewHouseholdTest, ThePublicVatRatesAnswerForADate) {
    FillDphRows(Param().GetGDataSDir());
    g->taDph->Close();
    g->taDph->Open();
    const struct {
        QDate date;
        double zakladni, snizena;
        const char *ozn;
    } cases[] = {
        {QDate(1993, 1, 1), 23, 5, "23 %"},   {QDate(2004, 4, 30), 22, 5, "22 %"},
        {QDate(2004, 5, 1), 19, 5, "19 %"},   {QDate(2008, 1, 1), 19, 9, "19 %"},
        {QDate(2011, 6, 30), 20, 10, "20 %"}, {QDate(2012, 1, 1), 20, 14, "20 %"},
        {QDate(2013, 1, 1), 21, 15, "21 %"},  {QDate(2023, 12, 31), 21, 15, "21 %"},
        {QDate(2024, 1, 1), 21, 12, "21 %"},
    };
    for (const auto &c : cases) {
        double z = 0, s = 0;
        QString oznZ, oznS, ozn0;
        ASSERT_TRUE(GetSazbyDPH(TDateTime::fromDate(c.date), z, s, oznZ, oznS, ozn0))
            << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(z, c.zakladni) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(s, c.snizena) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(oznZ, QString::fromUtf8(c.ozn));
        EXPECT_EQ(ozn0, QStringLiteral("0 %"));
    }
    double z = 0, s = 0;
    QString oznZ, oznS, ozn0;
    EXPECT_FALSE(GetSazbyDPH(TDateTime::fromDate(QDate(1992, 12, 31)), z, s, oznZ, oznS, ozn0))
        << "no VAT before 1993";
}

} // namespace
