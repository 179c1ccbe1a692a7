// Zip archives read back: entries under their stored paths, the comment, extraction checked
// against the CRC, a damaged, truncated or foreign file refused, a stopped build leaving no
// archive, and stored paths that would leave their target folder recognised.

#include "platform/core/ZipReader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ZipWriter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace zipreader_test {

// Makes the folders on the way, replaces a file already there and returns its full path. The file
// is closed on return, so the archive code finds all the bytes on disk.
QString Put(const QDir &dir, const QString &name, const QByteArray &bytes) {
    dir.mkpath(QFileInfo(dir.filePath(name)).path());
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// A file that cannot be opened reads as empty, so the callers compare with contents that are not
// empty.
QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace zipreader_test

using namespace zipreader_test;

TEST(ZipReader, StoredPathsCommentAndExtraction) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QByteArray table(70000, 'T');
    // Each entry pairs the file on disk with the path stored in the archive. The two differ here,
    // so a reader that gave back the source path would be caught.
    const std::vector<TZipEntry> entries{
        {Put(dir, QStringLiteral("src/LFirmaUc.db"), table),
         QStringLiteral("data/novakovi/ldata/s/LFirmaUc.db")},
        {Put(dir, QStringLiteral("src/obsah.ini"), "[Verze]\r\nMajor=3\r\n"), QStringLiteral("obsah.ini")}};
    TZipOptions options;
    options.level = 9;
    // The line break and the accented letters have to come back unchanged.
    options.comment = QStringLiteral("Záloha programu\r\n- účty domácnosti");
    const QString archive = dir.filePath(QStringLiteral("0315vše.zip"));
    WriteZipEntries(archive, entries, options);

    const TZipReader zip(archive);
    ASSERT_EQ(zip.Entries().size(), 2u);
    EXPECT_EQ(zip.Entries()[0].name, QStringLiteral("data/novakovi/ldata/s/LFirmaUc.db"));
    EXPECT_EQ(zip.Entries()[0].size, table.size());
    EXPECT_EQ(zip.Entries()[1].name, QStringLiteral("obsah.ini"));
    EXPECT_EQ(zip.Comment(), options.comment);
    // Verify reports damage by throwing, so returning is the whole check.
    zip.Verify();
    // Neither out nor out/deep exists yet; Extract has to make them.
    const QString target = dir.filePath(QStringLiteral("out/deep/LFirmaUc.db"));
    zip.Extract(0, target);
    EXPECT_EQ(Read(target), table);
}

TEST(ZipReader, DamagedTruncatedAndForeignFilesAreRefused) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QByteArray payload = QByteArray("0123456789abcdef").repeated(4096);
    const QString archive = dir.filePath(QStringLiteral("good.zip"));
    TZipOptions stored;
    stored.level = 0; // the bytes lie in the file as they are, so one can be changed
    WriteZipEntries(archive, {{Put(dir, QStringLiteral("a.db"), payload), QStringLiteral("a.db")}}, stored);
    const QByteArray good = Read(archive);

    QByteArray flipped = good;
    // A search without a hit gives -1 and so 999 here, which the assertion below stops before a
    // wrong byte is changed. A real hit lies after the entry's header and gives more than 1000.
    const qsizetype at = flipped.indexOf(payload.left(64)) + 1000;
    ASSERT_GT(at, 1000);
    // XOR with a value other than zero is sure to change the byte, while the length and the
    // directory stay as they were. Only the CRC can tell.
    flipped[at] = flipped[at] ^ 0x5a;
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"truncated.zip", good.left(good.size() / 2)},
                 {"flipped.zip", flipped},
                 {"text.zip", QByteArray("Toto není zip archiv.\r\n")},
                 {"empty.zip", QByteArray()}};
    for (const auto &c : cases) {
        const QString path = Put(dir, QLatin1String(c.name), c.bytes);
        try {
            // Some files fail on opening and others only when their data is checked, so both calls
            // stand in the try block and must give the same kind of message.
            const TZipReader zip(path);
            zip.Verify();
            ADD_FAILURE() << c.name << " was read";
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Archiv "))) << c.name;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nelze přečíst"))) << c.name;
        }
    }
    // A damaged entry never replaces the file it would be extracted over.
    const QString kept = Put(dir, QStringLiteral("kept/a.db"), "stávající data");
    // Opening succeeds because the archive's directory is intact; the damage shows only when the
    // entry is read. The file was left by the loop above.
    const TZipReader damaged(dir.filePath(QStringLiteral("flipped.zip")));
    EXPECT_THROW(damaged.Extract(0, kept), EInOutError);
    EXPECT_EQ(Read(kept), QByteArray("stávající data"));
}

TEST(ZipReader, AStoppedBuildLeavesTheOlderArchive) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // Plain text stands in for the older archive, as only its bytes are compared.
    const QString archive = Put(dir, QStringLiteral("stara.zip"), "starší záloha");
    TZipOptions options;
    // The answer is yes from the first question on, so the build is stopped before it can finish.
    options.stopRequested = [] { return true; };
    EXPECT_THROW(
        WriteZipEntries(archive,
                        {{Put(dir, QStringLiteral("a.db"), QByteArray(300000, 'a')), QStringLiteral("a.db")}},
                        options),
        EUserCancelled);
    EXPECT_EQ(Read(archive), QByteArray("starší záloha"));
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral(".part")));

    // What a killed run left beside the archive goes with the next build there; other files stay.
    for (const char *name : {"stara.zip.part", "stara.zip.part.Ab12Cd", "stara.zip.partner", "jina.zip.part"})
        Put(dir, QLatin1String(name), "zbytek");
    // The clean-up must tell .part and .part.Ab12Cd from .partner: matching the beginning of the
    // name alone would delete a file that is not its own. The leftover of jina.zip belongs to
    // another archive.
    WriteZipEntries(archive, {{dir.filePath(QStringLiteral("a.db")), QStringLiteral("a.db")}});
    EXPECT_TRUE(Read(archive).startsWith("PK"));
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral(".part")));
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral(".part.Ab12Cd")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("stara.zip.partner"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("jina.zip.part"))));
}

TEST(ZipReader, TwoEntriesOfOneNameAreRefusedInCzech) {
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    const QString archive = dir.filePath(QStringLiteral("dvojite.zip"));
    WriteZipEntries(archive, {{Put(dir, QStringLiteral("a.db"), "první"), QStringLiteral("a.db")},
                              {Put(dir, QStringLiteral("b.db"), "druhý"), QStringLiteral("b.db")}});
    // The second entry renamed like the first, in its local header and in the central directory.
    QByteArray bytes = Read(archive);
    // One hit in the local header and one in the central directory. The contents do not hold the
    // name, so the replacement touches nothing else.
    ASSERT_EQ(bytes.count("b.db"), 2);
    // Both names have the same length, so the offsets and sizes recorded in the archive still
    // hold.
    bytes.replace("b.db", "a.db");
    Put(dir, QStringLiteral("dvojite.zip"), bytes);
    try {
        // The refusal has to come from opening alone; Verify is not called.
        const TZipReader zip(archive);
        ADD_FAILURE() << "read";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Archiv %1 nelze přečíst.\nArchiv obsahuje dva soubory stejného jména.")
                      .arg(QDir::toNativeSeparators(archive)));
    }
}

TEST(ZipReader, SafeRelativePathKeepsEntriesInsideTheirFolder) {
    const struct {
        const char *stored;
        // An empty text means the path is refused, so a caller has to check for it before joining
        // it to a folder. Backslashes count as separators, and empty parts and single points are
        // dropped. Paths that start at the root or name a drive are refused, even c:evil.dll,
        // which has no slash.
        const char *safe;
    } cases[] = {{"data/novakovi/ldata/s/LFirmaUc.db", "data/novakovi/ldata/s/LFirmaUc.db"},
                 {"./sestavy//Moje.qr2", "sestavy/Moje.qr2"},
                 {"sestavy\\Moje.qr2", "sestavy/Moje.qr2"},
                 {"../evil.txt", ""},
                 {"data/../../evil.txt", ""},
                 {"data\\..\\..\\evil.txt", ""},
                 {"a/..", ""},
                 {"/etc/passwd", ""},
                 {"C:/Windows/evil.dll", ""},
                 {"c:evil.dll", ""},
                 {"", ""},
                 {"./", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TZipReader::SafeRelativePath(QString::fromUtf8(c.stored)), QString::fromUtf8(c.safe))
            << c.stored;
}
