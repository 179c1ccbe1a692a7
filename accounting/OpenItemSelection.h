#pragma once
// The open-item selection of the subledger, built by the report data preparation (a higher
// layer) and used by the year-end closing of a double-entry unit to carry its open items. The
// report data register their provider in the application object; until then the null provider
// refuses, so that a closing never goes on without its open items.

#include "lib/Providers.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <memory>

class TVyberOtevrenychPolozekProvider {
public:
    virtual ~TVyberOtevrenychPolozekProvider() = default;
    // Writes the table (file name) into the folder: the items of the accounts kept with open
    // items dated od .. doo (0: open), one row per document and pairing mark with the sums
    // CelkemMD and CelkemD, of the (Ucet, ParZnak) groups that are settled (vyrovnane) or that
    // are not. False when cancelled: no table is left. Errors go to the caller, no table left.
    virtual bool NevyrovnaneDoTabulky(const QString &tabulka, const QString &slozka, bool vyrovnane,
                                      TDateTime od, TDateTime doo) = 0;
};

// The null provider: raises "Výběr otevřených položek saldokonta není k dispozici.".
class TNullVyberOtevrenychPolozek : public TVyberOtevrenychPolozekProvider, private TNullProvider {
public:
    TNullVyberOtevrenychPolozek();
    bool NevyrovnaneDoTabulky(const QString &, const QString &, bool, TDateTime, TDateTime) override;
};

TVyberOtevrenychPolozekProvider &VyberOtevrenychPolozekProvider();
// Registers the provider (null: the null one again); returns the one registered before.
std::unique_ptr<TVyberOtevrenychPolozekProvider>
RegisterVyberOtevrenychPolozekProvider(std::unique_ptr<TVyberOtevrenychPolozekProvider> provider);
