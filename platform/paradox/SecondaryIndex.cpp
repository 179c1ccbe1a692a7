#include "platform/paradox/SecondaryIndex.h"

#include <algorithm>
#include <cstring>

namespace px {

SecondaryIndex::SecondaryIndex(IndexDef def, bool persistent, const RecordLayout &layout, const KeyCodec &primary)
    : m_def(std::move(def)), m_persistent(persistent), m_codec(layout, m_def.fields, m_def.caseInsensitive),
      m_primary(primary) {}

void SecondaryIndex::clear() {
    m_built = false;
    m_arena.clear();
    m_garbage = 0;
    m_entries.clear();
    m_entries.shrink_to_fit();
}

SecondaryIndex::Entry SecondaryIndex::make(const char *record, QByteArray &scratch) {
    int equal = 0;
    m_codec.fromRecord(record, scratch, &equal);
    const int secondaryLength = int(scratch.size());
    QByteArray primary;
    m_primary.fromRecord(record, primary);
    Entry e;
    e.offset = quint32(m_arena.size());
    e.sortLength = quint16(secondaryLength + primary.size());
    e.equalLength = quint16(equal);
    e.primaryLength = quint16(primary.size());
    m_arena.append(scratch);
    m_arena.append(primary);
    return e;
}

int SecondaryIndex::compare(const Entry &a, const Entry &b) const {
    const int n = std::min(a.sortLength, b.sortLength);
    const int c = std::memcmp(bytes(a), bytes(b), std::size_t(n));
    if (c != 0)
        return c;
    return int(a.sortLength) - int(b.sortLength);
}

void SecondaryIndex::beginBuild() {
    clear();
}

void SecondaryIndex::addUnsorted(const char *record) {
    QByteArray scratch;
    m_entries.push_back(make(record, scratch));
}

void SecondaryIndex::finishBuild() {
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    m_built = true;
}

bool SecondaryIndex::hasDuplicateKeys() const {
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        const Entry &a = m_entries[i - 1], &b = m_entries[i];
        if (a.equalLength == b.equalLength && std::memcmp(bytes(a), bytes(b), a.equalLength) == 0)
            return true;
    }
    return false;
}

void SecondaryIndex::insert(const char *record) {
    QByteArray scratch;
    const Entry e = make(record, scratch);
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), e,
                                     [this](const Entry &a, const Entry &b) { return compare(a, b) < 0; });
    m_entries.insert(at, e);
}

qint64 SecondaryIndex::find(const char *record) const {
    QByteArray key;
    m_codec.fromRecord(record, key);
    key.append(m_primary.fromRecord(record));
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key, [this](const Entry &a, const QByteArray &k) {
        const int n = std::min<int>(a.sortLength, int(k.size()));
        const int c = std::memcmp(bytes(a), k.constData(), std::size_t(n));
        return c != 0 ? c < 0 : a.sortLength < k.size();
    });
    if (at == m_entries.end() || at->sortLength != key.size() || std::memcmp(bytes(*at), key.constData(), key.size()) != 0)
        return -1;
    return at - m_entries.begin();
}

void SecondaryIndex::erase(const char *record) {
    const qint64 i = find(record);
    if (i < 0)
        return;
    m_garbage += m_entries[std::size_t(i)].sortLength;
    m_entries.erase(m_entries.begin() + i);
    if (m_garbage > 1024 * 1024 && m_garbage > m_arena.size() / 2)
        compact();
}

void SecondaryIndex::compact() {
    QByteArray arena;
    arena.reserve(m_arena.size() - m_garbage);
    for (Entry &e : m_entries) {
        const quint32 at = quint32(arena.size());
        arena.append(bytes(e), e.sortLength);
        e.offset = at;
    }
    m_arena = std::move(arena);
    m_garbage = 0;
}

qint64 SecondaryIndex::lowerBound(const QByteArray &prefix) const {
    const auto at = std::partition_point(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        return KeyCodec::comparePrefix(bytes(e), e.sortLength, prefix) < 0;
    });
    return at - m_entries.begin();
}

qint64 SecondaryIndex::upperBound(const QByteArray &prefix) const {
    const auto at = std::partition_point(m_entries.begin(), m_entries.end(), [&](const Entry &e) {
        return KeyCodec::comparePrefix(bytes(e), e.sortLength, prefix) <= 0;
    });
    return at - m_entries.begin();
}

bool SecondaryIndex::conflicts(const char *record, const QByteArray &exceptPrimary) const {
    QByteArray key;
    int equal = 0;
    m_codec.fromRecord(record, key, &equal);
    key.truncate(equal);
    for (qint64 i = lowerBound(key); i < size(); ++i) {
        const Entry &e = m_entries[std::size_t(i)];
        if (e.equalLength != equal || std::memcmp(bytes(e), key.constData(), std::size_t(equal)) != 0)
            return false;
        if (primaryKey(i) != exceptPrimary)
            return true;
    }
    return false;
}

QByteArray SecondaryIndex::primaryKey(qint64 i) const {
    const Entry &e = m_entries[std::size_t(i)];
    return QByteArray(bytes(e) + e.sortLength - e.primaryLength, e.primaryLength);
}

QByteArray SecondaryIndex::sortKey(qint64 i) const {
    const Entry &e = m_entries[std::size_t(i)];
    return QByteArray(bytes(e), e.sortLength);
}

} // namespace px
