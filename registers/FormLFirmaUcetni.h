#pragma once
// The settings pages of double entry that keep no register window of their own: the closing and
// rounding accounts and the kinds of payments (fields of the settings record), the opening open
// items of the ledger (module C's table), the invoice item pages of the stock module, and the
// unit's note (the working copy).
//
// The stock module is not part of the program: its two invoice pages show their grid of posting
// kinds and texts disabled, are never modified, and their save and cancel succeed.

#include "registers/FormFirmaAbsPage.h"

namespace Ui {
class fmLFirmaUctyUzaverky;
class fmLFirmaPSSaldo;
class fmLFirmaPoznamka;
class fmLFirmaNakupUct;
class fmLFirmaProdejUct;
} // namespace Ui

// TfmLFirmaUctyUzaverky: the accounts of the closing, the exchange and rounding differences and
// the advances, and the kinds of the invoice payments; modified, save and cancel concern the
// settings record alone.
class TfmLFirmaUctyUzaverky : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaUctyUzaverky();
    ~TfmLFirmaUctyUzaverky() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaUctyUzaverky> m_ui;
};

// TfmLFirmaPSSaldo: the ledger's open items taken over from an earlier period (module C); the
// grid follows the right to change the settings like any control.
class TfmLFirmaPSSaldo : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaPSSaldo();
    ~TfmLFirmaPSSaldo() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

protected:
    void SetupDesign() override;

private:
    TDataSet *Saldo() const;
    std::unique_ptr<Ui::fmLFirmaPSSaldo> m_ui;
};

// TfmLFirmaPoznamka: the note of the unit's register entry.
class TfmLFirmaPoznamka : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    TfmLFirmaPoznamka();
    ~TfmLFirmaPoznamka() override;
    void LoadPage() override;
    void StorePageInput() override;
    bool IsPageModified() override;
    bool SavePage() override;
    bool CancelPage() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaPoznamka> m_ui;
};

// The item kinds of received and issued invoices: never modified, their fields disabled.
class TfmLFirmaFakturyUct : public TfmFirmaAbsPage {
    Q_OBJECT
public:
    bool IsPageModified() override { return false; }
    void AccessChanged() override;
};

class TfmLFirmaNakupUct : public TfmLFirmaFakturyUct {
    Q_OBJECT
public:
    TfmLFirmaNakupUct();
    ~TfmLFirmaNakupUct() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaNakupUct> m_ui;
};

class TfmLFirmaProdejUct : public TfmLFirmaFakturyUct {
    Q_OBJECT
public:
    TfmLFirmaProdejUct();
    ~TfmLFirmaProdejUct() override;

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmLFirmaProdejUct> m_ui;
};
