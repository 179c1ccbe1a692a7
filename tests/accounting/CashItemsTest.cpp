// The items of summary cash documents: the header summed from them, their checks, the lock of
// the header and the processed period, and what the header's totals and posting make of them.

#include "CashSaveFixture.h"
#include "MaintenanceItem.h"

#include "platform/db/SharedTable.h"
#include "platform/paradox/LockFile.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/OtherStationWrite.h"
#include "tests/support/ScopedLockWait.h"

#include <QtCore/QThread>

#include <cerrno>

namespace {

class CashItemsTest : public CashSaveTest {
protected:
    void SetUp() override {
        CashSaveTest::SetUp();
        if (HasFatalFailure())
            return;
        PlatceDPH(true);
    }
    TField *S(const char *name) { return c->taPokladnaSD->FieldByName(QString::fromUtf8(name)); }
    // The header of that number, current and with its items linked.
    void Hlavicka(const char *rada, const char *cislo) {
        Najdi(rada, cislo);
        c->PripojPolozkyPokladny();
    }
    // A new item saved: its amount, and with a VAT date its type and standard base.
    void Polozka(double castka, QDate datumDPH = {}, double zaklad = 0) {
        c->taPokladnaSD->Append();
        S("Castka")->SetAsFloat(castka);
        if (datumDPH.isValid()) {
            S("DatumDPH")->SetAsDateTime(TDateTime::fromDate(datumDPH));
            S("TypDPH")->SetAsString(QStringLiteral("U"));
            S("ZaklDPHz")->SetAsFloat(zaklad);
        }
        c->taPokladnaSD->Post();
    }
    QVariant H(const char *pole) { return Ulozeny("P", "0001", pole); }
    // Double-entry books paying VAT: the cash desk 211000, sales 602000 and VAT 343100 under
    // their synthetic accounts, the standard VAT posted to 343100.
    void Podvojne() {
        Jednoduche(QStringLiteral("P"));
        PlatceDPH(true);
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "Nazev"},
             {{"211", "Pokladna"},
              {"211000", "Pokladna"},
              {"602", "Tržby"},
              {"602000", "Tržby"},
              {"343", "DPH"},
              {"343100", "DPH"}});
        l->taRozvrh->Refresh();
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LSDPH.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("TypDPH"), QStringLiteral("U")));
        t.Edit();
        t.FieldByName(QStringLiteral("Plneni"))->SetAsString(QStringLiteral("U"));
        t.FieldByName(QStringLiteral("UcetDPHz"))->SetAsString(QStringLiteral("343100"));
        t.FieldByName(QStringLiteral("UcetDPHs"))->SetAsString(QStringLiteral("343100"));
        t.Post();
        if (l->taSDph->Active())
            l->taSDph->Refresh();
    }
    // A summary document of series P posted 211000/602000 with one item of 119 (100 and 19 of
    // VAT), left current with its items linked.
    void SouhrnnySDph(const char *doklad) {
        Novy(doklad);
        P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
        P("Druh")->SetAsString(QStringLiteral("PRI"));
        P("UcetMD")->SetAsString(QStringLiteral("211000"));
        P("UcetD")->SetAsString(QStringLiteral("602000"));
        P("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
        c->taPokladna->Post();
        Hlavicka("P", doklad + 1);
        Polozka(119, QDate(2024, 3, 20), 100);
    }
};

} // namespace

TEST_F(CashItemsTest, TheHeaderIsTheSumOfItsItems) {
    Uloz("P0001", "PRI", 0);
    Hlavicka("P", "0001");
    Polozka(121, QDate(2024, 3, 20), 100);
    EXPECT_EQ(c->taPokladna->State(), dsBrowse) << "the header's lock is released";
    EXPECT_TRUE(H("SlozenyDokl").toBool());
    EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), 121);
    EXPECT_DOUBLE_EQ(H("Castka").toDouble(), 121);
    EXPECT_EQ(H("DatumDPH").toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(H("TypDPH"), QStringLiteral("U"));
    EXPECT_DOUBLE_EQ(H("ZaklDPHz").toDouble(), 100);
    EXPECT_DOUBLE_EQ(H("DPHz").toDouble(), 19);
    EXPECT_FALSE(H("ZpracovatDPH").toBool());
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 121);

    // Two VAT dates: the later item in key order gives the date, both give the sums.
    Polozka(60.5, QDate(2024, 3, 5), 50);
    Polozka(7, {}, 0);
    EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), 188.5);
    EXPECT_EQ(H("DatumDPH").toDate(), QDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(H("ZaklDPHz").toDouble(), 150);
    EXPECT_DOUBLE_EQ(H("DPHz").toDouble(), 28.5);
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 188.5);
    OverSouctyPokladny();

    // An edited item re-sums the header; deleting the last item clears it.
    c->taPokladnaSD->First();
    c->taPokladnaSD->Edit();
    S("Castka")->SetAsFloat(221);
    c->taPokladnaSD->Post();
    EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), 288.5);
    while (!c->taPokladnaSD->IsEmpty())
        c->taPokladnaSD->Delete();
    EXPECT_FALSE(H("SlozenyDokl").toBool());
    EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), 0);
    EXPECT_FALSE(H("DatumDPH").isValid());
    EXPECT_FALSE(H("DPHz").isValid());
    EXPECT_EQ(Polozky("P", "0001"), 0);
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 0);
    OverSouctyPokladny();
}

TEST_F(CashItemsTest, AnItemWhoseAmountDiffersFromItsVatByOneIsWarned) {
    Uloz("P0001", "PRI", 0);
    Hlavicka("P", "0001");
    struct ItemWarningCase {
        double castka;
        bool varovani;
    } cases[] = {{119.5, false}, {118.5, false}, {120, true}, {118, true}};
    for (const ItemWarningCase &k : cases) {
        SCOPED_TRACE(k.castka);
        c->taPokladnaSD->Append();
        S("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 20));
        S("TypDPH")->SetAsString(QStringLiteral("U"));
        S("ZaklDPHz")->SetAsFloat(100); // 119 with its VAT
        S("Castka")->SetAsFloat(k.castka);
        TCheckList varovani;
        c->VarovaniPolozkyPokladny(varovani, S("Castka"), true);
        EXPECT_EQ(varovani.size(), k.varovani ? 1u : 0u);
        c->taPokladnaSD->Cancel();
    }
    c->taPokladnaSD->Append();
    TCheckList varovani;
    EXPECT_TRUE(c->VarovaniPolozkyPokladny(varovani, nullptr, true));
    EXPECT_EQ(Texts(varovani), QStringList{QStringLiteral("Nulová častka.")});
    c->taPokladnaSD->Cancel();
}

TEST_F(CashItemsTest, ItemsOfAHeaderOutsideThePeriodOrHeldElsewhereAreRefused) {
    Uloz("P0001", "PRI", 0);
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic", "Castka"},
          {{"P", "0001", "900", "5"}});
    Hlavicka("P", "0001");
    {
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"),
                                QStringLiteral("DoklCislo"), QStringLiteral("0001"));
        ASSERT_TRUE(holder.Held());
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taPokladnaSD->Append(), EAbort);
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Nelze uzamknout hlavičku dokladu. Záznam je blokován "
                                 "uživatelem petr. Položky můžete editovat až bude doklad "
                                 "uvolněn."));
        EXPECT_EQ(holder.Release(), 0);
    }
    l->SetPeriod(TDateTime::encodeDate(2025, 1, 1), TDateTime::encodeDate(2025, 12, 31));
    l->SetPeriodCheck(true);
    struct PeriodCase {
        const char *what;
        std::function<void()> krok;
        QString zprava;
    } cases[] = {
        {"insert", [this] { c->taPokladnaSD->Append(); },
         QStringLiteral("Záznam nelze pořídit, protože doklad není ve zpracovávaném období")},
        {"edit", [this] { c->taPokladnaSD->Edit(); },
         QStringLiteral("Záznam nelze změnit, protože doklad není ve zpracovávaném období")},
        {"delete", [this] { c->taPokladnaSD->Delete(); },
         QStringLiteral("Záznam nelze smazat, protože doklad není ve zpracovávaném období.")},
    };
    for (const PeriodCase &k : cases) {
        SCOPED_TRACE(k.what);
        c->taPokladnaSD->First();
        m_boxes.push(IDOK);
        EXPECT_THROW(k.krok(), EAbort);
        EXPECT_EQ(m_boxes.texts().last(), k.zprava);
        EXPECT_EQ(c->taPokladnaSD->State(), dsBrowse);
    }
    EXPECT_EQ(Polozky("P", "0001"), 1);
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
}

TEST_F(CashItemsTest, AForeignCurrencyHeaderConvertsItsItems) {
    SetFirma("PouzitCiziMeny", true);
    Uloz("PE0001", "PRI", 0);
    Hlavicka("PE", "0001");
    Polozka(10);
    EXPECT_DOUBLE_EQ(S("CastkaVlastni")->AsFloat(), 250);
    const QVariant castka = Ulozeny("PE", "0001", "Castka"), vlastni = Ulozeny("PE", "0001", "CastkaVlastni");
    EXPECT_DOUBLE_EQ(castka.toDouble(), 10);
    EXPECT_DOUBLE_EQ(vlastni.toDouble(), 250);
}

// A summary document of a foreign series is worth its total at its own rate, in its save and
// in the maintenance alike, whatever the rounding of its items' own conversions or the rate they
// were converted at.
TEST_F(CashItemsTest, AForeignSummaryDocumentIsItsTotalAtItsRateThroughTheMaintenance) {
    SetFirma("PouzitCiziMeny", true);
    SetRates("EUR", 24.5, 1);
    Uloz("PE0001", "PRI", 0);
    Hlavicka("PE", "0001");
    Polozka(0.25);
    Polozka(0.25);
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0001", "CastkaVlastni").toDouble(), 12.25);

    SetRates("EUR", 24, 1);
    Uloz("PE0002", "PRI", 0);
    Hlavicka("PE", "0002");
    Polozka(100.01);
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0002", "CastkaVlastni").toDouble(), 2400.24);
    Najdi("PE", "0002");
    c->taPokladna->Edit();
    P("Kurz")->SetAsFloat(25.5);
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0002", "CastkaVlastni").toDouble(), 2550.26);

    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0001", "CastkaVlastni").toDouble(), 12.25);
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0002", "CastkaVlastni").toDouble(), 2550.26);
}

TEST_F(CashItemsTest, ARateChangeConvertsTheItemsOfAForeignSummaryDocumentInTheHeadersSave) {
    SetFirma("PouzitCiziMeny", true);
    SetRates("EUR", 24, 1);
    Uloz("PE0001", "PRI", 0);
    Hlavicka("PE", "0001");
    Polozka(100.01);
    Polozka(2);
    const auto polozky = [this] {
        QList<double> out;
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPOKLSD.DB"));
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName(QStringLiteral("CastkaVlastni"))->AsFloat();
        return out;
    };
    ASSERT_EQ(polozky(), (QList<double>{2400.24, 48}));

    // The second item held elsewhere: the user takes the save back ("No") and the first item
    // is as it was.
    {
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKLSD.DB"),
                                QStringLiteral("Castka"), QStringLiteral("2"));
        ASSERT_TRUE(holder.Held());
        Najdi("PE", "0001");
        c->taPokladna->Edit();
        P("Kurz")->SetAsFloat(25.5);
        m_boxes.push(IDNO);
        EXPECT_THROW(c->taPokladna->Post(), EAbort);
        EXPECT_FALSE(m_boxes.texts().isEmpty());
        EXPECT_EQ(polozky(), (QList<double>{2400.24, 48}));
        c->taPokladna->Cancel();
        EXPECT_EQ(holder.Release(), 0);
    }

    Najdi("PE", "0001");
    c->taPokladna->Edit();
    P("Kurz")->SetAsFloat(25.5);
    c->taPokladna->Post();
    EXPECT_EQ(polozky(), (QList<double>{2550.26, 51}));
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0001", "CastkaVlastni").toDouble(), 2601.26);

    // The maintenance agrees with the save on the header and leaves the items alone.
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
    EXPECT_EQ(polozky(), (QList<double>{2550.26, 51}));
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0001", "CastkaVlastni").toDouble(), 2601.26);
}

TEST_F(CashItemsTest, AFailedTotalOfTheHeaderSavesTheItemWithTheHeadersAmountsAlone) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Uloz("P0001", "PRI", 0);
    Hlavicka("P", "0001");
    Polozka(100);
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                            QStringLiteral("Rada"), QStringLiteral("P"));
    ASSERT_TRUE(holder.Held());
    m_boxes.push(IDOK);
    Polozka(50);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(
        QStringLiteral("Nelze aktualizovat údaje v tabulce Dokladové řady. Záznam uzamčen uživatelem petr.")))
        << m_boxes.texts().last().toStdString();
    EXPECT_EQ(Polozky("P", "0001"), 2);
    EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), 150);
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 100) << "left for the maintenance run";
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
    EXPECT_FALSE(c->dbS->InTransaction());
    EXPECT_EQ(holder.Release(), 0);
}

// The same for an edit and for a delete: the header takes the item's amounts, the series is left
// for the maintenance, and the item's record is free for the next change.
TEST_F(CashItemsTest, AnEditOrADeleteWhoseHeadersTotalFailIsWrittenAloneWithTheHeadersAmounts) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Uloz("P0001", "PRI", 0);
    Hlavicka("P", "0001");
    Polozka(100);
    Polozka(50);
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                            QStringLiteral("Rada"), QStringLiteral("P"));
    ASSERT_TRUE(holder.Held());
    const struct {
        const char *what;
        double polozka; // the item changed
        std::function<void()> krok;
        int polozky;
        double castka;
    } cases[] = {
        {"edit", 100,
         [this] {
             c->taPokladnaSD->Edit();
             S("Castka")->SetAsFloat(120);
             c->taPokladnaSD->Post();
         },
         2, 170},
        {"delete", 50, [this] { c->taPokladnaSD->Delete(); }, 1, 120},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(c->taPokladnaSD->Locate(QStringLiteral("Castka"), k.polozka));
        const int klic = S("Klic")->AsInteger();
        m_boxes.push(IDOK);
        EXPECT_NO_THROW(k.krok());
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral(
            "Nelze aktualizovat údaje v tabulce Dokladové řady. Záznam uzamčen uživatelem petr.")))
            << m_boxes.texts().last().toStdString();
        EXPECT_EQ(Polozky("P", "0001"), k.polozky);
        EXPECT_EQ(c->taPokladnaSD->RecordCount(), k.polozky);
        EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), k.castka);
        EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 150) << "left for the maintenance run";
        EXPECT_EQ(c->taPokladnaSD->State(), dsBrowse);
        EXPECT_EQ(c->taPokladna->State(), dsBrowse);
        EXPECT_FALSE(c->dbS->InTransaction());
        std::unique_ptr<TTable> jina = CreateTableLike(c->taPokladnaSD);
        jina->Open();
        const bool nalezena = jina->Locate(QStringLiteral("Klic"), klic);
        EXPECT_EQ(nalezena, k.polozky == 2);
        if (nalezena) {
            EXPECT_NO_THROW(jina->Edit()) << "the item's record is not left locked";
            jina->Cancel();
        }
    }
    EXPECT_EQ(holder.Release(), 0);
}

// Another station writing to the journal or to the series holds the table past the engine's lock
// wait: the item's save, edit or delete is refused whole, naming that station's user; the item,
// its header, the series and the journal stay as they were, and a saved item is back in edit as
// typed. (A held record of the series leaves the series' totals alone out of the save, above.)
TEST_F(CashItemsTest, ATableAnotherStationWritesRefusesTheItemWithItsHeaderNamingTheHolder) {
    Uloz("P0001", "PRI", 0, "", "A");
    Hlavicka("P", "0001");
    Polozka(100);
    const QStringList denik = RadkyDeniku("0001");
    ASSERT_FALSE(denik.isEmpty()) << "the summary document is posted";
    const int cekani = px::lock::waitMilliseconds();
    px::lock::setWaitMilliseconds(300);
    struct Tabulka {
        const char *slozka, *soubor;
    } tabulky[] = {{"/CDATA/S/", "CDENIK.DB"}, {"/LDATA/S/", "LDOKLADY.DB"}};
    enum class Zmena { Nova, Uprava, Smazani };
    for (const Tabulka &tabulka : tabulky) {
        for (Zmena zmena : {Zmena::Nova, Zmena::Uprava, Zmena::Smazani}) {
            SCOPED_TRACE(std::string(tabulka.soubor) + " " + std::to_string(int(zmena)));
            const QString cesta = unit + QLatin1String(tabulka.slozka) + QLatin1String(tabulka.soubor);
            OtherStationWrite stanice(QStringLiteral("Stanice2"), cesta);
            ASSERT_TRUE(stanice.Held());
            m_boxes.push(IDOK);
            if (zmena == Zmena::Nova) {
                c->taPokladnaSD->Append();
            } else {
                c->taPokladnaSD->First();
                if (zmena == Zmena::Uprava)
                    c->taPokladnaSD->Edit();
            }
            if (zmena == Zmena::Smazani) {
                EXPECT_THROW(c->taPokladnaSD->Delete(), EAbort);
            } else {
                S("Castka")->SetAsFloat(70);
                EXPECT_THROW(c->taPokladnaSD->Post(), EAbort);
            }
            ASSERT_FALSE(m_boxes.texts().isEmpty());
            const QString text = m_boxes.texts().last();
            EXPECT_TRUE(text.startsWith(zmena == Zmena::Smazani ? QStringLiteral("Položku nelze smazat.")
                                                                : QStringLiteral("Položku nelze uložit.")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Stanice2"))) << text.toStdString();
            EXPECT_EQ(Polozky("P", "0001"), 1);
            EXPECT_DOUBLE_EQ(Ulozeny("P", "0001", "CastkaVlastni").toDouble(), 100);
            EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 100);
            EXPECT_FALSE(c->dbS->InTransaction());
            EXPECT_EQ(stanice.Release(), 0);
            EXPECT_EQ(RadkyDeniku("0001"), denik);
            if (zmena == Zmena::Smazani) {
                EXPECT_EQ(c->taPokladnaSD->State(), dsBrowse);
                continue;
            }
            // Back in edit as typed.
            EXPECT_EQ(c->taPokladnaSD->State(), zmena == Zmena::Nova ? dsInsert : dsEdit);
            EXPECT_DOUBLE_EQ(S("Castka")->AsFloat(), 70);
            c->taPokladnaSD->Cancel();
        }
    }
    px::lock::setWaitMilliseconds(cekani);
    OverSouctyPokladny();
}

TEST_F(CashItemsTest, ARenumberedSummaryDocumentPostsTheSameVatRows) {
    Podvojne();
    SouhrnnySDph("P0001");

    const QStringList vzor{QStringLiteral("0|211000|602000|100"), QStringLiteral("1|211000|343100|19")};
    EXPECT_EQ(RadkyDeniku("0001"), vzor);

    Najdi("P", "0001");
    c->taPokladna->Edit();
    m_boxes.push(IDYES);
    P("Doklad")->SetAsString(QStringLiteral("P0007"));
    c->taPokladna->Post();
    EXPECT_TRUE(RadkyDeniku("0001").isEmpty());
    EXPECT_EQ(RadkyDeniku("0007"), vzor);
    EXPECT_EQ(Polozky("P", "0007"), 1);
}

TEST_F(CashItemsTest, DeleteAndEditActOnTheCurrentItemWhereverItStands) {
    const auto castky = [this](const QString &cislo) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPOKLSD.DB"));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("DoklCislo"))->AsString() == cislo)
                out << QString::number(t.FieldByName(QStringLiteral("Castka"))->AsFloat());
        return out.join(u',');
    };
    const struct {
        const char *kde;
        int poradi;
    } pozice[] = {{"the last", 5}, {"a middle one", 3}, {"the first", 1}};
    int n = 0;
    for (const auto &p : pozice)
        for (const bool mazani : {true, false}) {
            SCOPED_TRACE(std::string(mazani ? "delete " : "edit ") + p.kde);
            const QByteArray cislo = QByteArray::number(++n).rightJustified(4, '0');
            Uloz(("P" + cislo).constData(), "PRI", 0);
            Hlavicka("P", cislo.constData());
            for (int i = 1; i <= 5; ++i)
                Polozka(100.0 * i);
            ASSERT_TRUE(c->taPokladnaSD->Locate(QStringLiteral("Castka"), 100.0 * p.poradi));
            QStringList vzor{"100", "200", "300", "400", "500"};
            if (mazani) {
                c->taPokladnaSD->Delete();
                vzor.removeAt(p.poradi - 1);
            } else {
                c->taPokladnaSD->Edit();
                S("Castka")->SetAsFloat(777);
                c->taPokladnaSD->Post();
                vzor[p.poradi - 1] = QStringLiteral("777");
                EXPECT_DOUBLE_EQ(S("Castka")->AsFloat(), 777) << "the edited item stays current";
            }
            EXPECT_EQ(castky(QString::fromLatin1(cislo)), vzor.join(u','));
            double soucet = 0;
            for (const QString &castka : vzor)
                soucet += castka.toDouble();
            EXPECT_DOUBLE_EQ(Ulozeny("P", cislo.constData(), "CastkaVlastni").toDouble(), soucet);
            EXPECT_EQ(c->taPokladna->State(), dsBrowse);
            c->OdpojPolozkyPokladny();
        }
    OverSouctyPokladny();
}

TEST_F(CashItemsTest, AnotherStationsChangeIsWhereThisStationsNextChangeStarts) {
    // A summary document of series Q shown here; another station adds an item to it, then this
    // station adds one: the series and the header count each item once.
    Uloz("Q0001", "PRI", 0);
    Hlavicka("Q", "0001");
    Polozka(100);
    auto petr = DruhaStanice(QStringLiteral("petr"), [this](const ChildProcess::Link &) {
        Hlavicka("Q", "0001");
        Polozka(40);
        return c->taPokladna->State() == dsBrowse;
    });
    ASSERT_EQ(Dokonci(*petr), 0);
    Polozka(60);
    EXPECT_DOUBLE_EQ(Ulozeny("Q", "0001", "CastkaVlastni").toDouble(), 200);
    EXPECT_DOUBLE_EQ(Soucet("Q", "Prijem"), 200);
    OverSouctyPokladny();

    // A document paying FP0001 shown here; another station lowers its amount, then this station
    // changes it: the series and the paid amount move from the other station's amount.
    c->OdpojPolozkyPokladny();
    Uloz("P0001", "PRI", 1000, "FP0001");
    Najdi("P", "0001");
    auto jana = DruhaStanice(QStringLiteral("jana"), [this](const ChildProcess::Link &) {
        Najdi("P", "0001");
        c->taPokladna->Edit();
        P("CastkaVlastni")->SetAsFloat(400);
        c->taPokladna->Post();
        return c->taPokladna->State() == dsBrowse;
    });
    ASSERT_EQ(Dokonci(*jana), 0);
    c->taPokladna->Edit();
    P("CastkaVlastni")->SetAsFloat(600);
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 600);
    EXPECT_DOUBLE_EQ(PZ("0001", "Uhrazeno").toDouble(), 600);
    OverSouctyPokladny();
}

TEST_F(CashItemsTest, ASyntheticAccountFollowsItsAnalyticAccountsWhileOtherStationsEditAndDelete) {
    // Summary documents P0001 and P0002 posted here; another station edits P0001's item; an item
    // save here is refused while a third station writes the journal; another station deletes
    // P0001, held up at the end of its delete (a fourth station writes the posting kinds), and
    // meanwhile this station saves P0002's item anew with the same amounts, waiting for the
    // tables the delete holds. After every step the chart's totals are those of the journal.
    Podvojne();
    SouhrnnySDph("P0001");
    c->OdpojPolozkyPokladny();
    SouhrnnySDph("P0002");
    c->OdpojPolozkyPokladny();
    OverObratyRozvrhu();
    auto petr = DruhaStanice(QStringLiteral("petr"), [this](const ChildProcess::Link &) {
        Hlavicka("P", "0001");
        c->taPokladnaSD->First();
        c->taPokladnaSD->Edit();
        S("Castka")->SetAsFloat(238);
        S("ZaklDPHz")->SetAsFloat(200);
        c->taPokladnaSD->Post();
        return c->taPokladnaSD->State() == dsBrowse;
    });
    ASSERT_EQ(Dokonci(*petr), 0);
    OverObratyRozvrhu();
    {
        const int cekani = px::lock::waitMilliseconds();
        px::lock::setWaitMilliseconds(300);
        OtherStationWrite stanice(QStringLiteral("Stanice2"), unit + QStringLiteral("/CDATA/S/CDENIK.DB"));
        ASSERT_TRUE(stanice.Held());
        Hlavicka("P", "0002");
        c->taPokladnaSD->Append();
        S("Castka")->SetAsFloat(50);
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taPokladnaSD->Post(), EAbort);
        EXPECT_EQ(
            m_boxes.texts().last(),
            QStringLiteral("Položku nelze uložit. Do tabulky Cdenik.DB právě zapisuje uživatel Stanice2; "
                           "zkuste to prosím znovu. Položka ani doklad nebyly změněny."));
        px::lock::setWaitMilliseconds(cekani);
        EXPECT_EQ(stanice.Release(), 0);
    }
    c->taPokladnaSD->Cancel();
    c->OdpojPolozkyPokladny();
    OverObratyRozvrhu();
    {
        OtherStationWrite druhy(QStringLiteral("Stanice4"), unit + QStringLiteral("/LDATA/S/LDRUHY.DB"),
                                QStringLiteral("ZZ"), 1500);
        ASSERT_TRUE(druhy.Held());
        auto jana = DruhaStanice(QStringLiteral("jana"), [this](const ChildProcess::Link &) {
            Najdi("P", "0001");
            c->taPokladna->Delete();
            return Polozky("P", "0001") == 0;
        });
        QThread::msleep(500);
        Hlavicka("P", "0002");
        c->taPokladnaSD->First();
        c->taPokladnaSD->Edit();
        S("Text")->SetAsString(QStringLiteral("Tržba"));
        c->taPokladnaSD->Post();
        c->OdpojPolozkyPokladny();
        ASSERT_EQ(Dokonci(*jana), 0);
        EXPECT_EQ(druhy.Release(), 0);
    }
    EXPECT_TRUE(RadkyDeniku("0001").isEmpty());
    EXPECT_EQ(RadkyDeniku("0002"),
              (QStringList{QStringLiteral("0|211000|602000|100"), QStringLiteral("1|211000|343100|19")}));
    OverObratyRozvrhu();
}

TEST_F(CashItemsTest, OnAFullDiskAnItemAndItsHeadersAmountsGoTogetherOrNotAtAll) {
    Uloz("P0001", "PRI", 0);
    Hlavicka("P", "0001");
    for (double castka : {100.0, 200.0, 300.0})
        Polozka(castka);
    // The unit's tables reopened on a disk that has no room for a commit's group journal.
    FaultyFileSystem disk;
    bool plny = false;
    disk.before = [&](const QString &op) {
        if (plny && op.startsWith(QLatin1String("write ")) && op.endsWith(QLatin1String("-group")))
            throw vfs::EInOutError(
                QStringLiteral("Chyba při zápisu souboru %1: na disku není volné místo").arg(op.mid(6)),
                op.mid(6), ENOSPC);
    };
    const auto znovuOtevri = [this] {
        g->ZavriDataFirmy();
        QString msg;
        ASSERT_TRUE(g->OtevriDataFirmy(unit, unit, false, msg)) << msg.toStdString();
        l->NastavPotvrzovani(false, false);
        l->taDoklRady->SetConfirmUsrPost(false);
        c->NastavPotvrzovani(false, false);
    };
    SharedTable::SetFileSystem(&disk);
    znovuOtevri();
    const auto castky = [this] {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPOKLSD.DB"));
        t.Open();
        double soucet = 0;
        for (t.First(); !t.Eof(); t.Next())
            soucet += t.FieldByName(QStringLiteral("Castka"))->AsFloat();
        return soucet;
    };
    const struct {
        const char *what;
        std::function<void()> krok;
    } cases[] = {
        {"delete", [this] { c->taPokladnaSD->Delete(); }},
        {"edit",
         [this] {
             c->taPokladnaSD->Edit();
             S("Castka")->SetAsFloat(250);
             c->taPokladnaSD->Post();
         }},
        {"insert", [this] { Polozka(40); }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Hlavicka("P", "0001");
        ASSERT_TRUE(c->taPokladnaSD->Locate(QStringLiteral("Castka"), 200.0));
        plny = true;
        // The refused save's message; nothing is written.
        m_boxes.push(IDOK);
        try {
            k.krok();
        } catch (const EAbort &) {
        }
        plny = false;
        for (TDataSet *d : {static_cast<TDataSet *>(c->taPokladnaSD), static_cast<TDataSet *>(c->taPokladna)})
            if (d->State() != dsBrowse)
                d->Cancel();
        const QString box = m_boxes.texts().last();
        EXPECT_TRUE(box.startsWith(QStringLiteral("Položku nelze ")) &&
                    box.contains(QStringLiteral("Nelze aktualizovat údaje v tabulce Položky souhrnného "
                                                "pokladního dokladu. Chyba při zápisu souboru")) &&
                    box.contains(QStringLiteral("na disku není volné místo")) &&
                    box.endsWith(QStringLiteral("Položka ani doklad nebyly změněny.")))
            << box.toStdString();
        EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), castky()) << "the header is the sum of its items";
        EXPECT_DOUBLE_EQ(castky(), 600) << "nothing of the change stayed";
        EXPECT_DOUBLE_EQ(P("CastkaVlastni")->AsFloat(), 600) << "the header shown as stored";
        OverSouctyPokladny();
    }
    c->OdpojPolozkyPokladny();
    SharedTable::SetFileSystem(nullptr);
    znovuOtevri();
}

// An item refused because another user still holds a row its save writes, dropped (Esc): nothing
// is asked and nothing is saved; the header's lock goes with the item, and the next item is saved
// once the row is free.
TEST_F(CashItemsTest, DroppingAnItemRefusedForAHeldRowAsksNothingAndSavesNothing) {
    Podvojne();
    SouhrnnySDph("P0001");
    const ScopedLockWait cekani(50);
    const struct {
        const char *slozka, *soubor, *pole, *hodnota;
    } radky[] = {
        {"/LDATA/S", "LFIRMA.DB", "", ""},
        {"/LDATA/S", "LROZVRH.DB", "Ucet", "211000"},
        {"/LDATA/S", "LDRUHY.DB", "Druh", "PRI"},
        {"/CDATA/S", "CDENIK.DB", "DoklCislo", "0001"},
    };
    for (const auto &r : radky)
        for (const bool nova : {true, false}) {
            SCOPED_TRACE(std::string(r.soubor) + (nova ? " new item" : " edited item"));
            const int polozky = Polozky("P", "0001");
            const double hlavicka = H("CastkaVlastni").toDouble(), prijem = Soucet("P", "Prijem");
            const QStringList denik = RadkyDeniku("0001");
            OtherStationEdit petr(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                  unit + QLatin1String(r.slozka), QLatin1String(r.soubor),
                                  QLatin1String(r.pole), QLatin1String(r.hodnota));
            ASSERT_TRUE(petr.Held());
            if (nova) {
                c->taPokladnaSD->Append();
            } else {
                c->taPokladnaSD->Last();
                c->taPokladnaSD->Edit();
            }
            S("Castka")->SetAsFloat(70);
            m_boxes.push(IDOK);
            EXPECT_THROW(c->taPokladnaSD->Post(), EAbort);
            const qsizetype boxy = m_boxes.texts().size();
            c->taPokladnaSD->Cancel();
            EXPECT_EQ(m_boxes.texts().mid(boxy), QStringList());
            EXPECT_EQ(c->taPokladnaSD->State(), dsBrowse);
            EXPECT_EQ(c->taPokladna->State(), dsBrowse) << "the header's lock is let go";
            EXPECT_EQ(Polozky("P", "0001"), polozky);
            EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), hlavicka);
            EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), prijem);
            EXPECT_EQ(RadkyDeniku("0001"), denik);
            EXPECT_FALSE(c->dbS->InTransaction());
            EXPECT_EQ(petr.Release(), 0);
        }
    Polozka(70);
    EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), 189);
    OverSouctyPokladny();
}

// A record that a summary item's save writes, held in edit by another user: the unit's settings
// row (the journal's change stamp), the accounts 211000 and 602000 of the chart, the kind PRI,
// the document's journal row and its series row, for an item added, changed and deleted. The save
// waits for the record as long as for a table another station writes; held past that, the item is
// refused whole, the message naming the record, its table and its holder, and a typed item stays
// in its edit; let go within the wait, the item is saved whole. The series row held past the wait
// leaves the series' totals alone out of the save, told in their own box, for the maintenance.
// The series, the kinds, the chart and the journal always agree with the documents.
TEST_F(CashItemsTest, AnItemsSaveWaitsForARecordAnotherUserHoldsAndIsRefusedWholeWhileItStaysHeld) {
    Podvojne();
    SouhrnnySDph("P0001");
    Polozka(60.5, QDate(2024, 3, 20), 50);
    const int cekani = Session().LockWaitMilliseconds();
    Session().SetLockWaitMilliseconds(50);
    const auto denikOdpovida = [this] {
        double celkem = 0;
        for (const QString &radek : RadkyDeniku("0001"))
            celkem += radek.section(u'|', 3).toDouble();
        EXPECT_NEAR(celkem, H("CastkaVlastni").toDouble(), 0.005) << "the journal holds the document";
        OverSouctyPokladny();
        OverObratyRozvrhu();
    };
    denikOdpovida();
    const struct Radek {
        const char *slozka, *soubor, *pole, *hodnota;
        QString tabulka, zaznam; // as the refusal names them
        bool rada;               // the series row: left out of the save, told
    } radky[] = {
        {"/LDATA/S", "LFIRMA.DB", "", "", QStringLiteral("Nastavení firmy"), QString(), false},
        {"/LDATA/S", "LROZVRH.DB", "Ucet", "211000", QStringLiteral("Účtový rozvrh"),
         QStringLiteral("211000"), false},
        {"/LDATA/S", "LROZVRH.DB", "Ucet", "602000", QStringLiteral("Účtový rozvrh"),
         QStringLiteral("602000"), false},
        {"/LDATA/S", "LDRUHY.DB", "Druh", "PRI", QStringLiteral("Druhy účtování"), QStringLiteral("PRI"),
         false},
        {"/CDATA/S", "CDENIK.DB", "DoklCislo", "0001", QStringLiteral("Účetní deník"),
         QStringLiteral("P, 0001, 0, 0"), false},
        {"/LDATA/S", "LDOKLADY.DB", "Rada", "P", QStringLiteral("Dokladové řady"), QStringLiteral("P"), true},
    };
    enum class Zmena { Nova, Uprava, Smazani };
    // The change made to the last item (an amount of its own each time); its write (Post or
    // Delete) is left to the caller.
    double castka = 70;
    const auto zmen = [&](Zmena zmena) {
        castka += 1;
        if (zmena == Zmena::Nova) {
            c->taPokladnaSD->Append();
            S("Castka")->SetAsFloat(castka);
            return;
        }
        c->taPokladnaSD->Last();
        if (zmena == Zmena::Uprava) {
            c->taPokladnaSD->Edit();
            S("Castka")->SetAsFloat(castka);
        }
    };
    const auto zapis = [this](Zmena zmena) {
        if (zmena == Zmena::Smazani)
            c->taPokladnaSD->Delete();
        else
            c->taPokladnaSD->Post();
    };
    int poradi = 0;
    for (const Radek &r : radky) {
        const auto drzitel = [&](int pusti) {
            return std::make_unique<OtherStationEdit>(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                                      unit + QLatin1String(r.slozka), QLatin1String(r.soubor),
                                                      QLatin1String(r.pole), QLatin1String(r.hodnota), pusti);
        };
        for (Zmena zmena : {Zmena::Nova, Zmena::Uprava, Zmena::Smazani}) {
            SCOPED_TRACE(std::string(r.soubor) + " " + r.hodnota + " change " + std::to_string(int(zmena)));
            const int polozky = Polozky("P", "0001");
            const double hlavicka = H("CastkaVlastni").toDouble(), prijem = Soucet("P", "Prijem");
            const QStringList denik = RadkyDeniku("0001");
            auto petr = drzitel(-1);
            ASSERT_TRUE(petr->Held());
            zmen(zmena);
            m_boxes.push(IDOK);
            if (r.rada) {
                // The maintenance's case: saved without the series' totals.
                EXPECT_NO_THROW(zapis(zmena));
                EXPECT_EQ(m_boxes.texts().last(),
                          QStringLiteral("Nelze aktualizovat údaje v tabulce Dokladové řady. Záznam uzamčen "
                                         "uživatelem petr.\r\nPro opravu součtovaných údajů a vazeb spusťte "
                                         "údržbu dat."));
                EXPECT_EQ(c->taPokladnaSD->State(), dsBrowse);
                EXPECT_NE(H("CastkaVlastni").toDouble(), hlavicka);
                EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), prijem) << "left for the maintenance";
                EXPECT_NE(RadkyDeniku("0001"), denik) << "the journal follows the document";
                EXPECT_EQ(petr->Release(), 0);
                RepairTotals();
            } else {
                EXPECT_THROW(zapis(zmena), EAbort);
                EXPECT_EQ(m_boxes.texts().last(),
                          (zmena == Zmena::Smazani ? QStringLiteral("Položku nelze smazat. ")
                                                   : QStringLiteral("Položku nelze uložit. ")) +
                              DrzenyZaznam(r.tabulka, r.zaznam, QStringLiteral("petr")) +
                              QStringLiteral(" Položka ani doklad nebyly změněny."));
                EXPECT_EQ(Polozky("P", "0001"), polozky);
                EXPECT_DOUBLE_EQ(H("CastkaVlastni").toDouble(), hlavicka);
                EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), prijem);
                EXPECT_EQ(RadkyDeniku("0001"), denik);
                EXPECT_EQ(c->taPokladnaSD->State(), zmena == Zmena::Nova     ? dsInsert
                                                    : zmena == Zmena::Uprava ? dsEdit
                                                                             : dsBrowse);
                if (zmena != Zmena::Smazani) {
                    EXPECT_DOUBLE_EQ(S("Castka")->AsFloat(), castka) << "as typed";
                }
                EXPECT_EQ(petr->Release(), 0);
                if (zmena == Zmena::Smazani)
                    c->taPokladnaSD->Delete();
                else
                    c->taPokladnaSD->Post();
            }
            EXPECT_FALSE(c->dbS->InTransaction());
            EXPECT_EQ(c->taPokladna->State(), dsBrowse);
            denikOdpovida();
        }
        // Let go while the save waits: saved whole without a word.
        const Zmena zmena = Zmena((poradi++) % 3);
        Session().SetLockWaitMilliseconds(3000);
        auto petr = drzitel(100);
        ASSERT_TRUE(petr->Held());
        const qsizetype boxy = m_boxes.texts().size();
        zmen(zmena);
        EXPECT_NO_THROW(zapis(zmena));
        EXPECT_EQ(m_boxes.texts().size(), boxy);
        EXPECT_EQ(c->taPokladnaSD->State(), dsBrowse);
        EXPECT_EQ(petr->Release(), 0);
        Session().SetLockWaitMilliseconds(50);
        denikOdpovida();
    }
    Session().SetLockWaitMilliseconds(cekani);
}
