#pragma once
// TFirmyProvider: what the accounting-units manager and the new-unit wizard ask of the rest of
// the program: the owner of the current unit (opening a unit by its ID, closing it), the
// registers (module L's table of VAT record groups, the defaults of a new unit's company
// settings record, the company settings window) and the program settings dialog (its page of
// data sharing). Those parts register their provider in the application object at start-up;
// until then the null provider answers: no unit is opened or closed, nothing is initialised,
// no settings window can be offered (the wizard hides "N&astavit").

#include <QtCore/QtGlobal>

#include <memory>

class TFirmyProvider {
public:
    virtual ~TFirmyProvider() = default;

    // Opens the unit of the ID (stamp: its time of use is saved); false when no unit of the ID
    // is open afterwards (the reason was shown).
    virtual bool SwitchFirmaByIdMsg(qint32 id, bool stamp) = 0;
    // Closes the open unit; a unit whose data cannot be reached is told to the user.
    virtual void CloseFirma() = 0;
    // Binds module L's table of VAT record groups to its file "LSkZazPv.db", keeping its open
    // state.
    virtual void PrepniTabulkuSkZazPv() = 0;
    // Gives the open unit's company settings record its defaults.
    virtual void InicializujNastaveni() = 0;
    // Shows (or creates) the company settings window with the first node of its tree selected.
    virtual void ZobrazNastaveniFirmy() = 0;
    // Whether the program settings dialog can be opened on its page of data sharing, and
    // opening it there (modal).
    virtual bool CanNastavitSdileni() const = 0;
    virtual void NastavitSdileni() = 0;
};

// Nothing above the forms has registered: each service says so in the log and does nothing.
class TNullFirmyProvider : public TFirmyProvider {
public:
    bool SwitchFirmaByIdMsg(qint32 id, bool stamp) override;
    void CloseFirma() override;
    void PrepniTabulkuSkZazPv() override;
    void InicializujNastaveni() override;
    void ZobrazNastaveniFirmy() override;
    bool CanNastavitSdileni() const override;
    void NastavitSdileni() override;
};

// The provider of the current application object; the null provider until one is registered.
TFirmyProvider &FirmyProvider();
// Registers a provider (null: the null provider again).
void SetFirmyProvider(std::unique_ptr<TFirmyProvider> provider);
