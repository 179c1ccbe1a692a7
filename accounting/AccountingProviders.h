#pragma once
// The providers that the accounting data call of the subsystems above them, held by the current
// application object: each slot serves the registered provider, or its null one, which says
// plainly that the service is not available. The program's assembly lists the slots still
// unregistered.

#include "accounting/AgendaWindows.h"
#include "accounting/OpenItemSelection.h"
#include "accounting/PaidDocumentChoice.h"
#include "lib/Providers.h"

struct TAccountingProviders : TProviderSet {
    TProviderSlot<TVyberPZProvider, TNullVyberPZ> VyberPZ{*this, "TVyberPZProvider"};
    TProviderSlot<TVyberOtevrenychPolozekProvider, TNullVyberOtevrenychPolozek> VyberOtevrenychPolozek{
        *this, "TVyberOtevrenychPolozekProvider"};
    // The agenda windows that the rules ask about, without including them.
    TProviderSlot<TOknaAgendProvider, TNullOknaAgend> OknaAgend{*this, "TOknaAgendProvider"};
};
TAccountingProviders &AccountingProviders();
