// The payment order's header: due dates, account checks, values offered, the designation's
// change moving the items with the save, and the delete of the order with its items.

#include "PrevPrikFixture.h"

#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "system/DataModules.h"
#include "tests/support/OtherStationEdit.h"

namespace {

// Takes an order's header through entry, rename, save and delete, and checks the rules' message
// lists, the boxes shown and the stored rows. The check methods fill a TCheckList, which the two
// helpers turn into text, so that a test can look for part of a message without relying on its
// position. Some rules act as soon as a field is set, throwing EAbort and putting the old value
// back; others wait for Post, and a refused Post leaves the order in its edit. Answers to boxes
// are queued before the call that opens them.
QStringList TextyPrevPrik(const TCheckList &list) {
    QStringList out;
    for (const TCheckLine &line : list)
        out << line.Text;
    return out;
}

// The newline between messages keeps a searched fragment from matching across the end of one and
// the start of the next.
bool ObsahujePrevPrik(const TCheckList &list, const QString &text) {
    return TextyPrevPrik(list).join(u'\n').contains(text);
}

} // namespace

TEST_F(PrevPrikTest, DueDatesOnFreeDaysInThePastOrBeforeTheOrderWarn) {
    const QString prosle = QStringLiteral("Prošlé datum splatnosti.");
    const QString pred = QStringLiteral("Datum splatnosti je starší než datum (okamžik) vystavení.");
    const QString volny = QStringLiteral("Datum splatnosti připadá na volný den");
    // A working day counted from today, so the last case gives no warning on whatever date the
    // test runs.
    const QDate pristi = DalsiPracovniDen(TDateTime::fromDate(QDate::currentDate().addDays(20))).toDate();
    // 28 October 2024 is a Monday and free only through the holiday table; the 29th, a Tuesday,
    // gives no such warning. The 29th stands there twice: an edited order may keep a due date that
    // has passed, a new one is warned.
    const struct {
        QDate datum, splatnost;
        bool novy, prosle, pred, volny;
    } pripady[] = {
        {{2024, 3, 25}, {2024, 4, 1}, false, false, false, true},   // Easter Monday
        {{2024, 3, 25}, {2024, 3, 30}, false, false, false, true},  // Saturday
        {{2024, 10, 1}, {2024, 10, 28}, false, false, false, true}, // marked in the holidays
        {{2024, 10, 1}, {2024, 10, 29}, false, false, false, false},
        {{2024, 10, 1}, {2024, 10, 29}, true, true, false, false}, // a new order due in the past
        {{2024, 4, 10}, {2024, 4, 9}, false, false, true, false},
        {QDate::currentDate(), pristi, true, false, false, false},
    };
    Prikaz("PP0001");
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.splatnost.toString(Qt::ISODate).toStdString() + (p.novy ? " new" : " edit"));
        if (p.novy)
            c->taPrevPrik->Append();
        else
            c->taPrevPrik->Edit();
        H("Datum")->SetAsDateTime(TDateTime::fromDate(p.datum));
        H("DatumSpl")->SetAsDateTime(TDateTime::fromDate(p.splatnost));
        TCheckList varovani;
        c->CheckPrevPrikWarnings(varovani, H("DatumSpl"));
        EXPECT_EQ(ObsahujePrevPrik(varovani, prosle), p.prosle);
        EXPECT_EQ(ObsahujePrevPrik(varovani, pred), p.pred);
        EXPECT_EQ(ObsahujePrevPrik(varovani, volny), p.volny);
        c->taPrevPrik->Cancel();
    }
    // The due date offered skips the weekend and Easter Monday.
    c->taPrevPrik->Append();
    H("Datum")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 30)));
    // 30 March 2024 is a Saturday, the 31st a Sunday and 1 April Easter Monday, so Tuesday 2 April
    // is the first day that can be offered.
    EXPECT_EQ(c->PrevPrikFieldDefault(H("DatumSpl")).toDate(), QDate(2024, 4, 2));
    EXPECT_EQ(c->PrevPrikFieldDefault(H("Mena")).toString(), QStringLiteral("CZK"));
    c->taPrevPrik->Cancel();
}

TEST_F(PrevPrikTest, AccountsBankCodesAndSymbolsAreChecked) {
    const QString modulo = QStringLiteral("není splněna kontrola na modulo 11");
    const QString lomitko = QStringLiteral("Nepovolený znak (/) v čísle účtu.");
    // From the right the digits are weighted 1, 2, 4, 8, 5, 10, 9, 7, 3, 6. 2000145399 gives 9 +
    // 18 + 12 + 40 + 20 + 10 + 12 = 121 = 11 * 11 and the prefix 19 gives 9 + 2 = 11, so both
    // pass. With 8 as the last digit the sum is 120, which fails. The third entry carries the bank
    // code after a slash and gets both messages.
    const struct {
        const char *ucet;
        bool modulo, lomitko;
    } ucty[] = {
        {"19-2000145399", false, false}, {"19-2000145398", true, false}, {"2000145399/0800", true, true}};
    Prikaz("PP0001");
    // Header and item are put through the same accounts. The order has no items, so the item is a
    // new one each time, and the Cancel at the end keeps the wrong numbers out of the next round.
    for (TDataSet *d : {static_cast<TDataSet *>(c->taPrevPrik), static_cast<TDataSet *>(c->taPrevPrikP)}) {
        const bool hlavicka = d == c->taPrevPrik;
        for (const auto &u : ucty) {
            SCOPED_TRACE(std::string(u.ucet) + (hlavicka ? " header" : " item"));
            if (hlavicka)
                d->Edit();
            else
                d->Append();
            d->FieldByName(QStringLiteral("BaUcet"))->SetAsString(QString::fromUtf8(u.ucet));
            TCheckList varovani;
            if (hlavicka)
                c->CheckPrevPrikWarnings(varovani, nullptr);
            else
                c->CheckPrevPrikItemWarnings(varovani, nullptr);
            EXPECT_EQ(ObsahujePrevPrik(varovani, modulo), u.modulo);
            EXPECT_EQ(ObsahujePrevPrik(varovani, lomitko), u.lomitko);
            d->Cancel();
        }
    }
    EXPECT_EQ(Ulozeny("PP0001", "BaUcet").toString(), QStringLiteral("19-2000145399"));

    // An unknown bank code: an error on an item, a warning on the header.
    const QString neznamy = QStringLiteral("Neznámý kód banky 9999.");
    // The header accepts 9999 as it is set and only warns about it, while the item further down
    // throws at the same value.
    c->taPrevPrik->Edit();
    H("KodBanky")->SetAsString(QStringLiteral("9999"));
    TCheckList chyby, varovani;
    c->CheckPrevPrik(chyby, nullptr);
    c->CheckPrevPrikWarnings(varovani, nullptr);
    EXPECT_FALSE(ObsahujePrevPrik(chyby, neznamy));
    EXPECT_TRUE(ObsahujePrevPrik(varovani, neznamy));
    // A number without its bank code and the reverse.
    H("KodBanky")->SetAsString(QString());
    chyby.clear();
    c->CheckPrevPrik(chyby, nullptr);
    EXPECT_TRUE(ObsahujePrevPrik(chyby, QStringLiteral("chybí kód banky")));
    H("BaUcet")->SetAsString(QString());
    H("KodBanky")->SetAsString(QStringLiteral("0800"));
    chyby.clear();
    c->CheckPrevPrik(chyby, nullptr);
    EXPECT_TRUE(ObsahujePrevPrik(chyby, QStringLiteral("chybí číslo účtu")));
    c->taPrevPrik->Cancel();

    c->taPrevPrikP->Append();
    EXPECT_THROW(P("KodBanky")->SetAsString(QStringLiteral("9999")), EAbort);
    ASSERT_FALSE(m_lists.shown.empty());
    EXPECT_TRUE(m_lists.shown.back().lines.join(u' ').contains(neznamy));
    EXPECT_TRUE(P("KodBanky")->AsString().isEmpty());
    // "12a" as a symbol is refused as it is entered, with the list shown.
    EXPECT_THROW(P("VarSym")->SetAsString(QStringLiteral("12a")), EAbort);
    ASSERT_FALSE(m_lists.shown.empty());
    EXPECT_TRUE(m_lists.shown.back().lines.join(u' ').contains(QStringLiteral("Chybný nenumerický znak.")));
    EXPECT_TRUE(P("VarSym")->AsString().isEmpty());
    c->taPrevPrikP->Cancel();
    c->taPrevPrik->Edit();
    EXPECT_THROW(H("KonSym")->SetAsString(QStringLiteral("12a")), EAbort);
    c->taPrevPrik->Cancel();
}

TEST_F(PrevPrikTest, ANewOrderTakesTheUnitsMainAccountAndASeriesIsRequired) {
    OtevriOkno();
    c->taPrevPrik->Append();
    // The series has 0001 as its next number and the account comes from the row marked Hlavni;
    // Banka is the name that belongs to its bank code 0800.
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("PP0001"));
    EXPECT_EQ(H("NazevUctu")->AsString(), QStringLiteral("HLAV"));
    EXPECT_EQ(H("BaUcet")->AsString(), QStringLiteral("19-2000145399"));
    EXPECT_EQ(H("KodBanky")->AsString(), QStringLiteral("0800"));
    EXPECT_EQ(H("SpecSym")->AsString(), QStringLiteral("77"));
    EXPECT_EQ(H("Banka")->AsString(), QStringLiteral("Spořitelna"));
    EXPECT_EQ(H("KonSym")->AsString(), QStringLiteral("0308"));
    EXPECT_EQ(H("Mena")->AsString(), QStringLiteral("CZK"));
    EXPECT_EQ(H("Datum")->AsDateTime().toDate(), QDate::currentDate());
    H("NazevUctu")->SetAsString(QStringLiteral("VED"));
    EXPECT_EQ(H("BaUcet")->AsString(), QStringLiteral("2000145399"));
    EXPECT_EQ(H("Banka")->AsString(), QStringLiteral("Komerční banka"));
    c->taPrevPrik->Cancel();
    m_okno.Zavri();

    // Without the master source no series is chosen, so the order would have nothing to take its
    // number from. Append has to refuse before the table leaves browse.
    c->taPrevPrik->SetMasterSource(nullptr);
    c->taPrevPrik->SetMasterFields(QString());
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPrevPrik->Append(), EAbort);
    EXPECT_TRUE(m_boxes.texts().back().startsWith(
        QStringLiteral("Nový záznam nelze pořídit bez výběru dokladové řady.")));
    EXPECT_EQ(c->taPrevPrik->State(), dsBrowse);
}

TEST_F(PrevPrikTest, AChangedDesignationMovesTheItemsWithTheSaveAndEscBringsNothingBack) {
    Prikaz("PP0001");
    Polozka(100);
    Polozka(200);
    Polozka(300);
    // An order in another series shows that a rename moves only its own items; the apostrophe
    // would break a lookup that quoted the designation without escaping it.
    Prikaz("A'B", "A");
    Polozka(50);
    const auto pocet = [this](const char *doklad) { return int(Polozky().count(QString::fromUtf8(doklad))); };
    const struct {
        const char *z, *rada, *na;
        bool ulozit;
    } pripady[] = {
        {"PP0001", "PP", "PP0007", false}, {"PP0001", "PP", "PP0007", true}, {"A'B", "A", "A'C", true}};
    for (const auto &p : pripady) {
        SCOPED_TRACE(std::string(p.z) + " -> " + p.na);
        ASSERT_TRUE(NaPrikaz(p.z, p.rada));
        const int kolik = pocet(p.z);
        c->taPrevPrik->Edit();
        m_boxes.push(IDOK);
        H("Doklad")->SetAsString(QString::fromUtf8(p.na));
        EXPECT_TRUE(m_boxes.texts().back().startsWith(QStringLiteral("Změnil(a) jste označení dokladu")));
        // Setting the new designation only brings up the box; the stored items still carry the old
        // one. Cancel therefore has nothing to undo, and Post moves header and items together.
        EXPECT_EQ(pocet(p.z), kolik);
        EXPECT_EQ(pocet(p.na), 0);
        if (p.ulozit)
            c->taPrevPrik->Post();
        else
            c->taPrevPrik->Cancel();
        EXPECT_EQ(pocet(p.ulozit ? p.na : p.z), kolik);
        EXPECT_EQ(pocet(p.ulozit ? p.z : p.na), 0);
        EXPECT_EQ(Ulozeny(p.ulozit ? p.na : p.z, "PocetPolozek").toInt(), kolik);
        EXPECT_EQ(Ulozeny(p.ulozit ? p.z : p.na, "Doklad").toString(), QStringLiteral("<none>"));
    }
    EXPECT_EQ(pocet("A'C"), 1);
    EXPECT_EQ(pocet("PP0007"), 3);
}

TEST_F(PrevPrikTest, AnItemHeldByAnotherStationKeepsTheOrderAndItsItemsWhereTheyWere) {
    Prikaz("PP0001");
    Polozka(100);
    Polozka(200);
    // The key of the second of three items. A change going from item to item would have done the
    // first before it met the lock, so a half-finished move or delete would show in Polozky.
    const int klic = P("Klic")->AsInteger();
    Polozka(300);
    {
        OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                              unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPREPRP.DB"),
                              QStringLiteral("Klic"), QString::number(klic));
        ASSERT_TRUE(jiny.Held());
        // Renumbering: the save fails, nothing moves.
        c->taPrevPrik->Edit();
        m_boxes.push(IDOK);
        H("Doklad")->SetAsString(QStringLiteral("PP0007"));
        EXPECT_ANY_THROW(c->taPrevPrik->Post());
        EXPECT_EQ(c->taPrevPrik->State(), dsEdit);
        EXPECT_EQ(Polozky(), QStringList(3, QStringLiteral("PP0001")));
        EXPECT_EQ(Ulozeny("PP0001", "Doklad").toString(), QStringLiteral("PP0001"));
        EXPECT_EQ(Ulozeny("PP0007", "Doklad").toString(), QStringLiteral("<none>"));
        c->taPrevPrik->Cancel();

        // Delete: the message naming the holder, nothing deleted.
        ASSERT_TRUE(NaPrikaz("PP0001"));
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taPrevPrik->Delete(), EAbort);
        EXPECT_EQ(
            m_boxes.texts().back(),
            QStringLiteral("Chyba při mazání položek (Záznam uzamčen uživatelem Karel.). \rOtevřte záložku "
                           "Položky a zrušte nejprve všechny položky dokladu."));
        EXPECT_EQ(Polozky(), QStringList(3, QStringLiteral("PP0001")));
        EXPECT_EQ(Ulozeny("PP0001", "Doklad").toString(), QStringLiteral("PP0001"));

        // The held item alone cannot go either, and the header's lock taken for it goes.
        ASSERT_TRUE(c->taPrevPrikP->Locate(QStringLiteral("Klic"), klic));
        // Deleting one item locks the header first and only then meets Karel's hold on the item.
        // The header's lock must not outlast the failure, or other stations could not edit the
        // order.
        EXPECT_ANY_THROW(c->taPrevPrikP->Delete());
        EXPECT_EQ(c->taPrevPrik->State(), dsBrowse);
        EXPECT_EQ(Polozky(), QStringList(3, QStringLiteral("PP0001")));
        EXPECT_EQ(Ulozeny("PP0001", "PocetPolozek").toInt(), 3);
    }
    ASSERT_TRUE(NaPrikaz("PP0001"));
    c->taPrevPrik->Delete();
    EXPECT_TRUE(Polozky().isEmpty());
    EXPECT_EQ(Ulozeny("PP0001", "Doklad").toString(), QStringLiteral("<none>"));
}

TEST_F(PrevPrikTest, AUsedDesignationIsOfferedTheNextNumberOrRefusedAtTheSave) {
    Prikaz("PP0001");
    Prikaz("PP0002");
    c->taPrevPrik->Edit();
    // Yes takes the number offered: 0001 and 0002 are used, so the field ends up with PP0003 and
    // not with what was typed.
    m_boxes.push(IDYES);
    H("Doklad")->SetAsString(QStringLiteral("PP0001"));
    EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("je již použité")));
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("PP0003"));
    c->taPrevPrik->Cancel();

    // Another station took the number meanwhile.
    c->taPrevPrik->Append();
    H("Doklad")->SetAsString(QStringLiteral("PP0004"));
    H("DatumSpl")->SetAsDateTime(DalsiPracovniDen(TDateTime::today()));
    // The row is written straight into the table after PP0004 was accepted in the field, so only
    // the check at the save can find the clash.
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CPREPR.DB"), {"DoklRada", "DoklCislo", "Doklad"},
         {{"PP", "0004", "PP0004"}});
    m_boxes.push(IDYES);
    // Even with Yes this Post does not save: it puts PP0005 into the field and aborts, so the new
    // number can be seen before the second Post stores it.
    EXPECT_THROW(c->taPrevPrik->Post(), EAbort);
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("PP0005"));
    c->taPrevPrik->Post();
    EXPECT_EQ(Ulozeny("PP0005", "Doklad").toString(), QStringLiteral("PP0005"));
    // The series goes on from the number that was stored, 0005 + 1, although the number typed was
    // 0004.
    EXPECT_EQ(PristiCislo(QStringLiteral("PP")), QStringLiteral("0006"));
}

TEST_F(PrevPrikTest, WithTheWindowOpenTheDiscrepanciesAreShownAndErrorsRefuseTheSave) {
    OtevriOkno();
    // A designation of another agenda's series is refused as it is entered; a missing due date
    // refuses the save.
    Rada("PP");
    c->taPrevPrik->Append();
    // Series FP belongs to agenda PF while orders use PP. The field goes back to PP0001, the
    // number given at Append.
    EXPECT_THROW(H("Doklad")->SetAsString(QStringLiteral("FP0003")), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 1u);
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("PP0001"));
    EXPECT_THROW(c->taPrevPrik->Post(), EAbort);
    ASSERT_EQ(m_lists.shown.size(), 2u);
    EXPECT_TRUE(m_lists.shown.back().caption.contains(QStringLiteral("Příkazy k úhradě")));
    const QString seznam = m_lists.shown.back().lines.join(u'\n');
    EXPECT_TRUE(seznam.contains(QStringLiteral("DatumSpl"))) << seznam.toStdString();
    EXPECT_EQ(c->taPrevPrik->State(), dsInsert);
    c->taPrevPrik->Cancel();

    Prikaz("PP0001");
    const std::size_t pred = m_lists.shown.size();
    // An item without its symbols is refused; one with them passes.
    c->taPrevPrikP->Append();
    P("Castka")->SetAsFloat(10);
    EXPECT_THROW(c->taPrevPrikP->Post(), EAbort);
    ASSERT_EQ(m_lists.shown.size(), pred + 1);
    EXPECT_TRUE(m_lists.shown.back().lines.join(u'\n').contains(QStringLiteral("VarSym")))
        << m_lists.shown.back().lines.join(u'\n').toStdString();
    P("Firma")->SetAsString(QStringLiteral("DOD"));
    P("VarSym")->SetAsString(QStringLiteral("1"));
    P("KonSym")->SetAsString(QStringLiteral("0308"));
    // Warnings alone (the payee's account) let it pass.
    c->taPrevPrikP->Post();
    // The list comes up but Post goes through. The account 35-1234567 taken from DOD gives 7 + 12
    // + 20 + 32 + 15 + 20 + 9 = 115 by the modulo 11 weights, which is not a multiple of 11.
    EXPECT_EQ(m_lists.shown.size(), pred + 2);
    EXPECT_EQ(Ulozeny("PP0001", "PocetPolozek").toInt(), 1);
}

TEST_F(PrevPrikTest, AnOrderOutsideTheProcessedPeriodKeepsItsItems) {
    Prikaz("PP0001");
    Polozka(100);
    c->taPrevPrik->Edit();
    H("Datum")->SetAsDateTime(TDateTime::fromDate(QDate(2023, 12, 20)));
    // Saved while the period check is still off, so that the order already lies outside 2024 when
    // the rule starts to apply.
    c->taPrevPrik->Post();
    l->SetPeriod(TDateTime::fromDate(QDate(2024, 1, 1)), TDateTime::fromDate(QDate(2024, 12, 31)));
    l->SetPeriodCheck(true);
    const struct {
        int krok;
        const char *zprava;
    } pripady[] = {{0, "Záznam nelze pořídit, protože doklad není ve zpracovávaném období"},
                   {1, "Záznam nelze změnit, protože doklad není ve zpracovávaném období"},
                   {2, "Záznam nelze smazat, protože doklad není ve zpracovávaném období."}};
    // Steps 0, 1 and 2 append, edit and delete an item. The header's date, 20 December 2023,
    // decides for all three, and each has its own message.
    for (const auto &p : pripady) {
        SCOPED_TRACE(p.krok);
        m_boxes.push(IDOK);
        EXPECT_THROW(p.krok == 0   ? c->taPrevPrikP->Append()
                     : p.krok == 1 ? c->taPrevPrikP->Edit()
                                   : c->taPrevPrikP->Delete(),
                     EAbort);
        EXPECT_EQ(m_boxes.texts().back(), QString::fromUtf8(p.zprava));
    }
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taPrevPrik->Delete(), EAbort);
    EXPECT_EQ(Polozky(), QStringList{QStringLiteral("PP0001")});
    EXPECT_EQ(Ulozeny("PP0001", "Doklad").toString(), QStringLiteral("PP0001"));
}
