#pragma once
// The import of one homebanking statement file into a series of bank statements: read by the
// reader of the format into the work table, tested against the series' own account and the
// processed period, and turned into statements and items on dmC. A file is imported whole or
// not at all: statements, items, paid amounts, journal rows, the series' next numbers, the
// header totals and the series totals are written in one save transaction, rolled back on any
// failure (a statement number in use, a receivable held by another station, a posting error).
// The marks of the new statements are set and the file is moved only after the commit. No
// question is asked while the file is imported.

#include "agendas/HomebankingVypisy.h"

#include <QtCore/QString>

// The own account bound to a series (the first LFIRMAUC.DB row of the series).
struct TUcetRadyHB {
    QString BaUcet;
    QString FormatHB; // empty when the account is not used for homebanking
    QString CestaKVypisu;
    bool Presunout = false;
    QString CestaProPresun;
};
TUcetRadyHB UcetRadyHB(const QString &rada);

struct TImportSouboruHB {
    bool Ok = false;
    QString Zprava; // the failure, or the warning of a success
};

// Imports the file into the series. The tables of dmC come back to their records.
TImportSouboruHB ImportujVypisHB(const QString &soubor, const QString &rada, const TUcetRadyHB &ucet);

// Moves the file into the folder: copied, the sizes compared, the source deleted; never over a
// file of that name. The message of the move, success or not.
QString PresunVypisHB(const QString &soubor, const QString &slozka, bool &presunut);
