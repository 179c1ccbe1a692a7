// The choice of the paid document, driven as a user would: no match, a search by designation,
// several records of one variable symbol, the list of data to take over by the unit's kind, the
// double click, and symbols with an apostrophe.

#include "AgendasFixture.h"

#include "accounting/PaidDocumentChoice.h"
#include "agendas/FormCVyberUhrDoklPZ.h"
#include "lib/AskValue.h"
#include "lib/FDBGrid.h"
#include "platform/sql/TQuery.h"
#include "tests/support/DialogDriver.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

namespace {

// What the dialog showed when it came up, and what the test did with it.
struct Pohled {
    // zprava stays empty when the message label is hidden, so an empty string means that the
    // dialog showed no message.
    QString caption, zprava;
    QStringList tlacitka; // the buttons not hidden, "*" after the default one
    // Each flag is the negation of isHidden() on the records grid and on the tab bar.
    bool seznam = false, zalozky = false;
    QStringList oznaceni; // DokladS of every row
    QStringList udaje;    // the memo of "Ú&daje k převzetí"
    int sloupcu = 0;
};

} // namespace

class PaidDocumentChoiceTest : public AgendasTest {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it has to be tested
    // here before rows are written into a unit that may not exist.
    void SetUp() override {
        AgendasTest::SetUp();
        if (HasFatalFailure())
            return;
        // Three rows share the symbol 123, so one search by symbol finds several records, while
        // each designation finds exactly one. The last row has an apostrophe in the series, the
        // designation and the symbol.
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "DokladS", "VarSym", "Text", "Celkem", "Mena", "ParZnak", "Druh"},
              {{"FV", "0001", "FV0001", "123", "Stůl", "100", "CZK", "P1", "PRI"},
               {"FV", "0002", "FV0002", "123", "Židle", "200", "CZK", "P2", "PRI"},
               {"FV", "0003", "FV0003", "123", "Skříň", "300", "CZK", "P3", "PRI"},
               {"F'", "1", "F'1", "12'3", "Apostrof", "40", "CZK", "", "PRI"}});
    }

    // Runs the search with the dialog driven by akce (the dialog; returns the result it ends with
    // when it did not close itself).
    template <class Hledani>
    Pohled Vyber(Hledani &&hledani, const std::function<int(TfmCVyberUhrDoklPZ &)> &akce) {
        // The handler below fills p through a reference. If a dialog of another class comes up, it
        // is cancelled and p keeps its defaults, so the caller's expectations on the lists fail
        // instead of the test hanging.
        Pohled p;
        DialogDriver driver([&](QWidget &w) {
            auto *dialog = qobject_cast<TfmCVyberUhrDoklPZ *>(&w);
            if (!dialog)
                return int(mrCancel);
            p.caption = dialog->windowTitle();
            const auto *msg = dialog->findChild<QLabel *>(QStringLiteral("paMsg"));
            // isHidden() tells whether the widget itself was hidden. isVisible() would also depend
            // on the parent window being on screen.
            p.zprava = msg->isHidden() ? QString() : msg->text();
            // The order of these names fixes the order of tlacitka, and hidden buttons are left
            // out. With btOK hidden the list is "&Převzít údaje*", "S&torno".
            for (const char *name : {"btOK", "btOkAll", "btCancel"}) {
                const auto *b = dialog->findChild<QPushButton *>(QLatin1String(name));
                if (!b->isHidden())
                    p.tlacitka << b->text() + (b->isDefault() ? QStringLiteral("*") : QString());
            }
            p.seznam = !dialog->findChild<TFDBGrid *>(QStringLiteral("FDBGrid1"))->isHidden();
            auto *zalozky = dialog->findChild<QTabBar *>(QStringLiteral("TabSet1"));
            p.zalozky = !zalozky->isHidden();
            TQuery *q = dialog->Q();
            p.sloupcu = q->Fields().Count();
            // The walk moves the dialog's own query to its end, so First() has to follow it;
            // otherwise akce would start on the last record instead of the first.
            for (q->First(); !q->Eof(); q->Next())
                p.oznaceni << q->Fields()[0]->AsString();
            q->First();
            // The memo is read with the second tab selected, and the first tab is selected again
            // before akce runs, so the action finds the dialog on the page with the records.
            zalozky->setCurrentIndex(1);
            const auto *memo = dialog->findChild<QPlainTextEdit *>(QStringLiteral("meSeznamUdaju"));
            if (!memo->isHidden())
                p.udaje = memo->toPlainText().split(u'\n');
            zalozky->setCurrentIndex(0);
            return akce(*dialog);
        });
        // The search opens the dialog and returns after it has closed, so p is complete here. The
        // driver has to stay in scope until then.
        hledani();
        return p;
    }
    // The button's own click handler decides the result. It is read back and returned, because the
    // driver ends the dialog with the value akce gives it.
    static int Klik(TfmCVyberUhrDoklPZ &dialog, const char *button) {
        dialog.findChild<QPushButton *>(QLatin1String(button))->click();
        return dialog.ModalResult();
    }
};

TEST_F(PaidDocumentChoiceTest, NoMatchOffersOnlyStornoAndChoosesNothing) {
    // All three outputs start with the opposite of what is expected. A search that returned
    // without writing them would leave true, "stale" and true, and the test would fail.
    bool takeAll = true;
    QVariantList values{QStringLiteral("stale")};
    bool vysledek = true;
    const Pohled p =
        Vyber([&] { vysledek = NajdiPZDleVarSym(QStringLiteral("999"), false, takeAll, values); },
              [](TfmCVyberUhrDoklPZ &d) { return Klik(d, "btCancel"); });
    EXPECT_EQ(p.zprava, QStringLiteral("Nenalezen žádný odpovídající záznam."));
    // With nothing to take over, Storno is the single button left and therefore has to be the
    // default one.
    EXPECT_EQ(p.tlacitka, QStringList{QStringLiteral("S&torno*")});
    EXPECT_FALSE(p.seznam);
    EXPECT_FALSE(p.zalozky);
    EXPECT_EQ(p.caption, QStringLiteral("Pohledávky a závazky s variabilním symbolem 999 "));
    EXPECT_FALSE(vysledek);
    EXPECT_TRUE(values.isEmpty());
    EXPECT_FALSE(takeAll) << "handed back even when nothing was chosen";
}

TEST_F(PaidDocumentChoiceTest, TheRowUnderTheCursorIsReturnedWithTheChoiceOfTheButton) {
    const struct VolbaCase {
        const char *what, *button;
        bool takeAll;
    } cases[] = {
        {"take all", "btOkAll", true},
        {"designation only", "btOK", false},
    };
    for (const VolbaCase &k : cases) {
        SCOPED_TRACE(k.what);
        // Starts as the opposite of the expected choice, so an untouched takeAll cannot pass for a
        // correct one.
        bool takeAll = !k.takeAll;
        QVariantList values;
        bool vysledek = false;
        const Pohled p =
            Vyber([&] { vysledek = NajdiPZDleVarSym(QStringLiteral("123"), false, takeAll, values); },
                  [&](TfmCVyberUhrDoklPZ &d) {
                      // First and Next put the cursor on the second of the three records. The
                      // expected FV0002 then differs from the row the dialog starts on, so a
                      // result that ignored the cursor would show.
                      d.Q()->First();
                      d.Q()->Next();
                      return Klik(d, k.button);
                  });
        EXPECT_EQ(p.oznaceni, (QStringList{"FV0001", "FV0002", "FV0003"}));
        EXPECT_EQ(p.tlacitka, (QStringList{"&Převzít jen &označení dokladu", "&Převzít údaje*", "S&torno"}));
        EXPECT_TRUE(p.seznam);
        EXPECT_TRUE(p.zalozky);
        EXPECT_TRUE(p.zprava.isEmpty());
        EXPECT_TRUE(vysledek);
        EXPECT_EQ(takeAll, k.takeAll);
        // One value for each of the 14 columns of the query: index 0 is the designation, 2 the
        // text and 13 the last column. The assertion stops the test before an index past the end
        // is used.
        ASSERT_EQ(values.size(), 14);
        EXPECT_EQ(values[0].toString(), QStringLiteral("FV0002"));
        EXPECT_EQ(values[2].toString(), QStringLiteral("Židle"));
        EXPECT_EQ(values[13].toString(), QStringLiteral("P2")) << "the pairing mark in double entry";
    }

    // A double click takes all data, through the provider the payments call.
    RegisterVyberPZ();
    bool takeAll = false;
    QVariantList values;
    bool vysledek = false;
    Vyber(
        [&] { vysledek = VyberPZProvider().NajdiPZDleVarSym(QStringLiteral("123"), false, takeAll, values); },
        [](TfmCVyberUhrDoklPZ &d) {
            // The third record is made current, then the grid's signal is emitted directly, which
            // needs no mouse position. The result is whatever the dialog's handler has set by
            // then.
            d.Q()->Last();
            auto *grid = d.findChild<TFDBGrid *>(QStringLiteral("FDBGrid1"));
            emit grid->doubleClicked(grid->currentIndex());
            return d.ModalResult();
        });
    EXPECT_TRUE(vysledek);
    EXPECT_TRUE(takeAll);
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values[0].toString(), QStringLiteral("FV0003"));
}

TEST_F(PaidDocumentChoiceTest, ByDesignationTheDesignationOnlyIsNeverOffered) {
    bool takeAll = false;
    QVariantList values;
    // The two searches order their arguments differently. Here come the amount flag, the bank
    // flag, the values and then takeAll; the search by symbol has one flag, for the amount, and
    // takeAll before the values.
    const Pohled p =
        Vyber([&] { NajdiPZDleDokladu(QStringLiteral("FV0003"), false, false, values, takeAll); },
              [](TfmCVyberUhrDoklPZ &d) { return Klik(d, "btOkAll"); });
    EXPECT_EQ(p.tlacitka, (QStringList{"&Převzít údaje*", "S&torno"}));
    EXPECT_EQ(p.oznaceni, QStringList{QStringLiteral("FV0003")});
    EXPECT_EQ(p.caption, QStringLiteral("Pohledávky a závazky - převzít údaje z dokladu FV0003?"));
    EXPECT_TRUE(takeAll);
    // value(0) gives an invalid QVariant for an empty list, so a failed search shows as a mismatch
    // rather than an index out of range.
    EXPECT_EQ(values.value(0).toString(), QStringLiteral("FV0003"));
}

TEST_F(PaidDocumentChoiceTest, TheDataToTakeOverFollowTheUnitAndTheCaller) {
    // The flags can be read off the lists: castka adds "Částka", banka adds the account, the bank
    // code and the symbol, and a search by designation has no "Uhrazovaný doklad", since that is
    // the value already searched for.
    const struct UdajeCase {
        const char *what, *typ;
        bool dleDokladu, castka, banka;
        QStringList udaje;
    } cases[] = {
        {"double entry, symbol, amount",
         "P",
         false,
         true,
         false,
         {"Uhrazovaný doklad", "Částka", "Text", "Firma", "Informace o DPH", "Středisko", "Výkon",
          "Zakázka"}},
        {"household, symbol",
         "H",
         false,
         false,
         false,
         {"Uhrazovaný doklad", "Text", "Firma", "Místo", "Činnost", "Osoba"}},
        {"household, designation, bank",
         "H",
         true,
         false,
         true,
         {"Text", "Firma", "Bankovní účet", "Kód banky", "Variabilní symbol"}},
        {"double entry, designation, bank, amount",
         "P",
         true,
         true,
         true,
         {"Částka", "Text", "Firma", "Informace o DPH", "Bankovní účet", "Kód banky", "Variabilní symbol"}},
    };
    for (const UdajeCase &k : cases) {
        SCOPED_TRACE(k.what);
        // The kind of unit is changed first and NactiTextyVarianty called after it. All cases
        // share one fixture, so without this the state of the previous case would still apply.
        typ = QString::fromLatin1(k.typ);
        l->NactiTextyVarianty();
        bool takeAll = false;
        QVariantList values;
        const Pohled p = Vyber(
            [&] {
                if (k.dleDokladu)
                    NajdiPZDleDokladu(QStringLiteral("FV0001"), k.castka, k.banka, values, takeAll);
                else
                    NajdiPZDleVarSym(QStringLiteral("123"), k.castka, takeAll, values);
            },
            [](TfmCVyberUhrDoklPZ &d) { return Klik(d, "btCancel"); });
        EXPECT_EQ(p.udaje, k.udaje);
        // The number of columns is the same for every kind and caller. What differs with the kind
        // is the meaning of the last one, which the check below covers.
        EXPECT_EQ(p.sloupcu, 14);
    }
    // Outside double entry the last column is the kind.
    typ = QStringLiteral("J");
    l->NactiTextyVarianty();
    // The second word of the query is its column list, which must contain no spaces for this to
    // work. Everything from the fourteenth item on is compared, so "Druh" has to be both in place
    // 13 and the last.
    EXPECT_EQ(DotazVyberuPZ(QStringLiteral("VarSym")).section(u' ', 1, 1).section(u',', 13),
              QStringLiteral("Druh"));
}

TEST_F(PaidDocumentChoiceTest, AnApostropheInTheSearchedValueIsJustAValue) {
    // An apostrophe ends a string literal in SQL. If the value were pasted into the query as it
    // is, 12'3 would break the statement instead of finding its row, so both searches are tried.
    for (const bool dleDokladu : {false, true}) {
        SCOPED_TRACE(dleDokladu ? "designation F'1" : "symbol 12'3");
        bool takeAll = false;
        QVariantList values;
        bool vysledek = false;
        const Pohled p = Vyber(
            [&] {
                vysledek = dleDokladu
                               ? NajdiPZDleDokladu(QStringLiteral("F'1"), false, false, values, takeAll)
                               : NajdiPZDleVarSym(QStringLiteral("12'3"), false, takeAll, values);
            },
            [](TfmCVyberUhrDoklPZ &d) { return Klik(d, "btOkAll"); });
        EXPECT_EQ(p.oznaceni, QStringList{QStringLiteral("F'1")});
        EXPECT_TRUE(vysledek);
        EXPECT_EQ(values.value(2).toString(), QStringLiteral("Apostrof"));
    }
}
