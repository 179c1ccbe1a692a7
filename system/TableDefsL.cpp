// Definitions of the tables of module L (registers and settings of an accounting unit): its
// lists (LL, "LDATA\L") and its company data (LS, "LDATA\S").

#include "system/TableDefinitionLists.h"

namespace {

// Agendas.
constexpr FieldDefinition kLagendyFields[] = {
    {"Agenda", 'A', 2},
    {"Nazev", 'A', 20},
    {"UID", 'I'},
};
// System messages of the data windows.
constexpr FieldDefinition kLMsgFields[] = {
    {"FormClass", 'A', 25},    {"Bookmark", 'A', 255}, {"Kod", 'A', 4},    {"Zmeneno", '@'},
    {"FormCaption", 'A', 128}, {"Typ", 'S'},           {"Text", 'A', 255}, {"TableName", 'A', 25},
    {"FieldName", 'A', 25},    {"Valid", 'L'},         {"UID", 'I'},
};
// The last number of an entry is the key length in bytes: the fields of ProFilter make 25 + 25 +
// 25 + 2 = 77, with 2 for the short integer Typ. Resizing one of them means adding up again.
// ProFilter lacks CaseInsensitive, so values searched in it must match the stored capitals too.
// ProZobrazeni is descending and puts the latest Zmeneno first.
constexpr IndexDefinition kLMsgIndexes[] = {
    {"ProTrideni", "Kod", idx::Maintained | idx::CaseInsensitive, 258, 4},
    {"ProFilter", "FormClass;TableName;FieldName;Typ", idx::Maintained, 257, 77},
    {"ProZobrazeni", "Zmeneno", idx::Descending | idx::Maintained | idx::CaseInsensitive, 256, 8},
};

// The key of LMsg.DB takes the first four fields: FormClass 25, Bookmark 255, Kod 4 and Zmeneno 8,
// together 292 bytes. Because Zmeneno belongs to the key, the same message for the same window and
// bookmark can be stored again with another time; only a row equal in all four fields is a
// duplicate.
constexpr TableDefinition kLLTables[] = {
    {"Lagendy.DB", kLagendyFields, 1, 2, {}, 4096},
    {"LMsg.DB", kLMsgFields, 4, 292, kLMsgIndexes, 4096},
};

// Address book.
constexpr FieldDefinition kLAdresyFields[] = {
    {"Firma", 'A', 5},
    {"Nazev", 'A', 50},
    {"Oddeleni", 'A', 30},
    {"Titul", 'A', 15},
    {"KrestniJmeno", 'A', 15},
    {"Prijmeni", 'A', 20},
    {"ZaPrijmenim", 'A', 5},
    {"Ulice", 'A', 25},
    {"POBox", 'A', 15},
    {"PSC", 'A', 10},
    {"Misto", 'A', 30},
    {"Stat", 'A', 4},
    {"UTO", 'A', 4},
    {"Telefon", 'A', 25},
    {"Fax", 'A', 25},
    {"Mobil", 'A', 25},
    {"Email", 'A', 35},
    {"WWW", 'A', 35},
    {"ICO", 'A', 8},
    {"DIC", 'A', 14},
    {"Kod", 'A', 10},
    {"PravniForma", 'A', 3},
    {"PlatDPH", 'L'},
    {"BaUcet", 'A', 20},
    {"KodBanky", 'A', 4},
    {"SpecSym", 'A', 10},
    {"Odberatel", 'L'},
    {"TypCeny", 'A', 5},
    {"Splatnost", 'I'},
    {"UrokZProdleni", 'N'},
    {"Dodavatel", 'L'},
    {"OznamPovin", 'L'},
    {"Poznamka", 'A', 30},
    {"PoznKlic", 'I'},
    {"Zmeneno", '@'},
    {"Vyber", 'A', 2},
    {"UID", 'I'},
};
// The indexes order the address book by something other than its key Firma. They are numbered from
// 261 down to 256 in list order, and each length repeats the size of its field, such as 14 for
// DIC. None is unique, so two addresses may share a Nazev. The engine updates maintained indexes
// with each changed row, so a further index adds work to saving an address.
constexpr IndexDefinition kLAdresyIndexes[] = {
    {"ixKod", "Kod", idx::Maintained | idx::CaseInsensitive, 261, 10},
    {"ixDIC", "DIC", idx::Maintained | idx::CaseInsensitive, 260, 14},
    {"ixICO", "ICO", idx::Maintained | idx::CaseInsensitive, 259, 8},
    {"ixMisto", "Misto", idx::Maintained | idx::CaseInsensitive, 258, 30},
    {"ixPrijmeni", "Prijmeni", idx::Maintained | idx::CaseInsensitive, 257, 20},
    {"ixNazev", "Nazev", idx::Maintained | idx::CaseInsensitive, 256, 50},
};
// Contact persons of an address.
constexpr FieldDefinition kLAdrosFields[] = {
    {"Firma", 'A', 5},     {"Prijmeni", 'A', 20}, {"KrestniJmeno", 'A', 15}, {"RodneCislo", 'A', 11},
    {"Osloveni", 'A', 20}, {"Titul", 'A', 15},    {"ZaPrijmenim", 'A', 5},   {"Ulice", 'A', 25},
    {"PSC", 'A', 10},      {"Misto", 'A', 30},    {"Stat", 'A', 4},          {"Funkce", 'A', 20},
    {"Telefon", 'A', 25},  {"Fax", 'A', 25},      {"Mobil", 'A', 25},        {"Email", 'A', 25},
    {"Poznamka", 'A', 30}, {"CisPozn", 'I'},      {"Zmeneno", '@'},          {"Vyber", 'A', 2},
    {"UID", 'I'},
};
// Bank accounts of an address.
constexpr FieldDefinition kLAdructFields[] = {
    {"Firma", 'A', 5}, {"BaUcet", 'A', 20}, {"KodBanky", 'A', 4}, {"SpecSym", 'A', 10}, {"Nazev", 'A', 30},
    {"Hlavni", 'L'},   {"Zmeneno", '@'},    {"Vyber", 'A', 2},    {"UID", 'I'},
};
// Document series.
constexpr FieldDefinition kLdokladyFields[] = {
    {"Rada", 'A', 5},   {"Nazev", 'A', 30},     {"PristiCislo", 'A', 11}, {"Ucet", 'A', 6},
    {"Agenda", 'A', 2}, {"TypDokladu", 'A', 2}, {"Mena", 'A', 3},         {"PS", 'N'},
    {"Prijem", 'N'},    {"Vydej", 'N'},         {"Zmeneno", '@'},         {"Vyber", 'A', 2},
    {"UID", 'I'},
};
// Rada is the key, so this index serves ordering by Nazev, with names that differ only in capitals
// placed together. The 30 must follow the size of Nazev if that changes.
constexpr IndexDefinition kLdokladyIndexes[] = {
    {"ixNazev", "Nazev", idx::Maintained | idx::CaseInsensitive, 256, 30},
};
// Posting kinds.
constexpr FieldDefinition kLdruhyFields[] = {
    {"Druh", 'A', 5},    {"Nazev", 'A', 30},     {"TypDPH", 'A', 5},    {"UcetMD", 'A', 6}, {"UcetD", 'A', 6},
    {"Sloupec", 'A', 2}, {"SmerPlatby", 'A', 1}, {"ProtiDruh", 'A', 5}, {"Obrat", 'N'},     {"Rozpocet", 'N'},
    {"Zdanovany", 'L'},  {"TypPrijmu", 'A', 1},  {"Zmeneno", '@'},      {"Vyber", 'A', 2},  {"UID", 'I'},
};
constexpr IndexDefinition kLdruhyIndexes[] = {
    {"ixNazev", "Nazev", idx::Maintained | idx::CaseInsensitive, 256, 30},
};
// Settings of the accounting unit.
constexpr FieldDefinition kLFirmaFields[] = {
    {"Mena", 'A', 3},
    {"TypMeny", 'A', 1},
    {"PouzitCiziMeny", 'L'},
    {"PrepMenyPomerem", 'L'},
    {"DPHSlovensko", 'L'},
    {"Strediska", 'L'},
    {"Vykony", 'L'},
    {"Zakazky", 'L'},
    {"ZastupceJmeno", 'A', 20},
    {"ZastupcePrijmeni", 'A', 25},
    {"ZastupcePostaveni", 'A', 30},
    {"TskpFU", 'A', 30},
    {"TskpZP", 'A', 60},
    {"TskpZPKod", 'A', 3},
    {"TskpOsszVS", 'A', 12},
    {"DatumZahajeni", 'D'},
    {"TextNadKlic", 'I'},
    {"TextPodKlic", 'I'},
    {"DruhPS", 'A', 5},
    {"ZdanovaciObdobiOd", 'D'},
    {"ZdanovaciObdobiDo", 'D'},
    {"ObdobiDPHOd", 'D'},
    {"ObdobiDPHDo", 'D'},
    {"ObdobiDPHLockInfo", 'A', 100},
    {"ObdobiDPHUnlockInfo", 'A', 100},
    {"ObdobiDPHLocked", 'L'},
    {"ObdobiDPHOdOld", 'D'},
    {"ObdobiDPHDoOld", 'D'},
    {"ZpracovavaneObdobiOd", 'D'},
    {"ZpracovavaneObdobiDo", 'D'},
    {"SledovaneObdobiOd", 'D'},
    {"SledovaneObdobiDo", 'D'},
    {"SplatnostPohl", 'I'},
    {"TolerovanaSplat", 'I'},
    {"BlizkaSplat", 'I'},
    {"ImplKonSym", 'A', 4},
    {"ImplZpusobUctovani", 'A', 1},
    {"ZaokDPHNahoru", 'L'},
    {"ZaokCelkem", 'I'},
    {"PocitatDPHZPol", 'L'},
    {"PristiCisloFirmy", 'A', 5},
    {"SlozenkySKod", 'A', 2},
    {"SlozenkyTrKod", 'A', 3},
    {"DruhProPostPoplatky", 'A', 5},
    {"DatumCasZmenyDeniku", '@'},
    {"UctNedoplatkuRozdil", 'N'},
    {"UcetNedoplatkuVynosy", 'A', 6},
    {"UcetNedoplatkuNaklady", 'A', 6},
    {"UcetKurzRozVynosy", 'A', 6},
    {"UcetKurzRozNaklady", 'A', 6},
    {"UcetZalohyPrijate", 'A', 6},
    {"UcetZalohyPoskytnute", 'A', 6},
    {"UcetZiskuAZtrat", 'A', 6},
    {"UcetKonecnyRozvazny", 'A', 6},
    {"UcetPocatecniRozvazny", 'A', 6},
    {"UcetHV", 'A', 6},
    {"DruhFAP", 'A', 5},
    {"DruhFAV", 'A', 5},
    {"DruhZFAP", 'A', 5},
    {"DruhZFAV", 'A', 5},
    {"VarnelDosPrgPath", 'A', 128},
    {"VarnelDosFirma", 'A', 128},
    {"VarnelDosDataDir", 'A', 128},
    {"PredmetPodnikaniHlavni", 'A', 80},
    {"PredmetPodnikaniDalsi", 'A', 80},
    {"MaxProcRozdilDPHPrizn", 'N'},
    {"RejstrikZapsana", 'L'},
    {"RejstrikSoud", 'A', 40},
    {"RejstrikDatum", 'D'},
    {"RejstrikZnacka", 'A', 20},
    {"PridavatTextyDoSez", 'L'},
    {"DoplnovatText", 'L'},
    {"Zmeneno", '@'},
    {"UID", 'I'},
};
// The accounting unit's own bank accounts with their homebanking settings.
constexpr FieldDefinition kLFirmaUcFields[] = {
    {"NazevUctu", 'A', 5},
    {"BaUcet", 'A', 20},
    {"KodBanky", 'A', 4},
    {"SpecSym", 'A', 10},
    {"Hlavni", 'L'},
    {"Misto", 'A', 30},
    {"ZkrNazev", 'A', 20},
    {"PouzivaHB", 'L'},
    {"FormatHB", 'A', 10},
    {"ZkrIdentifikace", 'A', 4},
    {"CisloKlienta", 'A', 10},
    {"CisloPobocky", 'A', 3},
    {"IntervalOd", 'A', 3},
    {"IntervalDo", 'A', 3},
    {"PevnaCastKlice", 'A', 6},
    {"CisloStanice", 'A', 6},
    {"IdentPorizovatele", 'A', 20},
    {"CestaProPP", 'A', 128},
    {"CestaKVypisu", 'A', 128},
    {"PresunoutVypisPoZprac", 'L'},
    {"CestaProPresunVypisu", 'A', 128},
    {"CestaKeKomunikSW", 'A', 128},
    {"DoklRada", 'A', 5},
    {"Zmeneno", '@'},
    {"Vyber", 'A', 2},
    {"UID", 'I'},
};
// Key counters of the accounting unit.
constexpr FieldDefinition kLKliceFields[] = {
    {"Nazev", 'A', 20},
    {"DalsiHodnota", 'I'},
    {"UID", 'I'},
};
// Long notes by key.
constexpr FieldDefinition kLMemoFields[] = {
    {"Klic", 'I'},
    {"Poznamka", 'M', 40},
    {"Zmeneno", '@'},
    {"UID", 'I'},
};
// Currencies and exchange rates.
constexpr FieldDefinition kLmenyFields[] = {
    {"Mena", 'A', 3}, {"Nazev", 'A', 30},      {"Kurz", 'N'}, {"Mnozstvi", 'N'},
    {"Stat", 'A', 4}, {"NazevStatu", 'A', 30}, {"EMU", 'L'},  {"PrepKoef", 'N'},
    {"Zmeneno", '@'}, {"Vyber", 'A', 2},       {"UID", 'I'},
};
// EMU is a logical field of one byte, hence the length 1. With so few possible values, PracIndex
// gathers currencies into groups rather than finding a single one; the key Mena does that. Several
// currencies may also carry the same Stat, since ixStat is not unique.
constexpr IndexDefinition kLmenyIndexes[] = {
    {"PracIndex", "EMU", idx::Maintained | idx::CaseInsensitive, 258, 1},
    {"ixStat", "Stat", idx::Maintained | idx::CaseInsensitive, 257, 4},
    {"ixNazev", "Nazev", idx::Maintained | idx::CaseInsensitive, 256, 30},
};
// Chart of accounts with opening balances and turnovers.
constexpr FieldDefinition kLrozvrhFields[] = {
    {"Ucet", 'A', 6},    {"SU", 'A', 3},   {"AU", 'A', 3},       {"Nazev", 'A', 60},
    {"TypUctu", 'A', 1}, {"PSMD", 'N'},    {"PSD", 'N'},         {"ObratMD", 'N'},
    {"ObratD", 'N'},     {"PocetAU", 'I'}, {"Saldokontni", 'L'}, {"Danovy", 'L'},
    {"VykazAU", 'L'},    {"Zmeneno", '@'}, {"Vyber", 'A', 2},    {"UID", 'I'},
};
// The length is 60 because Nazev is A 60 here, against A 30 in Ldoklady and Ldruhy, so the
// otherwise identical index line cannot be copied between them. SU and AU have no index of their
// own.
constexpr IndexDefinition kLrozvrhIndexes[] = {
    {"ixNazev", "Nazev", idx::Maintained | idx::CaseInsensitive, 256, 60},
};
// Columns of the money journal.
constexpr FieldDefinition kLSloupceFields[] = {
    {"Sloupec", 'A', 2}, {"Nazev", 'A', 30}, {"Typ", 'A', 2}, {"Obrat", 'N'},
    {"PS", 'N'},         {"Rozpocet", 'N'},  {"UID", 'I'},
};
// Cost centres.
constexpr FieldDefinition kLstredFields[] = {
    {"Stredisko", 'A', 5}, {"Nazev", 'A', 30}, {"Zmeneno", '@'}, {"Vyber", 'A', 2}, {"UID", 'I'},
};
// Lstred, Lvykony and Lzakazky share one layout: a key of 5 characters, the same further fields
// and this index on Nazev. Each has its own arrays all the same, so a change to one does not reach
// the other two.
constexpr IndexDefinition kLstredIndexes[] = {
    {"ixNazev", "Nazev", idx::Maintained | idx::CaseInsensitive, 256, 30},
};
// Standard texts.
constexpr FieldDefinition kLtextyFields[] = {
    {"Klic", 'I'},
    {"Text", 'A', 255},
    {"UID", 'I'},
};
// The table's key already orders Klic upwards; this second index on it runs the other way, so its
// first row holds the highest Klic in use. The plain index on Text carries 2, the position of Text
// in the field list. Its length 255 covers the whole field, so texts that differ only at the end
// still sort apart.
constexpr IndexDefinition kLtextyIndexes[] = {
    {"Klic", "Klic", idx::Descending | idx::Maintained, 256, 4},
    {"Text", "Text", idx::Maintained, 2, 255},
};
// Account classes.
constexpr FieldDefinition kLtridyFields[] = {
    {"Trida", 'A', 1}, {"Nazev", 'A', 60}, {"TypUctu", 'A', 1},
    {"Zmeneno", '@'},  {"Vyber", 'A', 2},  {"UID", 'I'},
};
// Performances.
constexpr FieldDefinition kLvykonyFields[] = {
    {"Vykon", 'A', 5}, {"Nazev", 'A', 30}, {"Zmeneno", '@'}, {"Vyber", 'A', 2}, {"UID", 'I'},
};
constexpr IndexDefinition kLvykonyIndexes[] = {
    {"ixNazev", "Nazev", idx::Maintained | idx::CaseInsensitive, 256, 30},
};
// Jobs.
constexpr FieldDefinition kLzakazkyFields[] = {
    {"Zakazka", 'A', 5}, {"Nazev", 'A', 30}, {"Zmeneno", '@'}, {"Vyber", 'A', 2}, {"UID", 'I'},
};
constexpr IndexDefinition kLzakazkyIndexes[] = {
    {"ixNazev", "Nazev", idx::Maintained | idx::CaseInsensitive, 256, 30},
};

constexpr TableDefinition kLSTables[] = {
    {"LAdresy.DB", kLAdresyFields, 1, 5, kLAdresyIndexes, 4096},
    {"LAdros.DB", kLAdrosFields, 4, 51, {}, 4096},
    {"LAdruct.DB", kLAdructFields, 4, 39, {}, 4096},
    {"Ldoklady.DB", kLdokladyFields, 1, 5, kLdokladyIndexes, 4096},
    {"Ldruhy.DB", kLdruhyFields, 1, 5, kLdruhyIndexes, 4096},
    {"LFirma.DB", kLFirmaFields, 0, 0, {}, 4096},
    {"LFirmaUc.DB", kLFirmaUcFields, 1, 5, {}, 4096},
    {"LKlice.DB", kLKliceFields, 1, 20, {}, 4096},
    {"LMemo.DB", kLMemoFields, 1, 4, {}, 4096},
    {"Lmeny.DB", kLmenyFields, 1, 3, kLmenyIndexes, 4096},
    {"Lrozvrh.DB", kLrozvrhFields, 1, 6, kLrozvrhIndexes, 4096},
    {"LSloupce.DB", kLSloupceFields, 1, 2, {}, 4096},
    {"Lstred.DB", kLstredFields, 1, 5, kLstredIndexes, 4096},
    {"Ltexty.DB", kLtextyFields, 1, 4, kLtextyIndexes, 4096},
    {"Ltridy.DB", kLtridyFields, 1, 1, {}, 4096},
    {"Lvykony.DB", kLvykonyFields, 1, 5, kLvykonyIndexes, 4096},
    {"Lzakazky.DB", kLzakazkyFields, 1, 5, kLzakazkyIndexes, 4096},
};

// Tables that the installation brings with its data (per kind of book-keeping and year).
// Their fields are those the registers read; the keys those their lookups use.

// VAT supply types.
constexpr FieldDefinition kLSDPHFields[] = {
    {"TypDPH", 'A', 5},          {"Nazev", 'A', 60},
    {"Plneni", 'A', 1},          {"Zahranicni", 'L'},
    {"UcetDPHs", 'A', 6},        {"UcetDPHz", 'A', 6},
    {"RadekZaklad0", 'A', 3},    {"RadekZakladS", 'A', 3},
    {"RadekDanS", 'A', 3},       {"RadekZakladZ", 'A', 3},
    {"RadekDanZ", 'A', 3},       {"RadekV11Zaklad0", 'A', 3},
    {"RadekV11ZakladS", 'A', 3}, {"RadekV11DanS", 'A', 3},
    {"RadekV11ZakladZ", 'A', 3}, {"RadekV11DanZ", 'A', 3},
    {"TypDokladuDPH", 'A', 1},   {"Zmeneno", '@'},
    {"Vyber", 'A', 2},           {"UID", 'I'},
};
// Rows of the financial statements with their formulas.
constexpr FieldDefinition kLALGORITFields[] = {
    {"VykazId", 'A', 3}, {"Radek", 'I'},       {"Spec", 'A', 1}, {"Tisk", 'L'},          {"Oznaceni", 'A', 8},
    {"Text", 'A', 80},   {"Vzorec", 'A', 255}, {"Hodnota", 'N'}, {"MinulaHodnota", 'N'}, {"UID", 'I'},
};
// Groups of the VAT records; the two report versions share the structure.
constexpr FieldDefinition kLSKZAZPVFields[] = {
    {"Poradi", 'I'},    {"Skupina", 'A', 5},   {"Nadskupina", 'A', 5}, {"Radky", 'A', 15}, {"Tisknout", 'L'},
    {"Nazev", 'A', 80}, {"VerzeSestavy", 'I'}, {"Podminka", 'A', 255}, {"UID", 'I'},
};

// LSKZAZPV.DB and LSKZPV11.DB point to the same field array, so an added or resized field changes
// both definitions at once. LALGORIT.DB is keyed by VykazId, Radek and Spec, 3 + 4 + 1 = 8 bytes,
// so the same Radek can occur once for each Spec within a VykazId.
constexpr TableDefinition kLSInstalled[] = {
    {"LSDPH.DB", kLSDPHFields, 1, 5, {}, 4096},
    {"LALGORIT.DB", kLALGORITFields, 3, 8, {}, 4096},
    {"LSKZAZPV.DB", kLSKZAZPVFields, 1, 4, {}, 4096},
    {"LSKZPV11.DB", kLSKZAZPVFields, 1, 4, {}, 4096},
};

} // namespace

namespace tabledefs {

// The installed flag picks one of two separate groups and never joins them, so a caller that needs
// both groups of LS has to ask twice, once with each value. The result is a view of the constant
// arrays above; nothing is copied and nothing has to be freed.
std::span<const TableDefinition> ModuleL(TableLevel level, bool installed) {
    switch (level) {
    case TableLevel::LL:
        // LL has no installed tables, so true gives an empty span. Naming the span type on one
        // side makes the array on the other convert to it.
        return installed ? std::span<const TableDefinition>() : kLLTables;
    case TableLevel::LS:
        // The two arrays have 4 and 17 entries and are therefore different types; the explicit
        // span gives both branches a common one.
        return installed ? std::span<const TableDefinition>(kLSInstalled) : kLSTables;
    default:
        // A level outside module L yields no tables rather than an error, so a loop over the
        // result does nothing.
        return {};
    }
}

} // namespace tabledefs
