#include "platform/paradox/ChainCache.h"

#include "platform/core/Application.h"
#include "platform/paradox/Collation.h"
#include "platform/paradox/DbHeader.h"
#include "platform/paradox/FieldCodec.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QtEndian>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace px::chaincache {
namespace {

// Version 4: the file closes with a 64-bit checksum taken in 64-byte stripes (version 3 took it in
// 8-byte words, version 2 had a CRC-32); a cache of an earlier version is written anew.
constexpr char kMagic[8] = {'V', 'a', 'r', 'n', 'C', 'h', 'n', '4'};

quint64 word(const char *p) {
    quint64 v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

constexpr quint64 P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full;
// Each lane's own constant, mixed into its words before they are multiplied.
constexpr quint64 kLaneKeys[8] = {0xBE4BA423396CFEB8ull, 0x1CAD21F72C81017Cull, 0xDB979083E96DD4DEull,
                                  0x1F67B3B7A4A44072ull, 0x78E5C0CC4EE679CBull, 0x2172FFCC7DD05A82ull,
                                  0x8E2443F7744608B8ull, 0x4C263A81E69035E0ull};

quint64 mix(quint64 acc, quint64 w) {
    return std::rotl(acc + w * P2, 31) * P1;
}

// One stripe of 64 bytes into eight 64-bit lanes: lane j adds the product of the two halves of its
// word mixed with its constant, and the word of its neighbour (j ^ 1) as it is, so that no bit of
// a word is lost to a zero half. The vector form below computes exactly the same.
void stripe(quint64 lane[8], const char *p) {
    for (int j = 0; j < 8; ++j) {
        const quint64 dk = word(p + 8 * j) ^ kLaneKeys[j];
        lane[j] += (dk & 0xFFFFFFFFu) * (dk >> 32) + word(p + 8 * (j ^ 1));
    }
}

} // namespace

// Eight lanes over the 64-byte stripes, merged and mixed with the rest and the length. Any damage
// changes it but by a chance of about 2^-64; with the stripes taken two lanes at a time by the
// processor's vector unit it runs at the speed of memory, and it is taken over the whole chain
// at every opening of a large table.
quint64 checksum(const char *p, qint64 n) {
    quint64 lane[8] = {P1, P2, ~P1, ~P2, P1 ^ P2, P1 + P2, P1 * P2, ~(P1 * P2)};
    qint64 i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    __m128i acc[4], key[4];
    for (int k = 0; k < 4; ++k) {
        acc[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lane + 2 * k));
        key[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kLaneKeys + 2 * k));
    }
    for (; i + 64 <= n; i += 64)
        for (int k = 0; k < 4; ++k) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16 * k));
            const __m128i dk = _mm_xor_si128(d, key[k]);
            const __m128i product = _mm_mul_epu32(dk, _mm_shuffle_epi32(dk, _MM_SHUFFLE(2, 3, 0, 1)));
            acc[k] =
                _mm_add_epi64(acc[k], _mm_add_epi64(product, _mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2))));
        }
    for (int k = 0; k < 4; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(lane + 2 * k), acc[k]);
#endif
    for (; i + 64 <= n; i += 64)
        stripe(lane, p + i);
    quint64 h = P1;
    for (quint64 l : lane)
        h = mix(h, l);
    for (; i + 8 <= n; i += 8)
        h = mix(h, word(p + i));
    for (; i < n; ++i)
        h = mix(h, quint8(p[i]));
    h ^= quint64(n);
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P1;
    return h ^ (h >> 32);
}

namespace {

constexpr qint64 kMaxBytes = qint64(1) << 28; // far above any real chain (65535 blocks)

class Writer {
public:
    void u16(quint16 v) {
        char b[2];
        codec::putLe16(b, v);
        m_out.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        codec::putLe32(b, v);
        m_out.append(b, 4);
    }
    void u64(quint64 v) {
        u32(quint32(v));
        u32(quint32(v >> 32));
    }
    void bytes(const QByteArray &b) { m_out.append(b); }
    QByteArray &out() { return m_out; }

private:
    QByteArray m_out;
};

class Reader {
public:
    // The bytes of `source` from `from`, `n` of them.
    Reader(const QByteArray &source, qint64 from, qint64 n)
        : m_p(source.constData() + from), m_end(m_p + n) {}
    bool ok() const { return m_ok; }
    quint16 u16() { return take(2) ? codec::le16(m_p - 2) : 0; }
    quint32 u32() { return take(4) ? codec::le32(m_p - 4) : 0; }
    quint64 u64() {
        const quint64 lo = u32();
        return lo | (quint64(u32()) << 32);
    }
    QByteArray bytes(int n) { return take(n) ? QByteArray(m_p - n, n) : QByteArray(); }
    // The same bytes left where they are, in the source (which must outlive them; written to,
    // they get their own copy): the keys of a long chain cost no allocation each.
    QByteArray inPlace(int n) { return take(n) ? QByteArray::fromRawData(m_p - n, n) : QByteArray(); }
    bool atEnd() const { return m_p == m_end; }

private:
    bool take(qint64 n) {
        if (!m_ok || n < 0 || m_end - m_p < n)
            return m_ok = false;
        m_p += n;
        return true;
    }
    const char *m_p;
    const char *m_end;
    bool m_ok = true;
};

void putValidity(Writer &w, const Validity &v) {
    w.u64(v.file.identity.device);
    w.u64(v.file.identity.inode);
    w.u64(quint64(v.file.size));
    w.u64(quint64(v.file.modifiedNs));
    w.u64(quint64(v.file.changedNs));
    w.u32(v.changeCounter);
    w.u32(v.records);
    w.u16(v.blocksInUse);
    w.u16(v.fileBlocks);
    w.u16(v.firstBlock);
    w.u16(v.lastBlock);
    w.u32(quint32(v.recordSize));
    w.u32(quint32(v.keyFields));
    w.u32(v.collatorVersion);
    QByteArray order = v.sortOrder.left(Validity::SortOrderBytes);
    order.resize(Validity::SortOrderBytes, '\0');
    w.bytes(order);
}

Validity getValidity(Reader &r) {
    Validity v;
    v.file.identity.device = r.u64();
    v.file.identity.inode = r.u64();
    v.file.size = qint64(r.u64());
    v.file.modifiedNs = qint64(r.u64());
    v.file.changedNs = qint64(r.u64());
    v.changeCounter = r.u32();
    v.records = r.u32();
    v.blocksInUse = r.u16();
    v.fileBlocks = r.u16();
    v.firstBlock = r.u16();
    v.lastBlock = r.u16();
    v.recordSize = int(r.u32());
    v.keyFields = int(r.u32());
    v.collatorVersion = r.u32();
    v.sortOrder = r.bytes(Validity::SortOrderBytes);
    v.sortOrder.truncate(v.sortOrder.indexOf('\0') < 0 ? v.sortOrder.size() : v.sortOrder.indexOf('\0'));
    return v;
}

} // namespace

Validity Validity::of(const DbHeader &h, const vfs::FileStamp &file) {
    return {file,
            h.changeCounter,
            h.numRecords,
            h.blocksInUse,
            h.fileBlocks,
            h.firstBlock,
            h.lastBlock,
            h.recordSize,
            h.keyFields,
            collation::version(),
            h.sortOrderName.toUtf8().left(SortOrderBytes)};
}

QByteArray encode(const Validity &validity, const std::vector<ChainLink> &chain) {
    Writer w;
    w.out().append(kMagic, sizeof kMagic);
    putValidity(w, validity);
    w.u32(quint32(chain.size()));
    for (const ChainLink &l : chain) {
        w.u16(l.block);
        w.u16(quint16(l.count));
        w.u16(quint16(l.firstKey.size()));
        w.bytes(l.firstKey);
    }
    w.u64(checksum(w.out().constData(), w.out().size()));
    return w.out();
}

bool decode(const QByteArray &bytes, const Validity &expected, std::vector<ChainLink> &out) {
    if (!expected.file.known() || bytes.size() < qsizetype(sizeof kMagic) + 8 ||
        std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return false;
    const qint64 body = bytes.size() - 8;
    if (checksum(bytes.constData(), body) != word(bytes.constData() + body))
        return false;
    Reader r(bytes, sizeof kMagic, body - qint64(sizeof kMagic));
    if (!(getValidity(r) == expected))
        return false;
    const quint32 links = r.u32();
    if (!r.ok() || links > 65535)
        return false;
    out.clear();
    out.reserve(links);
    for (quint32 i = 0; i < links && r.ok(); ++i) {
        ChainLink l;
        l.block = r.u16();
        l.count = r.u16();
        l.firstKey = r.inPlace(r.u16());
        out.push_back(std::move(l));
    }
    return r.ok() && r.atEnd();
}

bool read(vfs::FileSystem &fs, const QString &path, const Validity &expected, std::vector<ChainLink> &out,
          QByteArray &bytes, vfs::FileStamp &fileStamp) {
    fileStamp = {};
    if (!expected.file.known())
        return false;
    try {
        auto file = fs.open(path, vfs::OpenMode::ReadOnly); // raises when there is none
        // The stamp of the very file whose bytes are read: its length, and what recall() knows
        // it by.
        fileStamp = file->stamp();
        const qint64 size = fileStamp.known() ? fileStamp.size : file->size();
        if (size <= 0 || size > kMaxBytes)
            return false;
        bytes = QByteArray(qsizetype(size), Qt::Uninitialized);
        if (file->readAt(0, bytes.data(), size) != size)
            return false;
        return decode(bytes, expected, out);
    } catch (const std::exception &) {
        return false;
    }
}

namespace {

// The memory the chains kept by recall() may take together: the chains of a few dozen tables of a
// million rows.
constexpr qint64 kRememberedBytes = qint64(32) << 20;

struct Remembered {
    vfs::FileStamp fileStamp;
    std::shared_ptr<const Checked> chain;
    qint64 cost = 0;
    quint64 used = 0; // when last taken or kept (a running count)
};

// The chains of the current application object (used from the main thread only).
struct TCheckedChains {
    QHash<QString, Remembered> entries;
    qint64 bytes = 0;
    quint64 clock = 0;
};

TCheckedChains &checkedChains() {
    return CurrentApplication().State<TCheckedChains>();
}

void drop(TCheckedChains &chains, QHash<QString, Remembered>::iterator it) {
    chains.bytes -= it->cost;
    chains.entries.erase(it);
}

} // namespace

std::shared_ptr<const Checked> recall(vfs::FileSystem &fs, const QString &path, const Validity &expected) {
    TCheckedChains &chains = checkedChains();
    const auto it = chains.entries.find(path);
    if (it == chains.entries.end())
        return nullptr;
    if (!(it->chain->validity == expected))
        return nullptr; // a cache for another state of the table: the file may hold the new one
    const vfs::FileStamp now = fs.stampAt(path);
    if (!now.known() || now != it->fileStamp) {
        drop(chains, it);
        return nullptr;
    }
    it->used = ++chains.clock;
    return it->chain;
}

void remember(const QString &path, const vfs::FileStamp &fileStamp, std::shared_ptr<const Checked> chain) {
    if (!fileStamp.known() || !chain)
        return;
    TCheckedChains &chains = checkedChains();
    if (const auto it = chains.entries.find(path); it != chains.entries.end())
        drop(chains, it);
    const qint64 cost =
        chain->bytes.size() + qint64(chain->links.size() * (sizeof(ChainLink) + sizeof(qint64)));
    if (cost > kRememberedBytes)
        return;
    while (chains.bytes + cost > kRememberedBytes && !chains.entries.isEmpty()) {
        auto oldest = chains.entries.begin();
        for (auto it = chains.entries.begin(); it != chains.entries.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        drop(chains, oldest);
    }
    chains.entries.insert(path, Remembered{fileStamp, std::move(chain), cost, ++chains.clock});
    chains.bytes += cost;
}

void forget(const QString &path) {
    TCheckedChains &chains = checkedChains();
    if (const auto it = chains.entries.find(path); it != chains.entries.end())
        drop(chains, it);
}

void write(vfs::FileSystem &fs, const QString &path, const Validity &validity,
           const std::vector<ChainLink> &chain) noexcept {
    if (!validity.file.known())
        return;
    // A name of this process's own, so that two programs closing the table at once do not
    // write into one file.
    const QString temp = path + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    try {
        const QByteArray bytes = encode(validity, chain);
        {
            auto file = fs.open(temp, vfs::OpenMode::Truncate);
            file->writeAt(0, bytes.constData(), bytes.size());
        }
        fs.rename(temp, path);
    } catch (const std::exception &) {
        try {
            fs.remove(temp);
        } catch (const std::exception &) {
        }
    }
}

} // namespace px::chaincache
