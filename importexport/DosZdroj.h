#pragma once
// What the conversion of DOS and Zorv installations reads of them through the DOS-era reader:
// the version of a source's catalog, its company lists, and the server folder of a DOS
// installation. Kept in this one file so that the reader's own classes plug in here.
//
//   int verze = 0;
//   QString chyba;
//   if (!OtevriKatalogZdroje(DruhVarnelDos, slozka, verze, chyba)) MsgError(caption, chyba);
//   QList<TFirmaZdroje> firmy = NactiFirmyDos(DruhVarnelDos, slozka, verze);   // raises

#include "importexport/PrevodFirem.h"
#include "system/DmAbs.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The catalog of the source: for DOS the version 9, 8, 7, 6 (the first whose test holds) else
// 5; for Zorv the first year of 1998 to 2002 whose test holds. False with the message
// "Nelze otevřít %s." when the catalog file does not open.
bool OtevriKatalogZdroje(int druh, const QString &slozka, int &verze, QString &chyba);

// The company list "FIRMY.000" of a DOS installation ("DATAPRG", layout by version) or of a
// Zorv installation (by year; "{DATA}" first as "Vlastní firma" when that folder exists).
// Raises with the Czech message when the list does not open.
QList<TFirmaZdroje> NactiFirmyDos(int druh, const QString &slozka, int verze);

// The server data folder of a DOS installation for the company folder (empty when none is set,
// else with a trailing separator); false after an error box.
bool ZjistiCestuNaServer(int verze, const QString &slozkaFirmy, QString &server);

// The export of the Zorv installation's companies through its utility "UKelm.exe": the
// parameter list in the UTILS folder, the companies' old ".ini" files removed, the utility run
// and waited for. False with the reason when the list cannot be written or the utility does not
// start.
bool SpustExportZorv(int rok, const QString &zdroj, const QStringList &klice, QString &chyba);

// The catalog file of the source ("S.CAT" of a DOS installation, the year's catalog of Zorv).
QString KatalogZdroje(int druh, const QString &slozka, int verze);

// The modules of the conversion of a DOS company, by their bit in the module set.
enum TModulPrevodu {
    ModulDataProgramu = 0x01,
    ModulSeznamy = 0x02,
    ModulUcetnictvi = 0x04,
    ModulKancelar = 0x40
};

// Runs the DOS (or, for a Zorv source, the Zorv) conversion entry of the module's data module
// for the open unit: the catalog, the version, the three folders, whether only unpaid items are
// taken (the option word's low byte), the record and table progress and the option byte. A
// module not loaded converts nothing.
void PrevedModulDos(int modul, const TPrevodDosFirmy &prevod, int volbaByte, const TImportProgress &zaznamy,
                    const TImportProgress &tabulky);
