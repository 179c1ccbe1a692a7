#pragma once
// Listings over the journal of the accounting module and its agendas: every primary document of
// the agendas in one list (2403), the journal rows by column and posting kind (2405), the income
// and expense rows of the journal (2406), and the development of income and expenses by month
// (2407 ordered by the month's text, 2409 by date) and by day (2408, income and expenses apart).
//
// Income and expenses leave out, in units that do not keep double-entry books, the rows of a
// transit column (type "X") and the rows of the unit's opening-balance posting kind.
//
// The development table: one row per journal row with an accounting date, its direction, series,
// date, the month as "MM/YYYY" and as its first day, column, posting kind, and the amount as
// income or expense; built from the whole journal, whatever the run's period.

#include <QtCore/QString>

class TAuxQuery;
struct TrppInfo;

// Leaves out the rows of the unit's opening-balance posting kind (the kind column named, e.g.
// "t2.Druh"); rows without a kind stay. The kind is compared inside the statement.
QString BezDruhuPS(const QString &druh);
// A query of the run under a fixed name owned by the global data module; null, after the
// warning, while a run still holds one of that name.
TAuxQuery *GlobalniDotaz(TrppInfo &info, const QString &name);
// Opens a further query of the run beside its dataset: its formats and its name join the run,
// the run's dataset stays. The result of the opening.
bool OtevriDalsiVysledek(TrppInfo &info, TAuxQuery &query, const QString &sql);

// Builds the development table at the path under the run's step loop; a stop shows "Byla
// přerušena příprava dat" and keeps the rows written so far.
void VytvorTabulkuVyvoje(const QString &path);

bool SeznamPrvotnichDokladu(TrppInfo &info);
bool DenikPodleSloupcuADruhu(TrppInfo &info);
bool DenikPrijmuAVydaju(TrppInfo &info);
bool VyvojPrijmuAVydajuMesice(TrppInfo &info);
bool VyvojPrijmuAVydajuDny(TrppInfo &info);
bool VyvojPrijmuAVydajuMesPrijmy(TrppInfo &info);
