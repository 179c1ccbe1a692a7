/*
 * Gives access to the rows of a query by position, in two ways. SpooledRows is filled through
 * append and closed by finish; it groups rows into blocks, keeps up to MaxBlocks of them in
 * memory, and beyond that encodes them into a temporary file, from which at() decodes whole blocks
 * through a cache. LiveRows stores no result: it steps a cursor forward to the row asked for and
 * runs the statement again to go back. Both hand out a RowRef on a shared RowBlock. Failures of
 * the temporary file are raised as EDatabaseError.
 */
#include "platform/sql/QueryRows.h"

#include "platform/core/Exceptions.h"
#include "platform/sql/SqlEngine.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QTemporaryFile>

#include <algorithm>
#include <cstring>

namespace sql {
namespace {

// --- the byte form of values in the file ----------------------------------------------------
// A tag byte, then the value; the kinds that results have are written directly, anything else
// through QDataStream.

enum Tag : char {
    TNull,
    TString,
    TInt,
    TLong,
    TDouble,
    TFalse,
    TTrue,
    TDate,
    TTime,
    TTimestamp,
    TBytes,
    TOther
};

// Copies the value's memory as it is, in native byte order and without padding. That suffices
// because the same process reads the file back, with Decoder::get taking the same type.
template <typename T> void put(QByteArray &out, T value) {
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void putBytes(QByteArray &out, const void *data, qint64 size) {
    put<quint32>(out, quint32(size));
    out.append(static_cast<const char *>(data), size);
}

// Appends one value in the form Decoder::value reads, so a new tag needs a branch in both. A null
// of whatever type becomes a bare TNull and is decoded as an invalid QVariant, its type lost.
void encode(QByteArray &out, const QVariant &v) {
    if (!v.isValid() || v.isNull()) {
        out.append(TNull);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        out.append(TString);
        // The length is in bytes, not characters: "abc" is stored as 6 followed by 6 bytes of
        // UTF-16, and the decoder divides by sizeof(QChar) to get 3 again.
        putBytes(out, s.constData(), s.size() * qint64(sizeof(QChar)));
        return;
    }
    case QMetaType::Int:
        out.append(TInt);
        put<qint32>(out, v.toInt());
        return;
    case QMetaType::LongLong:
        out.append(TLong);
        put<qint64>(out, v.toLongLong());
        return;
    case QMetaType::Double:
        out.append(TDouble);
        put<double>(out, v.toDouble());
        return;
    case QMetaType::Bool:
        out.append(v.toBool() ? TTrue : TFalse);
        return;
    case QMetaType::QDate:
        out.append(TDate);
        put<qint64>(out, v.toDate().toJulianDay());
        return;
    case QMetaType::QTime:
        out.append(TTime);
        put<qint32>(out, v.toTime().msecsSinceStartOfDay());
        return;
    case QMetaType::QDateTime:
        // Milliseconds since the epoch do not say which time zone or offset a value had, so the
        // short form is kept for UTC; other date-times go through QDataStream below.
        if (v.toDateTime().timeSpec() == Qt::UTC) {
            out.append(TTimestamp);
            put<qint64>(out, v.toDateTime().toMSecsSinceEpoch());
            return;
        }
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        out.append(TBytes);
        putBytes(out, b.constData(), b.size());
        return;
    }
    default:
        break;
    }
    QByteArray other;
    QDataStream stream(&other, QIODevice::WriteOnly);
    stream << v;
    out.append(TOther);
    putBytes(out, other.constData(), other.size());
}

// Reads values one after another from a buffer it does not own, so the buffer must outlive it.
// Strings and byte arrays are copied out and stay valid afterwards.
class Decoder {
public:
    explicit Decoder(const QByteArray &data) : m_p(data.constData()), m_end(m_p + data.size()) {}

    QVariant value() {
        switch (get<char>()) {
        case TNull:
            return {};
        case TString: {
            const quint32 bytes = get<quint32>();
            const char *p = take(bytes);
            return QString(reinterpret_cast<const QChar *>(p), qsizetype(bytes / sizeof(QChar)));
        }
        case TInt:
            return get<qint32>();
        case TLong:
            return qlonglong(get<qint64>());
        case TDouble:
            return get<double>();
        case TFalse:
            return false;
        case TTrue:
            return true;
        case TDate:
            return QDate::fromJulianDay(get<qint64>());
        case TTime:
            return QTime::fromMSecsSinceStartOfDay(get<qint32>());
        case TTimestamp:
            return QDateTime::fromMSecsSinceEpoch(get<qint64>(), Qt::UTC);
        case TBytes: {
            const quint32 size = get<quint32>();
            return QByteArray(take(size), qsizetype(size));
        }
        case TOther: {
            const quint32 size = get<quint32>();
            QByteArray bytes(take(size), qsizetype(size));
            QDataStream stream(&bytes, QIODevice::ReadOnly);
            QVariant v;
            stream >> v;
            return v;
        }
        default:
            throw EDatabaseError(QStringLiteral("Dočasný soubor výsledku dotazu je poškozen."));
        }
    }

private:
    // Checks the remaining length before moving on, so a truncated block or an oversized length
    // raises an error instead of reading past the end.
    const char *take(qint64 size) {
        if (m_end - m_p < size)
            throw EDatabaseError(QStringLiteral("Dočasný soubor výsledku dotazu je poškozen."));
        const char *p = m_p;
        m_p += size;
        return p;
    }
    template <typename T> T get() {
        T value;
        // The values lie unaligned in the buffer, hence the copy instead of a cast pointer.
        std::memcpy(&value, take(sizeof value), sizeof value);
        return value;
    }
    const char *m_p;
    const char *m_end;
};

} // namespace

// --- SpooledRows -------------------------------------------------------------------------------

SpooledRows::SpooledRows(int columns, QString folder) : m_columns(columns), m_folder(std::move(folder)) {}
SpooledRows::~SpooledRows() = default;

// The row needs m_columns values, since readBlock decodes that many for each row. Handing over a
// full block leaves m_filling null, and the next call starts a new one.
void SpooledRows::append(ResultRow row) {
    if (!m_filling) {
        m_filling = std::make_shared<RowBlock>();
        m_filling->rows.reserve(BlockRows);
    }
    m_filling->rows.push_back(std::move(row));
    ++m_count;
    if (m_filling->rows.size() == std::size_t(BlockRows))
        storeBlock(std::move(m_filling));
}

// Stores the last, possibly short block. It has to run after the final append and before reading:
// at() looks in stored blocks, while m_count already includes the rows still in m_filling. A short
// block may stand only at the end, because positions are found by dividing by BlockRows.
void SpooledRows::finish() {
    if (m_filling)
        storeBlock(std::move(m_filling));
}

void SpooledRows::storeBlock(std::shared_ptr<RowBlock> block) {
    if (!m_file && m_memory.size() < std::size_t(MaxBlocks)) {
        m_memory.push_back(std::move(block));
        return;
    }
    if (!m_file) {
        // More rows than the window holds: from now on they live in the file, the first ones too.
        // An unnamed file where the file system can make one, else a named one in the folder.
        const QString folder = m_folder.isEmpty() ? QDir::tempPath() : m_folder;
        m_file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/varnel-query-XXXXXX"));
        if (!m_file->open())
            fileError();
        // m_offsets has one entry more than there are blocks: block i occupies the bytes from
        // m_offsets[i] up to m_offsets[i + 1].
        m_offsets.push_back(0);
        for (const auto &held : m_memory)
            writeBlock(*held);
        m_memory.clear();
    }
    writeBlock(*block);
}

void SpooledRows::writeBlock(const RowBlock &block) {
    QByteArray bytes;
    for (const ResultRow &row : block.rows)
        for (const QVariant &v : row)
            encode(bytes, v);
    // Writes at the current file position, which readBlock moves, so the blocks are to be written
    // before reading from the file begins.
    if (m_file->write(bytes) != bytes.size())
        fileError();
    m_offsets.push_back(m_offsets.back() + bytes.size());
}

// Returns a block from the cache or decodes it from the file. The cache is ordered by last use,
// newest first; a block dropped from it lives on while a caller holds the returned pointer.
std::shared_ptr<const RowBlock> SpooledRows::readBlock(qint64 index) {
    const auto hit =
        std::find_if(m_cache.begin(), m_cache.end(), [&](const Cached &c) { return c.index == index; });
    if (hit != m_cache.end()) {
        // Moves the hit to the front and shifts the ones before it back by one, keeping their
        // order.
        std::rotate(m_cache.begin(), hit, hit + 1);
        return m_cache.front().block;
    }
    const qint64 from = m_offsets[std::size_t(index)];
    const qint64 size = m_offsets[std::size_t(index) + 1] - from;
    if (!m_file->flush() || !m_file->seek(from))
        fileError();
    const QByteArray bytes = m_file->read(size);
    if (bytes.size() != size)
        fileError();
    auto block = std::make_shared<RowBlock>();
    // The last block may be short: with blocks of 100 and 250 rows, block 2 has min(100, 250 -
    // 200) = 50.
    const qint64 rows = std::min<qint64>(BlockRows, m_count - index * BlockRows);
    block->rows.resize(std::size_t(rows));
    Decoder decoder(bytes);
    // The file marks neither rows nor columns; the values are told apart purely by being read in
    // the order writeBlock wrote them.
    for (ResultRow &row : block->rows) {
        row.resize(std::size_t(m_columns));
        for (QVariant &v : row)
            v = decoder.value();
    }
    m_cache.insert(m_cache.begin(), Cached{index, block});
    if (m_cache.size() > std::size_t(MaxBlocks))
        m_cache.pop_back();
    return block;
}

// A position outside the result gives an empty RowRef. With blocks of 100, position 250 is row 50
// of block 2.
RowRef SpooledRows::at(qint64 pos) {
    if (pos < 0 || pos >= m_count)
        return {};
    const qint64 index = pos / BlockRows;
    const int within = int(pos % BlockRows);
    if (!m_file)
        return {m_memory[std::size_t(index)], within};
    return {readBlock(index), within};
}

// Counts rows held in memory by this object: the block being filled, the stored blocks before a
// file exists, and the cached ones after. Evicted blocks that a caller still holds are not
// included.
int SpooledRows::heldRows() const {
    std::size_t n = m_filling ? m_filling->rows.size() : 0;
    for (const auto &b : m_memory)
        n += b->rows.size();
    for (const Cached &c : m_cache)
        n += c.block->rows.size();
    return int(n);
}

void SpooledRows::fileError() const {
    throw EDatabaseError(
        QStringLiteral("Výsledek dotazu nelze uložit do dočasného souboru ve složce %1: %2")
            .arg(QDir::toNativeSeparators(QDir::tempPath()), m_file ? m_file->errorString() : QString()));
}

// --- LiveRows ----------------------------------------------------------------------------------

LiveRows::LiveRows(SqlEngine &engine, const QString &text, const QString &databaseName,
                   std::vector<QVariant> params)
    : m_engine(engine), m_text(text), m_databaseName(databaseName), m_params(std::move(params)) {
    restart();
}

LiveRows::~LiveRows() {
    m_cursor.reset(); // before its statement
}

// Puts the cursor before the first row again. The old cursor goes first, then the statement,
// created once, is opened anew with the same parameters. A known m_count is kept.
void LiveRows::restart() {
    m_cursor.reset();
    m_row.reset();
    m_stepped = 0;
    if (!m_statement)
        m_statement = std::make_unique<SqlStatement>(m_engine, m_text, m_databaseName);
    m_cursor = m_statement->open(m_params);
}

// m_stepped counts the rows fetched, so the cursor stands on row m_stepped - 1. After at(5) it is
// 6: at(5) again reuses the row, at(8) steps three times, and at(3) restarts and steps four times.
// Going backwards therefore costs a new run of the statement.
RowRef LiveRows::at(qint64 pos) {
    if (pos < 0 || (m_count >= 0 && pos >= m_count))
        return {};
    if (!m_cursor || pos < m_stepped - 1)
        restart();
    while (m_stepped <= pos) {
        m_row.reset();
        if (!m_cursor->next()) {
            // Running off the end reveals the row count, so later requests past it return at once
            // without a cursor.
            m_count = m_stepped;
            m_cursor.reset(); // the statement's tables are free again
            return {};
        }
        ++m_stepped;
    }
    if (!m_row) {
        // Each row gets a new block instead of overwriting the last one, so a RowRef handed out
        // earlier keeps its values.
        m_row = std::make_shared<RowBlock>();
        ResultRow row;
        const std::size_t columns = m_cursor->columns().size();
        row.reserve(columns);
        for (std::size_t i = 0; i < columns; ++i)
            row.push_back(m_cursor->value(int(i)));
        m_row->rows.push_back(std::move(row));
    }
    return {m_row, 0};
}

// Counts by running a second statement to its end, which leaves the position of m_cursor alone. A
// negative m_count means not yet known; the result is kept, so this full pass happens at most
// once.
qint64 LiveRows::count() {
    if (m_count < 0) {
        SqlStatement counting(m_engine, m_text, m_databaseName);
        auto cursor = counting.open(m_params);
        qint64 n = 0;
        while (cursor->next())
            ++n;
        m_count = n;
    }
    return m_count;
}

// The new object has its own statement and cursor, so moving in one does not restart the other.
// Its constructor opens the statement immediately.
std::unique_ptr<QueryRows> LiveRows::independent() {
    return std::make_unique<LiveRows>(m_engine, m_text, m_databaseName, m_params);
}

} // namespace sql
