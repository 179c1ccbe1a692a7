/*
 * Hands requests for the table import to the registry in RegistersProviders, giving it ownership
 * of a newly registered provider, and supplies the refusal text.
 */
#include "registers/OlderImport.h"

#include "registers/RegistersProviders.h"

#include "platform/core/Application.h"

QString ImportNedostupnyText() {
    return QStringLiteral("Import dat ze starších verzí programu není k dispozici.");
}

TImportTabulekProvider &ImportTabulekProvider() {
    return RegistersProviders().ImportTabulek();
}

void RegisterImportTabulekProvider(std::unique_ptr<TImportTabulekProvider> provider) {
    RegistersProviders().ImportTabulek.Register(std::move(provider));
}
