#pragma once
// The document types of invoice and order series: the letter stored in `TypDokladu` and its
// name, in the order the pick list offers them. Series checks and calculated names read the same
// table.

struct TTypDokladuNazev {
    const char16_t *kod;
    const char16_t *nazev;
};

inline constexpr TTypDokladuNazev kTypyDokladuNazvy[] = {{u"F", u"Faktura"},
                                                         {u"P", u"Proforma faktura"},
                                                         {u"Z", u"Zálohová faktura"},
                                                         {u"D", u"Dobropis"},
                                                         {u"J", u"Celní deklarace - JCD"},
                                                         {u"O", u"Přijatá objednávka"},
                                                         {u"V", u"Vystavená objednávka"},
                                                         {u"N", u"Skladová příjemka"},
                                                         {u"R", u"Skladová výdejka"}};
