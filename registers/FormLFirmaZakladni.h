#pragma once
// TfmLFirmaZakladni: the page of the unit's identity and contacts. The name, address, contacts
// and identity numbers belong to the unit's entry in the register of units and are edited in
// the working copy; the commercial register fields belong to the settings record. A household
// sees its own panel (paDU) without the department, IČO, DIČ and legal-person controls, and
// only the fields of the visible panel are ever written, so a household's stored IČO and DIČ
// stay as they are.
//
// Defaults from the post code (the plain edits' default-value request): the town and district
// of the municipality, the state ("SK" for a post code beginning with 9, "ČR" for another
// digit), the e-mail domain and, for a firm, the tax id from the municipality's tax office and
// the IČO. Typing a post code fills the town, district and state at once.

#include "registers/FormFirmaAbsPage.h"

class QLineEdit;
class TFEdit;
namespace Ui {
class fmLFirmaZakladni;
}

// The state of a post code: "SK" for one beginning with 9, "ČR" for another digit, else empty.
QString StatPodlePSC(const QString &psc);
// The e-mail default of a post code: "@.sk", "@.cz" or "@" by the same rule.
QString EmailPodlePSC(const QString &psc);
// The tax id default: the tax office number padded with "0" to three characters, "-" and the
// IČO.
QString DicPodleFU(const QString &cisloFU, const QString &ico);

class TfmLFirmaZakladni : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaZakladni();
    ~TfmLFirmaZakladni() override;

    // Whether the household panel is the one shown.
    bool Domacnost() const;

    void CompanyChanged() override;
    void LoadPage() override;
    void StorePageInput() override;
    bool ValidatePage() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;
    bool OpenOwnLookup(TPageLookup &lookup) override;
    bool AcceptOwnLookup(TfmAbsMdiData *source) override;
    void ApplyFieldMetadata() override;

    // The default of an edit from its panel's post code (town, district, state, e-mail, tax id).
    void VychoziHodnota(TFEdit *edit);
    // The links of the labels "E-mail" and "WWW".
    void EmailClick(bool domacnost);
    void WWWClick(bool domacnost);

protected:
    void SetupDesign() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The post code of the edit's panel was typed: town, district and state follow it.
    void PSCZmeneno(bool domacnost);

    std::unique_ptr<Ui::fmLFirmaZakladni> m_ui;
};
