#pragma once
// Overviews of the journal by posting kind (10000 to 10007): totals with the kind's budget, totals
// by day, by money-journal column, the rows themselves, and income and expenses apart. The kind
// register is the left side of a right outer join, so every journal row counts; rows whose kind is
// empty or unknown form one group without code and name. Units without double-entry books also
// group by the direction; their income and expense overviews leave out transit columns (type "X").
// Income and expense overviews leave out the unit's opening-balance kind.

struct TrppInfo;

bool PrehledDruhu(TrppInfo &info);
bool PrehledDruhuPrijmyVydaje(TrppInfo &info);
bool VyvojDruhu(TrppInfo &info);
bool VyvojDruhuPrijmyVydaje(TrppInfo &info);
bool DruhyPodleSloupcu(TrppInfo &info);
bool DenikPodleDruhu(TrppInfo &info);
bool PrehledDruhuBezPS(TrppInfo &info);
bool VyvojDruhuBezPS(TrppInfo &info);
