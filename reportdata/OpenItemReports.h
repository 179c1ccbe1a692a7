#pragma once
// The open-item ledger printed from the items of the accounts kept with open items (OpenItemLedger.h)
// of the run's period: by account (10400: the open items for the sources "SldNU" and "SldNUS",
// the settled ones for any other) and by partner (10401: the items of the (Firma, ParZnak) groups
// whose debits and credits do not cancel within 0.001 for the sources "SldNF" and "SldNFS", of
// the groups that cancel for any other).

struct TrppInfo;

bool SaldokontoPodleUctu(TrppInfo &info);  // 10400
bool SaldokontoPodleFirem(TrppInfo &info); // 10401
