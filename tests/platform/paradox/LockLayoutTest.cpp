// A lock takes the mutex byte of its resource through the holder's tag byte with one call; a
// station of an earlier version locks the two bytes apart. Both exclude each other, and a
// refused station still names a holder of either kind.

#include "TestSupport.h"

#include "platform/paradox/Journal.h"
#include "platform/paradox/LockFile.h"
#include "tests/support/ChildProcess.h"

#include <QtCore/QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace px;
using namespace pxtest;

namespace {

// The lock file's layout (LockFile.h).
constexpr qint64 kSlotSize = 256;
// Slots end at 1024 * 256 bytes, far below 4 GiB, so a slot's lock never overlaps a resource's.
// Locks may lie past the end of the file, which does not grow for them.
constexpr qint64 kResourceBase = qint64(1) << 32;
constexpr qint64 kResourceSize = 2048;
// One tag byte per slot: slots 0 to 1023 fill bytes 1024 to 2047 of the resource's span. Resource
// 3 and slot 5 give the mutex byte 2^32 + 6144 and the tag byte 1029 further on.
constexpr qint64 kTagOffset = 1024;

// Never waits: a conflict returns false at once. The lock belongs to the open file description,
// not the process, and the zeroed l_pid is required for that kind.
bool rangeLock(int fd, short type, qint64 start, qint64 len) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(len);
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// A station of the earlier version, by hand: a slot claimed and named, then a lock of the
// mutex byte with the tag byte locked apart.
class EarlierStation {
public:
    // Takes the first slot whose byte 0 it can lock and keeps that lock as long as the descriptor
    // is open.
    explicit EarlierStation(const QString &lockFile) {
        m_fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR);
        for (int i = 0; i < 1024 && m_slot < 0; ++i)
            if (rangeLock(m_fd, F_WRLCK, i * kSlotSize, 1))
                m_slot = i;
        // The literal is split because a hex escape swallows all hex digits after it, and 4242
        // would join \x1F.
        const QByteArray payload = QByteArrayLiteral("bob\x1Fstanice\x1F"
                                                     "4242");
        QByteArray slot("VXS1", 4);
        slot.append(char(payload.size()));
        slot.append('\0');
        slot.append(payload);
        const quint32 crc = px::crc32(payload.constData(), payload.size());
        for (int i = 0; i < 4; ++i)
            slot.append(char((crc >> (8 * i)) & 0xFF));
        // Written from byte 1, since byte 0 of the slot carries the lock.
        [[maybe_unused]] const ssize_t n =
            ::pwrite(m_fd, slot.constData(), size_t(slot.size()), m_slot * kSlotSize + 1);
    }
    // Closing the descriptor drops the slot, tag and mutex locks together.
    ~EarlierStation() { ::close(m_fd); }
    // The tag goes first, so a held mutex byte always has a tag that leads to its holder's slot.
    bool lock(quint64 res, short type) {
        const qint64 at = kResourceBase + qint64(res) * kResourceSize;
        return rangeLock(m_fd, F_RDLCK, at + kTagOffset + m_slot, 1) && rangeLock(m_fd, type, at, 1);
    }
    // Reverse order of lock(), so the mutex byte is never held without its tag.
    void unlock(quint64 res) {
        const qint64 at = kResourceBase + qint64(res) * kResourceSize;
        rangeLock(m_fd, F_UNLCK, at, 1);
        rangeLock(m_fd, F_UNLCK, at + kTagOffset + m_slot, 1);
    }

private:
    int m_fd = -1;
    int m_slot = -1;
};

class LockLayoutTest : public TempDirTest {};

} // namespace

TEST_F(LockLayoutTest, LocksOfTheEarlierLayoutAndOursExcludeEachOtherAndNameTheirHolder) {
    lock::setUserName(QStringLiteral("alice"));
    const QString path = this->path(QStringLiteral("PDOXUSRS.LCK"));
    auto file = lock::LockFile::open(path);
    const quint64 res = lock::tableResource(QStringLiteral("Sklad.DB"), lock::WriteRes);
    int owner = 0;
    // The letters fix the order of both sides: each waits for the other's letter before it touches
    // the resource again.
    ChildProcess bob([&](const ChildProcess::Link &link) {
        EarlierStation station(path);
        if (!station.lock(res, F_WRLCK))
            return 1;
        link.tell('l');
        link.await();
        station.unlock(res);
        link.tell('u');
        link.await();
        // Ours held now: the earlier layout's lock is refused, shared or exclusive.
        const bool refused = !station.lock(res, F_RDLCK) && !station.lock(res, F_WRLCK);
        link.tell(refused ? 'r' : 'x');
        link.await();
        return 0;
    });
    ASSERT_EQ(bob.await(), 'l');
    for (const lock::Mode mode : {lock::Mode::Shared, lock::Mode::Exclusive}) {
        lock::Conflict conflict;
        EXPECT_FALSE(file->tryLock(res, mode, &owner, &conflict));
        EXPECT_FALSE(conflict.here);
        // The name comes from the payload written by hand into the slot.
        EXPECT_EQ(conflict.user, QStringLiteral("bob"));
    }
    bob.tell('g');
    ASSERT_EQ(bob.await(), 'u');
    ASSERT_TRUE(file->tryLock(res, lock::Mode::Exclusive, &owner));
    bob.tell('g');
    EXPECT_EQ(bob.await(), 'r');
    // Until this letter the child stays in its last await.
    bob.tell('q');
    EXPECT_EQ(bob.wait(), 0);
    file->unlock(res, &owner);
}

TEST_F(LockLayoutTest, LocksGivenBackTogetherLeaveTheLocksOfOtherOwnersInPlace) {
    lock::setUserName(QStringLiteral("alice"));
    const QString path = this->path(QStringLiteral("PDOXUSRS.LCK"));
    auto file = lock::LockFile::open(path);
    // Both are zero: owners are told apart by address, not by value.
    int mine = 0, other = 0;
    std::vector<quint64> records;
    for (int i = 0; i < 40; ++i)
        records.push_back(lock::recordResource(QStringLiteral("Sklad.DB"), QByteArray::number(i)));
    // Indexes 3, 8, ... 38 go to the other owner, 8 of the 40 records.
    for (std::size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(file->tryLock(records[i], lock::Mode::Exclusive, i % 5 == 3 ? &other : &mine));
    // A resource both hold (shared): it stays held by the other owner.
    ASSERT_TRUE(file->tryLock(records[0] + 1, lock::Mode::Shared, &mine));
    ASSERT_TRUE(file->tryLock(records[0] + 1, lock::Mode::Shared, &other));
    file->unlockAll(&mine);
    ChildProcess bob([&](const ChildProcess::Link &) {
        lock::setUserName(QStringLiteral("bob"));
        auto theirs = lock::LockFile::open(path);
        int owner = 0;
        int wrong = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            lock::Conflict conflict;
            const bool got = theirs->tryLock(records[i], lock::Mode::Exclusive, &owner, &conflict);
            const bool othersLock = i % 5 == 3;
            // Equality covers both errors: a record taken though still held, or refused though
            // given back.
            if (got == othersLock || (!got && conflict.user != QStringLiteral("alice")))
                ++wrong;
        }
        // Exclusive must fail because the other owner still shares it; shared must succeed because
        // nobody holds it exclusively.
        if (theirs->tryLock(records[0] + 1, lock::Mode::Exclusive, &owner) ||
            !theirs->tryLock(records[0] + 1, lock::Mode::Shared, &owner))
            ++wrong;
        return wrong;
    });
    EXPECT_EQ(bob.wait(), 0);
}
