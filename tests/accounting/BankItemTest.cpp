// Bank statement items: the signed paid amounts, the kind's rules, the checks, the paid
// documents and their amounts, the posting decision, the header's lock and a failed save.

#include "BankFixture.h"
#include "MaintenanceItem.h"
#include "PaymentDatesCheck.h"

#include "platform/paradox/LockFile.h"
#include "platform/ui/MessageService.h"
#include "system/DictionaryRows.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/OtherStationWrite.h"
#include "tests/support/ScopedLockWait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>

#include <functional>

#include <random>

namespace {

// One signed-amount case. Despite its name, rada carries the designation of a statement such as
// BE1, which NaVypis looks up. castka is in the statement's currency, while menaCizi and cizi give
// a third currency and the amount in it. zn and vlastniZn are the signed results expected in the
// paid document's currency and in crowns.
struct BankaZnCase {
    const char *nazev, *rada, *dokladS;
    double castka;
    const char *menaCizi;
    double cizi, zn, vlastniZn;
};

} // namespace

// Checks the two calculated amounts on items that are typed but not saved, so the cases don't
// affect each other. The sign is plus when item and document have the same direction and minus
// otherwise: an income of 100 on the payable FV2 counts as -100 in both amounts.
TEST_F(BankTest, AnItemPaysItsDocumentWithTheSignOfTheDirectionsAndInTheDocumentsCurrency) {
    SetFirma("PouzitCiziMeny", true);
    Pohledavka("1", "1000");
    // The fourth argument gives FV2 the outgoing direction V, against the incoming direction that
    // the kind UHR gives the item. Without it the case with the minus sign would have nothing to
    // reverse.
    Pohledavka("2", "1000", "CZK", "V");
    Pohledavka("3", "1000", "USD");
    Vypis("B1");
    Rada("BE");
    Vypis("BE1");
    const BankaZnCase pripady[] = {
        {"same direction", "B1", "FV1", 100, "", 0, 100, 100},
        {"an income paying a payable", "B1", "FV2", 100, "", 0, -100, -100},
        {"a third currency matching", "BE1", "FV3", 10, "USD", 8, 8, 250},
        {"a third currency not matching", "BE1", "FV3", 10, "GBP", 8, 0, 250},
    };
    for (const BankaZnCase &p : pripady) {
        ASSERT_TRUE(NaVypis(QString::fromUtf8(p.rada)));
        c->taBankaP->Append();
        // With UpozorneniUhrad off the designation is linked without asking the scripted choice,
        // whose empty answer would count as cancelled. It is switched back on right after the one
        // assignment, so the values typed next run under the usual rules.
        c->UpozorneniUhrad = false;
        P("DokladS")->SetAsString(QString::fromUtf8(p.dokladS));
        c->UpozorneniUhrad = true;
        P("Druh")->SetAsString(QStringLiteral("UHR"));
        P("Castka")->SetAsFloat(p.castka);
        // Only the crown statement gets its home amount by hand. On BE1 it is left to the
        // conversion, which is what the last two cases expect: 10 EUR at the fixture's rate of 25
        // gives 250 crowns.
        if (QByteArray(p.rada) == "B1")
            P("CastkaVlastni")->SetAsFloat(p.castka);
        // FV3 is in USD and its statement in EUR, so the item's amount can't be taken over as the
        // paid amount. The third currency decides: 8 USD matches the document and counts as 8,
        // while 8 GBP doesn't match and counts as 0. The crown amount stays 250 either way.
        P("MenaCizi")->SetAsString(QString::fromUtf8(p.menaCizi));
        P("CastkaCizi")->SetAsFloat(p.cizi);
        EXPECT_DOUBLE_EQ(P("CaCastkaZn")->AsFloat(), p.zn) << p.nazev;
        EXPECT_DOUBLE_EQ(P("CaCastkaVlastniZn")->AsFloat(), p.vlastniZn) << p.nazev;
        c->taBankaP->Cancel();
    }
}

// Follows what typing Druh fills in. The kind gives the direction and one account, and the series'
// account 221100 goes to the other side. For a credit note, direction and sides are swapped. The
// question about the VAT type belongs to edited items only.
TEST_F(BankTest, TheKindSetsDirectionAndAccountsReversedForACreditNoteAndAsksAboutVatOnlyOnEdit) {
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "TypDokladu", "SmerPlatby", "Mena"},
          {{"FV", "5", "FV5", "D", "P", "CZK"}});
    // The document was written straight into CPZ, past the rules of the receivables, so its
    // work-list row has to be brought up to date by an explicit call before an item is linked to
    // it.
    ASSERT_TRUE(
        c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("5"), QStringLiteral("CZK"), QStringLiteral("P")));
    Vypis("B1");
    c->taBankaP->Append();
    c->UpozorneniUhrad = false;
    P("DokladS")->SetAsString(QStringLiteral("FV5"));
    c->UpozorneniUhrad = true;
    // The document's type has to be on the item before the kind is typed, because the reversal is
    // decided while Druh is being set. If this fails, the accounts checked below would say nothing
    // about credit notes.
    ASSERT_EQ(P("TypDokladuS")->AsString(), QStringLiteral("D"));
    // UHR is set up as direction P with 311100 on the D side. On a document of type D this turns
    // into direction V with 311100 on the MD side, and the bank account 221100 moves to D.
    P("Druh")->SetAsString(QStringLiteral("UHR"));
    EXPECT_EQ(P("SmerPlatby")->AsString(), QStringLiteral("V"));
    EXPECT_EQ(P("UcetMD")->AsString(), QStringLiteral("311100"));
    EXPECT_EQ(P("UcetD")->AsString(), QStringLiteral("221100"));
    c->taBankaP->Cancel();

    // A new item never asks; an edited one asks and Yes takes the kind's VAT type.
    c->taBankaP->Append();
    P("Druh")->SetAsString(QStringLiteral("PLA"));
    EXPECT_EQ(P("SmerPlatby")->AsString(), QStringLiteral("V"));
    EXPECT_EQ(P("UcetMD")->AsString(), QStringLiteral("321100"));
    EXPECT_EQ(P("UcetD")->AsString(), QStringLiteral("221100"));
    P("CastkaVlastni")->SetAsFloat(10);
    c->taBankaP->Post();
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    // Typing the same kind again still runs the kind's rule, so no second kind is needed to bring
    // up the question. The answer is queued first, as the box opens inside the assignment.
    c->taBankaP->Edit();
    m_boxes.push(IDYES);
    P("Druh")->SetAsString(QStringLiteral("PLA"));
    EXPECT_EQ(P("TypDPH")->AsString(), QStringLiteral("P"));
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Nastavit typ DPH podle druhu účtování?")});
    c->taBankaP->Cancel();
}

// Covers two ways of refusing: a value turned down as it is typed, with EAbort and one list of
// errors, and the errors ChybyBankyP collects for the whole item. The VAT part then shows that the
// stored date decides, not the newly typed one.
TEST_F(BankTest, ItemChecksRefuseBadSymbolsAndDirectionAndGuardTheClosedVatPeriodByTheOldDate) {
    Vypis("B1");
    c->taBankaP->Append();
    struct SymbolCase {
        const char *pole, *hodnota;
        bool odmitnuto;
    } pripady[] = {
        {"VarSym", "12a", true}, {"SpecSym", "7x", true}, {"KonSym", "03a", true}, {"VarSym", "", false}};
    // A refused symbol has to bring exactly one new list, so the count is taken before each
    // assignment. An empty symbol is valid and must pass without an exception or a list.
    for (const auto &p : pripady) {
        const std::size_t pred = m_lists.shown.size();
        if (p.odmitnuto) {
            EXPECT_THROW(P(p.pole)->SetAsString(QString::fromUtf8(p.hodnota)), EAbort) << p.pole;
            ASSERT_EQ(m_lists.shown.size(), pred + 1);
            EXPECT_TRUE(
                m_lists.shown.back().lines.join(u' ').contains(QStringLiteral("Chybný nenumerický znak")));
        } else {
            P(p.pole)->SetAsString(QString::fromUtf8(p.hodnota));
            EXPECT_EQ(m_lists.shown.size(), pred);
        }
    }
    // No kind has been typed yet, so the item has no direction, and the full check has to report
    // that together with the values it would accept.
    TCheckList chyby;
    EXPECT_TRUE(c->ChybyBankyP(chyby, nullptr, true));
    EXPECT_TRUE(Texts(chyby).join(u'|').contains(QStringLiteral("Chybný směr platby  (seznam")))
        << Texts(chyby).join(u'|').toStdString();
    // The item is just as incomplete as a moment ago, yet the result is false: the last argument
    // tells whether the checks run at all. The list still holds the errors of the previous call,
    // so only the return value counts here.
    EXPECT_FALSE(c->ChybyBankyP(chyby, nullptr, false)) << "no check asked";

    // An item dated in a VAT period that is then closed cannot be moved into the open one.
    P("Druh")->SetAsString(QStringLiteral("UHR"));
    // The VAT date has to be stored while the period still admits it. The period is moved to March
    // only after the save, which leaves 10 February outside it and makes the stored item the
    // protected one.
    P("DatumDPH")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 2, 10)));
    ASSERT_TRUE(P("ZpracovatDPH")->AsBoolean());
    P("CastkaVlastni")->SetAsFloat(100);
    c->taBankaP->Post();
    SetFirma("ObdobiDPHOd", QDate(2024, 3, 1));
    SetFirma("ObdobiDPHDo", QDate(2024, 3, 31));
    c->taBankaP->Edit();
    const std::size_t pred = m_lists.shown.size();
    // 15 March lies inside the open period, so a check of the new value alone would let it
    // through. The refusal comes from the old date, 10 February; otherwise a VAT item could be
    // carried out of a closed period by an edit.
    EXPECT_THROW(P("DatumDPH")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 15))), EAbort);
    ASSERT_EQ(m_lists.shown.size(), pred + 1);
    EXPECT_TRUE(m_lists.shown.back().lines.join(u' ').contains(QStringLiteral("uzavřeném období DPH")));
    c->taBankaP->Cancel();
    // Nor deleted.
    m_boxes.push(IDOK);
    // The delete is stopped by the same stored date, but is announced by a message box instead of
    // a list, hence the queued IDOK.
    EXPECT_THROW(c->taBankaP->Delete(), EAbort);
    EXPECT_TRUE(m_boxes.texts().back().startsWith(QStringLiteral("Záznam nelze smazat, datum DPH je mimo")));
}

// Takes one item through its whole life: saved on FV1, changed, moved to FV2 and deleted. After
// each save the old effect has to be taken back and the new one added, so FV1 goes 400, 600, 0 and
// FV2 goes 600, 0.
TEST_F(BankTest, PaidAmountsFollowTheItemThroughChangeMoveAndDelete) {
    Pohledavka("1", "1000");
    Pohledavka("2", "1000");
    Vypis("B1");
    Polozka({"UHR", 400, "FV1", "A"});
    // 400 of 1000 gives the status C, and a document with nothing paid has N. The item has no date
    // of its own, so the last payment date is that of its statement, 1 March.
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 400);
    EXPECT_EQ(PZ("1", "StavUhrad").toString(), QStringLiteral("C"));
    EXPECT_EQ(PZ("1", "DatumPoslUhrady").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(P("Uctovano")->AsString(), QStringLiteral("A"));

    c->taBankaP->Edit();
    // Only the crown amount is typed. On a crown statement the paid amount in the document's
    // currency has to follow it, so Uhrazeno becomes 600 and not 400 + 600.
    P("CastkaVlastni")->SetAsFloat(600);
    c->taBankaP->Post();
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 600);
    OverBanku();

    c->taBankaP->Edit();
    c->UpozorneniUhrad = false;
    P("DokladS")->SetAsString(QStringLiteral("FV2"));
    c->UpozorneniUhrad = true;
    c->taBankaP->Post();
    // Once its only payment has left, FV1 has to look like a document that was never paid: amount
    // zero, status N and an empty date. A date left behind would be the sign of a move that only
    // adjusted the amounts.
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
    EXPECT_EQ(PZ("1", "StavUhrad").toString(), QStringLiteral("N"));
    EXPECT_TRUE(PZ("1", "DatumPoslUhrady").isNull());
    EXPECT_DOUBLE_EQ(PZ("2", "Uhrazeno").toDouble(), 600);

    c->taBankaP->Delete();
    EXPECT_DOUBLE_EQ(PZ("2", "Uhrazeno").toDouble(), 0);
    EXPECT_EQ(PZ("2", "StavUhrad").toString(), QStringLiteral("N"));
    EXPECT_TRUE(PZ("2", "DatumPoslUhrady").isNull());
    EXPECT_TRUE(Polozky("CDENIK.DB").isEmpty());
    EXPECT_EQ(Vypis("B1", "PocetPolozek").toInt(), 0);
    OverBanku();
}

// After every save the first and last payment dates of both receivables are those the payment
// rows give: an item's own date, else its statement's; a new item moves them, a changed or moved
// one has them read again.
TEST_F(BankTest, TheFirstAndLastPaymentDatesAreThoseOfThePaymentsLeft) {
    Pohledavka("1", "1000");
    Pohledavka("2", "1000");
    Vypis("B1", QDate(2024, 3, 10));
    struct Krok {
        const char *nazev;
        bool novy; // a new item, else the item saved last
        const char *dokladS;
        int den; // the item's own day (0: none, the statement's 10th counts)
        // The number of the receivable whose dates the step expects; prvni and posledni are days
        // of March 2024. The step that moves an item away watches the document it left, and the
        // next step watches the one it went to.
        const char *sleduj;
        int prvni, posledni;
    } kroky[] = {
        {"a payment of its own day", true, "FV1", 15, "1", 15, 15},
        {"one of the statement's day", true, "FV1", 0, "1", 10, 15},
        {"a later one", true, "FV1", 20, "1", 10, 20},
        {"the last moved first", false, "FV1", 5, "1", 5, 15},
        {"the last paying the other receivable", false, "FV2", 5, "1", 10, 15},
        {"there", false, "FV2", 5, "2", 5, 5},
        {"one of the statement's day there", true, "FV2", 0, "2", 5, 10},
    };
    for (const Krok &k : kroky) {
        if (k.novy) {
            c->taBankaP->Append();
            P("Druh")->SetAsString(QStringLiteral("UHR"));
            P("Castka")->SetAsFloat(100);
            P("CastkaVlastni")->SetAsFloat(100);
        } else {
            // No search is needed: the item saved by the previous step is still the current one.
            // The order of the steps therefore matters as much as their values.
            c->taBankaP->Edit();
        }
        c->UpozorneniUhrad = false;
        P("DokladS")->SetAsString(QString::fromLatin1(k.dokladS));
        c->UpozorneniUhrad = true;
        // An edited item keeps its earlier day unless it is cleared, so both branches write the
        // field. An empty day makes the statement's 10 March count.
        if (k.den)
            P("KdyUcPripad")->SetAsDateTime(TDateTime::encodeDate(2024, 3, k.den));
        else
            P("KdyUcPripad")->Clear();
        c->taBankaP->Post();
        // Both receivables are checked after every step, not just the watched one, so a date left
        // behind on the document an item has moved away from shows at once. The two expectations
        // after it pin the days themselves.
        OverDatumyUhrad(
            *c, QStringLiteral("FV"), {"1", "2"},
            [this](const char *cislo, const char *pole) { return PZ(cislo, pole); }, k.nazev);
        EXPECT_EQ(DenData(PZ(k.sleduj, "DatumPrvniUhrady")), k.prvni) << k.nazev;
        EXPECT_EQ(DenData(PZ(k.sleduj, "DatumPoslUhrady")), k.posledni) << k.nazev;
    }
    OverBanku();
}

// Another station writing to the journal or to the series holds the table past the engine's lock
// wait: a posted item's delete is refused whole, naming that station's user; the item, its paid
// document, its journal row and the statement stay as they were.
TEST_F(BankTest, ATableAnotherStationWritesRefusesAnItemsDeleteNamingTheHolder) {
    Pohledavka("1", "1000");
    Vypis("B1");
    Polozka({"UHR", 400, "FV1", "A"});
    // The journal is read now, and again only after the other station lets go, because in the
    // first round the journal is the very table being held.
    const QStringList denik = Polozky("CDENIK.DB");
    ASSERT_FALSE(denik.isEmpty());
    const int cekani = px::lock::waitMilliseconds();
    // The shorter wait makes each refused delete end after a fraction of a second. The previous
    // value is put back after the loop, since the wait is a setting shared by whatever runs later
    // in this process.
    px::lock::setWaitMilliseconds(300);
    for (const char *tabulka : {"/CDATA/S/CDENIK.DB", "/LDATA/S/LDOKLADY.DB"}) {
        SCOPED_TRACE(tabulka);
        OtherStationWrite stanice(QStringLiteral("Stanice2"), unit + QLatin1String(tabulka));
        ASSERT_TRUE(stanice.Held());
        // Answers the message that announces the refusal. The delete then ends with EAbort, so the
        // caller learns of it without a second message.
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taBankaP->Delete(), EAbort);
        ASSERT_FALSE(m_boxes.texts().isEmpty());
        EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Stanice2")))
            << m_boxes.texts().last().toStdString();
        EXPECT_EQ(Polozky("CBANKAP.DB"), QStringList{QStringLiteral("B1")});
        EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 400);
        EXPECT_EQ(Vypis("B1", "PocetPolozek").toInt(), 1);
        // The refusal has to close its transaction as well. One left open would take in the next
        // save and keep this station's own locks.
        EXPECT_FALSE(c->dbS->InTransaction());
        EXPECT_EQ(stanice.Release(), 0);
        EXPECT_EQ(Polozky("CDENIK.DB"), denik);
        EXPECT_FALSE(c->taBankaP->IsEmpty());
    }
    px::lock::setWaitMilliseconds(cekani);
    // Once the tables are free the delete goes through whole.
    c->taBankaP->Delete();
    // With both tables free, the same call removes the item, its journal row and its payment
    // together, which shows that the two refusals left nothing behind that blocks a later delete.
    EXPECT_TRUE(Polozky("CBANKAP.DB").isEmpty());
    EXPECT_TRUE(Polozky("CDENIK.DB").isEmpty());
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
    OverBanku();
}

// An item's save writes each receivable it changes once, whether the item is posted in the same
// save or not, also when it moves to another receivable or goes.
TEST_F(BankTest, ASaveWritesEachReceivableItChangesOnceWhetherTheItemIsPostedOrNot) {
    ASSERT_TRUE(c->taPZ->Active());
    Pohledavka("1", "1000");
    Pohledavka("2", "1000");
    struct Pripad {
        const char *nazev;
        std::function<void()> zmena;
        quint64 zapisy; // the receivables the save changes
        double fv1, fv2;
    };
    // Puts a change between Edit and Post of the current item. The cases depend on their order, as
    // each one works on the item the case before it left.
    const auto uprav = [this](const std::function<void()> &jak) {
        c->taBankaP->Edit();
        jak();
        c->taBankaP->Post();
    };
    // The first pass posts the item to the journal, the second does not. The second uses a new
    // statement, while both receivables are back at zero because the last case of each pass
    // deletes the item.
    for (const char *zpusob : {"A", ""}) {
        Vypis(zpusob[0] ? "B1" : "B2");
        const Pripad pripady[] = {
            {"a new item",
             [&] {
                 Polozka({"UHR", 400, "FV1", zpusob});
             },
             1, 400, 0},
            {"its amount changed", [&] { uprav([&] { P("CastkaVlastni")->SetAsFloat(600); }); }, 1, 600, 0},
            {"moved to another receivable",
             [&] {
                 // A move is the one case with two writes: FV1 gives up 600 and FV2 takes it, one
                 // write each. Taking the old amount off and adding the new one must not turn into
                 // two writes of one document.
                 uprav([&] {
                     c->UpozorneniUhrad = false;
                     P("DokladS")->SetAsString(QStringLiteral("FV2"));
                     c->UpozorneniUhrad = true;
                 });
             },
             2, 0, 600},
            {"deleted", [&] { c->taBankaP->Delete(); }, 1, 0, 0},
        };
        for (const Pripad &p : pripady) {
            const std::string pripad = std::string(p.nazev) + (zpusob[0] ? ", posted" : ", not posted");
            const quint64 pred = ZapisyPZ();
            p.zmena();
            EXPECT_EQ(ZapisyPZ() - pred, p.zapisy) << pripad;
            EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), p.fv1) << pripad;
            EXPECT_DOUBLE_EQ(PZ("2", "Uhrazeno").toDouble(), p.fv2) << pripad;
            // The journal is looked at only after the first case. It proves that the two passes
            // really differ, so the equal numbers of writes say something about posting.
            if (&p == &pripady[0]) { // the posted item has its journal rows
                EXPECT_EQ(Polozky("CDENIK.DB").isEmpty(), !zpusob[0]) << pripad;
            }
        }
    }
    OverBanku();
}

// Follows one item through the posting modes. Uctovano holds what has been done (A posted, N not
// posted, R rows changed by hand), while ZpusobUctovani holds what the save is asked to do. Rows
// changed by hand may be replaced only after a question.
TEST_F(BankTest, ThePostingModeDecidesTheJournalRowsAndRowsChangedByHandAreAskedFor) {
    Pohledavka("1", "1000");
    Vypis("B1");
    // Mode P saves the item and its payment but leaves the posting for later, so there is no
    // journal row and Uctovano is N.
    Polozka({"UHR", 100, "FV1", "P"});
    const auto radky = [this] { return Radky(QStringLiteral("1")); };
    EXPECT_TRUE(radky().empty());
    EXPECT_EQ(P("Uctovano")->AsString(), QStringLiteral("N"));

    struct UctovaniCase {
        const char *nazev, *zpusob, *uctovano;
        double castka;
        int odpoved; // the answer to the question about rows changed by hand; 0: none asked
        const char *ulozeno;
        double radek; // the amount of the journal row; 0: none
    } pripady[] = {
        {"later to automatic", "A", nullptr, 100, 0, "A", 100},
        {"automatic to none", "N", nullptr, 100, 0, "N", 0},
        {"automatic again", "A", nullptr, 100, 0, "A", 100},
        {"changed by hand, not posted again", "A", "R", 250, IDNO, "R", 100},
        {"changed by hand, posted again", "A", "R", 250, IDYES, "A", 250},
        {"changed by hand, kept when leaving automatic", "N", "R", 250, IDNO, "R", 250},
    };
    // Each case edits the item the previous one left. With R and the amount changed from 100 to
    // 250, No keeps the row at 100 and the mark R; Yes posts again, giving 250 and A. The last
    // case leaves automatic mode with No, so the row of 250 stays although the mode is now N.
    for (const UctovaniCase &p : pripady) {
        c->taBankaP->Edit();
        // Writing R into the item stands in for a change made in the journal itself. The row keeps
        // its amount, which is how a kept row of 100 can be told from a newly posted one of 250.
        if (p.uctovano)
            P("Uctovano")->SetAsString(QString::fromUtf8(p.uctovano));
        P("ZpusobUctovani")->SetAsString(QString::fromUtf8(p.zpusob));
        P("CastkaVlastni")->SetAsFloat(p.castka);
        if (p.odpoved)
            m_boxes.push(p.odpoved);
        c->taBankaP->Post();
        // An answer still in the queue would mean that the expected question was not asked, even
        // if the stored values happened to agree.
        EXPECT_TRUE(m_boxes.exhausted()) << p.nazev;
        EXPECT_EQ(P("Uctovano")->AsString(), QString::fromUtf8(p.ulozeno)) << p.nazev;
        // A posted receipt is a single row with the bank account 221100 on the MD side and 311100
        // from the kind on the D side. An expected amount of zero stands for no row at all.
        const std::vector<Radek> ocekavane =
            p.radek ? std::vector<Radek>{{0, "221100", "311100", p.radek, ""}} : std::vector<Radek>{};
        EXPECT_EQ(radky(), ocekavane) << p.nazev;
    }
    // An item posted by hand is never deleted; its paid amount stays.
    m_boxes.push(IDOK);
    // The last case left the mark R, which is what blocks the delete here. The refusal covers the
    // payment too: FV1 keeps its 250.
    EXPECT_THROW(c->taBankaP->Delete(), EAbort);
    EXPECT_TRUE(
        m_boxes.texts().back().startsWith(QStringLiteral("Záznam nelze smazat, bylo ručně účtováno.")));
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 250);
    EXPECT_EQ(Polozky("CBANKAP.DB").size(), 1);
}

// Compares four ways to a paid document: found by its symbol with or without its data, linked by
// an import, and typed as a designation. All four fill in the link and the kind; they differ in
// whether the text, firm and amount follow.
TEST_F(BankTest, APaidDocumentFoundByTheSymbolGivesItsDesignationOrItsDataAnImportLinksWithoutAsking) {
    // The kind is not typed in the cases that take a document over, yet UHR is expected in them.
    // It comes from this setting, which gives the kind for documents of type F.
    SetFirma("DruhFAV", QStringLiteral("UHR"));
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "TypDokladu", "SmerPlatby", "Mena", "VarSym", "Text",
           "Firma", "Celkem", "CelkemVlastni"},
          {{"FV", "1", "FV1", "F", "P", "CZK", "2024001", "Faktura 1", "ABC", "1000", "1000"}});
    ASSERT_TRUE(
        c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("1"), QStringLiteral("CZK"), QStringLiteral("P")));
    Vypis("B1");
    // The values a link can bring, in a fixed order, so that a case is compared as a whole and a
    // field filled in by mistake shows as well as one left empty.
    const auto prevzato = [this] {
        return QStringList{P("DokladS")->AsString(),    P("DoklSRada")->AsString(),
                           P("DoklSCislo")->AsString(), P("TypDokladuS")->AsString(),
                           P("Druh")->AsString(),       P("Text")->AsString(),
                           P("Firma")->AsString(),      P("Castka")->AsString()};
    };

    m_vyber->chosen = QStringLiteral("FV1");
    // The user picks the document but declines its data: the designation, series, number, type and
    // kind are set, while text, firm and amount stay empty.
    m_vyber->takeOver = false;
    c->taBankaP->Append();
    P("VarSym")->SetAsString(QStringLiteral("2024001"));
    EXPECT_EQ(m_vyber->asked, QStringList{QStringLiteral("VarSym 2024001")});
    EXPECT_EQ(prevzato(), (QStringList{"FV1", "FV", "1", "F", "UHR", "", "", ""}));
    c->taBankaP->Cancel();

    m_vyber->takeOver = true;
    c->taBankaP->Append();
    P("VarSym")->SetAsString(QStringLiteral("2024001"));
    EXPECT_EQ(prevzato(), (QStringList{"FV1", "FV", "1", "F", "UHR", "Faktura 1", "ABC", "1000"}));
    c->taBankaP->Cancel();

    // An import: the one document of the symbol, its data, no dialog, no box.
    m_vyber->asked.clear();
    c->UpozorneniUhrad = false;
    c->taBankaP->Append();
    P("VarSym")->SetAsString(QStringLiteral("2024001"));
    c->UpozorneniUhrad = true;
    EXPECT_TRUE(m_vyber->asked.isEmpty());
    // The import takes the text and the firm but leaves the amount empty, unlike the choice with
    // take-over, which brings 1000.
    EXPECT_EQ(prevzato(), (QStringList{"FV1", "FV", "1", "F", "UHR", "Faktura 1", "ABC", ""}));
    c->taBankaP->Cancel();

    // A designation typed in: the choice takes over what a cash document takes, no bank details.
    c->taBankaP->Append();
    P("DokladS")->SetAsString(QStringLiteral("FV1"));
    // The entry lacks the BankMode suffix that the scripted choice adds when that flag is passed,
    // so the whole text also checks that a typed designation is looked up without it.
    EXPECT_EQ(m_vyber->asked, QStringList{QStringLiteral("Doklad FV1")});
    EXPECT_EQ(prevzato(), (QStringList{"FV1", "FV", "1", "F", "UHR", "Faktura 1", "ABC", "1000"}));
    c->taBankaP->Cancel();

    // A document of the opposite direction: the warning, nothing taken over.
    c->taBankaP->Append();
    // The kind comes first, because a direction has to be on the item before a document can
    // contradict it: PLA is outgoing, FV1 incoming. After the warning the type and the text stay
    // empty.
    P("Druh")->SetAsString(QStringLiteral("PLA"));
    m_boxes.push(IDOK);
    P("DokladS")->SetAsString(QStringLiteral("FV1"));
    EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("má opačný směr platby")));
    EXPECT_EQ(P("TypDokladuS")->AsString(), QString());
    EXPECT_EQ(P("Text")->AsString(), QString());
    c->taBankaP->Cancel();
}

// An item can't be added without its header, as the save changes the header's totals. The header
// is therefore locked at Append already, and the refusal comes before anything has been typed.
TEST_F(BankTest, ItemsOfAStatementAnotherStationHoldsAreRefusedNamingIt) {
    Vypis("B1");
    OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                          unit + QStringLiteral("/CDATA/S"), QStringLiteral("CBANKA.DB"),
                          QStringLiteral("Doklad"), QStringLiteral("B1"));
    ASSERT_TRUE(jiny.Held());
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taBankaP->Append(), EAbort);
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Nelze uzamknout hlavičku dokladu. Záznam je blokován uživatelem "
                             "Karel. Položky můžete editovat až bude doklad uvolněn."));
    // The refused Append has to leave the items browsing; a half-opened new item would have no
    // locked header behind it.
    EXPECT_EQ(c->taBankaP->State(), dsBrowse);
}

// The same typed item is saved twice while another station holds the receivable it pays. No
// returns to the item with nothing stored; Yes stores the item alone, without its payment and its
// journal row.
TEST_F(BankTest, AFailedSaveRollsBackAndAsksOnceYesSavesTheItemAlone) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Pohledavka("1", "1000");
    Vypis("B1");
    OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                          unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPZ.DB"),
                          QStringLiteral("DoklSCislo"), QStringLiteral("1"));
    ASSERT_TRUE(jiny.Held());
    c->taBankaP->Append();
    c->UpozorneniUhrad = false;
    P("DokladS")->SetAsString(QStringLiteral("FV1"));
    c->UpozorneniUhrad = true;
    P("Druh")->SetAsString(QStringLiteral("UHR"));
    P("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
    P("CastkaVlastni")->SetAsFloat(300);
    m_boxes.push(IDNO);
    EXPECT_THROW(c->taBankaP->Post(), EAbort);
    // The item is still being inserted, with its values, so the second Post below needs no
    // retyping. The empty item and journal tables show that the rows written before the failure
    // were taken back.
    EXPECT_EQ(c->taBankaP->State(), dsInsert);
    EXPECT_EQ(m_boxes.texts().size(), 1);
    EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("Karel")));
    EXPECT_TRUE(Polozky("CBANKAP.DB").isEmpty());
    EXPECT_TRUE(Polozky("CDENIK.DB").isEmpty());

    // Yes accepts saving without the related tables, and the second answer closes the message that
    // follows. The order of the two pushes is the order in which the boxes appear.
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    c->taBankaP->Post();
    EXPECT_EQ(c->taBankaP->State(), dsBrowse);
    EXPECT_EQ(Polozky("CBANKAP.DB"), QStringList{QStringLiteral("B1")});
    EXPECT_TRUE(Polozky("CDENIK.DB").isEmpty());
    // The item asked for automatic posting but has no journal row, so it has to be marked N. A
    // mark of A would claim a posting that does not exist. FV1 likewise shows nothing paid.
    EXPECT_EQ(P("Uctovano")->AsString(), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
}

// Here the failure comes late: the item itself could be written, but the totals of its series
// could not. No must undo the item and the statement's totals and still leave the typed values on
// the screen, for a new item as for an edited one.
TEST_F(BankTest, NoToSavingWithoutTheSeriesTotalsReturnsToTheItemAsTyped) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    Vypis("B1");
    Polozka({"UHR", 100});
    const struct {
        // nova chooses a new item over the first stored one; zrusit ends the case with Cancel
        // instead of a second save.
        const char *what;
        bool nova, zrusit;
    } cases[] = {
        {"a new item", true, false}, {"an edited item", false, false}, {"cancelled then", true, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        // The stored items and the statement's total are remembered before the attempt, because
        // they grow from case to case and the refused save has to leave exactly these.
        const QStringList ulozene = Polozky("CBANKAP.DB");
        const double kredit = Vypis("B1", "CelkemKredit").toDouble();
        {
            // Another station holds the statements' series row: the statement's totals fail.
            OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                                  unit + QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
                                  QStringLiteral("Rada"), QStringLiteral("B"));
            ASSERT_TRUE(jiny.Held());
            if (k.nova) {
                c->taBankaP->Append();
                P("Druh")->SetAsString(QStringLiteral("UHR"));
            } else {
                c->taBankaP->First();
                c->taBankaP->Edit();
            }
            P("Castka")->SetAsFloat(777);
            P("CastkaVlastni")->SetAsFloat(777);
            P("Text")->SetAsString(QStringLiteral("napsáno"));
            m_boxes.push(IDNO);
            EXPECT_THROW(c->taBankaP->Post(), EAbort);
            EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("Karel")))
                << m_boxes.texts().back().toStdString();
            EXPECT_EQ(c->taBankaP->State(), k.nova ? dsInsert : dsEdit);
            // The rollback must not read the stored item back over the typed one. An edited item
            // would otherwise show its old amount again, and the next Post would save that.
            EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), 777);
            EXPECT_EQ(P("Text")->AsString(), QStringLiteral("napsáno"));
            EXPECT_EQ(Polozky("CBANKAP.DB"), ulozene);
            EXPECT_NEAR(Vypis("B1", "CelkemKredit").toDouble(), kredit, 0.001);
            // The row is released before the case goes on, as the second save needs it free and
            // would otherwise fail like the first.
            EXPECT_EQ(jiny.Release(), 0);
        }
        if (k.zrusit) {
            // Cancelled: the header goes back as it was.
            c->taBankaP->Cancel();
            EXPECT_EQ(Polozky("CBANKAP.DB"), ulozene);
        } else {
            // Saved again once the row is free: as typed.
            c->taBankaP->Post();
            EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), 777);
            EXPECT_EQ(P("Text")->AsString(), QStringLiteral("napsáno"));
        }
        EXPECT_EQ(c->taBankaP->State(), dsBrowse);
        // Saving or cancelling an item has to let go of the header too. A header left in edit
        // would keep the statement locked for the other stations.
        EXPECT_EQ(c->taBanka->State(), dsBrowse);
        OverBanku();
    }
    // The first item was 100. The new one adds 777 and the edit turns the 100 into 777, so two
    // items remain; the cancelled third adds nothing.
    EXPECT_NEAR(Vypis("B1", "CelkemKredit").toDouble(), 777 + 777, 0.001);
}

// Builds statements in two currencies with posted, unposted and opening-balance items, puts them
// through a mix of changes and compares every stored sum with its rows only at the end. An error
// in any step would remain in the totals until then.
TEST_F(BankTest, EverySumHoldsAfterItemsStatementsRenamesRatesAndDeletes) {
    SetFirma("PouzitCiziMeny", true);
    Pohledavka("1", "1000");
    Pohledavka("2", "800");
    Pohledavka("3", "500", "EUR");
    Vypis("B1");
    Polozka({"UHR", 400, "FV1", "A"});
    Polozka({"UHR", 300, "FV2", "A"});
    Polozka({"PLA", 120.55, "", "A"});
    Vypis("B2");
    Polozka({"UHR", 200, "FV1", "A"});
    // The kind PS turns the whole of B2 into an opening balance: its 1200 belongs to the PS total
    // of series B and not to its income, the payment of 200 on FV1 included.
    Polozka({"PS", 1000});
    Rada("BE");
    Vypis("BE1");
    Polozka({"UHR", 10, "FV3", "A"});
    Polozka({"UHR", 5.5, "", "A"});

    // Change one item, move one, delete one; rename one statement, convert another at a new rate,
    // delete a third.
    ZmenVypisy(QStringLiteral("B2"));
    // A failed assertion inside ZmenVypisy returns from that helper only, so the test has to stop
    // here itself before comparing half-changed data.
    ASSERT_FALSE(HasFatalFailure());
    OverBanku();
}

// Two payments lead up to the question. 20 is below the VAT of 21 and must stay silent; 20 + 101
// reaches the full 121 and brings the offer, which on Yes marks the payable for VAT with the date
// of the payment.
TEST_F(BankTest, APayablePaidInFullUnderSlovakRulesIsOfferedItsVatAfterTheItemsSave) {
    SetFirma("DPHSlovensko", true);
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "SmerPlatby", "Mena", "DPHz", "Celkem", "CelkemVlastni"},
          {{"FP", "1", "FP1", "V", "CZK", "21", "121", "121"}});
    ASSERT_TRUE(
        c->UpdatePZZ(QStringLiteral("FP"), QStringLiteral("1"), QStringLiteral("CZK"), QStringLiteral("V")));
    Vypis("B1");
    Polozka({"PLA", 20, "FP1"});
    EXPECT_TRUE(m_boxes.texts().isEmpty()) << "short of the VAT: no question";
    // The answer is queued only for the second payment. The first has to pass without a box, which
    // the empty list of texts above confirms.
    m_boxes.push(IDYES);
    Polozka({"PLA", 101, "FP1"});
    EXPECT_TRUE(m_boxes.texts().back().startsWith(QStringLiteral("Úhrada závazku s DPH.")));
    // The payable is looked up again after a refresh, so the VAT mark and date are those stored by
    // the save and not the values taPZ held before.
    c->taPZ->Refresh();
    ASSERT_TRUE(c->taPZ->Locate(QStringLiteral("DokladS"), QStringLiteral("FP1")));
    EXPECT_TRUE(c->taPZ->FieldByName(QStringLiteral("ZpracovatDPH"))->AsBoolean());
    EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("DatumDPH"))->AsVariant().toDate(), QDate(2024, 3, 1));
}

// An item's save writes to the journal, so it can't run while the journal holds a row of its own
// that is not yet saved. Append, Edit and Delete all have to stop at the start.
TEST_F(BankTest, AnUnsavedJournalRowStopsEveryChangeOfItems) {
    Vypis("B1");
    Polozka({"UHR", 100});
    // The journal's rules are switched off just long enough to open a blank row without their
    // checks. Afterwards the row stays unsaved, which is the state the changes of items must
    // notice.
    c->PravidlaDenikuZapnuta = false;
    c->taDenik->Append();
    c->PravidlaDenikuZapnuta = true;
    for (const auto &zmena : std::vector<std::function<void()>>{[this] { c->taBankaP->Append(); },
                                                                [this] { c->taBankaP->Edit(); },
                                                                [this] { c->taBankaP->Delete(); }}) {
        m_boxes.push(IDOK);
        EXPECT_THROW(zmena(), EAbort);
        EXPECT_TRUE(m_boxes.texts().back().startsWith(QStringLiteral("Není povoleno provádět změny")));
    }
    // The journal row is dropped before the stored items are read; the single B1 shows that none
    // of the three refused calls changed anything.
    c->taDenik->Cancel();
    EXPECT_EQ(Polozky("CBANKAP.DB"), QStringList{QStringLiteral("B1")});
}

// The same unknown symbol has three wordings. A unit of type P and one of type H get different
// names for the documents plus advice on opening them; a user kept from the documents gets a short
// text without the advice.
TEST_F(BankTest, ASymbolWithoutADocumentIsReportedByTheRightToTheDocumentsAndTheKindOfUnit) {
    Vypis("B1");
    const struct {
        const char *typ;
        bool bezPristupu;
        QString text;
    } pripady[] = {
        {"P", false,
         QStringLiteral(
             "V pohledávkách a závazcích neexistuje variabilní symbol 77.\r\nPokud chcete pohledávky a "
             "závazky otevřít, použijte Navigátor (F12) z údaje Uhrazovaný doklad.")},
        {"H", false,
         QStringLiteral(
             "V plánovaných příjmech a výdajích neexistuje variabilní symbol 77.\r\nPokud chcete "
             "plánované příjmy a výdaje otevřít, použijte Navigátor (F12) z údaje Uhrazovaný doklad.")},
        {"P", true, QStringLiteral("V seznamu pohledávek a závazků není variabilní symbol 77.")},
    };
    for (const auto &k : pripady) {
        // The unit's type has to change before the texts are loaded, since NactiTextyVarianty
        // picks them by it.
        typ = QString::fromLatin1(k.typ);
        l->NactiTextyVarianty();
        // Right 10 works the other way round from the rights granted in the fixture: setting it to
        // true takes away access to the documents. It is written in each case, so the false ones
        // don't depend on what was set before.
        SystemApp().BoUser().SetRight(firmaId, 1050, k.bezPristupu, 10);
        c->taBankaP->Append();
        const int pred = int(m_boxes.shown().size());
        m_boxes.push(IDOK);
        P("VarSym")->SetAsString(QStringLiteral("77"));
        ASSERT_EQ(int(m_boxes.shown().size()), pred + 1) << k.typ;
        EXPECT_EQ(m_boxes.shown().back().text, k.text);
        EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Položky bankovních výpisů"));
        // With no document of that symbol there is nothing to choose from, so the message takes
        // the place of the choice.
        EXPECT_TRUE(m_vyber->asked.isEmpty());
        EXPECT_EQ(P("VarSym")->AsString(), QStringLiteral("77")) << "the symbol stays to be corrected";
        c->taBankaP->Cancel();
    }
}

// Typing the amount in the series' currency recalculates the crown amount. 300 is typed first so
// that both results can be told apart: 20 EUR at 25 replaces it with 500, while the unknown
// currency XYZ leaves it at 300 and shows a message.
TEST_F(BankTest, AnAmountInTheSeriesCurrencyIsConvertedAndAFailedConversionKeepsTheHomeAmount) {
    SetFirma("PouzitCiziMeny", true);
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
         {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"}, {{"BX", "B", "1", "XYZ", "221100"}});
    // The series list and the window's navigator are two tables over one file. Both have to be
    // read again, or the navigator could not be set to the series just added.
    l->taDoklRady->Refresh();
    m_rady->Refresh();
    const struct {
        const char *rada, *doklad;
        double vlastni;
        const char *zprava;
    } pripady[] = {
        {"BE", "BE1", 500, ""},
        {"BX", "BX1", 300, "Nelze provést přepočet měny XYZ (zadaná měna chybí v seznamu měn"},
    };
    for (const auto &k : pripady) {
        SCOPED_TRACE(k.rada);
        Rada(k.rada);
        Vypis(k.doklad);
        c->taBankaP->Append();
        P("Druh")->SetAsString(QStringLiteral("UHR"));
        P("CastkaVlastni")->SetAsFloat(300);
        const int pred = int(m_boxes.shown().size());
        if (*k.zprava)
            m_boxes.push(IDOK);
        P("Castka")->SetAsFloat(20);
        EXPECT_DOUBLE_EQ(P("CastkaVlastni")->AsFloat(), k.vlastni);
        // The typed amount stays even when the conversion fails, so the user can complete the
        // crown amount by hand.
        EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), 20);
        if (*k.zprava) {
            ASSERT_EQ(int(m_boxes.shown().size()), pred + 1);
            EXPECT_TRUE(m_boxes.shown().back().text.startsWith(QString::fromUtf8(k.zprava)))
                << m_boxes.shown().back().text.toStdString();
            EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Položky bankovních výpisů"));
        } else {
            // The conversion that works must not show anything; the count is compared because
            // boxes of earlier cases stay in the list.
            EXPECT_EQ(int(m_boxes.shown().size()), pred);
        }
        c->taBankaP->Cancel();
    }
}

// Asks VychoziHodnotaBankyP what it would offer for one field at a time. Each case first puts some
// value into the field, so an offer taken from the kind or the document can be told from one that
// only repeats what is there.
TEST_F(BankTest, TheValuesOfferedForAnItemComeFromItsKindItsDocumentAndItsAmounts) {
    SetFirma("UcetZalohyPrijate", QStringLiteral("324100"));
    SetFirma("UcetZalohyPoskytnute", QStringLiteral("314100"));
    Pohledavka("1", "1000");
    Vypis("B1");
    const struct {
        const char *druh;
        bool datumDPH;
        // ucetD replaces the account the kind gave, if filled in. predtim is in the field before
        // the question and nabidka is expected back.
        const char *ucetD, *pole, *predtim, *nabidka;
    } pripady[] = {
        {"UHR", false, "", "Text", "ruční text", "Úhrada odběratele"},
        {"PLA", false, "", "SmerPlatby", "", "V"},
        {"UHR", false, "", "Sloupec", "07", "01"},
        {"PLA", true, "", "TypDPH", "", "P"},
        {"PLA", false, "", "TypDPH", "X", ""},
        {"UHR", false, "", "ParZnak", "X", "FV1"},
        {"UHR", false, "314100", "ParZnak", "X", "X"},
        {"UHR", false, "", "KonSym", "0308", "0308"},
    };
    // Two pairs differ in one input. PLA offers its VAT type P only when the item has a VAT date,
    // else an empty value even over X. The pairing symbol is offered as FV1, but with the advances
    // account 314100 on the D side X stays. For KonSym the offer is the field's own value.
    for (const auto &k : pripady) {
        SCOPED_TRACE(std::string(k.druh) + " " + k.pole);
        c->taBankaP->Append();
        c->UpozorneniUhrad = false;
        P("DokladS")->SetAsString(QStringLiteral("FV1"));
        c->UpozorneniUhrad = true;
        P("Druh")->SetAsString(QString::fromUtf8(k.druh));
        if (k.datumDPH)
            P("DatumDPH")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 1)));
        if (*k.ucetD)
            P("UcetD")->SetAsString(QString::fromUtf8(k.ucetD));
        P(k.pole)->SetAsString(QString::fromUtf8(k.predtim));
        QVariant nabidka;
        // The variant starts out null, so an empty text in the table fits both an offered empty
        // value and no offer at all.
        c->VychoziHodnotaBankyP(P(k.pole), nabidka);
        EXPECT_EQ(nabidka.toString(), QString::fromUtf8(k.nabidka));
        c->taBankaP->Cancel();
    }
    // The home amount offered is the sum of the item's VAT breakdown.
    c->taBankaP->Append();
    P("Druh")->SetAsString(QStringLiteral("UHR"));
    P("CastkaVlastni")->SetAsFloat(250);
    // The breakdown holds 150 while the crown amount says 250, and 150 is offered: the parts win
    // over the typed total.
    P("BezDane")->SetAsFloat(150);
    QVariant nabidka;
    c->VychoziHodnotaBankyP(P("CastkaVlastni"), nabidka);
    EXPECT_DOUBLE_EQ(nabidka.toDouble(), 150);
    c->taBankaP->Cancel();
}

// The last, a middle and the first item are tried because the current position is easiest to lose
// at the ends. A delete or edit that hit a neighbour would still give a plausible count, so the
// stored amounts are compared one by one.
TEST_F(BankTest, DeleteAndEditActOnTheCurrentItemWhereverItStands) {
    // The amounts stored under a statement, in key order.
    const auto castky = [this](const QByteArray &doklad) {
        // A table of its own reads the file, so the list shows what is stored, whatever position
        // or values taBankaP holds at that moment.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CBANKAP.DB"));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(QStringLiteral("DoklRada"))->AsString() +
                    t.FieldByName(QStringLiteral("DoklCislo"))->AsString() ==
                QString::fromLatin1(doklad))
                out << QString::number(t.FieldByName(QStringLiteral("Castka"))->AsFloat());
        return out.join(u',');
    };
    const struct {
        const char *kde;
        int poradi;
    } pozice[] = {{"the last", 5}, {"a middle one", 3}, {"the first", 1}};
    int n = 0;
    for (const auto &p : pozice)
        for (const bool mazani : {true, false}) {
            SCOPED_TRACE(std::string(mazani ? "delete " : "edit ") + p.kde);
            // Every combination gets a new statement, B1 to B6, so the five amounts start complete
            // each time.
            const QByteArray doklad = "B" + QByteArray::number(++n);
            Vypis(doklad.constData());
            for (int i = 1; i <= 5; ++i)
                Polozka({"UHR", 100.0 * i});
            // The amounts of a statement all differ, so searching by the amount finds exactly one
            // item: position 3 is the 300.
            ASSERT_TRUE(c->taBankaP->Locate(QStringLiteral("Castka"), 100.0 * p.poradi));
            QStringList vzor{"100", "200", "300", "400", "500"};
            if (mazani) {
                c->taBankaP->Delete();
                // Positions count from 1 and the list from 0. Deleting position 3 leaves
                // 100,200,400,500; editing it gives 100,200,777,400,500.
                vzor.removeAt(p.poradi - 1);
            } else {
                c->taBankaP->Edit();
                P("Castka")->SetAsFloat(777);
                P("CastkaVlastni")->SetAsFloat(777);
                c->taBankaP->Post();
                vzor[p.poradi - 1] = QStringLiteral("777");
                EXPECT_DOUBLE_EQ(P("Castka")->AsFloat(), 777) << "the edited item stays current";
            }
            EXPECT_EQ(castky(doklad), vzor.join(u','));
            EXPECT_EQ(c->taBanka->State(), dsBrowse);
        }
    OverBanku();
}

// This station has the header with one item and 100 in memory while another adds 40. Adding 60 to
// the remembered values would give 160 and two items, so the header has to be read again under its
// lock: 100 + 40 + 60 = 200 and three items.
TEST_F(BankTest, AnItemAnotherStationAddedIsCountedOnce) {
    // A statement shown here; another station adds an item to it, then this station adds one.
    Vypis("B1");
    Polozka({"UHR", 100});
    auto petr = DruhaStanice(QStringLiteral("petr"), [this](const ChildProcess::Link &) {
        if (!NaVypis(QStringLiteral("B1")))
            return false;
        Polozka({"UHR", 40});
        return c->taBanka->State() == dsBrowse;
    });
    // The other station is waited for before the next item is added. The test is about outdated
    // values in memory, not about two saves at once.
    ASSERT_EQ(Dokonci(*petr), 0);
    Polozka({"UHR", 60});
    EXPECT_NEAR(Vypis("B1", "CelkemKredit").toDouble(), 200, 0.001);
    EXPECT_EQ(Vypis("B1", "PocetPolozek").toInt(), 3);
    EXPECT_NEAR(Serie("B", "Prijem").toDouble(), 200, 0.001);
    OverBanku();
}

// A random load instead of a fixed course: which saves are refused differs from run to run, so the
// test counts no outcomes. It requires that whatever was stored agrees with every total, and that
// each station got something done.
TEST_F(BankTest, FourStationsSavingIntoOneStatementSeriesAndSummaryDocumentKeepEveryTotal) {
    // Stations wait for each other a moment, not the program's ten seconds.
    const ScopedLockWait cekani(1000);
    Pohledavka("1", "100000");
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "PristiCislo", "Mena"},
         {{"Q", "P", "1", "CZK"}});
    l->taDoklRady->Refresh();
    for (const char *vypis : {"B1", "B2"}) {
        Vypis(vypis);
        Polozka({"UHR", 10});
    }
    // Mode P leaves the posting of the cash document for later, so the cash saves here compete for
    // the series and the document and not for journal rows.
    const auto novyPokladni = [this](const QString &doklad, double castka) {
        c->taPokladna->Append();
        c->taPokladna->FieldByName(QStringLiteral("Doklad"))->SetAsString(doklad);
        c->taPokladna->FieldByName(QStringLiteral("KdyVystaveno"))
            ->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
        c->taPokladna->FieldByName(QStringLiteral("Druh"))->SetAsString(QStringLiteral("PRI"));
        c->taPokladna->FieldByName(QStringLiteral("ZpusobUctovani"))->SetAsString(QStringLiteral("P"));
        c->taPokladna->FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(castka);
        c->taPokladna->Post();
    };
    novyPokladni(QStringLiteral("P0001"), 0); // the summary document
    // Four stations at once for a short while: items of two statements of one series and of the
    // summary document added, changed and deleted, documents of another cash series added and
    // changed; whatever another station holds is refused (every question answered No) and left.
    const auto prace = [this, novyPokladni](int stanice) {
        // The station's work is returned as a function and runs after prace has ended, so the
        // station number and the helper are captured by value.
        return [this, novyPokladni, stanice](const ChildProcess::Link &link) {
            // No to every question means that a save which can't have its related tables is given
            // up as a whole. A Yes would store rows without their totals, and the final comparison
            // would have to fail.
            MessageService::setHandler([](const MessageRequest &) { return IDNO; });
            // The station's number is the seed, so each station draws its own sequence and draws
            // the same one in every run; only the timing between stations varies.
            std::mt19937 nahoda{unsigned(stanice)};
            // Steps at most five rows on from the first. The result is false for an empty table or
            // when the steps ran past the end, and the caller then changes nothing.
            const auto nahodna = [&](TDataSet *d) {
                d->First();
                for (int k = int(nahoda() % 6); k > 0 && !d->Eof(); --k)
                    d->Next();
                return !d->IsEmpty() && !d->Eof();
            };
            const auto castka = [&] { return double(1 + nahoda() % 50000) / 100; };
            // Each station numbers its new documents in its own thousand, such as Q2001 onwards
            // for station 2, so no two of them add the same designation.
            int cislo = stanice * 1000, hotovo = 0;
            // The station reports that it is ready and then waits, so starting a process doesn't
            // eat into its working time.
            link.tell('r');
            link.await();
            // Two seconds of work, longer while nothing is done yet: on a loaded machine a
            // station's first save may outlast them waiting for the others.
            const QDeadlineTimer konec(2000), nejdele(15000);
            while (!nejdele.hasExpired() && (hotovo == 0 || !konec.hasExpired())) {
                try {
                    // The tables are refreshed in about a quarter of the rounds only. In the
                    // others the station works from rows that may be out of date, which is what
                    // the totals have to survive.
                    if (nahoda() % 4 == 0)
                        for (TDataSet *d : {c->taBanka, c->taBankaP, c->taPokladna, c->taPokladnaSD})
                            d->Refresh();
                    // Eight steps: 0 adds a bank item, 1 changes one, 2 deletes or changes one; 3
                    // to 5 do the same with items of the summary document; 6 adds a document to
                    // series Q and 7 changes one.
                    const unsigned krok = nahoda() % 8;
                    if (krok < 3) {
                        if (!NaVypis(nahoda() % 2 ? QStringLiteral("B1") : QStringLiteral("B2")))
                            continue;
                        if (krok == 0) {
                            Polozka({nahoda() % 3 ? "UHR" : "PLA", castka(), nahoda() % 2 ? "FV1" : ""});
                        } else if (nahodna(c->taBankaP)) {
                            if (krok == 2 && nahoda() % 2) {
                                c->taBankaP->Delete();
                            } else {
                                c->taBankaP->Edit();
                                const double nova = castka();
                                P("Castka")->SetAsFloat(nova);
                                P("CastkaVlastni")->SetAsFloat(nova);
                                c->taBankaP->Post();
                            }
                        }
                    } else if (krok < 6) {
                        if (!c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("P0001")))
                            continue;
                        // The summary document's items are attached only while they are worked on.
                        // They are detached at the end of the step and again in the handler below,
                        // in case an exception skipped the first call.
                        c->PripojPolozkyPokladny();
                        if (krok == 3) {
                            c->taPokladnaSD->Append();
                            c->taPokladnaSD->FieldByName(QStringLiteral("Castka"))->SetAsFloat(castka());
                            c->taPokladnaSD->Post();
                        } else if (nahodna(c->taPokladnaSD)) {
                            if (krok == 5 && nahoda() % 2) {
                                c->taPokladnaSD->Delete();
                            } else {
                                c->taPokladnaSD->Edit();
                                c->taPokladnaSD->FieldByName(QStringLiteral("Castka"))->SetAsFloat(castka());
                                c->taPokladnaSD->Post();
                            }
                        }
                        c->OdpojPolozkyPokladny();
                    } else if (krok == 6) {
                        // The number goes up even if the save is then refused, so a designation is
                        // not tried twice.
                        novyPokladni(QStringLiteral("Q%1").arg(++cislo), castka());
                    } else if (nahodna(c->taPokladna) &&
                               c->taPokladna->FieldByName(QStringLiteral("Doklad"))->AsString() != u"P0001") {
                        c->taPokladna->Edit();
                        c->taPokladna->FieldByName(QStringLiteral("CastkaVlastni"))->SetAsFloat(castka());
                        c->taPokladna->Post();
                    }
                    // Counts rounds that ended without an exception, including those where no row
                    // was found to change.
                    ++hotovo;
                } catch (const std::exception &) {
                    // Escape until everything browses again (a header's cancel may be refused).
                    for (int pokus = 0; pokus < 3; ++pokus)
                        for (TDataSet *d : {c->taBankaP, c->taPokladnaSD, c->taBanka, c->taPokladna})
                            try {
                                // Items are cancelled before their headers, as an open item keeps
                                // its header in edit. Several passes are made because a cancel may
                                // itself be refused; a failure is swallowed so that the other
                                // tables still get their turn.
                                if (d->State() != dsBrowse)
                                    d->Cancel();
                            } catch (const std::exception &) {
                            }
                    c->OdpojPolozkyPokladny();
                }
            }
            // A station that was refused every time would leave correct totals and prove nothing,
            // so it reports failure.
            return hotovo > 0;
        };
    };
    std::vector<std::unique_ptr<ChildProcess>> stanice;
    for (int n = 1; n <= 4; ++n)
        stanice.push_back(DruhaStanice(QStringLiteral("stanice%1").arg(n), prace(n)));
    // All four have to be ready before the first is let go. Starting them one by one would let the
    // early ones work alone.
    for (auto &s : stanice)
        ASSERT_EQ(s->await(), 'r');
    for (auto &s : stanice)
        s->tell('g');
    for (auto &s : stanice)
        EXPECT_EQ(Dokonci(*s), 0);
    OverBanku();
    // The cash series and the summary document against their rows.
    QMap<QString, double> prijem;
    // The income of both cash series is added up from the documents themselves after a refresh,
    // since the rows were written by the other processes.
    c->taPokladna->Refresh();
    for (c->taPokladna->First(); !c->taPokladna->Eof(); c->taPokladna->Next())
        prijem[c->taPokladna->FieldByName(QStringLiteral("DoklRada"))->AsString()] +=
            FieldAsFloat(c->taPokladna->FieldByName(QStringLiteral("CaCastkaPrijem")));
    for (const char *rada : {"P", "Q"})
        EXPECT_NEAR(Serie(rada, "Prijem").toDouble(), prijem.value(QString::fromLatin1(rada)), 0.005) << rada;
    TTable polozky;
    polozky.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    polozky.SetTableName(QStringLiteral("CPOKLSD.DB"));
    polozky.Open();
    double soucet = 0;
    // The whole items table is summed without a filter: P0001 is the only document here that items
    // were added to.
    for (polozky.First(); !polozky.Eof(); polozky.Next())
        soucet += polozky.FieldByName(QStringLiteral("Castka"))->AsFloat();
    EXPECT_NEAR(Hodnota(QStringLiteral("/CDATA/S"), "CPOKL.DB", QStringLiteral("Doklad"),
                        QStringLiteral("P0001"), "CastkaVlastni")
                    .toDouble(),
                soucet, 0.005);
}

// A cash document and a bank item paying one receivable, saved on two stations started together
// many times: the cash save takes the series before the receivables, the bank item's the
// receivables before the series. Neither waits the other out: both are saved, or one is refused
// at once naming the other station; the receivable's paid amount and the series' income equal
// the rows saved.
TEST_F(BankTest, ACashDocumentAndABankItemPayingOneReceivableOnTwoStationsNeverWaitEachOtherOut) {
    constexpr int kKola = 15;
    Pohledavka("1", "100000");
    Vypis("B1");
    // Each round: the record prepared, 'p' told, then on 'g' saved and the outcome told: 'o'
    // saved, 'r' refused naming the other station, 's' either only after two seconds, 'e' else.
    const auto stanice = [this](const QString &jina, const std::function<void(int)> &priprav) {
        return [this, jina, priprav](const ChildProcess::Link &link) {
            QStringList hlaseni;
            // Collects the texts of the messages and answers No, so a refused save is given up and
            // its text can be searched for the other station's name.
            MessageService::setHandler([&hlaseni](const MessageRequest &r) {
                hlaseni << r.text;
                return IDNO;
            });
            for (int kolo = 0; kolo < kKola; ++kolo) {
                hlaseni.clear();
                // The document is linked without the choice during the preparation; the usual
                // rules are back before the save, which is the part being measured.
                c->UpozorneniUhrad = false;
                priprav(kolo);
                c->UpozorneniUhrad = true;
                link.tell('p');
                if (link.await() != 'g')
                    return false;
                // One routine serves both stations: whichever table the preparation left in insert
                // is the one to save. A browsing cash table means the bank item.
                TDataSet *d =
                    c->taPokladna->State() == dsBrowse ? static_cast<TDataSet *>(c->taBankaP) : c->taPokladna;
                const QElapsedTimer cas = [] {
                    QElapsedTimer t;
                    t.start();
                    return t;
                }();
                bool ulozeno = true;
                try {
                    d->Post();
                } catch (const std::exception &) {
                    ulozeno = false;
                }
                // A save that did not go through leaves the record open, with or without an
                // exception. It is cancelled here, so the next round starts from browsing and its
                // locks don't hold up the other station.
                if (d->State() != dsBrowse) {
                    ulozeno = false;
                    d->Cancel();
                }
                const bool rychle = cas.elapsed() < 2000;
                // Only a refusal whose first message names the other station counts as an orderly
                // one; an error of another sort must not pass for it.
                const bool odmitnuto = !ulozeno && !hlaseni.isEmpty() && hlaseni.first().contains(jina);
                // Saved in 0.3 seconds gives 'o', refused with the name in 0.3 seconds 'r', and
                // either of these after 2.5 seconds 's'. A failure without the name gives 'e',
                // however long it took.
                link.tell(!rychle && (ulozeno || odmitnuto) ? 's' : ulozeno ? 'o' : odmitnuto ? 'r' : 'e');
            }
            return true;
        };
    };
    auto pokladna = DruhaStanice(
        QStringLiteral("pokladna"), stanice(QStringLiteral("banka"), [this](int kolo) {
            c->taPokladna->Append();
            const auto f = [this](const char *n) { return c->taPokladna->FieldByName(QLatin1String(n)); };
            f("Doklad")->SetAsString(QStringLiteral("P5%03d").arg(kolo));
            f("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2024, 3, 15));
            f("Druh")->SetAsString(QStringLiteral("PRI"));
            f("ZpusobUctovani")->SetAsString(QStringLiteral("P"));
            f("DokladS")->SetAsString(QStringLiteral("FV1"));
            f("CastkaVlastni")->SetAsFloat(100 + kolo);
        }));
    auto banka = DruhaStanice(QStringLiteral("banka"), stanice(QStringLiteral("pokladna"), [this](int kolo) {
                                  NaVypis(QStringLiteral("B1"));
                                  c->taBankaP->Append();
                                  // The item is linked to the same receivable the cash document
                                  // pays, so each round both saves need that one record as well as
                                  // a series.
                                  P("DokladS")->SetAsString(QStringLiteral("FV1"));
                                  P("Druh")->SetAsString(QStringLiteral("UHR"));
                                  P("Castka")->SetAsFloat(10 + kolo);
                                  P("CastkaVlastni")->SetAsFloat(10 + kolo);
                              }));
    for (int kolo = 0; kolo < kKola; ++kolo) {
        // Both records have to be fully prepared before either station may save, otherwise one
        // save could be over before the other begins.
        ASSERT_EQ(pokladna->await(), 'p');
        ASSERT_EQ(banka->await(), 'p');
        pokladna->tell('g');
        banka->tell('g');
        const char p = pokladna->await(), b = banka->await();
        // Two saves are as good as one save and one refusal. A late or unexplained outcome stops
        // the test with the round and both letters.
        ASSERT_TRUE((p == 'o' || p == 'r') && (b == 'o' || b == 'r'))
            << "round " << kolo << ": cash " << p << ", bank " << b;
    }
    EXPECT_EQ(Dokonci(*pokladna), 0);
    EXPECT_EQ(Dokonci(*banka), 0);
    // The receivable's paid amount, the cash series' and the bank series' income against the rows.
    double polozky = 0, doklady = 0, prijem = 0;
    TTable t;
    t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    t.SetTableName(QStringLiteral("CBANKAP.DB"));
    t.Open();
    for (t.First(); !t.Eof(); t.Next())
        polozky += t.FieldByName(QStringLiteral("Castka"))->AsFloat();
    c->taPokladna->Refresh();
    for (c->taPokladna->First(); !c->taPokladna->Eof(); c->taPokladna->Next()) {
        doklady += FieldAsFloat(c->taPokladna->FieldByName(QStringLiteral("CaCastkaZn")));
        prijem += FieldAsFloat(c->taPokladna->FieldByName(QStringLiteral("CaCastkaPrijem")));
    }
    // If every round were saved on both sides, the cash documents would give 100 to 114, together
    // 1605, and the items 10 to 24, together 255, so FV1 would have 1860 paid. Refused rounds
    // lower both the rows and the totals, so only their equality is checked.
    EXPECT_NEAR(PZ("1", "Uhrazeno").toDouble(), polozky + doklady, 0.005);
    EXPECT_NEAR(Serie("P", "Prijem").toDouble(), prijem, 0.005);
    EXPECT_NEAR(Serie("B", "Prijem").toDouble(), polozky, 0.005);
}

// A household's item without a kind has no group to post into: its save keeps no journal row
// (the user saves the item alone), and the maintenance, posting every household item again,
// keeps none either and names the group as missing.
TEST_F(BankTest, AHouseholdItemWithoutAKindKeepsNoJournalRowAndItsGroupIsNamedMissing) {
    typ = QStringLiteral("H");
    // The texts are loaded again after the change of type, so that the messages and rules below
    // are those of a household.
    l->NactiTextyVarianty();
    g->taFields->Close();
    g->taTables->Close();
    FillDictionaryRows(Param().GetGDataLDir(), {QStringLiteral("CDENIK.DB")});
    Vypis("B1");
    m_boxes.push(IDYES); // save the item without its related tables
    m_boxes.push(IDOK);
    c->taBankaP->Append();
    // The direction would normally come from the kind; without one it has to be typed, or the item
    // would be refused for the direction already.
    P("SmerPlatby")->SetAsString(QStringLiteral("P"));
    P("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
    P("CastkaVlastni")->SetAsFloat(100);
    c->taBankaP->Post();
    ASSERT_EQ(Polozky("CBANKAP.DB"), QStringList{QStringLiteral("B1")});
    EXPECT_TRUE(Polozky("CDENIK.DB").isEmpty());
    EXPECT_EQ(P("Uctovano")->AsString(), QStringLiteral("N"));

    // The run holds the series alone: the navigator's table lets go of it.
    c->taBanka->SetMasterSource(nullptr);
    m_rady->Close();
    ProtokolUdrzby item;
    c->RunMaintenance(&item);
    // The missing group counts as an ordinary error, not a critical one, so the run goes on to its
    // end. It is reported exactly once for the one item.
    EXPECT_TRUE(item.kriticke.isEmpty()) << item.kriticke.join(u'\n').toStdString();
    EXPECT_TRUE(Polozky("CDENIK.DB").isEmpty());
    ASSERT_EQ(item.chyby.size(), 1) << item.chyby.join(u'\n').toStdString();
    // Only the end of the text is compared, from the colon on; what comes before it is left open.
    EXPECT_TRUE(item.chyby[0].endsWith(
        QStringLiteral(": Nezadaná hodnota údaje Skupina. Údaj musí obsahovat nějakou hodnotu, zadejte ji.")))
        << item.chyby[0].toStdString();
    // The maintenance worked on the stored rows, so the item is read again before its mark is
    // checked.
    c->taBankaP->Refresh();
    EXPECT_EQ(P("Uctovano")->AsString(), QStringLiteral("N"));
}

// A receivable another station stored after this station read the work list (its program runs
// on) is paid by this station's bank item: its paid amount moves by the item, as the journal's
// row of the item counts it.
TEST_F(BankTest, AnItemPaysAReceivableAnotherStationStoredAfterThisStationReadTheWorkList) {
    Pohledavka("1", "100");
    Vypis("B1");
    Polozka({"UHR", 10, "FV1"});
    auto petr = DruhaStanice(QStringLiteral("petr"), [this](const ChildProcess::Link &) {
        Pohledavka("5", "107");
        // Failures recorded in the other process don't reach this one by themselves, so they are
        // turned into the result that Dokonci returns.
        return !::testing::Test::HasFailure();
    });
    ASSERT_EQ(Dokonci(*petr), 0);
    // The statement is looked up again before the next item, so the item surely goes to B1.
    ASSERT_TRUE(NaVypis(QStringLiteral("B1")));
    Polozka({"UHR", 107, "FV5"});
    // The payment is checked in the document's currency and in crowns, as the two are kept in
    // separate fields; FV5 is in crowns, so both have to be the item's full 107.
    EXPECT_NEAR(PZ("5", "Uhrazeno").toDouble(), 107, 0.005);
    EXPECT_NEAR(PZ("5", "UhrazVlastni").toDouble(), 107, 0.005);
    OverBanku();
}
