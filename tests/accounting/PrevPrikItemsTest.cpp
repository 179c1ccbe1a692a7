// The items of a payment order: the header's totals from them, the header's lock while one is
// changed, the payee's account and the paid receivable or payable taken over.

#include "PrevPrikFixture.h"

#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/OtherStationWrite.h"

// Changes payment-order items through the module's linked tables and compares the result with what
// was stored, not only with what the tables show. An item's Append, Edit or Delete first locks the
// header; the item's save or delete then recounts the header, saves it and so ends the lock. If
// one of these writes fails, neither may remain, and typed input has to survive for another try.
// Each test creates the order with Prikaz before its items. UpozorneniUhrad is a switch on the
// module that outlives a cancelled item, so the tests that turn it off set it back.
TEST_F(PrevPrikTest, TheHeaderCountsItsItemsTotalAndCommonConstantSymbol) {
    Prikaz("PP0001");
    Polozka(100);
    Polozka(250.50);
    EXPECT_DOUBLE_EQ(Ulozeny("PP0001", "Celkem").toDouble(), 350.50);
    EXPECT_EQ(Ulozeny("PP0001", "PocetPolozek").toInt(), 2);
    EXPECT_EQ(Ulozeny("PP0001", "KonSym").toString(), QStringLiteral("0308"));
    EXPECT_EQ(c->taPrevPrik->State(), dsBrowse) << "the header's lock ends with the item's save";
    // The third item has 0558 beside two with 0308, so no common symbol is left and the header's
    // field is emptied instead of keeping one of them. The total becomes 350.50 + 0.1 = 350.60.
    Polozka(0.1, "0558");
    EXPECT_EQ(Ulozeny("PP0001", "KonSym").toString(), QString());
    EXPECT_DOUBLE_EQ(Ulozeny("PP0001", "Celkem").toDouble(), 350.60);
    // The item in the middle stays current after the recount.
    c->taPrevPrikP->First();
    // Of three rows the middle one is edited, because a recount that ended on the first or the
    // last row would otherwise go unnoticed.
    c->taPrevPrikP->Next();
    const int klic = P("Klic")->AsInteger();
    c->taPrevPrikP->Edit();
    P("Castka")->SetAsFloat(250.25);
    c->taPrevPrikP->Post();
    EXPECT_EQ(P("Klic")->AsInteger(), klic);
    EXPECT_DOUBLE_EQ(Ulozeny("PP0001", "Celkem").toDouble(), 350.35);
    c->taPrevPrikP->Last();
    // A delete recounts too. With the 0558 item gone the two left agree on 0308 again, so the
    // header gets the symbol back, and the total is 100 + 250.25.
    c->taPrevPrikP->Delete();
    EXPECT_EQ(Ulozeny("PP0001", "PocetPolozek").toInt(), 2);
    EXPECT_DOUBLE_EQ(Ulozeny("PP0001", "Celkem").toDouble(), 350.25);
    EXPECT_EQ(Ulozeny("PP0001", "KonSym").toString(), QStringLiteral("0308"));
    EXPECT_EQ(c->taPrevPrik->State(), dsBrowse);
}

TEST_F(PrevPrikTest, TheSixteenthItemWarnsAndIsAdded) {
    Prikaz("PP0001");
    for (int i = 0; i < 15; ++i)
        Polozka(10);
    // Fifteen items are still within the limit, so no box may have come up yet. The next one
    // passes it, and the warning does not stop its save: 16 items of 10 make 160.
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    m_boxes.push(IDOK);
    Polozka(10);
    EXPECT_EQ(
        m_boxes.texts().back(),
        QStringLiteral("Překročen obvyklý počet položek 15. Pokud je u vašeho peněžního ústavu omezen počet "
                       "položek na převodním příkaze, zadejte další položky na nový doklad."));
    EXPECT_EQ(Ulozeny("PP0001", "PocetPolozek").toInt(), 16);
    EXPECT_DOUBLE_EQ(Ulozeny("PP0001", "Celkem").toDouble(), 160);
}

TEST_F(PrevPrikTest, AnItemIsRefusedWhileAnotherStationHoldsItsHeader) {
    Prikaz("PP0001");
    Polozka(100);
    OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                          unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPREPR.DB"),
                          QStringLiteral("Doklad"), QStringLiteral("PP0001"));
    ASSERT_TRUE(jiny.Held());
    const QString zprava =
        QStringLiteral("Nelze uzamknout hlavičku dokladu. Záznam je blokován uživatelem Karel. "
                       "Položky můžete editovat až bude doklad uvolněn.");
    // Step 0 appends, 1 edits and 2 deletes. Each has to get the header's lock before it touches
    // the item, so a refusal aborts with the item table still in browse and nothing to cancel.
    for (int krok = 0; krok < 3; ++krok) {
        SCOPED_TRACE(krok);
        m_boxes.push(IDOK);
        EXPECT_THROW(krok == 0   ? c->taPrevPrikP->Append()
                     : krok == 1 ? c->taPrevPrikP->Edit()
                                 : c->taPrevPrikP->Delete(),
                     EAbort);
        EXPECT_EQ(m_boxes.texts().back(), zprava);
        EXPECT_EQ(c->taPrevPrikP->State(), dsBrowse);
    }
    EXPECT_EQ(Polozky().size(), 1);
    EXPECT_DOUBLE_EQ(Ulozeny("PP0001", "Celkem").toDouble(), 100);
}

TEST_F(PrevPrikTest, ThePayeeGivesItsAccount) {
    Prikaz("PP0001");
    c->taPrevPrikP->Append();
    P("Firma")->SetAsString(QStringLiteral("DOD"));
    EXPECT_EQ(P("BaUcet")->AsString(), QStringLiteral("35-1234567"));
    EXPECT_EQ(P("KodBanky")->AsString(), QStringLiteral("0100"));
    EXPECT_EQ(P("SpecSym")->AsString(), QStringLiteral("11"));
    EXPECT_EQ(P("CaFirmaNazev")->AsString(), QStringLiteral("Dodavatel s.r.o./ Brno"));
    // The unit's ImplKonSym, set to 0308 in the fixture, is what is offered here; the address row
    // gives no constant symbol.
    EXPECT_EQ(c->PrevPrikFieldDefault(P("KonSym")).toString(), QStringLiteral("0308"));
    // XXX is not among the fixture's addresses. The account must be cleared then, or DOD's number
    // would stay on an item made out to someone else.
    P("Firma")->SetAsString(QStringLiteral("XXX"));
    EXPECT_TRUE(P("BaUcet")->AsString().isEmpty());
    c->taPrevPrikP->Cancel();
}

// The amount is the total less what is paid, 1200 - 200 = 1000 for FP1. For type D the sign is
// turned, so -500 becomes 500 to pay and 500 becomes -500. A document in EUR on a CZK order gives
// 0 and a box asking for the amount by hand.
TEST_F(PrevPrikTest, APaidDocumentGivesPayeeSymbolsAndTheAmountLeftToPay) {
    Zavazek("1", "1200", "200");
    Zavazek("2", "-500", "0", "D");
    Zavazek("3", "500", "0", "D");
    Zavazek("4", "100", "0", "F", "EUR");
    // The number begins with an apostrophe, which would break a lookup that put the designation
    // between quotes without escaping it.
    Zavazek("'1", "300", "0", "F", "CZK", "False", "F");
    const struct {
        const char *dokladS;
        double castka;
        const char *varovani; // a box shown while taking it over
    } pripady[] = {
        {"FP1", 1000, ""},
        {"FP2", 500, ""},
        {"FP3", -500, ""},
        {"FP4", 0, "Měna závazku je jiná než je měna v dokladu úhrady, doplňte uhrazovanou částku ručně."},
        {"F'1", 300, ""},
    };
    Prikaz("PP0001");
    // With the switch off the document's data are taken without asking the scripted choice. The
    // currency box does not depend on the switch and still comes for FP4.
    c->UpozorneniUhrad = false;
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.dokladS);
        c->taPrevPrikP->Append();
        if (*p.varovani)
            m_boxes.push(IDOK);
        P("DokladS")->SetAsString(QString::fromUtf8(p.dokladS));
        if (*p.varovani) {
            EXPECT_EQ(m_boxes.texts().back(), QString::fromUtf8(p.varovani));
        }
        EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), p.castka);
        EXPECT_EQ(P("Firma")->AsString(), QStringLiteral("DOD"));
        EXPECT_EQ(P("BaUcet")->AsString(), QStringLiteral("35-1234567"));
        EXPECT_EQ(P("KodBanky")->AsString(), QStringLiteral("0100"));
        EXPECT_EQ(P("SpecSym")->AsString(), QStringLiteral("11"));
        EXPECT_EQ(P("VarSym")->AsString(), QStringLiteral("20240042"));
        // The stored document has an empty KonSym, so 0308 comes from the unit's default and not
        // from the document.
        EXPECT_EQ(P("KonSym")->AsString(), QStringLiteral("0308"));
        EXPECT_EQ(P("Poznamka")->AsString(), QStringLiteral("Faktura za materiál"));
        TCheckList varovani;
        c->CheckPrevPrikItemWarnings(varovani, nullptr);
        EXPECT_EQ(!varovani.empty() &&
                      varovani.back().Text.endsWith(QStringLiteral("Nulová nebo záporná častka.")),
                  p.castka <= 0);
        c->taPrevPrikP->Cancel();
    }
    EXPECT_TRUE(m_vyber->asked.isEmpty()) << "nothing is asked while the switch is off";
    c->UpozorneniUhrad = true;
}

TEST_F(PrevPrikTest, ThePaidDocumentsWarningsAndTheChoiceComeWithTheInteractiveSwitch) {
    Zavazek("1", "1200", "200");
    Zavazek("5", "400", "400", "F", "CZK", "True");
    Prikaz("PP0001");
    // Off while the first order is prepared, so that FP1 gets onto PP0001 without a box or a
    // question; 150 then replaces the 1000 taken over.
    c->UpozorneniUhrad = false;
    c->taPrevPrikP->Append();
    P("DokladS")->SetAsString(QStringLiteral("FP1"));
    P("Castka")->SetAsFloat(150);
    c->taPrevPrikP->Post();

    // The same document on another order: the warning naming the first one.
    Prikaz("PP0002");
    c->UpozorneniUhrad = true;
    m_vyber->takeOver = false;
    c->taPrevPrikP->Append();
    m_boxes.push(IDOK);
    P("DokladS")->SetAsString(QStringLiteral("FP1"));
    EXPECT_EQ(
        m_boxes.texts().back(),
        QStringLiteral("Upozornění: na uhrazovaný doklad FP1 byl již vystaven příkaz k úhradě PP0001."));
    // "Take only the designation": nothing else is taken.
    EXPECT_EQ(m_vyber->asked, QStringList{QStringLiteral("Doklad FP1 1 1")});
    // The choice answered OK, so FP1 is split into series FP and number 1; payee and amount stay
    // as in a new item because prevzitUdaje came back false.
    EXPECT_EQ(P("DoklSRada")->AsString(), QStringLiteral("FP"));
    EXPECT_EQ(P("DoklSCislo")->AsString(), QStringLiteral("1"));
    EXPECT_TRUE(P("Firma")->AsString().isEmpty());
    EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), 0);

    // A cancelled and settled one warns twice; taking all fills the item.
    m_vyber->takeOver = true;
    // Two answers for two boxes, which come in a fixed order: cancelled first, then settled. FP5
    // is on no other order, so the warning about an existing order does not join them.
    m_boxes.push(IDOK);
    m_boxes.push(IDOK);
    P("DokladS")->SetAsString(QStringLiteral("FP5"));
    const QStringList texty = m_boxes.texts();
    EXPECT_EQ(texty.mid(texty.size() - 2),
              (QStringList{QStringLiteral("Upozornění: uhrazovaný doklad FP5 je stornován."),
                           QStringLiteral("Upozornění: uhrazovaný doklad FP5 je již uhrazen.")}));
    EXPECT_EQ(P("Firma")->AsString(), QStringLiteral("DOD"));
    // 400 - 400 leaves 0 to pay. The payee is filled in, so the zero is a result and not a field
    // left out.
    EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), 0);
    c->taPrevPrikP->Cancel();

    // Without the switch neither warning.
    c->UpozorneniUhrad = false;
    const int pred = m_boxes.texts().size();
    c->taPrevPrikP->Append();
    P("DokladS")->SetAsString(QStringLiteral("FP5"));
    EXPECT_EQ(m_boxes.texts().size(), pred);
    c->taPrevPrikP->Cancel();
    c->UpozorneniUhrad = true;
}

TEST_F(PrevPrikTest, AnItemIsSavedWithItsHeadersRecountOrNotAtAll) {
    Prikaz("PP0001");
    Polozka(100);
    const int klic = P("Klic")->AsInteger();
    Polozka(200);
    // The header renamed: its items move with the recount after the new item's save.
    c->taPrevPrik->Edit();
    m_boxes.push(IDOK);
    H("Doklad")->SetAsString(QStringLiteral("PP0007"));
    {
        // The rename has to rewrite the designation in the order's items. Karel's hold on the
        // first one stops that, and with it the save of the new item that set the recount off.
        OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                              unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPREPRP.DB"),
                              QStringLiteral("Klic"), QString::number(klic));
        ASSERT_TRUE(jiny.Held());
        c->taPrevPrikP->Append();
        P("VarSym")->SetAsString(QStringLiteral("77"));
        P("Castka")->SetAsFloat(50);
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taPrevPrikP->Post(), EAbort);
        EXPECT_TRUE(m_boxes.texts().back().startsWith(
            QStringLiteral("Nelze aktualizovat údaje v tabulce Příkazy k úhradě.")))
            << m_boxes.texts().back().toStdString();
        EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("Karel")));
        // Nothing written; the item is in its edit again as typed, the header in its own.
        EXPECT_EQ(Polozky(), QStringList(2, QStringLiteral("PP0001")));
        EXPECT_EQ(Ulozeny("PP0001", "PocetPolozek").toInt(), 2);
        // The state goes back to dsInsert, not dsBrowse, so the typed values remain and Post can
        // simply be called again.
        EXPECT_EQ(c->taPrevPrikP->State(), dsInsert);
        EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), 50);
        EXPECT_EQ(P("VarSym")->AsString(), QStringLiteral("77"));
        EXPECT_EQ(c->taPrevPrik->State(), dsEdit);
        EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("PP0007"));
        EXPECT_EQ(H("PocetPolozek")->AsInteger(), 2);
    }
    // Karel's hold ended with the block. The same Post, with nothing retyped, now stores the item,
    // the recount and the rename together: 100 + 200 + 50 = 350.
    c->taPrevPrikP->Post();
    EXPECT_EQ(c->taPrevPrik->State(), dsBrowse);
    EXPECT_EQ(Polozky(), QStringList(3, QStringLiteral("PP0007")));
    EXPECT_EQ(Ulozeny("PP0007", "PocetPolozek").toInt(), 3);
    EXPECT_DOUBLE_EQ(Ulozeny("PP0007", "Celkem").toDouble(), 350);
    EXPECT_EQ(Ulozeny("PP0001", "Doklad").toString(), QStringLiteral("<none>"));
}

TEST_F(PrevPrikTest, AnItemWhoseHeaderCannotBeSavedChangesNothingAndGoesThroughOnceItCan) {
    Prikaz("PP0001");
    Polozka(100);
    Polozka(200);
    // The wait for a lock is a setting outside the fixture, so the old value is kept and put back
    // at the end. With 300 ms each blocked save gives up quickly.
    const int cekani = px::lock::waitMilliseconds();
    px::lock::setWaitMilliseconds(300);
    enum class Zmena { Nova, Uprava, Smazani };
    // The cases build on one another. From 100 + 200, the new item of 50 gives 350; the edit turns
    // the 100 into 50 and gives 300; the delete takes one of the 50s and leaves 250.
    const struct {
        Zmena zmena;
        int pocet;     // the items once the change went through
        double celkem; // and their total
    } pripady[] = {{Zmena::Nova, 3, 350}, {Zmena::Uprava, 3, 300}, {Zmena::Smazani, 2, 250}};
    for (const auto &p : pripady) {
        SCOPED_TRACE(int(p.zmena));
        const int pocet = Polozky().size();
        const double celkem = Ulozeny("PP0001", "Celkem").toDouble();
        ASSERT_TRUE(c->taPrevPrikP->Locate(QStringLiteral("Castka"), 100.0) ||
                    c->taPrevPrikP->Locate(QStringLiteral("Castka"), 50.0));
        const int klic = P("Klic")->AsInteger();
        // Append and Edit come before the other station starts to write, because they need the
        // header's lock; only the save is meant to be stopped.
        if (p.zmena == Zmena::Nova)
            c->taPrevPrikP->Append();
        else if (p.zmena == Zmena::Uprava)
            c->taPrevPrikP->Edit();
        {
            // The item's row goes through; the header's save cannot.
            OtherStationWrite stanice(QStringLiteral("Stanice2"),
                                      unit + QStringLiteral("/CDATA/S/CPREPR.DB"));
            ASSERT_TRUE(stanice.Held());
            m_boxes.push(IDOK);
            if (p.zmena == Zmena::Smazani) {
                EXPECT_THROW(c->taPrevPrikP->Delete(), EAbort);
            } else {
                P("VarSym")->SetAsString(QStringLiteral("77"));
                P("Castka")->SetAsFloat(50);
                EXPECT_THROW(c->taPrevPrikP->Post(), EAbort);
            }
            const QString text = m_boxes.texts().back();
            EXPECT_TRUE(
                text.startsWith(QStringLiteral("Nelze aktualizovat údaje v tabulce Příkazy k úhradě.")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Stanice2"))) << text.toStdString();
            // Neither the item nor the header changed.
            EXPECT_EQ(Polozky().size(), pocet);
            EXPECT_EQ(Ulozeny("PP0001", "PocetPolozek").toInt(), pocet);
            EXPECT_DOUBLE_EQ(Ulozeny("PP0001", "Celkem").toDouble(), celkem);
            // The item's row had already been written when the header failed, so the transaction
            // must be rolled back and closed; one left open would still hold that row.
            EXPECT_FALSE(c->dbS->InTransaction());
            EXPECT_EQ(H("PocetPolozek")->AsInteger(), pocet) << "the header shows what is stored";
            // A failed delete has no typed input to keep, so it ends in browse and gives up the
            // header's lock; a failed save stays in its edit and has the header locked.
            if (p.zmena == Zmena::Smazani) {
                EXPECT_EQ(c->taPrevPrikP->State(), dsBrowse);
                EXPECT_EQ(c->taPrevPrikP->RecordCount(), pocet) << "the item is there again";
                EXPECT_EQ(c->taPrevPrik->State(), dsBrowse) << "the header's lock taken for it goes";
            } else {
                // The item in its edit as typed, its header locked for it again.
                EXPECT_EQ(c->taPrevPrikP->State(), p.zmena == Zmena::Nova ? dsInsert : dsEdit);
                EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), 50);
                EXPECT_EQ(P("VarSym")->AsString(), QStringLiteral("77"));
                EXPECT_EQ(c->taPrevPrik->State(), dsEdit);
            }
            EXPECT_EQ(stanice.Release(), 0);
        }
        // Once the other station is done, the same change goes through.
        if (p.zmena == Zmena::Smazani) {
            // Two items have the amount 50 by now, so only the key finds the one meant.
            ASSERT_TRUE(c->taPrevPrikP->Locate(QStringLiteral("Klic"), klic));
            c->taPrevPrikP->Delete();
        } else {
            c->taPrevPrikP->Post();
        }
        EXPECT_EQ(c->taPrevPrikP->State(), dsBrowse);
        EXPECT_EQ(c->taPrevPrik->State(), dsBrowse);
        EXPECT_EQ(Polozky().size(), p.pocet);
        EXPECT_EQ(Ulozeny("PP0001", "PocetPolozek").toInt(), p.pocet);
        EXPECT_DOUBLE_EQ(Ulozeny("PP0001", "Celkem").toDouble(), p.celkem);
    }
    px::lock::setWaitMilliseconds(cekani);
}
