#pragma once
// Small shared pieces of the year-end steps (YearEnd*.cpp): dates, amounts and deleting rows on
// the steps' own cursors.

#include "lib/NumberUtils.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include <QtCore/QString>

namespace uzaverka {

// Every amount the steps write: half away from zero to the hundredth.
inline double Halere(long double castka) {
    return double(RoundEx(-2, castka));
}

// The date of the record; 0 for none.
inline double Datum(const TDataSet *d, const char *pole) {
    const TField *f = d->FieldByName(QLatin1String(pole));
    return f->IsNull() ? 0.0 : double(f->AsDateTime());
}

inline QString Text(const TDataSet *d, const char *pole) {
    return d->FieldByName(QLatin1String(pole))->AsString();
}

inline double Cislo(const TDataSet *d, const char *pole) {
    return d->FieldByName(QLatin1String(pole))->AsFloat();
}

inline void Nastav(TDataSet *d, const char *pole, const QVariant &hodnota) {
    d->FieldByName(QLatin1String(pole))->SetAsVariant(hodnota);
}

// A document dated after x stays in the books, unless it is of the opening kind: that one goes,
// and the series' new opening document takes its amount.
template <class Modul> bool ZustavaPoUzaverce(Modul &l, const TDataSet *d, double x) {
    return Datum(d, "KdyUcPripad") > x && !l.JeDruhPS(Text(d, "Druh"));
}

// The designation and the home rate of a new opening document of the series.
inline void NastavHlavickuOtevreni(TDataSet *d, const QString &rada, const QString &cislo) {
    Nastav(d, "DoklRada", rada);
    Nastav(d, "DoklCislo", cislo);
    Nastav(d, "Doklad", rada + cislo);
    Nastav(d, "Kurz", 1.0);
    Nastav(d, "KurzMn", 1);
}

// Deletes the rows for which smazat answers true, in table order.
template <class Podminka> void SmazRadky(TTable &t, Podminka &&smazat) {
    t.First();
    while (!t.Eof()) {
        if (smazat(t))
            t.Delete();
        else
            t.Next();
    }
}

// Deletes the rows of the document (DoklRada, DoklCislo) through a range on the table's primary
// key, which begins with them.
inline void SmazRadkyDokladu(TTable &t, const QString &rada, const QString &cislo) {
    t.SetRange({rada, cislo}, {rada, cislo});
    t.First();
    while (!t.Eof())
        t.Delete();
    t.CancelRange();
}

} // namespace uzaverka
