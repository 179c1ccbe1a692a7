#pragma once
// Settlement of a paid advance and of payment differences of the receivables and payables, by
// posted internal documents; no window is needed.
//
// Each settlement is one save transaction: the internal document (its row, journal row and the
// series' next number) with the pairing marks of the advance, or with the settled record's paid
// amounts and payment letter. A failure rolls all of it back, so what the protocol says did not
// happen left nothing behind.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TdmC;
class TTable;

// What a settlement run tells: whether it wrote, the designation of the document it made, and
// the lines of its protocol (for an advance, the one line to show).
struct TProtokolZuctovani {
    bool Provedeno = false;
    QString Doklad;
    QStringList Radky;
    int Zuctovano = 0;
};

// The paid advance and the record it settles.
struct TZuctovaniZalohyVstup {
    QString Titulek; // the caption a failure's question would carry
    QString Rada;    // the series of the internal document
    bool Pohledavka = true;
    QString UcetZalohy, UcetZaznamu;
    // of the record settled
    QString Firma, Zakazka, Vykon, Stredisko, ParZnak, DokladS;
    // the advance's journal row: its document, agenda, key and amount
    QString Doklad, Agenda;
    int Klic = 0;
    double Castka = 0;
    TDateTime Datum; // of the internal document
};

class TZuctovaniZalohy {
public:
    explicit TZuctovaniZalohy(TdmC &c) : m_c(c) {}
    TProtokolZuctovani Proved(const TZuctovaniZalohyVstup &vstup);

private:
    TdmC &m_c;
};

// What the difference run has the window show while it goes on.
class TPrubehZuctovani {
public:
    virtual ~TPrubehZuctovani() = default;
    virtual void Zaznam(int poradi, int pocet) = 0; // every tenth record
    virtual void Druh(const QString &druh) = 0;     // the kind of difference being settled
};

struct TZuctovaniRozdiluVstup {
    QString Titulek;
    QString Rada;              // the series of the internal documents
    int Limit = 1;             // the largest rounding difference settled, in the own currency
    QString DomaciMena;        // the own currency
    TDateTime Dnes;            // the date of the protocol and of documents without a payment
    TTable *Zaznamy = nullptr; // the records gone through, by a cursor like it
};

class TZuctovaniRozdiluPlateb {
public:
    explicit TZuctovaniRozdiluPlateb(TdmC &c) : m_c(c) {}
    // The protocol's lines: its heading, a line per record settled or refused, the count.
    TProtokolZuctovani Proved(const TZuctovaniRozdiluVstup &vstup, TPrubehZuctovani *prubeh = nullptr);

private:
    TdmC &m_c;
};
