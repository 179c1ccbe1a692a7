/*
 * Answers each company-list request with failure: the list is emptied, the error text filled and
 * false returned.
 */
#include "registers/DosFirmy.h"

#include "system/Logging.h"

TNullDosFirmy::TNullDosFirmy() : TNullProvider(lcSystem()) {}

bool TNullDosFirmy::NactiDosFirmy(const QString &, int, QList<TDosFirma> &firmy, QString &chyba) {
    Unanswered("NactiDosFirmy");
    firmy.clear();
    chyba = QStringLiteral("Čtení seznamu firem programu pro MS DOS není k dispozici.");
    return false;
}
