#include "forms/FormAbsMdi.h"

#include "forms/FormColors.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "lib/Cleanup.h"
#include "lib/ControlHelpers.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/FocusNavigation.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/StdControls.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/FieldDataLink.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

namespace {

// Sets a flag of the host for the lifetime of the guard (also on an exception).
class FlagGuard {
public:
    explicit FlagGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

// The grid a widget belongs to: the grid itself, its viewport or its in-place editor.
TCustomDBGrid *GridOf(QWidget *w) {
    for (int i = 0; w && i < 3; ++i, w = w->parentWidget())
        if (auto *grid = qobject_cast<TCustomDBGrid *>(w))
            return grid;
    return nullptr;
}

bool IsFloatField(TField *field) {
    return field && (field->DataType() == ftFloat || field->DataType() == ftCurrency);
}

bool IsInEditState(TDataSet *ds) {
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey);
}

} // namespace

// ---- TfmAbsMdi ---------------------------------------------------------------------------------

TfmAbsMdi::TfmAbsMdi(QWidget *parent) : TfmAbs(parent) {}

TfmAbsMdi::~TfmAbsMdi() = default;

QWidget *TfmAbsMdi::PlacementWidget() {
    return m_sub ? static_cast<QWidget *>(m_sub.data()) : this;
}

QRect TfmAbsMdi::PlacementArea() const {
    if (m_sub && m_sub->mdiArea())
        return QRect(QPoint(0, 0), m_sub->mdiArea()->viewport()->size());
    return TfmAbs::PlacementArea();
}

QSize TfmAbsMdi::FrameExtra() const {
    if (!m_sub)
        return {};
    const QMargins m = m_sub->contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

QRect TfmAbsMdi::NormalRect() const {
    if (!m_sub)
        return TfmAbs::PlacementRect();
    if (m_sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        return m_normalRect;
    return m_sub->geometry();
}

void TfmAbsMdi::SetPlacementRect(const QRect &rect) {
    if (m_sub && (m_sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        m_normalRect = rect;
    else
        TfmAbs::SetPlacementRect(rect);
}

void TfmAbsMdi::KeepOnScreen() {
    if (!m_sub)
        return TfmAbs::KeepOnScreen();
    const QRect area = PlacementArea();
    QRect r = PlacementRect();
    r.moveTo(std::max(0, std::min(r.left(), area.width() - r.width() - 4)),
             std::max(0, std::min(r.top(), area.height() - r.height() - 4)));
    SetPlacementRect(r);
}

void TfmAbsMdi::RestoreDefaultSize() {
    m_firstBounds = PlacementRect();
    TfmAbs::RestoreDefaultSize();
}

void TfmAbsMdi::RestoreFirstSize() {
    QRect r = PlacementRect();
    r.setSize(m_firstBounds.size());
    SetPlacementRect(r);
}

void TfmAbsMdi::SetCaption(const QString &text) {
    SetBaseCaption(text);
    setWindowTitle(text);
}

bool TfmAbsMdi::IsPlacementValid(const TfmAbs &form) {
    if (!form.IsRestoreSize())
        return false;
    const QRect area = form.PlacementArea();
    const QRect r = form.PlacementRect();
    const int l = r.left() - area.left();
    const int t = r.top() - area.top();
    if (l == 0 && t == 0)
        return true;
    if (l == 0)
        return t + r.height() < area.height();
    if (t == 0)
        return l + r.width() < area.width();
    return l >= 0 && l + r.width() < area.width() && t >= 0 && t + r.height() < area.height();
}

void TfmAbsMdi::CloseForm() {
    if (m_sub)
        m_sub->close();
    else
        close();
}

void TfmAbsMdi::ShowExisting() {
    if (!m_sub)
        return TfmAbs::ShowExisting();
    if (m_sub->isMinimized())
        m_sub->showNormal();
    m_sub->show();
    if (QMdiArea *area = m_sub->mdiArea())
        area->setActiveSubWindow(m_sub);
    m_sub->raise();
}

void TfmAbsMdi::FormCreate() {
    m_designWidth = width();
    m_designHeight = height();
    if (QMdiArea *area = FormsHost().Workspace()) {
        const QSize client = size();
        m_sub = new QMdiSubWindow;
        m_sub->setAttribute(Qt::WA_DeleteOnClose);
        m_sub->setWidget(this);
        area->addSubWindow(m_sub);
        m_sub->ensurePolished();
        m_sub->resize(client + FrameExtra());
        m_normalRect = m_sub->geometry();
        m_sub->installEventFilter(this);
        if (QMenu *menu = m_sub->systemMenu(); menu && m_colorAction)
            menu->addAction(m_colorAction);
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
            if (w && w == m_sub && !IsCreatingOrDestroying())
                FormActivate();
        });
    }
    TfmAbs::FormCreate();
    m_firstBounds = PlacementRect();
    if (m_sub) {
        m_sub->show();
        if (m_pendingState == 1)
            m_sub->showMinimized();
        else if (m_pendingState == 2)
            m_sub->showMaximized();
    } else {
        show();
    }
}

void TfmAbsMdi::FormDestroy() {
    // Each step of the close runs, whichever failed before it.
    RunLogged([this] { TfmAbs::FormDestroy(); }, objectName() + QStringLiteral(": settings"));
    RunLogged(
        [] {
            if (!FormsHost().Destroying) {
                FormsHost().RefreshWindowMenu();
                FormsHost().RefreshMenus();
            }
        },
        objectName() + QStringLiteral(": menus"));
}

void TfmAbsMdi::LetGo() noexcept {
    if (m_sub && m_sub->mdiArea())
        QObject::disconnect(m_sub->mdiArea(), nullptr, this, nullptr);
    TfmAbs::LetGo();
}

void TfmAbsMdi::FormActivate() {
    FormsHost().RefreshMenus();
}

void TfmAbsMdi::LoadPlacement(TExIniFile &ini, const QString &section, int w, int h, int l, int t, int ws) {
    if (!m_sub)
        return TfmAbs::LoadPlacement(ini, section, w, h, l, t, ws);
    const char *keys[] = {"MinX", "MinY", "MaxX", "MaxY"};
    for (int i = 0; i < 4; ++i)
        m_minMax[i] = ini.ReadInteger(section, QLatin1String(keys[i]), -1);
    if (ws < 0 || ws > 2)
        return;
    SetPlacementRect(QRect(l, t, w, h));
    m_pendingState = ws;
}

void TfmAbsMdi::SavePlacementExtras(TExIniFile &ini, const QString &section) {
    const char *keys[] = {"MinX", "MinY", "MaxX", "MaxY"};
    for (int i = 0; i < 4; ++i)
        ini.WriteInteger(section, QLatin1String(keys[i]), m_minMax[i]);
}

bool TfmAbsMdi::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_sub && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (!(m_sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
            m_normalRect = m_sub->geometry();
        if (!IsCreatingOrDestroying())
            FormsHost().RefreshWindowMenu();
    }
    return TfmAbs::eventFilter(watched, event);
}

// ---- TfmAbsMdiData -----------------------------------------------------------------------------

TfmAbsMdiData::TfmAbsMdiData(QWidget *parent) : TfmAbsMdi(parent) {}

TfmAbsMdiData::~TfmAbsMdiData() = default;

void TfmAbsMdiData::AddDataSource(TDataSource *source) {
    if (source)
        m_dataSources.emplace_back(source);
}

void TfmAbsMdiData::RemoveDataSource(TDataSource *source) {
    std::erase_if(m_dataSources, [source](const QPointer<TDataSource> &s) { return !s || s == source; });
}

TDataSource *TfmAbsMdiData::MainDataSource() const {
    return m_dataSources.empty() ? nullptr : m_dataSources.front().data();
}

TDataSet *TfmAbsMdiData::MainDataSet() const {
    TDataSource *source = MainDataSource();
    return source ? source->DataSet() : nullptr;
}

void TfmAbsMdiData::FormCreate() {
    TfmAbsMdi::FormCreate();
    LoadTemplateList();
}

void TfmAbsMdiData::AfterConstruction() {
    TfmAbsMdi::AfterConstruction();
    SetInterfaceMode(FormsHost().Settings().InterfaceMode());
    WireLookups();
}

void TfmAbsMdiData::FormDestroy() {
    if (m_lookup.source && m_lookup.source->m_lookupTarget == this) {
        m_lookup.source->m_lookupTarget = nullptr;
        RunLogged([] { FormsHost().SetLookupMode(false); }, objectName() + QStringLiteral(": lookup"));
    }
    RunLogged([this] { SaveTemplateList(); }, objectName() + QStringLiteral(": templates"));
    TfmAbsMdi::FormDestroy();
}

void TfmAbsMdiData::LetGo() noexcept {
    TfmAbsMdi::LetGo();
    // Its data controls follow no data source, its own data sources let their datasets go (a
    // detail elsewhere drops their range now, not from a destructor) and its own datasets are
    // closed.
    const QString name = objectName();
    RunLogged([this] { UnbindDataControls(this); }, name + QStringLiteral(": data controls"));
    for (const QPointer<TDataSource> source : findChildren<TDataSource *>())
        RunLogged(
            [&source] {
                if (source)
                    source->SetDataSet(nullptr);
            },
            name + QStringLiteral(": data source"));
    for (const QPointer<TDataSet> dataSet : findChildren<TDataSet *>())
        RunLogged(
            [&dataSet] {
                if (dataSet)
                    dataSet->Close();
            },
            name + QStringLiteral(": closing ") + (dataSet ? dataSet->objectName() : QString()));
}

void TfmAbsMdiData::SetHighlightCurrent(bool on) {
    if (on == m_highlightCurrent)
        return;
    TfmAbsMdi::SetHighlightCurrent(on);
    for (auto *grid : findChildren<TCustomDBGrid *>())
        grid->viewport()->update();
}

void TfmAbsMdiData::SetMarkColor(const QColor &color) {
    ForEachPage([&color](TfmAbs *page) { page->SetMarkColor(color); });
    if (color == m_markColor)
        return;
    TfmAbsMdi::SetMarkColor(color);
    for (const auto &source : m_dataSources) {
        if (!source)
            continue;
        if (auto *table = qobject_cast<TFTable *>(source->DataSet())) {
            table->SetMarkColor(color);
            if (TFDBGrid *grid = FindGridOfSource(source))
                grid->viewport()->update();
        }
    }
}

// ---- embedded pages ------------------------------------------------------------------------------

template <class Setter> void TfmAbsMdiData::ForEachPage(Setter &&setter) {
    std::erase_if(m_pages, [](const QPointer<TfmAbs> &page) { return !page; });
    for (const QPointer<TfmAbs> &page : m_pages)
        setter(page.data());
}

void TfmAbsMdiData::EmbedPage(TfmAbs *page) {
    if (!page || std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
        return;
    m_pages.emplace_back(page);
    page->SetInterfaceMode(InterfaceMode());
    page->SetGridColor(GridColor());
    page->SetMarkColor(MarkColor());
    page->SetSelColor(SelColor());
    page->SetCalcColor(CalcColor());
    page->SetLookupColor(LookupColor());
    page->SetReadOnlyFontColor(ReadOnlyFontColor());
    page->SetSelFontColor(SelFontColor());
    page->ApplyThousandSeparator();
}

void TfmAbsMdiData::ReleasePage(TfmAbs *page) {
    std::erase_if(m_pages, [page](const QPointer<TfmAbs> &p) { return !p || p == page; });
}

void TfmAbsMdiData::SetGridColor(const QColor &color) {
    TfmAbsMdi::SetGridColor(color);
    ForEachPage([&color](TfmAbs *page) { page->SetGridColor(color); });
}
void TfmAbsMdiData::SetCalcColor(const QColor &color) {
    TfmAbsMdi::SetCalcColor(color);
    ForEachPage([&color](TfmAbs *page) { page->SetCalcColor(color); });
}
void TfmAbsMdiData::SetLookupColor(const QColor &color) {
    TfmAbsMdi::SetLookupColor(color);
    ForEachPage([&color](TfmAbs *page) { page->SetLookupColor(color); });
}
void TfmAbsMdiData::SetReadOnlyFontColor(const QColor &color) {
    TfmAbsMdi::SetReadOnlyFontColor(color);
    ForEachPage([&color](TfmAbs *page) { page->SetReadOnlyFontColor(color); });
}
void TfmAbsMdiData::SetSelFontColor(const QColor &color) {
    TfmAbsMdi::SetSelFontColor(color);
    ForEachPage([&color](TfmAbs *page) { page->SetSelFontColor(color); });
}
void TfmAbsMdiData::SetSelColor(const QColor &color) {
    TfmAbsMdi::SetSelColor(color);
    ForEachPage([&color](TfmAbs *page) { page->SetSelColor(color); });
}
void TfmAbsMdiData::SetInterfaceMode(int mode) {
    TfmAbsMdi::SetInterfaceMode(mode);
    ForEachPage([mode](TfmAbs *page) { page->SetInterfaceMode(mode); });
}
void TfmAbsMdiData::ApplyThousandSeparator() {
    TfmAbsMdi::ApplyThousandSeparator();
    ForEachPage([](TfmAbs *page) { page->ApplyThousandSeparator(); });
}

void TfmAbsMdiData::LoadFromIni(TExIniFile &ini) {
    TfmAbsMdi::LoadFromIni(ini);
    if (m_rootColors) {
        const TUserSettings &settings = FormsHost().Settings();
        SetCalcColor(settings.clRCalc());
        SetGridColor(settings.clRGrid());
        SetLookupColor(settings.clRLkp());
        SetMarkColor(settings.clRSel());
        return;
    }
    const QString section = GetIniSection();
    SetGridColor(
        ColorFromInt(ini.ReadInteger(section, QStringLiteral("clGrid"), ColorToInt(DesignGridColor()))));
    SetCalcColor(
        ColorFromInt(ini.ReadInteger(section, QStringLiteral("clCalc"), ColorToInt(QColor(0, 0, 0x80)))));
    SetLookupColor(
        ColorFromInt(ini.ReadInteger(section, QStringLiteral("clLkp"), ColorToInt(QColor(Qt::blue)))));
    SetMarkColor(
        ColorFromInt(ini.ReadInteger(section, QStringLiteral("clSel"), ColorToInt(QColor(Qt::yellow)))));
}

void TfmAbsMdiData::ActiveControlChanged() {
    TfmAbsMdi::ActiveControlChanged();
    FormsHost().SetActiveDataSource(ActiveDataSource());
}

void TfmAbsMdiData::RefreshData() {
    for (const auto &source : m_dataSources)
        if (source && source->DataSet() && source->DataSet()->State() == dsBrowse)
            RunGuarded([&] { source->DataSet()->Refresh(); });
}

bool TfmAbsMdiData::IsEditing() const {
    for (const auto &source : m_dataSources)
        if (source && IsInEditState(source->DataSet()))
            return true;
    return false;
}

// ---- the active control --------------------------------------------------------------------------

QWidget *TfmAbsMdiData::GetActiveControl() const {
    QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        return focus;
    return m_activeControl ? m_activeControl.data() : focusWidget();
}

TField *TfmAbsMdiData::ActiveField() const {
    QWidget *control = GetActiveControl();
    if (TCustomDBGrid *grid = GridOf(control))
        return grid->SelectedField();
    return GetControlField(control);
}

TDataSource *TfmAbsMdiData::ActiveDataSource() const {
    QWidget *control = GetActiveControl();
    if (TCustomDBGrid *grid = GridOf(control))
        return grid->DataSource();
    TFDataControl *data = DataControlOf(control);
    return data ? data->DataSource() : nullptr;
}

TDataSet *TfmAbsMdiData::ActiveDataSet() const {
    TDataSource *source = ActiveDataSource();
    return source ? source->DataSet() : nullptr;
}

QWidget *TfmAbsMdiData::FindControlOfField(TField *field) const {
    if (!field)
        return nullptr;
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *data = dynamic_cast<TFDataControl *>(w);
        if (data && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus &&
            data->DataLink().Field() == field)
            return w;
    }
    return nullptr;
}

std::pair<TCustomDBGrid *, int> TfmAbsMdiData::FindGridColumnOfField(TField *field) const {
    if (field)
        for (auto *grid : findChildren<TCustomDBGrid *>())
            for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c)
                if (grid->GridModel()->ColumnField(c) == field)
                    return {grid, c};
    return {nullptr, -1};
}

bool TfmAbsMdiData::FocusField(TField *field) {
    if (QWidget *control = FindControlOfField(field)) {
        control->setFocus();
        return true;
    }
    auto [grid, column] = FindGridColumnOfField(field);
    if (grid && grid->isVisible() && grid->isEnabled()) {
        grid->setFocus();
        grid->SetSelectedIndex(column);
        return true;
    }
    return false;
}

std::pair<QWidget *, TField *> TfmAbsMdiData::GetActiveCell() const {
    QWidget *control = GetActiveControl();
    if (TCustomDBGrid *grid = GridOf(control)) {
        int column = grid->SelectedIndex();
        if (auto *fgrid = qobject_cast<TFDBGrid *>(grid))
            column = fgrid->NextTabStopColumn(column);
        return {grid, grid->GridModel()->ColumnField(column)};
    }
    QWidget *next = control ? FindNextControl(control, 2) : nullptr;
    return {next, GetControlField(next)};
}

void TfmAbsMdiData::FocusCell(QWidget *control, TField *field) {
    if (!control)
        return;
    if (auto *grid = qobject_cast<TCustomDBGrid *>(control)) {
        grid->setFocus();
        for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c)
            if (grid->GridModel()->ColumnField(c) == field)
                grid->SetSelectedIndex(c);
        return;
    }
    control->setFocus();
}

void TfmAbsMdiData::SelectReportGroup() {
    FormsProviders().Reports().SelectReportGroup(GetReportGroup());
}

// ---- locking -------------------------------------------------------------------------------------

void TfmAbsMdiData::LockControls(QWidget *container) {
    if (!container)
        return;
    if (!m_locked)
        m_locked.emplace();
    for (QWidget *w : container->findChildren<QWidget *>()) {
        if (auto *edit = qobject_cast<TFDBEdit *>(w)) {
            if (edit->IsReadOnly() || !(edit->focusPolicy() & Qt::TabFocus))
                continue;
            edit->SetReadOnly(true);
            edit->setFocusPolicy(Qt::ClickFocus);
            edit->SetBaseColor(palette().color(QPalette::Button));
        } else if (auto *box = qobject_cast<TFDBCheckBox *>(w)) {
            if (box->IsReadOnly() || !(box->focusPolicy() & Qt::TabFocus))
                continue;
            box->SetReadOnly(true);
            box->setFocusPolicy(Qt::ClickFocus);
        } else if ((qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) &&
                   !qobject_cast<QCheckBox *>(w) && w->isEnabled()) {
            w->setEnabled(false);
        } else {
            continue;
        }
        m_locked->emplace_back(w);
    }
}

void TfmAbsMdiData::UnlockControls() {
    if (!m_locked)
        return;
    for (const auto &w : *m_locked) {
        if (!w)
            continue;
        if (auto *edit = qobject_cast<TFDBEdit *>(w)) {
            edit->SetReadOnly(false);
            edit->setFocusPolicy(Qt::StrongFocus);
            edit->SetBaseColor(palette().color(QPalette::Base));
        } else if (auto *box = qobject_cast<TFDBCheckBox *>(w)) {
            box->SetReadOnly(false);
            box->setFocusPolicy(Qt::StrongFocus);
        } else {
            w->setEnabled(true);
        }
    }
    m_locked.reset();
}

// ---- lookup ----------------------------------------------------------------------------------------

void TfmAbsMdiData::WireLookups() {
    TFormsHost &host = FormsHost();
    for (const auto &source : m_dataSources) {
        TDataSet *ds = source ? source->DataSet() : nullptr;
        if (!ds)
            continue;
        for (TField *field : ds->Fields()) {
            if (field->Tag() == 0)
                continue;
            QString formClass, keyFields;
            bool known = false;
            if (host.LookupPole(field, formClass, keyFields))
                host.FindAgendaForm(formClass, false, nullptr, &known);
            if (!known) {
                QStringList list;
                int index = -1;
                known = host.FillLookupList(field, list, index);
            }
            field->SetTag(known ? 1 : 0);
        }
    }
    auto hintOf = [&host](TField *field) { return host.NapovedaPole(field); };
    auto readOnlyOf = [&host](TField *field) { return host.PoleJenProCteni(field); };
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<TFLabel *>(w)) {
            auto *edit = qobject_cast<TFDBEdit *>(label->FocusControl());
            if (!edit)
                continue;
            if (!label->LkpMode()) {
                TField *field = edit->DataLink().Field();
                label->SetLkpMode(field && field->Tag() != 0);
            }
            if (label->LkpMode()) {
                label->setToolTip(QStringLiteral("Klepnutí otevře seznam"));
                label->setCursor(Qt::PointingHandCursor);
                label->installEventFilter(this);
            }
        } else if (auto *edit = qobject_cast<TFDBEdit *>(w)) {
            TField *field = edit->DataLink().Field();
            if (!field)
                continue;
            QString hint = hintOf(field);
            if (field->Tag() != 0)
                hint += QStringLiteral("\n\r") + QStringLiteral("F12 - otevře seznam");
            edit->setToolTip(hint);
            edit->SetReadOnly(readOnlyOf(field));
        } else if (auto *data = dynamic_cast<TFDataControl *>(w)) {
            TField *field = data->DataLink().Field();
            if (!field)
                continue;
            w->setToolTip(hintOf(field));
            const bool readOnly = readOnlyOf(field);
            if (auto *box = qobject_cast<TFDBCheckBox *>(w))
                box->SetReadOnly(readOnly);
            else if (auto *group = qobject_cast<TFDBRadioGroup *>(w))
                group->SetReadOnly(readOnly);
            if (readOnly) {
                QPalette p = w->palette();
                p.setColor(QPalette::WindowText, m_readOnlyCtrlFontColor);
                w->setPalette(p);
            }
        }
    }
}

bool TfmAbsMdiData::GetLookupDef(TField *field, QString &formClass, QString &keyFields) const {
    return field && FormsHost().LookupPole(field, formClass, keyFields);
}

TfmAbs *TfmAbsMdiData::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                      bool *known) const {
    return FormsHost().FindAgendaForm(className, open, alreadyOpen, known);
}

TfmAbsMdiData *TfmAbsMdiData::LookupOpen() {
    TField *field = ActiveField();
    if (!field)
        return nullptr;
    QString formClass, keyFields;
    if (!GetLookupDef(field, formClass, keyFields))
        return nullptr;
    bool alreadyOpen = false;
    bool known = false;
    auto *source = qobject_cast<TfmAbsMdiData *>(FindAgendaForm(formClass, true, &alreadyOpen, &known));
    if (!source)
        return nullptr;
    m_lookup.closeSourceAfter = !alreadyOpen;
    m_lookup.targetFieldName = field->FieldName();
    m_lookup.keyValue = field->Value();
    m_lookup.keyFields = keyFields;
    m_lookup.targetDataSet = field->DataSet();
    m_lookup.sourceFields = keyFields;
    m_lookup.targetFields = field->FieldName();
    // A document number is filled from the series the series window stands on: DokladXY takes
    // the designation of the series named by its companion DoklXYRada.
    const QString &name = m_lookup.targetFieldName;
    if (source->objectName() == QLatin1String("fmLDoklRady") && name.startsWith(QLatin1String("Doklad"))) {
        const QString companion = QStringLiteral("Dokl") + name.mid(6) + QStringLiteral("Rada");
        if (TField *series = field->DataSet()->FindField(companion)) {
            m_lookup.keyValue = series->Value();
            m_lookup.keyFields = QStringLiteral("Rada");
            m_lookup.sourceFields = QStringLiteral("CaDoklad");
            m_lookup.targetFields = name;
        }
    }
    return source;
}

bool TfmAbsMdiData::LookupOpenByKey() {
    FlagGuard opening(FormsHost().Opening);
    TfmAbsMdiData *source = LookupOpen();
    if (!source)
        return false;
    m_lookup.source = source;
    if (!source->m_lookupTarget) {
        source->BecomeLookupSource(this);
        source->LocateMain(m_lookup.keyFields, m_lookup.keyValue);
    }
    return true;
}

void TfmAbsMdiData::BecomeLookupSource(TfmAbsMdiData *target) {
    m_lookupTarget = target;
    ShowExisting();
    FormsHost().SetLookupMode(true);
}

void TfmAbsMdiData::LocateMain(const QString &keyFields, const QVariant &keyValue) {
    TDataSet *ds = MainDataSet();
    if (!ds || keyFields.isEmpty())
        return;
    RunGuarded([&] { ds->Locate(keyFields, keyValue, TLocateOptions(loCaseInsensitive | loPartialKey)); });
}

void TfmAbsMdiData::LookupReturn(bool chosen) {
    TfmAbsMdiData *target = m_lookupTarget;
    if (!target) {
        // The window that asked is gone: nothing waits for the value any more.
        FormsHost().SetLookupMode(false);
        return;
    }
    target->m_lookup.recordChosen = chosen;
    {
        FlagGuard returning(FormsHost().Returning);
        const int before = target->m_activations;
        target->ShowExisting();
        // Without a window system the workspace may not activate the window; its activation
        // step runs all the same.
        if (target->m_activations == before)
            target->FormActivate();
    }
    // Bringing the window forward gives the focus back to where it was; the lookup moves on.
    if (chosen && target->m_pendingCell.first)
        target->FocusCell(target->m_pendingCell.first, target->m_pendingCell.second);
    target->m_pendingCell = {};
    if (!target->m_lookupTarget)
        FormsHost().SetLookupMode(false);
    AfterLookupChosen(chosen);
}

void TfmAbsMdiData::FormActivate() {
    ++m_activations;
    TfmAbsMdi::FormActivate();
    TFormsHost &host = FormsHost();
    if (host.Opening)
        return;
    if (host.Returning) {
        if (m_lookup.recordChosen) {
            auto [control, field] = GetActiveCell();
            RunGuarded([this] { LookupAccept(); });
            FocusCell(control, field);
            m_pendingCell = {control, field};
            m_lookup.recordChosen = false; // accepted once
        }
        if (m_lookup.closeSourceAfter && m_lookup.source)
            m_lookup.source->CloseForm();
        m_lookup.source = nullptr;
        return;
    }
    if (host.LookupMode())
        host.SetLookupMode(false);
}

void TfmAbsMdiData::LookupAccept() {
    TfmAbsMdiData *source = m_lookup.source;
    TDataSet *target = m_lookup.targetDataSet;
    TDataSet *from = source ? source->MainDataSet() : nullptr;
    if (!target || !from)
        return;
    if (!IsEditable() && target == MainDataSet()) {
        MsgInfo(QString(), QStringLiteral("Tabulku %1 nelze změnit").arg(GetDataSetCaption(target)));
        return;
    }
    if (target->State() != dsInsert && target->State() != dsEdit)
        target->Edit();
    const QStringList sources = m_lookup.sourceFields.split(u';');
    const QStringList targets = m_lookup.targetFields.split(u';');
    for (int i = 0; i < sources.size() && i < targets.size(); ++i)
        target->FieldByName(targets[i])->SetValue(from->FieldByName(sources[i])->Value());
}

void TfmAbsMdiData::GridDblClick() {
    if (m_lookupTarget && FormsHost().LookupMode())
        LookupReturn(true);
}

bool TfmAbsMdiData::OpenListForActiveControl() {
    if (LookupOpenByKey())
        return true;
    if (TextHelperForActiveField())
        return true;
    TField *field = ActiveField();
    if (field &&
        (field->DataType() == ftInteger || field->DataType() == ftSmallint || field->DataType() == ftFloat ||
         field->DataType() == ftCurrency || field->DataType() == ftBCD || field->DataType() == ftAutoInc)) {
        CalcForActiveField();
        return true;
    }
    return false;
}

bool TfmAbsMdiData::CalcToField(TField *field) {
    if (!field)
        return false;
    double value = field->IsNull() ? 0.0 : field->AsFloat();
    if (!FormsProviders().Dialogs().Calculator(value))
        return false;
    TDataSet *ds = field->DataSet();
    if (!FieldCanChange(field)) {
        MsgInfo(QString(), QStringLiteral("Údaj %1 nelze změnit").arg(field->DisplayLabel()));
        return false;
    }
    if (ds->State() != dsEdit && ds->State() != dsInsert)
        ds->Edit();
    if (IsFloatField(field)) {
        auto *numeric = qobject_cast<TNumericField *>(field);
        if (numeric && numeric->DisplayFormat().endsWith(QLatin1String(".00")))
            value = double(RoundEx(-2, value));
    }
    field->SetAsFloat(value);
    return true;
}

bool TfmAbsMdiData::FieldCanChange(TField *field) const {
    TDataSet *ds = field->DataSet();
    return !field->ReadOnly() && !FormsHost().PoleJenProCteni(field) && ds && ds->CanModify() &&
           (IsEditable() || ds != MainDataSet());
}

bool TfmAbsMdiData::ChooseFromPickList(TField *field) {
    QStringList list;
    int index = -1;
    if (!field || !FormsHost().FillLookupList(field, list, index))
        return false;
    const int chosen = FormsProviders().Dialogs().ShowMsgListChoice(field->DisplayName(), list, index);
    if (chosen >= 0 && chosen < list.size()) {
        auto [control, next] = GetActiveCell();
        TDataSet *ds = field->DataSet();
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        field->SetAsString(list[chosen].left(field->Size()));
        FocusCell(control, next);
    }
    return true;
}

void TfmAbsMdiData::ResetLookup() {
    m_lookup.recordChosen = false;
    m_lookupTarget = nullptr;
    m_lookup.source = nullptr;
    m_lookup.closeSourceAfter = false;
    m_lookup.keyFields.clear();
}

void TfmAbsMdiData::LkpLabelClick(TFLabel *label) {
    if (QWidget *control = label ? label->FocusControl() : nullptr)
        control->setFocus();
    RunGuarded([this] { OpenListForActiveControl(); });
}

bool TfmAbsMdiData::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto *label = qobject_cast<TFLabel *>(watched); label && label->LkpMode()) {
            LkpLabelClick(label);
            return true;
        }
    return TfmAbsMdi::eventFilter(watched, event);
}

bool TfmAbsMdiData::event(QEvent *event) {
    if (event->type() == TEnterNotifyEvent::EventType) {
        RunGuarded([this] { GridDblClick(); });
        return true;
    }
    return TfmAbsMdi::event(event);
}

void TfmAbsMdiData::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_lookupTarget &&
        FormsHost().LookupMode() && CanCloseByEsc()) {
        event->accept();
        RunGuarded([this] { LookupReturn(false); });
        return;
    }
    if (event->key() == Qt::Key_F12 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        RunGuarded([this] { OpenListForActiveControl(); });
        return;
    }
    TfmAbsMdi::keyPressEvent(event);
}
