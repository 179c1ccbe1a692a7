// The views of a data window over the real views tables of the shared global folder: the state
// a window is left in comes back at reopening, the list of named views, the filter toggle, the
// transactional save, the filter files and what loading tolerates.

#include "FormsFixture.h"

#include "forms/FormsProviders.h"
#include "forms/FormsSetup.h"
#include "forms/Pohledy.h"
#include "lib/DataSetUtils.h"
#include "lib/FFilter.h"
#include "lib/FieldsInfo.h"
#include "lib/FilePaths.h"
#include "system/FolderLayout.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QHeaderView>

namespace {

// Fixture for the view tests. Each test starts with a new POLOZKY.DB of four rows, a test host
// installed as the forms host, and a data module of its own. Windows come from Open(), and the
// views tables are read and filled directly through Rows(), AddHeader() and AddRow(), so a test
// can check what was stored apart from what a window shows.
class PohledyTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        RegisterForms();
        g = InstallGlobalData();
        // The tests expect this user under UID 7 in the views tables, so headers added with
        // another UID belong to somebody else.
        UserWithRights({});
        QDir().mkpath(Root("data"));
        // The names and amounts matter to the tests: both "ta" and "e" occur in Beta and Delta
        // alone, and Castka descending puts Beta (80) before Delta (10).
        CreatePolozky(Root("data"), ftFloat,
                      {{1, "Alfa", QDate(2026, 12, 1), 120.0},
                       {2, "Beta", QDate(2026, 12, 2), 80.0},
                       {3, "Gama", QDate(2026, 12, 3), 300.0},
                       {4, "Delta", QDate(2026, 12, 4), 10.0}});
        host = std::make_unique<TestHost>(Root("Varnel.ini"));
        // The host that was installed before is kept and put back in TearDown, so the global
        // setting does not point to a host this fixture has destroyed.
        previousHost = SetFormsHost(host.get());
        NewModule();
    }
    void TearDown() override {
        // The order matters: windows are closed while their host and data module still exist, then
        // the host is uninstalled, and after that both objects are destroyed.
        host->CloseAll();
        SetFormsHost(previousHost);
        host.reset();
        module.reset();
        SystemAppTest::TearDown();
    }
    // The data module as a new start of the program has it.
    void NewModule() { module = std::make_unique<TestModule>(Root("data"), "POLOZKY.DB", "dsPolozky"); }
    // Binds the window to the module current at this moment. The form name "fmPolozky" appears in
    // the views tables as "Polozky", without its prefix.
    TfmTestData *Open() {
        return CreateForm<TfmTestData>(QStringLiteral("fmPolozky"), module.get(), QStringList{"Nazev"});
    }
    // Closes the window and opens another over a new module, so sorting, filter and columns cannot
    // survive in the old objects and have to come from what was stored. The pointer passed in must
    // not be used afterwards; callers take the returned one.
    TfmTestData *Reopen(TfmTestData *form) {
        form->CloseForm();
        SettleEvents();
        NewModule();
        return Open();
    }
    // The rows of a views table: the fields joined by "|", one string per row.
    QStringList Rows(const QString &table, const QStringList &fields) {
        // A separate table object, so the result does not depend on the position or edit state of
        // the tables the program itself holds open. A row whose single requested field is empty
        // gives one empty string, which differs from the empty list of a table without rows.
        TTable t;
        t.SetDatabaseName(Param().GetGDataSDir());
        t.SetTableName(table);
        t.Open();
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList values;
            for (const QString &f : fields)
                values << t.FieldByName(f)->AsString();
            rows << values.join(u'|');
        }
        return rows;
    }
    // Writes a header past TFormPohled::Save, with the ID chosen by the caller. UID 1 marks a view
    // common to the users, as the list test shows. An ID already present in the table would be
    // refused at the post.
    void AddHeader(qint32 id, qint32 uid, const QString &form, const QString &name, bool system = false) {
        TTable t;
        t.SetDatabaseName(Param().GetGDataSDir());
        t.SetTableName("GZWP.DB");
        t.Open();
        t.Append();
        t.FieldByName("PohledID")->SetAsInteger(id);
        t.FieldByName("UID")->SetAsInteger(uid);
        t.FieldByName("Form")->SetAsString(form);
        t.FieldByName("Pohled")->SetAsString(name);
        t.FieldByName("System")->SetAsBoolean(system);
        t.Post();
    }
    // The values go in by field position, not by name, so they must follow the field order of the
    // table and must not outnumber its fields. Fields beyond the last value are left unset.
    void AddRow(const QString &table, const QVariantList &values) {
        TTable t;
        t.SetDatabaseName(Param().GetGDataSDir());
        t.SetTableName(table);
        t.Open();
        t.Append();
        for (int i = 0; i < values.size(); ++i)
            t.Fields()[i]->SetValue(values[i]);
        t.Post();
    }
    // Builds the stored text of a filter with one condition. Tests use it both to set a filter and
    // as the expected text after reopening, so the same field and value have to give the same
    // definition.
    static QString Contains(const QString &field, const QString &value) {
        TFFilter f;
        TFFilterNode n;
        n.Field = field;
        n.Operator = TFilterOperator::Contains;
        n.Value = value;
        n.Quoted = true;
        f.Nodes = {n};
        return f.ToDefinition();
    }
    static QStringList Widths(TFDBGrid *grid) {
        QStringList widths;
        for (int i = 0; i < grid->GridModel()->ColumnCount(); ++i)
            widths << QString::number(grid->columnWidth(i));
        return widths;
    }

    TdmG *g = nullptr;
    std::unique_ptr<TestHost> host;
    TFormsHost *previousHost = nullptr;
    std::unique_ptr<TestModule> module;
};

// Goes through several closings: the untouched window first, then a changed one whose columns,
// widths, sorting and filter must return, and finally a closing during program end, which must
// leave the stored state alone.
TEST_F(PohledyTest, WindowReopensAsItWasLeft) {
    TfmTestData *f = Open();
    TFDBGrid *grid = f->FDBGrid1();
    EXPECT_EQ(grid->GridModel()->ColumnCount(), 4) << "the designed columns";
    f->CloseForm();
    SettleEvents();
    // The current state of the user and window: one header with an empty name.
    EXPECT_EQ(Rows("GZWP.DB", {"UID", "Form", "Pohled"}), QStringList{"7|Polozky|"});
    // One column row for each of the four designed columns, although the user changed nothing:
    // closing stores the whole layout, not the differences.
    EXPECT_EQ(Rows("GZWPSLPC.DB", {"Field"}).size(), 4);

    NewModule();
    f = Open();
    grid = f->FDBGrid1();
    EXPECT_EQ(grid->GridModel()->ColumnCount(), 4);
    // Narrowed, reordered, sorted and filtered.
    grid->SetColumns({"Castka", "Nazev", "Datum"});
    grid->setColumnWidth(0, 55);
    grid->setColumnWidth(1, 140);
    grid->setColumnWidth(2, 70);
    f->fiMaster()->SetSortField("Castka", ssDescending, false);
    f->fiMaster()->ReOrderDataSet();
    ASSERT_TRUE(ApplyFilterDefinition(f->Table(), Contains("Nazev", "ta"), foCaseInsensitive));
    // The searched text is wrapped in % on both sides, and the ESCAPE clause lets a literal % or _
    // be searched for. The foCaseInsensitive option does not show in the expression.
    EXPECT_EQ(f->Table()->Filter(), R"((Nazev LIKE '%ta%' ESCAPE '\'))");

    f = Reopen(f);
    grid = f->FDBGrid1();
    EXPECT_EQ(grid->Columns(), (QStringList{"Castka", "Nazev", "Datum"}));
    EXPECT_EQ(Widths(grid), (QStringList{"55", "140", "70"}));
    int position = -1;
    // The sort direction is the return value; position is filled in by the call and is not
    // examined here.
    EXPECT_EQ(f->fiMaster()->FindSortPos("Castka", position), ssDescending);
    EXPECT_TRUE(f->Table()->Filtered());
    EXPECT_EQ(f->Table()->AdvFilterDfmText(), Contains("Nazev", "ta"));
    EXPECT_EQ(f->SelectionStateText(), "Výběr");
    EXPECT_EQ(FilterInWords(f->Table()), "Nazev obsahuje ta");
    QStringList names;
    for (f->Table()->First(); !f->Table()->Eof(); f->Table()->Next())
        names << f->Table()->FieldByName("Nazev")->AsString();
    EXPECT_EQ(names, (QStringList{"Beta", "Delta"}));
    // Still one current-state header.
    EXPECT_EQ(Rows("GZWP.DB", {"Pohled"}), QStringList{""});

    // A window open when the program ends saves nothing.
    grid->setColumnWidth(0, 99);
    // The flag has to be set before CloseForm, which is where the state would be saved, and
    // cleared again before the next window is opened and closed. Width 99 is therefore lost and
    // the 55 stored earlier comes back.
    host->Destroying = true;
    f->CloseForm();
    SettleEvents();
    host->Destroying = false;
    NewModule();
    f = Open();
    EXPECT_EQ(f->FDBGrid1()->columnWidth(0), 55);
}

// Of the six headers three are listed. Left out are the view of user 8, the one of another window,
// and the unnamed header, which holds the current state. The system view leads despite its "Z";
// among the others "B" (0x42) precedes "a" (0x61), which an alphabetical order would reverse.
TEST_F(PohledyTest, ListHoldsCommonAndOwnViewsSystemFirstThenByBytes) {
    AddHeader(1, 1, "Polozky", "a");
    AddHeader(2, 7, "Polozky", "B");
    AddHeader(3, 8, "Polozky", "Cizí");
    AddHeader(4, 1, "Polozky", "Z systém", true);
    AddHeader(5, 7, "Jine", "Jiné okno");
    AddHeader(6, 7, "Polozky", "");
    TfmTestData *f = Open();
    EXPECT_EQ(f->Pohledy()->Names(), (QStringList{"Z systém", "B", "a"}));
    // Editing is allowed for the user's own view. A common view and a system view can be used but
    // not changed.
    EXPECT_TRUE(f->Pohledy()->IsEditablePohled("B"));
    EXPECT_FALSE(f->Pohledy()->IsEditablePohled("a"));
    EXPECT_TRUE(f->Pohledy()->IsCommonPohled("a"));
    EXPECT_FALSE(f->Pohledy()->IsEditablePohled("Z systém"));
}

TEST_F(PohledyTest, NamedViewIsAppliedAndRememberedAsCurrent) {
    TfmTestData *f = Open();
    f->FDBGrid1()->SetColumns({"Datum", "Id"});
    TFormPohled view(f);
    view.CaptureCurrent();
    view.Name = "Úzký";
    f->Pohledy()->AddPohled(view);
    ASSERT_GT(f->Pohledy()->Info("Úzký")->ID, 0);
    // Moves the grid away from the captured columns; without this the check after ApplyView would
    // pass even if nothing were applied.
    f->FDBGrid1()->SetColumns({});
    TViewsProvider &views = FormsProviders().Views();
    ASSERT_TRUE(views.ApplyView(*f, "Úzký"));
    EXPECT_EQ(f->FDBGrid1()->Columns(), (QStringList{"Datum", "Id"}));
    EXPECT_EQ(views.CurrentViewName(*f), "Úzký");
    // The name is also kept among the user's values, under the window's name without the "fm"
    // prefix.
    EXPECT_EQ(SystemApp().BoUser().GetValue("Polozky"), "Úzký");
    f->BuildViewsMenu();
    EXPECT_EQ(f->windowTitle(), "Polozky - Úzký");
}

// Switching a filter off must not lose it: the expression is kept aside, survives closing, and the
// same toggle puts it back.
TEST_F(PohledyTest, FilterSwitchedOffAtClosingComesBackOffAndTheToggleSwitchesItOn) {
    TfmTestData *f = Open();
    ASSERT_TRUE(ApplyFilterDefinition(f->Table(), Contains("Nazev", "e"), {}));
    const QString expression = f->Table()->Filter();
    TViewsProvider &views = FormsProviders().Views();
    // An active filter does not count as a kept one. HasKeptFilter becomes true after the toggle
    // has switched the filter off.
    EXPECT_FALSE(views.HasKeptFilter(*f, module->source));
    views.ToggleViewFilter(*f);
    EXPECT_FALSE(f->Table()->Filtered());
    EXPECT_TRUE(views.HasKeptFilter(*f, module->source));

    f = Reopen(f);
    EXPECT_FALSE(f->Table()->Filtered());
    EXPECT_EQ(f->SelectionStateText(), "Vše");
    // Reopen has replaced the module, so its source must be read from the member again; a pointer
    // saved before would be stale.
    EXPECT_TRUE(views.HasKeptFilter(*f, module->source));
    views.ToggleViewFilter(*f);
    EXPECT_TRUE(f->Table()->Filtered());
    EXPECT_EQ(f->Table()->Filter(), expression);
    EXPECT_EQ(f->Table()->RecordCount(), 2) << "Beta and Delta";
}

// Provokes a collision of header IDs during Save and answers the question once with yes, once with
// no. Yes must store the view under the following ID; no must leave no trace of it.
TEST_F(PohledyTest, SaveRetriesTheNextIdOrStoresNothing) {
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        TfmTestData *f = Open();
        TFormPohled view(f);
        view.CaptureCurrent();
        view.Name = answer == IDYES ? "Ano" : "Ne";
        // Asked for in advance to learn which ID Save is going to pick, since nothing is stored in
        // between. The hook below then occupies exactly this ID.
        const qint32 next = g->NovePohledID();
        // Another station takes the new ID between its choice and the post of the header.
        TTable other;
        other.SetDatabaseName(Param().GetGDataSDir());
        other.SetTableName("GZWP.DB");
        other.Open();
        bool taken = false;
        g->taPohledy->BeforePost = [&](TDataSet *) {
            // Lets the collision happen once. The first post finds false and inserts the foreign
            // row; the post of the retry finds true and goes through. Without this the hook would
            // insert the same ID again on the second attempt.
            if (std::exchange(taken, true))
                return;
            other.Append();
            other.FieldByName("PohledID")->SetAsInteger(next);
            other.FieldByName("UID")->SetAsInteger(8);
            other.FieldByName("Form")->SetAsString("Jine");
            other.FieldByName("Pohled")->SetAsString("cizí");
            other.Post();
        };
        // The answer must be queued before Save, because the message box comes up inside that
        // call.
        m_boxes.push(answer);
        const qint32 id = view.Save();
        // The hook refers to local variables of this loop pass, so it has to be removed before
        // they go out of scope.
        g->taPohledy->BeforePost = nullptr;
        const QString box = m_boxes.texts().last();
        EXPECT_TRUE(box.startsWith("90003a\nNastala chyba při ukládání hlavičky pohledu."))
            << box.toStdString();
        EXPECT_TRUE(box.endsWith("Zkusit znovu?")) << box.toStdString();
        if (answer == IDYES) {
            EXPECT_EQ(id, next + 1);
            EXPECT_TRUE(
                Rows("GZWP.DB", {"PohledID", "Pohled"}).contains(QStringLiteral("%1|Ano").arg(next + 1)));
            // A single data row: the failed first attempt left none behind under the ID that was
            // taken.
            EXPECT_EQ(Rows("GZWPDATA.DB", {"PohledID"}), QStringList{QString::number(next + 1)});
        } else {
            // Zero is how Save reports that nothing was stored; IDs of stored views are positive.
            EXPECT_EQ(id, 0);
            EXPECT_FALSE(Rows("GZWP.DB", {"Pohled"}).contains("Ne"));
        }
        host->CloseAll();
        NewModule();
    }
}

// Saving replaces the stored parts in one transaction. An error in the middle of the columns must
// bring back the old rows, not leave a mixture of both.
TEST_F(PohledyTest, FailureAmongThePartsLeavesTheStoredViewWhole) {
    TfmTestData *f = Open();
    TFormPohled view(f);
    view.CaptureCurrent();
    view.Name = "Celý";
    const qint32 id = view.Save();
    ASSERT_GT(id, 0);
    const QStringList stored = Rows("GZWPSLPC.DB", {"PohledID", "Field", "Width"});
    ASSERT_EQ(stored.size(), 4);

    // Gives all columns a width other than the stored one, so even a single new row left in the
    // table would show in the comparison.
    for (TSloupec &s : view.Parts[0]->Sloupce.Items)
        s.Width = 33;
    int posted = 0;
    g->taPohlSloupce->BeforePost = [&](TDataSet *) {
        // With four columns, two are already posted when the third fails, so the test covers
        // undoing finished posts and not merely refusing the first.
        if (++posted == 3)
            throw EDatabaseError("disk je plný");
    };
    m_boxes.push(IDOK);
    // Zero comes back even though the view already has a stored ID: the value tells about this
    // attempt, not about the existence of the view.
    EXPECT_EQ(view.Save(), 0);
    g->taPohlSloupce->BeforePost = nullptr;
    EXPECT_TRUE(m_boxes.texts().last().startsWith("90003b\nNastala chyba při ukládání dat pohledu."));
    EXPECT_TRUE(m_boxes.texts().last().contains("disk je plný"));
    EXPECT_EQ(Rows("GZWPSLPC.DB", {"PohledID", "Field", "Width"}), stored);
    EXPECT_EQ(Rows("GZWP.DB", {"PohledID", "Pohled"}), QStringList{QStringLiteral("%1|Celý").arg(id)});
}

// Contrasts two troubles with the filter file. A name too long for a file stops the save before a
// header is written, while a folder that cannot be written gives a message and the view is stored
// anyway.
TEST_F(PohledyTest, NamesFilesCannotHoldAndUnwritableFilterFolder) {
    TfmTestData *f = Open();
    TFormPohled view(f);
    view.CaptureCurrent();
    view.Name = QString(200, u'/');
    m_boxes.push(IDOK);
    EXPECT_EQ(view.Save(), 0);
    EXPECT_TRUE(m_boxes.texts().last().contains("příliš dlouhý"));
    EXPECT_TRUE(Rows("GZWP.DB", {"Pohled"}).isEmpty());

    // "Filtry" that cannot take files: the view is stored all the same.
    QFile blocker(GetFiltryDir());
    // Creates a plain file at the path where the folder should be, so neither the folder nor files
    // in it can be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    view.Name = "Bez filtru";
    m_boxes.push(IDOK);
    EXPECT_GT(view.Save(), 0);
    EXPECT_TRUE(m_boxes.texts().last().startsWith("Chyba při zápisu do souboru " + GetFiltryDir()));
    EXPECT_EQ(Rows("GZWP.DB", {"Pohled"}), QStringList{"Bez filtru"});
    // Frees the path again before TearDown closes the window, as closing writes filter files too.
    QFile::remove(GetFiltryDir());
}

// Reads filter files of several forms, checks the bytes of a newly written one, and ends with a
// definition that cannot be understood.
TEST_F(PohledyTest, FilterFilesOfEveryAge) {
    TfmTestData *f = Open();
    TFormPohled view(f);
    view.Name = "Soubory";
    TDataPohled &part = *view.Parts[0];
    // The name is made of the window, the view and the data source joined by "@". For the current
    // state the view's name is empty, hence "pPolozky@@dsPolozky.txt" further down.
    EXPECT_EQ(QFileInfo(part.FilterFileName()).fileName(),
              EscapeFileNameChars("pPolozky@Soubory@dsPolozky.txt"));
    // The letter ž lies outside Latin-1, yet the file is compared with json.toLatin1() and must
    // read back unchanged. That works because the definition carries such letters as escapes.
    const QString json = Contains("Nazev", "ž");
    struct Case {
        const char *name;
        QByteArray bytes; // empty: no file
        QString definition;
        bool cs, fc, toggleOn;
    };
    // A missing file clears everything, whereas a missing ToggleOn line counts as on. A flag is
    // true for the value 1, so "CS=x" gives false. Definition lines are joined by CRLF whatever
    // ended them in the file, and the last line end is dropped: "A\nB\n" becomes "A\r\nB".
    const Case cases[] = {
        {"missing file", {}, "", false, false, false},
        {"three flag lines", "CS=1\r\nFC=0\r\nToggleOn=0\r\n", "", true, false, false},
        {"two flag lines of an older file", "CS=0\r\nFC=1\r\n" + json.toLatin1() + "\r\n", json, false, true,
         true},
        {"a value other than 1", "CS=x\r\nFC=1\r\nToggleOn=1\r\nA\r\nB", "A\r\nB", false, true, true},
        {"lines ended by LF", "CS=1\nFC=1\nToggleOn=1\nA\nB\n", "A\r\nB", true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(part.FilterFileName());
        if (!c.bytes.isEmpty()) {
            QDir().mkpath(GetFiltryDir());
            QFile file(part.FilterFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        // Values left from before, which LoadFilterFile has to overwrite even when there is no
        // file to read.
        part.FilterText = "stale";
        part.ToggleOn = part.CaseSensitive = part.FullCompare = true;
        part.LoadFilterFile();
        EXPECT_EQ(part.FilterText, c.definition);
        EXPECT_EQ(part.CaseSensitive, c.cs);
        EXPECT_EQ(part.FullCompare, c.fc);
        EXPECT_EQ(part.ToggleOn, c.toggleOn);
    }
    // Written and read back.
    part.SetFilter(json, true, false);
    ASSERT_TRUE(part.SaveFilterFile(true));
    QFile file(part.FilterFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "CS=1\r\nFC=0\r\nToggleOn=1\r\n" + json.toLatin1());
    part.FilterText.clear();
    part.LoadFilterFile();
    EXPECT_EQ(part.FilterText, json);

    // A hand-edited definition of the current state: the window opens with no filter.
    f->CloseForm();
    SettleEvents();
    QFile edited(QDir(GetFiltryDir()).filePath(EscapeFileNameChars("pPolozky@@dsPolozky.txt")));
    // Proves that closing wrote the file under this name. Otherwise the edit would create a file
    // that no window reads, and the checks below would pass for the wrong reason.
    ASSERT_TRUE(edited.exists());
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write("CS=0\r\nFC=0\r\nToggleOn=1\r\nNazev obsahuje 'x'\r\n");
    // Closed so that the text is on disk before the new window reads it.
    edited.close();
    NewModule();
    f = Open();
    EXPECT_FALSE(f->Table()->Filtered());
    EXPECT_EQ(f->Table()->AdvFilterDfmText(), "");
}

TEST_F(PohledyTest, LoadingToleratesWhatTheStoredRowsNoLongerFit) {
    // Two data rows for a window of one source; a column of a vanished field; a hidden column.
    AddHeader(9, 7, "Polozky", "Starý");
    AddRow("GZWPDATA.DB", {9, 0, "dsPolozky"});
    AddRow("GZWPDATA.DB", {9, 1, "dsZmizely"});
    // After the view ID and the part number come the column's position, field, width and shown
    // flag; the flag after that is the tab stop, set for Nazev alone. The rows are added out of
    // order on purpose: positions 1, 0, 2 and the maximum must load as Nazev, Datum, Zmizely,
    // Castka.
    AddRow("GZWPSLPC.DB", {9, 0, 1.0, "Datum", 90.0, true, false, false, -1.0, 0.0});
    AddRow("GZWPSLPC.DB", {9, 0, 0.0, "Nazev", 120.0, true, true, false, -1.0, 0.0});
    AddRow("GZWPSLPC.DB", {9, 0, 2.0, "Zmizely", 50.0, true, false, false, -1.0, 0.0});
    AddRow("GZWPSLPC.DB", {9, 0, 2147483647.0, "Castka", 64.0, false, false, false, -1.0, 0.0});
    AddRow("GZWPSLPC.DB", {9, 1, 0.0, "Cokoli", 10.0, true, false, false, -1.0, 0.0});
    TfmTestData *f = Open();
    std::unique_ptr<TFormPohled> view = f->Pohledy()->GetPohled("Starý");
    ASSERT_TRUE(view);
    // The second data row has no counterpart in the window and is dropped, together with its
    // column Cokoli.
    ASSERT_EQ(view->Parts.size(), 1u);
    EXPECT_EQ(view->Parts[0]->ColumnFields(), (QStringList{"Nazev", "Datum", "Zmizely", "Castka"}));
    EXPECT_EQ(view->Parts[0]->Sloupce.Items.back().ColumnIndex, kNoColumnIndex);

    // A part whose dataset is being edited is not applied.
    f->Table()->Edit();
    view->Apply();
    EXPECT_EQ(f->FDBGrid1()->GridModel()->ColumnCount(), 4);
    // Ends the edit state, which would make the next Apply skip this part as well.
    f->Table()->Cancel();
    // Then: shown columns in order, the vanished field ignored, the field without a stored
    // column kept after them, the hidden one gone.
    view->Apply();
    EXPECT_EQ(f->FDBGrid1()->Columns(), (QStringList{"Nazev", "Datum", "Id"}));
    EXPECT_EQ(f->FDBGrid1()->columnWidth(0), 120);
    EXPECT_TRUE(f->fiMaster()->GetTabStop("Nazev"));

    // Equality compares the columns of this view only.
    TFormPohled narrow(f), wide(f);
    narrow.Parts[0]->Sloupce.Items = {view->Parts[0]->Sloupce.Items[0]};
    wide.Parts[0]->Sloupce = view->Parts[0]->Sloupce;
    EXPECT_TRUE(narrow.IsEqual(wide));
    // The comparison is not symmetric: Nazev, the sole column of narrow, matches in wide, but wide
    // has columns that narrow lacks.
    EXPECT_FALSE(wide.IsEqual(narrow));
    wide.Parts[0]->Sloupce.Items[3].Width = 1; // hidden: the width does not count
    EXPECT_TRUE(wide.IsEqual(*view));
    wide.Parts[0]->Sloupce.Items[0].Width = 1;
    EXPECT_FALSE(wide.IsEqual(*view));
    // Restores the columns so that the filter text is the one remaining difference.
    wide.Parts[0]->Sloupce = view->Parts[0]->Sloupce;
    wide.Parts[0]->FilterText = "x";
    EXPECT_FALSE(wide.IsEqual(*view));
}

} // namespace

TEST_F(PohledyTest, CalculatedColumnsWithoutADictionaryRowStayShown) {
    // The dictionary lists the stored fields of the table, one of them withdrawn from view; the
    // data module adds a calculated field the dictionary has no row for.
    const auto dictionaryRow = [this](const char *field, bool visible) {
        TTable t;
        t.SetDatabaseName(Param().GetGDataLDir());
        t.SetTableName("GZFIELDS.DB");
        t.Open();
        t.Append();
        t.FieldByName("TableName")->SetAsString("POLOZKY.DB");
        t.FieldByName("FieldName")->SetAsString(field);
        t.FieldByName("ProUcto")->SetAsString("");
        t.FieldByName("Visible")->SetAsBoolean(visible);
        t.FieldByName("ReadOnly")->SetAsBoolean(false);
        t.Post();
    };
    dictionaryRow("Id", true);
    dictionaryRow("Nazev", true);
    dictionaryRow("Datum", true);
    // Castka is in the dictionary but not visible, which sets it apart from CaPopis, which has no
    // row at all. The first must disappear, the second must stay.
    dictionaryRow("Castka", false);
    struct CalcColumnCase {
        bool loggedOn;
        QStringList shown;
    };
    const CalcColumnCase cases[] = {
        {true, {"Id", "Nazev", "Datum", "CaPopis"}},
        // Without a user no view is applied: the columns stay as designed.
        {false, {"Id", "Nazev", "Datum", "Castka", "CaPopis"}},
    };
    const auto shownFields = [](TFDBGrid *grid) {
        QStringList names;
        for (int i = 0; i < grid->GridModel()->ColumnCount(); ++i)
            names << grid->GridModel()->ColumnField(i)->FieldName();
        return names;
    };
    for (const CalcColumnCase &c : cases) {
        SCOPED_TRACE(c.loggedOn ? "logged on" : "no user");
        // The fixture has already logged a user on, so the other case has to replace that user
        // with an empty one.
        if (c.loggedOn)
            UserWithRights({});
        else
            SystemApp().SetBoUser(std::make_unique<TBoUser>(&SystemApp().DbUser()));
        NewModule();
        // The stored fields are created first and the calculated one is added behind them, which
        // is why CaPopis stands last in both expected lists. Both steps must precede Open(), where
        // the grid gets its columns.
        ASSERT_TRUE(CreatePersistentFields(module->table));
        AddCalcField(module->table, ftString, "CaPopis", 20);
        TfmTestData *f = Open();
        EXPECT_EQ(shownFields(f->FDBGrid1()), c.shown) << "at the first opening";
        // The stored state read back at reopening keeps the calculated column as well.
        f->CloseForm();
        SettleEvents();
        NewModule();
        // Fields belong to the module's table object, so the new module needs them created again.
        ASSERT_TRUE(CreatePersistentFields(module->table));
        AddCalcField(module->table, ftString, "CaPopis", 20);
        f = Open();
        EXPECT_EQ(shownFields(f->FDBGrid1()), c.shown) << "at reopening";
        f->CloseForm();
        SettleEvents();
    }
}
