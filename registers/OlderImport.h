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

// The data folders of the DOS installation's company whose tables are imported: the first and
// the second data folder of its catalog entries (the batch files of versions 7 to 9 lie in the
// first one).
struct TImportSlozky {
    QString Data1;
    QString Data2;
};

// What became of one imported table: whether it was opened and handed to its routine, whether
// the routine reached the end of it, and the routine's counts (records transferred, records not
// transferred, errors). A table stopped, refused or never opened has not reached its end; one
// that could not be read says why (the reader's message, or the missing description).
struct TImportSouhrn {
    bool Otevrena = false;
    bool Dokoncena = false;
    int Preneseno = 0;
    int Nepreneseno = 0;
    int Chyb = 0;
    QString Chyba;
};

class TImportTabulekProvider {
public:
    virtual ~TImportTabulekProvider() = default;
    // False when the import is not available at all (nothing to call).
    virtual bool Dostupny() const = 0;
    // Imports the table of that source version through the routine; whether the routine reached
    // the end of the table. The catalog is the folder of the DOS installation (its program
    // folder, holding the catalog "S.CAT" through which versions 5 and 6 find their tables).
    virtual bool ImportTabulky(const QString &catalog, int version, const TImportSlozky &slozky,
                               const QString &tableName, TImportRutina rutina,
                               const TImportProgress &progress) = 0;
    // The same, with what became of the table. A provider that counts nothing tells only whether
    // the routine reached the end.
    virtual TImportSouhrn ImportTabulkySeSouhrnem(const QString &catalog, int version,
                                                  const TImportSlozky &slozky, const QString &tableName,
                                                  TImportRutina rutina, const TImportProgress &progress) {
        TImportSouhrn souhrn;
        souhrn.Dokoncena = ImportTabulky(catalog, version, slozky, tableName, rutina, progress);
        souhrn.Otevrena = souhrn.Dokoncena;
        return souhrn;
    }
};

// Not available: the callers say ImportNedostupnyText; nothing is imported.
class TNullImportTabulek : public TImportTabulekProvider {
public:
    bool Dostupny() const override { return false; }
    bool ImportTabulky(const QString &, int, const TImportSlozky &, const QString &, TImportRutina,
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
