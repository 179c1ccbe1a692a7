// The view editor, the views manager with the save-as dialog, and the search dialog, over the
// real views tables of the shared global folder and a data window on a small table.

#include "FormsFixture.h"

#include "forms/FilterHistory.h"
#include "forms/FormHledani.h"
#include "forms/FormPohEditor.h"
#include "forms/FormPohledy.h"
#include "forms/FormUlozJako.h"
#include "forms/FormsSetup.h"
#include "forms/Hledani.h"
#include "forms/Pohledy.h"
#include "lib/AskValue.h"
#include "lib/FDBFilterGrid.h"
#include "lib/FFilter.h"
#include "lib/FieldsInfo.h"
#include "platform/ui/DialogService.h"
#include "system/FolderLayout.h"
#include "tests/support/LogCapture.h"
#include "tests/system/SystemAppFixture.h"

#include "ui_FormHledani.h"
#include "ui_FormPohEditor.h"
#include "ui_FormUlozJako.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStatusBar>

namespace {

class ViewsDialogsTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        RegisterForms();
        InstallGlobalData();
        UserWithRights({});
        QDir().mkpath(Root("data"));
        // The records are chosen for the filters and searches: names that differ, one null, one
        // with an apostrophe and capitals, and four distinct amounts, so a filter by one cell's
        // value finds a single record.
        CreatePolozky(Root("data"), ftCurrency,
                      {{1, "abc", QDate(2026, 12, 1), 12.5},
                       {2, QVariant(), QDate(2026, 12, 2), 80.0},
                       {3, "O'Neil", QDate(2026, 12, 3), 300.0},
                       {4, "Delta", QDate(2026, 12, 4), 10.0}});
        host = std::make_unique<TestHost>(Root("Varnel.ini"));
        // The former host is kept so that TearDown can put it back. The windows opened by the
        // tests need the new one in place first.
        previousHost = SetFormsHost(host.get());
        module = std::make_unique<TestModule>(Root("data"), "POLOZKY.DB", "dsPolozky");
        // A second source over the same table, under another name, so that two data windows can be
        // open with a module each.
        module2 = std::make_unique<TestModule>(Root("data"), "POLOZKY.DB", "dsDruhy");
    }
    void TearDown() override {
        // The handlers set by the tests refer to their local variables, so none may stay behind
        // when windows are closed here.
        DialogService::setHandler({});
        // A test may leave its record in edit, as answering No to the save question does. The edit
        // is cancelled so that the windows close over tables in the browse state.
        for (TestModule *m : {module.get(), module2.get()})
            if (m->table->Active() && m->table->State() != dsBrowse)
                m->table->Cancel();
        // The windows go first, while their host and data modules still exist. The host is then
        // replaced by the former one before it is destroyed, and the modules follow.
        host->CloseAll();
        SetFormsHost(previousHost);
        host.reset();
        module.reset();
        module2.reset();
        SystemAppTest::TearDown();
    }
    // The window's name without its "fm" prefix is what the views are stored under: "fmPolozky"
    // shows as "Polozky" in titles and in the header records.
    TfmTestData *Open(const QString &name = QStringLiteral("fmPolozky"), TestModule *m = nullptr) {
        return CreateForm<TfmTestData>(name, m ? m : module.get(), QStringList{"Nazev", "Castka"});
    }
    TTable *Table() { return module->table; }
    void GoTo(int id) { ASSERT_TRUE(Table()->Locate("Id", id)); }
    // An editor on the window's present state, as the data window opens it.
    TfmPohEditor *Editor(TFormPohled &view, bool filterPage = false, TField *field = nullptr) {
        // The view takes over the window's present state before the editor starts from it. The
        // editor keeps a pointer to the view, so the view must live as long as the editor does.
        view.CaptureCurrent();
        auto *editor = CreateForm<TfmPohEditor>();
        EXPECT_TRUE(editor->Init(&view, module->source, field, filterPage, nullptr));
        return editor;
    }
    // Runs the editor modally; the action drives it and ends it.
    int RunModal(TfmAbs *window, const std::function<void()> &action) {
        // The handler takes the place of the modal loop. The action is captured by reference,
        // which is enough because ShowModal returns before this method does, and the handler is
        // removed right after.
        DialogService::setHandler([&](QWidget &) {
            action();
            return mrCancel;
        });
        const int result = window->ShowModal();
        DialogService::setHandler({});
        return result;
    }
    static TFFilterNode Node(const char *field, TFilterOperator op, const QString &value, bool quoted) {
        TFFilterNode n;
        n.Field = field;
        n.Operator = op;
        n.Value = value;
        n.Quoted = quoted;
        return n;
    }
    // Returns the stored entries as "key=title" lines, the recent ones before the named ones. The
    // separate lists are not needed by the tests.
    QStringList History(const QString &id) {
        QStringList all, named, recent;
        LoadFilterHistory(id, all, named, recent);
        return all;
    }
    // Writes a view's header record straight into the shared table, without any column data. It
    // has to be there before the data window opens and reads its views. UID 7 stands for the
    // logged-on user, and another UID makes the view somebody else's.
    void AddHeader(qint32 id, qint32 uid, const QString &name) {
        TTable t;
        t.SetDatabaseName(Param().GetGDataSDir());
        t.SetTableName("GZWP.DB");
        t.Open();
        t.Append();
        t.FieldByName("PohledID")->SetAsInteger(id);
        t.FieldByName("UID")->SetAsInteger(uid);
        t.FieldByName("Form")->SetAsString("Polozky");
        t.FieldByName("Pohled")->SetAsString(name);
        t.Post();
    }
    // Lists the captions of the enabled buttons in a fixed order, so one comparison checks both
    // those that are open and those that are closed.
    QStringList Buttons(TfmPohledy *m) {
        QStringList enabled;
        for (QPushButton *b :
             {m->btNovy(), m->btZkopirovat(), m->btSmazat(), m->btVlastnosti(), m->btPouzit(), m->btKonec()})
            if (b->isEnabled())
                enabled << b->text();
        return enabled;
    }

    std::unique_ptr<TestHost> host;
    TFormsHost *previousHost = nullptr;
    std::unique_ptr<TestModule> module, module2;
};

// ---- editor --------------------------------------------------------------------------------

TEST_F(ViewsDialogsTest, EditorDoesNotOpenWhileARecordIsEdited) {
    TfmTestData *f = Open();
    // Yes comes first because it posts the record and leaves the table in the browse state. No
    // leaves the record in edit for TearDown to cancel. The editor stays closed after either
    // answer.
    for (int answer : {IDYES, IDNO}) {
        Table()->Edit();
        Table()->FieldByName("Nazev")->SetAsString(answer == IDYES ? "posted" : "kept");
        m_boxes.push(answer);
        TFormPohled view(f);
        view.CaptureCurrent();
        auto *editor = CreateForm<TfmPohEditor>();
        EXPECT_FALSE(editor->Init(&view, module->source, nullptr, false, nullptr));
        editor->CloseForm();
        EXPECT_TRUE(m_boxes.texts().back().contains("v tabulce 'POLOZKY'"));
        EXPECT_EQ(Table()->State(), answer == IDYES ? dsBrowse : dsEdit);
    }
}

// The record cannot be saved (another record has its key): the user is told why, the record
// stays in edit and the editor does not open.
TEST_F(ViewsDialogsTest, ARefusedSaveBeforeTheEditorIsShownAndLogged) {
    TfmTestData *f = Open();
    GoTo(2);
    Table()->Edit();
    Table()->FieldByName("Id")->SetAsInteger(1);
    // Two boxes are expected, and their answers are queued in order: Yes to the question whether
    // to save, then OK to the message that saving failed.
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    LogCapture log;
    TFormPohled view(f);
    view.CaptureCurrent();
    auto *editor = CreateForm<TfmPohEditor>();
    EXPECT_FALSE(editor->Init(&view, module->source, nullptr, false, nullptr));
    editor->CloseForm();
    ASSERT_EQ(m_boxes.texts().size(), 2);
    EXPECT_FALSE(m_boxes.texts().back().isEmpty());
    // The refused record keeps its edit state, so what the user typed is not lost.
    EXPECT_EQ(Table()->State(), dsEdit);
    EXPECT_TRUE(log.has("varnel.forms", "was not saved for the view editor"))
        << log.warnings().join('\n').toStdString();
}

TEST_F(ViewsDialogsTest, FilterStartsAsTheCellValueHeldAsData) {
    TfmTestData *f = Open();
    const struct {
        int id;
        const char *field;
        TFilterOperator op;
        QString value;
    } cases[] = {
        {1, "Nazev", TFilterOperator::Eq, "abc"},
        {2, "Nazev", TFilterOperator::IsEmpty, ""},
        {3, "Nazev", TFilterOperator::Eq, "O'Neil"},
        {1, "Castka", TFilterOperator::Eq, "12.5"},
    };
    for (const auto &c : cases) {
        GoTo(c.id);
        TFormPohled view(f);
        // A field passed to the editor together with the filter page makes it start with one
        // condition on that field, taken from the current record.
        TfmPohEditor *editor = Editor(view, true, Table()->FieldByName(c.field));
        EXPECT_EQ(editor->ui()->pcMain->currentWidget(), editor->ui()->tsVyber);
        const TFFilter filter = editor->FilterGrid()->CreateFilter();
        ASSERT_EQ(filter.Nodes.size(), 1u) << c.id;
        EXPECT_EQ(filter.Nodes[0].Field, c.field);
        EXPECT_EQ(filter.Nodes[0].Operator, c.op);
        // The decimal separator may be a comma or a point, so it is unified before the comparison.
        EXPECT_EQ(QString(filter.Nodes[0].Value).replace(u',', u'.'), c.value);
        // Applied, it selects exactly the records with that value.
        editor->btFilterPouzitClick();
        EXPECT_TRUE(Table()->Filtered());
        // For record 3 this shows that the apostrophe in O'Neil is handled as part of the value
        // and does not end the text early. For record 2 the operator for an empty value finds the
        // null name.
        EXPECT_EQ(Table()->RecordCount(), 1) << c.id;
        // The filter has to be switched off before the next case, or GoTo could not find a record
        // outside it.
        editor->btFilterNovyClick();
        EXPECT_FALSE(Table()->Filtered());
        editor->CloseForm();
        SettleEvents();
    }
}

TEST_F(ViewsDialogsTest, FilterHistoryKeepsFiveRecentAndNamesAskForANewName) {
    TfmTestData *f = Open();
    TFormPohled view(f);
    TfmPohEditor *editor = Editor(view, true);
    TFDBFilterGrid *grid = editor->FilterGrid();
    // Loading a filter replaces the conditions in the grid, so each call applies a single
    // condition and leaves one history entry.
    auto apply = [&](const QString &value) {
        TFFilter filter;
        filter.Nodes = {Node("Nazev", TFilterOperator::Contains, value, true)};
        grid->LoadFilter(&filter);
        editor->btFilterPouzitClick();
    };
    for (const char *value : {"a", "b", "c", "d", "e", "f"})
        apply(value);
    const QString dir = GetFiltryDir();
    // Six filters were applied and five are kept, so U1 is dropped. The numbers go on rising and
    // are not given out again.
    EXPECT_EQ(History("dsPolozky"),
              (QStringList{"U2=Nazev obsahuje b", "U3=Nazev obsahuje c", "U4=Nazev obsahuje d",
                           "U5=Nazev obsahuje e", "U6=Nazev obsahuje f"}));
    EXPECT_FALSE(QFile::exists(dir + "/fhdsPolozkyU1.txt")) << "the oldest entry's file is deleted";
    EXPECT_TRUE(QFile::exists(dir + "/fhdsPolozkyU6.txt"));
    // Used again: the newest.
    apply("c");
    // The filter on "c" was U3. Used again, it loses the old place and comes back under the next
    // number, U7, so the count stays at five.
    EXPECT_EQ(History("dsPolozky").back(), "U7=Nazev obsahuje c");
    // The combo box lists the newest entry first, while the stored index ends with it.
    EXPECT_EQ(editor->ui()->cbHistory->itemText(0), "Nazev obsahuje c");

    // A named save under a title taken asks for the name.
    editor->ui()->fedFilterUsrName->setText("Moje");
    // The title "Moje" is free at this point, so the filter is saved without a question. The same
    // call below finds it taken and opens the save-as dialog.
    editor->btFilterUlozitDoHistorieClick();
    DialogService::setHandler([](QWidget &w) {
        auto *dialog = qobject_cast<TfmUlozJako *>(&w);
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Uložit filtr jako");
        dialog->ui()->edNazev->setText("Druhá");
        dialog->ui()->btUlozit->click();
        return mrOk;
    });
    editor->btFilterUlozitDoHistorieClick();
    DialogService::setHandler({});
    // The first five entries are the recent ones, so the named ones begin at position 5.
    EXPECT_EQ(History("dsPolozky").mid(5), (QStringList{"N1=Moje", "N2=Druhá"}));

    // Damaged index lines are no entries.
    {
        QFile index(dir + "/fhdsPolozky.txt");
        ASSERT_TRUE(index.open(QIODevice::Append));
        // One line has no equals sign and the other has no key before it. Both are skipped when
        // the index is read, so the count stays at seven.
        index.write("bez rovnitka\r\n=jen titul\r\n");
    }
    EXPECT_EQ(History("dsPolozky").size(), 7);
    // An entry whose file is gone: the message, the grid emptied.
    QFile::remove(dir + "/fhdsPolozkyN1.txt");
    // The index still lists N1, so the combo box offers "Moje" although its file is gone. The loss
    // shows when the entry is chosen.
    FillFilterHistory("dsPolozky", editor->ui()->cbHistory);
    m_boxes.push(IDOK);
    editor->HistoryChosen(editor->ui()->cbHistory->findText("Moje"));
    EXPECT_EQ(m_boxes.texts().back(), "Soubor " + dir + "/fhdsPolozkyN1.txt nenalezen.");
    EXPECT_TRUE(grid->CreateFilter().IsEmpty());
    editor->CloseForm();
}

TEST_F(ViewsDialogsTest, BadInputLeavesTheWindowAsItWas) {
    TfmTestData *f = Open();
    TFormPohled view(f);
    TfmPohEditor *editor = Editor(view, true);
    // A value the amount cannot hold: the engine's message, the conditions switched off.
    TFFilter filter;
    // "abc" is compared with a numeric field, so the error comes from the engine when the filter
    // is applied and not from the editor beforehand.
    filter.Nodes = {Node("Castka", TFilterOperator::Gt, "abc", false)};
    editor->FilterGrid()->LoadFilter(&filter);
    m_boxes.push(IDOK);
    editor->btFilterPouzitClick();
    EXPECT_TRUE(m_boxes.texts().back().contains("'abc' není číslo"));
    EXPECT_FALSE(Table()->Filtered());
    // The condition is switched off rather than left active, so the grid yields an empty filter,
    // and the failed filter does not enter the history.
    EXPECT_EQ(editor->FilterGrid()->Connector(0), TFDBFilterGrid::kUnused);
    EXPECT_TRUE(editor->FilterGrid()->CreateFilter().IsEmpty());
    EXPECT_TRUE(History("dsPolozky").isEmpty());

    // Widths that are no positive whole number.
    editor->ui()->cklbSloupce->setCurrentRow(0);
    // The width shown for the selected column, which each refused entry must bring back.
    const QString before = editor->ui()->edSloupecWidth->text();
    for (const char *width : {"-5", "abc", ""}) {
        editor->ui()->edSloupecWidth->setText(width);
        m_boxes.push(IDOK);
        editor->edSloupecWidthExit();
        // The message ends with the text the user typed, after a carriage return, and for an empty
        // entry nothing follows it.
        EXPECT_EQ(m_boxes.shown().back().text, QStringLiteral("Neplatná hodnota šírky sloupce\r") + width);
        EXPECT_EQ(m_boxes.shown().back().caption, "Chyba");
        EXPECT_EQ(editor->ui()->edSloupecWidth->text(), before);
    }
    editor->CloseForm();
}

TEST_F(ViewsDialogsTest, OkAndStornoOfTheColumnsAndTheSort) {
    TfmTestData *f = Open();
    const QStringList columns = f->FDBGrid1()->Columns();
    TFormPohled view(f);
    TfmPohEditor *editor = Editor(view);
    Ui::fmPohEditor *ui = editor->ui();
    // OK with no visible column is refused on the columns page.
    ui->pcMain->setCurrentWidget(ui->tsVyber);
    // The dialog starts on the filter page, so the check further down proves that the refusal
    // itself switches to the columns page, where the fault can be corrected.
    EXPECT_EQ(RunModal(editor,
                       [&] {
                           ui->btClearSloupceVse->click();
                           EXPECT_FALSE(ui->btPouzitSloupce->isEnabled());
                           m_boxes.push(IDOK);
                           ui->ButtonOK->click();
                           EXPECT_EQ(m_boxes.texts().back(),
                                     "Alespoň jeden sloupec musí být zadán jako viditelný.");
                           EXPECT_EQ(ui->pcMain->currentWidget(), ui->tsSloupce);
                           // Only two columns applied, then Storno: the window as it was.
                           ui->btSetSloupceVse->click();
                           ui->cklbSloupce->item(0)->setCheckState(Qt::Unchecked);
                           ui->cklbSloupce->item(1)->setCheckState(Qt::Unchecked);
                           // Applying changes the window at once, before OK: two columns fewer are
                           // shown. Storno therefore has to restore the columns, not just drop the
                           // edits.
                           ui->btPouzitSloupce->click();
                           EXPECT_EQ(f->FDBGrid1()->Columns().size(), columns.size() - 2);
                           ui->btStorno->click();
                       }),
              mrCancel);
    EXPECT_EQ(f->FDBGrid1()->Columns(), columns);
    editor->CloseForm();

    // Two fields sorted descending: indexes 0 and 1, both direction 2, read back from the table.
    TFormPohled sorted(f);
    editor = Editor(sorted);
    ui = editor->ui();
    // The order of the checked items in the list decides the sort index, and the items carry the
    // field name in their user data. The expected indexes are worked out from it: with Nazev above
    // Castka they are 0 and 1, otherwise 1 and 0.
    QStringList order;
    for (int i = 0; i < ui->cklbTrideni->count(); ++i)
        order << ui->cklbTrideni->item(i)->data(Qt::UserRole).toString();
    // The table stands on its primary key: that sort is checked at first.
    for (int i = 0; i < ui->cklbTrideni->count(); ++i)
        ui->cklbTrideni->item(i)->setCheckState(Qt::Unchecked);
    ui->cklbTrideni->item(order.indexOf("Castka"))->setCheckState(Qt::Checked);
    ui->cklbTrideni->item(order.indexOf("Nazev"))->setCheckState(Qt::Checked);
    ui->rbKlesajici->click();
    editor->btPouzitTrideniClick();
    const TSloupce &s = editor->Part()->Sloupce;
    const bool nazevFirst = order.indexOf("Nazev") < order.indexOf("Castka");
    EXPECT_EQ(s.FindColumn("Nazev")->SortIndex, nazevFirst ? 0 : 1);
    EXPECT_EQ(s.FindColumn("Castka")->SortIndex, nazevFirst ? 1 : 0);
    EXPECT_EQ(s.FindColumn("Nazev")->SortDir, 2);
    EXPECT_EQ(s.FindColumn("Castka")->SortDir, 2);
    int position = -1;
    // This is asked of the window's own field information, so it shows that the sort reached the
    // table and not just the editor's view.
    EXPECT_EQ(f->fiMaster()->FindSortPos("Castka", position), ssDescending);
    EXPECT_TRUE(ui->rbKlesajici->isChecked());
    editor->CloseForm();
}

// ---- manager and save-as -------------------------------------------------------------------

TEST_F(ViewsDialogsTest, ManagerFollowsTheActiveDataWindow) {
    // With no data window open, the manager has an empty list, and closing it is the one thing it
    // allows.
    TfmPohledy *m = ShowPohledy();
    EXPECT_EQ(m->windowTitle(), "Pohledy");
    EXPECT_EQ(m->lbSeznam()->count(), 0);
    EXPECT_EQ(m->StatusBar1()->currentMessage(), "Pohled: ");
    EXPECT_EQ(Buttons(m), QStringList{"&Konec"});
    EXPECT_EQ(ShowPohledy(), m) << "one manager";

    AddHeader(1, 7, "Prvni");
    TfmTestData *a = Open();
    AddHeader(2, 7, "Jiny");
    TfmTestData *b = Open(QStringLiteral("fmJine"), module2.get());
    host->area->setActiveSubWindow(a->SubWindow());
    // The manager follows the activation of a data window, so the pending events are delivered
    // before it is examined.
    SettleEvents();
    EXPECT_EQ(m->DataForm(), a);
    EXPECT_EQ(m->windowTitle(), "Pohledy - Polozky");
    EXPECT_EQ(m->lbSeznam()->item(0)->text(), "Prvni");
    host->area->setActiveSubWindow(b->SubWindow());
    SettleEvents();
    EXPECT_EQ(m->DataForm(), b);
    // The second window is named "fmJine", and both header records belong to "Polozky", so it has
    // no views to list.
    EXPECT_EQ(m->lbSeznam()->count(), 0) << "the other window's views";
    b->CloseForm();
    a->CloseForm();
    SettleEvents();
    EXPECT_EQ(m->DataForm(), nullptr);
    EXPECT_EQ(Buttons(m), QStringList{"&Konec"});
}

TEST_F(ViewsDialogsTest, CommonViewOfAnotherUserIsUsedAndCopiedButNotChanged) {
    // UID 1 makes this view another user's, and 7 makes the next one the logged-on user's own.
    AddHeader(1, 1, "Spolecny");
    AddHeader(2, 7, "Muj");
    TfmTestData *f = Open();
    TfmPohledy *m = ShowPohledy();
    EXPECT_EQ(m->DataForm(), f);
    QListWidget *list = m->lbSeznam();
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(list->row(list->findItems("Spolecny", Qt::MatchExactly).first()));
    QListWidgetItem *common = list->currentItem();
    EXPECT_TRUE(common->data(Qt::UserRole + 1).toBool()) << "bold";
    EXPECT_TRUE(common->data(Qt::UserRole + 2).toBool()) << "navy";
    // Another user's view can be used and copied, but the buttons for deleting and for its
    // properties stay closed.
    EXPECT_EQ(Buttons(m), (QStringList{"&Nový ...", "K&opie ...", "&Použít", "&Konec"}));

    m->UseItem();
    EXPECT_EQ(f->Pohledy()->AktualniPohledName(), "Spolecny");
    // The item is asked for again, as using a view updates its mark in the list.
    EXPECT_TRUE(list->currentItem()->data(Qt::UserRole + 3).toBool()) << "marked as current";
    EXPECT_EQ(m->StatusBar1()->currentMessage(), "Pohled: Spolecny");

    // The copy proposes "Kopie Spolecny"; the name of another own view replaces it after the
    // question; the copy is the user's.
    DialogService::setHandler([this](QWidget &w) {
        auto *dialog = qobject_cast<TfmUlozJako *>(&w);
        EXPECT_EQ(dialog->ui()->edNazev->text(), "Kopie Spolecny");
        EXPECT_EQ(dialog->windowTitle(), "Uložit pohled jako");
        dialog->ui()->edNazev->setText("Spolecny");
        EXPECT_FALSE(dialog->ui()->btUlozit->isEnabled()) << "protected";
        // A name that is no name of a file is never offered for saving.
        for (const char *name : {"a/b", "..", ".", "a:b"}) {
            dialog->ui()->edNazev->setText(QString::fromLatin1(name));
            EXPECT_FALSE(dialog->ui()->btUlozit->isEnabled()) << name;
        }
        dialog->ui()->edNazev->setText("Spolecny");
        m_boxes.push(IDOK);
        // The button is disabled, so its method is called directly. It refuses the protected name
        // by itself and does not depend on the button's state.
        dialog->btUlozitClick();
        EXPECT_EQ(m_boxes.texts().back(), "Pohled Spolecny nelze přepsat.");
        dialog->ui()->edNazev->clear();
        m_boxes.push(IDOK);
        dialog->btUlozitClick();
        EXPECT_EQ(m_boxes.texts().back(), "Pohled musí být pojmenován.");
        dialog->ui()->edNazev->setText("Muj");
        // Two answers are queued for the two calls below: No returns to the open dialog, and Yes
        // overwrites the view.
        m_boxes.push(IDNO);
        m_boxes.push(IDYES);
        dialog->btUlozitClick();
        EXPECT_TRUE(dialog->IsShownModal()) << "No keeps the dialog";
        dialog->btUlozitClick();
        EXPECT_EQ(m_boxes.texts().back(), "Pohled s názvem Muj již existuje\nChcete je přepsat?");
        return mrOk;
    });
    m->CopyItem();
    DialogService::setHandler({});
    // The copy took the place of "Muj", so there are still two views, and the new one belongs to
    // user 7.
    EXPECT_EQ(f->Pohledy()->Names(), (QStringList{"Muj", "Spolecny"}));
    EXPECT_TRUE(f->Pohledy()->IsEditablePohled("Muj"));
    EXPECT_EQ(f->Pohledy()->Info("Muj")->UID, 7);
    // Reads the views from the tables again, which proves that the replaced view did not stay
    // stored next to the copy.
    f->Pohledy()->Load();
    EXPECT_EQ(f->Pohledy()->Names(), (QStringList{"Muj", "Spolecny"})) << "one stored view of the name";
}

TEST_F(ViewsDialogsTest, DeletingTheCurrentViewLeavesTheWindowWithoutOne) {
    AddHeader(1, 7, "A");
    TfmTestData *f = Open();
    TfmPohledy *m = ShowPohledy();
    // The window gives up the current view with either answer, while the view itself leaves the
    // list after Yes alone. The second pass therefore selects and uses the view again.
    for (int answer : {IDNO, IDYES}) {
        m->lbSeznam()->setCurrentRow(0);
        m->UseItem();
        EXPECT_EQ(f->windowTitle(), "Polozky - A");
        m_boxes.push(answer);
        m->DeleteItem();
        EXPECT_EQ(m_boxes.texts().back(), "Opravdu smazat pohled A?");
        EXPECT_EQ(f->Pohledy()->AktualniPohledName(), "");
        EXPECT_EQ(f->windowTitle(), "Polozky");
        EXPECT_EQ(m->lbSeznam()->count(), answer == IDNO ? 1 : 0);
    }
}

// ---- search --------------------------------------------------------------------------------

TEST_F(ViewsDialogsTest, SearchDialogMovesAsTheUserTypesAndReturnsOnStorno) {
    TfmTestData *f = Open();
    GoTo(4);
    // Storno is tried first because it returns to record 4, where the second pass must start too.
    // OK then leaves the table on record 3.
    for (int button : {mrCancel, mrOk}) {
        THledani command(module->source);
        command.SetCondition("Nazev", "Delta");
        auto *dialog = CreateForm<TfmHledani>();
        ASSERT_TRUE(dialog->Init(&command, f, module->source));
        Ui::fmHledani *ui = dialog->ui();
        EXPECT_EQ(dialog->windowTitle(), "Hledání ve formuláři Polozky");
        // The field list is ordered like the grid's columns, while the field chosen in it comes
        // from the command's condition.
        EXPECT_EQ(dialog->Grid()->FieldList(0)->itemData(0).toString(), f->FDBGrid1()->Columns().first())
            << "the grid's column order";
        EXPECT_EQ(dialog->Grid()->FieldList(0)->currentData().toString(), "Nazev");
        RunModal(dialog, [&] {
            ui->ckCaseSensitive->setChecked(true);
            dialog->Grid()->ValueEdit(0)->setText("o'neil");
            EXPECT_EQ(Table()->FieldByName("Id")->AsInteger(), 4)
                << "case-sensitive: not found, the record stays";
            // click() acts as a user's press and emits the clicked signal, which setChecked does
            // not. Without case the typed "o'neil" matches "O'Neil" in record 3.
            ui->ckCaseSensitive->click();
            EXPECT_EQ(Table()->FieldByName("Id")->AsInteger(), 3) << "the check box searches again";
            EXPECT_EQ(ui->StatusBar1->currentMessage(), "Záznam  3");
            (button == mrOk ? ui->btOK : ui->btStorno)->click();
        });
        dialog->CloseForm();
        SettleEvents();
        EXPECT_EQ(Table()->FieldByName("Id")->AsInteger(), button == mrOk ? 3 : 4);
    }
    // OK stored the command: the next dialog offers it.
    THledaniHist hist(module->source);
    hist.Load();
    // There were two passes but one title, because the dialog ended with Storno left nothing in
    // the history.
    ASSERT_EQ(hist.Titles.size(), 1);
    // The apostrophe inside the value is doubled in the displayed text, as in an SQL string.
    EXPECT_EQ(hist.GetCommand(0)->GetDisplayText(), "Nazev='o''neil'; ");
    // A value the field cannot take finds nothing.
    THledani bad(module->source);
    bad.SetCondition("Castka", "abc");
    // The failed conversion is reported as "not found" instead of an exception, and the table
    // stays where the last search left it.
    EXPECT_FALSE(bad.Search());
    EXPECT_EQ(Table()->FieldByName("Id")->AsInteger(), 3);
}

// Storno returns to the record of the start; when another station deleted it meanwhile, the table
// stays on the record found and the failed return is logged.
TEST_F(ViewsDialogsTest, SearchDialogWhoseStartIsGoneStaysAndLogsIt) {
    TfmTestData *f = Open();
    GoTo(4);
    THledani command(module->source);
    command.SetCondition("Nazev", "Delta");
    auto *dialog = CreateForm<TfmHledani>();
    ASSERT_TRUE(dialog->Init(&command, f, module->source));
    // Capturing starts before the dialog runs, so that the warning written at Storno is caught.
    LogCapture log;
    RunModal(dialog, [&] {
        // Typing moves the table from the start, record 4, to record 1.
        dialog->Grid()->ValueEdit(0)->setText("abc");
        EXPECT_EQ(Table()->FieldByName("Id")->AsInteger(), 1);
        // A second table object on the same file plays the other station and deletes the starting
        // record behind the dialog's back.
        TTable other;
        other.SetDatabaseName(Root("data"));
        other.SetTableName("POLOZKY.DB");
        other.Open();
        if (other.Locate("Id", 4))
            other.Delete();
        dialog->ui()->btStorno->click();
    });
    dialog->CloseForm();
    SettleEvents();
    EXPECT_EQ(Table()->FieldByName("Id")->AsInteger(), 1);
    EXPECT_TRUE(log.has("varnel.forms", "did not return to its start"))
        << log.warnings().join('\n').toStdString();
}

} // namespace
