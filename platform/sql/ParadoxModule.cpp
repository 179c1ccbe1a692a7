#include "platform/sql/ParadoxModule.h"

#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/FieldConvert.h"
#include "platform/paradox/Collation.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/Scanner.h"
#include "platform/sql/SqlType.h"
#include "platform/sql/SqlValue.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace sql {
namespace {

// Paradox dates count days from 1 Jan 0001 (day 1); TDateTime from 30 Dec 1899 (day 0).
constexpr qint64 kParadoxDayOfZero = 693594;

// --- CP1250 bytes to UTF-8 -----------------------------------------------------------------
struct Utf8Table {
    char bytes[256][4];
    quint8 length[256];
    Utf8Table() {
        for (int b = 0; b < 256; ++b) {
            const QByteArray u = QString(QChar(cp1250::toUnicode(uchar(b)))).toUtf8();
            length[b] = quint8(u.size());
            std::memcpy(bytes[b], u.constData(), std::size_t(u.size()));
        }
    }
};
const Utf8Table &utf8Table() {
    static const Utf8Table t;
    return t;
}

// --- registry ---------------------------------------------------------------------------------
QString quoteName(const QString &name) {
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

const char *declaredType(const px::FieldDef &f) {
    switch (SqlType::of(f).kind) {
    case Kind::Text:
        return "TEXT COLLATE CZ";
    case Kind::Integer:
    case Kind::Logical:
    case Kind::Date:
    case Kind::Time:
        return "INTEGER";
    case Kind::Float:
    case Kind::Timestamp:
        return "REAL";
    default:
        return "BLOB";
    }
}

bool sameStructure(const px::TableDef &a, const px::TableDef &b) {
    if (a.fields.size() != b.fields.size())
        return false;
    for (std::size_t i = 0; i < a.fields.size(); ++i)
        if (a.fields[i].name != b.fields[i].name || a.fields[i].type != b.fields[i].type ||
            a.fields[i].size != b.fields[i].size)
            return false;
    return true;
}

// --- the module ---------------------------------------------------------------------------------
struct PxVtab {
    sqlite3_vtab base;
    TableRegistry *registry;
    int id;
};

// How a cursor finds its rows, chosen by xBestIndex and handed to xFilter as idxStr.
// Written as text: "i<index> e<arg>,<arg>.. l<op>:<arg> u<op>:<arg> h<column>:<arg>,..".
struct Plan {
    int index = 0;                // 0: walk the blocks; n: t->indexes[n-1]
    std::vector<int> eqArgs;      // argv position of each leading index field's value
    int lowOp = 0, lowArg = -1;   // lowOp 1 >, 2 >=
    int highOp = 0, highArg = -1; // highOp 1 <, 2 <=
    std::vector<int> hashColumns; // a hash lookup on these columns (small tables)
    std::vector<int> hashArgs;
    // A GROUP BY over a walk: the rows come group by group, the groups in the order of these
    // columns (-(column + 1): descending), holding only the columns the statement reads.
    std::vector<int> groupColumns;
    std::vector<int> keptColumns;

    QByteArray text() const {
        QByteArray s = "i" + QByteArray::number(index);
        if (!eqArgs.empty()) {
            s += " e";
            for (std::size_t k = 0; k < eqArgs.size(); ++k)
                s += (k ? "," : "") + QByteArray::number(eqArgs[k]);
        }
        if (lowOp)
            s += " l" + QByteArray::number(lowOp) + ":" + QByteArray::number(lowArg);
        if (highOp)
            s += " u" + QByteArray::number(highOp) + ":" + QByteArray::number(highArg);
        if (!hashColumns.empty()) {
            s += " h";
            for (std::size_t k = 0; k < hashColumns.size(); ++k)
                s += (k ? "," : "") + QByteArray::number(hashColumns[k]) + ":" +
                     QByteArray::number(hashArgs[k]);
        }
        const auto list = [&](char tag, const std::vector<int> &v) {
            if (v.empty())
                return;
            s += ' ';
            s += tag;
            for (std::size_t k = 0; k < v.size(); ++k)
                s += (k ? "," : "") + QByteArray::number(v[k]);
        };
        list('g', groupColumns);
        list('k', keptColumns);
        return s;
    }

    static Plan parse(const char *text) {
        Plan p;
        for (const QByteArray &part : QByteArray(text).split(' ')) {
            if (part.isEmpty())
                continue;
            const QByteArray body = part.mid(1);
            switch (part[0]) {
            case 'i':
                p.index = body.toInt();
                break;
            case 'e':
                for (const QByteArray &a : body.split(','))
                    p.eqArgs.push_back(a.toInt());
                break;
            case 'l':
                p.lowOp = body.split(':').value(0).toInt();
                p.lowArg = body.split(':').value(1).toInt();
                break;
            case 'u':
                p.highOp = body.split(':').value(0).toInt();
                p.highArg = body.split(':').value(1).toInt();
                break;
            case 'h':
                for (const QByteArray &a : body.split(',')) {
                    p.hashColumns.push_back(a.split(':').value(0).toInt());
                    p.hashArgs.push_back(a.split(':').value(1).toInt());
                }
                break;
            case 'g':
            case 'k':
                for (const QByteArray &a : body.split(','))
                    (part[0] == 'g' ? p.groupColumns : p.keptColumns).push_back(a.toInt());
                break;
            default:
                break;
            }
        }
        return p;
    }
};

// Tables up to this size (records x record size) answer repeated = lookups from a hash of
// their records, built once per statement; an unkeyed work table joined on any field then
// needs no index.
constexpr qint64 kHashBytes = 64 * 1024 * 1024;
// Most bytes a grouped walk gathers in memory (the kept columns of every row).
constexpr qint64 kGroupBytes = 256 * 1024 * 1024;
// Lookups done the ordinary way before a hash is built (one lookup does not pay for a scan).
constexpr int kLookupsBeforeHash = 2;
// Most key ranges one index lookup walks for the spellings of alpha values with trailing blanks.
constexpr std::size_t kMaxProbes = 256;

struct PxCursor {
    sqlite3_vtab_cursor base;
    RegisteredTable *t = nullptr;
    const char *planText = nullptr; // idxStr the plan was parsed from
    Plan plan;
    std::optional<px::Scanner> scanner;
    std::optional<px::Cursor> cursor;
    px::RecordView view; // keeps the current record of an index cursor alive
    // Hash lookup: the records found, or a walk that keeps only records with the wanted key.
    const std::vector<int> *hashRows = nullptr;
    std::size_t hashPos = 0;
    const RegisteredTable::Hash *hash = nullptr;
    QByteArray wanted;
    // Index plans: the key ranges still to walk (one per spelling of alpha values with trailing
    // blanks), the current one at rangePos.
    std::vector<std::pair<px::KeyValues, px::KeyValues>> ranges;
    std::size_t rangePos = 0;
    bool lowExclusive = false, highExclusive = false;
    // Grouped walk: the kept columns of every row, rows of a group together.
    std::vector<char> groupRows;
    std::vector<int> groupOffsets; // per field: its offset in a grouped row, -1 when not kept
    int groupRowBytes = 0;
    std::size_t groupPos = 0, groupCount = 0;
    bool grouped = false;
    const char *record = nullptr;
    bool eof = true;
    QByteArray text; // UTF-8 of the last alpha value handed out
};

PxVtab *vtabOf(sqlite3_vtab *v) {
    return reinterpret_cast<PxVtab *>(v);
}
PxCursor *cursorOf(sqlite3_vtab_cursor *c) {
    return reinterpret_cast<PxCursor *>(c);
}

RegisteredTable *tableOf(sqlite3_vtab *v) {
    PxVtab *p = vtabOf(v);
    return p->registry->byId(p->id);
}

// Keeps a C++ exception for the statement's caller and gives SQLite its message.
int fail(sqlite3_vtab *v, const std::exception_ptr &e) {
    TableRegistry *reg = vtabOf(v)->registry;
    if (!reg->pendingError)
        reg->pendingError = e;
    QString message = QStringLiteral("Chyba tabulky.");
    try {
        std::rethrow_exception(e);
    } catch (const Exception &ex) {
        message = ex.Message();
    } catch (const std::exception &ex) {
        message = QString::fromLocal8Bit(ex.what());
    } catch (...) {
    }
    sqlite3_free(v->zErrMsg);
    v->zErrMsg = sqlite3_mprintf("%s", message.toUtf8().constData());
    return SQLITE_ERROR;
}

template <class F> int guarded(sqlite3_vtab *v, F &&body) {
    try {
        return body();
    } catch (...) {
        return fail(v, std::current_exception());
    }
}

int xConnect(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **out, char **err) {
    auto *registry = static_cast<TableRegistry *>(aux);
    const int id = argc > 3 ? std::atoi(argv[3]) : 0;
    RegisteredTable *t = registry->byId(id);
    if (!t) {
        *err = sqlite3_mprintf("Tabulka %d není zaregistrována.", id);
        return SQLITE_ERROR;
    }
    QString ddl = QStringLiteral("CREATE TABLE x(");
    for (std::size_t i = 0; i < t->def.fields.size(); ++i) {
        if (i)
            ddl += QStringLiteral(", ");
        ddl += quoteName(t->def.fields[i].name) + u' ' + QLatin1String(declaredType(t->def.fields[i]));
    }
    ddl += u')';
    const int rc = sqlite3_declare_vtab(db, ddl.toUtf8().constData());
    if (rc != SQLITE_OK)
        return rc;
    auto *v = static_cast<PxVtab *>(sqlite3_malloc(sizeof(PxVtab)));
    if (!v)
        return SQLITE_NOMEM;
    std::memset(v, 0, sizeof(PxVtab));
    v->registry = registry;
    v->id = id;
    *out = &v->base;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab *v) {
    sqlite3_free(v->zErrMsg);
    sqlite3_free(v);
    return SQLITE_OK;
}

bool isRangeOp(unsigned char op) {
    return op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_GE ||
           op == SQLITE_INDEX_CONSTRAINT_LT || op == SQLITE_INDEX_CONSTRAINT_LE;
}

// Whether a column can take part in a hash key (blobs cannot).
bool hashable(const px::FieldDef &f) {
    return !px::isBlobType(f.type) && f.type != px::FieldType::Bytes;
}

// Whether equal values of a column are equal bytes in the record, so that rows group by their
// bytes as SQLite groups them (text compares in CZ, where only equal texts are equal; integral
// types; not numbers, whose 0 and -0 are equal).
bool groupable(const px::FieldDef &f) {
    switch (f.type) {
    case px::FieldType::Alpha:
    case px::FieldType::Short:
    case px::FieldType::Long:
    case px::FieldType::AutoInc:
    case px::FieldType::Date:
    case px::FieldType::Time:
        return true;
    default:
        return false;
    }
}

int xBestIndex(sqlite3_vtab *v, sqlite3_index_info *info) {
    RegisteredTable *t = tableOf(v);
    if (!t)
        return SQLITE_ERROR;
    const double rows =
        std::max<double>(1.0, t->table && t->table->isOpen() ? double(t->table->recordCount()) : 1000.0);
    double bestCost = rows + 1.0;
    double bestRows = rows;
    Plan best;
    std::vector<int> bestUsed; // constraints in argv order

    for (std::size_t ix = 0; ix < t->indexes.size(); ++ix) {
        const px::IndexDef &index = t->indexes[ix];
        Plan plan;
        plan.index = int(ix) + 1;
        std::vector<int> used;
        for (int field : index.fields) {
            int found = -1;
            for (int c = 0; c < info->nConstraint && found < 0; ++c) {
                const auto &con = info->aConstraint[c];
                if (con.usable && con.iColumn == field && con.op == SQLITE_INDEX_CONSTRAINT_EQ)
                    found = c;
            }
            if (found < 0)
                break;
            plan.eqArgs.push_back(int(used.size()));
            used.push_back(found);
        }
        const int nEq = int(plan.eqArgs.size());
        if (nEq < int(index.fields.size())) {
            const int field = index.fields[std::size_t(nEq)];
            const bool text = SqlType::of(t->def.fields[std::size_t(field)]).isText();
            for (int c = 0; c < info->nConstraint; ++c) {
                const auto &con = info->aConstraint[c];
                if (!con.usable || con.iColumn != field || !isRangeOp(con.op))
                    continue;
                // Text ranges follow the index only in the Czech order of a case-sensitive index.
                if (text &&
                    (index.caseInsensitive || std::strcmp(sqlite3_vtab_collation(info, c), "CZ") != 0))
                    continue;
                const bool isLow =
                    con.op == SQLITE_INDEX_CONSTRAINT_GT || con.op == SQLITE_INDEX_CONSTRAINT_GE;
                if (isLow && !plan.lowOp) {
                    plan.lowOp = con.op == SQLITE_INDEX_CONSTRAINT_GT ? 1 : 2;
                    plan.lowArg = int(used.size());
                    used.push_back(c);
                } else if (!isLow && !plan.highOp) {
                    plan.highOp = con.op == SQLITE_INDEX_CONSTRAINT_LT ? 1 : 2;
                    plan.highArg = int(used.size());
                    used.push_back(c);
                }
            }
        }
        if (used.empty())
            continue;
        double est;
        if (nEq == int(index.fields.size()) && (index.primary || index.unique))
            est = 1;
        else
            est = std::max(1.0, rows / std::pow(10.0, nEq));
        if (plan.lowOp || plan.highOp)
            est = std::max(1.0, est / (plan.lowOp && plan.highOp ? 10.0 : 3.0));
        const double cost = 2.0 * std::log2(rows + 1.0) + est * 1.1;
        if (cost < bestCost) {
            bestCost = cost;
            bestRows = est;
            best = plan;
            bestUsed = used;
        }
    }

    // A small table answers = lookups from a hash: the plan above serves the first lookups.
    const double bytes = rows * double(t->def.recordSize());
    if (bytes <= double(kHashBytes)) {
        std::vector<int> columns, constraints;
        for (int c = 0; c < info->nConstraint && columns.size() < 16; ++c) {
            const auto &con = info->aConstraint[c];
            if (!con.usable || con.op != SQLITE_INDEX_CONSTRAINT_EQ || con.iColumn < 0 ||
                !hashable(t->def.fields[std::size_t(con.iColumn)]) ||
                std::find(columns.begin(), columns.end(), con.iColumn) != columns.end())
                continue;
            columns.push_back(con.iColumn);
            constraints.push_back(c);
        }
        if (!columns.empty()) {
            double est = std::max(1.0, rows / std::pow(10.0, double(columns.size())));
            for (const px::IndexDef &index : t->indexes) // the columns hold a unique key
                if ((index.primary || index.unique) &&
                    std::all_of(index.fields.begin(), index.fields.end(), [&](int f) {
                        return std::find(columns.begin(), columns.end(), f) != columns.end();
                    }))
                    est = 1;
            const double cost = 1.0 + est * 1.1;
            if (cost < bestCost) {
                bestCost = cost;
                bestRows = est;
                for (std::size_t k = 0; k < columns.size(); ++k) {
                    auto at = std::find(bestUsed.begin(), bestUsed.end(), constraints[k]);
                    if (at == bestUsed.end()) {
                        bestUsed.push_back(constraints[k]);
                        at = bestUsed.end() - 1;
                    }
                    best.hashColumns.push_back(columns[k]);
                    best.hashArgs.push_back(int(at - bestUsed.begin()));
                }
            }
        }
    }

    for (std::size_t i = 0; i < bestUsed.size(); ++i) {
        info->aConstraintUsage[bestUsed[i]].argvIndex = int(i) + 1;
        info->aConstraintUsage[bestUsed[i]].omit = 0; // SQLite checks the condition again
    }
    // Rows of an index come in its order: an ORDER BY (or GROUP BY) on the following index
    // fields needs no sort. A hash plan gives no order.
    const px::IndexDef *order =
        best.index ? &t->indexes[std::size_t(best.index - 1)]
                   : (!t->indexes.empty() && t->indexes[0].primary ? &t->indexes[0] : nullptr);
    const int nEq = int(best.eqArgs.size());
    // Equal alpha values are sought in several spellings (trailing blanks), each its own run.
    bool alphaEq = false;
    for (int k = 0; order && k < nEq; ++k)
        alphaEq =
            alphaEq || t->def.fields[std::size_t(order->fields[std::size_t(k)])].type == px::FieldType::Alpha;
    if (order && best.hashColumns.empty() && info->nOrderBy > 0 && !alphaEq) {
        bool ok = int(order->fields.size()) >= nEq + info->nOrderBy;
        for (int k = 0; ok && k < info->nOrderBy; ++k) {
            const auto &ob = info->aOrderBy[k];
            const int field = order->fields[std::size_t(nEq + k)];
            ok = !ob.desc && ob.iColumn == field &&
                 !(order->caseInsensitive && SqlType::of(t->def.fields[std::size_t(field)]).isText());
        }
        info->orderByConsumed = ok ? 1 : 0;
    }
    // A GROUP BY over a walk: the cursor gathers the rows by group and puts the groups in the
    // order of the GROUP BY columns, instead of SQLite sorting every row. The groups are
    // sorted, not only kept together, as SQLite also takes them for an ORDER BY of the same
    // columns.
    if (!info->orderByConsumed && best.index == 0 && best.hashColumns.empty() && info->nOrderBy > 0 &&
        sqlite3_vtab_distinct(info) == 1) {
        std::vector<int> group, kept;
        bool ok = true;
        for (int k = 0; ok && k < info->nOrderBy; ++k) {
            const int col = info->aOrderBy[k].iColumn;
            ok = col >= 0 && groupable(t->def.fields[std::size_t(col)]);
            // A descending column is written -(column + 1).
            if (ok && std::find(group.begin(), group.end(), col) == group.end() &&
                std::find(group.begin(), group.end(), -(col + 1)) == group.end())
                group.push_back(info->aOrderBy[k].desc ? -(col + 1) : col);
        }
        double keptBytes = 0;
        for (std::size_t i = 0; ok && i < t->def.fields.size(); ++i) {
            if (!(info->colUsed & (sqlite3_uint64(1) << std::min<std::size_t>(i, 63))))
                continue;
            ok = hashable(t->def.fields[i]);
            kept.push_back(int(i));
            keptBytes += t->def.fields[i].recordBytes();
        }
        ok = ok && rows * keptBytes <= double(kGroupBytes); // larger: SQLite's sorter, which spills

        if (ok) {
            best.groupColumns = std::move(group);
            best.keptColumns = std::move(kept);
            info->orderByConsumed = 1;
        }
    }
    info->idxNum = best.index;
    info->idxStr = sqlite3_mprintf("%s", best.text().constData());
    info->needToFreeIdxStr = 1;
    info->estimatedCost = bestCost;
    info->estimatedRows = sqlite3_int64(bestRows);
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab *v, sqlite3_vtab_cursor **out) {
    auto *c = new (std::nothrow) PxCursor;
    if (!c)
        return SQLITE_NOMEM;
    std::memset(&c->base, 0, sizeof(c->base));
    c->t = tableOf(v);
    *out = &c->base;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor *c) {
    delete cursorOf(c);
    return SQLITE_OK;
}

void settle(PxCursor *c, bool on) {
    c->eof = !on;
    if (!on) {
        c->record = nullptr;
        c->view = px::RecordView();
        return;
    }
    if (c->grouped) {
        c->record = c->groupRows.data() + c->groupPos * std::size_t(c->groupRowBytes);
    } else if (c->hashRows) {
        c->record = c->hash->records.constData() +
                    std::size_t((*c->hashRows)[c->hashPos]) * std::size_t(c->t->def.recordSize());
    } else if (c->scanner) {
        c->record = c->scanner->data();
    } else {
        c->view = c->cursor->view();
        c->record = c->view.data();
    }
}

// A key value of an index field from a constraint's value; widen: for a range bound on an
// integral field, round outwards (SQLite checks the exact condition again).
QVariant keyValue(sqlite3_value *v, const px::FieldDef &f, int widen) {
    const SqlType t = SqlType::of(f);
    if (sqlite3_value_type(v) == SQLITE_FLOAT &&
        (t.kind == Kind::Integer || t.kind == Kind::Date || t.kind == Kind::Time)) {
        const double d = sqlite3_value_double(v);
        const double r = widen < 0 ? std::floor(d) : widen > 0 ? std::ceil(d) : d;
        if (widen == 0 && !IsWholeNumber(r))
            return QVariant(); // an integral field never equals it
        if (t.kind == Kind::Integer)
            return QVariant(qlonglong(r));
        if (t.kind == Kind::Date)
            return dateOfDayNumber(qint64(r));
        return QTime::fromMSecsSinceStartOfDay(int(r));
    }
    return fieldValue(v, f);
}

QString textValue(sqlite3_value *v) {
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// The bytes a record holds in the hash columns (alpha: the text up to its end, then zeros).
void recordKey(const RegisteredTable &t, const std::vector<int> &columns, const char *record,
               QByteArray &out) {
    out.clear();
    for (int col : columns) {
        const px::FieldDef &f = t.def.fields[std::size_t(col)];
        const char *p = record + t.offsets[std::size_t(col)];
        const int bytes = f.recordBytes();
        if (f.type == px::FieldType::Alpha) {
            int n = int(qstrnlen(p, uint(bytes)));
            while (n > 0 && p[n - 1] == ' ') // trailing blanks do not count
                --n;
            out.append(p, n);
            out.append(bytes - n, '\0');
        } else {
            out.append(p, bytes);
        }
    }
}

// The same bytes for the wanted values; false when no stored value can equal them.
bool valueKey(const RegisteredTable &t, const std::vector<int> &columns, const std::vector<int> &args,
              sqlite3_value **argv, QByteArray &out) {
    out.clear();
    QByteArray buf;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        sqlite3_value *v = argv[args[k]];
        if (sqlite3_value_type(v) == SQLITE_NULL)
            return false;
        const px::FieldDef &f = t.def.fields[std::size_t(columns[k])];
        if (f.type == px::FieldType::Alpha && sqlite3_value_type(v) == SQLITE_TEXT) {
            // ASCII text is its own CP1250 form.
            const auto *u = reinterpret_cast<const char *>(sqlite3_value_text(v));
            int n = sqlite3_value_bytes(v);
            while (n > 0 && u[n - 1] == ' ')
                --n;
            bool ascii = n <= f.size;
            for (int i = 0; ascii && i < n; ++i)
                ascii = uchar(u[i]) < 0x80 && u[i] != 0;
            if (ascii) {
                out.append(u, n);
                out.append(f.size - n, '\0');
                continue;
            }
        }
        try {
            QVariant value = keyValue(v, f, 0);
            if (!value.isValid())
                return false;
            if (f.type == px::FieldType::Alpha)
                value = fieldconv::WithoutTrailingBlanks(value.toString());
            buf.fill('\0', f.recordBytes());
            px::codec::encode(f, value, buf.data(), t.codePage);
        } catch (const EConvertError &) {
            return false; // a value the field cannot hold equals no stored value
        }
        out.append(buf);
    }
    return true;
}

RegisteredTable::Hash &hashFor(RegisteredTable &t, const std::vector<int> &columns) {
    for (auto &h : t.hashes)
        if (h->columns == columns)
            return *h;
    t.hashes.push_back(std::make_unique<RegisteredTable::Hash>());
    t.hashes.back()->columns = columns;
    return *t.hashes.back();
}

void buildHash(RegisteredTable &t, RegisteredTable::Hash &h) {
    const int size = t.def.recordSize();
    h.records.clear();
    h.records.reserve(qsizetype(t.table->recordCount()) * size);
    h.rows.clear();
    px::Scanner scan(*t.table);
    QByteArray key;
    int n = 0;
    while (scan.next()) {
        h.records.append(scan.data(), size);
        recordKey(t, h.columns, scan.data(), key);
        h.rows[key].push_back(n++);
    }
    h.built = true;
}

// Walks on to the next record with the wanted key (a lookup before the hash is built).
bool nextWanted(PxCursor *c) {
    QByteArray key;
    while (c->scanner->next()) {
        recordKey(*c->t, c->plan.hashColumns, c->scanner->data(), key);
        if (key == c->wanted)
            return true;
    }
    return false;
}

// The part of a group's sort key for one column: Null first, then texts as the CZ collation
// orders them (Czech key, then the text's bytes), other values by their stored bytes.
void appendGroupKey(const RegisteredTable &t, int col, const char *record, QByteArray &out) {
    const px::FieldDef &f = t.def.fields[std::size_t(col)];
    const char *p = record + t.offsets[std::size_t(col)];
    if (f.type == px::FieldType::Alpha) {
        const int n = int(qstrnlen(p, uint(f.size)));
        out.append(char(n ? 1 : 0));
        if (n) {
            const QString text = t.codePage.decode(QByteArrayView(p, n));
            px::collation::appendSortKey(out, text, false);
            out.append(text.toUtf8());
            out.append('\0');
        }
        return;
    }
    const bool blank = px::codec::allZero(p, f.recordBytes());
    out.append(char(blank ? 0 : 1));
    if (!blank)
        out.append(p, f.recordBytes());
}

// Reads the whole table into the cursor, the kept columns of each row, rows with equal group
// columns together and the groups in order.
void gatherGroups(PxCursor *c) {
    const RegisteredTable &t = *c->t;
    const Plan &plan = c->plan;
    const auto columnOf = [](int g) { return g < 0 ? -g - 1 : g; };
    c->groupOffsets.assign(t.def.fields.size(), -1);
    int bytes = 0;
    for (int col : plan.keptColumns) {
        c->groupOffsets[std::size_t(col)] = bytes;
        bytes += t.def.fields[std::size_t(col)].recordBytes();
    }
    c->groupRowBytes = std::max(bytes, 1);
    std::vector<char> rows;
    std::vector<quint32> groupOf;
    std::vector<std::size_t> sizes;                // rows in each group
    std::vector<std::vector<QByteArray>> sortKeys; // per group, per group column
    std::unordered_map<QByteArray, quint32> groups;
    QByteArray key;
    px::Scanner scan(*t.table);
    const std::size_t n = std::size_t(std::max<qint64>(0, t.table->recordCount()));
    rows.reserve(n * std::size_t(c->groupRowBytes));
    groupOf.reserve(n);
    while (scan.next()) {
        const char *record = scan.data();
        key.clear();
        for (int g : plan.groupColumns) {
            const int col = columnOf(g);
            const px::FieldDef &f = t.def.fields[std::size_t(col)];
            const char *p = record + t.offsets[std::size_t(col)];
            const int len = f.type == px::FieldType::Alpha ? int(qstrnlen(p, uint(f.size))) : f.recordBytes();
            key.append(char(len));
            key.append(p, len);
        }
        const auto [it, added] = groups.try_emplace(key, quint32(sizes.size()));
        if (added) {
            sizes.push_back(0);
            sortKeys.emplace_back();
            for (int g : plan.groupColumns)
                appendGroupKey(t, columnOf(g), record, sortKeys.back().emplace_back());
        }
        ++sizes[it->second];
        groupOf.push_back(it->second);
        const std::size_t at = rows.size();
        rows.resize(at + std::size_t(c->groupRowBytes));
        for (int col : plan.keptColumns)
            std::memcpy(rows.data() + at + std::size_t(c->groupOffsets[std::size_t(col)]),
                        record + t.offsets[std::size_t(col)],
                        std::size_t(t.def.fields[std::size_t(col)].recordBytes()));
    }
    std::vector<quint32> order(sizes.size());
    for (std::size_t g = 0; g < order.size(); ++g)
        order[g] = quint32(g);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        for (std::size_t k = 0; k < plan.groupColumns.size(); ++k) {
            const int cmp = sortKeys[a][k].compare(sortKeys[b][k]);
            if (cmp != 0)
                return plan.groupColumns[k] < 0 ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    // Each group's first row in the result, then every row copied to its place.
    std::vector<std::size_t> next(sizes.size());
    std::size_t start = 0;
    for (quint32 g : order) {
        next[g] = start;
        start += sizes[g];
    }
    const std::size_t size = std::size_t(c->groupRowBytes);
    c->groupRows.resize(rows.size());
    for (std::size_t i = 0; i < groupOf.size(); ++i)
        std::memcpy(c->groupRows.data() + next[groupOf[i]]++ * size, rows.data() + i * size, size);
    c->groupCount = groupOf.size();
    c->groupPos = 0;
    c->grouped = true;
}

// Puts an index cursor on the first record of its ranges, from rangePos on; false past the last.
bool openRange(PxCursor *c) {
    for (; c->rangePos < c->ranges.size(); ++c->rangePos) {
        const auto &[low, high] = c->ranges[c->rangePos];
        if (low.empty() && high.empty()) {
            if (c->cursor->first())
                return true;
            continue;
        }
        try {
            c->cursor->setRange(low, high, c->lowExclusive, c->highExclusive);
        } catch (const EConvertError &) {
            continue; // a key the index cannot hold matches nothing
        }
        if (c->cursor->hasRecord())
            return true;
    }
    return false;
}

int xFilter(sqlite3_vtab_cursor *cc, int, const char *idxStr, int argc, sqlite3_value **argv) {
    PxCursor *c = cursorOf(cc);
    return guarded(cc->pVtab, [&] {
        RegisteredTable *t = c->t;
        c->scanner.reset();
        c->cursor.reset();
        c->hashRows = nullptr;
        c->hash = nullptr;
        c->wanted.clear();
        c->grouped = false;
        c->groupRows = std::vector<char>();
        settle(c, false);
        if (!t->table)
            throw EDatabaseError(QStringLiteral("Tabulka %1 není otevřena.").arg(t->path));
        if (c->planText != idxStr) {
            c->plan = Plan::parse(idxStr ? idxStr : "i0");
            c->planText = idxStr;
        }
        const Plan &plan = c->plan;
        const auto argAt = [&](int k) { return k >= 0 && k < argc ? argv[k] : nullptr; };

        if (!plan.hashColumns.empty()) {
            RegisteredTable::Hash &h = hashFor(*t, plan.hashColumns);
            if (!valueKey(*t, plan.hashColumns, plan.hashArgs, argv, c->wanted))
                return SQLITE_OK;
            if (!h.built && ++h.lookups > kLookupsBeforeHash)
                buildHash(*t, h);
            if (h.built) {
                const auto it = h.rows.find(c->wanted);
                if (it == h.rows.end())
                    return SQLITE_OK;
                c->hash = &h;
                c->hashRows = &it->second;
                c->hashPos = 0;
                settle(c, true);
                return SQLITE_OK;
            }
            if (plan.index == 0) { // no index: a walk that keeps the matching records
                c->scanner.emplace(*t->table);
                settle(c, nextWanted(c));
                return SQLITE_OK;
            }
            c->wanted.clear();
        }

        if (plan.index == 0 && !plan.groupColumns.empty()) {
            gatherGroups(c);
            settle(c, c->groupCount > 0);
            return SQLITE_OK;
        }
        if (plan.index == 0) {
            c->scanner.emplace(*t->table);
            settle(c, c->scanner->next());
            return SQLITE_OK;
        }
        const px::IndexDef &index = t->indexes[std::size_t(plan.index - 1)];
        // Each combination of the equal values; an alpha value is sought with every number of
        // trailing blanks its field can hold, as a stored "311  " equals "311". When the
        // combinations grow too many, only the fields before stay in the key (SQLite checks
        // every condition again).
        std::vector<px::KeyValues> probes(1);
        bool whole = true;
        for (std::size_t k = 0; k < plan.eqArgs.size() && whole; ++k) {
            sqlite3_value *v = argAt(plan.eqArgs[k]);
            if (!v || sqlite3_value_type(v) == SQLITE_NULL)
                return SQLITE_OK; // = NULL matches nothing
            const px::FieldDef &f = t->def.fields[std::size_t(index.fields[k])];
            QVariant key;
            try {
                if (f.type == px::FieldType::Alpha && sqlite3_value_type(v) == SQLITE_TEXT)
                    key = fieldconv::WithoutTrailingBlanks(textValue(v));
                else
                    key = keyValue(v, f, 0);
            } catch (const EConvertError &) {
                return SQLITE_OK; // a value the field cannot hold matches nothing
            }
            if (!key.isValid())
                return SQLITE_OK;
            if (f.type != px::FieldType::Alpha) {
                for (px::KeyValues &p : probes)
                    p.push_back(key);
                continue;
            }
            const QString text = fieldconv::WithoutTrailingBlanks(key.toString());
            if (text.size() > f.size)
                return SQLITE_OK;
            const std::size_t spellings = std::size_t(f.size - text.size()) + 1;
            if (probes.size() * spellings > kMaxProbes) {
                whole = false;
                break;
            }
            std::vector<px::KeyValues> more;
            more.reserve(probes.size() * spellings);
            for (const px::KeyValues &p : probes)
                for (std::size_t blanks = 0; blanks < spellings; ++blanks) {
                    more.push_back(p);
                    more.back().push_back(text + QString(qsizetype(blanks), u' '));
                }
            probes = std::move(more);
        }
        const std::size_t nEq = probes.front().size();
        const px::FieldDef *next =
            whole && nEq < index.fields.size() ? &t->def.fields[std::size_t(index.fields[nEq])] : nullptr;
        px::KeyValues lowBound, highBound;
        c->lowExclusive = c->highExclusive = false;
        const auto bound = [&](int op, int arg, int widen, px::KeyValues &key, bool &exclusive) {
            sqlite3_value *v = argAt(arg);
            if (!op || !v || !next)
                return true;
            if (sqlite3_value_type(v) == SQLITE_NULL)
                return false; // a comparison with Null holds for no row
            QVariant k;
            try {
                k = keyValue(v, *next, widen);
            } catch (const EConvertError &) {
                return true; // leave this end open; SQLite checks the condition
            }
            if (!k.isValid())
                return true;
            key.push_back(k);
            exclusive =
                op == 1 && !(sqlite3_value_type(v) == SQLITE_FLOAT && SqlType::of(*next).kind != Kind::Float);
            return true;
        };
        if (!bound(plan.lowOp, plan.lowArg, -1, lowBound, c->lowExclusive) ||
            !bound(plan.highOp, plan.highArg, 1, highBound, c->highExclusive))
            return SQLITE_OK;
        c->cursor.emplace(t->table->cursor(index.name));
        c->ranges.clear();
        for (const px::KeyValues &p : probes) {
            px::KeyValues low = p, high = p;
            low.insert(low.end(), lowBound.begin(), lowBound.end());
            high.insert(high.end(), highBound.begin(), highBound.end());
            c->ranges.emplace_back(std::move(low), std::move(high));
        }
        c->rangePos = 0;
        settle(c, openRange(c));
        return SQLITE_OK;
    });
}

int xNext(sqlite3_vtab_cursor *cc) {
    PxCursor *c = cursorOf(cc);
    return guarded(cc->pVtab, [&] {
        if (c->grouped)
            settle(c, ++c->groupPos < c->groupCount);
        else if (c->hashRows)
            settle(c, ++c->hashPos < c->hashRows->size());
        else if (c->scanner)
            settle(c, c->wanted.isEmpty() ? c->scanner->next() : nextWanted(c));
        else if (c->cursor) {
            bool on = c->cursor->next();
            if (!on) {
                ++c->rangePos;
                on = openRange(c);
            }
            settle(c, on);
        } else
            settle(c, false);
        return SQLITE_OK;
    });
}

int xEof(sqlite3_vtab_cursor *cc) {
    return cursorOf(cc)->eof ? 1 : 0;
}

px::Bookmark currentBookmark(PxCursor *c);

// A grouped row is a copy of some columns: it has no place in the table.
void noPlace(const PxCursor *c) {
    if (c->grouped)
        throw EDatabaseError(
            QStringLiteral("Řádek seskupeného čtení tabulky %1 nemá záznam v tabulce.").arg(c->t->path));
}

px::RecordView currentView(PxCursor *c) {
    noPlace(c);
    if (c->hashRows) {
        px::Record r;
        if (!c->t->table->fetch(currentBookmark(c), r))
            throw EDatabaseError(QStringLiteral("Záznam tabulky %1 se nenašel.").arg(c->t->path));
        return r.view();
    }
    if (c->scanner)
        return c->scanner->view();
    return c->view;
}

int xColumn(sqlite3_vtab_cursor *cc, sqlite3_context *ctx, int i) {
    PxCursor *c = cursorOf(cc);
    RegisteredTable *t = c->t;
    if (!c->record || i < 0 || i >= int(t->def.fields.size())) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const px::FieldDef &f = t->def.fields[std::size_t(i)];
    const int offset = c->grouped ? c->groupOffsets[std::size_t(i)] : t->offsets[std::size_t(i)];
    if (offset < 0) { // a column the statement does not read
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const char *p = c->record + offset;
    using px::FieldType;
    switch (f.type) {
    case FieldType::Alpha: {
        const int n = int(qstrnlen(p, uint(f.size)));
        if (n == 0) {
            sqlite3_result_null(ctx);
            return SQLITE_OK;
        }
        if (t->codePage.number() != 1250) {
            const QByteArray text = t->codePage.decode(QByteArrayView(p, n)).toUtf8();
            sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            return SQLITE_OK;
        }
        const Utf8Table &u = utf8Table();
        c->text.resize(n * 3);
        char *out = c->text.data();
        for (int k = 0; k < n; ++k) {
            const uchar b = uchar(p[k]);
            if (b < 0x80)
                *out++ = char(b);
            else {
                std::memcpy(out, u.bytes[b], u.length[b]);
                out += u.length[b];
            }
        }
        sqlite3_result_text(ctx, c->text.constData(), int(out - c->text.constData()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Time: {
        const int bytes = f.recordBytes();
        if (px::codec::allZero(p, bytes))
            sqlite3_result_null(ctx);
        else
            sqlite3_result_int64(ctx, px::codec::getFlipped(p, bytes));
        return SQLITE_OK;
    }
    case FieldType::Date:
        if (px::codec::allZero(p, 4))
            sqlite3_result_null(ctx);
        else
            sqlite3_result_int64(ctx, px::codec::getFlipped(p, 4) - kParadoxDayOfZero);
        return SQLITE_OK;
    case FieldType::Logical:
        if (p[0] == 0)
            sqlite3_result_null(ctx);
        else
            sqlite3_result_int(ctx, (quint8(p[0]) & 0x80) && quint8(p[0]) != 0x80 ? 1 : 0);
        return SQLITE_OK;
    case FieldType::Number:
    case FieldType::Money:
        if (px::codec::allZero(p, 8))
            sqlite3_result_null(ctx);
        else
            sqlite3_result_double(ctx, px::codec::getNumber(p));
        return SQLITE_OK;
    default:
        break;
    }
    // Rarer types through the engine's decoding.
    return guarded(cc->pVtab, [&] {
        QVariant v;
        if (px::isBlobType(f.type)) {
            if (sqlite3_vtab_nochange(ctx))
                return SQLITE_OK; // an UPDATE that does not change this field
            v = currentView(c).value(i);
        } else {
            v = px::codec::decode(f, p, t->codePage);
        }
        if (f.type == FieldType::BCD && v.isValid())
            sqlite3_result_double(ctx, v.toString().toDouble());
        else
            resultValue(ctx, v);
        return SQLITE_OK;
    });
}

px::Bookmark currentBookmark(PxCursor *c) {
    noPlace(c);
    if (c->hashRows) {
        // The documented byte form: the key bytes of a keyed table, else the 1-based position.
        if (c->t->table->keyed())
            return px::Bookmark(c->record, c->t->keyBytes);
        return positionBookmark((*c->hashRows)[c->hashPos] + 1);
    }
    if (c->scanner)
        return c->scanner->bookmark();
    if (c->cursor)
        return c->cursor->bookmark();
    return {};
}

// The rowid of a record: the same for the same record while statements run.
qint64 rowidFor(RegisteredTable &t, const px::Bookmark &b) {
    auto [it, inserted] = t.rowidOf.try_emplace(b, qint64(t.rowids.size()));
    if (inserted)
        t.rowids.push_back(b);
    return it->second;
}

int xRowid(sqlite3_vtab_cursor *cc, sqlite3_int64 *rowid) {
    PxCursor *c = cursorOf(cc);
    return guarded(cc->pVtab, [&] {
        *rowid = rowidFor(*c->t, currentBookmark(c));
        return SQLITE_OK;
    });
}

// The bookmark of a rowid handed out in this statement. Positions of an unkeyed table move
// down as the statement deletes records before them.
px::Bookmark bookmarkOf(RegisteredTable &t, sqlite3_int64 rowid) {
    if (rowid < 0 || std::size_t(rowid) >= t.rowids.size())
        throw EDatabaseError(QStringLiteral("Záznam tabulky %1 se nenašel.").arg(t.path));
    const px::Bookmark &b = t.rowids[std::size_t(rowid)];
    const qint64 pos = bookmarkPosition(b);
    if (t.table->keyed() || t.deletedPositions.empty() || pos < 0)
        return b;
    qint64 before = 0;
    for (qint64 d : t.deletedPositions)
        if (d < pos)
            ++before;
    return positionBookmark(pos - before);
}

// A copy of a stored record that carries its blob values, so that it can be written again.
px::Record detached(const px::Table &table, const px::Bookmark &b) {
    px::Record r;
    if (!table.fetch(b, r))
        throw EDatabaseError(QStringLiteral("Záznam tabulky %1 se nenašel.").arg(table.path()));
    for (int i = 0; i < r.fieldCount(); ++i)
        if (px::isBlobType(r.field(i).type))
            r.setValue(i, r.value(i));
    return r;
}

int xUpdate(sqlite3_vtab *v, int argc, sqlite3_value **argv, sqlite3_int64 *rowid) {
    RegisteredTable *t = tableOf(v);
    return guarded(v, [&] {
        px::Table &table = *t->table;
        t->hashes.clear(); // they no longer show the table
        const bool keepUndo = !t->ownTransaction;
        if (argc == 1) { // DELETE
            const px::Bookmark b = bookmarkOf(*t, sqlite3_value_int64(argv[0]));
            if (keepUndo)
                t->undo.push_back({RegisteredTable::Undo::Deleted, {}, detached(table, b)});
            table.remove(b);
            const qint64 pos = bookmarkPosition(t->rowids[std::size_t(sqlite3_value_int64(argv[0]))]);
            if (!table.keyed() && pos >= 0)
                t->deletedPositions.push_back(pos);
            return SQLITE_OK;
        }
        const int fields = int(t->def.fields.size());
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { // INSERT
            px::Record r = table.newRecord();
            for (int i = 0; i < fields; ++i)
                r.setValue(i, fieldValue(argv[2 + i], t->def.fields[std::size_t(i)]));
            const px::Bookmark b = table.insert(r);
            if (keepUndo)
                t->undo.push_back({RegisteredTable::Undo::Inserted, b, {}});
            *rowid = rowidFor(*t, b);
            return SQLITE_OK;
        }
        // UPDATE (a changed key moves the record)
        const sqlite3_int64 id = sqlite3_value_int64(argv[0]);
        const px::Bookmark b = bookmarkOf(*t, id);
        px::Record r;
        if (!table.fetch(b, r))
            throw EDatabaseError(QStringLiteral("Záznam tabulky %1 se nenašel.").arg(t->path));
        px::Record old = keepUndo ? detached(table, b) : px::Record();
        for (int i = 0; i < fields; ++i) {
            if (sqlite3_value_nochange(argv[2 + i]))
                continue;
            r.setValue(i, fieldValue(argv[2 + i], t->def.fields[std::size_t(i)]));
        }
        const px::Bookmark now = table.update(b, r);
        if (keepUndo)
            t->undo.push_back({RegisteredTable::Undo::Updated, now, std::move(old)});
        if (table.keyed() && now != b) { // positions of an unkeyed table stay as scanned
            t->rowidOf.erase(t->rowids[std::size_t(id)]);
            t->rowids[std::size_t(id)] = now;
            t->rowidOf[now] = id;
        }
        return SQLITE_OK;
    });
}

void endStatement(RegisteredTable &t) {
    t.writing = false;
    t.ownTransaction = false;
    t.undo.clear();
    t.deletedPositions.clear();
}

int xBegin(sqlite3_vtab *v) {
    RegisteredTable *t = tableOf(v);
    return guarded(v, [&] {
        endStatement(*t);
        t->writing = true;
        if (!t->table->inTransaction()) {
            t->table->beginTransaction();
            t->ownTransaction = true;
        }
        return SQLITE_OK;
    });
}

int xSync(sqlite3_vtab *) {
    return SQLITE_OK;
}

int xCommit(sqlite3_vtab *v) {
    RegisteredTable *t = tableOf(v);
    return guarded(v, [&] {
        const bool own = t->ownTransaction;
        endStatement(*t);
        if (own)
            t->table->commit();
        return SQLITE_OK;
    });
}

int xRollback(sqlite3_vtab *v) {
    RegisteredTable *t = tableOf(v);
    return guarded(v, [&] {
        if (!t->writing)
            return SQLITE_OK;
        if (t->ownTransaction) {
            endStatement(*t);
            if (t->table->inTransaction())
                t->table->rollback();
        } else {
            // Inside someone else's transaction: undo this statement's own changes.
            auto undo = std::move(t->undo);
            endStatement(*t);
            for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
                switch (it->kind) {
                case RegisteredTable::Undo::Inserted:
                    t->table->remove(it->bookmark);
                    break;
                case RegisteredTable::Undo::Updated:
                    t->table->update(it->bookmark, it->old);
                    break;
                case RegisteredTable::Undo::Deleted:
                    t->table->insert(it->old);
                    break;
                }
            }
        }
        return SQLITE_OK;
    });
}

sqlite3_module makeModule() {
    sqlite3_module m;
    std::memset(&m, 0, sizeof(m));
    m.iVersion = 1;
    m.xCreate = xConnect;
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    m.xUpdate = xUpdate;
    m.xBegin = xBegin;
    m.xSync = xSync;
    m.xCommit = xCommit;
    m.xRollback = xRollback;
    return m;
}

} // namespace

QByteArray positionBookmark(qint64 position) {
    QByteArray b(4, '\0');
    const quint32 v = quint32(position);
    for (int k = 0; k < 4; ++k)
        b[k] = char((v >> (8 * (3 - k))) & 0xFF);
    return b;
}

qint64 bookmarkPosition(const QByteArray &bookmark) {
    if (bookmark.size() != 4)
        return -1;
    quint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v = (v << 8) | quint8(bookmark[k]);
    return qint64(v);
}

// --- TableRegistry ---------------------------------------------------------------------------------

TableRegistry::TableRegistry(sqlite3 *db, TableOpener opener) : m_db(db), m_opener(std::move(opener)) {}

TableRegistry::~TableRegistry() = default;

RegisteredTable *TableRegistry::byId(int id) {
    for (auto &[path, t] : m_tables)
        if (t->id == id)
            return t.get();
    for (auto &t : m_retired)
        if (t->id == id)
            return t.get();
    return nullptr;
}

void TableRegistry::statementEnded() {
    if (m_running > 0)
        --m_running;
    if (m_running == 0)
        for (auto &[path, t] : m_tables) {
            t->rowids.clear();
            t->rowidOf.clear();
            t->hashes.clear();
            t->table.reset();
        }
}

void TableRegistry::open(RegisteredTable &t, bool write) {
    t.table.reset();
    t.table = m_opener(t.path, write);
}

void TableRegistry::declare(RegisteredTable &t) {
    t.id = m_nextId++;
    t.sqlName = QStringLiteral("temp.\"px_%1\"").arg(t.id);
    t.def = t.table->def();
    t.codePage = t.table->codePage();
    t.offsets.clear();
    int offset = 0;
    for (const px::FieldDef &f : t.def.fields) {
        t.offsets.push_back(offset);
        offset += f.recordBytes();
    }
    t.keyBytes = 0;
    for (int k = 0; k < t.def.keyFieldCount; ++k)
        t.keyBytes += t.def.fields[std::size_t(k)].recordBytes();
    t.indexes.clear();
    for (const px::IndexDef &ix : t.table->indexes())
        if (!ix.descending && !ix.fields.empty())
            t.indexes.push_back(ix);
    const QByteArray ddl = QStringLiteral("CREATE VIRTUAL TABLE %1 USING paradox(%2)")
                               .arg(t.sqlName, QString::number(t.id))
                               .toUtf8();
    char *err = nullptr;
    if (sqlite3_exec(m_db, ddl.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString message = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        throw EDatabaseError(QStringLiteral("Tabulku %1 nelze zpřístupnit pro SQL: %2").arg(t.path, message));
    }
}

void TableRegistry::retire(std::unique_ptr<RegisteredTable> t) {
    // Dropping fails while another statement runs; the old declaration then stays, and its
    // entry with it, so that SQLite can still connect it.
    const QByteArray ddl = QStringLiteral("DROP TABLE IF EXISTS %1").arg(t->sqlName).toUtf8();
    sqlite3_exec(m_db, ddl.constData(), nullptr, nullptr, nullptr);
    t->table.reset();
    m_retired.push_back(std::move(t));
    ++m_schemaVersion;
}

RegisteredTable &TableRegistry::use(const QString &path, bool write) {
    auto it = m_tables.find(path);
    if (it == m_tables.end()) {
        auto t = std::make_unique<RegisteredTable>();
        t->path = path;
        open(*t, write);
        it = m_tables.emplace(path, std::move(t)).first;
        try {
            declare(*it->second);
        } catch (...) {
            m_tables.erase(it);
            throw;
        }
        return *it->second;
    }
    RegisteredTable &t = *it->second;
    if (!t.table || !t.table->isOpen() || (write && t.table->readOnly())) {
        open(t, write);
        if (!sameStructure(t.def, t.table->def())) {
            // The file was replaced by a table of another structure: declared anew.
            auto fresh = std::make_unique<RegisteredTable>();
            fresh->path = path;
            fresh->table = std::move(t.table);
            retire(std::move(it->second));
            it->second = std::move(fresh);
            declare(*it->second);
            return *it->second;
        } else {
            t.indexes.clear();
            for (const px::IndexDef &ix : t.table->indexes())
                if (!ix.descending && !ix.fields.empty())
                    t.indexes.push_back(ix);
        }
    }
    return t;
}

void TableRegistry::release(const QString &path) {
    auto it = m_tables.find(path);
    if (it != m_tables.end())
        it->second->table.reset();
}

void TableRegistry::releaseAll() {
    for (auto &[path, t] : m_tables)
        t->table.reset();
}

void registerParadoxModule(sqlite3 *db, TableRegistry *registry) {
    static const sqlite3_module module = makeModule();
    sqlite3_create_module_v2(db, "paradox", &module, registry, nullptr);
}

} // namespace sql
