#pragma once
// What the data closing asks of the office module: its tables taken for the year-end, its
// database inside the closing's transaction, and the two carry-overs (the car logbook, and the
// consumption book of a household). The office module registers its provider in the
// application object; until then the null provider says "Modul kancelář není k dispozici." and
// the closing is refused, since the trips and readings would stay uncarried.

#include "lib/Providers.h"
#include "platform/core/TDateTime.h"

#include <memory>

class TUzaverkaKancelareProvider {
public:
    virtual ~TUzaverkaKancelareProvider() = default;
    // Whether the module can take part; the null provider says it cannot.
    virtual bool Dostupny() = 0;
    // The module's tables reset, and the vehicles, trips and readings taken exclusively for batch
    // work; raises when any cannot be taken (the ones taken stay so until UkonciUzaverku).
    virtual void ZacniUzaverku() = 0;
    // Releases the tables ZacniUzaverku took; never raises.
    virtual void UkonciUzaverku() = 0;
    // The transaction of the module's database, started inside the closing's own.
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // The carry-overs at the closing date.
    virtual void UzaverkaKnihyJizd(TDateTime x) = 0;
    virtual void UzaverkaSpotreb(TDateTime x) = 0;
};

class TNullUzaverkaKancelare : public TUzaverkaKancelareProvider, private TNullProvider {
public:
    TNullUzaverkaKancelare();
    bool Dostupny() override; // "Modul kancelář není k dispozici."
    // The rest raises: nothing may be closed without the module.
    void ZacniUzaverku() override;
    void UkonciUzaverku() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    void UzaverkaKnihyJizd(TDateTime) override;
    void UzaverkaSpotreb(TDateTime) override;
};

// The providers of the data closing, held by the current application object.
struct TUzaverkaProviders : TProviderSet {
    TProviderSlot<TUzaverkaKancelareProvider, TNullUzaverkaKancelare> Kancelar{*this,
                                                                               "TUzaverkaKancelareProvider"};
};
TUzaverkaProviders &UzaverkaProviders();

TUzaverkaKancelareProvider &UzaverkaKancelareProvider();
// Registers the provider (null: the null one again); returns the one registered before.
std::unique_ptr<TUzaverkaKancelareProvider>
RegisterUzaverkaKancelareProvider(std::unique_ptr<TUzaverkaKancelareProvider> provider);
