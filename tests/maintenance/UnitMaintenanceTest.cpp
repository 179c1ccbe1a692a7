// The maintenance of one unit's data: its work item runs the data modules' sections in order,
// refuses a section inside an open one, stops when asked; the run under the progress window
// leaves every table as it was after "Storno", still ends the accounting maintenance, shows its
// protocol in the progress and protocol window and answers whether it ended without a critical
// problem.

#include "tests/accounting/JournalFixture.h"

#include "lib/AskValue.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/UdrzbaDat.h"
#include "tests/forms/UsersFormsFixture.h"
#include "tests/support/FakeProviders.h"
#include "tests/support/OrdinaryUser.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>

#include <deque>

#include <sys/stat.h>

namespace {

class UnitMaintenanceTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        if (HasFatalFailure())
            return;
        // The right the maintenance's menu item asks.
        SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaUdrzbaDat, true, RightPouzit);
        ASSERT_TRUE(c->Zauctuj(Doklad("0001", 1210, 210)));
        ASSERT_TRUE(c->Zauctuj(Doklad("0002", 500)));
        RowsL("LDOKLADY.DB", {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"B", "B", "0002", "CZK"}});
        // A statement that passes the record checks, so a clean run has nothing to report.
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"}, {{"VYD", "Výdej", "V", "01"}});
        RowsC("CBANKA.DB", {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
              {{"B", "0001", "B0001", "15.3.2024"}});
        RowsC("CBANKAP.DB", {"DoklRada", "DoklCislo", "Klic", "SmerPlatby", "Castka", "Druh", "KdyUcPripad"},
              {{"B", "0001", "1", "P", "100", "PRI", "15.3.2024"},
               {"B", "0001", "2", "V", "40", "VYD", "15.3.2024"}});
        // The unit is closed while its tables are checked and opened again for the calculations,
        // as the program's open unit does it.
        struct Jednotka : TFakeUnitData {
            UnitMaintenanceTest &t;
            explicit Jednotka(UnitMaintenanceTest &t) : t(t) {}
            bool IsFirmaOpen() override { return t.unitOpen; }
            QString CurrentFirmaTypOrganizace() override { return t.typ; }
            qint32 CurrentFirmaID() override { return t.firmaId; }
            void CloseFirma() override {
                t.g->ZavriDataFirmy();
                t.unitOpen = false;
            }
            bool SwitchFirma(std::unique_ptr<TBoFirma> firma, QString &error, bool) override {
                error.clear();
                if (!firma || firma->ID() != t.firmaId)
                    return TFakeUnitData::SwitchFirma(std::move(firma), error, false);
                if (!t.unitOpen) {
                    if (!t.g->OtevriDataFirmy(t.unit, t.unit, false, error))
                        return false;
                    t.c->NastavPotvrzovani(false, false);
                    t.l->NastavPotvrzovani(false, false);
                    t.l->taDoklRady->SetConfirmUsrPost(false);
                    t.unitOpen = true;
                }
                return true;
            }
        };
        SystemApp().Providers().UnitData.Register(std::make_unique<Jednotka>(*this));
        // The items were written past the key generator: dmLsys puts it right before the tests.
        TUdrzbaFirmaItem generator(firmaId, QStringLiteral("Test"), unit, unit);
        SystemApp().DataModules().dmLsys()->RunMaintenance(&generator);
        ASSERT_EQ(generator.WarningCount, 1);
    }
    // Turnovers and statement totals overwritten with rubbish, so a rebuild would change them.
    void Poskod() {
        for (const auto &[slozka, soubor, pole] : {std::tuple{"/LDATA/S", "LROZVRH.DB", "ObratMD"},
                                                   std::tuple{"/CDATA/S", "CBANKA.DB", "CelkemKredit"}}) {
            TTable t;
            t.SetDatabaseName(unit + QLatin1String(slozka));
            t.SetTableName(QLatin1String(soubor));
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                t.Edit();
                t.FieldByName(QLatin1String(pole))->SetAsFloat(777.77);
                t.Post();
            }
        }
    }
    // The bytes of the tables the accounting maintenance rebuilds (file names in any case).
    QList<QByteArray> Soubory() {
        QList<QByteArray> obsah;
        for (const auto &[slozka, soubor] :
             {std::pair{"/LDATA/S", "LROZVRH.DB"}, std::pair{"/LDATA/S", "LDOKLADY.DB"},
              std::pair{"/LDATA/S", "LDRUHY.DB"}, std::pair{"/CDATA/S", "CBANKA.DB"},
              std::pair{"/CDATA/S", "CBANKAP.DB"}, std::pair{"/CDATA/S", "CPZ.DB"},
              std::pair{"/CDATA/S", "CPZZ.DB"}, std::pair{"/CDATA/S", "CDENIK.DB"}}) {
            const QDir dir(unit + QLatin1String(slozka));
            QString nazev;
            for (const QString &f : dir.entryList(QDir::Files))
                if (f.compare(QLatin1String(soubor), Qt::CaseInsensitive) == 0)
                    nazev = f;
            QFile f(dir.filePath(nazev));
            EXPECT_TRUE(!nazev.isEmpty() && f.open(QIODevice::ReadOnly)) << soubor;
            obsah << f.readAll();
        }
        return obsah;
    }
    // Each file byte for byte as before (its index and the first differing offset when not),
    // but for the header's change counters at 0x70-0x77: a rolled-back write still tells the
    // other stations to read the table again.
    void ExpectSameFiles(const QList<QByteArray> &pred, const QString &pripad) {
        const QList<QByteArray> ted = Soubory();
        for (qsizetype i = 0; i < pred.size(); ++i) {
            qsizetype j = 0;
            while (j < std::min(pred[i].size(), ted[i].size()) &&
                   (pred[i][j] == ted[i][j] || (j >= 0x70 && j < 0x78)))
                ++j;
            EXPECT_TRUE(j == pred[i].size() && j == ted[i].size())
                << pripad.toStdString() << ": file " << i << " differs at " << j << " of " << pred[i].size();
        }
    }
    TUdrzbaFirmy Udrzba(int mode = 0) const {
        TUdrzbaFirmy u;
        u.ID = firmaId;
        u.Oznaceni = QStringLiteral("Test");
        u.DataDir = unit;
        u.LocalDataDir = unit;
        // As the register of units starts it.
        u.Options = {true, true, false, false, false, true, true, true, true};
        u.Mode = mode;
        return u;
    }
    // Runs the maintenance in its window and keeps the protocol's text; clicks "Storno" (and
    // confirms it) once the section of that caption steps; closes the window with "&OK" when it
    // stayed open, and tells whether it did.
    ModalAnswers::Answer Prubeh(QString &text, bool *zustaloOtevreno = nullptr,
                                const QString &stornoV = QString()) {
        if (!stornoV.isEmpty())
            m_boxes.push(IDYES);
        return [&text, zustaloOtevreno, stornoV](TfmAbs &w) {
            auto &okno = static_cast<TfmPrgsUdrzba &>(w);
            EXPECT_EQ(okno.btStornoOK()->text(), QStringLiteral("&Storno"));
            if (!stornoV.isEmpty())
                QObject::connect(okno.pbJob(), &QProgressBar::valueChanged, &okno, [&okno, stornoV](int v) {
                    if (v > 0 && okno.laJobTitle()->text() == stornoV && okno.btStornoOK()->isEnabled())
                        okno.btStornoOK()->click();
                });
            okno.RunMaintenance();
            text = okno.rePrubeh()->toPlainText();
            if (zustaloOtevreno)
                *zustaloOtevreno = okno.ModalResult() == 0;
            if (okno.ModalResult() == 0) {
                EXPECT_EQ(okno.btStornoOK()->text(), QStringLiteral("&OK"));
                okno.btStornoOK()->click();
            }
            return okno.ModalResult();
        };
    }
};

// The events of a run kept as the protocol; a stop asked at the section of that caption.
struct Zastavovani : TProtokolUdrzby {
    QString zastavitV;
    QStringList sekce;
    void OnSectionBegin(TUdrzbaFirmaItem &item, const QString &caption) override {
        sekce << caption;
        TProtokolUdrzby::OnSectionBegin(item, caption);
    }
    bool OnSectionTotal(TUdrzbaFirmaItem &, const QString &, int, const QString &) override {
        return Zastavit();
    }
    bool OnSectionStep(TUdrzbaFirmaItem &, const QString &, int, const QString &) override {
        return Zastavit();
    }
    bool Zastavit() const { return !zastavitV.isEmpty() && sekce.last() == zastavitV; }
};

TEST_F(UnitMaintenanceTest, RunsTheModulesSectionsInOrderIntoTheProtocolAndRebuildsTheTotals) {
    const double obrat = Ucet("311100", "ObratMD");
    Poskod();
    TUdrzbaFirmaItem item(firmaId, QStringLiteral("Test"), unit, unit);
    TUdrzbaOptions options = TUdrzbaOptions::FromArray(Udrzba().Options);
    options.LogOnlyErrors = false;
    // The fixture's journal rows have no documents: re-posting would rightly drop them.
    options.Repost = false;
    Zastavovani protokol;
    EXPECT_FALSE(item.Run(options, &protokol));
    EXPECT_EQ(item.OverallState(), usFinished);
    EXPECT_EQ(item.CriticalCount, 0) << protokol.Text().toStdString();
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), obrat);
    EXPECT_DOUBLE_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CBANKA.DB", QStringLiteral("DoklRada;DoklCislo"),
                             QVariantList{QStringLiteral("B"), QStringLiteral("0001")}, "CelkemKredit")
                         .toDouble(),
                     100);
    // dmLsys first, then the accounting run from its preparation to its end.
    ASSERT_GE(protokol.sekce.size(), 3);
    EXPECT_EQ(protokol.sekce.first(), QStringLiteral("Kontrola generátoru klíčů"));
    EXPECT_EQ(protokol.sekce[1], QStringLiteral("Inicializace údržby účetnictví"));
    // The record checks follow the end of the rebuild.
    EXPECT_TRUE(protokol.sekce.contains(QStringLiteral("Dokončení údržby účetnictví")));
    EXPECT_EQ(protokol.sekce.last(), QStringLiteral("Účetní deník - kontroly"));
    // Every section is in the protocol, in the order of the run, between its head and end.
    const QStringList radky = protokol.Text().split(u'\n');
    EXPECT_TRUE(radky.first().startsWith(QStringLiteral("Protokol o údržbě dat, ")));
    EXPECT_EQ(radky[1], QStringLiteral("Test"));
    qsizetype od = radky.indexOf(QStringLiteral("Výpočty"));
    ASSERT_GE(od, 0);
    for (const QString &s : std::as_const(protokol.sekce)) {
        const qsizetype i = radky.indexOf(s, od + 1);
        EXPECT_GT(i, od) << s.toStdString();
        od = std::max(od, i);
    }
    for (const char *radek : {"Konec protokolu", "Údržba byla dokončena bez chyb.", "Nastavení"})
        EXPECT_TRUE(radky.contains(QString::fromUtf8(radek))) << radek;
    EXPECT_TRUE(radky.contains(QStringLiteral("  znovu zaúčtovat%1 ne").arg(QString(45 - 15, u' '))));
    EXPECT_TRUE(protokol.Rtf().startsWith("{\\rtf"));

    // Under the short protocol a section without messages leaves no line.
    TUdrzbaFirmaItem kratke(firmaId, QStringLiteral("Test"), unit, unit);
    TProtokolUdrzby kratky;
    kratke.Run(TUdrzbaOptions::FromArray(Udrzba().Options), &kratky);
    EXPECT_FALSE(kratky.Text().contains(QStringLiteral("Aktualizace účtů")));
    EXPECT_TRUE(kratky.Text().contains(QStringLiteral("Údržba byla dokončena bez chyb.")));
}

TEST_F(UnitMaintenanceTest, TheSectionInterfaceRefusesANestedSectionAndAnswersAStop) {
    TUdrzbaFirmaItem item(firmaId, QStringLiteral("Test"), unit, unit);
    TProtokolUdrzby protokol;
    // The events reach the protocol only during a run: a run of a module that misbehaves.
    struct Modul : TdmAbs {
        // A module without tables connects to any unit (the unit is opened again after its check).
        bool Connect(const QString &, const QString &, bool, QString &) override { return true; }
        void RunMaintenance(TUdrzbaItem *i) override {
            QStringList *w = nullptr, *e = nullptr, *k = nullptr;
            i->BeginDataCheck(QStringLiteral("První"), w, e, k);
            EXPECT_NE(k, nullptr);
            w->append(QStringLiteral("pozor"));
            QStringList *w2 = reinterpret_cast<QStringList *>(1), *e2 = w2, *k2 = w2;
            i->BeginDataCheck(QStringLiteral("Druhá"), w2, e2, k2);
            EXPECT_EQ(w2, nullptr);
            EXPECT_EQ(k2, nullptr);
            EXPECT_FALSE(i->CanContinue());
            EXPECT_FALSE(i->StepProgress(QStringLiteral("První"), QString())) << "not stopped";
            i->EndDataCheck();
        }
    };
    SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<Modul>());
    Zastavovani zastav;
    zastav.zastavitV = QStringLiteral("Kontrola generátoru klíčů");
    // A stop in dmLsys's section: the later modules do not run, a step after it answers true.
    item.Run(TUdrzbaOptions::FromArray(Udrzba().Options), &zastav);
    EXPECT_EQ(item.OverallState(), usStopped);
    EXPECT_EQ(zastav.sekce, QStringList{QStringLiteral("Kontrola generátoru klíčů")});
    EXPECT_TRUE(item.StepProgress(QString(), QString()));
    EXPECT_TRUE(item.SetProgressTotal(QString(), QString(), 3));
    EXPECT_EQ(item.Verdikt().Stav, QStringLiteral("Údržba byla přerušena."));

    // Without a stop dmK's misbehaving section is refused, reported and stops further sections.
    TUdrzbaFirmaItem druhy(firmaId, QStringLiteral("Test"), unit, unit);
    druhy.Run(TUdrzbaOptions::FromArray(Udrzba().Options), &protokol);
    EXPECT_EQ(druhy.CalcResult, ucrSystemError);
    EXPECT_EQ(druhy.WarningCount, 1);
    EXPECT_TRUE(protokol.Text().contains(QStringLiteral("Nebyla dokončena předchozí část údržby")));
    EXPECT_TRUE(protokol.Text().contains(QStringLiteral(" varování: 1\n  1) pozor")));
    EXPECT_EQ(druhy.Verdikt().Kratky, QStringLiteral("Systémová chyba"));
}

TEST_F(UnitMaintenanceTest, StornoInASectionLeavesEveryTableAsItWasAndTheMaintenanceEnds) {
    Poskod();
    const QList<QByteArray> pred = Soubory();
    for (const QString &sekce :
         {QStringLiteral("Položky bankovních výpisů"), QStringLiteral("Aktualizace účtů")}) {
        ModalAnswers okna;
        QString text;
        okna.push(Prubeh(text, nullptr, sekce));
        EXPECT_FALSE(TUdrzbaDat().UdrzbaDat(Udrzba())) << sekce.toStdString();
        ExpectSameFiles(pred, sekce);
        EXPECT_TRUE(text.contains(sekce + u'\n')) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Proces byl přerušen uživatelem")));
        EXPECT_TRUE(text.contains(QStringLiteral("Data účetnictví zůstala beze změny.")));
        EXPECT_TRUE(text.contains(QStringLiteral("Dokončení údržby účetnictví")));
        EXPECT_TRUE(text.contains(QStringLiteral("Údržba byla přerušena.")));
        EXPECT_FALSE(text.contains(QStringLiteral("Bankovní výpisy\n"))) << "no later section";
    }
    // The module's tables are back: a posting goes through again.
    EXPECT_TRUE(c->Zauctuj(Doklad("0003", 10)));
}

TEST_F(UnitMaintenanceTest, TheRunAnswersWhetherItEndedWithoutACriticalProblem) {
    struct Pripad {
        const char *popis;
        int mode;
        bool drzetCBANKAP;
        qint32 jinaJednotka;
        bool odpoved;
        bool zustaneOtevreno;
        const char *radek;
    };
    for (const Pripad &p :
         {Pripad{"clean, shown", 0, false, 0, true, true, "Údržba byla dokončena bez chyb."},
          Pripad{"clean, closes by itself", 1, false, 0, true, false, "Údržba byla dokončena bez chyb."},
          // Another holder of a table of the unit keeps the check phase out of the unit's folder:
          // the calculations do not run and the run does not end as a clean one.
          Pripad{"a table held elsewhere", 1, true, 0, false, true, "/CDATA/S přistupuje jiný program."},
          Pripad{"a unit that does not open", 1, false, 4711, false, true,
                 "Data nejsou dostupná nebo jsou používána jiným programem."}}) {
        Poskod();
        const QList<QByteArray> pred = Soubory();
        TTable drzena;
        if (p.drzetCBANKAP) {
            drzena.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
            drzena.SetTableName(QStringLiteral("CBANKAP.DB"));
            drzena.Open();
        }
        QString text;
        bool zustaloOtevreno = false;
        {
            ModalAnswers okna;
            okna.push(Prubeh(text, &zustaloOtevreno));
            TUdrzbaFirmy u = Udrzba(p.mode);
            if (p.jinaJednotka)
                u.ID = p.jinaJednotka;
            EXPECT_EQ(TUdrzbaDat().UdrzbaDat(u), p.odpoved) << p.popis;
        }
        drzena.Close();
        EXPECT_EQ(zustaloOtevreno, p.zustaneOtevreno) << p.popis;
        EXPECT_TRUE(text.contains(QString::fromUtf8(p.radek))) << p.popis << "\n" << text.toStdString();
        if (!p.odpoved || p.drzetCBANKAP) {
            ExpectSameFiles(pred, QString::fromUtf8(p.popis));
        }
    }
}

// A unit's folder that is there but may not be read is told of as such, not as a folder that
// does not exist.
TEST_F(UnitMaintenanceTest, AFolderThatCannotBeReadIsNotToldOfAsMissing) {
    const QByteArray slozka = QFile::encodeName(unit);
    QString text;
    m_boxes.push(IDOK); // the unit not opened again after the run
    {
        ModalAnswers okna;
        okna.push(Prubeh(text));
        ASSERT_EQ(::chmod(slozka.constData(), 0), 0);
        const TAsOrdinaryUser uzivatel;
        EXPECT_TRUE(uzivatel.Holds());
        EXPECT_FALSE(TUdrzbaDat().UdrzbaDat(Udrzba(1)));
    }
    ASSERT_EQ(::chmod(slozka.constData(), 0755), 0);
    text += m_boxes.texts().join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("Složku %1/").arg(QDir::toNativeSeparators(unit))) &&
                text.contains(QStringLiteral(" nelze přečíst: přístup byl odepřen.")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("neexistuje"))) << text.toStdString();
}

TEST(UdrzbaVerdikt, FollowsTheStatesAndResults) {
    struct Pripad {
        int stav, check, calc, k, c, v;
        bool problem;
        const char *kratky, *stavText, *rada;
    };
    const char *opravte = "Opravte záznamy s chybou, zkontrolujte záznamy s varováním.";
    for (const Pripad &p : {
             Pripad{0, 0, 0, 0, 0, 0, true, "", "Údržba nebyla zahájena.", ""},
             Pripad{3, 0, 0, 0, 0, 0, true, "Údržba byla přerušena", "Údržba byla přerušena.", ""},
             Pripad{2, 0, 0, 0, 0, 0, false, "OK", "Údržba byla dokončena bez chyb.", ""},
             Pripad{2, 0, 1, 0, 0, 2, false, "Varování: 2",
                    "Údržba byla dokončena, ale záznamy obsahují varování: 2.", opravte},
             Pripad{2, 0, 3, 1, 2, 0, true, "Kritické chyby: 1, chyby: 2",
                    "Údržba byla dokončena, ale záznamy obsahují kritické chyby: 1, chyby: 2.", opravte},
             Pripad{2, 1, 2, 0, 1, 0, true, "Tabulky byly opraveny, chyby: 1",
                    "Údržba opravila tabulky, ale záznamy obsahují chyby: 1.", opravte},
             Pripad{2, 0, 4, 0, 0, 0, true, "Systémová chyba", "Údržba skončila s chybou.",
                    "Nastala systémová chyba v provádění programu."},
             Pripad{2, 0, 5, 0, 0, 0, true, "Data nejsou dostupná", "Údržba skončila s chybou.",
                    "Data nejsou dostupná nebo jsou používána jiným programem."},
         }) {
        const TUdrzbaVerdikt v = UdrzbaVerdikt(p.stav, p.check, p.calc, p.k, p.c, p.v);
        EXPECT_EQ(v.Problem, p.problem) << p.kratky;
        EXPECT_EQ(v.Kratky, QString::fromUtf8(p.kratky));
        EXPECT_EQ(v.Stav, QString::fromUtf8(p.stavText));
        EXPECT_EQ(v.Rada, QString::fromUtf8(p.rada));
    }
}

} // namespace

namespace {

// The check phase of a unit's item: each folder and table announced, a damaged table reported
// with its record count and rebuilt, and the calculations run after it; a stop in the check
// phase leaves the calculations out.
struct KontrolaTabulek : TProtokolUdrzby {
    QStringList udalosti;
    QString zastavitNa;
    void OnCheckPhaseStart(TUdrzbaFirmaItem &) override { udalosti << QStringLiteral("kontrola"); }
    void OnFolderStart(TUdrzbaFirmaItem &, const QString &folder) override {
        udalosti << QStringLiteral("složka ") + QDir(folder).dirName();
    }
    void OnTableStart(TUdrzbaFirmaItem &, const QString &table) override { udalosti << table; }
    bool OnOperation(TUdrzbaFirmaItem &, const QString &text) override {
        return !zastavitNa.isEmpty() && text == zastavitNa;
    }
    void OnCheckPhaseEnd(TUdrzbaFirmaItem &) override { udalosti << QStringLiteral("konec kontroly"); }
    void OnCalcPhaseStart(TUdrzbaFirmaItem &item) override {
        udalosti << QStringLiteral("výpočty");
        TProtokolUdrzby::OnCalcPhaseStart(item);
    }
};

TEST_F(UnitMaintenanceTest, TheCheckPhaseRepairsADamagedTableBeforeTheCalculations) {
    const QString agendy = Session().FindTableFile(unit + QStringLiteral("/LDATA/L/LAGENDY.DB"));
    const QString soubor = QFileInfo(agendy).fileName();
    {
        QFile f(agendy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(6);
        const char pocet[4] = {99, 0, 0, 0};
        f.write(pocet, 4);
    }
    TUdrzbaFirmaItem item(firmaId, QStringLiteral("Test"), unit, unit);
    EXPECT_EQ(item.Folders, (QStringList{unit + QStringLiteral("/LDATA/L"), unit + QStringLiteral("/LDATA/S"),
                                         unit + QStringLiteral("/CDATA/S")}));
    EXPECT_TRUE(QFileInfo::exists(unit + QStringLiteral("/CDATA/S/OCHECK.INI")));
    TUdrzbaOptions options = TUdrzbaOptions::FromArray(Udrzba().Options);
    options.Repost = false;
    options.LogOnlyErrors = false;
    KontrolaTabulek protokol;
    EXPECT_FALSE(item.Run(options, &protokol));
    EXPECT_EQ(item.CheckState, usFinished);
    EXPECT_EQ(item.CheckResult, uchRepaired);
    EXPECT_EQ(item.CalcState, usFinished);
    EXPECT_EQ(protokol.udalosti.mid(0, 2), (QStringList{"kontrola", "složka L"}));
    const qsizetype agenda = protokol.udalosti.indexOf(soubor);
    EXPECT_GT(agenda, 1);
    EXPECT_GT(protokol.udalosti.indexOf(QStringLiteral("složka S")), agenda);
    EXPECT_LT(protokol.udalosti.indexOf(QStringLiteral("konec kontroly")),
              protokol.udalosti.indexOf(QStringLiteral("výpočty")));
    const QString text = protokol.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("  %1\n    záznamů: 99\n").arg(soubor))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    Chyby opraveny (záznamů: 7)\n"))) << text.toStdString();
    EXPECT_EQ(item.Verdikt().Kratky, QStringLiteral("Tabulky byly opraveny"));
    TTable t;
    t.SetDatabaseName(unit + QStringLiteral("/LDATA/L"));
    t.SetTableName(soubor);
    t.Open();
    EXPECT_EQ(t.RecordCount(), 7);
    t.Close();

    // A stop asked at the start of a table's verification ends the check phase; no calculations.
    TUdrzbaFirmaItem zastaveny(firmaId, QStringLiteral("Test"), unit, unit);
    KontrolaTabulek zastav;
    zastav.zastavitNa = QStringLiteral("Zjišťuji chyby ...");
    EXPECT_TRUE(zastaveny.Run(options, &zastav));
    EXPECT_EQ(zastaveny.CheckState, usStopped);
    EXPECT_EQ(zastaveny.CalcState, usNotStarted);
    EXPECT_FALSE(zastav.udalosti.contains(QStringLiteral("výpočty")));
    EXPECT_TRUE(zastav.Text().contains(QStringLiteral("Proces byl přerušen uživatelem")));
}

// The engine's mode follows the options.
TEST(UdrzbaOptions, TheCheckModeFollowsTheOptions) {
    struct Pripad {
        bool repair, all, withoutVerify;
        int mode;
    };
    for (const Pripad &p :
         {Pripad{false, true, true, cmCheckOnly}, Pripad{true, false, true, cmRepair},
          Pripad{true, true, false, cmRebuildAll}, Pripad{true, true, true, cmRebuildWithoutVerify}}) {
        TUdrzbaOptions o;
        o.RepairTables = p.repair;
        o.RebuildAll = p.all;
        o.RebuildWithoutVerify = p.withoutVerify;
        EXPECT_EQ(TUdrzbaFirmaItem::CheckMode(o), p.mode);
    }
}

} // namespace
