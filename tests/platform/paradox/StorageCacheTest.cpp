// The page cache of a table's files: bounded by its memory, it forgets the pages used least
// recently, keeps nearly all of its memory in use (random reads hit it in proportion to what it
// holds), and hands out every page's own bytes however often it is trimmed or dropped.

#include "TestSupport.h"

#include "platform/core/VFile.h"
#include "platform/paradox/Storage.h"

#include <QtCore/QRandomGenerator>

using namespace px;

namespace {

using StorageCacheTest = pxtest::TempDirTest;

constexpr int kHeader = 2048;
constexpr int kPageSize = 1024;
constexpr int kPages = 400;
constexpr qint64 kLimit = 64 * kPageSize;

QByteArray pageBytes(int page) {
    QByteArray b(kPageSize, char(page % 251));
    std::memcpy(b.data(), &page, sizeof page);
    return b;
}

// Writes a file of kPages pages (each its own bytes) and gives it to the storage as its .DB.
void attachPages(Storage &s, const QString &file, vfs::OpenMode mode) {
    QByteArray bytes(kHeader, '\0');
    for (int p = 1; p <= kPages; ++p)
        bytes += pageBytes(p);
    pxtest::writeFile(file, bytes);
    s.attach(Storage::Db, vfs::defaultFileSystem().open(file, mode), kHeader, kPageSize);
}

int cachedPages(const Storage &s) {
    int n = 0;
    for (int p = 1; p <= kPages; ++p)
        n += s.cached(Storage::Db, quint32(p)) ? 1 : 0;
    return n;
}

TEST_F(StorageCacheTest, KeepsRecentPagesAndNearlyAllItsMemoryInUse) {
    Storage s(vfs::defaultFileSystem(), path("Stranky.DB-journal"), kLimit);
    attachPages(s, path("Stranky.DB"), vfs::OpenMode::ReadOnly);

    QRandomGenerator rng(20261214);
    int sinceDrop = 0;
    for (int i = 1; i <= 6000; ++i, ++sinceDrop) {
        const int page = 1 + int(rng.bounded(kPages));
        ASSERT_EQ(s.read(Storage::Db, quint32(page)), pageBytes(page)) << i;
        ASSERT_EQ(s.read(Storage::Db, 1), pageBytes(1)) << i; // in use all the time
        const int n = cachedPages(s);
        ASSERT_LE(n * kPageSize, kLimit + kPageSize) << i;
        if (sinceDrop > 300) { // the cache has been full and trimmed since it was dropped
            ASSERT_GE(n * kPageSize, kLimit - kLimit / 8) << i;
            ASSERT_TRUE(s.cached(Storage::Db, 1)) << i;
        }
        if (i % 2000 == 0) { // as when another program committed: everything is read anew
            s.dropCache();
            ASSERT_EQ(cachedPages(s), 0);
            sinceDrop = 0;
        }
    }
}

// Inside a transaction: a reader keeps the bytes it read while the page changes after it (the
// page is shared, not copied, until it changes); pages read ahead in one read are the file's,
// and the run stops at a page the transaction holds changed; a rollback gives the file's
// bytes back.
TEST_F(StorageCacheTest, InATransactionReadersKeepTheirBytesAndReadAheadStopsAtAChangedPage) {
    Storage s(vfs::defaultFileSystem(), path("Stranky.DB-journal"), kLimit);
    attachPages(s, path("Stranky.DB"), vfs::OpenMode::ReadWrite);
    s.begin();

    const QByteArray before = s.read(Storage::Db, 5);
    s.modify(Storage::Db, 5)[100] = 'A';
    const QByteArray first = s.read(Storage::Db, 5);
    s.modify(Storage::Db, 5)[100] = 'B';
    EXPECT_EQ(before, pageBytes(5));
    EXPECT_EQ(first[100], 'A');
    EXPECT_EQ(s.read(Storage::Db, 5)[100], 'B');

    s.prefetch(Storage::Db, 1, 8); // pages 1..4: page 5 is held changed
    for (int p = 1; p <= 4; ++p) {
        EXPECT_TRUE(s.cached(Storage::Db, quint32(p))) << p;
        EXPECT_EQ(s.read(Storage::Db, quint32(p)), pageBytes(p)) << p;
    }
    EXPECT_FALSE(s.cached(Storage::Db, 6));
    EXPECT_EQ(s.read(Storage::Db, 5)[100], 'B');
    s.prefetch(Storage::Db, kPages - 2, 8); // the last pages: the run ends with the file
    for (int p = kPages - 2; p <= kPages; ++p)
        EXPECT_EQ(s.read(Storage::Db, quint32(p)), pageBytes(p)) << p;

    s.rollback();
    EXPECT_EQ(s.read(Storage::Db, 5), pageBytes(5));
}

} // namespace
