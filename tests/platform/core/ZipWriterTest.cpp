// Zip archives over libzip, read back through libzip: names without folders, the level, the
// total percent, and no half archive after a failure.

#include "platform/core/ZipWriter.h"
#include "platform/core/Exceptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrdinaryUser.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Makes missing folders and replaces an existing file. The file is closed on return, so its bytes
// can be read by the archive code or by another process.
QString Write(const QDir &dir, const QString &name, const QByteArray &bytes) {
    dir.mkpath(QFileInfo(dir.filePath(name)).path());
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

struct Entry {
    QString name;
    QByteArray bytes;
    // The compression method as libzip numbers it, such as ZIP_CM_STORE or ZIP_CM_DEFLATE.
    zip_uint16_t method = 0;
};

// Reads with libzip directly and not with the program's own reader, so a mistake shared by writer
// and reader cannot hide. An archive that does not open gives an empty list, which is why the test
// asserts the number of entries before it looks at them.
std::vector<Entry> ReadBack(const QString &archive) {
    std::vector<Entry> entries;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        // The name in stat belongs to the open archive, so it is copied into a QString before
        // zip_close.
        Entry entry{QString::fromUtf8(stat.name), {}, stat.comp_method};
        if (zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            char buffer[4096];
            zip_int64_t n;
            // zip_fread gives 0 at the end and -1 on an error. Both end the loop, and an error
            // then shows as missing bytes in the comparison.
            while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
                entry.bytes.append(buffer, qsizetype(n));
            zip_fclose(file);
        }
        entries.push_back(entry);
    }
    zip_close(zip);
    return entries;
}

} // namespace

TEST(ZipWriter, FilesWithoutFoldersAtTheLevelWithProgress) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QByteArray page(200000, 'x');
    // The first file lies in a subfolder, yet its entry must be named just Kniha 1.png.
    const QStringList files{Write(dir, QStringLiteral("strany/Kniha 1.png"), page),
                            Write(dir, QStringLiteral("Kniha 2.png"), QByteArray("druha strana"))};
    for (const int level : {0, 6}) {
        SCOPED_TRACE(level);
        const QString archive = dir.filePath(QStringLiteral("Kniha %1.zip").arg(level));
        std::vector<int> percents;
        TZipOptions options;
        options.level = level;
        options.onProgress = [&](int percent) { percents.push_back(percent); };
        WriteZipArchive(archive, files, options);
        const std::vector<Entry> entries = ReadBack(archive);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name, QStringLiteral("Kniha 1.png"));
        EXPECT_EQ(entries[0].bytes, page);
        EXPECT_EQ(entries[0].method, level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
        EXPECT_EQ(entries[1].bytes, QByteArray("druha strana"));
        ASSERT_FALSE(percents.empty());
        // The percent covers the whole archive: counted per file, it would fall back when the
        // second file starts.
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_EQ(percents.back(), 100);
        if (level == 6) {
            EXPECT_LT(QFileInfo(archive).size(), 10000) << "deflated";
        }
    }
}

TEST(ZipWriter, FailuresLeaveNoHalfArchive) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString archive = Write(dir, QStringLiteral("stary.zip"), QByteArray("puvodni"));
    const QString present = Write(dir, QStringLiteral("a.png"), QByteArray("a"));
    // The first file can be read and the second is missing, so the failure concerns only part of
    // the list.
    EXPECT_THROW(WriteZipArchive(archive, {present, dir.filePath(QStringLiteral("chybi.png"))}), EInOutError);
    QFile old(archive);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("puvodni")) << "the older archive stays";
    // The folder neni does not exist and is not made for the archive. An empty list of files,
    // tried next, is refused as well.
    EXPECT_THROW(WriteZipArchive(dir.filePath(QStringLiteral("neni/x.zip")), {present}), EInOutError);
    EXPECT_THROW(WriteZipArchive(dir.filePath(QStringLiteral("prazdny.zip")), {}), EInOutError);
    // Only stary.zip and a.png, the two files made above, may remain after three failed builds.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2) << "no partial files";
}

// A write the system refuses (here a file larger than the process may write, as a full disk
// refuses one) is told in this program's words, not the library's, and the older archive stays.
TEST(ZipWriter, AWriteTheSystemRefusesIsToldInCzech) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString archive = Write(dir, QStringLiteral("stary.zip"), QByteArray("puvodni"));
    // Uneven bytes, 300000 of them, three times what the child below may write to one file.
    QByteArray noise(300000, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) ^ (i >> 5));
    const QString file = Write(dir, QStringLiteral("a.db"), noise);
    const QString told = dir.filePath(QStringLiteral("zprava.txt"));
    // The limit holds for a whole process and an ordinary one cannot raise its hard limit again,
    // so it is set in a child and the test itself stays free of it.
    ChildProcess child([&](const ChildProcess::Link &) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG; by default the signal
        // would end the child before it could report anything.
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TZipOptions stored;
        // Stored without compression, the archive is sure to pass the limit.
        stored.level = 0;
        try {
            WriteZipArchive(archive, {file}, stored);
        } catch (const EInOutError &e) {
            // The child has its own memory, so the message goes back through a file, far smaller
            // than the limit. The exit code 1 says that the expected exception came.
            QFile out(told);
            if (out.open(QIODevice::WriteOnly))
                out.write(e.Message().toUtf8());
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(child.wait(), 1);
    QFile message(told);
    ASSERT_TRUE(message.open(QIODevice::ReadOnly));
    // One arg call fills both places of %1, so the message must name the archive itself twice and
    // not a temporary file.
    EXPECT_EQ(
        QString::fromUtf8(message.readAll()),
        QStringLiteral("Archiv %1 nelze vytvořit.\nSoubor %1 nelze zapsat: soubor by překročil největší "
                       "povolenou velikost.")
            .arg(archive));
    QFile old(archive);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("puvodni"));
}

// What the system refuses while an archive is made is said in Czech, naming the file or folder:
// a file that cannot be read (before the writing starts, or once it runs), and the folder of the
// archive gone before the finished archive takes its name (a pulled medium, another program).
TEST(ZipWriter, AFileThatCannotBeReadAndAFolderGoneAreToldInCzech) {
    enum class What { UnreadableBefore, UnreadableWhileWriting, FolderGone };
    for (const What what : {What::UnreadableBefore, What::UnreadableWhileWriting, What::FolderGone}) {
        SCOPED_TRACE(int(what));
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        QByteArray noise(300000, Qt::Uninitialized);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) ^ (i >> 5));
        const QString first = Write(dir, QStringLiteral("data/CPokl.DB"), noise);
        const QString second = Write(dir, QStringLiteral("data/CDenik.DB"), noise);
        const QString target = dir.filePath(QStringLiteral("zaloha"));
        ASSERT_TRUE(dir.mkpath(QStringLiteral("zaloha")));
        const QString archive = target + QStringLiteral("/novakovi.zip");
        // Without any permission bits the file can no longer be opened, but a descriptor already
        // open would go on reading. The case during writing therefore needs the first progress
        // call to come before the second file is opened.
        const auto unreadable = [&] { ::chmod(QFile::encodeName(second).constData(), 0); };
        TZipOptions options;
        options.level = 1;
        bool once = false;
        if (what == What::UnreadableBefore)
            unreadable();
        else
            options.onProgress = [&](int) {
                // Progress is reported repeatedly, but the disturbance happens only at the first
                // call.
                if (std::exchange(once, true))
                    return;
                if (what == What::UnreadableWhileWriting)
                    unreadable();
                else
                    QDir(target).removeRecursively();
            };
        QString message;
        {
            // Root may read a file whatever its permission bits say, so the build runs as an
            // ordinary user. The block ends this before the permissions are given back and the
            // message is compared.
            const TAsOrdinaryUser user;
            ASSERT_TRUE(user.Holds());
            try {
                WriteZipArchive(archive, {first, second}, options);
                ADD_FAILURE() << "the archive was made";
            } catch (const EInOutError &e) {
                message = e.Message();
            }
        }
        ::chmod(QFile::encodeName(second).constData(), 0644);
        const QString reason =
            what == What::FolderGone
                ? QStringLiteral("Hotový archiv nelze uložit do složky %1: soubor nebo složka "
                                 "neexistuje.")
                      .arg(target)
                : QStringLiteral("Soubor %1 nelze přečíst: přístup byl odepřen.").arg(second);
        // Both texts go into one arg call, so a percent sign inside a path is not taken for
        // another place to fill.
        EXPECT_EQ(message, QStringLiteral("Archiv %1 nelze vytvořit.\n%2").arg(archive, reason));
        EXPECT_FALSE(QFile::exists(archive));
    }
}
