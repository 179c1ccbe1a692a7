#pragma once
// The conversion of a DOS installation's tables into the open unit: a table is opened with the
// layout of the metadata (its catalog entry for versions 5 and 6, the file "<table>.000" for 7
// and above), run through its import routine under a progress callback, counted and closed.
//
//   TVarnel5xCatalog katalog(instalace, 6);
//   ImportTabulky(&katalog, 6, {instalace, data1, data2}, "GROZVRH",
//                 [&](TKelmData &d, int krok, TImportSouhrn &souhrn, const TKelmProgress &p) {
//                     return ImportRozvrhu(d, krok, souhrn, p, rozvrh, doklady);
//                 },
//                 progress);
//
// The routines write in batch mode (no filter, confirmations, calculated fields or handlers of
// the target tables), mark every record they post, write their protocol into the import log
// (WriteLog) and stop between two records when the progress callback answers false (or
// raises): the record being written is always finished or cancelled, never left half-made.

#include "importexport/KelmData.h"
#include "registers/OlderImport.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class TFTable;
class TImportTabulekProvider;
class TdmL;

// (record number, record count, data file name) -> go on. Called with 0 before a table, with
// (count, count) after it, and by the routines while reading.
using TKelmProgress = std::function<bool(int zaznam, int celkem, const QString &soubor)>;

// An import routine: the open reader, the driver's step (the larger of 1 and a tenth of the
// records), the counters it shares with the driver (records transferred and not, errors; counted
// as they happen, so that they hold also when the routine is left by an exception), the
// progress; true when it reached the end of the table.
using TKelmRutina =
    std::function<bool(TKelmData &data, int krok, TImportSouhrn &souhrn, const TKelmProgress &progress)>;

// The folders a DOS company's tables are found in: the installation's program folder, and the
// first and the second data folder of the catalog's entries.
struct TKelmSlozky {
    QString Program;
    QString Data1;
    QString Data2;
};

// The file "<table>.000" of the folder, indexed, with the layout of the version's metadata;
// open, or null (after the error box "Chyba při převodu dat z %s.\n%s" when the layout is
// missing; silently for a file that is missing or damaged). `duvod`, when given, gets why.
std::unique_ptr<TKelmData> OtevriKelmSoubor(int verze, const QString &slozka, const QString &tabulka,
                                            QString *duvod = nullptr);

// Opens the table (through the catalog below version 7), calls progress(0, count), the routine,
// progress(count, count), and closes it. A table whose data file is missing is skipped without
// a box, whatever its description. False when the table did not open, the progress
// refused it, there is no routine, or the routine failed or raised (the routine has written
// its own protocol lines; nothing is raised further). The summary, when given, says whether the
// table was opened and handed to the routine (and else why not), whether the routine reached its
// end, and the routine's counts.
bool ImportTabulky(TKelmCatalog *katalog, int verze, const TKelmSlozky &slozky, const QString &tabulka,
                   const TKelmRutina &rutina, const TKelmProgress &progress, TImportSouhrn *souhrn = nullptr);

// The chart of accounts GROZVRH into LROZVRH.DB ("Import účetního rozvrhu"): Účet, Název,
// TypÚčtu (a single blank becomes "O"), PS_MD, PS_D, Celkem_MD and Celkem_D (when present),
// Sald and Daň as flags. A record that fails is cancelled and written to the protocol with the
// account, its name and the error; the table goes on.
bool ImportRozvrhu(TKelmData &data, int krok, TImportSouhrn &souhrn, const TKelmProgress &progress,
                   TFTable &rozvrh, TFTable &doklady);

// The targets of the receivables and payables import.
struct TCilePohledavek {
    TdmL &L;             // the document series (LDOKLADY.DB)
    TFTable &Pz;         // CPZ.DB
    TFTable &Meny;       // LMENY.DB
    TFTable &Adresy;     // LADRESY.DB
    QString MenaFirmy;   // the unit's currency (LFIRMA.DB Mena)
    QString SlozkaUtils; // where "PREFIXES.INI" is looked for (empty: the installation's UTILS)
};

// The batch of receivables and payables DAVPZ into CPZ.DB ("Import pohledávek a závazků"): each
// record a new document of its series (the series that begins Doklad1, numbered after the
// series' highest number), its partner from the address book, its amounts in the document's
// and the unit's currency and its VAT when it has a VAT date. A record whose series does not
// exist is not transferred and its designation goes to the protocol.
bool ImportPohledavek(TKelmData &data, int verze, TImportSouhrn &souhrn, const TKelmProgress &progress,
                      const TCilePohledavek &cile);

// The targets of the money-journal import and of its distribution.
struct TCileDeniku {
    TdmL &L;               // the document series (LDOKLADY.DB)
    TFTable &Denik;        // CDENIK.DB
    TFTable &Pokladna;     // CPOKL.DB
    TFTable &IntDokl;      // CINTDOKL.DB
    TFTable &Banka;        // CBANKA.DB
    TFTable &BankaP;       // CBANKAP.DB
    TFTable &Pz;           // CPZ.DB
    TFTable &Meny;         // LMENY.DB
    TFTable &Rozvrh;       // LROZVRH.DB
    TFTable &Adresy;       // LADRESY.DB (read through a cursor of its own)
    TFTable &Druhy;        // LDRUHY.DB (read through a cursor of its own)
    QString MenaFirmy;     // the unit's currency (LFIRMA.DB Mena)
    bool FirmaOtevrena;    // documents are written only into an open unit
    QString TypOrganizace; // the unit's kind: double or single entry, household
    QString SlozkaUtils;   // where "PREFIXES.INI" is looked for (empty: the installation's UTILS)
};

// The money journal DAVDEN ("Import peněžního deníku"): every row whose series exists becomes a
// new document of its series' agenda (cash voucher, internal document, bank statement with its
// item, or in a double-entry unit a receivable or payable), numbered after the highest number of
// the series in the journal, and a row of the run's work table, which the distribution matches
// by Kdy_Poř and Pořadí. The work table's path is given back (an older one given in is deleted).
// A record whose series does not exist is not transferred and its designation goes to the
// protocol; a record that fails is cancelled and written to the protocol with its error.
bool ImportPenDeniku(TKelmData &data, int verze, TImportSouhrn &souhrn, const TKelmProgress &progress,
                     const TCileDeniku &cile, QString &pracovniTabulka);

// The distribution DAVDEN1 ("Import rozúčtování"): each record matched with its row of the work
// table appends a journal row of that document with the record's accounts and amount (in a
// single-entry unit not for receivables and payables, in a household not at all; such a record
// still counts as transferred). A record without its row is an error and not transferred.
bool ImportRozuctovani(TKelmData &data, TImportSouhrn &souhrn, const TKelmProgress &progress,
                       const TCileDeniku &cile, const QString &pracovniTabulka);

// The server data folder of a DOS installation from its parameter table GPAR ("CestaNaServer"
// for versions 5 and 6, "CestaServ" for 7 to 9), with a trailing backslash; empty when none is
// set. False after the error box when the table or its field cannot be read.
bool ZjistiCestuNaServer(TKelmCatalog &katalog, int verze, const QString &slozkaFirmy, QString &cesta);

// The import of older tables that module L and module C call (registered at start-up).
std::unique_ptr<TImportTabulekProvider> NovyImportTabulek();
