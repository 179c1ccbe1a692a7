/*
 * Passes requests about accounting units on to free functions and to module L through one provider
 * object, which has to be registered before anyone asks for it. Module L is fetched anew for each
 * request, and while there is none its two requests do nothing.
 */
#include "registers/UnitServices.h"

#include "forms/CurrentFirma.h"
#include "forms/FirmyProvider.h"
#include "forms/FormNastPrg.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "lib/MessageBoxes.h"
#include "registers/DmL.h"
#include "system/ProgramVariant.h"
#include "system/WindowNames.h"

namespace {

class TUnitServices : public TFirmyProvider {
public:
    // The leading :: reaches the free function; without it the method would call itself without
    // end.
    bool SwitchFirmaByIdMsg(qint32 id, bool stamp) override { return ::SwitchFirmaByIdMsg(id, stamp); }
    void CloseFirma() override { ::CloseFirmaMsg(); }
    void PrepniTabulkuSkZazPv() override {
        if (TdmL *l = dmL())
            l->PrepniTabulkuSkZazPv();
    }
    void InicializujNastaveni() override {
        if (TdmL *l = dmL())
            l->InicializujNastaveni();
    }
    // The settings window opens through its opener, once the registers have one.
    void ZobrazNastaveniFirmy() override {
        // Starts as false, so the warning appears unless the lookup reports the window as known.
        bool known = false;
        FormsHost().FindAgendaForm(QLatin1String(kOknoFirmaNastaveni), true, nullptr, &known);
        if (!known)
            MsgWarning(QString(), QStringLiteral("Nastavení %1 není k dispozici.").arg(NazevUJ(2)));
    }
    bool CanNastavitSdileni() const override { return true; }
    // Page 0 of the program settings is the data sharing.
    void NastavitSdileni() override { ZobrazNastaveniProgramu(0); }
};

} // namespace

void RegisterUnitServices() {
    SetFirmyProvider(std::make_unique<TUnitServices>());
}
