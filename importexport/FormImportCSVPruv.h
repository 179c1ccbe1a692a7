#pragma once
// TfmImportCSVPruv ("Import souboru ..."): imports a file of separated values into a table. The
// page "Údaje" lists the file's columns with the table field each goes into and the value of
// the line previewed (moved through the file with "<<", "<", ">", ">>"); a double click or
// Enter chooses another field. The page "Nastavení" holds the separator and delimiter, how many
// lines go, what a line that collides with an existing record does and, for a detail table,
// whether the records stay with the current master record. The choices are kept per table in
// the user's "ex.ini" file, shared with the export. OK runs the checks and the import under a
// progress bar; Storno or closing meanwhile asks to stop.

#include "forms/FormsProviders.h"
#include "importexport/CsvImport.h"
#include "importexport/CsvOkna.h"

#include <memory>

class QTreeWidgetItem;
class TFDBGrid;
class TTable;
namespace Ui {
class fmImportCSVPruv;
}

class TfmImportCSVPruv : public csv::TfmAbsCsvPruv {
    Q_OBJECT
public:
    explicit TfmImportCSVPruv(QWidget *parent = nullptr);
    ~TfmImportCSVPruv() override;

    Ui::fmImportCSVPruv &Controls() { return *m_ui; }
    // Sets the wizard up with the file's text over the table and the caller's options.
    void Nastav(const QString &fileName, const QString &text, TTable *table, const TVolbaCSV &volba);
    const csv::TCsvImport &Import() const { return *m_import; }
    int NahledovyRadek() const { return m_radek; }
    // The error list of the last run (two lines per refused line).
    const QStringList &Chyby() const { return m_chyby; }

    // Handlers.
    void lbUdajeClickCheck(QTreeWidgetItem *item);
    void lbUdajeDblClick();
    void HeaderControl1SectionResize();
    void btFirstClick();
    void btPrevClick();
    void btNextClick();
    void btLastClick();
    void rbScopeClick();
    void FormatCharChanged();
    void btFmtOutlookClick();
    void btFmtExcelClick();
    void PageControl1Change();
    // OK: the checks and the import.
    void NextStep() override;
    void UpdateControls() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

protected:
    void SetupDesign() override;
    void FormDestroy() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void NactiNastaveni();
    void UlozNastaveni();
    // The columns anew from the first line with the boxes' separator and delimiter.
    void Mapuj();
    void NaplnSeznam();

    std::unique_ptr<Ui::fmImportCSVPruv> m_ui;
    TTable *m_table = nullptr;
    std::unique_ptr<csv::TCsvImport> m_import;
    TVolbaCSV m_volba;
    QStringList m_chyby;
    int m_radek = 1;
    bool m_plnim = false;
    // The option of the current master record is offered.
    bool m_sMasterem = false;
    bool m_nastaveno = false;
};
