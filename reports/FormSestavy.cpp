/*
 * Runs the window in which a user picks a report definition from a tree and previews, prints,
 * edits, copies, deletes or restores it. Tree nodes carry the bare addresses of groups and
 * definitions, so the tree is emptied before those objects are made anew and filled again
 * afterwards. A change of selection first stores the copies and printer of the definition being
 * left into its own file, then UpdateControls reads the new definition's file and decides what is
 * enabled. Commands go through RunSelected or a file command, which end by bringing the tree and
 * the controls up to date. Printer margins and the period are kept through the main window, not in
 * the definition.
 */
#include "reports/FormSestavy.h"

#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "lib/AskValue.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/PrintersAndScreen.h"
#include "platform/core/Application.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "registers/DmL.h"
#include "reports/FormAskStr.h"
#include "reports/FormVlastnostiObalky.h"
#include "reports/Logging.h"
#include "reports/ReportFiles.h"
#include "reports/ReportGroup.h"
#include "reports/ReportManagerFiles.h"
#include "reports/ReportRec.h"
#include "reports/ReportOutput.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include "ui_FormSestavy.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QMenu>

// Outside any namespace, as the resource's initialiser is declared there.
static void InitReportTreeIcons() {
    // Makes the compiled-in tree pictures known to Qt. A resource linked from a static library is
    // not registered by itself, and the ":/reporttree/" paths of TreeIcon would then yield empty
    // icons.
    Q_INIT_RESOURCE(reporttree);
}

namespace {

// The open window, kept as state of the application. The QPointer turns null when the window is
// destroyed, so a stale address is never handed out.
struct SestavySlot {
    QPointer<TfmSestavy> form;
};

// Returns a reference, because FormCreate and the destructor assign through it.
QPointer<TfmSestavy> &sestavyInstance() {
    return CurrentApplication().State<SestavySlot>().form;
}

// What a node of the tree carries.
constexpr int kNodeKindRole = Qt::UserRole;
// Holds the address of a TReportGroup or TReportRec as a number. The kind role tells which of the
// two it is and must be checked before the cast back; the node does not own the object.
constexpr int kNodeDataRole = Qt::UserRole + 1;
// Set on group nodes only, counted from 1 for the top groups.
constexpr int kNodeLevelRole = Qt::UserRole + 2;
constexpr int kGroupNode = 1;
constexpr int kReportNode = 2;
// The icon of a node without data.
constexpr int kNoDataIcon = 12;

// Shown as the sole entry of the printer list, and as its tip, when no printer is installed.
const QString kNoPrinterText = QStringLiteral(
    "Není definována žádná tiskárna.\r\nFunkce tisku nebude v programu dostupná, náhled ano.\r\n\r\n"
    "Doporučení: v nastavení tiskáren systému vytvořte libovolnou\r\ntiskárnu (např. tisk do "
    "souboru PDF). Restartujte program.\r\nFunkce tisku bude poté již dostupná.");
// The tip of the print command while no printer is installed.
const QString kNoPrinterTip =
    QStringLiteral("Není definována žádná tiskárna: sestavu lze jen zobrazit v náhledu.");

// The section of a definition's own file that holds its print settings and the switches for
// commands and ranges.
const QString kNastaveniSection = QStringLiteral("Nastaveni");

// The pictures of the tree (reports/glyphs/reporttree.qrc): 0 to 5 folders of the three levels
// (closed, open), then pairs of pages per kind of definition (supplied, with an edited template),
// 12 a node without data and 13 a user's own definition.
QIcon TreeIcon(int index) {
    // The clamp keeps an index outside the picture set from naming a resource that does not exist:
    // 25 gives picture 19.
    return QIcon(QStringLiteral(":/reporttree/%1.xpm").arg(std::clamp(index, 0, 19)));
}

// Null while no system application exists; UserHasRight then grants every right.
TBoUser *CurrentUser() {
    return HasSystemApp() ? &SystemApp().BoUser() : nullptr;
}

bool UserHasRight(qint32 right) {
    TBoUser *user = CurrentUser();
    return !user || user->HasRight(EntitaSpravceSestav, right);
}

// Clears a radio of an exclusive group, which the group alone would not allow.
void Uncheck(QRadioButton *radio) {
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so exclusivity is
    // lifted for the moment of the change and restored at once. A radio without a group is simply
    // unchecked.
    QButtonGroup *group = radio->group();
    if (group)
        group->setExclusive(false);
    radio->setChecked(false);
    if (group)
        group->setExclusive(true);
}

// The radios of one choice: exclusive also while their page is hidden.
void GroupRadios(QObject *owner, std::initializer_list<QRadioButton *> radios) {
    // The owner is the parent of the group and deletes it with itself.
    auto *group = new QButtonGroup(owner);
    for (QRadioButton *radio : radios)
        group->addButton(radio);
}

QString DateText(TDateTime date) {
    return FormatDateTime(QStringLiteral("ddddd"), date);
}

} // namespace

TfmSestavy *fmSestavy() {
    return sestavyInstance().data();
}

// Keeps the window single: an open one is brought forward, and a new one is created only when the
// slot is empty.
TfmSestavy *OpenSestavy() {
    if (TfmSestavy *open = fmSestavy()) {
        open->ShowExisting();
        return open;
    }
    return CreateForm<TfmSestavy>();
}

// The Ui object is value-initialised by make_unique, so its widget pointers are null until setupUi
// has run. The null checks on TreeView1, HorniOkraj and Nahled elsewhere rely on this.
TfmSestavy::TfmSestavy(QWidget *parent) : TfmAbsMdi(parent), m_ui(std::make_unique<Ui::fmSestavy>()) {
    setObjectName(QStringLiteral("fmSestavy"));
}

// The QPointer would clear itself only in the base destructors; clearing it here makes fmSestavy()
// return null from the start of the destruction. The comparison leaves the slot alone if it holds
// another window.
TfmSestavy::~TfmSestavy() {
    if (sestavyInstance() == this)
        sestavyInstance() = nullptr;
}

void TfmSestavy::SetupDesign() {
    InitReportTreeIcons();
    m_ui->setupUi(this);
    // Must follow setupUi, which sets the window title taken here.
    SetBaseCaption(windowTitle());
    Ui::fmSestavy &ui = *m_ui;
    ui.Nahled->setDefaultAction(ui.acNahled);
    ui.Tisk->setDefaultAction(ui.acTisk);
    // UpdateControls swaps the tip for the no-printer text and needs the designed one to put back.
    m_tiskTip = ui.acTisk->toolTip();
    for (QAction *action : {ui.acNahled, ui.acTisk, ui.acUpravit, ui.acZkopirovat, ui.acSmazat, ui.acObnovit,
                            ui.acNastavitVychozi, ui.acKonec}) {
        // The shortcuts work while the focus is in this window or one of its children, so the same
        // keys stay free for other windows. The action has to be added to the window for that
        // context to apply.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addAction(ui.acNahled);
    m_popup->addAction(ui.acTisk);
    m_popup->addAction(ui.acNastavitVychozi);
    m_popup->addSeparator();
    m_popup->addAction(ui.acUpravit);
    m_popup->addAction(ui.acZkopirovat);
    m_popup->addAction(ui.acSmazat);
    m_popup->addAction(ui.acObnovit);

    connect(ui.acNahled, &QAction::triggered, this, [this] { acNahledExecute(); });
    connect(ui.acTisk, &QAction::triggered, this, [this] { acTiskExecute(); });
    connect(ui.acUpravit, &QAction::triggered, this, [this] { acUpravitExecute(); });
    connect(ui.acZkopirovat, &QAction::triggered, this, [this] { acZkopirovatExecute(); });
    connect(ui.acSmazat, &QAction::triggered, this, [this] { acSmazatExecute(); });
    connect(ui.acObnovit, &QAction::triggered, this, [this] { acObnovitExecute(); });
    connect(ui.acNastavitVychozi, &QAction::triggered, this, [this] { acNastavitVychoziExecute(); });
    connect(ui.acKonec, &QAction::triggered, this, [this] { CloseForm(); });
    connect(ui.btKonec, &QToolButton::clicked, ui.acKonec, &QAction::trigger);

    QTreeWidget *tree = ui.TreeView1;
    tree->installEventFilter(this);
    // The order matters: the controls still show the values of the definition being left, so they
    // are stored before UpdateControls overwrites them with those of the new one. While the tree
    // is being filled or cleared m_filling suppresses all of this.
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *, QTreeWidgetItem *previous) {
                if (m_filling)
                    return;
                SelectionChanging(previous);
                UpdateControls();
                if (TfmMain *main = TfmMain::Instance())
                    main->AktualizujMenu();
            });
    connect(tree, &QTreeWidget::itemExpanded, this, [this] { UpdateIcons(); });
    connect(tree, &QTreeWidget::itemCollapsed, this, [this] { UpdateIcons(); });
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ui->acNahled->isEnabled())
            m_ui->acNahled->trigger();
    });
    // The node under the pointer is selected first, so the menu's commands act on it and are
    // enabled for it. A click on the empty area keeps the selection.
    connect(tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QTreeWidgetItem *item = m_ui->TreeView1->itemAt(pos))
            m_ui->TreeView1->setCurrentItem(item);
        m_popup->popup(m_ui->TreeView1->viewport()->mapToGlobal(pos));
    });

    // The clicked signal comes from the user alone, so the setChecked calls of RepairRange and
    // LoadFromIni do not start another UpdateControls.
    for (QRadioButton *range : {ui.Aktualni, ui.Oznacene, ui.Vsechny, ui.PodleFiltru})
        connect(range, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    connect(ui.DatumOd, &QLineEdit::editingFinished, this, [this] { StorePeriod(); });
    connect(ui.DatumDo, &QLineEdit::editingFinished, this, [this] { StorePeriod(); });
    connect(ui.btSetObdobi, &QPushButton::clicked, this, [this] { btSetObdobiClick(); });

    // The default printer needs no name, so the box is emptied; UpdateControls and
    // StoreReportSettings treat the two radios as the deciding choice.
    connect(ui.rbRepVychoziTiskarna, &QRadioButton::clicked, this,
            [this] { m_ui->cbRepTiskarny->setCurrentIndex(-1); });
    // Offers the current printer when none is chosen yet. If its name is not in the list, findText
    // gives -1 and the box stays empty.
    connect(ui.rbRepJinaTiskarna, &QRadioButton::clicked, this, [this] {
        if (m_ui->cbRepTiskarny->currentIndex() < 0)
            m_ui->cbRepTiskarny->setCurrentIndex(
                m_ui->cbRepTiskarny->findText(FormsHost().Settings().PrinterName(), Qt::MatchFixedString));
    });
    connect(ui.cbRepTiskarny, &QComboBox::activated, this,
            [this] { m_ui->rbRepJinaTiskarna->setChecked(true); });
    connect(ui.cbTiskarny, &QComboBox::activated, this, [this] { cbTiskarnyChange(); });
    connect(ui.btVlastnostiTiskarny, &QPushButton::clicked, this, [this] {
        QPrinter printer(QPrinterInfo::printerInfo(FormsHost().Settings().PrinterName()));
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
        dialog.exec();
    });
    // Unlike clicked, valueChanged fires also when the program sets a value. LoadPrinterPage
    // therefore raises m_loadingPrinter, or the first margin set would save a mix of new and old
    // values.
    for (QSpinBox *margin : {ui.HorniOkraj, ui.LevyOkraj, ui.PravyOkraj, ui.SpodniOkraj})
        connect(margin, &QSpinBox::valueChanged, this, [this] { SavePrinterPage(); });
    connect(ui.OvladacUmiKopie, &QCheckBox::clicked, this, [this] { SavePrinterPage(); });
    for (QRadioButton *position : {ui.rbTiskVpravoNahoru, ui.rbTiskVpravoNaStred, ui.rbTiskVlevoDolu})
        connect(position, &QRadioButton::clicked, this, [this] { SavePrinterPage(); });

    // Three independent choices, each with its own group, so a click in one leaves the others as
    // they are.
    GroupRadios(this, {ui.Aktualni, ui.Oznacene, ui.Vsechny, ui.PodleFiltru});
    GroupRadios(this, {ui.rbRepVychoziTiskarna, ui.rbRepJinaTiskarna});
    GroupRadios(this, {ui.rbTiskVpravoNahoru, ui.rbTiskVpravoNaStred, ui.rbTiskVlevoDolu});

    // The nodes hold addresses of the groups and definitions, so they are dropped when the groups
    // are being cleared and built again from the new objects after the rescan.
    TReportGroupsNotifier &notifier = ReportGroupsNotifier();
    connect(&notifier, &TReportGroupsNotifier::GroupsClearing, this, [this] { ClearTree(); });
    connect(&notifier, &TReportGroupsNotifier::GroupsRescanned, this, [this] { FillTree(); });
}

// Registers the window, fills the tree and the printer lists, then lets the base class do its
// part. The closing UpdateControls brings the enabled states in line with whatever was set on the
// way.
void TfmSestavy::FormCreate() {
    sestavyInstance() = this;
    FillTree();
    Ui::fmSestavy &ui = *m_ui;
    // Stops SavePrinterPage until the page has real values. It is lowered before LoadPrinterPage,
    // which raises and lowers it itself.
    m_loadingPrinter = true;
    if (PrinterInstalled()) {
        const QStringList printers = FormsHost().Settings().Printers().Names;
        ui.cbTiskarny->addItems(printers);
        ui.cbRepTiskarny->addItems(printers);
        // A current printer that is missing from the list gives -1, and the first entry is shown
        // instead.
        const int index = ui.cbTiskarny->findText(FormsHost().Settings().PrinterName(), Qt::MatchFixedString);
        ui.cbTiskarny->setCurrentIndex(index < 0 ? 0 : index);
        m_loadingPrinter = false;
        LoadPrinterPage();
    } else {
        ui.cbTiskarny->addItem(kNoPrinterText);
        ui.cbTiskarny->setCurrentIndex(0);
        ui.cbTiskarny->setToolTip(kNoPrinterText);
        ui.cbRepTiskarny->clear();
        ui.btVlastnostiTiskarny->setEnabled(false);
        m_loadingPrinter = false;
    }
    TfmAbsMdi::FormCreate();
    UpdateControls();
}

// Closing stores what a change of selection or printer would have stored. It comes before the base
// call, while the tree and controls still hold their values.
void TfmSestavy::FormDestroy() {
    if (TReportRec *report = SelectedReport())
        StoreReportSettings(*report);
    SavePrinterPage();
    TfmAbsMdi::FormDestroy();
}

void TfmSestavy::LoadFromIni(TExIniFile &ini) {
    TfmAbsMdi::LoadFromIni(ini);
    const QString section = GetIniSection();
    Ui::fmSestavy &ui = *m_ui;
    // SaveToIni writes the real height, which comes back as the minimum height: the description
    // panel opens at least as high as it was left.
    ui.paPopisSestavy->setMinimumHeight(
        ini.ReadInteger(section, QStringLiteral("paPopisSestavy"), ui.paPopisSestavy->minimumHeight()));
    // A stored number beyond the last tab selects the last one: with 3 tabs, 7 becomes 2.
    ui.PageControl1->setCurrentIndex(std::clamp(ini.ReadInteger(section, QStringLiteral("PageControl1"), 0),
                                                0, ui.PageControl1->count() - 1));
    // Since the radios exclude each other, the one stored as true wins and a false for a checked
    // radio is ignored. Without stored values the first three read false and Vsechny true, so the
    // whole range is chosen.
    ui.Aktualni->setChecked(ini.ReadBool(section, QStringLiteral("Aktualni"), false));
    ui.Oznacene->setChecked(ini.ReadBool(section, QStringLiteral("Oznacene"), false));
    ui.PodleFiltru->setChecked(ini.ReadBool(section, QStringLiteral("PodleFiltru"), false));
    ui.Vsechny->setChecked(ini.ReadBool(section, QStringLiteral("Vsechny"), true));
    // The period is not part of this window's section. It comes from the main window, and a limit
    // that is not set leaves its box empty.
    if (TfmMain *main = TfmMain::Instance()) {
        const TfmMain::TRozsahTisku period = main->LoadRozsahTisku();
        ui.DatumOd->setText(period.OdNastaveno ? DateText(period.DatumOd) : QString());
        ui.DatumDo->setText(period.DoNastaveno ? DateText(period.DatumDo) : QString());
    }
}

void TfmSestavy::SaveToIni(TExIniFile &ini) {
    TfmAbsMdi::SaveToIni(ini);
    const QString section = GetIniSection();
    Ui::fmSestavy &ui = *m_ui;
    ini.WriteInteger(section, QStringLiteral("paPopisSestavy"), ui.paPopisSestavy->height());
    ini.WriteInteger(section, QStringLiteral("PageControl1"), ui.PageControl1->currentIndex());
    ini.WriteBool(section, QStringLiteral("Aktualni"), ui.Aktualni->isChecked());
    ini.WriteBool(section, QStringLiteral("Oznacene"), ui.Oznacene->isChecked());
    ini.WriteBool(section, QStringLiteral("PodleFiltru"), ui.PodleFiltru->isChecked());
    ini.WriteBool(section, QStringLiteral("Vsechny"), ui.Vsechny->isChecked());
}

// ---- the tree ------------------------------------------------------------------------------------

void TfmSestavy::FillTree() {
    // Has to stand before the flag is raised, because ClearTree leaves m_filling false. It also
    // stores the settings of a definition still selected.
    ClearTree();
    m_filling = true;
    if (TReportGroup *root = ReportGroups())
        AddGroup(*root, nullptr, 0);
    UpdateIcons();
    m_filling = false;
    m_ui->btSetObdobi->setVisible(true);
    UpdateControls();
}

// Adds the children of the group, each with its definitions first and its subgroups after them by
// recursion. The group passed in gets no node itself, so the root of FillTree is not shown and its
// children stand at level 1.
void TfmSestavy::AddGroup(TReportGroup &group, QTreeWidgetItem *parent, int level) {
    for (const auto &child : group.Groups()) {
        // Skips the whole branch: the subgroups and definitions of an unlisted group are not
        // visited either.
        if (!child->IsListed())
            continue;
        auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_ui->TreeView1);
        node->setText(0, child->Caption());
        node->setData(0, kNodeKindRole, kGroupNode);
        node->setData(0, kNodeDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(child.get())));
        node->setData(0, kNodeLevelRole, level + 1);
        for (const auto &rec : child->Definitions()) {
            if (!rec->IsListed())
                continue;
            auto *item = new QTreeWidgetItem(node);
            item->setText(0, rec->GetNazev());
            item->setData(0, kNodeKindRole, kReportNode);
            item->setData(0, kNodeDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(rec.get())));
        }
        AddGroup(*child, node, level + 1);
    }
}

void TfmSestavy::UpdateIcons() {
    QTreeWidgetItemIterator it(m_ui->TreeView1);
    for (; *it; ++it) {
        QTreeWidgetItem *item = *it;
        int icon = kNoDataIcon;
        const int kind = item->data(0, kNodeKindRole).toInt();
        if (kind == kGroupNode) {
            const int level = item->data(0, kNodeLevelRole).toInt();
            // Two pictures per level, closed then open: an expanded group of level 2 gives 2 * 2 -
            // 2 = 2, plus 1 is 3. From level 3 down the base stays at 4. A group without children
            // is drawn open.
            icon = std::clamp(2 * level - 2, 0, 4) + (item->isExpanded() || item->childCount() == 0 ? 1 : 0);
        } else if (kind == kReportNode) {
            auto *rec = reinterpret_cast<TReportRec *>(item->data(0, kNodeDataRole).value<quintptr>());
            icon = rec->IconIndex();
            QFont font = item->font(0);
            // Bold marks the default definition, so this has to run again after the default is
            // toggled.
            font.setBold(rec->IsDefault());
            item->setFont(0, font);
        }
        item->setIcon(0, TreeIcon(icon));
        item->setData(0, kIconRole, icon);
    }
}

// Null when nothing or a group is selected. The pointer comes from the node and must not be used
// after a rescan.
TReportRec *TfmSestavy::SelectedReport() const {
    const QTreeWidgetItem *item = m_ui->TreeView1->currentItem();
    if (!item || item->data(0, kNodeKindRole).toInt() != kReportNode)
        return nullptr;
    return reinterpret_cast<TReportRec *>(item->data(0, kNodeDataRole).value<quintptr>());
}

// Goes to the first group with that folder that has something in it; a group without children
// counts as not found. True means the group was found, even if the selection did not move.
bool TfmSestavy::SelectGroup(const QString &folder) {
    QTreeWidgetItemIterator it(m_ui->TreeView1);
    for (; *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->data(0, kNodeKindRole).toInt() != kGroupNode || item->childCount() == 0)
            continue;
        const auto *group = reinterpret_cast<TReportGroup *>(item->data(0, kNodeDataRole).value<quintptr>());
        if (group->Folder() != folder)
            continue;
        // Climbs from the current node to the top. If the group is met on the way, the user is
        // already at or below it and the selection is left in place.
        bool below = false;
        for (QTreeWidgetItem *p = m_ui->TreeView1->currentItem(); p; p = p->parent())
            if (p == item)
                below = true;
        if (!below) {
            m_ui->TreeView1->setCurrentItem(item);
            item->setExpanded(true);
        }
        return true;
    }
    return false;
}

// Selects the node of a definition by its file, ignoring case. Selecting the node that is already
// current emits no change signal, so callers that need fresh controls call UpdateControls
// themselves.
bool TfmSestavy::SelectDefinition(const QString &fileName) {
    QTreeWidgetItemIterator it(m_ui->TreeView1);
    for (; *it; ++it) {
        if ((*it)->data(0, kNodeKindRole).toInt() != kReportNode)
            continue;
        const auto *rec = reinterpret_cast<TReportRec *>((*it)->data(0, kNodeDataRole).value<quintptr>());
        if (rec->FileName().compare(fileName, Qt::CaseInsensitive) == 0) {
            m_ui->TreeView1->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

// The previous node is null when nothing was selected before, and a group has no print settings to
// store.
void TfmSestavy::SelectionChanging(QTreeWidgetItem *previous) {
    if (!previous || previous->data(0, kNodeKindRole).toInt() != kReportNode)
        return;
    StoreReportSettings(*reinterpret_cast<TReportRec *>(previous->data(0, kNodeDataRole).value<quintptr>()));
}

// Writes the copies and the printer from the controls to the definition's file, so the controls
// must still show this very definition. A file that no longer exists is left alone; writing would
// bring back a definition deleted meanwhile.
void TfmSestavy::StoreReportSettings(TReportRec &report) {
    const QString fileName = report.FileName();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    try {
        {
            // The inner block ends the life of the ini object before the cache of the same file is
            // flushed below.
            TExIniFile ini(fileName);
            ini.WriteInteger(kNastaveniSection, QStringLiteral("Kopii"), m_ui->fseKopii->value());
            const bool useDefault = m_ui->rbRepVychoziTiskarna->isChecked();
            ini.WriteBool(kNastaveniSection, QStringLiteral("PouzitVychoziTiskarnu"), useDefault);
            // With the default printer the name is removed, and UpdateControls then falls back to
            // the program's current printer when it looks for one.
            if (useDefault)
                ini.DeleteKey(kNastaveniSection, QStringLiteral("Tiskarna"));
            else
                ini.WriteString(kNastaveniSection, QStringLiteral("Tiskarna"),
                                m_ui->cbRepTiskarny->currentText());
        }
        FlushIniFileCache(fileName);
    } catch (const std::exception &e) {
        // A failed write is only logged, because this also runs when the selection changes, when
        // the tree is cleared and when the window closes, and none of these should be stopped by
        // it.
        qCWarning(lcReports).noquote()
            << "the print settings of" << fileName << "are not stored:" << e.what();
    }
}

void TfmSestavy::ClearTree() {
    // Leaving the selected definition keeps its print settings, as a change of selection does.
    if (TReportRec *report = SelectedReport())
        StoreReportSettings(*report);
    // Clearing can change the current item; the flag keeps that from storing settings a second
    // time or updating the controls half-way.
    m_filling = true;
    m_ui->TreeView1->clear();
    m_filling = false;
}

// The tree is emptied before the rescan, as its nodes point to the definitions being replaced.
// Callers must treat definition pointers taken earlier as gone afterwards. A null group just fills
// the tree again.
void TfmSestavy::RescanGroup(TReportGroup *group) {
    ClearTree();
    if (group)
        group->Rescan();
    FillTree();
}

// ---- the controls --------------------------------------------------------------------------------

int TfmSestavy::RangeKind() const {
    // The numbers go into the run request: 0 all, 1 the current record, 2 the marked ones, 3 those
    // of the filter. With no radio checked the answer is -1, which RunSelected turns into 0.
    if (m_ui->Vsechny->isChecked())
        return 0;
    if (m_ui->Aktualni->isChecked())
        return 1;
    if (m_ui->Oznacene->isChecked())
        return 2;
    if (m_ui->PodleFiltru->isChecked())
        return 3;
    return -1;
}

// Works in two passes: first it gathers in m_allowed what the definition, its data, the printer
// and the chosen range permit, then it applies the result together with the user's rights. It also
// reads the copies and printer back from the definition's file, so entries to be kept have to be
// stored before the call.
void TfmSestavy::UpdateControls() {
    if (!m_ui->TreeView1)
        return;
    Ui::fmSestavy &ui = *m_ui;
    // A control without an entry reads as false, so whatever is not expressly allowed below is
    // disabled. Without a selected definition that covers all four ranges.
    std::map<const QObject *, bool> &allowed = m_allowed;
    allowed.clear();
    const QList<QRadioButton *> ranges{ui.Vsechny, ui.Aktualni, ui.Oznacene, ui.PodleFiltru};
    const QList<QAction *> commands{ui.acNahled,  ui.acTisk,       ui.acUpravit,
                                    ui.acObnovit, ui.acZkopirovat, ui.acSmazat};
    TReportRec *report = SelectedReport();
    const bool printer = PrinterInstalled();
    bool hasTemplate = false;
    m_popis.clear();
    QString popis;
    // The preview draws on the screen and needs no printer: without one only printing and the
    // printer choices of the definition are refused.
    if (report) {
        TExIniFile ini(report->FileName());
        // The key is the object name of the action, and a missing key allows it. Renaming an
        // action in the design would therefore disconnect it from the definitions' files.
        for (QAction *command : commands)
            allowed[command] = ini.ReadBool(kNastaveniSection, command->objectName(), true);
        hasTemplate = !report->TemplatePath().isEmpty();
        for (QRadioButton *range : ranges)
            allowed[range] = ini.ReadBool(kNastaveniSection, range->objectName(), true);
        // Zero or a negative number in the file is raised to 1.
        ui.fseKopii->setValue(std::max(1, ini.ReadInteger(kNastaveniSection, QStringLiteral("Kopii"), 1)));
        allowed[ui.fseKopii] = ini.ReadBool(kNastaveniSection, QStringLiteral("fseKopii"), true);
        // The values of the section tell which limits the report uses. One containing "OdDo" opens
        // both boxes, one with "Od" or "Do" opens its own, regardless of case and across several
        // keys. An empty section leaves both closed.
        bool od = false, doDate = false;
        for (const QString &key : ini.ReadSection(QStringLiteral("Obdobi"))) {
            const QString value = ini.ReadString(QStringLiteral("Obdobi"), key, QString());
            if (value.contains(QStringLiteral("OdDo"), Qt::CaseInsensitive)) {
                od = doDate = true;
                continue;
            }
            od = od || value.contains(QStringLiteral("Od"), Qt::CaseInsensitive);
            doDate = doDate || value.contains(QStringLiteral("Do"), Qt::CaseInsensitive);
        }
        allowed[ui.DatumOd] = od;
        allowed[ui.DatumDo] = doDate;
        allowed[ui.cbRepTiskarny] = allowed[ui.rbRepVychoziTiskarna] = allowed[ui.rbRepJinaTiskarna] =
            printer;
        const QString tiskarna = ini.ReadString(kNastaveniSection, QStringLiteral("Tiskarna"),
                                                FormsHost().Settings().PrinterName());
        // A printer that is not installed here gives -1 and an empty box.
        ui.cbRepTiskarny->setCurrentIndex(ui.cbRepTiskarny->findText(tiskarna, Qt::MatchFixedString));
        const bool useDefault =
            ini.ReadBool(kNastaveniSection, QStringLiteral("PouzitVychoziTiskarnu"), true);
        ui.rbRepVychoziTiskarna->setChecked(useDefault);
        ui.rbRepJinaTiskarna->setChecked(!useDefault);

        const QString source =
            ini.ReadString(kNastaveniSection, QStringLiteral("ZdrojOznacenychZaznamu"), QString());
        TFTable *table = source.isEmpty() ? nullptr : FindDataModuleTable(source);
        if (table) {
            // The table is there but has no marked rows, so a run over marked records would have
            // nothing to work on.
            if (!table->MarkedRows() || table->MarkedRows()->Count() == 0)
                allowed[ui.Oznacene] = false;
        } else {
            // Without the source table there is no current, marked or filtered record to speak of.
            // The whole range stays possible unless the report's own table list names that missing
            // source.
            allowed[ui.Aktualni] = allowed[ui.Oznacene] = allowed[ui.PodleFiltru] = false;
            if (!source.isEmpty() &&
                ini.ReadString(QStringLiteral("Data"), QStringLiteral("Tabulky"), QString())
                    .contains(source, Qt::CaseInsensitive))
                allowed[ui.Vsechny] = false;
            // The runs and the editing follow the whole range, the one range left here: if the
            // table list contains the missing source, all three are refused.
            allowed[ui.acNahled] = allowed[ui.acTisk] = allowed[ui.acUpravit] = allowed[ui.Vsechny];
        }
        allowed[ui.acNastavitVychozi] = true;
        // The command is a toggle, and its text tells which way it will go for this definition.
        const bool isDefault = report->Group() && report->Group()->DefaultDefinition() == report;
        ui.acNastavitVychozi->setText(isDefault ? QStringLiteral("Zrušit označení sestavy jako základní")
                                                : QStringLiteral("Nastavit jako základní sestavu"));
        // Restoring makes sense only where the template differs from the supplied one.
        if (!report->IsTemplateEdited())
            allowed[ui.acObnovit] = false;
        const QString raw = ReadRawSection(report->FileName(), QStringLiteral("Popis"));
        m_popis = raw.split(u'\r');
        popis = raw;
        // The pair goes first so that it becomes one space: "a\r\nb" gives "a b". Replacing the
        // single character first would leave the line feed in the text.
        popis.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ');
    } else {
        // With a group or nothing selected the period can still be entered, as it belongs to the
        // program and not to one definition.
        allowed[ui.DatumOd] = allowed[ui.DatumDo] = true;
    }
    ui.laPopisSestavy->setText(popis);
    if (!printer)
        allowed[ui.acTisk] = false;
    ui.acTisk->setToolTip(printer ? m_tiskTip : kNoPrinterTip);
    // A selected range that is not allowed stops the runs.
    for (QRadioButton *range : ranges)
        if (range->isChecked() && !allowed[range])
            allowed[ui.acNahled] = allowed[ui.acTisk] = allowed[ui.acUpravit] = false;
    // A period has no meaning for records picked one by one. RunSelected passes a disabled date
    // box as an empty text.
    if (ui.Oznacene->isChecked() || ui.Aktualni->isChecked())
        allowed[ui.DatumOd] = allowed[ui.DatumDo] = false;
    if (!report || !report->IsUserCopy())
        allowed[ui.acSmazat] = false;

    for (QRadioButton *range : ranges)
        range->setEnabled(allowed[range]);
    ui.DatumOd->setEnabled(allowed[ui.DatumOd]);
    ui.laOD->setEnabled(allowed[ui.DatumOd]);
    ui.DatumDo->setEnabled(allowed[ui.DatumDo]);
    ui.laDO->setEnabled(allowed[ui.DatumDo]);
    const bool selected = report != nullptr;
    ui.fseKopii->setEnabled(selected && allowed[ui.fseKopii]);
    ui.laPocetKopii->setEnabled(selected && allowed[ui.fseKopii]);
    for (QWidget *control :
         std::initializer_list<QWidget *>{ui.cbRepTiskarny, ui.rbRepVychoziTiskarna, ui.rbRepJinaTiskarna})
        control->setEnabled(selected && allowed[control]);
    // A missing right hides the commands, while a state that merely forbids them now leaves them
    // visible but disabled.
    const bool use = UserHasRight(RightPouzit);
    const bool change = UserHasRight(RightZmenit);
    for (QAction *run : {ui.acNahled, ui.acTisk}) {
        run->setVisible(use);
        run->setEnabled(use && selected && allowed[run]);
    }
    ui.acUpravit->setVisible(hasTemplate && change);
    ui.acUpravit->setEnabled(hasTemplate && change && selected && allowed[ui.acUpravit]);
    for (QAction *command : {ui.acObnovit, ui.acZkopirovat, ui.acSmazat, ui.acNastavitVychozi}) {
        command->setVisible(change);
        command->setEnabled(change && selected && allowed[command]);
    }
    ui.Nahled->setVisible(use);
    ui.Tisk->setVisible(use);
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui.OvladacUmiKopie, ui.rbTiskVpravoNahoru, ui.rbTiskVpravoNaStred, ui.rbTiskVlevoDolu,
             ui.HorniOkraj, ui.LevyOkraj, ui.PravyOkraj, ui.SpodniOkraj, ui.laHorniOkraj, ui.laLevyOkraj,
             ui.laPravyOkraj, ui.laSpodniOkraj, ui.Label5, ui.Label9})
        control->setEnabled(printer);
    // Has to come last, because it judges the ranges by the enabled state just set.
    RepairRange();
}

// Keeps a checked range from being a disabled one. If none remains checked, the first enabled in
// the order of the list is taken and UpdateControls runs once more; that second pass finds a valid
// choice and returns early, so the two do not call each other endlessly. With no range enabled
// none stays checked.
void TfmSestavy::RepairRange() {
    Ui::fmSestavy &ui = *m_ui;
    const QList<QRadioButton *> order{ui.Vsechny, ui.Aktualni, ui.Oznacene, ui.PodleFiltru};
    bool any = false;
    for (QRadioButton *range : order) {
        if (range->isChecked() && !range->isEnabled())
            Uncheck(range);
        any = any || range->isChecked();
    }
    if (any)
        return;
    for (QRadioButton *range : order) {
        if (range->isEnabled()) {
            range->setChecked(true);
            // The new choice may allow the runs again.
            UpdateControls();
            return;
        }
    }
}

void TfmSestavy::AccessChanged() {
    TfmAbsMdi::AccessChanged();
    // The rights can change before the design is set up, when there is nothing to update yet.
    if (m_ui->TreeView1)
        UpdateControls();
}

// ---- the printer page ----------------------------------------------------------------------------

void TfmSestavy::LoadPrinterPage() {
    // Shows the margins, copy ability and paper position kept for the current printer. Without a
    // main window or a printer the page keeps its values.
    TfmMain *main = TfmMain::Instance();
    if (!main || !PrinterInstalled())
        return;
    m_loadingPrinter = true;
    const TfmMain::TOkrajeTiskarny okraje = main->NactiOkrajeTiskarny(FormsHost().Settings().PrinterName());
    Ui::fmSestavy &ui = *m_ui;
    ui.HorniOkraj->setValue(okraje.Top);
    ui.LevyOkraj->setValue(okraje.Left);
    ui.PravyOkraj->setValue(okraje.Right);
    ui.SpodniOkraj->setValue(okraje.Bottom);
    ui.OvladacUmiKopie->setChecked(okraje.UmiKopie);
    ui.rbTiskVpravoNahoru->setChecked(okraje.MensiFormat == 1);
    ui.rbTiskVpravoNaStred->setChecked(okraje.MensiFormat == 2);
    ui.rbTiskVlevoDolu->setChecked(okraje.MensiFormat == 3);
    // Any other number means no position. The setChecked(false) calls above cannot clear a radio
    // that was checked before, so each is cleared through Uncheck.
    if (okraje.MensiFormat < 1 || okraje.MensiFormat > 3) {
        for (QRadioButton *position : {ui.rbTiskVpravoNahoru, ui.rbTiskVpravoNaStred, ui.rbTiskVlevoDolu})
            Uncheck(position);
    }
    m_loadingPrinter = false;
}

// Writes the page under the name of the printer current at this moment, so it must run before
// another printer is made current. It does nothing while the page is being loaded or before the
// design exists.
void TfmSestavy::SavePrinterPage() {
    TfmMain *main = TfmMain::Instance();
    if (m_loadingPrinter || !main || !PrinterInstalled() || !m_ui->HorniOkraj)
        return;
    Ui::fmSestavy &ui = *m_ui;
    TfmMain::TOkrajeTiskarny okraje;
    okraje.Top = ui.HorniOkraj->value();
    okraje.Left = ui.LevyOkraj->value();
    okraje.Right = ui.PravyOkraj->value();
    okraje.Bottom = ui.SpodniOkraj->value();
    okraje.UmiKopie = ui.OvladacUmiKopie->isChecked();
    // The reverse of LoadPrinterPage: 1 to 3 for the three positions, 0 when none is checked.
    okraje.MensiFormat = ui.rbTiskVpravoNahoru->isChecked()    ? 1
                         : ui.rbTiskVpravoNaStred->isChecked() ? 2
                         : ui.rbTiskVlevoDolu->isChecked()     ? 3
                                                               : 0;
    main->UlozOkrajeTiskarny(FormsHost().Settings().PrinterName(), okraje);
}

// Save, switch, load: the values on the page belong to the old printer until the switch, and after
// it the new printer's values replace them. Saving after the switch would write the old margins to
// the new printer.
void TfmSestavy::cbTiskarnyChange() {
    if (!PrinterInstalled())
        return;
    SavePrinterPage();
    if (TfmMain *main = TfmMain::Instance())
        main->NastavTiskarnu(m_ui->cbTiskarny->currentIndex());
    else
        FormsHost().Settings().SetPrinterIndex(m_ui->cbTiskarny->currentIndex());
    LoadPrinterPage();
}

// ---- the period ----------------------------------------------------------------------------------

void TfmSestavy::StorePeriod() {
    // Passes on the texts as typed. Without a main window the period stays in the boxes only.
    if (TfmMain *main = TfmMain::Instance())
        main->SaveRozsahTisku(m_ui->DatumOd->text(), m_ui->DatumDo->text());
}

// Fills the period from two fields of the company table. A missing data module, a closed table, an
// absent field or a null value gives an empty box.
void TfmSestavy::btSetObdobiClick() {
    TdmL *l = dmL();
    auto date = [l](const char *field) {
        TField *f = l && l->taFirma->Active() ? l->taFirma->FindField(QLatin1String(field)) : nullptr;
        return f && !f->IsNull() ? DateText(f->AsDateTime()) : QString();
    };
    m_ui->DatumOd->setText(date("SledovaneObdobiOd"));
    m_ui->DatumDo->setText(date("SledovaneObdobiDo"));
    // setText does not emit editingFinished, so the new period has to be stored by hand.
    StorePeriod();
}

// ---- the commands --------------------------------------------------------------------------------

void TfmSestavy::RunSelected(int mode) {
    // The common path of preview (0), print (1) and design (2). Nothing happens without a selected
    // definition.
    TReportRec *report = SelectedReport();
    if (!report)
        return;
    SavePrinterPage();
    // Stored before the run, since the UpdateControls at the end reads copies and printer back
    // from the file.
    StoreReportSettings(*report);
    TReportRunRequest request;
    request.Mode = mode;
    // An empty name stands for the default printer.
    request.Printer =
        m_ui->rbRepVychoziTiskarna->isChecked() ? QString() : m_ui->cbRepTiskarny->currentText();
    request.Copies = m_ui->fseKopii->value();
    request.DatumOd = m_ui->DatumOd->isEnabled() ? m_ui->DatumOd->text() : QString();
    request.DatumDo = m_ui->DatumDo->isEnabled() ? m_ui->DatumDo->text() : QString();
    request.RangeKind = std::max(0, RangeKind());
    const QString fileName = report->FileName();
    // The file may have vanished since the tree was filled. The rescan then replaces the
    // definitions, so the method returns without touching the report again.
    if (!QFileInfo::exists(fileName)) {
        MsgError(QString(), QStringLiteral("Chyba při přístupu k souboru\n%1").arg(fileName));
        RescanGroup(report->Group());
        return;
    }
    RunReport(*report, request);
    if (mode == 2) {
        // A design run may have renamed the definition (its template edited).
        const QString renamed = report->FileName();
        // The node stays the same, so its picture is renewed and it is found again by the new file
        // name.
        UpdateIcons();
        SelectDefinition(renamed);
    }
    UpdateControls();
}

void TfmSestavy::acNahledExecute() {
    RunSelected(0);
}

void TfmSestavy::acTiskExecute() {
    RunSelected(1);
}

void TfmSestavy::acUpravitExecute() {
    TReportRec *report = SelectedReport();
    if (!report)
        return;
    // For definitions in the folder "Obalky" a dialog comes first, and refusing it cancels the
    // editing.
    if (report->Group() && report->Group()->Folder() == QStringLiteral("Obalky") && !AskVlastnostiObalky())
        return;
    RunSelected(2);
}

void TfmSestavy::acZkopirovatExecute() {
    TReportRec *report = SelectedReport();
    if (!report || !report->Group())
        return;
    // The group is kept aside, because the rescan makes the report pointer unusable while the
    // group is still needed.
    TReportGroup *group = report->Group();
    auto [prefix, name] = group->CopyNames(report->Prefix(), report->GetNazev());
    if (!AskStr(name))
        return;
    // An empty result means no copy was made, and the tree stays as it is.
    const QString copy = CopyReportDefinition(*report, prefix, name);
    if (copy.isEmpty())
        return;
    RescanGroup(group);
    SelectDefinition(copy);
}

void TfmSestavy::acSmazatExecute() {
    TReportRec *report = SelectedReport();
    // Checked here too, and not just through the disabled command: a definition that is not a
    // user's copy is never deleted.
    if (!report || !report->IsUserCopy())
        return;
    if (MsgQuestion(QString(), QStringLiteral("Opravdu chcete smazat sestavu \n%1?").arg(report->GetNazev()),
                    mb::YESNO) != IDYES)
        return;
    // Read before the deletion, after which the report must not be asked any more.
    TReportGroup *group = report->Group();
    DeleteReportDefinition(*report);
    RescanGroup(group);
}

void TfmSestavy::acObnovitExecute() {
    TReportRec *report = SelectedReport();
    if (!report)
        return;
    RestoreReportTemplate(*report);
    // The file is checked again after the command, as another station may have changed the folder.
    AfterFileCommand(*report);
}

void TfmSestavy::acNastavitVychoziExecute() {
    TReportRec *report = SelectedReport();
    if (!report)
        return;
    ToggleDefaultReport(*report);
    AfterFileCommand(*report);
}

// Refreshes the window after a command that changed the definition in place. The explicit
// UpdateControls is needed because selecting the current node again signals nothing; it renews the
// toggle's text and the restore command.
void TfmSestavy::AfterFileCommand(TReportRec &report) {
    const QString fileName = report.FileName();
    if (QFileInfo::exists(fileName)) {
        UpdateIcons();
        SelectDefinition(fileName);
        m_ui->TreeView1->viewport()->update();
        UpdateControls();
    } else {
        // Deleted or renamed by another station meanwhile: the tree shows the folder as it is.
        RescanGroup(report.Group());
    }
}

// ---- the form family -----------------------------------------------------------------------------

void TfmSestavy::PreviewDefaultReport() {
    // A tool button takes over the enabled state of its default action, so the button answers for
    // the command. The main window's call gets a message instead of silence when the preview is
    // refused.
    if (m_ui->Nahled->isEnabled())
        m_ui->acNahled->trigger();
    else
        MsgInfo(QString(), QStringLiteral("Náhled nelze zobrazit"));
}

void TfmSestavy::PrintDefaultReport() {
    if (m_ui->Tisk->isEnabled())
        m_ui->acTisk->trigger();
    else
        MsgInfo(QString(), QStringLiteral("Sestavu nelze vytiskout"));
}

bool TfmSestavy::CanPrint() const {
    // Follows the preview button, so it is true also without a printer; PrintDefaultReport then
    // answers with its message.
    return m_ui->Nahled && m_ui->Nahled->isEnabled();
}

void TfmSestavy::RefreshData() {
    // Stores the selected definition's settings and drops the node addresses before the groups are
    // read anew. FillTree clears first, so filling the tree again after a notification does not
    // double the nodes.
    ClearTree();
    RefreshReportGroups();
    FillTree();
}

// Both Enter keys on the tree start the preview, like a double click, and the key is then
// consumed. With the preview disabled the key goes on to the base class.
bool TfmSestavy::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_ui->TreeView1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_ui->Nahled->isEnabled()) {
            m_ui->acNahled->trigger();
            return true;
        }
    }
    return TfmAbsMdi::eventFilter(watched, event);
}
