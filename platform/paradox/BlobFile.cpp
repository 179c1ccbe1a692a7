/*
 * Keeps blobs in 4096-byte blocks behind a header block: up to 2048 bytes as 16-byte chunks of a
 * shared block, larger ones in a run of blocks of their own. A record's descriptor leads to the
 * blob, and read() compares it with what the block says before copying. write() needs the
 * free-space maps that scan() builds, picks or allocates a block, takes a number from nextMod()
 * and returns the new descriptor. release() undoes this and gives emptied blocks back to
 * allocate(). The maps mirror the block contents, so a change to one has to be matched in the
 * other.
 */
#include "platform/paradox/BlobFile.h"

#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"

#include <cstring>

namespace px {
namespace {

using codec::le16;
using codec::le32;
using codec::putLe16;
using codec::putLe32;

constexpr int kSlots = 64;
// 64 entries of 5 bytes from byte 12 end at byte 332, so the first chunk that can hold data is
// number 21, at byte 336.
constexpr int kSlotTable = 12;          // slot entries start here
constexpr int kFirstChunk = 0x150 / 16; // 21
constexpr int kChunks = 256;            // chunk numbers end here
// Type (1 byte), block count (2), blob length (4) and modification number (2) come before the data
// of a large blob.
constexpr int kBigHeader = 9;
constexpr quint8 kTypeBig = 2, kTypeSmall = 3, kTypeFree = 4;

} // namespace

// The caller must supply at least leader + 10 readable bytes at `field`.
BlobRef BlobRef::parse(const char *field, int leader) {
    const char *d = field + leader;
    return {le32(d), le32(d + 4), le16(d + 8)};
}

// Overwrites the ten descriptor bytes and leaves the leader as it is; filling the leader is up to
// the caller.
void BlobRef::store(char *field, int leader) const {
    char *d = field + leader;
    putLe32(d, pointer);
    putLe32(d + 4, length);
    putLe16(d + 8, mod);
}

BlobFile::BlobFile(Storage &storage, QString path) : m_storage(storage), m_path(std::move(path)) {}

QByteArray BlobFile::freshHeader() {
    QByteArray h(BlockSize, '\0');
    char *p = h.data();
    // Byte 0 stays zero, which is what checkHeader() tests for. The count starts at 1, so the
    // first nextMod() on a new file returns 1.
    putLe16(p + 1, 1);
    putLe16(p + 3, 1); // modification count
    const char fixed[] = {char(0x82), char(0x73), char(0x02), char(0x00), char(0x29)};
    std::memcpy(p + 5, fixed, sizeof fixed);
    putLe16(p + 0x0B, 0x1000);
    putLe16(p + 0x0D, 0x1000);
    p[0x10] = 0x10;
    putLe16(p + 0x11, kSlots);
    putLe16(p + 0x13, SmallLimit);
    return h;
}

void BlobFile::checkHeader(const QByteArray &header, qint64 fileSize, const QString &path) {
    if (fileSize < BlockSize || header.size() < BlockSize || header[0] != 0)
        raise(err::BlobCorrupt,
              QStringLiteral("Soubor blobů %1 je poškozen: chybná hlavička.").arg(shownName(path)));
}

// The message gives the byte position in hex as well: block 3 is reported at 0x3000.
void BlobFile::corrupt(quint32 block, const QString &detail) const {
    raise(err::BlobCorrupt, QStringLiteral("Soubor blobů %1 je poškozen: blok %2 (pozice 0x%3): %4")
                                .arg(shownName(m_path))
                                .arg(block)
                                .arg(QString::number(qint64(block) * BlockSize, 16).toUpper(), detail));
}

QByteArray BlobFile::read(const char *field, int leader) {
    const BlobRef ref = BlobRef::parse(field, leader);
    if (ref.length == 0)
        return {};
    // Without a pointer the whole blob has to fit in the leader, so a length above `leader` cannot
    // be honoured and would read into the descriptor.
    if (ref.pointer == 0) {
        if (ref.length > quint32(leader))
            raise(err::BlobCorrupt,
                  QStringLiteral("Soubor blobů %1 je poškozen: záznam uvádí blob o délce %2 B bez "
                                 "odkazu do souboru.")
                      .arg(shownName(m_path))
                      .arg(ref.length));
        return QByteArray(field, qsizetype(ref.length));
    }
    // The low byte is the slot, the rest the block's offset: 0x3005 is slot 5 of block 3. Bits 8
    // to 11 must be zero, since blocks start at multiples of 4096, and block 0 is the file header.
    const quint32 offset = ref.pointer & 0xFFFFFF00u;
    const quint32 slot = ref.pointer & 0xFF;
    const quint32 block = offset / BlockSize;
    if (offset % BlockSize != 0 || block == 0 || block > m_storage.pageCount(Storage::Mb))
        corrupt(block, QStringLiteral("odkaz ze záznamu míří mimo bloky souboru."));
    const QByteArray page = m_storage.read(Storage::Mb, block);
    const char *p = page.constData();
    if (slot == 0xFF) {
        const quint32 blocks = le16(p + 1);
        if (quint8(p[0]) != kTypeBig)
            corrupt(block,
                    QStringLiteral("očekáván blok s jedním blobem, nalezen typ %1.").arg(quint8(p[0])));
        if (le32(p + 3) != ref.length)
            corrupt(block, QStringLiteral("délka blobu %1 nesouhlasí se záznamem (%2).")
                               .arg(le32(p + 3))
                               .arg(ref.length));
        // The run must hold header and data and end inside the file: 5000 bytes plus 9 need two
        // blocks. The sum is made in 64 bits so that a length near 4 GB cannot wrap.
        if (blocks == 0 || qint64(blocks) * BlockSize < qint64(ref.length) + kBigHeader ||
            block + blocks - 1 > m_storage.pageCount(Storage::Mb) ||
            m_storage.pastShortEnd(Storage::Mb, qint64(offset) + kBigHeader + ref.length))
            corrupt(block, QStringLiteral("blob přesahuje konec souboru."));
        QByteArray data;
        data.reserve(qsizetype(ref.length));
        // The first block gives up to 4087 bytes, each later one up to 4096, as those have no
        // header: 5000 bytes are read as 4087 + 913.
        data.append(p + kBigHeader, qsizetype(std::min<quint32>(ref.length, BlockSize - kBigHeader)));
        for (quint32 b = block + 1; quint32(data.size()) < ref.length; ++b) {
            const QByteArray next = m_storage.read(Storage::Mb, b);
            data.append(next.constData(),
                        qsizetype(std::min<quint32>(ref.length - quint32(data.size()), BlockSize)));
        }
        return data;
    }
    if (quint8(p[0]) != kTypeSmall)
        corrupt(block, QStringLiteral("očekáván blok malých blobů, nalezen typ %1.").arg(quint8(p[0])));
    // 0xFF was handled above; 64 to 254 would index past the slot table.
    if (slot >= kSlots)
        corrupt(block, QStringLiteral("neplatné číslo místa %1.").arg(slot));
    const char *e = p + kSlotTable + 5 * slot;
    // An entry holds the first chunk, the number of chunks, a two-byte modification number and the
    // bytes used in the last chunk (1 to 16).
    const int first = quint8(e[0]), chunks = quint8(e[1]), last = quint8(e[4]);
    if (first < kFirstChunk || chunks == 0 || last == 0 || last > 16 || first + chunks > kChunks)
        corrupt(block, QStringLiteral("místo %1 je prázdné nebo neplatné.").arg(slot));
    // 7 chunks with 4 bytes in the last make 6 * 16 + 4 = 100 bytes.
    const quint32 length = quint32((chunks - 1) * 16 + last);
    if (length != ref.length)
        corrupt(block,
                QStringLiteral("délka blobu %1 nesouhlasí se záznamem (%2).").arg(length).arg(ref.length));
    if (m_storage.pastShortEnd(Storage::Mb, qint64(offset) + first * 16 + length))
        corrupt(block, QStringLiteral("blob přesahuje konec souboru."));
    return QByteArray(p + first * 16, qsizetype(length));
}

// Returns the number for the blob being written and leaves its successor in the header. Zero is
// never handed out: a stored 0 counts as 1, and 0xFFFF is followed by 1.
quint16 BlobFile::nextMod() {
    char *h = m_storage.modify(Storage::Mb, 0);
    // The header block is written back with every blob: one that another program damaged since
    // the table opened must not be written back as the table's (the transaction is rolled back).
    checkHeader(QByteArray::fromRawData(h, BlockSize), BlockSize, m_path);
    quint16 current = le16(h + 3);
    if (current == 0)
        current = 1;
    putLe16(h + 3, current == 0xFFFF ? 1 : quint16(current + 1));
    return current;
}

void BlobFile::scan() {
    if (m_scanned)
        return;
    m_free.clear();
    m_subs.clear();
    // Indexed by room, from 0 to the 235 chunks of an empty block.
    m_byRoom.assign(kChunks - kFirstChunk + 1, {});
    const quint32 pages = m_storage.pageCount(Storage::Mb);
    quint32 k = 1;
    while (k <= pages) {
        // Only the block header and the slot table are looked at, past the page cache.
        QByteArray head = m_storage.peek(Storage::Mb, k, kSlotTable + 5 * kSlots);
        if (head.size() < kSlotTable + 5 * kSlots) // a last block cut short reads as zeros
            head.append(kSlotTable + 5 * kSlots - head.size(), '\0');
        const char *p = head.constData();
        const quint8 type = quint8(p[0]);
        const quint32 blocks = le16(p + 1);
        if (type == kTypeBig || type == kTypeFree) {
            // The count is the step to the next header, so with a bad one the following block
            // boundaries are unknown. Blocks already learnt stay usable.
            if (blocks == 0 || k + blocks - 1 > pages)
                break; // nothing behind a damaged block is reused
            if (type == kTypeFree)
                m_free[k] = blocks;
            // The other blocks of a run have no valid header of their own and must be jumped over,
            // or blob data would be taken for block types.
            k += blocks;
        } else if (type == kTypeSmall) {
            SubBlock &sub = m_subs[k];
            for (int s = 0; s < kSlots; ++s) {
                const char *e = p + kSlotTable + 5 * s;
                const int first = quint8(e[0]), chunks = quint8(e[1]);
                if (first == 0 || e[4] == 0) {
                    ++sub.freeSlots;
                    continue;
                }
                // A damaged entry can point beyond chunk 255; the second bound keeps the index
                // inside the bitset.
                for (int c = first; c < first + chunks && c < kChunks; ++c)
                    sub.used.set(std::size_t(c));
            }
            setRoom(k, sub);
            ++k;
        } else {
            ++k; // unknown content: left alone
        }
    }
    m_scanned = true;
}

void BlobFile::reset() {
    m_scanned = false;
    m_free.clear();
    m_subs.clear();
    m_byRoom.clear();
}

// Recomputes the longest free run and moves the block to the matching set. Call it after each
// change to `used` or `freeSlots`; `sub.room` must still name the set the block is in, with 0
// meaning none.
void BlobFile::setRoom(quint32 block, SubBlock &sub) {
    int room = 0;
    // Free chunks are of no use without a slot to describe them, so such a block gets room 0 and
    // is not offered.
    if (sub.freeSlots > 0) {
        int run = 0;
        for (int c = kFirstChunk; c < kChunks; ++c) {
            run = sub.used.test(std::size_t(c)) ? 0 : run + 1;
            room = std::max(room, run);
        }
    }
    if (room == sub.room)
        return;
    if (sub.room > 0)
        m_byRoom[std::size_t(sub.room)].erase(block);
    if (room > 0)
        m_byRoom[std::size_t(room)].insert(block);
    sub.room = room;
}

// The block whose room fits `chunks` most tightly (the first such block of the file), or 0.
quint32 BlobFile::blockWithRoom(int chunks) const {
    for (std::size_t r = std::size_t(chunks); r < m_byRoom.size(); ++r)
        if (!m_byRoom[r].empty())
            return *m_byRoom[r].begin();
    // 0 cannot be mistaken for a result, because block 0 is the file header.
    return 0;
}

// Takes the first free run that is long enough, lowest block first, and otherwise extends the
// file. Returns the first block; the caller writes its type.
quint32 BlobFile::allocate(quint32 blocks) {
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        if (it->second < blocks)
            continue;
        const quint32 start = it->first, have = it->second;
        m_free.erase(it);
        // The remainder needs its own header for a later scan() to find it: 2 blocks out of a run
        // of 5 at block 10 leave a run of 3 at block 12.
        if (have > blocks) {
            m_free[start + blocks] = have - blocks;
            char *rest = m_storage.modify(Storage::Mb, start + blocks);
            rest[0] = char(kTypeFree);
            putLe16(rest + 1, quint16(have - blocks));
        }
        for (quint32 b = start; b < start + blocks; ++b)
            std::memset(m_storage.modify(Storage::Mb, b), 0, BlockSize);
        return start;
    }
    // Block numbers stay below 2^20, so that block * 4096 still fits the 32-bit pointer.
    if (qint64(m_storage.pageCount(Storage::Mb)) + blocks >= (qint64(1) << 20))
        raise(err::TableFull, QStringLiteral("Soubor blobů %1 je plný.").arg(shownName(m_path)));
    const quint32 start = m_storage.append(Storage::Mb);
    for (quint32 i = 1; i < blocks; ++i)
        m_storage.append(Storage::Mb);
    return start;
}

BlobRef BlobFile::write(const QByteArray &stored) {
    scan();
    const quint32 length = quint32(stored.size());
    BlobRef ref;
    ref.length = length;
    if (length <= SmallLimit) {
        // Rounds up: 100 bytes take 7 chunks. The limit of 2048 takes 128, which an empty block
        // with its 235 always has.
        const int chunks = int((length + 15) / 16);
        quint32 block = blockWithRoom(chunks);
        int firstChunk = -1;
        if (block != 0) {
            const SubBlock &sub = m_subs[block];
            int run = 0;
            // Takes the first run that is long enough, not the longest one. The block's room
            // guarantees that there is one.
            for (int c = kFirstChunk; c < kChunks && firstChunk < 0; ++c) {
                run = sub.used.test(std::size_t(c)) ? 0 : run + 1;
                if (run == chunks)
                    firstChunk = c - chunks + 1;
            }
        } else {
            block = allocate(1);
            char *p = m_storage.modify(Storage::Mb, block);
            p[0] = char(kTypeSmall);
            putLe16(p + 1, 1);
            // Its room is still 0, so it is in no set until setRoom() below enters it.
            SubBlock fresh;
            fresh.freeSlots = kSlots;
            m_subs[block] = fresh;
            firstChunk = kFirstChunk;
        }
        ref.mod = nextMod();
        SubBlock &sub = m_subs[block];
        char *p = m_storage.modify(Storage::Mb, block);
        int slot = kSlots - 1; // slots are taken from the top
        // A slot is free by the same test that scan() counts with, so a block with room has one. A
        // new block's first blob gets slot 63.
        for (; slot >= 0; --slot) {
            const char *e = p + kSlotTable + 5 * slot;
            if (e[0] == 0 || e[4] == 0)
                break;
        }
        // Clears what an earlier blob left in the chunks: 100 bytes occupy 112, and the last 12
        // stay zero.
        std::memset(p + firstChunk * 16, 0, std::size_t(chunks) * 16);
        std::memcpy(p + firstChunk * 16, stored.constData(), length);
        char *e = p + kSlotTable + 5 * slot;
        e[0] = char(firstChunk);
        e[1] = char(chunks);
        putLe16(e + 2, ref.mod);
        // A full last chunk is stored as 16, because 0 here marks the slot as free.
        e[4] = char(length % 16 == 0 ? 16 : length % 16);
        for (int c = firstChunk; c < firstChunk + chunks; ++c)
            sub.used.set(std::size_t(c));
        --sub.freeSlots;
        setRoom(block, sub);
        // Block 3 with slot 63 gives 0x303F.
        ref.pointer = block * BlockSize | quint32(slot);
        return ref;
    }
    // Rounds up with the header included: 4087 bytes fit one block, 4088 need two.
    const quint32 blocks = (length + kBigHeader + BlockSize - 1) / BlockSize;
    // The block header has two bytes for the count. Raised before anything is allocated.
    if (blocks > 0xFFFF)
        raise(err::RecordTooBig, QStringLiteral("Blob o délce %1 bajtů je pro soubor %2 příliš velký.")
                                     .arg(length)
                                     .arg(shownName(m_path)));
    const quint32 block = allocate(blocks);
    ref.mod = nextMod();
    quint32 done = 0;
    for (quint32 b = 0; b < blocks; ++b) {
        char *p = m_storage.modify(Storage::Mb, block + b);
        int at = 0;
        if (b == 0) {
            p[0] = char(kTypeBig);
            putLe16(p + 1, quint16(blocks));
            putLe32(p + 3, length);
            putLe16(p + 7, ref.mod);
            at = kBigHeader;
        }
        const quint32 n = std::min<quint32>(length - done, quint32(BlockSize - at));
        std::memcpy(p + at, stored.constData() + done, n);
        done += n;
    }
    ref.pointer = block * BlockSize | 0xFF;
    return ref;
}

// Writes a free header at `start` and then joins the run with its neighbours. If the run before
// absorbs it, this header ends up inside the larger run, where scan() skips it.
void BlobFile::markFree(quint32 start, quint32 blocks) {
    char *p = m_storage.modify(Storage::Mb, start);
    p[0] = char(kTypeFree);
    putLe16(p + 1, quint16(blocks));
    addFree(start, blocks);
}

// Merges adjacent free runs as long as the total fits the 16-bit count: with 10-11 and 15-17 free,
// freeing 12-14 leaves one run of 8 blocks at 10.
void BlobFile::addFree(quint32 start, quint32 blocks) {
    auto next = m_free.lower_bound(start);
    if (next != m_free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start && prev->second + blocks <= 0xFFFF) {
            start = prev->first;
            blocks += prev->second;
            m_free.erase(prev);
        }
    }
    next = m_free.lower_bound(start);
    if (next != m_free.end() && start + blocks == next->first && blocks + next->second <= 0xFFFF) {
        blocks += next->second;
        m_free.erase(next);
    }
    m_free[start] = blocks;
    char *p = m_storage.modify(Storage::Mb, start);
    p[0] = char(kTypeFree);
    putLe16(p + 1, quint16(blocks));
}

void BlobFile::release(const BlobRef &ref) {
    if (!ref.inMbFile())
        return;
    scan();
    const quint32 offset = ref.pointer & 0xFFFFFF00u;
    const quint32 slot = ref.pointer & 0xFF;
    const quint32 block = offset / BlockSize;
    if (offset % BlockSize != 0 || block == 0 || block > m_storage.pageCount(Storage::Mb))
        return;
    const QByteArray page = m_storage.read(Storage::Mb, block);
    const char *p = page.constData();
    if (slot == 0xFF) {
        const quint32 blocks = le16(p + 1);
        // The block must still describe this very blob; freeing on a mismatch could give away
        // another blob's blocks.
        if (quint8(p[0]) != kTypeBig || le32(p + 3) != ref.length || blocks == 0 ||
            block + blocks - 1 > m_storage.pageCount(Storage::Mb))
            return;
        markFree(block, blocks);
        return;
    }
    if (quint8(p[0]) != kTypeSmall || slot >= kSlots)
        return;
    const char *e = p + kSlotTable + 5 * slot;
    const int first = quint8(e[0]), chunks = quint8(e[1]);
    if (first < kFirstChunk || e[4] == 0 || first + chunks > kChunks)
        return;
    char *w = m_storage.modify(Storage::Mb, block);
    // Clearing the entry frees the slot. The data bytes stay until write() clears the chunks for a
    // new blob.
    std::memset(w + kSlotTable + 5 * slot, 0, 5);
    auto it = m_subs.find(block);
    // scan() stops at a damaged block, so a block behind it is not in the map: its slot is
    // cleared, but its space is not offered.
    if (it == m_subs.end())
        return;
    for (int c = first; c < first + chunks; ++c)
        it->second.used.reset(std::size_t(c));
    // With its last blob gone, the block becomes free as a whole. It has to leave both small-blob
    // maps first, or blockWithRoom() would offer a block that allocate() can also hand out.
    if (++it->second.freeSlots == kSlots) {
        if (it->second.room > 0)
            m_byRoom[std::size_t(it->second.room)].erase(block);
        m_subs.erase(it);
        markFree(block, 1);
        return;
    }
    setRoom(block, it->second);
}

} // namespace px
