#pragma once
// TfmFirmy: the manager of the accounting units registered at this station (local units and
// network units registered here), sorted by designation, each line carrying the unit's ID;
// the open unit's line carries a check mark. It opens the selected unit (Use), starts the
// new-unit wizard (New) and deletes units (Delete, closing the open unit first). A search edit
// finds a line by any part of its designation (case-insensitive, wrapping; Ctrl+L to the next
// match). One instance at most.
//
// Rights on the secured entity of the units manager (110): 100 shows New, 103 shows Delete;
// Use is offered for units the user may access.

#include "forms/FormAbsSpravce.h"

#include <QtWidgets/QStyledItemDelegate>

#include <memory>

class QAction;
class QLineEdit;
class TfmMain;
namespace Ui {
class fmFirmySearch;
}

// The units list: the open unit's line carries a check mark before its text.
class TFirmyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TfmFirmy : public TfmAbsSpravce {
    Q_OBJECT
public:
    explicit TfmFirmy(QWidget *parent = nullptr);
    ~TfmFirmy() override;

    void FillList() override;
    void ReloadList() override { Fill(); }
    void RefreshData() override;
    void CompanyChanged() override { RefreshData(); }
    void UpdateVariantTexts() override;
    void UpdateButtons() override;
    void NewItem() override;
    void CopyItem() override {}
    void DeleteItem() override;
    void UseItem() override;

    QLineEdit *edVyhledat() const;
    QAction *xSearchNext1() const;
    // The ID carried by the selected line; 0 when none is selected.
    qint32 SelectedId() const;
    // Whether the line of the unit carries the check mark.
    bool IsMarked(int row) const;
    // Selects the line of the open unit, else the first line; the list gets the focus.
    void SelectCurrent();
    // Selects the first line from the selected one (then from the first) whose designation
    // holds the text of the search edit.
    void Search();
    void SearchNext();

protected:
    void SetupDesign() override;
    void FormDestroy() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Rebuilds the lines, keeping the selected unit.
    void Fill();
    // Nothing is unsaved anywhere; otherwise the refusal "text" is shown and false returned.
    bool NoUnsavedRecord(const QString &text);
    // The window's own keys; whether the key was consumed.
    bool FormKey(QKeyEvent *event);

    std::unique_ptr<Ui::fmFirmySearch> m_search;
};

// The open units manager; null when none is open.
TfmFirmy *fmFirmy();
// Brings the open units manager forward, else opens it.
TfmFirmy *OpenFirmy();
// Runs the new-unit wizard (refused while a record is unsaved); the open units manager reads
// its list again. Whether the wizard ran.
bool ZalozFirmu();
