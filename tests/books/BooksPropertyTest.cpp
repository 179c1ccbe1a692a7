// Seeded random sequences of what users do in the books of a household, a single-entry and a
// double-entry unit: homebanking imports (items naming a receivable or payable, or none), items
// saved by hand between them, cash documents paying a record or none, deletes of cash
// documents and bank items. After each step every total equals plain sums of the stored rows; at
// the end the maintenance, without and with re-posting, changes no total, and a year-end over
// all of it (with the maintenance after it) keeps every open amount. A failure names the seed
// and the steps that led to it.

#include "tests/accounting/MaintenanceItem.h"
#include "tests/agendas/BooksFixture.h"

#include <random>

namespace {

using namespace hbtest;

constexpr int kKroku = 60;

class BooksPropertyTest : public BooksTest,
                          public ::testing::WithParamInterface<std::tuple<const char *, int>> {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (HasFatalFailure())
            return;
        Knihy(std::get<0>(GetParam()));
        if (HasFatalFailure())
            return;
        c->UpozorneniUhrad = false;
        // The settings of a year-end.
        RowsL("LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
              {{"431000", "Výsledek", "P"},
               {"701000", "Počáteční účet rozvažný", "P"},
               {"702000", "Konečný účet rozvažný", "P"},
               {"710000", "Účet zisků a ztrát", "P"}});
        SetFirma("DruhPS", QStringLiteral("PS"));
        SetFirma("UcetPocatecniRozvazny", QStringLiteral("701000"));
        SetFirma("UcetKonecnyRozvazny", QStringLiteral("702000"));
        SetFirma("UcetZiskuAZtrat", QStringLiteral("710000"));
        SetFirma("UcetHV", QStringLiteral("431000"));
        Zaznam("0001", "V", "1000");
        Zaznam("0002", "P", "800");
        Zaznam("0003", "V", "500");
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
        obsah("/CDATA/S", "CPZ.DB", {"DokladS", "Uhrazeno", "UhrazVlastni", "StavUhrad", "DatumPoslUhrady"});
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
    const char *VarSym() {
        static const char *const symboly[] = {"0077000001", "0077000002", "0077000003", "0000000099"};
        return symboly[Nahodne(4)];
    }
    const char *PlacenyZaznam() {
        static const char *const zaznamy[] = {"R0001", "R0002", "R0003", ""};
        return zaznamy[Nahodne(4)];
    }

    int m_vypis = 100, m_pokladna = 0;
};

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
    for (int i = 0; i < kKroku && !HasFailure(); ++i) {
        const int akce = Nahodne(5);
        if (akce == 0) {
            const QByteArray cislo = QByteArray::number(++m_vypis);
            QStringList radky{HlavickaABO(kUcet, QString::fromLatin1(cislo), QStringLiteral("150324"))};
            QStringList popis;
            for (int n = 1 + Nahodne(3); n > 0; --n) {
                const bool debet = Nahodne(2) == 0;
                const QString castka = QStringLiteral("%1").arg(Setiny(), 12, 10, QLatin1Char('0'));
                const char *vs = VarSym();
                radky << PolozkaABO(debet ? QStringLiteral("1") : QStringLiteral("2"), castka,
                                    QString::fromLatin1(vs));
                popis << QStringLiteral("%1%2 VS %3")
                             .arg(QLatin1String(debet ? "-" : "+"), castka, QLatin1String(vs));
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
            const char *placeny = PlacenyZaznam();
            const double castka = Setiny() / 100.0;
            kroky << QStringLiteral("cash %1 %2 %3 paying '%4'")
                         .arg(doklad, QLatin1String(druh))
                         .arg(castka)
                         .arg(QLatin1String(placeny));
            c->taPokladna->Append();
            c->taPokladna->FieldByName(QStringLiteral("Doklad"))->SetAsString(doklad);
            c->taPokladna->FieldByName(QStringLiteral("KdyVystaveno"))
                ->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
            c->taPokladna->FieldByName(QStringLiteral("Druh"))->SetAsString(QLatin1String(druh));
            if (*placeny)
                c->taPokladna->FieldByName(QStringLiteral("DokladS"))->SetAsString(QLatin1String(placeny));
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
        } else {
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
        }
        EXPECT_EQ(m_boxes.texts(), QStringList()) << selhani();
        SouctyOdpovidajiRadkum();
        if (HasFailure())
            ADD_FAILURE() << selhani();
    }
    if (HasFailure())
        return;
    const QStringList ulozene = Soucty();
    for (const bool preuctovat : {false, true}) {
        ProtokolUdrzby item;
        item.Repost = preuctovat;
        c->RunMaintenance(&item);
        EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
        EXPECT_EQ(Soucty(), ulozene) << "maintenance" << (preuctovat ? " re-posting" : "") << ", "
                                     << selhani();
    }
    if (HasFailure())
        return;

    // The year-end at the end of the month of every step, then the maintenance of what is left:
    // each receivable and payable keeps its open amount in both currencies, and only a settled
    // one goes.
    const QMap<QString, QPair<double, double>> otevrene = Otevrene();
    const TDateTime x = TDateTime::encodeDate(2024, 3, 31);
    c->CloseYearPokladna(x);
    c->CloseYearBanka(x);
    c->CloseYearPZ(x);
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
    const QMap<QString, QPair<double, double>> potom = Otevrene();
    for (auto it = otevrene.cbegin(); it != otevrene.cend(); ++it) {
        if (!potom.contains(it.key())) {
            EXPECT_NEAR(it->first, 0, 0.005) << it.key().toStdString() << " went open, " << selhani();
            continue;
        }
        EXPECT_NEAR(potom[it.key()].first, it->first, 0.005) << it.key().toStdString() << ", " << selhani();
        EXPECT_NEAR(potom[it.key()].second, it->second, 0.005) << it.key().toStdString() << ", " << selhani();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, BooksPropertyTest,
                         ::testing::Combine(::testing::Values("H", "J", "P"), ::testing::Values(1, 2, 3)));

} // namespace
