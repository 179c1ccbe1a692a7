#pragma once
// TfmFirmaNastaveni: the settings of the open accounting unit in one workspace window. On the
// left the tree twObsah lists the pages by the unit's kind and the program variant; on the
// right the current page (a TfmFirmaAbsPage) lends its scroll box to paPage.
//
// Page changes: a page is made when its node is selected and freed when a node of another
// page class is selected (the root and "Základní údaje" share one page). Before the selection
// moves, a modified page is saved without a question; when the save fails the previous node is
// selected again. Closing asks the save question of a modified page. A save needs the right
// "Změnit" on the page's entity, checked here again: without it nothing is stored and the
// page's changes are dropped. A successful save tells every open window that the settings
// changed.
//
// The window is single-instance: fmFirmaNastaveni() is its open instance; the forms host makes
// it by its class name (the openers of module L bring it forward or have it made).

#include "forms/FormAbsMdi.h"
#include "system/ProgramVariant.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TfmFirmaAbsPage;
namespace Ui {
class fmFirmaNastaveni;
}

// One node of the tree: its caption, the class of the page it shows, the index of its parent
// node (-1 at the top) and whether it starts expanded.
struct TUzelNastaveni {
    QString Caption;
    QString PageClass;
    int Parent = -1;
    bool Expanded = false;
};

// The tree of a unit of the organisation type in the program variant, in display order.
std::vector<TUzelNastaveni> UzlyNastaveni(const QString &typOrganizace, TSubjectKind varianta);

// Makes the page of a class; null for a class that has no page yet.
using TPageFactory = std::function<TfmFirmaAbsPage *()>;
TPageFactory PageFactory(const QString &pageClass);

class TfmFirmaNastaveni : public TfmAbsMdiData {
    Q_OBJECT
public:
    TfmFirmaNastaveni();
    ~TfmFirmaNastaveni() override;

    QTreeWidget *twObsah() const;
    QWidget *paPage() const;
    QLabel *laHeader() const;
    QMenu *pmEditor() const { return m_pmEditor; }
    TfmFirmaAbsPage *CurrentPage() const { return m_page; }

    // Selects the first node when the tree has any.
    void SelectFirstPage();
    // The captions from the root to the node joined by " - ".
    static QString NodePath(const QTreeWidgetItem *item);
    // The node of the absolute index (in display order), null when none.
    QTreeWidgetItem *NodeAt(int index) const;
    int NodeIndex(const QTreeWidgetItem *item) const;

    // Saves the current page (the right checked first); true when nothing is left unsaved.
    bool SaveCurrentPage();
    // The close question of a modified page; true when the window may close.
    bool FormCloseQuery();
    // The close question, its failure shown and taken as a refusal.
    bool MayClose() override;
    // Shows the dictionary hint of the active field (else of the active control) in the status
    // bar.
    void ShowFieldHint();

    // ---- the form family ----
    void InitEntity() override;
    void RefreshData() override;
    void CompanyChanged() override;
    void UpdateVariantTexts() override;
    void ActiveControlChanged() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    bool DefaultRootColors() const override { return false; }

    // ---- lookup and value helpers ----
    TfmAbsMdiData *LookupOpen() override;
    void LookupAccept() override;
    bool TextHelperForActiveField() override;
    bool CalcForActiveField() override;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTree();
    // The page of the node shown (see the header); nil does nothing.
    void ShowPage(QTreeWidgetItem *item);
    void FreePage();
    void CurrentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void FocusFirstControl();
    // The field-key action on the active field.
    void FieldKey();

    std::unique_ptr<Ui::fmFirmaNastaveni> m_ui;
    QMenu *m_pmEditor = nullptr;
    TfmFirmaAbsPage *m_page = nullptr;
    QString m_pageClass;
    bool m_rebuilding = false;
};

// The open settings window; null while it is closed.
TfmFirmaNastaveni *fmFirmaNastaveni();
// Registers the provider of the settings window with the form family.
void RegisterFirmaNastaveni();
// Lets the host make the settings window by its class name.
void RegisterFirmaNastaveniForm(class TFormsHost &host);
