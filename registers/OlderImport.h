#pragma once
// The import of one table of an older installation's catalog, which module L asks of the import
// subsystem (a higher layer). The import subsystem registers its provider in the application
// object at start-up; until then the null provider answers that the import is not available,
// and nothing is imported.

#include "lib/Providers.h"
#include "system/DmAbs.h"

#include <QtCore/QString>

#include <memory>

// The record handler that takes an imported table's records over.
enum class TImportRutina {
    Zadna,        // the table is opened, counted and closed; nothing is written
    UctovyRozvrh, // the chart of accounts
    DavkaPZ,      // the DOS-era batch of receivables and payables (DAVPZ)
    DavkaDeniku,  // the DOS-era batch of journal rows (DAVDEN)
    DavkaDeniku1, // its second part (DAVDEN1)
};

class TImportTabulekProvider {
public:
    virtual ~TImportTabulekProvider() = default;
    // False when the import is not available at all (nothing to call).
    virtual bool Dostupny() const = 0;
    // Imports the table of the catalog of that source version through the routine; whether the
    // routine reached the end of the table.
    virtual bool ImportTabulky(const QString &catalog, int version, const QString &tableName,
                               TImportRutina rutina, const TImportProgress &progress) = 0;
};

// Not available: the callers say ImportNedostupnyText; nothing is imported.
class TNullImportTabulek : public TImportTabulekProvider {
public:
    bool Dostupny() const override { return false; }
    bool ImportTabulky(const QString &, int, const QString &, TImportRutina,
                       const TImportProgress &) override {
        return false;
    }
};

// "Import dat ze starších verzí programu není k dispozici."
QString ImportNedostupnyText();

// The provider registered in the current application object (the null one until a real one is
// registered); registering null puts the null one back.
TImportTabulekProvider &ImportTabulekProvider();
void RegisterImportTabulekProvider(std::unique_ptr<TImportTabulekProvider> provider);
