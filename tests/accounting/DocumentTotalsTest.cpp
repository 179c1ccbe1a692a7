// The totals of a save gathered in memory: written once at the end of the outermost frame, inside
// its transaction, with the payment state of a receivable replayed as the save asked for it;
// dropped with a rollback; written at once outside any frame; a frame gathering its own locks
// them when its work ends.

#include "JournalFixture.h"

#include "accounting/DocumentTotals.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "tests/support/EngineErrors.h"
#include "tests/support/ScopedLockWait.h"

namespace {

struct Stav {
    double uhrazeno;
    const char *pismeno; // empty: never written
    QDate datum;         // null: none
};

} // namespace

class DocumentTotalsTest : public JournalTest {
protected:
    // The paid amount, letter and date of the last payment of FV<cislo>.
    void OverStav(const char *cislo, const Stav &ocekavany, const char *pripad) {
        EXPECT_NEAR(PZ(cislo, "Uhrazeno").toDouble(), ocekavany.uhrazeno, 0.005) << pripad << " FV" << cislo;
        EXPECT_EQ(PZ(cislo, "StavUhrad").toString(), QString::fromLatin1(ocekavany.pismeno))
            << pripad << " FV" << cislo;
        const QVariant datum = PZ(cislo, "DatumPoslUhrady");
        if (ocekavany.datum.isNull())
            EXPECT_TRUE(datum.isNull()) << pripad << " FV" << cislo << " " << datum.toString().toStdString();
        else
            EXPECT_EQ(datum.toDate(), ocekavany.datum) << pripad << " FV" << cislo;
    }
};

TEST_F(DocumentTotalsTest, ASavesTotalsWaitForTheEndOfItsOutermostFrameAndAreThenAllWritten) {
    Pohledavka("1", "5000");
    TUkladaciRamec ramec(*c, {.titulek = QStringLiteral("Doklad")});
    const bool ulozeno = ramec.Proved([&] {
        // Two postings inside the document's save: each joins its frame.
        ASSERT_TRUE(c->Zauctuj(Doklad("1", 1210, 210)));
        ASSERT_TRUE(c->Zauctuj(Platba("2", "1", 400, "P", QDate(2024, 3, 10))));
        EXPECT_EQ(Radky().size(), 3u) << "the rows are written as they come";
        for (const char *ucet : {"311100", "311", "604100", "221100"})
            EXPECT_DOUBLE_EQ(Ucet(ucet, "ObratMD") + Ucet(ucet, "ObratD"), 0) << ucet;
        EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
        EXPECT_TRUE(c->SouctyUlozeni().Sbira());
    });
    ASSERT_TRUE(ulozeno);
    EXPECT_FALSE(c->dbS->InTransaction());
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 1210);
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratD"), 400);
    EXPECT_DOUBLE_EQ(Ucet("311", "ObratMD"), 1210) << "the synthetic row follows its analytic rows";
    EXPECT_DOUBLE_EQ(Ucet("343100", "ObratD"), 210);
    EXPECT_DOUBLE_EQ(Ucet("604100", "ObratD"), 1000);
    OverStav("1", {400, "C", QDate(2024, 3, 10)}, "after the save");
    OverSoucty();
    EXPECT_TRUE(c->SouctyUlozeni().Prazdne());
}

// Each case: payments posted alone first, then changes made in one save; the receivable ends
// as the same changes made one by one leave it.
TEST_F(DocumentTotalsTest, ThePaymentStateOfOneSaveIsTheOneItsStepsLeaveInTurn) {
    struct Platba_ {
        const char *cislo, *pohledavka;
        double castka;
        QDate datum;
    };
    struct Pripad {
        const char *nazev;
        std::vector<Platba_> predem;
        std::vector<Platba_> zaucto;       // posted in the save
        std::vector<const char *> odebrat; // unposted in the save, before the postings
        Stav fv1, fv2;
    } pripady[] = {
        {"a payment reposted with an earlier date after its removal",
         {{"1", "1", 400, QDate(2024, 3, 10)}},
         {{"1", "1", 300, QDate(2024, 3, 5)}},
         {"1"},
         {300, "C", QDate(2024, 3, 5)},
         {0, "", {}}}, // untouched
        {"a payment moved to another receivable",
         {{"1", "1", 400, QDate(2024, 3, 10)}},
         {{"1", "2", 400, QDate(2024, 3, 12)}},
         {},
         {0, "N", {}},
         {400, "C", QDate(2024, 3, 12)}},
        {"two payments settle the receivable in one save",
         {},
         {{"1", "1", 600, QDate(2024, 3, 20)}, {"2", "1", 400, QDate(2024, 3, 15)}},
         {},
         {1000, "U", QDate(2024, 3, 20)},
         {0, "", {}}}, // untouched
        // The last payment date is that of the latest payment still naming the receivable.
        {"a payment taken back and nothing else",
         {{"1", "1", 400, QDate(2024, 3, 10)}, {"2", "1", 100, QDate(2024, 3, 1)}},
         {},
         {"1"},
         {100, "C", QDate(2024, 3, 1)},
         {0, "", {}}}, // untouched
    };
    // Each case on receivables and payments of its own numbers: FV<k>1, FV<k>2, B<k><n>.
    int k = 0;
    for (const Pripad &p : pripady) {
        const QByteArray pripad = QByteArray::number(++k);
        const auto cislo = [&](const char *n) { return pripad + n; };
        Pohledavka(cislo("1"), "1000");
        Pohledavka(cislo("2"), "1000");
        const auto zauctuj = [&](const Platba_ &pl) {
            return c->Zauctuj(Platba(cislo(pl.cislo), cislo(pl.pohledavka), pl.castka, "P", pl.datum));
        };
        for (const Platba_ &pl : p.predem)
            ASSERT_TRUE(zauctuj(pl)) << p.nazev;
        TUkladaciRamec ramec(*c, {.titulek = QStringLiteral("Doklad")});
        ASSERT_TRUE(ramec.Proved([&] {
            for (const char *n : p.odebrat)
                ASSERT_TRUE(
                    c->UnpostDocument(QStringLiteral("B"), QString::fromLatin1(cislo(n)), 0, true, 0));
            for (const Platba_ &pl : p.zaucto)
                ASSERT_TRUE(zauctuj(pl));
        })) << p.nazev;
        OverStav(cislo("1"), p.fv1, p.nazev);
        OverStav(cislo("2"), p.fv2, p.nazev);
    }
    OverSoucty();
}

TEST_F(DocumentTotalsTest, ACallersRollbackDropsWhatItsFramesGatheredAndWroteAndTheNextSaveStartsClean) {
    Pohledavka("1", "1000");
    {
        TdmC::TUkladaciTransakce transakce(*c);
        ASSERT_TRUE(c->Zauctuj(Platba("1", "1", 400, "P", QDate(2024, 3, 10))));
        // The posting's frame is the outermost one: its end wrote the totals into the
        // caller's transaction.
        EXPECT_DOUBLE_EQ(Ucet("221100", "ObratMD"), 400);
        EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 400);
        // Gathered by a frame that failed: left for the caller's transaction.
        {
            TUkladaciRamec ramec(*c, {.titulek = QStringLiteral("Doklad")});
            c->SouctyUlozeni().Pridej(l->taDruhy, QStringLiteral("Druh"), {QStringLiteral("PRI")},
                                      QStringLiteral("Obrat"), 50, QStringLiteral("Druhy"), true);
        }
        EXPECT_FALSE(c->SouctyUlozeni().Prazdne());
        transakce.Rollback();
    }
    EXPECT_TRUE(c->SouctyUlozeni().Prazdne());
    EXPECT_DOUBLE_EQ(Ucet("221100", "ObratMD"), 0);
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
    EXPECT_TRUE(PZ("1", "DatumPoslUhrady").isNull());

    ASSERT_TRUE(c->Zauctuj(Platba("2", "1", 100, "P", QDate(2024, 3, 11))));
    OverStav("1", {100, "C", QDate(2024, 3, 11)}, "a later save");
    OverSoucty();

    // What a failed frame left is written by the caller's commit when the caller goes on.
    {
        TdmC::TUkladaciTransakce transakce(*c);
        {
            TUkladaciRamec ramec(*c, {.titulek = QStringLiteral("Doklad")});
            c->SouctyUlozeni().Pridej(l->taDruhy, QStringLiteral("Druh"), {QStringLiteral("PS")},
                                      QStringLiteral("Obrat"), 50, QStringLiteral("Druhy"), true);
        }
        transakce.Commit();
    }
    EXPECT_DOUBLE_EQ(Hodnota(QStringLiteral("/LDATA/S"), "LDRUHY.DB", QStringLiteral("Druh"),
                             QStringLiteral("PS"), "Obrat")
                         .toDouble(),
                     50);
}

TEST_F(DocumentTotalsTest, AReceivableHeldByAnotherStationFailsTheWriteAtTheEndNamingItsHolder) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Pohledavka("1", "1000");
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPZ.DB"),
                            QStringLiteral("DoklSCislo"), QStringLiteral("1"));
    ASSERT_TRUE(holder.Held());
    m_boxes.push(IDNO);
    EXPECT_THROW(c->Zauctuj(Platba("1", "1", 400, "P", QDate(2024, 3, 10))), EAbort);
    EXPECT_TRUE(
        m_boxes.texts().last().startsWith(QStringLiteral("Nelze aktualizovat údaje v tabulce Pohledávky")))
        << m_boxes.texts().last().toStdString();
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Záznam uzamčen uživatelem petr.")));
    EXPECT_TRUE(Radky().empty());
    EXPECT_DOUBLE_EQ(Ucet("221100", "ObratMD"), 0);
    EXPECT_TRUE(c->SouctyUlozeni().Prazdne());
    EXPECT_EQ(holder.Release(), 0);
    ASSERT_TRUE(c->Zauctuj(Platba("1", "1", 400, "P", QDate(2024, 3, 10))));
    OverStav("1", {400, "C", QDate(2024, 3, 10)}, "after the holder let go");
    OverSoucty();
}

// A frame gathering its own (a document's series and the documents it pays) locks them when its
// own work ends, where the stations always took them, and the save writes each row once at its
// end, also one that a posting after the frame changes again; a failed frame leaves none of its
// rows.
TEST_F(DocumentTotalsTest, ASyntheticRowSummedByASaveCountsWhatAnotherStationCommittedDuringIt) {
    // A save that reads the chart while another station changes an analytic row and commits
    // (saves take the series and the journal first, so here the other station writes the chart
    // alone, as a correction of its turnovers would); the save's own postings leave every
    // analytic row as it was, and it sums the synthetic row: the sum counts the other station's
    // change.
    ASSERT_TRUE(c->Zauctuj(Doklad("1", 1210, 210)));
    auto petr = DruhaStanice(QStringLiteral("petr"), [this](const ChildProcess::Link &link) {
        link.await();
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LROZVRH.DB"));
        t.Open();
        if (!t.Locate(QStringLiteral("Ucet"), QStringLiteral("311100")))
            return false;
        t.Edit();
        TField *obrat = t.FieldByName(QStringLiteral("ObratMD"));
        obrat->SetAsFloat(obrat->AsFloat() + 605);
        t.Post();
        return true;
    });
    TUkladaciRamec ramec(*c, {.titulek = QStringLiteral("Doklad")});
    ASSERT_TRUE(ramec.Proved([&] {
        EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 1210);
        petr->tell('g');
        ASSERT_EQ(Dokonci(*petr), 0);
        c->SouctyUlozeni().Syntetika(QStringLiteral("311100"), QStringLiteral("Účtový rozvrh"));
    }));
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 1815);
    EXPECT_DOUBLE_EQ(Ucet("311", "ObratMD"), 1815) << "the synthetic row sums its analytic rows as committed";
}

TEST_F(DocumentTotalsTest, AFrameGatheringItsOwnLocksThemWhenItsWorkEndsAndTheSaveWritesEachRowOnce) {
    Pohledavka("1", "1000");
    const auto druh = [this](const char *kod) {
        return Hodnota(QStringLiteral("/LDATA/S"), "LDRUHY.DB", QStringLiteral("Druh"),
                       QString::fromLatin1(kod), "Obrat")
            .toDouble();
    };
    const auto pridej = [this](const char *kod, double castka) {
        c->SouctyUlozeni().Pridej(l->taDruhy, QStringLiteral("Druh"), {QString::fromLatin1(kod)},
                                  QStringLiteral("Obrat"), castka, QStringLiteral("Druhy"), true);
    };
    // The paid amount of FV1 and its state, as a cash document's save gathers them.
    const auto plat = [this](double castka) {
        c->SouctyUlozeni().Pridej(c->taPZ, QStringLiteral("DoklSRada;DoklSCislo"),
                                  {QStringLiteral("FV"), QStringLiteral("1")}, QStringLiteral("Uhrazeno"),
                                  castka, QStringLiteral("Pohledávky a závazky"), false);
        const QVariant datum = QDate(2024, 3, 10);
        c->SouctyUlozeni().StavUhrady(c->taPZ, QStringLiteral("FV"), QStringLiteral("1"), &datum,
                                      QStringLiteral("Pohledávky a závazky"));
    };
    // Whether another station could lock the row of this key now: a process of its own that
    // touches nothing of this one's tables, whose transaction it would otherwise end.
    const auto jinaStanice = [this](const char *soubor, const QVariantList &klic) {
        const QString cesta = unit +
                              (soubor[0] == 'L' ? QStringLiteral("/LDATA/S/") : QStringLiteral("/CDATA/S/")) +
                              QString::fromLatin1(soubor);
        ChildProcess jina([&](const ChildProcess::Link &) {
            px::lock::setUserName(QStringLiteral("petr"));
            auto t = px::Table::open(cesta);
            px::Cursor kurzor = t->cursor();
            px::KeyValues hodnoty(klic.begin(), klic.end());
            if (!kurzor.seek(hodnoty))
                return 2;
            int drzitel = 0;
            const int chyba = engineErrorCode([&] { t->lockRecord(kurzor.bookmark(), &drzitel); });
            return chyba == 0 ? 0 : chyba == dbierr::Locked ? 1 : 3;
        });
        const int vysledek = jina.wait();
        EXPECT_TRUE(vysledek == 0 || vysledek == 1) << soubor << " " << vysledek;
        return vysledek == 0;
    };
    const QVariantList ps{QStringLiteral("PS")}, fv1{QStringLiteral("FV"), QStringLiteral("1")};
    ASSERT_TRUE(c->taPZ->Active());
    ASSERT_TRUE(jinaStanice("LDRUHY.DB", ps)) << "the row is free before the save";
    const quint64 pred = ZapisyPZ();
    TUkladaciRamec ramec(*c, {.titulek = QStringLiteral("Doklad")});
    ASSERT_TRUE(ramec.Proved([&] {
        pridej("PRI", 10);
        {
            TUkladaciRamec vlastni(*c, {.titulek = QStringLiteral("Doklad"), .vlastniSoucty = true});
            ASSERT_TRUE(vlastni.Proved([&] {
                pridej("PS", 20);
                pridej("PRI", 5);
                plat(400);
                // A frame inside it gathers for it too.
                TUkladaciRamec vnitrni(*c, {.titulek = QStringLiteral("Doklad")});
                ASSERT_TRUE(vnitrni.Proved([&] { pridej("PS", 2); }));
            }));
        }
        EXPECT_FALSE(jinaStanice("LDRUHY.DB", ps)) << "locked at the end of its own frame";
        EXPECT_FALSE(jinaStanice("CPZ.DB", fv1)) << "locked at the end of its own frame";
        EXPECT_DOUBLE_EQ(druh("PS"), 0) << "written with the save";
        EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0) << "written with the save";
        // A posting after it pays the same receivable.
        ASSERT_TRUE(c->Zauctuj(Platba("1", "1", 100, "P", QDate(2024, 3, 12))));
        EXPECT_FALSE(c->SouctyUlozeni().Prazdne());

        // One that fails inside the save: its rows go with it, the save's stay.
        TUkladaciRamec chybny(*c, {.titulek = QStringLiteral("Doklad"), .vlastniSoucty = true});
        EXPECT_THROW(chybny.Proved([&] {
            pridej("PS", 300);
            plat(100);
            throw EDatabaseError(QStringLiteral("chyba"));
        }),
                     EDatabaseError);
    }));
    EXPECT_EQ(ZapisyPZ() - pred, 1u) << "the receivable written more than once in one save";
    EXPECT_DOUBLE_EQ(druh("PRI"), 15);
    EXPECT_DOUBLE_EQ(druh("PS"), 22);
    OverStav("1", {500, "C", QDate(2024, 3, 12)}, "the frame's payment and the posting's");
    EXPECT_TRUE(c->SouctyUlozeni().Prazdne());
    EXPECT_TRUE(jinaStanice("LDRUHY.DB", ps)) << "the lock goes with the save";
    EXPECT_TRUE(jinaStanice("CPZ.DB", fv1)) << "the lock goes with the save";

    // A save that fails after such a frame locked its rows, none of them written yet, gives the
    // locks back with its rollback.
    TUkladaciRamec nezdar(*c, {.titulek = QStringLiteral("Doklad")});
    nezdar.Popis().poSelhani = TPoSelhani::Nic;
    EXPECT_FALSE(nezdar.Proved([&] {
        TUkladaciRamec vlastni(*c, {.titulek = QStringLiteral("Doklad"), .vlastniSoucty = true});
        ASSERT_TRUE(vlastni.Proved([&] { plat(50); }));
        throw EDatabaseError(QStringLiteral("chyba"));
    }));
    EXPECT_TRUE(jinaStanice("CPZ.DB", fv1)) << "the rollback gives the lock back";
    OverStav("1", {500, "C", QDate(2024, 3, 12)}, "after the failed save");
}

// A row of a frame gathering its own that cannot be written fails the frame named by the row's
// table and its holder, whatever whole stage the frame runs, and rolls back what it did.
TEST_F(DocumentTotalsTest, AHeldRowOfAFrameGatheringItsOwnFailsItNamingTheRowsTable) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Pohledavka("1", "1000");
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
                            QStringLiteral("Druh"), QStringLiteral("PS"));
    ASSERT_TRUE(holder.Held());
    TUkladaciRamec ramec(
        *c, {.titulek = QStringLiteral("Doklad"), .poSelhani = TPoSelhani::Nic, .vlastniSoucty = true});
    ramec.Etapa(QStringLiteral("Celý krok"), true);
    EXPECT_FALSE(ramec.Proved([&] {
        ASSERT_TRUE(c->Zauctuj(Platba("1", "1", 400, "P", QDate(2024, 3, 10))));
        c->SouctyUlozeni().Pridej(l->taDruhy, QStringLiteral("Druh"), {QStringLiteral("PS")},
                                  QStringLiteral("Obrat"), 20, QStringLiteral("Druhy"), true);
    }));
    EXPECT_EQ(ramec.Selhani().etapa, QStringLiteral("Druhy"));
    EXPECT_TRUE(ramec.Selhani().zamek);
    EXPECT_EQ(ramec.Selhani().drzitel, QStringLiteral("petr"));
    EXPECT_FALSE(c->dbS->InTransaction());
    EXPECT_TRUE(Radky().empty());
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
    EXPECT_TRUE(c->SouctyUlozeni().Prazdne());
    EXPECT_EQ(holder.Release(), 0);
}
