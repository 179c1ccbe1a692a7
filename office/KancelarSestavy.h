#pragma once
// The office module's part in the car-logbook and consumption-book reports: the module's tables
// of the open unit, the trip check of the current trip and the code chosen in the tree of the
// car logbook or the consumption book window, as the run found it at its start.

#include "reportdata/OfficeReportData.h"

class TKancelarSestavy : public TKancelarSestavyProvider {
public:
    // Null without dmK.
    TTable *Tabulka(TKancelarTabulka tabulka) override;
    void KontrolaJizdy(TCheckList &chyby, TCheckList &varovani) override;
    // Empty for a closed window or its root.
    QString VybranyKod(const TrppInfo &info, TKancelarOkno okno) override;
};
