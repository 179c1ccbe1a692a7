#pragma once
// The address reports of the report manager's own types: the address list (1), the agenda
// window's own table by print range (2), labels and envelopes with five address lines (1000, with
// label positions left empty at the start, and 1001), the address book in the order of its window
// (1002), the partners with their receivables and payables as a detail (1003) and the check of
// every address (1004).

struct TrppInfo;

bool SeznamAdres(TrppInfo &info);          // 1
bool TabulkaAgendy(TrppInfo &info);        // 2
bool StitkyAdres(TrppInfo &info);          // 1000
bool RadkyAdres(TrppInfo &info);           // 1001
bool AdresarVPoradiOkna(TrppInfo &info);   // 1002
bool AdresarSPohledavkami(TrppInfo &info); // 1003
bool KontrolaAdresare(TrppInfo &info);     // 1004
