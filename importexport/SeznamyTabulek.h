#pragma once
// The module table lists of the conversion of older Windows installations: each list copies the
// tables of one module, in a fixed order, from a subfolder of the old unit's folder into the open
// tables of the current unit (PrevedTabulku, PrevodTabulek.h), announcing each table to the
// wizard's step callback first. A table that cannot be copied is reported by the copy and the
// list goes on; the lists show no message of their own. A stop raised by a callback passes
// through unchanged.
//
//   TPrevodSeznamu prevod;
//   prevod.StaraFirma = stara; prevod.Krok = &krok; prevod.Celkem = 27;
//   prevod.Zaznamy = recordBar; prevod.Kroky = stepBar; prevod.Popis = "Účetní data 2";
//   PrevedUcetniDataV21(prevod, dmC->findChildren<TFTable *>());   // the module's tables

#include "importexport/PrevodTabulek.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TFTable;

// The step callback of the wizard: (step counter, total, the table's caption, whether record
// progress is shown).
using TKrokProgress = std::function<void(int krok, int celkem, const QString &popis, bool zaznamy)>;

// What the wizard hands every list.
struct TPrevodSeznamu {
    QString StaraFirma;              // the old unit's folder
    QStringList *Poznamky = nullptr; // the protocol notes (taken only by the lists that add to it)
    int *Krok = nullptr;             // the step counter, one step per table
    TZaznamProgress Zaznamy;         // the record progress of each table
    TKrokProgress Kroky;             // called before each table when given
    QString Popis;                   // the list's caption
    int Celkem = 0;                  // the total number of steps
};

// One table of a list: its step caption, its file name, and the field map of the copy (lines
// "target=source"; every other field by equal names).
struct TPolozkaSeznamu {
    QString Popis;
    QString Tabulka;
    QStringList Mapa;
};

// Copies the tables of the list from StaraFirma/podslozka into the tables of `cile` (a module's
// tables, found by their file names).
void PrevedSeznam(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile, const QString &podslozka,
                  const QList<TPolozkaSeznamu> &seznam);

// The accounting documents of version 2.1 ("CDATA/S"): payment orders with their items, cash,
// bank statements with their items, receivables and payables and the journal; the dates of the
// documents come from the old "Datum" (the bank items' from "DatumSpl"), and afterwards every bank
// item without a date takes that of its statement.
void PrevedUcetniDataV21(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile);
// The accounting documents of version 2.5: the payment orders with their items.
void PrevedUcetniDataV25(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile);

// The office tables of version 2.1 ("KDATA/S"): cars, trips, journeys, the list of consumptions
// and the consumptions.
void PrevedKancelarV21(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile);

// The registers and settings of version 2.1 ("LDATA/S"), then the fixes of the settings record
// and the own bank accounts that this version needs (FixNastaveniSeznamu); notes go to
// prevod.Poznamky.
void PrevedSeznamyV21(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile);
// The same for version 2.5, which has more tables and more fixes.
void PrevedSeznamyV25(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile);
// The fixes after a module-L list: the settings record takes the texts switches (and for 2.5 the
// advance accounts "324" and "314"; a euro conversion by ratios earns a note); every own bank
// account uses homebanking in the format of its bank; the open unit takes the last account as its
// main one. Notes are appended to `poznamky` when given.
void OpravNastaveniSeznamu(TFTable &firma, TFTable &ucty, bool verze25, QStringList *poznamky);

// Every bank item (of all statements) whose KdyUcPripad is empty or zero takes the KdyVystaveno
// of its statement (DoklRada;DoklCislo in the statements). Both tables are in batch work during
// the pass and the items' master link is off; both come back as they were.
void DoplnDatumPolozekBanky(TFTable &banka, TFTable &polozky);
