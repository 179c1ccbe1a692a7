#pragma once
// The money journal reports of units that keep single-entry books and of households: the money
// journal in three layouts (2401, 2410, 2414), the money state of layout C (2415), the journal
// listings by date (2402) and by column and posting kind (2411), the record check of the journal
// (2420), the journal rows without their primary document (2421) and the gaps in the document
// numbers of one series (2422).
//
// The money-journal table: Trideni (0 a journal row, 1 a closing operation, which so follow the
// journal), the row's date, series, number, document, settled document, agenda, text, partner
// name and posting kind (of a closing operation its type), layout A's type of income and column,
// layout B's column, the amounts of the layout (MoneyJournalColumns.h; layout C has the column
// between S08 and Prijem) and last ZmenaDeniku, the unit's time of the last journal change. Closing
// operations of type "Z" stay out.

#include "reportdata/MoneyJournalColumns.h"

#include <QtCore/QString>

struct TrppInfo;

// Builds the money-journal table of the layout in the run's work folder: the closing operations
// first ("Příprava z uzávěrkových operací"), then, when that ran to its end, the journal
// ("Příprava sestavy peněžního deníku"). A stop shows "Byla přerušena příprava dat" and leaves
// the rows written so far. The table's path.
QString VytvorPenezniDenik(TRozlozeniDeniku rozlozeni);

bool PenezniDenikA(TrppInfo &info);
bool PenezniDenikB(TrppInfo &info);
bool PenezniDenikC(TrppInfo &info);
bool StavPenez(TrppInfo &info);
bool DenikPodleData(TrppInfo &info);
bool DenikPodleSloupcu(TrppInfo &info);
bool KontrolaDeniku(TrppInfo &info);
bool DenikBezPrvotnichDokladu(TrppInfo &info);
bool MezeryVCislechDeniku(TrppInfo &info);
