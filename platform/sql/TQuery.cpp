/*
 * Runs an SQL statement and presents its rows as a read-only dataset. A change of text, database
 * or engine drops the prepared statement, which is built again when next needed; parameter values
 * come from the list or, when unbound, from the master's current record. Opening and refreshing
 * share one routine that obtains the rows, and movement then works on a zero-based row number plus
 * a reference to the row itself. A number without a row means the cursor stands outside the
 * result. A master's move refreshes the open query through the data link.
 */
#include "platform/sql/TQuery.h"

#include "platform/core/Exceptions.h"
#include "platform/db/PxBuffers.h"
#include "platform/db/TDataLink.h"
#include "platform/db/TRecordBuffer.h"
#include "platform/db/TSession.h"
#include "platform/paradox/Errors.h"
#include "platform/sql/ParadoxModule.h"
#include "platform/sql/QueryRows.h"
#include "platform/sql/SqlEngine.h"
#include "platform/sql/SqlLexer.h"
#include "platform/sql/SqlParser.h"

// --- the result rows as the dataset sees them -------------------------------------------------

class TQuery::RowBuffer : public TRecordBuffer {
public:
    explicit RowBuffer(const TQuery *query) : m_query(query) {}
    sql::RowRef ref; // keeps the row's block while the buffer reads it
    QVariant GetValue(int fieldNo) const override {
        // With no current row, or a column beyond the row's end, the value is Null instead of a
        // read out of range.
        if (!ref || fieldNo < 0)
            return {};
        const sql::ResultRow &row = ref.row();
        return std::size_t(fieldNo) < row.size() ? row[std::size_t(fieldNo)] : QVariant();
    }
    void SetValue(int, const QVariant &) override { m_query->ReadOnlyError(); }

private:
    const TQuery *m_query;
};

namespace {

// Bookmarks hold one-based positions while the cursor counts from zero: row 4 is stored as
// position 5, and bookmarkRow turns it back into 4.
TBookmark rowBookmark(qint64 row) {
    return sql::positionBookmark(row + 1);
}

// Gives -1 for a bookmark without a position; callers must test for it before using the result as
// a row.
qint64 bookmarkRow(const TBookmark &b) {
    const qint64 pos = sql::bookmarkPosition(b);
    return pos < 0 ? -1 : pos - 1;
}

// The statement's parameters in order: names, empty for "?". A text that does not parse yet
// is read token by token (":ALIAS:FILE" references are not parameters).
std::vector<QString> parameterNames(const QString &text) {
    std::vector<QString> names;
    try {
        for (const sql::ParamSlot &p : sql::parseStatement(text).params)
            names.push_back(p.name);
        return names;
    } catch (const Exception &) {
    }
    // The parse failed before a name was added, so the list is still empty here. A text that
    // cannot be cut into tokens either leaves it empty.
    try {
        const std::vector<sql::Token> tokens = sql::tokenize(text);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const sql::Token &t = tokens[i];
            if (t.kind == sql::TokenKind::Param) {
                // Two parameter tokens with no space between them form one table reference. The
                // extra step of i passes over the second half, which would otherwise be taken for
                // a parameter.
                const bool reference = i + 1 < tokens.size() && tokens[i + 1].kind == sql::TokenKind::Param &&
                                       !tokens[i + 1].spaceBefore;
                if (reference) {
                    ++i;
                    continue;
                }
                // A repeated name gets one entry, whatever its letter case, whereas each "?" below
                // adds an entry of its own.
                bool seen = false;
                for (const QString &n : names)
                    seen = seen || n.compare(t.text, Qt::CaseInsensitive) == 0;
                if (!seen)
                    names.push_back(t.text);
            } else if (t.kind == sql::TokenKind::Placeholder) {
                names.push_back(QString());
            }
        }
    } catch (const Exception &) {
    }
    return names;
}

} // namespace

// --- the master link ----------------------------------------------------------------------------

class TQueryMasterLink : public TDataLink {
public:
    explicit TQueryMasterLink(TQuery *query) : m_query(query) {}

protected:
    void ActiveChanged() override {
        // A master that closes is ignored, so the query keeps the rows it has.
        if (Active())
            m_query->MasterChanged();
    }
    // A field typed into the master does not run the query again; a move to another record does.
    void RecordChanged(TField *field) override {
        if (!field)
            m_query->MasterChanged();
    }

private:
    TQuery *m_query;
};

// --- TQuery ---------------------------------------------------------------------------------------

void TQuery::Lines::Clear() {
    m_lines.clear();
    m_query->SqlChanged();
}

void TQuery::Lines::Add(const QString &line) {
    m_lines << line;
    m_query->SqlChanged();
}

void TQuery::Lines::SetText(const QString &text) {
    // Splitting an empty text would give one empty line; an empty list keeps Count at 0.
    m_lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    m_query->SqlChanged();
}

TQuery::TQuery(QObject *owner) : TDataSet(owner), m_current(std::make_unique<RowBuffer>(this)) {}

TQuery::~TQuery() {
    // Has to run in this destructor: once it ends, the rows and the current buffer are gone and
    // virtual calls no longer reach the overrides of this class.
    CloseForDestroy();
}

// Called after every edit of the lines, so a statement added line by line is closed, unprepared
// and scanned for parameters each time. Values assigned between two Add calls survive as long as
// their names remain in the text.
void TQuery::SqlChanged() {
    if (Active())
        Close();
    UnPrepare();
    m_params.Rebuild(parameterNames(m_sql.Text()));
}

void TQuery::SetDatabaseName(const QString &name) {
    CheckInactive();
    m_databaseName = name;
    // The statement was built with the former database name, so it cannot be reused.
    UnPrepare();
}

sql::SqlEngine &TQuery::Engine() const {
    return m_engine ? *m_engine : sql::defaultEngine();
}

void TQuery::SetEngine(sql::SqlEngine *engine) {
    CheckInactive();
    // The statement goes before the engine is switched, as it was built on the old one. The engine
    // is held as a plain pointer and not owned, so it must outlive its use here.
    UnPrepare();
    m_engine = engine;
}

TDataSource *TQuery::DataSource() const {
    return m_master ? m_master->DataSource() : nullptr;
}

void TQuery::SetDataSource(TDataSource *source) {
    // A source that leads back to this query would make its own movement trigger its refresh. A
    // null source passes the test and detaches the master.
    if (source && source->IsLinkedTo(this))
        throw EDatabaseError(
            QStringLiteral("Zdroj dat dotazu%1 nesmí vést zpět k dotazu.").arg(DescriptiveName()));
    if (!m_master)
        m_master = std::make_unique<TQueryMasterLink>(this);
    m_master->SetDataSource(source);
}

// Builds the statement on first use and returns the same one until UnPrepare drops it, so Prepare
// and a later Open share it.
sql::SqlStatement &TQuery::Statement() {
    if (!m_statement) {
        const QString text = m_sql.Text();
        if (text.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Dotaz%1 nemá zadán příkaz SQL.").arg(DescriptiveName()));
        m_statement = std::make_unique<sql::SqlStatement>(Engine(), text, m_databaseName);
    }
    return *m_statement;
}

// Returns exactly one value per parameter, in list order, because the statement receives them by
// position. An unbound named parameter takes the master's field; a bound one keeps its own value
// even when that is Null. Without an active master or a field of that name, the parameter's own
// value is used, which is Null if none was set.
std::vector<QVariant> TQuery::ParamValues() const {
    std::vector<QVariant> values;
    TDataSet *master = m_master && m_master->Active() ? m_master->DataSet() : nullptr;
    for (int i = 0; i < m_params.Count(); ++i) {
        const TParam &p = m_params.Items(i);
        if (!p.Bound() && master && !p.Name().isEmpty()) {
            if (TField *f = master->FindField(p.Name())) {
                values.push_back(f->AsVariant());
                continue;
            }
        }
        values.push_back(p.Value());
    }
    return values;
}

void TQuery::Prepare() {
    Statement().prepare(ParamValues());
    m_prepared = true;
}

void TQuery::UnPrepare() {
    m_statement.reset();
    m_prepared = false;
}

void TQuery::ExecSQL() {
    CheckInactive();
    // If the execution throws, the count of the previous successful run stays.
    m_rowsAffected = Statement().execute(ParamValues());
}

void TQuery::ReadOnlyError() const {
    throw EDatabaseError(QStringLiteral("Výsledek dotazu%1 nelze měnit.").arg(DescriptiveName()));
}

void TQuery::FillFieldDefs() {
    FieldDefs()->Clear();
    for (const sql::ResultColumn &c : m_columns) {
        const px::FieldDef f = c.type.fieldDef(c.name);
        // The size is passed on just for text, bytes, BCD and blob fields; the others are defined
        // with size 0.
        int size = 0;
        if (f.type == px::FieldType::Alpha || f.type == px::FieldType::Bytes ||
            f.type == px::FieldType::BCD || px::isBlobType(f.type))
            size = f.size;
        FieldDefs()->Add(c.name, pxadapt::ToFieldType(c.type.field), size, false);
    }
}

void TQuery::SetUniDirectional(bool on) {
    CheckInactive();
    m_uniDirectional = on;
}

int TQuery::HeldRows() const {
    return m_rows ? m_rows->heldRows() : 0;
}

// Obtains a new result and leaves the cursor before its first row; the caller positions it.
// Parameter values are taken once, ahead of the loop, so a repeated run uses the same ones even if
// it starts over.
void TQuery::RunSelect() {
    sql::SqlStatement &st = Statement();
    const std::vector<QVariant> params = ParamValues();
    // A reading that meets another program's commit is read again from the start; the last
    // time the tables' files are held still for the reading, so it cannot meet one. A
    // unidirectional query reads later, as it moves, and its reading is never held still.
    constexpr int kFreeRuns = 2;
    // Runs 0 and 1 read freely and run 2 is the last. An error other than the two tested below is
    // passed on at once, and run 2 passes on any.
    for (int run = 0;; ++run) {
        try {
            std::unique_ptr<sql::QueryRows> rows;
            if (m_uniDirectional) {
                st.prepare(params);
                m_prepared = true;
                m_columns = st.columns();
                auto live = std::make_unique<sql::LiveRows>(Engine(), m_sql.Text(), m_databaseName, params);
                // Fetches the first row now, so that an error in starting the statement surfaces
                // here, inside the retry, and not at the first move.
                live->at(0);
                rows = std::move(live);
            } else {
                // The second argument is true for run 2 alone, the one that holds the files still.
                auto cursor = st.open(params, run == kFreeRuns);
                m_prepared = true;
                m_columns = cursor->columns();
                auto spooled =
                    std::make_unique<sql::SpooledRows>(int(m_columns.size()), Session().PrivateDir());
                while (cursor->next()) {
                    sql::ResultRow row;
                    row.reserve(m_columns.size());
                    for (std::size_t i = 0; i < m_columns.size(); ++i)
                        row.push_back(cursor->value(int(i)));
                    spooled->append(std::move(row));
                }
                // Closes the writing phase before the rows are handed over for reading.
                spooled->finish();
                rows = std::move(spooled);
            }
            // Only a whole new result replaces the former one (a failed Refresh keeps it).
            m_current->ref = {};
            m_rows = std::move(rows);
            m_pos = -1;
            return;
        } catch (const EDBEngineError &e) {
            const bool changedMeanwhile =
                e.ErrorCode() == px::err::RecordChanged || e.ErrorCode() == dbierr::RecNotFound;
            if (run == kFreeRuns || !changedMeanwhile)
                throw;
        }
    }
}

// Makes the row at `pos` current; false (and nothing changed) beyond the rows.
bool TQuery::MoveTo(qint64 pos) {
    // The row is fetched into a local first, so a failed move leaves both the position and the
    // current row as they were. Callers that want to stand outside the rows set that state
    // themselves.
    sql::RowRef ref = m_rows ? m_rows->at(pos) : sql::RowRef();
    if (!ref)
        return false;
    m_pos = pos;
    m_current->ref = std::move(ref);
    return true;
}

void TQuery::InternalOpen() {
    RunSelect();
    FillFieldDefs();
}

void TQuery::InternalClose() {
    // The reference to the current row is released before the rows it came from.
    m_current->ref = {};
    m_rows.reset();
    m_pos = -1;
}

// Prepares without running the statement, which is enough to know the columns of a query that is
// not open.
void TQuery::InternalInitFieldDefs() {
    Statement().prepare(ParamValues());
    m_prepared = true;
    m_columns = Statement().columns();
    FillFieldDefs();
}

bool TQuery::InternalHasRecord() {
    return bool(m_current->ref);
}

bool TQuery::InternalFirst() {
    if (MoveTo(0))
        return true;
    // Position 0 without a row counts as after the end, so InternalNext stops at once instead of
    // trying row 0 again.
    m_pos = 0; // an empty result: after the end
    m_current->ref = {};
    return false;
}

bool TQuery::InternalLast() {
    const qint64 count = m_rows ? m_rows->count() : 0;
    if (MoveTo(count - 1))
        return true;
    m_pos = -1;
    m_current->ref = {};
    return false;
}

// In a result of 3 rows, a step from row 2 finds no row 3, so the position becomes 3 with no
// current row. A further step returns false at the first test, and InternalPrior goes from 3 back
// to row 2. From -1 the step leads to row 0.
bool TQuery::InternalNext() {
    if (m_pos >= 0 && !InternalHasRecord())
        return false; // after the last row
    if (MoveTo(m_pos + 1))
        return true;
    ++m_pos;
    m_current->ref = {};
    return false;
}

bool TQuery::InternalPrior() {
    if (m_pos < 0)
        return false;
    if (MoveTo(m_pos - 1))
        return true;
    m_pos = -1;
    m_current->ref = {};
    return false;
}

const TRecordBuffer *TQuery::InternalCurrent() {
    return m_current.get();
}

TBookmark TQuery::InternalBookmark() {
    return InternalHasRecord() ? rowBookmark(m_pos) : TBookmark();
}

bool TQuery::InternalGotoBookmark(const TBookmark &bookmark) {
    const qint64 row = bookmarkRow(bookmark);
    return row >= 0 && MoveTo(row);
}

int TQuery::InternalCompareBookmarks(const TBookmark &a, const TBookmark &b) {
    // A bookmark without a position counts as -1, so it sorts before row 0 and equals another such
    // bookmark.
    const qint64 ra = bookmarkRow(a), rb = bookmarkRow(b);
    return ra < rb ? -1 : (rb < ra ? 1 : 0);
}

qint64 TQuery::InternalRecordCount() {
    return m_rows ? m_rows->count() : 0;
}

// Record numbers start at 1, and 0 means no current row; InternalMoveTo takes the same numbering
// and refuses anything below 1.
qint64 TQuery::InternalRecNo() {
    return InternalHasRecord() ? m_pos + 1 : 0;
}

bool TQuery::InternalMoveTo(qint64 recNo) {
    return recNo >= 1 && MoveTo(recNo - 1);
}

std::unique_ptr<TRecordScan> TQuery::InternalScan() {
    // An independent walk over the rows (record count under a filter, Locate, Lookup): over the
    // same window of a read result, or over a run of its own of a unidirectional statement.
    class Scan : public TRecordScan {
    public:
        // When independent() returns nothing, the scan reads through the query's own rows, so it
        // must not be used after those are closed or replaced by a refresh. Its position and row
        // reference are its own, which leaves the query's cursor where it was.
        explicit Scan(TQuery *q)
            : m_own(q->m_rows->independent()), m_rows(m_own ? *m_own : *q->m_rows), m_buffer(q) {}
        bool First() override { return at(0); }
        bool Next() override { return at(m_pos + 1); }
        bool GotoBookmark(const TBookmark &bookmark) override { return at(bookmarkRow(bookmark)); }
        const TRecordBuffer *Current() override { return m_buffer.ref ? &m_buffer : nullptr; }
        TBookmark Bookmark() override { return m_buffer.ref ? rowBookmark(m_pos) : TBookmark(); }

    private:
        bool at(qint64 pos) {
            // Unlike MoveTo, the position changes even when no row is found. After a bookmark
            // without a position it is -1, and Next then starts at row 0.
            m_pos = pos;
            m_buffer.ref = pos >= 0 ? m_rows.at(pos) : sql::RowRef();
            return bool(m_buffer.ref);
        }
        // Must be declared before m_rows: members are initialized in declaration order, and the
        // reference is chosen by looking at this pointer.
        std::unique_ptr<sql::QueryRows> m_own;
        sql::QueryRows &m_rows;
        RowBuffer m_buffer;
        qint64 m_pos = -1;
    };
    return std::make_unique<Scan>(this);
}

std::unique_ptr<TRecordBuffer> TQuery::InternalNewRecord() {
    // No return is needed, as ReadOnlyError is declared noreturn and always throws.
    ReadOnlyError();
}

std::unique_ptr<TRecordBuffer> TQuery::InternalEdit() {
    ReadOnlyError();
}

void TQuery::InternalPost(TRecordBuffer &, bool) {
    ReadOnlyError();
}

void TQuery::InternalDelete() {
    ReadOnlyError();
}

void TQuery::InternalRefresh() {
    // Saved first because RunSelect resets the position to -1. The place is kept by row number,
    // not by key, so another record may stand there afterwards. From row 7 with 5 rows now, the
    // position becomes 5, after the end; if the run throws, the old rows and position remain.
    const qint64 pos = m_pos;
    RunSelect();
    if (pos >= 0 && !MoveTo(pos))
        m_pos = m_rows->count(); // the row is gone: after the end
}

void TQuery::MasterChanged() {
    TDataSet *master = m_master ? m_master->DataSet() : nullptr;
    // A closed query takes the master's values when it opens, so nothing is run for it here. A
    // master in dsSetKey holds search values in its fields and not a record to follow.
    if (!Active() || !master || !master->Active() || master->State() == dsSetKey)
        return;
    // Controls stay off until both steps are done, so they do not show the position between them.
    // Each path out must call EnableControls once to balance this.
    DisableControls();
    try {
        // Only the parameters change, so the same columns come back: the fields stay, and so
        // does whatever holds them (a report element, a grid column).
        Refresh();
        // Refresh keeps the old row number, which has no meaning among the new master's rows, so
        // the cursor goes to the top.
        First();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}
