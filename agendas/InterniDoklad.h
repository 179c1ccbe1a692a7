#pragma once
// Two steps the receivables and payables take in other agendas: an internal document made (and
// posted) in one go, used to settle a paid advance, and the pairing mark written on a paying
// document and its journal rows.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

// What the internal document holds.
struct TInterniDoklad {
    QString Rada; // its series, a series of the register
    QString DoklSRada, DoklSCislo, TypDokladuS;
    bool Zauctovat = false; // "A" and posted at once, else "N" and not posted
    QString Zakazka, Vykon, Stredisko, Poznamka, Text;
    double Castka = 0;
    QString UcetD, UcetMD, Firma, SmerPlatby, Druh, ParZnak;
    TDateTime Datum; // the date of the accounting event and of issue
};

// Makes the document under the next free number of its series (from the series' next number
// on), posts it when asked (one journal row, Poradi 0, no VAT) and moves the series' next number
// past it: all of it one save transaction. True and the designation in text; on any failure
// false and the reason in text, and nothing is written.
bool VytvorInterniDoklad(const TInterniDoklad &doklad, QString &text);

// Writes the pairing mark on the document of the designation in the agenda ("P" cash desk,
// "B" a bank statement item with klic, "ID" internal documents; another agenda has no document
// of its own here) and on the journal rows of its line, both in one transaction. A designation
// that cannot be split does nothing; a failure leaves both as they were and says that the mark
// must be set by hand, naming the station that holds a record.
void NastavParZnak(const QString &agenda, const QString &doklad, int klic, const QString &parZnak);
// The same writes without a transaction of their own and without the box: inside the caller's
// save transaction, whose rollback a failure (raised) leads to.
void ZapisParZnak(const QString &agenda, const QString &doklad, int klic, const QString &parZnak);
// Why the user may not set the pairing mark there: the paying record it goes on needs the right a
// typed change of it needs in its agenda, by its author (a row of no document of these agendas
// the journal's); empty when he may. NastavParZnak asks it first and shows it in its box.
QString OdmitnutiParZnaku(const QString &agenda, const QString &doklad, int klic);
