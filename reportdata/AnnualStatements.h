#pragma once
// The two annual statements of units that keep single-entry books, each one row of a work table
// for the run's period DatumOd .. DatumDo:
//  - 2412 assets and liabilities: cash and bank at the start and at the end of the period, and
//    the receivables and payables outstanding at both dates (the documents with their payments
//    go into a second work table, whose sums give the figures);
//  - 2413 income and expenditure: the income and expense columns of the money journal (layout A)
//    in the period, with the closing operations of the period shown apart.
// Neither adds the run's print range.

struct TrppInfo;

bool VykazMajetkuAZavazku(TrppInfo &info);
bool VykazPrijmuAVydaju(TrppInfo &info);
