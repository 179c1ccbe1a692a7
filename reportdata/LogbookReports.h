#pragma once
// The reports of the office module: the consumption book (6000 the readings with their cost,
// advance and difference, 6001 the cost per consumption type, 6002 cost and advances per reading
// date, 6003 per month) and the car logbook (6100 all trips, 6101 business trips, 6102 private
// trips, 6120 the check of every trip).
//
// None adds a period of its own: the definition's period reaches them through the print range.
// The code chosen in the navigation of the consumption book or the car logbook window restricts
// the rows and adds a caption line.

struct TrppInfo;

bool SpotrebyOdecty(TrppInfo &info);      // 6000
bool SpotrebyPodleTypu(TrppInfo &info);   // 6001
bool SpotrebyPodleData(TrppInfo &info);   // 6002
bool SpotrebyPodleMesicu(TrppInfo &info); // 6003
bool JizdyVse(TrppInfo &info);            // 6100
bool JizdySluzebni(TrppInfo &info);       // 6101
bool JizdySoukrome(TrppInfo &info);       // 6102
bool KontrolaJizd(TrppInfo &info);        // 6120
