/*
 * Builds and drives the program's main window: a QMainWindow frame set inside a form, with menus,
 * three tool bars, a record navigator, a status bar and a workspace of MDI subwindows. SetupDesign
 * makes the widgets, ConnectActions binds the actions, and FormCreate hooks the window to the
 * system core and applies the defaults when there is no settings file. The menus and the navigator
 * are not kept in step piecemeal: AktualizujMenu and AktualizujMenuOkno recompute them from the
 * active window and from Settings(). Visibility of the bars is owned by the settings, and
 * m_applyingBars marks the changes the program makes itself. Closing runs in a fixed order: ask
 * about a backup, ask the windows, write the StartUp section, close the windows, and only then
 * accept the event.
 */
#include "forms/FormMain.h"

#include "forms/FormAbsDb.h"
#include "forms/FormAbsMdi.h"
#include "forms/FormsProviders.h"
#include "forms/HelpKey.h"
#include "forms/Logging.h"
#include "forms/MainCommands.h"
#include "forms/MainWorkspace.h"
#include "forms/RecordCommands.h"
#include "forms/ReportDesignerDialog.h"
#include "lib/Cleanup.h"
#include "lib/DBNav97.h"
#include "lib/DataSetUtils.h"
#include "lib/DateUtils.h"
#include "lib/FMainStatusBar.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/PrintersAndScreen.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include "ui_FormMain.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QSessionManager>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The picture of a tool button: a rounded square in the colour with the letters on it, drawn
// for this program.
QIcon ToolGlyph(const QString &letters, const QColor &color) {
    // The half-pixel rectangle runs from 1.5 to 18.5, so the one-pixel outline lies exactly on
    // pixel columns 1 and 18 and stays sharp. Two letters such as "ÚR" get 8-pixel type and a
    // single one gets 11, so that both fit the 20 pixels.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color.darker(150));
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 4, 4);
    QFont font = painter.font();
    font.setPixelSize(letters.size() > 1 ? 8 : 11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letters);
    // The painter is ended before the pixmap is used: a pixmap should not be copied while it is
    // still being painted on.
    painter.end();
    return QIcon(pixmap);
}

// The program's icon, drawn for it: every window without an icon of its own shows it (the
// windows of the workspace included).
QIcon ProgramIcon() {
    QIcon icon;
    // Each size is drawn afresh rather than scaled, with measures taken from the size. At 16 the
    // margin is 1, the letter 11 pixels high and the outline 1 wide (16 / 24 would be under a
    // pixel, hence the lower bound); at 48 they are 3, 33 and 2.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color(0x1565C0);
        painter.setPen(QPen(color.darker(150), std::max(1.0, size / 24.0)));
        painter.setBrush(color);
        const qreal margin = size / 16.0;
        painter.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 5.0,
                                size / 5.0);
        QFont font = painter.font();
        font.setPixelSize(size * 11 / 16);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A command's picture: the icon of the desktop's icon theme (the freedesktop names, in their
// full-colour or symbolic form), the letters only where the theme has none.
struct TGlyphDef {
    // These are pointers to members of the generated design, not to actions: the table can be a
    // compile-time constant and SetupDesign applies it to its own instance with ->*.
    QAction *Ui::fmMain::*action;
    QAction *Ui::fmMain::*menu; // the menu item of the same command, or none
    const char *theme;
    // UTF-8 text, read back with fromUtf8; some entries hold letters with diacritics or symbols,
    // so a Latin-1 reading would spoil them.
    const char *letters;
    QRgb color;
};

using M = Ui::fmMain;
// One row feeds both the tool button and its menu item with the same icon. A null in the second
// column means that the button has no menu item, and SetupDesign skips it.
constexpr TGlyphDef kGlyphs[] = {
    {&M::tbbLAdresy, &M::miKAdresy, "x-office-address-book", "A", 0x2E7D32},
    {&M::tbbUUctovyRozvrh, &M::miUUctovyRozvrh, "x-office-spreadsheet", "ÚR", 0x6A1B9A},
    {&M::tbbLPZ, &M::miLPZ, "x-office-calendar", "PZ", 0xC62828},
    {&M::tbbLPokladna, &M::miLPokladna, "accessories-calculator", "P", 0xEF6C00},
    {&M::tbbLBankaVypisy, &M::miLBanka, "x-office-document", "B", 0x1565C0},
    {&M::tbbLPrevodniPrikazy, &M::miLPrevodniPrikazy, "mail-send", "PÚ", 0x00838F},
    {&M::tbbUCDenik, &M::miUDenik, "accessories-dictionary", "D", 0x4E342E},
    {&M::tbbLInterniDoklady, &M::miLInterniDoklady, "text-x-generic", "ID", 0x5D4037},
    {&M::tbbParFirmy, &M::miYNastaveniFirmy, "preferences-system", "NF", 0x37474F},
    {&M::tbbJinaFirma, &M::miSFirmy, "user-home", "F", 0x283593},
    {&M::tbbNPohledDefault, nullptr, "view-grid", "▤", 0x455A64},
    {&M::tbbNPohledSeznam, nullptr, "view-list", "☰", 0x455A64},
    {&M::tbbNDefaultSize, nullptr, "zoom-fit-best", "▢", 0x455A64},
    {&M::tbbSPreviewZakladniSestava, &M::miSPreviewZakladniSestava, "document-print-preview", "N", 0x00695C},
    {&M::tbbNastPrg, &M::miYNastPrg, "preferences-other", "⚙", 0x424242},
    {&M::tbbZalohovaniDat, &M::miYZalohovaniDat, "document-save", "Z", 0x1B5E20},
    {&M::tbbVzory, nullptr, "text-x-generic-template", "V", 0x827717},
    {&M::tbbNSpravcePohledu, nullptr, "view-paged", "SP", 0x455A64},
};

// Tries the theme's full-colour name, then the symbolic one, then draws the letters. For
// "mail-send" the candidates are "mail-send" and "mail-send-symbolic", and failing both the button
// shows "PÚ". The theme change below affects the whole program, but it happens only once: after it
// the theme name is neither empty nor "hicolor".
QIcon CommandIcon(const TGlyphDef &glyph) {
    // Without a desktop (a bare X server, the tests' offscreen platform) Qt knows no theme: the
    // one Debian installs with the program's packages stands in.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor") {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &dir :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory))
            if (!paths.contains(dir))
                paths << dir;
        // The search paths are extended before the theme is named, so that the theme can be found
        // in the directories just added.
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    const QString name = QLatin1String(glyph.theme);
    for (const QString &candidate : {name, name + QStringLiteral("-symbolic")})
        if (QIcon::hasThemeIcon(candidate))
            return QIcon::fromTheme(candidate);
    return ToolGlyph(QString::fromUtf8(glyph.letters), QColor(glyph.color));
}

// The actions that belong to the commands of the program: named and disabled until the command
// layer registers what they do.
constexpr QAction *Ui::fmMain::*kCommandActions[] = {
    &Ui::fmMain::miSMapaProgramu,
    &Ui::fmMain::miSFirmy,
    &Ui::fmMain::miSUzivatele,
    &Ui::fmMain::miSSestavy,
    &Ui::fmMain::miSPreviewZakladniSestava,
    &Ui::fmMain::miSTiskZakladniSestava,
    &Ui::fmMain::miLPokladna,
    &Ui::fmMain::miLBanka,
    &Ui::fmMain::miLPrevodniPrikazy,
    &Ui::fmMain::miLInterniDoklady,
    &Ui::fmMain::miLPZ,
    &Ui::fmMain::miUDenik,
    &Ui::fmMain::miJSpustitVarnel5Majetek,
    &Ui::fmMain::miKAdresy,
    &Ui::fmMain::miYNastaveniFirmy,
    &Ui::fmMain::miXObsah,
    &Ui::fmMain::tbbLAdresy,
    &Ui::fmMain::tbbUUctovyRozvrh,
    &Ui::fmMain::tbbLPZ,
    &Ui::fmMain::tbbLPokladna,
    &Ui::fmMain::tbbLBankaVypisy,
    &Ui::fmMain::tbbLPrevodniPrikazy,
    &Ui::fmMain::tbbUCDenik,
    &Ui::fmMain::tbbLInterniDoklady,
    &Ui::fmMain::tbbParFirmy,
    &Ui::fmMain::tbbSPreviewZakladniSestava,
    &Ui::fmMain::tbbVzory,
};

// Enabled and Visible always go together.
void SetAvailable(QAction *action, bool on) {
    action->setEnabled(on);
    action->setVisible(on);
}

} // namespace

TfmMain::TfmMain(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmMain>()) {
    setObjectName(QStringLiteral("fmMain"));
    m_reportDesigner = new TReportDesignerDialog(this);
    m_reportDesigner->setObjectName(QStringLiteral("ReportDesignerDialog1"));
    // A callback rather than a stored path: the root is looked up when a background picture is
    // resolved, so an application object created or changed later is still honoured. Without one
    // the current directory stands in.
    InstallRoot = [] { return HasSystemApp() ? SystemApp().RootDir() : QDir::currentPath(); };
    // The host replaced here is kept, because the destructor puts it back.
    m_previousHost = SetFormsHost(this);
    // F1 anywhere in the program opens the help of the window at hand; this window's own page
    // serves the windows that name none.
    setProperty("helpContext", HelpContext);
    qApp->installEventFilter(new THelpKey(this));
}

TfmMain::~TfmMain() {
    // The parameters' handlers hold this window: they go with it, however it ends (a window
    // deleted without its close runs no FormDestroy).
    if (HasSystemApp()) {
        TBoPrgParam &param = SystemApp().PrgParam();
        param.SetOnBeforeDataDirChange(nullptr);
        param.SetOnDataDirChanged(nullptr);
        param.SetOnSessionClosed(nullptr);
    }
    // The previous host returns only while this window is still the host. If another one has been
    // set in the meantime, it must not be overwritten.
    if (&FormsHost() == this)
        SetFormsHost(m_previousHost);
}

// ---- design ------------------------------------------------------------------------------------

void TfmMain::SetupDesign() {
    // Until this point m_frame is null. The tests of m_frame in the loading, saving, menu and
    // colour methods cover calls that come before the design exists.
    m_frame = new QMainWindow(this);
    // A main window is a window of its own by default: here it is the form's one child.
    m_frame->setWindowFlags(Qt::Widget);
    m_ui->setupUi(m_frame);
    m_frame->setObjectName(QStringLiteral("frMain"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    resize(830, 632);
    // An icon the application already has takes precedence; the drawn one only fills the gap.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(ProgramIcon());
    SetWorkspace(m_ui->Workspace);
    setWindowTitle(QApplication::applicationDisplayName());

    for (const TGlyphDef &glyph : kGlyphs) {
        const QIcon icon = CommandIcon(glyph);
        (m_ui.get()->*glyph.action)->setIcon(icon);
        if (glyph.menu)
            (m_ui.get()->*glyph.menu)->setIcon(icon);
    }
    for (QAction *Ui::fmMain::*action : kCommandActions)
        (m_ui.get()->*action)->setEnabled(false);
    m_ui->tbbNSpravcePohledu->setVisible(false);
    // The record templates of the active data window, filled by the command layer.
    auto *pmVzory = new QMenu(m_frame);
    pmVzory->setObjectName(QStringLiteral("pmVzory"));
    m_ui->tbbVzory->setMenu(pmVzory);
    // The button opens its menu at once on a click instead of triggering the action.
    // widgetForAction may yield something other than a tool button, or nothing, hence the cast in
    // the condition.
    if (auto *button = qobject_cast<QToolButton *>(m_ui->tbFunkce->widgetForAction(m_ui->tbbVzory)))
        button->setPopupMode(QToolButton::InstantPopup);
    // The shortcut items of the tools group are in no menu: the frame holds them, so that their
    // keys work while any window of the workspace has the focus.
    for (QAction *a :
         {m_ui->mixVyberZaznamu, m_ui->mixPohledy, m_ui->mixSestavy, m_ui->mixVzory, m_ui->mixFunkce,
          m_ui->miYSwitchFocus, m_ui->mixDalsiZaznam1, m_ui->mixPredchoziZaznam1, m_ui->xKontextoveMenu1})
        m_frame->addAction(a);

    // The navigator puts its buttons on its parent: a panel of its own inside the tool bar,
    // which takes the panel (and the navigator with its buttons) when it goes.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("paNavigator"));
    m_navigator = new TDBNavigator97(panel);
    m_navigator->setObjectName(QStringLiteral("DBNavigator971"));
    m_navigator->SetBounds(0, 0, 230, 22);
    // The panel copies the navigator's size, so this must follow SetBounds. A tool bar lays its
    // widgets out by their size limits, and the panel has no layout to report one.
    panel->setFixedSize(m_navigator->size());
    m_ui->tbNavigator->addWidget(panel);
    m_frame->setDockNestingEnabled(false);
    // This comes last because it connects widgets and actions that must all exist by now.
    ConnectActions();
}

void TfmMain::ConnectActions() {
    // The window is the context of each connection, so the connections end with it. The slots take
    // no argument and thereby drop the checked flag that triggered carries.
    auto on = [this](QAction *action, auto slot) { connect(action, &QAction::triggered, this, slot); };
    on(m_ui->miXTileVert, [this] { miXTileVertClick(); });
    on(m_ui->miXTileHorz, [this] { miXTileHorzClick(); });
    on(m_ui->miXTileCasc, [this] { miXTileCascClick(); });
    on(m_ui->miXZakladniVelikost, [this] { miXZakladniVelikostClick(); });
    on(m_ui->tbbNDefaultSize, [this] { miXZakladniVelikostClick(); });
    // Mode 5 goes with the miXDefault pair and mode 4 with the miXSeznam pair. The check marks are
    // not derived from these numbers: AktualizujMenuOkno reads them back from the state of the
    // window itself.
    on(m_ui->miXDefault, [this] { SetViewModeOfActive(5); });
    on(m_ui->tbbNPohledDefault, [this] { SetViewModeOfActive(5); });
    on(m_ui->miXSeznam, [this] { SetViewModeOfActive(4); });
    on(m_ui->tbbNPohledSeznam, [this] { SetViewModeOfActive(4); });
    // The views manager of the active data window.
    on(m_ui->tbbNSpravcePohledu, [this] {
        if (TfmAbsDb *data = AktivniDataForm())
            FormsProviders().Views().ShowViewsManager(*data);
    });
    on(m_ui->miXPanelFunkci, [this] { ToggleToolBar(m_ui->tbFunkce); });
    on(m_ui->miXPanelAgend, [this] { ToggleToolBar(m_ui->tbAgendy); });
    on(m_ui->miXPanelNavigace, [this] { ToggleToolBar(m_ui->tbNavigator); });
    on(m_ui->miXPanelyVse, [this] { miXPanelyVseClick(); });
    on(m_ui->miNastavitVelikost800x573, [this] {
        // A window that fits keeps its place; one that overflows is pulled back inside.
        QRect r = PlacementRect();
        r.setSize(QSize(800, 573));
        SetPlacementRect(r);
        KeepOnScreen();
    });
    on(m_ui->miSKonec, [this] { close(); });
    on(m_ui->miYNastPrg, [this] { ZobrazNastaveniProgramu(-1); });
    on(m_ui->tbbNastPrg, [this] { ZobrazNastaveniProgramu(-1); });
    on(m_ui->tbbJinaFirma, [this] { ZobrazFirmy(); });
    on(m_ui->miYUdrzbaDat, [this] { SpustUdrzbu(); });
    on(m_ui->miYZalohovaniDat, [this] { SpustZalohovani(false); });
    on(m_ui->tbbZalohovaniDat, [this] { SpustZalohovani(false); });
    on(m_ui->miYObnovaDat, [this] { SpustObnovu(); });
    ConnectMainCommands(*this);
    // Opening the window menu brings its list of windows up to date.
    connect(m_ui->miXOkno, &QMenu::aboutToShow, this, [this] {
        AktualizujMenuOkno();
        FillWindowList();
    });
    connect(m_ui->miYNastroje, &QMenu::aboutToShow, this, [this] { FillToolsMenu(); });
    // Windows closing one after another activate each other. While this window is being destroyed,
    // the menus must not be recomputed for each of those activations.
    connect(m_ui->Workspace, &QMdiArea::subWindowActivated, this, [this] {
        if (!Destroying)
            AktualizujMenu();
    });
    // A bar hidden or shown by hand (the tool-bar area's context menu) is a change of the
    // settings, which the window menu then shows.
    for (QToolBar *bar : {m_ui->tbFunkce, m_ui->tbAgendy, m_ui->tbNavigator})
        connect(bar, &QToolBar::visibilityChanged, this, [this] {
            // Three kinds of visibility change are not a choice of the user's: those during
            // destruction, those the program makes under m_applyingBars, and those that come about
            // because the main window itself is not shown.
            if (Destroying || m_applyingBars || !isVisible())
                return;
            // isHidden tells whether the bar itself was hidden, whereas isVisible would also be
            // false when only a parent is hidden. All three states are stored together, so the
            // settings match what is on the screen.
            Settings().SetToolBarsVisible(!m_ui->tbFunkce->isHidden(), !m_ui->tbAgendy->isHidden(),
                                          !m_ui->tbNavigator->isHidden());
            AktualizujMenuOkno();
        });
}

QMenuBar *TfmMain::mmMain() const {
    return m_ui->mmMain;
}
QToolBar *TfmMain::tbFunkce() const {
    return m_ui->tbFunkce;
}
QToolBar *TfmMain::tbAgendy() const {
    return m_ui->tbAgendy;
}
QToolBar *TfmMain::tbNavigator() const {
    return m_ui->tbNavigator;
}
TFMainStatusBar *TfmMain::sbMain() const {
    return m_ui->sbMain;
}
TMainWorkspace *TfmMain::MainWorkspace() const {
    return m_ui->Workspace;
}

QAction *TfmMain::Action(const QString &name) const {
    // Looks the action up by its object name among the children of the frame. The result is null
    // for an unknown name and also before the design exists, so callers need to test it.
    return m_frame ? m_frame->findChild<QAction *>(name) : nullptr;
}

QMenu *TfmMain::Menu(const QString &name) const {
    return m_frame ? m_frame->findChild<QMenu *>(name) : nullptr;
}

// ---- creation and destruction ------------------------------------------------------------------

void TfmMain::FormCreate() {
    TfmAbs::FormCreate();
    if (HasSystemApp()) {
        TBoPrgParam &param = SystemApp().PrgParam();
        // The company is closed before the data directory changes, while its files are still those
        // of the old directory. After the change the managers and menus are refreshed, and the end
        // of a session closes the previews, the data windows and the company settings.
        param.SetOnBeforeDataDirChange(
            [](const QString &, const QString &) { SystemApp().Providers().UnitData().CloseFirma(); });
        param.SetOnDataDirChanged([this](const QString &) {
            FormsProviders().ProgramWindows().RefreshManagers();
            CompanyChanged();
        });
        param.SetOnSessionClosed([this] {
            ZavriNahledy();
            ZavriDatoveFormulare();
            FormsProviders().CompanyWindow().CloseCompanySettings();
        });
    }
    // The desktop session's end asks the windows as the program's end does.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            // The flag starts as false, so a round of questions that ends in an exception counts
            // as a refusal and the end of the session is cancelled.
            bool konec = false;
            RunGuarded([&] { konec = KonecRelace(manager.allowsInteraction()); });
            if (!konec)
                manager.cancel();
        });
    UpdateVariantTexts();
    FormsProviders().Reports().FillReportGroups();
    // Without a settings file the defaults apply as they are.
    if (GetUserIniFileName().isEmpty()) {
        // With no file to load from, this does what LoadFromIni would otherwise trigger: the bars
        // go to their default row, and sAll passes the default settings on to the widgets.
        VychoziPolohaLisit();
        SettingChanged(TUserSettings::sAll);
    }
    // Set last, since SetFormColor asks for a repaint only once the window is complete.
    m_constructed = true;
}

void TfmMain::FormDestroy() {
    // Set before the first window is closed: the closings below activate other windows, and the
    // handlers for activation and for the bars check this flag.
    Destroying = true;
    // The windows still open go first, each saving its placement while the user is still
    // logged on: the log-off follows the main window.
    ZavriFormulare(TfmAbs::staticMetaObject);
    TfmAbs::FormDestroy();
}

// ---- placement and settings --------------------------------------------------------------------

QRect TfmMain::PlacementArea() const {
    // The available geometry leaves out the task bar. The fixed rectangle serves only when no
    // screen is reported, so that the placement arithmetic still has an area to work with.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

// The main window fills the screen beside the task bar, its frame included.
int TfmMain::GetDefaultTop() const {
    return PlacementArea().top();
}
int TfmMain::GetDefaultLeft() const {
    return PlacementArea().left();
}
int TfmMain::GetDefaultWidth() const {
    // The area has to hold the frame as well, but the width set is the client width. With an area
    // 1920 wide and a frame adding 10, the default width is 1910; the height is derived in the
    // same way.
    return PlacementArea().width() - WindowDecoration().width();
}
int TfmMain::GetDefaultHeight() const {
    return PlacementArea().height() - WindowDecoration().height();
}

// Returns how much the window system's frame adds to the client size. An embedded window has none,
// and a negative difference is raised to zero separately in each direction.
QSize TfmMain::WindowDecoration() const {
    if (!isWindow())
        return {};
    const QSize extra = frameGeometry().size() - size();
    return extra.expandedTo(QSize(0, 0));
}

// Shrinks the window to the area first, then moves it. Take an area of 1920 x 1040 at 0,0, a frame
// adding 10 x 40 and a window of 800 x 573 at 1500,700: the furthest left is 1920 - 800 - 10 =
// 1110 and the furthest top 1040 - 573 - 40 = 427, so it moves to 1110,427. A window that already
// fits is left where it was.
void TfmMain::KeepOnScreen() {
    const QRect area = PlacementArea();
    const QSize decoration = WindowDecoration();
    // Remembered before the window is placed below: the move event this causes compares against
    // the value and must not start another round of fitting.
    m_fittedDecoration = decoration;
    QRect r = PlacementRect();
    r.setWidth(std::min(r.width(), area.width() - decoration.width()));
    r.setHeight(std::min(r.height(), area.height() - decoration.height()));
    // QRect::right() is the last column inside the rectangle, hence the + 1 to get the edge. The
    // left bound is applied last and so wins over the right one.
    const int left =
        std::max(area.left(), std::min(r.left(), area.right() + 1 - r.width() - decoration.width()));
    const int top =
        std::max(area.top(), std::min(r.top(), area.bottom() + 1 - r.height() - decoration.height()));
    r.moveTo(left, top);
    SetPlacementRect(r);
}

void TfmMain::moveEvent(QMoveEvent *event) {
    TfmAbs::moveEvent(event);
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    // The size of the frame may become known only after the window is shown, and it then differs
    // from the one last fitted. A plain move by the user leaves the frame as it was, so the window
    // is not pulled back while being dragged.
    if (WindowDecoration() != m_fittedDecoration)
        KeepOnScreen();
}

// Falls back to the last settings file named by the program parameters when there is no user's own
// file yet. The result can still be empty, and each caller that opens the file tests for that.
QString TfmMain::GetUserIniFileName() const {
    const QString name = TfmAbs::GetUserIniFileName();
    if (!name.isEmpty() || !HasSystemApp())
        return name;
    return SystemApp().PrgParam().LastIni();
}

QString TfmMain::SectionKeyPanely() const {
    return QStringLiteral("Panely");
}

QString TfmMain::MainIniFile() const {
    return GetUserIniFileName();
}

void TfmMain::LoadFromIni(TExIniFile &ini) {
    // The placement is pulled back onto the screen by the inherited step.
    TfmAbs::LoadFromIni(ini);
    const QString section = GetIniSection();
    if (!m_frame)
        return;
    // The tool bars first: a state that does not parse leaves the default row.
    if (!RestorePanely(ini))
        VychoziPolohaLisit();
    Settings().Load(ini, section, GetStationIniSection());
    for (QWidget *w : QApplication::allWidgets())
        w->setToolTipDuration(Settings().Hints() ? -1 : 0);
}

// The state of the bars is binary, so it is stored as Base64 text that fits one line of the file;
// RestorePanely decodes it. Qt matches the saved bars by their object names, so renaming a bar
// makes it lose its stored position.
void TfmMain::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    if (!m_frame)
        return;
    const QString section = GetIniSection();
    ini.WriteString(section, SectionKeyPanely(), QString::fromLatin1(m_frame->saveState().toBase64()));
    Settings().Save(ini, section, GetStationIniSection());
}

// Reads only the layout of the bars again. Their visibility comes from the settings in memory, not
// from the file, and overrides whatever the stored state has shown or hidden.
void TfmMain::NactiNastaveniPanelu() {
    const QString name = MainIniFile();
    if (name.isEmpty() || !m_frame)
        return;
    TExIniFile ini(name);
    if (!RestorePanely(ini))
        VychoziPolohaLisit();
    ApplyToolBarVisibility();
}

// False means that no stored layout was applied, either because the key is missing or empty or
// because Qt did not accept the state. Callers then arrange the default row themselves.
bool TfmMain::RestorePanely(TExIniFile &ini) {
    const QByteArray state =
        QByteArray::fromBase64(ini.ReadString(GetIniSection(), SectionKeyPanely(), QString()).toLatin1());
    if (state.isEmpty())
        return false;
    // The stored state shows and hides the bars as they were; their visibility is the
    // settings' (applied afterwards), not a change of them.
    m_applyingBars = true;
    const bool restored = m_frame->restoreState(state);
    m_applyingBars = false;
    return restored;
}

void TfmMain::UlozNastaveniPanelu() {
    const QString name = MainIniFile();
    if (name.isEmpty() || !m_frame)
        return;
    TExIniFile ini(name);
    ini.WriteString(GetIniSection(), SectionKeyPanely(),
                    QString::fromLatin1(m_frame->saveState().toBase64()));
}

void TfmMain::UlozNastaveni() {
    // The save comes before the flush, so that the flush covers what has just been written.
    SaveSettings();
    const QString name = MainIniFile();
    if (!name.isEmpty())
        FlushIniFileCache(name);
}

void TfmMain::PouzijPotvrzovani() {
    // The data module may be absent, or of another class, in which case the cast gives null. The
    // choice is then only saved, without being passed on.
    auto *dmG = HasSystemApp() ? qobject_cast<TdmG *>(SystemApp().DataModules().dmG()) : nullptr;
    if (dmG)
        dmG->NastavPotvrzovaniModulu(Settings().ConfPost(), Settings().ConfDel());
    UlozNastaveni();
}

void TfmMain::SettingChanged(TUserSettings::TSetting setting) {
    using S = TUserSettings;
    TFormsHost::SettingChanged(setting);
    const bool all = setting == S::sAll;
    // Handled before the test of the frame because the report designer is made in the constructor
    // and does not depend on the design.
    if (all || setting == S::sModalPreview)
        m_reportDesigner->UseModalPreview = Settings().ModalPreview();
    if (!m_frame)
        return;
    if (all || setting == S::sToolBars)
        ApplyToolBarVisibility();
    // The picture is loaded before the mode is set, so with sAll the workspace already has its
    // picture when the mode arrives.
    if (all || setting == S::sBkgFile)
        LoadBackground();
    if (all || setting == S::sBkg)
        m_ui->Workspace->SetMode(Settings().Bkg());
    // Only a change of the background on its own repaints at once and brings a minimized window
    // back, so that the user sees the effect. Applying all settings at a start must not do that.
    if (setting == S::sBkgFile || setting == S::sBkg) {
        m_ui->Workspace->viewport()->update();
        if (isMinimized())
            showNormal();
    }
    if ((all || setting == S::sGenerovatProtokol) && HasSystemApp())
        SystemApp().Providers().Maintenance().SetEventJournalActive(Settings().GenerovatProtokol());
    if (setting == S::sHints)
        for (QWidget *w : QApplication::allWidgets())
            w->setToolTipDuration(Settings().Hints() ? -1 : 0);
}

// An empty name means no picture and stays empty; an absolute one is used as it is. Anything else
// is taken from the root: "img/a.png" under "/opt/app" gives "/opt/app/img/a.png".
QString TfmMain::ResolveBkgFile(const QString &fileName, const QString &root) {
    if (fileName.isEmpty() || QFileInfo(fileName).isAbsolute())
        return fileName;
    return QDir(root).absoluteFilePath(fileName);
}

void TfmMain::LoadBackground() {
    const QString file = Settings().BkgFile();
    m_bkgResolved = ResolveBkgFile(file, InstallRoot ? InstallRoot() : QString());
    if (m_bkgResolved.isEmpty()) {
        m_ui->Workspace->SetPicture(QPixmap());
        return;
    }
    // A missing or damaged picture leaves the workspace without one, with no message: the
    // program works the same without it.
    if (!m_ui->Workspace->LoadPicture(m_bkgResolved))
        qCWarning(lcForms) << "background picture not loaded:" << m_bkgResolved;
}

void TfmMain::SetFormColor(const QColor &color) {
    TfmAbs::SetFormColor(color);
    // The frame fills the whole form, so the colour would not be seen if only the form had it.
    if (m_frame) {
        QPalette p = m_frame->palette();
        p.setColor(QPalette::Window, color);
        m_frame->setPalette(p);
    }
    if (m_constructed)
        update();
}

// ---- tool bars ---------------------------------------------------------------------------------

void TfmMain::ApplyToolBarVisibility() {
    // Without this flag the handler of the first bar would store a half-finished state. Say all
    // three are shown and the settings want only tbNavigator: hiding tbFunkce would write back
    // (off, on, on), and the wish to hide tbAgendy would be lost before the next line read it.
    m_applyingBars = true;
    m_ui->tbFunkce->setVisible(Settings().TbFunkceVisible());
    m_ui->tbAgendy->setVisible(Settings().TbAgendyVisible());
    m_ui->tbNavigator->setVisible(Settings().TbNavigatorVisible());
    m_applyingBars = false;
    AktualizujMenuOkno();
}

void TfmMain::ToggleToolBar(QToolBar *bar) {
    const TUserSettings &s = Settings();
    // Only the bar passed in is flipped; the other two values are handed back unchanged, since the
    // setter takes all three at once. The settings are changed here, not the bar, which gets its
    // state in ApplyToolBarVisibility.
    Settings().SetToolBarsVisible(bar == m_ui->tbFunkce ? !s.TbFunkceVisible() : s.TbFunkceVisible(),
                                  bar == m_ui->tbAgendy ? !s.TbAgendyVisible() : s.TbAgendyVisible(),
                                  bar == m_ui->tbNavigator ? !s.TbNavigatorVisible()
                                                           : s.TbNavigatorVisible());
}

void TfmMain::miXPanelyVseClick() {
    const TUserSettings &s = Settings();
    // A single visible bar is enough for the command to mean "hide". With one of three shown, the
    // first click hides it and the next shows all three. AktualizujMenuOkno uses the same test for
    // the caption, and the two have to stay alike.
    const bool anyVisible = s.TbFunkceVisible() || s.TbAgendyVisible() || s.TbNavigatorVisible();
    Settings().SetToolBarsVisible(!anyVisible, !anyVisible, !anyVisible);
}

void TfmMain::VychoziPolohaLisit() {
    // One row at the top in this order. Taking a bar out of its dock hides it for a moment:
    // that is no choice of the user's, so the settings do not hear of it.
    QToolBar *bars[] = {m_ui->tbFunkce, m_ui->tbAgendy, m_ui->tbNavigator};
    m_applyingBars = true;
    // All bars are taken out before the first is put back, so the new order does not depend on
    // where they stood. removeToolBar does not delete a bar but leaves it hidden, which is why the
    // visibility has to be applied at the end.
    for (QToolBar *bar : bars)
        m_frame->removeToolBar(bar);
    for (QToolBar *bar : bars) {
        m_frame->addToolBar(Qt::TopToolBarArea, bar);
        m_frame->removeToolBarBreak(bar);
    }
    m_applyingBars = false;
    ApplyToolBarVisibility();
}

// ---- menus -------------------------------------------------------------------------------------

void TfmMain::AktualizujMenu() {
    // While SuppressMenuUpdates is set, requests are dropped and not queued. Whoever sets it has
    // to call for an update afterwards if one is needed.
    if (SuppressMenuUpdates || !m_frame)
        return;
    FormsProviders().MenuCommands().MenuGroups();
    AktualizujNavigator();
    AktualizujMenuOkno();
}

// The part that depends on the active window is left out during destruction; the part that depends
// only on the settings still runs. Check marks and captions are recomputed in full each time, so
// calling this once too often does no harm.
void TfmMain::AktualizujMenuOkno() {
    if (SuppressMenuUpdates || !m_frame)
        return;
    if (!Destroying) {
        TfmAbsDb *data = AktivniDataForm();
        // False also when there is no data window, so the && below protects each use of data. In
        // view modes 1 and 2 the two view commands are disabled and unchecked.
        const bool views = data && data->ViewMode() != 1 && data->ViewMode() != 2;
        for (QAction *a : {m_ui->miXDefault, m_ui->tbbNPohledDefault}) {
            a->setEnabled(views);
            a->setChecked(views && data->IsSplitDefault() && !data->IsGridMaximized());
        }
        for (QAction *a : {m_ui->miXSeznam, m_ui->tbbNPohledSeznam}) {
            a->setEnabled(views);
            a->setChecked(views && data->IsGridMaximized());
        }
        TfmAbs *active = AktivniForm();
        const bool valid = active && TfmAbsMdi::IsPlacementValid(*active);
        for (QAction *a : {m_ui->miXZakladniVelikost, m_ui->tbbNDefaultSize}) {
            a->setEnabled(active != nullptr);
            a->setChecked(valid);
        }
        m_ui->miXUsporadat->setEnabled(active != nullptr);
        // The items are disabled one by one as well as the submenu, because each action keeps its
        // own enabled state and can be triggered from elsewhere, such as by a shortcut.
        for (QAction *a : m_ui->miXUsporadat->actions())
            a->setEnabled(active != nullptr);
    }
    const TUserSettings &s = Settings();
    m_ui->miXPanelFunkci->setChecked(s.TbFunkceVisible());
    m_ui->miXPanelAgend->setChecked(s.TbAgendyVisible());
    m_ui->miXPanelNavigace->setChecked(s.TbNavigatorVisible());
    const bool any = s.TbFunkceVisible() || s.TbAgendyVisible() || s.TbNavigatorVisible();
    m_ui->miXPanelyVse->setText(any ? QStringLiteral("Skrýt &všechny") : QStringLiteral("Zobrazit &všechny"));
    SetAvailable(m_ui->miNastavitVelikost800x573, InternalBuild);
    SetAvailable(m_ui->miXHlaseni, false);
}

void TfmMain::FillWindowList() {
    // Deleting an action also takes it out of the menu. The separator is in the list too, so no
    // trace of the previous opening is left when the list is built again or no window is open.
    for (QAction *a : m_windowList)
        delete a;
    m_windowList.clear();
    const QList<QMdiSubWindow *> subs = m_ui->Workspace->subWindowList();
    if (subs.isEmpty())
        return;
    m_windowList.push_back(m_ui->miXOkno->addSeparator());
    int number = 1;
    for (QMdiSubWindow *sub : subs) {
        const QString caption = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // The first nine windows get their number as an access key: the third becomes "&3"
        // followed by its caption. From the tenth on there is no single digit left and the caption
        // stands alone.
        QAction *a = m_ui->miXOkno->addAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(caption)
                                                          : caption);
        a->setCheckable(true);
        a->setChecked(sub == m_ui->Workspace->activeSubWindow());
        // The guarded pointer covers a window that is closed while its item is still in the menu:
        // the click then does nothing.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                m_ui->Workspace->setActiveSubWindow(sub);
        });
        m_windowList.push_back(a);
        ++number;
    }
}

void TfmMain::FillToolsMenu() {
    // Nástroje mirrors the editor menu of the active data window: the same item table, prepared
    // by the window for its active control, and each item runs in that window.
    QMenu *menu = m_ui->miYNastroje;
    menu->clear();
    // The submenus of the last opening are children of the menu, not its actions.
    qDeleteAll(menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    // The guarded pointer is copied into the handler of the items, which outlive this call. If the
    // window has gone by the time an item is triggered, the command is dropped.
    QPointer<TfmAbsDb> data = AktivniDataForm();
    BuildRecordCommandMenu(menu, [data](const QString &name, bool checked) {
        if (data)
            data->RecordCommand(name, checked);
    });
    // The menu is built even with no data window, so its contents stay the same and only become
    // disabled. findChildren also reaches the items of the submenus.
    if (!data || !data->pmEditor()) {
        for (QAction *a : menu->findChildren<QAction *>())
            a->setEnabled(false);
        return;
    }
    // The window brings its editor menu up to date for the active control first; copying before
    // that would take over the states of the last opening.
    data->PopupPrepare();
    CopyRecordCommandStates(data->pmEditor(), menu);
    // The window's own functions are its own actions.
    if (QMenu *functions = menu->findChild<QMenu *>(QStringLiteral("miFunkce")))
        if (QMenu *own = data->FunctionsMenu())
            for (QAction *a : own->actions())
                functions->addAction(a);
}

void TfmMain::AktualizujNavigator() {
    if (m_navigator)
        m_navigator->SetDataSource(NavigatorSource());
}

// Null means that the navigator has nothing to move through: no active form, one being destroyed,
// or one without data. The company settings are tested before the general data window because
// their own source must not be offered to the navigator, while any other source active in them may
// be.
TDataSource *TfmMain::NavigatorSource() const {
    QMdiSubWindow *sub = m_ui->Workspace->activeSubWindow();
    auto *form = sub ? qobject_cast<TfmAbs *>(sub->widget()) : nullptr;
    if (!form || form->IsDestroying())
        return nullptr;
    TCompanyWindowProvider &company = FormsProviders().CompanyWindow();
    if (company.IsCompanySettings(form)) {
        auto *data = qobject_cast<TfmAbsMdiData *>(form);
        TDataSource *source = data ? data->ActiveDataSource() : nullptr;
        TDataSource *own = company.CompanySettingsSource(form);
        return source == own ? nullptr : source;
    }
    if (auto *data = qobject_cast<TfmAbsDb *>(form))
        return data->ActiveDataSource();
    return nullptr;
}

void TfmMain::AktualizujStatusBar() {
    const bool heslo = UserHasHeslo();
    TFMainStatusBar *bar = m_ui->sbMain;
    // The panel with the user's name exists only when UserHasHeslo() holds; otherwise a single
    // panel takes the whole width.
    if (heslo) {
        // The first panel takes what the 95 pixels of the second leave, at any width.
        bar->SetPanels({0, 95});
        if (QLabel *panel = bar->Panel(1))
            panel->setText(AktualniUzivatel());
    } else {
        bar->SetPanels({0});
    }
}

void TfmMain::NastavTitulek() {
    QString title = QApplication::applicationDisplayName();
    // The open company is tested first, and the application object is touched only when there is
    // one. An empty designation leaves the bare program name, without a trailing comma.
    const QString unit = IsFirmaOpen() ? SystemApp().Providers().UnitData().FirmaOznaceni() : QString();
    if (!unit.isEmpty())
        title += QStringLiteral(", ") + unit;
    setWindowTitle(title);
}

void TfmMain::AccessChanged() {
    if (!m_frame)
        return;
    // A company the user may no longer enter is closed before anything is refreshed, so the menus
    // and windows below already see the new state.
    if (HasSystemApp() && IsFirmaOpen()) {
        TBoUser &user = SystemApp().BoUser();
        if (!user.HasAccessToFirma(user.GetCurrentFirma()))
            SystemApp().Providers().UnitData().CloseFirma();
    }
    AktualizujStatusBar();
    AktualizujMenu();
    // The cast restricts the call to windows of the workspace kind. It also keeps this window out,
    // which would otherwise call itself again.
    for (TfmAbs *form : OpenForms())
        if (qobject_cast<TfmAbsMdi *>(form))
            form->AccessChanged();
}

void TfmMain::CompanyChanged() {
    AktualizujMenu();
    if (HasSystemApp())
        m_helpFile = SystemApp().PrgParam().GetHelpFile();
    FormsProviders().Reports().RefreshReportGroups();
}

void TfmMain::UpdateVariantTexts() {
    NastavTitulek();
    AktualizujMenu();
    AktualizujStatusBar();
    if (HasSystemApp())
        m_helpFile = SystemApp().PrgParam().GetHelpFile();
}

// ---- windows of the workspace ------------------------------------------------------------------

TfmAbs *TfmMain::AktivniForm() const {
    // May return a form that is already being destroyed; AktivniDataForm filters those out.
    QMdiSubWindow *sub = m_ui->Workspace->activeSubWindow();
    return sub ? qobject_cast<TfmAbs *>(sub->widget()) : nullptr;
}

TfmAbsDb *TfmMain::AktivniDataForm() const {
    auto *form = qobject_cast<TfmAbsDb *>(AktivniForm());
    return form && !form->IsDestroying() ? form : nullptr;
}

// Counts the windows of the class and of the classes derived from it, so a base class such as
// TfmAbsMdiData covers a whole family.
int TfmMain::PocetOtevrenych(const QMetaObject &cls) const {
    int count = 0;
    for (QMdiSubWindow *sub : m_ui->Workspace->subWindowList())
        if (sub->widget() && sub->widget()->metaObject()->inherits(&cls))
            ++count;
    return count;
}

int TfmMain::PocetOtevrenychDat() const {
    return PocetOtevrenych(TfmAbsDb::staticMetaObject);
}

int TfmMain::PocetAgend(const QString &prefix) const {
    int count = 0;
    // Exactly the first three characters of the object name are compared, so the prefix has to be
    // three characters long: "abc" matches "abcList", while "abcL" never matches.
    for (QMdiSubWindow *sub : m_ui->Workspace->subWindowList())
        if (qobject_cast<TfmAbsDb *>(sub->widget()) && sub->widget()->objectName().left(3) == prefix)
            ++count;
    return count;
}

// Goes from the last window to the first and stops at the first one that refuses, leaving the
// remaining ones open. Windows of other classes and those already being destroyed are passed over.
bool TfmMain::ZavriFormulare(const QMetaObject &cls) {
    const QList<QMdiSubWindow *> list = m_ui->Workspace->subWindowList();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        QPointer<TfmAbs> form = qobject_cast<TfmAbs *>(list[i]->widget());
        if (!form || !form->metaObject()->inherits(&cls) || form->IsDestroying())
            continue;
        form->CloseForm();
        QCoreApplication::processEvents();
        // A window that is still there and not on its way out has refused to close. The guarded
        // pointer is needed because the form may have been deleted while the events were
        // processed.
        if (form && !form->IsDestroying())
            return false;
    }
    return true;
}

// Unlike ZavriFormulare, this does not stop at a refusal: it tries each data window and then looks
// at what is left. An exception ends the attempts and is logged, but the answer still comes from
// the final check.
bool TfmMain::ZavriDatoveFormulare() {
    try {
        const QList<QMdiSubWindow *> list = m_ui->Workspace->subWindowList();
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (auto *form = qobject_cast<TfmAbsDb *>(list[i]->widget()))
                form->CloseForm();
            QCoreApplication::processEvents();
        }
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "closing the data windows stopped:" << e.what();
    }
    QCoreApplication::processEvents();
    for (QMdiSubWindow *sub : m_ui->Workspace->subWindowList())
        if (auto *form = qobject_cast<TfmAbsDb *>(sub->widget()); form && !form->IsDestroying())
            return false;
    return true;
}

void TfmMain::ZavriNahledy() {
    TReportsProvider &reports = FormsProviders().Reports();
    if (reports.PreviewClosingAllowed())
        return;
    reports.CloseAllPreviews();
    QCoreApplication::processEvents();
}

// Saves nothing itself. It closes the data windows that hold no unfinished record and then refuses
// if one with such a record remains, putting the caller's text before the request to save. Even
// when the answer is false, the other data windows have been closed.
bool TfmMain::UlozRozpracovane(const QString &text) {
    const QList<QMdiSubWindow *> list = m_ui->Workspace->subWindowList();
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (auto *form = qobject_cast<TfmAbsMdiData *>(list[i]->widget()); form && !form->IsEditing())
            form->CloseForm();
    QCoreApplication::processEvents();
    for (QMdiSubWindow *sub : m_ui->Workspace->subWindowList())
        if (auto *form = qobject_cast<TfmAbsMdiData *>(sub->widget());
            form && !form->IsDestroying() && form->IsEditing()) {
            MsgInfo(QString(), text + QStringLiteral("\nUložte nejprve všechny rozpracované záznamy."));
            return false;
        }
    return true;
}

void TfmMain::ObnovVsechnyFormulare() {
    for (TfmAbs *form : OpenForms())
        form->SettingsChanged();
}

void TfmMain::PrivestDoPopredi() {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TfmMain::miXTileVertClick() {
    m_ui->Workspace->TileVertical();
}

void TfmMain::miXTileHorzClick() {
    m_ui->Workspace->TileHorizontal();
}

void TfmMain::miXTileCascClick() {
    m_ui->Workspace->cascadeSubWindows();
}

void TfmMain::miXZakladniVelikostClick() {
    auto *form = qobject_cast<TfmAbsMdi *>(AktivniForm());
    if (!form)
        return;
    // A maximized or minimized window returns to its normal state first, so that the test below
    // and the new size apply to that state.
    if (QMdiSubWindow *sub = form->SubWindow(); sub && (sub->isMaximized() || sub->isMinimized()))
        sub->showNormal();
    // The command works as a switch: a window whose placement passes the test goes back to its
    // first size, and any other goes to the default one.
    if (TfmAbsMdi::IsPlacementValid(*form))
        form->RestoreFirstSize();
    else
        form->RestoreDefaultSize();
    AktualizujNavigator();
    AktualizujMenuOkno();
}

void TfmMain::SetViewModeOfActive(int mode) {
    if (TfmAbsDb *data = AktivniDataForm())
        data->SetViewMode(mode);
    // Runs even when no data window is active: a checkable action flips its own mark when clicked,
    // and this puts the mark back to the real state.
    AktualizujMenuOkno();
}

// ---- printer and print range -------------------------------------------------------------------

void TfmMain::NastavTiskarnu(int index) {
    Settings().SetPrinterIndex(index);
}

// Each printer has a section of its own, named after it. Without a settings file the margins keep
// the initial values of the structure and only the ability to print copies is filled in; with one,
// a missing margin reads as 10 and a stored UmiKopie overrides what the printer reports.
TfmMain::TOkrajeTiskarny TfmMain::NactiOkrajeTiskarny(const QString &printerName) const {
    TOkrajeTiskarny okraje;
    okraje.UmiKopie = PrinterSupportsCopies(printerName);
    const QString name = MainIniFile();
    if (name.isEmpty())
        return okraje;
    TExIniFile ini(name);
    const QString section = QStringLiteral("Tiskarna %1").arg(printerName);
    okraje.Left = ini.ReadInteger(section, QStringLiteral("Left"), 10);
    okraje.Top = ini.ReadInteger(section, QStringLiteral("Top"), 10);
    okraje.Right = ini.ReadInteger(section, QStringLiteral("Right"), 10);
    okraje.Bottom = ini.ReadInteger(section, QStringLiteral("Bottom"), 10);
    okraje.UmiKopie = ini.ReadBool(section, QStringLiteral("UmiKopie"), PrinterSupportsCopies(printerName));
    okraje.MensiFormat = ini.ReadInteger(section, QStringLiteral("MensiFormat"), 1);
    return okraje;
}

void TfmMain::UlozOkrajeTiskarny(const QString &printerName, const TOkrajeTiskarny &okraje) {
    const QString name = MainIniFile();
    if (name.isEmpty())
        return;
    TExIniFile ini(name);
    const QString section = QStringLiteral("Tiskarna %1").arg(printerName);
    ini.WriteInteger(section, QStringLiteral("Top"), okraje.Top);
    ini.WriteInteger(section, QStringLiteral("Left"), okraje.Left);
    ini.WriteInteger(section, QStringLiteral("Right"), okraje.Right);
    ini.WriteInteger(section, QStringLiteral("Bottom"), okraje.Bottom);
    ini.WriteBool(section, QStringLiteral("UmiKopie"), okraje.UmiKopie);
    ini.WriteInteger(section, QStringLiteral("MensiFormat"), okraje.MensiFormat);
    ini.UpdateFile();
}

TfmMain::TRozsahTisku TfmMain::LoadRozsahTisku() const {
    TRozsahTisku rozsah;
    const QString format = QStringLiteral("ddddd"); // the short date format
    // The default range is the whole current year, from 1 January to 31 December. It is turned
    // into text first so that defaults and stored values go through the same parsing below.
    QString od = FormatDateTime(format, StartOfThisYear());
    QString doText = FormatDateTime(format, EndOfThisYear());
    const QString name = MainIniFile();
    if (!name.isEmpty()) {
        TExIniFile ini(name);
        od = ini.ReadString(QStringLiteral("RozsahTisku"), QStringLiteral("DatumOd"), od);
        doText = ini.ReadString(QStringLiteral("RozsahTisku"), QStringLiteral("DatumDo"), doText);
    }
    // A text that is no date clears its flag, never an error.
    TDateTime date;
    // Each end is judged on its own. A stored "abc" for the start clears only OdNastaveno, and the
    // end may still be valid. The variable is shared, so its value is taken over only when the
    // parsing just before has succeeded.
    rozsah.OdNastaveno = TryStrToDate(od, date);
    if (rozsah.OdNastaveno)
        rozsah.DatumOd = date;
    rozsah.DoNastaveno = TryStrToDate(doText, date);
    if (rozsah.DoNastaveno)
        rozsah.DatumDo = date;
    return rozsah;
}

void TfmMain::SaveRozsahTisku(const QString &from, const QString &to) {
    const QString name = MainIniFile();
    if (name.isEmpty())
        return;
    TExIniFile ini(name);
    // The texts are stored as they come, without a check; LoadRozsahTisku decides whether they are
    // dates.
    ini.WriteString(QStringLiteral("RozsahTisku"), QStringLiteral("DatumOd"), from);
    ini.WriteString(QStringLiteral("RozsahTisku"), QStringLiteral("DatumDo"), to);
    ini.UpdateFile();
}

QString TfmMain::AktualniUzivatel() const {
    return HasSystemApp() ? SystemApp().BoUser().DisplayName() : QString();
}

// ---- dialogs -----------------------------------------------------------------------------------

void TfmMain::ZobrazNastaveniProgramu(int page) {
    FormsProviders().ProgramWindows().ZobrazNastaveniProgramu(page);
}

void TfmMain::ZobrazFirmy() {
    WaitCursor wait;
    FormsProviders().ProgramWindows().ZobrazFirmy();
}

void TfmMain::ZobrazMapu() {
    FormsProviders().ProgramWindows().ZobrazMapu();
}

void TfmMain::ZobrazUzivatele() {
    FormsProviders().ProgramWindows().ZobrazUzivatele();
}

void TfmMain::ZobrazSestavy() {
    FormsProviders().Reports().ZobrazSestavy();
}

void TfmMain::SpustUdrzbu() {
    if (!UlozRozpracovane(QStringLiteral("Údržbu dat nelze spustit.")))
        return;
    SystemApp().Providers().Maintenance().Udrzba();
}

// With closeAfter, the backup is followed by the close of the program. A refusal because of
// unfinished records returns before the flag is set, so the next close asks about the backup
// again.
void TfmMain::SpustZalohovani(bool closeAfter) {
    if (!UlozRozpracovane(QStringLiteral("Zálohování dat nelze spustit.")))
        return;
    SystemApp().Providers().Maintenance().ZalArchivace();
    if (closeAfter) {
        // The close that asked for the backup is still running: this one follows it.
        m_closingAfterBackup = true;
        // Queued, so the close runs only after the current closeEvent has returned. The flag set
        // above makes MuzeSkoncit let it through without a second question.
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }
}

bool TfmMain::SpustObnovu() {
    // Here the user has to close the windows: unlike before maintenance or a backup, none is
    // closed for them, and one open data window is enough to refuse.
    if (PocetOtevrenych(TfmAbsMdiData::staticMetaObject) > 0) {
        MsgInfo(QString(),
                QStringLiteral("Obnova dat nelze spustit.\nZavřete nejprve všechny náhledy a formuláře a "
                               "poté spusťte obnovu znovu."));
        return false;
    }
    if (!SystemApp().Providers().Maintenance().ZalObnova())
        return false;
    // The managers are refreshed only after a restore that reported success, since the data they
    // show may have been replaced.
    FormsProviders().ProgramWindows().RefreshManagers();
    return true;
}

void TfmMain::Kalkulacka() {
    FormsProviders().Dialogs().Kalkulacka();
}

void TfmMain::ZobrazNapovedu() {
    FormsProviders().ProgramWindows().ZobrazNapovedu();
}

// ---- the StartUp section and closing ------------------------------------------------------------

TfmMain *TfmMain::Instance() {
    // Null when the current host is some other object, for instance before the main window is
    // created or after it has handed the role back.
    return dynamic_cast<TfmMain *>(&FormsHost());
}

void TfmMain::ZapisStartUp(TExIniFile &ini) {
    const QString section = QStringLiteral("StartUp");
    // The section is written from scratch, so windows open last time but not now leave no entry.
    ini.EraseSection(section);
    for (TfmAbs *form : OpenForms()) {
        if (form == this)
            continue;
        form->SaveSettingsIfLoggedOn(ini);
        // The key is the class name, so two open windows of one class make a single entry. Forms
        // whose RememberAtStartUp answers false have their settings saved but are not listed.
        if (form->RememberAtStartUp())
            ini.WriteBool(section, QString::fromLatin1(form->metaObject()->className()), true);
    }
    if (TfmAbs *active = AktivniForm())
        ini.WriteString(section, QStringLiteral("Active"),
                        QString::fromLatin1(active->metaObject()->className()));
    if (IsFirmaOpen())
        ini.WriteInteger(section, QStringLiteral("FirmaId"),
                         SystemApp().Providers().UnitData().CurrentFirmaID());
    else
        ini.DeleteKey(section, QStringLiteral("FirmaId"));
    ini.UpdateFile();
}

void TfmMain::ZapisStartUpDoSouboru() {
    const QString name = UserIniFileName();
    // This asks for the user's own file and not for the fallback of GetUserIniFileName, so with
    // nobody logged on the last user's list of windows is left alone.
    if (name.isEmpty() || !IsLoggedOn())
        return;
    try {
        TExIniFile ini(name);
        ZapisStartUp(ini);
    } catch (const std::exception &e) {
        // A failed write is reported and goes no further: it must not stop the program or the
        // session from ending.
        TIniFailuresOnce::Tell(name, MessageOf(e));
    }
}

bool TfmMain::ZeptejSeFormularu() {
    const QList<QMdiSubWindow *> list = m_ui->Workspace->subWindowList();
    // The forms are collected as guarded pointers before the first question, because answering one
    // may close others. Only questions are asked here, from the last window to the first, and the
    // first refusal ends the round with no window closed by this method.
    std::vector<QPointer<TfmAbs>> forms;
    for (QMdiSubWindow *sub : list)
        forms.emplace_back(qobject_cast<TfmAbs *>(sub->widget()));
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        // A window gone meanwhile (closed by another's answer) has nothing left to ask.
        if (*it && !(*it)->IsDestroying() && !(*it)->MayClose())
            return false;
    }
    return true;
}

// Prepares for the end of the desktop session but closes nothing, since the session manager may
// still call the end off. With interaction the windows are asked; without it a single unfinished
// record is enough to refuse. Only after consent are the StartUp section and the settings written.
bool TfmMain::KonecRelace(bool interakce) {
    if (!interakce) {
        // Nobody can answer for a typed record: it is kept, and the session with it.
        for (QMdiSubWindow *sub : m_ui->Workspace->subWindowList())
            if (auto *form = qobject_cast<TfmAbs *>(sub->widget());
                form && !form->IsDestroying() && form->IsEditing()) {
                qCWarning(lcForms).noquote() << "the session's end is refused:" << form->objectName()
                                             << "holds a typed record and nobody may be asked";
                return false;
            }
    } else if (!ZeptejSeFormularu()) {
        return false;
    }
    const TIniFailuresOnce nezapsane;
    ZapisStartUpDoSouboru();
    RunLogged([this] { UlozNastaveni(); }, QStringLiteral("the main window's settings"));
    return true;
}

bool TfmMain::MuzeSkoncit() {
    // No question about a backup that this program cannot make.
    if (m_closingAfterBackup || !HasSystemApp() || !SystemApp().Providers().Maintenance.Registered())
        return true;
    // A user without the right to make backups is not asked about one, and neither is anybody when
    // the entity is not found; the program may then end.
    const TAccessEntity *zalohovani = EntityTree().FindById(EntitaZalohovaniDat);
    if (!zalohovani || !HasRight(*zalohovani, RightPouzit))
        return true;
    // Stays false if the test fails, so an unreadable company list does not keep the program from
    // closing.
    bool due = false;
    try {
        TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        firmy.SetDefaultFilter();
        due = firmy.IsBackupDue();
    } catch (const std::exception &e) {
        qCWarning(lcForms) << "the backup interval could not be tested:" << e.what();
    }
    if (!due)
        return true;
    switch (
        MsgQuestion(QString(),
                    QStringLiteral("Uplynul nastavený interval pro zálohování.\nDoporučujeme zálohovat data "
                                   "pravidelně jak na pevný disk tak i na výměnná média.\n\nChcete zálohovat "
                                   "data?"),
                    mb::YESNOCANCEL)) {
    case IDYES:
        // The backup closes the window itself when it ends; refused, the window stays.
        SpustZalohovani(true);
        // The close is refused even after a successful backup, because SpustZalohovani has already
        // queued a new one.
        return false;
    case IDNO:
        return true;
    default:
        return false;
    }
}

void TfmMain::closeEvent(QCloseEvent *event) {
    // During creation or destruction, or without a design, there are no windows to ask and nothing
    // worth storing, so the event goes straight to the inherited handler.
    if (IsCreatingOrDestroying() || !m_frame) {
        TfmAbs::closeEvent(event);
        return;
    }
    // The end goes on only past every step that may refuse it, and nothing of it leaves this
    // handler as an exception: the event is accepted at the end alone.
    event->ignore();
    // A settings file that cannot be written is logged at each step that meets it (a window's
    // answer, the StartUp section, each window's close) and told once, when the end is through
    // or was refused.
    const TIniFailuresOnce nezapsane;
    // The windows are asked first: one that refuses (Storno, a refused save) keeps the program
    // running with every window and record as they were, and the end writes nothing.
    bool konec = false;
    // The backup question comes first and a refusal there spares the others: && does not reach the
    // windows. An exception in either leaves konec false, and the program stays open.
    RunGuarded([&] { konec = MuzeSkoncit() && ZeptejSeFormularu(); });
    if (!konec)
        return;
    // Each step below runs whatever failed before it.
    ZapisStartUpDoSouboru();
    // The windows close while the main window is whole (each saves its settings); one that
    // still refuses keeps the program running.
    bool zavreno = false;
    // The StartUp section had to be written before this step, because it lists the open windows
    // and afterwards there are none.
    RunGuarded([&] { zavreno = ZavriFormulare(TfmAbs::staticMetaObject); });
    if (!zavreno)
        return;
    // The only place that accepts the event: each earlier return leaves it ignored, so the window
    // stays open.
    event->accept();
    TfmAbs::closeEvent(event);
}
