// The chart of accounts: synthetic totals that follow their analytic accounts through saves,
// deletes and moves, in one transaction (also when another station holds the synthetic row),
// the calculated balances, and the checks of an account.

#include "DmLFixture.h"

#include "lib/StoreEvents.h"
#include "platform/db/TDatabase.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScopedLockWait.h"

namespace {

// Drives the module's chart table l->taRozvrh through inserts, edits, moves and deletes, and
// compares the rows read back with the totals expected on the synthetic account. The fixture can
// leave an account unsaved, for the calculated fields and checks, or post it, for the totals.
// These helpers and the tests share that one table and its current row, so a pending edit has to
// be posted or cancelled before the next account is begun. Answers to message boxes are queued
// before the call that shows them.
const QString kNovyAnalyticky = QStringLiteral("Byl založen nový analytický účet");

} // namespace

class ChartOfAccountsTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        UserWithRights({1110, 1120, 7010});
    }
    TField *F(const char *name) { return l->taRozvrh->FieldByName(QString::fromUtf8(name)); }
    // A new account, not saved; the values go in past the fields' checks.
    void NewAccount(const char *ucet, const char *typ, double psMD = 0, double psD = 0) {
        TStoreEvents store(l->taRozvrh);
        // The fields' OnValidate handlers are off only while the values go in, so a record can
        // hold what typed input would refuse, such as the code 3A1 or the type Q. They are back on
        // before the caller goes on, and the record is left in its insert state.
        store.DetachFields(se::OnValidate);
        l->taRozvrh->Append();
        F("Ucet")->SetAsString(QString::fromUtf8(ucet));
        F("Nazev")->SetAsString(QStringLiteral("účet ") + QString::fromUtf8(ucet));
        F("TypUctu")->SetAsString(QString::fromUtf8(typ));
        F("PSMD")->SetAsFloat(psMD);
        F("PSD")->SetAsFloat(psD);
        store.AttachFields();
    }
    // A saved account; a new analytic one is announced by a box.
    void Account(const char *ucet, const char *typ, double psMD = 0, double psD = 0) {
        NewAccount(ucet, typ, psMD, psD);
        // More than three characters means an analytic account: 311 is saved without a box, 311001
        // shows one. The answer must be queued before Post, which shows the box.
        if (QByteArray(ucet).size() > 3)
            m_boxes.push(IDOK);
        l->taRozvrh->Post();
    }
    // The stored row of an account, read afresh.
    QVariant Stored(const char *ucet, const char *field) {
        l->taRozvrh->Refresh();
        if (!l->taRozvrh->Locate(QStringLiteral("Ucet"), QString::fromUtf8(ucet)))
            return QStringLiteral("(none)");
        return F(field)->AsVariant();
    }
    TDataModules &Modules() { return SystemApp().DataModules(); }
};

TEST_F(ChartOfAccountsTest, SyntheticTotalsFollowTheirAnalyticAccounts) {
    Account("311", "A");
    Account("312", "A");
    Account("311001", "A", 100);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(kNovyAnalyticky)) << m_boxes.texts().last().toStdString();
    Account("311002", "A", 50.005);
    // 100 + 50.005 is 150.005, kept as 150.01. Rounding the second amount first would give the
    // same total, so this does not fix where the rounding happens.
    EXPECT_DOUBLE_EQ(Stored("311", "PSMD").toDouble(), 150.01) << "stored to the hundredth";
    EXPECT_EQ(Stored("311", "PocetAU").toInt(), 2);
    // Reads row 311, where the Stored() call above left the table. With two analytic accounts
    // below it the field is false; an account without any has true, as the balances test shows.
    EXPECT_FALSE(F("CaLzeUctovat")->AsBoolean());
    // The code splits after its third character: 311001 gives SU 311 and AU 001.
    EXPECT_EQ(Stored("311001", "SU").toString(), QStringLiteral("311"));
    EXPECT_EQ(F("AU")->AsString(), QStringLiteral("001"));

    // A deleted analytic account leaves the count and the sums together.
    ASSERT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311002")));
    l->taRozvrh->Delete();
    EXPECT_EQ(Stored("311", "PocetAU").toInt(), 1);
    EXPECT_DOUBLE_EQ(Stored("311", "PSMD").toDouble(), 100);
    EXPECT_EQ(Stored("311002", "Ucet").toString(), QStringLiteral("(none)"));

    // A synthetic account with analytic ones keeps its code and stays.
    ASSERT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311")));
    l->taRozvrh->Edit();
    m_boxes.push(IDOK);
    // The refusal comes at the assignment, not at Post, and throws nothing: the box names the code
    // just typed, 313, and the field goes back to 311. The edit stays open, hence the Cancel
    // below.
    F("Ucet")->SetAsString(QStringLiteral("313"));
    EXPECT_EQ(
        m_boxes.texts().last(),
        QStringLiteral("Syntetický účet (313) nelze změnit ani smazat, má analytické účty. Pokud chcete účet "
                       "změnit nebo smazat, smažte nejprve analytické účty."));
    EXPECT_EQ(F("Ucet")->AsString(), QStringLiteral("311"));
    l->taRozvrh->Cancel();
    m_boxes.push(IDOK);
    // Delete shows its own box and then aborts, so a second answer is queued for it.
    EXPECT_THROW(l->taRozvrh->Delete(), EAbort);
    EXPECT_EQ(Stored("311", "PocetAU").toInt(), 1);

    // An analytic account moved to another synthetic account: both synthetic rows follow.
    ASSERT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311001")));
    l->taRozvrh->Edit();
    // Only 311001 is left under 311 at this point. The move must take its count of 1 and its 100
    // off 311 and add both to 312, so Post has two synthetic rows to update.
    F("Ucet")->SetAsString(QStringLiteral("312001"));
    l->taRozvrh->Post();
    EXPECT_EQ(Stored("311", "PocetAU").toInt(), 0);
    EXPECT_DOUBLE_EQ(Stored("311", "PSMD").toDouble(), 0);
    EXPECT_EQ(Stored("312", "PocetAU").toInt(), 1);
    EXPECT_DOUBLE_EQ(Stored("312", "PSMD").toDouble(), 100);

    // Posting's recomputation joins the transaction it runs in: a rollback takes it back.
    l->dbS->StartTransaction();
    {
        TTable analyticky;
        analyticky.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        analyticky.SetTableName(QStringLiteral("LROZVRH.DB"));
        analyticky.Open();
        ASSERT_TRUE(analyticky.Locate(QStringLiteral("Ucet"), QStringLiteral("312001")));
        analyticky.Edit();
        // The turnover is written through a separate table object, past the module's own handling
        // of a save, so the total on 312 stays as it was until the recomputation below is called.
        analyticky.FieldByName(QStringLiteral("ObratMD"))->SetAsFloat(40);
        analyticky.Post();
    }
    l->PrepocetSyntetiky(QStringLiteral("312001"), false);
    // The recomputation must neither commit nor roll back a transaction that its caller began.
    // Were it to commit, the Rollback below could no longer take the 40 back from both rows.
    EXPECT_TRUE(l->dbS->InTransaction());
    EXPECT_DOUBLE_EQ(Stored("312", "ObratMD").toDouble(), 40);
    l->dbS->Rollback();
    EXPECT_DOUBLE_EQ(Stored("312", "ObratMD").toDouble(), 0);
    EXPECT_DOUBLE_EQ(Stored("312001", "ObratMD").toDouble(), 0);
}

TEST_F(ChartOfAccountsTest, ASyntheticRowHeldByAnotherStationStopsTheSaveAndNamesTheHolder) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Account("311", "A");
    Account("311001", "A", 100);
    // The other station takes row 311 only after 311001 is saved, because that save itself has to
    // write the totals into 311.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"),
                            QStringLiteral("Ucet"), QStringLiteral("311"));
    ASSERT_TRUE(holder.Held());

    NewAccount("311002", "A", 50);
    m_boxes.push(IDOK);
    // The message is checked as well as the type, so the exception is caught here. One of another
    // type would leave the test and fail it.
    try {
        l->taRozvrh->Post();
        ADD_FAILURE() << "saved while the synthetic row was locked";
    } catch (const ERecordLockedBy &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Záznam uzamčen uživatelem petr."))
            << e.Message().toStdString();
    }
    EXPECT_EQ(l->taRozvrh->State(), dsInsert) << "the typed account stays in its edit";
    EXPECT_EQ(F("Ucet")->AsString(), QStringLiteral("311002"));
    l->taRozvrh->Cancel();

    // Deleting an analytic account is refused the same way and keeps it.
    ASSERT_TRUE(l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311001")));
    EXPECT_THROW(l->taRozvrh->Delete(), ERecordLockedBy);
    EXPECT_EQ(holder.Release(), 0);
    // After the lock is released, the rows show that neither refused operation left a part behind.
    // A half-done save would show a count of 2 or a sum of 150 on 311, a half-done delete 0 for
    // both.
    EXPECT_EQ(Stored("311002", "Ucet").toString(), QStringLiteral("(none)"));
    EXPECT_DOUBLE_EQ(Stored("311001", "PSMD").toDouble(), 100);
    EXPECT_EQ(Stored("311", "PocetAU").toInt(), 1);
    EXPECT_DOUBLE_EQ(Stored("311", "PSMD").toDouble(), 100);
}

TEST_F(ChartOfAccountsTest, BalancesSideAndSign) {
    // The side compares opening balance plus turnover, while CaPS is (PSMD - PSD) * CaSign. The
    // first row has debit 105 against credit 300: side D, sign -1, CaPS (100 - 300) * -1 = 200 and
    // CaZustatek 200 + 5 * -1 = 195. Type Z shows that side and sign are separate: its side is D,
    // yet its sign stays 1.
    struct Case {
        const char *typ;
        double psMD, psD, obratMD;
        const char *strana, *typPodleStrany, *nazevTypu;
        int sign;
        double ps;
    } cases[] = {
        {"R", 100, 300, 5, "D", "P", "Pasiva", -1, 200},
        {"R", 100, 100, 0, "M", "A", "Aktiva", 1, 0}, // equal sides count as debit
        {"R", 100, 110, 10, "M", "A", "Aktiva", 1, -10},
        {"V", 0, 50, 5, "D", "V", "Výnosy", -1, 50},
        {"N", 20, 0, 5, "M", "N", "Náklady", 1, 20},
        {"Z", 0, 10, 0, "D", "Z", "", 1, -10},
    };
    for (const Case &c : cases) {
        // The record is never posted: the calculated fields must already be right while the
        // account is being entered. The Cancel at the end clears the way for the next Append.
        NewAccount("501", c.typ, c.psMD, c.psD);
        F("ObratMD")->SetAsFloat(c.obratMD);
        EXPECT_EQ(F("CaPrevStr")->AsString(), QString::fromUtf8(c.strana)) << c.typ << c.psD;
        EXPECT_EQ(F("CaTyp")->AsString(), QString::fromUtf8(c.typPodleStrany)) << c.typ << c.psD;
        EXPECT_EQ(F("CaNazevTypu")->AsString(), QString::fromUtf8(c.nazevTypu)) << c.typ << c.psD;
        EXPECT_EQ(F("CaSign")->AsInteger(), c.sign) << c.typ << c.psD;
        EXPECT_DOUBLE_EQ(F("CaPS")->AsFloat(), c.ps) << c.typ << c.psD;
        EXPECT_DOUBLE_EQ(F("CaZustatek")->AsFloat(), c.ps + c.obratMD * c.sign) << c.typ << c.psD;
        EXPECT_EQ(F("CaTrida")->AsString(), QStringLiteral("5"));
        EXPECT_TRUE(F("CaLzeUctovat")->AsBoolean());
        l->taRozvrh->Cancel();
    }
}

TEST_F(ChartOfAccountsTest, ChecksOfAnAccount) {
    Account("311", "A");
    Account("481", "R");
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LTRIDY.DB"), {"Trida", "Nazev", "TypUctu"},
         {{"3", "Zúčtovací vztahy", "R"}, {"5", "Náklady", "N"}, {"7", "Závěrkové", "Z"}});
    // The class rows were written apart from the module's open table, which has to read them
    // again. Class 4 is left out, so 481001 gets no warning about its class.
    l->taTridy->Refresh();
    const QString chybaTypu =
        QStringLiteral("Chybný typ účtu (seznam možných hodnot zobrazíte klávesou F12).");
    const QString tridaTypu =
        QStringLiteral("Typ účtu %1 neodpovídá seznamu účtových tříd. Zadejte typ účtu podle "
                       "typu třídy uvedeném v seznamu účtových tříd.");
    // Both lists are compared whole, so an extra message fails the case too. An unknown or empty
    // type gives one error and is not compared with the synthetic account's type as well; the type
    // "n" is judged and reported as N.
    struct Case {
        const char *ucet, *typ;
        double psMD, psD;
        QStringList errors;
        QStringList warnings;
    } cases[] = {
        {"3A1",
         "A",
         0,
         0,
         {QStringLiteral("Chybný syntetický účet - nenumerický znak. Použijte účet v rozsahu 000 - 999.")},
         {}},
        {"311XYZ", "A", 0, 0, {}, {}}, // 311 exists
        {"321XYZ",
         "A",
         0,
         0,
         {QStringLiteral(
             "V účtovém rozvrhu není odpovídající syntetický účet 321. Opravte účet nebo jej doplňte "
             "do účtového rozvrhu.")},
         {}},
        {"311001", "Q", 0, 0, {chybaTypu}, {tridaTypu.arg(QStringLiteral("311001"))}},
        {"311001", "", 0, 0, {chybaTypu}, {tridaTypu.arg(QStringLiteral("311001"))}},
        {"311001",
         "n",
         0,
         0,
         {QStringLiteral(
             "Typ účtu N neodpovídá typu syntetického účtu A. Sjednoťte typ účtu s typem syntetického "
             "účtu.")},
         {tridaTypu.arg(QStringLiteral("311001"))}},
        {"481001", "P", 0, 0, {}, {}}, // A or P under a balance-sheet synthetic account
        {"312", "P", 10, 0, {}, {QStringLiteral("Na účtu typu P by neměl být počáteční stav na straně MD.")}},
        {"501",
         "A",
         0,
         10,
         {},
         {QStringLiteral("Na účtu typu A by neměl být počáteční stav na straně Dal."),
          tridaTypu.arg(QStringLiteral("501"))}},
        {"751", "A", 0, 0, {}, {}}, // from 751 on the class does not decide
        {"",
         "A",
         0,
         0,
         {QStringLiteral("Nezadaná hodnota údaje Ucet. Údaj musí obsahovat nějakou hodnotu, zadejte ji.")},
         {}},
    };
    for (const Case &c : cases) {
        NewAccount(c.ucet, c.typ, c.psMD, c.psD);
        // Each run starts its lists anew: the case after 3A1 expects no errors although 3A1 left
        // one.
        l->ProvedKontrolyUctu(nullptr);
        EXPECT_EQ(Texts(Modules().Errors), c.errors) << c.ucet << " " << c.typ;
        EXPECT_EQ(Texts(Modules().Warnings), c.warnings) << c.ucet << " " << c.typ;
        l->taRozvrh->Cancel();
    }

    // Typed input: the field refuses it under the register's name and keeps its value.
    l->taRozvrh->Append();
    for (const char *typed : {"3A1", "321XYZ"}) {
        // Emptied for each attempt, so a size of 1 below means that this very assignment showed
        // the list.
        m_lists.shown.clear();
        EXPECT_THROW(F("Ucet")->SetAsString(QString::fromUtf8(typed)), EAbort) << typed;
        ASSERT_EQ(m_lists.shown.size(), 1u) << typed;
        EXPECT_EQ(m_lists.shown[0].caption, QStringLiteral("Nesrovnalosti - Účtový rozvrh"));
        EXPECT_EQ(F("Ucet")->AsString(), QString());
    }
    F("Ucet")->SetAsString(QStringLiteral("311002"));
    // SetText takes the path of typed input, which upper-cases the value.
    F("TypUctu")->SetText(QStringLiteral("a"));
    EXPECT_EQ(F("TypUctu")->AsString(), QStringLiteral("A")) << "typed upper-cased";
    m_lists.shown.clear();
    EXPECT_THROW(F("TypUctu")->SetText(QStringLiteral("x")), EAbort);
    EXPECT_EQ(F("TypUctu")->AsString(), QStringLiteral("A"));
    // A save with an error and no chart window open: the list alone, the record stays typed.
    F("Nazev")->Clear();
    {
        TStoreEvents store(l->taRozvrh);
        store.DetachFields(se::OnValidate);
        // Type N under 311, which is of type A, would be refused on assignment. It goes in past
        // the field check so that Post is the one to find it.
        F("TypUctu")->SetAsString(QStringLiteral("N"));
        store.AttachFields();
    }
    m_lists.shown.clear();
    EXPECT_THROW(l->taRozvrh->Post(), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_EQ(m_lists.shown[0].caption, QStringLiteral("Nesrovnalosti - Účtový rozvrh"));
    EXPECT_EQ(l->taRozvrh->State(), dsInsert);
    // An empty name is only a tip and would not stop a save; the abort above comes from the type.
    EXPECT_EQ(Texts(Modules().Tips),
              QStringList{QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)")});
    l->taRozvrh->Cancel();

    // Proposals of the chart window: the synthetic's name and type, a synthetic's class type.
    NewAccount("311005", "");
    QVariant value;
    // The field passed in selects what is proposed, and the answer comes back in value. For 311005
    // both proposals are taken from the saved row 311; for 501, a synthetic code, the type comes
    // from class 5, which is N.
    l->VychoziHodnotaUctu(F("TypUctu"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("A"));
    l->VychoziHodnotaUctu(F("Nazev"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("účet 311"));
    F("Ucet")->SetAsString(QStringLiteral("501"));
    l->VychoziHodnotaUctu(F("TypUctu"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("N"));
    l->taRozvrh->Cancel();
}

TEST_F(ChartOfAccountsTest, AnUnsavedClassStopsTheChartAndAnUnsavedAccountStopsTheVatTypes) {
    // Without the data dictionary the lists are named by their files.
    Account("343", "R");
    // The class stays in its insert state on purpose: this unsaved record is what the chart's
    // Append must refuse to work beside.
    l->taTridy->Append();
    m_boxes.push(IDOK);
    EXPECT_THROW(l->taRozvrh->Append(), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("[LTRIDY.DB]")))
        << m_boxes.texts().last().toStdString();
    l->taTridy->Cancel();

    SystemApp().BoUser().SetRight(kFirmaSpolecne, 7010, true, 102);
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSDPH.DB"), {"TypDPH", "Plneni", "UcetDPHz"},
         {{"P22", "P", "343"}});
    l->taSDph->Open();
    NewAccount("343001", "A");
    m_boxes.push(IDOK);
    EXPECT_THROW(l->taSDph->Edit(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral(
                  "Požadovanou operaci nelze provést, protože potřebné seznamy nebo agendy [%1] obsahují "
                  "rozpracované a neuložené záznamy. Uložte rozpracované záznamy a pak zopakujte "
                  "požadovanou operaci znovu.")
                  .arg(QStringLiteral("LROZVRH.DB")));
    l->taRozvrh->Cancel();
    // With the pending account cancelled the same Edit goes through, which shows that the unsaved
    // record alone had stopped it.
    l->taSDph->Edit();
    l->taSDph->Cancel();
}
