// The opening balances wizard: its pages by the unit's kind of book-keeping, the buttons of each
// page, the kind hints, and its refusal while the series window holds an unsaved record.

#include "LWindowFixture.h"

#include "lib/FTable.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLPSPruv.h"
#include "registers/LFormulare.h"
#include "registers/RegistersProviders.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

namespace {

class OpeningBalancesWizardTest : public LWindowTest {
protected:
    void SetUp() override {
        LWindowTest::SetUp();
        UserWithRights({7110, 1100});
        // Both windows are registered because the tests reach them through their openers as well
        // as by making them directly.
        RegisterLPSPruvForm(FormsHost());
        RegisterLDoklRadyForm(FormsHost());
    }
    // The page shown and the buttons' state: "page|next caption|back shown|storno shown|next default".
    static QString PsState(TfmLPSPruv *w) {
        // The two strings are filled in by one call, and each flag then prints as 0 or 1. For
        // example "tsPokladna|&Další >>|0|1|0" is the cash page with Back hidden, Storno shown and
        // Next not the default button. The & marks the shortcut letter of the caption.
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(w->pcStranky()->currentWidget()->objectName(), w->bibDalsi()->text())
            .arg(!w->bibZpet()->isHidden())
            .arg(!w->bibStorno()->isHidden())
            .arg(w->bibDalsi()->isDefault());
    }
};

TEST_F(OpeningBalancesWizardTest, TheKindOfBooksDecidesThePagesAndTheLastOneCloses) {
    // The kind is stored before any wizard is made, since the hints on its pages name it.
    SetFirma("DruhPS", QStringLiteral("PS"));
    struct {
        const char *typ;
        std::vector<const char *> pages;
    } const cases[] = {
        {"J", {"tsPokladna|&Další >>|0|1|0", "tsBanka|Z&avřít|1|0|1"}},
        {"P", {"tsPokladna|&Další >>|0|1|0", "tsBanka|&Další >>|1|1|1", "tsUcty|Z&avřít|1|0|0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typ);
        typ = QLatin1String(c.typ);
        // False means that the wizard was just made; the second call returns true for the one
        // already open.
        EXPECT_FALSE(ZobrazLPSPruv());
        TfmLPSPruv *w = fmLPSPruv();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(ZobrazLPSPruv()) << "one wizard";
        // All three hints are checked for both kinds of unit, although "J" passes through only two
        // pages.
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(w->laDruhPS(page)->text(),
                      QStringLiteral("Pro počáteční zůstatek použijte druh účtování PS."));
        QStringList seen{PsState(w)};
        w->WizardBack();
        EXPECT_EQ(PsState(w), seen.front()) << "Back on the first page does nothing";
        // The count is tested before WizardNext is called, because a Next on the last page would
        // close the wizard. For "J" one step brings `seen` to two pages and the loop ends there.
        while (int(seen.size()) < int(c.pages.size()) && w->WizardNext())
            seen << PsState(w);
        QStringList expected;
        for (const char *p : c.pages)
            expected << QString::fromUtf8(p);
        EXPECT_EQ(seen, expected);
        // One step back from the last page must restore the whole button state of the page before
        // it: the cash page for "J", the bank page for "P". The Next after it returns to the last
        // page, so that the following one closes.
        w->WizardBack();
        EXPECT_EQ(PsState(w), expected[expected.size() - 2]);
        w->WizardNext();
        // QPointer turns null when the window is deleted, so it can still be tested after the
        // flush, where `w` would dangle.
        QPointer<TfmLPSPruv> closing = w;
        w->WizardNext();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(closing.isNull() || closing->IsDestroying()) << "the last Next closes";
        EXPECT_EQ(fmLPSPruv(), nullptr);
    }
}

TEST_F(OpeningBalancesWizardTest, WithoutAUnitNextStays) {
    CreateForm<TfmLPSPruv>();
    // The unit goes away only after the wizard was made. Next then reports false and the page
    // index stays at 0.
    unitOpen = false;
    EXPECT_FALSE(fmLPSPruv()->WizardNext());
    EXPECT_EQ(fmLPSPruv()->PageIndex(), 0);
}

TEST_F(OpeningBalancesWizardTest, AnUnsavedSeriesKeepsTheWizardClosed) {
    EXPECT_FALSE(ZobrazLDoklRady());
    // Being in the edit state is enough to count as unsaved; no field is changed.
    l->taDoklRady->Edit();
    // The answer is queued beforehand, because the message comes up inside the opener.
    m_boxes.push(IDOK);
    // False is also what a newly made wizard returns, so the refusal shows only in fmLPSPruv()
    // being null.
    EXPECT_FALSE(ZobrazLPSPruv());
    EXPECT_EQ(fmLPSPruv(), nullptr);
    ASSERT_EQ(m_boxes.texts().size(), 1u);
    EXPECT_TRUE(m_boxes.texts().front().startsWith(
        QStringLiteral("Seznam dokladových řad obsahuje neuložený záznam")));
    // The refusal brings the user to the window with the unsaved record.
    EXPECT_EQ(m_area->activeSubWindow()->widget(), fmLDoklRady());
    l->taDoklRady->Cancel();
    EXPECT_FALSE(ZobrazLPSPruv());
    EXPECT_NE(fmLPSPruv(), nullptr);
}

TEST_F(OpeningBalancesWizardTest, TheButtonsOpenTheSeriesAndTheAgendas) {
    struct PsAgendy : TNullAgendy {
        // Each opener adds its agenda's code, so the list shows both which ones were called and in
        // what order.
        QStringList opened;
        bool Dostupny() const override { return true; }
        bool ShowCPokladna() override {
            opened << QStringLiteral("P");
            return true;
        }
        bool ShowCBanka() override {
            opened << QStringLiteral("B");
            return true;
        }
        bool ShowCIntDokl() override {
            opened << QStringLiteral("ID");
            return true;
        }
    };
    auto agendy = std::make_unique<PsAgendy>();
    // Kept for reading the list after the registry has taken the provider over; it is not to be
    // used once the provider is replaced.
    PsAgendy *fake = agendy.get();
    RegistersProviders().Agendy.Register(std::move(agendy));
    auto *w = CreateForm<TfmLPSPruv>();
    for (const char *button : {"bibPokladna", "bibBanka", "bibIntDokl"})
        w->Button(button)->click();
    EXPECT_EQ(fake->opened, (QStringList{"P", "B", "ID"}));
    EXPECT_EQ(w->Button("bibBanka")->text(), QStringLiteral("Otevřít Bankovní výpisy "));
    // The series window belongs to this module, so its button makes the real window and adds
    // nothing to the provider's list.
    w->Button("bibDoklRady2")->click();
    EXPECT_NE(fmLDoklRady(), nullptr);
    RegistersProviders().Agendy.Register(nullptr);
}

} // namespace
