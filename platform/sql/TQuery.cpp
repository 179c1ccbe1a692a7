#include "platform/sql/TQuery.h"

#include "platform/core/Exceptions.h"
#include "platform/db/PxBuffers.h"
#include "platform/db/TDataLink.h"
#include "platform/db/TRecordBuffer.h"
#include "platform/paradox/Errors.h"
#include "platform/sql/ParadoxModule.h"
#include "platform/sql/SqlEngine.h"
#include "platform/sql/SqlLexer.h"
#include "platform/sql/SqlParser.h"

// --- the result rows as the dataset sees them -------------------------------------------------

class TQuery::RowBuffer : public TRecordBuffer {
public:
    explicit RowBuffer(const TQuery *query) : m_query(query) {}
    const Row *row = nullptr;
    QVariant GetValue(int fieldNo) const override {
        return row && fieldNo >= 0 && std::size_t(fieldNo) < row->size() ? (*row)[std::size_t(fieldNo)]
                                                                         : QVariant();
    }
    void SetValue(int, const QVariant &) override { m_query->ReadOnlyError(); }

private:
    const TQuery *m_query;
};

namespace {

TBookmark rowBookmark(qint64 row) {
    return sql::positionBookmark(row + 1);
}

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
    try {
        const std::vector<sql::Token> tokens = sql::tokenize(text);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const sql::Token &t = tokens[i];
            if (t.kind == sql::TokenKind::Param) {
                const bool reference = i + 1 < tokens.size() && tokens[i + 1].kind == sql::TokenKind::Param &&
                                       !tokens[i + 1].spaceBefore;
                if (reference) {
                    ++i;
                    continue;
                }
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
    m_lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    m_query->SqlChanged();
}

TQuery::TQuery(QObject *owner) : TDataSet(owner), m_current(std::make_unique<RowBuffer>(this)) {}

TQuery::~TQuery() {
    CloseForDestroy();
}

void TQuery::SqlChanged() {
    if (Active())
        Close();
    UnPrepare();
    m_params.Rebuild(parameterNames(m_sql.Text()));
}

void TQuery::SetDatabaseName(const QString &name) {
    CheckInactive();
    m_databaseName = name;
    UnPrepare();
}

sql::SqlEngine &TQuery::Engine() const {
    return m_engine ? *m_engine : sql::defaultEngine();
}

void TQuery::SetEngine(sql::SqlEngine *engine) {
    CheckInactive();
    UnPrepare();
    m_engine = engine;
}

TDataSource *TQuery::DataSource() const {
    return m_master ? m_master->DataSource() : nullptr;
}

void TQuery::SetDataSource(TDataSource *source) {
    if (source && source->IsLinkedTo(this))
        throw EDatabaseError(
            QStringLiteral("Zdroj dat dotazu%1 nesmí vést zpět k dotazu.").arg(DescriptiveName()));
    if (!m_master)
        m_master = std::make_unique<TQueryMasterLink>(this);
    m_master->SetDataSource(source);
}

sql::SqlStatement &TQuery::Statement() {
    if (!m_statement) {
        const QString text = m_sql.Text();
        if (text.trimmed().isEmpty())
            throw EDatabaseError(QStringLiteral("Dotaz%1 nemá zadán příkaz SQL.").arg(DescriptiveName()));
        m_statement = std::make_unique<sql::SqlStatement>(Engine(), text, m_databaseName);
    }
    return *m_statement;
}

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
    m_rowsAffected = Statement().execute(ParamValues());
}

void TQuery::ReadOnlyError() const {
    throw EDatabaseError(QStringLiteral("Výsledek dotazu%1 nelze měnit.").arg(DescriptiveName()));
}

void TQuery::FillFieldDefs() {
    FieldDefs()->Clear();
    for (const sql::ResultColumn &c : m_columns) {
        const px::FieldDef f = c.type.fieldDef(c.name);
        int size = 0;
        if (f.type == px::FieldType::Alpha || f.type == px::FieldType::Bytes ||
            f.type == px::FieldType::BCD || px::isBlobType(f.type))
            size = f.size;
        FieldDefs()->Add(c.name, pxadapt::ToFieldType(c.type.field), size, false);
    }
}

void TQuery::RunSelect() {
    sql::SqlStatement &st = Statement();
    // A reading that meets another program's commit is read again from the start; the last
    // time the tables' files are held still for the reading, so it cannot meet one.
    constexpr int kFreeRuns = 2;
    for (int run = 0;; ++run) {
        try {
            auto cursor = st.open(ParamValues(), run == kFreeRuns);
            m_prepared = true;
            m_columns = cursor->columns();
            std::vector<Row> rows;
            while (cursor->next()) {
                Row row;
                row.reserve(m_columns.size());
                for (std::size_t i = 0; i < m_columns.size(); ++i)
                    row.push_back(cursor->value(int(i)));
                rows.push_back(std::move(row));
            }
            m_rows = std::move(rows);
            m_pos = -1;
            return;
        } catch (const EDBEngineError &e) {
            const bool changedMeanwhile =
                e.ErrorCode() == px::err::RecordChanged || e.ErrorCode() == px::err::RecNotFound;
            if (run == kFreeRuns || !changedMeanwhile)
                throw;
        }
    }
}

void TQuery::InternalOpen() {
    RunSelect();
    FillFieldDefs();
}

void TQuery::InternalClose() {
    m_rows.clear();
    m_pos = -1;
    m_current->row = nullptr;
}

void TQuery::InternalInitFieldDefs() {
    Statement().prepare(ParamValues());
    m_prepared = true;
    m_columns = Statement().columns();
    FillFieldDefs();
}

bool TQuery::InternalHasRecord() {
    return m_pos >= 0 && std::size_t(m_pos) < m_rows.size();
}

bool TQuery::InternalFirst() {
    m_pos = 0; // an empty result: after the end
    return InternalHasRecord();
}

bool TQuery::InternalLast() {
    m_pos = m_rows.empty() ? -1 : qint64(m_rows.size()) - 1;
    return InternalHasRecord();
}

bool TQuery::InternalNext() {
    if (m_pos < qint64(m_rows.size()))
        ++m_pos;
    return InternalHasRecord();
}

bool TQuery::InternalPrior() {
    if (m_pos >= 0)
        --m_pos;
    return InternalHasRecord();
}

const TRecordBuffer *TQuery::InternalCurrent() {
    m_current->row = InternalHasRecord() ? &m_rows[std::size_t(m_pos)] : nullptr;
    return m_current.get();
}

TBookmark TQuery::InternalBookmark() {
    return InternalHasRecord() ? rowBookmark(m_pos) : TBookmark();
}

bool TQuery::InternalGotoBookmark(const TBookmark &bookmark) {
    const qint64 row = bookmarkRow(bookmark);
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return false;
    m_pos = row;
    return true;
}

int TQuery::InternalCompareBookmarks(const TBookmark &a, const TBookmark &b) {
    const qint64 ra = bookmarkRow(a), rb = bookmarkRow(b);
    return ra < rb ? -1 : (rb < ra ? 1 : 0);
}

qint64 TQuery::InternalRecordCount() {
    return qint64(m_rows.size());
}

qint64 TQuery::InternalRecNo() {
    return InternalHasRecord() ? m_pos + 1 : 0;
}

bool TQuery::InternalMoveTo(qint64 recNo) {
    if (recNo < 1 || std::size_t(recNo) > m_rows.size())
        return false;
    m_pos = recNo - 1;
    return true;
}

std::unique_ptr<TRecordScan> TQuery::InternalScan() {
    // An independent walk over the rows (record count under a filter, Locate, Lookup).
    class Scan : public TRecordScan {
    public:
        explicit Scan(TQuery *q) : m_rows(q->m_rows), m_buffer(q) {}
        bool First() override { return at(0); }
        bool Next() override { return at(m_pos + 1); }
        bool GotoBookmark(const TBookmark &bookmark) override { return at(bookmarkRow(bookmark)); }
        const TRecordBuffer *Current() override { return m_buffer.row ? &m_buffer : nullptr; }
        TBookmark Bookmark() override { return m_buffer.row ? rowBookmark(m_pos) : TBookmark(); }

    private:
        bool at(qint64 pos) {
            m_pos = pos;
            const bool on = pos >= 0 && std::size_t(pos) < m_rows.size();
            m_buffer.row = on ? &m_rows[std::size_t(pos)] : nullptr;
            return on;
        }
        const std::vector<Row> &m_rows;
        RowBuffer m_buffer;
        qint64 m_pos = -1;
    };
    return std::make_unique<Scan>(this);
}

std::unique_ptr<TRecordBuffer> TQuery::InternalNewRecord() {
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
    const qint64 pos = m_pos;
    RunSelect();
    m_pos = std::min<qint64>(pos, qint64(m_rows.size()));
}

void TQuery::MasterChanged() {
    TDataSet *master = m_master ? m_master->DataSet() : nullptr;
    if (!Active() || !master || !master->Active() || master->State() == dsSetKey)
        return;
    DisableControls();
    try {
        Close();
        Open();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}
