#pragma once
// Overviews of the journal by money-journal column (the column register, with each column's
// budget, right-joined to the journal, so that rows of an empty or unknown column form one group
// without code and name): the rows with their net amounts, totals of income and expenses per
// column, one chosen column by posting kind, totals by day, and daily income and expenses.
//
// A VAT payer's net amount is the row's amount less its VAT; its VAT shows as rows of column "18"
// (income, type "OP") and "25" (expense, type "OV"), in the row listing and the daily totals for
// units of type J, in the totals per column for every VAT payer. Empty amounts and VAT count as 0.
// Income and expense overviews leave out the unit's opening-balance kind and, without
// double-entry books, the transit columns (type "X").

struct TrppInfo;

// The journal rows by column with their net amounts (and the VAT rows).
bool SloupceDenik(TrppInfo &info);
// Totals per column and direction: "SloupcePrehlPVSPrijem" and "SloupcePrehlPVSVydaje" (the
// report's dataset), held by the global data module.
bool SloupcePrijmyVydaje(TrppInfo &info);
// One column the user picks: totals per posting kind and direction; no pick, no report.
bool SloupecPodleDruhu(TrppInfo &info);
// Totals per column and day, with the VAT of the day apart.
bool SloupceVyvoj(TrppInfo &info);
// Daily totals of income ("SloupceVyvojPVDenPrijmy") and expenses ("SloupceVyvojPVDenVydaje", the
// report's dataset), held by the global data module.
bool SloupceVyvojPrijmyVydaje(TrppInfo &info);
