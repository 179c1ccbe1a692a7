#pragma once
// Small lookups that the report functions (ReportFunctionsSystem.h) and the data-preparation
// routines of reports read. Each searches the open unit's tables of module L
// without disturbing a window that shows them (LookupEx); nothing found, or no unit open, gives
// an empty text.

#include <QtCore/QString>

// The one-line address of the open unit: "name, street number, postcode place", with
// " , P.O.Box <box>" after the street when the unit has a P.O. box.
QString AdresaFirmyText();
// Nazev and Fax of the address-book row (LADRESY.DB) whose Firma is the code.
QString NazevAdresy(const QString &firma);
QString FaxAdresy(const QString &firma);
// Nazev of the money-journal column (LSLOUPCE.DB) with that Sloupec.
QString NazevSloupce(const QString &sloupec);
// Nazev of the account class (LTRIDY.DB) with that Trida.
QString NazevTridy(const QString &trida);
// Misto of the unit's own bank account (LFIRMAUC.DB) with that BaUcet and KodBanky.
QString MistoBanky(const QString &ucet, const QString &kodBanky);
// The kind of an account by its type letter: "R" for "A" and "P", "V" for "N" and "V", "Z" for
// any other (also an empty text).
QString GetTypUctuRVZ(const QString &typ);
// Typ of the money-journal column with that Sloupec.
QString GetSloupecTyp(const QString &sloupec);
// Nazev of column "18" in a unit of type J, of column "25" in a single-entry unit; else empty.
QString GetNazevSloupce18();
QString GetNazevSloupce25();
// TypPrijmu of the posting kind (LDRUHY.DB) with that Druh.
QString TypPrijmuDruhu(const QString &druh);
// Nazev of the synthetic account of the account (its first three characters).
QString GetNazevSyntUctu(const QString &ucet);
// The number of days in words: "1 den", "3 dny", "5 dnů".
QString PocetDnuText(int n);
