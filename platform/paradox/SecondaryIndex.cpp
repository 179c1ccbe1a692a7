/*
 * Keeps index entries as small fixed-size items in sorted chunks, with their key bytes gathered in
 * one arena. A build runs beginBuild, addUnsorted for each record, then finishBuild; the entries
 * are sorted, and so searchable, only after the last step. From then on insert and erase find
 * their chunk by binary search and mark the cached chunk starts stale, and the next positional
 * lookup recomputes them. A position from find or the bounds therefore holds only until the next
 * change. conflicts leaves its computed key behind for make to reuse when the same record bytes
 * arrive.
 */
#include "platform/paradox/SecondaryIndex.h"

#include <algorithm>
#include <cstring>

namespace px {
namespace {
// A full chunk from a build takes 512 more entries before insert splits it.
constexpr std::size_t kChunk = 512; // entries per chunk after a build or a split
} // namespace

// m_def is declared before m_codec, so it is already initialised when its fields are read here;
// reordering the members would break this.
SecondaryIndex::SecondaryIndex(IndexDef def, bool persistent, const RecordLayout &layout,
                               const KeyCodec &primary)
    : m_def(std::move(def)), m_persistent(persistent),
      m_codec(layout, m_def.fields, m_def.caseInsensitive, primary.order()), m_primary(primary),
      m_recordSize(layout.recordSize) {}

// The key remembered by conflicts may stay: it depends on the record's bytes and the codec, and
// neither changes here.
void SecondaryIndex::clear() {
    m_built = false;
    m_arena.clear();
    m_garbage = 0;
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_size = 0;
    m_startsValid = false;
}

SecondaryIndex::Entry SecondaryIndex::make(const char *record, QByteArray &scratch) {
    int equal = 0;
    // The size test also rejects the empty memo that exists before the first conflicts call, so
    // memcmp never reads past it.
    if (m_lastRecord.size() == m_recordSize &&
        std::memcmp(m_lastRecord.constData(), record, std::size_t(m_recordSize)) == 0) {
        scratch = m_lastKey;
        equal = m_lastEqual;
    } else {
        m_codec.fromRecord(record, scratch, &equal);
    }
    const int secondaryLength = int(scratch.size());
    QByteArray primary;
    m_primary.fromRecord(record, primary);
    Entry e;
    // Taken before the two appends, so it points at the index key, with the primary key directly
    // behind it.
    e.offset = quint32(m_arena.size());
    e.sortLength = quint16(secondaryLength + primary.size());
    e.equalLength = quint16(equal);
    e.primaryLength = quint16(primary.size());
    m_arena.append(scratch);
    m_arena.append(primary);
    return e;
}

// Orders by unsigned bytes; when one key is the beginning of the other, the shorter comes first:
// lengths 2 and 3 give -1.
int SecondaryIndex::compare(const Entry &a, const Entry &b) const {
    const int n = std::min(a.sortLength, b.sortLength);
    const int c = std::memcmp(bytes(a), bytes(b), std::size_t(n));
    if (c != 0)
        return c;
    return int(a.sortLength) - int(b.sortLength);
}

// Zero means the whole sort key matches, so `key` must include the primary key; for prefixes the
// bounds use comparePrefix.
int SecondaryIndex::compare(const Entry &a, const QByteArray &key) const {
    const int n = std::min<int>(a.sortLength, int(key.size()));
    const int c = std::memcmp(bytes(a), key.constData(), std::size_t(n));
    if (c != 0)
        return c;
    return int(a.sortLength) - int(key.size());
}

void SecondaryIndex::refreshStarts() const {
    if (m_startsValid)
        return;
    m_starts.resize(m_chunks.size());
    qint64 sum = 0;
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        m_starts[i] = sum;
        sum += qint64(m_chunks[i].size());
    }
    m_startsValid = true;
}

std::pair<std::size_t, std::size_t> SecondaryIndex::locate(qint64 i) const {
    refreshStarts();
    // The chunk is the last one starting at or before i. With starts 0, 512 and 1024, position 600
    // gives chunk 1, offset 88. Needs 0 <= i < m_size.
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), i);
    const std::size_t chunk = std::size_t(it - m_starts.begin()) - 1;
    return {chunk, std::size_t(i - m_starts[chunk])};
}

const SecondaryIndex::Entry &SecondaryIndex::at(qint64 i) const {
    const auto [chunk, offset] = locate(i);
    return m_chunks[chunk][offset];
}

template <class Pred> qint64 SecondaryIndex::partition(Pred before) const {
    refreshStarts();
    // The first chunk whose last entry does not come before; the answer lies inside it.
    const auto chunk = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                            [&](const Chunk &c) { return before(c.back()); });
    if (chunk == m_chunks.end())
        return m_size;
    const auto inside = std::partition_point(chunk->begin(), chunk->end(), before);
    return m_starts[std::size_t(chunk - m_chunks.begin())] + (inside - chunk->begin());
}

void SecondaryIndex::beginBuild() {
    clear();
}

void SecondaryIndex::addUnsorted(const char *record) {
    QByteArray scratch;
    // A build collects everything in one chunk whatever its size, because finishBuild takes only
    // the front one.
    if (m_chunks.empty())
        m_chunks.emplace_back();
    m_chunks.back().push_back(make(record, scratch));
    ++m_size;
}

void SecondaryIndex::finishBuild() {
    Chunk all = m_chunks.empty() ? Chunk() : std::move(m_chunks.front());
    m_chunks.clear();
    // Only the entries move; the key bytes stay where make put them in the arena.
    std::sort(all.begin(), all.end(), [this](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    // 1200 entries become chunks of 512, 512 and 176. No entries leave no chunk at all, yet the
    // index counts as built.
    for (std::size_t i = 0; i < all.size(); i += kChunk)
        m_chunks.emplace_back(all.begin() + qsizetype(i),
                              all.begin() + qsizetype(std::min(all.size(), i + kChunk)));
    m_startsValid = false;
    m_built = true;
}

bool SecondaryIndex::hasDuplicateKeys() const {
    const Entry *previous = nullptr;
    for (const Chunk &chunk : m_chunks)
        for (const Entry &e : chunk) {
            // Comparing neighbours relies on the sort, which brings equal leading bytes together.
            // Only the equality part is compared, since the primary key behind it would make every
            // pair differ.
            if (previous && previous->equalLength == e.equalLength &&
                std::memcmp(bytes(*previous), bytes(e), e.equalLength) == 0)
                return true;
            previous = &e;
        }
    return false;
}

void SecondaryIndex::insert(const char *record) {
    QByteArray scratch;
    const Entry e = make(record, scratch);
    if (m_chunks.empty())
        m_chunks.emplace_back();
    auto chunk = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                      [&](const Chunk &c) { return !c.empty() && compare(c.back(), e) < 0; });
    // An entry greater than all others goes to the end of the last chunk, not into a new one.
    if (chunk == m_chunks.end())
        chunk = m_chunks.end() - 1;
    const auto at = std::lower_bound(chunk->begin(), chunk->end(), e,
                                     [this](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    chunk->insert(at, e);
    // At 1025 entries, 512 stay and 513 move to a new chunk right behind, which keeps the order
    // across chunks.
    if (chunk->size() > 2 * kChunk) {
        Chunk upper(chunk->begin() + qsizetype(kChunk), chunk->end());
        chunk->resize(kChunk);
        m_chunks.insert(chunk + 1, std::move(upper));
    }
    ++m_size;
    m_startsValid = false;
}

qint64 SecondaryIndex::find(const char *record) const {
    QByteArray key;
    m_codec.fromRecord(record, key);
    key.append(m_primary.fromRecord(record));
    const qint64 i = partition([&](const Entry &e) { return compare(e, key) < 0; });
    // partition gives the first entry not below the key, which may be a different one, so equality
    // is checked before the position is returned.
    if (i >= m_size || compare(at(i), key) != 0)
        return -1;
    return i;
}

void SecondaryIndex::erase(const char *record) {
    const qint64 i = find(record);
    if (i < 0)
        return;
    const auto [chunk, offset] = locate(i);
    // The key bytes stay in the arena as garbage and must be counted before the entry is gone.
    m_garbage += m_chunks[chunk][offset].sortLength;
    m_chunks[chunk].erase(m_chunks[chunk].begin() + qsizetype(offset));
    // An empty chunk goes at once, the last one too: the searches read every chunk's last entry.
    if (m_chunks[chunk].empty())
        m_chunks.erase(m_chunks.begin() + qsizetype(chunk));
    --m_size;
    m_startsValid = false;
    // Both limits must be passed, so small indexes are not rewritten: an arena of 3 MiB is
    // compacted once over 1.5 MiB of it is garbage.
    if (m_garbage > 1024 * 1024 && m_garbage > m_arena.size() / 2)
        compact();
}

void SecondaryIndex::compact() {
    QByteArray arena;
    arena.reserve(m_arena.size() - m_garbage);
    for (Chunk &chunk : m_chunks)
        for (Entry &e : chunk) {
            // bytes(e) still reads the old arena through the old offset, so the entry gets its new
            // offset only after the copy.
            const quint32 offset = quint32(arena.size());
            arena.append(bytes(e), e.sortLength);
            e.offset = offset;
        }
    m_arena = std::move(arena);
    m_garbage = 0;
}

qint64 SecondaryIndex::lowerBound(const QByteArray &prefix) const {
    return partition(
        [&](const Entry &e) { return KeyCodec::comparePrefix(bytes(e), e.sortLength, prefix) < 0; });
}

// Entries equal to the prefix count as before here, so lowerBound up to this position spans
// exactly the matches.
qint64 SecondaryIndex::upperBound(const QByteArray &prefix) const {
    return partition(
        [&](const Entry &e) { return KeyCodec::comparePrefix(bytes(e), e.sortLength, prefix) <= 0; });
}

bool SecondaryIndex::conflicts(const char *record, const QByteArray &exceptPrimary) const {
    QByteArray key;
    int equal = 0;
    m_codec.fromRecord(record, key, &equal);
    m_lastRecord.resize(m_recordSize); // (the buffers of the memo kept from record to record)
    std::memcpy(m_lastRecord.data(), record, std::size_t(m_recordSize));
    m_lastKey.resize(0);
    m_lastKey.append(key);
    m_lastEqual = equal;
    // Cut only after the memo took the full key: the search needs just the equality part, make
    // needs all of it.
    key.truncate(equal);
    for (qint64 i = lowerBound(key); i < size(); ++i) {
        const Entry &e = at(i);
        if (e.equalLength != equal || std::memcmp(bytes(e), key.constData(), std::size_t(equal)) != 0)
            return false;
        // The entry under `exceptPrimary` is the record's own when it is being changed, so the
        // scan goes on to the next one with that index key.
        if (primaryKey(i) != exceptPrimary)
            return true;
    }
    return false;
}

QByteArray SecondaryIndex::primaryKey(qint64 i) const {
    const Entry &e = at(i);
    // The primary key is the tail: with sortLength 14 and primaryLength 4 it is bytes 10 to 13.
    return QByteArray(bytes(e) + e.sortLength - e.primaryLength, e.primaryLength);
}

QByteArray SecondaryIndex::sortKey(qint64 i) const {
    const Entry &e = at(i);
    return QByteArray(bytes(e), e.sortLength);
}

} // namespace px
