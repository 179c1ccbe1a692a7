#pragma once
// The catalogue of the financial statements (TVykazyDesc): each statement's code of up to three
// characters, the year of its layout and its name, sorted by code. The program builds it once at
// start (StandardVykazyDesc) and hands it to the providers of the statement names and of the
// statements engine.

#include "registers/StatementCatalogue.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

struct TVykazDesc {
    QString Kod;
    int Rok = 0;
    QString Nazev;
};

class TVykazyDesc {
public:
    // Files the statement at its place in code order; a code already there raises
    // "Duplicitní kód výkazu %s.".
    void Add(const QString &kod, int rok, const QString &nazev);

    int Count() const { return int(m_list.size()); }
    const TVykazDesc &At(int index) const { return m_list.at(std::size_t(index)); }
    // The entry of the code (exact); null when the catalogue has none.
    const TVykazDesc *Find(const QString &kod) const;

    // The codes of that year in code order.
    QStringList GetKodyRoku(int rok) const;
    // The name; the code itself for a code outside the catalogue.
    QString GetNazev(const QString &kod) const;
    // The year of the layout; -1 for a code outside the catalogue.
    int GetRok(const QString &kod) const;
    // The name and " pro rok <year>"; the code itself for a code outside the catalogue.
    QString GetNazevSRokem(const QString &kod) const;

private:
    std::vector<TVykazDesc> m_list;
};

// The statements of the layouts of 2002 and of 2001.
std::unique_ptr<TVykazyDesc> StandardVykazyDesc();

// The statement names for module L: a statement of the catalogue is named with its year, any
// other code gets no name.
class TKatalogVykazu : public TKatalogVykazuProvider {
public:
    explicit TKatalogVykazu(std::shared_ptr<const TVykazyDesc> katalog) : m_katalog(std::move(katalog)) {}
    bool Dostupny() const override { return true; }
    QString NazevVykazu(const QString &vykazId) const override;
    QStringList KodyRoku(int rok) const override;

private:
    std::shared_ptr<const TVykazyDesc> m_katalog;
};
