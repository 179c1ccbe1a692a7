/*
 * Carries the life cycle shared by the program's windows: two-step creation, modal running,
 * colours, placement, stored settings and access checks. Construct must follow the constructor; it
 * builds the design and then loads the settings, and an accepted close saves them and releases the
 * window. Position and size go through PlacementWidget, which is either the form itself or the
 * sub-window holding it. The colour setters and collectors work on the child widgets present at
 * the time of the call.
 */
#include "forms/FormAbs.h"

#include "forms/FormColors.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/Logging.h"
#include "lib/Cleanup.h"
#include "lib/DBControls.h"
#include "lib/Environment.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/ui/DialogService.h"
#include "system/AccessRights.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <optional>

// Drops the "fm" prefix and keeps at most eight characters: "fmAbout" gives "About",
// "fmNastaveniFirmy" gives "Nastaven". Names that agree in those eight share a section. A name
// without the prefix is kept whole.
QString FormSectionName(const QString &componentName) {
    if (componentName.startsWith(QLatin1String("fm")))
        return componentName.mid(2, 8);
    return componentName;
}

TfmAbs::TfmAbs(QWidget *parent) : QWidget(parent) {
    // Qt must not delete the form on close by itself: closeEvent decides when it is released, and
    // a modal form has to outlive its run so the caller can read from it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TfmAbs::~TfmAbs() = default;

void TfmAbs::closeEvent(QCloseEvent *event) {
    if (m_modalRunning) {
        // Closing a modal window ends its run as a cancel; its caller releases it.
        event->ignore();
        m_modalResult = 2; // mrCancel
        endModal();
        return;
    }
    QWidget::closeEvent(event);
    // Releasing happens once, whatever the number of close events. A close during Construct
    // releases nothing, because Construct is still working with the object.
    if (!event->isAccepted() || m_released || m_creating)
        return;
    m_released = true;
    // Set before FormDestroy, so that focus changes during the shutdown no longer reach
    // ActiveControlChanged.
    m_destroying = true;
    RunLogged([this] { FormDestroy(); }, QStringLiteral("closing ") + objectName());
    LetGo();
    // A form inside a sub-window is not deleted here, since the sub-window owns it. Deletion is
    // deferred because this code still runs inside the form's own event.
    if (PlacementWidget() == this)
        deleteLater();
}

void TfmAbs::LetGo() noexcept {
    // Nothing of the window runs once it is destroyed: its parts and the application signal it
    // no more.
    for (QObject *part : findChildren<QObject *>())
        QObject::disconnect(part, nullptr, this, nullptr);
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

// Second step of creation, run outside the constructor so that virtual calls reach the derived
// class. The order matters: the entity is needed for the access check, the check comes before any
// design is built, and FormCreate measures and colours what SetupDesign made. After an exception
// m_creating stays set and the form is not usable.
void TfmAbs::Construct() {
    WaitCursor wait;
    m_creating = true;
    m_pmHotKeys = new QMenu(this);
    m_pmHotKeys->setObjectName(QStringLiteral("pmHotKeys"));
    m_colorAction = new QAction(QStringLiteral("Z&měnit barvu ..."), this);
    m_colorAction->setData(kColorDialogCommand);
    connect(m_colorAction, &QAction::triggered, this, [this] { ShowColorDialog(); });
    m_restoreSizeAction = new QAction(QStringLiteral("xRestoreDefaultSize1"), this);
    m_restoreSizeAction->setObjectName(QStringLiteral("xRestoreDefaultSize1"));
    m_restoreSizeAction->setVisible(false);
    connect(m_restoreSizeAction, &QAction::triggered, this, [this] { RestoreDefaultSize(); });
    // An invisible menu item takes no keys: its shortcut is a shortcut of the form.
    auto *restoreKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F11), this, nullptr, nullptr,
                                     Qt::WidgetWithChildrenShortcut);
    connect(restoreKey, &QShortcut::activated, m_restoreSizeAction, &QAction::trigger);
    m_pmHotKeys->addAction(m_colorAction);
    m_pmHotKeys->addAction(m_restoreSizeAction);
    try {
        InitEntity();
        CheckEntityAccess();
        SetupDesign();
        FormCreate();
    } catch (const EAbort &) {
        // EAbort is passed on without a box; CheckEntityAccess, for one, has already told the user
        // why.
        throw;
    } catch (const std::exception &e) {
        MsgError(QString(), QStringLiteral("%1.Create <%2>: %3")
                                .arg(QString::fromLatin1(metaObject()->className()), objectName(),
                                     QString::fromUtf8(e.what())));
        throw;
    }
    m_highlightCurrent = false;
    m_selFontColor = palette().color(QPalette::HighlightedText);
    m_selColor = QColor(0x00, 0x80, 0x00);
    m_readOnlyFontColor = palette().color(QPalette::Inactive, QPalette::WindowText);
    m_readOnlyColor = palette().color(QPalette::Inactive, QPalette::Window).darker(115);
    m_readOnlyCtrlFontColor = QColor(Qt::gray);

    setToolTipDuration(FormsHost().Settings().Hints() ? -1 : 0);
    // Remembers the last focused control inside the form. When the focus leaves the application or
    // moves to another window, the remembered control stays, so coming back to it does not count
    // as a change. The connection is made after FormCreate, so focus moves during building are not
    // reported.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && isAncestorOf(now) && now != m_activeControl && !m_destroying) {
            m_activeControl = now;
            ActiveControlChanged();
        }
    });
    AfterConstruction();
    // A close requested here runs from the event loop, after m_creating has been cleared, so
    // closeEvent can release the form.
    AccessChanged();
    m_creating = false;
}

// Deletes the form directly, without a close event, so FormDestroy does not run and a half-built
// window leaves no settings behind. The form must not be touched after this call.
void TfmAbs::DiscardFailed() {
    QWidget *placed = PlacementWidget();
    if (placed != this)
        delete placed; // the sub-window takes the form with it
    else
        delete this;
}

void TfmAbs::FormCreate() {
    try {
        // The design size is taken before LoadSettings applies a stored one, because
        // RestoreDefaultSize and IsRestoreSize rely on it. A width that is already set is kept.
        if (m_designWidth == 0) {
            m_designWidth = width();
            m_designHeight = height();
        }
        // Also read before loading: the design colour is the default for a form that neither
        // follows the common colour nor has one stored.
        m_designColor = palette().color(QPalette::Window);
        m_formColor = m_designColor;
        LoadSettings();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        MsgError(QString(), QStringLiteral("%1.FormCreate <%2>: %3")
                                .arg(QString::fromLatin1(metaObject()->className()), objectName(),
                                     QString::fromUtf8(e.what())));
        throw;
    }
}

void TfmAbs::FormDestroy() {
    SaveSettings();
}

void TfmAbs::keyPressEvent(QKeyEvent *event) {
    // Only a plain Esc counts. In a modal run the close that follows ends as a cancel.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && CanCloseByEsc()) {
        event->accept();
        CloseForm();
        return;
    }
    if (m_modalRunning && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Enter that no control took presses a modal window's default button.
        for (QPushButton *button : findChildren<QPushButton *>())
            if (button->isDefault() && button->isEnabled() && button->isVisible()) {
                event->accept();
                button->click();
                return;
            }
    }
    QWidget::keyPressEvent(event);
}

void TfmAbs::contextMenuEvent(QContextMenuEvent *event) {
    // Only a top-level form shows the menu; an embedded one leaves the event to the default
    // handling, which lets it go on to the parent. popup() returns at once, without waiting for a
    // choice.
    if (isWindow() && m_pmHotKeys) {
        m_pmHotKeys->popup(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

void TfmAbs::CloseForm() {
    close();
}

// ---- modal use -------------------------------------------------------------------------------

int TfmAbs::ShowModal() {
    m_modalResult = 0;
    m_modalRunning = true;
    // A form embedded in a parent would be drawn inside it and could not be modal, so it becomes a
    // window first.
    if (parentWidget() && !isWindow())
        setWindowFlag(Qt::Dialog, true);
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    // The dialog service decides how the run takes place; the lambda is the interactive way, with
    // a local event loop that endModal can quit through m_modalLoop.
    const int result = DialogService::run(*this, [this] {
        QEventLoop loop;
        m_modalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_modalLoop = nullptr;
        return m_modalResult;
    });
    // A result set during the run wins; the service's own answer counts only when none was set.
    if (m_modalResult == 0)
        m_modalResult = result;
    m_modalRunning = false;
    hide();
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

// During a modal run a non-zero result asks the window to end. The result is stored before
// CloseQuery, so the query can look at it, and a refusal puts 0 back and keeps the window open.
// Outside a run, or with 0, the value is only stored.
void TfmAbs::SetModalResult(int result) {
    if (result == 0 || !m_modalRunning) {
        m_modalResult = result;
        return;
    }
    m_modalResult = result;
    if (!CloseQuery()) {
        m_modalResult = 0;
        return;
    }
    endModal();
}

void TfmAbs::endModal() {
    // There is a loop only while the interactive run is waiting; otherwise there is nothing to
    // quit.
    if (m_modalLoop)
        m_modalLoop->quit();
}

// ---- colours ---------------------------------------------------------------------------------

void TfmAbs::SetFormColor(const QColor &color) {
    // The remembered colour alone is not enough, as the palette may have been changed by other
    // means; both must match before the work is skipped.
    if (color == m_formColor && palette().color(QPalette::Window) == color)
        return;
    m_formColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    // Without this a form embedded in another widget would not paint its own background.
    setAutoFillBackground(true);
}

void TfmAbs::SetGridColor(const QColor &color) {
    if (color == m_gridColor)
        return;
    m_gridColor = color;
    for (auto *grid : findChildren<TCustomDBGrid *>()) {
        QPalette p = grid->palette();
        p.setColor(QPalette::Base, color);
        grid->setPalette(p);
    }
}

void TfmAbs::SetCalcColor(const QColor &color) {
    if (color == m_calcColor)
        return;
    m_calcColor = color;
    // Data edits of calculated fields show their text in the colour.
    for (auto *edit : findChildren<TFDBEdit *>()) {
        TField *field = edit->DataLink().Field();
        // An edit not bound to a field has no field object and is skipped.
        if (field && field->Calculated()) {
            QPalette p = edit->palette();
            p.setColor(QPalette::Text, color);
            edit->setPalette(p);
        }
    }
}

void TfmAbs::SetLookupColor(const QColor &color) {
    if (color == m_lookupColor)
        return;
    m_lookupColor = color;
    for (auto *label : findChildren<TFLabel *>())
        label->SetLkpColor(color);
}

void TfmAbs::SetSelColor(const QColor &color) {
    if (color == m_selColor)
        return;
    m_selColor = color;
    // The colour shows only while the current row is highlighted, so otherwise no repaint is
    // needed.
    if (m_highlightCurrent)
        for (auto *grid : findChildren<TCustomDBGrid *>())
            grid->viewport()->update();
}

void TfmAbs::SetInterfaceMode(int mode) {
    if (mode == m_interfaceMode)
        return;
    m_interfaceMode = mode;
    // The form keeps the value as given, but the edits know two modes: whatever is not imNew
    // becomes imOld.
    const TInterfaceMode im = mode == imNew ? imNew : imOld;
    for (auto *edit : findChildren<TFDBEdit *>())
        edit->SetInterfaceMode(im);
}

// Appends the station to the form's section, so settings kept there are separate for each
// workstation: section "X" on station "5" gives "X.5".
QString TfmAbs::GetStationIniSection() const {
    const QString station = FormsHost().StationId();
    return GetIniSection() + u'.' + station;
}

void TfmAbs::ShowColorDialog() {
    FormsProviders().Dialogs().ShowColorDialog(*this);
}

// ---- placement -------------------------------------------------------------------------------

QRect TfmAbs::PlacementArea() const {
    return FormsHost().WorkspaceScreenRect();
}

// Centres within the workspace: with a top of 100, a height of 800 and a form 600 high, the result
// is 200.
int TfmAbs::GetCentredTop() const {
    const QRect area = PlacementArea();
    return area.top() + (area.height() - PlacementRect().height()) / 2;
}

int TfmAbs::GetCentredLeft() const {
    const QRect area = PlacementArea();
    return area.left() + (area.width() - PlacementRect().width()) / 2;
}

int TfmAbs::GetDefaultHeight() const {
    // The window system draws the caption outside the client area: the design height is the
    // client's, which keeps its height under any caption.
    return PlacementRect().height();
}

bool TfmAbs::IsRestoreSize() const {
    // The placement size may include a frame, which is taken off before comparing with the
    // design's client size. RestoreDefaultSize adds the same amount back.
    return PlacementRect().size() - FrameExtra() == QSize(m_designWidth, m_designHeight);
}

void TfmAbs::RestoreDefaultSize() {
    QRect r = PlacementRect();
    r.setSize(QSize(m_designWidth, m_designHeight) + FrameExtra());
    SetPlacementRect(r);
    KeepOnScreen();
}

void TfmAbs::KeepOnScreen() {
    const QRect screen = PlacementArea();
    QRect r = PlacementRect();
    // QRect::right() is the last pixel inside, hence the + 1. In an area from 0 to 999, a form 300
    // wide at 900 moves to 700. For a form 1200 wide the inner limit is -200, and the outer max
    // brings it to 0, so a form that is too large keeps its top-left corner visible.
    const int left = std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width()));
    const int top = std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height()));
    r.moveTo(left, top);
    SetPlacementRect(r);
}

QRect TfmAbs::PlacementRect() const {
    const QWidget *w = PlacementWidget();
    // A maximised or minimised window reports the geometry it will return to, so that size is
    // saved and not the full screen. Qt keeps this geometry for top-level windows only, so a
    // sub-window gives its current one.
    if (w->isWindow() && (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        return w->normalGeometry();
    return QRect(w->pos(), w->size());
}

void TfmAbs::SetPlacementRect(const QRect &rect) {
    QWidget *w = PlacementWidget();
    // move() and pos() both include the window frame while resize() and size() both leave it out,
    // so a rectangle read by PlacementRect can be set back unchanged.
    w->move(rect.topLeft());
    w->resize(rect.size());
}

int TfmAbs::WindowStateCode() const {
    const Qt::WindowStates s = PlacementWidget()->windowState();
    // Minimised is tested first: a window can carry both flags, and then the code is 1.
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

void TfmAbs::ApplyWindowStateCode(int state) {
    QWidget *w = PlacementWidget();
    // Changes only the minimised and maximised flags and leaves the others alone. An unknown code,
    // such as a damaged stored value, changes nothing.
    switch (state) {
    case 0:
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    case 1:
        w->setWindowState((w->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        break;
    case 2:
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    default:
        break;
    }
}

// ---- settings --------------------------------------------------------------------------------

QString TfmAbs::GetUserIniFileName() const {
    return FormsHost().UserIniFileName();
}

void TfmAbs::LoadSettings() {
    const QString name = GetUserIniFileName();
    if (name.isEmpty())
        return LoadFromIniDefaults();
    // The optional lets the file be opened inside the try and used after it, so errors while
    // applying the settings are not mistaken for an unreadable file.
    std::optional<TExIniFile> ini;
    try {
        ini.emplace(name);
    } catch (const EInOutError &e) {
        // A settings file that cannot be read (a folder at its name) keeps no window closed:
        // it opens as without one, and the user is told.
        TIniFailuresOnce::Tell(name, e.Message());
        return LoadFromIniDefaults();
    }
    LoadFromIni(*ini);
}

void TfmAbs::LoadFromIniDefaults() {
    // No settings file at all: the defaults, as from an empty file.
    m_rootColors = DefaultRootColors();
    SetFormColor(m_rootColors ? FormsHost().Settings().clRForm() : GetDesignColor());
    // Only the position is set here; the size remains the one the design gave.
    QRect r = PlacementRect();
    r.moveTo(GetDefaultLeft(), GetDefaultTop());
    SetPlacementRect(r);
    KeepOnScreen();
}

void TfmAbs::SaveSettings() {
    const QString name = GetUserIniFileName();
    if (name.isEmpty())
        return;
    TExIniFile ini(name);
    SaveSettingsIfLoggedOn(ini);
}

void TfmAbs::SaveSettingsIfLoggedOn(TExIniFile &ini) {
    // Without a logged-on user nothing is written.
    if (FormsHost().IsLoggedOn())
        SaveToIni(ini);
}

void TfmAbs::LoadFromIni(TExIniFile &ini) {
    const QString section = GetIniSection();
    // The form follows the common form colour while this is set; its own "clForm" is read only
    // when it is not.
    m_rootColors = ini.ReadBool(section, QStringLiteral("RootColors"), DefaultRootColors());
    if (m_rootColors)
        SetFormColor(FormsHost().Settings().clRForm());
    else
        SetFormColor(
            ColorFromInt(ini.ReadInteger(section, QStringLiteral("clForm"), ColorToInt(GetDesignColor()))));
    const int w = ini.ReadInteger(section, QStringLiteral("W"), GetDefaultWidth());
    const int h = ini.ReadInteger(section, QStringLiteral("H"), GetDefaultHeight());
    const int l = ini.ReadInteger(section, QStringLiteral("L"), GetDefaultLeft());
    const int t = ini.ReadInteger(section, QStringLiteral("T"), GetDefaultTop());
    // Each missing value falls back on its own default, so a section holding only some of the keys
    // still works; without "WS" the window keeps its present state.
    const int ws = ini.ReadInteger(section, QStringLiteral("WS"), WindowStateCode());
    LoadPlacement(ini, section, w, h, l, t, ws);
    // The stored position may come from a larger screen or workspace, so it is brought back into
    // the present one.
    KeepOnScreen();
}

void TfmAbs::LoadPlacement(TExIniFile &, const QString &, int w, int h, int l, int t, int ws) {
    // A top-level window: stored in work-area coordinates.
    int leftOffset = 0;
    int topOffset = 0;
    // Adds the offset that SaveToIni subtracts, and the two must stay paired: with a top offset of
    // 40, a window at 140 is stored as 100 and comes back at 140.
    GetTaskbarOffset(leftOffset, topOffset);
    SetPlacementRect(QRect(l + leftOffset, t + topOffset, w, h));
    ApplyWindowStateCode(ws);
}

void TfmAbs::SaveToIni(TExIniFile &ini) {
    const QString section = GetIniSection();
    ini.WriteBool(section, QStringLiteral("RootColors"), m_rootColors);
    ini.WriteInteger(section, QStringLiteral("clForm"), ColorToInt(GetFormColor()));
    // The state is stored next to the normal rectangle, so a maximised window reopens maximised
    // and still knows its smaller size.
    ini.WriteInteger(section, QStringLiteral("WS"), WindowStateCode());
    QRect r = PlacementRect();
    if (isWindow()) {
        int leftOffset = 0;
        int topOffset = 0;
        GetTaskbarOffset(leftOffset, topOffset);
        r.translate(-leftOffset, -topOffset);
    }
    ini.WriteInteger(section, QStringLiteral("L"), r.left());
    ini.WriteInteger(section, QStringLiteral("T"), r.top());
    ini.WriteInteger(section, QStringLiteral("W"), r.width());
    ini.WriteInteger(section, QStringLiteral("H"), r.height());
    SavePlacementExtras(ini, section);
}

// Writes nothing by itself; SaveToIni calls it last, with the section already chosen.
void TfmAbs::SavePlacementExtras(TExIniFile &, const QString &) {}

// ---- access, protocol --------------------------------------------------------------------------

void TfmAbs::CheckEntityAccess() {
    // A form without an entity is open to everyone.
    if (!m_entity || !FormsHost().HasNoAccess(*m_entity))
        return;
    MsgError(QString(), QStringLiteral("Nemáte přístupové oprávnění pro %1.").arg(m_entity->GetCaption()));
    throw EAbort();
}

void TfmAbs::AccessChanged() {
    // Closing is put off to the event loop, so the caller can finish with the form first. The
    // timer is bound to the form and does not fire once it is gone.
    if (m_entity && FormsHost().HasNoAccess(*m_entity))
        QTimer::singleShot(0, this, [this] { CloseForm(); });
}

void TfmAbs::ShowExisting() {
    QWidget *w = PlacementWidget();
    if (w->windowState() & Qt::WindowMinimized)
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

TFDBGrid *TfmAbs::FindGridOfSource(TDataSource *source) const {
    // Without this test a null source would match the first grid that has no source either.
    if (!source)
        return nullptr;
    for (auto *grid : findChildren<TFDBGrid *>())
        if (grid->DataSource() == source)
            return grid;
    return nullptr;
}

// Appends to the list without clearing it. Two sources on the same dataset put its fields in
// twice, so callers must cope with repeats.
void TfmAbs::CollectNumericFields(std::vector<TNumericField *> &list) const {
    std::vector<TDataSource *> sources;
    CollectDataSources(sources);
    for (TDataSource *source : sources) {
        TDataSet *ds = source->DataSet();
        if (!ds)
            continue;
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (auto *field = qobject_cast<TNumericField *>(ds->Fields().Fields(i)))
                list.push_back(field);
    }
}

// A leading comma in the display format turns the separator on: "0.00" becomes ",0.00" and back.
// The comma is tested first, so repeated calls and fields listed twice do no harm. A field with an
// empty format is left alone.
void TfmAbs::ApplyThousandSeparator() {
    const bool on = FormsHost().Settings().SepThousand();
    std::vector<TNumericField *> fields;
    CollectNumericFields(fields);
    for (TNumericField *field : fields) {
        const QString format = field->DisplayFormat();
        if (format.isEmpty())
            continue;
        if (on && !format.startsWith(u','))
            field->SetDisplayFormat(u',' + format);
        else if (!on && format.startsWith(u','))
            field->SetDisplayFormat(format.mid(1));
    }
}

void TfmAbs::FocusControl(QWidget *control, bool postTab) {
    if (!control || !control->isEnabled() || !control->isVisible() || control->focusPolicy() == Qt::NoFocus)
        return;
    control->setFocus();
    // The Tab key is posted, so it arrives after the present event is finished. The event queue
    // takes over the event and deletes it.
    if (postTab)
        QCoreApplication::postEvent(control, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

// Replaces the content of the list with the sources of the form's data controls and grids. Several
// controls usually share a source, so each is entered once, in the order its first control is
// found; controls without a source add nothing.
void TfmAbs::CollectDataSources(std::vector<TDataSource *> &list) const {
    list.clear();
    auto add = [&list](TDataSource *source) {
        if (source && std::find(list.begin(), list.end(), source) == list.end())
            list.push_back(source);
    };
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *control = dynamic_cast<TFDataControl *>(w))
            add(control->DataSource());
        else if (auto *grid = qobject_cast<TCustomDBGrid *>(w))
            add(grid->DataSource());
    }
}
