#pragma once
// The chart of accounts of a double-entry unit with the opening states and turnovers of the
// report's period: the balance-sheet accounts (types "A" and "P"), each with the type of its
// synthetic account, and the profit-and-loss accounts (types "N" and "V"). Accounts whose amounts
// are all zero are left out.

struct TrppInfo;

// Balance-sheet accounts. For the source "RozvrhRozvahaPS" only the opening entries (the unit's
// opening-balance kind) count, whatever the print range.
bool RozvrhRozvaha(TrppInfo &info);
// Profit-and-loss accounts, the query held by the main window. For the source "RozvrhVysl" the
// print range does not restrict the journal.
bool RozvrhVysledovka(TrppInfo &info);
// The same with the query held by the global data module.
bool RozvrhVysledovkaGlobalni(TrppInfo &info);
