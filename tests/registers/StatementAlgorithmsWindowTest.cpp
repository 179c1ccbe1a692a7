// The statement algorithms window: the recalculation of one or all statements through the
// statements engine, the completion from templates, and the commands without an engine.

#include "LWindowFixture.h"

#include "forms/SmallDialogs.h"
#include "lib/AskValue.h"
#include "lib/FTable.h"
#include "registers/FormLAlgoritmy.h"
#include "registers/RegistersProviders.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtWidgets/QListWidget>

namespace {

// The engine: each run moves the proposed start by a day; the run numbered cancelAt fails.
struct AlgoritmyFakeEngine : TVypocetVykazuProvider {
    // Holds the arguments of one KopirujAlgoritmy call by value, so a test can still compare them
    // after the window's own strings are gone.
    struct Copy {
        QString vzory;
        QStringList kody;
        bool prepsat;
        QString cil;
    };
    // Compared after the run has been appended, so runs count from 1 and the default 0 lets every
    // run succeed.
    int cancelAt = 0;
    QStringList runs;
    std::vector<double> proposedOd;
    std::vector<Copy> copies;
    bool Dostupny() const override { return true; }
    // The start date is both input and output: the proposed value is stored before it is changed,
    // and the caller gets it back a day later. A failing run is recorded too, but leaves the dates
    // and the message untouched.
    bool SpustAlgoritmus(TDateTime &od, TDateTime &, const QString &vykazId, QString &, QString &zprava,
                         bool) override {
        runs << vykazId;
        proposedOd.push_back(od.value());
        if (runs.size() == cancelAt)
            return false;
        od = TDateTime(od.value() + 1);
        zprava = QStringLiteral("spočteno");
        return true;
    }
    bool CheckAlgoritmus(const QString &, QString &) override { return true; }
    void KopirujAlgoritmy(const QString &vzory, const QStringList &kody, bool prepsat,
                          const QString &cil) override {
        copies.push_back({vzory, kody, prepsat, cil});
    }
};

struct AlgoritmyFakeKatalog : TKatalogVykazuProvider {
    bool Dostupny() const override { return true; }
    QString NazevVykazu(const QString &kod) const override {
        return kod == u"RZV"   ? QStringLiteral("Rozvaha")
               : kod == u"VZZ" ? QStringLiteral("Výsledovka")
                               : QStringLiteral("Příloha");
    }
    // Year 2002 offers PRL, which SetUp leaves out of LALGORIT.DB, so the completion has exactly
    // one missing statement to find. Any other year offers RZV alone.
    QStringList KodyRoku(int rok) const override {
        return rok == 2002 ? QStringList{"RZV", "VZZ", "PRL"} : QStringList{"RZV"};
    }
};

class StatementAlgorithmsWindowTest : public LWindowTest {
protected:
    // The table and both providers are in place before the window is created. RZV has two rows, so
    // the five rows hold four statements, and a run per row would differ from a run per statement.
    void SetUp() override {
        LWindowTest::SetUp();
        UserWithRights({7110, 1100, 1140});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LALGORIT.DB"), {"VykazId", "Radek", "Text"},
             {{"AAA", "1", "a"},
              {"RZV", "1", "Aktiva"},
              {"RZV", "2", "Pasiva"},
              {"VZZ", "1", "Výnosy"},
              {"ZZZ", "1", "z"}});
        auto engine = std::make_unique<AlgoritmyFakeEngine>();
        // The pointer is taken before the move, which empties the unique_ptr. It does not own the
        // engine, so it must not be used once another provider is registered.
        m_engine = engine.get();
        RegistersProviders().VypocetVykazu.Register(std::move(engine));
        RegistersProviders().KatalogVykazu.Register(std::make_unique<AlgoritmyFakeKatalog>());
        SetFirma("SledovaneObdobiOd", QDate(2024, 1, 1));
        m_form = CreateForm<TfmLAlgoritmy>();
    }
    // The fakes are taken out before the base class clears up, so that they do not stay registered
    // for later tests.
    void TearDown() override {
        RegistersProviders().VypocetVykazu.Register(nullptr);
        RegistersProviders().KatalogVykazu.Register(nullptr);
        LWindowTest::TearDown();
    }
    QString Current() const { return l->taAlgoritmy->FieldByName(QStringLiteral("VykazId"))->AsString(); }

    AlgoritmyFakeEngine *m_engine = nullptr;
    TfmLAlgoritmy *m_form = nullptr;
};

// Both commands must refuse while the table is in edit state. Each shows one message, hence the
// two queued answers, and the engine must see no run at all.
TEST_F(StatementAlgorithmsWindowTest, WhileARecordIsEditedNeitherRecalculationRuns) {
    ASSERT_TRUE(l->taAlgoritmy->Locate(QStringLiteral("VykazId"), QStringLiteral("RZV")));
    l->taAlgoritmy->Edit();
    m_boxes.push(IDOK);
    m_boxes.push(IDOK);
    m_form->PrepocetVykazu();
    m_form->PrepocetVsech();
    EXPECT_EQ(m_boxes.texts(),
              (QStringList{"Výpočet algoritmu RZV nelze provést.\nUložte nejprve změněný záznam.",
                           "Výpočet algoritmů nelze provést.\nUložte nejprve změněný záznam."}));
    EXPECT_TRUE(m_engine->runs.isEmpty());
    // Drops the open edit so that the table does not enter TearDown in edit state.
    l->taAlgoritmy->Cancel();
}

TEST_F(StatementAlgorithmsWindowTest, OneStatementRunsOverTheTrackedPeriodAndKeepsTheRecord) {
    // Starts on the second RZV row on purpose: going back by statement code alone would find
    // Aktiva first, and the last check of this test would fail.
    ASSERT_TRUE(l->taAlgoritmy->Locate(QStringLiteral("Text"), QStringLiteral("Pasiva")));
    m_form->PopupPrepare();
    EXPECT_EQ(m_form->miPrepocetVykazu()->text(), QStringLiteral("Přepočíst výkaz RZV"));
    m_boxes.push(IDOK);
    m_form->PrepocetVykazu();
    EXPECT_EQ(m_engine->runs, QStringList{"RZV"});
    // One run, proposed the first day of the tracked period that SetUp stored for the company.
    EXPECT_EQ(m_engine->proposedOd, std::vector<double>{TDateTime::encodeDate(2024, 1, 1).value()});
    EXPECT_EQ(m_boxes.texts(), QStringList{"Proběhl přepočet výkazu RZV.\n\nspočteno"});
    EXPECT_EQ(l->taAlgoritmy->FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("Pasiva"));
}

TEST_F(StatementAlgorithmsWindowTest, ACancelOnTheThirdStatementStopsAfterTwo) {
    ASSERT_TRUE(l->taAlgoritmy->Locate(QStringLiteral("VykazId"), QStringLiteral("VZZ")));
    m_engine->cancelAt = 3;
    m_boxes.push(IDOK);
    m_boxes.push(IDOK);
    m_form->PrepocetVsech();
    // The third run is listed although it fails, because the engine records before it refuses. ZZZ
    // is missing, so the loop ended there.
    EXPECT_EQ(m_engine->runs, (QStringList{"AAA", "RZV", "VZZ"}));
    EXPECT_EQ(m_boxes.texts().size(), 2);
    const double start = TDateTime::encodeDate(2024, 1, 1).value();
    // The engine adds a day on each success: the first run turns 1 January into 2 January, the
    // second into 3 January, and that is what the third is offered.
    EXPECT_EQ(m_engine->proposedOd, (std::vector<double>{start, start + 1, start + 2}))
        << "each statement is proposed the dates chosen for the one before";
    EXPECT_EQ(Current(), QStringLiteral("VZZ"));
}

TEST_F(StatementAlgorithmsWindowTest, CompletionTicksTheMissingAndAsksBeforeOverwriting) {
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // The shown boxes add up over both passes of the loop, so the new one is counted from
        // here.
        const std::size_t before = m_boxes.shown().size();
        QStringList preTicked;
        // The handler stands for the user in the choice dialog. It captures locals of this pass by
        // reference, so it has to be replaced before the pass ends.
        const auto previous = DialogService::setHandler([&](QWidget &dialog) {
            auto &choice = static_cast<TfmVyberMzN &>(dialog);
            // The ticks are read before RZV is ticked below; in the other order RZV would count as
            // ticked by the window.
            for (int i = 0; i < choice.cklbItems()->count(); ++i)
                if (choice.IsChecked(i))
                    preTicked << choice.cklbItems()->item(i)->text();
            choice.cklbItems()->item(0)->setCheckState(Qt::Checked); // RZV exists already
            choice.SetModalResult(mrOk);
            return choice.ModalResult();
        });
        m_boxes.push(answer);
        m_form->DoplnitAlgoritmy(2002);
        // Restored ahead of the assertions, since a failing ASSERT leaves the test at once and
        // would keep the handler installed.
        DialogService::setHandler(previous);
        EXPECT_EQ(preTicked, QStringList{"PRL - Příloha"});
        ASSERT_EQ(m_boxes.shown().size(), before + 1);
        EXPECT_EQ(
            m_boxes.shown().back().text,
            QStringLiteral("Uvedené algoritmy v tabulce algoritmů již existují.\r\rRZV - Rozvaha\r\rChcete "
                           "přepsat uvedené algoritmy?"));
        EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Doplnit algoritmy pro rok 2002"));
        ASSERT_FALSE(m_engine->copies.empty());
        const AlgoritmyFakeEngine::Copy &copy = m_engine->copies.back();
        // Answering No does not call off the copy: both codes are still passed on, and only the
        // overwrite flag follows the answer. VZZ was left unticked, so it is absent.
        EXPECT_EQ(copy.kody, (QStringList{"RZV", "PRL"}));
        EXPECT_EQ(copy.prepsat, answer == IDYES);
        EXPECT_TRUE(copy.vzory.endsWith(QStringLiteral("LDATA/S")));
        EXPECT_EQ(QDir::cleanPath(copy.cil), QDir::cleanPath(unit + QStringLiteral("/LDATA/S")));
    }
}

TEST_F(StatementAlgorithmsWindowTest, WithoutAnEngineTheCommandsAreDisabled) {
    m_form->UpdateMenus();
    for (QAction *a : {m_form->miPrepocetVykazu(), m_form->miPrepocetVsech(), m_form->miDoplnit2001(),
                       m_form->miDoplnit2002()})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // Removes the engine while the window stays open; the actions are checked after a further
    // UpdateMenus, which reads the new state.
    RegistersProviders().VypocetVykazu.Register(nullptr);
    m_form->UpdateMenus();
    for (QAction *a : {m_form->miPrepocetVykazu(), m_form->miPrepocetVsech(), m_form->miDoplnit2001(),
                       m_form->miDoplnit2002()})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(m_form->miDoplnit2002()->text(), QStringLiteral("D&oplnit algortimy pro rok 2002"));
}

TEST_F(StatementAlgorithmsWindowTest, ASingleEntryUnitClosesTheWindow) {
    // QPointer turns null when the window is deleted, so the final check can look at it without
    // touching a dead object.
    QPointer<TfmLAlgoritmy> form = m_form;
    typ = QStringLiteral("J");
    m_form->CompanyChanged();
    // No event loop runs in the test, so pending deleteLater calls are carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull() || form->IsDestroying());
}

} // namespace
