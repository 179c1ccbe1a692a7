#pragma once
// The imports of the bank-statements window: homebanking statement files into the selected
// series (HomebankingImport.h) and files of realised postal orders into the current statement
// (PostalOrders.h). Each chosen file is imported on its own; a failed file shows its reason at
// once and the next file goes on; the end reports how many files were chosen and processed.

#include "agendas/BankImportProvider.h"

class THomebankingImports : public TBankImportProvider {
public:
    void ImportHomebanking(TfmCDoklad &okno, QString &importDir) override;
    void ImportPostovnichPoukazek(TfmCDoklad &okno, QString &importDir) override;
};
