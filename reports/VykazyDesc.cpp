#include "reports/VykazyDesc.h"

#include "platform/core/Exceptions.h"

#include <algorithm>

namespace {

struct Entry {
    const char *kod;
    int rok;
    const char *nazev;
};
constexpr Entry kVykazy[] = {
    {"KR2", 2002, "Kontrolní výpočty pro Rozvahu a Výkaz zisku a ztráty"},
    {"RP2", 2002, "Rozvaha v plném rozsahu"},
    {"RZ2", 2002, "Rozvaha ve zjednodušeném rozsahu"},
    {"VP2", 2002, "Výkaz zisku a ztráty v plném rozsahu"},
    {"VZ2", 2002, "Výkaz zisku a ztráty ve zjednodušeném rozsahu"},
    {"CF2", 2002, "Přehled o peněžních tocích (cash flow)"},
    {"DP2", 2002, "Podklady pro daň z příjmů právnických osob"},
    {"FP2", 2002, "Finanční analýza na základě výkazů v plném rozsahu"},
    {"FZ2", 2002, "Finanční analýza na základě výkazů ve zjednodušeném rozsahu"},
    {"ZK2", 2002, "Změna kapitálu"},
    {"RP", 2001, "Rozvaha v plném rozsahu"},
    {"RZ", 2001, "Rozvaha ve zkráceném rozsahu"},
    {"VP", 2001, "Výkaz zisku a ztráty v plném rozsahu"},
    {"VZ", 2001, "Výkaz zisku a ztráty ve zkráceném rozsahu"},
    {"CF", 2001, "Přehled o peněžních tocích (cash flow)"},
    {"DP", 2001, "Podklady pro daň z příjmů právnických osob"},
    {"FAP", 2001, "Finanční analýza na základě výkazů v plném rozsahu"},
    {"FAZ", 2001, "Finanční analýza na základě výkazů ve zjednodušeném rozsahu"},
};

} // namespace

void TVykazyDesc::Add(const QString &kod, int rok, const QString &nazev) {
    const auto at = std::lower_bound(m_list.begin(), m_list.end(), kod,
                                     [](const TVykazDesc &d, const QString &k) { return d.Kod < k; });
    if (at != m_list.end() && at->Kod == kod)
        throw Exception(QStringLiteral("Duplicitní kód výkazu %1.").arg(kod));
    m_list.insert(at, TVykazDesc{kod, rok, nazev});
}

const TVykazDesc *TVykazyDesc::Find(const QString &kod) const {
    const auto at = std::lower_bound(m_list.begin(), m_list.end(), kod,
                                     [](const TVykazDesc &d, const QString &k) { return d.Kod < k; });
    return at != m_list.end() && at->Kod == kod ? &*at : nullptr;
}

QStringList TVykazyDesc::GetKodyRoku(int rok) const {
    QStringList kody;
    for (const TVykazDesc &d : m_list)
        if (d.Rok == rok)
            kody << d.Kod;
    return kody;
}

QString TVykazyDesc::GetNazev(const QString &kod) const {
    const TVykazDesc *d = Find(kod);
    return d ? d->Nazev : kod;
}

int TVykazyDesc::GetRok(const QString &kod) const {
    const TVykazDesc *d = Find(kod);
    return d ? d->Rok : -1;
}

QString TVykazyDesc::GetNazevSRokem(const QString &kod) const {
    const TVykazDesc *d = Find(kod);
    return d ? d->Nazev + u' ' + QStringLiteral("pro rok %1").arg(d->Rok) : kod;
}

std::unique_ptr<TVykazyDesc> StandardVykazyDesc() {
    auto katalog = std::make_unique<TVykazyDesc>();
    for (const Entry &e : kVykazy)
        katalog->Add(QString::fromLatin1(e.kod), e.rok, QString::fromUtf8(e.nazev));
    return katalog;
}

QString TKatalogVykazu::NazevVykazu(const QString &vykazId) const {
    return m_katalog->Find(vykazId) ? m_katalog->GetNazevSRokem(vykazId) : QString();
}

QStringList TKatalogVykazu::KodyRoku(int rok) const {
    return m_katalog->GetKodyRoku(rok);
}
