#pragma once
// The printed lists of the document agendas: one SELECT over the agenda's table with the series
// chosen in the agenda window and the run's print range.
//
// Plain lists of cash documents (2002), statement headers (2100, 2102) and items (2140), payment
// orders (2300, 2301), closing operations (2500, 2501) and receivables and payables (2702, 2704,
// 2705, 2706), and the receivables and payables by their state (2700 by the definition's name,
// 2701 overdue receivables with the partner's address, 2703 planned ones).
//
// Books with carry-over rows: the documents of the period and, when the period has a start, one
// row marked "převod" (column Prevod) per group summing the documents before it, the groups first
// in their series: the cash book (2000 per series, currency and direction; 2001 per series and
// direction, home-currency amounts only), the statement book (2103 per series) and the cash book
// of the print range (2006, per direction over the documents of the range). Without a start the
// documents alone, in no particular order.
//
// Documents with their rows: the master list and, named after the source with "P", a detail
// query bound to the master's DoklRada and DoklCislo through dsAux (2004 cash documents with
// their journal rows, 2005 with the items of a summary document, 2200 and 2201 internal
// documents with their journal rows).
//
// Development by day (2003 cash desk, 2101 bank): income and expenses summed by date in two
// queries of the global data module.

#include <QtCore/QString>

class TReportRun;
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

bool KnihaPokladny(TrppInfo &info);        // 2000
bool KnihaPokladnySmer(TrppInfo &info);    // 2001
bool KnihaBanky(TrppInfo &info);           // 2103
bool KnihaPokladnyRozsah(TrppInfo &info);  // 2006
bool PokladnaSDenikem(TrppInfo &info);     // 2004
bool PokladnaSPolozkami(TrppInfo &info);   // 2005
bool IntDoklSDenikem(TrppInfo &info);      // 2200
bool IntDoklSDenikemIndex(TrppInfo &info); // 2201
bool VyvojPokladny(TrppInfo &info);        // 2003
bool VyvojBanky(TrppInfo &info);           // 2101

// The title of receivables and payables by the unit's kind and the definition's name (empty:
// the template keeps its own): "Neuhrazené", "Po splatnosti", "Splatné brzy".
QString NazevPZ(const QString &typOrganizace, const QString &nazevSestavy);
// The after-loaded steps that put the title into the template's label "NazevSestavy".
void NastavNazevPZ(TReportRun &report, TReportTemplate &form);
void NastavNazevPlanovane(TReportRun &report, TReportTemplate &form);
void NastavNazevStav(TReportRun &report, TReportTemplate &form);
