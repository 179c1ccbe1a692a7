#pragma once
// TfmUdrzba ("Údržba dat"): the choice of the data sets of a maintenance run (the program data
// and any of the accounting units registered at this station) and of its options. Every line
// of the list has its work item from the opening of the dialog on; closed with OK, the dialog
// runs the checked items in the progress and protocol window. The options, the program-data
// line and the all-units box (when the user ticked it) are kept in the user's settings file;
// single unit lines are not.

#include "forms/FormAbs.h"
#include "maintenance/UdrzbaFirmaItem.h"

#include <memory>
#include <vector>

namespace Ui {
class fmUdrzba;
}
class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TUdrzbaItems;

class TfmUdrzba : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmUdrzba(QWidget *parent = nullptr);
    ~TfmUdrzba() override;

    Ui::fmUdrzba *ui() const { return m_ui.get(); }
    QListWidget *cklbObsah() const;
    QCheckBox *fckVsechnyFirmy() const;
    QPushButton *btOK() const;

    // The options as the dialog's controls give them.
    TUdrzbaOptions Options() const;
    // The items of the checked lines, in list order (the list does not own them).
    void CheckedItems(TUdrzbaItems &items) const;
    // Runs the checked items, when there are any, in the progress and protocol window.
    void RunChecked();

    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

protected:
    void SetupDesign() override;
    void AfterConstruction() override;

private:
    void FillList();
    void UpdateOK();
    void VsechnyFirmyClick();

    std::unique_ptr<Ui::fmUdrzba> m_ui;
    // Line by line: the work item and the check state remembered for the all-units box.
    std::vector<std::unique_ptr<TUdrzbaFirmaItem>> m_items;
    std::vector<bool> m_remembered;
    bool m_ownUpdate = false;
    bool m_filling = false;
    bool m_ckDataPrg = true;
    // The all-units box as the user set it (by a click, or by the setting they saved); the
    // dialog's own update of the box does not change it.
    bool m_ckVsechnyFirmy = false;
};

// The maintenance dialog, modal; closed with OK it runs the maintenance of the checked lines.
void UdrzbaDialog();
