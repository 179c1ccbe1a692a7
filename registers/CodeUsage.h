#pragma once
// Where a register code is used: the where-used guards of module L (TdmL::RadaPouzita and the
// guards of kinds, columns and accounts) ask the accounting data, a higher layer, through this
// provider. The accounting subsystem registers its provider in the application object at
// start-up; until then the null provider finds no use, so nothing is refused.
//
// Each search returns the names of the agendas or lists that use the code, in the order of the
// search, each name once. A searched table that cannot be read raises its error: a failed search
// never passes as "not used".

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class TPouzitiKoduProvider {
public:
    virtual ~TPouzitiKoduProvider() = default;
    virtual QStringList RadaPouzita(const QString &rada) = 0;
    virtual QStringList DruhPouzit(const QString &druh) = 0;
    virtual QStringList SloupecPouzit(const QString &sloupec) = 0;
    virtual QStringList UcetPouzit(const QString &ucet) = 0;
};

// The null provider: no uses found.
class TNullPouzitiKodu : public TPouzitiKoduProvider {
public:
    QStringList RadaPouzita(const QString &) override { return {}; }
    QStringList DruhPouzit(const QString &) override { return {}; }
    QStringList SloupecPouzit(const QString &) override { return {}; }
    QStringList UcetPouzit(const QString &) override { return {}; }
};

// The provider registered in the current application object (the null one until a real one is
// registered); registering null puts the null one back.
TPouzitiKoduProvider &PouzitiKoduProvider();
void RegisterPouzitiKoduProvider(std::unique_ptr<TPouzitiKoduProvider> provider);

// The uses joined for the refusal: each name preceded by " ,", the leading separator removed
// ("Pokladna ,Bankovní výpisy").
QString SpojPouziti(const QStringList &uses);
// No uses: false, nothing shown. Otherwise the error box with the caption and the message,
// whose %1 is the code and %2 the joined uses; true (the caller aborts or puts the old code
// back).
bool OdmitniPouzityKod(const QString &caption, const QString &message, const QString &kod,
                       const QStringList &uses);
