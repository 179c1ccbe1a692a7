#pragma once
// What the car-logbook and consumption-book reports ask of the office module, which lies above
// the report data: its tables of the open unit, the trip check of the current trip and the code
// chosen in the navigation of its two windows. The office module registers its provider in the
// application object; until then the null provider has no tables, and a report over them says
// "Modul kancelář není k dispozici.".

#include "lib/Providers.h"
#include "system/CheckList.h"

#include <QtCore/QString>

#include <memory>

class TTable;
struct TrppInfo;

enum class TKancelarTabulka { Auta, Jizdy, TypySpotreb, Spotreby };
enum class TKancelarOkno { KnihaJizd, Spotreby };

class TKancelarSestavyProvider {
public:
    virtual ~TKancelarSestavyProvider() = default;
    // The table of the office module of the open unit (KAUTA, KJIZDY, KTYPYSP, KSPOTREB); null
    // without the module.
    virtual TTable *Tabulka(TKancelarTabulka tabulka) = 0;
    // The trip check of the trips table's current record: errors and warnings (lists cleared
    // first).
    virtual void KontrolaJizdy(TCheckList &chyby, TCheckList &varovani) = 0;
    // The code of the vehicle or consumption type chosen in the window's navigation when the run
    // started (the run's info); empty when the window was not open or its root was chosen.
    virtual QString VybranyKod(const TrppInfo &info, TKancelarOkno okno) = 0;
};

class TNullKancelarSestavy : public TKancelarSestavyProvider, private TNullProvider {
public:
    TNullKancelarSestavy();
    TTable *Tabulka(TKancelarTabulka) override;
    void KontrolaJizdy(TCheckList &chyby, TCheckList &varovani) override;
    QString VybranyKod(const TrppInfo &, TKancelarOkno) override;
};

// The providers that the report data calls of the layers above it.
struct TReportDataProviders : TProviderSet {
    TProviderSlot<TKancelarSestavyProvider, TNullKancelarSestavy> Kancelar{*this, "TKancelarSestavyProvider"};
};
TReportDataProviders &ReportDataProviders();

TKancelarSestavyProvider &KancelarSestavyProvider();
// The table of the office module; raises "Modul kancelář není k dispozici." without it.
TTable &KancelarTabulka(TKancelarTabulka tabulka);
