#include "platform/core/VFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QString real(const QString &path) {
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// A remembered result is given again only while it still names what the path leads to: a link
// pointed elsewhere, a folder renamed or deleted and made again are resolved anew.
TEST(CanonicalPath, FollowsLinksAndFoldersAsTheyChange) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("a/data")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("b/data")));
    const QString link = root + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a"), link));
    const QString folder = link + QStringLiteral("/data");
    const QString file = folder + QStringLiteral("/GFIRMY.DB");
    QFile(root + QStringLiteral("/a/data/GFIRMY.DB")).open(QIODevice::WriteOnly);
    QFile(root + QStringLiteral("/b/data/GFIRMY.DB")).open(QIODevice::WriteOnly);

    for (int pass = 0; pass < 2; ++pass) { // the second pass answers from what was remembered
        EXPECT_EQ(vfs::canonicalPath(folder), real(root + QStringLiteral("/a/data")));
        EXPECT_EQ(vfs::canonicalPath(file), real(root + QStringLiteral("/a/data/GFIRMY.DB")));
        EXPECT_EQ(vfs::canonicalPath(link + QStringLiteral("/data/../data")),
                  real(root + QStringLiteral("/a/data")));
    }

    // The link pointed at the other folder.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/b"), link));
    EXPECT_EQ(vfs::canonicalPath(folder), real(root + QStringLiteral("/b/data")));
    EXPECT_EQ(vfs::canonicalPath(file), real(root + QStringLiteral("/b/data/GFIRMY.DB")));

    // The folder the link leads to renamed, and another made in its place.
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("b"), QStringLiteral("c")));
    EXPECT_EQ(vfs::canonicalPath(folder), QString()) << "nothing is at the path any more";
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("b/data")));
    EXPECT_EQ(vfs::canonicalPath(folder), real(root + QStringLiteral("/b/data")));
    EXPECT_EQ(vfs::canonicalPath(file), QString()) << "the new folder has no such file";

    // A folder reached directly, then renamed: its remembered name is not given again.
    const QString direct = root + QStringLiteral("/c/data");
    EXPECT_EQ(vfs::canonicalPath(direct), real(direct));
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("c"), QStringLiteral("d")));
    EXPECT_EQ(vfs::canonicalPath(direct), QString());
    EXPECT_EQ(vfs::canonicalPath(QString()), QString());
}

// A file's stamp changes with every write, and is unknown when there is no file.
TEST(CanonicalPath, StampOfAPathFollowsItsFile) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("LFIRMA.DB"));
    EXPECT_FALSE(vfs::stampOf(path).known());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    const vfs::FileStamp first = vfs::stampOf(path);
    ASSERT_TRUE(first.known());
    EXPECT_EQ(first.size, 3);
    EXPECT_EQ(first, vfs::defaultFileSystem().open(path, vfs::OpenMode::ReadOnly)->stamp());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("d");
    f.close();
    EXPECT_NE(vfs::stampOf(path), first);
}
