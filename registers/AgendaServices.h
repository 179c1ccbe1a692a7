#pragma once
// What the registers ask of the accounting agendas (a higher layer): the openers of the agenda
// windows, the data-closing wizard, the restore of the agenda windows at start-up and the dialog
// of the tracked period. The agendas register their provider in the application object at
// start-up; until then the null provider opens nothing and answers false, so a register window
// that offers one of these commands simply gets nothing.

#include <memory>

class TExIniFile;

class TAgendyProvider {
public:
    virtual ~TAgendyProvider() = default;
    // False for the null provider (nothing behind the calls).
    virtual bool Dostupny() const = 0;
    // Each opens its agenda window as an MDI child under the wait cursor, or brings the open one
    // forward; whether a window is shown.
    virtual bool ShowCPokladna() = 0;
    virtual bool ShowCBanka() = 0;
    virtual bool ShowCPrevPrik() = 0;
    virtual bool ShowCPZ() = 0;
    virtual bool ShowCDenik() = 0;
    virtual bool ShowCIntDokl() = 0;
    virtual bool ShowCUzavOp() = 0;
    // The data-closing wizard, opened or brought forward.
    virtual bool ZobrazLUzavPruv() = 0;
    // Re-creates the agenda windows the user's StartUp section lists (an open unit only).
    virtual void ObnovCFormulare(TExIniFile &ini) = 0;
    // The dialog "Sledované období", modal: it sets the tracked period of the settings record
    // and rebuilds the turnovers; whether the user confirmed it.
    virtual bool ShowSledovaneObdobi() = 0;
};

// The null provider: it opens nothing and answers false.
class TNullAgendy : public TAgendyProvider {
public:
    bool Dostupny() const override { return false; }
    bool ShowCPokladna() override { return false; }
    bool ShowCBanka() override { return false; }
    bool ShowCPrevPrik() override { return false; }
    bool ShowCPZ() override { return false; }
    bool ShowCDenik() override { return false; }
    bool ShowCIntDokl() override { return false; }
    bool ShowCUzavOp() override { return false; }
    bool ZobrazLUzavPruv() override { return false; }
    void ObnovCFormulare(TExIniFile &) override {}
    bool ShowSledovaneObdobi() override { return false; }
};

// The provider registered in the current application object (the null one until a real one is
// registered); registering null puts the null one back.
TAgendyProvider &AgendyProvider();
void RegisterAgendyProvider(std::unique_ptr<TAgendyProvider> provider);
