// Older installations recognised by their marker files and executables, and the outside chart
// program.

#include "system/OlderInstallations.h"
#include "lib/IniFiles.h"
#include "platform/ui/MessageService.h"
#include "tests/support/FileTestFolder.h"
#include "tests/support/PeFixture.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/WidgetApp.h"

#include <QtGui/QClipboard>
#include <gtest/gtest.h>

namespace {

// The temporary folder of the base fixture plays the installation folder, and each test fills it
// with just the files a detector looks for. Writing a name a second time replaces the file, which
// the tests use to change a version or a size in place.
class OlderInstallationsTest : public FileTestFolder {
protected:
    QString Folder() const { return m_dir.path(); }
    // An executable of the given file version.
    void MakeExe(const QString &name, quint16 major, quint16 minor) const {
        pefixture::VersionFixture f;
        f.major = major;
        f.minor = minor;
        MakeFile(name, pefixture::peFile(false, pefixture::versionResource(f)));
    }
};

// The trigger file's exact size picks the version: 560 bytes give 5, while 561, one byte more,
// give 6. A size that stands for no version, such as 600, must give an empty version, an empty
// name and no recognised folder.
TEST_F(OlderInstallationsTest, DosVersionsByTheSizeOfTheirTriggerFile) {
    struct Case {
        qint64 size;
        const char *version;
    };
    const Case cases[] = {{560, "5"}, {1601, "5.8"}, {561, "6"}, {424, "7"},
                          {516, "8"}, {526, "9"},    {600, ""}};
    MakeFile(QStringLiteral("v.rdb"));
    for (const Case &c : cases) {
        // Each round must replace the whole file: 561 bytes follow 1601, and leftover bytes would
        // spoil the size.
        MakeFile(QStringLiteral("varnel0.trg"), QByteArray(c.size, 'x'));
        const QString version = QLatin1String(c.version);
        EXPECT_EQ(GetVarnelDosVersion(Folder()), version) << c.size;
        EXPECT_EQ(GetVarnelDosName(Folder()),
                  version.isEmpty() ? QString() : QStringLiteral("Varnel ") + version);
        EXPECT_EQ(IsVarnelDosFolder(Folder()), !version.isEmpty());
    }
    // The last round left the unrecognised 600 bytes, so a valid size is needed again before the
    // next two checks.
    MakeFile(QStringLiteral("varnel0.trg"), QByteArray(526, 'x'));
    EXPECT_TRUE(IsVarnelDosFolder(Folder() + u'/')); // a trailing separator changes nothing
    // Without the trigger file the folder is none of them.
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("varnel0.trg"))));
    EXPECT_EQ(GetVarnelDosVersion(Folder()), QString());
}

TEST_F(OlderInstallationsTest, MarkerFilesFoundWhateverTheirLetterCase) {
    MakeFile(QStringLiteral("V.RDB"));
    MakeFile(QStringLiteral("VARNEL0.TRG"), QByteArray(1601, 'x'));
    EXPECT_EQ(GetVarnelDosName(Folder()), QStringLiteral("Varnel 5.8"));
    MakeFile(QStringLiteral("ZORV2000.RDB"));
    MakeFile(QStringLiteral("Param3.000"), QByteArray(1199, 'x'));
    EXPECT_TRUE(IsZorv2000(Folder()));
}

// The two oldest years are recognised by their own detectors, yet IsZorvFolder refuses them
// because it accepts only the years that can be converted.
TEST_F(OlderInstallationsTest, ZorvYearsAndWhichOfThemCanBeConverted) {
    struct Case {
        const char *marker;
        qint64 paramSize;
        bool (*detector)(const QString &);
        bool convertible;
    };
    // A paramSize of -1 marks a year that is recognised by its marker file alone.
    const Case cases[] = {
        {"zorv98.rdb", 1058, IsZorv98, false},    {"zorv99.rdb", 1092, IsZorv99, false},
        {"zorv2000.rdb", 1199, IsZorv2000, true}, {"zorv2001.rdb", -1, IsZorv2001, true},
        {"zorv2002.rdb", -1, IsZorv2002, true},
    };
    for (const Case &c : cases) {
        // A new folder for each year keeps the files of the years before out of the IsZorvFolder
        // check.
        QTemporaryDir dir;
        const QString folder = dir.path();
        // Opening for writing creates the empty marker file, and the temporary QFile closes it at
        // the end of the statement.
        QFile(folder + u'/' + QLatin1String(c.marker)).open(QIODevice::WriteOnly);
        if (c.paramSize >= 0) {
            EXPECT_FALSE(c.detector(folder)) << c.marker << ": no parameter file";
            QFile param(folder + QStringLiteral("/param3.000"));
            ASSERT_TRUE(param.open(QIODevice::WriteOnly));
            param.write(QByteArray(c.paramSize, 'x'));
        }
        // For the years with a parameter file the same detector has just said no, so this shows
        // that the marker needs the other file beside it.
        EXPECT_TRUE(c.detector(folder)) << c.marker;
        EXPECT_EQ(IsZorvFolder(folder), c.convertible) << c.marker;
    }
}

TEST_F(OlderInstallationsTest, WindowsVersionsByTheFileVersionOfTheirExecutable) {
    EXPECT_FALSE(IsVarnel2000(Folder()));
    MakeExe(QStringLiteral("V2000.exe"), 2, 1);
    EXPECT_TRUE(IsVarnel2000(Folder()));
    // Only the first file present is tested: a home-edition executable of another version wins.
    MakeExe(QStringLiteral("V2000DU.exe"), 2, 3);
    EXPECT_FALSE(IsVarnel2000(Folder()));
    MakeExe(QStringLiteral("V2000DU.exe"), 2, 1);
    EXPECT_TRUE(IsVarnel2000(Folder()));

    // The file version must match: 2.4 is refused and 2.5 accepted under the same file name.
    MakeExe(QStringLiteral("v2001.EXE"), 2, 4);
    EXPECT_FALSE(IsVarnel2001(Folder()));
    MakeExe(QStringLiteral("v2001.EXE"), 2, 5);
    EXPECT_TRUE(IsVarnel2001(Folder()));
    // A file with the right name but without a readable version counts as not installed.
    MakeFile(QStringLiteral("v2001.EXE"), "no executable");
    EXPECT_FALSE(IsVarnel2001(Folder()));
}

TEST_F(OlderInstallationsTest, ChartProgramOnlyWhenItsFolderIsSetAndTheProgramThere) {
    // The clipboard checked below needs a running GUI application.
    ASSERT_NE(widgetApp(), nullptr);
    QStringList calls;
    // Stands in for the real program start: it records the path and the arguments and reports
    // success.
    const TProgramStarter starter = [&](const QString &program, const QStringList &args) {
        calls << program << args;
        return true;
    };
    EXPECT_FALSE(IsMorkanInstalled());
    RunMorkan(QStringLiteral("123456"), starter);
    EXPECT_TRUE(calls.isEmpty());

    {
        TExIniFile registry(ProgramRegistryFile());
        registry.WriteString(QStringLiteral("Morkan2001\\Obecne"), QStringLiteral("CurDir"), Folder());
    }
    FlushIniFileCache(ProgramRegistryFile());
    EXPECT_FALSE(IsMorkanInstalled()); // the folder is set, the program is not there
    MakeFile(QStringLiteral("Morkan7.exe"), "x");
    EXPECT_EQ(GetMorkanFile(), Path(QStringLiteral("Morkan7.exe")));

    // The text 123456 reaches both the program's argument and the clipboard shortened to 123.
    RunMorkan(QStringLiteral("123456"), starter);
    EXPECT_EQ(calls, (QStringList{Path(QStringLiteral("Morkan7.exe")), QStringLiteral("123")}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123"));

    // A program that does not start: its full path is named.
    ScriptedResponder boxes{IDOK};
    // A starter that returns false leads to the message box, which the scripted responder answers
    // with OK.
    RunMorkan(QStringLiteral("5"), [](const QString &, const QStringList &) { return false; });
    EXPECT_EQ(
        boxes.texts(),
        QStringList{QStringLiteral("Program %1 nebyl nenalezen.").arg(Path(QStringLiteral("Morkan7.exe")))});

    // Removes the setting again, as it names a folder that lasts only as long as this test.
    TExIniFile(ProgramRegistryFile()).EraseSection(QStringLiteral("Morkan2001\\Obecne"));
    FlushIniFileCache(ProgramRegistryFile());
}

} // namespace
