/*
 * Runs local SQL over px::Table files through an in-memory SQLite connection owned by SqlEngine.
 * SqlStatement parses its text once, translates it for the kinds of parameters given, and keeps
 * the prepared result until the registry's schema version moves on; SqlCursor then steps that
 * result row by row. The TableRegistry is the shared state: it hands out the tables, counts
 * running statements through statementStarted and statementEnded, and holds an exception that a
 * failed step reports in place of SQLite's message. CREATE TABLE and DROP TABLE bypass SQLite and
 * work on the files directly. copyQueryToTable joins both ways, reading a cursor and writing a new
 * table file.
 */
#include "platform/sql/SqlEngine.h"

#include "platform/core/Application.h"
#include "platform/db/DatabasePath.h"
#include "platform/db/SharedTable.h"

#include "platform/sql/SqlError.h"
#include "platform/sql/SqlFunctions.h"
#include "platform/sql/SqlParser.h"
#include "platform/sql/SqlValue.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>

namespace sql {
namespace {

// The process's open table of the file, shared with the datasets.
std::shared_ptr<px::Table> openTable(const QString &path, bool) {
    // The returned pointer shares ownership of the SharedTable but points at the table inside it,
    // so the shared table stays acquired until the last copy goes. The address is taken before the
    // move empties `shared`.
    std::shared_ptr<SharedTable> shared = SharedTable::acquire(path, false);
    px::Table *table = &shared->table();
    return std::shared_ptr<px::Table>(std::move(shared), table);
}

// A table about to be replaced or deleted must not be in use by a dataset of this process.
void checkNotInUse(const QString &path) {
    // Asks about the open tables of this process only; another process that has the file open is
    // not noticed here.
    if (SharedTable::isOpen(path))
        throw EDBEngineError(dbierr::TableBusy,
                             QStringLiteral("Tabulka %1 je otevřena, nelze ji nahradit ani smazat.")
                                 .arg(QDir::toNativeSeparators(path)));
}

// One slash, backslash or colon is enough: "C:" and "data\2024" are folders, while "SALES" is
// looked up as an alias.
bool isFolderName(const QString &name) {
    return name.contains(u'/') || name.contains(u'\\') || name.contains(u':');
}

// Block size (KB) that holds a record of the definition.
int blockSizeFor(const px::TableDef &def) {
    // The smallest size whose space, less 6 bytes, takes one whole record. A record of 5000 bytes
    // does not fit into 4 * 1024 - 6 = 4090 but fits into 8 * 1024 - 6 = 8186, so it gets 8.
    for (int kb : {4, 8, 16, 32})
        if (def.recordSize() <= kb * 1024 - 6)
            return kb;
    // Records longer than 32762 bytes also end here; no error is raised at this point.
    return 32;
}

// The engine that queries use, kept by the application object: one installed by the program or
// a test, else one of its own made on first use.
struct EngineSlot {
    // Not owned: whoever installs an engine keeps it alive until another one, or nullptr, is
    // installed.
    SqlEngine *installed = nullptr;
    std::unique_ptr<SqlEngine> builtIn;
};

EngineSlot &engineSlot() {
    return CurrentApplication().State<EngineSlot>();
}

// A statement running on the connection (see TableRegistry::statementStarted).
struct Running {
    // Pairs statementStarted with statementEnded on every way out, exceptions included. Clearing
    // `active` hands the duty to end the statement to someone else, as SqlStatement::open does for
    // its cursor.
    explicit Running(TableRegistry &registry) : r(registry) { r.statementStarted(); }
    ~Running() {
        if (active)
            r.statementEnded();
    }
    TableRegistry &r;
    bool active = true;
};

} // namespace

// --- SqlEngine -------------------------------------------------------------------------------------

SqlEngine::SqlEngine() {
    // NOMUTEX leaves out SQLite's locking of the connection, so two threads must not use one
    // engine at the same time.
    const int rc = sqlite3_open_v2(":memory:", &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("Nelze spustit databázový stroj SQL (%1).").arg(rc));
    // Sorts of large results stay in memory (the connection holds no data of its own).
    sqlite3_exec(m_db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    registerFunctions(m_db);
    // The registry needs the open connection, and the module is given a bare pointer to the
    // registry, so the registry has to exist before the module and outlive the connection.
    m_registry = std::make_unique<TableRegistry>(m_db, openTable);
    registerParadoxModule(m_db, m_registry.get());
}

SqlEngine::~SqlEngine() {
    // Tables are let go while the connection is still open. The registry object itself is
    // destroyed after this body, so the module's pointer to it stays valid during the close.
    // sqlite3_close_v2 also accepts statements not yet finalized and puts off the real close until
    // they are.
    m_registry->releaseAll();
    sqlite3_close_v2(m_db);
}

void SqlEngine::setAliasResolver(AliasResolver resolver) {
    m_aliases = std::move(resolver);
}

void SqlEngine::setTableOpener(TableOpener opener) {
    // Tables obtained through the former opener are released first, so that later statements do
    // not go on with them. An empty opener brings back the shared tables of the process.
    m_registry->releaseAll();
    m_registry->setOpener(opener ? std::move(opener) : TableOpener(openTable));
}

void SqlEngine::releaseTable(const QString &path) {
    // The name is resolved to the file actually found, the form in which tablePath hands paths to
    // the registry. When no file is found, the path is used as given.
    const QString found = px::Table::findTableFile(path);
    m_registry->release(found.isEmpty() ? path : found);
}

void SqlEngine::releaseTables() {
    m_registry->releaseAll();
}

// Turns a database name into a folder. An empty name gives an empty folder, which tablePath takes
// as the current directory; a folder name only has its backslashes turned; anything else must be a
// known alias or EDatabaseError is thrown.
QString SqlEngine::databaseFolder(const QString &databaseName) const {
    const QString name = databaseName.trimmed();
    if (name.isEmpty())
        return QString();
    if (isFolderName(name)) {
        QString f = name;
        f.replace(u'\\', u'/');
        return f;
    }
    // An alias: the engine's own resolver, else the one the session installs for the datasets.
    const QString folder = m_aliases ? m_aliases(name) : ResolveDatabasePath(name);
    if (folder.isEmpty())
        throw EDatabaseError(QStringLiteral("Databáze (alias) %1 neexistuje.").arg(name));
    return folder;
}

// Finds the file behind a table name. An absolute name wins over any folder, an alias in the name
// wins over the statement's folder, and the current directory is the last resort. With `mustExist`
// a missing file gives an empty string, which callers test; without it they get the path where the
// file would be made.
QString SqlEngine::tablePath(const TableRef &ref, const QString &folder, bool mustExist) const {
    QString name = ref.name.trimmed();
    name.replace(u'\\', u'/');
    QString base = folder;
    if (!ref.dbAlias.isEmpty())
        base = databaseFolder(ref.dbAlias);
    QString path;
    if (QDir::isAbsolutePath(name))
        path = name;
    else if (!base.isEmpty())
        path = QDir(base).filePath(name);
    else
        path = QDir::current().filePath(name);
    // A name without an extension gets one: "ORDERS" becomes "ORDERS.DB", while "ORDERS.TMP" stays
    // as it is.
    if (QFileInfo(name).suffix().isEmpty())
        path += QStringLiteral(".DB");
    const QString found = px::Table::findTableFile(path);
    if (mustExist)
        return found;
    return found.isEmpty() ? path : found;
}

SqlEngine &defaultEngine() {
    // An installed engine hides the built-in one but does not destroy it; after
    // setDefaultEngine(nullptr) the built-in engine serves again with its settings.
    EngineSlot &slot = engineSlot();
    if (slot.installed)
        return *slot.installed;
    if (!slot.builtIn)
        slot.builtIn = std::make_unique<SqlEngine>();
    return *slot.builtIn;
}

void setDefaultEngine(SqlEngine *engine) {
    engineSlot().installed = engine;
}

// --- SqlStatement ---------------------------------------------------------------------------------

struct SqlStatement::Prepared {
    Translation translation;
    sqlite3_stmt *stmt = nullptr;
    int schemaVersion = -1;
    std::vector<std::pair<QString, bool>> tables; // path, written
    // sqlite3_finalize accepts null, so an entry whose preparation failed can be dropped as well.
    ~Prepared() { sqlite3_finalize(stmt); }
};

// Parsing happens here, so a syntax error appears at construction; tables are not looked up until
// the first preparation.
SqlStatement::SqlStatement(SqlEngine &engine, const QString &text, const QString &databaseName)
    : m_engine(engine), m_databaseName(databaseName), m_parsed(parseStatement(text)) {}

SqlStatement::~SqlStatement() = default;

// Describes the translation used last, and is empty until one has succeeded. The reference may
// point into a cached entry, so it should not be kept across another preparation.
const std::vector<ResultColumn> &SqlStatement::columns() const {
    static const std::vector<ResultColumn> none;
    return m_last ? m_last->translation.columns : none;
}

std::vector<QString> SqlStatement::tablePaths() const {
    std::vector<QString> out;
    if (m_last)
        for (const auto &t : m_last->tables)
            out.push_back(t.first);
    return out;
}

void SqlStatement::prepare(const std::vector<QVariant> &params) {
    // These two kinds have no SQLite form; executeDirect does their work when they are executed.
    if (m_parsed.kind == StatementKind::CreateTable || m_parsed.kind == StatementKind::DropTable)
        return;
    Running running(m_engine.registry());
    prepared(params);
}

// Returns an entry that fits the current parameters and table declarations, from the cache or
// newly translated, and makes it the last one used. Callers hold a Running around it so that the
// registry counts the statement while its tables are taken into use.
SqlStatement::Prepared &SqlStatement::prepared(const std::vector<QVariant> &params) {
    std::vector<ParamKind> kinds;
    QString shape;
    for (const QVariant &v : params) {
        kinds.push_back(paramKindOf(v));
        // The kinds spell the cache key, one letter each: kinds numbered 0 and 2 give "ac". Other
        // values of the same kinds reuse the translation, while a change of kind makes a new one.
        shape += QChar(u'a' + int(kinds.back()));
    }
    TableRegistry &registry = m_engine.registry();
    for (int attempt = 0;; ++attempt) {
        auto it = m_prepared.find(shape);
        if (it != m_prepared.end() && it->second->schemaVersion == registry.schemaVersion()) {
            Prepared &p = *it->second;
            try {
                // Taking the tables into use can itself move the schema version, which is why it
                // is compared again afterwards. If it moved, the entry is stale and the code falls
                // through to a new translation.
                for (const auto &[path, write] : p.tables)
                    registry.use(path, write);
            } catch (const EDBEngineError &e) {
                rethrowWithStatement(e, m_parsed.text);
            }
            if (p.schemaVersion == registry.schemaVersion()) {
                m_last = &p;
                return p;
            }
        }
        auto p = std::make_unique<Prepared>();
        const int version = registry.schemaVersion();
        const QString folder = m_engine.databaseFolder(m_databaseName);
        // Called by both name resolution and translation, so one table can come up several times.
        // It is listed once, and counts as written if any of its uses writes.
        const TableLookup lookup = [&](const TableRef &ref, bool write) {
            const QString path = m_engine.tablePath(ref, folder, true);
            if (path.isEmpty())
                throwStatementError(m_parsed.text, QStringLiteral("Tabulka %1 neexistuje.").arg(ref.name));
            RegisteredTable &t = registry.use(path, write);
            auto known = std::find_if(p->tables.begin(), p->tables.end(),
                                      [&](const auto &e) { return e.first == path; });
            if (known == p->tables.end())
                p->tables.emplace_back(path, write);
            else
                known->second = known->second || write;
            return TableInfo{t.sqlName, t.path, &t.def};
        };
        try {
            resolveQuotedNames(m_parsed, lookup);
            p->translation = translate(m_parsed, lookup, kinds);
        } catch (const EDBEngineError &e) {
            rethrowWithStatement(e, m_parsed.text);
        }
        // Attempts 0, 1 and 2 start over when the version moved; attempt 3 goes on regardless, so
        // the loop cannot run forever.
        if (registry.schemaVersion() != version && attempt < 3)
            continue; // a table was declared anew while translating
        const QByteArray sql = p->translation.sql.toUtf8();
        if (sqlite3_prepare_v3(m_engine.handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &p->stmt, nullptr) != SQLITE_OK)
            throwStatementError(m_parsed.text,
                                QStringLiteral("Příkaz nelze provést: %1")
                                    .arg(QString::fromUtf8(sqlite3_errmsg(m_engine.handle()))));
        p->schemaVersion = registry.schemaVersion();
        Prepared &ref = *p;
        // A stale entry under the same key is destroyed here, which finalizes its SQLite
        // statement. m_last is moved to the new entry straight after, so it does not keep pointing
        // at the old one.
        m_prepared[shape] = std::move(p);
        m_last = &ref;
        return ref;
    }
}

void SqlStatement::bind(Prepared &p, const std::vector<QVariant> &params) {
    // SQLite refuses new values on a statement that is still being stepped, hence the reset. A
    // reset keeps the old bindings, so they are cleared separately; a parameter without a value is
    // then NULL rather than the value of the previous run.
    sqlite3_reset(p.stmt);
    sqlite3_clear_bindings(p.stmt);
    const int count = sqlite3_bind_parameter_count(p.stmt);
    for (std::size_t i = 0; i < params.size() && int(i) < count; ++i) {
        const SqlType type =
            i < p.translation.paramTypes.size() ? p.translation.paramTypes[i] : SqlType::unknown();
        try {
            // SQLite numbers parameters from 1, the vectors from 0. Values beyond the statement's
            // own parameters are ignored by the loop condition.
            bindValue(p.stmt, int(i) + 1, params[i], type);
        } catch (const EConvertError &e) {
            const QString name =
                m_parsed.params[i].name.isEmpty() ? QString::number(i + 1) : m_parsed.params[i].name;
            throwStatementError(m_parsed.text, QStringLiteral("Parametr %1: %2").arg(name, e.Message()));
        }
    }
}

// Turns a failed step into an exception and does not return. An exception waiting in the registry
// is preferred to SQLite's message, since it keeps its class and details.
void SqlStatement::raise(int rc) {
    TableRegistry &registry = m_engine.registry();
    std::exception_ptr pending = registry.pendingError;
    registry.pendingError = nullptr;
    // Read before the reset below, because later SQLite calls on the connection can replace the
    // message.
    const QString sqliteMessage = QString::fromUtf8(sqlite3_errmsg(m_engine.handle()));
    if (m_last)
        sqlite3_reset(m_last->stmt);
    if (pending) {
        try {
            // The specific classes come before the general Exception handler so that callers can
            // still tell them apart.
            std::rethrow_exception(pending);
        } catch (const EDBEngineError &e) {
            rethrowWithStatement(e, m_parsed.text);
        } catch (const EConvertError &e) {
            throw EConvertError(e.Message(), statementDetail(m_parsed.text));
        } catch (const Exception &e) {
            throwStatementError(m_parsed.text, e.Message());
        }
    }
    throwStatementError(m_parsed.text,
                        QStringLiteral("Příkaz se nezdařil: %1 (%2)").arg(sqliteMessage).arg(rc));
}

void SqlStatement::step(Prepared &p, bool *row) {
    // An exception left from an earlier step would otherwise be reported as the cause of this one.
    m_engine.registry().pendingError = nullptr;
    const int rc = sqlite3_step(p.stmt);
    if (rc == SQLITE_ROW) {
        *row = true;
        return;
    }
    if (rc == SQLITE_DONE) {
        *row = false;
        return;
    }
    raise(rc);
}

// Starts a SELECT and gives the cursor that reads it; no row has been read yet. One statement
// serves one cursor at a time. Until the cursor exists, `running` and `hold` undo their part if
// something throws.
std::unique_ptr<SqlCursor> SqlStatement::open(const std::vector<QVariant> &params, bool holdFiles) {
    if (m_running)
        throwStatementError(m_parsed.text, QStringLiteral("Dotaz je již otevřen."));
    if (!isSelect())
        throwStatementError(m_parsed.text, QStringLiteral("Příkaz nevrací záznamy (použijte ExecSQL)."));
    Running running(m_engine.registry());
    Prepared &p = prepared(params);
    std::unique_ptr<px::Table::ReadHold> hold;
    if (holdFiles) {
        std::vector<px::Table *> tables;
        // The table objects are asked for again because the entry keeps only paths. One ReadHold
        // covers them all, and it moves to the cursor so that it lasts as long as the reading.
        for (const auto &[path, written] : p.tables)
            tables.push_back(m_engine.registry().use(path, written).table.get());
        try {
            hold = std::make_unique<px::Table::ReadHold>(tables);
        } catch (const EDBEngineError &e) {
            rethrowWithStatement(e, m_parsed.text);
        }
    }
    bind(p, params);
    running.active = false; // the cursor ends the statement
    std::unique_ptr<SqlCursor> cursor(new SqlCursor(*this, p));
    cursor->m_hold = std::move(hold);
    return cursor;
}

qint64 SqlStatement::execute(const std::vector<QVariant> &params) {
    if (m_running)
        throwStatementError(m_parsed.text, QStringLiteral("Dotaz je již otevřen."));
    if (m_parsed.kind == StatementKind::CreateTable || m_parsed.kind == StatementKind::DropTable)
        return executeDirect();
    Running running(m_engine.registry());
    Prepared &p = prepared(params);
    bind(p, params);
    bool row = true;
    // An INSERT, UPDATE or DELETE is complete only when stepping reports the end. Rows that a
    // SELECT gives are passed over.
    while (row)
        step(p, &row);
    // SQLite keeps the count of the last writing statement, so after an UPDATE of 5 rows a SELECT
    // would also seem to have changed 5; it is given 0 instead.
    const qint64 changed = isSelect() ? 0 : sqlite3_changes64(m_engine.handle());
    sqlite3_reset(p.stmt);
    return changed;
}

qint64 SqlStatement::executeDirect() {
    // The lookup returns an empty TableInfo because only the target and the column definitions are
    // taken from this translation.
    const Translation t = translate(m_parsed, [](const TableRef &, bool) -> TableInfo { return {}; });
    const QString folder = m_engine.databaseFolder(m_databaseName);
    try {
        if (t.kind == StatementKind::CreateTable) {
            // The file need not exist, so the path may be one still to be made; FailIfExists keeps
            // an existing table from being overwritten. The new table is closed at once.
            const QString path = m_engine.tablePath(t.target, folder, false);
            px::TableDef def = t.tableDef;
            def.blockSizeKB = blockSizeFor(def);
            px::Table::create(path, def, px::CreateMode::FailIfExists)->close();
        } else {
            const QString path = m_engine.tablePath(t.target, folder, true);
            if (path.isEmpty())
                throwStatementError(m_parsed.text,
                                    QStringLiteral("Tabulka %1 neexistuje.").arg(t.target.name));
            checkNotInUse(path);
            // The registry gives up its own hold on the table before the file is deleted.
            m_engine.registry().release(path);
            px::Table::deleteTable(path);
        }
    } catch (const EDBEngineError &e) {
        rethrowWithStatement(e, m_parsed.text);
    }
    return 0;
}

// --- SqlCursor -------------------------------------------------------------------------------------

SqlCursor::SqlCursor(SqlStatement &statement, SqlStatement::Prepared &prepared)
    : m_statement(statement), m_prepared(prepared) {
    // Blocks a second open() or execute() while this cursor reads. The cursor keeps references to
    // the statement and its prepared entry, so both must outlive it.
    m_statement.m_running = true;
}

SqlCursor::~SqlCursor() {
    m_hold.reset(); // before the statement lets its tables go
    // The reset ends the run inside SQLite before the registry is told that the statement is over;
    // that last call matches the statementStarted made in SqlStatement::open.
    sqlite3_reset(m_prepared.stmt);
    m_statement.m_running = false;
    m_statement.m_engine.registry().statementEnded();
}

const std::vector<ResultColumn> &SqlCursor::columns() const {
    return m_prepared.translation.columns;
}

bool SqlCursor::next() {
    // Stepping a finished SQLite statement would run the query again from its first row, so the
    // end is remembered here.
    if (m_done)
        return false;
    bool row = false;
    m_statement.step(m_prepared, &row);
    m_done = !row;
    return row;
}

// Reads the current row, so next() must have returned true first. After the end, or for a column
// out of range, the result is an invalid QVariant.
QVariant SqlCursor::value(int column) const {
    const auto &cols = m_prepared.translation.columns;
    if (column < 0 || std::size_t(column) >= cols.size() || m_done)
        return {};
    const ResultColumn &c = cols[std::size_t(column)];
    QVariant v = readValue(sqlite3_column_value(m_prepared.stmt, column), c.type);
    // An integer column is a 32-bit field: a value beyond it is refused, never cut short.
    if (c.type.kind == Kind::Integer && v.typeId() == QMetaType::LongLong)
        throwStatementError(m_statement.text(),
                            QStringLiteral("Hodnota %1 ve sloupci %2 přesahuje rozsah celého čísla.")
                                .arg(v.toLongLong())
                                .arg(c.name));
    return v;
}

// --- copyQueryToTable --------------------------------------------------------------------------------

qint64 copyQueryToTable(SqlEngine &engine, const QString &select, const QString &databaseName,
                        const std::vector<QVariant> &params, const QString &targetPath) {
    // The target is resolved like a table name in SQL: a relative path goes into the database's
    // folder, and a missing extension becomes ".DB".
    SqlStatement st(engine, select, databaseName);
    if (!st.isSelect())
        throwStatementError(select, QStringLiteral("Do tabulky lze zapsat jen výsledek příkazu SELECT."));
    TableRef target;
    target.name = targetPath;
    const QString path = engine.tablePath(target, engine.databaseFolder(databaseName), false);

    // Checked before the SELECT opens its tables, since one of them may be the target itself.
    checkNotInUse(path);

    auto cursor = st.open(params);
    const std::vector<ResultColumn> columns = cursor->columns();
    px::TableDef def;
    for (const ResultColumn &c : columns) {
        // Field names are cut to 25 characters and must differ. Three columns named "Sum" become
        // "Sum", "Sum_1" and "Sum_2"; a repeated name of 25 characters keeps its first 23 and gets
        // "_1", so the limit still holds.
        QString name = c.name.left(25);
        for (int k = 1; def.fieldIndex(name) >= 0; ++k) {
            const QString suffix = QStringLiteral("_%1").arg(k);
            name = c.name.left(25 - int(suffix.size())) + suffix;
        }
        def.fields.push_back(c.type.fieldDef(name));
    }
    def.blockSizeKB = blockSizeFor(def);

    // The new table is written whole in a folder of its own beside the old one (the same file
    // system, the same file name) and renamed over it only then: a row that fails leaves the
    // old table as it was. A SELECT over the target itself reads the old table meanwhile.
    QTemporaryDir staging(QFileInfo(path).path() + QStringLiteral("/.~copy-XXXXXX"));
    if (!staging.isValid())
        throwStatementError(select, QStringLiteral("Nelze vytvořit pracovní složku pro tabulku %1: %2")
                                        .arg(QDir::toNativeSeparators(path), staging.errorString()));
    const QString building = QDir(staging.path()).filePath(QFileInfo(path).fileName());
    qint64 written = 0;
    try {
        std::unique_ptr<px::Table> table = px::Table::create(building, def, px::CreateMode::FailIfExists);
        table->beginTransaction();
        // One record serves all rows; clearing it first keeps values of the previous row from
        // carrying over.
        px::Record r = table->newRecord();
        while (cursor->next()) {
            r.clear();
            for (std::size_t i = 0; i < columns.size(); ++i)
                r.setValue(int(i), cursor->value(int(i)));
            table->insert(r);
            ++written;
        }
        table->commit();
        // The new table is closed before its files are moved, and the cursor is ended next because
        // it may still be reading the table about to be replaced.
        table->close();
        cursor.reset();
        // A dataset may have opened the target while the rows were being copied, so the check is
        // repeated just before the move. If it throws, the staging folder is removed with its
        // contents and the old table remains.
        checkNotInUse(path);
        engine.releaseTable(path);
        px::Table::moveTable(building, path);
    } catch (const EDBEngineError &e) {
        rethrowWithStatement(e, select);
    }
    return written;
}

} // namespace sql
