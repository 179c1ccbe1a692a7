// A file the program keeps as its own, opened for reading: read as any file, but a symbolic link
// at its path is never followed (ELOOP, in Czech), and a folder or a FIFO is refused at once
// (a FIFO would block a plain open until someone writes into it).

#include "platform/core/VFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

TEST(ReadOwn, ReadsAFileAndRefusesALinkAFolderAndAFifo) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    vfs::FileSystem &fs = vfs::defaultFileSystem();
    const QString file = tmp.filePath(QStringLiteral("own.bin"));
    {
        const auto out = fs.open(file, vfs::OpenMode::Truncate);
        out->writeAt(0, "bytes", 5);
    }
    char buffer[8] = {};
    EXPECT_EQ(fs.open(file, vfs::OpenMode::ReadOwn)->readAt(0, buffer, 8), 5);
    EXPECT_EQ(QByteArray(buffer, 5), QByteArray("bytes"));

    const auto refused = [&](const QString &path, int error) {
        try {
            fs.open(path, vfs::OpenMode::ReadOwn);
            ADD_FAILURE() << path.toStdString() << " was opened";
        } catch (const vfs::EInOutError &e) {
            EXPECT_EQ(e.errorNumber(), error) << path.toStdString();
            EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(path))) << e.Message().toStdString();
        }
    };
    const QString link = tmp.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    refused(link, ELOOP);
    const QString dangling = tmp.filePath(QStringLiteral("dangling"));
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dangling).constData()), 0);
    refused(dangling, ELOOP);
    refused(tmp.path(), EINVAL);
    const QString fifo = tmp.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    refused(fifo, EINVAL);
    refused(tmp.filePath(QStringLiteral("none")), ENOENT);
}
