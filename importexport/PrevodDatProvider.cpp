// The import subsystem's answer to the main window's import commands: the conversion wizard of
// older installations, and the import of the posting batches the older program leaves. The CSV wizards and
// the DATEV export answer through the forms' own "not available" until their windows are registered here as
// well.

#include "forms/FormsProviders.h"
#include "importexport/FormImportPruv.h"
#include "importexport/FormPrgsImpDavky.h"
#include "importexport/ImportExportProviders.h"
#include "registers/OlderModuleLinkL.h"

#include <memory>

namespace {

class TPrevodDatImportExport : public TImportExportProvider {
public:
    void SpustExportCSV(QWidget *form, TDataSource *source, TFDBGrid *grid, const TVolbaCSV &volba) override {
        m_jine.SpustExportCSV(form, source, grid, volba);
    }
    void SpustImportCSV(const QString &fileName, QWidget *form, TDataSource *source, TFDBGrid *grid,
                        const TVolbaCSV &volba) override {
        m_jine.SpustImportCSV(fileName, form, source, grid, volba);
    }
    QString GetOpenFileName(const QString &filter, const QString &folder) override {
        return m_jine.GetOpenFileName(filter, folder);
    }
    bool PrevodDat(int kind) override { return SpustPrevodDat(kind); }
    void ExportDATEV(const QString &folder) override { m_jine.ExportDATEV(folder); }

private:
    TNullImportExport m_jine;
};

// The link of the older program whose posting batches are imported here.
class TOlderModuleLinkImport : public TOlderModuleLinkL {
public:
    void ImportBatches() override { ImportDavkyPoSpusteni(); }
};

} // namespace

void RegisterPrevodDat() {
    FormsProviders().ImportExport.Register(std::make_unique<TPrevodDatImportExport>());
    SetOlderModuleLink(std::make_unique<TOlderModuleLinkImport>());
}
