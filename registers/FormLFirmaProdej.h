#pragma once
// The settings pages of the logo, the tax forms and invoicing.
//
// TfmLFirmaLogo keeps the picture printed on documents: the file "logo.bmp" in the unit's data
// folder. Any picture the program can read is taken and stored as a bitmap by writing a new
// file and renaming it over the old one, so a failure keeps the old logo. The page keeps nothing
// unsaved of its own and so counts as modified (the close question is asked on it).
//
// TfmLFirmaTiskopisy keeps the data pre-filled into new tax forms: fields of the settings record
// and the identity data of the unit's register entry (the working copy).
//
// TfmLFirmaProdej keeps the invoicing parameters (settings record) and the two texts printed
// above and below invoice items, stored as long texts of the system module under keys held in
// the settings record. The texts are stored when either memo loses the focus with a text that
// differs from the one last stored: both texts and both keys in one transaction, with the
// settings record's events suspended (which skips its right check, so the right to change the
// unit's settings is asked here) and restored on every path.

#include "registers/FormFirmaAbsPage.h"

class QImage;
class QLabel;
namespace Ui {
class fmLFirmaLogo;
class fmLFirmaTiskopisy;
class fmLFirmaProdej;
} // namespace Ui

class TfmLFirmaLogo : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaLogo();
    ~TfmLFirmaLogo() override;

    // Reads the picture and stores it as the logo; the error box and false when the file is no
    // picture or the logo cannot be written (the old logo stays).
    bool NactiLogo(const QString &fileName);
    // Clears the picture and deletes the logo file (errors ignored).
    void SmazLogo();
    // The picture shown.
    const QLabel *Obrazek() const { return m_obrazek; }

    void btNacistClick();

protected:
    void SetupDesign() override;

private:
    void ZobrazLogo();
    std::unique_ptr<Ui::fmLFirmaLogo> m_ui;
    QLabel *m_obrazek = nullptr;
};

class TfmLFirmaTiskopisy : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaTiskopisy();
    ~TfmLFirmaTiskopisy() override;

    void ApplyFieldMetadata() override;
    void LoadPage() override;
    void StorePageInput() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaTiskopisy> m_ui;
};

class TfmLFirmaProdej : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaProdej();
    ~TfmLFirmaProdej() override;

    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

    // Stores both texts when either differs from the one last stored; false when the store
    // failed (its error shown).
    bool UlozTexty();

protected:
    void SetupDesign() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::fmLFirmaProdej> m_ui;
    QString m_textNad, m_textPod;
};
