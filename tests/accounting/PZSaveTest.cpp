// The save and delete of receivables and payables: posting by the mode, renames that move the
// journal rows and the work-list row, the questions on records posted by hand, failures rolled
// back as one transaction, locks on the work list, rights and the refusals of insert and edit.

#include "PZSaveFixture.h"

#include "platform/db/TDataSource.h"
#include "platform/ui/MessageService.h"
#include "tests/support/ScopedLockWait.h"

namespace {

// The box shown when the journal cannot take the change. Both a refused save and a delete blocked
// by a held journal row end with it, so the two tests share the text.
const QString kNelzeZauctovat = QStringLiteral(
    "Nelze provést zaúčtování do deníku, zkontrolujte deník, uložte v deníku provedené změny. Můžete také v "
    "prvotním dokladu nastavit způsob účtování P a zaúčtování provést později.");

} // namespace

// The tests drive the receivables table as a user would: Novy or Uprav opens a record, fields are
// set, and Post or Delete runs the rules that write the record, the journal and the work list.
// Results are read back from the stored tables through Zaznam, Radky and PracovniTabulka, and
// OverVse compares the totals and the work list with their recomputation. Answers to boxes must be
// queued before the call that raises them. A refused Post or Delete throws EAbort.
class PZSaveRulesTest : public PZSaveTest {
protected:
    // A stored value written past the rules (as the journal's rules or the year-end leave it).
    void Nastav(const char *cislo, const char *pole, const QVariant &hodnota) {
        // A table object of its own, so the rules attached to c->taPZ do not see this write and
        // cannot recalculate or refuse it.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPZ.DB"));
        t.Open();
        // A failed assertion leaves just this helper, not the test that called it.
        ASSERT_TRUE(t.Locate(QStringLiteral("DoklSRada;DoklSCislo"),
                             QVariantList{QStringLiteral("F"), QString::fromUtf8(cislo)}));
        t.Edit();
        t.FieldByName(QString::fromUtf8(pole))->SetAsVariant(hodnota);
        t.Post();
        // Without the refresh the shared table could go on showing the value from before this
        // write.
        c->taPZ->Refresh();
    }
    // The one journal row a record made by Novy must have. Accounts and text repeat what Novy
    // fills in, so a change there has to be made here too; the amount is the part that tells an
    // old posting from a new one.
    static std::vector<Radek> Zauctovano(double castka) {
        return {{0, "311100", "604100", castka, "Prodej"}};
    }
};

TEST_F(PZSaveRulesTest, ASaveInDoubleEntryPostsTheRecordAndWritesItsWorkListRow) {
    Novy("0001");
    c->taPZ->Post();
    // "A" marks the record as posted by the rules; the tests below also use "N" for not posted,
    // "R" for posted by hand and "M" for posted in an earlier period.
    EXPECT_EQ(Zaznam("0001", "Uctovano").toString(), QStringLiteral("A"));
    EXPECT_EQ(Zaznam("0001", "StavUhrad").toString(), QStringLiteral("N"));
    EXPECT_EQ(Radky(QStringLiteral("0001")), Zauctovano(300));
    EXPECT_EQ(PracovniTabulka(), (QMap<QString, QString>{{"F0001", "P CZK"}}));
    // The save also moves the series on: its next number was 0001 and F0001 has just used it.
    EXPECT_EQ(PristiCislo(QStringLiteral("F")), QStringLiteral("0002"));
    // A save writes to the unit's data and to its lists, so both databases are checked for a
    // transaction left open.
    EXPECT_FALSE(c->dbS->InTransaction());
    EXPECT_FALSE(l->dbS->InTransaction());
    OverVse();

    // Single entry posts no receivable: no row, "N", the work-list row all the same.
    Ucetnictvi("J");
    Novy("0002");
    c->taPZ->Post();
    EXPECT_EQ(Zaznam("0002", "Uctovano").toString(), QStringLiteral("N"));
    EXPECT_TRUE(Radky(QStringLiteral("0002")).empty());
    EXPECT_EQ(PracovniTabulka().value(QStringLiteral("F0002")), QStringLiteral("P CZK"));
}

TEST_F(PZSaveRulesTest, ARenamedPostedRecordTakesItsRowsAndItsWorkListRowAlong) {
    Novy("0001");
    c->taPZ->Post();
    Uprav("0001");
    // This answers the rename question, which comes when the designation is assigned and not at
    // Post.
    m_boxes.push(IDYES);
    Z("DokladS")->SetAsString(QStringLiteral("F0007"));
    c->taPZ->Post();
    EXPECT_TRUE(Radky(QStringLiteral("0001")).empty());
    EXPECT_EQ(Radky(QStringLiteral("0007")), Zauctovano(300));
    EXPECT_EQ(PracovniTabulka(), (QMap<QString, QString>{{"F0007", "P CZK"}}));
    EXPECT_EQ(Zaznam("0001", "DokladS").toString(), QStringLiteral("<none>"));
    // The series continues after the number typed by hand: F0007 makes the next one 0008, leaving
    // a gap.
    EXPECT_EQ(PristiCislo(QStringLiteral("F")), QStringLiteral("0008"));
    OverVse();

    // Editing one record, then saving a new one, leaves the first one's row.
    Uprav("0007");
    // The edit has met F0007 as the designation of a stored record. If the next save still took it
    // for its own former designation, the work-list row of F0007 would be moved or lost.
    c->taPZ->Cancel();
    Novy("0008");
    c->taPZ->Post();
    EXPECT_EQ(PracovniTabulka().keys(), (QStringList{"F0007", "F0008"}));
}

TEST_F(PZSaveRulesTest, TheModeAndAPostingByHandDecideWhatTheJournalGets) {
    const QString znovu =
        QStringLiteral("Účtování v deníku bylo ručně změněno nebo rozúčtováno, zaúčtovat znovu?");
    const QString drive = QStringLiteral(
        "Zaúčtování bylo provedeno v dřívějším období (před uzávěrkou dat). Nelze podruhé zaúčtovat.");
    // One case gives the mark found on the stored record, the answer to the box and its text, then
    // the mark and the journal amount after the save. An amount of 300 means the first posting was
    // kept, 500 that the record was posted again.
    const struct UctovaniCase {
        const char *what, *uctovano;
        int answer;
        QString box;
        const char *potom; // Uctovano after the save
        double radky;      // the amount of the row left in the journal
    } cases[] = {
        {"by hand, No: saved, nothing posted", "R", IDNO, znovu, "R", 300},
        {"earlier period: the box, nothing posted", "M", IDOK, drive, "M", 300},
        {"by hand, Yes: posted again", "R", IDYES, znovu, "A", 500},
    };
    for (const UctovaniCase &k : cases) {
        SCOPED_TRACE(k.what);
        Novy("0001");
        c->taPZ->Post();
        // The mark is written past the rules, because it stands for something done outside this
        // table: a change made in the journal or the closing of a period.
        Nastav("0001", "Uctovano", QString::fromUtf8(k.uctovano));
        Uprav("0001");
        Z("CelkemVlastni")->SetAsFloat(500);
        m_boxes.push(k.answer);
        c->taPZ->Post();
        EXPECT_EQ(m_boxes.texts().last(), k.box);
        // The record itself is saved with the new amount in all three cases; the answer decides
        // about the journal alone.
        EXPECT_EQ(Zaznam("0001", "CelkemVlastni").toDouble(), 500);
        EXPECT_EQ(Zaznam("0001", "Uctovano").toString(), QString::fromUtf8(k.potom));
        EXPECT_EQ(Radky(QStringLiteral("0001")), Zauctovano(k.radky));
        // The next case starts afresh.
        Nastav("0001", "Uctovano", QStringLiteral("A"));
        Najdi("0001");
        c->taPZ->Delete();
        EXPECT_TRUE(Radky().empty());
    }

    // "A" to "N" unposts the record.
    Novy("0001");
    c->taPZ->Post();
    Uprav("0001");
    // Changing the mode of a posted record to "N" makes the save remove its row, not just skip a
    // new posting.
    Z("ZpusobUctovani")->SetAsString(QStringLiteral("N"));
    c->taPZ->Post();
    EXPECT_EQ(Zaznam("0001", "Uctovano").toString(), QStringLiteral("N"));
    EXPECT_TRUE(Radky().empty());
    OverVse();
}

TEST_F(PZSaveRulesTest, ANewRecordUnderAUsedNumberAsksToRaiseItAndSavesNothing) {
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // The record is filled in but not saved yet, so the number was still free when it was
        // typed; the clash can be found no sooner than at Post.
        Novy("0001");
        // Another station saves F0001 first.
        Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CPZ.DB"), {"DoklSRada", "DoklSCislo", "DokladS"},
             {{"F", "0001", "F0001"}});
        m_boxes.push(answer);
        // Post fails for either answer. Yes raises the number in the open record, and the user has
        // to save again.
        EXPECT_THROW(c->taPZ->Post(), EAbort);
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"));
        // The record stays open in insert with its data, so nothing typed is lost.
        EXPECT_EQ(c->taPZ->State(), dsInsert);
        EXPECT_EQ(Z("DokladS")->AsString(),
                  answer == IDYES ? QStringLiteral("F0002") : QStringLiteral("F0001"));
        EXPECT_TRUE(Radky().empty());
        // The other station's row was written straight to the record table, without a work-list
        // row, so an entry here could only come from the refused save.
        EXPECT_TRUE(PracovniTabulka().isEmpty());
        c->taPZ->Cancel();
        Najdi("0001");
        // Removes the other station's record, so that 0001 is free when the second pass begins.
        c->taPZ->Delete();
    }
}

TEST_F(PZSaveRulesTest, AFailedPostingLeavesEveryTableAsItWasOrSavesTheRecordAlone) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Novy("0001");
    c->taPZ->Post();
    // A second credit account for the cases with a missing account: it can be chosen in the record
    // and deleted afterwards, while 604100, which the first posting uses, stays.
    RowsL("LROZVRH.DB", {"Ucet", "Nazev"}, {{"604200", "Tržby za služby"}});
    // Two causes of a failed posting, each with both answers to the question whether to save the
    // record anyway.
    const struct SelhaniCase {
        const char *what;
        bool zamek; // the credit account's row held by another station, else the account gone
        int answer;
    } cases[] = {
        {"account missing, No", false, IDNO},
        {"account missing, Yes", false, IDYES},
        {"account held, No", true, IDNO},
        {"account held, Yes", true, IDYES},
    };
    for (const SelhaniCase &k : cases) {
        SCOPED_TRACE(k.what);
        Uprav("0001");
        Z("CelkemVlastni")->SetAsFloat(450);
        std::unique_ptr<OtherStationEdit> holder;
        if (k.zamek) {
            // The lock sits on the credit account in the chart, which the save must reach to
            // change that account's total. The user name given here returns in the text of the
            // box.
            holder = std::make_unique<OtherStationEdit>(
                QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QStringLiteral("/LDATA/S"),
                QStringLiteral("LROZVRH.DB"), QStringLiteral("Ucet"), QStringLiteral("604100"));
            ASSERT_TRUE(holder->Held());
        } else {
            // Chosen while it was there, gone before the save.
            Z("UcetD")->SetAsString(QStringLiteral("604200"));
            // The account is deleted through a separate table, and the shared chart is then
            // refreshed so that the save finds it gone.
            TTable rozvrh;
            rozvrh.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
            rozvrh.SetTableName(QStringLiteral("LROZVRH.DB"));
            rozvrh.Open();
            ASSERT_TRUE(rozvrh.Locate(QStringLiteral("Ucet"), QStringLiteral("604200")));
            rozvrh.Delete();
            l->taRozvrh->Refresh();
        }
        // Taken after the cause of the failure is in place and right before Post, so a difference
        // can come from the save alone.
        const QMap<QString, QByteArray> pred = Soubory();
        // Guards the comparison below from passing on too few files: records, work list, journal
        // and chart must be there.
        ASSERT_GE(pred.size(), 4) << pred.keys().join(u' ').toStdString();
        // The position of the first box the save is about to show. With Yes a second box follows,
        // so the question cannot be read as the last text.
        const int shown = int(m_boxes.shown().size());
        m_boxes.push(k.answer);
        if (k.answer == IDNO) {
            EXPECT_THROW(c->taPZ->Post(), EAbort);
            // After No the record is still being edited and its mark is unchanged, so the user can
            // correct the cause and save again.
            EXPECT_EQ(c->taPZ->State(), dsEdit);
            EXPECT_EQ(Z("Uctovano")->AsString(), QStringLiteral("A"));
            c->taPZ->Cancel();
            const QMap<QString, QByteArray> po = Soubory();
            // Whole files are compared byte by byte. A rollback that restored the values but left
            // other traces in a table would fail here.
            for (auto it = pred.begin(); it != pred.end(); ++it)
                EXPECT_TRUE(po.value(it.key()) == it.value()) << it.key().toStdString() << " changed";
        } else {
            m_boxes.push(IDOK); // the warning that the maintenance must repair the sums
            c->taPZ->Post();
            EXPECT_EQ(Zaznam("0001", "CelkemVlastni").toDouble(), 450);
            EXPECT_EQ(Zaznam("0001", "Uctovano").toString(), QStringLiteral("A"))
                << "the mark stays as it was";
            // The record now says 450 while the journal still has the 300 of the first posting;
            // Yes accepts this difference.
            EXPECT_EQ(Radky(), Zauctovano(300));
            EXPECT_EQ(PracovniTabulka(), (QMap<QString, QString>{{"F0001", "P CZK"}}));
            const QMap<QString, QByteArray> po = Soubory();
            // The record table is left out of this comparison because it was saved with the new
            // amount.
            for (const char *file : {"CDENIK.DB", "LROZVRH.DB"})
                EXPECT_TRUE(po.value(QLatin1String(file)) == pred.value(QLatin1String(file))) << file;
            // Back to the stored state of the first save for the next case.
            Nastav("0001", "CelkemVlastni", 300.0);
            // The rules had carried the new home amount over to the total, so both fields must be
            // put back. The credit account goes back as well, since the missing-account case saved
            // 604200.
            Nastav("0001", "Celkem", 300.0);
            Nastav("0001", "UcetD", QStringLiteral("604100"));
        }
        ASSERT_GT(int(m_boxes.shown().size()), shown);
        const QString otazka = m_boxes.shown()[shown].text;
        const QString duvod = k.zamek ? QStringLiteral("Záznam uzamčen uživatelem petr.")
                                      : QStringLiteral("Neexistuje nadřízený záznam");
        // The question gives the cause in its text: the user holding the row, or the missing
        // parent record.
        EXPECT_TRUE(otazka.contains(duvod)) << otazka.toStdString();
        EXPECT_TRUE(otazka.contains(QStringLiteral("Chcete přesto uložit záznam?"))) << otazka.toStdString();
        EXPECT_FALSE(c->dbS->InTransaction());
        EXPECT_FALSE(l->dbS->InTransaction());
        if (holder) {
            EXPECT_EQ(holder->Release(), 0);
        }
        // The case deleted this account, and the next one may need to choose it again.
        if (!k.zamek)
            RowsL("LROZVRH.DB", {"Ucet", "Nazev"}, {{"604200", "Tržby za služby"}});
    }
    // Holds because each case that saved put the record back to the 300 its journal row has.
    OverVse();
}

TEST_F(PZSaveRulesTest, AHeldWorkListRowNeverStopsTheSaveAndIsReportedAfterIt) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Novy("0001");
    c->taPZ->Post();
    Novy("0002");
    c->taPZ->Post();
    std::vector<bool> vTransakci;
    // The handler put in front of the previous one notes, for each box, whether either database
    // has a transaction open, and then passes the request on so that the queued answers still
    // work. A box inside a transaction would keep its locks for as long as the user thinks.
    MessageService::Handler predchozi = MessageService::setHandler([&](const MessageRequest &r) {
        vTransakci.push_back(c->dbS->InTransaction() || l->dbS->InTransaction());
        return predchozi(r);
    });
    const QString hlaseni = QStringLiteral("Nepodařilo se aktualizovat údaje v pracovní tabulce Pohledávky a "
                                           "závazky. Záznam uzamčen uživatelem petr.\rZopakujte operaci.");
    {
        // Holds the work-list row of F0001 and not the record itself, so saving the record and
        // posting it remain possible.
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPZZ.DB"),
                                QStringLiteral("DoklSCislo"), QStringLiteral("0001"));
        ASSERT_TRUE(holder.Held());
        // A save, a rename away from the held row, and a delete go through.
        Uprav("0001");
        Z("CelkemVlastni")->SetAsFloat(450);
        m_boxes.push(IDOK);
        c->taPZ->Post();
        EXPECT_EQ(m_boxes.texts().last(), hlaseni);
        // The journal has the new amount, so the failed work-list update did not roll back the
        // posting.
        EXPECT_EQ(Radky(QStringLiteral("0001")), Zauctovano(450));
        Uprav("0001");
        // Two answers are needed in this order: Yes to the rename when the designation is
        // assigned, then OK to the report after Post.
        m_boxes.push(IDYES);
        Z("DokladS")->SetAsString(QStringLiteral("F0005"));
        m_boxes.push(IDOK);
        c->taPZ->Post();
        EXPECT_EQ(m_boxes.texts().last(), hlaseni);
        EXPECT_EQ(Radky(QStringLiteral("0005")), Zauctovano(450));
        // The rename could add F0005 but not remove the held F0001, so the work list has a row
        // with no record behind it. That is why this test does not end with OverVse.
        EXPECT_EQ(PracovniTabulka().keys(), (QStringList{"F0001", "F0002", "F0005"}))
            << "the held row stays for the maintenance run";
        EXPECT_EQ(holder.Release(), 0);
    }
    {
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPZZ.DB"),
                                QStringLiteral("DoklSCislo"), QStringLiteral("0002"));
        ASSERT_TRUE(holder.Held());
        Najdi("0002");
        m_boxes.push(IDOK);
        c->taPZ->Delete();
        EXPECT_EQ(m_boxes.texts().last(), hlaseni);
        // The delete is complete in the records and the journal, although the work-list row was
        // held.
        EXPECT_EQ(Zaznam("0002", "DokladS").toString(), QStringLiteral("<none>"));
        EXPECT_TRUE(Radky(QStringLiteral("0002")).empty());
        EXPECT_EQ(holder.Release(), 0);
    }
    // The handler refers to local variables of this test, so the previous one must be back before
    // they go out of scope.
    MessageService::setHandler(predchozi);
    // The expected vector takes its length from the recorded one, so the check does not depend on
    // how many boxes came up.
    EXPECT_EQ(vTransakci, std::vector<bool>(vTransakci.size(), false))
        << "no box while a transaction is open";
}

TEST_F(PZSaveRulesTest, ARefusalOfTheEngineShowsTheBoxAndSavesNothing) {
    Novy("0001");
    c->taPZ->Post();
    Uprav("0001");
    Z("CelkemVlastni")->SetAsFloat(450);
    {
        // A row left unsaved in the journal meanwhile, past the journal's own refusals.
        TStoreEvents store(c->taDenik);
        // With the journal's events attached, the Append below could be refused before it left the
        // open row this test needs.
        store.DetachAll();
        c->taDenik->Append();
    }
    // Two boxes come up in turn, first the engine's own refusal and then the advice to check the
    // journal, which is the last text compared below.
    m_boxes.push(IDOK); // the engine's refusal
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPZ->Post(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(), kNelzeZauctovat);
    // This failure offers no choice to save the record alone; it stays in edit with the changes
    // made.
    EXPECT_EQ(c->taPZ->State(), dsEdit);
    // The open journal row is dropped before the journal is read, so the row count below is not
    // disturbed by it.
    c->taDenik->Cancel();
    c->taPZ->Cancel();
    EXPECT_EQ(Zaznam("0001", "CelkemVlastni").toDouble(), 300);
    EXPECT_EQ(Radky(), Zauctovano(300));
    EXPECT_FALSE(c->dbS->InTransaction());
}

TEST_F(PZSaveRulesTest, ADeleteUnpostsTheRecordOrRefusesAndChangesNothing) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Novy("0001");
    c->taPZ->Post();
    Novy("0002");
    c->taPZ->Post();
    // What must hold after each refusal: the record, its journal row and its work-list row are
    // still there and no transaction is left open. The same record is used for the refusals one
    // after another, so each must leave it whole for the next.
    const auto nicSeNezmenilo = [&] {
        EXPECT_EQ(Zaznam("0001", "DoklSCislo").toString(), QStringLiteral("0001"));
        EXPECT_EQ(Radky(QStringLiteral("0001")), Zauctovano(300));
        EXPECT_TRUE(PracovniTabulka().contains(QStringLiteral("F0001")));
        EXPECT_FALSE(c->dbS->InTransaction());
    };

    // Posted by hand: refused.
    Nastav("0001", "Uctovano", QStringLiteral("R"));
    Najdi("0001");
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPZ->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Záznam nelze smazat, bylo ručně účtováno. Pokud chcete "
                                                     "záznam smazat, smažte nejprve zaúčtování v deníku."));
    nicSeNezmenilo();
    // Takes the mark back so that the next refusal has its own cause and not this one.
    Nastav("0001", "Uctovano", QStringLiteral("A"));

    // A VAT date outside the VAT period: the warning.
    Nastav("0001", "DatumDPH", QDate(2024, 3, 15));
    // The VAT period begins on 1 April 2024, and the record's VAT date of 15 March falls before
    // it.
    SetFirma("ObdobiDPHOd", QDate(2024, 4, 1));
    Najdi("0001");
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPZ->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Záznam nelze smazat, datum DPH je mimo zpracovávané "
                                                     "období DPH. Období lze změnit v nastavení firmy."));
    nicSeNezmenilo();
    // An empty start lifts the limit again; otherwise the later deletes would stop at this
    // warning.
    SetFirma("ObdobiDPHOd", QVariant());

    // Outside the processed period nothing would unpost it: refused, its rows kept.
    l->SetPeriod(TDateTime::fromDate(QDate(2025, 1, 1)), TDateTime::fromDate(QDate(2025, 12, 31)));
    // The period set is the year 2025 and the record is dated 15 March 2024. The limit applies
    // once the check is on, and it is switched off again below.
    l->SetPeriodCheck(true);
    Najdi("0001");
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPZ->Delete(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze smazat, protože není ve zpracovávaném období"));
    nicSeNezmenilo();
    l->SetPeriodCheck(false);

    // A journal row held by another station: the box, nothing deleted.
    {
        // The row held belongs to the journal. Unlike a held work-list row, which is reported
        // after the delete has gone through, it stops the delete.
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QStringLiteral("/CDATA/S"), QStringLiteral("CDENIK.DB"),
                                QStringLiteral("DoklCislo"), QStringLiteral("0001"));
        ASSERT_TRUE(holder.Held());
        Najdi("0001");
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taPZ->Delete(), EAbort);
        EXPECT_EQ(m_boxes.texts().last(), kNelzeZauctovat);
        nicSeNezmenilo();
        EXPECT_EQ(holder.Release(), 0);
    }

    // Posted: the rows, the work-list row and the record go.
    Najdi("0001");
    // The same record, with all causes removed, is deleted without a question, and F0002 is not
    // touched.
    c->taPZ->Delete();
    EXPECT_EQ(Zaznam("0001", "DokladS").toString(), QStringLiteral("<none>"));
    EXPECT_TRUE(Radky(QStringLiteral("0001")).empty());
    EXPECT_EQ(PracovniTabulka(), (QMap<QString, QString>{{"F0002", "P CZK"}}));
    OverVse();
}

TEST_F(PZSaveRulesTest, RightsAnUnsavedJournalRowAndTheInvoiceSeriesRefuseChanges) {
    Novy("0001");
    c->taPZ->Post();
    // Taken away after the first save, because a record must exist for the edit and the delete to
    // be tried on.
    Prava(false);
    // The three operations as functions over the table, so that one loop can check the same
    // refusal for each.
    const struct PravoCase {
        const char *what;
        std::function<void(TFTable *)> akce;
    } cases[] = {
        {"insert", [](TFTable *t) { t->Append(); }},
        {"edit", [](TFTable *t) { t->Edit(); }},
        {"delete", [](TFTable *t) { t->Delete(); }},
    };
    for (const PravoCase &k : cases) {
        SCOPED_TRACE(k.what);
        Najdi("0001");
        m_boxes.push(IDOK);
        EXPECT_THROW(k.akce(c->taPZ), EAbort);
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nemáte přístupové oprávnění")))
            << m_boxes.texts().last().toStdString();
        // The refusal comes before the table changes its state, so there is nothing to cancel.
        EXPECT_EQ(c->taPZ->State(), dsBrowse);
    }
    Prava(true);

    // A journal row left unsaved blocks insert and edit.
    c->PravidlaDenikuZapnuta = false;
    c->taDenik->Append();
    // The journal's rules were off just for the Append, which leaves the unsaved row; they are on
    // again before the receivables are tried.
    c->PravidlaDenikuZapnuta = true;
    // The first two cases, insert and edit; the delete is left out of this check.
    for (const PravoCase &k : {cases[0], cases[1]}) {
        SCOPED_TRACE(k.what);
        m_boxes.push(IDOK);
        EXPECT_THROW(k.akce(c->taPZ), EAbort);
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Není povoleno provádět změny")));
    }
    c->taDenik->Cancel();

    // Without a series chosen no record is made.
    c->taPZ->SetMasterFields(QString());
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPZ->Append(), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nový záznam nelze pořídit bez výběru")));
    // Puts back the link field that the window part below relies on to pass the chosen series to a
    // new record.
    c->taPZ->SetMasterFields(QStringLiteral("Rada"));

    // In the window a new record takes the next designation of the series chosen; one of the
    // received invoices' series belongs to their agenda.
    ASSERT_NE(m_oknoAgendy.Otevri<TfmCPZ>(), nullptr);
    TTable rady;
    rady.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    rady.SetTableName(QStringLiteral("LDOKLADY.DB"));
    rady.Open();
    TDataSource zdroj;
    zdroj.SetDataSet(&rady);
    // The index begins with the series, so the master field Rada is matched with DoklSRada and the
    // table follows the series chosen in the list.
    c->taPZ->SetIndexFieldNames(QStringLiteral("DoklSRada;DoklSCislo"));
    c->taPZ->SetMasterSource(&zdroj);
    ASSERT_TRUE(rady.Locate(QStringLiteral("Rada"), QStringLiteral("F")));
    ASSERT_NO_THROW(c->taPZ->Append()) << m_boxes.texts().join(u'|').toStdString();
    // The series alone is enough to number the record: F0001 is saved, so the next designation is
    // F0002. The record also starts as not posted and with nothing paid.
    EXPECT_EQ(Z("DokladS")->AsString(), QStringLiteral("F0002"));
    EXPECT_EQ(Z("Uctovano")->AsString(), QStringLiteral("N"));
    EXPECT_EQ(Z("Uhrazeno")->AsFloat(), 0.0);
    c->taPZ->Cancel();
    // Series FP belongs to agenda "PF" in the list, so the refusal depends on the series chosen
    // and not on the user's rights, which are all back by now.
    ASSERT_TRUE(rady.Locate(QStringLiteral("Rada"), QStringLiteral("FP")));
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPZ->Append(), EAbort);
    EXPECT_EQ(
        m_boxes.texts().last(),
        QStringLiteral("Nový záznam dokladové řady FP nelze vytvořit v pohledávkách a závazcích. Vytvořte "
                       "jej v agendě přijatých faktur."));
    EXPECT_EQ(c->taPZ->State(), dsBrowse);
    // The data source and the series table are locals of this test, so the shared table must let
    // go of them before they are destroyed.
    c->taPZ->SetMasterSource(nullptr);
}

TEST_F(PZSaveRulesTest, JournalTotalsAndTheWorkListStayExactThroughAnySequence) {
    Novy("0001");
    c->taPZ->Post();
    Novy("0002", 120.55);
    c->taPZ->Post();
    // F0003 is saved with mode "N", so it starts without a journal row and gets one in a later
    // step.
    Novy("0003", 80, "N");
    c->taPZ->Post();
    OverVse();
    // The steps build on each other: the rename turns 0002 into 0020, and the account step then
    // edits it under the new number. They cannot be reordered freely.
    const struct KrokCase {
        const char *what, *cislo;
        std::function<void()> zmena;
    } kroky[] = {
        {"amount", "0001", [this] { Z("CelkemVlastni")->SetAsFloat(99.99); }},
        {"renamed", "0002",
         [this] {
             // Queued inside the step, so that the answer is there just for the assignment that
             // asks.
             m_boxes.push(IDYES);
             Z("DokladS")->SetAsString(QStringLiteral("F0020"));
         }},
        {"posted later", "0003", [this] { Z("ZpusobUctovani")->SetAsString(QStringLiteral("A")); }},
        {"not posted", "0001", [this] { Z("ZpusobUctovani")->SetAsString(QStringLiteral("N")); }},
        {"account", "0020", [this] { Z("UcetD")->SetAsString(QStringLiteral("311100")); }},
    };
    for (const KrokCase &k : kroky) {
        SCOPED_TRACE(k.what);
        Uprav(k.cislo);
        k.zmena();
        c->taPZ->Post();
        // Checked after each save and not just at the end, so that an error made by one step
        // cannot be hidden by a later one and the trace names the step.
        OverVse();
    }
    // The two deletes differ: 0020 still has a journal row to remove, while 0001 lost its row in
    // an earlier step.
    for (const char *cislo : {"0020", "0001"}) {
        Najdi(cislo);
        c->taPZ->Delete();
        OverVse();
    }
    // What remains is the 80 of F0003, posted when its mode was changed to "A".
    EXPECT_EQ(Radky(), Zauctovano(80));
}

// A record another station saved after this station read the work list (its program runs on) is
// edited here as any other: the save asks nothing, and the work list keeps one row of it.
TEST_F(PZSaveRulesTest, AnEditOfARecordAnotherStationSavedIsAPlainEdit) {
    Novy("0001");
    c->taPZ->Post();
    // The function runs as the second station under the user petr, with this station's tables
    // already open, so F0004 appears behind their back. Its result tells whether the save there
    // ended in browse state.
    auto petr = DruhaStanice(QStringLiteral("petr"), [this](const ChildProcess::Link &) {
        Novy("0004");
        c->taPZ->Post();
        return c->taPZ->State() == dsBrowse;
    });
    // The other station must have finished successfully before the edit, or there would be no
    // F0004 to find.
    ASSERT_EQ(Dokonci(*petr), 0);
    // The number of boxes before the edit. It must be the same after the save, which shows that
    // the record was not taken for a new one under a used number.
    const std::size_t boxy = m_boxes.shown().size();
    // Uprav refreshes the table before it looks for the record, and so finds the row written by
    // the other station.
    Uprav("0004");
    Z("Text")->SetAsString(QStringLiteral("Prodej zboží"));
    EXPECT_NO_THROW(c->taPZ->Post());
    EXPECT_EQ(c->taPZ->State(), dsBrowse);
    EXPECT_EQ(m_boxes.shown().size(), boxy);
    EXPECT_EQ(Zaznam("0004", "Text").toString(), QStringLiteral("Prodej zboží"));
    EXPECT_EQ(PracovniTabulka(), (QMap<QString, QString>{{"F0001", "P CZK"}, {"F0004", "P CZK"}}));
    OverVse();
}
