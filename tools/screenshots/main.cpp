// Renders the demo data form (the data controls over a small table), the data grid window (with
// its navigator, spin edit, status bar and context menu), the memo editor and a data window in
// the workspace of a main window (split view, filtered records) with its record menu into PNG files, for
// people to see them, the main window with its background, empty and with two tiled data windows, the
// messages window, the calendar window of the global registers over a generated year, the log-on dialog and
// the users manager, and the user properties dialog on a user's rights (a few of them mixed) in an
// installation of its own, a data window reopened with its stored view, the calculator with its VAT
// lines, and the splash window:
// varnel_screenshots <output folder>.

#include "forms/FormAbsDb.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/FormFirmaPruvA.h"
#include "forms/FormFirmy.h"
#include "forms/FormKalkulacka.h"
#include "forms/FormLogon.h"
#include "forms/FormMain.h"
#include "forms/FormUvodni.h"
#include "forms/FormUzivVlast.h"
#include "forms/FormUzivatele.h"
#include "forms/FormsHost.h"
#include "forms/FormsSetup.h"
#include "forms/GlobalRegisters.h"
#include "forms/LsysMsg.h"
#include "forms/MainWorkspace.h"
#include "forms/MonthCalendar.h"
#include "forms/Pohledy.h"
// The views dialogs and the search.
#include "forms/FilterHistory.h"
#include "forms/FormHledani.h"
#include "forms/FormLOpakovani.h"
#include "forms/FormPohEditor.h"
#include "forms/FormPohledy.h"
#include "forms/Hledani.h"
#include "lib/DBNav97.h"
#include "lib/FDBFilterGrid.h"
#include "lib/FDBGrid.h"
#include "lib/FEdPopMenu.h"
#include "lib/FFilter.h"
#include "lib/FMainStatusBar.h"
#include "lib/FSpin.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/MarkedRows.h"
#include "lib/MemoEdit.h"
#include "lib/TextUtils.h"
#include "platform/core/VFile.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TSession.h"
#include "platform/ui/FieldDataLink.h"
#include "system/AccessRights.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DictionaryRows.h"
#include "system/DmG.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/KalendarRok.h"
#include "system/PrgParam.h"
#include "system/SvatkyRows.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"
#include "system/WindowNames.h"

#include "ui_DemoForm.h"
#include "ui_GridForm.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>

#include <cstdio>

namespace {

void CreateDemoTable(const QString &folder) {
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName("ZAK.DB");
    t.FieldDefs()->Add("Id", ftInteger, 0);
    t.FieldDefs()->Add("Nazev", ftString, 30);
    t.FieldDefs()->Add("Castka", ftFloat, 0);
    t.FieldDefs()->Add("Odberatel", ftString, 30);
    t.FieldDefs()->Add("Ok", ftBoolean, 0);
    t.FieldDefs()->Add("Typ", ftString, 1);
    t.IndexDefs()->Add(QString(), "Id", ixPrimary);
    t.CreateTable();
    t.Open();
    t.Append();
    t.FieldByName("Id")->SetAsInteger(1);
    t.FieldByName("Nazev")->SetAsString("Oprava střechy");
    t.FieldByName("Castka")->SetAsFloat(48250.5);
    t.FieldByName("Odberatel")->SetAsString("Stavby Liberec s.r.o.");
    t.FieldByName("Ok")->SetAsBoolean(true);
    t.FieldByName("Typ")->SetAsString("S");
    t.Post();
    const char *names[] = {"Fasáda domu",    "Výměna oken",  "Rekonstrukce koupelny", "Nová kuchyň",
                           "Zateplení půdy", "Oprava plotu", "Malování kanceláří"};
    int id = 2;
    for (const char *name : names) {
        t.Append();
        t.FieldByName("Id")->SetAsInteger(id);
        t.FieldByName("Nazev")->SetAsString(QString::fromUtf8(name));
        t.FieldByName("Castka")->SetAsFloat(1250.0 * id * id);
        t.FieldByName("Odberatel")->SetAsString(id % 2 ? "Stavby Liberec s.r.o." : "Jan Novák");
        t.FieldByName("Ok")->SetAsBoolean(id % 3 == 0);
        t.FieldByName("Typ")->SetAsString(id % 2 ? "S" : "O");
        t.Post();
        ++id;
    }
    t.Close();
}

bool Save(QWidget *widget, const QString &path) {
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Opens the menu at the point and its submenu beside it, then draws the window, the menu and
// the submenu side by side into one picture.
bool SaveMenuPicture(QWidget *window, QMenu *menu, QMenu *sub, const QPoint &at, const QString &path) {
    menu->popup(at);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    if (sub) {
        menu->setActiveAction(sub->menuAction());
        sub->popup(menu->mapToGlobal(menu->actionGeometry(sub->menuAction()).topRight()));
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    }
    const QPixmap shot = window->grab();
    const QPixmap main = menu->grab();
    const QPixmap subShot = sub ? sub->grab() : QPixmap();
    QPixmap picture(shot.width() + main.width() + subShot.width() + 20,
                    std::max({shot.height(), main.height(), subShot.height()}));
    picture.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, shot);
    painter.drawPixmap(shot.width() + 10, 0, main);
    if (sub)
        painter.drawPixmap(shot.width() + main.width() + 10, menu->actionGeometry(sub->menuAction()).top(),
                           subShot);
    painter.end();
    const bool saved = picture.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    if (sub)
        sub->close();
    menu->close();
    return saved;
}

// The orders of the demo table as a data window: the demo form's controls in the detail panel.
class TfmZakazky : public TfmAbsDb {
public:
    explicit TfmZakazky(TDataSource *source) : m_source(source) {
        setObjectName(QStringLiteral("fmZakazky"));
        setWindowTitle(QStringLiteral("Zakázky"));
    }

protected:
    void SetupDesign() override {
        TfmAbsDb::SetupDesign();
        resize(760, 470);
        SetSplitPos(200);
    }
    void SetupDetail(QWidget *contents) override {
        const QString name = contents->objectName();
        m_detail.setupUi(contents);
        contents->setObjectName(name);
        contents->setMinimumSize(430, 250);
    }
    void FormCreate() override {
        AddDataSource(m_source);
        TfmAbsDb::FormCreate();
    }

private:
    TDataSource *m_source;
    Ui::fmDemo m_detail;
};

// The host of the pictures: nobody is logged on unless a picture says so, every window may open,
// the rights level is the picture's.
class TDemoHost : public TFormsHost {
public:
    bool loggedOn = false;
    QString iniFile;
    int rightsLevel = -1;
    qint32 firmaId = 0;
    QString UserIniFileName() const override { return iniFile; }
    qint32 CurrentFirmaId() const override { return firmaId; }
    bool IsLoggedOn() const override { return loggedOn; }
    bool HasNoAccess(const TAccessEntity &) const override { return false; }
    QString RightsText(const TAccessEntity &) const override { return {}; }
    int RightsLevel(const TAccessEntity &) const override { return rightsLevel; }
    bool HasRight(const TAccessEntity &, int) const override { return false; }
};

// The main window of the pictures: nobody is logged on.
class TDemoMain : public TfmMain {
public:
    bool IsLoggedOn() const override { return false; }
};

// A main window with its workspace, the forms host while it lives; nobody is logged on.
struct DemoWorkspace {
    explicit DemoWorkspace(QSize size) {
        frame.setWindowTitle(QStringLiteral("Varnel"));
        area = new QMdiArea(&frame);
        area->setBackground(QColor(0x80, 0x80, 0x80));
        frame.setCentralWidget(area);
        frame.resize(size);
        frame.show();
        host.SetWorkspace(area);
        previous = SetFormsHost(&host);
    }
    ~DemoWorkspace() { SetFormsHost(previous); }
    QMainWindow frame;
    QMdiArea *area = nullptr;
    TDemoHost host;
    TFormsHost *previous = nullptr;
};

// The data window in the workspace of a main window.
bool SaveDataWindow(TFTable *table, TDataSource *source, const QString &path, const QString &menuPath) {
    DemoWorkspace workspace({820, 560});
    TDemoHost &host = workspace.host;
    // The user may read, add and edit own records here; the orders up to 3 lie in a closed period.
    host.rightsLevel = 3;
    table->OnIsInDTInterval = [](TFTable *t, bool &isIn) { isIn = t->FieldByName("Id")->AsInteger() > 3; };

    // The two records marked for the grid's picture stay marked; the filter keeps both.
    table->SetFilter(QStringLiteral("Castka > 10000"));
    table->SetFiltered(true);
    table->First();
    auto *window = CreateForm<TfmZakazky>(source);
    window->FDBGrid1()->GridModel()->SetColumns({"Id", "Nazev", "Castka", "Odberatel", "Typ"});
    window->FDBGrid1()->resizeColumnsToContents();
    window->SubWindow()->move(10, 10);
    const TAccessEntity entity(1100, false, QStringLiteral("Zakázky"), 0x7, nullptr);
    window->SetEntity(&entity);
    window->InvalidateStatusBar();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    bool ok = Save(&workspace.frame, path);

    // The record menu of the data window, opened from the grid on its record submenu.
    TFDBGrid *grid = window->FDBGrid1();
    grid->setFocus();
    window->PopupPrepare(grid);
    const QPoint at = grid->viewport()->mapToGlobal(grid->visualRect(grid->currentIndex()).center());
    auto *record = window->pmEditor()->findChild<QMenu *>(QStringLiteral("miZaznam"));
    ok = SaveMenuPicture(&workspace.frame, window->pmEditor(), record, at, menuPath) && ok;
    return ok;
}

// The messages window of an accounting unit in the lower right corner of the workspace, beside
// the data window its messages belong to: errors, warnings and tips in their colours, one
// message whose record is gone marked not valid.
bool SaveMessagesWindow(const QString &path) {
    QTemporaryDir rootDir;
    const QString root = rootDir.path();
    std::unique_ptr<TSystemApp> previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(root, root + QStringLiteral("/varnel")));
    RegisterForms();
    bool ok = false;
    {
        QDir().mkpath(root + QStringLiteral("/pri"));
        TSession::Default().Close();
        TSession::Default().SetNetFileDir(root);
        TSession::Default().SetPrivateDir(root + QStringLiteral("/pri"));
        const QString data = root + QStringLiteral("/data");
        QDir().mkpath(data + QStringLiteral("/LDATA/L"));
        QDir().mkpath(data + QStringLiteral("/LDATA/S"));
        CreateLLTables(data + QStringLiteral("/LDATA/L"));
        CreateLSTables(data + QStringLiteral("/LDATA/S"));
        auto *lsys = static_cast<TdmLsys *>(
            SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>()));
        QString msg;
        if (!lsys->Connect(data, data, false, msg)) {
            std::printf("FAILED %s: %s\n", qPrintable(path), qPrintable(msg));
            SetSystemApp(std::move(previousApp));
            return false;
        }
        CreateDemoTable(data);
        QObject module;
        auto *table = new TFTable(&module);
        table->SetDatabaseName(data);
        table->SetTableName("ZAK.DB");
        table->Open();
        auto *source = new TDataSource(&module);
        source->setObjectName("dsZak");
        source->SetDataSet(table);

        DemoWorkspace workspace({900, 640});
        QMdiArea *area = workspace.area;
        {
            auto *window = CreateForm<TfmZakazky>(source);
            window->FDBGrid1()->GridModel()->SetColumns({"Id", "Nazev", "Castka", "Odberatel"});
            window->FDBGrid1()->resizeColumnsToContents();
            window->SubWindow()->move(10, 10);
            const QString formClass = QStringLiteral("TfmZakazky");
            auto add = [&](int kind, const QString &line) {
                TCheckList list{{line, table->FieldByName("Castka")}};
                lsys->AddSysMsgList(kind, formClass, window, table, list);
            };
            table->First();
            add(0, QStringLiteral("C101 Částka zakázky je záporná."));
            add(1, QStringLiteral("C205 Odběratel nemá vyplněné IČO."));
            table->Next();
            add(2, QStringLiteral("C310 Zakázku lze rozdělit na dvě etapy."));
            add(1, QStringLiteral("C206 Datum dokončení leží mimo období."));
            table->Next();
            add(0, QStringLiteral("C102 Zakázka nemá středisko."));
            lsys->taMsg->Last();
            lsys->taMsg->Edit();
            lsys->taMsg->FieldByName("Valid")->SetAsBoolean(false);
            lsys->taMsg->Post();
            table->First();
            ShowLsysMsgForm();
            TfmLsysMsg *messages = workspace.host.LsysMsgForm;
            messages->SetMsgViewMode(0);
            TFDBGrid *grid = messages->FDBGrid1();
            grid->resizeColumnsToContents();
            grid->setColumnWidth(0, 24);
            messages->SubWindow()->resize(760, 230);
            messages->SubWindow()->move(area->width() - 764, area->height() - 234);
            lsys->taMsg->First();
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            ok = Save(&workspace.frame, path);
            for (QMdiSubWindow *sub : area->subWindowList())
                sub->close();
            for (int i = 0; i < 3; ++i) {
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
    SetSystemApp(std::move(previousApp));
    return ok;
}

// The background picture of the workspace, drawn here: a tile of soft diagonal stripes with a
// light ledger grid.
QImage DrawBackgroundTile() {
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(QColor(0x5B, 0x73, 0x8C));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x66, 0x7F, 0x98), 10));
    for (int x = -120; x < 240; x += 40)
        painter.drawLine(x, 120, x + 120, 0);
    painter.setPen(QPen(QColor(0x70, 0x88, 0xA0), 1));
    for (int y = 0; y < 120; y += 20)
        painter.drawLine(0, y, 120, y);
    painter.setPen(QPen(QColor(0x7C, 0x94, 0xAC), 1));
    painter.drawLine(30, 0, 30, 120);
    painter.end();
    return image;
}

// The main window: its menus, the three tool bars in their row, the status bar and the tiled
// background; once empty and once with two data windows tiled side by side.
bool SaveMainWindows(TFTable *table, TDataSource *source, const QString &folder, const QString &out) {
    const QString picture = folder + "/Pozadi.bmp";
    DrawBackgroundTile().save(picture, "BMP");
    TfmMain *fmMain = CreateForm<TDemoMain>();
    fmMain->Settings().SetBkgFile(picture);
    fmMain->Settings().SetBkg(TUserSettings::bkgTiled);
    fmMain->setWindowTitle(QStringLiteral("Varnel, Stavby Liberec s.r.o."));
    fmMain->resize(960, 640);
    fmMain->show();
    fmMain->VychoziPolohaLisit();
    fmMain->sbMain()->showMessage(QStringLiteral("Hlavní okno programu"));
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    bool ok = Save(fmMain, out + "/main-window.png");

    table->First();
    auto *first = CreateForm<TfmZakazky>(source);
    auto *second = CreateForm<TfmZakazky>(source);
    second->SetCaption(QStringLiteral("Zakázky - seznam"));
    second->SetViewMode(4);
    for (TfmZakazky *window : {first, second}) {
        window->FDBGrid1()->GridModel()->SetColumns({"Id", "Nazev", "Castka", "Odberatel"});
        window->FDBGrid1()->resizeColumnsToContents();
    }
    fmMain->miXTileVertClick();
    fmMain->AktualizujMenu();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ok = Save(fmMain, out + "/main-window-tiled.png") && ok;
    for (QMdiSubWindow *sub : fmMain->MainWorkspace()->subWindowList())
        sub->close();
    fmMain->close();
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ok;
}

// The log-on dialog and the users manager over the users of a fresh shared data folder; the
// administrator has a password, so log-on is on.
bool SaveUserWindows(const QString &out) {
    QTemporaryDir root;
    auto previousApp = SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + "/varnel"));
    RegisterForms();
    TBoPrgParam &param = SystemApp().PrgParam();
    param.Load();
    QDir().mkpath(param.GetGDataSDir());
    CreateGSTables(param.GetGDataSDir());
    param.StampDataCreated(false);
    QDir().mkpath(root.path() + "/pri");
    TSession::Default().Close();
    TSession::Default().SetNetFileDir(root.path());
    TSession::Default().SetPrivateDir(root.path() + "/pri");
    {
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        admin.SetDisplayName(QStringLiteral("Jan Dvořák"));
        admin.SetPassword(QStringLiteral("heslo"));
        admin.Save();
        for (const char *name : {"Petra", "Účetní", "Čeněk", "Hana", "Chrudoš", "Mzdová"}) {
            TBoUser user(&SystemApp().DbUser());
            user.SetUserName(QString::fromUtf8(name));
            user.SetDisplayName(QString::fromUtf8(name) + QStringLiteral(" Nováková"));
            user.GrantDefaultRights(kFirmaSpolecne);
            user.Save();
        }
        THistUsers history;
        history.AddStrings({QStringLiteral("Správce"), QStringLiteral("Hana"), QStringLiteral("Petra")});
        history.Save();
        param.SetLastUser(QStringLiteral("Petra"));
    }
    bool ok = true;
    {
        std::unique_ptr<TfmLogon> logon(CreateForm<TfmLogon>());
        logon->Prepare(true, QString());
        logon->show();
        logon->edHeslo()->setText(QStringLiteral("tajné"));
        logon->activateWindow();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        ok = Save(logon.get(), out + "/logon-dialog.png");
    }
    {
        // Logged on as the administrator: every command of the manager is offered.
        auto &user = SystemApp().BoUser();
        user.SetID(1);
        user.Load();
        user.SetPrihlasen(true);
        DemoWorkspace workspace({560, 400});
        auto *manager = OpenUzivatele();
        manager->lbSeznam()->setCurrentRow(2);
        manager->UpdateButtons();
        manager->lbSeznam()->setFocus();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        ok = Save(&workspace.frame, out + "/users-manager.png") && ok;
        manager->CloseForm();
        QApplication::processEvents();
        user.SetPrihlasen(false);
    }
    SetSystemApp(std::move(previousApp));
    return ok;
}

// Both global folders of the installation in root with their tables and dictionaries, and the
// engine session of the run as the data connection leaves it.
void MakeGlobalFolders(const QString &root) {
    TBoPrgParam &param = SystemApp().PrgParam();
    QDir().mkpath(param.GetGDataSDir());
    QDir().mkpath(param.GetGDataLDir());
    CreateGSTables(param.GetGDataSDir());
    CreateGLTables(param.GetGDataLDir());
    FillDictionaryRows(param.GetGDataLDir());
    // The name days, holidays and tax dates an installation brings.
    FillSvatkyRows(param.GetGDataLDir());
    param.StampDataCreated(false);
    QDir().mkpath(root + QStringLiteral("/pri"));
    TSession::Default().Close();
    TSession::Default().SetNetFileDir(root);
    TSession::Default().SetPrivateDir(root + QStringLiteral("/pri"));
}

// The calendar window in the workspace: a year generated from name days with holidays and
// tax dates, two reminders, today's record current.
bool SaveCalendarWindow(const QString &path) {
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    MakeGlobalFolders(root.path());
    auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
    user->SetID(1);
    user->AddRights(std::make_unique<TOpravneni>(kFirmaSpolecne));
    for (qint32 right : {12, 13, 14, 15, 16, 17})
        user->SetRight(kFirmaSpolecne, 6050, true, right);
    SystemApp().SetBoUser(std::move(user));
    auto *g =
        static_cast<TdmG *>(SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
    g->dmGCreate();
    g->NastavPotvrzovani(false, false);
    g->OpenDatasets();

    DoplnRok(g->taKalendar, g->taSvatky);
    const QDate today = TDateTime::today().toDate();
    for (const QDate &d : {today.addDays(3), today.addDays(11)})
        if (g->taKalendar->Locate("Datum", d)) {
            g->taKalendar->Edit();
            g->taKalendar->FieldByName("Upozornit")->SetAsBoolean(true);
            g->taKalendar->FieldByName("Akce")->SetAsString(QStringLiteral("Porada"));
            g->taKalendar->Post();
        }

    bool ok = false;
    {
        DemoWorkspace workspace({860, 640});
        workspace.host.rightsLevel = 3;
        ZobrazGKalendar();
        TfmGKalendar *window = fmGKalendar();
        if (window) {
            window->SubWindow()->move(10, 10);
            TDBGridModel *model = window->FDBGrid1()->GridModel();
            window->FDBGrid1()->scrollTo(model->index(std::max(0, model->CurrentRow() - 3), 0),
                                         QAbstractItemView::PositionAtTop);
            for (int i = 0; i < 10; ++i)
                QApplication::processEvents();
            ok = Save(&workspace.frame, path);
            window->CloseForm();
            QApplication::processEvents();
        }
    }
    SetSystemApp(std::move(previousApp));
    return ok;
}

// The global folders with the views tables and their data module, user 7 logged on, and the
// demo orders in "data" below the root.
TdmG *InstallViewsDemo(const QString &root) {
    MakeGlobalFolders(root);
    auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
    user->SetID(7);
    SystemApp().SetBoUser(std::move(user));
    auto *g =
        static_cast<TdmG *>(SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
    g->dmGCreate();
    QDir().mkpath(root + QStringLiteral("/data"));
    CreateDemoTable(root + QStringLiteral("/data"));
    return g;
}

// A data window reopened as it was left: the user narrowed and reordered its columns, sorted
// it by the amount descending and filtered it; closing stored the state in the views tables,
// and the window opened again shows it, "Výběr" in its status line.
bool SaveViewsRestored(const QString &path) {
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    InstallViewsDemo(root.path());
    const QString data = root.path() + QStringLiteral("/data");

    bool ok = false;
    {
        DemoWorkspace workspace({820, 520});
        const QString ini = root.path() + QStringLiteral("/Varnel.ini");
        workspace.host.loggedOn = true;
        workspace.host.iniFile = ini;
        auto openWindow = [&](QObject &module) {
            auto *table = new TFTable(&module);
            table->SetDatabaseName(data);
            table->SetTableName("ZAK.DB");
            table->Open();
            table->FieldByName("Castka")->SetDisplayLabel(QStringLiteral("Částka"));
            table->FieldByName("Nazev")->SetDisplayLabel(QStringLiteral("Název"));
            auto *source = new TDataSource(&module);
            source->setObjectName("dsZak");
            source->SetDataSet(table);
            auto *window = CreateForm<TfmZakazky>(source);
            window->SubWindow()->move(10, 10);
            return window;
        };
        {
            QObject module;
            TfmZakazky *window = openWindow(module);
            TFDBGrid *grid = window->FDBGrid1();
            grid->SetColumns({"Nazev", "Castka", "Odberatel"});
            grid->setColumnWidth(0, 170);
            grid->setColumnWidth(1, 90);
            grid->setColumnWidth(2, 150);
            window->fiMaster()->SetSortField("Castka", ssDescending, false);
            window->fiMaster()->ReOrderDataSet();
            TFFilter filter;
            TFFilterNode node;
            node.Field = QStringLiteral("Odberatel");
            node.Operator = TFilterOperator::Contains;
            node.Value = QStringLiteral("Liberec");
            node.Quoted = true;
            filter.Nodes = {node};
            ApplyFilterDefinition(window->MainDataSet(), filter.ToDefinition(), foCaseInsensitive);
            window->CloseForm();
            for (int i = 0; i < 3; ++i) {
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        QObject module;
        TfmZakazky *window = openWindow(module);
        window->RefreshStatus();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        ok = Save(&workspace.frame, path);
        window->CloseForm();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    SetSystemApp(std::move(previousApp));
    return ok;
}

// The calculator opened for a document of an open unit: the eight VAT lines of both rates of
// the VAT date, the line computed from the total at the standard rate chosen.
bool SaveCalculatorVat(const QString &path) {
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    MakeGlobalFolders(root.path());
    auto *g =
        static_cast<TdmG *>(SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
    g->dmGCreate();
    g->NastavPotvrzovani(false, false);
    g->taDph->Open();
    g->taDph->SetConfirmUsrPost(false);
    g->taDph->Append();
    g->taDph->FieldByName("DatumOd")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 1, 1)));
    g->taDph->FieldByName("SazbaDPHz")->SetAsFloat(21);
    g->taDph->FieldByName("SazbaDPHs")->SetAsFloat(12);
    g->taDph->FieldByName("OznDPHz")->SetAsString(QStringLiteral("21 %"));
    g->taDph->FieldByName("OznDPHs")->SetAsString(QStringLiteral("12 %"));
    g->taDph->Post();
    // A unit is open, so that the calculator shows its VAT part.
    struct OpenUnit : TNullUnitData {
        bool IsFirmaOpen() override { return true; }
    };
    SystemApp().Providers().UnitData.Register(std::make_unique<OpenUnit>());

    bool ok = false;
    {
        TfmKalkulacka *form = CreateForm<TfmKalkulacka>(true, nullptr);
        form->PrepareDoklad(false, TDateTime::fromDate(QDate(2024, 3, 15)), 12345.67, false);
        form->show();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        ok = Save(form, path);
        form->CloseForm();
        QApplication::processEvents();
    }
    SetSystemApp(std::move(previousApp));
    return ok;
}

} // namespace

// An installation with two accounting units, the administrator logged on and the user "Petr"
// with both units: his rights in the offices of ALFA are mixed (one of two lists with export).
bool SaveUserProperties(const QString &path) {
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previous =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    TBoPrgParam &param = SystemApp().PrgParam();
    QDir().mkpath(param.GetGDataSDir());
    CreateGSTables(param.GetGDataSDir());
    param.StampDataCreated(false);
    QDir().mkpath(root.path() + QStringLiteral("/pri"));
    TSession::Default().Close();
    TSession::Default().SetNetFileDir(root.path());
    TSession::Default().SetPrivateDir(root.path() + QStringLiteral("/pri"));
    param.SetIdStanice(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
    QList<qint32> units;
    for (const auto &[oznaceni, kind] : {std::pair{"ALFA", "J"}, std::pair{"BETA", "P"}}) {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = QString::fromLatin1(oznaceni);
        firma.Nazev = firma.Oznaceni + QStringLiteral(" s.r.o.");
        firma.Adresar = firma.Oznaceni;
        firma.TypOrganizace = QString::fromLatin1(kind);
        firma.Stanice << param.IdStanice();
        units << firma.Save();
    }
    TBoUser admin(&SystemApp().DbUser());
    admin.MakeDefaultAdmin();
    admin.Save();
    TBoUser petr(&SystemApp().DbUser());
    petr.SetUserName(QStringLiteral("Petr"));
    petr.SetDisplayName(QStringLiteral("Petr Novák"));
    petr.GrantDefaultRights(kFirmaSpolecne);
    for (qint32 unit : units)
        petr.GrantDefaultRights(unit);
    petr.Save();
    SystemApp().BoUser().SetID(1);
    SystemApp().BoUser().Load();
    SystemApp().BoUser().SetPrihlasen(true);

    bool ok = false;
    {
        auto *form = CreateForm<TfmUzivVlast>();
        form->Prepare(petr);
        auto *tree = form->findChild<QTreeWidget *>(QStringLiteral("twPrava"));
        // Reading only in the vehicles, export of the vehicles: the lists show a mixture.
        form->SelectNode(units[0], 6110);
        form->RightControl(11)->click();
        form->RightControl(251)->click();
        form->SelectNode(units[0], 6100);
        tree->currentItem()->parent()->setExpanded(true);
        tree->expandItem(tree->currentItem());
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form);
        tree->setFocus();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        ok = Save(form, path);
        form->CloseForm();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SystemApp().BoUser().SetPrihlasen(false);
    SetSystemApp(std::move(previous));
    return ok;
}

// ---- the views dialogs and the search ---------------------------------------------------------

// The view editor on its filter page (two conditions, the history open), the views manager with
// a common view of another user and the current view marked, and the search dialog on two
// conditions, over the demo orders in an installation of their own, user 7 logged on.
bool SaveViewsDialogs(const QString &out) {
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    TdmG *g = InstallViewsDemo(root.path());
    const QString data = root.path() + QStringLiteral("/data");
    auto settle = [] {
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    bool ok = true;
    {
        DemoWorkspace workspace({820, 520});
        const QString ini = root.path() + QStringLiteral("/Varnel.ini");
        workspace.host.loggedOn = true;
        workspace.host.iniFile = ini;
        QObject module;
        auto *table = new TFTable(&module);
        table->SetDatabaseName(data);
        table->SetTableName("ZAK.DB");
        table->Open();
        table->FieldByName("Castka")->SetDisplayLabel(QStringLiteral("Částka"));
        table->FieldByName("Nazev")->SetDisplayLabel(QStringLiteral("Název"));
        table->FieldByName("Odberatel")->SetDisplayLabel(QStringLiteral("Odběratel"));
        auto *source = new TDataSource(&module);
        source->setObjectName("dsZak");
        source->SetDataSet(table);
        auto *window = CreateForm<TfmZakazky>(source);
        window->SubWindow()->move(10, 10);
        auto node = [](const char *field, TFilterOperator op, const QString &value, bool quoted,
                       TFilterConnector c) {
            TFFilterNode n;
            n.Field = QString::fromUtf8(field);
            n.Operator = op;
            n.Value = value;
            n.Quoted = quoted;
            n.Connector = c;
            return n;
        };
        // Two recent filters and a named one in the history.
        SaveFilterToHistory("dsZak", QStringLiteral("Odběratel obsahuje Liberec"), QString(), false, false,
                            false);
        SaveFilterToHistory("dsZak", QStringLiteral("Částka je větší 10000"), QString(), false, false, false);
        SaveFilterToHistory("dsZak", QStringLiteral("Velké zakázky"), QString(), false, false, true);
        {
            TFormPohled view(window);
            view.CaptureCurrent();
            auto *editor = CreateForm<TfmPohEditor>();
            editor->Init(&view, source, nullptr, true, nullptr);
            TFFilter filter;
            filter.Nodes = {node("Odberatel", TFilterOperator::Contains, QStringLiteral("Liberec"), true,
                                 TFilterConnector::And),
                            node("Castka", TFilterOperator::Between, QStringLiteral("10000"), false,
                                 TFilterConnector::End)};
            filter.Nodes[1].Value2 = QStringLiteral("80000");
            editor->FilterGrid()->LoadFilter(&filter);
            // As after an edit of the conditions: the name field takes their readable text.
            editor->FilterGrid()->OnFilterChanged(filter);
            editor->resize(560, 440);
            editor->show();
            settle();
            auto *history = editor->findChild<QComboBox *>(QStringLiteral("cbHistory"));
            history->showPopup();
            settle();
            QWidget *popup = history->view()->window();
            const QPixmap shot = editor->grab();
            const QPixmap list = popup->grab();
            const QPoint at = history->mapTo(editor, QPoint(0, history->height()));
            QPixmap picture(std::max(shot.width(), at.x() + list.width()),
                            std::max(shot.height(), at.y() + list.height()));
            picture.fill(QColor(0xE8, 0xE8, 0xE8));
            QPainter painter(&picture);
            painter.drawPixmap(0, 0, shot);
            painter.drawPixmap(at, list);
            painter.end();
            const QString path = out + "/view-editor-filter.png";
            const bool saved = picture.save(path);
            std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
            ok = saved && ok;
            history->hidePopup();
            editor->CloseForm();
            settle();
        }
        {
            // A common view, an own one, the own one current.
            TFormPohledy *views = window->Pohledy();
            TFormPohled common(window);
            common.CaptureCurrent();
            common.Name = QStringLiteral("Všechny zakázky");
            views->AddPohled(common);
            TFormPohled own(window);
            own.CaptureCurrent();
            own.Name = QStringLiteral("Liberec");
            views->AddPohled(own);
            g->taPohledy->Open();
            for (g->taPohledy->First(); !g->taPohledy->Eof(); g->taPohledy->Next())
                if (g->taPohledy->FieldByName("Pohled")->AsString() == common.Name) {
                    g->taPohledy->Edit();
                    g->taPohledy->FieldByName("UID")->SetAsInteger(1);
                    g->taPohledy->Post();
                }
            views->Load();
            views->ApplyPohled(own.Name);
            workspace.area->setActiveSubWindow(window->SubWindow());
            TfmPohledy *manager = ShowPohledy();
            manager->SubWindow()->move(480, 40);
            manager->SubWindow()->resize(300, 300);
            manager->Refresh();
            settle();
            ok = Save(&workspace.frame, out + "/views-manager.png") && ok;
            manager->CloseForm();
            settle();
        }
        {
            table->First();
            THledani command(source);
            command.SetCondition("Odberatel", QStringLiteral("Jan Novák"));
            command.Nodes.push_back({QStringLiteral("Typ"), QStringLiteral("O")});
            auto *dialog = CreateForm<TfmHledani>();
            dialog->Init(&command, window, source);
            dialog->resize(480, 240);
            dialog->show();
            settle();
            dialog->Grid()->FireSearchChanged();
            settle();
            ok = Save(dialog, out + "/search-dialog.png") && ok;
            dialog->findChild<QPushButton *>(QStringLiteral("btStorno"))->click();
            dialog->CloseForm();
            settle();
        }
        window->CloseForm();
        settle();
    }
    SetSystemApp(std::move(previousApp));
    return ok;
}

// ---- the accounting-units manager and the new-unit wizard ------------------------------------

// Three units of this station, the second one open: the manager in the workspace; the new-unit
// wizard on its page of the designation.
bool SaveUnitWindows(const QString &out) {
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    RegisterForms();
    MakeGlobalFolders(root.path());
    SystemApp().PrgParam().SetIdStanice(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
    {
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        admin.Save();
    }
    auto &user = SystemApp().BoUser();
    user.SetID(1);
    user.Load();
    user.SetPrihlasen(true);
    qint32 open = 0;
    for (const char *name : {"Byt Praha", "Chata Lipno", "Rodiče"}) {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = QString::fromUtf8(name);
        firma.Nazev = firma.Oznaceni;
        firma.Adresar = RemoveDiacritics(firma.Oznaceni);
        firma.TypOrganizace = QStringLiteral("H");
        firma.Stanice << SystemApp().PrgParam().IdStanice();
        const qint32 id = firma.Save();
        if (firma.Oznaceni.startsWith(u'C'))
            open = id;
    }
    // The unit of the picture is open.
    struct OpenUnit : TNullUnitData {
        qint32 id = 0;
        bool IsFirmaOpen() override { return true; }
        qint32 CurrentFirmaID() override { return id; }
    };
    auto unit = std::make_unique<OpenUnit>();
    unit->id = open;
    SystemApp().Providers().UnitData.Register(std::move(unit));
    bool ok = true;
    {
        DemoWorkspace workspace({520, 340});
        workspace.host.firmaId = open;
        TfmFirmy *manager = OpenFirmy();
        manager->lbSeznam()->setCurrentRow(0);
        manager->UpdateButtons();
        manager->lbSeznam()->setFocus();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        ok = Save(&workspace.frame, out + QStringLiteral("/units-manager.png"));
        manager->CloseForm();
        QApplication::processEvents();
    }
    {
        std::unique_ptr<TfmFirmaPruvA> wizard(CreateForm<TfmFirmaPruvA>());
        wizard->Initialise();
        wizard->show();
        wizard->bibDalsi()->click();
        wizard->findChild<QLineEdit *>(QStringLiteral("edOznaceniFirmy"))
            ->setText(QStringLiteral("Rodina Nováková"));
        wizard->activateWindow();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        ok = Save(wizard.get(), out + QStringLiteral("/new-unit-wizard.png")) && ok;
    }
    SystemApp().Providers().UnitData.Register(nullptr);
    user.SetPrihlasen(false);
    SetSystemApp(std::move(previousApp));
    return ok;
}

// The fast search typed into the data window ("Název =  nov" over the status line), and the
// recurrence dialog set to the last day of every month, three times.
bool SaveSearchAndRecurrence(TFTable *table, TDataSource *source, const QString &out) {
    bool ok = true;
    {
        DemoWorkspace workspace({820, 520});
        table->SetFiltered(false);
        table->First();
        auto *window = CreateForm<TfmZakazky>(source);
        window->FDBGrid1()->GridModel()->SetColumns({"Id", "Nazev", "Castka", "Odberatel", "Typ"});
        window->FDBGrid1()->resizeColumnsToContents();
        window->SubWindow()->move(10, 10);
        window->findChild<QWidget *>(QStringLiteral("fedNazev"))->setFocus();
        window->StartSearch();
        window->edFastSearch()->setText(QStringLiteral("nov"));
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        ok = Save(&workspace.frame, out + QStringLiteral("/fast-search.png"));
        window->EndFastSearch(false);
        window->CloseForm();
        QApplication::processEvents();
    }
    QStringList dates;
    std::unique_ptr<TfmLOpakovani> dialog(CreateForm<TfmLOpakovani>());
    dialog->Prepare(&dates, TDateTime::fromDate(QDate(2026, 1, 31)));
    dialog->show();
    dialog->findChild<QRadioButton *>(QStringLiteral("rbPosledniDen"))->setChecked(true);
    dialog->findChild<QLineEdit *>(QStringLiteral("ebKonecXtyVyskyt"))->setText(QStringLiteral("3"));
    dialog->activateWindow();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ok = Save(dialog.get(), out + QStringLiteral("/recurrence-dialog.png")) && ok;
    return ok;
}

// The program's own dialogs (ProgramDialogShots.cpp); the installation's global folders are
// made by the given routine.
bool SaveProgramDialogs(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The discrepancy dialog of a cash document (CashRecordShots.cpp).
bool SaveCashRecordCheck(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The company settings window of a firm (SettingsShots.cpp).
bool SaveCompanySettings(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The program map (ProgramMapShot.cpp).
bool SaveProgramMap(const QString &out);
// Register windows of module L (KindsSeriesWizardShots.cpp).
bool SaveKindsSeriesWizard(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The address book, the chart of accounts and the re-posting dialog (RegisterWindowShots.cpp).
bool SaveRegisterWindows(const QString &out, void (*makeGlobalFolders)(const QString &root));
bool SaveAccountStateDialog(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The plain report preview window (ReportPreviewShot.cpp).
bool SaveReportPreview(const QString &out);
// A new household's document series (HouseholdSeriesShot.cpp).
bool SaveHouseholdSeries(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The posting page of a cash document (PostingPageShot.cpp).
bool SavePostingPage(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The document window pattern on its proving cash window (DocumentWindowShot.cpp).
bool SaveDocumentWindow(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The preview of the system's own printables (ReportPreviewShot.cpp).
bool SaveReportPrintables(const QString &out);
// The cash-desk grid printed as an automatic report (AutoReportShot.cpp).
bool SaveAutoReport(const QString &out, void (*makeGlobalFolders)(const QString &root));
// A computed balance statement previewed through its shipped definition (StatementFormShot.cpp).
bool SaveStatementForm(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The report designer window and its dialogs (ReportDesignerShot.cpp).
bool SaveReportDesigner(const QString &out);
// The choice of the paid document (PaidDocumentChoiceShot.cpp).
bool SavePaidDocumentChoice(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The bank statements window: its items page and an item's detail (BankStatementsShot.cpp).
bool SaveBankStatements(const QString &out, void (*makeGlobalFolders)(const QString &root));
// Report preparation: the quick overview of the sample firm (QuickOverviewShot.cpp).
bool SaveQuickOverview(const QString &out, void (*makeGlobalFolders)(const QString &root));
// Payment orders: the items of an order and of all orders (PaymentOrdersShot.cpp).
bool SavePaymentOrders(const QString &out, void (*makeGlobalFolders)(const QString &root));
// Report preview window: the sample firm's cash-desk report (PreviewWindowShot.cpp).
bool SavePreviewWindow(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The internal-documents window and the closing-operations window.
bool SaveInternalDocuments(const QString &out, void (*makeGlobalFolders)(const QString &root));
bool SaveClosingOperations(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The cash-desk window of a household and of a double-entry firm (CashDeskShots.cpp).
bool SaveCashDesk(const QString &out, void (*makeGlobalFolders)(const QString &root));
// The receivables and payables window, double entry and household (ReceivablesWindowShots.cpp).
bool SaveReceivablesWindows(const QString &out, void (*makeGlobalFolders)(const QString &root));

// The main window of a household with its menu Ostatní open on the lists: the items follow the
// unit's kind and the user's rights (the register windows stand in by their class names).
bool SaveMainMenuOstatni(const QString &out) {
    QTemporaryDir root;
    auto previousApp = SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + "/varnel"));
    RegisterForms();
    MakeGlobalFolders(root.path());
    auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
    user->SetID(7);
    user->AddRights(std::make_unique<TOpravneni>(kFirmaSpolecne));
    user->AddRights(std::make_unique<TOpravneni>(5));
    user->SetFirma(5, true);
    for (qint32 entita : {7050, 7060})
        user->SetRight(kFirmaSpolecne, entita, true, 101);
    user->SetRight(5, 7040, true, 101);
    SystemApp().SetBoUser(std::move(user));
    struct Household : TNullUnitData {
        bool IsFirmaOpen() override { return true; }
        QString CurrentFirmaTypOrganizace() override { return QStringLiteral("H"); }
        qint32 CurrentFirmaID() override { return 5; }
        int CurrentFirmaDruh() override { return 2; }
        QString FirmaOznaceni() override { return QStringLiteral("Byt Praha"); }
    };
    SystemApp().Providers().UnitData.Register(std::make_unique<Household>());
    SystemApp().Providers().Maintenance.Register(std::make_unique<TNullMaintenance>());
    bool ok = false;
    {
        TfmMain *fmMain = CreateForm<TDemoMain>();
        for (const char *form : {kOknoFirmaNastaveni, kOknoLDoklRady, kOknoLMeny, kOknoLStred, kOknoLVykony,
                                 kOknoLZakazky, kOknoLTexty, kOknoGBanky, kOknoGObce, kOknoGPravFrm})
            fmMain->RegisterAgendaForm(QLatin1String(form), [] { return nullptr; });
        fmMain->resize(760, 420);
        fmMain->show();
        fmMain->VychoziPolohaLisit();
        fmMain->NastavTitulek();
        fmMain->AktualizujMenu();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        QMenu *ostatni = fmMain->Menu(QStringLiteral("miYOstatni"));
        QMenu *seznamy = fmMain->Menu(QStringLiteral("miYSeznamy"));
        const QPoint at = fmMain->mmMain()->mapToGlobal(
            fmMain->mmMain()->actionGeometry(ostatni->menuAction()).bottomLeft());
        ok = SaveMenuPicture(fmMain, ostatni, seznamy, at, out + "/menu-ostatni.png");
        // Freed without its close: the picture's user offers no backup at the end.
        delete fmMain;
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    SetSystemApp(std::move(previousApp));
    return ok;
}

// The orders as a navigator window: a two-level tree of order kinds at the left of the detail.
class TfmZakazkyNvg : public TfmAbsDbNvg {
public:
    explicit TfmZakazkyNvg(TDataSource *source) : m_source(source) {
        setObjectName(QStringLiteral("fmZakazkyNvg"));
        setWindowTitle(QStringLiteral("Zakázky podle druhu"));
    }

protected:
    void SetupDesign() override {
        TfmAbsDbNvg::SetupDesign();
        resize(900, 470);
        SetSplitPos(200);
    }
    void SetupDetail(QWidget *contents) override {
        const QString name = contents->objectName();
        m_detail.setupUi(contents);
        contents->setObjectName(name);
        contents->setMinimumSize(430, 250);
    }
    void FormCreate() override {
        AddDataSource(m_source);
        QTreeWidgetItem *root = AddNavigNode(nullptr, QStringLiteral("Vše"));
        for (const char *text : {"ZA ... Zakázky stavební", "ZB ... Zakázky projekční", "ZS ... Servis"})
            AddNavigNode(root, QString::fromUtf8(text));
        twNavig()->expandAll();
        twNavig()->setCurrentItem(NodeAt(2));
        TfmAbsDbNvg::FormCreate();
    }

private:
    TDataSource *m_source;
    Ui::fmDemo m_detail;
};

bool SaveNavigatorWindow(TDataSource *source, const QString &path) {
    DemoWorkspace workspace({960, 560});
    auto *window = CreateForm<TfmZakazkyNvg>(source);
    window->FDBGrid1()->GridModel()->SetColumns({"Id", "Nazev", "Castka", "Odberatel", "Typ"});
    window->FDBGrid1()->resizeColumnsToContents();
    window->SubWindow()->move(10, 10);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = Save(&workspace.frame, path);
    window->CloseForm();
    QApplication::processEvents();
    return ok;
}

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Every table of the pictures lies in a temporary folder that goes with the run: nothing to
    // wait for the disk for.
    vfs::setSyncsToDisk(false);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots");
    QDir().mkpath(out);
    QTemporaryDir data;
    CreateDemoTable(data.path());

    QObject dataModule;
    auto *table = new TFTable(&dataModule);
    table->SetDatabaseName(data.path());
    table->SetTableName("ZAK.DB");
    table->Open();
    auto *dsZak = new TDataSource(&dataModule);
    dsZak->setObjectName("dsZak");
    dsZak->SetDataSet(table);
    TFFieldsInfo fieldsInfo;
    fieldsInfo.SetDataSource(dsZak);

    QWidget form;
    Ui::fmDemo ui;
    ui.setupUi(&form);
    BindDataControls(&form, &dataModule);
    // Labels show their field's marks: Název stops the Tab key, Odběratel is duplicated.
    const std::pair<TFLabel *, QWidget *> labels[] = {{ui.laNazev, ui.fedNazev},
                                                      {ui.laCastka, ui.fedCastka},
                                                      {ui.laOdberatel, ui.fedOdberatel},
                                                      {ui.laZaloha, ui.fedZaloha},
                                                      {ui.laDatum, ui.fedDatum}};
    for (const auto &[label, control] : labels) {
        label->SetFocusControl(control);
        label->SetFieldsInfo(&fieldsInfo);
    }
    for (TFDBEdit *edit : {ui.fedNazev, ui.fedCastka, ui.fedOdberatel})
        edit->SetFieldsInfo(&fieldsInfo);
    fieldsInfo.SetTabStop("Nazev", true);
    fieldsInfo.SetDuplicate("Odberatel", true);
    table->FieldByName("Odberatel")->SetTag(1); // a lookup field: its label's first letter in blue
    ui.laOdberatel->UpdateMarkImage();

    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    ui.fedNazev->setFocus(); // the frame state of the focused edit
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    bool ok = Save(&form, out + "/data-controls.png");

    // The grid window: two records marked, sorted by Název through the field information, the
    // Boolean column edited in place, the navigator on the top panel, the status bar below.
    table->First();
    QWidget gridForm;
    Ui::fmGrid gridUi;
    gridUi.setupUi(&gridForm);
    BindDataControls(&gridForm, &dataModule);
    TFDBGrid &grid = *gridUi.FDBGrid1;
    grid.SetFieldsInfo(&fieldsInfo);
    gridUi.DBNavigator1->SetDataSource(dsZak);
    gridUi.DBNavigator1->SetBounds(3, 3, 240, 22);
    gridUi.sbMain->SetShowAppHint(true);
    gridUi.sbMain->SetPanels({430, 35, 35, 35, 95});
    gridUi.sbMain->Panel(0)->setText(
        QStringLiteral("Seznam zakázek: Enter přechází mezi sloupci, F8 označí záznam"));
    gridUi.sbMain->ShowLockKeys({false, false, true});
    TFEdPopMenu menu(&grid);
    grid.SetPopupMenu(&menu);
    fieldsInfo.SetSortField("Nazev", ssAscending, false);
    fieldsInfo.ReOrderDataSet();
    table->First();
    table->MoveBy(2);
    table->MarkedRows()->ToggleCurrent();
    table->MoveBy(2);
    table->MarkedRows()->ToggleCurrent();
    table->MoveBy(2);
    gridForm.resize(680, 330);
    gridForm.show();
    gridForm.activateWindow();
    QApplication::setActiveWindow(&gridForm);
    table->FieldByName("Castka")->SetDisplayLabel(QStringLiteral("Částka bez DPH"));
    table->FieldByName("Nazev")->SetDisplayLabel(QStringLiteral("Název"));
    grid.resizeColumnsToContents();
    grid.horizontalHeader()->resizeSection(2, 64);
    grid.LayoutTitles();
    grid.setFocus();
    grid.SetSelectedIndex(4); // the Boolean column: the in-place check box
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ok = Save(&gridForm, out + "/data-grid.png") && ok;

    // The context menu of the grid, opened on its record submenu, drawn beside the window.
    grid.setFocus();
    menu.UpdateItems();
    {
        const QPoint at = grid.viewport()->mapToGlobal(grid.visualRect(grid.currentIndex()).bottomRight());
        QMenu *record = menu.Item("miOznacZaznam")->parent()
                            ? qobject_cast<QMenu *>(menu.Item("miOznacZaznam")->parent())
                            : nullptr;
        ok = SaveMenuPicture(&gridForm, &menu, record, at, out + "/data-grid-menu.png") && ok;
    }

    TMemoEdit memo;
    memo.SetupText("Oprava střechy nad dílnou:\n- výměna krytiny\n- nové okapy", QString(), false, false);
    memo.show();
    QApplication::processEvents();
    ok = Save(&memo, out + "/memo-editor.png") && ok;
    memo.close();

    // The grid's pictures leave the check box's record in edit: the data window starts browsing.
    table->Cancel();
    ok = SaveDataWindow(table, dsZak, out + "/data-window.png", out + "/data-window-menu.png") && ok;
    ok = SaveMainWindows(table, dsZak, data.path(), out) && ok;
    ok = SaveMessagesWindow(out + "/messages-window.png") && ok;
    ok = SaveUserProperties(out + "/user-properties.png") && ok;
    ok = SaveUserWindows(out) && ok;
    ok = SaveCalendarWindow(out + "/calendar-window.png") && ok;
    ok = SaveViewsRestored(out + "/views-restored.png") && ok;
    ok = SaveCalculatorVat(out + "/calculator-vat.png") && ok;
    ok = SaveProgramDialogs(out, MakeGlobalFolders) && ok;
    ok = SaveUnitWindows(out) && ok;
    // The views dialogs and the search.
    ok = SaveViewsDialogs(out) && ok;
    // The record check of a cash document.
    ok = SaveCashRecordCheck(out, MakeGlobalFolders) && ok;
    ok = SaveReportPreview(out) && ok;
    ok = SaveReportPrintables(out) && ok;
    ok = SaveAutoReport(out, MakeGlobalFolders) && ok;
    ok = SaveStatementForm(out, MakeGlobalFolders) && ok;
    ok = SaveReportDesigner(out) && ok;
    // Report preview window: the sample firm's cash-desk report at the width of the window.
    ok = SavePreviewWindow(out, MakeGlobalFolders) && ok;
    // The company settings window: basic data, the locked VAT period, the processed period,
    // the currencies, homebanking and invoicing.
    ok = SaveCompanySettings(out, MakeGlobalFolders) && ok;
    // The program map.
    ok = SaveProgramMap(out) && ok;
    // The fast search and the recurrence dialog.
    ok = SaveSearchAndRecurrence(table, dsZak, out) && ok;
    // The main window's menu Ostatní of a household.
    ok = SaveMainMenuOstatni(out) && ok;
    // The navigator window.
    ok = SaveNavigatorWindow(dsZak, out + "/navigator-window.png") && ok;
    // Register windows of module L: posting kinds, document series, opening balances wizard.
    ok = SaveKindsSeriesWizard(out, MakeGlobalFolders) && ok;
    // The address book, the chart of accounts and the re-posting dialog of a sample firm.
    ok = SaveRegisterWindows(out, MakeGlobalFolders) && ok;
    // A new household's document series, from the installation's images.
    ok = SaveHouseholdSeries(out, MakeGlobalFolders) && ok;
    // The posting page of a cash document.
    ok = SavePostingPage(out, MakeGlobalFolders) && ok;
    // The document window pattern on its proving cash window.
    ok = SaveDocumentWindow(out, MakeGlobalFolders) && ok;
    // The dialog of the account states before a statement is computed.
    ok = SaveAccountStateDialog(out, MakeGlobalFolders) && ok;
    // The choice of the paid document: three receivables of one variable symbol.
    ok = SavePaidDocumentChoice(out, MakeGlobalFolders) && ok;
    // The bank statements window: the items page and an item's detail.
    ok = SaveBankStatements(out, MakeGlobalFolders) && ok;
    // Report preparation: the quick overview of the sample firm (QuickOverviewShot.cpp).
    ok = SaveQuickOverview(out, MakeGlobalFolders) && ok;
    // Payment orders: the items of an order and of all orders of a series.
    ok = SavePaymentOrders(out, MakeGlobalFolders) && ok;
    // The journal window of a double-entry firm and of a household (JournalWindowShot.cpp).
    bool SaveJournalWindows(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveJournalWindows(out, MakeGlobalFolders) && ok;
    // The internal-documents window and the closing-operations window.
    ok = SaveInternalDocuments(out, MakeGlobalFolders) && ok;
    ok = SaveClosingOperations(out, MakeGlobalFolders) && ok;
    // The cash-desk window of a household and of a double-entry firm.
    ok = SaveCashDesk(out, MakeGlobalFolders) && ok;
    // The receivables and payables window: double entry on the VAT tab, and a household.
    ok = SaveReceivablesWindows(out, MakeGlobalFolders) && ok;
    // Report manager: the sample firm's cash-desk group with its default report, the printer
    // page, and the envelope dialog (ReportManagerShot.cpp).
    bool SaveReportManager(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveReportManager(out, MakeGlobalFolders) && ok;
    // The report manager of a household: its own words, no VAT reports.
    bool SaveHouseholdReportManager(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveHouseholdReportManager(out, MakeGlobalFolders) && ok;
    // The tracked-period dialog and a unit's maintenance protocol (MaintenanceShots.cpp).
    bool SaveMaintenanceShots(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveMaintenanceShots(out, MakeGlobalFolders) && ok;
    // The data-closing wizard: its input page and its ticked checklist (DataClosingShots.cpp).
    bool SaveDataClosing(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveDataClosing(out, MakeGlobalFolders) && ok;
    // Homebanking import: the bank statements window after an ABO file of two statements
    // (HomebankingImportShot.cpp).
    bool SaveHomebankingImport(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveHomebankingImport(out, MakeGlobalFolders) && ok;
    // The telephone-number conversion tool and its printout of faulty rows (TelvorShot.cpp).
    bool SaveTelvorShots(const QString &out);
    ok = SaveTelvorShots(out) && ok;
    // The backup and restore wizards and the restore's question (BackupShots.cpp).
    bool SaveBackupShots(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveBackupShots(out, MakeGlobalFolders) && ok;
    // Report data: a household's money journal by columns (MoneyJournalShot.cpp).
    bool SaveMoneyJournal(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveMoneyJournal(out, MakeGlobalFolders) && ok;
    // The office windows of a household: the car logbook and the consumption book (OfficeShots.cpp).
    bool SaveOfficeWindows(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveOfficeWindows(out, MakeGlobalFolders) && ok;
    // The size a data window opens at (WindowSizeShots.cpp).
    bool SaveWindowSizes(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveWindowSizes(out, MakeGlobalFolders) && ok;
    // Report data: a household's unpaid planned income and expenses (UnpaidPlannedShot.cpp).
    bool SaveUnpaidPlanned(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveUnpaidPlanned(out, MakeGlobalFolders) && ok;
    // The CSV export and import wizards over a small price list (CsvWizardShots.cpp).
    bool SaveCsvWizards(const QString &out);
    ok = SaveCsvWizards(out) && ok;
    // The conversion wizard of older installations: its folder and company pages (ConversionShots.cpp).
    bool SaveConversionWizard(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveConversionWizard(out, MakeGlobalFolders) && ok;
    // Report data: a household's income and expenses by place and its partner's envelope
    // (ShippedOverviewShots.cpp).
    bool SaveShippedOverviews(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveShippedOverviews(out, MakeGlobalFolders) && ok;
    // Shipped reports: the open items and the general ledger of a double-entry firm and the check of a
    // single-entry firm's cash documents (ShippedReportShots.cpp).
    bool SaveOpenItemsReport(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveOpenItemsReport(out, MakeGlobalFolders) && ok;
    bool SaveGeneralLedgerReport(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveGeneralLedgerReport(out, MakeGlobalFolders) && ok;
    bool SaveCashCheckReport(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveCashCheckReport(out, MakeGlobalFolders) && ok;
    // The account turnovers with closing balances and totals, and a cash book by direction.
    bool SaveAccountTurnoversReport(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveAccountTurnoversReport(out, MakeGlobalFolders) && ok;
    bool SaveCashBookReport(const QString &out, void (*makeGlobalFolders)(const QString &root));
    ok = SaveCashBookReport(out, MakeGlobalFolders) && ok;

    // The splash window part way through the start.
    std::unique_ptr<TfmUvodniDU> splash(CreateForm<TfmUvodniDU>());
    splash->SetProgress(3, 8);
    splash->show();
    QApplication::processEvents();
    ok = Save(splash.get(), out + "/splash.png") && ok;
    return ok ? 0 : 1;
}
