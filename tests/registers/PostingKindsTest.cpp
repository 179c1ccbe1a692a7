// Posting kinds: the accounts of a kind in a series, the budgets of a household's groups kept
// with every save and delete of a kind, the calculated fields and typed budgets.

#include "DmLFixture.h"

#include "lib/DataSetUtils.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "system/Users.h"
#include "tests/support/OtherStationEdit.h"

class PostingKindsTest : public DmLTest {
protected:
    // The field reads and writes the current record, so a test has to Locate the kind it means
    // before using this.
    TField *Druh(const char *name) { return l->taDruhy->FieldByName(QString::fromLatin1(name)); }
    // A new kind of a household group, saved.
    void NovyDruh(const char *druh, const char *sloupec, const QVariant &rozpocet) {
        // The direction is set to V for every kind, to fit the expense groups made by Domacnost. A
        // null variant leaves the budget null. Saving goes through the module's own table, so its
        // rules run on Post and bring the group's budget up to date.
        l->taDruhy->Append();
        Druh("Druh")->SetAsString(QString::fromLatin1(druh));
        Druh("Nazev")->SetAsString(QStringLiteral("druh"));
        Druh("Sloupec")->SetAsString(QString::fromLatin1(sloupec));
        Druh("SmerPlatby")->SetAsString(QStringLiteral("V"));
        Druh("Rozpocet")->SetAsVariant(rozpocet);
        l->taDruhy->Post();
    }
    // A household unit with the expense groups A and B.
    void Domacnost() {
        // The kind of unit is set before FirmaChanged, which lets the module take it up. The
        // groups are then written to the file beside the module, so its own table needs the
        // Refresh to see them.
        typ = QStringLiteral("H");
        l->FirmaChanged();
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ"},
             {{"A", "Jídlo", "V"}, {"B", "Byt", "V"}});
        l->taSloupce->Refresh();
    }
    // The stored budget of a group, read beside the module.
    QVariant Rozpocet(const char *sloupec) {
        // A separate table object sees only what was really written: values still being edited in
        // the module, or rolled back, don't show here.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LSLOUPCE.DB"));
        t.Open();
        EXPECT_TRUE(t.Locate(QStringLiteral("Sloupec"), QString::fromLatin1(sloupec)));
        return t.FieldByName(QStringLiteral("Rozpocet"))->AsVariant();
    }
};

TEST_F(PostingKindsTest, TheSeriesAccountTakesTheSideOfTheDirection) {
    // One kind for each direction: P for income, V for expense and an empty one. All have both
    // accounts filled, so a replaced account can be told from a kept one.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "UcetMD", "UcetD", "SmerPlatby"},
         {{"PRI", "311", "602", "P"}, {"VYD", "501", "321", "V"}, {"INT", "111", "222", ""}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "PristiCislo", "Ucet"},
         {{"PK", "P", "0001", "211"}});
    // The series' account 211 replaces the MD account of an income, so 311/602 becomes 211/602,
    // and the D account of an expense, so 501/321 becomes 501/211. Without a direction both
    // accounts of the kind stay. NIC is not in the table, so the call returns false.
    struct Case {
        const char *druh;
        bool ok;
        const char *md, *d;
    } cases[] = {
        {"PRI", true, "211", "602"},
        {"VYD", true, "501", "211"},
        {"INT", true, "111", "222"},
        {"NIC", false, "", ""},
    };
    for (const Case &c : cases) {
        // The accounts start as "?" so that an unknown kind has to empty them and not just leave
        // them alone.
        TdmL::TUctyDruhu ucty{QStringLiteral("?"), QStringLiteral("?")};
        EXPECT_EQ(l->UctyDruhu(QStringLiteral("PK"), QString::fromLatin1(c.druh), ucty), c.ok) << c.druh;
        EXPECT_EQ(ucty.UcetMD, QString::fromLatin1(c.md)) << c.druh;
        EXPECT_EQ(ucty.UcetD, QString::fromLatin1(c.d)) << c.druh;
    }
}

// A run that keeps its register look-ups (an import) asks the accounts of a kind for every
// item: a change of the kind or of the series' account in between is still seen.
TEST_F(PostingKindsTest, DuringARunTheAccountsOfAKindFollowChangesOfTheKindAndTheSeries) {
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "UcetMD", "UcetD", "SmerPlatby"},
         {{"PRI", "311", "602", "P"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "PristiCislo", "Ucet"},
         {{"PK", "P", "0001", "211"}});
    // The rows were written beside the module, so its tables are opened if need be and refreshed
    // before the run begins. The casts give both pointers one type, which the braced list needs.
    for (TTable *t : {static_cast<TTable *>(l->taDruhy), static_cast<TTable *>(l->taDoklRady)}) {
        if (!t->Active())
            t->Open();
        t->Refresh();
    }
    // It lives to the end of the test, so every question below falls within one run.
    TLookupMemo run;
    const auto ucty = [&] {
        TdmL::TUctyDruhu u;
        EXPECT_TRUE(l->UctyDruhu(QStringLiteral("PK"), QStringLiteral("PRI"), u));
        return u.UcetMD + u'/' + u.UcetD;
    };
    EXPECT_EQ(ucty(), QStringLiteral("211/602"));
    // The same question again, so that an answer could have been kept before the files change.
    EXPECT_EQ(ucty(), QStringLiteral("211/602"));
    // Changed through other datasets of the files, without the module's rules.
    const auto zmen = [&](const char *tabulka, const char *klic, const char *hodnota, const char *pole,
                          const char *nova) {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QString::fromLatin1(tabulka));
        t.Open();
        // A failed ASSERT leaves only this lambda and not the test; the expectation after the call
        // would then fail as well.
        ASSERT_TRUE(t.Locate(QString::fromLatin1(klic), QString::fromLatin1(hodnota)));
        t.Edit();
        t.FieldByName(QString::fromLatin1(pole))->SetAsString(QString::fromLatin1(nova));
        t.Post();
    };
    // The kind's D account goes from 602 to 604 and the result to 211/604. The series' account
    // then goes from 211 to 221 and gives 221/604. The kind's own 311 never appears, because an
    // income takes the series' account on that side.
    zmen("LDRUHY.DB", "Druh", "PRI", "UcetD", "604");
    EXPECT_EQ(ucty(), QStringLiteral("211/604"));
    zmen("LDOKLADY.DB", "Rada", "PK", "Ucet", "221");
    EXPECT_EQ(ucty(), QStringLiteral("221/604"));
}

TEST_F(PostingKindsTest, AHouseholdGroupsBudgetFollowsItsKinds) {
    Domacnost();
    NovyDruh("J1", "A", 500.0);
    NovyDruh("J2", "A", 300.1);
    // The comparison is exact, so the stored sum must be the very double of 800.1, with no
    // remainder from adding fractions.
    EXPECT_EQ(Rozpocet("A").toDouble(), 800.1);

    // Moving J2 changes two groups in one save: A goes from 800.1 to 500 and B from nothing to
    // 300.1.
    ASSERT_TRUE(l->taDruhy->Locate(QStringLiteral("Druh"), QStringLiteral("J2")));
    l->taDruhy->Edit();
    Druh("Sloupec")->SetAsString(QStringLiteral("B"));
    l->taDruhy->Post();
    EXPECT_EQ(Rozpocet("A").toDouble(), 500.0) << "the old group loses the kind";
    EXPECT_EQ(Rozpocet("B").toDouble(), 300.1);

    NovyDruh("J3", "B", QVariant()); // a null budget counts 0
    EXPECT_EQ(Rozpocet("B").toDouble(), 300.1);
    ASSERT_TRUE(l->taDruhy->Locate(QStringLiteral("Druh"), QStringLiteral("J2")));
    // J3 stays in B, but its null budget adds nothing, so the group falls back to 0.
    l->taDruhy->Delete();
    EXPECT_EQ(Rozpocet("B").toDouble(), 0.0);
    // Each save and delete has to end the transaction it worked in; one left open would carry over
    // into the next change.
    EXPECT_FALSE(l->dbS->InTransaction());
}

TEST_F(PostingKindsTest, AGroupLockedByAnotherStationKeepsTheKindUnsaved) {
    Domacnost();
    NovyDruh("J1", "A", 500.0);

    // Another user holds the record of group B, the one J1 is about to move to. Group A stays
    // free.
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"),
                            QStringLiteral("Sloupec"), QStringLiteral("B"));
    ASSERT_TRUE(holder.Held());
    // The wait for a lock belongs to the session and not to this test, so the old value is kept
    // and put back at the end. 200 ms keeps the expected failure short.
    const int savedWait = Session().LockWaitMilliseconds();
    Session().SetLockWaitMilliseconds(200);
    l->taDruhy->Edit();
    // The move has to take 500 from A and add it to B. The lock on B makes the second half
    // impossible, so neither may remain.
    Druh("Sloupec")->SetAsString(QStringLiteral("B"));
    m_boxes.push(IDOK);
    // The user learns the reason from the message box, which names the holder of the lock; the
    // exception then only stops the save.
    EXPECT_THROW(l->taDruhy->Post(), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("petr")))
        << m_boxes.texts().last().toStdString();
    EXPECT_EQ(l->taDruhy->State(), dsEdit) << "the typed values stay for another try";
    EXPECT_EQ(Rozpocet("A").toDouble(), 500.0) << "the first group's write was rolled back";

    // Cancel gives up the typed group, and the lookup then shows that the stored kind still
    // belongs to A.
    l->taDruhy->Cancel();
    ASSERT_TRUE(l->taDruhy->Locate(QStringLiteral("Druh"), QStringLiteral("J1")));
    EXPECT_EQ(Druh("Sloupec")->AsString(), QStringLiteral("A"));
    Session().SetLockWaitMilliseconds(savedWait);
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_FALSE(l->dbS->InTransaction());
}

TEST_F(PostingKindsTest, CalculatedFieldsAndTypedBudgets) {
    // With a turnover of 250 against a budget of 1000 the difference is 1000 - 250 = 750 and the
    // fulfilment 250 / 1000 = 25 percent. CaSUMD keeps the first three characters of 311100.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
         {"Druh", "UcetMD", "UcetD", "SmerPlatby", "Obrat", "Rozpocet"},
         {{"PLN", "311100", "602", "P", "250", "1000"}});
    // BEZ is written by a call of its own that leaves the budget out, so it is null and not 0.
    // Both the difference and the fulfilment are then null too.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"), {"Druh", "SmerPlatby", "Obrat"},
         {{"BEZ", "V", "250"}});
    l->taDruhy->Refresh();
    ASSERT_TRUE(l->taDruhy->Locate(QStringLiteral("Druh"), QStringLiteral("PLN")));
    EXPECT_EQ(Druh("CaSUMD")->AsString(), QStringLiteral("311"));
    EXPECT_EQ(Druh("CaSmerPlatbyNazev")->AsString(), QStringLiteral("příjem"));
    EXPECT_EQ(Druh("CaRozdil")->AsFloat(), 750.0);
    EXPECT_EQ(Druh("CaPlneni")->AsFloat(), 25.0);
    ASSERT_TRUE(l->taDruhy->Locate(QStringLiteral("Druh"), QStringLiteral("BEZ")));
    EXPECT_TRUE(Druh("CaRozdil")->IsNull());
    EXPECT_TRUE(Druh("CaPlneni")->IsNull());

    l->taDruhy->Edit();
    // SetText takes the value as a user types it, with a decimal comma. 12,345 is rounded to two
    // places and becomes 12.35.
    Druh("Rozpocet")->SetText(QStringLiteral("12,345"));
    EXPECT_EQ(Druh("Rozpocet")->AsFloat(), 12.35);
    // Text that is no number throws and leaves the earlier value in the field.
    EXPECT_THROW(Druh("Rozpocet")->SetText(QStringLiteral("12,3,4")), EConvertError);
    EXPECT_EQ(Druh("Rozpocet")->AsFloat(), 12.35);
    // Blank text clears the budget to null; it doesn't count as 0.
    Druh("Rozpocet")->SetText(QStringLiteral(" "));
    EXPECT_TRUE(Druh("Rozpocet")->IsNull());
    l->taDruhy->Cancel();
}

TEST_F(PostingKindsTest, RecordChecksOfAKind) {
    // The chart holds only account 311, so 311 is accepted below and 999 refused.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LROZVRH.DB"), {"Ucet", "Nazev"},
         {{"311", "Odběratelé"}});
    l->taDruhy->Append();
    Druh("Druh")->SetText(QStringLiteral("pr"));
    EXPECT_EQ(Druh("Druh")->AsString(), QStringLiteral("PR")) << "upper-cased as typed";
    Druh("UcetMD")->SetAsString(QStringLiteral("311"));
    // An account is checked when it is assigned, before any Post, and the message is in the list
    // when the exception arrives.
    EXPECT_THROW(Druh("UcetD")->SetAsString(QStringLiteral("999")), EAbort);
    // The first five characters of the line are left out of the comparison.
    EXPECT_EQ(m_lists.shown.back().lines.value(0).mid(5),
              QStringLiteral(
                  "Účet 999 není v účtovém rozvrhu. Opravte účet nebo jej doplňte do účtového rozvrhu."));
    EXPECT_THROW(Druh("SmerPlatby")->SetAsString(QStringLiteral("X")), EAbort);
    // The two refused assignments don't stop the save. The test sets neither Obrat nor TypPrijmu,
    // so their values below were filled in by the module.
    l->taDruhy->Post();
    EXPECT_EQ(Druh("Obrat")->AsFloat(), 0.0);
    EXPECT_EQ(Druh("TypPrijmu")->AsString(), QStringLiteral("P"));

    typ = QStringLiteral("F"); // single entry: a column and a direction that fits it
    l->FirmaChanged();
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ"},
         {{"P1", "Tržby", "P"}});
    // The column was written beside the module, so its table is refreshed before a kind refers to
    // it.
    l->taSloupce->Refresh();
    l->taDruhy->Append();
    Druh("Druh")->SetAsString(QStringLiteral("TR"));
    Druh("Sloupec")->SetAsString(QStringLiteral("P1"));
    QVariant navrh;
    // The proposal is drawn from the chosen column: P1 is of type P, so the direction offered is
    // P. It only goes into `navrh`; the field itself is left alone.
    l->VychoziHodnotaDruhu(Druh("SmerPlatby"), navrh);
    EXPECT_EQ(navrh.toString(), QStringLiteral("P"));
    // V is a valid direction in itself, so the assignment passes. That it doesn't fit the income
    // column P1 comes out only at Post, where the whole record is checked.
    Druh("SmerPlatby")->SetAsString(QStringLiteral("V"));
    EXPECT_THROW(l->taDruhy->Post(), EAbort);
    EXPECT_TRUE(m_lists.shown.back().lines.join(u'|').contains(
        QStringLiteral("Směr platby V neodpovídá typu sloupce peněžního deníku (příjmy nebo výdaje).")));
    // The refused record is still being edited, so correcting this one field is enough for the
    // second Post to succeed.
    Druh("SmerPlatby")->SetAsString(QStringLiteral("P"));
    l->taDruhy->Post();
}
