#pragma once
// The company list of an installation of the DOS version of the program, which the settings
// page of the DOS link asks of the import subsystem (a higher layer, the reader of the DOS data
// files). Until that subsystem registers its provider, the null one answers that the list cannot
// be read.

#include "lib/Providers.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One company of the list: its name and its identification (its folder, ".", its year).
struct TDosFirma {
    QString Nazev;
    QString Identifikace;
};

class TDosFirmyProvider {
public:
    virtual ~TDosFirmyProvider() = default;
    // The companies of the list "FIRMY.000" in the installation's "DATAPRG" folder, in the
    // layout of the version (6 to 9). False with the error text when the list cannot be read.
    virtual bool NactiDosFirmy(const QString &slozka, int verze, QList<TDosFirma> &firmy, QString &chyba) = 0;
};

class TNullDosFirmy : public TDosFirmyProvider, protected TNullProvider {
public:
    TNullDosFirmy();
    bool NactiDosFirmy(const QString &, int, QList<TDosFirma> &, QString &chyba) override;
};
