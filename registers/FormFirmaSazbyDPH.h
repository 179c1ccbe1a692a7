#pragma once
// TfmFirmaSazbyDPH: the page of the VAT rates. The rates are one table for every unit of the
// installation (GDPH.DB of the global data module), so the page is guarded by the right to
// change the program settings, not the unit's settings.

#include "registers/FormFirmaAbsPage.h"

namespace Ui {
class fmFirmaSazbyDPH;
}

class TfmFirmaSazbyDPH : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmFirmaSazbyDPH();
    ~TfmFirmaSazbyDPH() override;

    qint32 EntitaPrava() const override;
    QWidget *FirstControl() const override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmFirmaSazbyDPH> m_ui;
};
