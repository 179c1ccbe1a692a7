// The open-item selection over a double-entry unit: journal sides on accounts kept with open
// items and the opening items of CPSSALDO, grouped and split into settled and open groups.

#include "accounting/OpenItemSelection.h"
#include "accounting/AccountingProviders.h"
#include "reportdata/OpenItemLedger.h"
#include "system/FolderLayout.h"
#include "tests/accounting/DmCFixture.h"

#include <gtest/gtest.h>

namespace {

// Radek writes journal rows straight into the unit's table; Vyber then asks the registered
// provider to write its selection into a work table and reads that table back. The tests thus
// compare what was really stored, and they go through the same registration that the year-end
// closing uses.
class OpenItemSelectionTest : public DmCTest {
protected:
    void SetUp() override {
        DmCTest::SetUp();
        // Seeding must not go on if the base fixture failed, because a fatal failure there ends
        // only its own SetUp.
        if (HasFatalFailure())
            return;
        SetFirma("DruhPS", QStringLiteral("PS"));
        TTable rozvrh;
        rozvrh.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        rozvrh.SetTableName(QStringLiteral("LROZVRH.DB"));
        rozvrh.Open();
        // Only 311 and 321 are flagged for open items. A row between 221 and 311 therefore gives
        // one item, on 311, and its 221 side is ignored.
        for (const auto &[ucet, typ, saldo] :
             {std::tuple{"311", "A", true}, std::tuple{"321", "P", true}, std::tuple{"221", "A", false},
              std::tuple{"602", "V", false}, std::tuple{"701", "P", false}, std::tuple{"702", "P", false},
              std::tuple{"710", "P", false}, std::tuple{"431", "P", false}}) {
            rozvrh.Append();
            rozvrh.FieldByName(QStringLiteral("Ucet"))->SetAsString(QString::fromLatin1(ucet));
            rozvrh.FieldByName(QStringLiteral("Nazev"))
                ->SetAsString(QStringLiteral("Účet ") + QLatin1String(ucet));
            rozvrh.FieldByName(QStringLiteral("TypUctu"))->SetAsString(QString::fromLatin1(typ));
            rozvrh.FieldByName(QStringLiteral("Saldokontni"))->SetAsBoolean(saldo);
            rozvrh.Post();
        }
        // The accounts were added through a separate table object, so the data module's table is
        // refreshed to make them visible to it.
        l->taRozvrh->Refresh();
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "Nazev", "SmerPlatby"},
             {{"PS", "Počáteční stav", "P"}});
        l->taDruhy->Refresh();
        // The four account numbers stored in these settings are all present in the chart of
        // accounts seeded above.
        for (const auto &[pole, ucet] :
             {std::pair{"UcetPocatecniRozvazny", "701"}, std::pair{"UcetKonecnyRozvazny", "702"},
              std::pair{"UcetZiskuAZtrat", "710"}, std::pair{"UcetHV", "431"}})
            SetFirma(pole, QString::fromLatin1(ucet));
        slozka = Root(QStringLiteral("work"));
        // Registering in SetUp gives each test a working provider, even after a test that
        // registered a null one. The registry takes over ownership of the object.
        RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
    }

    // A journal row of one document: its series and number, date, kind, accounts, mark, amount.
    void Radek(const char *rada, const char *cislo, QDate datum, const char *druh, const char *md,
               const char *d, const char *parZnak, double celkem) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        t.Append();
        // Text fields go through this helper. The key, date and amount use typed setters below, so
        // they don't depend on how a date or a decimal number is written as text.
        const auto set = [&t](const char *pole, const QString &hodnota) {
            t.FieldByName(QLatin1String(pole))->SetAsString(hodnota);
        };
        set("DoklRada", QString::fromLatin1(rada));
        set("DoklCislo", QString::fromLatin1(cislo));
        set("Doklad", QString::fromLatin1(rada) + QLatin1String(cislo));
        // The key rises with every row, so rows of one test never share a key, even when their
        // other fields agree.
        t.FieldByName(QStringLiteral("Klic"))->SetAsInteger(++m_klic);
        set("Druh", QString::fromLatin1(druh));
        t.FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(datum));
        set("UcetMD", QString::fromLatin1(md));
        set("UcetD", QString::fromLatin1(d));
        set("ParZnak", QString::fromLatin1(parZnak));
        set("Firma", QStringLiteral("ABC"));
        t.FieldByName(QStringLiteral("Celkem"))->SetAsFloat(celkem);
        t.Post();
    }

    // The default comparison is exact for the amounts too, so the tolerance of the selection plays
    // no part in checking its result: 999.9995 must come back as 999.9995.
    struct Vysledek {
        QString ucet, parZnak, doklad;
        double md, d;
        bool operator==(const Vysledek &) const = default;
    };
    // The rows of the selection, in table order.
    std::vector<Vysledek> Vyber(bool vyrovnane, TDateTime doo = TDateTime::fromDate(QDate(2024, 12, 31))) {
        // The flag vyrovnane chooses between settled groups (true) and open ones (false). The zero
        // start date leaves out none of the rows, and a zero end date lifts the upper limit, as
        // the last check of the first test shows.
        EXPECT_TRUE(VyberOtevrenychPolozekProvider().NevyrovnaneDoTabulky(QStringLiteral("PSSNEW.DB"), slozka,
                                                                          vyrovnane, TDateTime(0.0), doo));
        TTable t;
        t.SetDatabaseName(slozka);
        t.SetTableName(QStringLiteral("PSSNEW.DB"));
        t.Open();
        std::vector<Vysledek> radky;
        // The rows are kept in the order of the table and not sorted, so the tests also pin down
        // the order in which the selection stores them.
        for (t.First(); !t.Eof(); t.Next())
            radky.push_back({t.FieldByName(QStringLiteral("Ucet"))->AsString(),
                             t.FieldByName(QStringLiteral("ParZnak"))->AsString(),
                             t.FieldByName(QStringLiteral("Doklad"))->AsString(),
                             t.FieldByName(QStringLiteral("CelkemMD"))->AsFloat(),
                             t.FieldByName(QStringLiteral("CelkemD"))->AsFloat()});
        return radky;
    }

    QString slozka;
    int m_klic = 0;
};

// This is the same day as the default end of Vyber, so a row dated x is still inside the selection
// and x.addDays(1), 1 January 2025, is outside.
const QDate x(2024, 12, 31);

TEST_F(OpenItemSelectionTest, GroupsOfOneMarkThatCancelAreSettledTheOthersOpen) {
    Radek("FV", "1", x.addDays(-30), "", "311", "602", "A1", 1000); // invoice
    Radek("BV", "1", x.addDays(-10), "", "221", "311", "A1", 1000); // its payment
    Radek("FV", "2", x.addDays(-20), "", "311", "602", "A2", 1000); // paid but for 0.0005
    Radek("BV", "2", x.addDays(-5), "", "221", "311", "A2", 999.9995);
    Radek("FV", "3", x.addDays(-20), "", "311", "602", "A3", 1000); // paid but for 0.01
    Radek("BV", "3", x.addDays(-4), "", "221", "311", "A3", 999.99);
    Radek("FP", "1", x.addDays(-3), "", "602", "321", "", 200); // empty marks pair
    Radek("BV", "4", x.addDays(-2), "", "321", "221", "", 200);
    // A3 has 1000 against 999.99. This row supplies the missing 0.01, so the mark is open up to x
    // and settled once the end date is lifted.
    Radek("BV", "5", x.addDays(1), "", "221", "311", "A3", 0.01);   // after x: left out
    // This row has no counterpart, so it would be listed as an open group A9 if its kind didn't
    // exclude it.
    Radek("PS", "1", x.addDays(-40), "PS", "311", "602", "A9", 50); // opening kind: left out

    // FV3 comes before BV3 because it is sixteen days older; ordering by document would put them
    // the other way round.
    EXPECT_EQ(Vyber(false),
              (std::vector<Vysledek>{{"311", "A3", "FV3", 1000, 0}, {"311", "A3", "BV3", 0, 999.99}}));
    const std::vector<Vysledek> vyrovnane = Vyber(true);
    // The size is an ASSERT because the lines below index the vector, and reading past its end
    // would be undefined.
    ASSERT_EQ(vyrovnane.size(), 6u);
    EXPECT_EQ(vyrovnane[0], (Vysledek{"311", "A1", "FV1", 1000, 0}));
    EXPECT_EQ(vyrovnane[1], (Vysledek{"311", "A1", "BV1", 0, 1000}));
    EXPECT_EQ(vyrovnane[3], (Vysledek{"311", "A2", "BV2", 0, 999.9995}));
    EXPECT_EQ(vyrovnane[4], (Vysledek{"321", "", "FP1", 0, 200}));
    EXPECT_EQ(vyrovnane[5], (Vysledek{"321", "", "BV4", 200, 0}));
    // With the row after x, the mark A3 is settled as well.
    EXPECT_TRUE(Vyber(false, TDateTime(0.0)).empty());
}

TEST_F(OpenItemSelectionTest, OpeningItemsUpToTheDateJoinTheirGroups) {
    // Side "M" becomes a debit and "D" a credit. B1 (300 debit) meets the payment of 300 below and
    // is settled; B2 stays open with a credit of 80; B3 is dated a day after the end; B4 is on
    // 221, which isn't kept with open items. Only B2 is left.
    RowsC(QStringLiteral("CPSSALDO.DB"),
          {"DoklRada", "DoklCislo", "Klic", "Doklad", "KdyUcPripad", "ParZnak", "Ucet", "Strana", "Castka",
           "Firma"},
          {{"PS", "1", "1", "PS1", "01.01.2024", "B1", "311", "M", "300", "ABC"},
           {"PS", "1", "2", "PS1", "01.01.2024", "B2", "321", "D", "80", "ABC"},
           {"PS", "1", "3", "PS1", "01.01.2025", "B3", "311", "M", "70", "ABC"},
           {"PS", "1", "4", "PS1", "01.01.2024", "B4", "221", "M", "70", "ABC"}});
    Radek("BV", "1", x.addDays(-10), "", "221", "311", "B1", 300);
    EXPECT_EQ(Vyber(false), (std::vector<Vysledek>{{"321", "B2", "PS1", 0, 80}}));
}

TEST_F(OpenItemSelectionTest, TheTargetIsWrittenAnewAndTheNullProviderRefuses) {
    Radek("FV", "1", x.addDays(-30), "", "311", "602", "A1", 10);
    EXPECT_EQ(Vyber(false).size(), 1u);
    // The payment settles A1, so the second selection has no rows. As both runs write to the same
    // PSSNEW.DB, a row left over from the first would show here.
    Radek("BV", "1", x.addDays(-10), "", "221", "311", "A1", 10);
    EXPECT_TRUE(Vyber(false).empty());

    // After a null registration the accessor still returns an object that can be called, and it is
    // the call that throws. Callers therefore get an exception with a readable message and needn't
    // test for null.
    RegisterVyberOtevrenychPolozekProvider(nullptr);
    try {
        VyberOtevrenychPolozekProvider().NevyrovnaneDoTabulky(QStringLiteral("PSSNEW.DB"), slozka, false,
                                                              TDateTime(0.0), TDateTime(0.0));
        // Reached only if the call returned normally, so a provider that quietly did nothing would
        // fail the test as well.
        FAIL() << "the null provider answered";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Výběr otevřených položek saldokonta není k dispozici."));
    }
}

} // namespace

// The year-end's opening items of the subledger, through the selection.
class YearEndPSSaldoTest : public OpenItemSelectionTest {
protected:
    // One stored opening item: a single amount with its side, "M" or "D". The amount is compared
    // exactly, so the closing's rounding is checked too.
    struct Polozka {
        int klic;
        QString ucet, parZnak, doklad, strana;
        double castka;
        bool operator==(const Polozka &) const = default;
    };
    // Opens the table anew on every call, so it returns what is stored at that moment. The tests
    // call it before and after a closing to see whether anything changed.
    std::vector<Polozka> Saldo() {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPSSALDO.DB"));
        t.Open();
        std::vector<Polozka> radky;
        for (t.First(); !t.Eof(); t.Next())
            radky.push_back({t.FieldByName(QStringLiteral("Klic"))->AsInteger(),
                             t.FieldByName(QStringLiteral("Ucet"))->AsString(),
                             t.FieldByName(QStringLiteral("ParZnak"))->AsString(),
                             t.FieldByName(QStringLiteral("Doklad"))->AsString(),
                             t.FieldByName(QStringLiteral("Strana"))->AsString(),
                             t.FieldByName(QStringLiteral("Castka"))->AsFloat()});
        return radky;
    }
    // The folder is listed and names are compared without regard to case, because a plain
    // existence check would miss a differently spelled name on a case-sensitive file system.
    bool PracovniTabulka() const {
        for (const QFileInfo &f : QDir(GetWrkDir()).entryInfoList(QDir::Files))
            if (f.fileName().compare(QStringLiteral("PSSNEW.DB"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

TEST_F(YearEndPSSaldoTest, OpenItemsReplaceTheOpeningItemsAndTheWorkTableGoes) {
    // This item has no payment, so it must be carried over into the new opening items with its
    // amount, side and mark, under a new key.
    RowsC(QStringLiteral("CPSSALDO.DB"),
          {"DoklRada", "DoklCislo", "Klic", "Doklad", "KdyUcPripad", "ParZnak", "Ucet", "Strana", "Castka"},
          {{"PS", "1", "1", "PS1", "01.01.2024", "B1", "321", "D", "80"}});
    // A3 differs by 1000.004 - 999.99 = 0.014 and stays open, and the amount is expected to be
    // stored as 1000.00. A4 cancels out, and A5 is dated two days after the closing, so neither is
    // carried over.
    Radek("FV", "3", x.addDays(-20), "", "311", "602", "A3", 1000.004);
    Radek("BV", "3", x.addDays(-4), "", "221", "311", "A3", 999.99);
    Radek("FV", "4", x.addDays(-20), "", "311", "602", "A4", 10);
    Radek("BV", "4", x.addDays(-4), "", "221", "311", "A4", 10);
    Radek("FV", "5", x.addDays(2), "", "311", "602", "A5", 10);
    // The selection gives FV3 of 11 December, BV3 of 27 December and then PS1 on 321, which get
    // the numbers 1, 2 and 3. Read back, BV3 precedes FV3, hence the expected sequence 2, 1, 3.
    c->CloseYearPSSaldo(TDateTime::fromDate(x));
    // Numbered in the selection's order (account, mark, date), read back in key order.
    EXPECT_EQ(Saldo(), (std::vector<Polozka>{{2, "311", "A3", "BV3", "D", 999.99},
                                             {1, "311", "A3", "FV3", "M", 1000.00},
                                             {3, "321", "B1", "PS1", "D", 80}}));
    EXPECT_FALSE(PracovniTabulka());
}

TEST_F(YearEndPSSaldoTest, WithoutTheSelectionNothingChangesAndNoWorkTableStays) {
    RowsC(QStringLiteral("CPSSALDO.DB"),
          {"DoklRada", "DoklCislo", "Klic", "Doklad", "KdyUcPripad", "ParZnak", "Ucet", "Strana", "Castka"},
          {{"PS", "1", "1", "PS1", "01.01.2024", "B1", "321", "D", "80"}});
    // The content is taken before the closing, so the check after the exception covers every
    // compared field of the old items.
    const std::vector<Polozka> pred = Saldo();
    RegisterVyberOtevrenychPolozekProvider(nullptr);
    try {
        c->CloseYearPSSaldo(TDateTime::fromDate(x));
        // ADD_FAILURE lets the test go on, so the table and the work folder are still checked even
        // if the closing didn't throw; FAIL would leave the test here.
        ADD_FAILURE() << "closed without the selection";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Výběr otevřených položek saldokonta není k dispozici."));
    }
    EXPECT_EQ(Saldo(), pred);
    EXPECT_FALSE(PracovniTabulka());
}

// A stop in either pass of the closing's selection is a cancel: no work table, no opening item
// changed.
TEST_F(YearEndPSSaldoTest, AStopInAPassLeavesTheOpeningItemsAsTheyWere) {
    RowsC(QStringLiteral("CPSSALDO.DB"),
          {"DoklRada", "DoklCislo", "Klic", "Doklad", "KdyUcPripad", "ParZnak", "Ucet", "Strana", "Castka"},
          {{"PS", "1", "1", "PS1", "01.01.2024", "B1", "321", "D", "80"}});
    // With one journal row and one opening item in place, neither of the two sources is empty.
    Radek("FV", "3", x.addDays(-20), "", "311", "602", "A3", 1000);
    const std::vector<Polozka> pred = Saldo();
    // Both rounds use the same data and the same saved content. That works because a cancelled
    // closing must leave the items untouched, which the first round checks before the second
    // begins.
    for (const int pruchod : {1, 2}) {
        SCOPED_TRACE(pruchod);
        // A new provider is needed in each round, since registering it gives its ownership away.
        auto vyber = std::make_unique<TSaldokontoVyber>();
        // Returning true asks the selection to stop, here as soon as the given pass reports
        // progress. The pass number is captured by value because the provider stays registered
        // after the round's variable is gone.
        vyber->Prubeh = [pruchod](int p, int, int) { return p == pruchod; };
        RegisterVyberOtevrenychPolozekProvider(std::move(vyber));
        // The stop has to come out as EUserCancelled, so that a caller can tell a cancel from the
        // plain Exception of an unavailable selection.
        EXPECT_THROW(c->CloseYearPSSaldo(TDateTime::fromDate(x)), EUserCancelled);
        EXPECT_EQ(Saldo(), pred);
        EXPECT_FALSE(PracovniTabulka());
    }
}
