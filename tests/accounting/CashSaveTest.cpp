// Saving, posting and deleting cash documents: the totals of their series and paid documents,
// their journal rows, the one transaction of a save and what a failure leaves behind.

#include "CashSaveFixture.h"
#include "MaintenanceItem.h"
#include "PaymentDatesCheck.h"
#include "platform/ui/MessageService.h"
#include "tests/support/ChangedTableFile.h"
#include "tests/support/ScopedLockWait.h"

// One document is changed in kind, amount and series, and each save must take its old share off
// one total before adding the new share to another.
TEST_F(CashSaveTest, TheSeriesTotalsFollowEveryChangeOfTheDocument) {
    Uloz("P0001", "PRI", 1000);
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 1000);

    Najdi("P", "0001");
    c->taPokladna->Edit();
    // The whole former amount leaves the income, not just the difference: 1000 goes down to 0,
    // while the expenses rise from 0 to 800.
    P("Druh")->SetAsString(QStringLiteral("VYD"));
    P("CastkaVlastni")->SetAsFloat(800);
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 0);
    EXPECT_DOUBLE_EQ(Soucet("P", "Vydej"), 800);

    Najdi("P", "0001");
    c->taPokladna->Edit();
    // Answers are queued before the step that asks. This question comes with the assignment of the
    // designation, so the answer must be waiting before that line and not just before the save.
    m_boxes.push(IDYES); // the unusual change of the designation
    P("Doklad")->SetAsString(QStringLiteral("Q0001"));
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(Soucet("P", "Vydej"), 0);
    EXPECT_DOUBLE_EQ(Soucet("Q", "Vydej"), 800);
    // Storing Q0001 uses up the number the series was going to offer, 0001, so its next one
    // becomes 0002.
    EXPECT_EQ(PristiCislo(QStringLiteral("Q")), QStringLiteral("0002"));

    // The opening kind counts on the opening state, an expense against it.
    SetFirma("DruhPS", QStringLiteral("PS"));
    // The kind named in the DruhPS setting is sent to the PS total in place of the income, which
    // stays at 0 because P0001 has moved to series Q.
    Uloz("P0002", "PS", 300);
    EXPECT_DOUBLE_EQ(Soucet("P", "PS"), 300);
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 0);
    OverSouctyPokladny();
}

// Follows two payments between receivables of 1000 and 2000. Moving one must lower the old
// receivable and raise the new one in the same save, letter and last date included.
TEST_F(CashSaveTest, APaymentMovesBetweenPaidDocumentsWithTheirLetterAndDate) {
    Uloz("P0001", "PRI", 400, "FP0001");
    EXPECT_DOUBLE_EQ(PZ("0001", "Uhrazeno").toDouble(), 400);
    EXPECT_EQ(PZ("0001", "StavUhrad").toString(), QStringLiteral("C"));
    EXPECT_EQ(PZ("0001", "DatumPoslUhrady").toDate(), QDate(2024, 3, 15));

    // A second payment keeps F0001 partly paid when the first moves away.
    Uloz("P0002", "PRI", 100, "FP0001");
    Najdi("P", "0001");
    c->taPokladna->Edit();
    P("DokladS")->SetAsString(QStringLiteral("FP0002"));
    // The amount is typed again after the paid document, so the figures below hold whatever the
    // assignment of DokladS puts into it.
    P("CastkaVlastni")->SetAsFloat(400);
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(PZ("0001", "Uhrazeno").toDouble(), 100);
    EXPECT_EQ(PZ("0001", "StavUhrad").toString(), QStringLiteral("C"));
    EXPECT_EQ(PZ("0001", "DatumPoslUhrady").toDate(), QDate(2024, 3, 15));
    EXPECT_DOUBLE_EQ(PZ("0002", "Uhrazeno").toDouble(), 400);

    // Nothing paid left: the letter is back at unpaid and the date is cleared.
    Najdi("P", "0002");
    c->taPokladna->Edit();
    P("DokladS")->SetAsString(QStringLiteral("FP0002"));
    // The 400 already moved there and these 1600 make 2000, the full total of FP0002, so its
    // letter becomes U while FP0001 falls from 100 to 0.
    P("CastkaVlastni")->SetAsFloat(1600);
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(PZ("0001", "Uhrazeno").toDouble(), 0);
    EXPECT_EQ(PZ("0001", "StavUhrad").toString(), QStringLiteral("N"));
    // The date must be empty, not merely older: with no payment left there is no day to show.
    EXPECT_FALSE(PZ("0001", "DatumPoslUhrady").isValid());
    EXPECT_EQ(PZ("0002", "StavUhrad").toString(), QStringLiteral("U"));
    OverSouctyPokladny();

    // A delete takes the payment away.
    Najdi("P", "0002");
    c->taPokladna->Delete();
    // 2000 less the deleted 1600 leaves the 400 of P0001, so the letter steps back from U to C.
    EXPECT_DOUBLE_EQ(PZ("0002", "Uhrazeno").toDouble(), 400);
    EXPECT_EQ(PZ("0002", "StavUhrad").toString(), QStringLiteral("C"));
    OverSouctyPokladny();
}

// Both dates must come from the payments that remain. Comparing a new date with the stored one
// would not do, because a moved or redated payment may have been the one that set it.
TEST_F(CashSaveTest, TheFirstAndLastPaymentDatesAreThoseOfThePaymentsLeft) {
    // The steps build on each other, so their order counts. With novy false the existing document
    // is edited, and of its fields just the date and the paid document are typed.
    struct Krok {
        const char *nazev, *cislo;
        bool novy;
        const char *dokladS;
        int den;
        // The paid document looked at and its first and last payment day (0: none).
        const char *sleduj;
        int prvni, posledni;
    } kroky[] = {
        {"a payment", "0001", true, "FP0001", 15, "0001", 15, 15},
        {"a later one", "0002", true, "FP0001", 20, "0001", 15, 20},
        {"the first moved after it", "0001", false, "FP0001", 25, "0001", 20, 25},
        {"the second moved first", "0002", false, "FP0001", 10, "0001", 10, 25},
        {"the last paying another document", "0001", false, "FP0002", 25, "0001", 10, 10},
        {"there", "0001", false, "FP0002", 25, "0002", 25, 25},
        {"an earlier one there", "0003", true, "FP0002", 5, "0002", 5, 25},
    };
    // Traced on FP0001: payments on days 15 and 20 give 15 to 20; day 15 moved to 25 gives 20 to
    // 25; day 20 moved to 10 gives 10 to 25. Once the payment of day 25 goes to FP0002, day 10
    // alone is left and is both first and last.
    for (const Krok &k : kroky) {
        if (k.novy) {
            Novy((QByteArray("P") + k.cislo).constData());
        } else {
            Najdi("P", k.cislo);
            c->taPokladna->Edit();
        }
        P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, k.den));
        P("DokladS")->SetAsString(QString::fromLatin1(k.dokladS));
        if (k.novy) {
            P("Druh")->SetAsString(QStringLiteral("PRI"));
            P("CastkaVlastni")->SetAsFloat(100);
        }
        c->taPokladna->Post();
        // Both receivables are checked after each step, also the one the step did not name, since
        // a moved payment touches two of them.
        OverDatumyUhrad(
            *c, QStringLiteral("FP"), {"0001", "0002"},
            [this](const char *cislo, const char *pole) { return PZ(cislo, pole); }, k.nazev);
        EXPECT_EQ(DenData(PZ(k.sleduj, "DatumPrvniUhrady")), k.prvni) << k.nazev;
        EXPECT_EQ(DenData(PZ(k.sleduj, "DatumPoslUhrady")), k.posledni) << k.nazev;
    }
    OverSouctyPokladny();
}

// Mode A posts a document on its save and mode P takes its rows out again. In between, a journal
// changed by hand is replaced only after a question.
TEST_F(CashSaveTest, ThePostingModeDecidesBetweenPostingAndUnposting) {
    Uloz("P0001", "PRI", 1000, "", "A");
    EXPECT_EQ(Ulozeny("P", "0001", "Uctovano"), QStringLiteral("A"));
    EXPECT_EQ(Radky("0001"), 1);
    OverSouctyPokladny();

    // A renumbered document replaces the rows of its former designation and takes its items
    // along on the save only.
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic", "Castka"},
          {{"P", "0001", "51", "0"}});
    Najdi("P", "0001");
    c->taPokladna->Edit();
    // This answer serves the question about the new designation, asked at the assignment. The item
    // count read before the save still finds the item under 0001.
    m_boxes.push(IDYES);
    P("Doklad")->SetAsString(QStringLiteral("P0007"));
    EXPECT_EQ(Polozky("P", "0001"), 1);
    c->taPokladna->Post();
    EXPECT_EQ(Radky("0001"), 0);
    EXPECT_EQ(Radky("0007"), 1);
    EXPECT_EQ(Polozky("P", "0007"), 1);
    OverSouctyPokladny();

    // Hand-changed rows: No keeps them, Yes posts again.
    SetUctovano("0007", "R");
    Najdi("P", "0007");
    c->taPokladna->Edit();
    P("CastkaVlastni")->SetAsFloat(900);
    // With No the document is saved at 900 while its journal row stays at 1000, and the state
    // stays R, so the next save asks again.
    m_boxes.push(IDNO);
    c->taPokladna->Post();
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat znovu?"));
    EXPECT_DOUBLE_EQ(Celkem("0007"), 1000);
    EXPECT_EQ(Ulozeny("P", "0007", "Uctovano"), QStringLiteral("R"));
    Najdi("P", "0007");
    c->taPokladna->Edit();
    // Nothing is typed in this edit, yet Yes posts afresh from the stored document: the row
    // follows to 900 and the state returns to A, after which the question is no longer due.
    m_boxes.push(IDYES);
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(Celkem("0007"), 900);
    EXPECT_EQ(Ulozeny("P", "0007", "Uctovano"), QStringLiteral("A"));

    // Mode A to P removes the rows.
    Najdi("P", "0007");
    c->taPokladna->Edit();
    P("ZpusobUctovani")->SetAsString(QStringLiteral("P"));
    c->taPokladna->Post();
    EXPECT_EQ(Radky("0007"), 0);
    // The state goes to N together with the rows; left at A it would claim a posting the journal
    // does not hold.
    EXPECT_EQ(Ulozeny("P", "0007", "Uctovano"), QStringLiteral("N"));
    OverSouctyPokladny();
}

// The items move as part of the save and not when the designation is typed, so Cancel has nothing
// to bring back: the item is still under 0001 and the series total still holds 1000.
TEST_F(CashSaveTest, ACancelledDesignationChangeLeavesTheItems) {
    Uloz("P0001", "PRI", 1000);
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic"}, {{"P", "0001", "61"}});
    Najdi("P", "0001");
    c->taPokladna->Edit();
    m_boxes.push(IDYES);
    P("Doklad")->SetAsString(QStringLiteral("P0009"));
    c->taPokladna->Cancel();
    EXPECT_EQ(Polozky("P", "0001"), 1);
    EXPECT_EQ(Polozky("P", "0009"), 0);
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 1000);
}

// The number was free when the document was begun, so the clash can be found no sooner than at the
// save.
TEST_F(CashSaveTest, ANumberSavedMeanwhileOffersTheNextOne) {
    Novy("P0001");
    P("Druh")->SetAsString(QStringLiteral("PRI"));
    P("CastkaVlastni")->SetAsFloat(10);
    // Another station saves P0001 while this one edits it.
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"},
         {{"P", "0001", "P0001"}});
    m_boxes.push(IDYES);
    // The save is given up even though the answer is Yes: it raises the number and returns to the
    // record. The user sees P0002 before it is stored, and a second save is needed.
    EXPECT_THROW(c->taPokladna->Post(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"));
    EXPECT_EQ(P("Doklad")->AsString(), QStringLiteral("P0002"));
    // The refused attempt must not have counted yet, or the second save would bring the total to
    // 20 and not to 10.
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 0);
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 10);
}

// Each case lets another stage of the save fail, once with the user going back and once with the
// user saving without the related tables. The second way leaves totals behind the documents on
// purpose, so this test does not recompute them at its end.
TEST_F(CashSaveTest, AFailedStageLeavesEveryTableAsItWasAndAsksOnce) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    // A null folder means that no record is held and the journal column is removed instead. The
    // text in etapa is the table name the message has to begin with, which shows which stage
    // stopped.
    struct SaveFailureCase {
        const char *what, *cislo, *noveOznaceni;
        const char *folder, *table, *field, *value; // the record another station holds, or none
        QString etapa;
    } cases[] = {
        {"series held", "0001", "P0051", "/LDATA/S", "LDOKLADY.DB", "Rada", "P",
         QStringLiteral("Dokladové řady")},
        {"paid document held", "0002", "P0052", "/CDATA/S", "CPZ.DB", "DoklSCislo", "0001",
         QStringLiteral("Pohledávky a závazky")},
        // Rows the posting writes are named by their own tables, not by the journal.
        {"kind held", "0004", "P0054", "/LDATA/S", "LDRUHY.DB", "Druh", "PRI",
         QStringLiteral("Druhy účtování")},
        {"settings held", "0005", "P0055", "/LDATA/S", "LFIRMA.DB", "", "",
         QStringLiteral("Nastavení firmy")},
        // The last case: the document's journal column is gone from the register.
        {"column missing", "0003", "P0053", nullptr, nullptr, nullptr, nullptr,
         QStringLiteral("Peněžní deník")},
    };
    for (const SaveFailureCase &k : cases) {
        SCOPED_TRACE(k.what);
        // Every case has a document of its own, all paying FP0001. Five times 100 stays below its
        // total of 1000, so no case is disturbed by a receivable already paid in full.
        Uloz((QByteArray("P") + k.cislo).constData(), "PRI", 100, "FP0001", "A");
        RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic"}, {{"P", k.cislo, k.cislo}});
        // The new designations stay below the series' next number, which is not raised then.
        SetSeriesText("PristiCislo", "0100");
        // Declared outside the condition so that the record stays held through both saves below;
        // inside the block it would be released before the first.
        std::unique_ptr<OtherStationEdit> holder;
        if (k.folder) {
            holder = std::make_unique<OtherStationEdit>(
                QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QString::fromLatin1(k.folder),
                QString::fromLatin1(k.table), QString::fromLatin1(k.field), QString::fromLatin1(k.value));
            ASSERT_TRUE(holder->Held());
        }
        Najdi("P", k.cislo);
        c->taPokladna->Edit();
        m_boxes.push(IDYES);
        P("Doklad")->SetAsString(QString::fromLatin1(k.noveOznaceni)); // the items' move is part of the save
        P("CastkaVlastni")->SetAsFloat(70);
        // Done after the first save, which needs the column for its own posting, and just in the
        // last case, as the column stays missing afterwards.
        if (!k.folder)
            SmazSloupec("01");
        // Taken after the fields are typed and the column is removed, so a difference below can
        // come from the save alone.
        const QStringList pred = Snimek();
        // No means back to the edit: everything written so far is undone, the stage that failed is
        // named and both transactions are closed. A transaction left open would make the second
        // save start inside it.
        m_boxes.push(IDNO);
        EXPECT_THROW(c->taPokladna->Post(), EAbort);
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nelze aktualizovat údaje v tabulce ") +
                                                      k.etapa))
            << m_boxes.texts().last().toStdString();
        EXPECT_EQ(c->taPokladna->State(), dsEdit) << "back in the edit";
        EXPECT_EQ(Snimek(), pred);
        EXPECT_FALSE(c->dbS->InTransaction());
        EXPECT_FALSE(l->dbS->InTransaction());

        // The same edit is saved again. Yes agrees to go on without the related tables, and OK
        // closes the notice that asks for the maintenance.
        m_boxes.push(IDYES);
        m_boxes.push(IDOK);
        c->taPokladna->Post();
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Nebyla provedena aktualizace souvisejících tabulek! Pro "
                                 "opravu součtovaných údajů a vazeb spusťte údržbu dat."));
        // Skips the series letter: P0051 becomes 0051, the number under which the rows are looked
        // up.
        const char *nove = k.noveOznaceni + 1;
        EXPECT_DOUBLE_EQ(Ulozeny("P", nove, "CastkaVlastni").toDouble(), 70);
        // The state describes the posting made before the edit. As the journal stage did not run,
        // the row with 100 stays under the old number and the new number has none.
        EXPECT_EQ(Ulozeny("P", nove, "Uctovano"), QStringLiteral("A")) << "unchanged";
        EXPECT_EQ(Polozky("P", nove), 1);
        EXPECT_EQ(Polozky("P", k.cislo), 0);
        EXPECT_EQ(Radky(nove), 0);
        EXPECT_DOUBLE_EQ(Celkem(k.cislo), 100) << "the journal was left out";
        if (holder) {
            EXPECT_EQ(holder->Release(), 0);
        }
    }
}

// Three refusals, each for a different reason, come before one delete that succeeds. After the
// first two the snapshot must match exactly; after the third the item count shows that nothing
// went.
TEST_F(CashSaveTest, ADeleteChecksEverythingFirstAndThenReversesTheWholeDocument) {
    Uloz("P0001", "PRI", 1000, "FP0001", "A");
    RowsC(QStringLiteral("CPOKLSD.DB"), {"DoklRada", "DoklCislo", "Klic"},
          {{"P", "0001", "81"}, {"P", "0001", "82"}});
    const QStringList pred = Snimek();

    // Hand-changed rows refuse the delete.
    SetUctovano("0001", "R");
    // A second snapshot is needed because the state R itself differs from pred. Once the state is
    // back at A, the first snapshot must hold again.
    const QStringList ruceni = Snimek();
    Najdi("P", "0001");
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPokladna->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze smazat, bylo ručně účtováno. Pokud chcete záznam "
                             "smazat, smažte nejprve zaúčtování v deníku."));
    EXPECT_EQ(Snimek(), ruceni);
    SetUctovano("0001", "A");
    EXPECT_EQ(Snimek(), pred);

    // An item held by another station: its message, nothing deleted.
    {
        // The held item is one of two. Item 81 is free and could be deleted, so the unchanged
        // snapshot shows that the hold on 82 also keeps 81 and the document.
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKLSD.DB"),
                                QStringLiteral("Klic"), QStringLiteral("82"));
        ASSERT_TRUE(holder.Held());
        Najdi("P", "0001");
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taPokladna->Delete(), EAbort);
        EXPECT_EQ(
            m_boxes.texts().last(),
            QStringLiteral("Chyba při mazání položek (Záznam uzamčen uživatelem petr.). \rOtevřte záložku "
                           "Položky a zrušte nejprve všechny položky dokladu."));
        EXPECT_EQ(Snimek(), pred);
        EXPECT_FALSE(c->dbS->InTransaction());
        // The record has to be let go before the following steps, which want to delete the same
        // items.
        EXPECT_EQ(holder.Release(), 0);
    }

    // An item dated outside the VAT period.
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CPOKLSD.DB"),
         {"DoklRada", "DoklCislo", "Klic", "DatumDPH"}, {{"P", "0001", "83", "1.1.2020"}});
    // The item dated 1 January 2020 lies before this start of the period, so it blocks the whole
    // document, including the two items without such a date. All three must still be there.
    SetFirma("ObdobiDPHOd", QDate(2024, 1, 1));
    Najdi("P", "0001");
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPokladna->Delete(), EAbort);
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Položky souhrnného pokladního dokladu"));
    EXPECT_EQ(Polozky("P", "0001"), 3);
    // The limit is emptied again; otherwise the last delete would be refused for the same item.
    SetFirma("ObdobiDPHOd", QVariant());

    Najdi("P", "0001");
    // The accepted delete takes back 1000 from the series and from FP0001 and removes the journal
    // row and all three items in one go.
    c->taPokladna->Delete();
    EXPECT_DOUBLE_EQ(Soucet("P", "Prijem"), 0);
    EXPECT_DOUBLE_EQ(PZ("0001", "Uhrazeno").toDouble(), 0);
    EXPECT_EQ(Radky("0001"), 0);
    EXPECT_EQ(Polozky("P", "0001"), 0);
    EXPECT_FALSE(c->dbS->InTransaction());
    OverSouctyPokladny();
}

// The dialog's answer counts in two ways: mrIgnore lets warnings pass, while mrOk on a warning
// returns to the document. A missing date is an error and is tried with mrCancel.
TEST_F(CashSaveTest, TheChecksAreShownOnlyWithTheWindowAndOnlyErrorsOrAPickedWarningStopTheSave) {
    OtevriOkno();
    struct DialogCase {
        const char *what;
        bool datum;    // no date is an error
        double castka; // 0 is a warning
        int odpoved;   // the dialog's answer
        bool ulozeno;
    } cases[] = {
        {"an error blocks", false, 10, mrCancel, false},
        {"a picked warning goes back", true, 0, mrOk, false},
        {"warnings alone are ignored", true, 0, mrIgnore, true},
    };
    // The cases share the number P0001. That works because the first two are never stored and the
    // one that saves comes last.
    for (const DialogCase &k : cases) {
        SCOPED_TRACE(k.what);
        Novy("P0001");
        if (k.datum)
            P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
        P("Druh")->SetAsString(QStringLiteral("PRI"));
        P("CastkaVlastni")->SetAsFloat(k.castka);
        m_lists.answer = k.odpoved;
        // Remembered before the save so that the check below can demand exactly one more dialog,
        // also when the save is refused.
        const std::size_t shown = m_lists.shown.size();
        if (k.ulozeno) {
            c->taPokladna->Post();
        } else {
            EXPECT_THROW(c->taPokladna->Post(), EAbort);
            // The refused record is still being edited; it is dropped so that the next case can
            // begin a new one.
            c->taPokladna->Cancel();
        }
        EXPECT_EQ(m_lists.shown.size(), shown + 1);
        EXPECT_EQ(Ulozeny("P", "0001", "Doklad") == QStringLiteral("P0001"), k.ulozeno);
    }
    // Three attempts but one stored document, so one call: the window's step must not run for the
    // two that were stopped.
    EXPECT_EQ(m_okno->poUlozeni, 1) << "the window's step after the save";
}

// The figures are left to the recomputation and not written out, since what counts is that a move
// to another series, an unposting and a delete in a row leave no remainder.
TEST_F(CashSaveTest, TotalsEqualTheirRecomputationAfterAMixOfChanges) {
    Uloz("P0001", "PRI", 1000, "FP0001", "A");
    Uloz("P0002", "VYD", 250.25, "", "A");
    Uloz("P0003", "PRI", 99.99, "FP0002", "A");
    Najdi("P", "0003");
    c->taPokladna->Edit();
    m_boxes.push(IDYES);
    P("Doklad")->SetAsString(QStringLiteral("Q0003"));
    P("DokladS")->SetAsString(QStringLiteral("FP0001"));
    c->taPokladna->Post();
    Najdi("P", "0002");
    c->taPokladna->Edit();
    P("ZpusobUctovani")->SetAsString(QStringLiteral("P"));
    c->taPokladna->Post();
    Najdi("P", "0001");
    c->taPokladna->Delete();
    // The smallest amount, an expense against a receivable. It is twice the tolerance of the
    // comparison, so losing even this hundredth would show.
    Uloz("P0004", "VYD", 0.01, "FP0002", "A");
    OverSouctyPokladny();
}

// The question comes once the payment is stored, and its answer writes to the payable. That later
// step must close its transaction too.
TEST_F(CashSaveTest, AfterTheSaveAPaidPayableIsOfferedItsVatUnderTheSlovakRules) {
    // A payable of 121, of which 21 is VAT, in direction V. The two receivables of the fixture
    // carry no VAT and would not lead to the question.
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "CelkemVlastni", "DPHz", "SmerPlatby", "Mena",
           "Druh"},
          {{"FP", "0003", "FP0003", "121", "121", "21", "V", "CZK", "VYD"}});
    ASSERT_TRUE(c->UpdatePZZ(QStringLiteral("FP"), QStringLiteral("0003"), QStringLiteral("CZK"),
                             QStringLiteral("V")));
    SetFirma("DPHSlovensko", true);
    m_boxes.push(IDYES);
    // Pays the full 121, which goes with the question answered Yes above.
    Uloz("P0001", "VYD", 121, "FP0003");
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Úhrada závazku s DPH. Nastavit datum DPH a příznak zpracování "
                             "DPH v pohledávkách a závazcích (a v přijaté faktuře)?"));
    EXPECT_FALSE(c->dbS->InTransaction());
    EXPECT_TRUE(PZ("0003", "ZpracovatDPH").toBool());
    // The VAT date is the day of the cash document, 15 March 2024, and not the day on which the
    // test runs.
    EXPECT_EQ(PZ("0003", "DatumDPH").toDate(), QDate(2024, 3, 15));
}

TEST_F(CashSaveTest, ARenamedForeignCurrencyDocumentTakesTheRateOfItsNewDesignation) {
    // Unlike a bank statement's items, a cash document's own crowns follow the rate its new
    // designation takes.
    SetFirma("PouzitCiziMeny", true);
    SetRates("EUR", 24, 1);
    // Typed field by field because Uloz sets CastkaVlastni. Here the foreign amount goes into
    // Castka and the crowns have to follow from the rate: 100 at 24 gives 2400.
    Novy("PE0001");
    P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
    P("Druh")->SetAsString(QStringLiteral("PRI"));
    P("Castka")->SetAsFloat(100);
    c->taPokladna->Post();
    // Fatal on purpose: without the 2400 at the start, the later 2500 would not show that a new
    // rate was taken.
    ASSERT_DOUBLE_EQ(Ulozeny("PE", "0001", "CastkaVlastni").toDouble(), 2400);
    SetRates("EUR", 25, 1);
    Najdi("PE", "0001");
    c->taPokladna->Edit();
    m_boxes.push(IDYES);
    // Only the designation is typed, neither the rate nor an amount. The currency stays the same,
    // so the step from 2400 to 2500 comes from the rate being read again, 100 at 25.
    P("Doklad")->SetAsString(QStringLiteral("PE0005"));
    c->taPokladna->Post();
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0005", "Kurz").toDouble(), 25);
    EXPECT_DOUBLE_EQ(Ulozeny("PE", "0005", "CastkaVlastni").toDouble(), 2500);
}

// Deletes run here while another station is still storing the same kind of document. A delete that
// missed a journal row or a total stored a moment before would leave a remainder for the last
// check to find.
TEST_F(CashSaveTest, ADeleteWhileAnotherStationFinishesItsSaveTakesTheDocumentsRowsOrNothing) {
    // This station's journal cursor is open from a save of its own.
    Uloz("P0001", "PRI", 100, "", "A");
    // Turns a counter into a designation, 0 into P0010 and 5 into P0015. Starting at ten keeps
    // clear of P0001, which is already stored.
    const auto doklad = [](int k) {
        return QByteArray("P").append(QByteArray::number(10 + k).rightJustified(4, '0'));
    };
    const int smazano = SmazaniPriUkladani(
        &TdmC::taPokladna, "CPOKL.DB", "P", 12,
        [this, doklad](int k) { Uloz(doklad(k).constData(), "PRI", 100 + k, "", "A"); },
        [this, doklad](int k) {
            // The designation without its first letter is the number, P0015 giving 0015, because
            // Najdi takes the series apart from it.
            Najdi("P", doklad(k).mid(1).constData());
            c->taPokladna->Delete();
        });
    // Guards the check below: a run in which no delete went through would balance without having
    // tried anything.
    EXPECT_GT(smazano, 0);
    OverSouctyPokladny();
}

// Another program deletes the cash table or the series, or cuts it to nothing or to half, between
// two saves of cash documents: at most the save in flight is reported done, every later one is
// refused (a question of the save answered "No").
class CashFileChangedTest : public CashSaveTest,
                            public ::testing::WithParamInterface<std::tuple<const char *, int>> {};

TEST_P(CashFileChangedTest, NoSaveAfterTheChangeIsReportedDone) {
    const auto [soubor, zmena] = GetParam();
    // Stores P0001 to P0003 with 100, 200 and 300, so the file has rows to lose and this station
    // already has its tables open.
    for (int n = 1; n <= 3; ++n)
        Uloz(QStringLiteral("P%1").arg(n, 4, 10, QChar(u'0')).toLatin1().constData(), "PRI", 100 * n);
    ASSERT_TRUE(ZmenSouborTabulky(unit, soubor, zmena)) << soubor;
    // One handler replaces the queued answers, as the number of questions depends on the file and
    // on the change. No never agrees to save without the related tables.
    MessageService::setHandler([](const MessageRequest &) { return IDNO; });
    int hotovo = 0;
    for (int n = 4; n <= 8; ++n) {
        try {
            Uloz(QStringLiteral("P%1").arg(n, 4, 10, QChar(u'0')).toLatin1().constData(), "PRI", 100 * n);
            // Reached when the save returned without an exception, that is, when it was reported
            // as done.
            ++hotovo;
        } catch (const std::exception &) {
            // A refused save can leave the record in its edit, and the next document would start
            // on top of it. Reading the state or cancelling may throw as well, so both stand
            // inside this try.
            try {
                if (c->taPokladna->State() == dsInsert || c->taPokladna->State() == dsEdit)
                    c->taPokladna->Cancel();
            } catch (const std::exception &) {
                // The table itself may be refused now; the next save tries again.
            }
        }
    }
    // One success is allowed, not demanded: a save may finish before the change is noticed, but of
    // five attempts a second one must not.
    EXPECT_LE(hotovo, 1);
}

// Two files with three changes each make six runs.
INSTANTIATE_TEST_SUITE_P(Files, CashFileChangedTest,
                         ::testing::Combine(::testing::Values("CPOKL.DB", "LDOKLADY.DB"),
                                            ::testing::Values(0, 1, 2)));

// Another station stores a receivable with its work-list row, moves a kind to another column,
// adds a kind, adds a partner, each after this station has read those registers (its program
// runs on): this station's next save uses what is stored. A payment of the receivable moves its
// paid amount and state, a document of the moved kind goes to the new column (its journal row
// too), the new kind is taken and the new partner fills the document's name and address. A unit
// in which such a payment was stored and the receivable left unpaid is put right by the
// maintenance.
TEST_F(CashSaveTest, ASaveUsesTheRegistersAsAnotherStationStoredThem) {
    // Makes this station open and read its registers before the other one changes them; later
    // saves then show whether it relies on what it read first.
    Uloz("P0001", "PRI", 10, "FP0001");
    // Joins the stored fields of a document into one text, such as YK1|02, so a failed comparison
    // shows all of them at once.
    const auto ulozeny = [this](const char *cislo, std::initializer_list<const char *> pole) {
        QStringList out;
        for (const char *p : pole)
            out << Ulozeny("P", cislo, p).toString();
        return out.join(u'|');
    };
    // Kept as three steps because they run at different places: stanice in the other station, uloz
    // and over in this one. The result of stanice tells whether the change was stored.
    struct Pripad {
        const char *nazev;
        std::function<bool()> stanice; // what the other station stores
        std::function<void()> uloz;    // this station's save
        std::function<void()> over;
    };
    const std::vector<Pripad> pripady{
        {"a receivable with its work-list row",
         [this] {
             RowsC(QStringLiteral("CPZ.DB"),
                   {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "CelkemVlastni", "SmerPlatby", "Mena",
                    "Druh", "StavUhrad"},
                   {{"FP", "0005", "FP0005", "107", "107", "P", "CZK", "PRI", "N"}});
             return c->UpdatePZZ(QStringLiteral("FP"), QStringLiteral("0005"), QStringLiteral("CZK"),
                                 QStringLiteral("P"));
         },
         [this] { Uloz("P0002", "PRI", 107, "FP0005", "A"); },
         [this] {
             EXPECT_DOUBLE_EQ(PZ("0005", "Uhrazeno").toDouble(), 107);
             EXPECT_DOUBLE_EQ(PZ("0005", "UhrazVlastni").toDouble(), 107);
             EXPECT_EQ(PZ("0005", "StavUhrad").toString(), QStringLiteral("U"));
         }},
        {"a kind moved to another column",
         [this] {
             TTable druhy;
             druhy.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
             druhy.SetTableName(QStringLiteral("LDRUHY.DB"));
             druhy.Open();
             if (!druhy.Locate(QStringLiteral("Druh"), QStringLiteral("VYD")))
                 return false;
             // The kind gets column 01 in the register alone. The document saved next must show
             // it, and so must its journal row, since each stores a column of its own.
             druhy.Edit();
             druhy.FieldByName(QStringLiteral("Sloupec"))->SetAsString(QStringLiteral("01"));
             druhy.Post();
             return true;
         },
         [this] { Uloz("P0003", "VYD", 30, "", "A"); },
         [&] {
             EXPECT_EQ(ulozeny("0003", {"Druh", "Sloupec"}), QStringLiteral("VYD|01"));
             EXPECT_EQ(Hodnota(QStringLiteral("/CDATA/S"), "CDENIK.DB", QStringLiteral("DoklCislo"),
                               QStringLiteral("0003"), "Sloupec")
                           .toString(),
                       QStringLiteral("01"));
         }},
        {"a new kind",
         [this] {
             Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
                  {"Druh", "Nazev", "SmerPlatby", "Sloupec"}, {{"YK1", "Kapesné", "V", "02"}});
             return true;
         },
         [this] { Uloz("P0004", "YK1", 20); },
         [&] {
             EXPECT_EQ(ulozeny("0004", {"Druh", "Sloupec"}), QStringLiteral("YK1|02"));
         }},
        {"a new partner",
         [this] {
             Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LADRESY.DB"),
                  {"Firma", "Nazev", "Ulice", "PSC", "Misto"},
                  {{"F77", "Partner 77", "Dlouhá 7", "12000", "Praha"}});
             return true;
         },
         [this] {
             // Uloz has no place for a partner, so the fields are set here. Firma alone is typed;
             // the name and address expected below have to come from the other station's row.
             Novy("P0005");
             P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
             P("Druh")->SetAsString(QStringLiteral("PRI"));
             P("CastkaVlastni")->SetAsFloat(5);
             P("Firma")->SetAsString(QStringLiteral("F77"));
             c->taPokladna->Post();
         },
         [&] {
             EXPECT_EQ(ulozeny("0005", {"Firma", "FirmaNazev", "FirmaUlice", "FirmaPSC", "FirmaMisto"}),
                       QStringLiteral("F77|Partner 77|Dlouhá 7|12000|Praha"));
         }},
    };
    for (const Pripad &p : pripady) {
        SCOPED_TRACE(p.nazev);
        // This station has just read the registers: a document typed and dropped.
        Novy("P0009");
        // Both lookups happen before the change: the kind VYD still with its former column, and
        // partner F77 while it does not exist until the last case. A remembered miss would
        // therefore show as well as a remembered value.
        P("Druh")->SetAsString(QStringLiteral("VYD"));
        P("Firma")->SetAsString(QStringLiteral("F77"));
        c->taPokladna->Cancel();
        auto jana =
            DruhaStanice(QStringLiteral("jana"), [&p](const ChildProcess::Link &) { return p.stanice(); });
        // Waits for the other station to finish, so its row is stored before this station saves.
        // The assertion ends the test if the row could not be written.
        ASSERT_EQ(Dokonci(*jana), 0);
        EXPECT_NO_THROW(p.uloz());
        // A save that was refused leaves its record open; it is dropped so that one failed case
        // does not spoil the next.
        if (c->taPokladna->State() != dsBrowse)
            c->taPokladna->Cancel();
        p.over();
    }
    OverSouctyPokladny();

    // The receivable as a save that missed it left it: the maintenance pays it by the payment.
    {
        // A block of its own, so that this table is closed before the maintenance starts on the
        // same file.
        TTable pz;
        pz.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        pz.SetTableName(QStringLiteral("CPZ.DB"));
        pz.Open();
        ASSERT_TRUE(pz.Locate(QStringLiteral("DokladS"), QStringLiteral("FP0005")));
        pz.Edit();
        // Takes back what the payment P0002 had written, 107 paid with letter U, while the payment
        // itself stays stored. The two now contradict each other.
        pz.FieldByName(QStringLiteral("Uhrazeno"))->SetAsFloat(0);
        pz.FieldByName(QStringLiteral("UhrazVlastni"))->SetAsFloat(0);
        pz.FieldByName(QStringLiteral("StavUhrad"))->SetAsString(QStringLiteral("N"));
        pz.FieldByName(QStringLiteral("DatumPoslUhrady"))->Clear();
        pz.Post();
    }
    ProtokolUdrzby udrzba;
    // The maintenance has to rebuild amount, letter and date from the stored payment: 107, U and
    // 15 March 2024. The repair must not appear among the critical findings.
    c->RunMaintenance(&udrzba);
    EXPECT_TRUE(udrzba.kriticke.isEmpty()) << udrzba.kriticke.join(u'\n').toStdString();
    EXPECT_DOUBLE_EQ(PZ("0005", "Uhrazeno").toDouble(), 107);
    EXPECT_DOUBLE_EQ(PZ("0005", "UhrazVlastni").toDouble(), 107);
    EXPECT_EQ(PZ("0005", "StavUhrad").toString(), QStringLiteral("U"));
    EXPECT_EQ(PZ("0005", "DatumPoslUhrady").toDate(), QDate(2024, 3, 15));
}
