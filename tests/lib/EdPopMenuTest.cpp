// The standard context menu of the data controls: its items' captions and enabled states follow
// the focused control's field and marks, and its commands act on that control.

#include "DataFormFixture.h"

#include "lib/FDBGrid.h"
#include "lib/FEdPopMenu.h"
#include "lib/FieldsInfo.h"
#include "lib/MarkedRows.h"

namespace {

// Puts a four-column grid over the fixture's table and joins it to a field hub and the menu. Tests
// choose a record and a column, then read or trigger items by object name.
class EdPopMenuTest : public DataFormFixture {
protected:
    void SetUp() override {
        DataFormFixture::SetUp();
        if (IsSkipped())
            return;
        hub.SetDataSource(&source);
        hub.ClearSort();
        grid = new TFDBGrid(form.get());
        grid->setGeometry(0, 0, 320, 200);
        grid->SetColumns({"Id", "Nazev", "Ok", "Typ"});
        grid->SetDataSource(&source);
        grid->SetFieldsInfo(&hub);
        grid->SetPopupMenu(&menu);
        grid->show();
        grid->setFocus();
        // Column 1 is Nazev, the field that the sort and mark items act on in these tests.
        grid->SetSelectedIndex(1);
    }
    void TearDown() override {
        // The grid belongs to the form, not to this class, so it lets go of the hub before the
        // base takes its own objects down.
        grid->SetFieldsInfo(nullptr);
        DataFormFixture::TearDown();
    }
    QAction *Item(const char *name) const { return menu.Item(name); }
    QString Text(const char *name) const { return Item(name)->text(); }
    // Refreshes the items first, because triggering a disabled action does nothing and its state
    // may date from an earlier record or column.
    void Click(const char *name) {
        menu.UpdateItems();
        Item(name)->trigger();
    }

    TFFieldsInfo hub;
    TFEdPopMenu menu;
    TFDBGrid *grid = nullptr;
};

TEST_F(EdPopMenuTest, MarkingItemsReadAfterTheMarksAndSwitchOffWhileEditing) {
    menu.UpdateItems();
    EXPECT_EQ(Text("miOznacZaznam"), "&Označit");
    EXPECT_EQ(Text("miOznacVse"), "Označit &všechny");
    EXPECT_TRUE(Item("miOznacZaznam")->isEnabled());
    // One marked record is enough to turn both captions into their cancelling form.
    t.MarkedRows()->ToggleCurrent();
    menu.UpdateItems();
    EXPECT_EQ(Text("miOznacZaznam"), "Zrušit &označení");
    EXPECT_EQ(Text("miOznacVse"), "Zrušit označení &všech");
    t.Edit();
    menu.UpdateItems();
    EXPECT_FALSE(Item("miOznacZaznam")->isEnabled());
    EXPECT_FALSE(Item("miOznacVse")->isEnabled());
    t.Cancel();
    // With a mark present this item clears the marks; the item below then finds none and marks the
    // current record.
    Click("miOznacVse");
    EXPECT_EQ(t.MarkedRows()->Count(), 0);
    Click("miOznacZaznam"); // marks and moves on
    EXPECT_EQ(t.MarkedRows()->Count(), 1);
    EXPECT_EQ(Id(), 2);
}

TEST_F(EdPopMenuTest, SortAndMarkItemsFollowTheFieldUnderTheCursor) {
    menu.UpdateItems();
    EXPECT_TRUE(Item("miAZorder")->isEnabled());
    EXPECT_TRUE(Item("miNOorder")->isChecked());
    Click("miZAorder");
    int position = 0;
    // The sort is held in the hub under the field's name, and the grid's first row shows that the
    // data follow it.
    EXPECT_EQ(hub.FindSortPos("Nazev", position), ssDescending);
    EXPECT_EQ(grid->GridModel()->index(0, 1).data().toString(), "gama");
    menu.UpdateItems();
    EXPECT_TRUE(Item("miZAorder")->isChecked());
    EXPECT_FALSE(Item("miTabelator")->isChecked());
    Click("miTabelator");
    EXPECT_TRUE(hub.GetTabStop("Nazev"));
    Click("miDuplikace");
    EXPECT_TRUE(hub.GetDuplicate("Nazev"));
    menu.UpdateItems();
    EXPECT_TRUE(Item("miTabelator")->isChecked());
    EXPECT_TRUE(Item("miDuplikace")->isChecked());
    // Without a hub the field items are off and nothing is checked.
    grid->SetFieldsInfo(nullptr);
    menu.UpdateItems();
    for (const char *name : {"miAZorder", "miZAorder", "miNOorder", "miTabelator", "miDuplikace"}) {
        EXPECT_FALSE(Item(name)->isEnabled()) << name;
        EXPECT_FALSE(Item(name)->isChecked()) << name;
    }
}

TEST_F(EdPopMenuTest, DeleteTakesTheMarkedRecordsAndDuplicateMovesOnOnlyWhenItCopied) {
    Goto(2);
    t.MarkedRows()->ToggleCurrent();
    Goto(3);
    t.MarkedRows()->ToggleCurrent();
    // The current record is deliberately an unmarked one: records 2 and 3 go and record 1 stays.
    Goto(1);
    Click("miSmazat");
    EXPECT_EQ(Stored("Id"), (QStringList{"1", "4"}));

    t.First();
    grid->SetSelectedIndex(3);
    Click("miDuplikovat"); // the first record has nothing before it
    EXPECT_EQ(grid->SelectedIndex(), 3);
    // Records 1 and 4 are left, so this stands on 4, which takes "alfa" from record 1; the cursor
    // then moves from column 1 to 2.
    t.Next();
    grid->SetSelectedIndex(1);
    Click("miDuplikovat");
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), "alfa");
    EXPECT_EQ(grid->SelectedIndex(), 2);
    t.Cancel();

    QStringList forwarded;
    // Set after the earlier clicks, so the list holds just the two items that are passed on to the
    // owner.
    menu.OnItemClick = [&](QAction *item) { forwarded << item->objectName(); };
    Click("miSestavy");
    Click("miExportDoTextu");
    EXPECT_EQ(forwarded, (QStringList{"miSestavy", "miExportDoTextu"}));
}

TEST_F(EdPopMenuTest, F5OpensTheMenuAtTheCurrentCell) {
    bool shown = false;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        shown = true;
        // The close is queued because the menu is not visible yet at this signal; it runs once
        // events are handled again, so a menu that waits for the user cannot hang the test.
        QMetaObject::invokeMethod(&menu, &QMenu::close, Qt::QueuedConnection);
    });
    QTest::keyClick(grid, Qt::Key_F5);
    EXPECT_TRUE(shown);
    menu.close();
}

} // namespace
