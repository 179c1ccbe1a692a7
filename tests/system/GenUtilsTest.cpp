/*
 * Checks general helpers: VAT amounts, joined texts, free disk space, searching and filtering of
 * tables, and copying of menus. The VAT functions are tested first with the rounding switches
 * passed in, then through wrappers that take them from the registered company settings. Message
 * boxes are answered from a queue, so a reply must be pushed before the call that shows the box,
 * and the texts shown are read back afterwards. The table tests work on one small table that is
 * created and filled anew for each of them.
 */
#include "SystemAppFixture.h"

#include "lib/DataSetUtils.h"
#include "lib/FileUtils.h"
#include "platform/db/TDataSource.h"
#include "system/GenUtils.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/support/FakeProviders.h"
#include "tests/support/WidgetApp.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <cmath>

namespace {

TEST(VatTest, FormulasAndRoundingRules) {
    // 21 / 121 = 0.17355... becomes 0.1736, and 0.1736 * 121 = 21.0056 where the exact share would
    // be 21. The rounded variant then gives 21.01.
    EXPECT_NEAR(DphZCelkem(21, 121), 21.0056, 1e-9);
    EXPECT_DOUBLE_EQ(DphZCelkemZaokr(21, 121), 21.01);
    EXPECT_NEAR(DphZeZakladu(21, 100.2), 21.042, 1e-9);
    EXPECT_DOUBLE_EQ(DphZeZakladuZaokr(21, 100.2), 21.04);
    // The coefficient is rounded to 4 places before it is applied: 15 / 115 = 0.130434... -> 0.1304.
    EXPECT_NEAR(DphZCelkem(15, 1000), 130.4, 1e-9);

    // The plain rule steps up to the next tenth away from zero (12.34 -> 12.4, -12.34 -> -12.4);
    // the Slovak one goes to the nearest tenth, halves away from zero (12.34 -> 12.3, 12.35 ->
    // 12.4). The optional function stops at hundredths while both switches are off, and roundUp
    // makes no difference once slovak is on.
    struct Case {
        bool roundUp, slovak;
        double x, rule, optional;
    } cases[] = {
        // ZaokrouhliDPH (roundUp ignored) and ZaokrouhliDPHVolitelne of the same amount.
        {false, false, 12.344, 12.4, 12.34},
        {true, false, 12.344, 12.4, 12.4},
        {false, true, 12.344, 12.3, 12.3},
        {true, true, 12.344, 12.3, 12.3},
        {false, true, 12.35, 12.4, 12.4},
        {true, false, -12.341, -12.4, -12.4},
        {false, false, -12.341, -12.4, -12.34},
        {false, true, -12.35, -12.4, -12.4},
        {true, false, 21.0, 21.0, 21.0},
        // Rounded to hundredths first: 12.3001 stays 12.30, no step up to 12.4.
        {true, false, 12.3001, 12.3, 12.3},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(ZaokrouhliDPH(c.slovak, c.x), c.rule) << c.x << " slovak " << c.slovak;
        EXPECT_DOUBLE_EQ(ZaokrouhliDPHVolitelne(c.roundUp, c.slovak, c.x), c.optional)
            << c.x << " up " << c.roundUp << " slovak " << c.slovak;
    }
}

class CompanyVatTest : public SystemAppTest {};

TEST_F(CompanyVatTest, WrappersReadTheUnitsSettingsOnEveryCall) {
    // No unit settings registered: neither rule is on.
    EXPECT_DOUBLE_EQ(DPHZeZakladu(21, 100.2), 21.1);
    // DPHZeZakladu applies the step to tenths whatever the settings: 21.042 -> 21.04 -> 21.1. The
    // Zaok variant is the one that waits for a switch and stays at 21.04 here.
    EXPECT_DOUBLE_EQ(DPHZeZakladuZaok(21, 100.2), 21.04);
    TFakeCompanySettings &company = RegisterFakeCompanySettings();
    // References into the registered settings, flipped between the calls below; a wrapper that
    // remembered a switch from an earlier call would return the former amount.
    bool &slovak = company.slovensko, &up = company.nahoru;
    up = true;
    EXPECT_DOUBLE_EQ(DPHZeZakladu(21, 100.2), 21.1);
    EXPECT_DOUBLE_EQ(DPHZeZakladuZaok(21, 100.2), 21.1);
    EXPECT_DOUBLE_EQ(DPHZCelkem(21, 121), 21.1);
    EXPECT_DOUBLE_EQ(DPHZCelkemZaok(21, 121), 21.1);
    up = false;
    EXPECT_DOUBLE_EQ(DPHZCelkemZaok(21, 121), 21.01);
    // To the nearest tenth both amounts come down to 21.0: 21.04 from the base and 21.01 from the
    // total. Before, the step up made 21.1 of them.
    slovak = true;
    EXPECT_DOUBLE_EQ(DPHZeZakladu(21, 100.2), 21.0);
    EXPECT_DOUBLE_EQ(DPHZCelkem(21, 121), 21.0);
    EXPECT_DOUBLE_EQ(DPHZeZakladuZaok(21, 100.2), 21.0);
}

TEST(GenTextsTest, JoiningNamesAndAccounts) {
    // The separator appears only between two texts that are not empty; the flag chooses a line
    // break over a comma.
    EXPECT_EQ(JoinTexts(QString(), QString(), false), QString());
    EXPECT_EQ(JoinTexts(QStringLiteral("a"), QString(), true), QStringLiteral("a"));
    EXPECT_EQ(JoinTexts(QString(), QStringLiteral("b"), false), QStringLiteral("b"));
    EXPECT_EQ(JoinTexts(QStringLiteral("a"), QStringLiteral("b"), false), QStringLiteral("a, b"));
    EXPECT_EQ(JoinTexts(QStringLiteral("a"), QStringLiteral("b"), true), QStringLiteral("a\r\nb"));
    EXPECT_EQ(ComposeFullName(QStringLiteral("Ing."), QStringLiteral("Jana"), QStringLiteral("Nováková"),
                              QStringLiteral("Černá"), QStringLiteral("CSc.")),
              QStringLiteral("Ing. Jana Nováková, roz. Černá, CSc."));
    // Missing parts take their separators and the "roz." with them, so no stray comma or space is
    // left.
    EXPECT_EQ(ComposeFullName(QString(), QStringLiteral("Jan"), QString(), QString(), QString()),
              QStringLiteral("Jan"));
    EXPECT_EQ(FullBankAccount(QStringLiteral("123-456"), QString()), QStringLiteral("123-456"));
    EXPECT_EQ(FullBankAccount(QStringLiteral("123-456"), QStringLiteral("0100")),
              QStringLiteral("123-456/0100"));
}

TEST_F(CompanyVatTest, DiskSpaceWarnsBelowTheMinimum) {
    const QString path = Root(QString());
    // 30 MB free of 30: enough, silently; unknown space counts as enough.
    EXPECT_TRUE(CheckDiskSpaceFree(path, 30, 30, true, true));
    EXPECT_TRUE(CheckDiskSpaceFree(path, -1, 30, true, false));
    // With the fourth argument off the shortage is reported by the result alone. No box is used
    // up, which the count of three below relies on.
    EXPECT_FALSE(CheckDiskSpaceFree(path, 29, 30, false, false));
    // The replies are taken in this order. No stops the work and Yes lets it go on despite the
    // shortage. The last call does not ask, so OK merely closes the warning and the result remains
    // false.
    m_boxes.push(IDNO);
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    EXPECT_FALSE(CheckDiskSpaceFree(path, 29, 30, true, true));
    EXPECT_TRUE(CheckDiskSpaceFree(path, 29, 30, true, true));
    EXPECT_FALSE(CheckDiskSpaceFree(path, 29, 30, true, false));
    const QString warning = QStringLiteral("Volné místo na disku s daty %1 je již pouze 29,00 MB.\n"
                                           "Minimální doporučovaná velikost je 30 MB.\n"
                                           "Doporučuje se nejprve uvolnit příslušný prostor.")
                                .arg(path);
    // Three boxes for three calls: the earlier calls, with enough, unknown or silently short
    // space, showed none.
    ASSERT_EQ(m_boxes.shown().size(), 3u);
    EXPECT_EQ(m_boxes.texts()[0], warning + QStringLiteral("\nChcete přesto pokračovat?"));
    EXPECT_EQ(m_boxes.shown()[0].flags & mb::TYPEMASK, mb::YESNO);
    EXPECT_EQ(m_boxes.texts()[2], warning);

    // The real drive: far more than it has is short, what it has is enough.
    const qint64 free = DiskFreeMB(path);
    ASSERT_GT(free, 0);
    EXPECT_TRUE(CheckDiskSpace(path, int(std::min<qint64>(free, 1000)), true, true));
    // Twice the free space plus 10 is more than the drive has, even when little is left. The cap
    // keeps the figure within int.
    EXPECT_FALSE(CheckDiskSpace(path, int(std::min<qint64>(free * 2 + 10, 1 << 30)), false, false));
}

// Odberatel alternates between 10 and 20, so a filter on it keeps two of the four rows and hides
// the other two: 1 and 3, or 2 and 4.
class GenDataTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        create(QStringLiteral("FAKT.DB"),
               {{"Cislo", ftInteger}, {"Odberatel", ftInteger}, {"Text", ftString, 20}},
               QStringLiteral("Cislo"));
        m_table = table(QStringLiteral("FAKT.DB"));
        m_table->Open();
        fill(*m_table, {{1, 10, QStringLiteral("a")},
                        {2, 20, QStringLiteral("b")},
                        {3, 10, QStringLiteral("c")},
                        {4, 20, QStringLiteral("d")}});
    }
    TTable *m_table = nullptr;
    // Answers the message boxes here, as this fixture is built on DbTest and not on SystemAppTest.
    ScriptedResponder m_boxes;
};

TEST_F(GenDataTest, RecExistsSearchesPastFilterWithoutMoving) {
    // The filter shows records 1 and 3, and Last() stops on 3. Record 4, searched for below, is
    // hidden by it, while 9 does not exist at all.
    ASSERT_TRUE(ApplyFilterText(m_table, QStringLiteral("Odberatel=10"), {}));
    m_table->Last();
    const QString current = m_table->FieldByName(QStringLiteral("Text"))->AsString();
    int scrolls = 0;
    m_table->AfterScroll = [&](TDataSet *) { ++scrolls; };
    EXPECT_TRUE(RecExists(m_table, QStringLiteral("Cislo"), 4));
    EXPECT_FALSE(RecExists(m_table, QStringLiteral("Cislo"), 9));
    // The search must leave no trace: the same current record, the filter still on and two rows
    // visible.
    EXPECT_EQ(m_table->FieldByName(QStringLiteral("Text"))->AsString(), current);
    EXPECT_TRUE(m_table->Filtered());
    EXPECT_EQ(m_table->RecordCount(), 2);

    // A record being edited stays as typed; the search sees the posted records.
    m_table->Edit();
    m_table->FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("typed"));
    // Record 2 is hidden by the filter as well. Posting or cancelling the edit to make the search
    // possible would store or lose what the user has typed.
    EXPECT_TRUE(RecExists(m_table, QStringLiteral("Cislo"), 2));
    EXPECT_EQ(m_table->State(), dsEdit);
    EXPECT_EQ(m_table->FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("typed"));
    m_table->Cancel();

    m_table->Close();
    // The error names the table by its object name, so one is set before the call.
    m_table->setObjectName(QStringLiteral("tbFakt"));
    try {
        RecExists(m_table, QStringLiteral("Cislo"), 1);
        // Reached only if no exception came; without it a silent return would pass the test.
        ADD_FAILURE() << "no error on a closed table";
    } catch (const ELocateEx &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nelze provést RecExists nad zavřenou tabulkou (tbFakt)."));
    }
}

TEST_F(GenDataTest, ApplyFilterTextSetsRemovesAndRefusesBadConditions) {
    EXPECT_TRUE(ApplyFilterText(m_table, QStringLiteral("Odberatel=20"), {}));
    EXPECT_EQ(column(*m_table, QStringLiteral("Cislo")), (QStringList{"2", "4"}));
    m_boxes.push(IDOK);
    // The doubled equals sign makes the condition invalid. The user gets one box, for which the
    // reply was pushed above, and the caller gets false.
    EXPECT_FALSE(ApplyFilterText(m_table, QStringLiteral("Odberatel=="), {}));
    EXPECT_EQ(m_boxes.texts().value(0),
              QStringLiteral("Byla zadána neplatná hodnota v podmínce pro výběr.\nOperaci nelze provést."));
    // The former filter stays in force.
    EXPECT_EQ(column(*m_table, QStringLiteral("Cislo")), (QStringList{"2", "4"}));
    // An empty condition is not an error but the way to remove the filter: its text is cleared and
    // it is switched off, so all four rows are back.
    EXPECT_TRUE(ApplyFilterText(m_table, QString(), {}));
    EXPECT_FALSE(m_table->Filtered());
    EXPECT_TRUE(m_table->Filter().isEmpty());
    EXPECT_EQ(m_table->RecordCount(), 4);

    // An unfiltered table keeps no trace of a refused condition.
    m_boxes.push(IDOK);
    // The option is passed along with the bad condition so that the checks below cover it too:
    // text, switch and options must all be as before the call.
    EXPECT_FALSE(ApplyFilterText(m_table, QStringLiteral("Odberatel=="), TFilterOptions(foCaseInsensitive)));
    EXPECT_FALSE(m_table->Filtered());
    EXPECT_TRUE(m_table->Filter().isEmpty());
    EXPECT_EQ(m_table->FilterOptions(), TFilterOptions());
}

TEST_F(GenDataTest, DataSourcesKeepAFilterInfoPerSource) {
    TDataSource main, other;
    main.SetDataSet(m_table);
    TDataSources list;
    list.Add(&main);
    // This source has no data set; its filter info is handed over ready-made, and the list takes
    // ownership of it.
    list.Add(&other, std::make_unique<TFilterInfo>(m_table, TFilterRecordEvent(), QStringLiteral("Cislo=1"),
                                                   TFilterOptions(foCaseInsensitive), true));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetDataSource(0), &main);
    // Added without an info, the first source gets one made from its own data set, with the filter
    // off and empty.
    EXPECT_EQ(list.GetFilterInfo(0)->DataSet, m_table);
    EXPECT_FALSE(list.GetFilterInfo(0)->Filtered);
    EXPECT_TRUE(list.GetFilterInfo(0)->Filter.isEmpty());
    EXPECT_EQ(list.GetFilterInfo(1)->Filter, QStringLiteral("Cislo=1"));
    // Replaces the info at index 1 as a whole, so the former condition is gone and not merged with
    // the new one.
    list.SetFilterInfo(
        1, std::make_unique<TFilterInfo>(nullptr, TFilterRecordEvent(), QString(), TFilterOptions(), false));
    EXPECT_TRUE(list.GetFilterInfo(1)->Filter.isEmpty());
}

TEST(PopupMenuTest, CopyTriggersTheOriginalAndRemoveKeepsDesignItems) {
    // A QWidget cannot be created without a running QApplication, so this comes before any window
    // or menu.
    ASSERT_TRUE(widgetApp());
    QWidget form;
    QMenu popup(&form);
    auto *design = new QAction(QStringLiteral("Tisk"), &form); // owned by the window: design time
    design->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    popup.addAction(design);
    QAction *added = popup.addAction(QStringLiteral("Pohled 1")); // owned by the menu: run time
    added->setCheckable(true);
    added->setChecked(true);
    QMenu *sub = popup.addMenu(QStringLiteral("Další"));
    sub->addAction(QStringLiteral("Vnořená"));
    int prepared = 0, printed = 0;
    QObject::connect(&popup, &QMenu::aboutToShow, [&] { ++prepared; });
    QObject::connect(design, &QAction::triggered, [&] { ++printed; });

    QMenu target;
    // The copy first announces the source menu as about to show, once, so that handlers which
    // prepare its items run before they are copied.
    CopyPopupMenuItems(&popup, &target, &form);
    EXPECT_EQ(prepared, 1);
    // The component the menu was opened for is left on the source menu as a property, where
    // handlers can find it.
    EXPECT_EQ(popup.property("PopupComponent").value<QObject *>(), &form);
    ASSERT_EQ(target.actions().size(), 3);
    EXPECT_EQ(target.actions()[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_TRUE(target.actions()[1]->isChecked());
    ASSERT_TRUE(target.actions()[2]->menu());
    // The submenu is copied with its contents, not just its caption.
    EXPECT_EQ(target.actions()[2]->menu()->actions().value(0)->text(), QStringLiteral("Vnořená"));
    // The copy is a separate action, yet triggering it must reach the handler connected to the
    // original.
    target.actions()[0]->trigger();
    EXPECT_EQ(printed, 1);

    // Ownership decides: Tisk belongs to the window and stays, while the entry and the submenu
    // added through the menu go.
    RemoveDynamicMenuItems(&popup);
    ASSERT_EQ(popup.actions().size(), 1);
    EXPECT_EQ(popup.actions()[0], design);
    // Everything in the target was put there by the copying, the twin of Tisk included, so nothing
    // remains.
    RemoveDynamicMenuItems(&target);
    EXPECT_TRUE(target.actions().isEmpty());
}

} // namespace
