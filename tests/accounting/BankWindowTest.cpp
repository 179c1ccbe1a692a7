// Bank statement rules that run only while the bank statements window is open: the next
// designation and the navigator's series for a new statement, and the discrepancy list at the
// save of a statement or an item; without the window none of them shows.

#include "BankFixture.h"

#include "lib/AskValue.h"

TEST_F(BankTest, TheOpenWindowOffersTheNextDesignationAndHoldsAStatementToTheNavigatorsSeries) {
    // Without the window: no designation offered, another series passes, no list at the save.
    c->taBanka->Append();
    EXPECT_TRUE(H("Doklad")->AsString().isEmpty());
    const std::size_t bezOkna = m_lists.shown.size();
    H("Doklad")->SetAsString(QStringLiteral("BE7"));
    c->taBanka->Cancel();
    EXPECT_EQ(m_lists.shown.size(), bezOkna);

    OtevriOknoBanky();
    c->taBanka->Append();
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("B1"));
    std::size_t pred = m_lists.shown.size();
    EXPECT_THROW(H("Doklad")->SetAsString(QStringLiteral("BE1")), EAbort);
    ASSERT_EQ(m_lists.shown.size(), pred + 1);
    EXPECT_TRUE(m_lists.shown.back().lines.join(u' ').contains(
        QStringLiteral("můžete použít pouze řadu B nastavenou v obsahu")))
        << m_lists.shown.back().lines.join(u'|').toStdString();
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("B1"));

    // An error stops the save whatever the answer; the statement is not stored.
    m_lists.answer = mrIgnore;
    pred = m_lists.shown.size();
    EXPECT_THROW(c->taBanka->Post(), EAbort);
    EXPECT_EQ(m_lists.shown.size(), pred + 1);
    EXPECT_EQ(Vypis("B1", "Doklad").toString(), QStringLiteral("<none>"));
    // Filled in, it is saved; a statement has no warnings, so no list shows.
    H("KdyVystaveno")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 1)));
    pred = m_lists.shown.size();
    c->taBanka->Post();
    EXPECT_EQ(m_lists.shown.size(), pred);
    EXPECT_EQ(Vypis("B1", "Doklad").toString(), QStringLiteral("B1"));
}

TEST_F(BankTest, AtAnItemsSaveOnlyErrorsOrAPickedWarningStopItAndOnlyWithTheWindow) {
    Vypis("B1");
    // A zero amount is a warning, a missing kind an error.
    struct BankDialogCase {
        const char *what;
        bool okno;
        const char *druh;
        int odpoved;
        bool ulozeno;
        std::size_t seznamu;
    } cases[] = {
        {"without the window no list", false, "UHR", mrOk, true, 0},
        {"an error blocks", true, "", mrIgnore, false, 1},
        {"a picked warning goes back to the edit", true, "UHR", mrOk, false, 1},
        {"warnings alone let the save go on", true, "UHR", mrIgnore, true, 1},
    };
    qsizetype ulozeno = 0;
    for (const BankDialogCase &k : cases) {
        SCOPED_TRACE(k.what);
        if (k.okno)
            OtevriOknoBanky();
        c->taBankaP->Append();
        if (*k.druh)
            P("Druh")->SetAsString(QString::fromUtf8(k.druh));
        P("CastkaVlastni")->SetAsFloat(0);
        m_lists.answer = k.odpoved;
        const std::size_t pred = m_lists.shown.size();
        if (k.ulozeno) {
            c->taBankaP->Post();
            ++ulozeno;
        } else {
            EXPECT_THROW(c->taBankaP->Post(), EAbort);
            EXPECT_EQ(c->taBankaP->State(), dsInsert);
            c->taBankaP->Cancel();
        }
        ASSERT_EQ(m_lists.shown.size(), pred + k.seznamu);
        if (k.seznamu) {
            EXPECT_TRUE(m_lists.shown.back().lines.join(u'|').contains(QStringLiteral("Nulová častka.")))
                << m_lists.shown.back().lines.join(u'|').toStdString();
        }
        EXPECT_EQ(Polozky("CBANKAP.DB").size(), ulozeno);
        m_oknoAgendy.Zavri();
    }
    OverBanku();
}

