#pragma once
// The chain of data blocks of an open table, in key order (keyed tables) or in the order the
// records were added: for each block of the chain its record count and the sort key of its
// first record, the running totals that give ordinal positions, and every change of the chain
// on disk (blocks taken from the free list or the end of the file, split, merged, unlinked and
// freed). This class alone changes the chain, so that the key order across blocks, the counts
// in the blocks and the header, and the free list stay in step.
//
// The chain may come from the cache beside the table (NAME.DB-index, ChainCache.h): each block
// is then compared with its link when first read, and before any change the chain is built
// from the data.

#include "platform/core/VFile.h"
#include "platform/paradox/ChainCache.h"

#include <QtCore/QByteArray>

#include <optional>
#include <vector>

namespace px {

class TableImpl;

// Bytes before the first record of a data block: next block, previous block, record count.
inline constexpr int kBlockHeader = 6;

// Where a record lies: position in the chain and slot in the block.
struct Slot {
    int link = 0;
    int slot = 0;
};

class BlockChain {
public:
    using Link = ChainLink;

    explicit BlockChain(TableImpl &table);
    BlockChain(const BlockChain &) = delete;
    BlockChain &operator=(const BlockChain &) = delete;

    // --- the links, read only
    std::size_t size() const { return m_view->size(); }
    bool empty() const { return m_view->empty(); }
    const Link &operator[](std::size_t link) const { return (*m_view)[link]; }
    std::vector<Link>::const_iterator begin() const { return m_view->begin(); }
    std::vector<Link>::const_iterator end() const { return m_view->end(); }

    // Ordinal of the first record of a link.
    qint64 startOf(int link) const;
    Slot slotOf(qint64 ordinal) const;
    // The slot of the last record (of a chain that holds one).
    Slot lastSlot() const;
    qint64 ordinalOf(const Slot &s) const { return startOf(s.link) + s.slot; }

    // --- loading
    // The chain read from the blocks of the file (raises when it is damaged).
    void load();
    // The chain from the cache beside the table, when it fits the file; false: build it.
    bool loadCached(const vfs::FileStamp &stamp);
    // A block of a chain taken from the cache, read for the first time: compared with its link;
    // a difference distrusts the cache and the view is refreshed (EStaleView).
    void checkCachedLink(int link, const char *page);
    // Whether a link came from the cache and its block was not read since.
    bool linkUnchecked(int link) const {
        return !m_linkUnchecked.empty() && m_linkUnchecked[std::size_t(link)];
    }
    // The cache differed from the file: the chain is rebuilt at the next refresh.
    bool distrusted() const { return m_chainDistrusted; }
    // Before a change: a chain taken from the cache is replaced by one built from the data.
    void trust();
    // At close: the cache written for the chain, when it is not there already and the file is
    // still the one the view was made of.
    void saveCache() noexcept;
    // The table closed.
    void clear() {
        m_links.clear();
        useOwnLinks();
    }

    // --- changes (inside a storage transaction)
    // A record placed by its primary sort key.
    void placeKeyed(const QByteArray &record, const QByteArray &key);
    // A record added after the last one (unkeyed tables).
    void append(const QByteArray &record);
    // The record at `at` replaced by one that keeps its place.
    void replaceAt(Slot at, const QByteArray &record);
    void removeAt(Slot at);

private:
    // The running totals of the counts of the links in use (ordinals of their first records).
    const std::vector<qint64> &starts() const;
    // Whether a block's header and first record agree with link `i` of `links`.
    bool linkMatches(const std::vector<Link> &links, std::size_t i, const char *page) const;
    quint16 allocateBlock();
    void freeBlock(quint16 block);
    void linkAfter(int link, quint16 block);
    void unlink(int link);
    void writeCount(char *block, int count) const;
    void setLinks(quint16 block, quint16 next, quint16 prev);
    QByteArray recordsOf(int link);
    void writeRecords(int link, const QByteArray &records);
    void insertAt(Slot at, const QByteArray &record, const QByteArray &key);
    void mergeIfSparse(int link);

    // The links become m_links again (after a load, or when the table closes).
    void useOwnLinks() {
        m_cached.reset();
        m_view = &m_links;
    }

    TableImpl &m_t;
    // The links built from the data, which every change works on.
    std::vector<Link> m_links;
    std::vector<bool> m_inChain; // by block number, for m_links
    // A chain taken from the cache, shared with other openings of the table: read only (a change
    // first builds m_links from the data, trust()). Its first keys lie in its bytes, so it lives
    // as long as links of it (or copies of them) may be looked at.
    std::shared_ptr<const chaincache::Checked> m_cached;
    const std::vector<Link> *m_view = &m_links; // the links in use: m_links or m_cached's

    std::optional<chaincache::Validity> m_cacheValidity; // what the cache on disk holds
    std::vector<bool> m_linkUnchecked; // chain from the cache: links not yet compared with the file
    bool m_chainDistrusted = false;    // the cache differed from the file: rebuild at refresh

    // The starts of m_links, of which the first m_startsKnown hold: a change of a link leaves
    // the starts before it as they are, so a run of changes near the front of a long chain does
    // not add up the whole chain (and allocate its vector) again for each of them.
    mutable std::vector<qint64> m_starts;
    mutable std::size_t m_startsKnown = 0;
    // The starts from link `link` on no longer hold (its count, or the links from it, changed).
    void startsChangedFrom(int link) {
        m_startsKnown = std::min(m_startsKnown, std::size_t(std::max(link, 0)));
    }
    // Makes the first `n` starts of m_links hold.
    void extendStarts(std::size_t n) const;
};

} // namespace px
