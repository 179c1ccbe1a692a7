// Definitions of the tables of module K (the office module of an accounting unit), level KS,
// folder "KDATA\S".

#include "system/TableDefinitionLists.h"

namespace {

// Vehicles.
constexpr FieldDefinition kKautaFields[] = {
    {"Vozidlo", 'A', 5},    {"Nazev", 'A', 20},      {"SPZ", 'A', 10},       {"CisMotoru", 'A', 20},
    {"VIN", 'A', 50},       {"ObsahValcu", 'A', 10}, {"Palivo", 'A', 10},    {"PrumSpotreba", 'N'},
    {"Sazba", 'N'},         {"PocStavKm", 'I'},      {"KonStavTach", 'I'},   {"CelkemUjeteKm", 'I'},
    {"CelkemCerpano", 'N'}, {"Celkem", 'N'},         {"Poznamka", 'A', 30},  {"Zmeneno", '@'},
    {"Vyber", 'A', 2},      {"PocStavNadrze", 'N'},  {"PlatnostEmise", 'D'}, {"ObjemNadrze", 'N'},
    {"PlatnostTK", 'D'},    {"Kategorie", 'A', 1},   {"SpotrebaSkut", 'N'},  {"VymenaOleje", 'N'},
    {"Soukrome", 'L'},      {"Kontrola", 'N'},       {"Ridic", 'A', 5},      {"UID", 'I'},
    {"Napravy", 'I'},       {"Tuny", 'N'},           {"DatumZarazeni", 'D'},
};
// Routes.
constexpr FieldDefinition kKcestyFields[] = {
    {"Cesta", 'A', 10},    {"Odkud", 'A', 30}, {"Kam", 'A', 30},  {"Vzdalenost", 'N'},
    {"Poznamka", 'A', 30}, {"Zmeneno", '@'},   {"Vyber", 'A', 2}, {"Pres", 'A', 30},
    {"Ucel", 'A', 30},     {"TamZpet", 'L'},   {"UID", 'I'},
};
// The last number is the key length, 10 for the A 10 field Cesta. Cesta is also the table's key,
// but a Paradox key runs upwards only; this index supplies the opposite order, so it is no
// duplicate of the key.
constexpr IndexDefinition kKcestyIndexes[] = {
    {"Cesta", "Cesta", idx::Descending | idx::Maintained, 256, 10},
};
// Trips of the car logbook.
constexpr FieldDefinition kKjizdyFields[] = {
    {"Vozidlo", 'A', 5},
    {"Klic", 'I'},
    {"Ridic", 'A', 5},
    {"Datum", 'D'},
    {"Cesta", 'A', 10},
    {"Odkud", 'A', 30},
    {"Kam", 'A', 30},
    {"Ucel", 'A', 30},
    {"Soukrome", 'L'},
    {"Vzdalenost", 'I'},
    {"PocStavTachometru", 'I'},
    {"KonStavTachometru", 'I'},
    {"PHM", 'N'},
    {"PlacenoPHM", 'N'},
    {"Naklady", 'N'},
    {"Stravne", 'N'},
    {"CisloVyuctovani", 'A', 10},
    {"Poznamka", 'A', 30},
    {"Zmeneno", '@'},
    {"Vyber", 'A', 2},
    {"CasOdjezdu", 'T'},
    {"DatumPrij", 'D'},
    {"CasPrijezdu", 'T'},
    {"Pres", 'A', 30},
    {"NakladyPHM", 'N'},
    {"NahradyKm", 'N'},
    {"ZustatekPHMl", 'N'},
    {"TamZpet", 'L'},
    {"Prives", 'L'},
    {"UID", 'I'},
};
// Post book.
constexpr FieldDefinition kKpostaFields[] = {
    {"Klic", 'I'},         {"Typ", 'A', 1},       {"Datum", 'D'},       {"Firma", 'A', 5},
    {"Vec", 'A', 80},      {"Pracovnik", 'A', 5}, {"Vyrizuje", 'A', 5}, {"DatumVyrizeni", 'D'},
    {"Poznamka", 'A', 80}, {"CisPozn", 'I'},      {"Zmeneno", '@'},     {"Vyber", 'A', 2},
    {"UID", 'I'},
};
// Typ stands before Datum, so rows are grouped by Typ and run by date within each group. A search
// by Datum alone gets no help from this order. The length 5 is 1 byte for Typ plus 4 for the date.
constexpr IndexDefinition kKpostaIndexes[] = {
    {"ixTypDatum", "Typ;Datum", idx::Maintained | idx::CaseInsensitive, 256, 5},
};
// Consumption readings.
constexpr FieldDefinition kKSpotrebFields[] = {
    {"Spotreba", 'A', 10},   {"Datum", 'D'},   {"Klic", 'I'},           {"PocStav", 'N'},
    {"PocStavSnizena", 'N'}, {"KonStav", 'N'}, {"KonStavSnizena", 'N'}, {"Sazba", 'N'},
    {"SazbaSnizena", 'N'},   {"Pausal", 'N'},  {"Zaloha", 'N'},         {"Stredisko", 'A', 5},
    {"Poznamka", 'A', 30},   {"Zmeneno", '@'}, {"Vyber", 'A', 2},       {"UID", 'I'},
};
// Stored tax forms.
constexpr FieldDefinition kKtskpFields[] = {
    {"Klic", 'I'},        {"Tskp", 'I'},      {"UsrLock", 'L'},    {"RokZdanovaciObdobi", 'I'},
    {"RokPodani", 'I'},   {"AuxOrder", 'I'},  {"AuxSubTskp", 'I'}, {"SysPozn", 'A', 30},
    {"UsrPozn", 'A', 30}, {"Body", 'M', 240}, {"PoznKlic", 'I'},   {"Porizeno", '@'},
    {"Zmeneno", '@'},     {"Vyber", 'L'},     {"Odeslano", 'L'},   {"UID", 'I'},
};
// The two indexes differ only in the leading year field; within a year both order by AuxOrder and
// then AuxSubTskp. Three integers of 4 bytes give the length 12. Neither index is unique, so
// several forms may share the same year and order values.
constexpr IndexDefinition kKtskpIndexes[] = {
    {"ixDisplayByPodani", "RokPodani;AuxOrder;AuxSubTskp", idx::Maintained | idx::CaseInsensitive, 257, 12},
    {"ixDisplayByObdobi", "RokZdanovaciObdobi;AuxOrder;AuxSubTskp", idx::Maintained | idx::CaseInsensitive,
     256, 12},
};
// Consumption types.
constexpr FieldDefinition kKTypySPFields[] = {
    {"Spotreba", 'A', 10},  {"Nazev", 'A', 30},      {"Sazba", 'N'},
    {"SazbaSnizena", 'N'},  {"Jednotka", 'A', 5},    {"Pausal", 'N'},
    {"Zaloha", 'N'},        {"CelkemZalohy", 'N'},   {"Celkem", 'N'},
    {"CelkemSnizena", 'N'}, {"CelkemOdebrano", 'N'}, {"CelkemOdebranoSniz", 'N'},
    {"Stredisko", 'A', 5},  {"PoslStav", 'N'},       {"PoslStavSniz", 'N'},
    {"Poznamka", 'A', 30},  {"Zmeneno", '@'},        {"Vyber", 'A', 2},
    {"UID", 'I'},
};
// This index is neither descending nor case-insensitive and carries 2, the position of Nazev in
// the field list, whereas the flagged indexes above are numbered from 256. A field inserted before
// Nazev would therefore break the match between number and position. Names differing only in
// capitals sort apart here.
constexpr IndexDefinition kKTypySPIndexes[] = {
    {"Nazev", "Nazev", idx::Maintained, 2, 30},
};

// After the fields come the number of key fields, counted from the start of the field list, and
// their total bytes. Kjizdy.DB has Vozidlo 5 + Klic 4 = 9; KSpotreb.DB has Spotreba 10 + Datum 4 +
// Klic 4 = 18. Reordering or resizing leading fields changes the key, so these numbers must be
// updated with them. Empty braces mean no secondary index.
constexpr TableDefinition kKSTables[] = {
    {"Kauta.DB", kKautaFields, 1, 5, {}, 4096},
    {"Kcesty.DB", kKcestyFields, 1, 10, kKcestyIndexes, 4096},
    {"Kjizdy.DB", kKjizdyFields, 2, 9, {}, 4096},
    {"Kposta.DB", kKpostaFields, 1, 4, kKpostaIndexes, 4096},
    {"KSpotreb.DB", kKSpotrebFields, 3, 18, {}, 4096},
    {"Ktskp.DB", kKtskpFields, 1, 4, kKtskpIndexes, 4096},
    {"KTypySP.DB", kKTypySPFields, 1, 10, kKTypySPIndexes, 4096},
};

} // namespace

namespace tabledefs {

// The span refers to a constant array that lives as long as the program, so callers may keep it
// and have nothing to free.
std::span<const TableDefinition> ModuleK() {
    return kKSTables;
}

} // namespace tabledefs
