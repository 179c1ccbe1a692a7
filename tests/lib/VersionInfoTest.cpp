/*
 * Writes small program images into a test folder and checks what the version reader gets out of
 * them. versionResource builds the version block, peFile wraps it into an image, and MakeFile
 * stores it under the name from which a TVersionInfo is then made. The tests go from sound images
 * of both kinds through files with no version to images cut short or overwritten byte by byte. A
 * file that cannot be used must give empty answers, not an exception. The last test compares the
 * running program's own version in its two forms.
 */
#include "lib/VersionInfo.h"
#include "lib/FileUtils.h"

#include "FileTestFolder.h"
#include "PeFixture.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

namespace {
using namespace pefixture;

// The getters may be called on an object that is not valid; each then gives its empty value, and
// callers need not test IsValid first.
void expectNoVersion(const TVersionInfo &info) {
    EXPECT_FALSE(info.IsValid());
    EXPECT_EQ(info.Size(), 0);
    EXPECT_FALSE(info.GetFixedInfo().has_value());
    EXPECT_FALSE(info.GetTranslation().has_value());
    EXPECT_EQ(info.GetTranslationText(), QString());
    EXPECT_EQ(info.GetFileLongVersion(), TFileLongVersion{});
    EXPECT_EQ(info.GetFileVersionString(), QString());
    EXPECT_EQ(info.GetFileDate().value(), 0);
}

class VersionInfoTest : public FileTestFolder {};

} // namespace

TEST_F(VersionInfoTest, ReadsTheVersionResourceOfBothImageKinds) {
    for (bool pe32plus : {false, true}) {
        SCOPED_TRACE(pe32plus ? "PE32+" : "PE32");
        const QByteArray version = versionResource({});
        MakeFile("Prog.exe", peFile(pe32plus, version));

        // Found without regard to letter case, as the names in older installations vary.
        const TVersionInfo info(Path("PROG.EXE"));
        ASSERT_TRUE(info.IsValid());
        EXPECT_EQ(info.GetFileName(), Path("PROG.EXE"));
        EXPECT_EQ(info.Buffer(), version);
        // Each half packs two 16-bit numbers, the higher one first: 5.8 is 0x00050008 and 0.12 is
        // 0x0000000C.
        EXPECT_EQ(info.GetFileLongVersion().Ms, 0x00050008u);
        EXPECT_EQ(info.GetFileLongVersion().Ls, 0x0000000Cu);
        EXPECT_EQ(info.GetFileLongVersion().Major(), 5);
        EXPECT_EQ(info.GetFileLongVersion().Build(), 12);
        ASSERT_TRUE(info.GetFixedInfo().has_value());
        EXPECT_EQ(info.GetFixedInfo()->FileOS, 0x40004u);
        EXPECT_EQ(info.GetTranslation(), 0x04E20405u);
        // The two words change places: the number holds the language 0x0405 in its low word, while
        // the text begins with it. This text is the key of the string table.
        EXPECT_EQ(info.GetTranslationText(), QStringLiteral("040504E2"));
        EXPECT_EQ(info.GetFileVersionString(), QStringLiteral("5.8.0.12"));
        EXPECT_EQ(info.GetStringValue("ProductName"), QStringLiteral("Účetnictví"));
        // A name missing from the table gives an empty text.
        EXPECT_EQ(info.GetStringValue("CompanyName"), QString());
        EXPECT_EQ(info.GetFileDate().value(), FileDateTimeOf(Path("Prog.exe")).value());
        EXPECT_EQ(GetFileVersionText(Path("Prog.exe")), QStringLiteral("5.8.0.12"));
    }
}

TEST_F(VersionInfoTest, StringsAreLookedUpUnderTheFirstTranslationOnly) {
    VersionFixture lowerCaseKey;
    // The key differs from the translation text only in the case of its hexadecimal letters, which
    // must not matter.
    lowerCaseKey.stringTable = "040504e2";
    MakeFile("a.exe", peFile(false, versionResource(lowerCaseKey)));
    EXPECT_EQ(GetFileVersionText(Path("a.exe")), QStringLiteral("5.8.0.12"));

    VersionFixture english;
    // The strings now stand under a key other than the one the translation names. The numeric
    // version does not depend on that table and is still read, but the text is empty.
    english.stringTable = "040904B0";
    MakeFile("b.exe", peFile(false, versionResource(english)));
    const TVersionInfo info(Path("b.exe"));
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetFileLongVersion().Minor(), 8);
    EXPECT_EQ(info.GetFileVersionString(), QString());
}

TEST_F(VersionInfoTest, FilesWithoutVersionResource) {
    MakeFile("plain.exe", peFile(false, {}));
    MakeFile("text.exe", "MZ is not enough to be a program");
    MakeFile("empty.exe");
    for (const char *name : {"plain.exe", "text.exe", "empty.exe", "missing.exe", ""}) {
        SCOPED_TRACE(name);
        // The empty name stands for an empty path and is not joined to the folder.
        const QString path = *name ? Path(QString::fromLatin1(name)) : QString();
        expectNoVersion(TVersionInfo(path));
        EXPECT_EQ(GetFileVersionText(path), QString());
    }
    // A folder exists but cannot be read as a file.
    expectNoVersion(TVersionInfo(m_dir.path()));
}

TEST_F(VersionInfoTest, DamagedFilesGiveNoVersionAndReadNothingOutside) {
    qsizetype versionEnd = 0;
    const QByteArray good = peFile(false, versionResource({}), &versionEnd);

    // Cut anywhere: readable only while the whole version block is still there.
    for (qsizetype size = 0; size < good.size(); size += 7) {
        MakeFile("cut.exe", good.left(size));
        const TVersionInfo info(Path("cut.exe"));
        EXPECT_EQ(info.IsValid(), size >= versionEnd) << size;
        if (info.IsValid()) {
            EXPECT_EQ(info.GetFileVersionString(), QStringLiteral("5.8.0.12")) << size;
        }
    }

    // Every byte of the headers, directories and blocks overwritten with 0 and with 0xFF: no
    // crash, no endless walk, and whatever comes out stays inside the resource.
    for (qsizetype at = 0; at < versionEnd; ++at) {
        if (at >= 0x58 + 224 + 40 && at < SectionFileOffset)
            continue; // padding nobody reads
        for (char byte : {'\0', '\xFF'}) {
            QByteArray bad = good;
            bad[at] = byte;
            MakeFile("bad.exe", bad);
            const TVersionInfo info(Path("bad.exe"));
            // A damaged length field must not enlarge the result. Strings are UTF-16, two bytes a
            // character, so none can be longer than half the block.
            EXPECT_LE(info.Size(), 0x10000);
            EXPECT_LE(info.GetFileVersionString().size(), info.Size() / 2);
            EXPECT_LE(info.GetStringValue("ProductName").size(), info.Size() / 2);
            // The results do not matter here; the calls only have to return.
            info.GetFileLongVersion();
            info.GetTranslationText();
        }
    }

    // A child block of length 0 must not stop the walk in one place.
    QByteArray version = versionResource({});
    // Three 16-bit fields stand before the block's name, 6 bytes in all, the first being its
    // length, which is set to 0 here.
    const qsizetype stringFileInfoAt = version.indexOf(utf16z("StringFileInfo")) - 6;
    putU16(version, stringFileInfoAt, 0);
    MakeFile("zero.exe", peFile(false, version));
    const TVersionInfo info(Path("zero.exe"));
    EXPECT_TRUE(info.IsValid());
    EXPECT_EQ(info.GetFileVersionString(), QString());
    // The fixed numbers come before the child blocks, so they survive the loss of the strings.
    EXPECT_EQ(info.GetFileLongVersion().Ls, 12u);
}

TEST(ProgramVersion, TextAndWordsAgree) {
    const QStringList parts = ProgramFileVersionText().split(u'.');
    // Must stop the test on failure, as the four parts are indexed below.
    ASSERT_EQ(parts.size(), 4);
    const TFileLongVersion v = ProgramFileLongVersion();
    EXPECT_EQ(parts[0].toInt(), v.Major());
    EXPECT_EQ(parts[1].toInt(), v.Minor());
    EXPECT_EQ(parts[2].toInt(), v.Release());
    EXPECT_EQ(parts[3].toInt(), v.Build());
    // Zeros in both forms would pass the comparisons above, so a real version is demanded
    // separately.
    EXPECT_GE(v.Major(), 1);
}
