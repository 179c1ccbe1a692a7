// The Paradox engine against SQLite, in the same run, on the same rows: rows shaped like the
// journal (33 fields, a four-field primary key), keyed insert, full scan, random primary-key
// seeks and opening a large table. At the end one line gives every figure as the ratio
// ours/SQLite.
//
// Sizes: VARNEL_BENCH_ROWS rows in the large table (default 1 000 000); a tenth of that is
// inserted and sought. VARNEL_BENCH_DIR: the folder for the data (default: a new temporary
// folder, removed at the end). The data are built once per run, before the first benchmark
// that needs them, and are not timed.
//
// Equal terms: both sides insert in one transaction that is synced at commit (our engine in
// synchronous mode, SQLite with its default journal and synchronous=FULL); SQLite keeps the
// rows in primary-key order too (WITHOUT ROWID) and runs with its default cache. Neither side
// has secondary indexes here.

#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"

#include "bench/MeanReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include <unistd.h>

using px::FieldType;

namespace {

// ---------------------------------------------------------------------------------------------
// The journal row
// ---------------------------------------------------------------------------------------------

struct Column {
    // The position in Journal is the field number on both sides: journalDef() adds the fields and
    // createSqliteTable() the columns in this order, and cells() fills by the same index.
    const char *name;
    FieldType type;
    // Non-zero for the Alpha fields alone; the other types in the table carry 0.
    int size;
    const char *sqlType;
};

constexpr int FieldCount = 33;
constexpr int KeyFields = 4;
// The first KeyFields entries form the primary key. Moving an entry means changing cells(), the
// Field constants below and, for the first four, the key columns named in createSqliteTable().
constexpr std::array<Column, FieldCount> Journal = {{
    {"DoklRada", FieldType::Alpha, 5, "TEXT"},    {"DoklCislo", FieldType::Alpha, 11, "TEXT"},
    {"Klic", FieldType::Long, 0, "INTEGER"},      {"Poradi", FieldType::Long, 0, "INTEGER"},
    {"Doklad", FieldType::Alpha, 12, "TEXT"},     {"DoklSRada", FieldType::Alpha, 5, "TEXT"},
    {"DoklSCislo", FieldType::Alpha, 11, "TEXT"}, {"KdyUcPripad", FieldType::Date, 0, "INTEGER"},
    {"Agenda", FieldType::Alpha, 2, "TEXT"},      {"DokladS", FieldType::Alpha, 12, "TEXT"},
    {"TypDokladuS", FieldType::Alpha, 1, "TEXT"}, {"VarSym", FieldType::Alpha, 10, "TEXT"},
    {"ParZnak", FieldType::Alpha, 12, "TEXT"},    {"Text", FieldType::Alpha, 40, "TEXT"},
    {"Druh", FieldType::Alpha, 5, "TEXT"},        {"Sloupec", FieldType::Alpha, 2, "TEXT"},
    {"UcetMD", FieldType::Alpha, 6, "TEXT"},      {"UcetD", FieldType::Alpha, 6, "TEXT"},
    {"SmerPlatby", FieldType::Alpha, 1, "TEXT"},  {"Firma", FieldType::Alpha, 5, "TEXT"},
    {"Celkem", FieldType::Number, 0, "REAL"},     {"DPH", FieldType::Number, 0, "REAL"},
    {"Stredisko", FieldType::Alpha, 5, "TEXT"},   {"Vykon", FieldType::Alpha, 5, "TEXT"},
    {"Zakazka", FieldType::Alpha, 5, "TEXT"},     {"Poznamka", FieldType::Alpha, 30, "TEXT"},
    {"PoznKlic", FieldType::Long, 0, "INTEGER"},  {"Uhrada", FieldType::Logical, 0, "INTEGER"},
    {"Mesic", FieldType::Long, 0, "INTEGER"},     {"Rok", FieldType::Long, 0, "INTEGER"},
    {"Zmeneno", FieldType::Timestamp, 0, "REAL"}, {"Vyber", FieldType::Alpha, 2, "TEXT"},
    {"UID", FieldType::Long, 0, "INTEGER"},
}};
// Index into Journal, used to read the field through our cursor; SQLite's queries name the column
// instead, so the two must point at the same field.
constexpr int FieldCelkem = 20;
constexpr int FieldUcetMD = 16;
constexpr int FieldRok = 29;

// Data blocks of 16 KB: a million journal rows (about 270 MB) need more than the 65535 blocks
// of 4 KB that a Paradox file can number.
constexpr int BlockSizeKB = 16;
constexpr qint64 MSecsPerDay = 86400000;
// Added to a Paradox day it gives the Julian day that QDate takes: 738886 + 1721425 = 2460311,
// which is 2024-01-01.
constexpr qint64 JulianDayOfDayZero = 1721425; // Paradox day 1 = 0001-01-01
constexpr qint64 FirstDay = 738886;            // 2024-01-01 as a Paradox day

// A text value in both forms, made once so that neither side pays for producing it.
struct Text {
    // The QString goes to our engine, the UTF-8 bytes to SQLite. SQLite is handed a pointer to
    // these bytes without a copy, so a Text must stay in place while a statement is bound to it.
    QString q;
    QByteArray utf8;
};

using Pool = std::vector<Text>;

// Calls make with 0..n-1 in order, so entry i is make(i). A make that indexes a literal list needs
// an n no larger than that list.
Pool pool(int n, const std::function<QString(int)> &make) {
    Pool out;
    for (int i = 0; i < n; ++i) {
        const QString s = make(i);
        out.push_back({s, s.toUtf8()});
    }
    return out;
}

// One field's value of a generated row: text, integer, real or blank.
struct Cell {
    // Borrowed from a pool of the JournalRows that filled the cell, so cells must not be used
    // after that object is gone.
    const Text *text = nullptr;
    // Holds a Long as it is, a Logical as 0 or 1 and a Date as a Paradox day.
    qint64 integer = 0;
    // Holds a Number as it is and a Timestamp as milliseconds counted from Paradox day 0.
    double real = 0;
    // Wins over the other members: cells() may set a text and null together, and both writers test
    // null first.
    bool null = false;
};
using Cells = std::array<Cell, FieldCount>;

// Journal rows numbered 0..count-1, in ascending primary-key order: five document series,
// documents of four items with two postings each.
class JournalRows {
public:
    // One document number covers 40 rows, 5 series of 8 rows each, so the division rounds up: 1
    // 000 000 rows need 25 000 numbers per series, 41 rows need 2. The series index then stays
    // below 5 for every row under count.
    explicit JournalRows(qint64 count)
        : m_count(count), m_docsPerSeries((count + 39) / 40),
          m_series(pool(5,
                        [](int i) {
                            // In alphabetical order, because the series is the first key field and
                            // rows must ascend in the key as their number grows.
                            return QStringList{"BAN", "FAP", "FAV", "INT", "POK"}[i];
                        })),
          m_numbers(pool(int(m_docsPerSeries),
                         [](int i) { return QStringLiteral("24%1").arg(i, 9, 10, QChar(u'0')); })),
          m_documents(pool(1000, [](int i) { return QStringLiteral("D24-%1").arg(i, 6, 10, QChar(u'0')); })),
          m_texts(
              pool(1000, [](int i) { return QStringLiteral("Úhrada faktury č. %1 – Žďár n. S.").arg(i); })),
          m_small(pool(100, [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')); })),
          m_codes(pool(200, [](int i) { return QStringLiteral("K%1").arg(i, 3, 10, QChar(u'0')); })),
          m_accounts(pool(8,
                          [](int i) {
                              // Eight accounts of six ASCII digits each, so the text length summed
                              // by the two scans is the same in characters and in bytes.
                              return QStringList{"211000", "221000", "311000", "321000",
                                                 "343100", "501000", "518000", "602000"}[i];
                          })),
          m_letters(pool(3, [](int i) { return QString(QChar(u"FPZ"[i])); })),
          m_notes(pool(10, [](int i) { return QStringLiteral("Poznámka ke kontrole %1").arg(i); })) {}

    qint64 count() const { return m_count; }

    // A pure function of i and the row count, so both engines get the same row without storing it;
    // i must lie in 0..count-1. With 1 000 000 rows a series has 200 000, and row 200013 gets
    // series 1 (FAP), document 13 / 8 = 1 (24000000001), item 5 / 2 + 1 = 3 and posting 2.
    void cells(qint64 i, Cells &c) const {
        // A multiple of 8, so i % 8 is also the place within the document in every series and the
        // item and posting numbers start at 1 with each new document.
        const qint64 perSeries = m_docsPerSeries * 8;
        const qint64 doc = (i % perSeries) / 8;
        // Callers reuse one buffer for many rows; this puts each cell back to its defaults before
        // the new values go in.
        c = Cells();
        c[0].text = &m_series[size_t(i / perSeries)];
        c[1].text = &m_numbers[size_t(doc)];
        c[2].integer = (i % 8) / 2 + 1;
        c[3].integer = i % 2 + 1;
        c[4].text = &m_documents[size_t(i % 1000)];
        c[5].text = &m_series[size_t((i / 3) % 5)];
        // The modulus is the size of the pool, which shrinks with the row count; a fixed number
        // here would run past the end in small tables.
        c[6].text = &m_numbers[size_t((i / 7) % m_docsPerSeries)];
        // The eight rows of a document share a day. Offsets run from 0 to 364, so the last day is
        // 2024-12-30 and the constant year in c[29] holds for every row.
        c[7].integer = FirstDay + (i / 8) % 365;
        c[8].text = &m_small[size_t(i % 4)];
        c[9].text = &m_documents[size_t((i * 7) % 1000)];
        c[10].text = &m_letters[size_t(i % 3)];
        c[11].text = &m_documents[size_t((i * 11) % 1000)];
        c[12].text = &m_documents[size_t((i * 3) % 1000)];
        c[13].text = &m_texts[size_t(i % 1000)];
        c[14].text = &m_codes[size_t(i % 20)];
        c[15].text = &m_small[size_t(i % 12)];
        c[16].text = &m_accounts[size_t(i % 8)];
        c[17].text = &m_accounts[size_t((i + 3) % 8)];
        c[18].text = &m_letters[size_t(i % 2)];
        c[19].text = &m_codes[size_t(i % 200)];
        c[20].real = double(i % 10007) * 1.25;
        c[21].real = c[20].real * 0.21;
        c[22].text = &m_codes[size_t(i % 10)];
        // Blank in even rows. The text is set regardless, and the null flag keeps it from being
        // written.
        c[23].null = i % 2 == 0;
        c[23].text = &m_codes[size_t(i % 7)];
        c[24].null = i % 3 != 0;
        c[24].text = &m_codes[size_t(i % 5)];
        c[25].null = i % 10 != 0;
        c[25].text = &m_notes[size_t(i % 10)];
        c[26].null = true;
        c[27].integer = i % 3 == 0;
        // Cycles with the document and is not derived from the date in c[7]: row 248 is document
        // 31, so it gets month 8 but the date 2024-02-01.
        c[28].integer = 1 + (i / 8) % 12;
        c[29].integer = 2024;
        // Day and time of day in one millisecond count: i % 86400 seconds, so row 3661 is at
        // 01:01:01. The value is near 6.4e13, far below 2^53, so the double holds it exactly.
        c[30].real = double(c[7].integer * MSecsPerDay + (i % 86400) * 1000);
        c[31].null = true;
        c[32].integer = i % 50 + 1;
    }

    // The primary key of row i, as our cursor takes it.
    px::KeyValues key(qint64 i) const {
        // Builds the whole row for four fields. The SQLite seek also calls cells() for each key,
        // so both timed loops carry this cost.
        Cells c;
        cells(i, c);
        // The integers are narrowed to int, the same form in which fillRecord() stores the two
        // Long key fields.
        return {c[0].text->q, c[1].text->q, int(c[2].integer), int(c[3].integer)};
    }

private:
    qint64 m_count;
    // Must stay declared before the pools: members are initialised in declaration order, and
    // m_numbers takes its length from this one.
    qint64 m_docsPerSeries;
    Pool m_series, m_numbers, m_documents, m_texts, m_small, m_codes, m_accounts, m_letters, m_notes;
};

// ---------------------------------------------------------------------------------------------
// Our engine
// ---------------------------------------------------------------------------------------------

px::TableDef journalDef() {
    px::TableDef def;
    for (const Column &c : Journal)
        def.fields.push_back({QString::fromLatin1(c.name), c.type, c.size});
    // Counts from the first field, so the key is Journal[0..3].
    def.keyFieldCount = KeyFields;
    def.blockSizeKB = BlockSizeKB;
    return def;
}

// Writes every field, blanks included, so one record can serve row after row without keeping a
// value of the row before.
void fillRecord(px::Record &rec, const Cells &cells) {
    for (int f = 0; f < FieldCount; ++f) {
        const Cell &c = cells[size_t(f)];
        if (c.null) {
            rec.setNull(f);
            continue;
        }
        switch (Journal[size_t(f)].type) {
        case FieldType::Alpha:
            rec.setValue(f, c.text->q);
            break;
        case FieldType::Long:
            rec.setValue(f, int(c.integer));
            break;
        case FieldType::Number:
            rec.setValue(f, c.real);
            break;
        case FieldType::Logical:
            rec.setValue(f, c.integer != 0);
            break;
        case FieldType::Date:
            // The cell holds a Paradox day, which must be shifted to a Julian day before QDate can
            // take it.
            rec.setValue(f, QDate::fromJulianDay(c.integer + JulianDayOfDayZero));
            break;
        case FieldType::Timestamp: {
            // The quotient by MSecsPerDay is the Paradox day and the remainder the time of day: a
            // remainder of 3 661 000 gives 01:01:01. UTC keeps the local time zone out of the
            // stored value.
            const qint64 ms = qint64(c.real);
            rec.setValue(f, QDateTime(QDate::fromJulianDay(ms / MSecsPerDay + JulianDayOfDayZero),
                                      QTime::fromMSecsSinceStartOfDay(int(ms % MSecsPerDay)), Qt::UTC));
            break;
        }
        default:
            // Stops the run if Journal gains a type that has no conversion here; bindRow() would
            // bind such a type as an integer.
            throw std::logic_error("type not generated");
        }
    }
}

// Inserts rows order[0..n) of `rows` into a table, in transactions of `batch` rows.
void insertOurs(px::Table &table, const JournalRows &rows, const std::vector<qint64> &order, size_t batch) {
    // One record and one cell buffer serve all rows, as fillRecord() overwrites every field.
    px::Record rec = table.newRecord();
    Cells cells;
    // The inner loop advances done, so batch must be at least 1 or the outer loop would not end.
    // With 120 000 rows and a batch of 50 000 the commits cover 50 000, 50 000 and 20 000 rows; an
    // empty order opens no transaction.
    for (size_t done = 0; done < order.size();) {
        table.beginTransaction();
        for (size_t end = std::min(order.size(), done + batch); done < end; ++done) {
            rows.cells(order[done], cells);
            fillRecord(rec, cells);
            table.insert(rec);
        }
        table.commit();
    }
}

// ---------------------------------------------------------------------------------------------
// SQLite
// ---------------------------------------------------------------------------------------------

void check(int rc, sqlite3 *db, const char *what) {
    // SQLITE_ROW and SQLITE_DONE are the normal results of a step, so they pass along with
    // SQLITE_OK. Without a connection the message comes from the code alone.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

// Owns one connection. Statements on it are declared after it or inside a called function, so they
// are finalized before it closes.
class Sqlite {
public:
    explicit Sqlite(const QString &path, bool readOnly = false) {
        // A read-only open does not create the file, so the scan, seek and open benchmarks fail at
        // once when the table is not there.
        const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        check(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr), m_db, "open");
    }
    ~Sqlite() { sqlite3_close_v2(m_db); }
    // A copy would close the same handle a second time.
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;

    sqlite3 *db() const { return m_db; }
    void exec(const std::string &sql) {
        check(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr), m_db, sql.c_str());
    }

private:
    sqlite3 *m_db = nullptr;
};

// Owns one prepared statement, which can be run repeatedly: bind, step, read the columns, then
// reset before the next binding.
class Statement {
public:
    Statement(sqlite3 *db, const std::string &sql) : m_db(db) {
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr), db, sql.c_str());
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    // True while a row is ready to read, false when the statement has finished; errors throw, so
    // false does not mean failure.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        check(rc, m_db, "step");
        return rc == SQLITE_ROW;
    }
    // The result is not needed: it repeats the error of the last step, which step() has already
    // thrown. Bound values survive a reset.
    void reset() { sqlite3_reset(m_stmt); }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Needs a database without the table, as CREATE TABLE fails on an existing one; callers delete the
// file first.
void createSqliteTable(Sqlite &db) {
    std::string sql = "CREATE TABLE cdenik (";
    for (const Column &c : Journal)
        sql += std::string(c.name) + " " + c.sqlType + ", ";
    // Every column above ends with a comma, so the key clause can follow directly. The names
    // repeat Journal[0..3] and must keep their order, or the two sides would sort their rows
    // differently.
    sql += "PRIMARY KEY (DoklRada, DoklCislo, Klic, Poradi)) WITHOUT ROWID";
    db.exec(sql);
}

void bindRow(sqlite3_stmt *stmt, const Cells &cells) {
    for (int f = 0; f < FieldCount; ++f) {
        const Cell &c = cells[size_t(f)];
        // SQLite numbers parameters from 1, Journal its fields from 0.
        const int p = f + 1;
        if (c.null) {
            sqlite3_bind_null(stmt, p);
            continue;
        }
        switch (Journal[size_t(f)].type) {
        case FieldType::Alpha:
            // SQLITE_STATIC makes SQLite use the pool's bytes in place, so binding costs no copy;
            // the JournalRows must outlive the binding. The length is in bytes, not characters.
            sqlite3_bind_text(stmt, p, c.text->utf8.constData(), int(c.text->utf8.size()), SQLITE_STATIC);
            break;
        case FieldType::Number:
        case FieldType::Timestamp:
            sqlite3_bind_double(stmt, p, c.real);
            break;
        // Long, Logical and Date: a date is stored as its Paradox day number.
        default:
            sqlite3_bind_int64(stmt, p, c.integer);
            break;
        }
    }
}

void insertSqlite(Sqlite &db, const JournalRows &rows, const std::vector<qint64> &order, size_t batch) {
    // One marker here and FieldCount - 1 from the loop: 33 in all, one per column in Journal
    // order.
    std::string sql = "INSERT INTO cdenik VALUES (?";
    for (int f = 1; f < FieldCount; ++f)
        sql += ", ?";
    // Prepared once for all batches, so parsing the SQL is not paid per row.
    Statement insert(db.db(), sql + ")");
    Cells cells;
    for (size_t done = 0; done < order.size();) {
        db.exec("BEGIN");
        for (size_t end = std::min(order.size(), done + batch); done < end; ++done) {
            rows.cells(order[done], cells);
            bindRow(insert.get(), cells);
            insert.step();
            // A statement that has been stepped takes new bindings only after a reset, so this
            // must come before the next bindRow().
            insert.reset();
        }
        db.exec("COMMIT");
    }
}

// ---------------------------------------------------------------------------------------------
// Sizes and the data built once per run
// ---------------------------------------------------------------------------------------------

qint64 largeRows() {
    // Gives 0 when the variable is unset or not a number, so those cases, like a negative value,
    // fall back to the default.
    const qint64 n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 1000000;
}

qint64 smallRows() {
    // Never 0: with VARNEL_BENCH_ROWS=5 the division gives 0 and one row is used, so the insert
    // and seek sets are not empty.
    return std::max<qint64>(1, largeRows() / 10);
}

class DataFolder {
public:
    DataFolder() {
        const QString given = qEnvironmentVariable("VARNEL_BENCH_DIR");
        if (!given.isEmpty()) {
            QDir().mkpath(given);
            m_path = given;
        } else {
            // Made only when no folder is given; its destructor removes the folder. Files in a
            // given folder stay after the run.
            m_temp = std::make_unique<QTemporaryDir>();
            m_path = m_temp->path();
        }
    }
    QString file(const QString &name) const { return QDir(m_path).filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_path;
};

DataFolder &folder() {
    // Lives until the program exits, so a temporary folder outlasts every benchmark that uses it.
    static DataFolder f;
    return f;
}

std::vector<qint64> ascending(qint64 n) {
    std::vector<qint64> order(static_cast<size_t>(n));
    for (qint64 i = 0; i < n; ++i)
        order[size_t(i)] = i;
    return order;
}

// The large table on both sides, built on first use.
struct LargeTables {
    // The three members are initialised before the constructor body, which already needs the rows
    // and both paths.
    JournalRows rows{largeRows()};
    QString ours = folder().file(QStringLiteral("Cdenik.DB"));
    QString sqlite = folder().file(QStringLiteral("cdenik.sqlite"));

    LargeTables() {
        QElapsedTimer timer;
        timer.start();
        // Row numbers ascend with the primary key, so both tables are filled in key order.
        const std::vector<qint64> order = ascending(rows.count());
        // A given folder may still hold the table of an earlier run, perhaps of another size.
        if (px::Table::exists(ours))
            px::Table::deleteTable(ours);
        {
            auto table = px::Table::create(ours, journalDef(), px::CreateMode::Replace);
            // The build is not timed, so syncing each batch would only lengthen it; the flush
            // after the inserts writes the rows out. The block then closes the table before its
            // size is read.
            table->setSynchronous(false);
            insertOurs(*table, rows, order, 50000);
            table->flush();
        }
        // Returns our time and starts the clock again for SQLite.
        const qint64 oursMs = timer.restart();
        QFile::remove(sqlite);
        {
            Sqlite db(sqlite);
            createSqliteTable(db);
            // Must precede the first BEGIN, because SQLite does not change this setting inside a
            // transaction. It belongs to this connection and is not stored in the file.
            db.exec("PRAGMA synchronous=OFF");
            insertSqlite(db, rows, order, 50000);
        }
        // The shift by 20 turns bytes into whole megabytes; on our side it is the size of the .DB
        // file alone.
        std::fprintf(stderr, "Built %lld journal rows: ours %lld ms (%lld MB), SQLite %lld ms (%lld MB)\n",
                     static_cast<long long>(rows.count()), static_cast<long long>(oursMs),
                     static_cast<long long>(QFileInfo(ours).size() >> 20),
                     static_cast<long long>(timer.elapsed()),
                     static_cast<long long>(QFileInfo(sqlite).size() >> 20));
    }
};

const LargeTables &large() {
    // Built by the first benchmark that asks. Each one calls large() before its state loop, which
    // keeps the build out of the measured time.
    static LargeTables tables;
    return tables;
}

// Random rows of the large table to seek, the same for both sides.
const std::vector<qint64> &seekRows() {
    static const std::vector<qint64> rows = [] {
        // The fixed seed gives the same sequence in every run of the same size. Rows are drawn
        // with replacement, so a key may be sought twice, and every number is below largeRows(),
        // so each key exists.
        std::mt19937_64 rng(4242);
        std::vector<qint64> out(static_cast<size_t>(smallRows()));
        for (qint64 &r : out)
            r = qint64(rng() % quint64(largeRows()));
        return out;
    }();
    return rows;
}

// ---------------------------------------------------------------------------------------------
// The benchmarks
// ---------------------------------------------------------------------------------------------

// Keyed insert of the small row set in random key order, one synced transaction.
const std::vector<qint64> &insertOrder() {
    static const std::vector<qint64> order = [] {
        std::vector<qint64> out = ascending(smallRows());
        // A permutation of 0..smallRows()-1 from a fixed seed: each key comes once, so no insert
        // meets a duplicate, and both sides get the same order.
        std::shuffle(out.begin(), out.end(), std::mt19937_64(2024));
        return out;
    }();
    return order;
}

void bmInsertOurs(benchmark::State &state) {
    // Numbered for the small count, not taken from the large table: 100 000 rows have 2500
    // document numbers per series.
    const JournalRows rows(smallRows());
    const QString path = folder().file(QStringLiteral("Vklad.DB"));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration starts from an empty table, since the same keys are inserted again.
        if (px::Table::exists(path))
            px::Table::deleteTable(path);
        auto table = px::Table::create(path, journalDef());
        state.ResumeTiming();
        // The batch is the whole order, so there is a single commit, inside the timed part.
        insertOurs(*table, rows, insertOrder(), insertOrder().size());
        state.PauseTiming();
        // Closes the table off the clock and before the next iteration deletes its files.
        table.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * smallRows());
}

void bmInsertSqlite(benchmark::State &state) {
    const JournalRows rows(smallRows());
    const QString path = folder().file(QStringLiteral("vklad.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        // Held by pointer so that the connection can be closed while timing is paused, before the
        // file is removed again.
        auto db = std::make_unique<Sqlite>(path);
        createSqliteTable(*db);
        state.ResumeTiming();
        // Its statement is finalized on return, so the reset of db below closes the connection at
        // once.
        insertSqlite(*db, rows, insertOrder(), insertOrder().size());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * smallRows());
}

// Full scan in key order reading a number, an integer and a text of every row.
void bmScanOurs(benchmark::State &state) {
    // Opened outside the loop, so the scan is timed without the opening; a new cursor is made per
    // iteration.
    auto table = px::Table::open(large().ours, {px::AccessMode::ReadOnly});
    for (auto _ : state) {
        double sum = 0;
        qint64 years = 0, chars = 0;
        px::Cursor cursor = table->cursor();
        for (bool on = cursor.first(); on; on = cursor.next()) {
            const px::RecordView row = cursor.view();
            sum += row.asFloat(FieldCelkem);
            years += row.asInteger(FieldRok);
            chars += row.asString(FieldUcetMD).size();
        }
        // Uses all three sums, so the compiler cannot drop the reads as unused.
        benchmark::DoNotOptimize(sum + double(years + chars));
    }
    state.SetItemsProcessed(state.iterations() * largeRows());
}

void bmScanSqlite(benchmark::State &state) {
    Sqlite db(large().sqlite, true);
    // No ORDER BY is needed: the rows lie in primary-key order and the plain scan follows it.
    Statement select(db.db(), "SELECT Celkem, Rok, UcetMD FROM cdenik");
    for (auto _ : state) {
        double sum = 0;
        qint64 years = 0, chars = 0;
        while (select.step()) {
            sum += sqlite3_column_double(select.get(), 0);
            years += sqlite3_column_int64(select.get(), 1);
            // Called before the byte count, so that the count refers to the UTF-8 text.
            sqlite3_column_text(select.get(), 2);
            chars += sqlite3_column_bytes(select.get(), 2);
        }
        // Lets the next iteration start again at the first row.
        select.reset();
        benchmark::DoNotOptimize(sum + double(years + chars));
    }
    state.SetItemsProcessed(state.iterations() * largeRows());
}

// Random exact seeks on the whole primary key, reading one field of the record found.
void bmSeekOurs(benchmark::State &state) {
    const LargeTables &data = large();
    auto table = px::Table::open(data.ours, {px::AccessMode::ReadOnly});
    px::Cursor cursor = table->cursor();
    for (auto _ : state) {
        double sum = 0;
        for (qint64 r : seekRows()) {
            // Every sought row was inserted when the table was built, so a miss means a wrong
            // table or a wrong key and ends the run.
            if (!cursor.seek(data.rows.key(r)))
                throw std::runtime_error("key not found");
            // Reading a field makes the seek fetch the record itself and not merely find its key.
            sum += cursor.view().asFloat(FieldCelkem);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * smallRows());
}

void bmSeekSqlite(benchmark::State &state) {
    const LargeTables &data = large();
    Sqlite db(data.sqlite, true);
    Statement select(db.db(), "SELECT Celkem FROM cdenik WHERE DoklRada = ? AND DoklCislo = ? AND Klic = ? "
                              "AND Poradi = ?");
    Cells cells;
    for (auto _ : state) {
        double sum = 0;
        for (qint64 r : seekRows()) {
            // The bound texts point into the pools of data.rows, not into this buffer, so it can
            // be refilled for each seek.
            data.rows.cells(r, cells);
            sqlite3_stmt *s = select.get();
            sqlite3_bind_text(s, 1, cells[0].text->utf8.constData(), int(cells[0].text->utf8.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(s, 2, cells[1].text->utf8.constData(), int(cells[1].text->utf8.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int64(s, 3, cells[2].integer);
            sqlite3_bind_int64(s, 4, cells[3].integer);
            if (!select.step())
                throw std::runtime_error("key not found");
            // Must be read before the reset, which ends access to the current row.
            sum += sqlite3_column_double(s, 0);
            select.reset();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * smallRows());
}

// Opening the large table and reading its first record.
void bmOpenOurs(benchmark::State &state) {
    const QString path = large().ours;
    for (auto _ : state) {
        // Table and cursor are destroyed at the end of each iteration, so closing is timed along
        // with opening; the SQLite side does the same.
        auto table = px::Table::open(path, {px::AccessMode::ReadOnly});
        px::Cursor cursor = table->cursor();
        cursor.first();
        benchmark::DoNotOptimize(cursor.value(0));
    }
}

void bmOpenSqlite(benchmark::State &state) {
    const QString path = large().sqlite;
    for (auto _ : state) {
        Sqlite db(path, true);
        // SQLite puts off reading the file until a statement needs it, so opening alone would
        // measure little; the query makes it read the schema and a first row.
        Statement select(db.db(), "SELECT * FROM cdenik LIMIT 1");
        select.step();
        benchmark::DoNotOptimize(sqlite3_column_text(select.get(), 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Ratios
// ---------------------------------------------------------------------------------------------

struct Figure {
    // Joined with "/ours" and "/sqlite" to look up the two means, so it must match the names
    // registered in main().
    const char *name;
    const char *aim; // empty: no aim
};
// Printed in this order. The aim is text for the closing line and is not compared with the result.
constexpr Figure Figures[] = {{"insert", "2"}, {"scan", "0.7"}, {"seek", "1"}, {"open", ""}};

// Prints as the console reporter does and closes with the ratios (and the time of opening).
class RatioReporter : public MeanReporter {
public:
    // Colour codes only when the output is a terminal, so a redirected log stays plain text.
    RatioReporter() : MeanReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::string line = "ours/SQLite:";
        for (const Figure &f : Figures) {
            const double ours = mean(std::string(f.name) + "/ours");
            const double theirs = mean(std::string(f.name) + "/sqlite");
            // A figure without a positive mean on both sides is left out of the line, which also
            // avoids dividing by zero.
            if (ours <= 0 || theirs <= 0)
                continue;
            char text[96];
            // A ratio below 1 means our side is faster. Means of 0.15 s and 0.10 s for insert
            // print " insert 1.50 (aim <= 2)"; with an empty aim the bracket is dropped.
            std::snprintf(text, sizeof text, " %s %.2f%s%s%s", f.name, ours / theirs,
                          *f.aim ? " (aim <= " : "", f.aim, *f.aim ? ")" : "");
            line += text;
        }
        // Opening is judged by its absolute time; the mean is in seconds, so 0.0032 prints as 3.20
        // ms. It needs no SQLite figure.
        if (const double open = mean("open/ours"); open > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "; open ours %.2f ms (aim <= 5)", open * 1000);
            line += text;
        }
        GetOutputStream() << line << std::endl;
    }
};

} // namespace

int main(int argc, char **argv) {
    // Real time is used so that waiting for the disk counts; processor time would hide most of the
    // cost of a synced commit.
    peakmem::measured("insert/ours", bmInsertOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("insert/sqlite", bmInsertSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("scan/ours", bmScanOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("scan/sqlite", bmScanSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("seek/ours", bmSeekOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("seek/sqlite", bmSeekSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("open/ours", bmOpenOurs)->Unit(benchmark::kMicrosecond)->UseRealTime();
    peakmem::measured("open/sqlite", bmOpenSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();
    // Takes the options it knows out of argv; what is left over is reported as unrecognized, and
    // the program ends with 1 before any data is built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
