#pragma once
// What the data routines of the report types share beyond the report framework's services
// (reports/ReportPreparation.h): joining conditions, copying a source row by row into a work
// table under the run's step loop, the account states of the run's period as a work table, and
// handing the result query to the run.
//
// Work tables live in the run's work folder (TempTablePath) and stay until the folder goes at
// shutdown. Rows are written through the work table itself (TVkladaniDoTabulky); values of the
// unit reach the statements as bound parameters or through the one quoting routine.

#include "platform/core/TDateTime.h"
#include "platform/db/TTable.h"
#include "system/CheckList.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TAuxQuery;
class TdmC;
class TPracovniRozvrh;
class TdmL;
class TDataSet;
class TDatabase;
class TDataSource;
class TField;
class TQuery;
struct TrppInfo;

// The caption line of the series chosen in an agenda window's tree.
QString RadaFormat();

// The table of a data module for FROM (its quoted file).
QString Tabulka(const TTable *table);
// "Name TYPE" of the data-module table's field for a CREATE statement, under another name when
// one is given.
QString SloupecJako(const TTable *table, const QString &field, const QString &name = QString());
// "Name CHARACTER (n)" with n the size of the data-module table's field.
QString ZnakyJako(const QString &name, const TTable *table, const QString &field);
// CREATE TABLE of the columns at the path, with the Czech language driver.
void VytvorTabulku(const QString &path, const QStringList &columns);

// Rows appended to the work table at the path through the table opened once for the writing, in
// one transaction over the work folder (or in the one running, which then decides on its end):
// Set fills a column of the new row, Zapis posts it (columns not set stay Null), Zavri commits
// and closes, so that the statements of the run read a complete table. Without Zavri (an error
// on the way) the rows are rolled back.
class TVkladaniDoTabulky {
public:
    explicit TVkladaniDoTabulky(const QString &path);
    ~TVkladaniDoTabulky();
    TVkladaniDoTabulky(const TVkladaniDoTabulky &) = delete;
    TVkladaniDoTabulky &operator=(const TVkladaniDoTabulky &) = delete;
    void Set(const QString &column, const QVariant &value);
    // The text cut to the width of the column.
    void SetZkraceny(const QString &column, const QString &text);
    void Zapis();
    void Zavri();

private:
    void Zacni();
    TField *Pole(const QString &column);
    TTable m_table;
    std::unique_ptr<TDatabase> m_db;
    std::optional<TTable::TBulkInsert> m_hromadne;
    QHash<QString, TField *> m_pole;
};

// Runs the row for every record of the source from its first, under the run's step loop
// ("Příprava dat" and the action text, one step per record). False when the user stopped it,
// after the information "Byla přerušena příprava dat".
bool ProjdiZdroj(TDataSet &source, const QString &action, const std::function<void(TDataSet &)> &row);
// The action text of the row-by-row preparation.
QString PripravaDatText();

// The report period on the journal's accounting date joined onto the run's PeriodSql; the
// run's caption becomes the period line.
void ObdobiDeniku(TrppInfo &info);
// ", t2.SmerPlatby": the journal's direction as a further column, only for units without
// double-entry books.
QString SmerNepodvojne();
// " FROM " the register t1 right-joined to the journal t2 on the code field, so that every journal
// row counts, and, when an alias is given, the money-journal columns left-joined under it.
QString RegistrKDeniku(const TTable *registr, const QString &pole, const QString &sloupce);
// " GROUP BY " and the grouping (none when empty), " ORDER BY " and the order.
QString SkupinaAPoradi(const QString &skupina, const QString &poradi);

// Whether the definition's source of the print range is the journal table.
bool RozsahZDeniku(const TrppInfo &info);
// The account states of the run's period (the unit's tracked period, else the current year, when
// the run has none; the chart's stored figures for its tracked period without a filter), with the
// run's range filter when filtr, built under the run's step loop and copied into a work table of
// the run; its path, empty when the user pressed Storno or the build failed.
QString StavyUctu(TrppInfo &info, bool filtr);
// The same with the journal restricted by the filter expression (none when empty).
QString StavyUctu(TrppInfo &info, const QString &filtr);

// The working chart copied into a work table of the run (its path), empty for none.
QString KopieStavu(std::unique_ptr<TPracovniRozvrh> rozvrh);

// The query becomes the run's dataset, the data source (dsAux by default) shows it, its fields
// take the display formats of the run's tables, its name joins the dataset names and the run
// fills the logo and labels once the template is loaded.
void ZaregistrujVysledek(TrppInfo &info, TAuxQuery &query, TDataSource *source = nullptr);
// The result query takes the SELECT and opens (TAuxQuery::OpenChecked), then is registered; the
// result of the opening.
bool OtevriVysledek(TrppInfo &info, TAuxQuery &query, const QString &sql, TDataSource *source = nullptr);

// While it lives, the data-module table shows every record: open (a closed one is opened for the
// time), its filter off, its controls disabled and, for an item table, detached from its master.
// Its end gives the table back its filter, index, master link and current record (or closes it
// again), also when the run fails.
class TVsechnyZaznamy {
public:
    TVsechnyZaznamy(TTable &table, bool odpojitOdHlavicky);
    ~TVsechnyZaznamy();
    TVsechnyZaznamy(const TVsechnyZaznamy &) = delete;
    TVsechnyZaznamy &operator=(const TVsechnyZaznamy &) = delete;

private:
    TTable &m_table;
    bool m_otevrena;
    QString m_klic;
    bool m_filtrovano;
    bool m_odpojena;
    QString m_indexName;
    TDataSource *m_masterSource = nullptr;
    QString m_masterFields;
};

// What the error rows of a checked record carry.
struct TZaznamKontroly {
    TDateTime Datum;
    QString Doklad, DoklRada, DokladS, VarSym, FirmaNazev, Text;
    double Castka = 0.0;
};

// Every record of the table from its first under the run's step loop (ProjdiZdroj with the
// action text): the record's error check and warning check fill the lists, and each of their
// lines becomes a row of the error table at the path, "Ch" for an error, "V" for a warning, with
// the record's values. False when the user stopped it.
bool ZapisKontrolyZaznamu(TDataSet &table, const QString &tabulkaChyb, const QString &action,
                          const std::function<void(TCheckList &chyby, TCheckList &varovani)> &kontroly,
                          const std::function<TZaznamKontroly(const TDataSet &)> &zaznam);
