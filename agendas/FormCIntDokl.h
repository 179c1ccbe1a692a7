#pragma once
// TfmCIntDokl, the internal-documents window: the internal documents (CINTDOKL.DB) of a single-
// or double-entry unit, series by series of agenda "ID", on the document window pattern without
// items. Its detail panel shows the accounts for double entry and the direction and money-journal
// column for single entry; in a household unit the window closes itself.

#include "agendas/FormCDoklad.h"

#include <memory>

class TFormsHost;

namespace Ui {
class fmCIntDokl;
} // namespace Ui

class TfmCIntDokl : public TfmCDoklad {
    Q_OBJECT
public:
    TfmCIntDokl();
    ~TfmCIntDokl() override;

    void CompanyChanged() override;

protected:
    void SetupDetail(QWidget *contents) override;

private:
    // The panel's layout for the unit's book-keeping kind.
    void RozlozPodleUcetnictvi();
    std::unique_ptr<Ui::fmCIntDokl> m_detail;
};

// The open window; null when it is closed.
TfmCIntDokl *fmCIntDokl();
// Registers the window's creator with the forms host under its class name (kOknoCIntDokl).
void RegisterCIntDoklForm(TFormsHost &host);
