#include "agendas/AgendasSetup.h"

#include "accounting/AgendaWindows.h"
#include "agendas/BankImports.h"
#include "agendas/CFormulare.h"
#include "agendas/FormCSledovaneObdobi.h"
#include "agendas/FormCVyberUhrDoklPZ.h"
#include "agendas/FormLUzavPruv.h"
#include "agendas/Logging.h"
#include "lib/MessageBoxes.h"
#include "registers/AgendaServices.h"
#include "registers/LFormulare.h"

#include <memory>

namespace {

// The windows of module C for the registers. An opener answers whether its window is shown
// afterwards (the registers go on working in it), where the openers themselves answer whether
// it was open before.
class TAgendy : public TAgendyProvider {
public:
    bool Dostupny() const override { return true; }
    bool ShowCPokladna() override { return Zobrazeno(::ShowCPokladna, kOknoCPokladna); }
    bool ShowCBanka() override { return Zobrazeno(::ShowCBanka, kOknoCBanka); }
    bool ShowCPrevPrik() override { return Zobrazeno(::ShowCPrevPrik, kOknoCPrevPrik); }
    bool ShowCPZ() override { return Zobrazeno(::ShowCPZ, kOknoCPZ); }
    bool ShowCDenik() override { return Zobrazeno(::ShowCDenik, kOknoCDenik); }
    bool ShowCIntDokl() override { return Zobrazeno(::ShowCIntDokl, kOknoCIntDokl); }
    bool ShowCUzavOp() override { return Zobrazeno(::ShowCUzavOp, kOknoCUzavOp); }
    // The data-closing wizard and the tracked-period dialog come with their own windows.
    bool ZobrazLUzavPruv() override { return ::ZobrazLUzavPruv(); }
    void ObnovCFormulare(TExIniFile &ini) override { RestoreCForms(ini); }
    bool ShowSledovaneObdobi() override { return ::ShowSledovaneObdobi(); }

private:
    static bool Zobrazeno(bool (*opener)(), const char *className) {
        opener();
        return OtevrenyFormular(QLatin1String(className)) != nullptr;
    }
    static bool NeniKDispozici(const QString &what) {
        const QString text = what + QStringLiteral(" není k dispozici.");
        qCWarning(lcAgendas).noquote() << text;
        MsgWarning(QString(), text);
        return false;
    }
};

} // namespace

void RegisterAgendas() {
    RegisterAgendyProvider(std::make_unique<TAgendy>());
    // The choice of the paid document that the payments' rules open.
    RegisterVyberPZ();
    // The homebanking statement and postal-order imports of the bank-statements window.
    RegisterBankImportProvider(std::make_unique<THomebankingImports>());
}
