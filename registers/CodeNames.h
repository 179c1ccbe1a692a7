#pragma once
// Codes that the registers store and several places name: the field's pick list, a record's
// calculated name and its check, and the reports' name functions read these tables, each in the
// order the pick list offers it.

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <span>

struct TKodNazev {
    const char16_t *kod;
    const char16_t *nazev;
};

// The entry of a code in one of the tables below, the whole value compared (a field of two
// letters is not taken by its first); null when the table does not hold it.
inline const TKodNazev *NajdiKod(std::span<const TKodNazev> tabulka, QStringView kod) {
    for (const TKodNazev &entry : tabulka)
        if (kod == QStringView(entry.kod))
            return &entry;
    return nullptr;
}

// The name of a code in the table; empty for a code it does not hold.
inline QString NazevKodu(std::span<const TKodNazev> tabulka, QStringView kod) {
    const TKodNazev *entry = NajdiKod(tabulka, kod);
    return entry ? QString::fromUtf16(entry->nazev) : QString();
}

// The document types of invoice and order series (`TypDokladu`).
inline constexpr TKodNazev kTypyDokladuNazvy[] = {{u"F", u"Faktura"},
                                                  {u"P", u"Proforma faktura"},
                                                  {u"Z", u"Zálohová faktura"},
                                                  {u"D", u"Dobropis"},
                                                  {u"J", u"Celní deklarace - JCD"},
                                                  {u"O", u"Přijatá objednávka"},
                                                  {u"V", u"Vystavená objednávka"},
                                                  {u"N", u"Skladová příjemka"},
                                                  {u"R", u"Skladová výdejka"}};

// The types of closing operations (`TypUzavOp`).
inline constexpr TKodNazev kTypyUzavOp[] = {{u"P", u"Příjmy"},
                                            {u"H", u"Odpisy HIM"},
                                            {u"N", u"Odpisy NIM"},
                                            {u"V", u"Jiné výdaje"},
                                            {u"Z", u"Položky upravující základ daně"}};

// The types of the money journal's columns (`Typ`); a household's pick list leaves out the
// other income and expenses (OP, OV).
inline constexpr TKodNazev kTypySloupcu[] = {{u"P", u"Příjmy"},
                                             {u"V", u"Výdaje"},
                                             {u"OP", u"Ostatní příjmy"},
                                             {u"OV", u"Ostatní výdaje"},
                                             {u"X", u"Průběžné položky"}};
