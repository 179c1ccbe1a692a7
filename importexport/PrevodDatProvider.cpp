// The import of the posting batches that the older program leaves, behind its link. The conversion
// wizard is opened by the import and export services (CsvSluzby.cpp).

#include "importexport/FormPrgsImpDavky.h"
#include "importexport/ImportExportProviders.h"
#include "registers/OlderModuleLinkL.h"

#include <memory>

namespace {

// The link of the older program whose posting batches are imported here.
class TOlderModuleLinkImport : public TOlderModuleLinkL {
public:
    void ImportBatches() override { ImportDavkyPoSpusteni(); }
};

} // namespace

void RegisterPrevodDat() {
    SetOlderModuleLink(std::make_unique<TOlderModuleLinkImport>());
}
