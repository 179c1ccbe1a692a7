#pragma once
// The block chain of a table as the engine keeps it in memory (the primary index: each block of
// the chain in key order with its record count and the sort key of its first record), and its
// copy kept beside the table in NAME.DB-index so that opening a large table need not read the
// first record of every block.
//
// The copy is only a cache: it is taken when it was written for exactly the file that is there
// now (same change counter and counts in the header, same inode, length and change times of
// the .DB, same collator version and sort order) and its checksum holds; the caller then compares a few
// blocks with the file, and every block read later is compared with its entry. Anything else is ignored and
// the chain is built from the data (and the cache written anew when the table closes).

#include "platform/core/VFile.h"

#include <QtCore/QByteArray>

#include <memory>
#include <vector>

namespace px {

struct DbHeader;

struct ChainLink {
    quint16 block = 0;
    int count = 0;
    QByteArray firstKey; // keyed tables: sort key of the first record
    bool operator==(const ChainLink &) const = default;
};

namespace chaincache {

// What a cache is valid for: the .DB file as it was when the chain was read from it.
struct Validity {
    vfs::FileStamp file;
    quint32 changeCounter = 0;
    quint32 records = 0;
    quint16 blocksInUse = 0;
    quint16 fileBlocks = 0;
    quint16 firstBlock = 0;
    quint16 lastBlock = 0;
    int recordSize = 0;
    int keyFields = 0;
    // The first keys are sort keys: they hold only under the collator and the sort order they
    // were made with (two stations of different builds may share a folder).
    quint32 collatorVersion = 0;
    QByteArray sortOrder; // the header's sort-order name, at most SortOrderBytes
    bool operator==(const Validity &) const = default;

    static constexpr int SortOrderBytes = 16;

    static Validity of(const DbHeader &header, const vfs::FileStamp &file);
};

// Tables with fewer blocks open fast without a cache; none is written for them.
constexpr std::size_t MinBlocks = 256;

// The checksum that closes a cache file (8 bytes, little-endian), of the bytes before it.
quint64 checksum(const char *p, qint64 n);

// The bytes of a cache file for `chain`.
QByteArray encode(const Validity &validity, const std::vector<ChainLink> &chain);
// The chain a cache file holds when it was written for `expected` and is whole; false otherwise
// (out is then unspecified). The first keys of `out` are no copies: they lie in `bytes`, which
// must live as long as they do (and as copies of them do; a key changed gets its own bytes).
bool decode(const QByteArray &bytes, const Validity &expected, std::vector<ChainLink> &out);

// Reads the cache at `path`; false when there is none or it does not fit `expected`. `bytes`
// gets the file's bytes, in which the first keys lie (decode), and `fileStamp` the stamp of the
// file they were read from (unknown where the file system cannot tell it).
bool read(vfs::FileSystem &fs, const QString &path, const Validity &expected, std::vector<ChainLink> &out,
          QByteArray &bytes, vfs::FileStamp &fileStamp);

// A chain taken from a cache file and found sound for the .DB its validity describes (the
// caller's checks of the links against the header passed). Shared, never changed: every opening
// of the table that takes it reads the same links.
struct Checked {
    Validity validity;
    QByteArray bytes; // the file's bytes, in which the first keys lie
    std::vector<ChainLink> links;
    std::vector<qint64> starts; // startsOf(links)
};

// The ordinal of each link's first record: the running totals of the counts.
std::vector<qint64> startsOf(const std::vector<ChainLink> &links);

// Chains this program took from cache files, so that opening a large table again costs one look
// at its cache file instead of reading and checking every byte of it anew: the chain checked
// before, when the file at `path` has the stamp it had when it was read (the same bytes) and the
// chain was made for `expected`; null otherwise. Kept by the application object, the least
// recently used going first beyond a bound of memory.
std::shared_ptr<const Checked> recall(vfs::FileSystem &fs, const QString &path, const Validity &expected);
// Keeps a chain read from the file at `path` whose stamp was `fileStamp` (nothing with an
// unknown stamp).
void remember(const QString &path, const vfs::FileStamp &fileStamp, std::shared_ptr<const Checked> chain);
// The chain kept for `path` goes (a block of the table disagreed with it).
void forget(const QString &path);
// Writes the cache beside the table (a new file renamed over the old one, not synced: a cache
// lost in a crash is rebuilt). Failures are ignored: the table works without it.
void write(vfs::FileSystem &fs, const QString &path, const Validity &validity,
           const std::vector<ChainLink> &chain) noexcept;

} // namespace chaincache
} // namespace px
