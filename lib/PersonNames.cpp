#include "lib/PersonNames.h"

#include <array>

namespace {

constexpr std::array<const char16_t *, 12> Tituly = {u"Ing",  u"JUDr", u"MUDr", u"RNDr", u"MVDr", u"PaeDr",
                                                     u"PhDr", u"PhMr", u"Dr",   u"Prof", u"Bc",   u"Mgr"};
constexpr std::array<const char16_t *, 4> Hodnosti = {u"CSC", u"DRSC", u"PHD", u"MBA"};
constexpr qsizetype HodnostMax = 30;

bool StartsWord(const QString &text, qsizetype at) {
    return at == 0 || text[at - 1] == u' ' || text[at - 1] == u',';
}

bool EndsWord(const QString &text, qsizetype end) {
    return end == text.size() || text[end] == u'.' || text[end] == u' ' || text[end] == u',';
}

// The first place where the degree stands as a word of its own; -1 when none. A surname that
// merely contains the letters ("Bambas") keeps them.
qsizetype FindHodnost(const QString &text, QStringView hodnost) {
    for (qsizetype at = text.indexOf(hodnost, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(hodnost, at + 1, Qt::CaseInsensitive)) {
        if (StartsWord(text, at) && EndsWord(text, at + hodnost.size()))
            return at;
    }
    return -1;
}

// Takes the titles off the part of the first word before its last dot.
void OddelTituly(TJmenoOsoby &jmeno) {
    const qsizetype tecka = jmeno.Jmeno.lastIndexOf(u'.');
    if (tecka > 0) {
        QString zkoumana = jmeno.Jmeno.left(tecka + 1);
        jmeno.Jmeno = jmeno.Jmeno.mid(tecka + 1);
        QString tituly;
        for (const char16_t *titul : Tituly) {
            const QStringView hledany(titul);
            const qsizetype at = zkoumana.indexOf(hledany, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            qsizetype delka = hledany.size();
            if (at + delka < zkoumana.size() && zkoumana[at + delka] == u'.')
                ++delka;
            zkoumana.remove(at, delka);
            tituly = hledany.toString() + u'.' + tituly;
        }
        jmeno.Titul = tituly.trimmed();
        const QString zbylo = zkoumana.toUpper();
        if (!zbylo.isEmpty() && zbylo != u"P" && zbylo != u"P." && zbylo != u"PÍ" && zbylo != u"PÍ.")
            jmeno.Jmeno = (zkoumana + u' ' + jmeno.Jmeno).trimmed();
    }
    const QString velke = jmeno.Jmeno.toUpper();
    if (velke == u"PANÍ" || velke == u"PAN")
        jmeno.Jmeno.clear();
}

void OddelHodnost(TJmenoOsoby &jmeno) {
    for (const char16_t *hodnost : Hodnosti) {
        const qsizetype at = FindHodnost(jmeno.Zbytek, QStringView(hodnost));
        if (at < 0)
            continue;
        jmeno.Hodnost = jmeno.Zbytek.mid(at, HodnostMax);
        QString pred = jmeno.Zbytek.left(at).trimmed();
        if (pred.endsWith(u','))
            pred.chop(1);
        jmeno.Zbytek = pred.trimmed();
        return;
    }
}

} // namespace

TJmenoOsoby RozdelJmenoOsoby(const QString &celeJmeno) {
    TJmenoOsoby jmeno;
    const qsizetype mezera = celeJmeno.indexOf(u' ');
    if (mezera < 0) {
        jmeno.Jmeno = celeJmeno;
        return jmeno;
    }
    jmeno.Jmeno = celeJmeno.left(mezera);
    jmeno.Zbytek = celeJmeno.mid(mezera + 1);
    if (!jmeno.Jmeno.isEmpty())
        OddelTituly(jmeno);
    if (!jmeno.Zbytek.isEmpty())
        OddelHodnost(jmeno);
    return jmeno;
}
