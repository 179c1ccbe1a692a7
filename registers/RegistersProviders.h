#pragma once
// The providers that the registers call of other subsystems, held by the current application
// object: each slot serves the registered provider, or its null one, which says plainly that
// the service is not available. The program's assembly lists the slots still unregistered.

#include "lib/Providers.h"
#include "registers/AgendaServices.h"
#include "registers/CodeUsage.h"
#include "registers/DosFirmy.h"
#include "registers/OlderImport.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterNotices.h"
#include "registers/StatementCatalogue.h"
#include "registers/StatementEngine.h"

struct TRegistersProviders : TProviderSet {
    TProviderSlot<TImportTabulekProvider, TNullImportTabulek> ImportTabulek{*this, "TImportTabulekProvider"};
    TProviderSlot<TAgendyProvider, TNullAgendy> Agendy{*this, "TAgendyProvider"};
    TProviderSlot<TKatalogVykazuProvider, TNullKatalogVykazu> KatalogVykazu{*this, "TKatalogVykazuProvider"};
    TProviderSlot<TPouzitiKoduProvider, TNullPouzitiKodu> PouzitiKodu{*this, "TPouzitiKoduProvider"};
    TProviderSlot<TSeznamZaznamuProvider, TNullSeznamZaznamu> SeznamZaznamu{*this, "TSeznamZaznamuProvider"};
    TProviderSlot<TDosFirmyProvider, TNullDosFirmy> DosFirmy{*this, "TDosFirmyProvider"};
    TProviderSlot<TVypocetVykazuProvider, TNullVypocetVykazu> VypocetVykazu{*this, "TVypocetVykazuProvider"};
    TProviderSlot<TOknaRegistruProvider, TNullOknaRegistru> OknaRegistru{*this, "TOknaRegistruProvider"};
};
TRegistersProviders &RegistersProviders();
