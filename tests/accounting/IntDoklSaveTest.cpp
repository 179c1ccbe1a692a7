// The save and delete of internal documents: numbering and designation rules, the paid amounts
// of the settled receivable or payable, the posting decision, failures rolled back as one
// transaction, and the rights on internal documents.

#include "IntDoklFixture.h"
#include "PaymentDatesCheck.h"

#include "platform/db/TDataSource.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScopedLockWait.h"

// The journal rows are found by the document's number, so a rename must move them within the same
// save. The series' next number becomes one more than the number used: 10 after ID9, 21 after
// ID20, with 10 to 19 skipped.
TEST_F(IntDoklTest, ARenamedPostedDocumentTakesItsRowsAlongAndRaisesItsSeries) {
    Novy("ID9", 300);
    c->taIntDokl->Post();
    EXPECT_EQ(Doklad("9", "Uctovano").toString(), QStringLiteral("A"));
    ASSERT_EQ(Radky(QStringLiteral("9")), (std::vector<Radek>{{0, "321100", "311100", 300, ""}}));
    EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("10"));

    // A rename the user takes back, and one left unsaved, move nothing.
    Najdi("9");
    c->taIntDokl->Edit();
    // Answers are queued before the action that asks. The rename is questioned when the field is
    // assigned, not at the save, and No puts the old designation back at once.
    m_boxes.push(IDNO);
    I("Doklad")->SetAsString(QStringLiteral("ID20"));
    EXPECT_EQ(I("Doklad")->AsString(), QStringLiteral("ID9"));
    m_boxes.push(IDYES);
    I("Doklad")->SetAsString(QStringLiteral("ID20"));
    // Even a confirmed rename is no more than a field value until the save, so after the cancel
    // the row is still under 9 and none exists under 20.
    c->taIntDokl->Cancel();
    EXPECT_EQ(Radky(QStringLiteral("9")).size(), 1u);
    EXPECT_TRUE(Radky(QStringLiteral("20")).empty());

    Najdi("9");
    c->taIntDokl->Edit();
    m_boxes.push(IDYES);
    I("Doklad")->SetAsString(QStringLiteral("ID20"));
    c->taIntDokl->Post();
    // The rename question is still the last box after the save, so the save itself brought up
    // nothing further.
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Změnil(a) jste označení dokladu")));
    EXPECT_TRUE(Radky(QStringLiteral("9")).empty());
    EXPECT_EQ(Radky(QStringLiteral("20")), (std::vector<Radek>{{0, "321100", "311100", 300, ""}}));
    EXPECT_EQ(Doklad("20", "Doklad").toString(), QStringLiteral("ID20"));
    EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("21"));
    OverVse();
}

// Yes does not save by itself: it raises the number in the open record, from ID9 to ID10, and the
// save still ends in EAbort. The user sees the new designation and has to save again.
TEST_F(IntDoklTest, ADesignationTakenMeanwhileAsksToRaiseTheNumberAndSavesNothing) {
    // The document is filled in before the rival row is written, so the clash can only come to
    // light at the save.
    Novy("ID9", 300);
    // Another station saves ID9 first.
    RowsC(QStringLiteral("CINTDOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"ID", "9", "ID9"}});
    m_boxes.push(IDYES);
    EXPECT_THROW(c->taIntDokl->Post(), EAbort);
    EXPECT_EQ(m_boxes.texts().last(),
              QStringLiteral("Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"));
    EXPECT_EQ(c->taIntDokl->State(), dsInsert);
    EXPECT_EQ(I("Doklad")->AsString(), QStringLiteral("ID10"));
    EXPECT_EQ(I("DoklCislo")->AsString(), QStringLiteral("10"));
    // The refused save must leave no journal row under either number.
    EXPECT_TRUE(Radky().empty());
    c->taIntDokl->Post();
    EXPECT_EQ(Radky(QStringLiteral("10")).size(), 1u);
}

// Another station holds the document's series row: the save waits for it as for any row it
// writes, and the series' next number goes up inside the save. Held past the wait, the save is
// refused whole in words and the document stays as typed; saved once the row is free. Let go
// within the wait, the document is saved whole without a word.
TEST_F(IntDoklTest, ASaveWaitsForItsSeriesRowAnotherStationHoldsAndIsRefusedWholeWhileItStaysHeld) {
    // The argument says how the hold ends: with -1 it lasts until Release(), with 300 the other
    // station lets go by itself while the save is still waiting.
    const auto drzitel = [this](int pusti) {
        return std::make_unique<OtherStationEdit>(
            QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QStringLiteral("/LDATA/S"),
            QStringLiteral("LDOKLADY.DB"), QStringLiteral("Rada"), QStringLiteral("ID"), pusti);
    };
    {
        // A short wait brings the refusal quickly. It is confined to this block, so the longer
        // wait further down is set on its own.
        const ScopedLockWait cekani(200);
        Novy("ID9", 300);
        auto petr = drzitel(-1);
        ASSERT_TRUE(petr->Held());
        // The refusal is a plain message, so OK is the one answer it needs.
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taIntDokl->Post(), EAbort);
        EXPECT_EQ(
            m_boxes.texts().last(),
            QStringLiteral("Doklad nelze uložit. ") +
                DrzenyZaznam(QStringLiteral("Dokladové řady"), QStringLiteral("ID"), QStringLiteral("petr")) +
                QStringLiteral(" Doklad ani související tabulky nebyly změněny."));
        EXPECT_EQ(c->taIntDokl->State(), dsInsert);
        EXPECT_DOUBLE_EQ(I("Castka")->AsFloat(), 300) << "as typed";
        EXPECT_EQ(Doklad("9", "Castka").toString(), QStringLiteral("<none>"));
        EXPECT_TRUE(Radky().empty());
        // The next number stays 9: raising it belongs to the save and fails together with it.
        EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("9"));
        // The document lies in one database and its series in the other, so both must be out of
        // their transactions; one left open would go on holding rows.
        EXPECT_FALSE(c->dbS->InTransaction());
        EXPECT_FALSE(l->dbS->InTransaction());
        EXPECT_EQ(petr->Release(), 0);
        const qsizetype boxy = m_boxes.texts().size();
        // The same unsaved record is posted again without being retyped. The unchanged count of
        // boxes shows that it passes silently.
        c->taIntDokl->Post();
        EXPECT_EQ(m_boxes.texts().size(), boxy);
        EXPECT_EQ(Radky(QStringLiteral("9")).size(), 1u);
        EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("10"));
    }
    // The wait of 5000 is far longer than the hold of 300, so the row comes free while the save is
    // still trying.
    const ScopedLockWait cekani(5000);
    Novy("ID10", 100);
    // The hold starts once the document is filled in, so its time runs against the save and not
    // against the typing.
    auto petr = drzitel(300);
    ASSERT_TRUE(petr->Held());
    const qsizetype boxy = m_boxes.texts().size();
    EXPECT_NO_THROW(c->taIntDokl->Post());
    EXPECT_EQ(m_boxes.texts().size(), boxy) << m_boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(Doklad("10", "Castka").toDouble(), 100);
    EXPECT_EQ(Radky(QStringLiteral("10")).size(), 1u);
    EXPECT_EQ(PristiCislo(QStringLiteral("ID")), QStringLiteral("11"));
    EXPECT_EQ(petr->Release(), 0);
    OverVse();
}

// The number of a document made here is 10 + k and its amount 100 + k, so k = 3 gives ID13 of 103,
// and the second callback finds its document by the same sum. How the two meet depends on timing,
// so the test asks for consistent totals, not for a fixed result.
TEST_F(IntDoklTest, ADeleteWhileAnotherStationFinishesItsSaveTakesTheDocumentsRowsOrNothing) {
    // This station's journal cursor is open from a save of its own.
    Novy("ID1", 100);
    c->taIntDokl->Post();
    const int smazano = SmazaniPriUkladani(
        &TdmC::taIntDokl, "CINTDOKL.DB", "ID", 12,
        [this](int k) {
            // The temporary byte array lives until the end of the full expression, so the pointer
            // stays valid for the whole call but must not be kept after it.
            Novy(QByteArray("ID").append(QByteArray::number(10 + k)).constData(), 100 + k);
            c->taIntDokl->Post();
        },
        [this](int k) {
            Najdi(QByteArray::number(10 + k).constData());
            c->taIntDokl->Delete();
        });
    // At least one delete has to succeed, or the consistency check below would say nothing about
    // deletes.
    EXPECT_GT(smazano, 0);
    OverVse();
}

// The dates must be worked out again from the payments that remain, not just widened. With
// payments on the 15th and 20th, moving the first to the 25th makes the range 20 to 25; sending it
// to the other payable leaves 20 to 20 here and 25 to 25 there.
TEST_F(IntDoklTest, ThePayablesFirstAndLastPaymentDatesAreThoseOfThePaymentsLeft) {
    Zavazek("1", "1000");
    Zavazek("2", "1000");
    struct Krok {
        const char *nazev, *doklad;
        bool novy;
        const char *dokladS;
        int den;
        // The number of the payable whose two dates the step pins down. The last step saves the
        // same values once more, so as to look at FV2.
        const char *sleduj;
        int prvni, posledni;
    } kroky[] = {
        {"a payment", "ID1", true, "FV1", 15, "1", 15, 15},
        {"a later one", "ID2", true, "FV1", 20, "1", 15, 20},
        {"the first moved after it", "ID1", false, "FV1", 25, "1", 20, 25},
        {"the last paying the other payable", "ID1", false, "FV2", 25, "1", 20, 20},
        {"there", "ID1", false, "FV2", 25, "2", 25, 25},
    };
    for (const Krok &k : kroky) {
        if (k.novy) {
            Novy(k.doklad, 100, "ZAP", k.dokladS);
        } else {
            // Skipping two characters drops the "ID" prefix and leaves the bare number that the
            // lookup expects.
            Najdi(k.doklad + 2);
            c->taIntDokl->Edit();
            I("DokladS")->SetAsString(QString::fromUtf8(k.dokladS));
        }
        // Set after Novy, which dates every new document 15 March.
        I("KdyVystaveno")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, k.den)));
        c->taIntDokl->Post();
        OverDatumyUhrad(
            *c, QStringLiteral("FV"), {"1", "2"},
            [this](const char *cislo, const char *pole) { return PZ(cislo, pole); }, k.nazev);
        // Fixed days are compared besides the common check, so that a step's result is also pinned
        // to known numbers.
        EXPECT_EQ(DenData(PZ(k.sleduj, "DatumPrvniUhrady")), k.prvni) << k.nazev;
        EXPECT_EQ(DenData(PZ(k.sleduj, "DatumPoslUhrady")), k.posledni) << k.nazev;
    }
    OverVse();
}

// The letter follows the paid share: 500 of 500 gives U, 300 of 800 gives C, and nothing paid
// gives N.
TEST_F(IntDoklTest, SettlingAPayableMovesItsPaidAmountsDateAndLetter) {
    Zavazek("1", "500");
    Zavazek("2", "800");
    Novy("ID9", 500, "ZAP", "FV1");
    // The choice is asked for while the document is being filled in, when DokladS is set, and
    // exactly once.
    EXPECT_EQ(vyberPZ->asked, QStringList{QStringLiteral("Doklad FV1 1")});
    c->taIntDokl->Post();
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 500);
    EXPECT_DOUBLE_EQ(PZ("1", "UhrazVlastni").toDouble(), 500);
    EXPECT_EQ(PZ("1", "StavUhrad").toString(), QStringLiteral("U"));
    EXPECT_EQ(PZ("1", "DatumPoslUhrady").toDate(), QDate(2024, 3, 15));
    OverVse();

    // Moved to the other payable: the first loses all of it, the second is paid in part.
    Najdi("9");
    c->taIntDokl->Edit();
    // Payable and amount change in one save. The old payable must lose the stored 500, not the new
    // 300, or 200 would remain on it.
    I("DokladS")->SetAsString(QStringLiteral("FV2"));
    I("Castka")->SetAsFloat(300);
    c->taIntDokl->Post();
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
    EXPECT_EQ(PZ("1", "StavUhrad").toString(), QStringLiteral("N"));
    // With no payment left the date goes back to null instead of keeping the last known day.
    EXPECT_TRUE(PZ("1", "DatumPoslUhrady").isNull());
    EXPECT_DOUBLE_EQ(PZ("2", "Uhrazeno").toDouble(), 300);
    EXPECT_EQ(PZ("2", "StavUhrad").toString(), QStringLiteral("C"));
    OverVse();

    // The delete takes the payment back.
    Najdi("9");
    c->taIntDokl->Delete();
    EXPECT_DOUBLE_EQ(PZ("2", "Uhrazeno").toDouble(), 0);
    EXPECT_EQ(PZ("2", "StavUhrad").toString(), QStringLiteral("N"));
    EXPECT_TRUE(Radky(QStringLiteral("9")).empty());
    OverVse();
}

// The payable is written out here instead of through Zavazek because it needs a VAT amount, 210
// within the total of 1210. Paying the whole 1210 brings the question.
TEST_F(IntDoklTest, UnderTheSlovakRulesAPayablePaidInFullIsOfferedItsVatAfterTheSave) {
    SetFirma("DPHSlovensko", true);
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "Celkem", "SmerPlatby", "Mena", "Druh", "DPHz"},
          {{"FV", "1", "FV1", "1210", "V", "CZK", "ZAP", "210"}});
    ASSERT_TRUE(
        c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("1"), QStringLiteral("CZK"), QStringLiteral("V")));
    Novy("ID9", 1210, "ZAP", "FV1");
    // Yes to the offer marks the payable for VAT and gives it the payment's date, 15 March, as its
    // VAT date.
    m_boxes.push(IDYES);
    c->taIntDokl->Post();
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Úhrada závazku s DPH.")));
    EXPECT_TRUE(PZ("1", "ZpracovatDPH").toBool());
    EXPECT_EQ(PZ("1", "DatumDPH").toDate(), QDate(2024, 3, 15));
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 1210);
}

// Paid amounts follow the document whatever its posting mode, while the journal follows the mode
// and the mark in Uctovano: A when posted, N when not, R when changed by hand.
TEST_F(IntDoklTest, PostingModeAndHandPostingDecideWhatTheJournalGets) {
    Zavazek("1", "500");
    Novy("ID9", 200, "ZAP", "FV1");
    c->taIntDokl->Post();
    ASSERT_EQ(Radky(QStringLiteral("9")).size(), 1u);

    // "A" to "P": the rows go and the document is not posted.
    Najdi("9");
    c->taIntDokl->Edit();
    I("ZpusobUctovani")->SetAsString(QStringLiteral("P"));
    c->taIntDokl->Post();
    // The row is gone but the payment of 200 still counts, since the recomputation reads the
    // documents and ignores their posting.
    EXPECT_TRUE(Radky(QStringLiteral("9")).empty());
    EXPECT_EQ(Doklad("9", "Uctovano").toString(), QStringLiteral("N"));
    OverVse();

    // Posted again, then marked as changed by hand in the journal.
    Najdi("9");
    c->taIntDokl->Edit();
    I("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
    c->taIntDokl->Post();
    ASSERT_EQ(Radky(QStringLiteral("9")).size(), 1u);
    {
        // A separate table object writes the mark straight into the stored row, past the rules
        // attached to c->taIntDokl. Najdi then refreshes, so that the tested table sees it.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CINTDOKL.DB"));
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("DoklCislo"), QStringLiteral("9")));
        t.Edit();
        t.FieldByName(QStringLiteral("Uctovano"))->SetAsString(QStringLiteral("R"));
        t.Post();
    }
    // Its delete is refused before anything changes.
    Najdi("9");
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taIntDokl->Delete(), EAbort);
    EXPECT_TRUE(
        m_boxes.texts().last().startsWith(QStringLiteral("Záznam nelze smazat, bylo ručně účtováno.")));
    // The refusal comes before the payment or the rows are touched, so document, payable and
    // journal still agree on 200.
    EXPECT_EQ(Doklad("9", "Castka").toDouble(), 200);
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 200);
    EXPECT_EQ(Radky(QStringLiteral("9")).size(), 1u);

    // A save asks whether to post again; No keeps the hand rows and the mark.
    Najdi("9");
    c->taIntDokl->Edit();
    // After No the two sides part on purpose: the journal keeps the hand-changed row of 200 while
    // the payable takes the new amount of 250.
    I("Castka")->SetAsFloat(250);
    m_boxes.push(IDNO);
    c->taIntDokl->Post();
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Účtování v deníku bylo ručně změněno")));
    EXPECT_EQ(Radky(QStringLiteral("9")), (std::vector<Radek>{{0, "321100", "311100", 200, ""}}));
    EXPECT_EQ(Doklad("9", "Uctovano").toString(), QStringLiteral("R"));
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 250);
}

// A failure is caused in two ways, each answered both ways. No leaves the record open in edit with
// 200 stored; Yes stores 450 in the document, but the journal rows and the paid amount stay as
// they were before.
TEST_F(IntDoklTest, AFailedSaveChangesNothingAndAsksOnceWhetherToSaveTheDocumentAlone) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Zavazek("1", "500");
    Novy("ID9", 200, "ZAP", "FV1");
    c->taIntDokl->Post();
    // Taken once after the good save; each case must leave the journal equal to it.
    const std::vector<Radek> radkyPred = Radky();
    struct SelhaniCase {
        const char *what;
        bool zamek; // the payable held by another station, else a VAT account missing from the chart
        int answer;
    } cases[] = {
        {"payable held, No", true, IDNO},
        {"payable held, Yes", true, IDYES},
        {"account missing, No", false, IDNO},
        {"account missing, Yes", false, IDYES},
    };
    for (const SelhaniCase &k : cases) {
        SCOPED_TRACE(k.what);
        Najdi("9");
        c->taIntDokl->Edit();
        I("Castka")->SetAsFloat(450);
        // The type CHYBI posts its VAT to account 343900, which the chart lacks, so this save
        // fails in the journal and not on a lock.
        if (!k.zamek) {
            I("DatumDPH")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 15)));
            I("TypDPH")->SetAsString(QStringLiteral("CHYBI"));
            I("ZaklDPHz")->SetAsFloat(100);
            I("ZpracovatDPH")->SetAsBoolean(true);
        }
        // A pointer, because the cases with the missing account have no holder; when there is one,
        // it keeps the row until Release().
        std::unique_ptr<OtherStationEdit> holder;
        if (k.zamek) {
            holder = std::make_unique<OtherStationEdit>(
                QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QStringLiteral("/CDATA/S"),
                QStringLiteral("CPZ.DB"), QStringLiteral("DoklSCislo"), QStringLiteral("1"));
            ASSERT_TRUE(holder->Held());
        }
        // The count marks where this case's boxes begin. After Yes a warning follows the question,
        // so the question is found at this index and not as the last box.
        const int pred = int(m_boxes.shown().size());
        m_boxes.push(k.answer);
        if (k.answer == IDYES)
            m_boxes.push(IDOK); // the warning that the maintenance must repair the sums
        if (k.answer == IDNO) {
            EXPECT_THROW(c->taIntDokl->Post(), EAbort);
            EXPECT_EQ(c->taIntDokl->State(), dsEdit);
            EXPECT_EQ(Doklad("9", "Castka").toDouble(), 200);
            // The record is still in edit after the refusal and has to be dropped before the next
            // case looks up and edits the document again.
            c->taIntDokl->Cancel();
        } else {
            c->taIntDokl->Post();
            EXPECT_EQ(Doklad("9", "Castka").toDouble(), 450);
            EXPECT_EQ(Doklad("9", "Uctovano").toString(), QStringLiteral("A")) << "the mark stays as it was";
        }
        ASSERT_GT(int(m_boxes.shown().size()), pred);
        const QString otazka = m_boxes.shown()[pred].text;
        const QString duvod = k.zamek ? QStringLiteral("Záznam uzamčen uživatelem petr.")
                                      : QStringLiteral("Neexistuje nadřízený záznam");
        EXPECT_TRUE(otazka.contains(duvod)) << otazka.toStdString();
        EXPECT_TRUE(otazka.contains(QStringLiteral("Chcete přesto uložit záznam?"))) << otazka.toStdString();
        EXPECT_EQ(Radky(), radkyPred);
        // The payable shows 200 even where the document now says 450, the mismatch that the
        // warning after Yes is about.
        EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 200);
        EXPECT_FALSE(c->dbS->InTransaction());
        EXPECT_FALSE(l->dbS->InTransaction());
        if (holder) {
            EXPECT_EQ(holder->Release(), 0);
        }
        // Back to the stored state of the first save for the next case.
        if (k.answer == IDYES) {
            // After Yes the document no longer agrees with its payable and journal. It is put back
            // directly through a second table, because a save under the rules would settle and
            // post again. Without this the final check would fail on 450 against 200.
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
            t.SetTableName(QStringLiteral("CINTDOKL.DB"));
            t.Open();
            ASSERT_TRUE(t.Locate(QStringLiteral("DoklCislo"), QStringLiteral("9")));
            t.Edit();
            for (const char *name : {"DatumDPH", "TypDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
                t.FieldByName(QLatin1String(name))->Clear();
            t.FieldByName(QStringLiteral("ZpracovatDPH"))->SetAsBoolean(false);
            t.FieldByName(QStringLiteral("Castka"))->SetAsFloat(200);
            t.Post();
        }
    }
    OverVse();
}

// The payment cannot be taken off a held payable, so after Yes it still shows 200 although the
// document paying it is gone. The totals are therefore not recomputed at the end, as they would
// not match.
TEST_F(IntDoklTest, ADeleteWhosePaidDocumentIsHeldAsksOnceAndYesDeletesTheDocumentWithItsRows) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Zavazek("1", "500");
    Novy("ID9", 200, "ZAP", "FV1");
    c->taIntDokl->Post();
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPZ.DB"),
                            QStringLiteral("DoklSCislo"), QStringLiteral("1"));
    ASSERT_TRUE(holder.Held());
    // No goes first, since it must leave the document in place for the Yes that deletes it.
    for (const int odpoved : {IDNO, IDYES}) {
        SCOPED_TRACE(odpoved == IDYES ? "Yes" : "No");
        Najdi("9");
        const int pred = int(m_boxes.shown().size());
        m_boxes.push(odpoved);
        if (odpoved == IDYES)
            m_boxes.push(IDOK);
        if (odpoved == IDNO) {
            EXPECT_THROW(c->taIntDokl->Delete(), EAbort);
            EXPECT_EQ(Doklad("9", "Castka").toDouble(), 200);
            EXPECT_EQ(Radky(QStringLiteral("9")).size(), 1u);
        } else {
            c->taIntDokl->Delete();
            EXPECT_EQ(Doklad("9", "Castka").toString(), QStringLiteral("<none>"));
            // The lock is on the payable alone, so the journal rows can go together with the
            // document.
            EXPECT_TRUE(Radky(QStringLiteral("9")).empty());
        }
        ASSERT_GT(int(m_boxes.shown().size()), pred);
        EXPECT_TRUE(m_boxes.shown()[pred].text.contains(QStringLiteral("Záznam uzamčen uživatelem petr.")));
        EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 200) << "the held payable is not written";
        // Both ways out must close the transaction, or the next pass would start inside it.
        EXPECT_FALSE(c->dbS->InTransaction());
    }
    EXPECT_EQ(holder.Release(), 0);
}

// Another station writing the document's journal row, or an account its row changes: the
// question names the holder; No keeps the document and its row, Yes deletes the document alone.
TEST_F(IntDoklTest, ADeleteWhoseJournalOrChartIsHeldNamesTheHolder) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    const struct {
        const char *what, *cislo, *folder, *table, *field, *value;
    } cases[] = {
        {"journal row", "8", "/CDATA/S", "CDENIK.DB", "DoklCislo", "8"},
        {"account", "9", "/LDATA/S", "LROZVRH.DB", "Ucet", "321100"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // Each case needs a document of its own, because its Yes deletes the document and leaves
        // the row behind under that number.
        Novy((QByteArray("ID") + k.cislo).constData(), 200);
        c->taIntDokl->Post();
        ASSERT_EQ(Radky(QString::fromLatin1(k.cislo)).size(), 1u);
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                                unit + QString::fromLatin1(k.folder), QString::fromLatin1(k.table),
                                QString::fromLatin1(k.field), QString::fromLatin1(k.value));
        ASSERT_TRUE(holder.Held());
        for (const int odpoved : {IDNO, IDYES}) {
            SCOPED_TRACE(odpoved == IDYES ? "Yes" : "No");
            Najdi(k.cislo);
            const int pred = int(m_boxes.shown().size());
            m_boxes.push(odpoved);
            if (odpoved == IDYES)
                m_boxes.push(IDOK); // the warning that the maintenance must repair the rest
            if (odpoved == IDNO) {
                EXPECT_THROW(c->taIntDokl->Delete(), EAbort);
                EXPECT_EQ(Doklad(k.cislo, "Castka").toDouble(), 200);
            } else {
                c->taIntDokl->Delete();
                EXPECT_EQ(Doklad(k.cislo, "Castka").toString(), QStringLiteral("<none>"));
            }
            // Checked after both answers. In the account case the row is not held itself, yet it
            // stays, because taking it out would have to change the held account.
            EXPECT_EQ(Radky(QString::fromLatin1(k.cislo)).size(), 1u) << "the held rows stay";
            ASSERT_GT(int(m_boxes.shown().size()), pred);
            EXPECT_TRUE(
                m_boxes.shown()[pred].text.contains(QStringLiteral("Záznam uzamčen uživatelem petr.")))
                << m_boxes.shown()[pred].text.toStdString();
            EXPECT_FALSE(c->dbS->InTransaction());
            // The account lies in the second database, so that one must be out of its transaction
            // as well.
            EXPECT_FALSE(l->dbS->InTransaction());
        }
        EXPECT_EQ(holder.Release(), 0);
    }
}

TEST_F(IntDoklTest, RightsOnInternalDocumentsGuardInsertEditAndDelete) {
    // Saved while the rights are still granted, to give the edit and the delete a document to try.
    Novy("ID9", 100);
    c->taIntDokl->Post();
    Prava(false);
    const struct PravoCase {
        const char *what;
        // The table is passed in, so the three actions share one loop and one set of checks.
        std::function<void(TFTable *)> akce;
    } cases[] = {
        {"insert", [](TFTable *t) { t->Append(); }},
        {"edit", [](TFTable *t) { t->Edit(); }},
        {"delete", [](TFTable *t) { t->Delete(); }},
    };
    for (const PravoCase &k : cases) {
        SCOPED_TRACE(k.what);
        Najdi("9");
        m_boxes.push(IDOK);
        // The refusal comes from the action itself and not from a later save. The table stays in
        // browse, so nothing needs cancelling between the cases.
        EXPECT_THROW(k.akce(c->taIntDokl), EAbort);
        EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nemáte přístupové oprávnění")))
            << m_boxes.texts().last().toStdString();
        EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Interní doklady")));
        EXPECT_EQ(c->taIntDokl->State(), dsBrowse);
    }
    // A full save after the rights return shows that the refusals left the table usable.
    Prava(true);
    Novy("ID10", 100);
    c->taIntDokl->Post();
    EXPECT_EQ(Radky(QStringLiteral("10")).size(), 1u);
}

// The series is demanded while the documents window is open, which the rules find by its class
// name. The other tests open no window, so they can append without a series.
TEST_F(IntDoklTest, TheWindowGivesTheSeriesAndAJournalRowInEditRefusesChanges) {
    TfmCIntDokl *okno = nullptr;
    ASSERT_NO_THROW(okno = CreateForm<TfmCIntDokl>());
    ASSERT_TRUE(FormsHost().FindAgendaForm(QStringLiteral("TfmCIntDokl"), false));
    // Without a series chosen no document is made.
    m_boxes.push(IDOK);
    // The window is open but the table has no master yet, so the new record has nothing to take
    // its series from.
    EXPECT_THROW(c->taIntDokl->Append(), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nový záznam nelze pořídit bez výběru")))
        << m_boxes.texts().join(u'|').toStdString();
    // With the series navigator the new document takes the series' next designation.
    TTable rady;
    rady.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
    rady.SetTableName(QStringLiteral("LDOKLADY.DB"));
    rady.Open();
    ASSERT_TRUE(rady.Locate(QStringLiteral("Rada"), QStringLiteral("ID")));
    // A second table standing on the row of series ID, behind a data source, plays the navigator.
    TDataSource zdroj;
    zdroj.SetDataSet(&rady);
    c->taIntDokl->SetIndexFieldNames(QStringLiteral("DoklRada;DoklCislo"));
    // The single master field pairs with the first index field, so DoklRada follows the
    // navigator's Rada.
    c->taIntDokl->SetMasterFields(QStringLiteral("Rada"));
    c->taIntDokl->SetMasterSource(&zdroj);
    ASSERT_NO_THROW(c->taIntDokl->Append()) << m_boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(I("Doklad")->AsString(), QStringLiteral("ID9"));
    EXPECT_EQ(I("Uctovano")->AsString(), QStringLiteral("N"));
    c->taIntDokl->Cancel();
    // The link is removed before the local data source and table are destroyed at the end of the
    // test, since the documents table outlives them.
    c->taIntDokl->SetMasterSource(nullptr);
    c->taIntDokl->SetMasterFields(QString());
    okno->CloseForm();
    // Closing puts off the deletion. Delivering it now removes the window, so the next append
    // cannot be refused for want of a series instead of the journal row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A journal row left unsaved blocks every change of a document.
    c->PravidlaDenikuZapnuta = false; // past the journal's own refusal of new rows
    c->taDenik->Append();
    // The rules are back on before the document is tried, so the refusal is met under normal
    // conditions.
    c->PravidlaDenikuZapnuta = true;
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taIntDokl->Append(), EAbort);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Není povoleno provádět změny")));
    // The unsaved row is dropped so that it does not stay behind in the shared journal table.
    c->taDenik->Cancel();
}

// The steps build on one another, so their order matters: ID9 becomes ID30 in the fourth and is
// deleted under that number. The home-currency payment of FV1 runs 350.55, 350.54, 99.99 and
// finally 0.
TEST_F(IntDoklTest, PaidAmountsAndJournalTotalsStayExactThroughAnySequence) {
    Zavazek("1", "1000");
    Zavazek("2", "1000");
    Zavazek("3", "1000", "EUR");
    Novy("ID9", 100, "ZAP", "FV1");
    c->taIntDokl->Post();
    Novy("ID10", 250.55, "ZAP", "FV1");
    c->taIntDokl->Post();
    // TRZ has direction P against a payable of V, so this counts as -40 in own currency and 0 in
    // home currency. The later change to ZAP turns it to 40.
    Novy("ID11", 40, "TRZ", "FV3");
    c->taIntDokl->Post();
    OverVse();
    struct KrokCase {
        const char *what, *cislo;
        std::function<void()> zmena;
    } kroky[] = {
        {"amount", "9", [this] { I("Castka")->SetAsFloat(99.99); }},
        {"moved", "10", [this] { I("DokladS")->SetAsString(QStringLiteral("FV2")); }},
        {"direction", "11", [this] { I("Druh")->SetAsString(QStringLiteral("ZAP")); }},
        {"renamed", "9",
         [this] {
             m_boxes.push(IDYES);
             I("Doklad")->SetAsString(QStringLiteral("ID30"));
         }},
        {"paid nothing", "10", [this] { I("DokladS")->Clear(); }},
    };
    for (const KrokCase &k : kroky) {
        SCOPED_TRACE(k.what);
        Najdi(k.cislo);
        c->taIntDokl->Edit();
        k.zmena();
        c->taIntDokl->Post();
        // Checked after each step, so that a failure carries the name of the step that caused it.
        OverVse();
    }
    // ID10 is left out: it stays stored but has paid nothing since the last step, so both payables
    // checked below must come to zero without it.
    for (const char *cislo : {"30", "11"}) {
        Najdi(cislo);
        c->taIntDokl->Delete();
        OverVse();
    }
    // Amounts such as 99.99 have no exact binary form, so adding and subtracting them could leave
    // a tiny remainder, which this comparison with 0 would catch.
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
    // The own-currency amount is read here because the home-currency one is 0 for a payable in EUR
    // in any case and would prove nothing.
    EXPECT_DOUBLE_EQ(PZ("3", "UhrazVlastni").toDouble(), 0);
}
