/*
 * Reads the company list of a DOS installation through the reader class that matches its version
 * and hands it on as plain records. The provider is stateless: each call opens its own reader,
 * which is destroyed on return. The registration function puts it, the table import and the CSV
 * services in place, so it has to run before one of them is asked for.
 */
#include "registers/DosFirmy.h"
#include "importexport/ImportExportProviders.h"
#include "importexport/ImportKelm.h"
#include "importexport/KelmData.h"
#include "registers/OlderImport.h"
#include "registers/RegistersProviders.h"
#include "system/FolderLayout.h"

#include <memory>

namespace {

class TKelmDosFirmy : public TDosFirmyProvider {
public:
    bool NactiDosFirmy(const QString &slozka, int verze, QList<TDosFirma> &firmy, QString &chyba) override {
        firmy.clear();
        // A version outside 6 to 9 is no error: the list comes back empty with true.
        if (verze < 6 || verze > 9)
            return true;
        const QString dataPrg = JoinPath(slozka, QStringLiteral("DATAPRG"));
        std::unique_ptr<TKelmData> seznam;
        if (verze == 6)
            seznam = std::make_unique<TVarnelFirmy>(dataPrg);
        else
            seznam = std::make_unique<TVarnel7Firmy>(dataPrg);
        seznam->SetActive(true);
        if (!seznam->Active()) {
            // A damaged list says so; any other failure is the file that does not open.
            chyba = seznam->Stav() == TKelmStav::Porusen
                        ? seznam->Chyba()
                        : QStringLiteral("Nelze otevřít %1.").arg(seznam->FileName());
            return false;
        }
        // The fields are looked up once and follow the reader's current record, so Next() changes
        // what they return.
        const TKelmField *adresar = seznam->Find(QStringLiteral("Adresář"));
        const TKelmField *rok = seznam->Find(QStringLiteral("Rok"));
        const TKelmField *nazev = seznam->Find(QStringLiteral("Název"));
        for (seznam->First(); !seznam->Eof(); seznam->Next()) {
            TDosFirma firma;
            // Folder and year joined by a dot: "ABC" and "1999" give "ABC.1999".
            firma.Identifikace = adresar->AsTrimmedString() + u'.' + rok->AsTrimmedString();
            firma.Nazev = nazev->AsTrimmedString();
            if (firma.Nazev.isEmpty())
                firma.Nazev = firma.Identifikace;
            firmy << firma;
        }
        return true;
    }
};

} // namespace

void RegisterImportExportProviders() {
    RegistersProviders().DosFirmy.Register(std::make_unique<TKelmDosFirmy>());
    RegisterImportTabulekProvider(NovyImportTabulek());
    RegisterCsvServices();
}
