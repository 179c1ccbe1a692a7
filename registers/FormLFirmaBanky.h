#pragma once
// The two settings pages of the unit's own bank accounts (LFIRMAUC).
//
// TfmLFirmaBaUcty lists the accounts. After a successful post the main account (the first one
// marked Hlavni) is carried into the unit's register entry: its number, bank code, specific
// symbol, name and place; without a main account those five fields are cleared. The post and
// the store of the entry are one transaction: either both are written or neither.
//
// TfmLFirmaHomebanking keeps per account its document series and the file exchange with the
// bank. The format, client and path controls (and their four "Procházet" buttons) are enabled
// exactly while "Používat pro účet homebanking" is ticked, which follows the current account.
// The communication program is chosen from any file; the agendas start it with an argument
// list, never through a shell.
//
// On both pages an edit belongs to the own-bank-accounts window while that window is open: it
// neither makes the page modified nor is posted by it.

#include "registers/FormFirmaAbsPage.h"

class QAbstractButton;
class TFieldDataLink;
namespace Ui {
class fmLFirmaBaUcty;
class fmLFirmaHomebanking;
} // namespace Ui

// The protocol the two pages share.
class TfmLFirmaUctyAbs : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    void AccessChanged() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

protected:
    void Pripoj(TFDBGrid *grid, QAbstractButton *seznam);
    TFDBGrid *m_grid = nullptr;
};

class TfmLFirmaBaUcty : public TfmLFirmaUctyAbs {
    Q_OBJECT
public:
    TfmLFirmaBaUcty();
    ~TfmLFirmaBaUcty() override;
    void CompanyChanged() override;
    bool SavePage() override;

    // Writes the main account of the list into the working copy (the five bank fields cleared
    // first); the list is left on that account, or past the last one when none is marked.
    void PrevezmiHlavniUcet();

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaBaUcty> m_ui;
};

class TfmLFirmaHomebanking : public TfmLFirmaUctyAbs {
    Q_OBJECT
public:
    TfmLFirmaHomebanking();
    ~TfmLFirmaHomebanking() override;
    void AccessChanged() override;

    // The enabling of the account's exchange controls by its homebanking flag.
    void NastavPovoleni(bool homebanking);
    // The four "Procházet" buttons.
    void btCestaProPPClick();
    void btKomunikSWClick();
    void btCestaKVypisuClick();
    void btPresunClick();

protected:
    void SetupDesign() override;

private:
    // The folder dialog; a chosen folder goes into the current account's field.
    void VyberSlozku(const QString &title, const char *field);
    void Zapis(const char *field, const QString &value);
    std::unique_ptr<Ui::fmLFirmaHomebanking> m_ui;
    // Follows the flag of the current account (the check box shows it without a signal).
    std::unique_ptr<TFieldDataLink> m_pouzivaHB;
};
