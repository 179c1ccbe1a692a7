// The posting page of the document windows: its label, a new row's values, the four kinds of
// host, the row checks, the journal writes with the host document's mark and its totals, the
// refusals (period, another station's lock) and the page's life with the unit and the host.

#include "PostingPageFixture.h"

#include "agendas/ZapisZauctovani.h"
#include "platform/db/TDataSource.h"
#include "registers/RegisterServices.h"
#include "system/RightsCatalogue.h"
#include "system/Users.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScopedLockWait.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <functional>

namespace {

// Each label comes from comparing the document's CastkaVlastni with the sum of its journal rows.
// The four documents cover nothing posted, posted in full, short by a cent and over by 200. The
// text is bold in every case but the fully posted one.
TEST_F(PostingPageTest, LabelSaysWhatIsLeftToPost) {
    // P0002 has an amount of 0 and no journal rows, so its remainder is 0 as well, yet the label
    // must say it is not posted. A zero remainder alone is therefore not enough to call a document
    // posted.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "CastkaVlastni"},
          {{"P", "0002", "P0002", "15.3.2024", "0"},
           {"P", "0003", "P0003", "15.3.2024", "1000"},
           {"P", "0004", "P0004", "15.3.2024", "1000"},
           {"P", "0005", "P0005", "15.3.2024", "1000"}});
    // Against an amount of 1000: 600 + 400 leaves 0, 999.99 leaves 0.01, and 700 + 500 = 1200 goes
    // over by 200.
    RadekDeniku("P", "0003", 0, 1, 600);
    RadekDeniku("P", "0003", 0, 2, 400);
    RadekDeniku("P", "0004", 0, 1, 999.99);
    RadekDeniku("P", "0005", 0, 1, 700);
    RadekDeniku("P", "0005", 0, 2, 500);
    // The amounts in the labels are padded to eight characters after one separating space, so the
    // run of blanks belongs to the expected text: five before 0,01 and three before 200,00.
    const struct {
        const char *doklad;
        QString label;
        bool bold;
    } cases[] = {
        {"P0002", QStringLiteral("Doklad není zaúčtován"), true},
        {"P0003", QStringLiteral("Doklad je zaúčtován"), false},
        {"P0004", QStringLiteral("Do celkové částky dokladu zbývá zaúčtovat     0,01 CZK"), true},
        {"P0005",
         QStringLiteral("Součet částek zaúčtování je vyšší než celková částka dokladu o   200,00 CZK"), true},
    };
    Pokladna();
    ASSERT_TRUE(Stranka());
    for (const auto &c0 : cases) {
        SCOPED_TRACE(c0.doklad);
        ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QString::fromUtf8(c0.doklad)));
        // The page is told to recompute after the host's cursor has moved, so the label read next
        // belongs to the document just located.
        Stranka()->RefreshData();
        EXPECT_EQ(Stranka()->laZbyva()->text(), c0.label);
        EXPECT_EQ(Stranka()->laZbyva()->font().bold(), c0.bold);
    }
}

// The new row's order is one above the highest stored order, not the first free one. The rows here
// have orders 1 and 3, so the new row gets 4 and the gap at 2 stays.
TEST_F(PostingPageTest, NewRowFollowsTheHighestOrderAndTakesTheHostsValues) {
    RadekDeniku("P", "0001", 0, 1, 700);
    RadekDeniku("P", "0001", 0, 3, 500);
    Pokladna();
    ASSERT_TRUE(Stranka());
    // The remainder is signed: 700 + 500 = 1200 is posted against a document of 1000, which gives
    // -200 rather than 0.
    EXPECT_DOUBLE_EQ(Stranka()->Zbyva(), -200);
    TFDBGrid *grid = Stranka()->FDBGridZauctovani();
    // The list is compared whole, so the order of the grid's columns is checked along with their
    // names.
    EXPECT_EQ(grid->Columns(), (QStringList{"UcetMD", "UcetD", "Celkem", "Stredisko", "Vykon", "Zakazka",
                                            "Text", "DokladS", "Poznamka"}));
    EXPECT_EQ(Radky()->FieldByName(QStringLiteral("UcetMD"))->DisplayLabel(), QStringLiteral("Účet MD"));
    // Append itself fills the row's link to the document and the values taken over from it. What
    // the user is expected to type is left for the grid's defaults below.
    Radky()->Append();
    const auto pole = [this](const char *name) { return Radky()->FieldByName(QLatin1String(name)); };
    EXPECT_EQ(pole("Poradi")->AsInteger(), 4);
    EXPECT_EQ(pole("Agenda")->AsString(), QStringLiteral("P"));
    EXPECT_EQ(pole("Doklad")->AsString(), QStringLiteral("P0001"));
    // A cash document has no item key, so its journal rows carry 0 here. A bank item carries its
    // own key instead.
    EXPECT_EQ(pole("Klic")->AsInteger(), 0);
    EXPECT_EQ(pole("VarSym")->AsString(), QStringLiteral("2024"));
    EXPECT_EQ(pole("Druh")->AsString(), QStringLiteral("PRI"));
    EXPECT_EQ(pole("KdyUcPripad")->AsDateTime().toDate(), QDate(2024, 3, 15));
    // The amount and the texts stay empty until the grid asks for their defaults.
    EXPECT_TRUE(pole("Celkem")->IsNull());
    EXPECT_TRUE(pole("Text")->AsString().isEmpty());
    for (const char *name : {"UcetMD", "UcetD", "Stredisko", "Text", "Celkem"})
        grid->DoDefaultDBValue(pole(name));
    EXPECT_EQ(pole("UcetMD")->AsString(), QStringLiteral("221100"));
    EXPECT_EQ(pole("UcetD")->AsString(), QStringLiteral("604100"));
    EXPECT_EQ(pole("Stredisko")->AsString(), QStringLiteral("S1"));
    EXPECT_EQ(pole("Text")->AsString(), QStringLiteral("Tržba"));
    // The default amount is the whole remainder with its sign. An overposted document therefore
    // offers -200, which would bring it back to balance.
    EXPECT_DOUBLE_EQ(pole("Celkem")->AsFloat(), -200);
    Radky()->Cancel();
}

// The same page serves hosts with different key and amount fields, set through TPostingHostSetup.
// Each part opens a host, adds the row that completes the document and checks the mark in that
// host's own table. The host is closed before the next one is opened.
TEST_F(PostingPageTest, EachKindOfHostShowsAndWritesItsOwnDocumentLine) {
    // A bank statement with two items: the page of item 7 sees and writes only its rows.
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"B", "0001", "B0001", "15.3.2024"}});
    // Both items share the series and number B 0001, so only Klic tells their journal rows apart.
    // A filter on the document number alone would mix the 100 of item 7 with the 900 of item 8.
    RowsC(QStringLiteral("CBANKAP.DB"),
          {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "CastkaVlastni", "Uctovano"},
          {{"B", "0001", "7", "15.3.2024", "300", "A"}, {"B", "0001", "8", "15.3.2024", "900", "A"}});
    RadekDeniku("B", "0001", 7, 1, 100, "311100", "604100", QDate(2024, 3, 15), "B");
    RadekDeniku("B", "0001", 8, 1, 900, "311100", "604100", QDate(2024, 3, 15), "B");
    c->taBankaP->Refresh();
    // The host's current record decides which item the page works on, so the cursor must stand on
    // item 7 before the host is opened.
    ASSERT_TRUE(c->taBankaP->Locate(QStringLiteral("Klic"), 7));
    TPostingHostSetup banka{c->dsBankaP, QStringLiteral("B"), QStringLiteral("ZauctB.DB")};
    // Naming the key field makes the page narrow its rows to one item. The other hosts below leave
    // it unset.
    banka.klic = "Klic";
    Otevri(banka);
    ASSERT_TRUE(Stranka());
    EXPECT_EQ(Radky()->RecordCount(), 1);
    // Item 7 has 300 to post and 100 posted, so 200 is left. Counting the row of item 8 too would
    // have given a negative remainder.
    EXPECT_DOUBLE_EQ(Stranka()->Zbyva(), 200);
    PridejRadek("311100", "604100", 200);
    EXPECT_EQ(Radky()->RecordCount(), 2);
    EXPECT_EQ(Radky()->FieldByName(QStringLiteral("Klic"))->AsInteger(), 7);
    EXPECT_EQ(Uctovano("CBANKAP.DB", QStringLiteral("Klic"), 7), QStringLiteral("R"));
    // The neighbouring item must keep its mark: the save has to find the host record by its key,
    // not just by the document number.
    EXPECT_EQ(Uctovano("CBANKAP.DB", QStringLiteral("Klic"), 8), QStringLiteral("A"));
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("Klic = :Klic"), {8}), 1);
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("Klic = :Klic"), {7}), 2);
    m_host->CloseForm();
    // A deferred deletion waits for the event loop, which does not run between these steps.
    // Delivering it here gets the closed window out of the way before the next host is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An internal document: its amount is Castka.
    RowsC(QStringLiteral("CINTDOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Castka", "Uctovano"},
          {{"ID", "0001", "ID0001", "15.3.2024", "500", "A"}});
    TPostingHostSetup interni{c->dsIntDokl, QStringLiteral("ID"), QStringLiteral("ZauctID.DB")};
    // The remainder is counted from this field, so a wrong name here would show at once as a
    // remainder other than 500.
    interni.castka = "Castka";
    Otevri(interni);
    ASSERT_TRUE(Stranka());
    EXPECT_DOUBLE_EQ(Stranka()->Zbyva(), 500);
    PridejRadek("311100", "604100", 500);
    EXPECT_EQ(Stranka()->laZbyva()->text(), QStringLiteral("Doklad je zaúčtován"));
    EXPECT_EQ(Uctovano("CINTDOKL.DB", QStringLiteral("Doklad"), QStringLiteral("ID0001")),
              QStringLiteral("R"));
    m_host->CloseForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A receivable: its own series and number are the rows' line, the settled fields empty.
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "KdyUcPripad", "CelkemVlastni", "VarSym", "Uctovano"},
          {{"FV", "0005", "FV0005", "15.3.2024", "1000", "55", "A"}});
    c->taPZ->Refresh();
    ASSERT_TRUE(c->taPZ->Locate(QStringLiteral("DokladS"), QStringLiteral("FV0005")));
    // This host differs in all its fields: series and number come from DoklSRada and DoklSCislo,
    // and the amount from CelkemVlastni. With settled off, the S fields of the journal row are not
    // filled from the host.
    TPostingHostSetup pz{c->dsPZ, QStringLiteral("PZ"), QStringLiteral("ZauctPZ.DB")};
    pz.rada = "DoklSRada";
    pz.cislo = "DoklSCislo";
    pz.castka = "CelkemVlastni";
    pz.settled = false;
    Otevri(pz);
    ASSERT_TRUE(Stranka());
    Radky()->Append();
    const auto pole = [this](const char *name) {
        return Radky()->FieldByName(QLatin1String(name))->AsString();
    };
    EXPECT_EQ(pole("DoklRada"), QStringLiteral("FV"));
    EXPECT_EQ(pole("DoklCislo"), QStringLiteral("0005"));
    EXPECT_EQ(pole("Doklad"), QStringLiteral("FV0005"));
    // The receivable is itself the posted document, so its number goes to Doklad. Filling the S
    // fields too would make the row look like a settlement of another document.
    for (const char *prazdne : {"DoklSRada", "DoklSCislo", "DokladS", "TypDokladuS"})
        EXPECT_TRUE(pole(prazdne).isEmpty()) << prazdne;
    // The trial row is dropped first, because PridejRadek adds a row of its own.
    Radky()->Cancel();
    PridejRadek("311100", "604100", 1000);
    EXPECT_EQ(Uctovano("CPZ.DB", QStringLiteral("DokladS"), QStringLiteral("FV0005")), QStringLiteral("R"));
    // The journal row is looked up by the receivable's series and number, which proves that they
    // were stored under DoklRada and DoklCislo.
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo"),
                              {QStringLiteral("FV"), QStringLiteral("0005")}),
              1);
    OverSoucty();
}

// Checks run at two moments: when a value is set into a field, and over the whole row on Post.
// Both refuse by showing one list and throwing EAbort, and the row stays open for correction until
// it is cancelled.
TEST_F(PostingPageTest, ChecksRefuseWhatTheJournalCannotTake) {
    Pokladna();
    ASSERT_TRUE(Stranka());
    Radky()->Append();
    const auto pole = [this](const char *name) { return Radky()->FieldByName(QLatin1String(name)); };
    // The cases run in order on the same new row, so an accepted value stays for those after it.
    // 311 is refused and 311100 accepted, because an account needs its analytic part. An empty
    // VarSym is fine, but 12a is not.
    const struct {
        const char *field, *value;
        bool refused;
    } cases[] = {
        {"UcetMD", "311", true}, {"UcetMD", "311100", false}, {"UcetD", "999", true}, {"VarSym", "", false},
        {"VarSym", "12a", true}, {"Druh", "XYZ", true},       {"Druh", "PS", false},
    };
    // Each value as typed: a refused one shows the single list under the page's caption and the
    // field keeps its value.
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.field) + " " + k.value);
        // Emptied for each case, so that the count of one list below belongs to this value alone.
        m_lists.shown.clear();
        const QString before = pole(k.field)->AsString();
        if (k.refused) {
            EXPECT_THROW(pole(k.field)->SetAsString(QString::fromUtf8(k.value)), EAbort);
            // The refused text must not replace the earlier value, otherwise a later Post could
            // carry it on.
            EXPECT_EQ(pole(k.field)->AsString(), before);
            ASSERT_EQ(m_lists.shown.size(), 1u);
            EXPECT_EQ(m_lists.shown[0].caption, QStringLiteral("Nesrovnalosti - Pokladna - zaúčtování"));
        } else {
            EXPECT_NO_THROW(pole(k.field)->SetAsString(QString::fromUtf8(k.value)));
            EXPECT_TRUE(m_lists.shown.empty());
        }
    }
    m_lists.shown.clear();
    // The credit account is held to the same rule as the debit account, and here the wording of
    // the reason is checked too.
    EXPECT_THROW(pole("UcetD")->SetAsString(QStringLiteral("311")), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_TRUE(m_lists.shown[0].lines.join(u'|').contains(
        QStringLiteral("Použitý syntetický účet 311 bez analytiky")));
    // The whole row's checks find the same.
    TCheckList errors;
    pole("VarSym")->Clear();
    EXPECT_FALSE(Stranka()->KontrolaRadku(errors, pole("VarSym")));
    // A save without the credit account: the missing value is named by its label.
    pole("UcetD")->Clear();
    m_lists.shown.clear();
    // Clearing a field is allowed while typing, so the missing account is caught only when the row
    // is saved. The message uses the column's label, not the name UcetD.
    EXPECT_THROW(Radky()->Post(), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_TRUE(m_lists.shown[0].lines.join(u'|').contains(QStringLiteral("Nezadaná hodnota údaje Účet D.")));
    Radky()->Cancel();
    // After all the refusals and the cancel, nothing has reached the journal.
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("Klic = 0")), 0);
}

// The period is checked at three points: when a stored row is opened for editing, when it is
// deleted, and when a new row is saved. Each has its own message, and none may change the journal
// or the document's mark.
TEST_F(PostingPageTest, DatesOutsideTheProcessedPeriodAreRefusedOnAddEditAndDelete) {
    // The stored row is dated one day before the period starts, so the check is tried right at its
    // lower edge.
    RadekDeniku("P", "0001", 0, 1, 100, "311100", "604100", QDate(2023, 12, 31));
    l->SetPeriod(TDateTime::fromDate(QDate(2024, 1, 1)), TDateTime::fromDate(QDate(2024, 12, 31)));
    l->SetPeriodCheck(true);
    Pokladna();
    ASSERT_TRUE(Stranka());
    // The whole file is kept as bytes, so even a write that leaves the number of rows unchanged
    // would be noticed at the end.
    const QByteArray denik = Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB");
    Radky()->First();
    // Answers to message boxes are queued before the call that shows them. A refused edit shows
    // one box, so one answer is needed.
    m_boxes.push(IDOK);
    EXPECT_THROW(Radky()->Edit(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze editovat, protože není ve zpracovávaném období"));
    // A delete asks for confirmation before the period is checked, so two answers are queued: Yes
    // to the question, then OK to the refusal.
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    EXPECT_THROW(Radky()->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze smazat, protože není ve zpracovávaném období"));
    Radky()->Append();
    Radky()
        ->FieldByName(QStringLiteral("KdyUcPripad"))
        ->SetAsDateTime(TDateTime::fromDate(QDate(2023, 6, 1)));
    // Both accounts are valid ones, which leaves the date as the reason for the refusal.
    Radky()->FieldByName(QStringLiteral("UcetMD"))->SetAsString(QStringLiteral("311100"));
    Radky()->FieldByName(QStringLiteral("UcetD"))->SetAsString(QStringLiteral("604100"));
    m_boxes.push(IDOK);
    EXPECT_THROW(Radky()->Post(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze změnit, protože není ve zpracovávaném období"));
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Pokladna - zaúčtování"));
    // A refused Post leaves the row in insert state, so it has to be cancelled before the journal
    // is compared.
    Radky()->Cancel();
    EXPECT_EQ(Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB"), denik);
    EXPECT_EQ(UctovanoPokladny(), QStringLiteral("A"));
}

// Follows one document through adding, changing and deleting its rows. After each step the
// journal, the account turnovers and the mark must agree: R while at least one row is posted by
// hand, N once the last one is gone.
TEST_F(PostingPageTest, WritesGoIntoTheJournalWithTheirTotalsAndMarkTheDocument) {
    Pokladna();
    ASSERT_TRUE(Stranka());
    PridejRadek("311100", "604100", 600);
    EXPECT_EQ(Radky()->RecordCount(), 1);
    EXPECT_EQ(Radky()->FieldByName(QStringLiteral("Poradi"))->AsInteger(), 1);
    // One row of 600 raises the debit turnover of 311100 and the credit turnover of 604100 by the
    // same amount.
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 600);
    EXPECT_DOUBLE_EQ(Ucet("604100", "ObratD"), 600);
    EXPECT_EQ(UctovanoPokladny(), QStringLiteral("R"));
    // The mark is read from the host's dataset as well as through UctovanoPokladny, because the
    // window must show the new value without being reopened.
    EXPECT_EQ(c->taPokladna->FieldByName(QStringLiteral("Uctovano"))->AsString(), QStringLiteral("R"));
    EXPECT_EQ(Stranka()->laZbyva()->text(),
              QStringLiteral("Do celkové částky dokladu zbývá zaúčtovat   400,00 CZK"));
    // The host must hear of the change at least once. The exact number of notices is left open.
    EXPECT_GE(m_host->postingChanges, 1);
    PridejRadek("311100", "604100", 400);
    // A changed row replaces its journal row only.
    ASSERT_TRUE(Radky()->Locate(QStringLiteral("Poradi"), 1));
    // The edit changes both the amount (600 to 550) and the credit account (604100 to 343100). The
    // old turnover must come off the old account before the new one is added to another, otherwise
    // the totals drift from the journal.
    Radky()->Edit();
    Radky()->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(550);
    Radky()->FieldByName(QStringLiteral("UcetD"))->SetAsString(QStringLiteral("343100"));
    Radky()->Post();
    // Still two rows: the change must replace the row of order 1 and neither add a third nor touch
    // the row of 400.
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("DoklCislo = '0001'")), 2);
    OverSoucty();
    // One of two rows goes: still by hand; the last one: nothing posted.
    ASSERT_TRUE(Radky()->Locate(QStringLiteral("Poradi"), 2));
    m_boxes.push(IDYES);
    Radky()->Delete();
    EXPECT_EQ(UctovanoPokladny(), QStringLiteral("R"));
    EXPECT_EQ(Radky()->RecordCount(), 1);
    m_boxes.push(IDYES);
    Radky()->Delete();
    // The mark does not go back to the initial A. Removing the last row by hand leaves the
    // document marked as not posted.
    EXPECT_EQ(UctovanoPokladny(), QStringLiteral("N"));
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("DoklCislo = '0001'")), 0);
    EXPECT_EQ(Stranka()->laZbyva()->text(), QStringLiteral("Doklad není zaúčtován"));
    OverSoucty();
}

// The save has to mark the host document, so a lock on that record must stop it before anything is
// kept. The typed row survives the refusal and can be posted again once the lock is gone.
TEST_F(PostingPageTest, AHostDocumentHeldElsewhereRefusesTheRowAndChangesNothing) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Pokladna();
    ASSERT_TRUE(Stranka());
    c->taPokladna->Refresh();
    // The journal, the accounts and the cash documents are all written by one save, so each of the
    // three files is kept for comparison.
    const QByteArray denik = Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB");
    const QByteArray rozvrh = Soubor(QStringLiteral("/LDATA/S"), "LROZVRH.DB");
    const QByteArray pokladna = Soubor(QStringLiteral("/CDATA/S"), "CPOKL.DB");
    // The lock comes from another user with a private directory of his own, so it counts as
    // foreign to the session under test. It is held on the very record the page belongs to.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"),
                            QStringLiteral("Doklad"), QStringLiteral("P0001"));
    // Without a lock that is really held, the refusal below would prove nothing.
    ASSERT_TRUE(holder.Held());
    m_boxes.push(IDOK);
    EXPECT_THROW(PridejRadek("311100", "604100", 600), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Záznam uzamčen uživatelem petr.")))
        << m_boxes.texts().last().toStdString();
    // Losing the row here would force the user to type it again only because someone else was
    // editing the document.
    EXPECT_EQ(Radky()->State(), dsInsert) << "the typed row stays";
    // An open transaction left behind would keep its locks and get in the way of the next save.
    EXPECT_FALSE(c->dbS->InTransaction());
    EXPECT_EQ(Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB"), denik);
    EXPECT_EQ(Soubor(QStringLiteral("/LDATA/S"), "LROZVRH.DB"), rozvrh);
    EXPECT_EQ(Soubor(QStringLiteral("/CDATA/S"), "CPOKL.DB"), pokladna);
    EXPECT_EQ(holder.Release(), 0);
    // Once free, the same row goes in.
    Radky()->Post();
    EXPECT_EQ(UctovanoPokladny(), QStringLiteral("R"));
}

// The row's save as a rule, no page made: a row of a table of the page's shape in, the journal
// row and the document's mark out; the document held elsewhere says so and changes nothing.
TEST_F(PostingPageTest, TheRowsSaveRunsWithoutThePage) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    // The table stands in for the page's work table: the save reads the row to write from the
    // current record of the dataset it is given.
    TTable radky;
    RadekMimoStranku(radky, QStringLiteral("ZKUSZAUC.DB"), 1, 600);
    TZapisZauctovaniVstup vstup;
    vstup.Titulek = QStringLiteral("Pokladna");
    vstup.Agenda = QStringLiteral("P");
    vstup.Radky = &radky;
    // Called directly, the save reports through its result: Ulozeno says whether it was written,
    // and Zprava holds the reason if not. It neither throws nor shows a box for a refusal.
    const TProtokolZauctovani ulozeno = TZapisZauctovani(*c).Proved(vstup);
    EXPECT_TRUE(ulozeno.Ulozeno) << ulozeno.Zprava.toStdString();
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 600);
    EXPECT_EQ(UctovanoPokladny(), QStringLiteral("R"));
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("DoklCislo = '0001'")), 1);

    // Held elsewhere: refused with the holder's name, nothing written.
    const QByteArray denik = Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB");
    {
        // The holder lives in its own block, so the record is free again before the deletion is
        // tried once more.
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"),
                                QStringLiteral("Doklad"), QStringLiteral("P0001"));
        ASSERT_TRUE(holder.Held());
        // Mazani stays set after the block. The later call therefore repeats the same deletion
        // with the same input, and only the lock has changed.
        vstup.Mazani = true;
        const TProtokolZauctovani drzeno = TZapisZauctovani(*c).Proved(vstup);
        EXPECT_FALSE(drzeno.Ulozeno);
        EXPECT_TRUE(drzeno.Zprava.contains(QStringLiteral("Záznam uzamčen uživatelem petr.")))
            << drzeno.Zprava.toStdString();
        EXPECT_FALSE(c->dbS->InTransaction());
        EXPECT_EQ(Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB"), denik);
        EXPECT_EQ(holder.Release(), 0);
    }
    // The deletion of the last row leaves nothing posted.
    const TProtokolZauctovani smazano = TZapisZauctovani(*c).Proved(vstup);
    EXPECT_TRUE(smazano.Ulozeno) << smazano.Zprava.toStdString();
    EXPECT_EQ(UctovanoPokladny(), QStringLiteral("N"));
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("DoklCislo = '0001'")), 0);
    // No window may have been opened, which shows that the save does not depend on the page.
    EXPECT_TRUE(FormsHost().OpenForms().empty());
    // The table is closed before its file is deleted, as an open table cannot be removed.
    radky.Close();
    radky.DeleteTable();
}

// Here the document is free but the credit account is locked, so the failure comes from another
// table of the same save. Whatever was already done must be taken back: the mark returns to A, the
// debit turnover to 0, and the journal keeps its bytes.
TEST_F(PostingPageTest, AnAccountHeldElsewhereRollsBackTheMarkAndTheJournal) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Pokladna();
    ASSERT_TRUE(Stranka());
    const QByteArray denik = Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB");
    // The lock is on 604100, the credit side. The debit account 311100 stays free, so its turnover
    // shows whether half of the posting was left behind.
    OtherStationEdit holder(QStringLiteral("jana"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"),
                            QStringLiteral("Ucet"), QStringLiteral("604100"));
    ASSERT_TRUE(holder.Held());
    m_boxes.push(IDOK);
    EXPECT_THROW(PridejRadek("311100", "604100", 600), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("jana")))
        << m_boxes.texts().last().toStdString();
    EXPECT_EQ(UctovanoPokladny(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), 0);
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("DoklCislo = '0001'")), 0);
    EXPECT_EQ(Soubor(QStringLiteral("/CDATA/S"), "CDENIK.DB"), denik);
    Radky()->Cancel();
    EXPECT_EQ(holder.Release(), 0);
}

// Leaving the grid ends the row being edited in one of three ways: an untouched new row is
// dropped, a typed one is saved, and a refused one stays open with the focus brought back to it.
TEST_F(PostingPageTest, LeavingTheGridSavesAChangedRowAndKeepsTheFocusOnARefusal) {
    Pokladna();
    ASSERT_TRUE(Stranka());
    m_host->UkazStranku(true);
    // Focus changes take effect in a window that is visible and active, so the window is shown and
    // activated before the grid is given the focus.
    m_host->show();
    QApplication::setActiveWindow(m_host);
    TFDBGrid *grid = Stranka()->FDBGridZauctovani();
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid->hasFocus());
    // A new row nobody touched goes.
    Radky()->Append();
    // Focus moves to another control of the same window, which is what a user does by clicking the
    // navigator.
    m_host->twNavig()->setFocus();
    QApplication::processEvents();
    // The row was cancelled and not saved: the page is back in browse state with no rows and no
    // list of errors was needed.
    EXPECT_EQ(Radky()->State(), dsBrowse);
    EXPECT_TRUE(Radky()->IsEmpty());
    // A typed row is saved.
    grid->setFocus();
    Radky()->Append();
    Radky()->FieldByName(QStringLiteral("UcetMD"))->SetAsString(QStringLiteral("311100"));
    Radky()->FieldByName(QStringLiteral("UcetD"))->SetAsString(QStringLiteral("604100"));
    Radky()->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(250);
    m_host->twNavig()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Radky()->State(), dsBrowse);
    EXPECT_EQ(PocetZaznamuSQL(c->taDenik, QStringLiteral("DoklCislo = '0001'")), 1);
    // A row the checks refuse stays, and the grid has the focus again.
    grid->setFocus();
    Radky()->Append();
    Radky()->FieldByName(QStringLiteral("UcetMD"))->SetAsString(QStringLiteral("311100"));
    // The credit account is left out on purpose, so the row fails the check for missing values
    // that Post makes.
    Radky()->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(100);
    m_lists.shown.clear();
    m_host->twNavig()->setFocus();
    QApplication::processEvents();
    QApplication::processEvents();
    // Exactly one list: bringing the focus back must not start the save again and show the same
    // refusal twice.
    EXPECT_EQ(m_lists.shown.size(), 1u);
    EXPECT_EQ(Radky()->State(), dsInsert);
    // The list's dialog took the activation; back in the window, the grid has the focus.
    QApplication::setActiveWindow(m_host);
    QApplication::processEvents();
    EXPECT_TRUE(grid->hasFocus());
    Radky()->Cancel();
}

// Whether a page is made depends on the unit's kind of book-keeping, read when the host opens and
// again on CompanyChanged. Of the kinds tried, P gives a page, while J and H leave the host
// without one.
TEST_F(PostingPageTest, ThePageLivesOnlyWithADoubleEntryUnitAndFollowsTheHost) {
    for (const char *kind : {"J", "H"}) {
        typ = QString::fromLatin1(kind);
        Pokladna();
        EXPECT_FALSE(Stranka()) << kind;
        m_host->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    typ = QStringLiteral("P");
    Pokladna();
    ASSERT_TRUE(Stranka());
    // A QPointer turns null when its object is destroyed, so it can tell a page made anew from the
    // old one kept alive.
    QPointer<TfmZauctovani> stranka = Stranka();
    // The pattern takes in any extension, so companion files of the work table count as well as
    // the table itself.
    const auto soubor = [this] {
        return !QDir(Param().GetPriDir()).entryList({QStringLiteral("ZauctP.*")}, QDir::Files).isEmpty();
    };
    EXPECT_TRUE(soubor());
    // With a page the host reports two data sources, without it one. The page's source must
    // therefore leave the list together with the page.
    EXPECT_EQ(m_host->DataSources().size(), 2u);
    // The host's colours reach the page.
    m_host->SetGridColor(QColor(Qt::cyan));
    m_host->SetMarkColor(QColor(Qt::green));
    m_host->SetInterfaceMode(1);
    EXPECT_EQ(Stranka()->GridColor(), QColor(Qt::cyan));
    EXPECT_EQ(Stranka()->MarkColor(), QColor(Qt::green));
    EXPECT_EQ(Stranka()->InterfaceMode(), 1);
    EXPECT_EQ(Radky()->MarkColor(), QColor(Qt::green));
    // A unit change makes the page again, or none for another kind of book-keeping.
    m_host->CompanyChanged();
    // The new page is a different object. Pointers to the old page or its fields must not be kept
    // across a change of unit.
    EXPECT_FALSE(stranka);
    ASSERT_TRUE(Stranka());
    typ = QStringLiteral("J");
    m_host->CompanyChanged();
    EXPECT_FALSE(Stranka());
    EXPECT_EQ(m_host->DataSources().size(), 1u);
    EXPECT_FALSE(soubor()) << "the work table goes with its page";
}

// A failure to create the work table must not take the whole window with it. The user is told, and
// the host goes on with its own data source alone.
TEST_F(PostingPageTest, AWorkTableThatCannotBeMadeLeavesTheHostWithoutAPage) {
    // A directory of the same name stands where the table's file should be, so creating the file
    // fails.
    QDir().mkpath(Param().GetPriDir() + QStringLiteral("/ZauctP.DB"));
    // The box appears while the host is being opened, so its answer has to be queued before that.
    m_boxes.push(IDOK);
    Pokladna();
    ASSERT_TRUE(m_host);
    EXPECT_FALSE(Stranka());
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Okno bude pracovat bez stránky zaúčtování")))
        << m_boxes.texts().last().toStdString();
    EXPECT_EQ(m_host->DataSources().size(), 1u);
}

// ---- the journal's rights -------------------------------------------------------------------

// The ways a row is written by hand, and the levels of the journal's rights with the refusal each
// way meets under them (empty: written), as the same row typed in the journal window meets it.
enum CestaZapisu { Pridat, Zmenit, Smazat, CestZapisu };
// Names for the trace of a failing case, in the order of the enum that indexes them.
const char *const kCestyZapisu[CestZapisu] = {"add", "change", "delete"};

struct PripadPravDeniku {
    const char *nazev;
    qint32 uroven;
    bool vlastni; // the stored row is the user's own
    // Indexed by CestaZapisu, so the texts must be given in the order add, change, delete.
    QString odmitnuto[CestZapisu];
};

// Each higher level removes refusals and adds none: insert allows adding, edit all allows
// changing, full allows deleting. Edit own is listed twice, because its result depends on who
// wrote the stored row.
std::vector<PripadPravDeniku> PripadyPravDeniku() {
    const auto odmitnuti = [](const char *pravo) {
        return QStringLiteral("Nemáte přístupové oprávnění\n'%1' pro Deník.").arg(QString::fromUtf8(pravo));
    };
    // The refusal of a change names the right to change all rows, even to a user who may change
    // his own, since that is the level another author's row would need.
    const QString nove = odmitnuti("zápis nových"), vsech = odmitnuti("zápis a změna všech"),
                  mazat = odmitnuti("bez omezení");
    return {
        {"no access", RightLevelNone, false, {nove, vsech, mazat}},
        {"read", RightRead, false, {nove, vsech, mazat}},
        {"enter new", RightInsert, false, {{}, vsech, mazat}},
        {"change own, another user's row", RightEditOwn, false, {{}, vsech, mazat}},
        {"change own, the user's row", RightEditOwn, true, {{}, {}, mazat}},
        {"change all", RightEditAll, false, {{}, {}, mazat}},
        {"delete", RightFull, false, {{}, {}, {}}},
    };
}

// Sets up one case of rights and stored row, and reads the journal back. All its access to the
// journal goes through RadkyDokladu, which opens the file on its own, so the results do not depend
// on what the page has loaded.
class PostingRightsTest : public PostingPageTest {
protected:
    // The document's journal rows replaced by one row of 100 (order 1) of the author, and the
    // user's one level of the journal's rights.
    void Pripad(const char *rada, const char *cislo, int klic, const char *agenda,
                const PripadPravDeniku &k) {
        // Rows left by the previous case are removed first. Returning true tells the loop that the
        // row is gone, so it does not step forward.
        RadkyDokladu(rada, cislo, [](TTable &t) {
            t.Delete();
            return true;
        });
        RadekDeniku(rada, cislo, klic, 1, 100, "311100", "604100", QDate(2024, 3, 15), agenda);
        const qint32 ja = SystemApp().BoUser().ID();
        // The author is set in a second pass over the row just written. The next number after the
        // user's own stands for another author.
        RadkyDokladu(rada, cislo, [&](TTable &t) {
            t.Edit();
            t.FieldByName(QStringLiteral("UID"))->SetAsInteger(k.vlastni ? ja : ja + 1);
            t.Post();
            return false;
        });
        // Every level is set, the wanted one to true and the others to false, so that a right
        // given in an earlier case cannot leak into this one.
        for (qint32 pravo : {RightLevelNone, RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaDenik, pravo == k.uroven, pravo);
    }
    // "order amount" of each of the document's journal rows.
    QStringList Denik(const char *rada, const char *cislo) {
        QStringList out;
        RadkyDokladu(rada, cislo, [&out](TTable &t) {
            out << QStringLiteral("%1 %2")
                       .arg(t.FieldByName(QStringLiteral("Poradi"))->AsInteger())
                       .arg(t.FieldByName(QStringLiteral("Celkem"))->AsFloat());
            return false;
        });
        return out;
    }
    // The journal rows after each way written: the row of 50 added, the row changed to 80, gone.
    static QStringList Zapsano(int cesta) {
        // Starting from "1 100": adding gives a second row "2 50", changing gives "1 80", and
        // deleting leaves an empty list.
        const QStringList po[CestZapisu] = {{"1 100", "2 50"}, {"1 80"}, {}};
        return po[cesta];
    }

private:
    // Runs radek on each of the document's journal rows; radek says whether it deleted the row.
    void RadkyDokladu(const char *rada, const char *cislo, const std::function<bool(TTable &)> &radek) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        // The loop has no step of its own. After a delete the cursor already stands on the
        // following row, so calling Next would skip it. Next is called for rows of other documents
        // and for rows that radek kept.
        for (t.First(); !t.Eof();)
            if (!(t.FieldByName(QStringLiteral("DoklRada"))->AsString() == QLatin1String(rada) &&
                  t.FieldByName(QStringLiteral("DoklCislo"))->AsString() == QLatin1String(cislo) && radek(t)))
                t.Next();
    }
};

// A row written by hand on the page is the journal's row, so it asks the journal's rights as the
// same row typed in the journal window: a new row needs "zápis nových", a change of a stored row
// the right to change it by its author, a delete "bez omezení". A refusal names the right and
// writes nothing; a user who may write no row reads the page only. In every kind of host.
TEST_F(PostingRightsTest, EveryRowWrittenOnThePageNeedsTheJournalsRights) {
    // Every document has an amount of 1000 and starts marked R, matching the posted row that each
    // case puts into the journal.
    RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
          {{"B", "0001", "B0001", "15.3.2024"}});
    RowsC(QStringLiteral("CBANKAP.DB"),
          {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "CastkaVlastni", "Uctovano"},
          {{"B", "0001", "7", "15.3.2024", "1000", "R"}});
    RowsC(QStringLiteral("CINTDOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Castka", "Uctovano"},
          {{"ID", "0001", "ID0001", "15.3.2024", "1000", "R"}});
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "KdyUcPripad", "CelkemVlastni", "VarSym", "Uctovano"},
          {{"FV", "0005", "FV0005", "15.3.2024", "1000", "55", "R"}});
    TPostingHostSetup banka{c->dsBankaP, QStringLiteral("B"), QStringLiteral("ZauctB.DB")};
    banka.klic = "Klic";
    TPostingHostSetup interni{c->dsIntDokl, QStringLiteral("ID"), QStringLiteral("ZauctID.DB")};
    interni.castka = "Castka";
    TPostingHostSetup pz{c->dsPZ, QStringLiteral("PZ"), QStringLiteral("ZauctPZ.DB")};
    pz.rada = "DoklSRada";
    pz.cislo = "DoklSCislo";
    pz.castka = "CelkemVlastni";
    pz.settled = false;
    const struct Hostitel {
        const char *nazev;
        TPostingHostSetup setup;
        // The host's table is compared as a file, and poleDokladu is the field that finds the
        // document in it.
        const char *soubor, *poleDokladu, *rada, *cislo;
        int klic;
    } hostitele[] = {
        {"cash",
         {c->dsPokladna, QStringLiteral("P"), QStringLiteral("ZauctP.DB")},
         "CPOKL.DB",
         "DoklCislo",
         "P",
         "0001",
         0},
        {"bank item", banka, "CBANKAP.DB", "Klic", "B", "0001", 7},
        {"internal document", interni, "CINTDOKL.DB", "DoklCislo", "ID", "0001", 0},
        {"receivable", pz, "CPZ.DB", "DoklSCislo", "FV", "0005", 0},
    };
    for (const Hostitel &h : hostitele) {
        Otevri(h.setup);
        ASSERT_TRUE(Stranka()) << h.nazev;
        auto *doklady = qobject_cast<TTable *>(h.setup.source->DataSet());
        ASSERT_TRUE(doklady);
        doklady->Refresh();
        // A bank item is found by its integer key, the other hosts by the document number as text.
        // A klic of 0 means that there is no item.
        ASSERT_TRUE(doklady->Locate(QLatin1String(h.poleDokladu),
                                    h.klic ? QVariant(h.klic) : QVariant(QLatin1String(h.cislo))));
        for (const PripadPravDeniku &k : PripadyPravDeniku())
            for (int cesta = 0; cesta < CestZapisu; ++cesta) {
                SCOPED_TRACE(std::string(h.nazev) + ", " + k.nazev + ", " + kCestyZapisu[cesta]);
                Pripad(h.rada, h.cislo, h.klic, h.setup.agenda.toLatin1().constData(), k);
                // The journal was changed behind the page's back and the user's rights with it, so
                // the page must read both again before the attempt.
                Stranka()->RefreshData();
                // This relies on the levels being ordered by number. From RightInsert up the grid
                // stays open for typing, even where a change of the stored row will be refused
                // later.
                EXPECT_EQ(Stranka()->FDBGridZauctovani()->IsReadOnly(), k.uroven < RightInsert);
                const QStringList pred = Denik(h.rada, h.cislo);
                const QByteArray hostitel = Soubor(QStringLiteral("/CDATA/S"), h.soubor);
                const QString &odmitnuto = k.odmitnuto[cesta];
                // The order of the answers follows the order of the boxes: a delete is confirmed
                // first, and only then can the refusal appear.
                if (cesta == Smazat)
                    m_boxes.push(IDYES);
                if (!odmitnuto.isEmpty())
                    m_boxes.push(IDOK);
                // One lambda serves both the allowed and the refused attempts, so the two are sure
                // to do the same thing. The amounts 50 and 80 must match those in Zapsano.
                const auto zapis = [&] {
                    if (cesta == Pridat) {
                        PridejRadek("311100", "604100", 50);
                        return;
                    }
                    ASSERT_TRUE(Radky()->Locate(QStringLiteral("Poradi"), 1));
                    if (cesta == Smazat) {
                        Radky()->Delete();
                        return;
                    }
                    Radky()->Edit();
                    Radky()->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(80);
                    Radky()->Post();
                };
                if (odmitnuto.isEmpty()) {
                    EXPECT_NO_THROW(zapis());
                    EXPECT_EQ(Denik(h.rada, h.cislo), Zapsano(cesta));
                    continue;
                }
                // The number of boxes before the attempt is kept, so that the last text checked
                // below is known to come from this one.
                const size_t boxy = m_boxes.shown().size();
                EXPECT_THROW(zapis(), EAbort);
                ASSERT_GT(m_boxes.shown().size(), boxy);
                EXPECT_EQ(m_boxes.texts().last(), odmitnuto);
                EXPECT_EQ(m_boxes.shown().back().caption, Stranka()->Titulek());
                // A refused way may leave the row open, as a refused Post does, or never open it
                // at all. Cancelling makes the page ready for the next case.
                if (Radky()->State() != dsBrowse)
                    Radky()->Cancel();
                EXPECT_EQ(Denik(h.rada, h.cislo), pred);
                EXPECT_EQ(Soubor(QStringLiteral("/CDATA/S"), h.soubor), hostitel)
                    << "the document's mark stays";
            }
        m_host->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The save of a row asks the same rights itself, whoever calls it: no page, no box, the refusal
// in its words and nothing written.
TEST_F(PostingRightsTest, TheRowsSaveAsksTheJournalsRightsWithoutThePage) {
    TTable radky;
    RadekMimoStranku(radky, QStringLiteral("ZKUSPRAV.DB"), 1, 80);
    for (const PripadPravDeniku &k : PripadyPravDeniku())
        for (int cesta = 0; cesta < CestZapisu; ++cesta) {
            SCOPED_TRACE(std::string(k.nazev) + ", " + kCestyZapisu[cesta]);
            Pripad("P", "0001", 0, "P", k);
            // Read anew for each case, because earlier allowed saves change the mark: a deletion
            // of the last row, for instance, leaves N. A fixed letter would not hold for all the
            // cases.
            const QString uctovano = UctovanoPokladny();
            radky.Edit();
            // The input has no flag for adding or changing; the order decides. Order 2 is not in
            // the journal and so becomes a new row, while order 1 replaces the stored row of 100
            // with 80.
            radky.FieldByName(QStringLiteral("Poradi"))->SetAsInteger(cesta == Pridat ? 2 : 1);
            radky.FieldByName(QStringLiteral("Celkem"))->SetAsFloat(cesta == Pridat ? 50 : 80);
            radky.Post();
            TZapisZauctovaniVstup vstup;
            vstup.Titulek = QStringLiteral("Pokladna");
            vstup.Agenda = QStringLiteral("P");
            vstup.Radky = &radky;
            vstup.Mazani = cesta == Smazat;
            const TProtokolZauctovani p = TZapisZauctovani(*c).Proved(vstup);
            EXPECT_EQ(p.Ulozeno, k.odmitnuto[cesta].isEmpty());
            // On success the expected text is empty, so this also checks that a saved row brings
            // no message.
            EXPECT_EQ(p.Zprava, k.odmitnuto[cesta]);
            EXPECT_EQ(Denik("P", "0001"), p.Ulozeno ? Zapsano(cesta) : QStringList{"1 100"});
            if (!p.Ulozeno) {
                EXPECT_EQ(UctovanoPokladny(), uctovano);
            }
        }
    // A box would mean that the save talks to the user on its own, which a caller without a window
    // could not answer.
    EXPECT_TRUE(m_boxes.shown().empty());
    radky.Close();
    radky.DeleteTable();
}

} // namespace
