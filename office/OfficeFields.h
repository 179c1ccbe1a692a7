#pragma once
// Small helpers the office module's rules share (office/*.cpp only).

#include "platform/core/TDateTime.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QtCore/QString>

class TFTable;
class TTable;
#include <QtCore/QVariant>

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

namespace kancelar {

// The vehicle categories: letter and name.
inline constexpr std::array<std::pair<const char *, const char *>, 4> kKategorie{{
    {"M", "Motocykl"},
    {"O", "Osobní vozidlo"},
    {"N", "Nákladní vozidlo"},
    {"Z", "Zvláštní vozidlo"},
}};

inline TField *Pole(const TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name));
}
inline QString Txt(const TDataSet *d, const char *name) {
    return Pole(d, name)->AsString();
}
// An empty number is 0.
inline double Num(const TDataSet *d, const char *name) {
    const TField *f = Pole(d, name);
    return f->IsNull() ? 0.0 : f->AsFloat();
}
// A date in days; 0 when empty.
inline double Dny(const TDataSet *d, const char *name) {
    const TField *f = Pole(d, name);
    return f->IsNull() ? 0.0 : double(f->AsDateTime());
}
// Element i of a record's values taken by RecordToVariant; Null when there are none.
inline QVariant StaraHodnota(const QVariant &stare, int index) {
    const QVariantList list = stare.toList();
    return index >= 0 && index < list.size() ? list.at(index) : QVariant();
}

// Whether the table's file holds a record whose field equals the value, and a field of the first
// such record (def when none). They read on a cursor of their own, so the table, and the tables
// bound to it as their master, never move; an empty value, or a closed table, finds nothing.
bool Existuje(const TTable *table, const char *field, const QString &value);
QVariant Udaj(const TTable *table, const char *key, const QString &value, const char *field,
              const QVariant &def);

// A cursor of its own over the master table's file for the running values a detail keeps there:
// an update on the master itself would move the detail being saved along with it. The cursor
// names itself and rounds its sums as the master does.
std::unique_ptr<TTable> KurzorNadrizeneho(const TTable *master);

// A detail's value and the master's running sum it moves.
struct TSoucet {
    const char *zdroj;
    const char *cil;
};
// The running sums of the current detail record (its master named by its field klic) moved for
// its save or delete, on the master's cursor. Only records dated in the tracked period count: a
// record that comes into the period adds its new values alone, one that leaves it takes its old
// values from its old master. stare: the record's values before the change (Null for a new one).
void PrenesSoucty(TTable *master, TDataSet *detail, const char *klic, std::initializer_list<TSoucet> soucty,
                  const QVariant &stare, bool deleting);
// Sets the fields of the master record of the code to 0 (the last detail of a chosen master was
// deleted); a failure shows the error box with the caption and the text, and nothing more.
void VynulujNadrizeny(TFTable *master, const char *klic, const QString &kod,
                      std::initializer_list<const char *> pole, const QString &caption, const QString &text);

// Whether the date lies in the unit's tracked period (always without module L).
bool VeSledovanemObdobi(const QVariant &datum);

} // namespace kancelar
