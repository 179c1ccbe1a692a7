// The posting kinds window: the totals of the kinds' turnovers against their budgets, the
// tracked period in the status line, and the caption by the unit's kind.

#include "LWindowFixture.h"

#include "lib/FTable.h"
#include "platform/core/Formatting.h"
#include "registers/FormLDruhy.h"
#include "registers/RegistersProviders.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>
#include <QtWidgets/QLabel>

namespace {

// One record for the kinds table. The sloupec must be one of the columns SetUp stores, since the
// type of that column decides whether the kind's turnover counts at all.
struct DruhyKindRow {
    const char *druh, *smer, *sloupec;
    double obrat, rozpocet;
};

// The expected totals are filled by position, so their values must follow the order of the members
// of TSouctyDruhu: income, expense, the two remainders, the two percentages.
struct DruhyTotalsCase {
    const char *name;
    std::vector<DruhyKindRow> rows;
    TSouctyDruhu expected;
    const char *panelPrijmy;
};

class PostingKindsWindowTest : public LWindowTest {
protected:
    void SetUp() override {
        LWindowTest::SetUp();
        UserWithRights({7110, 1100});
        // Three columns, one for each type the tests need: P for income, V for expense and X,
        // whose kinds stay out of the totals.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Typ"},
             {{"PR", "P"}, {"VY", "V"}, {"XX", "X"}});
    }
    // Writes through a table object of its own, so the module's taDruhy keeps its place but
    // doesn't know of the new rows until it is refreshed. Rows are only appended: a caller that
    // wants exactly these must empty the table first.
    void Kinds(const std::vector<DruhyKindRow> &rows) {
        TTable t;
        t.SetDatabaseName(l->taDruhy->DatabaseName());
        t.SetTableName(l->taDruhy->TableName());
        t.Open();
        for (const DruhyKindRow &r : rows) {
            t.Append();
            t.FieldByName(QStringLiteral("Druh"))->SetAsString(QLatin1String(r.druh));
            t.FieldByName(QStringLiteral("SmerPlatby"))->SetAsString(QLatin1String(r.smer));
            t.FieldByName(QStringLiteral("Sloupec"))->SetAsString(QLatin1String(r.sloupec));
            t.FieldByName(QStringLiteral("Obrat"))->SetAsFloat(r.obrat);
            t.FieldByName(QStringLiteral("Rozpocet"))->SetAsFloat(r.rozpocet);
            t.Post();
        }
    }
};

// In the last case income is 250 + 1234.56 = 1484.56, but P2 has no budget and stays out of the
// comparison: 1000 - 250 = 750 left and 250 / 1000 = 25 %. Expense is 200 - 300 = -100 left and
// 300 / 200 = 150 %. Z1 in the second case has an income column and a budget, yet its direction Z
// keeps it out of everything.
TEST_F(PostingKindsWindowTest, TotalsCountIncomeAndExpenseAgainstTheBudgetedKindsOnly) {
    const std::vector<DruhyTotalsCase> cases{
        {"a kind of an X column counts nowhere",
         {{"P1", "P", "PR", 100, 0}, {"X1", "P", "XX", 500, 900}, {"X2", "V", "XX", 70, 0}},
         {100, 0, 0, 0, 0, 0},
         "Příjmy    100,00"},
        {"no budget: nothing left and 0 %",
         {{"P1", "P", "PR", 40, 0}, {"V1", "V", "VY", 60.5, 0}, {"Z1", "Z", "PR", 999, 10}},
         {40, 60.5, 0, 0, 0, 0},
         "Příjmy     40,00"},
        {"budget 1000, turnover 250: 750 left, 25 %",
         {{"P1", "P", "PR", 250, 1000}, {"P2", "P", "PR", 1234.56, 0}, {"V1", "V", "VY", 300, 200}},
         {1484.56, 300, 750, -100, 25, 150},
         "Příjmy  1\u00A0484,56"},
    };
    for (const DruhyTotalsCase &c : cases) {
        SCOPED_TRACE(c.name);
        TTable t;
        t.SetDatabaseName(l->taDruhy->DatabaseName());
        t.SetTableName(l->taDruhy->TableName());
        t.Open();
        // Each delete leaves the table on a remaining record, so the loop ends when none is left.
        // Otherwise the kinds of the previous case would add to the totals.
        while (!t.IsEmpty())
            t.Delete();
        t.Close();
        Kinds(c.rows);
        // The old rows were deleted and the new ones written through other table objects, so the
        // module's table has to read them again before the window counts.
        l->taDruhy->Refresh();
        // The first case creates the window and the later ones reuse it, so the recount must
        // replace the totals of the case before and not add to them.
        TfmLDruhy *form = fmLDruhy() ? fmLDruhy() : CreateForm<TfmLDruhy>();
        form->PrepocetObratu();
        const TSouctyDruhu &s = form->Soucty();
        EXPECT_DOUBLE_EQ(s.Prijmy, c.expected.Prijmy);
        EXPECT_DOUBLE_EQ(s.Vydaje, c.expected.Vydaje);
        EXPECT_DOUBLE_EQ(s.ZbyvaPrijmu, c.expected.ZbyvaPrijmu);
        EXPECT_DOUBLE_EQ(s.ZbyvaVydaju, c.expected.ZbyvaVydaju);
        EXPECT_DOUBLE_EQ(s.PlneniPrijmu, c.expected.PlneniPrijmu);
        EXPECT_DOUBLE_EQ(s.CerpaniVydaju, c.expected.CerpaniVydaju);
        // The amount is right-aligned to ten characters after the word: four spaces and 100,00, or
        // two spaces and 1 484,56 with a no-break space between the thousands.
        EXPECT_EQ(form->PanelPrijmy()->text(), QString::fromUtf8(c.panelPrijmy));
    }
    // The window still holds the totals of the last case, so the hints below show its 750 and 25
    // %, and its -100 and 150 %.
    TfmLDruhy *form = fmLDruhy();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(
        form->PanelPrijmy()->toolTip(),
        QStringLiteral("Příjmy celkem (rozdíl rozpočtu a příjmů je 750,00 CZK, plnění příjmů 25,00 %)"));
    EXPECT_EQ(
        form->PanelVydaje()->toolTip(),
        QStringLiteral("Výdaje celkem (rozdíl rozpočtu a výdajů je -100,00 CZK, čerpání výdajů 150,00 %)"));
}

TEST_F(PostingKindsWindowTest, TheTrackedPeriodShowsWhatIsSet) {
    // A zero date stands for a bound that is not set.
    const TDateTime od(TDateTime::encodeDate(2024, 1, 1)), doDne(TDateTime::encodeDate(2024, 12, 31)),
        none(0);
    struct {
        TDateTime od, doDne;
        const char *text;
    } const cases[] = {
        {none, none, "za neomezené období"},
        {od, none, "od 1.1.2024"},
        {none, doDne, "do 31.12.2024"},
        {od, doDne, "za 1.1.2024 - 31.12.2024"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfmLDruhy::TextSledovanehoObdobi(c.od, c.doDne), QString::fromUtf8(c.text));

    // The setting is stored before the window is created, as the panel is read straight after.
    // With the end alone set, the text begins with "do".
    SetFirma("SledovaneObdobiDo", QDate(2024, 12, 31));
    TfmLDruhy *form = CreateForm<TfmLDruhy>();
    EXPECT_EQ(form->PanelObdobi()->text(), QStringLiteral("do 31.12.2024"));
    EXPECT_EQ(form->PanelObdobi()->toolTip(),
              QStringLiteral(
                  "Sledované období můžete změnit nyní poklepáním myší (nebo v Nastavení firmy Ctrl+E)"));
    // Just the first two words are compared, so whatever the title adds after them is left open.
    EXPECT_EQ(form->windowTitle().section(QLatin1Char(' '), 0, 1), QStringLiteral("Druhy účtování"));
}

TEST_F(PostingKindsWindowTest, ADoubleClickRightOfTheStateAndAccessPanelsSetsTheTrackedPeriod) {
    // Stands in for the agendas: it says it is available and counts how often the tracked period
    // dialog is asked for. The rest stays as in the null provider.
    struct DruhyObdobiAgendy : TNullAgendy {
        int shown = 0;
        bool Dostupny() const override { return true; }
        bool ShowSledovaneObdobi() override {
            ++shown;
            return true;
        }
    };
    auto agendy = std::make_unique<DruhyObdobiAgendy>();
    // The plain pointer is taken before the ownership moves to the registry. It is good for
    // reading the counter as long as the provider stays registered.
    DruhyObdobiAgendy *fake = agendy.get();
    RegistersProviders().Agendy.Register(std::move(agendy));
    TfmLDruhy *form = CreateForm<TfmLDruhy>();
    // A device of the test's own: the default one would outlive the application at exit.
    const QPointingDevice mys(QStringLiteral("druhy-mys"), 1, QInputDevice::DeviceType::Mouse,
                              QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1,
                              3);
    // The event is sent and not posted, so the panel has handled it by the time the call returns,
    // and an event on the stack is enough.
    const auto dvojklik = [&mys](QWidget *panel) {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(3, 3), panel->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, &mys);
        QCoreApplication::sendEvent(panel, &e);
    };
    // The casts give the list one element type; without them the loop could not deduce it from
    // different panel classes.
    for (QWidget *panel :
         {static_cast<QWidget *>(form->PanelPrijmy()), static_cast<QWidget *>(form->PanelVydaje()),
          static_cast<QWidget *>(form->PanelObdobi()), static_cast<QWidget *>(form->StatusPanel(2))})
        dvojklik(panel);
    EXPECT_EQ(fake->shown, 4);
    // The menu command leads to the same provider call as the double click, hence the fifth count.
    form->miSledovaneObdobi()->trigger();
    EXPECT_EQ(fake->shown, 5);
    // Takes the counting provider out, so that later tests don't meet it. The pointer fake must
    // not be used after this.
    RegistersProviders().Agendy.Register(nullptr);
}

TEST_F(PostingKindsWindowTest, AHouseholdSeesItsKindsOfIncomeAndExpense) {
    // The kind is changed first and the module told next, so that the window is created with the
    // household's texts.
    typ = QStringLiteral("H");
    l->FirmaChanged();
    TfmLDruhy *form = CreateForm<TfmLDruhy>();
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Druhy příjmů a výdajů")));
    EXPECT_TRUE(form->PanelObdobi()->toolTip().contains(QStringLiteral("Nastavení domácnosti")));
}

} // namespace
