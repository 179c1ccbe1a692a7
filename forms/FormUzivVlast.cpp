/*
 * Edits one user's names, password and rights on m_work, a copy of the caller's user, and shows
 * the rights as a tree whose selected node fills a panel with generated buttons. FormCreate makes
 * the copy and the list of units; Prepare must follow, as it sets m_user, the fields and the tree,
 * and then the dialog can be shown. A click in the panel runs through RightClicked to ClickRight,
 * which changes m_work, and the icons and button states are read back from there. m_updating mutes
 * the handlers while code changes the tree or the buttons. CloseQuery saves the result and hands
 * it to the caller's user when the dialog closes with mrOk.
 */
#include "forms/FormUzivVlast.h"

#include "forms/FormHesloZmena.h"
#include "forms/FormKopieOpravneni.h"
#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "forms/RightsPropagation.h"
#include "forms/StatusPanels.h"
#include "lib/AskValue.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "system/AccessRights.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "ui_FormUzivVlast.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

namespace {

// Each tree node stores these three values in column 0. Together with m_work they are enough to
// compute the node's level again, so a node holds no pointer to its entity.
constexpr int kRoleEntity = Qt::UserRole;
constexpr int kRoleFirma = Qt::UserRole + 1;
constexpr int kRoleDruh = Qt::UserRole + 2;

// The property that carries a control's right code.
const char *const kTag = "tag";

// A function right's check box: a partly granted right shows grayed; a click grants it (from
// grayed or unchecked) or removes it, never back to grayed.
class TRightCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {
        const bool grant = checkState() != Qt::Checked;
        // Tristate goes off first, so the box has two states from here until RefreshControlStates
        // sets it again from the stored right.
        setTristate(false);
        setCheckState(grant ? Qt::Checked : Qt::Unchecked);
    }
};

// Looks the entity up by the stored id. A null item gives null, so currentItem() can be passed
// directly when nothing is selected.
const TAccessEntity *entityOf(const QTreeWidgetItem *item) {
    return item ? EntityTree().FindById(item->data(0, kRoleEntity).toInt()) : nullptr;
}

// Needs a real item: unlike entityOf it does not test for null, so callers check the selection
// first.
qint32 firmaOf(const QTreeWidgetItem *item) {
    return item->data(0, kRoleFirma).toInt();
}

// Climbs to the branch node, which stands for the common settings or for one unit. A top-level
// node gives itself, null gives null.
QTreeWidgetItem *rootOf(QTreeWidgetItem *item) {
    while (item && item->parent())
        item = item->parent();
    return item;
}

// The node's key in the settings: entity 40 in unit 3 gives 3.40. The unit is part of it because
// the same entity can stand in several branches.
QString keyText(const QTreeWidgetItem *item) {
    return QStringLiteral("%1.%2").arg(firmaOf(item)).arg(item->data(0, kRoleEntity).toInt());
}

// Walks from the node up and prepends each caption, so the branch comes first: node B under branch
// A gives a blank followed by \A\B.
QString pathText(const QTreeWidgetItem *item) {
    QStringList parts;
    for (const QTreeWidgetItem *i = item; i; i = i->parent())
        parts.prepend(i->text(0));
    return QStringLiteral(" \\") + parts.join(u'\\');
}

// Every node in tree order (the order of the absolute index).
QList<QTreeWidgetItem *> allNodes(QTreeWidget *tree) {
    // Collapsed nodes are visited too, so a node's position here does not depend on what is
    // expanded. The stored selection index relies on that.
    QList<QTreeWidgetItem *> out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        out << *it;
    return out;
}

// The application's shared user object. It is a different object from m_work even when users edit
// themselves, so changes reach it only through the reload in CloseQuery.
TBoUser &loggedOnUser() {
    return SystemApp().BoUser();
}

} // namespace

// The Ui object is allocated here, but its control pointers are set by setupUi in SetupDesign;
// nothing may touch them earlier.
TfmUzivVlast::TfmUzivVlast(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmUzivVlast>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmUzivVlast"));
}

// Defined here because the types held by unique_ptr are complete in this place; the header only
// declares them and could not destroy them.
TfmUzivVlast::~TfmUzivVlast() = default;

void TfmUzivVlast::SetupDesign() {
    m_ui->setupUi(this);
    // Keeps the designed title as the base to which Prepare appends the user name. It has to
    // follow setupUi, which sets that title.
    SetBaseCaption(windowTitle());
    addAction(m_ui->acPridatOpravneni);
    addAction(m_ui->acSmazatOpravneni);
    m_ui->Splitter1->setStretchFactor(1, 1);
    m_ui->imPrihlasovaniOn->setPixmap(AccessLevelImage(5));
    m_ui->imPrihlasovaniOff->setPixmap(AccessLevelImage(0));
    // Both filters lead to eventFilter: the tree for the Enter key, the viewport for its resizing.
    m_ui->twPrava->installEventFilter(this);
    m_ui->fsbAccessRights->viewport()->installEventFilter(this);
    // textEdited is raised by typing but not by setText. With textChanged, filling the first field
    // in Prepare would copy the still empty full name into m_work before it had been shown.
    connect(m_ui->fedUzivatel, &QLineEdit::textEdited, this, [this] { NamesEdited(); });
    connect(m_ui->fedPlneJmeno, &QLineEdit::textEdited, this, [this] { NamesEdited(); });
    connect(m_ui->btHeslo, &QPushButton::clicked, this, [this] { btHesloClick(); });
    connect(m_ui->acPridatOpravneni, &QAction::triggered, this, [this] { acPridatOpravneniExecute(); });
    connect(m_ui->acSmazatOpravneni, &QAction::triggered, this, [this] { acSmazatOpravneniExecute(); });
    connect(m_ui->btPridat, &QPushButton::clicked, m_ui->acPridatOpravneni, &QAction::trigger);
    connect(m_ui->btSmazat, &QPushButton::clicked, m_ui->acSmazatOpravneni, &QAction::trigger);
    // Both buttons merely set the result. Saving is done in CloseQuery, which can still refuse to
    // close.
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Muted while BuildTree clears and fills the tree, when the current item may belong to a
    // half-built tree.
    connect(m_ui->twPrava, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_updating)
            ShowNodeRights();
    });
}

void TfmUzivVlast::FormCreate() {
    // Both objects start empty: Prepare fills m_work from the caller's user, and m_firmy serves to
    // find units by their id.
    m_work = std::make_unique<TBoUser>(&SystemApp().DbUser());
    m_firmy = std::make_unique<TBoFirmy>(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    m_firmy->SetFilter(true, true, true, SystemApp().PrgParam().IdStanice(), true);
    TfmAbs::FormCreate();
}

// Asks the logged-on user, not the edited one, and does so afresh at each call.
bool TfmUzivVlast::CanChangeUsers() const {
    return loggedOnUser().HasRight(EntitaUzivatele, RightZmenit);
}

// The order counts: m_work is filled before the fields, the fields before NamesEdited copies them
// back, and the tree before a node is selected. The user is held by pointer, so it must live until
// the dialog is closed.
void TfmUzivVlast::Prepare(TBoUser &user, int entityId) {
    m_user = &user;
    m_hesloZadano = false;
    m_work->Assign(user);
    m_ui->fedUzivatel->setText(m_work->UserName());
    m_ui->fedPlneJmeno->setText(m_work->DisplayName());

    // Another user's names are changed only by who may change users (or create them, for a user
    // not stored yet); one's own full name always.
    const bool self = user.Prihlasen() || (user.HasID() && user.ID() == loggedOnUser().ID());
    // With RightZalozit but without RightZmenit one may name a user that has no ID yet, but not
    // another user who is already stored.
    const bool mayName =
        self || CanChangeUsers() || (!user.HasID() && loggedOnUser().HasRight(EntitaUzivatele, RightZalozit));
    const bool nameEditable = mayName && !m_work->IsSpravce();
    m_ui->fedUzivatel->setEnabled(nameEditable);
    m_ui->laUzivatel->setEnabled(nameEditable);
    m_ui->fedPlneJmeno->setEnabled(mayName);
    m_ui->laPlneJmeno->setEnabled(mayName);

    const bool spravce = m_work->IsSpravce();
    m_ui->laPrihlasovani->setVisible(spravce);
    m_ui->imPrihlasovaniOn->setVisible(spravce);
    m_ui->imPrihlasovaniOff->setVisible(spravce);
    // Must follow the setVisible calls: for the administrator they show both images, and this
    // hides the one that does not fit.
    UpdateLogonStatus();

    // Prihlasen() is read from the caller's object, which is why callers mark it with SetPrihlasen
    // before Prepare.
    m_ui->btHeslo->setEnabled(loggedOnUser().IsSpravce() || user.Prihlasen());
    SetCommandEnabled(true, CanChangeUsers());
    // A first setting by the general right; ShowNodeRights narrows it once the selected branch is
    // known.
    SetCommandEnabled(false, CanChangeUsers());

    setWindowTitle(BaseCaption() + u' ' + m_work->UserName());
    m_ui->laPravaProSubject->setText(QStringLiteral("Práva pro %1").arg(NazevUJVarianta(4)));
    // setText raised no textEdited, so the state of OK is set here for the values just filled in.
    NamesEdited();

    BuildTree();
    // Needs the nodes made by BuildTree. An entity asked for by the caller then overrides the
    // restored selection.
    RestoreTreeState();
    if (entityId != 0) {
        if (const TAccessEntity *entity = EntityTree().FindById(entityId)) {
            const qint32 firma = loggedOnUser().GetCurrentFirma();
            // With unit 5 open, a unit-level entity is sought in branch 5 and a program-level one
            // in the common branch; with no unit open (0) both are sought in the common branch. If
            // the user has no such node, the restored selection stays.
            const qint32 branch = entity->ProgramLevel || firma == 0 ? kFirmaSpolecne : firma;
            if (SelectNode(branch, entityId))
                m_ui->twPrava->setFocus();
        }
    }
    // The selection signal may have filled the panel already; this call makes it right also when
    // no signal was raised.
    ShowNodeRights();
}

// Sets both because the button is tied to its action by the clicked signal alone and does not
// follow the action's enabled state.
void TfmUzivVlast::SetCommandEnabled(bool add, bool enabled) {
    QAction *action = add ? m_ui->acPridatOpravneni : m_ui->acSmazatOpravneni;
    QPushButton *button = add ? m_ui->btPridat : m_ui->btSmazat;
    action->setEnabled(enabled);
    button->setEnabled(enabled);
}

// Keeps m_work equal to the fields as typed, blanks included; CloseQuery trims the user name in
// the copy it saves.
void TfmUzivVlast::NamesEdited() {
    m_work->SetUserName(m_ui->fedUzivatel->text());
    m_work->SetDisplayName(m_ui->fedPlneJmeno->text());
    // A name of blanks is no name.
    m_ui->btOK->setEnabled(!m_ui->fedUzivatel->text().trimmed().isEmpty() &&
                           !m_ui->fedPlneJmeno->text().trimmed().isEmpty());
}

void TfmUzivVlast::UpdateLogonStatus() {
    // Read from the working copy, so a password just entered shows its effect before anything is
    // saved.
    const bool on = m_work->PwdSign() != 0;
    m_ui->laPrihlasovani->setText(on ? QStringLiteral("Přihlašování je zapnuto")
                                     : QStringLiteral("Přihlašování je vypnuto"));
    m_ui->paHeslo->setToolTip(on ? QStringLiteral("Přihlašování vypnete nastavením prázdného hesla.")
                                 : QStringLiteral("Přihlašování zapnete nastavením hesla."));
    // For other users Prepare has hidden both images, and they must not come back here.
    if (m_work->IsSpravce()) {
        m_ui->imPrihlasovaniOn->setVisible(on);
        m_ui->imPrihlasovaniOff->setVisible(!on);
    }
}

void TfmUzivVlast::btHesloClick() {
    // Set before the outcome is known: opening the password dialog, even if it is then cancelled,
    // keeps CloseQuery from asking a new user about a missing password.
    m_hesloZadano = true;
    TfmHesloZmena *dialog = CreateForm<TfmHesloZmena>(this, m_ui->paHeslo);
    dialog->Prepare(m_work->UserName());
    // The password goes into m_work, so cancelling the outer dialog drops it. It is fetched before
    // CloseForm gives the password dialog up.
    if (dialog->ShowModal() == mrOk)
        m_work->SetPassword(dialog->NewPassword());
    dialog->CloseForm();
    UpdateLogonStatus();
}

// ---- the tree --------------------------------------------------------------------------------

QTreeWidgetItem *TfmUzivVlast::AddNode(QTreeWidgetItem *parent, const TAccessEntity &entity, qint32 firmaId,
                                       int druh, const QString &text) {
    // Creating the item with its parent also inserts it; without a parent it becomes a branch of
    // its own.
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_ui->twPrava);
    item->setText(0, text);
    item->setData(0, kRoleEntity, entity.Id);
    item->setData(0, kRoleFirma, firmaId);
    item->setData(0, kRoleDruh, druh);
    // The level is computed for this unit and kind, so one entity can show different icons in
    // different branches.
    item->setIcon(0, QIcon(AccessLevelImage(m_work->GetRightsLevel(firmaId, druh, entity))));
    return item;
}

// Adds the children depth first. A child that does not apply to the unit is left out with all its
// descendants, because the recursion does not enter it.
void TfmUzivVlast::AddEntityNodes(QTreeWidgetItem *parent, const TAccessEntity &entity, qint32 firmaId,
                                  int druh) {
    for (const auto &child : entity.Children) {
        if (!child->IsForFirma(firmaId, druh))
            continue;
        QTreeWidgetItem *item = AddNode(parent, *child, firmaId, druh, child->GetCaption());
        AddEntityNodes(item, *child, firmaId, druh);
    }
}

// Deletes the old nodes, and with them the expansion and the selection. Callers must not keep item
// pointers across this call and have to select a node again afterwards.
void TfmUzivVlast::BuildTree() {
    m_updating = true;
    m_ui->twPrava->setUpdatesEnabled(false);
    m_ui->twPrava->clear();
    const TAccessEntity &root = EntityTree();
    // The common branch is built first and even for a user without units; code that takes
    // topLevelItem(0) relies on that.
    AddEntityNodes(AddNode(nullptr, root, kFirmaSpolecne, 0, RightsBranchCommonText()), root, kFirmaSpolecne,
                   0);
    TIdList &units = m_work->Companies();
    for (int i = 0; i < units.Count(); ++i) {
        const auto *firma = static_cast<TBoFirma *>(m_firmy->FindByID(units.GetId(i)));
        // A unit that m_firmy does not find gets no branch; its entry in m_work is left as it is.
        if (!firma)
            continue;
        const int druh = firma->GetDruh();
        // Each branch starts from the same root entity; the unit id and kind stored in its nodes
        // tell the branches apart.
        AddEntityNodes(AddNode(nullptr, root, firma->ID(), druh, RightsBranchUnitText(firma->Oznaceni)), root,
                       firma->ID(), druh);
    }
    m_ui->twPrava->setUpdatesEnabled(true);
    m_updating = false;
}

// Recomputes the icons of the node and of everything below it; calling it with the branch root
// covers the whole branch.
void TfmUzivVlast::RefreshImages(QTreeWidgetItem *item) {
    if (const TAccessEntity *entity = entityOf(item))
        item->setIcon(0, QIcon(AccessLevelImage(m_work->GetRightsLevel(
                             firmaOf(item), item->data(0, kRoleDruh).toInt(), *entity))));
    for (int i = 0; i < item->childCount(); ++i)
        RefreshImages(item->child(i));
}

// Takes the first node that matches both ids. Without a match it returns false and leaves the
// selection alone.
bool TfmUzivVlast::SelectNode(qint32 firmaId, qint32 entityId) {
    for (QTreeWidgetItem *item : allNodes(m_ui->twPrava))
        if (firmaOf(item) == firmaId && item->data(0, kRoleEntity).toInt() == entityId &&
            (item->parent() || entityId == EntityTree().Id)) {
            // Changing the current item raises currentItemChanged, which fills the right panel
            // through ShowNodeRights.
            m_ui->twPrava->setCurrentItem(item);
            m_ui->twPrava->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return true;
        }
    return false;
}

// Follows the first child down to a leaf; a branch without children is selected itself.
void TfmUzivVlast::SelectFirstLeaf(QTreeWidgetItem *under) {
    if (!under)
        return;
    while (under->childCount() > 0)
        under = under->child(0);
    m_ui->twPrava->setCurrentItem(under);
    m_ui->twPrava->scrollToItem(under, QAbstractItemView::PositionAtTop);
}

// Brings back what SaveToIni wrote: the expanded nodes and the selection from a section for the
// edited user's ID, the focused control from the section shared by all edited users. For a new
// user or without a settings file the defaults hold.
void TfmUzivVlast::RestoreTreeState() {
    QTreeWidget *tree = m_ui->twPrava;
    // The administrator's user name field is disabled, so his dialog starts in the tree.
    QWidget *focus = m_work->IsSpravce() ? static_cast<QWidget *>(tree) : m_ui->fedUzivatel;
    bool selected = false;
    const QString iniName = GetUserIniFileName();
    if (m_user->HasID() && !iniName.isEmpty()) {
        TExIniFile ini(iniName);
        const QString active = ini.ReadString(GetIniSection(), QStringLiteral("ActCtrl"), QString());
        if (!active.isEmpty()) {
            auto *control = findChild<QWidget *>(active);
            // The stored control is used if it exists and can take the focus for this user; OK is
            // never taken. A name field that is disabled this time gives way to the tree, and so
            // does a right button, since none has been created yet.
            focus = control && control != m_ui->btOK && control->isEnabled() &&
                            control->focusPolicy() != Qt::NoFocus
                        ? control
                        : tree;
        }
        const QString section = GetIniSection() + u'.' + QString::number(m_user->ID());
        // The presence of a key marks an expanded node and its value is not read. Keys of units or
        // entities that are gone match nothing.
        const QStringList keys = ini.ReadSection(section);
        const QList<QTreeWidgetItem *> nodes = allNodes(tree);
        for (QTreeWidgetItem *item : nodes)
            if (keys.contains(keyText(item)))
                item->setExpanded(true);
        // The index counts all nodes in tree order, so a branch added since can shift it to
        // another node. A missing or too large index leads to the first leaf.
        const int index = ini.ReadInteger(section, QStringLiteral("s"), -1);
        if (index >= 0 && index < nodes.size()) {
            tree->setCurrentItem(nodes[index]);
            tree->scrollToItem(nodes[index], QAbstractItemView::PositionAtTop);
            selected = true;
        }
    }
    if (!selected)
        SelectFirstLeaf(tree->topLevelItem(0));
    focus->setFocus();
}

void TfmUzivVlast::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    const QString section = GetIniSection();
    // focusWidget() names the child that holds this window's focus even when the window is not the
    // active one.
    QWidget *active = focusWidget();
    // A control without a name could not be found again, so the key is deleted rather than left
    // pointing to an earlier control.
    if (active && isAncestorOf(active) && !active->objectName().isEmpty())
        ini.WriteString(section, QStringLiteral("ActCtrl"), active->objectName());
    else
        ini.DeleteKey(section, QStringLiteral("ActCtrl"));
    if (!m_user || !m_user->HasID())
        return;
    const QString userSection = section + u'.' + QString::number(m_user->ID());
    // Emptied first because only expanded nodes are written: a node collapsed since the last time
    // would otherwise open again.
    ini.EraseSection(userSection);
    const QList<QTreeWidgetItem *> nodes = allNodes(m_ui->twPrava);
    // Without a selection indexOf gives -1, no index is written, and the next restore falls back
    // to the first leaf.
    const int current = int(nodes.indexOf(m_ui->twPrava->currentItem()));
    if (current >= 0)
        ini.WriteInteger(userSection, QStringLiteral("s"), current);
    for (const QTreeWidgetItem *item : nodes)
        if (item->isExpanded())
            ini.WriteString(userSection, keyText(item), QStringLiteral("e"));
}

// ---- the right controls ------------------------------------------------------------------------

QAbstractButton *TfmUzivVlast::RightControl(qint32 code) const {
    for (QAbstractButton *control : m_rightControls)
        if (control->property(kTag).toInt() == code)
            return control;
    return nullptr;
}

// Rebuilds the panel for the current node: a radio button for each entry of Rights, then a check
// box for each entry of Functions, stacked downwards. It changes no right; without a node the
// panel is just emptied.
void TfmUzivVlast::ShowNodeRights() {
    // The buttons are deleted at once, so this must not run from a button's own clicked signal;
    // RightClicked refreshes the existing buttons instead.
    qDeleteAll(m_rightControls);
    m_rightControls.clear();
    QTreeWidgetItem *item = m_ui->twPrava->currentItem();
    const TAccessEntity *entity = entityOf(item);
    if (!entity)
        return;
    QWidget *contents = m_ui->fsbAccessRightsContents;
    contents->setUpdatesEnabled(false);
    const int gap = (m_ui->laPravaVetve->height() % 5) * 3;
    int y = gap;
    // Sets up one button at y and moves y below it. The name joins the prefix, the entity id and
    // the right code: right 2 of entity 40 as a radio button is rbE40Ar2.
    auto place = [&](QAbstractButton *control, const TAccessRight *right, const QString &prefix, int order) {
        control->setObjectName(QStringLiteral("%1E%2Ar%3").arg(prefix).arg(entity->Id).arg(right->Code));
        control->setProperty(kTag, right->Code);
        control->setToolTip(right->Hint);
        control->setText(right->Caption);
        control->setProperty("tabOrder", order);
        const int h = control->sizeHint().height();
        // The left margin of 10 has to match the 10 that FitRightControls takes off the width.
        control->setGeometry(10, y, control->sizeHint().width(), h);
        y += h;
        control->installEventFilter(this);
        // A widget added to a parent that is already visible stays hidden until it is shown.
        control->show();
        m_rightControls << control;
    };
    int order = 0;
    for (const TAccessRight *right : entity->Rights) {
        auto *rb = new QRadioButton(contents);
        place(rb, right, QStringLiteral("rb"), order++);
        const qint32 code = right->Code;
        // clicked, unlike toggled, is not raised by the setChecked calls of RefreshControlStates.
        // A click cannot uncheck a radio button, hence the fixed true.
        connect(rb, &QRadioButton::clicked, this, [this, code] { RightClicked(code, true); });
    }
    if (!entity->Rights.isEmpty())
        y += gap;
    order = 0;
    for (const TAccessRight *right : entity->Functions) {
        auto *ck = new TRightCheckBox(contents);
        place(ck, right, QStringLiteral("ck"), order++);
        const qint32 code = right->Code;
        // When clicked arrives, nextCheckState has already settled the box on checked or
        // unchecked, so isChecked() tells whether to grant or remove.
        connect(ck, &QCheckBox::clicked, this, [this, code, ck] { RightClicked(code, ck->isChecked()); });
    }
    // The buttons are placed without a layout, so the minimum height is what tells the scroll box
    // how far it has to scroll.
    contents->setMinimumHeight(y);
    FitRightControls();
    RefreshControlStates();
    contents->setUpdatesEnabled(true);

    const bool programLevel = firmaOf(item) == kFirmaSpolecne;
    // The common branch cannot be removed, so the command is on in unit branches alone.
    SetCommandEnabled(false, !programLevel && CanChangeUsers());
    m_ui->laPravaVetve->setText(item->text(0));
    m_ui->laPravaNadpis->setText(u'&' + rootOf(item)->text(0));
    m_ui->StatusBar1->showMessage(pathText(item));
}

// Runs after the buttons are built and again when the viewport is resized. A viewport 300 wide
// gives 290, unless a caption needs more, say 320, which it then keeps.
void TfmUzivVlast::FitRightControls() {
    // As wide as the scroll box less the left margin, never narrower than the caption.
    const int width = m_ui->fsbAccessRights->viewport()->width() - 10;
    for (QAbstractButton *control : m_rightControls)
        control->resize(qMax(width, control->sizeHint().width()), control->height());
}

// Reads the buttons' states back from m_work: GetRightState gives 0 for a granted right and 2 for
// a partly granted one; other values show as not granted.
void TfmUzivVlast::RefreshControlStates() {
    QTreeWidgetItem *item = m_ui->twPrava->currentItem();
    const TAccessEntity *entity = entityOf(item);
    if (!entity)
        return;
    const qint32 firma = firmaOf(item);
    // The administrator's common rights stay as they are: they are what lets him in.
    const bool enabled = CanChangeUsers() && !(firma == kFirmaSpolecne && m_work->IsSpravce());
    // When the no-access level is granted, the function boxes are locked but the radio buttons are
    // not, so another level can still be chosen. An entity that does not offer that level never
    // locks its boxes.
    const bool noAccess =
        entity->OffersRight(RightLevelNone) && m_work->GetRightState(firma, entity->Id, RightLevelNone) == 0;
    // The old value is put back at the end, not false, so a call made during an outer update does
    // not end its muting.
    const bool wasUpdating = m_updating;
    m_updating = true;
    for (QAbstractButton *control : m_rightControls) {
        const qint32 code = control->property(kTag).toInt();
        const int state = m_work->GetRightState(firma, entity->Id, code);
        if (auto *ck = qobject_cast<QCheckBox *>(control)) {
            ck->setTristate(state == 2);
            ck->setCheckState(state == 0 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
            ck->setEnabled(enabled && !noAccess);
        } else {
            // The checked radio button of an exclusive group ignores setChecked(false); it goes
            // off when the one with state 0 is checked.
            control->setChecked(state == 0);
            // Of the radio buttons only the checked one is a tab stop.
            control->setFocusPolicy(state == 0 ? Qt::StrongFocus : Qt::ClickFocus);
            control->setEnabled(enabled);
        }
    }
    m_updating = wasUpdating;
}

// Turns a click into a change of m_work. One click can change other rights of the branch too, so
// its icons and all the shown buttons are read back afterwards.
void TfmUzivVlast::RightClicked(qint32 code, bool checked) {
    if (m_updating)
        return;
    QTreeWidgetItem *item = m_ui->twPrava->currentItem();
    const TAccessEntity *entity = entityOf(item);
    if (!entity)
        return;
    const TRightsScope scope{*m_work, firmaOf(item), item->data(0, kRoleDruh).toInt()};
    ClickRight(scope, EntityTree(), *entity, code, checked);
    RefreshImages(rootOf(item));
    RefreshControlStates();
}

bool TfmUzivVlast::eventFilter(QObject *watched, QEvent *event) {
    // The resize is used but not swallowed: it goes on to the base class.
    if (watched == m_ui->fsbAccessRights->viewport() && event->type() == QEvent::Resize)
        FitRightControls();
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return is the main key, Enter the one on the keypad. They move the focus between tree
        // and panel, and true stops them from going further, for instance to a default button.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_ui->twPrava) {
                // To the checked radio button, else the first control.
                QAbstractButton *target = nullptr;
                for (QAbstractButton *control : m_rightControls)
                    if (qobject_cast<QRadioButton *>(control) && control->isChecked())
                        target = control;
                if (!target && !m_rightControls.isEmpty())
                    target = m_rightControls.first();
                if (target)
                    target->setFocus();
                return true;
            }
            // The cast serves the pointer comparison alone; watched may be some other object, and
            // nothing is called through the pointer.
            if (m_rightControls.contains(static_cast<QAbstractButton *>(watched))) {
                m_ui->twPrava->setFocus();
                return true;
            }
        }
    }
    return TfmAbs::eventFilter(watched, event);
}

// ---- units -----------------------------------------------------------------------------------

void TfmUzivVlast::acPridatOpravneniExecute() {
    if (!CanChangeUsers())
        return;
    TfmKopieOpravneni *dialog = CreateForm<TfmKopieOpravneni>(this, m_ui->twPrava);
    // The dialog works on m_work itself, so a unit added there is stored only when this dialog is
    // confirmed.
    dialog->Prepare(*m_work, *m_firmy);
    const bool ok = dialog->ShowModal() == mrOk;
    const qint32 added = dialog->Result();
    dialog->CloseForm();
    if (!ok)
        return;
    // The new branch's position is not known beforehand, so it is looked up by its unit id. If
    // none matches, nothing is selected and ShowNodeRights empties the panel.
    BuildTree();
    for (int i = 0; i < m_ui->twPrava->topLevelItemCount(); ++i)
        if (firmaOf(m_ui->twPrava->topLevelItem(i)) == added)
            SelectFirstLeaf(m_ui->twPrava->topLevelItem(i));
    ShowNodeRights();
}

void TfmUzivVlast::acSmazatOpravneniExecute() {
    QTreeWidgetItem *item = m_ui->twPrava->currentItem();
    if (!item || !CanChangeUsers() || firmaOf(item) == kFirmaSpolecne)
        return;
    // The command works from any node of a unit's branch, since it is the whole branch that is
    // removed.
    QTreeWidgetItem *root = rootOf(item);
    if (MsgQuestion(QString(), QStringLiteral("Opravdu chcete smazat") + u' ' + root->text(0) + u'?',
                    mb::YESNO) == IDYES) {
        // Index and unit id are read before BuildTree deletes the root item. Removing the branch
        // at position 2 then selects the one at position 1.
        const int index = m_ui->twPrava->indexOfTopLevelItem(root);
        m_work->SetFirma(firmaOf(root), false);
        BuildTree();
        SelectFirstLeaf(m_ui->twPrava->topLevelItem(qMax(index - 1, 0)));
        ShowNodeRights();
    }
    m_ui->twPrava->setFocus();
}

// ---- closing ---------------------------------------------------------------------------------

bool TfmUzivVlast::CloseQuery() {
    // Any result but mrOk closes at once and m_work is dropped. In the steps below false keeps the
    // dialog open with the edits as they are.
    if (ModalResult() != mrOk)
        return true;
    // Holds the rule against blank names whichever way mrOk was set.
    if (!m_ui->btOK->isEnabled())
        return false;
    // Yes opens the password dialog and keeps this one open, so OK must be pressed again; No goes
    // on to save.
    if (!m_user->HasID() && !m_hesloZadano &&
        MsgInfo(QString(), QStringLiteral("Nový uživatel nemá zadáno heslo.\nChcete zadat heslo?"),
                mb::YESNO) == IDYES) {
        btHesloClick();
        return false;
    }
    // Another station deleted the user meanwhile: nothing is written for it.
    if (m_user->HasID() && !SystemApp().DbUser().Exists(m_user->ID())) {
        MsgError(QString(),
                 QStringLiteral("Uživatel %1 byl mezitím smazán jinou stanicí. Změny nelze uložit.")
                     .arg(m_user->UserName()));
        return false;
    }
    // A further copy is saved, so a refused save leaves m_work and the fields as typed. The user
    // name " Sklad " is stored as "Sklad".
    TBoUser saved(&SystemApp().DbUser());
    saved.Assign(*m_work);
    saved.SetUserName(saved.UserName().trimmed());
    try {
        saved.Save();
    } catch (const EUserRefused &e) {
        // The rules of the users: the name is what to change.
        MsgError(QString(), QStringLiteral("Chyba při ukládání uživatele.\n") + e.Message());
        m_ui->fedUzivatel->setFocus();
        return false;
    } catch (const Exception &e) {
        MsgError(QString(), QStringLiteral("Chyba při ukládání uživatele.\n") + e.Message());
        return false;
    }
    // The caller's object changes only after a successful save. A new user's ID reaches the caller
    // this way.
    m_user->Assign(saved);
    TBoUser &current = loggedOnUser();
    // Users who edited themselves: the shared object is reloaded first, then the change is
    // announced, so that the open windows and the menus read the new rights. This dialog is left
    // out.
    if (current.Prihlasen() && current.ID() == saved.ID()) {
        current.Load();
        current.DoChange();
        for (TfmAbs *form : FormsHost().OpenForms())
            if (form != this)
                form->AccessChanged();
        FormsHost().RefreshMenus();
    }
    return true;
}

// Works on a fresh object, so an unconfirmed dialog leaves the shared user untouched. Also false
// when nobody is logged on or the name is not found.
bool ShowCurrentUserProperties(int entityId) {
    TBoUser &current = loggedOnUser();
    if (!current.Prihlasen())
        return false;
    TBoUser user(&SystemApp().DbUser());
    user.SetUserName(current.UserName());
    if (!user.LoadByName())
        return false;
    // Prepare reads this mark to allow the change of one's own password.
    user.SetPrihlasen(true);
    // The form keeps a pointer to the local user, so it has to be closed before this function
    // returns.
    TfmUzivVlast *form = CreateForm<TfmUzivVlast>();
    form->Prepare(user, entityId);
    const bool ok = form->ShowModal() == mrOk;
    form->CloseForm();
    return ok;
}

// ---- placement -------------------------------------------------------------------------------

namespace {

// The list of the users manager when it is open.
QWidget *managerList() {
    // The search goes by object names, so they must stay the same as those the manager window and
    // its list carry.
    for (TfmAbs *form : FormsHost().OpenForms())
        if (form->objectName() == u"fmUzivatele")
            return form->findChild<QWidget *>(QStringLiteral("lbSeznam"));
    return nullptr;
}

} // namespace

int TfmUzivVlast::GetDefaultTop() const {
    // With the manager open, the dialog starts at the top left corner of its list; otherwise 5
    // pixels inside the workspace, so a workspace top of 80 gives 85.
    if (QWidget *list = managerList())
        return list->mapToGlobal(QPoint(0, 0)).y();
    return FormsHost().WorkspaceScreenRect().top() + 5;
}

int TfmUzivVlast::GetDefaultLeft() const {
    if (QWidget *list = managerList())
        return list->mapToGlobal(QPoint(0, 0)).x();
    return FormsHost().WorkspaceScreenRect().left() + 5;
}
