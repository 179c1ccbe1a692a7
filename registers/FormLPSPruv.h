#pragma once
// TfmLPSPruv: the wizard that explains where the opening balances of a unit are entered: the
// cash (page "Pokladna"), the bank accounts ("Banka") and, in double-entry books only, the
// accounts ("Účty"). It enters nothing itself; its buttons open the document series window and
// the agendas concerned. Every page names the unit's posting kind for opening balances.
//
// The wizard is made by the creator RegisterLPSPruvForm registers with the forms host, which
// refuses while the document series window holds an unsaved record: that window comes to the
// front and says so.

#include "forms/FormAbsPruv.h"

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;
class TFormsHost;

namespace Ui {
class fmLPSPruv;
}

class TfmLPSPruv : public TfmAbsMdiPruv {
    Q_OBJECT
public:
    TfmLPSPruv();
    ~TfmLPSPruv() override;

    QStackedWidget *pcStranky() const;
    QLabel *laDruhPS(int page) const;
    QPushButton *Button(const char *name) const;

    bool WizardNext() override;
    void UpdateWizardButtons() override;
    void ShowPage() override;
    // "Z&avřít" on the last page, "&Další >>" elsewhere.
    void SetFinishCaption(bool last) override;

protected:
    void SetupDesign() override;
    void FormCreate() override;

private:
    std::unique_ptr<Ui::fmLPSPruv> m_pages;
};

// The open wizard; null when closed.
TfmLPSPruv *fmLPSPruv();

// Registers the wizard's creator with the forms host.
void RegisterLPSPruvForm(TFormsHost &host);
