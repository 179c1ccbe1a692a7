#pragma once
// TfmPrgsImportV58: the window "Import " of the payroll import from a DOS installation of
// version 5.8, and ImportMezdV58, the command around it: the questions, the closing of the data
// windows, the source, the run's log, the window, the maintenance of the unit and the protocol.
// This program keeps no payroll, so the transfer step of the window writes nothing; the frame
// around it is complete.

#include "forms/FormAbs.h"
#include "importexport/ImportDavky.h"

#include <QtCore/QPoint>

#include <memory>

namespace Ui {
class fmPrgsImportV58;
}

class TfmPrgsImportV58 : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmPrgsImportV58(QWidget *parent = nullptr);
    ~TfmPrgsImportV58() override;

    Ui::fmPrgsImportV58 &Controls() { return *m_ui; }
    void Nastav(const TZdrojDavky &zdroj);
    // The transfer between its wait cursor, then the result line (what the window's message
    // runs once it is shown).
    void Prenos();
    void btStornoClick();

protected:
    void SetupDesign() override;
    void showEvent(QShowEvent *event) override;
    bool CanCloseByEsc() const override { return false; }

private:
    // The payroll transfer: none in this program.
    void PrenosMezd();

    std::unique_ptr<Ui::fmPrgsImportV58> m_ui;
    TZdrojDavky m_zdroj;
    bool m_zobrazeno = false;
    bool m_zastaveno = false;
    bool m_chyba = false;
};

// Shows the window over the source, modally; its last position.
QPoint SpustImportV58(const TZdrojDavky &zdroj);

// The command "Varnel 5.8 (mzdy)".
void ImportMezdV58();
