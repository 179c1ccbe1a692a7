#pragma once
// The import of a file of realised postal orders (types A and A-V) into the current bank
// statement: the item carrying a batch's variable symbol becomes the batch's postal-fee item,
// and every order of the batch becomes a credit item of its own that takes over its receivable
// or payable by its variable symbol quietly. Symbols are compared without leading zeros and
// blanks on both sides, as the statement import stores them. The file is imported whole or not
// at all, in one save transaction; the statement's totals are counted anew at its end. A file
// whose batches match no item changes nothing.

#include "agendas/HomebankingImport.h"

#include <QtCore/QString>

// "Import poštovních poukázek": the caption and the texts of the command. The progress, when
// given, counts the file's lines.
TImportSouboruHB ImportujPostovniPoukazky(const QString &soubor, TPrubehImportu *prubeh = nullptr);
