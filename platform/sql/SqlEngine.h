#pragma once
// Local SQL over Paradox tables: an embedded SQLite connection that sees the tables through
// the virtual-table module, and statements in the local SQL dialect of the program translated for it.
//
//   SqlEngine     the connection, the tables it holds open, the session's hooks (aliases,
//                 shared tables)
//   SqlStatement  one statement text: parsed once, translated and prepared for each shape of
//                 its parameters, run many times
//   SqlCursor     the rows of a running SELECT
//
// Table references: a file name with or without ".DB" (in the statement's database folder), a
// quoted path (Windows separators are mapped, a relative path lies in the database folder),
// ":ALIAS:FILE.DB" (the alias's folder). File names are found without regard to letter case.
//
// One engine serves one thread; the program uses the one of its session (defaultEngine()).

#include "platform/sql/ParadoxModule.h"
#include "platform/sql/SqlAst.h"
#include "platform/sql/SqlTranslator.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

class SqlEngine {
public:
    SqlEngine();
    ~SqlEngine();
    SqlEngine(const SqlEngine &) = delete;
    SqlEngine &operator=(const SqlEngine &) = delete;

    // The folder of an alias, empty when there is no such alias. Without one, aliases go
    // through the resolver the session installs for the datasets (ResolveDatabasePath).
    using AliasResolver = std::function<QString(const QString &alias)>;
    void setAliasResolver(AliasResolver resolver);
    // How tables are opened (default: opened by the engine itself, read-only until a statement
    // writes them).
    void setTableOpener(TableOpener opener);

    // Closes tables held open between statements, so that they can be deleted, replaced or
    // opened exclusively. A later statement opens them again.
    void releaseTable(const QString &path);
    void releaseTables();

    // The folder of a database name: a folder as it is ("\" becomes "/"), an alias through the
    // resolver, empty for none. Throws EDatabaseError for an alias the resolver does not know.
    QString databaseFolder(const QString &databaseName) const;
    // The file a table reference names, for a statement on `folder`; empty when no such table
    // exists (mustExist) or the path a new table gets.
    QString tablePath(const TableRef &ref, const QString &folder, bool mustExist) const;

    sqlite3 *handle() const { return m_db; }
    TableRegistry &registry() { return *m_registry; }

private:
    sqlite3 *m_db = nullptr;
    std::unique_ptr<TableRegistry> m_registry;
    AliasResolver m_aliases;
};

// The engine that queries use unless told otherwise; setDefaultEngine(nullptr) restores the
// built-in one. Tests and the session re-point it.
SqlEngine &defaultEngine();
void setDefaultEngine(SqlEngine *engine);

class SqlCursor;

class SqlStatement {
public:
    // Parses the text (EDatabaseError naming the statement for a syntax error).
    SqlStatement(SqlEngine &engine, const QString &text, const QString &databaseName = QString());
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    const QString &text() const { return m_parsed.text; }
    StatementKind kind() const { return m_parsed.kind; }
    bool isSelect() const { return m_parsed.kind == StatementKind::Select; }
    // The parameters in order of first appearance (:Name once per name; each ? its own).
    const std::vector<ParamSlot> &params() const { return m_parsed.params; }

    // Translates and prepares for these parameter values (done by open and execute too):
    // checks tables and fields. Result columns of a SELECT follow.
    void prepare(const std::vector<QVariant> &params = {});
    const std::vector<ResultColumn> &columns() const;

    // Runs a SELECT; the cursor must be destroyed before the statement runs again. holdFiles:
    // the tables' files are held still while the cursor lives (px::Table::ReadHold), so that
    // the rows come from one state of every table even while other programs write.
    std::unique_ptr<SqlCursor> open(const std::vector<QVariant> &params = {}, bool holdFiles = false);
    // Runs any statement to its end; rows inserted, changed or deleted (0 for the others).
    qint64 execute(const std::vector<QVariant> &params = {});

    // The tables the statement reads or writes (after prepare).
    std::vector<QString> tablePaths() const;

private:
    friend class SqlCursor;
    struct Prepared;
    Prepared &prepared(const std::vector<QVariant> &params);
    void bind(Prepared &p, const std::vector<QVariant> &params);
    void step(Prepared &p, bool *row);
    [[noreturn]] void raise(int rc);
    qint64 executeDirect();

    SqlEngine &m_engine;
    QString m_databaseName;
    Statement m_parsed;
    std::map<QString, std::unique_ptr<Prepared>> m_prepared; // by parameter shape
    Prepared *m_last = nullptr;
    bool m_running = false;
};

class SqlCursor {
public:
    ~SqlCursor();
    const std::vector<ResultColumn> &columns() const;
    // The next row (the first after open); false at the end.
    bool next();
    // A value of the current row (see readValue in SqlValue.h for the types).
    QVariant value(int column) const;

private:
    friend class SqlStatement;
    SqlCursor(SqlStatement &statement, SqlStatement::Prepared &prepared);
    SqlStatement &m_statement;
    SqlStatement::Prepared &m_prepared;
    std::unique_ptr<px::Table::ReadHold> m_hold;
    bool m_done = false;
};

// Runs a SELECT and writes its rows into a new Paradox table at `targetPath` (".DB" added when
// missing), fields named and typed as the result's columns (names longer than a Paradox field
// name shortened), the Czech language driver. The table is built under another name and
// replaces an existing table of that name only once every row is in: a failure on any row
// leaves the old table as it was. Returns the number of rows written.
qint64 copyQueryToTable(SqlEngine &engine, const QString &select, const QString &databaseName,
                        const std::vector<QVariant> &params, const QString &targetPath);

} // namespace sql
