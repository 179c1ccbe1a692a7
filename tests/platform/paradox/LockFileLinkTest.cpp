// Outside input at the path of a lock file: a symbolic link there (to a file or a folder
// elsewhere, or to nothing), a folder, a FIFO. The lock file is never opened through it, so no
// byte elsewhere changes; the open is refused with a Czech message naming the file, and no
// attempt waits past its deadline. A folder that cannot be written is told as such.

#include "TestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/paradox/LockFile.h"
#include "tests/support/OrdinaryUser.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace px;
using namespace pxtest;

namespace {

class LockFileLinkTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("data"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("outside/folder"))));
        writeFile(path(QStringLiteral("outside/victim.txt")), kVictim);
        lockPath = path(QStringLiteral("data/PDOXUSRS.LCK"));
    }

    static void writeFile(const QString &file, const QByteArray &bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void link(const QString &target) const {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(lockPath).constData()),
                  0);
    }
    // The refusal: a Czech message naming the lock file, within the time of one wait.
    void expectRefused(const char *word) const {
        QElapsedTimer timer;
        timer.start();
        try {
            const auto file = lock::LockFile::open(lockPath);
            ADD_FAILURE() << "the lock file was opened through what lies at its path";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), err::LockFileError);
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(lockPath)))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(word))) << e.Message().toStdString();
        }
        EXPECT_LT(timer.elapsed(), 3000);
    }

    const QByteArray kVictim = QByteArrayLiteral("seventeen bytes!\n");
    QString lockPath;
};

TEST_F(LockFileLinkTest, ALinkToAFileElsewhereIsRefusedAndTheFileKeepsItsBytes) {
    link(path(QStringLiteral("outside/victim.txt")));
    expectRefused("symbolický odkaz");
    EXPECT_EQ(readFile(path(QStringLiteral("outside/victim.txt"))), kVictim);
    EXPECT_TRUE(QFileInfo(lockPath).isSymLink());
    // Neither counted free nor removed as a stale lock file.
    EXPECT_TRUE(lock::isHeld(lockPath));
    EXPECT_FALSE(lock::removeIfStale(lockPath));
    EXPECT_TRUE(QFileInfo(lockPath).isSymLink());
    EXPECT_EQ(readFile(path(QStringLiteral("outside/victim.txt"))), kVictim);
}

TEST_F(LockFileLinkTest, ALinkToNothingIsRefusedAtOnceAndMakesNoFileWhereItPoints) {
    const QString target = path(QStringLiteral("outside/made.lck"));
    link(target);
    const int was = lock::waitMilliseconds();
    lock::setWaitMilliseconds(0);
    expectRefused("symbolický odkaz");
    lock::setWaitMilliseconds(was);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(lockPath).isSymLink());
    EXPECT_TRUE(lock::isHeld(lockPath));
    EXPECT_FALSE(lock::removeIfStale(lockPath));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(LockFileLinkTest, ALinkToAFolderElsewhereIsRefusedAndNothingAppearsInIt) {
    link(path(QStringLiteral("outside/folder")));
    expectRefused("symbolický odkaz");
    EXPECT_TRUE(QDir(path(QStringLiteral("outside/folder")))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST_F(LockFileLinkTest, AFolderOrAFifoAtThePathIsRefusedWithoutWaiting) {
    ASSERT_TRUE(QDir().mkpath(lockPath));
    try {
        lock::LockFile::open(lockPath);
        ADD_FAILURE() << "a folder was taken for the lock file";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(lockPath)));
    }
    ASSERT_TRUE(QDir().rmdir(lockPath));
    ASSERT_EQ(::mkfifo(QFile::encodeName(lockPath).constData(), 0666), 0);
    expectRefused("není obyčejný soubor");
    EXPECT_FALSE(lock::removeIfStale(lockPath));
}

// A folder that cannot be written gets no lock file: the refusal says so in Czech, naming the
// file and the folder, not the system's English words for the missing file.
TEST_F(LockFileLinkTest, AFolderThatCannotBeWrittenIsToldAsSuch) {
    const QString folder = path(QStringLiteral("data"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    QString message;
    {
        const TAsOrdinaryUser user;
        ASSERT_TRUE(user.Holds());
        try {
            lock::LockFile::open(lockPath);
            ADD_FAILURE() << "a lock file was made in a folder that cannot be written";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), err::LockFileError);
            message = e.Message();
        }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(message, QStringLiteral("Soubor zámků %1 nelze vytvořit: do složky %2 nelze zapisovat (přístup "
                                      "byl odepřen).")
                           .arg(QDir::toNativeSeparators(lockPath), QDir::toNativeSeparators(folder)));
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

TEST_F(LockFileLinkTest, TheChangeStampWaitsNoLongerThanItsDeadline) {
    const auto file = lock::LockFile::open(lockPath);
    // Another station holds the stamp's lock byte and never lets go.
    const int other = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 232;
    fl.l_len = 1;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &fl), 0);
    const int was = lock::waitMilliseconds();
    lock::setWaitMilliseconds(0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(file->moveStamp(), EDBEngineError);
    EXPECT_LT(timer.elapsed(), 3000);
    lock::setWaitMilliseconds(was);
    ::close(other);
    // Let go, the stamp moves on.
    const quint64 before = file->readStamp();
    file->moveStamp();
    EXPECT_NE(file->readStamp(), before);
}

} // namespace
