/*
 * Drives the settings window of the open accounting unit: a tree of captions on the left, one page
 * at a time on the right. A change of the current tree node first saves the page being left, then
 * makes or keeps the page named in the node's data and lends its scroll box to the page panel.
 * Rebuilding the tree frees the page, so whoever rebuilds it must select a node afterwards to get
 * a page again. Closing the window asks the user, while moving in the tree saves without a
 * question. Keys, lookups and value helpers go to the page first or work on the active field. The
 * end of the code registers the window with the forms host and as the form family's provider.
 */
#include "registers/FormFirmaNastaveni.h"

#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/GlobalRegisters.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FocusNavigation.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/FormFirmaAbsPage.h"
#include "registers/FormFirmaSazbyDPH.h"
#include "registers/FormFirmaVarnelDos.h"
#include "registers/FormLFirmaBanky.h"
#include "registers/FormLFirmaDPH.h"
#include "registers/FormLFirmaObdobi.h"
#include "registers/FormLFirmaProdej.h"
#include "registers/FormLFirmaSeznamy.h"
#include "registers/FormLFirmaUcetni.h"
#include "registers/FormLFirmaZakladni.h"
#include "registers/RegisterControls.h"
#include "registers/RegisterServices.h"
#include "system/AccessRights.h"
#include "system/FolderLayout.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/WindowNames.h"

#include "ui_FormFirmaNastaveni.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

namespace {

// The width of the tree of pages: its longest captions ("Členění domácnosti", "Zpracovávané
// období") whole in the program's font. The window's design size shows the widest page
// (the basic data) without a scroll bar.
constexpr int kSplit = 190;

} // namespace

namespace {

// Item data role under which BuildTree stores the page's class name and ShowPage reads it back;
// the tree items carry no other link to their pages.
constexpr int kPageClassRole = Qt::UserRole + 1;

// The pages built so far, by their class names.
const std::pair<const char *, TPageFactory> kPages[] = {
    {"TfmLFirmaZakladni", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaZakladni>()); }},
    {"TfmLFirmaDPH", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaDPH>()); }},
    {"TfmFirmaSazbyDPH", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmFirmaSazbyDPH>()); }},
    {"TfmLFirmaObdobi", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaObdobi>()); }},
    {"TfmLFirmaDruhy", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaDruhy>()); }},
    {"TfmLFirmaTexty", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaTexty>()); }},
    {"TfmLFirmaDoklRady", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaDoklRady>()); }},
    {"TfmLFirmaOrgStruktura",
     [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaOrgStruktura>()); }},
    {"TfmLFirmaAlgoritmy", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaAlgoritmy>()); }},
    {"TfmLFirmaKancelar", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaKancelar>()); }},
    {"TfmLFirmaJednoduche", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaJednoduche>()); }},
    {"TfmLFirmaPodvojne", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaPodvojne>()); }},
    {"TfmLFirmaMeny", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaMeny>()); }},
    {"TfmLFirmaUctyUzaverky",
     [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaUctyUzaverky>()); }},
    {"TfmLFirmaPSSaldo", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaPSSaldo>()); }},
    {"TfmLFirmaPoznamka", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaPoznamka>()); }},
    {"TfmLFirmaNakupUct", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaNakupUct>()); }},
    {"TfmLFirmaProdejUct", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaProdejUct>()); }},
    {"TfmLFirmaBaUcty", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaBaUcty>()); }},
    {"TfmLFirmaHomebanking",
     [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaHomebanking>()); }},
    {"TfmLFirmaLogo", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaLogo>()); }},
    {"TfmLFirmaTiskopisy", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaTiskopisy>()); }},
    {"TfmLFirmaProdej", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmLFirmaProdej>()); }},
    {"TfmFirmaVarnelDos", [] { return static_cast<TfmFirmaAbsPage *>(CreateForm<TfmFirmaVarnelDos>()); }},
};

// While the program ends, pages are neither asked nor saved.
bool Terminating() {
    // Two signs are tested because they cover different moments: the host's own teardown, and the
    // destruction of the Qt application object.
    return FormsHost().Destroying || QCoreApplication::closingDown();
}

// Runs after a successful SavePage, both on a move in the tree and on closing, so that the open
// windows can pick up the stored settings. A cancelled or failed save does not reach it.
void NotifySettingsChanged() {
    for (TfmAbs *form : FormsHost().OpenForms())
        form->SettingsChanged();
}

// The company settings window as the form family asks for it.
class TRegistersCompanyWindow : public TCompanyWindowProvider {
public:
    bool IsCompanySettings(QWidget *form) override {
        return qobject_cast<TfmFirmaNastaveni *>(form) != nullptr;
    }
    // Null when the data module is missing or the form is some other window; a null form gives
    // null too, as qobject_cast passes null through.
    TDataSource *CompanySettingsSource(QWidget *form) override {
        TdmL *l = dmL();
        return l && IsCompanySettings(form) ? l->dsFirma : nullptr;
    }
    void CloseCompanySettings() override {
        if (TfmFirmaNastaveni *form = fmFirmaNastaveni())
            form->CloseForm();
    }
};

} // namespace

// Builds the flat list of tree nodes for an organisation type and program variant. A node names
// its parent by index in this same list, so a parent has to be added before its children;
// BuildTree relies on that order. The order of the add calls is also the order in the tree.
std::vector<TUzelNastaveni> UzlyNastaveni(const QString &typOrganizace, TSubjectKind varianta) {
    const bool domacnost = typOrganizace == u"H";
    const bool podvojne = IsPodvojneUcetnictvi(typOrganizace);
    const bool jednoduche = IsJednoducheUcetnictvi(typOrganizace);
    const bool poplatnik = varianta == TSubjectKind::Poplatnik;
    // The household type is tested first, so type "H" gets the household noun even when the
    // variant is the taxpayer one.
    const TSubjectKind subjekt = domacnost   ? TSubjectKind::Domacnost
                                 : poplatnik ? TSubjectKind::Poplatnik
                                             : TSubjectKind::Firma;

    std::vector<TUzelNastaveni> uzly;
    // Returns the index of the node just added, to be passed as the parent of later ones; -1 makes
    // a top-level node. The page is given by class name, which has to match an entry of kPages for
    // anything to be shown.
    auto add = [&uzly](const QString &caption, const char *page, int parent = -1, bool expanded = false) {
        uzly.push_back({caption, QLatin1String(page), parent, expanded});
        return int(uzly.size()) - 1;
    };
    // The root shares its page class with its first child, "Základní údaje". ShowPage compares
    // classes, so moving between the two keeps the same page object and changes just the titles.
    const int root =
        add(QStringLiteral("Nastavení %1").arg(UnitNoun(subjekt, 2, false)), "TfmLFirmaZakladni");
    add(QStringLiteral("Základní údaje"), "TfmLFirmaZakladni", root);
    add(QStringLiteral("Bankovní účty"), "TfmLFirmaBaUcty", root);
    if (!poplatnik)
        add(QStringLiteral("Dokladové řady"), "TfmLFirmaDoklRady", root);
    if (!domacnost)
        add(QStringLiteral("DPH"), "TfmLFirmaDPH", root);
    if (!poplatnik) {
        add(TextyVariantyPro(typOrganizace).DruhyUctovani, "TfmLFirmaDruhy", root);
        add(QStringLiteral("Měny"), "TfmLFirmaMeny", root);
    }
    add(QStringLiteral("Homebanking"), "TfmLFirmaHomebanking", root);
    add(varianta == TSubjectKind::Domacnost ? QStringLiteral("Členění domácnosti")
                                            : QStringLiteral("Organizační struktura"),
        "TfmLFirmaOrgStruktura", root);
    if (!domacnost)
        add(QStringLiteral("Logo"), "TfmLFirmaLogo", root);
    add(QStringLiteral("Zpracovávané období"), "TfmLFirmaObdobi", root);
    add(QStringLiteral("Poznámka"), "TfmLFirmaPoznamka", root);
    add(QStringLiteral("Texty"), "TfmLFirmaTexty", root);
    // With double-entry books the accounting node is a parent, opened at once. For a taxpayer of a
    // type other than "H" the root and its nine children take indexes 0 to 9, so ucto is 10 and
    // "Algoritmy výkazů" is the one child that gets parent 10.
    if (podvojne) {
        const int ucto = add(QStringLiteral("Účetnictví"), "TfmLFirmaPodvojne", -1, true);
        add(QStringLiteral("Algoritmy výkazů"), "TfmLFirmaAlgoritmy", ucto);
        if (!poplatnik) {
            add(QStringLiteral("Faktury přijaté"), "TfmLFirmaNakupUct", ucto);
            add(QStringLiteral("Faktury vydané"), "TfmLFirmaProdejUct", ucto);
            add(QStringLiteral("Parametry účtování"), "TfmLFirmaUctyUzaverky", ucto);
            add(QStringLiteral("Saldokonto"), "TfmLFirmaPSSaldo", ucto);
            add(QStringLiteral("Varnel pro MS DOS"), "TfmFirmaVarnelDos", ucto);
        }
    } else if (!poplatnik) {
        // Without double-entry books the accounting node is a single leaf with a different page
        // class, and a taxpayer gets none.
        add(QStringLiteral("Účetnictví"), "TfmLFirmaJednoduche");
    }
    if (jednoduche && !poplatnik)
        add(QStringLiteral("Varnel pro MS DOS"), "TfmFirmaVarnelDos");
    if (!domacnost && !poplatnik)
        add(QStringLiteral("Prodej"), "TfmLFirmaProdej");
    // This condition and the later one for the same page exclude each other, so the node never
    // appears twice; a household that is not a taxpayer has none.
    if (poplatnik)
        add(QStringLiteral("Tiskopisy"), "TfmLFirmaTiskopisy");
    if (!poplatnik)
        add(QStringLiteral("Kniha jízd"), "TfmLFirmaKancelar");
    if (!poplatnik && !domacnost)
        add(QStringLiteral("Tiskopisy"), "TfmLFirmaTiskopisy");
    add(QStringLiteral("Sazby DPH"), "TfmFirmaSazbyDPH");
    return uzly;
}

// Looks the class name up by a plain walk through kPages. An unknown name gives an empty factory,
// which ShowPage tests before calling: the node then shows its header over an empty panel.
TPageFactory PageFactory(const QString &pageClass) {
    for (const auto &[name, factory] : kPages)
        if (pageClass == QLatin1String(name))
            return factory;
    return {};
}

// ---- the window ----------------------------------------------------------------------------------

TfmFirmaNastaveni::TfmFirmaNastaveni() : m_ui(std::make_unique<Ui::fmFirmaNastaveni>()) {
    setObjectName(QStringLiteral("fmFirmaNastaveni"));
}

// The page has to go while m_ui still exists, since its scroll box sits in the window's panel.
// After FormDestroy this call finds no page and does nothing.
TfmFirmaNastaveni::~TfmFirmaNastaveni() {
    FreePage();
}

QTreeWidget *TfmFirmaNastaveni::twObsah() const {
    return m_ui->twObsah;
}
QWidget *TfmFirmaNastaveni::paPage() const {
    return m_ui->paPage;
}
QLabel *TfmFirmaNastaveni::laHeader() const {
    return m_ui->laHeader;
}

// The window is secured by the entity of the unit's settings; a single page may ask for the right
// on another entity through its EntitaPrava.
void TfmFirmaNastaveni::InitEntity() {
    SetEntity(EntityTree().FindById(EntitaNastaveniFirmy));
}

void TfmFirmaNastaveni::SetupDesign() {
    m_ui->setupUi(this);
    // setFixedWidth sets both the minimum and the maximum to 190, which would lock the splitter.
    // The next two lines open the range again, from 60 pixels up, so the user can drag it.
    m_ui->paLeft->setFixedWidth(kSplit);
    m_ui->paLeft->setMinimumWidth(60);
    m_ui->paLeft->setMaximumWidth(QWIDGETSIZE_MAX);
    m_ui->Splitter1->setSizes({kSplit, width() - kSplit});
    // Gives the page panel the extra width when the window grows; the tree, with the default
    // factor 0, keeps its own.
    m_ui->Splitter1->setStretchFactor(1, 1);
    m_pmEditor = new QMenu(this);
    m_pmEditor->setObjectName(QStringLiteral("pmEditor"));
    QAction *navigator = m_pmEditor->addAction(QStringLiteral("&Navigátor"));
    navigator->setObjectName(QStringLiteral("miNavigator"));
    navigator->setShortcut(QKeySequence(Qt::Key_F12));
    // The window's own F12 runs the same action; the hidden menu only carries its caption.
    navigator->setShortcutContext(Qt::WidgetShortcut);
    connect(navigator, &QAction::triggered, this, [this] { RunGuarded([this] { FieldKey(); }); });
    connect(m_ui->twObsah, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                RunGuarded([&] { CurrentItemChanged(current, previous); });
            });
    // A double click does what Enter does in the tree: it carries the focus from the node into the
    // page's first control.
    connect(m_ui->twObsah, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        RunGuarded([&] {
            ShowPage(item);
            FocusFirstControl();
        });
    });
    // Needed for Enter in the tree: the key goes to the tree widget, so the window sees it first
    // only through this filter.
    m_ui->twObsah->installEventFilter(this);
}

// The tree is built before the base class's part runs, because LoadFromIni can select a saved node
// only in a tree that already has its nodes.
void TfmFirmaNastaveni::FormCreate() {
    if (TdmL *l = dmL())
        AddDataSource(l->dsFirma);
    UpdateVariantTexts();
    TfmAbsMdiData::FormCreate();
    // Without a user's ini file there is no remembered page, so the first node is taken. With no
    // unit open the tree is empty, NodeAt gives null and nothing becomes current.
    if (GetUserIniFileName().isEmpty() && !m_ui->twObsah->currentItem())
        m_ui->twObsah->setCurrentItem(NodeAt(0));
}

void TfmFirmaNastaveni::FormDestroy() {
    TfmAbsMdiData::FormDestroy();
    FreePage();
}

void TfmFirmaNastaveni::FormActivate() {
    TfmAbsMdiData::FormActivate();
    // Coming back to the window reloads the current page from its data, except while the host has
    // its Returning flag set.
    if (m_page && !FormsHost().Returning)
        RunGuarded([this] { m_page->RefreshData(); });
}

// ---- the tree ------------------------------------------------------------------------------------

void TfmFirmaNastaveni::BuildTree() {
    // With no unit open the tree, the page and the window's caption stay as they are.
    if (!IsFirmaOpen())
        return;
    // The page goes before its node does. It is freed without being asked to save, so a rebuild
    // does not pass through SaveCurrentPage.
    FreePage();
    QTreeWidget *tree = m_ui->twObsah;
    {
        // Keeps clear() and the reset of the current item from raising currentItemChanged, which
        // would run the save and page change on nodes that are just being deleted.
        const QSignalBlocker block(tree);
        tree->setUpdatesEnabled(false);
        tree->clear();
        const QString typ = SystemApp().Providers().UnitData().CurrentFirmaTypOrganizace();
        const std::vector<TUzelNastaveni> uzly = UzlyNastaveni(typ, variant::Subject);
        std::vector<QTreeWidgetItem *> items;
        // items runs parallel to uzly, so a node's Parent index finds the tree item made for that
        // parent earlier in this loop.
        for (const TUzelNastaveni &uzel : uzly) {
            QTreeWidgetItem *item =
                uzel.Parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[uzel.Parent]);
            item->setText(0, uzel.Caption);
            item->setData(0, kPageClassRole, uzel.PageClass);
            item->setExpanded(uzel.Expanded);
            items.push_back(item);
        }
        if (!items.empty()) {
            // The window takes the root node's caption, replacing the one UpdateVariantTexts set
            // just before.
            SetCaption(uzly.front().Caption);
            items.front()->setExpanded(true);
        }
        // Leaves no current node on purpose of the next selection: with previous null,
        // CurrentItemChanged skips the save and goes straight to ShowPage, even when the first
        // node is chosen.
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
        tree->setUpdatesEnabled(true);
    }
    m_ui->laHeader->clear();
}

// Counts nodes depth first, children of collapsed nodes included, the same way as NodeIndex, so
// the two are inverse to each other. Null for an index outside the tree.
QTreeWidgetItem *TfmFirmaNastaveni::NodeAt(int index) const {
    int i = 0;
    for (QTreeWidgetItemIterator it(m_ui->twObsah); *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

// Gives -1 for a null item, which SaveToIni stores when no node is current.
int TfmFirmaNastaveni::NodeIndex(const QTreeWidgetItem *item) const {
    int i = 0;
    for (QTreeWidgetItemIterator it(m_ui->twObsah); *it; ++it, ++i)
        if (*it == item)
            return i;
    return -1;
}

// Climbs from the node to its top-level parent and puts each caption in front, for example
// "Účetnictví - Saldokonto". A null item gives an empty string.
QString TfmFirmaNastaveni::NodePath(const QTreeWidgetItem *item) {
    QStringList parts;
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(QStringLiteral(" - "));
}

void TfmFirmaNastaveni::SelectFirstPage() {
    if (QTreeWidgetItem *first = NodeAt(0))
        m_ui->twObsah->setCurrentItem(first);
}

void TfmFirmaNastaveni::RefreshData() {
    BuildTree();
}

// Another unit may have another organisation type and therefore other nodes, so the tree is built
// anew. This leaves the window without a page until a node is selected.
void TfmFirmaNastaveni::CompanyChanged() {
    TfmAbsMdiData::CompanyChanged();
    BuildTree();
}

// The caption chosen here by variant stays visible only while no unit is open; otherwise BuildTree
// replaces it with the root node's. The ampersand, a menu's shortcut mark, has to be removed for a
// window title.
void TfmFirmaNastaveni::UpdateVariantTexts() {
    QString caption =
        TextPodleVarianty(QStringLiteral("&Nastavení firmy"), QStringLiteral("&Nastavení domácnosti"),
                          QStringLiteral("&Nastavení poplatníka"));
    SetCaption(caption.remove(u'&'));
    BuildTree();
}

// ---- pages ---------------------------------------------------------------------------------------

void TfmFirmaNastaveni::CurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous) {
    if (m_rebuilding)
        return;
    // The save comes before ShowPage because ShowPage frees the old page together with its working
    // copy. A false result means the page still holds something unsaved, so the move is taken
    // back.
    if (previous && m_page && !SaveCurrentPage()) {
        // The tree cannot refuse a move: the previous node comes back without a new round.
        const QSignalBlocker block(m_ui->twObsah);
        m_ui->twObsah->setCurrentItem(previous);
        return;
    }
    ShowPage(current);
}

void TfmFirmaNastaveni::ShowPage(QTreeWidgetItem *item) {
    if (!item)
        return;
    const QString pageClass = item->data(0, kPageClassRole).toString();
    // A page is kept while the class stays the same, so its loaded data and position survive a
    // move between two nodes that share it.
    if (!m_page || pageClass != m_pageClass) {
        WaitCursor wait;
        FreePage();
        m_pageClass = pageClass;
        if (const TPageFactory factory = PageFactory(pageClass)) {
            TfmFirmaAbsPage *page = factory();
            // The page has to know its window before RefreshData loads it, and m_page is set
            // before the steps below, whose handlers may ask for the current page.
            page->SetNastaveni(this);
            m_page = page;
            // Adding the box to the panel's layout moves it under the panel as its new parent.
            // From here on the page's controls are found through sbAllPage, not as children of the
            // page itself.
            m_ui->paPage->layout()->addWidget(page->sbAllPage());
            page->sbAllPage()->show();
            page->ApplyFieldMetadata();
            EmbedPage(page);
            page->RefreshData();
            // Comes after loading, so that the user's right has the last word on which controls
            // are enabled.
            page->AccessChanged();
            // The hint follows the grid's column as it follows the other controls.
            for (TFDBGrid *grid : page->sbAllPage()->findChildren<TFDBGrid *>())
                if (QItemSelectionModel *selection = grid->selectionModel())
                    connect(selection, &QItemSelectionModel::currentChanged, page,
                            [this] { RunGuarded([this] { ShowFieldHint(); }); });
        }
    }
    // The page is never shown as a window of its own, but FormCloseQuery uses this title for its
    // question, so it has to follow the node even when the page is kept.
    if (m_page)
        m_page->setWindowTitle(NodePath(item));
    m_ui->laHeader->setText(NodePath(item));
}

// Gives the page's scroll box back and deletes the page; calling it with no page does nothing. It
// does not save the page's data, which callers have to settle beforehand.
void TfmFirmaNastaveni::FreePage() {
    TfmFirmaAbsPage *page = m_page;
    if (!page)
        return;
    // The members are cleared first, so that handlers run during the release find no page rather
    // than one half taken apart.
    m_page = nullptr;
    m_pageClass.clear();
    ReleasePage(page);
    QScrollArea *box = page->sbAllPage();
    box->hide();
    // The scroll box goes back to its page, which frees it with itself.
    page->layout()->addWidget(box);
    // Stores the grids' column widths, so it has to run while the grids still exist, that is
    // before the delete.
    page->SaveSettings();
    delete page;
}

// True means the page may be left: nothing was unsaved, the save succeeded, or the changes were
// dropped. The base page reports itself as always modified, so a page that does not override
// IsPageModified is saved on each move.
bool TfmFirmaNastaveni::SaveCurrentPage() {
    if (!m_page || Terminating())
        return true;
    if (!m_page->IsPageModified())
        return true;
    // The pages only disable their controls without the right; their save writes the unit's
    // register entry and settings all the same, so the right is asked here again.
    if (!m_page->MaPravoZmenit())
        return m_page->CancelPage();
    if (!m_page->SavePage())
        return false;
    NotifySettingsChanged();
    return true;
}

// True lets the window close. Unlike a move in the tree it asks first: yes saves, no cancels, and
// any other answer keeps the window open. A user without the right is not asked, as there is
// nothing he could save; his changes are dropped.
bool TfmFirmaNastaveni::FormCloseQuery() {
    if (!m_page || Terminating() || !m_page->IsPageModified())
        return true;
    if (!m_page->MaPravoZmenit())
        return m_page->CancelPage();
    const int answer = MsgQuestion(
        m_page->windowTitle(),
        QStringLiteral("Chcete uložit provedené změny?\n\nAno - uložit změny\nNe - zrušit změny\nStorno - "
                       "pokračovat v editaci"),
        mb::YESNOCANCEL);
    if (answer == IDYES) {
        if (!m_page->SavePage())
            return false;
        NotifySettingsChanged();
        return true;
    }
    if (answer == IDNO)
        return m_page->CancelPage();
    return false;
}

bool TfmFirmaNastaveni::MayClose() {
    // Starts as false, so if the query is broken off by an error that RunGuarded handles, the
    // window stays open with its data.
    bool mayClose = false;
    RunGuarded([&] { mayClose = FormCloseQuery(); });
    return mayClose;
}

void TfmFirmaNastaveni::closeEvent(QCloseEvent *event) {
    // The question is skipped while the window is being made or destroyed, when it could not
    // sensibly stay open.
    if (!IsCreatingOrDestroying() && !MayClose()) {
        event->ignore();
        return;
    }
    TfmAbsMdiData::closeEvent(event);
}

void TfmFirmaNastaveni::FocusFirstControl() {
    QWidget *first = m_page ? m_page->FirstControl() : nullptr;
    ZaostriPrvek(first);
}

// ---- settings ------------------------------------------------------------------------------------

void TfmFirmaNastaveni::LoadFromIni(TExIniFile &ini) {
    TfmAbsMdiData::LoadFromIni(ini);
    const QString section = GetIniSection();
    const int split = ini.ReadInteger(section, QStringLiteral("SplitbarPos"), kSplit);
    m_ui->paLeft->setMinimumWidth(60);
    // The page panel is given at least 100 pixels. In a window 800 wide with a split of 190 it
    // gets 610; in one 250 wide the remaining 60 is raised to 100, and the splitter then shares
    // out the real width.
    m_ui->Splitter1->setSizes({split, std::max(100, width() - split)});
    int index = ini.ReadInteger(section, QStringLiteral("SelectedPage"), 0);
    int count = 0;
    for (QTreeWidgetItemIterator it(m_ui->twObsah); *it; ++it)
        ++count;
    // The saved position may lie beyond a shorter tree: 12 in a tree of 10 nodes becomes 9. An
    // empty tree gives -1, as does a saved -1, and then nothing is selected.
    index = std::min(index, count - 1);
    // Making the node current raises currentItemChanged, and that is what creates and loads the
    // page.
    if (index >= 0)
        m_ui->twObsah->setCurrentItem(NodeAt(index));
}

void TfmFirmaNastaveni::SaveToIni(TExIniFile &ini) {
    TfmAbsMdiData::SaveToIni(ini);
    const QString section = GetIniSection();
    // The page is remembered by its position in the tree, not by class, so adding or moving a node
    // in UzlyNastaveni changes which page a stored number means.
    ini.WriteInteger(section, QStringLiteral("SelectedPage"), NodeIndex(m_ui->twObsah->currentItem()));
    ini.WriteInteger(section, QStringLiteral("SplitbarPos"), m_ui->paLeft->width());
}

// ---- hints, keys, lookups and value helpers -----------------------------------------------------------

void TfmFirmaNastaveni::ShowFieldHint() {
    // The dictionary's hint of the active field wins; the control's tooltip serves when there is
    // no field or its hint is empty. An empty result clears the status bar.
    QWidget *control = GetActiveControl();
    TField *field = ActiveField();
    QString hint = field ? FormsHost().NapovedaPole(field) : QString();
    if (hint.isEmpty() && control)
        hint = control->toolTip();
    m_ui->StatusBar1->showMessage(hint);
    FormsHost().RefreshMenus();
}

void TfmFirmaNastaveni::ActiveControlChanged() {
    TfmAbsMdiData::ActiveControlChanged();
    ShowFieldHint();
}

void TfmFirmaNastaveni::FieldKey() {
    OpenListForActiveControl();
}

bool TfmFirmaNastaveni::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_ui->twObsah && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is swallowed even when no node is current, so the tree never handles it
            // itself.
            if (m_ui->twObsah->currentItem())
                FocusFirstControl();
            return true;
        }
    }
    return TfmAbsMdiData::eventFilter(watched, event);
}

void TfmFirmaNastaveni::keyPressEvent(QKeyEvent *event) {
    // Compares the whole modifier set, so Ctrl together with Shift does not count.
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Up)) {
        bool handled = false;
        RunGuarded([&] { handled = OpenListForActiveControl(); });
        // When no list was opened, the key goes on to the base class as an ordinary one.
        if (handled) {
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        TDataSet *ds = ActiveDataSet();
        QWidget *control = GetActiveControl();
        // An item view's cell editor is a child of the view's viewport, so the view itself is two
        // parents up.
        const bool inGridEditor = control && control->parentWidget() &&
                                  qobject_cast<QAbstractItemView *>(control->parentWidget()->parentWidget());
        // An open cell editor counts as an edit even while the table is still in browse state,
        // before anything has been written to it.
        if (ds && control && (ds->State() != dsBrowse || inGridEditor)) {
            // Esc belongs to the edit (its cancel), never to the window.
            event->accept();
            return;
        }
        event->accept();
        // In lookup mode Esc returns to the asking window without a value; otherwise it closes
        // this one.
        if (FormsHost().LookupMode() && LookupTarget())
            RunGuarded([this] { LookupReturn(false); });
        else
            CloseForm();
        return;
    }
    TfmAbsMdiData::keyPressEvent(event);
}

// The page may offer a lookup of its own; if it has none, the base class opens the usual one for
// the active field. Null means no source window could be had, and m_lookup is then left untouched.
TfmAbsMdiData *TfmFirmaNastaveni::LookupOpen() {
    TPageLookup own;
    if (!m_page || !m_page->OpenOwnLookup(own))
        return TfmAbsMdiData::LookupOpen();
    bool alreadyOpen = false;
    bool known = false;
    auto *source = qobject_cast<TfmAbsMdiData *>(FindAgendaForm(own.formClass, true, &alreadyOpen, &known));
    if (!source)
        return nullptr;
    // A register window that was open before the lookup stays open after it; one opened just for
    // the lookup is closed.
    m_lookup.closeSourceAfter = !alreadyOpen;
    m_lookup.keyFields = own.keyFields;
    m_lookup.keyValue = own.keyValue;
    // The target field is emptied because the page takes the chosen value itself in
    // AcceptOwnLookup, and a target left from an earlier lookup must not receive it.
    m_lookup.targetFieldName.clear();
    m_lookup.targetDataSet = nullptr;
    return source;
}

void TfmFirmaNastaveni::LookupAccept() {
    // The page is asked first; when it declines, the base class finishes the lookup.
    if (m_page && m_page->AcceptOwnLookup(m_lookup.source))
        return;
    TfmAbsMdiData::LookupAccept();
}

bool TfmFirmaNastaveni::TextHelperForActiveField() {
    TField *field = ActiveField();
    if (!field)
        return false;
    // The insurer's code is picked from its own list, and the name goes along into TskpZP when the
    // table has that field, so that the two stay in step.
    if (field->FieldName() == u"TskpZPKod") {
        QString kod = field->AsString();
        QString nazev;
        if (VyberZdravotniPojistovnu(kod, nazev)) {
            TDataSet *ds = field->DataSet();
            // A field accepts a value only while its table is in edit or insert state. Edit is
            // called after the choice, so cancelling the list does not open an edit.
            if (ds->State() != dsEdit && ds->State() != dsInsert)
                ds->Edit();
            field->SetAsString(kod);
            if (TField *jmeno = ds->FindField(QStringLiteral("TskpZP")))
                jmeno->SetAsString(nazev);
            if (QWidget *control = GetActiveControl())
                FocusControl(FindNextControl(control, 2), false);
        }
        // True even when the user cancelled the list: the helper did its work and no other one
        // should follow.
        return true;
    }
    return ChooseFromPickList(field);
}

bool TfmFirmaNastaveni::CalcForActiveField() {
    TField *field = ActiveField();
    if (!field)
        return false;
    // The result tells that a field was there to calculate for, not that a value was written.
    CalcToField(field);
    return true;
}

// ---- the single instance, its opener and its provider -------------------------------------------------

TfmFirmaNastaveni *fmFirmaNastaveni() {
    return OpenForm<TfmFirmaNastaveni>();
}

// Hands the provider over to the forms layer, which owns it from then on; other forms reach this
// window through it without knowing its class.
void RegisterFirmaNastaveni() {
    FormsProviders().CompanyWindow.Register(std::make_unique<TRegistersCompanyWindow>());
}

// Registers a factory under the window's name; the window itself is made when the factory is
// called.
void RegisterFirmaNastaveniForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoFirmaNastaveni),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmFirmaNastaveni>()); });
}
