#pragma once
// What the data-preparation routines of the report types share: the run's auxiliary query,
// the conditions of the print range and of the period, temporary tables made with local SQL in
// the run's work folder, scalar queries, the error and gap tables of the check reports with the
// number-gap check, the pickers of a document series and of a money-journal column, and the
// after-loaded hook that puts the unit's logo and the dictionary's labels into a template.
//
// Everything runs on the main thread inside a run (ReportRec.h). Table references are quoted
// paths (SQLTableName for the unit's tables), dates DateToSQL literals, numbers FormatFloatDot;
// texts that reach a statement go through StrToSQL. SQL and table errors raise; the run shows
// them.

#include "platform/core/TDateTime.h"
#include "platform/sql/TQuery.h"

#include <QtCore/QString>

class QObject;
class TField;
class TReportRun;
class TReportTemplate;
class TTable;
struct TrppInfo;

// The query of one run: owned by the main window, named after the run's source and listed in
// the run's AuxQueries, so that the end of the run frees it.
class TAuxQuery : public TQuery {
    Q_OBJECT
public:
    explicit TAuxQuery(QObject *owner = nullptr) : TQuery(owner) {}
    // Opens the query. A database error (a filter the query cannot use) shows "Pro tisk sestavy
    // nelze použít nastavený filtr" and gives false; any other error goes on.
    bool OpenChecked();
};

// ---- the auxiliary query and SQL --------------------------------------------------------------

// A new auxiliary query of the run; null, after the warning "Prosím vyčtejte až bude dokončena
// příprava sestavy.", when the owner already has a child of that name (the report is still
// being prepared).
TAuxQuery *CreateAuxQuery(const QString &name, TReportRun &run, QObject &owner);
// The same with the run's source name and the owner of the runs' queries (the main window).
TAuxQuery *CreateAuxQuery(TrppInfo &info);
// Takes the query out of the run's list and frees it at once.
void FreeAuxQuery(TReportRun &run, TAuxQuery *query);

// The query's SQL becomes the text, run without a result set.
void ExecSqlText(TQuery &query, const QString &text);
// Runs the CREATE statement, then gives the new table at the path the Czech language driver.
void CreateTempTable(const QString &tablePath, const QString &createStatement);
// A free path in the run's work folder (made when missing) ending in the extension text ("s.DB"
// for a routine's further tables, so that two names asked for before either table exists differ).
QString TempTablePath(const QString &extension = QStringLiteral(".DB"));
// "Name TYPE" of a field for a CREATE statement; an unknown type gives the name and a blank.
QString FieldSqlDef(const TField &field);
// Writes the rows of the SELECT into the table (a name or a path) of the database (an alias
// or a folder; empty: the path alone), typed as the result's columns; the number of rows. An
// old table of that name is replaced only once the SELECT has run. The query, when given,
// takes the SELECT as its SQL.
int CopyQueryToTable(const QString &databaseName, const QString &tableName, const QString &sql,
                     TQuery *query = nullptr);
// The SELECT restricted by the run's print range (ApplyRppRange) into the table at the path;
// 0 when the run's auxiliary query is refused.
int SelectRangeToTable(const QString &sql, const QString &tablePath, TrppInfo &info);
// The first field of the first row; 0 when there is no row, the default for a Null.
QVariant SqlScalar(const QString &sql, const QVariant &defaultValue);

// ---- conditions of the run ------------------------------------------------------------------

// The two conditions joined with "and" (either may be empty).
QString And(const QString &a, const QString &b);
// " WHERE " and the condition; empty for an empty condition.
QString Where(const QString &condition);

// The range condition in SQL of the run's range kind; with a query also its dataset filter
// becomes the run's RangeFilter (an empty one clears it).
QString ApplyRppRange(const TrppInfo &info, TDataSet *query);
// "(F>=start)" and "(F<=end)" for the dates that are not 0, joined with "and".
QString RangeCondition(const QString &fieldName, TDateTime start, TDateTime end);
// Joins the period condition of the used, non-zero bounds to the condition, and replaces the
// caption by the period's text ("Období %s až %s (%s)", "Období od %s (%s)", "Období do %s (%s)"
// or empty) with the display label of the table's field of that name (the name itself when there
// is no table or no such field), as the run's own period line names it.
void DateRangeCondition(const TDataSet *table, const QString &fieldName, bool useFrom, bool useTo,
                        TDateTime start, TDateTime end, QString &condition, QString &caption);
// True when a node other than the root is chosen in the tree of the window (its class name,
// system/WindowNames.h) as the run found it at its start.
bool IsNavigActive(const TrppInfo &info, const char *window);
// The condition of the series chosen in the window's navigation tree ("(F='A''B')"), and CR LF
// with the caption format ("Dokladová řada %s ") of the series after the caption; an empty
// condition for the root or no selection. True when the window was open at the run's start.
bool AddNavigFilter(const TrppInfo &info, const char *window, QString &condition, QString &caption,
                    const QString &captionFormat, const QString &seriesField);
// The text, or empty for a unit that keeps double-entry books.
QString TextProNepodvojne(const QString &text);

// ---- pickers ----------------------------------------------------------------------------------

// The series (LDOKLADY.DB) of the WHERE text (built by program code, literals through
// StrToSQL) offered as "Rada - Nazev"; the chosen code, empty on Storno. No series: the message
// that the agenda has none, and an empty code.
QString VyberDoklRadu(const QString &where);
// The money-journal column (LSLOUPCE.DB) chosen the same way; empty on Storno.
QString VyberSloupec();

// ---- check reports ------------------------------------------------------------------------------

// The error table of the check reports at the path.
void CreateTabulkaChyb(const QString &tablePath);
// One row of the error table; the amount with four decimals.
void InsertChyba(TQuery &query, const QString &tablePath, TDateTime datum, const QString &doklad,
                 const QString &doklRada, const QString &dokladS, const QString &varSym,
                 const QString &firmaNazev, const QString &text, double castka, const QString &typChyby,
                 const QString &chyba);
// The gap table (Doklad, Cislo, Rozmezi, Msg) at the path.
void CreateTabulkaMezer(const QString &tablePath);
// Writes into the gap table at resultPath the numbers missing among the documents of the table
// that the WHERE text selects, each run of them one row ("3", "6 až 8"), under the progress
// window. Numbers are compared by value; a document number that is no number counts 0. False
// after "Byla přerušena příprava dat" when the user stops it (the runs found so far are
// written).
bool KontrolaCiselRady(TTable &documents, const QString &resultPath, const QString &where, TrppInfo &info,
                       const QString &numberField, const QString &seriesField);

// ---- hook ---------------------------------------------------------------------------------------

// The unit's logo into the images "LogoFirmy" and "LogoFirmy2" (empty without the file), and
// the labels "Stredisko", "Vykon" and "Zakazka" from the field dictionary for the run's tables.
void FillLogoAndLabels(TReportRun &run, TReportTemplate &form);

// ---- report type 20001 ------------------------------------------------------------------------

// The quick overview of the open unit at the period's end (today without one).
bool RychlyPrehled(TrppInfo &info);
