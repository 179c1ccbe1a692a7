/*
 * Passes the findings of a record's checks to the provider the application object holds, and
 * implements the provider for runs without windows, which logs them. The two free functions are
 * the way in, and one helper writes errors and warnings alike.
 */
#include "system/Nesrovnalosti.h"

#include "system/Logging.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

void LogLines(const QString &subject, const char *kind, const TCheckList &list) {
    for (const TCheckLine &line : list)
        qCWarning(lcSystem).noquote() << "Nesrovnalosti -" << subject << kind << line.Text;
}

} // namespace

void TNullNesrovnalosti::ShowList(const QString &subject, const TCheckList &list) {
    LogLines(subject, "(chyba):", list);
}

bool TNullNesrovnalosti::Show(const QString &subject, const TCheckList &errors, const TCheckList &warnings,
                              const QStringList &) {
    LogLines(subject, "(chyba):", errors);
    LogLines(subject, "(varování):", warnings);
    // Warnings do not count: two warnings and no error give false.
    return !errors.empty();
}

void ShowNesrovnalostiList(const QString &subject, const TCheckList &list) {
    SystemApp().Providers().Nesrovnalosti().ShowList(subject, list);
}

bool ShowNesrovnalosti(const QString &subject, const TCheckList &errors, const TCheckList &warnings,
                       const QStringList &okna) {
    // Decided here, so a provider is not asked about a record without findings.
    if (errors.empty() && warnings.empty())
        return false;
    return SystemApp().Providers().Nesrovnalosti().Show(subject, errors, warnings, okna);
}
