#pragma once
// TfmPrgsImpDavky: the window "Import " of a DOS posting batch. Once it shows it runs the three
// phases (series, receivables and payables, the journal) on the application's thread; each
// phase's label turns bold while it runs and its mark shows when it is done; the bar and the
// counter follow the current table. "&Storno" stops the run at its next record; the result line
// says how it ended.
//
// ImportDavkyPoSpusteni and ImportDavkyZMenu locate the batch of the open unit, finish or undo
// what an earlier run left halfway, and run the window, whose phases commit each unit of the
// batch together with what becomes of its files: those of a table imported whole go, those of
// which nothing was written stay and those imported partly go aside; one box names each table
// kept or moved aside, and why.

#include "forms/FormAbs.h"
#include "importexport/ImportDavky.h"

#include <memory>

namespace Ui {
class fmPrgsImpDavky;
}

class TfmPrgsImpDavky : public TfmAbs, private TDavkaPosluchac {
    Q_OBJECT
public:
    explicit TfmPrgsImpDavky(QWidget *parent = nullptr);
    ~TfmPrgsImpDavky() override;

    Ui::fmPrgsImpDavky &Controls() { return *m_ui; }
    // Prepares the run of the phases; it starts once the window shows.
    void Spust(std::array<TFazeDavky, 3> faze);
    TIeDavkaDBThread *Vlakno() const { return m_vlakno.get(); }
    bool Zastaveno() const { return m_zastaveno; }

    void btStornoClick();

protected:
    void SetupDesign() override;
    void showEvent(QShowEvent *event) override;
    bool CanCloseByEsc() const override { return false; }
    bool CloseQuery() override;

private:
    void ZacatekFaze(int faze) override;
    void KonecFaze(int faze) override;
    void Prubeh(int zaznam, int pocet, const QString &soubor) override;
    void NaplanujBeh();
    void Beh();
    void KonecVlakna();

    std::unique_ptr<Ui::fmPrgsImpDavky> m_ui;
    std::unique_ptr<TIeDavkaDBThread> m_vlakno;
    bool m_zastaveno = false;
    bool m_naplanovano = false; // the start of the run is posted
};

// Runs the window over the batch of the source, modally; what became of its tables (files set
// aside go into a folder named after the time given).
void SpustImportDavky(const TZdrojDavky &zdroj, const QDateTime &kdy, TVysledekDavky &vysledek);
// After the DOS program ran for the open unit: imports its batch without asking.
void ImportDavkyPoSpusteni();
// The main window's command: asks first.
void ImportDavkyZMenu();
