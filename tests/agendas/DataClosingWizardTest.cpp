// The data-closing wizard over a registered unit: the proposals and checks of its input page,
// the checklist of each kind of unit, the closing of a household end to end, a failure in the
// middle of the year-end, another program holding a table of the unit, a unit whose folder went
// or lacks a table, a copy bound for a folder holding data, and a closing killed at each step.

#include "DataClosingFixture.h"

#include "agendas/RocniUzaverka.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "platform/db/SharedTable.h"
#include "reportdata/OpenItemLedger.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultyFileSystem.h"

#include <QtCore/QDate>

namespace {

TEST(DataClosingDefaults, TheClosingDateAndTheDesignationFollowTheOpenedYear) {
    const QDate dnes(2026, 5, 20);
    EXPECT_EQ(TfmLUzavPruv::VychoziDatumDo(TDateTime(0), dnes), QDate(2025, 12, 31)) << "no opening date";
    EXPECT_EQ(TfmLUzavPruv::VychoziDatumDo(TDateTime::encodeDate(2004, 1, 1), dnes), QDate(2004, 12, 31));
    EXPECT_EQ(TfmLUzavPruv::VychoziDatumDo(TDateTime::encodeDate(2004, 7, 15), dnes), QDate(2004, 12, 31));
    const struct {
        const char *oznaceni;
        int rok;
        const char *navrh;
    } cases[] = {{"Novák 2004", 2004, "Novák 2005"},
                 {"Novák", 2004, "Novák 2005"},
                 {"Novák 2003", 2004, "Novák 2003 2005"},
                 {"Novák2004", 2004, "Novák2005"},
                 {"", 2004, " 2005"}};
    for (const auto &c : cases)
        EXPECT_EQ(TfmLUzavPruv::VychoziNazev(QString::fromUtf8(c.oznaceni), c.rok),
                  QString::fromUtf8(c.navrh))
            << c.oznaceni;
}

TEST_F(DataClosingTest, TheInputPageProposesItsValuesAndRefusesBadInput) {
    Otevri(QStringLiteral("H"));
    TfmLUzavPruv *w = NaZadani();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Text(w, "feDatumDo"), QStringLiteral("31.12.2024"));
    EXPECT_EQ(Text(w, "feNazevFirmy"), QStringLiteral("Novák 2025"));
    EXPECT_EQ(Text(w, "feNazevSlozky"), EscapeFileNameChars(QStringLiteral("Novák 2025")));
    EXPECT_FALSE(Child<QLineEdit>(w, "feDoklRadaForIntDoklPS")->isVisibleTo(w))
        << "a household has no series";
    EXPECT_TRUE(w->bibDalsi()->isEnabled());

    // The folder follows the designation until it is another one.
    Type(w, "feNazevFirmy", QStringLiteral("Rodina"));
    EXPECT_EQ(Text(w, "feNazevSlozky"), QStringLiteral("Rodina"));
    EXPECT_TRUE(Child<QLineEdit>(w, "feNazevSlozky")->isReadOnly());
    Child<QCheckBox>(w, "ckNazevSlozky")->setChecked(true);
    EXPECT_FALSE(Child<QLineEdit>(w, "feNazevSlozky")->isReadOnly());
    Type(w, "feNazevSlozky", QStringLiteral("jinam"));
    Type(w, "feNazevFirmy", QStringLiteral("Rodina 2025"));
    EXPECT_EQ(Text(w, "feNazevSlozky"), QStringLiteral("jinam"));
    // Not a plain folder name, or the folder of the unit being closed (in any letter case).
    for (const char *spatna : {"..", ".", "a/b", "", "NOVAK"}) {
        Type(w, "feNazevSlozky", QString::fromLatin1(spatna));
        EXPECT_FALSE(w->bibDalsi()->isEnabled()) << spatna;
    }
    Child<QCheckBox>(w, "ckNazevSlozky")->setChecked(false);
    EXPECT_EQ(Text(w, "feNazevSlozky"), QStringLiteral("Rodina 2025"));
    EXPECT_TRUE(w->bibDalsi()->isEnabled());

    // A designation in use, an empty one; a partial date completed against today.
    Type(w, "feNazevFirmy", QStringLiteral("Novák 2024"));
    EXPECT_TRUE(Child<QLabel>(w, "laFirmaExist")->isVisibleTo(w));
    EXPECT_FALSE(w->bibDalsi()->isEnabled());
    Type(w, "feNazevFirmy", QString());
    EXPECT_FALSE(Child<QLabel>(w, "laFirmaExist")->isVisibleTo(w));
    EXPECT_FALSE(w->bibDalsi()->isEnabled());
    Type(w, "feNazevFirmy", QStringLiteral("Novák 2025"));
    Type(w, "feDatumDo", QStringLiteral("30.6"));
    EXPECT_EQ(Text(w, "feDatumDo"),
              QDate(QDate::currentDate().year(), 6, 30).toString(QStringLiteral("d.M.yyyy")));
    Type(w, "feDatumDo", QStringLiteral("31.2.2024"));
    EXPECT_FALSE(w->bibDalsi()->isEnabled()) << "no such date";
    Type(w, "feDatumDo", QStringLiteral("31.12.2024"));
    EXPECT_TRUE(w->bibDalsi()->isEnabled());
    // Back to the first page and on again: the proposals are made anew.
    w->bibZpet()->click();
    w->bibDalsi()->click();
    EXPECT_EQ(Text(w, "feNazevFirmy"), QStringLiteral("Novák 2025"));
}

TEST_F(DataClosingTest, TheMaintenanceFirstRunsOverTheCurrentUnitWhenTicked) {
    Otevri(QStringLiteral("H"));
    TfmLUzavPruv *w = CreateForm<TfmLUzavPruv>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Child<QCheckBox>(w, "fcbProvestUdrzbuPredUzaverkou")->isChecked());
    EXPECT_FALSE(w->bibZpet()->isVisible());
    w->bibDalsi()->click();
    EXPECT_EQ(m_udrzba->spusteno, QStringList{QStringLiteral("Novák 2024")});
    EXPECT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
}

TEST_F(DataClosingTest, DoubleEntryNeedsASeriesOfInternalDocumentsForTheOpeningBalances) {
    Otevri(QStringLiteral("P"));
    TfmLUzavPruv *w = NaZadani();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Child<QLineEdit>(w, "feDoklRadaForIntDoklPS")->isVisibleTo(w));
    EXPECT_EQ(Text(w, "feDoklRadaForIntDoklPS"), QStringLiteral("ps"));
    EXPECT_TRUE(Child<QLabel>(w, "laDoklRadaForPSNoExist")->isVisibleTo(w));
    EXPECT_FALSE(w->bibDalsi()->isEnabled());
    Type(w, "feDoklRadaForIntDoklPS", QStringLiteral("PK")); // a cash series
    EXPECT_FALSE(w->bibDalsi()->isEnabled());
    Type(w, "feDoklRadaForIntDoklPS", QStringLiteral("ID"));
    EXPECT_FALSE(Child<QLabel>(w, "laDoklRadaForPSNoExist")->isVisibleTo(w));
    EXPECT_TRUE(w->bibDalsi()->isEnabled());
}

// Without the office module the closing is refused once the checklist is filled: nothing made.
TEST_F(DataClosingTest, TheChecklistOfEachKindOfUnit) {
    const struct {
        const char *kind;
        QStringList steps;
    } cases[] = {
        {"H",
         {"Zavedení nové domácnosti, příprava dat", "Pokladna", "Bankovní výpisy", "Příkazy k úhradě",
          "Pohledávky a závazky", "Kniha jízd", "Spotřeby", "Údržba dat"}},
        {"J",
         {"Zavedení nové firmy, příprava dat", "Uzávěrkové operace", "Interní doklady", "Pokladna",
          "Bankovní výpisy", "Příkazy k úhradě", "Pohledávky a závazky", "Kniha jízd", "Údržba dat"}},
        {"P",
         {"Zavedení nové firmy, příprava dat", "Saldokonto", "Interní doklady", "Pokladna", "Bankovní výpisy",
          "Příkazy k úhradě", "Pohledávky a závazky", "Kniha jízd", "Údržba dat"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        if (firmaId > 0) {
            CloseFirma();
            TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).DbFirma()->DeleteId(firmaId);
        }
        Otevri(QString::fromLatin1(c.kind), false);
        TfmLUzavPruv *w = NaZadani();
        ASSERT_NE(w, nullptr);
        Type(w, "feDoklRadaForIntDoklPS", QStringLiteral("ID"));
        m_boxes.push(IDOK);
        w->bibDalsi()->click();
        EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Modul kancelář není k dispozici."));
        EXPECT_EQ(Polozky(w), c.steps);
        EXPECT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
        EXPECT_EQ(Registrovana(QStringLiteral("Novák 2025")), nullptr);
        EXPECT_EQ(CurrentFirma()->ID(), firmaId);
        w->CloseForm();
    }
}

// Records, while each step runs, whether the window could be closed.
class TSledovanyPruvodce : public TfmLUzavPruv {
public:
    QStringList kroky;
    bool zavritelne = false;
    QString porucha; // the step after which a fault is raised

protected:
    void ProvedKrok(const QString &polozka, const std::function<void()> &prace) override {
        kroky << polozka;
        zavritelne = zavritelne || CloseQuery() || CanCloseByEsc();
        TfmLUzavPruv::ProvedKrok(polozka, prace);
        if (polozka == porucha)
            throw Exception(QStringLiteral("Porucha kroku %1").arg(polozka));
    }
};

// The year-end as a rule over the open unit, no wizard: its listener sees each step begin and
// end in order, a failing step leaves module C's and the office's rows as they were, and the
// processed-period guard comes back.
TEST_F(DataClosingTest, TheYearEndRunsWithoutTheWizard) {
    Otevri(QStringLiteral("H"));
    DataDvouLet();
    struct TKroky : TKrokyUzaverky {
        QStringList udalosti;
        int porucha = -1;
        void ZacniKrok(int krok) override { udalosti << QStringLiteral("+%1").arg(krok); }
        void ProvedKrok(int krok, const std::function<void()> &prace) override {
            prace();
            if (krok == porucha)
                throw Exception(QStringLiteral("Porucha"));
        }
        void DokonciKrok(int krok) override { udalosti << QStringLiteral("-%1").arg(krok); }
    };
    TRocniUzaverkaVstup vstup;
    vstup.Datum = TDateTime::encodeDate(2024, 12, 31);
    vstup.Domacnost = true;
    TRocniUzaverka uzaverka(vstup);
    EXPECT_EQ(uzaverka.Kroky(), (QStringList{"Pokladna", "Bankovní výpisy", "Příkazy k úhradě",
                                             "Pohledávky a závazky", "Kniha jízd", "Spotřeby"}));
    const bool hlidani = g->PeriodCheck();
    const QMap<QString, QStringList> modulC = Radky(unit + "/CDATA/S");
    const QMap<QString, QStringList> kancelar = Radky(unit + "/KDATA/S");
    TKroky vadne;
    vadne.porucha = 1;
    const TProtokolUzaverky chyba = uzaverka.Proved(vadne);
    EXPECT_FALSE(chyba.Hotovo);
    EXPECT_FALSE(chyba.Nepripraveno);
    EXPECT_EQ(chyba.Chyba, QStringLiteral("Porucha"));
    EXPECT_EQ(vadne.udalosti, (QStringList{"+0", "-0", "+1"}));
    EXPECT_EQ(Radky(unit + "/CDATA/S"), modulC);
    EXPECT_EQ(Radky(unit + "/KDATA/S"), kancelar);
    EXPECT_EQ(g->PeriodCheck(), hlidani);

    TKroky kroky;
    const TProtokolUzaverky hotovo = uzaverka.Proved(kroky);
    EXPECT_TRUE(hotovo.Hotovo) << hotovo.Chyba.toStdString();
    EXPECT_EQ(kroky.udalosti,
              (QStringList{"+0", "-0", "+1", "-1", "+2", "-2", "+3", "-3", "+4", "-4", "+5", "-5"}));
    EXPECT_TRUE(Radky(unit + "/CDATA/S", "CPOKL.DB", {"Doklad", "KdyUcPripad", "Druh"})
                    .contains(QStringLiteral("PK0000|1.1.2025|PS")));
    EXPECT_TRUE(FormsHost().OpenForms().empty());
    EXPECT_EQ(m_boxes.texts(), QStringList());
}

TEST_F(DataClosingTest, AHouseholdIsClosedInANewUnitAndTheOldOneStaysAsItWas) {
    Otevri(QStringLiteral("H"));
    DataDvouLet();
    m_udrzba->modulC = true;
    const QMap<QString, QByteArray> stara = Tabulky(unit);
    auto *w = NaZadani<TSledovanyPruvodce>();
    ASSERT_NE(w, nullptr);
    w->bibDalsi()->click();
    EXPECT_EQ(m_boxes.texts(), QStringList());
    EXPECT_EQ(w->kroky, (QStringList{"Pokladna", "Bankovní výpisy", "Příkazy k úhradě",
                                     "Pohledávky a závazky", "Kniha jízd", "Spotřeby"}));
    EXPECT_FALSE(w->zavritelne) << "the window could be closed while the closing ran";
    for (const QString &polozka : Polozky(w))
        EXPECT_TRUE(polozka.endsWith(QStringLiteral(" ✓"))) << polozka.toStdString();
    EXPECT_TRUE(Child<QLabel>(w, "laDokonceno")->isVisibleTo(w));
    EXPECT_FALSE(Child<QPushButton>(w, "btPreviewUO")->isVisibleTo(w)) << "double entry only";
    EXPECT_TRUE(w->bibDalsi()->isEnabled());
    EXPECT_EQ(w->bibDalsi()->text(), QStringLiteral("&Dokončit"));
    EXPECT_TRUE(w->LzeZavrit());

    // The new unit: registered, current, opened on the day after the closing date.
    const auto nova = Registrovana(QStringLiteral("Novák 2025"));
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(nova->Nazev, QStringLiteral("Novák"));
    EXPECT_EQ(nova->TypOrganizace, QStringLiteral("H"));
    EXPECT_EQ(nova->DatumOtevUcetKnih.toDate(), QDate(2025, 1, 1));
    ASSERT_NE(CurrentFirma(), nullptr);
    EXPECT_EQ(CurrentFirma()->ID(), nova->ID());
    EXPECT_EQ(m_udrzba->spusteno, QStringList{QStringLiteral("Novák 2025")}) << "the last step";
    const QString data = nova->GetDataDir();
    EXPECT_NE(data, unit);
    EXPECT_EQ(Radky(data + "/CDATA/S", "CPOKL.DB", {"Doklad", "KdyUcPripad", "Druh", "Castka"}),
              (QStringList{"P0000|1.1.2025|PS|0", "PD0000|1.1.2025|PS|0", "PE0000|1.1.2025|PS|0",
                           "PK0000|1.1.2025|PS|100", "PK0002|1.1.2025|VYD|30"}));
    EXPECT_EQ(Radky(data + "/CDATA/S", "CBANKA.DB", {"Doklad", "KdyVystaveno"}),
              (QStringList{"BU0000|1.1.2025", "BU0002|2.1.2025"}));
    EXPECT_EQ(Radky(data + "/KDATA/S", "KAUTA.DB", {"Vozidlo", "PocStavKm"}), QStringList{"A1|10500"});
    EXPECT_EQ(Radky(data + "/KDATA/S", "KJIZDY.DB", {"Klic", "Datum"}), QStringList{"3|2.1.2025"});
    EXPECT_EQ(Radky(data + "/KDATA/S", "KSPOTREB.DB", {"Datum", "PocStav", "KonStav", "Poznamka"}),
              (QStringList{"1.1.2025|5432,1|5432,1|Počáteční stav k 31.12.2024", "15.1.2025||5600|"}));
    // After the closing's maintenance another run finds nothing to rebuild.
    const QMap<QString, QStringList> poUzaverce = Radky(data + "/CDATA/S");
    c->RunMaintenance(nullptr);
    EXPECT_EQ(Radky(data + "/CDATA/S"), poUzaverce);
    // Every file of the old unit as before.
    EXPECT_EQ(Rozdilne(Tabulky(unit), stara), QStringList());
    const auto puvodni = Registrovana(QStringLiteral("Novák 2024"));
    ASSERT_NE(puvodni, nullptr);
    EXPECT_EQ(puvodni->DatumOtevUcetKnih.toDate(), QDate(2024, 1, 1));

    // Done closes the wizard.
    w->bibDalsi()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fmLUzavPruv(), nullptr);
}

// A household as the new-unit wizard makes it closes its year with nothing set by hand: the
// new year opens with the balances of its cash and its bank account under its opening kind.
TEST_F(DataClosingTest, AHouseholdFromTheWizardClosesItsYearWithItsOwnOpeningKind) {
    OtevriDomacnostZPruvodce(QStringLiteral("Rodina 2024"));
    EXPECT_EQ(l->taFirma->FieldByName(QStringLiteral("DruhPS"))->AsString(), QStringLiteral("PS"));
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Druh", "Sloupec", "SmerPlatby", "Castka",
           "CastkaVlastni"},
          {{"HOT", "0001", "HOT0001", "10.03.2024", "MZDA", "P1", "P", "1000", "1000"},
           {"HOT", "0002", "HOT0002", "20.03.2024", "POTR", "V1", "V", "300", "300"},
           {"HOT", "0003", "HOT0003", "05.01.2025", "POTR", "V1", "V", "50", "50"}});
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"BU", "0001", "BU0001", "31.03.2024"}});
    RowsC(
        QStringLiteral("CBANKAP.DB"),
        {"DoklRada", "DoklCislo", "Klic", "Druh", "Sloupec", "SmerPlatby", "Castka", "CastkaVlastni", "Text"},
        {{"BU", "0001", "1", "MZDA", "P1", "P", "25000", "25000", "výplata"},
         {"BU", "0001", "2", "NAJEM", "V2", "V", "9000", "9000", "nájem"}});
    CloseFirma();
    ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
    m_udrzba->modulC = true;

    auto *w = NaZadani<TSledovanyPruvodce>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Text(w, "feNazevFirmy"), QStringLiteral("Rodina 2025"));
    w->bibDalsi()->click();
    EXPECT_EQ(m_boxes.texts(), QStringList());
    for (const QString &polozka : Polozky(w))
        EXPECT_TRUE(polozka.endsWith(QStringLiteral(" ✓"))) << polozka.toStdString();
    const auto nova = Registrovana(QStringLiteral("Rodina 2025"));
    ASSERT_NE(nova, nullptr);
    const QString data = nova->GetDataDir();
    EXPECT_EQ(
        Radky(data + "/CDATA/S", "CPOKL.DB", {"Doklad", "KdyUcPripad", "Druh", "Sloupec", "Text", "Castka"}),
        (QStringList{"HOT0000|1.1.2025|PS|PS|Počáteční stav|700", "HOT0003|5.1.2025|POTR|V1||50"}));
    EXPECT_EQ(
        Radky(data + "/CDATA/S", "CBANKAP.DB", {"DoklRada", "DoklCislo", "Druh", "SmerPlatby", "Castka"}),
        QStringList{"BU|0000|PS|P|16000"});
    EXPECT_EQ(Radky(data + "/LDATA/S", "LFIRMA.DB", {"DruhPS"}), QStringList{"PS"});
    w->bibDalsi()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DataClosingTest, AFailedStepLeavesTheCopyAsCopiedAndOffersToGoBack) {
    for (const bool zpet : {true, false}) {
        SCOPED_TRACE(zpet ? "back to the old unit" : "the copy kept");
        if (!CurrentFirma() || CurrentFirma()->ID() != firmaId) {
            if (firmaId > 0) {
                CloseFirma();
                ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
            } else {
                Otevri(QStringLiteral("H"));
                DataDvouLet();
            }
        }
        const QMap<QString, QByteArray> stara = Tabulky(unit);
        const QMap<QString, QStringList> radkyL = Radky(unit + "/LDATA/S");
        auto *w = NaZadani<TSledovanyPruvodce>();
        ASSERT_NE(w, nullptr);
        Type(w, "feNazevFirmy", zpet ? QStringLiteral("Kopie A") : QStringLiteral("Kopie B"));
        w->porucha = QStringLiteral("Bankovní výpisy");
        m_boxes.push(IDOK);                // the step's error
        m_boxes.push(zpet ? IDYES : IDNO); // back to the old unit?
        if (zpet)
            m_boxes.push(IDYES); // the copy's data off the disk too
        w->bibDalsi()->click();
        ASSERT_GE(m_boxes.texts().size(), 2);
        const QStringList boxes = m_boxes.texts();
        EXPECT_TRUE(boxes.contains(QStringLiteral("Porucha kroku Bankovní výpisy")));
        EXPECT_TRUE(boxes.contains(QStringLiteral("Vrátit se do Novák 2024 a neuzavřenou kopii smazat?")));
        EXPECT_FALSE(w->bibDalsi()->isEnabled());
        EXPECT_TRUE(w->LzeZavrit());
        EXPECT_FALSE(Child<QLabel>(w, "laDokonceno")->isVisibleTo(w));
        // The old unit: opened again, its key generators are only checked (their rows written
        // with the same values); every other file as it was.
        QStringList zmenene = Rozdilne(Tabulky(unit), stara);
        zmenene.removeOne(QStringLiteral("LDATA/S/LKLICE.DB"));
        EXPECT_EQ(zmenene, QStringList()) << "the old unit";
        EXPECT_EQ(Radky(unit + "/LDATA/S"), radkyL);
        const QString slozka = Root(zpet ? QStringLiteral("DATA/Kopie A") : QStringLiteral("DATA/Kopie B"));
        const auto kopie = Registrovana(zpet ? QStringLiteral("Kopie A") : QStringLiteral("Kopie B"));
        if (zpet) {
            EXPECT_EQ(kopie, nullptr);
            EXPECT_FALSE(QFileInfo::exists(slozka));
            ASSERT_NE(CurrentFirma(), nullptr);
            EXPECT_EQ(CurrentFirma()->ID(), firmaId);
        } else {
            ASSERT_NE(kopie, nullptr);
            EXPECT_TRUE(kopie->Poznamka.startsWith(
                QStringLiteral("Neuzavřená kopie: uzávěrka dat k 31.12.2024 nebyla provedena.")));
            ASSERT_NE(CurrentFirma(), nullptr);
            EXPECT_EQ(CurrentFirma()->ID(), kopie->ID());
            // Nothing of the year-end stayed: the copy's tables hold the old unit's rows.
            CloseFirma();
            for (const char *modul : {"/CDATA/S", "/KDATA/S"})
                EXPECT_EQ(Radky(slozka + QLatin1String(modul)), Radky(unit + QLatin1String(modul))) << modul;
        }
        w->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DataClosingTest, AnotherProgramInATableOfTheUnitRefusesTheClosing) {
    Otevri(QStringLiteral("H"));
    const QString tabulka = unit + QStringLiteral("/CDATA/S/CPOKL.DB");
    ChildProcess drzitel([&](const ChildProcess::Link &link) {
        TTable t;
        t.SetTableName(tabulka);
        t.Open();
        link.tell('o');
        link.await();
        return 0;
    });
    ASSERT_EQ(drzitel.await(), 'o');
    TfmLUzavPruv *w = NaZadani();
    ASSERT_NE(w, nullptr);
    m_boxes.push(IDOK); // the engine's words
    m_boxes.push(IDOK); // nothing made
    w->bibDalsi()->click();
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Nepodařilo se vytvořit novou firmu. Uzávěrka nebyla provedena."));
    EXPECT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
    EXPECT_EQ(Registrovana(QStringLiteral("Novák 2025")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("DATA/Novák 2025"))));
    ASSERT_NE(CurrentFirma(), nullptr);
    EXPECT_EQ(CurrentFirma()->ID(), firmaId);
    drzitel.tell('q');
    drzitel.wait();
}

// The closing copies the unit's folder by its path: once the folder went (renamed, replaced by
// another copy of it, or by a link to one) the closing is refused naming the folder, and no new
// unit is registered or made.
TEST_F(DataClosingTest, AUnitWhoseFolderWentIsRefusedNamingTheFolder) {
    Otevri(QStringLiteral("H"));
    const QString jinde = Root(QStringLiteral("Jinde"));
    const QString kopie = Root(QStringLiteral("Kopie"));
    ASSERT_GT(CopyDirTree(unit, kopie), 0);
    const struct {
        const char *what;
        std::function<void()> pryc, zpet;
    } pripady[] = {
        {"renamed", [&] { ASSERT_TRUE(QDir().rename(unit, jinde)); },
         [&] { ASSERT_TRUE(QDir().rename(jinde, unit)); }},
        {"replaced by a copy",
         [&] {
             ASSERT_TRUE(QDir().rename(unit, jinde));
             ASSERT_TRUE(QDir().rename(kopie, unit));
         },
         [&] {
             ASSERT_TRUE(QDir().rename(unit, kopie));
             ASSERT_TRUE(QDir().rename(jinde, unit));
         }},
        {"a link to a copy",
         [&] {
             ASSERT_TRUE(QDir().rename(unit, jinde));
             ASSERT_TRUE(QFile::link(kopie, unit));
         },
         [&] {
             ASSERT_TRUE(QFile::remove(unit));
             ASSERT_TRUE(QDir().rename(jinde, unit));
         }},
    };
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.what);
        TfmLUzavPruv *w = NaZadani();
        ASSERT_NE(w, nullptr);
        p.pryc();
        const qsizetype boxy = m_boxes.texts().size();
        m_boxes.push(IDOK);
        w->bibDalsi()->click();
        EXPECT_EQ(
            m_boxes.texts().mid(boxy),
            QStringList{QStringLiteral("Data účetní jednotky Novák 2024 nejsou dostupná: složka %1 "
                                       "neexistuje nebo není přístupná (mohla ji přejmenovat, přesunout "
                                       "nebo smazat jiná stanice, nebo se odpojil síťový disk).\n"
                                       "Nepodařilo se vytvořit novou firmu. Uzávěrka nebyla provedena.")
                            .arg(QDir::toNativeSeparators(unit))});
        EXPECT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
        EXPECT_EQ(Registrovana(QStringLiteral("Novák 2025")), nullptr);
        EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("DATA/Novák 2025"))));
        p.zpet();
        w->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The copy never lands where data lie. A registered unit's folder (its designation changed since,
// so the proposal is its folder) is refused naming that unit, before anything is asked or closed.
// A folder of no unit that holds data is asked for: "Storno" goes back unchanged, "Ne" back to
// type another folder, and only "Ano" has it overwritten; the closing never runs inside what it
// holds.
TEST_F(DataClosingTest, TheCopyNeverGoesIntoAnotherUnitsFolderNorOverDataUnasked) {
    Otevri(QStringLiteral("H"));
    DataDvouLet();
    const QString navrh = EscapeFileNameChars(QStringLiteral("Novák 2025"));
    const QString cizi = Root(QStringLiteral("DATA/") + navrh);
    ASSERT_GT(CopyDirTree(unit, cizi), 0);
    TBoFirma alfa(&SystemApp().DbFirma());
    alfa.Oznaceni = QStringLiteral("Alfa");
    alfa.Nazev = QStringLiteral("Alfa");
    alfa.Adresar = navrh;
    alfa.TypOrganizace = QStringLiteral("H");
    alfa.Stanice << Param().IdStanice();
    ASSERT_GT(alfa.Save(), 0);
    const QMap<QString, QByteArray> alfaData = Tabulky(cizi);
    const auto jednotekVeSlozce = [](const QString &adresar) {
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        firmy.SetDefaultFilter();
        firmy.Reload(true);
        int n = 0;
        for (int i = 0; i < firmy.Count(); ++i)
            n += firmy.GetFirma(i)->Adresar.compare(adresar, Qt::CaseInsensitive) == 0;
        return n;
    };

    TfmLUzavPruv *w = NaZadani();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Text(w, "feNazevSlozky"), navrh);
    m_boxes.push(IDOK);
    w->bibDalsi()->click();
    EXPECT_EQ(m_boxes.texts(),
              QStringList{QStringLiteral("Složku %1 používá účetní jednotka Alfa, její data nelze přepsat. "
                                         "Zvolte jinou složku.\nNepodařilo se vytvořit novou firmu. Uzávěrka "
                                         "nebyla provedena.")
                              .arg(QDir::toNativeSeparators(cizi))});
    EXPECT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
    EXPECT_EQ(Registrovana(QStringLiteral("Novák 2025")), nullptr);
    EXPECT_EQ(jednotekVeSlozce(navrh), 1);
    EXPECT_EQ(Rozdilne(Tabulky(cizi), alfaData), QStringList());
    ASSERT_NE(CurrentFirma(), nullptr);
    EXPECT_EQ(CurrentFirma()->ID(), firmaId);

    // A folder of no unit, with data in it (a copy never registered).
    const QString zbytek = Root(QStringLiteral("DATA/Zbytek"));
    ASSERT_GT(CopyDirTree(cizi, zbytek), 0);
    const QMap<QString, QByteArray> zbytekData = Tabulky(zbytek);
    Type(w, "feNazevFirmy", QStringLiteral("Zbytek"));
    const QString otazka = QStringLiteral("Složka %1 pro data již existuje.\nChcete složku přepsat?\n\n"
                                          "Ano, obsah složky bude přepsán novými daty\nNe, zadáte jinou "
                                          "složku\nStorno, návrat beze změny")
                               .arg(QDir::toNativeSeparators(zbytek));
    for (const int odpoved : {IDCANCEL, IDNO}) {
        SCOPED_TRACE(odpoved == IDNO ? "Ne" : "Storno");
        const qsizetype pred = m_boxes.texts().size();
        m_boxes.push(odpoved);
        w->bibDalsi()->click();
        EXPECT_EQ(m_boxes.texts().mid(pred), QStringList{otazka});
        EXPECT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
        EXPECT_EQ(Registrovana(QStringLiteral("Zbytek")), nullptr);
        EXPECT_EQ(Rozdilne(Tabulky(zbytek), zbytekData), QStringList());
        ASSERT_NE(CurrentFirma(), nullptr);
        EXPECT_EQ(CurrentFirma()->ID(), firmaId);
        EXPECT_EQ(Child<QCheckBox>(w, "ckNazevSlozky")->isChecked(), odpoved == IDNO)
            << "another folder is typed after Ne";
        EXPECT_EQ(Text(w, "feNazevSlozky"), QStringLiteral("Zbytek"));
    }
    const qsizetype pred = m_boxes.texts().size();
    m_boxes.push(IDYES);
    w->bibDalsi()->click();
    EXPECT_EQ(m_boxes.texts().mid(pred), QStringList{otazka});
    EXPECT_TRUE(Child<QLabel>(w, "laDokonceno")->isVisibleTo(w));
    const auto kopie = Registrovana(QStringLiteral("Zbytek"));
    ASSERT_NE(kopie, nullptr);
    EXPECT_EQ(kopie->GetDataDir(), zbytek);
    EXPECT_EQ(jednotekVeSlozce(navrh), 1);
    EXPECT_EQ(Rozdilne(Tabulky(cizi), alfaData), QStringList());
}

// A table that another station deleted from the unit: the closing is refused naming it, and
// nothing is made or registered.
TEST_F(DataClosingTest, AUnitMissingATableIsRefusedNamingIt) {
    Otevri(QStringLiteral("H"));
    TfmLUzavPruv *w = NaZadani();
    ASSERT_NE(w, nullptr);
    const QDir slozka(unit + QStringLiteral("/CDATA/S"));
    const QStringList soubory = slozka.entryList({QStringLiteral("CPREPRP.*")}, QDir::Files);
    ASSERT_FALSE(soubory.isEmpty());
    for (const QString &soubor : soubory)
        ASSERT_TRUE(QFile::remove(slozka.filePath(soubor)));
    m_boxes.push(IDOK);
    m_boxes.push(IDOK); // the unit cannot be opened again without it
    m_boxes.push(IDOK);
    w->bibDalsi()->click();
    ASSERT_EQ(m_boxes.texts().size(), 3) << m_boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(m_boxes.texts()[0].contains(QStringLiteral("Data účetní jednotky Novák 2024 nejsou úplná, "
                                                           "chybí v nich tabulka")))
        << m_boxes.texts()[0].toStdString();
    EXPECT_TRUE(m_boxes.texts()[0].contains(QStringLiteral("CDATA/S/CPREPRP.DB"), Qt::CaseInsensitive))
        << m_boxes.texts()[0].toStdString();
    EXPECT_EQ(m_boxes.texts()[2],
              QStringLiteral("Nepodařilo se vytvořit novou firmu. Uzávěrka nebyla provedena."));
    EXPECT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
    EXPECT_EQ(Registrovana(QStringLiteral("Novák 2025")), nullptr);
    EXPECT_FALSE(
        QFileInfo::exists(Root(QStringLiteral("DATA/") + EscapeFileNameChars(QStringLiteral("Novák 2025")))));
}

// Kills the station once the work of a year-end step is written.
class TZabijenyPruvodce : public TfmLUzavPruv {
public:
    QString zabitPo;

protected:
    void ProvedKrok(const QString &polozka, const std::function<void()> &prace) override {
        TfmLUzavPruv::ProvedKrok(polozka, prace);
        if (polozka == zabitPo)
            ::_exit(9);
    }
};

// A station killed at each step of the closing (in the copy, once the year-end's work is written,
// in the last maintenance): the next start finds no copy, or one whose note marks it unfinished,
// never one that looks closed. Run to its end, the copy keeps the old unit's note.
TEST_F(DataClosingTest, AClosingKilledAtAnyStepLeavesNoCopyThatLooksClosed) {
    Otevri(QStringLiteral("H"));
    DataDvouLet();
    {
        TBoFirma stara(&SystemApp().DbFirma());
        stara.SetID(firmaId);
        ASSERT_TRUE(stara.Load());
        stara.Poznamka = QStringLiteral("Rodinný rozpočet");
        stara.Save();
    }
    CloseFirma(); // the station opens it
    const QString znacka = TBoFirma::NeuzavrenaKopieZnacka(QDate(2024, 12, 31));
    // The year-end steps run in one transaction: the first of them stands for all.
    const QStringList body{QStringLiteral("kopie"), QStringLiteral("Pokladna"), QStringLiteral("Údržba dat"),
                           QString()};
    for (int i = 0; i < body.size(); ++i) {
        const QString &bod = body[i];
        SCOPED_TRACE(bod.isEmpty() ? std::string("not killed") : bod.toStdString());
        const QString oznaceni = QStringLiteral("Kopie %1").arg(i);
        ChildProcess stanice([&](const ChildProcess::Link &) {
            FaultyFileSystem disk;
            if (bod == u"kopie") {
                disk.before = [](const QString &operace) {
                    if (operace.startsWith(QLatin1String("rename ")) &&
                        operace.contains(QLatin1String("/DATA/Kopie")))
                        ::_exit(9);
                };
                SharedTable::SetFileSystem(&disk);
            }
            m_udrzba->zabit = bod == u"Údržba dat";
            if (!SwitchFirmaByIdMsg(firmaId, false))
                return 1;
            auto *w = NaZadani<TZabijenyPruvodce>();
            if (!w)
                return 1;
            w->zabitPo = bod;
            Type(w, "feNazevFirmy", oznaceni);
            w->bibDalsi()->click();
            return Child<QLabel>(w, "laDokonceno")->isVisibleTo(w) ? 0 : 1;
        });
        EXPECT_EQ(stanice.wait(), bod.isEmpty() ? 0 : 9);
        // The next start: what the register lists.
        const auto kopie = Registrovana(oznaceni);
        if (bod == u"kopie") {
            EXPECT_EQ(kopie, nullptr);
            continue;
        }
        ASSERT_NE(kopie, nullptr);
        EXPECT_EQ(kopie->Poznamka, bod.isEmpty() ? QStringLiteral("Rodinný rozpočet")
                                                 : znacka + QStringLiteral(" Rodinný rozpočet"));
        EXPECT_EQ(kopie->ZnackaNeuzavreneKopie(), bod.isEmpty() ? QString() : znacka);
    }
}

TEST_F(DataClosingTest, DoubleEntryClosesTheAccountsIntoTheNewUnit) {
    RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
    Otevri(QStringLiteral("P"));
    DataDvouLet();
    const QDate d(2024, 12, 15);
    JournalRow("PRI", d, "311000", "602000", 500);
    JournalRow("PRI", d, "221000", "311000", 100);
    JournalRow("PRI", QDate(2025, 1, 2), "311000", "602000", 999);
    const QMap<QString, QByteArray> stara = Tabulky(unit);
    auto *w = NaZadani<TSledovanyPruvodce>();
    ASSERT_NE(w, nullptr);
    Type(w, "feDoklRadaForIntDoklPS", QStringLiteral("ID"));
    // The last maintenance stops: the closing stays, the user is told to run it again.
    m_udrzba->vysledek = false;
    m_boxes.push(IDOK);
    w->bibDalsi()->click();
    EXPECT_EQ(m_boxes.texts(),
              QStringList{QStringLiteral("Uzávěrka byla provedena, údržba dat nebyla dokončena. "
                                         "Spusťte údržbu dat znovu.")});
    EXPECT_TRUE(Child<QLabel>(w, "laDokonceno")->isVisibleTo(w));
    EXPECT_EQ(w->kroky, (QStringList{"Saldokonto", "Interní doklady", "Pokladna", "Bankovní výpisy",
                                     "Příkazy k úhradě", "Pohledávky a závazky", "Kniha jízd"}));
    EXPECT_TRUE(Child<QPushButton>(w, "btPreviewUO")->isVisibleTo(w));
    const auto nova = Registrovana(QStringLiteral("Novák 2025"));
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(nova->DatumOtevUcetKnih.toDate(), QDate(2025, 1, 1));
    const QString data = nova->GetDataDir();
    // The closing and opening entries at the closing date, the result carried; the accounts and
    // the result open in series ID on the first day; the cash series with their balances.
    EXPECT_EQ(Radky(data + "/CDATA/S", "CDENIKZO.DB", {"UcetMD", "UcetD", "Celkem", "Text"}),
              (QStringList{"702000|221000|100|Uzavření rozvahového účtu 221000",
                           "221000|701000|100|Otevření rozvahového účtu 221000",
                           "702000|311000|400|Uzavření rozvahového účtu 311000",
                           "311000|701000|400|Otevření rozvahového účtu 311000",
                           "602000|710000|500|Uzavření výsledkového účtu 602000",
                           "710000|702000|500|Převod výsledku hospodaření",
                           "701000|431000|500|Převod výsledku hospodaření"}));
    EXPECT_EQ(Radky(data + "/CDATA/S", "CINTDOKL.DB", {"Doklad", "KdyUcPripad", "UcetMD", "UcetD", "Castka"}),
              (QStringList{"ID0000|1.1.2025|311000|701000|400", "ID0001|1.1.2025|701000|431000|500"}));
    EXPECT_EQ(Radky(data + "/CDATA/S", "CPOKL.DB", {"Doklad", "KdyUcPripad", "Castka", "UcetMD"})
                  .filter(QStringLiteral("PK")),
              (QStringList{"PK0000|1.1.2025|100|211000", "PK0002|1.1.2025|30|"}));
    EXPECT_EQ(Radky(data + "/KDATA/S", "KJIZDY.DB", {"Klic"}), QStringList{"3"});
    EXPECT_EQ(Rozdilne(Tabulky(unit), stara), QStringList());
}

} // namespace
