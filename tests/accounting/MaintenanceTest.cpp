// The accounting maintenance run: after saves through the rules, every total it rebuilds equals
// what the saves kept, whatever the totals held before the run; a stop or a table held
// elsewhere leaves every table as it was.

#include "CashSaveFixture.h"

#include "MaintenanceItem.h"

namespace {

// Adds to the cash fixture the three steps the tests combine. Ulozeni books through the rules,
// Soucty takes a snapshot of the tables as text, and Poskod spoils the totals behind the rules'
// back. A test then hands a ProtokolUdrzby to RunMaintenance and compares a new snapshot with the
// earlier one. The same object steers the run (where to stop, whether to re-post or check) and
// collects its sections and messages, so a test makes a fresh one for each run.
class MaintenanceTest : public CashSaveTest {
protected:
    // The rows of a table as text, the named fields in order.
    QStringList Obsah(const QString &slozka, const char *tabulka, std::initializer_list<const char *> pole) {
        QStringList out;
        // A table of its own, so reading doesn't move the cursors of the tables in c and l.
        TTable t;
        t.SetDatabaseName(unit + slozka);
        t.SetTableName(QString::fromLatin1(tabulka));
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList radek;
            for (const char *p : pole) {
                // Two decimals keep rounding noise out of the comparison: 250.25 gives "250.25"
                // and 1000 gives "1000.00". An empty field of another type becomes "-", so
                // clearing a flag shows in the text.
                TField *f = t.FieldByName(QLatin1String(p));
                // Amounts to the hundredth, an empty one as 0.
                radek << (f->DataType() == ftFloat ? QString::number(f->IsNull() ? 0.0 : f->AsFloat(), 'f', 2)
                          : f->IsNull()            ? QStringLiteral("-")
                                                   : f->AsString());
            }
            out << radek.join(u'|');
        }
        return out;
    }
    QStringList Soucty() {
        // The lists are joined without table names and compared by position, so a missing, added
        // or reordered row counts as a difference too. CPOKL is in the snapshot although Poskod
        // leaves it alone: the run must not alter the documents themselves.
        return Obsah(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"Rada", "PS", "Prijem", "Vydej"}) +
               Obsah(QStringLiteral("/LDATA/S"), "LSLOUPCE.DB", {"Sloupec", "Obrat"}) +
               Obsah(QStringLiteral("/LDATA/S"), "LDRUHY.DB", {"Druh", "Obrat"}) +
               Obsah(
                   QStringLiteral("/CDATA/S"), "CPZ.DB",
                   {"DoklSRada", "DoklSCislo", "Uhrazeno", "UhrazVlastni", "StavUhrad", "DatumPoslUhrady"}) +
               Obsah(QStringLiteral("/CDATA/S"), "CPZZ.DB",
                     {"DoklSRada", "DoklSCislo", "SmerPlatby", "Mena"}) +
               Obsah(QStringLiteral("/CDATA/S"), "CPOKL.DB",
                     {"Doklad", "Castka", "CastkaVlastni", "SlozenyDokl"});
    }
    // Every rebuilt total overwritten with rubbish, the work list emptied.
    void Poskod() {
        const auto prepis = [this](const QString &slozka, const char *tabulka,
                                   std::initializer_list<const char *> pole) {
            // A fresh table carries none of the handlers of the tables in c and l, so the rubbish
            // is stored without the rules correcting or passing on anything. It goes out of scope
            // before the next table is spoilt, so no hold is left that would stop the run.
            TTable t;
            t.SetDatabaseName(unit + slozka);
            t.SetTableName(QString::fromLatin1(tabulka));
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                t.Edit();
                for (const char *p : pole)
                    t.FieldByName(QLatin1String(p))->SetAsFloat(12345.67);
                t.Post();
            }
        };
        prepis(QStringLiteral("/LDATA/S"), "LDOKLADY.DB", {"PS", "Prijem", "Vydej"});
        prepis(QStringLiteral("/LDATA/S"), "LSLOUPCE.DB", {"Obrat"});
        prepis(QStringLiteral("/LDATA/S"), "LDRUHY.DB", {"Obrat"});
        prepis(QStringLiteral("/CDATA/S"), "CPZ.DB", {"Uhrazeno", "UhrazVlastni"});
        TTable zz;
        zz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        zz.SetTableName(QStringLiteral("CPZZ.DB"));
        zz.Open();
        zz.First();
        // Delete moves on to the following row by itself; a Next here would skip every second one.
        while (!zz.Eof())
            zz.Delete();
        // These tables stay open and would go on showing the rows read before the overwriting.
        for (TTable *t :
             std::initializer_list<TTable *>{l->taDoklRady, l->taSloupce, l->taDruhy, c->taPZ, c->taPZZ})
            t->Refresh();
    }
    // A mix of saves: payments, a renamed and moved payment, a changed mode, a delete.
    void Ulozeni() {
        // What is left at the end: P0002 (250.25, mode "P"), Q0003 (99.99, now naming FP0001),
        // P0004 (0.01) and P0005 (300), both naming FP0002. The tests below count on these numbers
        // and amounts.
        Uloz("P0001", "PRI", 1000, "FP0001", "A");
        Uloz("P0002", "VYD", 250.25, "", "A");
        Uloz("P0003", "PRI", 99.99, "FP0002", "A");
        Najdi("P", "0003");
        c->taPokladna->Edit();
        // The answer must be waiting before the change that raises the question.
        m_boxes.push(IDYES);
        P("Doklad")->SetAsString(QStringLiteral("Q0003"));
        P("DokladS")->SetAsString(QStringLiteral("FP0001"));
        c->taPokladna->Post();
        Najdi("P", "0002");
        c->taPokladna->Edit();
        P("ZpusobUctovani")->SetAsString(QStringLiteral("P"));
        c->taPokladna->Post();
        Uloz("P0004", "VYD", 0.01, "FP0002", "A");
        Uloz("P0005", "PRI", 300, "FP0002", "A");
        Najdi("P", "0001");
        // Leaves FP0001 with the moved 99.99 as its only payment, so a total that still held the
        // 1000 would show.
        c->taPokladna->Delete();
    }
};

TEST_F(MaintenanceTest, EveryTotalEqualsWhatTheSavesKeptWhateverItHeldBefore) {
    Ulozeni();
    const QStringList ulozene = Soucty();
    Poskod();
    // Without a visible difference here the equality after the run would prove nothing.
    ASSERT_NE(Soucty(), ulozene);
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
    EXPECT_EQ(Soucty(), ulozene);
    EXPECT_EQ(item.sekce.first(), QStringLiteral("Inicializace údržby účetnictví"));
    EXPECT_EQ(item.sekce.last(), QStringLiteral("Dokončení údržby účetnictví"));
    // A second run finds nothing to change.
    ProtokolUdrzby znovu;
    c->RunMaintenance(&znovu);
    EXPECT_EQ(Soucty(), ulozene);
    // The tables are back in their normal state: a save goes through the rules again.
    Uloz("P0006", "PRI", 1, "FP0002", "A");
    OverSouctyPokladny();
}

// The date of the last payment is that of the latest payment naming the record, after a save as
// after the maintenance: a later payment deleted gives it back to the earlier one, the last one
// deleted leaves none.
TEST_F(MaintenanceTest, TheLastPaymentDateIsThatOfTheLatestPaymentNamingTheRecord) {
    // The date is set before the Post, because the save is what carries it over to the receivable.
    const auto platba = [this](const char *doklad, QDate datum) {
        Novy(doklad);
        P("KdyVystaveno")->SetAsDateTime(TDateTime::fromDate(datum));
        P("DokladS")->SetAsString(QStringLiteral("FP0002"));
        P("Druh")->SetAsString(QStringLiteral("PRI"));
        P("CastkaVlastni")->SetAsFloat(100);
        c->taPokladna->Post();
    };
    platba("P0001", QDate(2024, 3, 7));
    platba("P0002", QDate(2024, 3, 14));
    EXPECT_EQ(PZ("0002", "DatumPoslUhrady").toDate(), QDate(2024, 3, 14));
    // With the payment of 14 March gone, the date has to fall back to 7 March, which only the
    // remaining payment P0001 can supply.
    Najdi("P", "0002");
    c->taPokladna->Delete();
    EXPECT_EQ(PZ("0002", "DatumPoslUhrady").toDate(), QDate(2024, 3, 7));
    // The snapshot includes DatumPoslUhrady, so the run has to arrive at the same 7 March as the
    // delete did.
    const QStringList ulozene = Soucty();
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    EXPECT_EQ(Soucty(), ulozene);
    Najdi("P", "0001");
    c->taPokladna->Delete();
    EXPECT_FALSE(PZ("0002", "DatumPoslUhrady").toDate().isValid());
}

TEST_F(MaintenanceTest, AStopOrAFailingStepLeavesEveryTableAsItWas) {
    Ulozeni();
    Poskod();
    const QStringList pred = Soucty();
    // One stop falls in the cash section, the other while the lists are being initialised. Both
    // passes compare with the same snapshot, with no new damage between them, because a stopped
    // run must leave the spoilt values in place.
    for (const QString &zastavit : {dmL()->Texty().Pokladna, QStringLiteral("Inicializace seznamů")}) {
        ProtokolUdrzby item;
        item.zastavitV = zastavit;
        c->RunMaintenance(&item);
        // Together with the check for the "beze změny" text below, this makes that text the only
        // critical message.
        ASSERT_EQ(item.kriticke.size(), 1) << item.kriticke.join(u'\n').toStdString();
        EXPECT_EQ(Soucty(), pred) << zastavit.toStdString();
        // The closing section is opened even after a stop, so its presence doesn't tell that the
        // run succeeded.
        EXPECT_EQ(item.sekce.last(), QStringLiteral("Dokončení údržby účetnictví"));
        EXPECT_FALSE(item.sekce.contains(dmL()->Texty().Denik)) << "no later section";
        EXPECT_TRUE(item.kriticke.contains(QStringLiteral("Data účetnictví zůstala beze změny.")));
    }
}

TEST_F(MaintenanceTest, ATableHeldElsewhereStopsTheRunBeforeAnyChange) {
    Ulozeni();
    Poskod();
    const QStringList pred = Soucty();
    // An ordinary open is enough to hold the table. The saves above don't book bank items, so the
    // refusal shows that the run claims its tables up front, not just when it comes to change
    // them.
    TTable drzena;
    drzena.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    drzena.SetTableName(QStringLiteral("CBANKAP.DB"));
    drzena.Open();
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    // Closed only now, since the hold has to last through the whole run.
    drzena.Close();
    EXPECT_EQ(Soucty(), pred);
    ASSERT_FALSE(item.kriticke.isEmpty());
    EXPECT_TRUE(item.kriticke.first().contains(QStringLiteral("CBANKAP")))
        << item.kriticke.first().toStdString();
    EXPECT_EQ(item.sekce.last(), QStringLiteral("Dokončení údržby účetnictví"));
}

TEST_F(MaintenanceTest, TheItemsKeyGeneratorsCatchUpWithTheItemsAfterACompleteRunOnly) {
    Ulozeni();
    // Items written past the generators (one of them with no document of its own), a generator
    // missing and one ahead of its items.
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic"}, {{"Z", "9999", "500"}});
    RowsC(QStringLiteral("CBANKAP.DB"), {"DoklRada", "DoklCislo", "Klic"}, {{"B", "77", "700"}});
    RowsC(QStringLiteral("CPREPRP.DB"), {"DoklRada", "DoklCislo", "Klic"}, {{"PP", "1", "900"}});
    struct Pripad {
        const char *tabulka;
        int pred, po;
    };
    // A generator holds the next free key, and -1 stands for a missing one. After a complete run
    // it is the greatest key plus one, but it never goes down: key 500 lifts 3 to 501, key 700
    // creates 701, while key 900 leaves 2000 as it is.
    const Pripad generatory[] = {{"CPOKLSD.DB", 3, 501}, {"CBANKAP.DB", -1, 701}, {"CPREPRP.DB", 2000, 2000}};
    for (const Pripad &g : generatory)
        SetGenerator(g.tabulka, g.pred);
    // A stop in a later section rolls back what the complete passes before it raised.
    for (const QString &zastavit : {QStringLiteral("Položky bankovních výpisů"), dmL()->Texty().Denik}) {
        ProtokolUdrzby item;
        item.zastavitV = zastavit;
        c->RunMaintenance(&item);
        // Proves that the stop was really reached; a section text that matched nothing would let
        // the run finish and raise the generators.
        ASSERT_TRUE(item.sekce.contains(zastavit)) << item.sekce.join(u'\n').toStdString();
        for (const Pripad &g : generatory)
            EXPECT_EQ(Generator(g.tabulka), g.pred) << zastavit.toStdString() << " " << g.tabulka;
    }
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
    for (const Pripad &g : generatory)
        EXPECT_EQ(Generator(g.tabulka), g.po) << g.tabulka;
    // The next cash item takes the key after the greatest.
    Najdi("P", "0002");
    // The items are attached to the document found just before, so Najdi has to come first; they
    // are detached again at the end.
    c->PripojPolozkyPokladny();
    c->taPokladnaSD->Append();
    c->taPokladnaSD->FieldByName(QStringLiteral("Castka"))->SetAsFloat(1);
    c->taPokladnaSD->Post();
    EXPECT_EQ(c->taPokladnaSD->FieldByName(QStringLiteral("Klic"))->AsInteger(), 501);
    c->OdpojPolozkyPokladny();
}

TEST_F(MaintenanceTest, ASectionRefusedByTheItemRunsNothing) {
    Ulozeni();
    Poskod();
    const QStringList pred = Soucty();
    ProtokolUdrzby item;
    QStringList *a, *b, *k;
    // Opens a section on the item and leaves it open, so the run is refused when it asks for its
    // first one. The three pointers are only there to be filled by the call.
    item.BeginDataCheck(QStringLiteral("Jiná část"), a, b, k);
    c->RunMaintenance(&item);
    // Not even the opening section of the maintenance may be listed.
    EXPECT_EQ(item.sekce, QStringList{QStringLiteral("Jiná část")});
    EXPECT_EQ(Soucty(), pred);
}

} // namespace

namespace {

// Adds the journal side: ZmenRadek changes a stored row without the rules, Uctovano reads the
// posting mark of a document, and Beh makes one run with the chosen options and returns what it
// reported.
class MaintenanceRepostTest : public MaintenanceTest {
protected:
    // The amount of the journal row of the cash document of that number, as a hand change leaves it.
    void ZmenRadek(const char *cislo, double celkem) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        // Looks by number alone, without the series, so the number must be unique in the journal.
        // A failed ASSERT leaves only this helper; the calling test goes on, already marked as
        // failed.
        ASSERT_TRUE(t.Locate(QStringLiteral("DoklCislo"), QString::fromLatin1(cislo)));
        t.Edit();
        t.FieldByName(QStringLiteral("Celkem"))->SetAsFloat(celkem);
        t.Post();
        c->taDenik->Refresh();
    }
    QString Uctovano(const char *rada, const char *cislo) {
        return Ulozeny(rada, cislo, "Uctovano").toString();
    }
    // A run with the options; no critical error.
    ProtokolUdrzby Beh(bool preuctovat, bool kontrolovat = false) {
        ProtokolUdrzby item;
        item.Repost = preuctovat;
        item.CheckRecords = kontrolovat;
        c->RunMaintenance(&item);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
        return item;
    }
};

} // namespace

// A receivable without a direction and with empty flags gets "P" and false, its paid amounts and
// its work-list row as with them, whether the run re-posts (the record written by the
// preparation) or not (written once with its paid amounts).
TEST_F(MaintenanceRepostTest, AnEmptyDirectionAndEmptyFlagsBecomePAndFalseWithOrWithoutReposting) {
    Ulozeni();
    const auto stav = [this] {
        return Obsah(QStringLiteral("/CDATA/S"), "CPZ.DB",
                     {"DoklSRada", "DoklSCislo", "SmerPlatby", "Uhrazeno", "UhrazVlastni", "StavUhrad",
                      "ZpracovatDPH", "Stornovano", "DovozVyvoz", "UhrazenoVse"}) +
               Obsah(QStringLiteral("/CDATA/S"), "CPZZ.DB",
                     {"DoklSRada", "DoklSCislo", "SmerPlatby", "Mena"});
    };
    for (const bool preuctovat : {false, true}) {
        SCOPED_TRACE(preuctovat ? "re-posting" : "rebuild");
        // The expected state comes from a run with the same option, so only the cleared fields can
        // make the later comparison fail.
        Beh(preuctovat);
        const QStringList ocekavany = stav();
        // An empty field would read "|-" after the separator, so this makes sure there is
        // something to clear and to restore. A negative amount would match as well.
        ASSERT_TRUE(ocekavany.filter(QStringLiteral("|-")).isEmpty()) << ocekavany.join(u'\n').toStdString();
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPZ.DB"));
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            t.Edit();
            for (const char *pole : {"SmerPlatby", "ZpracovatDPH", "Stornovano", "DovozVyvoz", "UhrazenoVse"})
                t.FieldByName(QLatin1String(pole))->Clear();
            t.Post();
        }
        // Must be closed before the next run, as a table held open stops it.
        t.Close();
        c->taPZ->Refresh();
        ASSERT_NE(stav(), ocekavany);
        Beh(preuctovat);
        EXPECT_EQ(stav(), ocekavany);
    }
}

TEST_F(MaintenanceRepostTest, AutomaticDocumentsGetFreshRowsAndThoseChangedByHandKeepTheirs) {
    Ulozeni();
    Uloz("P0006", "PRI", 50, "", "A");
    // P0005 changed by hand in the journal; P0006's automatic row spoilt; a row of a document
    // that is gone.
    ZmenRadek("0005", 123);
    // The mark "R" is what protects the row. P0006 below keeps its "A", so its 999 counts as
    // spoilt.
    SetUctovano("0005", "R");
    ZmenRadek("0006", 999);
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CDENIK.DB"),
         {"DoklRada", "DoklCislo", "Klic", "Poradi", "Agenda", "Celkem", "Sloupec"},
         {{"P", "0009", "0", "0", "P", "77", "01"}});
    // Without re-posting every row stays as it is and the totals follow the rows.
    ProtokolUdrzby bez = Beh(false);
    EXPECT_FALSE(bez.sekce.contains(QStringLiteral("Peněžní deník - příprava zaúčtování")));
    EXPECT_EQ(RadkyDeniku("0006"), QStringList{QStringLiteral("0|||999")});
    EXPECT_EQ(RadkyDeniku("0009"), QStringList{QStringLiteral("0|||77")});
    OverSouctyPokladny();

    const ProtokolUdrzby s = Beh(true);
    EXPECT_TRUE(s.chyby.isEmpty()) << s.chyby.join(u'\n').toStdString();
    EXPECT_TRUE(s.sekce.contains(QStringLiteral("Peněžní deník - příprava zaúčtování")));
    struct Pripad {
        const char *rada, *cislo;
        QStringList radky;
        const char *uctovano;
    };
    // P0005 keeps 123 for its "R"; P0006 goes from 999 back to the 50 of its document. P0002 was
    // switched to mode "P" in Ulozeni, so it has no row and the mark "N".
    for (const Pripad &p :
         {Pripad{"P", "0005", {QStringLiteral("0|||123")}, "R"},
          Pripad{"P", "0006", {QStringLiteral("0|||50")}, "A"},
          Pripad{"P", "0004", {QStringLiteral("0|||0.01")}, "A"},
          Pripad{"Q", "0003", {QStringLiteral("0|||99.99")}, "A"}, Pripad{"P", "0002", {}, "N"}}) {
        EXPECT_EQ(RadkyDeniku(p.cislo), p.radky) << p.cislo;
        EXPECT_EQ(Uctovano(p.rada, p.cislo), QLatin1String(p.uctovano)) << p.cislo;
    }
    EXPECT_TRUE(RadkyDeniku("0009").isEmpty()) << "a row without its document goes";
    OverSouctyPokladny();
}

TEST_F(MaintenanceRepostTest, ADocumentThatCannotBePostedKeepsNoRowIsMarkedNAndTheRunGoesOn) {
    Uloz("P0001", "PRI", 100, "", "A");
    Uloz("P0002", "VYD", 40, "", "A");
    // Takes away the column that P0002 posts to, while P0001 can still be posted.
    SmazSloupec("02");
    const ProtokolUdrzby s = Beh(true);
    // The refusal belongs among the errors, not the critical messages, which Beh expects to be
    // empty.
    EXPECT_EQ(s.chyby,
              QStringList{QStringLiteral("P0002: Sloupec 02 není v seznamu sloupců peněžního deníku.")});
    EXPECT_EQ(Uctovano("P", "0002"), QStringLiteral("N"));
    EXPECT_TRUE(RadkyDeniku("0002").isEmpty());
    EXPECT_EQ(Uctovano("P", "0001"), QStringLiteral("A"));
    EXPECT_EQ(RadkyDeniku("0001"), QStringList{QStringLiteral("0|||100")});
}

TEST_F(MaintenanceRepostTest, AHouseholdPostsEveryDocumentAgainWithOrWithoutTheOption) {
    Jednoduche(QStringLiteral("H"));
    Uloz("P0001", "PRI", 100, "FP0001", "A");
    Uloz("P0002", "VYD", 40, "", "A");
    Uloz("P0003", "PRI", 5, "", "P");
    for (const bool preuctovat : {false, true}) {
        // Spoilt anew in each pass, since the run before has put the rows right.
        ZmenRadek("0001", 1);
        ZmenRadek("0002", 2);
        // In a household "R" protects nothing: the row goes from 2 back to 40 and the mark returns
        // to "A", even in the pass without re-posting.
        SetUctovano("0002", "R");
        const ProtokolUdrzby s = Beh(preuctovat);
        EXPECT_TRUE(s.sekce.contains(QStringLiteral("Hotovost")));
        EXPECT_EQ(RadkyDeniku("0001"), QStringList{QStringLiteral("0|||100")}) << preuctovat;
        EXPECT_EQ(RadkyDeniku("0002"), QStringList{QStringLiteral("0|||40")}) << preuctovat;
        EXPECT_TRUE(RadkyDeniku("0003").isEmpty());
        for (const char *cislo : {"0001", "0002"})
            EXPECT_EQ(Uctovano("P", cislo), QStringLiteral("A")) << cislo;
        EXPECT_EQ(Uctovano("P", "0003"), QStringLiteral("N"));
        OverSouctyPokladny();
    }
}

TEST_F(MaintenanceRepostTest, RecordChecksListEveryDocumentAndItemUnderItsDesignation) {
    Uloz("P0001", "PRI", 0);
    Najdi("P", "0001");
    c->PripojPolozkyPokladny();
    // The second item is the zero one, so the warning must name P0001(2) and leave out P0001(1),
    // which has 121.
    for (const double castka : {121.0, 0.0}) {
        c->taPokladnaSD->Append();
        c->taPokladnaSD->FieldByName(QStringLiteral("Castka"))->SetAsFloat(castka);
        c->taPokladnaSD->Post();
    }
    c->OdpojPolozkyPokladny();
    Uloz("P0002", "VYD", 0);
    const ProtokolUdrzby s = Beh(false, true);
    // Takes the sections listed after the closing one: the record checks start only when the
    // maintenance itself is finished, and in exactly this order.
    EXPECT_EQ(
        s.sekce.mid(s.sekce.indexOf(QStringLiteral("Dokončení údržby účetnictví")) + 1),
        (QStringList{QStringLiteral("Pokladna - kontroly"), QStringLiteral("Bankovní výpisy - kontroly"),
                     QStringLiteral("Příkazy k úhradě - kontroly"),
                     QStringLiteral("Pohledávky a závazky - kontroly"),
                     QStringLiteral("Peněžní deník - kontroly")}));
    EXPECT_TRUE(s.varovani.contains(QStringLiteral("P0001(2): Nulová častka.")))
        << s.varovani.join(u'\n').toStdString();
    EXPECT_FALSE(s.varovani.contains(QStringLiteral("P0001(1): Nulová častka.")));
    // P0002 has no items, so the document is warned about under its own designation, without an
    // item number in brackets.
    EXPECT_TRUE(s.varovani.contains(QStringLiteral("P0002: Nulová častka.")));
    // The checks leave the tables as the windows had them.
    EXPECT_EQ(c->taPokladnaSD->MasterSource(), nullptr);
    // No edit may be left open on the cash table either.
    EXPECT_EQ(c->taPokladna->State(), dsBrowse);
}
