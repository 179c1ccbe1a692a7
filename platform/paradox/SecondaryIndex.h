#pragma once
// A secondary index kept in memory: one entry per record, sorted by the index key, then by
// the primary key (so equal index keys follow the table's order and every entry is unique).
// An entry holds the sort key and the record's primary sort key, through which the record is
// found in the table. Entries live in one byte arena (no allocation per entry).

#include "platform/paradox/KeyCodec.h"
#include "platform/paradox/TableDef.h"

#include <QtCore/QByteArray>

#include <vector>

namespace px {

class SecondaryIndex {
public:
    SecondaryIndex(IndexDef def, bool persistent, const RecordLayout &layout, const KeyCodec &primary);

    const IndexDef &def() const { return m_def; }
    bool persistent() const { return m_persistent; }
    const KeyCodec &codec() const { return m_codec; }

    bool built() const { return m_built; }
    void clear();
    // Fills the index from the table's records (given one by one), then sorts it.
    void beginBuild();
    void addUnsorted(const char *record);
    void finishBuild();
    // Whether two entries share an index key (a unique index would be violated).
    bool hasDuplicateKeys() const;

    void insert(const char *record);
    void erase(const char *record);

    qint64 size() const { return m_size; }
    // First entry (ascending) whose key is >= prefix / > prefix.
    qint64 lowerBound(const QByteArray &prefix) const;
    qint64 upperBound(const QByteArray &prefix) const;
    // Position of the entry of a record (ascending); -1 when absent.
    qint64 find(const char *record) const;
    // Whether another record (primary sort key other than `exceptPrimary`) has the same
    // index key as `record`.
    bool conflicts(const char *record, const QByteArray &exceptPrimary) const;

    // The primary sort key of the i-th entry.
    QByteArray primaryKey(qint64 i) const;
    // The sort key of the i-th entry (index key + primary key).
    QByteArray sortKey(qint64 i) const;
    // How many chunks hold the entries; an emptied index holds none (the searches read every
    // chunk's last entry, so an empty chunk must never stay).
    std::size_t chunkCount() const { return m_chunks.size(); }

private:
    struct Entry {
        quint32 offset;
        quint16 sortLength;    // index key + primary key
        quint16 equalLength;   // the part that decides equality of index keys
        quint16 primaryLength; // primary key at the end of the sort key
    };
    using Chunk = std::vector<Entry>;
    Entry make(const char *record, QByteArray &scratch);
    const char *bytes(const Entry &e) const { return m_arena.constData() + e.offset; }
    int compare(const Entry &a, const Entry &b) const;
    int compare(const Entry &a, const QByteArray &key) const;
    void compact();
    // Chunk and offset of the i-th entry.
    std::pair<std::size_t, std::size_t> locate(qint64 i) const;
    const Entry &at(qint64 i) const;
    void refreshStarts() const;
    // First position whose entry does not satisfy `before` (entries where it holds come first).
    template <class Pred> qint64 partition(Pred before) const;

    IndexDef m_def;
    bool m_persistent;
    KeyCodec m_codec;
    KeyCodec m_primary;
    bool m_built = false;
    QByteArray m_arena;
    qint64 m_garbage = 0;
    std::vector<Chunk> m_chunks;
    qint64 m_size = 0;
    mutable std::vector<qint64> m_starts; // first position of each chunk
    mutable bool m_startsValid = false;
    // The key the last check of a record made (conflicts), taken again by the insert of the same
    // record that follows: one collation of its texts instead of two.
    int m_recordSize;
    mutable QByteArray m_lastRecord;
    mutable QByteArray m_lastKey;
    mutable int m_lastEqual = 0;
};

} // namespace px
