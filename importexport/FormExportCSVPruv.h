#pragma once
// TfmExportCSVPruv ("Export dat"): writes a dataset into a file of separated values. The page
// "Údaje" lists the fields to tick and order (normal fields, then, when shown, the calculated
// and the system ones); the page "Nastavení" holds the separator, the delimiter and when it is
// used, which records go and, for a detail table, whether those of every master record go. The
// choices are kept per dataset in the user's "ex.ini" file, shared with the import. OK asks for
// the file and writes it under a progress bar; Storno or closing meanwhile asks to stop.

#include "forms/FormsProviders.h"
#include "importexport/CsvOkna.h"

#include <memory>
#include <vector>

class QListWidgetItem;
class TDataSet;
class TFDBGrid;
class TField;
namespace Ui {
class fmExportCSVPruv;
}

// One field of the dataset: whether it counts as a normal field and whether it is written.
struct TCSVUdajInfo {
    TField *Field = nullptr;
    bool Visible = true;
    bool Selected = true;
    bool Calculated() const;
    bool System() const { return !Visible && !Calculated(); }
};

class TfmExportCSVPruv : public csv::TfmAbsCsvPruv {
    Q_OBJECT
public:
    explicit TfmExportCSVPruv(QWidget *parent = nullptr);
    ~TfmExportCSVPruv() override;

    Ui::fmExportCSVPruv &Controls() { return *m_ui; }
    // Sets the wizard up over the dataset shown in the grid, with the caller's master option.
    void Nastav(TDataSet *dataSet, TFDBGrid *grid, const TVolbaCSV &volba);
    const std::vector<TCSVUdajInfo> &Udaje() const { return m_udaje; }
    // The ticked fields in the order of the list, which is the order of the file's columns.
    std::vector<TField *> VybranaPole() const;

    // Handlers.
    void lbUdajeClickCheck(QListWidgetItem *item);
    void ckShowClick();
    void btOznacitVseClick();
    void btFmtOutlookClick();
    void btFmtExcelClick();
    // OK: the checks, the file dialog and the writing.
    void NextStep() override;
    void UpdateControls() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

protected:
    void SetupDesign() override;
    void FormDestroy() override;

private:
    // The steps of NextStep.
    void NabidniVazby();
    // False, after telling the user, when two ticked fields share a caption.
    bool SloupceRozlisitelne();
    QString VyberSoubor();
    void NactiNastaveni();
    void UlozNastaveni();
    void NaplnSeznam();
    // The entries in the order the list shows after a drag, the others where they were.
    void PrevezmiPoradi();
    bool Exportuj();

    std::unique_ptr<Ui::fmExportCSVPruv> m_ui;
    TDataSet *m_dataSet = nullptr;
    TFDBGrid *m_grid = nullptr;
    // The fields the window's option requires of a file (ticked by default).
    QStringList m_povinne;
    std::vector<TCSVUdajInfo> m_udaje;
    QString m_soubor;
    bool m_plnim = false;
    bool m_nastaveno = false;
};
