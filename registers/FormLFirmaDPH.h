#pragma once
// TfmLFirmaDPH: the VAT page. Whether the unit pays VAT (and quarterly) belongs to the unit's
// register entry (the working copy); the VAT period, its lock, the rounding and tolerance of
// the return belong to the settings record; the grid edits the unit's VAT supply types.
//
// A locked VAT period disables its two edits and names the user who locked it; "O&demknout"
// asks and unlocks it (the data module checks the right to change the settings, since its write
// goes past the table's events). The supply types stay read-only without that right. Ticking the
// Slovak processing clears the rounding and disables it.

#include "registers/FormFirmaAbsPage.h"

namespace Ui {
class fmLFirmaDPH;
}

class TfmLFirmaDPH : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaDPH();
    ~TfmLFirmaDPH() override;

    void RefreshData() override;
    void AccessChanged() override;
    void LoadPage() override;
    void StorePageInput() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

    // "O&demknout": the question, the unlock on Yes, and the new lock state shown.
    void btOdemknoutClick();
    // A click on the Slovak processing.
    void cbDPHSlovenskoClick();

protected:
    void SetupDesign() override;

private:
    // The lock of the VAT period and the rounding box by the Slovak processing.
    void ZobrazStav();

    std::unique_ptr<Ui::fmLFirmaDPH> m_ui;
};
