#pragma once
// What the report framework gives module L for the financial statements: the names of the
// statements (TKatalogVykazu, VykazyDesc.h) and the statements engine (TVypocetVykazu), both over
// the one catalogue built when the program starts.

#include "registers/StatementEngine.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class TVykazyDesc;

// Copies the statement rows of each code from LALGORIT.DB of the template folder into that of
// the target folder, in one transaction of the target: with prepsat a code's rows in the target
// go first; a code that still has rows in the target is left alone. A template folder without
// the table shows "Vzorové algoritmy výkazů nebyly nalezeny (%s)." and changes nothing; any
// other failure changes nothing either and is raised.
void CopyAlgoritmy(const QString &vzorSlozka, const QStringList &kody, bool prepsat,
                   const QString &cilSlozka);

class TVypocetVykazu : public TVypocetVykazuProvider {
public:
    explicit TVypocetVykazu(std::shared_ptr<const TVykazyDesc> katalog) : m_katalog(std::move(katalog)) {}
    bool Dostupny() const override { return true; }
    // The period from the dialog "Aktualizace stavu účtů", then the computation over it.
    bool SpustAlgoritmus(TDateTime &od, TDateTime &doDne, const QString &vykazId, QString &radekKey,
                         QString &zprava, bool v1000) override;
    bool CheckAlgoritmus(const QString &vykazId, QString &zprava) override;
    void KopirujAlgoritmy(const QString &vzorSlozka, const QStringList &kody, bool prepsat,
                          const QString &cilSlozka) override;

private:
    std::shared_ptr<const TVykazyDesc> m_katalog;
};

// Builds the catalogue and registers both providers in the current application object.
void RegisterStatementProviders();
