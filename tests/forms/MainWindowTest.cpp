// The main window: its settings and their one notification, the placement pulled back onto the
// screen, the printer, the background picture, the tool bars and the window menu, the status
// panels, the refusal to close windows that edit and the tiling of the workspace.

#include "FormsFixture.h"

#include "forms/FormMain.h"
#include "forms/MainWorkspace.h"
#include "forms/RecordCommands.h"
#include "forms/UserSettings.h"
#include "lib/FMainStatusBar.h"
#include "lib/IniFiles.h"
#include "platform/db/TNumericFields.h"

#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QToolBar>

namespace {

// The main window over the fixture's settings file, a station "7" and an installation root.
class TfmMainTest : public TfmMain {
public:
    // What a window manager would draw around the client (the offscreen platform draws nothing).
    QSize decoration;
    // Calls made while the base constructor runs do not reach this override, so the size counts
    // only from the time the object is complete.
    QSize WindowDecoration() const override { return decoration; }
    // The folder of record templates (the open unit's in the program).
    QString vzoryDir;
    QString VzoryDir() const override { return vzoryDir; }
    // Both hooks are set here, before OpenMain shows the window. The root is captured by value
    // because the lambda outlives the argument, and the empty printer list keeps the results
    // independent of the machine the tests run on.
    TfmMainTest(const QString &iniFile, const QString &root, bool heslo = false, QSize decoration = {0, 0})
        : decoration(decoration), iniFile(iniFile), heslo(heslo) {
        InstallRoot = [root] { return root; };
        Settings().Printers = [] { return TPrinterList{}; };
    }
    // Two windows opened one after the other in a test share this file, so the second start reads
    // what the first one saved.
    QString iniFile;
    bool heslo;
    QString UserIniFileName() const override { return iniFile; }
    bool IsLoggedOn() const override { return true; }
    bool UserHasHeslo() const override { return heslo; }
    // Settings kept per station then lie in the section "Main.7", which is where the tests write
    // them.
    QString StationId() const override { return QStringLiteral("7"); }
};

class MainWindowTest : public FormsTest {
protected:
    // The child windows are closed and settled before the main window, and both before the fixture
    // is torn down. subWindowList() returns a copy, so closing inside the loop does not disturb
    // the iteration. A test that has already closed the main window may leave the pointer null,
    // hence the check.
    void TearDown() override {
        if (main) {
            for (QMdiSubWindow *sub : main->MainWorkspace()->subWindowList())
                sub->close();
            Settle();
            main->close();
            Settle();
        }
        FormsTest::TearDown();
    }
    // Replaces the pointer without closing the window it held. A test that simulates a restart
    // therefore calls close() and Settle() first, otherwise the old window would live on
    // unobserved, out of the reach of TearDown.
    TfmMain *OpenMain(bool heslo = false, QSize decoration = {0, 0}) {
        main = CreateForm<TfmMainTest>(iniFile, folder(), heslo, decoration);
        main->show();
        Settle();
        return main;
    }
    // QImage::save creates no folders, so the path is made first. A failed ASSERT leaves only this
    // helper; the calling test goes on and fails later at the picture's size, 16 by 8.
    void SavePicture(const QString &path) {
        QImage image(16, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(image.save(path, "BMP"));
    }
    // Turns null by itself when the window is destroyed. It is typed as the program's class, so a
    // test that needs a member of TfmMainTest has to cast.
    QPointer<TfmMain> main;
};

} // namespace

TEST(UserSettings, StoredPrinterCountsOnlyWhenTheSystemKnowsIt) {
    // index is the printer found for the stored name, or -1 when there is none; saved is what the
    // file holds after Save. In the last case "inkoust" matches entry 1 and is written back in the
    // system's spelling, "Inkoust".
    struct Case {
        QStringList names;
        QString defaultName, stored;
        int index;
        QString saved;
    };
    const Case cases[] = {
        // No printer installed: the stored name is ignored; the default (none) is saved.
        {{}, "", "Kancelar", -1, ""},
        // A name the system does not know: the default printer is current.
        {{"Laser", "Inkoust"}, "Laser", "Zmizela", -1, "Laser"},
        // A known name, letter case aside.
        {{"Laser", "Inkoust"}, "Laser", "inkoust", 1, "Inkoust"},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("u.ini"));
        {
            // The inner block ends the writing object before the same file is opened again for
            // Load, and UpdateFile puts the value on the disk by then. Each case overwrites the
            // value left by the one before it.
            TExIniFile ini(file);
            ini.WriteString("Main.7", "Tiskarna", c.stored);
            ini.UpdateFile();
        }
        TUserSettings settings;
        // Set before Load so that the stored name is matched against this case's list and not
        // against real printers.
        settings.Printers = [&c] { return TPrinterList{c.names, c.defaultName}; };
        TExIniFile ini(file);
        settings.Load(ini, "Main", "Main.7");
        EXPECT_EQ(settings.PrinterIndex(), c.index) << c.stored.toStdString();
        settings.Save(ini, "Main", "Main.7");
        // An empty value leaves no line in the file.
        EXPECT_EQ(ini.ReadString("Main.7", "Tiskarna", "<none>"), c.saved.isEmpty() ? "<none>" : c.saved)
            << c.stored.toStdString();
    }
}

TEST(UserSettings, ValuesOfTheWrongTypeReadAsDefaultsAndSettersNotifyOnlyChanges) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("u.ini"));
    {
        TExIniFile ini(file);
        // Four values that do not fit their settings: a word for a number, a word for a switch, a
        // word for a colour and a number outside the background modes. "15" is valid and shows
        // that the bad neighbours do not spoil the rest of the section.
        ini.WriteString("Main", "TiToEd", "minuta");
        ini.WriteString("Main", "ConfPost", "ano");
        ini.WriteString("Main", "clRGrid", "zelena");
        ini.WriteString("Main", "Bkg", "7");
        ini.WriteString("Main", "TiToAb", "15");
        ini.UpdateFile();
    }
    TUserSettings settings;
    settings.Printers = [] { return TPrinterList{}; };
    std::vector<TUserSettings::TSetting> heard;
    // Connected before Load, because loading itself notifies once, with sAll, and that has to be
    // the first entry heard.
    QObject::connect(&settings, &TUserSettings::Changed,
                     [&](TUserSettings::TSetting s) { heard.push_back(s); });
    TExIniFile ini(file);
    settings.Load(ini, "Main", "Main.7");
    EXPECT_EQ(settings.TiToEd(), 60);
    EXPECT_TRUE(settings.ConfPost());
    EXPECT_EQ(settings.clRGrid(), QColor(Qt::white));
    EXPECT_EQ(settings.Bkg(), TUserSettings::bkgTiled);
    EXPECT_EQ(settings.TiToAb(), 15);
    // 15 is the value just loaded, so this call stays silent. Of the two SetAskDupl calls only the
    // first changes anything, which leaves exactly two notifications in the list.
    settings.SetTiToAb(15);
    settings.SetAskDupl(false);
    settings.SetAskDupl(false);
    EXPECT_EQ(heard, (std::vector{TUserSettings::sAll, TUserSettings::sAskDupl}));
    // An empty folder name is refused with an exception. A folder that does not exist is created
    // together with its missing parents, here a and b.
    EXPECT_THROW(settings.SetDirZaloh(QString()), EInOutError);
    const QString zalohy = dir.filePath("a/b/zalohy");
    settings.SetDirZaloh(zalohy);
    EXPECT_TRUE(QDir(zalohy).exists());
}

TEST_F(MainWindowTest, PlacementPartlyOffScreenIsPulledBack) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // With the area starting at 0, the window would begin 200 pixels left of the screen, and a
    // height of 300 placed 100 above the lower edge would reach 200 below it. Only the position
    // may be corrected; the stored size has to survive.
    WriteIni("Main", "L", "-200");
    WriteIni("Main", "T", QString::number(screen.height() - 100));
    WriteIni("Main", "W", "400");
    WriteIni("Main", "H", "300");
    OpenMain();
    const QRect r = main->PlacementRect();
    EXPECT_EQ(r.size(), QSize(400, 300));
    // QRect::right() and bottom() name the last pixel inside the rectangle, so equality with the
    // screen's values still means that the window fits.
    EXPECT_GE(r.left(), screen.left());
    EXPECT_GE(r.top(), screen.top());
    EXPECT_LE(r.right(), screen.right());
    EXPECT_LE(r.bottom(), screen.bottom());
}

TEST_F(MainWindowTest, FrameWithItsTitleBarFitsTheScreenFirstAndWhenStored) {
    // A window manager drawing a title bar of 30 and borders of 4: the frame, not only the
    // client, lies on the available area, so the status bar at its bottom shows.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Two borders of 4 make the width 8; the title bar of 30 and the lower border of 4 make the
    // height 34.
    const QSize decoration(8, 34);
    // The placement holds the frame's corner but the client's size, so the decoration is added to
    // reach the far edges. Left plus width is one past the last pixel, hence the + 1: on a screen
    // 800 wide starting at 0 the sum may be 800, which leaves at most 792 for the client.
    const auto fits = [&](const QRect &r) {
        EXPECT_GE(r.left(), screen.left());
        EXPECT_GE(r.top(), screen.top());
        EXPECT_LE(r.left() + r.width() + decoration.width(), screen.right() + 1);
        EXPECT_LE(r.top() + r.height() + decoration.height(), screen.bottom() + 1);
    };
    OpenMain(false, decoration);
    SCOPED_TRACE("first start");
    fits(main->PlacementRect());
    // With nothing stored the window takes the full available height, less the 34 of the
    // decoration.
    EXPECT_EQ(main->PlacementRect().height(), screen.height() - decoration.height());
    main->close();
    Settle();
    // A placement stored as large as the screen (an older run without the decoration).
    WriteIni("Main", "L", "0");
    // Written only after the first window has closed and settled, so that nothing saved at its
    // closing can replace these values.
    WriteIni("Main", "T", "0");
    WriteIni("Main", "W", QString::number(screen.width()));
    WriteIni("Main", "H", QString::number(screen.height()));
    OpenMain(false, decoration);
    // The first trace is still in scope, so a failure from here on prints both texts; the one with
    // "stored" marks the second half.
    SCOPED_TRACE("stored");
    fits(main->PlacementRect());
}

TEST_F(MainWindowTest, FirstStartShowsTheThreeToolBarsAndKeepsThemShown) {
    // No settings yet: the start-up loads the bars' positions after showing the window.
    OpenMain();
    main->NactiNastaveniPanelu();
    Settle();
    // isHidden() reports whether the bar itself was hidden, whatever the state of its parents,
    // which is the state the settings keep.
    for (QToolBar *bar : {main->tbFunkce(), main->tbAgendy(), main->tbNavigator()}) {
        EXPECT_FALSE(bar->isHidden()) << bar->objectName().toStdString();
        EXPECT_EQ(main->Frame()->toolBarArea(bar), Qt::TopToolBarArea);
    }
    // The second half is a restart on the saved file. Had loading the positions hidden a bar, a
    // "0" would be stored here and the bar would be missing from the next start.
    main->close();
    Settle();
    for (const char *key : {"TbFunkceVisible", "TbAgendyVisible", "TbNavigatorVisible"})
        EXPECT_EQ(IniValue("Main", key), "1") << key;
    OpenMain();
    main->NactiNastaveniPanelu();
    Settle();
    for (QToolBar *bar : {main->tbFunkce(), main->tbAgendy(), main->tbNavigator()})
        EXPECT_FALSE(bar->isHidden()) << bar->objectName().toStdString();
}

TEST_F(MainWindowTest, WindowsStillOpenAtTheEndSaveTheirPlacementBeforeTheLogOff) {
    OpenMain();
    TfmTestData *adresar = OpenAdresar();
    TfmTestData *faktury = OpenFaktury();
    // Positions unlike each other and unlikely as defaults, so a value found later in the file can
    // only come from these moves.
    adresar->SubWindow()->move(31, 17);
    faktury->SubWindow()->move(52, 43);
    // Read while the windows exist; after the main window has closed, the forms can no longer be
    // asked for their sections.
    const QString adrSection = adresar->GetIniSection();
    const QString fakSection = faktury->GetIniSection();
    // "Konec": the main window closes; the windows go with it and the log-off follows.
    main->close();
    Settle();
    EXPECT_EQ(IniValue(adrSection, "L"), "31");
    EXPECT_EQ(IniValue(adrSection, "T"), "17");
    EXPECT_EQ(IniValue(fakSection, "L"), "52");
}

TEST_F(MainWindowTest, MenuMnemonicsAreUniqueAndWindowsShowTheProgramsIcon) {
    OpenMain();
    QSet<QChar> keys;
    for (QAction *menu : main->mmMain()->actions()) {
        const QString text = menu->text();
        // The character after the ampersand is the menu's key. It is compared in lower case,
        // because Alt with a letter does not tell cases apart: "&S" and "&s" would collide.
        const qsizetype at = text.indexOf(u'&');
        ASSERT_GE(at, 0) << text.toStdString();
        const QChar key = text.at(at + 1).toLower();
        EXPECT_FALSE(keys.contains(key)) << text.toStdString();
        keys.insert(key);
    }
    TfmTestData *faktury = OpenFaktury();
    // QIcon has no comparison, so both icons are drawn at 16 by 16 and the pixels compared. The
    // null check comes first, since two missing icons would also be equal.
    const QImage icon = faktury->SubWindow()->windowIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon, QApplication::windowIcon().pixmap(16, 16).toImage());
}

// Tool buttons show the icon theme's pictures, and the menu item of the same command the same.
TEST_F(MainWindowTest, CommandsShowTheIconThemesPicturesInBarsAndMenus) {
    OpenMain();
    const struct {
        const char *tool, *menu, *icon;
    } commands[] = {{"tbbLPokladna", "miLPokladna", "accessories-calculator"},
                    {"tbbLAdresy", "miKAdresy", "x-office-address-book"},
                    {"tbbParFirmy", "miYNastaveniFirmy", "preferences-system"},
                    {"tbbZalohovaniDat", "miYZalohovaniDat", "document-save"}};
    for (const auto &c : commands) {
        auto *tool = main->findChild<QAction *>(QLatin1String(c.tool));
        auto *menu = main->findChild<QAction *>(QLatin1String(c.menu));
        ASSERT_TRUE(tool && menu) << c.tool;
        // Only the beginning of the name is compared, so a longer variant of it passes as well.
        // The menu item must then carry exactly the tool button's name.
        EXPECT_TRUE(tool->icon().name().startsWith(QLatin1String(c.icon)))
            << tool->icon().name().toStdString();
        EXPECT_EQ(menu->icon().name(), tool->icon().name()) << c.menu;
        // A name alone does not prove that the theme has a picture for it; a drawn pixmap does.
        EXPECT_FALSE(tool->icon().pixmap(20, 20).isNull());
    }
}

TEST_F(MainWindowTest, RelativeBackgroundResolvesAgainstTheRootAndBadPicturesAreQuiet) {
    SavePicture(folder() + "/obrazky/pozadi.bmp");
    WriteIni("Main.7", "BkgFile", "obrazky/pozadi.bmp");
    WriteIni("Main", "Bkg", "2");
    // The current folder is moved away from the installation root, so the relative path can be
    // found only by resolving it against InstallRoot.
    QDir::setCurrent(QDir::tempPath());
    OpenMain();
    EXPECT_EQ(main->BkgFileResolved(), folder() + "/obrazky/pozadi.bmp");
    EXPECT_EQ(main->MainWorkspace()->Picture().size(), QSize(16, 8));
    EXPECT_EQ(main->MainWorkspace()->Mode(), 2);
    // A picture larger than the area is drawn from the top left corner.
    EXPECT_EQ(TMainWorkspace::CentredOrigin({100, 50}, {300, 20}), QPoint(0, 15));

    // A damaged picture, chosen in the settings or stored: no picture and no message.
    QFile bad(folder() + "/poskozeny.bmp");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The text starts with the two letters that mark a BMP file, so it looks like a bitmap and
    // fails only when its contents are read.
    bad.write("BM this is no picture");
    bad.close();
    // The change reaches the workspace at once, dropping the good picture shown before. The
    // restart below takes the same path from the settings file, so both ways of loading are
    // covered.
    main->Settings().SetBkgFile(folder() + "/poskozeny.bmp");
    EXPECT_TRUE(main->MainWorkspace()->Picture().isNull());
    main->close();
    Settle();
    OpenMain();
    EXPECT_EQ(main->BkgFileResolved(), folder() + "/poskozeny.bmp");
    EXPECT_TRUE(main->MainWorkspace()->Picture().isNull());
    // Covers both attempts, since the list of shown messages is not emptied between the two
    // windows.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(MainWindowTest, AllToolBarsItemFollowsTheBarsAndStoredLayoutSurvives) {
    // Two bars are stored as hidden while the layout text is unusable: visibility is kept apart
    // from the layout and must be honoured even when the layout falls back to the default.
    WriteIni("Main", "TbFunkceVisible", "0");
    WriteIni("Main", "TbNavigatorVisible", "0");
    WriteIni("Main", "Panely", "nesmysl");
    OpenMain();
    // A stored state that does not parse: the default row of the three bars at the top.
    for (QToolBar *bar : {main->tbFunkce(), main->tbAgendy(), main->tbNavigator()}) {
        EXPECT_EQ(main->Frame()->toolBarArea(bar), Qt::TopToolBarArea);
        // No break before a bar means that all three share one row.
        EXPECT_FALSE(main->Frame()->toolBarBreak(bar));
    }
    EXPECT_TRUE(main->tbFunkce()->isHidden());
    EXPECT_FALSE(main->tbAgendy()->isHidden());
    // The caption depends on the bars: as long as one is shown the item offers to hide them, and
    // once none is left it offers to show them. The second trigger therefore brings back all
    // three, including the two that were hidden at the start.
    QAction *all = main->Action("miXPanelyVse");
    EXPECT_EQ(all->text(), "Skrýt &všechny");
    EXPECT_TRUE(main->Action("miXPanelAgend")->isChecked());
    all->trigger();
    EXPECT_TRUE(main->tbAgendy()->isHidden());
    EXPECT_EQ(all->text(), "Zobrazit &všechny");
    all->trigger();
    for (QToolBar *bar : {main->tbFunkce(), main->tbAgendy(), main->tbNavigator()})
        EXPECT_FALSE(bar->isHidden());
    // A bar hidden by hand is a change of the settings.
    main->tbAgendy()->hide();
    Settle();
    EXPECT_FALSE(main->Settings().TbAgendyVisible());
    EXPECT_FALSE(main->Action("miXPanelAgend")->isChecked());

    // A bar moved to the left comes back there with the next start.
    main->Frame()->addToolBar(Qt::LeftToolBarArea, main->tbNavigator());
    main->close();
    Settle();
    EXPECT_EQ(IniValue("Main", "TbAgendyVisible"), "0");
    OpenMain();
    EXPECT_EQ(main->Frame()->toolBarArea(main->tbNavigator()), Qt::LeftToolBarArea);
}

TEST_F(MainWindowTest, StatusBarHasOnePanelWithoutPasswordAndTwoWithOne) {
    OpenMain(false);
    EXPECT_EQ(main->sbMain()->PanelCount(), 1);
    main->close();
    Settle();
    OpenMain(true);
    // Gives the bar a known width to share out: if it spans the 700 pixels, the first panel must
    // be wider than 700 - 95 - 40 = 565.
    main->resize(700, 500);
    Settle();
    ASSERT_EQ(main->sbMain()->PanelCount(), 2);
    EXPECT_EQ(main->sbMain()->Panel(1)->width(), 95);
    // The first panel takes the rest (less the bar's spacing and size grip).
    EXPECT_GT(main->sbMain()->Panel(0)->width(), main->sbMain()->width() - 95 - 40);
}

TEST_F(MainWindowTest, SettingsReachOpenWindowsAndModulesThroughOneNotification) {
    OpenMain();
    TfmTestData *f = OpenFaktury();
    ASSERT_EQ(main->MainWorkspace()->subWindowList().size(), 1);
    auto *castka = qobject_cast<TNumericField *>(f->Table()->FieldByName("Castka"));
    castka->SetDisplayFormat("0.00");
    // Switching on, off and on again must end with a single leading comma. A step that only added
    // commas would leave ",,0.00".
    main->Settings().SetSepThousand(true);
    main->Settings().SetSepThousand(false);
    main->Settings().SetSepThousand(true);
    EXPECT_EQ(castka->DisplayFormat(), ",0.00");
    main->Settings().SetclRGrid(QColor(Qt::cyan));
    EXPECT_EQ(f->GridColor(), QColor(Qt::cyan));
    main->Settings().SetInterfaceMode(0);
    EXPECT_EQ(f->InterfaceMode(), 0);
    // The confirmations are saved when they change.
    main->Settings().SetConfPost(false);
    EXPECT_EQ(IniValue("Main", "ConfPost"), "0");
}

TEST_F(MainWindowTest, SavingWorkInProgressIsRefusedWhileAWindowEdits) {
    OpenMain();
    TfmTestData *adresar = OpenAdresar();
    TfmTestData *faktury = OpenFaktury();
    faktury->Table()->Edit();
    // The answer is queued before the call, because the message box is shown and answered inside
    // it.
    boxes.push(IDOK);
    // The windows that do not edit are closed even though the result is false: of the two only the
    // one with the open record stays. The caller's text becomes the first line of the message.
    EXPECT_FALSE(main->UlozRozpracovane("Nastavení nelze změnit."));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().front(), "Nastavení nelze změnit.\nUložte nejprve všechny rozpracované záznamy.");
    Settle();
    ASSERT_EQ(main->MainWorkspace()->subWindowList().size(), 1);
    EXPECT_EQ(main->MainWorkspace()->subWindowList().front()->widget(), faktury);
    (void)adresar;
    // With the edit given up nothing stands in the way, so the same call returns true and closes
    // the last window, without a message.
    faktury->Table()->Cancel();
    EXPECT_TRUE(main->UlozRozpracovane("Nastavení nelze změnit."));
    Settle();
    EXPECT_TRUE(main->MainWorkspace()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, MaintenanceBackupAndRestoreWaitForTheDataWindows) {
    OpenMain();
    TfmTestData *faktury = OpenFaktury();
    faktury->Table()->Edit();
    // One answer is queued for each of the three refusals. The texts are collected in the order of
    // the calls and compared together at the end.
    boxes.push(IDOK);
    main->SpustUdrzbu();
    boxes.push(IDOK);
    main->SpustZalohovani(true);
    // A data window open, even without an edit, keeps the restore away.
    faktury->Table()->Cancel();
    boxes.push(IDOK);
    EXPECT_FALSE(main->SpustObnovu());
    EXPECT_EQ(boxes.texts(),
              (QStringList{"Údržbu dat nelze spustit.\nUložte nejprve všechny rozpracované záznamy.",
                           "Zálohování dat nelze spustit.\nUložte nejprve všechny rozpracované záznamy.",
                           "Obnova dat nelze spustit.\nZavřete nejprve všechny náhledy a formuláře a poté "
                           "spusťte obnovu znovu."}));
    // The refused backup does not close the program.
    Settle();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->ClosingAfterBackup());
}

TEST_F(MainWindowTest, TilingSplitsTheWorkspaceAmongThreeChildren) {
    OpenMain();
    main->resize(800, 600);
    Settle();
    OpenAdresar();
    OpenFaktury();
    OpenRady();
    TMainWorkspace *ws = main->MainWorkspace();
    // One child starts maximized, so tiling also has to bring it back to its normal state before
    // the geometry can apply.
    ws->subWindowList().front()->showMaximized();
    Settle();
    const QSize area = ws->viewport()->size();
    // Whole-number division leaves a remainder, which goes to the last child so that no gap stays
    // at the edge. A width of 800 gives 266, 266 and 268. The rows of the horizontal tiling follow
    // the same rule.
    const int third = area.width() / 3;
    main->miXTileVertClick();
    const QList<QMdiSubWindow *> subs = ws->subWindowList();
    ASSERT_EQ(subs.size(), 3);
    EXPECT_EQ(subs[0]->geometry(), QRect(0, 0, third, area.height()));
    EXPECT_EQ(subs[1]->geometry(), QRect(third, 0, third, area.height()));
    EXPECT_EQ(subs[2]->geometry(), QRect(2 * third, 0, area.width() - 2 * third, area.height()));
    const int row = area.height() / 3;
    main->miXTileHorzClick();
    EXPECT_EQ(subs[0]->geometry(), QRect(0, 0, area.width(), row));
    EXPECT_EQ(subs[1]->geometry(), QRect(0, row, area.width(), row));
    EXPECT_EQ(subs[2]->geometry(), QRect(0, 2 * row, area.width(), area.height() - 2 * row));
    EXPECT_TRUE(main->Action("miXTileVert")->isEnabled());
}

TEST_F(MainWindowTest, PrintRangeTextsThatAreNoDatesClearTheirFlags) {
    OpenMain();
    // With nothing stored the range is the current calendar year, and both ends count as set.
    TfmMain::TRozsahTisku rozsah = main->LoadRozsahTisku();
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(rozsah.OdNastaveno && rozsah.DoNastaveno);
    EXPECT_EQ(rozsah.DatumOd.toDate(), QDate(today.year(), 1, 1));
    EXPECT_EQ(rozsah.DatumDo.toDate(), QDate(today.year(), 12, 31));
    // Day comes before month, so the first text names a day February does not have and the second
    // is 1 March. Each end is judged by itself: the bad one clears its own flag and leaves the
    // other.
    main->SaveRozsahTisku("31.2.2025", "1.3.2025");
    rozsah = main->LoadRozsahTisku();
    EXPECT_FALSE(rozsah.OdNastaveno);
    EXPECT_TRUE(rozsah.DoNastaveno);
    EXPECT_EQ(rozsah.DatumDo.toDate(), QDate(2025, 3, 1));
}

TEST_F(MainWindowTest, CountsAndClosesWindowsOfTheWorkspace) {
    OpenMain();
    OpenAdresar();
    OpenRady();
    TfmTestData *faktury = OpenFaktury();
    EXPECT_EQ(main->PocetOtevrenychDat(), 3);
    // Counts by the form's class, while PocetAgend counts by a name such as "fmL". Closing the
    // TfmTestRady windows brings the latter to 0 too, so both find the same window.
    EXPECT_EQ(main->PocetOtevrenych(TfmTestRady::staticMetaObject), 1);
    EXPECT_EQ(main->PocetAgend("fmL"), 1);
    EXPECT_EQ(main->AktivniDataForm(), faktury);
    main->ZavriFormulare(TfmTestRady::staticMetaObject);
    // Closed windows leave the workspace only once the pending events have run, so counting before
    // Settle could still include them.
    Settle();
    EXPECT_EQ(main->PocetOtevrenychDat(), 2);
    EXPECT_EQ(main->PocetAgend("fmL"), 0);
    EXPECT_TRUE(main->ZavriDatoveFormulare());
    Settle();
    EXPECT_EQ(main->PocetOtevrenychDat(), 0);
    EXPECT_EQ(main->AktivniDataForm(), nullptr);
}

TEST_F(MainWindowTest, ToolsMenuMirrorsTheActiveWindowsRecordCommands) {
    OpenMain();
    auto *tools = main->findChild<QMenu *>(QStringLiteral("miYNastroje"));
    ASSERT_TRUE(tools);
    // No data window: the items are there, none can run.
    emit tools->aboutToShow();
    QAction *novy = RecordCommandAction(tools, QStringLiteral("miNovy"));
    ASSERT_TRUE(novy);
    EXPECT_FALSE(novy->isEnabled());

    TfmTestData *faktury = OpenFaktury();
    main->MainWorkspace()->setActiveSubWindow(faktury->SubWindow());
    faktury->Edit(QStringLiteral("Odberatel"))->setFocus();
    Settle();
    ASSERT_EQ(main->AktivniDataForm(), faktury);
    emit tools->aboutToShow();
    // Looked up again after the signal, since refreshing the menu may replace its actions and the
    // earlier pointer could be stale.
    novy = RecordCommandAction(tools, QStringLiteral("miNovy"));
    ASSERT_TRUE(novy);
    EXPECT_EQ(novy->isEnabled(),
              RecordCommandAction(faktury->pmEditor(), QStringLiteral("miNovy"))->isEnabled());
    EXPECT_TRUE(novy->isEnabled());
    // The item has to act on the active window and not only look like its command: the window's
    // table goes into insert. Cancel then ends that state, so the window can close in TearDown.
    novy->trigger();
    EXPECT_EQ(faktury->Table()->State(), dsInsert);
    faktury->Table()->Cancel();
}

TEST_F(MainWindowTest, TheTemplateButtonOffersTheActiveDataWindowsTemplates) {
    OpenMain();
    // The cast holds because OpenMain creates a TfmMainTest. The folder can be set this late
    // because VzoryDir() reads the member at each call.
    static_cast<TfmMainTest *>(main.data())->vzoryDir = folder() + QStringLiteral("/Vzory");
    QAction *button = main->Action(QStringLiteral("tbbVzory"));
    QMenu *pmVzory = main->Menu(QStringLiteral("pmVzory"));
    ASSERT_NE(pmVzory, nullptr);
    ASSERT_EQ(button->menu(), pmVzory);
    EXPECT_FALSE(button->isEnabled()) << "no data window";

    TfmTestData *faktury = OpenFaktury();
    Settle();
    main->AktualizujMenu();
    EXPECT_FALSE(button->isEnabled()) << "a window without templates";
    // Saving the template is followed by an explicit AktualizujMenu(), which refreshes the button
    // and its menu from the active window.
    faktury->SaveTemplate(QStringLiteral("Nájem"), faktury->GetRecordAsText());
    main->AktualizujMenu();
    EXPECT_TRUE(button->isEnabled());
    QStringList items;
    for (QAction *a : pmVzory->actions())
        if (!a->isSeparator())
            items << a->text();
    // Templates come first, numbered with the digit as their key, then the two fixed commands.
    // Separators are skipped above because they have no text to compare.
    EXPECT_EQ(items, (QStringList{"&1. Nájem", "&Vytvořit nový vzor", "&Smazat"}));

    faktury->close();
    Settle();
    // With the data window gone the menu is emptied altogether, the fixed commands included, so
    // nothing of the closed window can still be chosen.
    main->AktualizujMenu();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(pmVzory->isEmpty());
}
