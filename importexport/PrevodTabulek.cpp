/*
 * Passes the conversion's copy requests on to the agendas' table copy, adapting the progress
 * callback and, for a single file, splitting its path.
 */
#include "importexport/PrevodTabulek.h"

#include "lib/FTable.h"
#include "system/AgendaHelpers.h"

#include <QtCore/QFileInfo>

namespace {

// An empty callback stays empty. Wrapped in a lambda it would look usable and raise
// std::bad_function_call when called.
TCopyProgress ZaznamovyPrubeh(const TZaznamProgress &progress) {
    if (!progress)
        return {};
    return [progress](int zaznam, int celkem, const QString &) { progress(zaznam, celkem); };
}

} // namespace

void PrevedTabulku(const QString &staraSlozka, const QString &podslozka, TFTable &cil,
                   const TZaznamProgress &progress, const QString &zdrojovaTabulka) {
    CopyTableData(staraSlozka, podslozka, &cil, ZaznamovyPrubeh(progress), {}, zdrojovaTabulka);
}

void PrevedTabulkuZeSouboru(const QString &zdrojovySoubor, TFTable &cil, const TZaznamProgress &progress) {
    const QFileInfo soubor(zdrojovySoubor);
    // The folder is already complete, so the subfolder stays empty.
    CopyTableData(soubor.absolutePath(), QString(), &cil, ZaznamovyPrubeh(progress), {}, soubor.fileName());
}

bool KopirujZaznamy(TTable &zdroj, TFTable &cil, const QStringList &mapa, const TZaznamProgress &progress) {
    return CopyTableRows(&zdroj, &cil, mapa, ZaznamovyPrubeh(progress));
}
