// Seeded random sequences of what users do in the books of a household, a single-entry and a
// double-entry unit: homebanking imports (items naming a receivable or payable, or none), items
// saved by hand between them, cash documents and internal documents paying a record or none,
// new receivables and payables, edits and deletes of cash documents, deletes of bank items, all
// through their rules. After each step every total equals plain sums of the stored rows; the
// maintenance, without and with re-posting, changes no total; the data closing of the wizard
// keeps every open amount, and the sequence goes on in the new unit it makes, to the same
// checks. A failure names the seed and the steps that led to it.

#include "tests/accounting/MaintenanceItem.h"
#include "tests/agendas/BooksFixture.h"
#include "tests/forms/UsersFormsFixture.h"

#include "agendas/FormLUzavPruv.h"
#include "forms/CurrentFirma.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/UdrzbaDat.h"
#include "office/DmK.h"
#include "office/OfficeSetup.h"
#include "registers/UnitServices.h"
#include "reportdata/OpenItemLedger.h"
#include "system/CreateTables.h"
#include "system/Firmy.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <random>

namespace {

using namespace hbtest;

constexpr int kKroku = 60;      // steps before the closing
constexpr int kKrokuPotom = 40; // and after it, in the new unit

class BooksPropertyTest : public BooksTest,
                          public ::testing::WithParamInterface<std::tuple<const char *, int>> {
protected:
    // The unit is registered where the register of units looks for its folder.
    BooksPropertyTest() { unitFolder = QStringLiteral("DATA/Novak"); }

    void SetUp() override {
        BooksTest::SetUp();
        if (HasFatalFailure())
            return;
        Knihy(std::get<0>(GetParam()));
        if (HasFatalFailure())
            return;
        c->UpozorneniUhrad = false;
        for (qint32 entita : {1040, 1050})
            for (qint32 right : {12, 13, 14, 15})
                SystemApp().BoUser().SetRight(kFirmaSpolecne, entita, true, right);
        SystemApp().BoUser().SetRight(kFirmaSpolecne, TfmLUzavPruv::Entita, true, RightPouzit);
        // The settings of a year-end: the accounts' types, the closing and opening accounts, the
        // opening kind of every agenda.
        RowsL("LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
              {{"431000", "Výsledek", "P"},
               {"701000", "Počáteční účet rozvažný", "P"},
               {"702000", "Konečný účet rozvažný", "P"},
               {"710000", "Účet zisků a ztrát", "P"}});
        for (const auto &[ucet, typUctu] :
             {std::pair{"211000", "A"}, std::pair{"221100", "A"}, std::pair{"311100", "A"},
              std::pair{"321000", "P"}, std::pair{"343100", "R"}, std::pair{"343200", "R"},
              std::pair{"501000", "N"}, std::pair{"604100", "V"}})
            Nastav("LROZVRH.DB", "Ucet", QString::fromLatin1(ucet), "TypUctu", QString::fromLatin1(typUctu));
        Nastav("LDRUHY.DB", "Druh", QStringLiteral("PS"), "UcetD", QStringLiteral("701000"));
        SetFirma("DruhPS", QStringLiteral("PS"));
        SetFirma("UcetPocatecniRozvazny", QStringLiteral("701000"));
        SetFirma("UcetKonecnyRozvazny", QStringLiteral("702000"));
        SetFirma("UcetZiskuAZtrat", QStringLiteral("710000"));
        SetFirma("UcetHV", QStringLiteral("431000"));
        // The closing of a double-entry unit lists its open items.
        if (typ == u"P")
            RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
        Otevri();
        if (HasFatalFailure())
            return;
        for (const auto &[smer, celkem] : {std::pair{"V", 1000}, std::pair{"P", 800}, std::pair{"V", 500}})
            NovyZaznam(smer, celkem);
        ASSERT_EQ(m_boxes.texts(), QStringList());
    }
    void TearDown() override {
        ZavriOkna();
        CloseFirma();
        BooksTest::TearDown();
    }

    // The unit registered with its kind and books opened on 1 January 2024, and opened as the
    // program opens it, with the office module the closing carries too.
    void Otevri() {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.SetID(firmaId);
        ASSERT_TRUE(firma.Load());
        firma.Oznaceni = QStringLiteral("Novák 2024");
        firma.Nazev = QStringLiteral("Novák");
        firma.Adresar = QStringLiteral("Novak");
        firma.TypOrganizace = typ;
        firma.DatumOtevUcetKnih = TDateTime::encodeDate(2024, 1, 1);
        Param().SetIdStanice(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
        firma.Stanice.clear();
        firma.Stanice << Param().IdStanice();
        firmaId = firma.Save();
        ASSERT_EQ(firma.GetDataDir(), unit);
        QDir().mkpath(unit + QStringLiteral("/KDATA/S"));
        CreateKSTables(unit + QStringLiteral("/KDATA/S"));
        RegisterOffice();
        SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<TdmK>());
        RegisterCurrentFirma();
        RegisterUnitServices();
        RegisterMaintenance();
        g->ZavriDataFirmy();
        ASSERT_TRUE(SwitchFirmaByIdMsg(firmaId, false));
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        c->UpozorneniUhrad = false;
    }

    // The data closing at 31 December 2024 through the wizard, with the program's maintenance as
    // its last step; the new unit is the current one after it.
    void Uzavri() {
        auto *w = CreateForm<TfmLUzavPruv>();
        ASSERT_NE(w, nullptr);
        w->findChild<QCheckBox *>(QStringLiteral("fcbProvestUdrzbuPredUzaverkou"))->setChecked(false);
        w->bibDalsi()->click();
        ASSERT_EQ(w->PageIndex(), int(TfmLUzavPruv::pgZadani));
        if (typ == u"P") {
            auto *rada = w->findChild<QLineEdit *>(QStringLiteral("feDoklRadaForIntDoklPS"));
            rada->setText(QStringLiteral("ID"));
            emit rada->textEdited(rada->text());
            emit rada->editingFinished();
        }
        {
            ModalAnswers okna;
            okna.push([](TfmAbs &okno) {
                auto &udrzba = static_cast<TfmPrgsUdrzba &>(okno);
                udrzba.RunMaintenance();
                if (udrzba.ModalResult() == 0)
                    udrzba.btStornoOK()->click();
                return udrzba.ModalResult();
            });
            w->bibDalsi()->click();
        }
        ASSERT_EQ(m_boxes.texts(), QStringList());
        ASSERT_TRUE(w->findChild<QLabel *>(QStringLiteral("laDokonceno"))->isVisibleTo(w));
        w->bibDalsi()->click();
        ZavriOkna();
        ASSERT_NE(CurrentFirma(), nullptr);
        ASSERT_EQ(CurrentFirma()->Oznaceni, QStringLiteral("Novák 2025"));
        unit = CurrentFirma()->GetDataDir();
        c->NastavPotvrzovani(false, false);
        l->NastavPotvrzovani(false, false);
        c->UpozorneniUhrad = false;
    }

    // A receivable ("P", kind PRI) or payable ("V", kind ZAV) saved through its rules, posted
    // automatically (double entry: against sales or consumption).
    void NovyZaznam(const char *smer, double celkem) {
        const QString cislo = QStringLiteral("%1").arg(++m_zaznam, 4, 10, QLatin1Char('0'));
        const bool prijem = *smer == 'P';
        c->taPZ->Append();
        const auto pole = [this](const char *n) { return c->taPZ->FieldByName(QLatin1String(n)); };
        pole("DokladS")->SetAsString(QStringLiteral("R") + cislo);
        pole("Druh")->SetAsString(prijem ? QStringLiteral("PRI") : QStringLiteral("ZAV"));
        pole("SmerPlatby")->SetAsString(QLatin1String(smer));
        pole("KdyVystaveno")->SetAsDateTime(m_datum);
        pole("VarSym")->SetAsString(QStringLiteral("7700") + cislo);
        pole("UcetMD")->SetAsString(prijem ? QStringLiteral("311100") : QStringLiteral("501000"));
        pole("UcetD")->SetAsString(prijem ? QStringLiteral("604100") : QStringLiteral("321000"));
        pole("CelkemVlastni")->SetAsFloat(celkem);
        pole("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
        c->taPZ->Post();
    }

    // An internal document of the amount paying the record (or none), saved through its rules.
    void NovyInterni(const QString &doklad, bool prijem, const char *placeny, double castka) {
        // Open as the internal documents' window opens it.
        if (!c->taIntDokl->Active())
            c->taIntDokl->Open();
        c->taIntDokl->Append();
        const auto pole = [this](const char *n) { return c->taIntDokl->FieldByName(QLatin1String(n)); };
        pole("Doklad")->SetAsString(doklad);
        pole("KdyVystaveno")->SetAsDateTime(m_datum);
        if (*placeny)
            pole("DokladS")->SetAsString(QLatin1String(placeny));
        pole("Druh")->SetAsString(prijem ? QStringLiteral("PRI") : QStringLiteral("VYD"));
        pole("UcetMD")->SetAsString(prijem ? QStringLiteral("321000") : QStringLiteral("501000"));
        pole("UcetD")->SetAsString(prijem ? QStringLiteral("604100") : QStringLiteral("311100"));
        pole("Castka")->SetAsFloat(castka);
        pole("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
        c->taIntDokl->Post();
    }

    // The totals the maintenance rebuilds and the journal, as text.
    QStringList Soucty() {
        QStringList out;
        const auto obsah = [&](const char *sub, const char *file, std::initializer_list<const char *> pole) {
            TTable t;
            t.SetDatabaseName(unit + QLatin1String(sub));
            t.SetTableName(QLatin1String(file));
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList radek{QLatin1String(file)};
                for (const char *p : pole) {
                    TField *f = t.FieldByName(QLatin1String(p));
                    radek << (f->DataType() == ftFloat ? QString::number(FieldAsFloat(f), 'f', 2)
                                                       : f->AsString());
                }
                out << radek.join(u'|');
            }
        };
        obsah("/LDATA/S", "LDOKLADY.DB", {"Rada", "PS", "Prijem", "Vydej"});
        obsah("/LDATA/S", "LDRUHY.DB", {"Druh", "Obrat"});
        obsah("/LDATA/S", "LSLOUPCE.DB", {"Sloupec", "Obrat"});
        obsah("/LDATA/S", "LROZVRH.DB", {"Ucet", "PSMD", "PSD", "ObratMD", "ObratD"});
        obsah("/CDATA/S", "CBANKA.DB", {"Doklad", "CelkemKredit", "CelkemDebet", "PocetPolozek", "ZaznamPS"});
        obsah("/CDATA/S", "CBANKAP.DB", {"DoklCislo", "Klic", "Castka", "CastkaVlastni", "Uctovano"});
        obsah("/CDATA/S", "CPOKL.DB", {"Doklad", "Castka", "CastkaVlastni", "Uctovano"});
        obsah("/CDATA/S", "CPZ.DB",
              {"DokladS", "Uhrazeno", "UhrazVlastni", "StavUhrad", "DatumPrvniUhrady", "DatumPoslUhrady"});
        obsah("/CDATA/S", "CDENIK.DB",
              {"DoklRada", "DoklCislo", "Klic", "Poradi", "UcetMD", "UcetD", "Sloupec", "Druh", "Celkem"});
        return out;
    }

    // The keys ("rada|cislo|klic") of the rows of a table.
    QStringList Klice(const char *file, bool klic) {
        QStringList out;
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QLatin1String(file));
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName(QStringLiteral("DoklRada"))->AsString() + u'|' +
                       t.FieldByName(QStringLiteral("DoklCislo"))->AsString() +
                       (klic ? u'|' + t.FieldByName(QStringLiteral("Klic"))->AsString() : QString());
        return out;
    }

    // What is left to pay of each receivable and payable, in its currency and at home.
    QMap<QString, QPair<double, double>> Otevrene() {
        QMap<QString, QPair<double, double>> out;
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPZ.DB"));
        t.Open();
        const auto f = [&t](const char *n) { return FieldAsFloat(t.FieldByName(QLatin1String(n))); };
        for (t.First(); !t.Eof(); t.Next())
            out.insert(
                t.FieldByName(QStringLiteral("DokladS"))->AsString(),
                {f("Celkem") - f("Uhrazeno") - f("UhrazenoDrive") - f("Zalohy"),
                 f("CelkemVlastni") - f("UhrazVlastni") - f("UhrazenoDriveVlastni") - f("ZalohyVlastni")});
        return out;
    }

    std::mt19937 m_nahoda;
    int Nahodne(int pocet) { return int(m_nahoda() % unsigned(pocet)); }
    // An amount of 0.01 to 500.00 in hundredths.
    int Setiny() { return 1 + Nahodne(50000); }
    // A field of a stored receivable or payable picked at random, or the text given for none.
    QString ZeZaznamu(const char *pole, const QString &zadny) {
        QStringList hodnoty{zadny};
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPZ.DB"));
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            hodnoty << t.FieldByName(QLatin1String(pole))->AsString();
        return hodnoty.at(Nahodne(int(hodnoty.size())));
    }
    QString VarSym() { return ZeZaznamu("VarSym", QStringLiteral("99")).rightJustified(10, u'0'); }
    QString PlacenyZaznam() { return ZeZaznamu("DokladS", QString()); }

    // Steps of the sequence, each followed by the check of every total against the rows.
    void Kroky(int pocet, QStringList &kroky, const std::function<std::string()> &selhani);

    int m_vypis = 100, m_pokladna = 0, m_interni = 0, m_zaznam = 0;
    TDateTime m_datum = TDateTime::encodeDate(2024, 3, 15);
    QString m_datumABO = QStringLiteral("150324");
};

void BooksPropertyTest::Kroky(int pocet, QStringList &kroky, const std::function<std::string()> &selhani) {
    const bool interni = typ != u"H";
    for (int i = 0; i < pocet && !HasFailure(); ++i) {
        const int akce = Nahodne(8);
        if (akce == 0) {
            const QByteArray cislo = QByteArray::number(++m_vypis);
            QStringList radky{HlavickaABO(kUcet, QString::fromLatin1(cislo), m_datumABO)};
            QStringList popis;
            for (int n = 1 + Nahodne(3); n > 0; --n) {
                const bool debet = Nahodne(2) == 0;
                const QString castka = QStringLiteral("%1").arg(Setiny(), 12, 10, QLatin1Char('0'));
                const QString vs = VarSym();
                radky << PolozkaABO(debet ? QStringLiteral("1") : QStringLiteral("2"), castka, vs,
                                    QStringLiteral("0000000000987654"), m_datumABO);
                popis << QStringLiteral("%1%2 VS %3").arg(QLatin1String(debet ? "-" : "+"), castka, vs);
            }
            kroky << QStringLiteral("import %1: %2")
                         .arg(QLatin1String(cislo), popis.join(QStringLiteral(", ")));
            const TImportSouboruHB r = Importuj((cislo + ".gpc").constData(), radky);
            EXPECT_TRUE(r.Ok) << r.Zprava.toStdString();
        } else if (akce == 1) {
            const QStringList vypisy = Klice("CBANKA.DB", false);
            if (vypisy.isEmpty())
                continue;
            const QString doklad = QString(vypisy.at(Nahodne(int(vypisy.size())))).remove(u'|');
            const int setiny = Setiny();
            const char *druh = Nahodne(2) ? "PRI" : "VYD";
            kroky
                << QStringLiteral("hand item %1 %2 %3").arg(doklad, QLatin1String(druh)).arg(setiny / 100.0);
            RucniPolozka(doklad, druh, setiny / 100.0);
        } else if (akce == 2) {
            const QString doklad = QStringLiteral("P%1").arg(++m_pokladna, 4, 10, QLatin1Char('0'));
            const char *druh = Nahodne(2) ? "PRI" : "VYD";
            const QString placeny = PlacenyZaznam();
            const double castka = Setiny() / 100.0;
            kroky << QStringLiteral("cash %1 %2 %3 paying '%4'")
                         .arg(doklad, QLatin1String(druh))
                         .arg(castka)
                         .arg(placeny);
            c->taPokladna->Append();
            c->taPokladna->FieldByName(QStringLiteral("Doklad"))->SetAsString(doklad);
            c->taPokladna->FieldByName(QStringLiteral("KdyVystaveno"))->SetAsDateTime(m_datum);
            c->taPokladna->FieldByName(QStringLiteral("Druh"))->SetAsString(QLatin1String(druh));
            if (!placeny.isEmpty())
                c->taPokladna->FieldByName(QStringLiteral("DokladS"))->SetAsString(placeny);
            c->taPokladna->FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(castka);
            c->taPokladna->Post();
        } else if (akce == 3) {
            const QStringList doklady = Klice("CPOKL.DB", false);
            if (doklady.isEmpty())
                continue;
            const QStringList klic = doklady.at(Nahodne(int(doklady.size()))).split(u'|');
            kroky << QStringLiteral("delete cash %1").arg(klic.join(QString()));
            c->taPokladna->Refresh();
            ASSERT_TRUE(
                c->taPokladna->Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{klic[0], klic[1]}))
                << selhani();
            c->taPokladna->Delete();
        } else if (akce == 4) {
            const QStringList polozky = Klice("CBANKAP.DB", true);
            if (polozky.isEmpty())
                continue;
            const QStringList klic = polozky.at(Nahodne(int(polozky.size()))).split(u'|');
            kroky << QStringLiteral("delete bank item %1").arg(klic.join(u'/'));
            c->taBanka->Refresh();
            ASSERT_TRUE(
                c->taBanka->Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{klic[0], klic[1]}))
                << selhani();
            const bool odpojene = c->LinkBankaP();
            ASSERT_TRUE(c->taBankaP->Locate(QStringLiteral("DoklRada;DoklCislo;Klic"),
                                            QVariantList{klic[0], klic[1], klic[2].toInt()}))
                << selhani();
            c->taBankaP->Delete();
            if (odpojene)
                c->UnlinkBankaP();
        } else if (akce == 5) {
            const char *smer = Nahodne(2) ? "P" : "V";
            const int setiny = Setiny();
            kroky << QStringLiteral("record R%1 %2 %3")
                         .arg(m_zaznam + 1, 4, 10, QLatin1Char('0'))
                         .arg(QLatin1String(smer))
                         .arg(setiny / 100.0);
            NovyZaznam(smer, setiny / 100.0);
        } else if (akce == 7) {
            // A stored cash document gets another amount and pays another record (or none).
            const QStringList doklady = Klice("CPOKL.DB", false);
            if (doklady.isEmpty())
                continue;
            const QStringList klic = doklady.at(Nahodne(int(doklady.size()))).split(u'|');
            const QString placeny = PlacenyZaznam();
            const double castka = Setiny() / 100.0;
            kroky << QStringLiteral("edit cash %1 to %2 paying '%3'")
                         .arg(klic.join(QString()))
                         .arg(castka)
                         .arg(placeny);
            c->taPokladna->Refresh();
            ASSERT_TRUE(
                c->taPokladna->Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{klic[0], klic[1]}))
                << selhani();
            c->taPokladna->Edit();
            c->taPokladna->FieldByName(QStringLiteral("DokladS"))->SetAsString(placeny);
            c->taPokladna->FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(castka);
            c->taPokladna->Post();
        } else if (interni) {
            const QString doklad = QStringLiteral("ID%1").arg(++m_interni, 4, 10, QLatin1Char('0'));
            const bool prijem = Nahodne(2) == 0;
            const QString placeny = PlacenyZaznam();
            const double castka = Setiny() / 100.0;
            kroky << QStringLiteral("internal %1 %2 %3 paying '%4'")
                         .arg(doklad, QLatin1String(prijem ? "PRI" : "VYD"))
                         .arg(castka)
                         .arg(placeny);
            NovyInterni(doklad, prijem, placeny.toLatin1().constData(), castka);
        }
        EXPECT_EQ(m_boxes.texts(), QStringList()) << selhani();
        SouctyOdpovidajiRadkum();
        if (HasFailure())
            ADD_FAILURE() << selhani();
    }
}

TEST_P(BooksPropertyTest, EveryTotalFollowsItsRowsAndTheMaintenanceChangesNothing) {
    const int seed = std::get<1>(GetParam());
    m_nahoda.seed(unsigned(seed));
    QStringList kroky;
    const auto selhani = [&] {
        return QStringLiteral("seed %1, unit %2, steps:\n%3")
            .arg(seed)
            .arg(QLatin1String(std::get<0>(GetParam())), kroky.join(u'\n'))
            .toStdString();
    };
    // At the end of each period the maintenance, without and with re-posting, changes no total.
    const auto udrzbaNicNemeni = [&] {
        const QStringList ulozene = Soucty();
        for (const bool preuctovat : {false, true}) {
            ProtokolUdrzby item;
            item.Repost = preuctovat;
            c->RunMaintenance(&item);
            EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
            EXPECT_EQ(Soucty(), ulozene)
                << "maintenance" << (preuctovat ? " re-posting" : "") << ", " << selhani();
        }
    };
    Kroky(kKroku, kroky, selhani);
    if (HasFailure())
        return;
    udrzbaNicNemeni();
    if (HasFailure())
        return;

    // The data closing: each receivable and payable keeps its open amount in both currencies in
    // the new unit, and only a settled one goes.
    const QMap<QString, QPair<double, double>> otevrene = Otevrene();
    kroky << QStringLiteral("data closing at 31.12.2024");
    Uzavri();
    if (HasFailure()) {
        ADD_FAILURE() << selhani();
        return;
    }
    const QMap<QString, QPair<double, double>> potom = Otevrene();
    for (auto it = otevrene.cbegin(); it != otevrene.cend(); ++it) {
        if (!potom.contains(it.key())) {
            EXPECT_NEAR(it->first, 0, 0.005) << it.key().toStdString() << " went open, " << selhani();
            continue;
        }
        EXPECT_NEAR(potom[it.key()].first, it->first, 0.005) << it.key().toStdString() << ", " << selhani();
        EXPECT_NEAR(potom[it.key()].second, it->second, 0.005) << it.key().toStdString() << ", " << selhani();
    }
    SouctyOdpovidajiRadkum();
    if (HasFailure()) {
        ADD_FAILURE() << selhani();
        return;
    }

    // The next period in the new unit.
    m_datum = TDateTime::encodeDate(2025, 3, 15);
    m_datumABO = QStringLiteral("150325");
    Kroky(kKrokuPotom, kroky, selhani);
    if (HasFailure())
        return;
    udrzbaNicNemeni();
}

INSTANTIATE_TEST_SUITE_P(Seeds, BooksPropertyTest,
                         ::testing::Combine(::testing::Values("H", "J", "P"), ::testing::Values(1, 2, 3)));

} // namespace
