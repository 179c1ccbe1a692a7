/*
 * Fills the two dictionary tables of a folder, GZTABLES.DB with labels of tables and GZFIELDS.DB
 * with labels, order and visibility of their fields, from the constant lists below.
 * FillDictionaryRows wraps the run in a transaction; FillDictionaryRowsIn walks the table
 * definitions and hands each to AddTableRows, which ends in AddFieldRows. A function passed along,
 * FieldRowsOf or PostingPageRowsOf, decides which rows a field gets. Rows already present are kept
 * apart from two upgrades, so a run may be repeated, but a label changed here does not reach a
 * dictionary that already has the row.
 */
#include "system/DictionaryRows.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/TableDefinitions.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

// Labels of the tables that a window of their own names; the same for every kind of
// book-keeping. Any other table is labelled by its file name without extension.
struct DictionaryTableLabel {
    // Upper case with the extension, the form DictionaryTableName gives. The comparisons in this
    // file are case-sensitive, so a name spelled "Gobce.DB" here would match nothing.
    const char *tableName;
    // UTF-8 text, read with QString::fromUtf8; Latin-1 reading would break the Czech letters.
    const char *label;
};
constexpr DictionaryTableLabel kTableLabels[] = {
    {"GOBCE.DB", "Obce"},
    {"GBANKY.DB", "Banky"},
    {"GPRAVFRM.DB", "Právní formy"},
    {"GKALEND.DB", "Kalendář"},
    {"LFIRMAUC.DB", "Bankovní účty vlastní"},
    {"LTEXTY.DB", "Texty"},
    {"LMENY.DB", "Měny"},
    {"LTRIDY.DB", "Třídy účtů"},
};

// The registers a new unit may take from another one (type "S"), with their labels by kind of
// book-keeping: household, single-entry, double-entry. An empty label: the kind has no such
// register. Detail tables go with their master and are not offered on their own.
struct ListTable {
    // Same upper-case form with extension as in DictionaryTableLabel.
    const char *tableName;
    // Goes to the column DisplayLabelDU; the single-entry label goes to DisplayLabelJU and the
    // double-entry one to DisplayLabelPU.
    const char *household;
    const char *singleEntry;
    // Null occurs only in kModuleTableLabels, where AddTableRows then repeats the single-entry
    // label. In kListTables a kind without the register has an empty string instead, which is
    // written as it is and blanks the label.
    const char *doubleEntry;
};
constexpr ListTable kListTables[] = {
    {"LADRESY.DB", "Adresář", "Adresář", "Adresář"},
    {"LDOKLADY.DB", "Dokladové řady", "Dokladové řady", "Dokladové řady"},
    {"LDRUHY.DB", "Druhy příjmů a výdajů", "Druhy účtování", "Druhy účtování"},
    {"LMENY.DB", "Měny", "Měny", "Měny"},
    {"LSTRED.DB", "Místa", "Střediska", "Střediska"},
    {"LVYKONY.DB", "Činnosti", "Výkony", "Výkony"},
    {"LZAKAZKY.DB", "Osoby", "Zakázky", "Zakázky"},
    {"LTEXTY.DB", "Texty", "Texty", "Texty"},
    {"LROZVRH.DB", "", "", "Účtový rozvrh"},
    {"LTRIDY.DB", "", "", "Třídy účtů"},
    {"LSLOUPCE.DB", "Skupiny příjmů a výdajů", "Sloupce peněžního deníku", ""},
    {"LALGORIT.DB", "Algoritmy výkazů", "Algoritmy výkazů", "Algoritmy výkazů"},
    {"LSDPH.DB", "Skupiny DPH", "Skupiny DPH", "Skupiny DPH"},
    {"KAUTA.DB", "Vozidla", "Vozidla", "Vozidla"},
    {"KCESTY.DB", "Opakované cesty", "Opakované cesty", "Opakované cesty"},
    {"KTYPYSP.DB", "Typy spotřeb", "", ""},
};

// Labels of the tables of modules L, C and K that are no list of their own, by kind of
// book-keeping (household, single-entry, double-entry; a null label: the single-entry one), so
// that captions and messages name the table in words.
constexpr ListTable kModuleTableLabels[] = {
    {"LAGENDY.DB", "Agendy", "Agendy", nullptr},
    {"LMSG.DB", "Zprávy datových oken", "Zprávy datových oken", nullptr},
    {"LADROS.DB", "Adresář - osoby", "Adresář - osoby", nullptr},
    {"LADRUCT.DB", "Adresář - bankovní účty", "Adresář - bankovní účty", nullptr},
    {"LFIRMA.DB", "Nastavení domácnosti", "Nastavení firmy", nullptr},
    {"LKLICE.DB", "Čítače klíčů", "Čítače klíčů", nullptr},
    {"LMEMO.DB", "Poznámky", "Poznámky", nullptr},
    {"LSKZAZPV.DB", "Skupiny záznamní povinnosti DPH 1", "Skupiny záznamní povinnosti DPH 1", nullptr},
    {"LSKZPV11.DB", "Skupiny záznamní povinnosti DPH 2", "Skupiny záznamní povinnosti DPH 2", nullptr},
    {"CBANKAP.DB", "Položky bankovních výpisů", "Položky bankovních výpisů", nullptr},
    {"CBANKA.DB", "Bankovní výpisy", "Bankovní výpisy", nullptr},
    {"CDENIK.DB", "Peněžní deník", "Peněžní deník", "Účetní deník"},
    {"CDENIKZO.DB", "Uzávěrkové a otevírací zápisy deníku", "Uzávěrkové a otevírací zápisy deníku", nullptr},
    {"CINTDOKL.DB", "Interní doklady", "Interní doklady", nullptr},
    {"CPOKL.DB", "Hotovost", "Pokladna", nullptr},
    {"CPOKLSD.DB", "Položky souhrnných dokladů hotovosti", "Položky souhrnných pokladních dokladů", nullptr},
    {"CPREPR.DB", "Příkazy k úhradě", "Příkazy k úhradě", nullptr},
    {"CPREPRP.DB", "Položky příkazů k úhradě", "Položky příkazů k úhradě", nullptr},
    {"CPSSALDO.DB", "Počáteční stavy plánovaných plateb", "Počáteční stavy saldokonta", nullptr},
    {"CPZ.DB", "Plánované příjmy a výdaje", "Pohledávky a závazky", nullptr},
    {"CPZZ.DB", "Hrazené doklady", "Hrazené doklady", nullptr},
    {"CUZAVOP.DB", "Uzávěrkové operace", "Uzávěrkové operace", nullptr},
    {"KJIZDY.DB", "Kniha jízd", "Kniha jízd", nullptr},
    {"KPOSTA.DB", "Poštovní kniha", "Poštovní kniha", nullptr},
    {"KSPOTREB.DB", "Spotřeby", "Spotřeby", nullptr},
    {"KTSKP.DB", "Uložené tiskopisy", "Uložené tiskopisy", nullptr},
};

// Finds the entry by exact comparison, so the name must already be in upper case with its
// extension. Null means that the table has no wording by kind. The pointer leads into a constant
// array and stays valid for the whole run of the program.
const ListTable *ModuleTableOf(const QString &name) {
    for (const ListTable &entry : kModuleTableLabels)
        if (name == QLatin1String(entry.tableName))
            return &entry;
    return nullptr;
}

// Master and details are written without an extension, unlike the names in the other lists.
// DictionaryDetailTables copies both places of the details array, so every entry has to fill both.
struct DetailTables {
    const char *master;
    const char *details[2];
};
constexpr DetailTables kDetailTables[] = {{"LADRESY", {"LADROS", "LADRUCT"}}};

// Works like ModuleTableOf on the other list. A result that is not null also means that the table
// is offered for taking over, because AddTableRows then sets the type.
const ListTable *ListTableOf(const QString &name) {
    for (const ListTable &entry : kListTables)
        if (name == QLatin1String(entry.tableName))
            return &entry;
    return nullptr;
}

// Labels of fields as the edit panels of their windows show them (the access key dropped).
// A field that household book-keeping names its own way has rows by kind instead of a general
// one (a general row would win for every kind): the household label for "H", the label for the
// single-entry and double-entry kinds. A field a household never fills (the accounts of the
// journal: a household has no chart of accounts) has a hidden row for "H".
struct FieldLabel {
    // Left empty in kDocumentFieldLabels, whose search compares the field name alone.
    const char *tableName;
    // Has to be spelled exactly as the field is in its table definition, letter case included;
    // otherwise the field falls through to the shared labels or to its bare name.
    const char *fieldName;
    const char *label;
    // Null makes one general row with an empty kind; any other value makes three rows, for "H",
    // "J" and "P". Giving a field a household label later adds those three to a filled dictionary
    // but does not remove the general row stored there before.
    const char *householdLabel = nullptr;
    // Read only when householdLabel is set. That is why a hidden field repeats its label, as in
    // "Typ DPH", "Typ DPH", true: without the repetition it would get one general, visible row.
    bool householdHidden = false;
};
// The first match on table and field wins, and this list is searched before kDocumentFieldLabels.
// An entry here replaces the shared one as a whole: Castka of CPOKL.DB is "Částka v měně",
// although the shared list calls that field "Částka". The order of the entries does not set the
// order of the fields, which comes from the table definition.
constexpr FieldLabel kFieldLabels[] = {
    {"GOBCE.DB", "PSC", "PSČ"},
    {"GOBCE.DB", "Obec", "Obec"},
    {"GOBCE.DB", "UTO", "UTO"},
    {"GOBCE.DB", "Okres", "Okres"},
    {"GOBCE.DB", "HlavniPosta", "Hlavní pošta"},
    {"GOBCE.DB", "CisloFU", "Finanční úřad"},
    {"GBANKY.DB", "Kod", "Kód"},
    {"GBANKY.DB", "Zkratka", "Zkratka"},
    {"GBANKY.DB", "Nazev", "Název"},
    {"GBANKY.DB", "FormatHB", "Formát homebankingu"},
    {"GPRAVFRM.DB", "PravniForma", "Právní forma"},
    {"GPRAVFRM.DB", "Nazev", "Název"},
    {"GKALEND.DB", "Datum", "Datum"},
    {"GKALEND.DB", "Jmeno", "Jméno"},
    {"GKALEND.DB", "Svatek", "Svátek"},
    {"GKALEND.DB", "Dan", "Daň"},
    {"GKALEND.DB", "Akce", "Akce"},
    {"GKALEND.DB", "Upozornit", "Upozornit"},
    {"GKALEND.DB", "Poznamka", "Poznámka"},
    {"GKALEND.DB", "CisPozn", "Číslo poznámky"},
    {"LADRESY.DB", "Firma", "Zkratka"},
    {"LADRESY.DB", "Kod", "Kód"},
    {"LADRESY.DB", "Nazev", "Název"},
    {"LADRESY.DB", "Oddeleni", "Oddělení"},
    {"LADRESY.DB", "PravniForma", "Práv.forma"},
    {"LADRESY.DB", "Poznamka", "Pozn."},
    {"LADRESY.DB", "Telefon", "Telefon"},
    {"LADRESY.DB", "Fax", "Fax"},
    {"LADRESY.DB", "Mobil", "Mobil"},
    {"LADRESY.DB", "Email", "E-mail"},
    {"LADRESY.DB", "WWW", "WWW"},
    {"LADRESY.DB", "PlatDPH", "Plátce DPH"},
    {"LADRESY.DB", "OznamPovin", "Ozn.povinnost"},
    {"LADRESY.DB", "Dodavatel", "Dodavatel"},
    {"LADRESY.DB", "Odberatel", "Odběratel"},
    {"LADRESY.DB", "TypCeny", "Typ slevy"},
    {"LADRESY.DB", "Splatnost", "Splatnost"},
    {"LADRESY.DB", "UrokZProdleni", "Penále %"},
    {"LADRESY.DB", "Titul", "Titul"},
    {"LADRESY.DB", "KrestniJmeno", "Jméno"},
    {"LADRESY.DB", "Prijmeni", "Příjmení"},
    {"LADRESY.DB", "ZaPrijmenim", "Za příjmením"},
    {"LADRESY.DB", "Ulice", "Ulice"},
    {"LADRESY.DB", "POBox", "P.O.Box"},
    {"LADRESY.DB", "PSC", "PSČ"},
    {"LADRESY.DB", "Misto", "Místo"},
    {"LADRESY.DB", "Stat", "Stát"},
    {"LADRESY.DB", "ICO", "IČO"},
    {"LADRESY.DB", "DIC", "DIČ"},
    {"LADRESY.DB", "BaUcet", "B.účet"},
    {"LADRESY.DB", "KodBanky", "Kód banky"},
    {"LADRESY.DB", "SpecSym", "Spec. symbol"},
    {"LADROS.DB", "Osloveni", "Oslovení"},
    {"LADROS.DB", "Titul", "Titul"},
    {"LADROS.DB", "KrestniJmeno", "Jméno"},
    {"LADROS.DB", "Prijmeni", "Příjmení"},
    {"LADROS.DB", "ZaPrijmenim", "Za příjmením"},
    {"LADROS.DB", "Funkce", "Funkce"},
    {"LADROS.DB", "Firma", "Zkratka firmy"},
    {"LADROS.DB", "RodneCislo", "Rodné číslo"},
    {"LADROS.DB", "Ulice", "Ulice"},
    {"LADROS.DB", "PSC", "PSČ"},
    {"LADROS.DB", "Misto", "Místo"},
    {"LADROS.DB", "Stat", "Stát"},
    {"LADROS.DB", "Telefon", "Telefon"},
    {"LADROS.DB", "Fax", "Fax"},
    {"LADROS.DB", "Mobil", "Mobil"},
    {"LADROS.DB", "Email", "E-mail"},
    {"LADROS.DB", "Poznamka", "Poznámka"},
    {"LADROS.DB", "CisPozn", "Číslo poznámky"},
    {"LADRUCT.DB", "BaUcet", "B.účet"},
    {"LADRUCT.DB", "KodBanky", "Kód banky"},
    {"LADRUCT.DB", "SpecSym", "Spec. symbol"},
    {"LADRUCT.DB", "Nazev", "Název"},
    {"LADRUCT.DB", "Firma", "Zkratka firmy"},
    {"LADRUCT.DB", "Hlavni", "Hlavní účet"},
    {"LROZVRH.DB", "Ucet", "Účet"},
    {"LROZVRH.DB", "Nazev", "Název"},
    {"LROZVRH.DB", "TypUctu", "Typ"},
    {"LROZVRH.DB", "Saldokontni", "Saldokontní"},
    {"LROZVRH.DB", "Danovy", "Daňový"},
    {"LROZVRH.DB", "PSMD", "Poč. stav MD"},
    {"LROZVRH.DB", "PSD", "Poč. stav D"},
    {"LROZVRH.DB", "ObratMD", "Obrat MD"},
    {"LROZVRH.DB", "ObratD", "Obrat D"},
    {"LROZVRH.DB", "SU", "Syntetický účet"},
    {"LROZVRH.DB", "AU", "Analytický účet"},
    {"LROZVRH.DB", "PocetAU", "Počet analytických účtů"},
    {"LROZVRH.DB", "VykazAU", "Analytické účty ve výkazech"},
    {"LDRUHY.DB", "Druh", "Druh"},
    {"LDRUHY.DB", "Nazev", "Název"},
    {"LDRUHY.DB", "SmerPlatby", "Směr platby"},
    // A household keeps no VAT and no chart of accounts: its kinds show neither.
    {"LDRUHY.DB", "TypDPH", "Typ DPH", "Typ DPH", true},
    {"LDRUHY.DB", "UcetMD", "Má dáti", "Má dáti", true},
    {"LDRUHY.DB", "UcetD", "Dal", "Dal", true},
    {"LDRUHY.DB", "Sloupec", "Sloupec", "Skupina"},
    {"LDRUHY.DB", "Rozpocet", "Rozpočet"},
    {"LDRUHY.DB", "Obrat", "Obrat"},
    {"LDRUHY.DB", "ProtiDruh", "Párový druh"},
    {"LDRUHY.DB", "Zdanovany", "Zdaňovaný"},
    {"LDRUHY.DB", "TypPrijmu", "Typ příjmu"},
    {"LDOKLADY.DB", "Rada", "Řada"},
    {"LDOKLADY.DB", "Nazev", "Název"},
    {"LDOKLADY.DB", "PristiCislo", "Příští číslo"},
    {"LDOKLADY.DB", "Mena", "Měna"},
    {"LDOKLADY.DB", "Agenda", "Agenda"},
    {"LDOKLADY.DB", "TypDokladu", "Typ dokl."},
    {"LDOKLADY.DB", "Ucet", "Účet"},
    {"LDOKLADY.DB", "PS", "Poč. stav"},
    {"LDOKLADY.DB", "Prijem", "Příjmy"},
    {"LDOKLADY.DB", "Vydej", "Výdaje"},
    {"LMENY.DB", "Mena", "Měna"},
    {"LMENY.DB", "Nazev", "Název"},
    {"LMENY.DB", "Kurz", "Kurz"},
    {"LMENY.DB", "Mnozstvi", "Množství"},
    {"LMENY.DB", "Stat", "Stát"},
    {"LMENY.DB", "EMU", "EMU"},
    {"LMENY.DB", "NazevStatu", "Název státu"},
    {"LMENY.DB", "PrepKoef", "Přepočítací koeficient"},
    {"LTEXTY.DB", "Text", "Text"},
    {"LTEXTY.DB", "Klic", "Klíč"},
    {"LSTRED.DB", "Stredisko", "Středisko", "Místo"},
    {"LSTRED.DB", "Nazev", "Název"},
    {"LVYKONY.DB", "Vykon", "Výkon", "Činnost"},
    {"LVYKONY.DB", "Nazev", "Název"},
    {"LZAKAZKY.DB", "Zakazka", "Zakázka", "Osoba"},
    {"LZAKAZKY.DB", "Nazev", "Název"},
    {"LTRIDY.DB", "Trida", "Třída"},
    {"LTRIDY.DB", "Nazev", "Název"},
    {"LTRIDY.DB", "TypUctu", "Typ účtu"},
    {"LSLOUPCE.DB", "Sloupec", "Sloupec", "Skupina"},
    {"LSLOUPCE.DB", "Nazev", "Název"},
    {"LSLOUPCE.DB", "Typ", "Typ"},
    {"LSLOUPCE.DB", "Obrat", "Obrat"},
    {"LSLOUPCE.DB", "PS", "Počáteční stav"},
    {"LSLOUPCE.DB", "Rozpocet", "Rozpočet"},
    {"LFIRMAUC.DB", "NazevUctu", "Název účtu"},
    {"LFIRMAUC.DB", "BaUcet", "Číslo účtu"},
    {"LFIRMAUC.DB", "KodBanky", "Kód banky"},
    {"LFIRMAUC.DB", "SpecSym", "Spec. symbol"},
    {"LFIRMAUC.DB", "Misto", "Místo"},
    {"LFIRMAUC.DB", "Hlavni", "Hlavní účet"},
    {"LFIRMAUC.DB", "ZkrNazev", "Zkrácený název"},
    {"LFIRMAUC.DB", "PouzivaHB", "Používá homebanking"},
    {"LFIRMAUC.DB", "FormatHB", "Formát homebankingu"},
    {"LFIRMAUC.DB", "ZkrIdentifikace", "Zkrácená identifikace"},
    {"LFIRMAUC.DB", "CisloKlienta", "Číslo klienta"},
    {"LFIRMAUC.DB", "CisloPobocky", "Číslo pobočky"},
    {"LFIRMAUC.DB", "IntervalOd", "Interval od"},
    {"LFIRMAUC.DB", "IntervalDo", "Interval do"},
    {"LFIRMAUC.DB", "PevnaCastKlice", "Pevná část klíče"},
    {"LFIRMAUC.DB", "CisloStanice", "Číslo stanice"},
    {"LFIRMAUC.DB", "IdentPorizovatele", "Identifikace pořizovatele"},
    {"LFIRMAUC.DB", "CestaProPP", "Složka pro příkazy k úhradě"},
    {"LFIRMAUC.DB", "CestaKVypisu", "Složka výpisů"},
    {"LFIRMAUC.DB", "PresunoutVypisPoZprac", "Přesunout výpis po zpracování"},
    {"LFIRMAUC.DB", "CestaProPresunVypisu", "Složka pro přesun výpisů"},
    {"LFIRMAUC.DB", "CestaKeKomunikSW", "Cesta ke komunikačnímu programu"},
    {"LFIRMAUC.DB", "DoklRada", "Dokladová řada"},
    {"LSDPH.DB", "TypDPH", "Typ DPH"},
    {"LSDPH.DB", "Nazev", "Název"},
    {"LSDPH.DB", "Plneni", "Plnění"},
    {"LSDPH.DB", "Zahranicni", "Zahraniční"},
    {"LSDPH.DB", "UcetDPHs", "Účet DPH snížené sazby"},
    {"LSDPH.DB", "UcetDPHz", "Účet DPH základní sazby"},
    {"LSDPH.DB", "RadekZaklad0", "Řádek základu bez daně"},
    {"LSDPH.DB", "RadekZakladS", "Řádek základu snížené sazby"},
    {"LSDPH.DB", "RadekDanS", "Řádek daně snížené sazby"},
    {"LSDPH.DB", "RadekZakladZ", "Řádek základu základní sazby"},
    {"LSDPH.DB", "RadekDanZ", "Řádek daně základní sazby"},
    {"LSDPH.DB", "RadekV11Zaklad0", "Řádek základu bez daně 2011"},
    {"LSDPH.DB", "RadekV11ZakladS", "Řádek základu sníž. sazby 2011"},
    {"LSDPH.DB", "RadekV11DanS", "Řádek daně sníž. sazby 2011"},
    {"LSDPH.DB", "RadekV11ZakladZ", "Řádek základu zákl. sazby 2011"},
    {"LSDPH.DB", "RadekV11DanZ", "Řádek daně zákl. sazby 2011"},
    {"LSDPH.DB", "TypDokladuDPH", "Typ dokladu DPH"},
    {"LALGORIT.DB", "VykazId", "Výkaz"},
    {"LALGORIT.DB", "Radek", "Řádek"},
    {"LALGORIT.DB", "Spec", "Část"},
    {"LALGORIT.DB", "Oznaceni", "Označení"},
    {"LALGORIT.DB", "Text", "Text"},
    {"LALGORIT.DB", "Vzorec", "Vzorec"},
    {"LALGORIT.DB", "Hodnota", "Hodnota"},
    {"LALGORIT.DB", "MinulaHodnota", "Minulá hodnota"},
    {"LALGORIT.DB", "Tisk", "Tisk"},
    {"KAUTA.DB", "Vozidlo", "Vozidlo"},
    {"KAUTA.DB", "Nazev", "Název"},
    {"KAUTA.DB", "SPZ", "SPZ"},
    {"KAUTA.DB", "CisMotoru", "Číslo motoru"},
    {"KAUTA.DB", "VIN", "VIN"},
    {"KAUTA.DB", "ObsahValcu", "Obsah válců"},
    {"KAUTA.DB", "Palivo", "Palivo"},
    {"KAUTA.DB", "PrumSpotreba", "Průměrná spotřeba"},
    {"KAUTA.DB", "Sazba", "Sazba"},
    {"KAUTA.DB", "PocStavKm", "Počáteční stav km"},
    {"KAUTA.DB", "KonStavTach", "Konečný stav tachometru"},
    {"KAUTA.DB", "CelkemUjeteKm", "Ujeto celkem km"},
    {"KAUTA.DB", "CelkemCerpano", "Načerpáno celkem"},
    {"KAUTA.DB", "Celkem", "Celkem"},
    {"KAUTA.DB", "Poznamka", "Poznámka"},
    {"KAUTA.DB", "PocStavNadrze", "Počáteční stav nádrže"},
    {"KAUTA.DB", "PlatnostEmise", "Platnost emisí"},
    {"KAUTA.DB", "ObjemNadrze", "Objem nádrže"},
    {"KAUTA.DB", "PlatnostTK", "Platnost technické kontroly"},
    {"KAUTA.DB", "Kategorie", "Kategorie"},
    {"KAUTA.DB", "SpotrebaSkut", "Skutečná spotřeba"},
    {"KAUTA.DB", "VymenaOleje", "Výměna oleje"},
    {"KAUTA.DB", "Soukrome", "Soukromé"},
    {"KAUTA.DB", "Kontrola", "Kontrola"},
    {"KAUTA.DB", "Ridic", "Řidič"},
    {"KAUTA.DB", "Napravy", "Nápravy"},
    {"KAUTA.DB", "Tuny", "Tuny"},
    {"KAUTA.DB", "DatumZarazeni", "Datum zařazení"},
    {"KCESTY.DB", "Cesta", "Cesta"},
    {"KCESTY.DB", "Odkud", "Odkud"},
    {"KCESTY.DB", "Kam", "Kam"},
    {"KCESTY.DB", "Vzdalenost", "Vzdálenost"},
    {"KCESTY.DB", "Poznamka", "Poznámka"},
    {"KCESTY.DB", "Pres", "Přes"},
    {"KCESTY.DB", "Ucel", "Účel"},
    {"KCESTY.DB", "TamZpet", "Tam i zpět"},
    {"KJIZDY.DB", "Vozidlo", "Vozidlo"},
    {"KJIZDY.DB", "Klic", "Klíč"},
    {"KJIZDY.DB", "Ridic", "Řidič"},
    {"KJIZDY.DB", "Datum", "Datum"},
    {"KJIZDY.DB", "Cesta", "Cesta"},
    {"KJIZDY.DB", "Odkud", "Odkud"},
    {"KJIZDY.DB", "Kam", "Kam"},
    {"KJIZDY.DB", "Ucel", "Účel"},
    {"KJIZDY.DB", "Soukrome", "Soukromá jízda"},
    {"KJIZDY.DB", "Vzdalenost", "Vzdálenost"},
    {"KJIZDY.DB", "PocStavTachometru", "Počáteční stav tachometru"},
    {"KJIZDY.DB", "KonStavTachometru", "Konečný stav tachometru"},
    {"KJIZDY.DB", "PHM", "PHM"},
    {"KJIZDY.DB", "PlacenoPHM", "Placeno za PHM"},
    {"KJIZDY.DB", "Naklady", "Náklady"},
    {"KJIZDY.DB", "Stravne", "Stravné"},
    {"KJIZDY.DB", "CisloVyuctovani", "Číslo vyúčtování"},
    {"KJIZDY.DB", "Poznamka", "Poznámka"},
    {"KJIZDY.DB", "CasOdjezdu", "Čas odjezdu"},
    {"KJIZDY.DB", "DatumPrij", "Datum příjezdu"},
    {"KJIZDY.DB", "CasPrijezdu", "Čas příjezdu"},
    {"KJIZDY.DB", "Pres", "Přes"},
    {"KJIZDY.DB", "NakladyPHM", "Náklady na PHM"},
    {"KJIZDY.DB", "NahradyKm", "Náhrady za km"},
    {"KJIZDY.DB", "ZustatekPHMl", "Zůstatek PHM v litrech"},
    {"KJIZDY.DB", "TamZpet", "Tam i zpět"},
    {"KJIZDY.DB", "Prives", "Přívěs"},
    {"KPOSTA.DB", "Klic", "Klíč"},
    {"KPOSTA.DB", "Typ", "Typ"},
    {"KPOSTA.DB", "Datum", "Datum"},
    {"KPOSTA.DB", "Firma", "Firma"},
    {"KPOSTA.DB", "Vec", "Věc"},
    {"KPOSTA.DB", "Pracovnik", "Pracovník"},
    {"KPOSTA.DB", "Vyrizuje", "Vyřizuje"},
    {"KPOSTA.DB", "DatumVyrizeni", "Datum vyřízení"},
    {"KPOSTA.DB", "Poznamka", "Poznámka"},
    {"KPOSTA.DB", "CisPozn", "Číslo poznámky"},
    {"KSPOTREB.DB", "Spotreba", "Spotřeba"},
    {"KSPOTREB.DB", "Datum", "Datum"},
    {"KSPOTREB.DB", "Klic", "Klíč"},
    {"KSPOTREB.DB", "PocStav", "Počáteční stav"},
    {"KSPOTREB.DB", "PocStavSnizena", "Počáteční stav sníž."},
    {"KSPOTREB.DB", "KonStav", "Konečný stav"},
    {"KSPOTREB.DB", "KonStavSnizena", "Konečný stav sníž."},
    {"KSPOTREB.DB", "Sazba", "Sazba"},
    {"KSPOTREB.DB", "SazbaSnizena", "Sazba sníž."},
    {"KSPOTREB.DB", "Pausal", "Paušál"},
    {"KSPOTREB.DB", "Zaloha", "Záloha"},
    {"KSPOTREB.DB", "Stredisko", "Středisko", "Místo"},
    {"KSPOTREB.DB", "Poznamka", "Poznámka"},
    {"KTYPYSP.DB", "Spotreba", "Spotřeba"},
    {"KTYPYSP.DB", "Nazev", "Název"},
    {"KTYPYSP.DB", "Sazba", "Sazba"},
    {"KTYPYSP.DB", "SazbaSnizena", "Sazba sníž."},
    {"KTYPYSP.DB", "Jednotka", "Jednotka"},
    {"KTYPYSP.DB", "Pausal", "Paušál"},
    {"KTYPYSP.DB", "Zaloha", "Záloha"},
    {"KTYPYSP.DB", "CelkemZalohy", "Zálohy celkem"},
    {"KTYPYSP.DB", "Celkem", "Celkem"},
    {"KTYPYSP.DB", "CelkemSnizena", "Celkem sníž."},
    {"KTYPYSP.DB", "CelkemOdebrano", "Odebráno celkem"},
    {"KTYPYSP.DB", "CelkemOdebranoSniz", "Odebráno celkem sníž."},
    {"KTYPYSP.DB", "Stredisko", "Středisko", "Místo"},
    {"KTYPYSP.DB", "PoslStav", "Poslední stav"},
    {"KTYPYSP.DB", "PoslStavSniz", "Poslední stav sníž."},
    {"KTYPYSP.DB", "Poznamka", "Poznámka"},
    {"CPOKL.DB", "Doklad", "Doklad"},
    {"CPOKL.DB", "KdyVystaveno", "Datum"},
    {"CPOKL.DB", "KdyUcPripad", "Datum platby"},
    {"CPOKL.DB", "Text", "Text"},
    {"CPOKL.DB", "Druh", "Druh"},
    {"CPOKL.DB", "Firma", "Firma"},
    {"CPOKL.DB", "CastkaVlastni", "Částka"},
    {"CPOKL.DB", "Kurz", "Kurz"},
    {"CPOKL.DB", "Castka", "Částka v měně"},
    {"CPOKL.DB", "Sloupec", "Sloupec", "Skupina"},
    {"CPOKL.DB", "Stredisko", "Středisko", "Místo"},
    {"CPOKL.DB", "Vykon", "Výkon", "Činnost"},
    {"CPOKL.DB", "Zakazka", "Zakázka", "Osoba"},
    {"CPOKL.DB", "DokladS", "Uhraz. doklad"},
    {"CPOKLSD.DB", "DoklRada", "Řada"},
    {"CPOKLSD.DB", "DoklCislo", "Číslo"},
    {"CPOKLSD.DB", "Klic", "Klíč"},
    {"CPOKLSD.DB", "Text", "Text"},
    {"CPOKLSD.DB", "Firma", "Firma"},
    {"CPOKLSD.DB", "Castka", "Částka v měně"},
    {"CPOKLSD.DB", "CastkaVlastni", "Částka"},
    {"CPOKLSD.DB", "DatumDPH", "Datum DPH"},
    {"CPOKLSD.DB", "TypDPH", "Typ"},
    {"CPOKLSD.DB", "ZpracovatDPH", "Zahrnout do zpracování"},
    {"CPOKLSD.DB", "ZaklDPHz", "Základ z."},
    {"CPOKLSD.DB", "DPHz", "DPH z."},
    {"CPOKLSD.DB", "ZaklDPHs", "Základ s."},
    {"CPOKLSD.DB", "DPHs", "DPH s."},
    {"CPOKLSD.DB", "BezDane", "Bez daně"},
    {"CPOKLSD.DB", "Poznamka", "Poznámka"},
    {"CPOKLSD.DB", "PoznKlic", "Klíč poznámky"},
    {"CPOKLSD.DB", "Zmeneno", "Změněno"},
    {"CPOKLSD.DB", "Vyber", "Výběr"},
    {"CPOKLSD.DB", "FirmaNazev", "Název firmy"},
    {"CPOKLSD.DB", "FirmaJmeno", "Jméno firmy"},
    {"CPOKLSD.DB", "FirmaUlice", "Ulice firmy"},
    {"CPOKLSD.DB", "FirmaMisto", "Místo firmy"},
    {"CPOKLSD.DB", "FirmaPSC", "PSČ firmy"},
    {"CPOKLSD.DB", "FirmaStat", "Stát firmy"},
    {"CPOKLSD.DB", "FirmaICO", "IČO firmy"},
    {"CPOKLSD.DB", "FirmaDIC", "DIČ firmy"},
    {"CPOKLSD.DB", "UID", "Uživatel"},
    {"CPZ.DB", "DokladS", "Doklad"},
    {"CPZ.DB", "KdyVystaveno", "Datum zápisu"},
    {"CPZ.DB", "DatumSpl", "Datum splatnosti"},
    {"CPZ.DB", "VarSym", "Var.sym."},
    {"CPZ.DB", "Text", "Text"},
    {"CPZ.DB", "Druh", "Druh"},
    {"CPZ.DB", "Firma", "Firma"},
    {"CPZ.DB", "CelkemVlastni", "Částka"},
    {"CPZ.DB", "UhrazVlastni", "Uhrazeno"},
    {"CPZ.DB", "Mena", "Měna"},
    {"CPZ.DB", "Kurz", "Kurz"},
    {"CPZ.DB", "KurzMn", "Množství"},
    {"CPZ.DB", "Celkem", "Částka v měně"},
    {"CPZ.DB", "Stredisko", "Středisko", "Místo"},
    {"CPZ.DB", "Vykon", "Výkon", "Činnost"},
    {"CPZ.DB", "Zakazka", "Zakázka", "Osoba"},
    {"CPZ.DB", "ParZnak", "Pár. zn."},
    {"CPZ.DB", "SouvisejiciDoklad", "Související doklad"},
    {"CPZ.DB", "BaUcet", "B.účet"},
    {"CPZ.DB", "UcetMD", "Má dáti"},
    {"CPZ.DB", "UcetD", "Dal"},
    {"CPZ.DB", "ZpusobUctovani", "Způsob"},
    {"CPZ.DB", "Uctovano", "Zaúčtováno"},
    {"CBANKA.DB", "Doklad", "Doklad"},
    {"CBANKA.DB", "KdyVystaveno", "Datum"},
    {"CBANKA.DB", "Kurz", "Kurz"},
    {"CBANKA.DB", "CelkemKredit", "Kredit"},
    {"CBANKA.DB", "CelkemDebet", "Debet"},
    {"CBANKA.DB", "PocetPolozek", "Položek"},
    {"CBANKA.DB", "Poznamka", "Poznámka"},
    {"CBANKAP.DB", "VarSym", "Var. symbol"},
    {"CBANKAP.DB", "DokladS", "Uhr. doklad"},
    {"CBANKAP.DB", "ParZnak", "Pár.zn."},
    {"CBANKAP.DB", "Text", "Text"},
    {"CBANKAP.DB", "SmerPlatby", "Směr"},
    {"CBANKAP.DB", "Druh", "Druh"},
    {"CBANKAP.DB", "Firma", "Firma"},
    {"CBANKAP.DB", "Castka", "Částka v měně"},
    {"CBANKAP.DB", "CastkaVlastni", "Částka"},
    {"CBANKAP.DB", "MenaCizi", "Cizí měna"},
    {"CBANKAP.DB", "KdyUcPripad", "Úč. případ"},
    {"CBANKAP.DB", "ZpusobUctovani", "Účtovat"},
    {"CBANKAP.DB", "Uctovano", "Zaúčtováno"},
    {"CBANKAP.DB", "UcetMD", "Má dáti"},
    {"CBANKAP.DB", "UcetD", "Dal"},
    {"CBANKAP.DB", "Sloupec", "Sloupec", "Skupina"},
    {"CBANKAP.DB", "Stredisko", "Středisko", "Místo"},
    {"CBANKAP.DB", "Vykon", "Výkon", "Činnost"},
    {"CBANKAP.DB", "Zakazka", "Zakázka", "Osoba"},
    {"CBANKAP.DB", "DatumDPH", "Datum DPH"},
    {"CBANKAP.DB", "TypDPH", "Typ"},
    {"CBANKAP.DB", "ZaklDPHz", "Základ z."},
    {"CBANKAP.DB", "DPHz", "DPH z."},
    {"CBANKAP.DB", "ZaklDPHs", "Základ s."},
    {"CBANKAP.DB", "DPHs", "DPH s."},
    {"CDENIK.DB", "Doklad", "Doklad"},
    {"CDENIK.DB", "KdyUcPripad", "Datum"},
    {"CDENIK.DB", "VarSym", "VS"},
    {"CDENIK.DB", "ParZnak", "Pár.zn."},
    {"CDENIK.DB", "Text", "Text"},
    {"CDENIK.DB", "Celkem", "Částka"},
    {"CDENIK.DB", "Druh", "Druh"},
    {"CDENIK.DB", "SmerPlatby", "Směr"},
    {"CDENIK.DB", "Firma", "Firma"},
    {"CDENIK.DB", "DokladS", "Uhrazovaný doklad"},
    {"CDENIK.DB", "UcetMD", "Má dáti", "Má dáti", true},
    {"CDENIK.DB", "UcetD", "Dal", "Dal", true},
    {"CDENIK.DB", "Sloupec", "Sloupec", "Skupina"},
    {"CDENIK.DB", "DPH", "DPH"},
    {"CDENIK.DB", "Stredisko", "Středisko", "Místo"},
    {"CDENIK.DB", "Vykon", "Výkon", "Činnost"},
    {"CDENIK.DB", "Zakazka", "Zakázka", "Osoba"},
    {"CINTDOKL.DB", "Doklad", "Doklad"},
    {"CINTDOKL.DB", "KdyVystaveno", "Vyst."},
    {"CINTDOKL.DB", "KdyUcPripad", "Usk."},
    {"CINTDOKL.DB", "Text", "Text"},
    {"CINTDOKL.DB", "Druh", "Druh"},
    {"CINTDOKL.DB", "DokladS", "Uhrazovaný doklad"},
    {"CINTDOKL.DB", "Firma", "Firma"},
    {"CINTDOKL.DB", "VarSym", "Var.sym."},
    {"CINTDOKL.DB", "ParZnak", "Pár.zn."},
    {"CINTDOKL.DB", "Castka", "Částka"},
    {"CINTDOKL.DB", "ZpusobUctovani", "Způsob"},
    {"CINTDOKL.DB", "Uctovano", "Zaúčtováno"},
    {"CINTDOKL.DB", "UcetMD", "Má dáti"},
    {"CINTDOKL.DB", "UcetD", "Dal"},
    {"CINTDOKL.DB", "Sloupec", "Sloupec"},
    {"CPREPR.DB", "Doklad", "Doklad"},
    {"CPREPR.DB", "Datum", "Vystaveno"},
    {"CPREPR.DB", "DatumSpl", "Splatnost"},
    {"CPREPR.DB", "NazevUctu", "Účet"},
    {"CPREPR.DB", "BaUcet", "Číslo účtu"},
    {"CPREPR.DB", "KodBanky", "Kód banky"},
    {"CPREPR.DB", "SpecSym", "Spec. symbol"},
    {"CPREPR.DB", "Mena", "Měna"},
    {"CPREPR.DB", "ProVnitPotreby", "Text"},
    {"CPREPR.DB", "Celkem", "Celkem"},
    {"CPREPR.DB", "PocetPolozek", "Položek"},
    {"CPREPR.DB", "Inkaso", "Příkaz k inkasu"},
    {"CPREPRP.DB", "Firma", "Firma"},
    {"CPREPRP.DB", "BaUcet", "Číslo účtu"},
    {"CPREPRP.DB", "KodBanky", "Kód banky"},
    {"CPREPRP.DB", "Castka", "Částka"},
    {"CPREPRP.DB", "VarSym", "Var. symbol"},
    {"CPREPRP.DB", "KonSym", "Konst. symbol"},
    {"CPREPRP.DB", "SpecSym", "Spec. symbol"},
    {"CPREPRP.DB", "Zprava", "Zpráva"},
    {"CPREPRP.DB", "Poznamka", "Poznámka"},
    {"CPREPRP.DB", "DokladS", "Uhraz. doklad"},
    {"CUZAVOP.DB", "Doklad", "Doklad"},
    {"CUZAVOP.DB", "KdyUcPripad", "Uskutečnění"},
    {"CUZAVOP.DB", "Text", "Text"},
    {"CUZAVOP.DB", "TypUzavOp", "Typ"},
    {"CUZAVOP.DB", "KodProPriznani", "Kód"},
    {"CUZAVOP.DB", "Castka", "Částka"},
    {"CUZAVOP.DB", "Poznamka", "Pozn."},
};

// The documents' tables (cash, bank statements, internal documents, receivables and payables,
// payment orders, the journal, closing operations, opening balances of open items) share many
// fields; a field that has no row of its own above takes its label here, so that no grid column,
// report group or message shows a field name.
constexpr const char *kDocumentTables[] = {"CPOKL.DB",    "CPOKLSD.DB", "CBANKA.DB",  "CBANKAP.DB",
                                           "CINTDOKL.DB", "CPZ.DB",     "CPZZ.DB",    "CPREPR.DB",
                                           "CPREPRP.DB",  "CDENIK.DB",  "CUZAVOP.DB", "CPSSALDO.DB"};
// Reached only for the tables in kDocumentTables and only when kFieldLabels has no entry for the
// pair. In CBANKA.DB the field Kurz is found above, while a field Mena is not and takes "Měna"
// from here. The household labels work as they do above, so Stredisko yields "Místo" for "H" and
// "Středisko" for the other two kinds.
constexpr FieldLabel kDocumentFieldLabels[] = {
    {"", "DoklRada", "Řada"},
    {"", "DoklCislo", "Číslo"},
    {"", "Klic", "Klíč"},
    {"", "Poradi", "Pořadí"},
    {"", "Doklad", "Doklad"},
    {"", "DokladS", "Uhraz. doklad"},
    {"", "DoklSRada", "Řada uhraz. dokladu"},
    {"", "DoklSCislo", "Číslo uhraz. dokladu"},
    {"", "TypDokladuS", "Typ uhraz. dokladu"},
    {"", "TypDokladu", "Typ dokladu"},
    {"", "DokladSkladu", "Doklad skladu"},
    {"", "Agenda", "Agenda"},
    {"", "KdyVystaveno", "Vystaveno"},
    {"", "KdyUcPripad", "Uskutečnění"},
    {"", "VarSym", "Var. symbol"},
    {"", "ParZnak", "Pár. zn."},
    {"", "KonSym", "Konst. symbol"},
    {"", "SpecSym", "Spec. symbol"},
    {"", "BaUcet", "Číslo účtu"},
    {"", "KodBanky", "Kód banky"},
    {"", "Banka", "Banka"},
    {"", "Ucet", "Účet"},
    {"", "Strana", "Strana"},
    {"", "Text", "Text"},
    {"", "Druh", "Druh"},
    {"", "Firma", "Firma"},
    {"", "SmerPlatby", "Směr platby"},
    {"", "Castka", "Částka"},
    {"", "CastkaCizi", "Částka v cizí měně"},
    {"", "Mena", "Měna"},
    {"", "Kurz", "Kurz"},
    {"", "KurzMn", "Množství"},
    {"", "DatumDPH", "Datum DPH"},
    {"", "TypDPH", "Typ DPH"},
    {"", "ZpracovatDPH", "Zahrnout do zpracování"},
    {"", "ZaklDPHz", "Základ z."},
    {"", "DPHz", "DPH z."},
    {"", "ZaklDPHs", "Základ s."},
    {"", "DPHs", "DPH s."},
    {"", "BezDane", "Bez daně"},
    {"", "DovozVyvoz", "Dovoz, vývoz"},
    {"", "Zaokrouhleni", "Zaokrouhlení"},
    {"", "Stredisko", "Středisko", "Místo"},
    {"", "Vykon", "Výkon", "Činnost"},
    {"", "Zakazka", "Zakázka", "Osoba"},
    {"", "Sloupec", "Sloupec", "Skupina"},
    {"", "ZpusobUctovani", "Způsob účtování"},
    {"", "Uctovano", "Zaúčtováno"},
    {"", "UcetMD", "Má dáti"},
    {"", "UcetD", "Dal"},
    {"", "SlozenyDokl", "Souhrnný doklad"},
    {"", "ZaznamPS", "Počáteční stav"},
    {"", "Zalohy", "Zálohy v měně"},
    {"", "ZalohyVlastni", "Zálohy"},
    {"", "Uhrazeno", "Uhrazeno v měně"},
    {"", "UhrazenoVse", "Uhrazeno vše"},
    {"", "UhrazenoDrive", "Uhrazeno dříve v měně"},
    {"", "UhrazenoDriveVlastni", "Uhrazeno dříve"},
    {"", "DatumPrvniUhrady", "První úhrada"},
    {"", "DatumPoslUhrady", "Poslední úhrada"},
    {"", "DatumPrevPrik", "Datum příkazu"},
    {"", "DatumOdepsani", "Datum odepsání"},
    {"", "StavUhrad", "Stav úhrad"},
    {"", "Stornovano", "Stornováno"},
    {"", "ProcPenale", "Penále %"},
    {"", "Uhrada", "Úhrada"},
    {"", "Mesic", "Měsíc"},
    {"", "Rok", "Rok"},
    {"", "Poznamka", "Poznámka"},
    {"", "PoznKlic", "Klíč poznámky"},
    {"", "Zmeneno", "Změněno"},
    {"", "Vyber", "Výběr"},
    {"", "UID", "Uživatel"},
    {"", "FirmaNazev", "Název firmy"},
    {"", "FirmaOddeleni", "Oddělení firmy"},
    {"", "FirmaJmeno", "Jméno firmy"},
    {"", "FirmaUlice", "Ulice firmy"},
    {"", "FirmaMisto", "Místo firmy"},
    {"", "FirmaPSC", "PSČ firmy"},
    {"", "FirmaStat", "Stát firmy"},
    {"", "FirmaICO", "IČO firmy"},
    {"", "FirmaDIC", "DIČ firmy"},
};

// The work tables of the posting pages of the document windows: each holds the journal rows of
// one document, with the journal's fields. Their rows apply to double entry (the only kind that
// shows the pages); the nine columns of the page's grid are visible, the other fields only named.
constexpr const char *kPostingPageTables[] = {"ZAUCTP.DB", "ZAUCTB.DB", "ZAUCTID.DB", "ZAUCTPZ.DB"};
// The definition of this table supplies the fields, their order and their lengths for all four
// work tables, so a field added to the journal's definition reaches their dictionary rows too.
constexpr const char *kPostingPageSource = "CDENIK.DB";
struct PostingPageField {
    // Spelled as in the definition of the journal table, since the comparison is exact.
    const char *fieldName;
    const char *label;
    // Stored in the column Visible. False keeps the label in the dictionary but marks the field as
    // not shown.
    bool visible;
};
// The labels are separate from the journal's own: UcetMD reads "Účet MD" here and "Má dáti" in
// CDENIK.DB. The position in this list has no effect, because FieldOrder is counted along the
// table definition.
constexpr PostingPageField kPostingPageFields[] = {
    {"DoklRada", "Řada", false},
    {"DoklCislo", "Číslo", false},
    {"Klic", "Klíč", false},
    {"Poradi", "Pořadí", false},
    {"Doklad", "Doklad", false},
    {"DoklSRada", "Řada uhraz. dokladu", false},
    {"DoklSCislo", "Číslo uhraz. dokladu", false},
    {"KdyUcPripad", "Datum", false},
    {"Agenda", "Agenda", false},
    {"DokladS", "Uhraz. doklad", true},
    {"TypDokladuS", "Typ uhraz. dokladu", false},
    {"VarSym", "Var.sym.", false},
    {"ParZnak", "Párový znak", false},
    {"Text", "Text", true},
    {"Druh", "Druh", false},
    {"Sloupec", "Sloupec", false},
    {"UcetMD", "Účet MD", true},
    {"UcetD", "Účet D", true},
    {"SmerPlatby", "Směr platby", false},
    {"Firma", "Firma", false},
    {"Celkem", "Částka", true},
    {"DPH", "DPH", false},
    {"Stredisko", "Středisko", true},
    {"Vykon", "Výkon", true},
    {"Zakazka", "Zakázka", true},
    {"Poznamka", "Poznámka", true},
    {"PoznKlic", "Klíč poznámky", false},
    {"Uhrada", "Úhrada", false},
    {"Mesic", "Měsíc", false},
    {"Rok", "Rok", false},
    {"Zmeneno", "Změněno", false},
    {"Vyber", "Výběr", false},
    {"UID", "Uživatel", false},
};

// One row of the field dictionary: the kinds it applies to, its label and whether it shows.
struct FieldRow {
    // Stored in ProUcto and part of the key of GZFIELDS.DB: "H" household, "J" single-entry, "P"
    // double-entry, empty for a general row that applies to every kind.
    QString kind;
    QString label;
    // True unless given, so that the general rows, built from kind and label alone, are visible.
    bool visible = true;
};

// Gives one label for all kinds of book-keeping, which AddTableRows may replace afterwards.
QString TableLabelOf(const QString &name) {
    for (const DictionaryTableLabel &entry : kTableLabels)
        if (name == QLatin1String(entry.tableName))
            return QString::fromUtf8(entry.label);
    // A table outside the list is labelled by its bare name: "CPZ.DB" becomes "CPZ". AddTableRows
    // recognizes a row still waiting for words by comparing with this same expression, so the two
    // have to change together.
    return QFileInfo(name).completeBaseName();
}

// Turns one label entry into the rows to store. PSC of LADRESY.DB gives a single row with an empty
// kind and "PSČ". Stredisko of LSTRED.DB gives "Místo" for "H" and "Středisko" for "J" and "P".
// UcetMD of CDENIK.DB gives three rows labelled "Má dáti", of which the one for "H" is not
// visible.
QList<FieldRow> RowsOfLabel(const FieldLabel &entry) {
    const QString label = QString::fromUtf8(entry.label);
    if (!entry.householdLabel)
        return {{QString(), label}};
    // No general row is added beside these three, since it would win over them. The two
    // book-keeping kinds keep the default visibility; only the household row can be hidden.
    return {{QStringLiteral("H"), QString::fromUtf8(entry.householdLabel), !entry.householdHidden},
            {QStringLiteral("J"), label},
            {QStringLiteral("P"), label}};
}

// The rows of a field.
QList<FieldRow> FieldRowsOf(const QString &tableName, const QString &fieldName) {
    // The table's own entry comes first, so that a table can word a shared field differently from
    // the other documents.
    for (const FieldLabel &entry : kFieldLabels)
        if (tableName == QLatin1String(entry.tableName) && fieldName == QLatin1String(entry.fieldName))
            return RowsOfLabel(entry);
    // The shared labels apply to document tables only. A field Text or Druh of a register
    // therefore never picks up a document's wording by sharing the name.
    if (std::find_if(std::begin(kDocumentTables), std::end(kDocumentTables), [&tableName](const char *name) {
            return tableName == QLatin1String(name);
        }) != std::end(kDocumentTables))
        for (const FieldLabel &entry : kDocumentFieldLabels)
            if (fieldName == QLatin1String(entry.fieldName))
                return RowsOfLabel(entry);
    // A field that no list knows still gets a general, visible row, labelled by its own name cut
    // to 32 characters. The result is thus never empty, and every field of a definition ends up in
    // the dictionary.
    return {{QString(), fieldName.left(32)}};
}

// Has the same signature as FieldRowsOf so that either can be passed to AddTableRows. The table
// name is not used, because the four work tables share one set of labels.
QList<FieldRow> PostingPageRowsOf(const QString &, const QString &fieldName) {
    // One row for "P" alone; no row is made for the other kinds or for all kinds together.
    for (const PostingPageField &entry : kPostingPageFields)
        if (fieldName == QLatin1String(entry.fieldName))
            return {{QStringLiteral("P"), QString::fromUtf8(entry.label), entry.visible}};
    // A journal field without an entry above is named by its own name and hidden, so extending the
    // journal does not by itself put a new column into the posting page. FieldRowsOf does the
    // opposite and shows an unknown field.
    return {{QStringLiteral("P"), fieldName.left(32), false}};
}

// Declared ahead because AddTableRows, defined before it, calls it.
void AddFieldRows(TTable &fields, const QString &name, const TableDefinition &def,
                  QList<FieldRow> (*rowsOf)(const QString &tableName, const QString &fieldName));

// The registers a document's field chooses from (Ctrl+Up, Ctrl+Tab, Shift+F7 in its edit): the
// window and the register's key field.
struct FieldLookup {
    // The name of the field in the document table, which can differ from the key of the register.
    const char *fieldName;
    // The window's name, stored as text in LKForm. Nothing here checks that such a window exists.
    const char *form;
    // The key field in the register, stored in LKFields: for the document field UcetMD it is Ucet.
    const char *keyFields;
};
// Matched by field name alone and valid for every table in kDocumentTables. Both account fields
// lead to the same window and the same key. The posting work tables also have UcetMD and UcetD but
// are not in that list, so their rows get no register from here.
constexpr FieldLookup kDocumentLookups[] = {
    {"Druh", "TfmLDruhy", "Druh"},
    {"Firma", "TfmLAdresy", "Firma"},
    {"Stredisko", "TfmLStred", "Stredisko"},
    {"Vykon", "TfmLVykony", "Vykon"},
    {"Zakazka", "TfmLZakazky", "Zakazka"},
    {"Sloupec", "TfmLSloupce", "Sloupec"},
    {"Mena", "TfmLMeny", "Mena"},
    {"UcetMD", "TfmLRozvrh", "Ucet"},
    {"UcetD", "TfmLRozvrh", "Ucet"},
};

// Gives the register for a document's field, or null when there is none to choose from.
const FieldLookup *LookupOf(const QString &tableName, const QString &fieldName) {
    // The table is checked before the field because registers use the same field names: Druh in
    // LDRUHY.DB is the key of the register itself and must not get a lookup, while Druh in
    // CPOKL.DB gets one.
    if (std::find_if(std::begin(kDocumentTables), std::end(kDocumentTables), [&tableName](const char *name) {
            return tableName == QLatin1String(name);
        }) == std::end(kDocumentTables))
        return nullptr;
    for (const FieldLookup &entry : kDocumentLookups)
        if (fieldName == QLatin1String(entry.fieldName))
            return &entry;
    return nullptr;
}

// The rows of one table and of its fields that the dictionaries lack.
void AddTableRows(TTable &tables, TTable &fields, const QString &name, const QString &label,
                  const TableDefinition &def,
                  QList<FieldRow> (*rowsOf)(const QString &tableName, const QString &fieldName)) {
    // Looked up before the search in the dictionary, since whether a row already present may be
    // relabelled depends on it.
    const ListTable *module = ModuleTableOf(name);
    // The cursor is left on the row found, and both the label test below and Edit() work on that
    // current row. The name has to be in the form of DictionaryTableName, or the search would miss
    // the row and a second one would be appended.
    const bool found = tables.FindKey({name});
    // A row an older edition labelled by the file name alone gets the words.
    if (found && !(module && tables.FieldByName(QStringLiteral("DisplayLabelJU"))->AsString() ==
                                 QFileInfo(name).completeBaseName()))
        return AddFieldRows(fields, name, def, rowsOf);
    // A row that exists gets this far only for a table in kModuleTableLabels whose single-entry
    // label is still the bare name: CPZ.DB labelled "CPZ" is edited and then reads "Pohledávky a
    // závazky". Only DisplayLabelJU is tested, but all three labels are rewritten. Any other row
    // found stays untouched, and only its fields are completed.
    if (found) {
        tables.Edit();
    } else {
        // The key and the three flags are set for a new row only; a relabelled row keeps the flags
        // it has.
        tables.Append();
        tables.FieldByName(QStringLiteral("TableName"))->SetAsString(name);
        // Every table the program makes exists in this edition.
        tables.FieldByName(QStringLiteral("DU"))->SetAsBoolean(true);
        tables.FieldByName(QStringLiteral("KO"))->SetAsBoolean(false);
        tables.FieldByName(QStringLiteral("DK"))->SetAsBoolean(false);
    }
    // All three columns first take the general label, so a table that stands in neither of the two
    // lists by kind is still labelled for each kind. The blocks below overwrite it where they know
    // better.
    for (const char *column : {"DisplayLabelDU", "DisplayLabelJU", "DisplayLabelPU"})
        tables.FieldByName(QLatin1String(column))->SetAsString(label);
    // CPOKL.DB has no double-entry label, so it gets "Hotovost", "Pokladna" and again "Pokladna".
    // CDENIK.DB has one and gets "Peněžní deník", "Peněžní deník" and "Účetní deník".
    if (module) {
        const char *single = module->singleEntry;
        tables.FieldByName(QStringLiteral("DisplayLabelDU"))
            ->SetAsString(QString::fromUtf8(module->household));
        tables.FieldByName(QStringLiteral("DisplayLabelJU"))->SetAsString(QString::fromUtf8(single));
        tables.FieldByName(QStringLiteral("DisplayLabelPU"))
            ->SetAsString(QString::fromUtf8(module->doubleEntry ? module->doubleEntry : single));
    }
    // Comes last so that its labels win over the general one, including the empty ones: LTRIDY.DB
    // has just received "Třídy účtů" in all three columns and keeps it for double entry only. The
    // type is written nowhere else, so a new row of any other table leaves it unset.
    if (const ListTable *list = ListTableOf(name)) {
        tables.FieldByName(QStringLiteral("Type"))->SetAsString(QStringLiteral("S"));
        tables.FieldByName(QStringLiteral("DisplayLabelDU"))->SetAsString(QString::fromUtf8(list->household));
        tables.FieldByName(QStringLiteral("DisplayLabelJU"))
            ->SetAsString(QString::fromUtf8(list->singleEntry));
        tables.FieldByName(QStringLiteral("DisplayLabelPU"))
            ->SetAsString(QString::fromUtf8(list->doubleEntry));
    }
    // Completes the row begun by either Edit() or Append(); both ways meet here so that the labels
    // are set by the same code.
    tables.Post();
    // Needed on this path as well as on the early return above: whatever happens to the row of the
    // table, its fields are completed.
    AddFieldRows(fields, name, def, rowsOf);
}

// The rows of the table's fields that the dictionary lacks.
void AddFieldRows(TTable &fields, const QString &name, const TableDefinition &def,
                  QList<FieldRow> (*rowsOf)(const QString &tableName, const QString &fieldName)) {
    // Position in the table definition, counted from 1. It advances for every field, including
    // those whose rows exist already, so a field appended as the tenth of a table gets 10 even
    // when it is the only new one. Rows already stored keep the number they have.
    int order = 0;
    for (const FieldDefinition &field : def.fields) {
        ++order;
        const QString fieldName = QString::fromLatin1(field.name);
        // Depends on the table and the field but not on the kind, so all rows of one field get the
        // same register.
        const FieldLookup *lookup = LookupOf(name, fieldName);
        // One pass for a field with a general row, three for a field labelled by kind. They share
        // the order number and the length and differ in kind, label and visibility.
        for (const FieldRow &row : rowsOf(name, fieldName)) {
            // The key is table, field and kind together, so each kind is completed separately: if
            // only the "H" row of a field exists, "J" and "P" are still added. A row found keeps
            // its label, order and visibility, whatever the lists above say now.
            if (fields.FindKey({name, fieldName, row.kind})) {
                // A row of an older edition gets the register to choose from; one written by hand
                // keeps its own.
                if (lookup && fields.FieldByName(QStringLiteral("LKForm"))->AsString().isEmpty()) {
                    // Edit() acts on the row that FindKey has just made current, so nothing may
                    // move the cursor between the two.
                    fields.Edit();
                    fields.FieldByName(QStringLiteral("LKForm"))->SetAsString(QLatin1String(lookup->form));
                    // Written together with LKForm, because the window and the key field belong
                    // together. The test looks at LKForm alone, so a row without a window gets
                    // both values, whatever LKFields held.
                    fields.FieldByName(QStringLiteral("LKFields"))
                        ->SetAsString(QLatin1String(lookup->keyFields));
                    fields.Post();
                }
                // The row is there, so it must not be appended again under the same key.
                continue;
            }
            // From here to Post() one new row is filled; the columns may be set in any order, but
            // the three that form the key have to be set before it is posted.
            fields.Append();
            // A field without a register leaves both columns unset. Should an entry for it be
            // added to kDocumentLookups later, the next run finds LKForm empty and fills it in.
            if (lookup) {
                fields.FieldByName(QStringLiteral("LKForm"))->SetAsString(QLatin1String(lookup->form));
                fields.FieldByName(QStringLiteral("LKFields"))->SetAsString(QLatin1String(lookup->keyFields));
            }
            fields.FieldByName(QStringLiteral("TableName"))->SetAsString(name);
            fields.FieldByName(QStringLiteral("FieldName"))->SetAsString(fieldName);
            fields.FieldByName(QStringLiteral("ProUcto"))->SetAsString(row.kind);
            fields.FieldByName(QStringLiteral("FieldOrder"))->SetAsInteger(order);
            // The size as the table definition states it, taken over without conversion.
            fields.FieldByName(QStringLiteral("Length"))->SetAsInteger(field.size);
            fields.FieldByName(QStringLiteral("ReadOnly"))->SetAsBoolean(false);
            // False for the household row of a field marked householdHidden, for the posting page
            // fields outside the grid, and for journal fields that the posting page does not know.
            fields.FieldByName(QStringLiteral("Visible"))->SetAsBoolean(row.visible);
            fields.FieldByName(QStringLiteral("Calculated"))->SetAsBoolean(false);
            fields.FieldByName(QStringLiteral("DisplayLabel"))->SetAsString(row.label);
            // Each row is posted before the next search, which moves the cursor to another row.
            fields.Post();
        }
    }
}

// The rows of every table (or of those named) into the dictionary tables of the folder.
void FillDictionaryRowsIn(const QString &folder, const QStringList &onlyTables) {
    // Both tables are local, so they are gone before FillDictionaryRows commits or rolls back.
    TTable tables, fields;
    tables.SetTableName(folder + QStringLiteral("/GZTABLES.DB"));
    fields.SetTableName(folder + QStringLiteral("/GZFIELDS.DB"));
    tables.Open();
    fields.Open();
    // An empty list means every table. The names are compared without regard to letter case but
    // with their extension: "cpz.db" selects CPZ.DB, "CPZ" selects nothing. A name that no
    // definition or work table has is ignored silently.
    const auto wanted = [&onlyTables](const QString &name) {
        return onlyTables.isEmpty() || onlyTables.contains(name, Qt::CaseInsensitive);
    };
    // Goes through the level's own tables and then its installation tables. Should a table come up
    // twice, the second pass finds the rows of the first and adds nothing.
    for (TableLevel level : kAllTableLevels)
        for (auto list : {LevelTables(level), InstalledTables(level)})
            for (const TableDefinition &def : list) {
                // Definitions may spell a file name in mixed case, whereas the label lists and the
                // dictionary key use upper case, so everything below works with the converted
                // name.
                const QString name = DictionaryTableName(QString::fromLatin1(def.fileName));
                if (wanted(name))
                    AddTableRows(tables, fields, name, TableLabelOf(name), def, FieldRowsOf);
            }
    // The posting pages rely on the journal having a definition under this name; renaming the
    // journal's file means changing kPostingPageSource too.
    const TableDefinition *journal = FindTableDefinition(QLatin1String(kPostingPageSource));
    // These tables are handled after the loop because they need the journal's definition and rows
    // for double entry only. They stand in neither list by kind, so a new row of GZTABLES.DB
    // carries "Zaúčtování" for all three kinds.
    for (const char *name : kPostingPageTables)
        if (wanted(QLatin1String(name)))
            AddTableRows(tables, fields, QLatin1String(name), QStringLiteral("Zaúčtování"), *journal,
                         PostingPageRowsOf);
}

} // namespace

// Expects the master without an extension, in any letter case: "ladresy" gives LADROS and LADRUCT,
// while "LADRESY.DB" matches nothing. A table without details gives an empty list. The names
// returned have no extension either.
QStringList DictionaryDetailTables(const QString &master) {
    QStringList details;
    for (const DetailTables &entry : kDetailTables)
        if (master.compare(QLatin1String(entry.master), Qt::CaseInsensitive) == 0)
            for (const char *detail : entry.details)
                details << QString::fromLatin1(detail);
    return details;
}

// Drops the folder, keeps the extension and converts to upper case: "data/Cpz.DB" becomes
// "CPZ.DB". The dictionary rows are stored under this form, so a lookup by table name has to pass
// through here first.
QString DictionaryTableName(const QString &tableName) {
    return QFileInfo(tableName).fileName().toUpper();
}

void FillDictionaryRows(const QString &folder, const QStringList &onlyTables) {
    // Every row in one transaction of the folder (joined when one runs): the rows reach the disk
    // together at the commit instead of each on its own, and a failure leaves none of them.
    const QString path = QFileInfo(folder).absoluteFilePath();
    // Has to be asked before OpenDatabase, after which the folder's database would be found in any
    // case. The answer decides whether this function may close it again: a database that the
    // session already had stays open for whoever uses it.
    const bool ownDatabase = !Session().FindDatabase(path);
    TDatabase *database = Session().OpenDatabase(path);
    // When the caller already runs a transaction, the rows become part of it and neither Commit
    // nor Rollback is called here. The caller then decides their fate, and learns of a failure
    // from the exception.
    const bool ownTransaction = !database->InTransaction();
    // Shared by the normal and the failing exit. It closes only a database opened by this call,
    // and not while a transaction is still running on it.
    const auto end = [&] {
        if (ownDatabase && !database->InTransaction())
            Session().CloseDatabase(database);
    };
    if (ownTransaction)
        database->StartTransaction();
    // The commit is inside the try block as well, so a commit that fails is followed by a rollback
    // just like a failure while filling.
    try {
        FillDictionaryRowsIn(folder, onlyTables);
        if (ownTransaction)
            database->Commit();
    } catch (...) {
        // Only a transaction started here is undone, and only if it still runs: a commit that
        // threw may already have ended it, and there would be nothing left to roll back.
        if (ownTransaction && database->InTransaction())
            database->Rollback();
        // The database is released after the rollback, since end() leaves it open as long as a
        // transaction runs.
        end();
        // Passes on the same exception, so the caller sees the real cause of the failure.
        throw;
    }
    // Outside the try block, so an error while closing does not lead to a rollback of rows that
    // are already committed.
    end();
}
