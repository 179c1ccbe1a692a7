#pragma once
// The printed lists of the document agendas: one SELECT over the agenda's table with the series
// chosen in the agenda window and the run's print range.
//
// Plain lists of cash documents (2002), statement headers (2100, 2102) and items (2140), payment
// orders (2300, 2301), closing operations (2500, 2501) and receivables and payables (2702, 2704,
// 2705, 2706), and the receivables and payables by their state (2700 by the definition's name,
// 2701 overdue receivables with the partner's address, 2703 planned ones).

#include <QtCore/QString>

class TReportRec;
class TReportTemplate;
struct TrppInfo;

bool SeznamPokladna(TrppInfo &info);       // 2002
bool SeznamBanka(TrppInfo &info);          // 2100
bool SeznamBankaVypisy(TrppInfo &info);    // 2102
bool SeznamBankaPolozky(TrppInfo &info);   // 2140
bool SeznamPrevPrik(TrppInfo &info);       // 2300
bool SeznamPrevPrikIndex(TrppInfo &info);  // 2301
bool SeznamUzavOp(TrppInfo &info);         // 2500
bool SeznamUzavOpTyp(TrppInfo &info);      // 2501
bool SeznamPZStav(TrppInfo &info);         // 2700
bool SeznamPZPoSplatnosti(TrppInfo &info); // 2701
bool SeznamPZ(TrppInfo &info);             // 2702
bool SeznamPZPlanovane(TrppInfo &info);    // 2703
bool SeznamPZStavSmer(TrppInfo &info);     // 2704
bool SeznamPZRada(TrppInfo &info);         // 2705
bool SeznamPZIndex(TrppInfo &info);        // 2706

// The title of receivables and payables by the unit's kind and the definition's name (empty:
// the template keeps its own): "Neuhrazené", "Po splatnosti", "Splatné brzy".
QString NazevPZ(const QString &typOrganizace, const QString &nazevSestavy);
// The after-loaded steps that put the title into the template's label "NazevSestavy".
void NastavNazevPZ(TReportRec &report, TReportTemplate &form);
void NastavNazevPlanovane(TReportRec &report, TReportTemplate &form);
void NastavNazevStav(TReportRec &report, TReportTemplate &form);
