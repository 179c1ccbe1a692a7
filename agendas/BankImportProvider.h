#pragma once
// The imports of the bank statements window: the homebanking statements and the postal orders,
// each read from a file of the folder the user last chose. They come with their own change and
// register their provider in the application object; until then the null provider says that
// the import is not available and nothing is imported.

#include "lib/Providers.h"

#include <QtCore/QString>

#include <memory>

class TfmCDoklad;

class TBankImportProvider {
public:
    virtual ~TBankImportProvider() = default;
    // Imports into the statements of the window; importDir is the folder offered first and,
    // after a file was chosen, that file's folder.
    virtual void ImportHomebanking(TfmCDoklad &okno, QString &importDir) = 0;
    virtual void ImportPostovnichPoukazek(TfmCDoklad &okno, QString &importDir) = 0;
};

// "Import z homebankingu není k dispozici." and "Import poštovních poukázek není k dispozici.".
class TNullBankImport : public TBankImportProvider, private TNullProvider {
public:
    TNullBankImport();
    void ImportHomebanking(TfmCDoklad &okno, QString &importDir) override;
    void ImportPostovnichPoukazek(TfmCDoklad &okno, QString &importDir) override;
};

// The providers that the agendas' windows call of the layers above them, held by the current
// application object; the program's assembly lists the slots still unregistered.
struct TAgendasProviders : TProviderSet {
    TProviderSlot<TBankImportProvider, TNullBankImport> BankImport{*this, "TBankImportProvider"};
};
TAgendasProviders &AgendasProviders();

TBankImportProvider &BankImportProvider();
// Registers the provider (null: the null one again); returns the one registered before.
std::unique_ptr<TBankImportProvider>
RegisterBankImportProvider(std::unique_ptr<TBankImportProvider> provider);
