// The journal's rules for hand changes: split rows and their main row, the source document's
// mark, refusals, the record check, and one transaction for a row with its totals.

#include "JournalFixture.h"

// Works on two cash documents, P1 and P2, each posted as a single main row (Poradi 0) of 1000. The
// split rows go to P1, while P2 stays the document with only one row. Changes are made through
// c->taDenik so that the journal's rules run; Hlavni and Uctovano then read the stored result.
class JournalRulesTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        if (HasFatalFailure())
            return;
        // The source documents must exist, because the rules write their mark there: A here, later
        // R once a row is split or N once the posting is gone.
        RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "Uctovano"},
              {{"P", "1", "P1", "A"}, {"P", "2", "P2", "A"}});
        for (const char *cislo : {"1", "2"}) {
            TPodvojnyRadekUctovani r = Doklad(cislo, 1000);
            r.StaraRada = r.DoklRada = QStringLiteral("P");
            r.Doklad = QStringLiteral("P") + r.DoklCislo;
            r.Agenda = QStringLiteral("P");
            // Without VAT each document yields one row, which is why the household test can expect
            // two rows in all.
            r.ZpracovatDPH = false;
            ASSERT_TRUE(c->Zauctuj(r));
        }
        c->taDenik->Refresh();
    }

    // Refreshes first, since the rules write other rows than the one being edited, then stands on
    // the given row of series P. Returns false when there is no such row.
    bool NaRadek(const char *cislo, int poradi) {
        c->taDenik->Refresh();
        return c->taDenik->Locate(QStringLiteral("DoklRada;DoklCislo;Poradi"),
                                  QVariantList{QStringLiteral("P"), QString::fromUtf8(cislo), poradi});
    }
    // Adds a split row to P1 the way a user would. InsertSplitRow needs the dataset to stand on
    // the main row, hence the search before it. An exception from Post passes through to the
    // caller, which the test of a failed write relies on, and the dataset is then left for the
    // caller to cancel.
    void Rozuctuj(double castka, const char *smer, int poradi = 1) {
        ASSERT_TRUE(NaRadek("1", 0));
        c->InsertSplitRow();
        TFTable *d = c->taDenik;
        d->FieldByName(QStringLiteral("Doklad"))->SetAsString(QStringLiteral("P1"));
        d->FieldByName(QStringLiteral("Poradi"))->SetAsInteger(poradi);
        d->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 15)));
        d->FieldByName(QStringLiteral("Agenda"))->SetAsString(QStringLiteral("P"));
        d->FieldByName(QStringLiteral("UcetMD"))->SetAsString(QStringLiteral("311100"));
        d->FieldByName(QStringLiteral("UcetD"))->SetAsString(QStringLiteral("604100"));
        d->FieldByName(QStringLiteral("SmerPlatby"))->SetAsString(QString::fromUtf8(smer));
        d->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(castka);
        d->Post();
    }
    // Reads the stored amount of the main row of P1, not the one c->taDenik may still hold in its
    // buffer.
    double Hlavni() {
        return Hodnota(QStringLiteral("/CDATA/S"), "CDENIK.DB", QStringLiteral("DoklRada;DoklCislo;Poradi"),
                       QVariantList{QStringLiteral("P"), QStringLiteral("1"), 0}, "Celkem")
            .toDouble();
    }
    QString Uctovano(const char *cislo) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CPOKL.DB", QStringLiteral("DoklRada;DoklCislo"),
                       QVariantList{QStringLiteral("P"), QString::fromUtf8(cislo)}, "Uctovano")
            .toString();
    }
};

// Follows the main row of P1 through the life of a split row: 1000 less 100 is 900, a change to
// 150 makes it 850, and deletion gives the 150 back. The last split row runs in direction V
// against the main row's P, so its 100 is added and 1100 results.
TEST_F(JournalRulesTest, ASplitRowTakesItsAmountFromItsMainRowAndGivesItBack) {
    Rozuctuj(100, "P");
    EXPECT_DOUBLE_EQ(Hlavni(), 900);
    EXPECT_EQ(Uctovano("1"), QStringLiteral("R"));
    OverSoucty();

    ASSERT_TRUE(NaRadek("1", 1));
    // Only the difference may move on an edit: going from 100 to 150 takes another 50 from 900.
    // Taking the full 150 again would leave 750.
    c->taDenik->Edit();
    c->taDenik->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(150);
    c->taDenik->Post();
    EXPECT_DOUBLE_EQ(Hlavni(), 850);
    OverSoucty();

    ASSERT_TRUE(NaRadek("1", 1));
    c->taDenik->Delete();
    EXPECT_DOUBLE_EQ(Hlavni(), 1000);
    EXPECT_EQ(Uctovano("1"), QStringLiteral("R")) << "one of several rows";
    OverSoucty();

    // A split row in the other direction raises its main row.
    Rozuctuj(100, "V");
    EXPECT_DOUBLE_EQ(Hlavni(), 1100);
    OverSoucty();
}

// Each push queues an answer for a message box. Answering No must abort the edit before it begins;
// answering Yes to a deletion lets the rule look for split rows and refuse.
TEST_F(JournalRulesTest, AMainRowAsksFirstAndCannotGoBeforeItsSplitRows) {
    Rozuctuj(100, "P");
    ASSERT_TRUE(NaRadek("1", 0));
    m_boxes.push(IDNO);
    EXPECT_THROW(c->taDenik->Edit(), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().endsWith(QStringLiteral("Chcete změnit pouze zaúčtování?")));

    // Two answers are needed: Yes to the question and OK to the refusal that follows, which is why
    // the refusal is the last text.
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taDenik->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Rozúčtovaný záznam nelze smazat. Smažte nejprve rozúčtování."));

    // The only row of a line: its document becomes unposted.
    ASSERT_TRUE(NaRadek("2", 0));
    // P2 has no split rows, so the question is the only box and the deletion goes through.
    m_boxes.push(IDYES);
    c->taDenik->Delete();
    EXPECT_EQ(Uctovano("2"), QStringLiteral("N"));
    OverSoucty();

    // A failing query keeps the main row.
    ASSERT_TRUE(NaRadek("1", 0));
    // Closing everything and reopening only the journal leaves one dataset standing on the table
    // while its file is renamed away beneath it.
    c->CloseAllDatasets();
    c->taDenik->Open();
    ASSERT_TRUE(
        QFile::rename(unit + QStringLiteral("/CDATA/S/Cdenik.DB"), unit + QStringLiteral("/CDATA/S/x.DB")));
    // When the query cannot answer, HasSplitRows says true. That is the careful answer, since
    // false would let a main row go before its split rows.
    EXPECT_TRUE(c->HasSplitRows());
    ASSERT_TRUE(
        QFile::rename(unit + QStringLiteral("/CDATA/S/x.DB"), unit + QStringLiteral("/CDATA/S/Cdenik.DB")));
}

// In a household the journal follows from the source records, so edit, delete and append must each
// stop with the same message.
TEST_F(JournalRulesTest, AHouseholdChangesNothingInItsJournal) {
    typ = QStringLiteral("H");
    ASSERT_TRUE(NaRadek("1", 0));
    const QString text =
        QStringLiteral("Změny do peněžního deníku nejsou povoleny, Záznam můžete změňit v prvotní "
                       "evidenci (hotovost, banka), kterou otevřete funkcí F7 Prvotní doklad nebo "
                       "poklepáním na záznam v tabulce.");
    for (const auto &zmena :
         std::vector<std::function<void()>>{[this] { c->taDenik->Edit(); }, [this] { c->taDenik->Delete(); },
                                            [this] { c->taDenik->Append(); }}) {
        m_boxes.push(IDOK);
        EXPECT_THROW(zmena(), EAbort);
        EXPECT_EQ(m_boxes.texts().last(), text);
        // The abort has to come before the dataset changes state, otherwise the next step would
        // start inside an unfinished edit.
        EXPECT_EQ(c->taDenik->State(), dsBrowse);
    }
    EXPECT_EQ(Radky().size(), 2u);
}

// Covers the check of a single field first, then the check of the whole row. A bad VarSym aborts
// the assignment and lists the reason, while a changed designation only shows a message and
// returns to P1 with its number.
TEST_F(JournalRulesTest, FieldsOfARowAreCheckedAndItsDesignationSnapsBack) {
    Rozuctuj(100, "P");
    ASSERT_TRUE(NaRadek("1", 1));
    c->taDenik->Edit();
    EXPECT_THROW(c->taDenik->FieldByName(QStringLiteral("VarSym"))->SetAsString(QStringLiteral("12a")),
                 EAbort);
    ASSERT_FALSE(m_lists.shown.empty());
    EXPECT_TRUE(m_lists.shown.back().lines.join(u'\n').contains(QStringLiteral("Chybný nenumerický znak.")));
    c->taDenik->FieldByName(QStringLiteral("VarSym"))->SetAsString(QString());
    m_boxes.push(IDOK);
    c->taDenik->FieldByName(QStringLiteral("Doklad"))->SetAsString(QStringLiteral("P2"));
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("V deníku nelze změnit označení dokladu.")));
    EXPECT_EQ(c->taDenik->FieldByName(QStringLiteral("Doklad"))->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(c->taDenik->FieldByName(QStringLiteral("DoklCislo"))->AsString(), QStringLiteral("1"));

    // The whole row: an account missing from the chart refuses the save.
    c->taDenik->FieldByName(QStringLiteral("UcetD"))->SetAsString(QStringLiteral("604100"));
    TCheckList chyby;
    // CheckJournalRow returns true when it found something wrong, so the untouched accounts must
    // give false first.
    EXPECT_FALSE(c->CheckJournalRow(chyby, nullptr));
    TField *ucet = c->taDenik->FieldByName(QStringLiteral("UcetMD"));
    // The field's own check is taken off so that 311 reaches the row check, which is the one under
    // test here.
    c->taDenik->FieldByName(QStringLiteral("UcetMD"))->OnValidate = nullptr;
    ucet->SetAsString(QStringLiteral("311"));
    EXPECT_TRUE(c->CheckJournalRow(chyby, nullptr));
    EXPECT_TRUE(
        Texts(chyby).join(u'\n').contains(QStringLiteral("Použitý syntetický účet 311 bez analytiky")))
        << Texts(chyby).join(u'\n').toStdString();
    c->taDenik->Cancel();
}

// Both split rows ask for order number 1. The second must get 2 without a question, and both
// amounts leave the main row: 1000 - 100 - 50 = 850.
TEST_F(JournalRulesTest, ASplitRowMeetingATakenOrderNumberTakesTheNextOne) {
    Rozuctuj(100, "P");
    Rozuctuj(50, "P", 1);
    EXPECT_EQ(Radky(QStringLiteral("1")).size(), 3u);
    EXPECT_EQ(Radky(QStringLiteral("1")).back().Poradi, 2);
    EXPECT_DOUBLE_EQ(Hlavni(), 850);
    OverSoucty();
}

TEST_F(JournalRulesTest, AFailedRowWriteLeavesTheTotalsAsTheyWere) {
    Rozuctuj(100, "P");
    // The turnover is read after the first split row, so the comparison below covers only the
    // refused write.
    const double obrat = Ucet("311100", "ObratMD");
    // A split row on the main row's key: the number question, No, nothing stays.
    m_boxes.push(IDNO);
    // Order number 0 is the key of the main row itself. With the answer No the exception leaves
    // Rozuctuj in the middle of an insert, and Cancel ends it. The main row must stay at 900, not
    // 870, and no transaction may remain open.
    EXPECT_THROW(Rozuctuj(30, "P", 0), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Zvýšit číslo dokladu?")));
    c->taDenik->Cancel();
    EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), obrat);
    EXPECT_DOUBLE_EQ(Hlavni(), 900);
    EXPECT_FALSE(c->dbS->InTransaction());
    OverSoucty();
}

// An apostrophe would end a quoted text in a query too early. Two documents share number 1 and
// differ only in series; unposting A'B must remove its row and leave that of A.
TEST_F(JournalRulesTest, AnApostropheInASeriesTouchesOnlyItsOwnRows) {
    for (const char *rada : {"A'B", "A"}) {
        TPodvojnyRadekUctovani r = Doklad("1", 10);
        r.StaraRada = r.DoklRada = QString::fromUtf8(rada);
        r.Doklad = r.DoklRada + r.DoklCislo;
        r.ZpracovatDPH = false;
        ASSERT_TRUE(c->Zauctuj(r));
    }
    ASSERT_TRUE(c->UnpostDocument(QStringLiteral("A'B"), QStringLiteral("1"), 0, true, 0));
    ASSERT_TRUE(c->taDenik->Locate(QStringLiteral("DoklRada"), QStringLiteral("A")));
    EXPECT_FALSE(c->taDenik->Locate(QStringLiteral("DoklRada"), QStringLiteral("A'B")));
    EXPECT_FALSE(c->HasSplitRows());
    OverSoucty();
}

TEST_F(JournalRulesTest, ASplitRowWithoutItsMainRowIsRefusedSayingWhy) {
    Rozuctuj(100, "P");
    // The main row gone past the rules (another program, a damaged file).
    {
        // A plain table is used because the rules hang on c->taDenik and would refuse this
        // deletion. The block closes the table before the cases start.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("DoklRada;DoklCislo;Poradi"),
                             QVariantList{QStringLiteral("P"), QStringLiteral("1"), 0}));
        t.Delete();
    }
    // The plain deletion did not touch the totals, so they no longer match the rows. The test
    // therefore compares the turnover with this value and does not call OverSoucty.
    const double obrat = Ucet("311100", "ObratMD");
    const struct {
        const char *what;
        std::function<void()> krok;
        QString zprava;
    } cases[] = {
        {"save",
         [this] {
             c->taDenik->Edit();
             c->taDenik->FieldByName(QStringLiteral("Celkem"))->SetAsFloat(150);
             c->taDenik->Post();
         },
         QStringLiteral(
             "Rozúčtování dokladu P1 nelze uložit, v deníku chybí jeho hlavní záznam. Zaúčtujte doklad "
             "znovu v prvotní evidenci.")},
        {"delete", [this] { c->taDenik->Delete(); },
         QStringLiteral(
             "Rozúčtování dokladu P1 nelze smazat, v deníku chybí jeho hlavní záznam. Zaúčtujte doklad "
             "znovu v prvotní evidenci.")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(NaRadek("1", 1));
        m_boxes.push(IDOK);
        EXPECT_THROW(k.krok(), EAbort);
        // Asking for the value at size - 1 yields an empty text when no box was shown, so the test
        // fails on the comparison instead of on a bad index.
        EXPECT_EQ(m_boxes.texts().value(m_boxes.texts().size() - 1), k.zprava);
        // A refused save leaves the row in edit with 150 in it. Cancelling drops that, and the
        // search below then reads the stored 100.
        c->taDenik->Cancel();
        EXPECT_FALSE(c->dbS->InTransaction());
        EXPECT_DOUBLE_EQ(Ucet("311100", "ObratMD"), obrat) << "the totals stay";
        ASSERT_TRUE(NaRadek("1", 1)) << "the row stays";
        EXPECT_DOUBLE_EQ(c->taDenik->FieldByName(QStringLiteral("Celkem"))->AsFloat(), 100);
    }
}
