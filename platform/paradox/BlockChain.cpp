#include "platform/paradox/BlockChain.h"

#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/Logging.h"
#include "platform/paradox/TableImpl.h"

#include <algorithm>
#include <cstring>

namespace px {

using codec::le16;
using codec::putLe16;

BlockChain::BlockChain(TableImpl &table) : m_t(table) {}

// ----------------------------------------------------------------------------------------
// Loading

void BlockChain::load() {
    m_links.clear();
    useOwnLinks(); // no link holds a key in the cache's bytes any more
    m_linkUnchecked.clear();
    m_chainDistrusted = false;
    m_cacheValidity.reset();
    m_t.m_blockKeys.clear();
    m_startsKnown = 0;
    m_inChain.assign(std::size_t(m_t.header.fileBlocks) + 1, false);
    const int rs = m_t.header.recordSize;
    const int cap = m_t.header.capacity();
    qint64 total = 0;
    quint16 block = m_t.header.firstBlock;
    while (block != 0) {
        if (block > m_t.header.fileBlocks)
            raiseCorrupt(dbierr::HeaderCorrupt, m_t.paths.db,
                         QStringLiteral("řetěz bloků odkazuje na blok %1 mimo soubor.").arg(block));
        if (m_inChain[block])
            raiseCorrupt(dbierr::HeaderCorrupt, m_t.paths.db,
                         QStringLiteral("řetěz bloků se v bloku %1 zacyklil.").arg(block));
        const QByteArray head = m_t.storage->peek(Storage::Db, block, kBlockHeader + (m_t.keyed() ? rs : 0));
        const char *p = head.constData();
        const int addData = qint16(le16(p + 4));
        if (addData % rs != 0 || addData < -rs || addData > (cap - 1) * rs)
            raiseCorrupt(dbierr::HeaderCorrupt, m_t.paths.db,
                         QStringLiteral("blok %1 má neplatný počet záznamů (%2).").arg(block).arg(addData));
        Link link{block, addData / rs + 1, {}};
        if (m_t.keyed())
            link.firstKey = link.count > 0 ? m_t.primary.fromRecord(p + kBlockHeader)
                                           : (m_links.empty() ? QByteArray() : m_links.back().firstKey);
        m_links.push_back(std::move(link));
        m_inChain[block] = true;
        total += m_links.back().count;
        block = le16(p);
    }
    if (total != qint64(m_t.header.numRecords))
        raiseCorrupt(dbierr::HeaderCorrupt, m_t.paths.db,
                     QStringLiteral("hlavička uvádí %1 záznamů, bloky jich obsahují %2.")
                         .arg(m_t.header.numRecords)
                         .arg(total));
}

bool BlockChain::linkMatches(const std::vector<Link> &links, std::size_t i, const char *page) const {
    const int rs = m_t.header.recordSize;
    const int addData = qint16(le16(page + 4));
    const quint16 next = i + 1 < links.size() ? links[i + 1].block : 0;
    if (addData % rs != 0 || addData / rs + 1 != links[i].count || le16(page) != next)
        return false;
    return !m_t.keyed() || links[i].count == 0 ||
           m_t.primary.fromRecord(page + kBlockHeader) == links[i].firstKey;
}

bool BlockChain::loadCached(const vfs::FileStamp &stamp) {
    if (m_t.header.blocksInUse < chaincache::MinBlocks)
        return false;
    const chaincache::Validity validity = chaincache::Validity::of(m_t.header, stamp);
    // A chain this program took from the same cache file before was read and checked against
    // this very header: the checks below would find what they found then.
    std::shared_ptr<const chaincache::Checked> cached = chaincache::recall(m_t.fs, m_t.paths.index, validity);
    if (!cached) {
        auto made = std::make_shared<chaincache::Checked>();
        made->validity = validity;
        vfs::FileStamp fileStamp;
        std::vector<Link> &links = made->links;
        if (!chaincache::read(m_t.fs, m_t.paths.index, validity, links, made->bytes, fileStamp) ||
            links.empty() || links.front().block != m_t.header.firstBlock ||
            links.back().block != m_t.header.lastBlock)
            return false;
        std::vector<bool> seen(std::size_t(m_t.header.fileBlocks) + 1, false);
        qint64 total = 0;
        for (const Link &l : links) {
            if (l.block == 0 || l.block > m_t.header.fileBlocks || seen[l.block] || l.count < 0 ||
                l.count > m_t.header.capacity())
                return false;
            seen[l.block] = true;
            total += l.count;
        }
        if (total != qint64(m_t.header.numRecords))
            return false;
        made->starts = chaincache::startsOf(links);
        cached = made;
        chaincache::remember(m_t.paths.index, fileStamp, std::move(made));
    }
    // A few blocks spread over the chain are compared with the file now (they also show that
    // the sort keys are made as when the cache was written); every other one when first read.
    const std::vector<Link> &links = cached->links;
    const int head = kBlockHeader + (m_t.keyed() ? m_t.header.recordSize : 0);
    for (int k = 0; k <= 8; ++k) {
        const std::size_t i = (links.size() - 1) * std::size_t(k) / 8;
        if (!linkMatches(links, i, m_t.storage->peek(Storage::Db, links[i].block, head).constData())) {
            chaincache::forget(m_t.paths.index);
            return false;
        }
    }
    m_links.clear();
    m_inChain.clear(); // only changes need it, and they work on a chain built from the data
    m_cached = std::move(cached);
    m_view = &m_cached->links;
    m_t.m_blockKeys.clear();
    m_startsKnown = 0;
    m_linkUnchecked.assign(m_view->size(), true);
    m_chainDistrusted = false;
    m_cacheValidity = validity;
    return true;
}

void BlockChain::checkCachedLink(int link, const char *page) {
    if (m_linkUnchecked.empty() || !m_linkUnchecked[std::size_t(link)])
        return;
    if (!linkMatches(*m_view, std::size_t(link), page)) {
        chaincache::forget(m_t.paths.index); // no other opening takes it any more
        m_chainDistrusted = true;
        m_t.stale = true;
        m_t.raiseStale();
    }
    m_linkUnchecked[std::size_t(link)] = false;
}

void BlockChain::trust() {
    if (m_linkUnchecked.empty())
        return;
    const std::shared_ptr<const chaincache::Checked> cached = m_cached; // the links looked at so far
    load();
    if (!cached || m_links != cached->links)
        ++m_t.version;
}

void BlockChain::saveCache() noexcept {
    try {
        // A protected table's keys are not written in clear beside it.
        if (!m_t.isOpen || m_t.broken || size() < chaincache::MinBlocks || !m_t.m_viewStamp.known() ||
            m_t.header.passwordChecksum != 0)
            return;
        const chaincache::Validity validity = chaincache::Validity::of(m_t.header, m_t.m_viewStamp);
        if (m_cacheValidity && *m_cacheValidity == validity)
            return;
        // Only for the file as this view knows it: written by nobody since, no write unfinished.
        quint32 counter = 0, records = 0;
        if (m_t.storage->stamp(Storage::Db) != m_t.m_viewStamp || !m_t.readDiskHeader(counter, records) ||
            counter != m_t.header.changeCounter || records != m_t.header.numRecords ||
            m_t.fs.sizeOf(m_t.paths.journal) > 0)
            return;
        chaincache::write(m_t.fs, m_t.paths.index, validity, *m_view);
        m_cacheValidity = validity;
    } catch (const std::exception &e) {
        // Without the cache the next opening reads the chain from the data.
        qCWarning(lcParadox) << "block chain cache not written:" << e.what();
    }
}

// ----------------------------------------------------------------------------------------
// Positions

std::vector<qint64> chaincache::startsOf(const std::vector<ChainLink> &links) {
    std::vector<qint64> starts(links.size());
    qint64 sum = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        starts[i] = sum;
        sum += links[i].count;
    }
    return starts;
}

void BlockChain::extendStarts(std::size_t n) const {
    n = std::min(n, m_links.size());
    if (m_starts.size() != m_links.size())
        m_starts.resize(m_links.size());
    std::size_t i = std::min(m_startsKnown, n);
    qint64 sum = i > 0 ? m_starts[i - 1] + m_links[i - 1].count : 0;
    for (; i < n; ++i) {
        m_starts[i] = sum;
        sum += m_links[i].count;
    }
    m_startsKnown = std::max(m_startsKnown, n);
}

const std::vector<qint64> &BlockChain::starts() const {
    if (m_cached)
        return m_cached->starts;
    extendStarts(m_links.size());
    return m_starts;
}

qint64 BlockChain::startOf(int link) const {
    if (m_cached) {
        const std::vector<qint64> &s = m_cached->starts;
        return link < int(s.size()) ? s[std::size_t(link)] : m_t.recordCount();
    }
    if (link < 0 || link >= int(m_links.size()))
        return m_t.recordCount();
    extendStarts(std::size_t(link) + 1);
    return m_starts[std::size_t(link)];
}

Slot BlockChain::slotOf(qint64 ordinal) const {
    if (m_cached) {
        const std::vector<qint64> &s = m_cached->starts;
        const auto it = std::upper_bound(s.begin(), s.end(), ordinal);
        const int link = int(it - s.begin()) - 1;
        return {link, int(ordinal - s[std::size_t(link)])};
    }
    // The last record is the chain's last: found without adding up the blocks before it, which
    // a run of removals near the front of a long table would have at each return to its end.
    if (ordinal == m_t.recordCount() - 1)
        return lastSlot();
    // The starts are added up only as far as the ordinal needs: after a change near the front
    // (a run of removals from the start of a long table) the records there are found without
    // adding up the whole chain again at each of them.
    std::size_t n = std::min(m_startsKnown, m_links.size());
    extendStarts(n);
    const auto covered = [&] { return n > 0 && m_starts[n - 1] + m_links[n - 1].count > ordinal; };
    while (n < m_links.size() && !covered()) {
        n = std::min(m_links.size(), std::max(n * 2, n + 64));
        extendStarts(n);
    }
    const auto begin = m_starts.cbegin(), end = m_starts.cbegin() + qsizetype(n);
    const auto it = std::upper_bound(begin, end, ordinal);
    const int link = int(it - begin) - 1;
    return {link, int(ordinal - m_starts[std::size_t(link)])};
}

Slot BlockChain::lastSlot() const {
    for (std::size_t i = m_view->size(); i-- > 0;)
        if ((*m_view)[i].count > 0)
            return {int(i), (*m_view)[i].count - 1};
    return {0, 0};
}

// ----------------------------------------------------------------------------------------
// Blocks

void BlockChain::writeCount(char *block, int count) const {
    putLe16(block + 4, quint16(qint16((count - 1) * m_t.header.recordSize)));
}

void BlockChain::setLinks(quint16 block, quint16 next, quint16 prev) {
    char *p = m_t.storage->modify(Storage::Db, block);
    putLe16(p, next);
    putLe16(p + 2, prev);
}

quint16 BlockChain::allocateBlock() {
    quint16 block = 0;
    if (m_t.header.firstFree != 0) {
        const quint16 f = m_t.header.firstFree;
        if (f <= m_t.header.fileBlocks && !m_inChain[f]) {
            const quint16 next = le16(m_t.storage->peek(Storage::Db, f, 2).constData());
            m_t.header.firstFree = next <= m_t.header.fileBlocks && next != f ? next : 0;
            block = f;
        } else {
            m_t.header.firstFree = 0; // a damaged free list is not followed
        }
    }
    if (block == 0) {
        if (m_t.header.fileBlocks == 0xFFFF)
            raise(err::TableFull, QStringLiteral("Tabulka %1 je plná.").arg(shownName(m_t.paths.db)));
        block = quint16(m_t.header.fileBlocks + 1);
        if (block > m_t.storage->pageCount(Storage::Db))
            m_t.storage->append(Storage::Db);
        m_t.header.fileBlocks = block;
        m_inChain.resize(std::size_t(block) + 1, false);
    }
    char *p = m_t.storage->modify(Storage::Db, block);
    std::memset(p, 0, std::size_t(m_t.header.blockSize()));
    writeCount(p, 0);
    m_t.invalidateKeys(block);
    return block;
}

void BlockChain::freeBlock(quint16 block) {
    char *p = m_t.storage->modify(Storage::Db, block);
    std::memset(p, 0, std::size_t(m_t.header.blockSize()));
    putLe16(p, m_t.header.firstFree);
    writeCount(p, 0);
    m_t.header.firstFree = block;
    m_t.invalidateKeys(block);
}

void BlockChain::linkAfter(int link, quint16 block) {
    if (link < 0) { // the first block of an empty chain
        setLinks(block, 0, 0);
        m_t.header.firstBlock = m_t.header.lastBlock = block;
        m_links.insert(m_links.begin(), Link{block, 0, {}});
    } else {
        const quint16 prev = m_links[std::size_t(link)].block;
        const quint16 next = link + 1 < int(m_links.size()) ? m_links[std::size_t(link) + 1].block : 0;
        setLinks(block, next, prev);
        putLe16(m_t.storage->modify(Storage::Db, prev), block);
        if (next)
            putLe16(m_t.storage->modify(Storage::Db, next) + 2, block);
        else
            m_t.header.lastBlock = block;
        m_links.insert(m_links.begin() + link + 1, Link{block, 0, m_links[std::size_t(link)].firstKey});
    }
    m_inChain[block] = true;
    m_t.header.blocksInUse = quint16(m_links.size());
    startsChangedFrom(link + 1);
}

void BlockChain::unlink(int link) {
    const quint16 block = m_links[std::size_t(link)].block;
    const quint16 prev = link > 0 ? m_links[std::size_t(link) - 1].block : 0;
    const quint16 next = link + 1 < int(m_links.size()) ? m_links[std::size_t(link) + 1].block : 0;
    if (prev)
        putLe16(m_t.storage->modify(Storage::Db, prev), next);
    else
        m_t.header.firstBlock = next;
    if (next)
        putLe16(m_t.storage->modify(Storage::Db, next) + 2, prev);
    else
        m_t.header.lastBlock = prev;
    m_links.erase(m_links.begin() + link);
    m_inChain[block] = false;
    m_t.header.blocksInUse = quint16(m_links.size());
    startsChangedFrom(link);
    freeBlock(block);
}

QByteArray BlockChain::recordsOf(int link) {
    const Link &l = m_links[std::size_t(link)];
    return QByteArray(m_t.storage->data(Storage::Db, l.block) + kBlockHeader,
                      l.count * m_t.header.recordSize);
}

void BlockChain::writeRecords(int link, const QByteArray &records) {
    Link &l = m_links[std::size_t(link)];
    const int count = int(records.size() / m_t.header.recordSize);
    char *p = m_t.storage->modify(Storage::Db, l.block);
    std::memcpy(p + kBlockHeader, records.constData(), std::size_t(records.size()));
    std::memset(p + kBlockHeader + records.size(), 0,
                std::size_t(m_t.header.blockSize() - kBlockHeader - records.size()));
    writeCount(p, count);
    l.count = count;
    if (m_t.keyed())
        l.firstKey = count > 0 ? m_t.primary.fromRecord(records.constData())
                               : (link > 0 ? m_links[std::size_t(link) - 1].firstKey : QByteArray());
    m_t.invalidateKeys(l.block);
    startsChangedFrom(link + 1); // its own start stays: only the counts before it make it
}

void BlockChain::insertAt(Slot at, const QByteArray &record, const QByteArray &key) {
    Q_UNUSED(key);
    const int rs = m_t.header.recordSize;
    const int cap = m_t.header.capacity();
    const int count = m_links[std::size_t(at.link)].count;
    if (count < cap) {
        // In place: the records from the slot on move up by one and the new one fills the gap;
        // the bytes past the last record are zero, as a whole write of the block leaves them.
        Q_ASSERT(record.size() == rs);
        Link &l = m_links[std::size_t(at.link)];
        char *block = m_t.storage->modify(Storage::Db, l.block);
        char *p = block + kBlockHeader;
        std::memmove(p + std::size_t(at.slot + 1) * std::size_t(rs),
                     p + std::size_t(at.slot) * std::size_t(rs),
                     std::size_t(count - at.slot) * std::size_t(rs));
        std::memcpy(p + std::size_t(at.slot) * std::size_t(rs), record.constData(), std::size_t(rs));
        const std::size_t used = std::size_t(count + 1) * std::size_t(rs);
        std::memset(p + used, 0, std::size_t(m_t.header.blockSize() - kBlockHeader) - used);
        writeCount(block, count + 1);
        l.count = count + 1;
        if (m_t.keyed() && at.slot == 0) // only a new first record changes the block's first key
            l.firstKey = m_t.primary.fromRecord(p);
        m_t.invalidateKeys(l.block);
        startsChangedFrom(at.link + 1); // its own start stays: only the counts before it make it
        return;
    }
    if (at.link == int(m_links.size()) - 1 && at.slot == count) {
        // Ascending appends fill the blocks completely.
        linkAfter(at.link, allocateBlock());
        writeRecords(at.link + 1, record);
        return;
    }
    QByteArray records = recordsOf(at.link);
    records.insert(at.slot * rs, record);
    const int left = (count + 1) / 2;
    linkAfter(at.link, allocateBlock());
    writeRecords(at.link, records.left(left * rs));
    writeRecords(at.link + 1, records.mid(left * rs));
}

void BlockChain::replaceAt(Slot at, const QByteArray &record) {
    Q_ASSERT(!m_cached); // changes work on links built from the data (trust())
    QByteArray records = recordsOf(at.link);
    records.replace(at.slot * m_t.header.recordSize, m_t.header.recordSize, record);
    writeRecords(at.link, records);
}

void BlockChain::removeAt(Slot at) {
    Q_ASSERT(!m_cached); // changes work on links built from the data (trust())
    const int rs = m_t.header.recordSize;
    QByteArray records = recordsOf(at.link);
    records.remove(at.slot * rs, rs);
    if (!records.isEmpty()) {
        writeRecords(at.link, records);
        mergeIfSparse(at.link);
        return;
    }
    if (m_links.size() == 1) {
        writeRecords(at.link, records); // the last block stays, empty
        return;
    }
    if (m_links[std::size_t(at.link)].block == 1) {
        // Block 1 is never freed: it takes over a neighbour's records.
        const int neighbour = at.link + 1 < int(m_links.size()) ? at.link + 1 : at.link - 1;
        writeRecords(at.link, recordsOf(neighbour));
        unlink(neighbour);
        return;
    }
    unlink(at.link);
}

void BlockChain::mergeIfSparse(int link) {
    const int cap = m_t.header.capacity();
    for (int a : {link, link - 1}) {
        const int b = a + 1;
        if (a < 0 || b >= int(m_links.size()))
            continue;
        if (m_links[std::size_t(a)].count + m_links[std::size_t(b)].count > cap / 2)
            continue;
        const QByteArray merged = recordsOf(a) + recordsOf(b);
        if (m_links[std::size_t(b)].block == 1) {
            writeRecords(b, merged);
            unlink(a);
        } else {
            writeRecords(a, merged);
            unlink(b);
        }
        return;
    }
}

void BlockChain::placeKeyed(const QByteArray &record, const QByteArray &key) {
    Q_ASSERT(!m_cached); // changes work on links built from the data (trust())
    if (m_links.empty())
        linkAfter(-1, allocateBlock());
    Slot s = m_t.primaryBound(key, false);
    if (s.slot == 0 && s.link > 0) // into the block of the predecessor
        s = {s.link - 1, m_links[std::size_t(s.link) - 1].count};
    insertAt(s, record, key);
}

void BlockChain::append(const QByteArray &record) {
    Q_ASSERT(!m_cached); // changes work on links built from the data (trust())
    if (m_links.empty())
        linkAfter(-1, allocateBlock());
    const int last = int(m_links.size()) - 1;
    insertAt({last, m_links[std::size_t(last)].count}, record, {});
}

} // namespace px
