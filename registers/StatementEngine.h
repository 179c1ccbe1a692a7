#pragma once
// The statements engine, which the statement algorithms window asks to compute a statement and
// to copy template algorithms into a unit. The engine belongs to the report subsystem, a higher
// layer, which registers its provider in the application object at start-up; until then the
// null provider computes and copies nothing, and the window offers none of its commands.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class TVypocetVykazuProvider {
public:
    virtual ~TVypocetVykazuProvider() = default;
    // False when no engine is available at all.
    virtual bool Dostupny() const = 0;
    // Asks for the period in the dialog "Aktualizace stavu účtů" (od and do propose the dates
    // and return those chosen), computes the account states and evaluates the statement's
    // algorithms (values in thousands with v1000). radekKey comes in as the caller's position in
    // the algorithms (a primary-key text) and returns, on a failure, the row the computation
    // stopped at. False on cancel or failure; zprava holds the result or the error.
    virtual bool SpustAlgoritmus(TDateTime &od, TDateTime &doDne, const QString &vykazId, QString &radekKey,
                                 QString &zprava, bool v1000) = 0;
    // Whether the unit has algorithms of the statement; when not, zprava says which statement
    // is missing and how to complete it.
    virtual bool CheckAlgoritmus(const QString &vykazId, QString &zprava) = 0;
    // Copies the template algorithms of the codes from the template folder into the target
    // folder; with prepsat a code's existing algorithms are deleted first, and a code that still
    // has algorithms in the target is not copied.
    virtual void KopirujAlgoritmy(const QString &vzorSlozka, const QStringList &kody, bool prepsat,
                                  const QString &cilSlozka) = 0;
};

// The null provider: nothing computed, nothing copied.
class TNullVypocetVykazu : public TVypocetVykazuProvider {
public:
    bool Dostupny() const override { return false; }
    bool SpustAlgoritmus(TDateTime &, TDateTime &, const QString &, QString &, QString &zprava,
                         bool) override {
        zprava = QStringLiteral("Výpočet výkazů není k dispozici.");
        return false;
    }
    bool CheckAlgoritmus(const QString &, QString &zprava) override {
        zprava = QStringLiteral("Výpočet výkazů není k dispozici.");
        return false;
    }
    void KopirujAlgoritmy(const QString &, const QStringList &, bool, const QString &) override {}
};

// The provider registered in the current application object (the null one until a real one is
// registered); registering null puts the null one back.
TVypocetVykazuProvider &VypocetVykazuProvider();
void RegisterVypocetVykazuProvider(std::unique_ptr<TVypocetVykazuProvider> provider);
