#include "forms/FormsProviders.h"
#include "importexport/CsvOkna.h"
#include "importexport/DatevExport.h"
#include "importexport/FormImportPruv.h"
#include "importexport/ImportExportProviders.h"
#include "platform/db/TDataSource.h"

#include <memory>

namespace {

// The import and export services of the main window and the data windows: the conversion wizard of
// older installations, the CSV wizards and the DATEV export of the journal.
class TImportExportSluzby : public TImportExportProvider {
public:
    void SpustExportCSV(QWidget *form, TDataSource *source, TFDBGrid *grid, const TVolbaCSV &volba) override {
        if (source && source->DataSet())
            csv::SpustExportCSV(form, source->DataSet(), grid, volba);
    }
    void SpustImportCSV(const QString &fileName, QWidget *form, TDataSource *source, TFDBGrid *grid,
                        const TVolbaCSV &volba) override {
        if (source && source->DataSet())
            csv::SpustImportCSV(fileName, form, source->DataSet(), grid, volba);
    }
    QString GetOpenFileName(const QString &filter, const QString &folder) override {
        return csv::VyberSouborImportu(nullptr, filter, folder);
    }
    bool PrevodDat(int kind) override { return SpustPrevodDat(kind); }
    void ExportDATEV(const QString &folder) override { ::ExportDATEV(folder); }
};

} // namespace

void RegisterCsvServices() {
    FormsProviders().ImportExport.Register(std::make_unique<TImportExportSluzby>());
}
