#pragma once
// TfmLFirmaObdobi: the page of the processed period (records dated outside it cannot be
// entered, changed or deleted), the tracked period of the posting kinds and, for double entry,
// the date on which the books were opened (the working copy's DatumOtevUcetKnih).
//
// The radio buttons follow the two period edits: a month's button is on exactly when the
// period is that whole month, "celý rok" for 1 January to 31 December of one year,
// "neomezené období" when neither date is set. A click on a button sets the period in the year
// of today's date. The two directions never run inside one another.

#include "registers/FormFirmaAbsPage.h"

#include <QtCore/QDate>

#include <functional>

class QRadioButton;
namespace Ui {
class fmLFirmaObdobi;
}

class TfmLFirmaObdobi : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaObdobi();
    ~TfmLFirmaObdobi() override;

    // Today's date of the radio buttons (a test sets its own).
    std::function<QDate()> Dnes = [] { return TDateTime::today().toDate(); };
    // The radio button of the month 1 to 12, "celý rok" (13) or "neomezené období" (0).
    QRadioButton *Tlacitko(int mesic) const;

    void CompanyChanged() override;
    void AccessChanged() override;
    void LoadPage() override;
    void StorePageInput() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

    // Selects the radio buttons by the two period edits.
    void SynchronizujTlacitka();
    // A click on the button of the month 1 to 12, "celý rok" (13) or "neomezené období" (0).
    void TlacitkoClick(int mesic);

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaObdobi> m_ui;
    bool m_synchronizace = false;
};
