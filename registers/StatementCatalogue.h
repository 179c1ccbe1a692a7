#pragma once
// The statement catalogue, which module L asks for the names of the financial statements (the
// statement algorithms show the name of their statement). The catalogue belongs to the report
// subsystem, a higher layer, which registers its provider in the application object at
// start-up; until then the null provider knows no statement and every name is empty.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class TKatalogVykazuProvider {
public:
    virtual ~TKatalogVykazuProvider() = default;
    // False when no catalogue is available at all.
    virtual bool Dostupny() const = 0;
    // The name of the statement with that three-character code; empty when there is none.
    virtual QString NazevVykazu(const QString &vykazId) const = 0;
    // The codes of the statements of that year.
    virtual QStringList KodyRoku(int rok) const = 0;
};

// The null provider: no catalogue, empty names.
class TNullKatalogVykazu : public TKatalogVykazuProvider {
public:
    bool Dostupny() const override { return false; }
    QString NazevVykazu(const QString &) const override { return {}; }
    QStringList KodyRoku(int) const override { return {}; }
};

// The provider registered in the current application object (the null one until a real one is
// registered); registering null puts the null one back.
TKatalogVykazuProvider &KatalogVykazuProvider();
void RegisterKatalogVykazuProvider(std::unique_ptr<TKatalogVykazuProvider> provider);
