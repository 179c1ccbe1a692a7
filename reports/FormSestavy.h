#pragma once
// TfmSestavy ("Sestavy"), the report manager: the tree of report groups and their definitions,
// where the user previews, prints or edits a report with its print range, period, printer and
// copies, keeps each printer's margins, copy and small-format settings, marks a group's default
// report, copies a definition, deletes a user's copy and restores an edited template. One
// instance at most, an MDI child of the main window.
//
// The nodes of the tree carry the groups and definitions of the report tree; the tree is built
// again whenever the groups are read again, so the window never keeps a definition beyond a
// rescan. Every control carries an "allowed" mark worked out for the selected node
// (UpdateControls); the enabled states follow the marks and the user's rights on the report
// manager (101 preview and print, 102 the other commands).

#include "forms/FormAbsMdi.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <map>
#include <memory>

class QAbstractButton;
class QMenu;
class QRadioButton;
class QTreeWidgetItem;
class TReportGroup;
class TReportRec;
namespace Ui {
class fmSestavy;
}

class TfmSestavy : public TfmAbsMdi {
    Q_OBJECT
public:
    // The data role of a node that holds the index of its picture.
    static constexpr int kIconRole = Qt::UserRole + 3;

    explicit TfmSestavy(QWidget *parent = nullptr);
    ~TfmSestavy() override;
    Ui::fmSestavy *ui() const { return m_ui.get(); }
    QMenu *PopupMenu1() const { return m_popup; }

    // The first node of a group of that folder name (exact case) with children becomes the
    // selected one and is expanded, unless the selection lies below it already; false when there
    // is none.
    bool SelectGroup(const QString &folder);
    // Selects the node of the definition file (full path, letter case ignored); false when none.
    bool SelectDefinition(const QString &fileName);
    // The definition of the selected node; null for a group or no selection.
    TReportRec *SelectedReport() const;
    // Builds the tree from the report groups.
    void FillTree();
    // Works out the allowed marks and the enabled states for the selected node.
    void UpdateControls();
    // The print range chosen: 0 all, 1 current, 2 marked, 3 by the filter, -1 none.
    int RangeKind() const;

    // The commands.
    void acNahledExecute();
    void acTiskExecute();
    void acUpravitExecute();
    void acZkopirovatExecute();
    void acSmazatExecute();
    void acObnovitExecute();
    void acNastavitVychoziExecute();
    void btSetObdobiClick();

    // The printer page: read for the program's current printer, written for it.
    void LoadPrinterPage();
    void SavePrinterPage();
    // Another program printer chosen in cbTiskarny.
    void cbTiskarnyChange();

    // The form family.
    void PreviewDefaultReport() override;
    void PrintDefaultReport() override;
    bool CanPrint() const override;
    void RefreshData() override;
    void CompanyChanged() override { RefreshData(); }
    void UpdateVariantTexts() override { RefreshData(); }
    void AccessChanged() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddGroup(TReportGroup &group, QTreeWidgetItem *parent, int level);
    void UpdateIcons();
    void SelectionChanging(QTreeWidgetItem *previous);
    // The definition's print settings from the controls ([Nastaveni] Kopii, PouzitVychoziTiskarnu,
    // Tiskarna).
    void StoreReportSettings(TReportRec &report);
    void RunSelected(int mode);
    // Stores the selected definition's print settings and empties the tree.
    void ClearTree();
    // Clears the tree (its definitions are about to go), reads the group again and rebuilds.
    void RescanGroup(TReportGroup *group);
    // After a command that renamed the definition's file: the pictures and marks again, or the
    // group read again when the file is gone.
    void AfterFileCommand(TReportRec &report);
    void StorePeriod();
    void RepairRange();
    // The steps of SetupDesign: the commands, their buttons and the pop-up menu; the tree of
    // definitions; the range, period and printer choices.
    void SetupCommands();
    void SetupTree();
    void SetupChoices();
    // The steps of UpdateControls: the marks the definition allows, those its table of marked
    // records allows, its default caption and description (returned, one line), the marks the
    // printer and the chosen range take away, and the controls enabled and shown by the marks.
    QList<QRadioButton *> RangeButtons() const;
    void AllowByDefinition(const TReportRec &report, bool printer);
    void AllowRangesBySource(const TReportRec &report);
    QString ShowDefinition(const TReportRec &report);
    void RefuseByChoices(const TReportRec *report, bool printer);
    void EnableByAllowed(const TReportRec *report, bool printer);

    std::unique_ptr<Ui::fmSestavy> m_ui;
    QMenu *m_popup = nullptr;
    QStringList m_popis;
    // The print command's own tip, shown again once a printer is installed.
    QString m_tiskTip;
    bool m_loadingPrinter = false;
    bool m_filling = false;
    // The allowed marks of the controls (by object), worked out by UpdateControls.
    std::map<const QObject *, bool> m_allowed;
};

// The open report manager; null when none is open.
TfmSestavy *fmSestavy();
// Brings the report manager forward, else opens it.
TfmSestavy *OpenSestavy();
