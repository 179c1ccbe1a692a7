#include "importexport/ImportExportCommands.h"
#include "forms/FormsProviders.h"
#include "importexport/DatevExport.h"

namespace {

// The import and export commands of the data windows. The DATEV export of the journal writes
// its files here; the wizards of the CSV exchange and of the older versions' transfer are the
// not-available answers of the null class until they are built.
class TImportExportPrikazy : public TImportExportProvider {
public:
    void SpustExportCSV(QWidget *form, TDataSource *source, TFDBGrid *grid, const TVolbaCSV &volba) override {
        m_nebudovano.SpustExportCSV(form, source, grid, volba);
    }
    void SpustImportCSV(const QString &fileName, QWidget *form, TDataSource *source, TFDBGrid *grid,
                        const TVolbaCSV &volba) override {
        m_nebudovano.SpustImportCSV(fileName, form, source, grid, volba);
    }
    QString GetOpenFileName(const QString &filter, const QString &folder) override {
        return m_nebudovano.GetOpenFileName(filter, folder);
    }
    bool PrevodDat(int kind) override { return m_nebudovano.PrevodDat(kind); }
    void ExportDATEV(const QString &folder) override { ::ExportDATEV(folder); }

private:
    TNullImportExport m_nebudovano;
};

} // namespace

void RegisterImportExportCommands() {
    FormsProviders().ImportExport.Register(std::make_unique<TImportExportPrikazy>());
}
