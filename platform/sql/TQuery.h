#pragma once
// TQuery: a dataset over the result of a local SQL statement (see SqlEngine.h for the dialect
// and the table references).
//
//   SQL           the statement text (SQL().Clear(), SQL().Add(line), SQL().SetText(text));
//                 changing it unprepares the query and rebuilds Params, keeping the values of
//                 parameters whose names stay
//   DatabaseName  an alias or a folder the table names are relative to; empty: the text names
//                 its tables fully
//   Params        ":Name" (every use of one name is one parameter) and "?" in order of first
//                 appearance; ParamByName, Params()[i]
//   Open          runs a SELECT and reads its rows: a read-only dataset whose fields are typed
//                 like table fields (a MAX of a date field is a date field, a SUM of a number
//                 field a float field, CHARACTER(n) a string of size n). Only a window of the
//                 rows stays in memory (see QueryRows.h); the others wait in a temporary file,
//                 so a result of millions of rows opens without filling memory
//   UniDirectional  rows are read from the running statement as the query moves forward
//                 (reports that go through once): no temporary file, nothing read ahead; a
//                 move back runs the statement again, RecordCount runs it once more to count
//   ExecSQL       runs any other statement; RowsAffected tells the rows inserted, changed or
//                 deleted
//   Prepare       checks the statement (syntax, tables, fields) once; Open/ExecSQL prepare
//                 by themselves
//   DataSource    a master: parameters without a value take the master's field of the same
//                 name, and an open query runs again when the master moves to another record
//
// Errors: EDatabaseError / EDBEngineError naming the statement (syntax, unknown table or field,
// key violation 9729 from a write). The rows are read at Open, so changing the tables while the
// query is open does not disturb it; Refresh runs it again. A UniDirectional query reads while
// it moves and so sees what was written meanwhile; it holds its tables while it is open.

#include "platform/db/TDataSet.h"
#include "platform/sql/SqlTranslator.h"
#include "platform/sql/TParams.h"

#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace sql {
class SqlEngine;
class SqlStatement;
class QueryRows;
} // namespace sql
class TQueryMasterLink;

class TQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TQuery(QObject *owner = nullptr);
    ~TQuery() override;

    // The statement as lines (the platform's string list of a query).
    class Lines {
    public:
        void Clear();
        void Add(const QString &line);
        QString Text() const { return m_lines.join(u'\n'); }
        void SetText(const QString &text);
        int Count() const { return int(m_lines.size()); }
        const QString &Strings(int index) const { return m_lines.at(index); }

    private:
        friend class TQuery;
        explicit Lines(TQuery *query) : m_query(query) {}
        TQuery *m_query;
        QStringList m_lines;
    };
    Lines &SQL() { return m_sql; }
    const Lines &SQL() const { return m_sql; }

    const QString &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);

    TParams &Params() { return m_params; }
    int ParamCount() const { return m_params.Count(); }
    TParam &ParamByName(const QString &name) { return m_params.ParamByName(name); }

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return m_prepared; }
    void ExecSQL();
    // Rows inserted, changed or deleted by the last ExecSQL; -1 before one.
    qint64 RowsAffected() const { return m_rowsAffected; }

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);

    // The engine the query runs on (default: sql::defaultEngine()).
    sql::SqlEngine &Engine() const;
    void SetEngine(sql::SqlEngine *engine);
    // The result columns of the open query (names and Paradox types).
    const std::vector<sql::ResultColumn> &ResultColumns() const { return m_columns; }

    bool UniDirectional() const { return m_uniDirectional; }
    void SetUniDirectional(bool on);
    // Rows held in memory now (the window of the result, for tests and benchmarks).
    int HeldRows() const;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    bool InternalFirst() override;
    bool InternalLast() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    bool InternalHasRecord() override;
    const TRecordBuffer *InternalCurrent() override;
    TBookmark InternalBookmark() override;
    bool InternalGotoBookmark(const TBookmark &bookmark) override;
    int InternalCompareBookmarks(const TBookmark &a, const TBookmark &b) override;
    qint64 InternalRecordCount() override;
    qint64 InternalRecNo() override;
    bool InternalMoveTo(qint64 recNo) override;
    std::unique_ptr<TRecordScan> InternalScan() override;
    std::unique_ptr<TRecordBuffer> InternalNewRecord() override;
    std::unique_ptr<TRecordBuffer> InternalEdit() override;
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;
    void InternalRefresh() override;

private:
    friend class TQueryMasterLink;
    class RowBuffer;

    void SqlChanged();
    sql::SqlStatement &Statement();
    std::vector<QVariant> ParamValues() const;
    void FillFieldDefs();
    void RunSelect();
    bool MoveTo(qint64 pos);
    void MasterChanged();
    [[noreturn]] void ReadOnlyError() const;

    Lines m_sql{this};
    QString m_databaseName;
    TParams m_params;
    sql::SqlEngine *m_engine = nullptr;
    std::unique_ptr<sql::SqlStatement> m_statement;
    bool m_prepared = false;
    qint64 m_rowsAffected = -1;
    std::unique_ptr<TQueryMasterLink> m_master;

    std::vector<sql::ResultColumn> m_columns;
    bool m_uniDirectional = false;
    std::unique_ptr<sql::QueryRows> m_rows;
    qint64 m_pos = -1; // -1 before the first row, the row count after the last
    std::unique_ptr<RowBuffer> m_current;
};
