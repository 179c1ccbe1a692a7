#include "accounting/PostingEngine.h"

#include "lib/MessageBoxes.h"

#include <memory>

namespace {

class TNeaktivniUctovaciStroj : public TUctovaciStroj {
public:
    TVysledekUctovani PostSingleRow(const TJednoduchyRadekUctovani &) override {
        Odmitni(u"PostSingleRow");
        // Odmitnuto is the one state that converts to false and stops the caller's save; BezVazeb
        // would let it go on without journal rows.
        return TVysledekUctovani::Odmitnuto;
    }
    TVysledekUctovani Zauctuj(const TPodvojnyRadekUctovani &) override {
        Odmitni(u"Zauctuj");
        return TVysledekUctovani::Odmitnuto;
    }
    TVysledekUctovani UnpostDocument(const QString &, const QString &, int, bool, int) override {
        Odmitni(u"UnpostDocument");
        return TVysledekUctovani::Odmitnuto;
    }
    bool AktualizujStavUhrady(const QString &, const QString &) override {
        return Odmitni(u"AktualizujStavUhrady");
    }
    bool NabidniDPHPoUhrade(const QString &, TDateTime) override { return Odmitni(u"NabidniDPHPoUhrade"); }

private:
    // Returns a constant false so the bool entries can refuse in one expression; operace must be
    // null-terminated, as fromUtf16 gets no length.
    static bool Odmitni(const char16_t *operace) {
        MsgError(QString(), QStringLiteral("Operaci %1 nelze provést, účtování do deníku není k dispozici.")
                                .arg(QString::fromUtf16(operace)));
        return false;
    }
};

} // namespace

std::unique_ptr<TUctovaciStroj> NovyNeaktivniUctovaciStroj() {
    return std::make_unique<TNeaktivniUctovaciStroj>();
}
