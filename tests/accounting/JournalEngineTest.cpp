// The posting engine: the rows of double- and single-entry postings, the totals that follow
// them (accounts with their synthetic rows, columns, kinds, paid amounts), the save transaction,
// failures and locks, and the batch mode of the maintenance run.

#include "JournalFixture.h"
#include "tests/support/ChangedTableFile.h"
#include "tests/support/ScopedLockWait.h"

#include "platform/core/VFile.h"
#include "registers/FormLDruhy.h"
#include "registers/RecordCheckSteps.h"
#include "system/BusinessObjects.h"
#include "system/FolderLayout.h"
#include "system/Users.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

// Each case posts a document of 1200 and compares all its stored rows: order, debit account,
// credit account, amount and text. Row 0 carries the total less the VAT, so with 210 and 30 of VAT
// it holds 1200 - 210 - 30 = 960.
TEST_F(JournalTest, VatRowsFollowTheSupplyTypeAndItsAccounts) {
    const QString dlouhy = QStringLiteral("Prodej zboží podle smlouvy číslo 2024/0153");
    struct Pripad {
        const char *nazev;
        // Inputs of the case: the VAT amounts whose rows take orders 1 and 2, and the supply type.
        // Type U puts the VAT account on the credit side and P on the debit side, R merges rows
        // with equal accounts (210 + 30 = 240), and X leaves the document's own accounts in the
        // VAT rows.
        double dphZ, dphS;
        const char *typ;
        std::vector<Radek> radky;
    } pripady[] = {
        {"reduced rate only",
         0,
         30,
         "U",
         {{0, "311100", "604100", 1170, "Prodej"}, {2, "311100", "343200", 30, "DPH Prodej"}}},
        {"both rates",
         210,
         30,
         "U",
         {{0, "311100", "604100", 960, "Prodej"},
          {1, "311100", "343100", 210, "DPH Prodej"},
          {2, "311100", "343200", 30, "DPH Prodej"}}},
        {"supply received",
         210,
         0,
         "P",
         {{0, "311100", "604100", 990, "Prodej"}, {1, "343100", "604100", 210, "DPH Prodej"}}},
        {"equal VAT accounts",
         210,
         30,
         "R",
         {{0, "311100", "604100", 960, "Prodej"}, {1, "311100", "343100", 240, "DPH Prodej"}}},
        {"neither made nor received",
         210,
         30,
         "X",
         {{0, "311100", "604100", 960, "Prodej"},
          {1, "311100", "604100", 210, "DPH Prodej"},
          {2, "311100", "604100", 30, "DPH Prodej"}}},
    };
    int n = 0;
    for (const Pripad &p : pripady) {
        // Every case gets its own document number, so no posting replaces the rows of an earlier
        // case. The byte array is a named local because the document number and the later
        // comparison both read it.
        const QByteArray cislo = QByteArray::number(++n);
        ASSERT_TRUE(c->Zauctuj(Doklad(cislo.constData(), 1200, p.dphZ, p.dphS, p.typ))) << p.nazev;
        EXPECT_EQ(Radky(QString::fromLatin1(cislo)), p.radky) << p.nazev;
    }
    // A VAT row's text is cut to the field.
    TPodvojnyRadekUctovani r = Doklad("9", 121, 21);
    // With the "DPH " prefix this text has 46 characters, so the cut to 40 drops the last six. A
    // shorter text would pass whether or not the engine cuts it.
    r.Text = dlouhy;
    ASSERT_TRUE(c->Zauctuj(r));
    EXPECT_EQ(Radky(QStringLiteral("9")).back().Text, (QStringLiteral("DPH ") + dlouhy).left(40));
    // A unit that pays no VAT posts one row.
    PlatceDPH(false);
    // The same total and VAT amounts as in the "both rates" case, but the VAT is ignored: the
    // whole 1200 lands in the base row instead of 960.
    ASSERT_TRUE(c->Zauctuj(Doklad("10", 1200, 210, 30)));
    EXPECT_EQ(Radky(QStringLiteral("10")), (std::vector<Radek>{{0, "311100", "604100", 1200, "Prodej"}}));
    OverSoucty();
    // In this test 311100 is the only account posted under 311, so the two debit turnovers must be
    // equal. The next check rules out that both are simply zero.
    EXPECT_DOUBLE_EQ(Ucet("311", "ObratMD"), Ucet("311100", "ObratMD")) << "the synthetic row follows";
    EXPECT_GT(Ucet("311", "ObratMD"), 0);
}

// A posting adds to the opening state when its date lies before the tracked period or its kind is
// the company's opening kind, to the turnover when it lies inside the period, and to neither when
// it comes after the end.
TEST_F(JournalTest, TheTrackedPeriodAndTheOpeningKindDecideBetweenOpeningStateAndTurnover) {
    SetFirma("SledovaneObdobiOd", QDate(2024, 1, 1));
    SetFirma("SledovaneObdobiDo", QDate(2024, 12, 31));
    struct Pripad {
        const char *nazev;
        QDate datum;
        const char *druh;
        const char *druhPS;
        // The expected increases of the debit opening state and debit turnover of 311100 for a
        // posting of 100. Both are 0 for a date after the end, although that posting still
        // succeeds.
        double ps, obrat;
    } pripady[] = {
        {"before the start", QDate(2023, 12, 31), "PRI", "PS", 100, 0},
        {"inside", QDate(2024, 6, 1), "PRI", "PS", 0, 100},
        {"after the end", QDate(2025, 1, 1), "PRI", "PS", 0, 0},
        {"the opening kind", QDate(2024, 6, 1), "PS", "PS", 100, 0},
        {"no opening kind and no kind", QDate(2024, 6, 1), "", "", 0, 100},
    };
    int n = 0;
    for (const Pripad &p : pripady) {
        // The opening kind is switched per case. In the last case both it and the kind of the
        // document are empty, and two empty values must not count as a match: the 100 goes to the
        // turnover.
        SetFirma("DruhPS", QString::fromUtf8(p.druhPS));
        // The totals pile up over the cases, so the values before the posting are kept and only
        // the differences are compared.
        const double ps = Ucet("311100", "PSMD"), obrat = Ucet("311100", "ObratMD");
        TPodvojnyRadekUctovani r = Doklad(QByteArray::number(++n).constData(), 100);
        r.KdyUcPripad = TDateTime::fromDate(p.datum);
        r.Druh = QString::fromUtf8(p.druh);
        ASSERT_TRUE(c->Zauctuj(r)) << p.nazev;
        EXPECT_NEAR(Ucet("311100", "PSMD") - ps, p.ps, 0.001) << p.nazev;
        EXPECT_NEAR(Ucet("311100", "ObratMD") - obrat, p.obrat, 0.001) << p.nazev;
        // Over all cases so far, the credit side of 604100 must match the debit side of 311100,
        // with opening state and turnover taken together. This catches a posting that classified
        // its two sides differently.
        EXPECT_NEAR(Ucet("604100", "PSD") + Ucet("604100", "ObratD") - Ucet("311100", "PSMD") -
                        Ucet("311100", "ObratMD"),
                    0, 0.001);
    }
}

// The steps build on each other: every expected amount includes the payments posted before it, so
// a step cannot be moved or removed without recomputing those that follow.
TEST_F(JournalTest, PaymentRowsMoveThePaidAmountsTheDateAndTheLetterOfTheSettledDocument) {
    Pohledavka("1", "1000");
    Pohledavka("2", "1000", "EUR");
    // 400 of 1000 is a part payment, which gives the state C. Document 1 is kept in own currency,
    // so both paid amounts move together.
    ASSERT_TRUE(c->Zauctuj(Platba("1", "1", 400, "P", QDate(2024, 3, 10))));
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 400);
    EXPECT_DOUBLE_EQ(PZ("1", "UhrazVlastni").toDouble(), 400);
    EXPECT_EQ(PZ("1", "StavUhrad").toString(), QStringLiteral("C"));
    EXPECT_EQ(PZ("1", "DatumPoslUhrady").toDate(), QDate(2024, 3, 10));

    // An earlier payment in the other direction lowers the paid amount; the date stays.
    ASSERT_TRUE(c->Zauctuj(Platba("2", "1", 100, "V", QDate(2024, 3, 1))));
    // 400 - 100 = 300. The payment of 1 March is older than the stored 10 March, so it must not
    // move the date back.
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 300);
    EXPECT_EQ(PZ("1", "DatumPoslUhrady").toDate(), QDate(2024, 3, 10));

    // Reposting the first payment with the rest of the amount pays the document.
    ASSERT_TRUE(c->Zauctuj(Platba("1", "1", 1100, "P", QDate(2024, 3, 20))));
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 1000);
    EXPECT_EQ(PZ("1", "StavUhrad").toString(), QStringLiteral("U"));
    EXPECT_EQ(PZ("1", "DatumPoslUhrady").toDate(), QDate(2024, 3, 20));

    // A document in a foreign currency: only the amount in own currency moves.
    ASSERT_TRUE(c->Zauctuj(Platba("3", "2", 250, "P", QDate(2024, 3, 5))));
    EXPECT_DOUBLE_EQ(PZ("2", "Uhrazeno").toDouble(), 0);
    EXPECT_DOUBLE_EQ(PZ("2", "UhrazVlastni").toDouble(), 250);
    OverSoucty();

    // Unposting takes the amounts back and their date: the latest payment left gives it, none
    // when nothing paid remains.
    ASSERT_TRUE(c->UnpostDocument(QStringLiteral("B"), QStringLiteral("1"), 0, true, 0));
    // Removing the 1100 leaves only the opposite payment of 100, so the paid amount may go below
    // zero: 1000 - 1100 = -100.
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), -100);
    EXPECT_EQ(PZ("1", "DatumPoslUhrady").toDate(), QDate(2024, 3, 1));
    ASSERT_TRUE(c->UnpostDocument(QStringLiteral("B"), QStringLiteral("2"), 0, true, 0));
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
    EXPECT_TRUE(PZ("1", "DatumPoslUhrady").isNull());
    EXPECT_EQ(PZ("1", "StavUhrad").toString(), QStringLiteral("N"));

    // A receivable posting its own rows leaves paid amounts alone; no work-list row, no payment.
    c->BezAktualizaceUhrad = true;
    ASSERT_TRUE(c->Zauctuj(Platba("4", "1", 50, "P", QDate(2024, 3, 5))));
    // The switch has to be off again before the next posting. Otherwise the unchanged paid amount
    // would prove nothing about payment 5, which settles a document 7 that was never set up.
    c->BezAktualizaceUhrad = false;
    ASSERT_TRUE(c->Zauctuj(Platba("5", "7", 50, "P", QDate(2024, 3, 5))));
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
}

// Document 1 is first posted correctly with 1000, then reposted with 500 and an unknown credit
// account. The reposting fails after a good state exists, so the test can tell a full rollback
// from a save that had merely written nothing.
TEST_F(JournalTest, AMissingAccountRollsBackBothDatabasesAndAsksWhetherToSaveAnyway) {
    ASSERT_TRUE(c->Zauctuj(Doklad("1", 1000)));
    const double pred = Ucet("311100", "ObratMD");
    const auto radkyPred = Radky();
    TPodvojnyRadekUctovani r = Doklad("1", 500);
    r.UcetD = QStringLiteral("999999");

    // Answers are queued before the call that shows the box. No makes the engine raise EAbort,
    // which stops the caller as well.
    m_boxes.push(IDNO);
    EXPECT_THROW(c->Zauctuj(r), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().contains(
        QStringLiteral("Neexistuje nadřízený záznam - Účtový rozvrh (999999)")))
        << m_boxes.texts().last().toStdString();
    EXPECT_TRUE(m_boxes.texts().last().startsWith(
        QStringLiteral("Nelze aktualizovat údaje v tabulce Účtový rozvrh.")));
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Pohledávky a závazky"));
    EXPECT_EQ(Radky(), radkyPred);
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), pred);
    // The save covers the journal's database and the one with the account totals. A transaction
    // left open in either would swallow the next posting.
    EXPECT_FALSE(c->dbS->InTransaction());
    EXPECT_FALSE(l->dbS->InTransaction());
    // This must hold after leaving by an exception too, not only after a successful save.
    EXPECT_TRUE(c->PravidlaDenikuZapnuta);

    // Two answers this time: Yes to saving anyway, then OK to the box that follows.
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    const TVysledekUctovani vysledek = c->Zauctuj(r);
    EXPECT_TRUE(vysledek);
    // The result says two things: it is true because the caller may go on saving its document,
    // while JeZapsano is false because no rows were written. A caller that looks only at the first
    // would mark the document as posted.
    EXPECT_FALSE(vysledek.JeZapsano()) << "its document keeps its former posting state";
    EXPECT_EQ(Radky(), radkyPred);
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), pred);
    OverSoucty();
}

TEST_F(JournalTest, AnAccountHeldByAnotherStationNamesItsHolderAndChangesNothing) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    // The lock is on 604100, the credit account of the posting, while the debit account 311100
    // stays free. The later check that 311100 is still 0 shows that nothing is kept of the half
    // that could have been saved.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"),
                            QStringLiteral("Ucet"), QStringLiteral("604100"));
    // Without the lock the posting would simply succeed, so the test stops here if the other
    // station did not get it.
    ASSERT_TRUE(holder.Held());
    m_boxes.push(IDNO);
    EXPECT_THROW(c->Zauctuj(Doklad("1", 1000)), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Záznam uzamčen uživatelem petr.")))
        << m_boxes.texts().last().toStdString();
    EXPECT_TRUE(Radky().empty());
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 0);
    EXPECT_EQ(holder.Release(), 0);
}

TEST_F(JournalTest, TotalsEqualTheRowsAfterEveryKindOfChange) {
    Pohledavka("1", "5000");
    ASSERT_TRUE(c->Zauctuj(Doklad("1", 1210, 210)));
    ASSERT_TRUE(c->Zauctuj(Doklad("2", 1150, 0, 150)));
    OverSoucty();
    // Reposted with other amounts and accounts.
    TPodvojnyRadekUctovani r = Doklad("1", 2420, 420);
    // The credit account changes along with the amounts, so the old amounts must leave 604100
    // while the new ones go to 343200. Updating the totals by a plain difference of amounts would
    // miss this.
    r.UcetD = QStringLiteral("343200");
    ASSERT_TRUE(c->Zauctuj(r));
    OverSoucty();
    // Renumbered: the old line goes, the new one comes.
    r.DoklCislo = QStringLiteral("7");
    r.Doklad = QStringLiteral("FV7");
    ASSERT_TRUE(c->Zauctuj(r));
    EXPECT_TRUE(Radky(QStringLiteral("1")).empty());
    EXPECT_EQ(Radky(QStringLiteral("7")).size(), 2u);
    OverSoucty();
    // A row of the posting page: only that row is replaced.
    TPodvojnyRadekUctovani split = Doklad("7", 300);
    split.StareCislo = QStringLiteral("7");
    // With VsechnyRadky off, the posting replaces just the row with order 5 and leaves the base
    // and VAT rows alone. The second posting turns 300 into 350 in that same row, so the document
    // ends with three rows and not four.
    split.VsechnyRadky = false;
    split.Poradi = 5;
    split.ZpracovatDPH = false;
    ASSERT_TRUE(c->Zauctuj(split));
    split.Celkem = 350;
    ASSERT_TRUE(c->Zauctuj(split));
    EXPECT_EQ(Radky(QStringLiteral("7")).size(), 3u);
    OverSoucty();
    // Payments and their removal.
    ASSERT_TRUE(c->Zauctuj(Platba("1", "1", 700, "P", QDate(2024, 4, 1))));
    // With the flag false only the row of the given order goes, here 5, which takes document 7
    // from three rows back to two. With true, as for document 2 below, the whole document goes.
    ASSERT_TRUE(c->UnpostDocument(QStringLiteral("FV"), QStringLiteral("7"), 0, false, 5));
    EXPECT_EQ(Radky(QStringLiteral("7")).size(), 2u);
    ASSERT_TRUE(c->UnpostDocument(QStringLiteral("FV"), QStringLiteral("2"), 0, true, 0));
    EXPECT_TRUE(Radky(QStringLiteral("2")).empty());
    OverSoucty();
}

// The refusal comes as a message and a false result, not as an exception, and before any
// transaction is opened.
TEST_F(JournalTest, AnUnsavedJournalRowRefusesPostingWithoutATransaction) {
    c->InsertSplitRow();
    m_boxes.push(IDOK);
    EXPECT_FALSE(c->Zauctuj(Doklad("1", 100)));
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral(
                  "Nelze provést zaúčtování, protože v deníku je rozpracovaný a neuložený záznam. Uložte "
                  "nejprve rozpracovaný záznam v deníku."));
    EXPECT_FALSE(c->dbS->InTransaction());
    // The pending row is dropped first; the empty journal then shows that the refused posting left
    // nothing behind.
    c->taDenik->Cancel();
    EXPECT_TRUE(Radky().empty());
}

// The outermost TUkladaciTransakce owns the transaction and postings inside it join in. The engine
// therefore neither commits nor asks: an error is passed up, and the caller ends everything with
// Rollback or Commit.
TEST_F(JournalTest, InsideACallersTransactionAFailureGoesUpAndTheCallerDecides) {
    Pohledavka("1", "1000");
    {
        TdmC::TUkladaciTransakce save(*c);
        ASSERT_TRUE(save.Vlastni());
        ASSERT_TRUE(c->Zauctuj(Doklad("1", 500)));
        EXPECT_TRUE(c->dbS->InTransaction()) << "the engine works in the caller's transaction";
        TPodvojnyRadekUctovani spatny = Doklad("2", 100);
        spatny.UcetMD = QStringLiteral("999999");
        // The type matters: EDatabaseError is the failure itself, whereas EAbort would mean that a
        // question had been asked and answered.
        EXPECT_THROW(c->Zauctuj(spatny), EDatabaseError)
            << "no question while the caller's transaction is open";
        // This also takes back document 1, whose own posting had succeeded, which is why the
        // journal and the turnover are empty afterwards.
        save.Rollback();
    }
    EXPECT_TRUE(Radky().empty());
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 0);
    {
        TdmC::TUkladaciTransakce save(*c);
        ASSERT_TRUE(c->Zauctuj(Doklad("1", 500)));
        save.Commit();
    }
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 500);
    EXPECT_FALSE(c->BeziUkladaciTransakce());
}

// In batch mode a posting adds rows without removing the stored ones of its document, does not
// touch the totals and shows no boxes. A failure reaches the run as EChybaUlozeni, which carries
// the stage and the message.
TEST_F(JournalTest, ABatchLineThatFailsReportsWhyAndLeavesNoneOfItsRows) {
    ASSERT_TRUE(c->Zauctuj(Doklad("1", 1210, 210)));
    const auto pred = Radky();
    TPodvojnyRadekUctovani r = Doklad("1", 1210, 210);
    r.Batch = true;
    // Orders count from Poradi: the base row gets -1 and is free, the VAT row gets -1 + 1 = 0 and
    // collides. The failure thus comes after the first row, and the comparison below proves that
    // this row was taken back too.
    r.Poradi = -1; // its VAT row meets the stored base row
    try {
        c->Zauctuj(r);
        ADD_FAILURE() << "a failed line of the run is raised to it";
    } catch (const EChybaUlozeni &e) {
        EXPECT_EQ(e.Etapa(), l->Texty().Denik);
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(Radky(), pred);
    EXPECT_TRUE(m_boxes.shown().empty());
    // Orders 10 and 11 are free, so the same line now passes and adds two rows beside the stored
    // ones.
    r.Poradi = 10;
    EXPECT_TRUE(c->Zauctuj(r));
    EXPECT_EQ(Radky().size(), pred.size() + 2);
    // The rows now add up to 2420 on the debit side, yet the turnover stays at 1210.
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 1210) << "the maintenance run rebuilds the totals";
}

TEST_F(JournalTest, SingleEntryRowsCarryVatIntoItsColumnAndMoveWithTheirDocument) {
    // Switches the fixture to single-entry accounting, and has to come before the first posting.
    typ = QStringLiteral("J");
    // Two VAT columns are offered so that the choice shows: an income document (direction P) must
    // put its VAT into 18 and leave 25 alone.
    RowsL("LSLOUPCE.DB", {"Sloupec", "Nazev"},
          {{"01", "Příjmy"}, {"18", "DPH na výstupu"}, {"25", "DPH na vstupu"}});
    TJednoduchyRadekUctovani r;
    r.StaraRada = r.DoklRada = QStringLiteral("P");
    r.StareCislo = r.DoklCislo = QStringLiteral("1");
    r.Doklad = QStringLiteral("P1");
    r.Agenda = QStringLiteral("P");
    r.KdyUcPripad = TDateTime::fromDate(QDate(2024, 5, 1));
    r.Druh = QStringLiteral("PRI");
    r.SmerPlatby = QStringLiteral("P");
    r.Sloupec = QStringLiteral("01");
    r.Celkem = 121;
    r.DPH = 21;
    ASSERT_TRUE(c->PostSingleRow(r));
    const auto sloupec = [&](const char *s) {
        return Hodnota(QStringLiteral("/LDATA/S"), "LSLOUPCE.DB", QStringLiteral("Sloupec"),
                       QString::fromUtf8(s), "Obrat")
            .toDouble();
    };
    // 121 - 21 = 100 goes to the document's own column, and the 21 goes to the VAT column.
    EXPECT_DOUBLE_EQ(sloupec("01"), 100);
    EXPECT_DOUBLE_EQ(sloupec("18"), 21);

    // Renumbered: the row moves to the new key and its split rows go with their totals.
    RowsC(QStringLiteral("CDENIK.DB"), {"DoklRada", "DoklCislo", "Klic", "Poradi", "Sloupec", "Celkem"},
          {{"P", "1", "0", "1", "01", "30"}});
    r.DoklCislo = QStringLiteral("2");
    r.Doklad = QStringLiteral("P2");
    ASSERT_TRUE(c->PostSingleRow(r));
    EXPECT_TRUE(Radky(QStringLiteral("1")).empty());
    ASSERT_EQ(Radky(QStringLiteral("2")).size(), 1u);
    EXPECT_DOUBLE_EQ(sloupec("01"), 70) << "the split row's 30, never added, was taken away";

    // No VAT payer: DPH stays Null and the whole amount goes to the column.
    PlatceDPH(false);
    // The row now lives under number 2, so the old number has to follow; with 1 the engine would
    // not find the row it must replace.
    r.StareCislo = QStringLiteral("2");
    ASSERT_TRUE(c->PostSingleRow(r));
    c->taDenik->Refresh();
    ASSERT_TRUE(c->taDenik->Locate(QStringLiteral("DoklRada;DoklCislo"),
                                   QVariantList{QStringLiteral("P"), QStringLiteral("2")}));
    EXPECT_TRUE(c->taDenik->FieldByName(QStringLiteral("DPH"))->IsNull());
    EXPECT_TRUE(c->taDenik->FieldByName(QStringLiteral("CaCastka"))->IsNull());
    EXPECT_DOUBLE_EQ(c->taDenik->FieldByName(QStringLiteral("CaCastkaMinusDPH"))->AsFloat(), 121);
    // From 70 the former 100 is taken away and the whole 121 added: 70 - 100 + 121 = 91. The 21
    // leaves column 18, which falls back to 0.
    EXPECT_DOUBLE_EQ(sloupec("01"), 91);
    EXPECT_DOUBLE_EQ(sloupec("18"), 0);
}

TEST_F(JournalTest, TotalsOfAJournalRowInTheirOwnTransactionAskOnceOnFailure) {
    ASSERT_TRUE(c->Zauctuj(Doklad("1", 1000)));
    c->taDenik->Refresh();
    ASSERT_TRUE(c->taDenik->Locate(QStringLiteral("DoklCislo"), QStringLiteral("1")));
    // A copy of the journal row as stored. Passed with true, it has its amounts taken off the
    // totals, so 1000 drops to 0 while the journal row itself stays.
    const QVariant radek = RecordToVariant(c->taDenik);
    ASSERT_TRUE(c->UpdateJournalTurnoversInTransaction(c->taDenik, radek, true));
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 0);

    // A missing master: both databases back, the question once; No stops the caller.
    TTable rozvrh;
    rozvrh.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    rozvrh.SetTableName(QStringLiteral("LROZVRH.DB"));
    rozvrh.Open();
    ASSERT_TRUE(rozvrh.Locate(QStringLiteral("Ucet"), QStringLiteral("604100")));
    rozvrh.Delete();
    l->taRozvrh->Refresh();
    m_boxes.push(IDNO);
    // An empty variant with false adds the amounts of the row the table stands on. 311100 exists
    // and 604100 does not, so the addition to the debit side has to be undone.
    EXPECT_THROW(c->UpdateJournalTurnoversInTransaction(c->taDenik, QVariant(), false), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Neexistuje nadřízený záznam")));
    EXPECT_FALSE(c->BeziUkladaciTransakce());
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 0) << "the debit side went back with the rest";
}

TEST_F(JournalTest, AnOpenKindsWindowShowsTheTurnoversTheJournalChanged) {
    for (qint32 right : {12, 13, 14, 15, 16, 17})
        SystemApp().BoUser().SetRight(kFirmaSpolecne, 1100, true, right);
    ASSERT_TRUE(c->Zauctuj(Doklad("1", 1000)));
    c->taDenik->Refresh();
    ASSERT_TRUE(c->taDenik->Locate(QStringLiteral("DoklCislo"), QStringLiteral("1")));
    const QVariant radek = RecordToVariant(c->taDenik);
    // The window is created before the turnover is changed behind its back, so the sums it holds
    // are out of date when the journal update runs.
    TfmLDruhy *druhy = CreateForm<TfmLDruhy>();
    // A turnover the window has not seen yet.
    TTable t;
    t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    t.SetTableName(QStringLiteral("LDRUHY.DB"));
    t.Open();
    ASSERT_TRUE(t.Locate(QStringLiteral("Druh"), QStringLiteral("PRI")));
    t.Edit();
    // These 555 do not come from the journal. A window that only adjusted its sum by the journal's
    // amount would be off by them; only rereading the stored turnovers gives the right figure.
    t.FieldByName(QStringLiteral("Obrat"))
        ->SetAsFloat(t.FieldByName(QStringLiteral("Obrat"))->AsFloat() + 555);
    t.Post();
    const double before = druhy->Soucty().Prijmy;
    ASSERT_TRUE(c->UpdateJournalTurnoversInTransaction(c->taDenik, radek, true));
    double prijmy = 0;
    for (t.First(); !t.Eof(); t.Next())
        if (t.FieldByName(QStringLiteral("SmerPlatby"))->AsString() == u"P")
            prijmy += t.FieldByName(QStringLiteral("Obrat"))->AsFloat();
    // Guards the next check: if the stored sum equalled the old one, a window that never refreshed
    // would pass as well.
    EXPECT_NE(prijmy, before);
    EXPECT_DOUBLE_EQ(druhy->Soucty().Prijmy, prijmy);
    druhy->CloseForm();
    // Qt carries out deferred deletions from the event loop, which this test does not run, so they
    // are delivered by hand and do not wait beyond the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The VAT-payer flag is read from the register of units; once the register's file has settled it
// is remembered, and any later write of the register is seen by the next posting.
TEST_F(JournalTest, TheVatPayerFlagFollowsEveryChangeOfTheRegister) {
    // The name is looked up without regard to case, since the file may be spelled differently on a
    // case-sensitive file system. An empty result means it was not found.
    const QString rejstrik = vfs::findNoCase(vfs::defaultFileSystem(),
                                             JoinPath(SharedGlobalFolder(), QStringLiteral("GFIRMY.DB")));
    ASSERT_FALSE(rejstrik.isEmpty());
    // Dates the register's file an hour back, as a register nobody has written for a while.
    const auto usadit = [&] {
        QFile f(rejstrik);
        // The file must be open for its time to be set. A failed ASSERT here leaves only the
        // lambda, not the test.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    };
    usadit();
    EXPECT_TRUE(JePlatceDPH());
    EXPECT_TRUE(JePlatceDPH()) << "remembered";
    PlatceDPH(false);
    EXPECT_FALSE(JePlatceDPH()) << "a write of the register is seen at once";
    ASSERT_TRUE(c->Zauctuj(Doklad("1", 1200, 210, 30)));
    EXPECT_EQ(Radky(QStringLiteral("1")), (std::vector<Radek>{{0, "311100", "604100", 1200, "Prodej"}}));
    // The file looks old again, so the flag may be remembered once more. It must be the new value,
    // not the one remembered before the write.
    usadit();
    EXPECT_FALSE(JePlatceDPH()) << "and still once the write has settled";
    PlatceDPH(true);
    EXPECT_TRUE(JePlatceDPH());
    ASSERT_TRUE(c->Zauctuj(Doklad("2", 1200, 210)));
    EXPECT_EQ(Radky(QStringLiteral("2")).size(), 2u) << "a base row and a VAT row";
}

// Another program deletes a file the postings write (the journal, the accounts, the paid
// documents), or cuts it to nothing or to half, between two postings of a station: at most the
// posting in flight is reported done, every later one is refused naming the file.
class JournalFileChangedTest : public JournalTest,
                               public ::testing::WithParamInterface<std::tuple<const char *, int>> {};

TEST_P(JournalFileChangedTest, NoPostingAfterTheChangeIsReportedDone) {
    const auto [soubor, zmena] = GetParam();
    Pohledavka("0", "1000000");
    // A failed ASSERT inside a helper returns only from that helper, so the test has to check for
    // it and stop by itself.
    if (HasFatalFailure())
        return;
    // One transaction holds a document and a payment, so each round writes the journal, the
    // accounts and the paid document. A refusal by a false result is turned into an exception; its
    // text names no file, so after the change it would fail the message check below.
    const auto zauctuj = [&](int n) {
        const QByteArray cislo = QByteArray::number(n);
        TdmC::TUkladaciTransakce save(*c);
        if (!c->Zauctuj(Doklad(cislo.constData(), 1210, 210)) ||
            !c->Zauctuj(Platba(cislo.constData(), "0", 100, "P", QDate(2024, 3, 20))))
            throw std::runtime_error("posting refused");
        save.Commit();
    };
    // Five good rounds come first, so the files hold rows and the station has already worked with
    // them when one is changed.
    for (int n = 1; n <= 5; ++n)
        ASSERT_NO_THROW(zauctuj(n));
    ASSERT_TRUE(ZmenSouborTabulky(unit, soubor, zmena)) << soubor;
    int hotovo = 0;
    for (int n = 6; n <= 11; ++n) {
        try {
            zauctuj(n);
            ++hotovo;
            // Only round 6, the first after the change, may still report success. Rounds 7 to 11
            // must each fail with a message that contains the name of the changed file.
            EXPECT_EQ(n, 6) << "a posting after the change reported as done";
        } catch (const std::exception &e) {
            const QString zprava = MessageOf(e);
            EXPECT_TRUE(zprava.contains(QString::fromLatin1(soubor), Qt::CaseInsensitive))
                << zprava.toStdString();
        }
    }
    EXPECT_LE(hotovo, 1);
}

// Three files with three kinds of change give nine runs, each with a fixture of its own.
INSTANTIATE_TEST_SUITE_P(Files, JournalFileChangedTest,
                         ::testing::Combine(::testing::Values("CDENIK.DB", "LROZVRH.DB", "CPZ.DB"),
                                            ::testing::Values(0, 1, 2)));
