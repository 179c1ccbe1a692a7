#include "registers/OlderImport.h"

#include "platform/core/Application.h"

namespace {

class TNullImportTabulek : public TImportTabulekProvider {
public:
    bool Dostupny() const override { return false; }
    bool ImportTabulky(const QString &, int, const QString &, TImportRutina,
                       const TImportProgress &) override {
        return false;
    }
};

struct ImportProviderState {
    std::unique_ptr<TImportTabulekProvider> provider;
};

ImportProviderState &State() {
    return CurrentApplication().State<ImportProviderState>();
}

} // namespace

QString ImportNedostupnyText() {
    return QStringLiteral("Import dat ze starších verzí programu není k dispozici.");
}

TImportTabulekProvider &ImportTabulekProvider() {
    ImportProviderState &state = State();
    if (!state.provider)
        state.provider = std::make_unique<TNullImportTabulek>();
    return *state.provider;
}

void RegisterImportTabulekProvider(std::unique_ptr<TImportTabulekProvider> provider) {
    State().provider = std::move(provider);
}
