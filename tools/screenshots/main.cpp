// Renders the demo data form (the data controls over a small table), the data grid window (with
// its navigator, spin edit, status bar and context menu), the memo editor and a data window in
// the workspace of a main window (split view, filtered records) into PNG files, for people to see
// them: varnel_screenshots <output folder>.

#include "forms/FormAbsDb.h"
#include "forms/FormUvodni.h"
#include "forms/FormsHost.h"
#include "lib/DBNav97.h"
#include "lib/FDBGrid.h"
#include "lib/FEdPopMenu.h"
#include "lib/FMainStatusBar.h"
#include "lib/FSpin.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/MarkedRows.h"
#include "lib/MemoEdit.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/FieldDataLink.h"
#include "system/AccessRights.h"

#include "ui_DemoForm.h"
#include "ui_GridForm.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSplitter>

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

// A main window with its workspace: the host of the data window.
bool SaveDataWindow(TFTable *table, TDataSource *source, const QString &path) {
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Varnel"));
    auto *area = new QMdiArea(&frame);
    area->setBackground(QColor(0x80, 0x80, 0x80));
    frame.setCentralWidget(area);
    frame.resize(820, 560);
    frame.show();
    TFormsHost host;
    host.SetWorkspace(area);
    host.IsLoggedOn = [] { return false; };
    host.UserIniFileName = [] { return QString(); };
    // The user may read, add and edit own records here; the orders up to 3 lie in a closed period.
    host.RightsLevel = [](const TAccessEntity &) { return 3; };
    table->OnIsInDTInterval = [](TFTable *t, bool &isIn) { isIn = t->FieldByName("Id")->AsInteger() > 3; };
    TFormsHost *previous = SetFormsHost(&host);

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
    const bool ok = Save(&frame, path);
    SetFormsHost(previous);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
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
    const QPoint at = grid.viewport()->mapToGlobal(grid.visualRect(grid.currentIndex()).bottomRight());
    menu.popup(at);
    QMenu *record = menu.Item("miOznacZaznam")->parent()
                        ? qobject_cast<QMenu *>(menu.Item("miOznacZaznam")->parent())
                        : nullptr;
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    if (record) {
        menu.setActiveAction(record->menuAction());
        record->popup(menu.mapToGlobal(menu.actionGeometry(record->menuAction()).topRight()));
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    }
    {
        const QPixmap window = gridForm.grab();
        const QPixmap main = menu.grab();
        const QPixmap sub = record ? record->grab() : QPixmap();
        QPixmap picture(window.width() + main.width() + sub.width() + 20,
                        std::max({window.height(), main.height(), sub.height()}));
        picture.fill(QColor(0xE8, 0xE8, 0xE8));
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, window);
        painter.drawPixmap(window.width() + 10, 0, main);
        if (record)
            painter.drawPixmap(window.width() + main.width() + 10,
                               menu.actionGeometry(record->menuAction()).top(), sub);
        painter.end();
        const QString path = out + "/data-grid-menu.png";
        const bool saved = picture.save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        ok = saved && ok;
    }
    if (record)
        record->close();
    menu.close();

    TMemoEdit memo;
    memo.SetupText("Oprava střechy nad dílnou:\n- výměna krytiny\n- nové okapy", QString(), false, false);
    memo.show();
    QApplication::processEvents();
    ok = Save(&memo, out + "/memo-editor.png") && ok;
    memo.close();

    // The grid's pictures leave the check box's record in edit: the data window starts browsing.
    table->Cancel();
    ok = SaveDataWindow(table, dsZak, out + "/data-window.png") && ok;

    // The splash window part way through the start.
    std::unique_ptr<TfmUvodniDU> splash(CreateForm<TfmUvodniDU>());
    splash->SetProgress(3, 8);
    splash->show();
    QApplication::processEvents();
    ok = Save(splash.get(), out + "/splash.png") && ok;
    return ok ? 0 : 1;
}
