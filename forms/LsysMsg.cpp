/*
 * Shows the system messages in a grid that follows the user's work. A filter on the message table
 * lets through the chosen kinds and, depending on the view mode, the messages of all windows, of
 * the active data window or of its current record. Creation needs the system data module; it hooks
 * the window to the message events, registers it with the forms host and installs the filter, and
 * destruction undoes this. The filter reads the active window and table from the host at each
 * test, so a change of either runs it again when the mode depends on it. Going to a message works
 * the other way, from its row to the window and record it names.
 */
#include "forms/LsysMsg.h"

#include "forms/FormColors.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/Logging.h"
#include "forms/StartUpForms.h"
#include "forms/StatusPanels.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/NotifyEvents.h"
#include "system/SystemApp.h"
#include "system/WindowNames.h"

#include "ui_LsysMsg.h"

#include <QtGui/QActionGroup>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyledItemDelegate>

namespace {

// The column of the message kind: the background and, for a kind, its picture one pixel inside
// the cell's top left corner.
class TMsgKindDelegate : public QStyledItemDelegate {
public:
    explicit TMsgKindDelegate(TFDBGrid *grid) : QStyledItemDelegate(grid) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        // The base class does not paint here, so the background has to be filled and the kind's
        // number never shows as text.
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        bool isKind = false;
        const int kind = index.data(Qt::DisplayRole).toString().trimmed().toInt(&isKind);
        if (isKind)
            painter->drawPixmap(option.rect.topLeft() + QPoint(1, 1), MessageKindImage(kind));
    }
    // Returning no editor keeps the kind from being edited in place.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override {
        return nullptr;
    }
};

// The order matters: CalcCellColor takes a name's position here as its model column, and column 0,
// "Typ", gets the picture delegate and a fixed width.
const QStringList &MsgColumns() {
    static const QStringList columns{"Typ", "FormClass", "TableName",   "FieldName", "Bookmark",
                                     "Kod", "Text",      "FormCaption", "Zmeneno",   "Valid"};
    return columns;
}

QString ClassOf(const QObject *form) {
    return form ? QString::fromLatin1(form->metaObject()->className()) : QString();
}

bool InEditState(const TDataSet *ds) {
    return ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey;
}

} // namespace

TfmLsysMsg::TfmLsysMsg(QWidget *parent) : TfmAbsDb(parent), m_design(std::make_unique<Ui::fmLsysMsg>()) {
    setObjectName(QStringLiteral("fmLsysMsg"));
}

// Defined here, where ui_LsysMsg.h makes the design type complete, as the unique_ptr needs to
// delete it.
TfmLsysMsg::~TfmLsysMsg() = default;

void TfmLsysMsg::SetupDesign() {
    TfmAbsDb::SetupDesign();
    // The window's own design: its size, caption and the items of its pop-up menu.
    m_design->setupUi(this);
    m_pmAkce = new QMenu(this);
    m_pmAkce->setObjectName(QStringLiteral("pmAkce"));
    m_pmAkce->addActions({m_design->miErrs, m_design->miWarns, m_design->miTips});
    m_pmAkce->addSeparator();
    // An action group is exclusive by default, so choosing one mode unchecks the other two. The
    // three kinds stay outside it and combine freely.
    auto *modes = new QActionGroup(this);
    for (QAction *a : {m_design->miVse, m_design->miForm, m_design->miRecord})
        modes->addAction(a);
    m_pmAkce->addActions({m_design->miVse, m_design->miForm, m_design->miRecord});
    m_pmAkce->addSeparator();
    m_pmAkce->addAction(m_design->miGoto);
    connect(m_pmAkce, &QMenu::aboutToShow, this, &TfmLsysMsg::pmAkcePopup);
    auto toggle = [this](TMsgKind kind, QAction *item) {
        connect(item, &QAction::triggered, this, [this, kind](bool checked) {
            // Checking adds the bit of this kind and unchecking clears it; the bits of the other
            // kinds stay as they are.
            RunGuarded([&] { SetKinds(checked ? m_kinds | kind : m_kinds & ~TMsgKinds(kind)); });
        });
    };
    toggle(mkError, m_design->miErrs);
    toggle(mkWarning, m_design->miWarns);
    toggle(mkTip, m_design->miTips);
    const std::pair<QAction *, int> modeItems[] = {
        {m_design->miVse, 0}, {m_design->miForm, 1}, {m_design->miRecord, 2}};
    for (const auto &[item, mode] : modeItems)
        connect(item, &QAction::triggered, this,
                [this, mode = mode] { RunGuarded([&] { SetMsgViewMode(mode); }); });
    connect(m_design->miGoto, &QAction::triggered, this,
            [this] { RunGuarded([this] { miGotoHlaseniClick(); }); });

    TFDBGrid *grid = FDBGrid1();
    grid->SetColumns(MsgColumns());
    grid->setItemDelegateForColumn(0, new TMsgKindDelegate(grid));
}

void TfmLsysMsg::FormCreate() {
    // A missing or different data module stops the creation before any hook or registration is
    // made.
    m_lsys = HasSystemApp() ? qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys()) : nullptr;
    if (!m_lsys)
        throw EAssertionFailed(QStringLiteral("TfmLsysMsg: chybi systemovy datovy modul"));
    AddDataSource(m_lsys->dsMsg);
    TfmAbsDb::FormCreate();
    TFDBGrid *grid = FDBGrid1();
    grid->setColumnWidth(0, 24);
    // The window's own pop-up instead of the record menu of the data windows.
    disconnect(grid, &QWidget::customContextMenuRequested, nullptr, nullptr);
    // This has to follow the disconnect, which drops every receiver of the signal.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint &p) { m_pmAkce->popup(grid->viewport()->mapToGlobal(p)); });
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { RunGuarded([this] { miGotoHlaseniClick(); }); });
    // Lets eventFilter see Tab before the grid uses it to move.
    grid->installEventFilter(this);
    m_lsys->MsgEvents()->AddHooks(this, nh::FirstThree);
    FormsHost().LsysMsgForm = this;
    InstallFilter();
    UpdateCaption();
}

void TfmLsysMsg::FormDestroy() {
    // The module is null when FormCreate failed to find it; then there are no hooks to remove.
    if (m_lsys) {
        m_lsys->MsgEvents()->RemoveHooks(this, nh::FirstThree);
        // The filter handler refers to this window: every message passes again.
        m_lsys->taMsg->SetOnFilterRecord(nullptr);
    }
    TfmAbsDb::FormDestroy();
    // The host's pointer is cleared only while it still names this window, so the registration of
    // another one survives.
    if (FormsHost().LsysMsgForm == this)
        FormsHost().LsysMsgForm = nullptr;
}

// ---- filter -----------------------------------------------------------------------------

bool TfmLsysMsg::Accepts(TDataSet *ds) const {
    // Typ 0, 1 or 2 is turned into a bit by the shift: Typ 2 tests 1 << 2 = 4 in the chosen kinds.
    // A null or other value is rejected in every view mode.
    const TField *typ = ds->FieldByName(QStringLiteral("Typ"));
    if (typ->IsNull() || typ->AsInteger() < 0 || typ->AsInteger() > 2 ||
        !(m_kinds & TMsgKind(1 << typ->AsInteger())))
        return false;
    if (m_filterMode == 0)
        return true;
    const TFormsHost &host = FormsHost();
    const QString formClass = ds->FieldByName(QStringLiteral("FormClass"))->AsString();
    const QString activeClass = ClassOf(host.ActiveDataForm.data());
    // A message without a window class belongs to all windows; with no active data window only
    // such messages pass.
    if (m_filterMode == 1)
        return formClass.isEmpty() || (!activeClass.isEmpty() && formClass == activeClass);
    // In record mode a message without a class is not accepted outright but goes on to the record
    // test.
    if (!formClass.isEmpty() && formClass != activeClass)
        return false;
    TDataSet *main = host.ActiveMainTable;
    if (!main || !main->Active() || main->IsEmpty())
        return false;
    // A bookmark is the record's key: the same key of another table is another record.
    const QString tableName = ds->FieldByName(QStringLiteral("TableName"))->AsString();
    // The table names are compared only when the main dataset is a TTable and the message names a
    // table; otherwise the bookmark decides alone.
    if (auto *table = qobject_cast<TTable *>(main);
        table && !tableName.isEmpty() && tableName.compare(table->TableName(), Qt::CaseInsensitive) != 0)
        return false;
    const TBookmark bookmark = TextToBookmark(ds->FieldByName(QStringLiteral("Bookmark"))->AsString());
    // A message without a bookmark names no record, so it cannot belong to the current one.
    if (bookmark.isEmpty())
        return false;
    try {
        return bookmark == main->GetBookmark();
    } catch (const std::exception &e) {
        qCDebug(lcForms) << "no current record to compare a message with:" << MessageOf(e);
        return false;
    }
}

void TfmLsysMsg::InstallFilter() {
    // The mode may come from the settings file with any number in it; one outside 0 to 2 leaves
    // the previous filter mode in force.
    if (m_msgViewMode >= 0 && m_msgViewMode <= 2)
        m_filterMode = m_msgViewMode;
    m_lsys->taMsg->SetOnFilterRecord([this](TDataSet *ds, bool &accept) { accept = Accepts(ds); });
}

void TfmLsysMsg::Refilter() {
    TFTable *table = m_lsys->taMsg;
    if (!table->Active())
        return;
    // The grid is held still while the filter goes off and on, so the user does not see all
    // messages flash by.
    table->DisableControls();
    try {
        // Switching off and on makes the table test every row anew with the current kinds, mode
        // and active record.
        table->SetFiltered(false);
        table->SetFiltered(true);
    } catch (...) {
        // The controls have to be enabled on the error path too, or the grid would stop following
        // the table.
        table->EnableControls();
        throw;
    }
    table->EnableControls();
}

void TfmLsysMsg::SetKinds(TMsgKinds kinds) {
    if (kinds == m_kinds)
        return;
    m_kinds = kinds;
    InstallFilter();
    Refilter();
}

void TfmLsysMsg::SetMsgViewMode(int mode) {
    if (mode == m_msgViewMode)
        return;
    m_msgViewMode = mode;
    UpdateCaption();
    InstallFilter();
}

void TfmLsysMsg::ActiveFormChanged() {
    // When this window itself becomes active the rows stay. Testing them now would compare them
    // with this window's own class, and the messages of the window just left would vanish. Mode 0
    // does not depend on the active window at all.
    if (FormsHost().ActiveDataForm.data() == this || m_msgViewMode == 0)
        return;
    UpdateCaption();
    Refilter();
}

void TfmLsysMsg::ActiveRecordChanged() {
    // Only mode 2 depends on the current record, and moving through the messages themselves must
    // not filter them again.
    if (FormsHost().ActiveMainTable.data() == m_lsys->taMsg || m_msgViewMode != 2)
        return;
    UpdateCaption();
    Refilter();
}

void TfmLsysMsg::UpdateCaption() {
    const TfmAbsDb *active = FormsHost().ActiveDataForm;
    // This plain caption remains when mode 1 or 2 has no active data window to name.
    QString caption = QStringLiteral("Hlášení");
    if (m_msgViewMode == 0)
        caption = QStringLiteral("Hlášení - všechny tabulky");
    else if (active && m_msgViewMode == 1)
        caption = QStringLiteral("Hlášení - ") + active->windowTitle();
    else if (active && m_msgViewMode == 2)
        caption = QStringLiteral("Hlášení - ") + active->windowTitle() + QStringLiteral("/aktuální záznam");
    SetCaption(caption);
}

// ---- going to the record ----------------------------------------------------------------

void TfmLsysMsg::miGotoHlaseniClick() {
    TFTable *msg = m_lsys->taMsg;
    if (!msg->Active() || msg->IsEmpty())
        return;
    TfmAbs *form =
        FormsHost().FindAgendaForm(msg->FieldByName(QStringLiteral("FormClass"))->AsString(), true);
    if (!form)
        return;
    auto *data = qobject_cast<TfmAbsMdiData *>(form);
    TDataSet *ds = data ? data->MainDataSet() : nullptr;
    // The record is looked up only while the window is browsing, so unsaved input is not
    // disturbed. During an edit, insert or key entry a notice appears instead, and the window is
    // still brought up afterwards.
    if (ds && ds->State() == dsBrowse) {
        const QString fieldName = msg->FieldByName(QStringLiteral("FieldName"))->AsString();
        // A record that is gone leaves the message marked invalid; the user may drop it.
        if (!m_lsys->GotoSysMsgRecord(ds)) {
            if (!msg->IsEmpty() &&
                MsgQuestion(
                    windowTitle(),
                    QStringLiteral("Záznam odpovídající hlášení nenalezen.\nChcete zrušit neplatné hlášení?"),
                    mb::YESNO) == IDYES)
                m_lsys->DeleteSysMsg();
            // Whatever the answer, the window is not brought up when its record was not found.
            return;
        }
        // A field name the dataset does not know leaves the focus alone; the record has been found
        // all the same.
        if (TField *field = ds->FindField(fieldName))
            data->FocusField(field);
    } else if (ds && InEditState(ds)) {
        MsgInfo(windowTitle(),
                QStringLiteral("Formulář obsahuje neuložený záznam.\nUkončete nejprve editaci."));
    }
    form->ShowExisting();
}

// Sets the check marks from the window's state. setChecked does not emit triggered, so the
// handlers that change the kinds and the mode do not run from here.
void TfmLsysMsg::pmAkcePopup() {
    m_design->miErrs->setChecked(m_kinds & mkError);
    m_design->miWarns->setChecked(m_kinds & mkWarning);
    m_design->miTips->setChecked(m_kinds & mkTip);
    m_design->miVse->setChecked(m_msgViewMode == 0);
    m_design->miForm->setChecked(m_msgViewMode == 1);
    m_design->miRecord->setChecked(m_msgViewMode == 2);
}

bool TfmLsysMsg::eventFilter(QObject *watched, QEvent *event) {
    // Tab in the grid opens the message's window and goes no further.
    if (watched == FDBGrid1() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only the bare key counts; Tab with a modifier goes on to the base class.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            RunGuarded([this] { miGotoHlaseniClick(); });
            return true;
        }
    }
    return TfmAbsDb::eventFilter(watched, event);
}

// ---- placement, colours and settings ----------------------------------------------------

int TfmLsysMsg::GetDefaultTop() const {
    const QRect area = PlacementArea();
    // The default place is the bottom right corner, 4 pixels from the edges: an area from 0 with
    // height 1000 and a window 300 high give 0 + 1000 - 300 - 4 = 696.
    return area.top() + area.height() - PlacementRect().height() - 4;
}

int TfmLsysMsg::GetDefaultLeft() const {
    const QRect area = PlacementArea();
    // Likewise across: an area from 0 with width 1900 and a window 600 wide give 1296.
    return area.left() + area.width() - PlacementRect().width() - 4;
}

void TfmLsysMsg::ShowColorDialog() {
    FormsProviders().Dialogs().ShowMsgColorDialog(*this);
}

void TfmLsysMsg::SetMsgColor(TMsgColor which, const QColor &color) {
    if (m_colors[which] == color)
        return;
    m_colors[which] = color;
    // CalcCellColor reads the colours from m_colors, so a repaint is enough to show the new one;
    // it reaches the file only in SaveToIni.
    FDBGrid1()->viewport()->update();
}

void TfmLsysMsg::CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) {
    // The base class goes first and sets both colours; the code below replaces only the font
    // colour, so the background remains the base's.
    TfmAbsDb::CalcCellColor(grid, row, highlighted, color, fontColor);
    auto value = [grid, row](const QString &name) {
        const int column = int(MsgColumns().indexOf(name));
        return grid->GridModel()->index(row, column).data(TDBGridModel::FieldValueRole);
    };
    const QVariant valid = value(QStringLiteral("Valid"));
    // An invalid message takes its own colour whatever its kind. A null or missing value counts as
    // valid.
    if (valid.isValid() && !valid.isNull() && !valid.toBool()) {
        fontColor = m_colors[mcInvalid];
        return;
    }
    bool isKind = false;
    const int kind = grid->GridModel()
                         ->index(row, int(MsgColumns().indexOf(QStringLiteral("Typ"))))
                         .data(Qt::DisplayRole)
                         .toString()
                         .trimmed()
                         .toInt(&isKind);
    // The kind is used directly as an index, so the first three colours must stay in the order of
    // the Typ values 0, 1, 2. Any other kind keeps the base's font colour.
    if (isKind && kind >= 0 && kind <= 2)
        fontColor = m_colors[std::size_t(kind)];
}

void TfmLsysMsg::LoadFromIni(TExIniFile &ini) {
    TfmAbsDb::LoadFromIni(ini);
    const QString section = GetIniSection();
    TMsgKinds kinds;
    // With nothing stored, all three kinds are shown and the mode is 2, the current record.
    kinds.setFlag(mkError, ini.ReadBool(section, QStringLiteral("MsgSE"), true));
    kinds.setFlag(mkWarning, ini.ReadBool(section, QStringLiteral("MsgSW"), true));
    kinds.setFlag(mkTip, ini.ReadBool(section, QStringLiteral("MsgST"), true));
    m_kinds = kinds;
    m_msgViewMode = ini.ReadInteger(section, QStringLiteral("MsgVM"), 2);
    m_colors[mcError] = ColorFromInt(ini.ReadInteger(section, QStringLiteral("clE"), 255));
    m_colors[mcWarning] = ColorFromInt(ini.ReadInteger(section, QStringLiteral("clW"), 16711680));
    m_colors[mcTip] = ColorFromInt(ini.ReadInteger(section, QStringLiteral("clT"), 32768));
    m_colors[mcInvalid] = ColorFromInt(ini.ReadInteger(section, QStringLiteral("clI"), 0));
    // Brings the menu's check marks in line with the loaded values at once.
    pmAkcePopup();
}

void TfmLsysMsg::SaveToIni(TExIniFile &ini) {
    TfmAbsDb::SaveToIni(ini);
    // The section and keys must match those in LoadFromIni, or a setting would fall back to its
    // default on the next load.
    const QString section = GetIniSection();
    ini.WriteBool(section, QStringLiteral("MsgSE"), m_kinds.testFlag(mkError));
    ini.WriteBool(section, QStringLiteral("MsgSW"), m_kinds.testFlag(mkWarning));
    ini.WriteBool(section, QStringLiteral("MsgST"), m_kinds.testFlag(mkTip));
    ini.WriteInteger(section, QStringLiteral("MsgVM"), m_msgViewMode);
    ini.WriteInteger(section, QStringLiteral("clE"), ColorToInt(m_colors[mcError]));
    ini.WriteInteger(section, QStringLiteral("clW"), ColorToInt(m_colors[mcWarning]));
    ini.WriteInteger(section, QStringLiteral("clT"), ColorToInt(m_colors[mcTip]));
    ini.WriteInteger(section, QStringLiteral("clI"), ColorToInt(m_colors[mcInvalid]));
}

// ---- openers ----------------------------------------------------------------------------

bool ShowLsysMsgForm() {
    // The result tells whether the window was already open: true for one merely shown again, false
    // for one just created. FormCreate registers the window with the host, which is how a later
    // call finds it.
    if (TfmLsysMsg *form = FormsHost().LsysMsgForm) {
        form->ShowExisting();
        return true;
    }
    CreateForm<TfmLsysMsg>();
    return false;
}

void RestoreLsysMsgForm(TExIniFile &ini) {
    // The QPointer turns null by itself if the window is destroyed while it is held.
    QPointer<TfmAbs> open = FormsHost().LsysMsgForm.data();
    CreateStartUpForm(ini, QLatin1String(kOknoLsysMsg), open, true,
                      []() -> TfmAbs * { return CreateForm<TfmLsysMsg>(); });
}
