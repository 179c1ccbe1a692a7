// The windows of the global registers over the real global tables of the global data module:
// openers and the finder by class name, the start-up restore, the register layout, and the
// calendar (grid and month calendar in step, row colours, reminder painting, the year
// generation from the record menu, reminders at start-up).

#include "forms/GlobalRegisters.h"

#include "FormsFixture.h"
#include "forms/FormNastPrg.h"
#include "forms/MonthCalendar.h"
#include "lib/DateUtils.h"
#include "lib/MarkedRows.h"
#include "system/AccessRights.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/Users.h"
#include "tests/support/DialogDriver.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDate>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>

namespace {

// Drives the windows of the global registers through their openers, their menus and key presses,
// over a global data module that SetUp installs for the test. Windows and assertions share the
// module's tables: a test changes one side, the current record of taKalendar or the window, and
// reads the result on the other. SetUp opens the tables before it installs the forms host, and
// TearDown closes the windows before either goes. Window settings pass through an ini file in the
// fixture's root, which the start-up test fills by hand.
class GlobalRegistersTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        UserWithRights({6050, 7210, 7220, 7230});
        g = InstallGlobalData();
        g->NastavPotvrzovani(false, false);
        ASSERT_TRUE(g->IsConnected());
        g->OpenDatasets();
        iniFile = Root(QStringLiteral("Varnel.ini"));
        host = std::make_unique<TestHost>(iniFile);
        // The call hands back the host that was installed before, kept so that TearDown can put it
        // back.
        previousHost = SetFormsHost(host.get());
    }
    void TearDown() override {
        // The order matters: the windows close while their host and tables still exist, and the
        // previous host goes back before this one is destroyed, so the forms never hold a pointer
        // to a dead host.
        host->CloseAll();
        SetFormsHost(previousHost);
        host.reset();
        SystemAppTest::TearDown();
    }
    // Calendar rows of the days, with the flags given (Svatek, Upozornit).
    void Dny(const QDate &from, int count, const std::map<QDate, std::pair<bool, bool>> &flags = {}) {
        TFTable *k = g->taKalendar;
        // The end is exclusive: from 30 March 2024 with a count of 4 this writes 30 and 31 March
        // and 1 and 2 April. Appending moves the current record of the shared table, so a test
        // that cares about the position sets it afterwards.
        for (QDate d = from; d < from.addDays(count); d = d.addDays(1)) {
            k->Append();
            k->FieldByName("Datum")->SetAsDateTime(TDateTime::fromDate(d));
            // Days missing from the map keep both flags unset rather than false, so the windows
            // must cope with empty flag fields too.
            if (auto it = flags.find(d); it != flags.end()) {
                k->FieldByName("Svatek")->SetAsBoolean(it->second.first);
                k->FieldByName("Upozornit")->SetAsBoolean(it->second.second);
            }
            k->Post();
        }
    }
    QDate Datum() const { return g->taKalendar->FieldByName("Datum")->AsDateTime().toDate(); }

    TdmG *g = nullptr;
    QString iniFile;
    std::unique_ptr<TestHost> host;
    TFormsHost *previousHost = nullptr;
};

TEST_F(GlobalRegistersTest, OpenersBringAnOpenWindowForwardAndTheFinderKnowsTheGroup) {
    // Both flags start with the opposite of the expected answer, which proves that the finder
    // writes them.
    bool alreadyOpen = true, known = false;
    // A closed window: known, not opened, none returned.
    EXPECT_EQ(NajdiGFormular("TFMGBANKY", alreadyOpen, false, known), nullptr);
    EXPECT_TRUE(known);
    EXPECT_FALSE(alreadyOpen);
    EXPECT_EQ(fmGBanky(), nullptr);

    // The three spellings, upper, lower and mixed case, must all reach the same window.
    TfmAbs *banky = NajdiGFormular("tfmgbanky", alreadyOpen, true, known);
    ASSERT_NE(banky, nullptr);
    EXPECT_EQ(banky, fmGBanky());
    EXPECT_FALSE(alreadyOpen);
    EXPECT_EQ(NajdiGFormular("TfmGBanky", alreadyOpen, true, known), banky);
    EXPECT_TRUE(alreadyOpen);
    EXPECT_EQ(NajdiGFormular("TfmGBanky", alreadyOpen, false, known), banky);
    EXPECT_FALSE(alreadyOpen) << "without open, already-open is false";

    // A class outside the group also gives null, and only the known flag tells it apart from a
    // window that is merely closed.
    EXPECT_EQ(NajdiGFormular("TfmLMeny", alreadyOpen, true, known), nullptr);
    EXPECT_FALSE(known);

    // The opener returns whether the window was open before the call, so the first call gives
    // false and the second true.
    EXPECT_FALSE(ZobrazGObce());
    EXPECT_TRUE(ZobrazGObce());
    EXPECT_FALSE(ZobrazGSouvztaznosti());
    // Banky and Obce are the two windows: the repeated call for Obce made no second one, and the
    // call for Souvztaznosti added none.
    EXPECT_EQ(host->area->subWindowList().size(), 2);

    // The host's finder by class name reaches the same openers.
    RegisterGFormulare(*host);
    TfmAbs *pravFrm = host->FindAgendaForm("TfmGPravFrm", true, &alreadyOpen, &known);
    EXPECT_NE(pravFrm, nullptr);
    EXPECT_EQ(pravFrm, fmGPravFrm());

    // A closed window goes with a deferred delete, so the events are settled before the accessor
    // is expected to give null.
    fmGObce()->CloseForm();
    SettleEvents();
    EXPECT_EQ(fmGObce(), nullptr);
}

TEST_F(GlobalRegistersTest, RegistersShowTheirGridAloneWithTheirColumnsAndEntity) {
    struct Case {
        // Plain function pointers suffice, as the lambdas in the table capture nothing. They are
        // there to cast the separate window types to the common base.
        bool (*zobraz)();
        TfmAbs *(*form)();
        QString caption;
        qint32 entita;
        QStringList columns;
        // An empty list means that the widths are not checked, as the loop over them runs by this
        // list and not by the columns.
        QList<int> widths;
    };
    const Case cases[] = {
        {ZobrazGObce,
         [] { return static_cast<TfmAbs *>(fmGObce()); },
         "Obce",
         7220,
         {"PSC", "Obec", "Okres"},
         {56, 124, 138}},
        {ZobrazGBanky,
         [] { return static_cast<TfmAbs *>(fmGBanky()); },
         "Banky",
         7210,
         {"Kod", "Zkratka", "Nazev"},
         {46, 55, 184}},
        {ZobrazGPravFrm,
         [] { return static_cast<TfmAbs *>(fmGPravFrm()); },
         "Právní formy",
         7230,
         {"PravniForma", "Nazev"},
         {}},
    };
    for (const Case &c : cases) {
        c.zobraz();
        // The cast is unchecked, so a window added to the table must derive from TfmAbsDb.
        auto *f = static_cast<TfmAbsDb *>(c.form());
        ASSERT_NE(f, nullptr) << c.caption.toStdString();
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(f->ViewMode(), 2);
        EXPECT_FALSE(f->paTop()->isVisible());
        ASSERT_NE(f->Entity(), nullptr);
        EXPECT_EQ(f->Entity()->Id, c.entita);
        // Every data control of the design found its source and its field.
        EXPECT_EQ(f->UnresolvedControls(), QStringList());
        // The columns are compared by field name in the order of the grid model, so a moved column
        // fails the test as well as a missing one.
        TDBGridModel *model = f->FDBGrid1()->GridModel();
        QStringList columns;
        for (int i = 0; i < model->ColumnCount(); ++i)
            columns << model->ColumnField(i)->FieldName();
        EXPECT_EQ(columns, c.columns);
        for (int i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(f->FDBGrid1()->columnWidth(i), c.widths[i]) << c.columns[i].toStdString();
    }
}

TEST_F(GlobalRegistersTest, StartUpRestoresOnlyTheWindowsOpenAtTheLastEnd) {
    {
        TExIniFile ini(iniFile);
        ini.WriteBool("StartUp", "TfmGKalendar", true);
        ini.WriteBool("StartUp", "TfmGBanky", true);
        // Obce has a key that says false and the legal forms have no key at all; both must stay
        // closed.
        ini.WriteBool("StartUp", "TfmGObce", false);
        ini.UpdateFile();
    }
    // A second object reads the settings after the first one has written them out and gone.
    TExIniFile ini(iniFile);
    ObnovGFormulare(ini);
    EXPECT_NE(fmGKalendar(), nullptr);
    EXPECT_NE(fmGBanky(), nullptr);
    EXPECT_EQ(fmGObce(), nullptr);
    EXPECT_EQ(fmGPravFrm(), nullptr);
    // An open window is not made twice.
    ObnovGFormulare(ini);
    EXPECT_EQ(host->area->subWindowList().size(), 2);
}

TEST_F(GlobalRegistersTest, CalendarAndGridFollowEachOther) {
    const QDate today = QDate::currentDate();
    // The rows run from ten days back to 19 days ahead, so the days at +1, +3 and +5 used below
    // exist and the one at +40 does not.
    Dny(today.addDays(-10), 30);
    // The table is put on its first row, ten days back, so that finding it on today proves the
    // window moved it.
    g->taKalendar->First();
    ZobrazGKalendar();
    TfmGKalendar *f = fmGKalendar();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ViewMode(), 5) << "the calendar shows the detail panel with the grid";
    EXPECT_EQ(Datum(), today) << "the window opens on today";
    EXPECT_EQ(f->PSCCalendarPro1()->selectedDate(), today);

    // The two directions are tested in turn: first the table moves and the month calendar follows,
    // then a date is picked and the table follows.
    g->taKalendar->Next();
    EXPECT_EQ(f->PSCCalendarPro1()->selectedDate(), today.addDays(1));
    f->PSCCalendarPro1()->setSelectedDate(today.addDays(5));
    EXPECT_EQ(Datum(), today.addDays(5));
    // A day without a row leaves the grid where it is.
    f->PSCCalendarPro1()->setSelectedDate(today.addDays(40));
    EXPECT_EQ(Datum(), today.addDays(5));

    f->miDnes()->trigger();
    EXPECT_EQ(Datum(), today);
    f->LocateMain("Datum", today.addDays(3));
    EXPECT_EQ(Datum(), today.addDays(3));
    // An empty key stands for today here; the record was at +3 just before, so the move is
    // visible.
    f->LocateMain("Datum", QVariant());
    EXPECT_EQ(Datum(), today);
}

TEST_F(GlobalRegistersTest, CalendarColoursWeekendsHolidaysAndReminders) {
    // 2024: Saturday 6 January; Monday 1 April a holiday with a reminder; Tuesday 2 April a reminder.
    Dny(QDate(2024, 1, 5), 3);
    // With the three days above, grid rows 0 to 2 are 5 to 7 January and rows 3 to 6 are 30 March
    // to 2 April. Row 5 is therefore the holiday and row 6 the day with a reminder only.
    Dny(QDate(2024, 3, 30), 4, {{QDate(2024, 4, 1), {true, true}}, {QDate(2024, 4, 2), {false, true}}});
    ZobrazGKalendar();
    TfmGKalendar *f = fmGKalendar();
    ASSERT_NE(f, nullptr);
    TFDBGrid *grid = f->FDBGrid1();
    const QColor plain(Qt::white);
    // Row 6 stays white: a reminder alone does not colour the grid row, it shows only in the month
    // calendar.
    const std::map<int, QColor> rows = {{0, plain},
                                        {1, TfmGKalendar::WeekendColor()},
                                        {2, TfmGKalendar::WeekendColor()},
                                        {3, TfmGKalendar::WeekendColor()},
                                        {4, TfmGKalendar::WeekendColor()},
                                        {5, TfmGKalendar::HolidayColor()},
                                        {6, plain}};
    for (const auto &[row, expected] : rows) {
        grid->GridModel()->data(grid->GridModel()->index(row, 0)); // the row is read as painted
        // CalcCellColor changes the colours passed in, so each row starts from white, and a row it
        // leaves alone compares as plain.
        QColor color = plain, font(Qt::black);
        f->CalcCellColor(grid, row, false, color, font);
        EXPECT_EQ(color, expected) << "row " << row;
    }
    QColor color = plain, font(Qt::black);
    // Row 1 is the Saturday that was coloured above; with the highlight flag set the same row must
    // be left alone.
    f->CalcCellColor(grid, 1, true, color, font);
    EXPECT_EQ(color, plain) << "a cell the grid highlights keeps its colour";

    TMonthCalendar *calendar = f->PSCCalendarPro1();
    // The parameters are asked for anew at each call, so the last check sees the reminder posted
    // just before it.
    const auto params = [calendar](const QDate &d) { return calendar->PaintParams(d); };
    EXPECT_FALSE(params(QDate(2024, 1, 5)).bold);
    // An invalid colour means that the day has no colour of its own.
    EXPECT_FALSE(params(QDate(2024, 1, 5)).color.isValid());
    EXPECT_EQ(params(QDate(2024, 1, 6)).color, TMonthCalendar::Maroon());
    EXPECT_TRUE(params(QDate(2024, 4, 2)).bold);
    EXPECT_EQ(params(QDate(2024, 4, 2)).color, QColor(Qt::red));
    EXPECT_TRUE(params(QDate(2024, 4, 1)).bold) << "a holiday with a reminder";
    // The day is both a holiday and a reminder, and it gets the same red as the day with a
    // reminder only.
    EXPECT_EQ(params(QDate(2024, 4, 1)).color, QColor(Qt::red));
    // A reminder set in the grid shows in the calendar at once.
    g->taKalendar->Locate("Datum", QDate(2024, 1, 5));
    g->taKalendar->Edit();
    g->taKalendar->FieldByName("Upozornit")->SetAsBoolean(true);
    g->taKalendar->Post();
    EXPECT_EQ(params(QDate(2024, 1, 5)).color, QColor(Qt::red));
}

TEST_F(GlobalRegistersTest, RecordMenuNamesAndGeneratesTheNextYear) {
    ZobrazGKalendar();
    TfmGKalendar *f = fmGKalendar();
    ASSERT_NE(f, nullptr);
    // The item's text is renewed when the menu is about to show, so the signal is emitted by hand
    // instead of opening a menu that would wait for the user.
    emit f->pmEditor()->aboutToShow();
    // With no rows the menu offers the current year; once that is filled in, it offers the one
    // after.
    EXPECT_EQ(f->miNovyRok()->text(), QStringLiteral("Do&plnit záznamy pro rok %1").arg(CurrentYear()));
    f->miNovyRok()->trigger();
    emit f->pmEditor()->aboutToShow();
    EXPECT_EQ(f->miNovyRok()->text(), QStringLiteral("Do&plnit záznamy pro rok %1").arg(CurrentYear() + 1));
    // One row for each day of the year, 365 or 366.
    EXPECT_EQ(f->FDBGrid1()->GridModel()->rowCount(), QDate(CurrentYear(), 1, 1).daysInYear());
    // The empty calendar's first year opens on today, the grid's row and the month calendar alike.
    EXPECT_EQ(Datum(), QDate::currentDate());
    EXPECT_EQ(f->PSCCalendarPro1()->selectedDate(), QDate::currentDate());
    // Grid rows count from 0 and days of the year from 1, so 1 January is row 0 and 1 February row
    // 31.
    EXPECT_EQ(f->FDBGrid1()->currentIndex().row(), QDate::currentDate().dayOfYear() - 1);
    // The next year keeps the record, and the month calendar stays on it.
    g->taKalendar->Locate("Datum", QDate::currentDate().addDays(-2));
    f->miNovyRok()->trigger();
    EXPECT_EQ(Datum(), QDate::currentDate().addDays(-2));
    EXPECT_EQ(f->PSCCalendarPro1()->selectedDate(), QDate::currentDate().addDays(-2));
}

TEST_F(GlobalRegistersTest, TextTypedIntoANewRowOfLegalFormsStaysInItsCells) {
    ZobrazGPravFrm();
    TfmGPravFrm *f = fmGPravFrm();
    ASSERT_NE(f, nullptr);
    TFDBGrid *grid = f->FDBGrid1();
    // The keys go to the widget with the focus, so the frame must be active and the grid focused
    // before any typing.
    host->frame.activateWindow();
    QApplication::setActiveWindow(&host->frame);
    grid->setFocus();
    SettleEvents();
    // The target is looked up for each key, as the focus can pass from the grid to a cell's editor
    // in the middle of the typing.
    const auto focus = [grid] { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; };
    const auto type = [&](const QString &text) {
        for (QChar c : text) {
            // Characters outside Latin-1 would turn into 0 here, so the typed texts keep to plain
            // letters.
            QTest::keyClick(focus(), c.toLatin1());
            QCoreApplication::processEvents();
        }
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(focus(), key, mods);
        QCoreApplication::processEvents();
    };
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(g->taPravFrm->State(), dsInsert);
    // The code holds three characters: the cell takes no more, and no message stops the typing.
    type("s.r.o.");
    press(Qt::Key_Return);
    EXPECT_EQ(g->taPravFrm->FieldByName("PravniForma")->AsString(), "s.r");
    EXPECT_EQ(grid->SelectedIndex(), 1);
    type("Spolecnost s r. o.");
    // Typing in the second cell must not spill into the code typed before.
    EXPECT_EQ(g->taPravFrm->FieldByName("PravniForma")->AsString(), "s.r");
    // Return in the last column posts the row, which brings the table back to browsing.
    press(Qt::Key_Return);
    EXPECT_EQ(g->taPravFrm->State(), dsBrowse);
    ASSERT_TRUE(g->taPravFrm->Locate("PravniForma", "s.r"));
    EXPECT_EQ(g->taPravFrm->FieldByName("Nazev")->AsString(), "Spolecnost s r. o.");
}

TEST_F(GlobalRegistersTest, ReminderAtStartUpOpensTheCalendarAndMarksTheDay) {
    const QDate today = QDate::currentDate();
    // Yesterday, today and tomorrow get rows, and only today has a reminder.
    Dny(today.addDays(-1), 3, {{today, {false, true}}});
    // Tomorrow has no reminder, so the answer is false and nothing is marked, yet the calendar
    // window is opened all the same.
    EXPECT_FALSE(UkazUpozorneni(TDateTime::fromDate(today.addDays(1))));
    TfmGKalendar *f = fmGKalendar();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(g->taKalendar->MarkedRows()->Count(), 0);
    EXPECT_TRUE(UkazUpozorneni(TDateTime::fromDate(today)));
    // The second call uses the window that is already open.
    EXPECT_EQ(fmGKalendar(), f);
    EXPECT_TRUE(g->taKalendar->MarkedRows()->IsCurrentMarked());
    EXPECT_EQ(Datum(), today);
}

// The shared data root changed in the program settings takes the global registers along: a
// reminder set in the calendar afterwards and the calendar window's view saved when it closes
// are stored in the new folder, none in the old one, and the next start finds both there.
TEST_F(GlobalRegistersTest, TheCalendarAndItsViewFollowTheSharedFolderChangedInTheSettings) {
    SystemApp().Providers().DataConnection.Register(std::make_unique<TDataConnection>());
    // The old folder is read now, as the parameters give the new one after the change.
    const QString stara = Param().GetGDataSDir();
    const QString slozka = Root(QStringLiteral("sdilena"));
    ASSERT_TRUE(QDir().mkpath(slozka));
    // The program keeps its data in a subfolder of the folder picked, so the expected path is
    // longer than the choice in the dialog.
    const QString nova = slozka + QStringLiteral("/DataPrg/GDATA/S");
    {
        std::unique_ptr<TfmNastPrg> nastaveni(CreateForm<TfmNastPrg>());
        nastaveni->Fill(0);
        // The driver picks the folder in the file dialog and rejects any other dialog that comes
        // up.
        DialogDriver vyber([&](QWidget &w) {
            auto *dialog = qobject_cast<QFileDialog *>(&w);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->setDirectory(slozka);
            dialog->selectFile(slozka);
            return int(QDialog::Accepted);
        });
        // The boxes come up inside the click below, so their answers must be queued before it, in
        // the order of the questions.
        m_boxes.push(IDYES); // not reached from other stations: use it anyway
        m_boxes.push(IDYES); // fill the folder with the program's data
        m_boxes.push(IDOK);  // the change is made
        nastaveni->btProchazetSdileneClick();
        // Reading by value gives an empty text when fewer than three boxes came, so the check
        // fails with the list of texts instead of an index error.
        EXPECT_EQ(m_boxes.texts().value(2).section(u'\n', 0, 0),
                  QStringLiteral("Změna dat programu byla provedena."))
            << m_boxes.texts().join(u'|').toStdString();
        nastaveni->CloseForm();
        // The closed window deletes itself when the events settle, so the pointer must give it up
        // first or it would be deleted twice.
        nastaveni.release();
        SettleEvents();
    }
    ASSERT_EQ(Param().GetGDataSDir(), nova);

    const QDate den(2031, 5, 12);
    ZobrazGKalendar();
    ASSERT_NE(fmGKalendar(), nullptr);
    Dny(den, 1, {{den, {false, true}}});
    host->CloseAll();

    // A separate table opened on the given folder looks at what is stored there, independently of
    // where the module's own tables point.
    const auto ulozeno = [](const QString &folder, const char *file, const char *field, const QVariant &key) {
        TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QString::fromLatin1(file));
        t.Open();
        return t.Locate(QString::fromLatin1(field), key);
    };
    const QString okno = FormSectionName(QStringLiteral("fmGKalendar"));
    EXPECT_TRUE(ulozeno(nova, "GKALEND.DB", "Datum", den));
    EXPECT_TRUE(ulozeno(nova, "GZWP.DB", "Form", okno));
    EXPECT_FALSE(ulozeno(stara, "GKALEND.DB", "Datum", den));
    EXPECT_FALSE(ulozeno(stara, "GZWP.DB", "Form", okno));

    // The next start: the parameters written at the end, the program's data connected anew.
    Param().Save();
    Restart();
    Param().Load();
    ASSERT_EQ(Param().GetGDataSDir(), nova);
    Param().ConnectData(false);
    // The module container takes over the new module; from here on the test reads through it and
    // no longer through g.
    auto *dalsi =
        static_cast<TdmG *>(SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
    dalsi->dmGCreate();
    ASSERT_TRUE(dalsi->IsConnected());
    EXPECT_TRUE(dalsi->MaUpozorneni(TDateTime::fromDate(den)));
    EXPECT_TRUE(dalsi->taPohledy->Locate(QStringLiteral("Form"), okno));
}

} // namespace
