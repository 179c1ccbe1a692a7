/*
 * Tests INI files as a shared image in memory: handles on the same file see each other's writes at
 * once, and the disk follows when the last handle goes or a write is asked for. This is why
 * handles live in inner blocks and the bytes are read after the block has closed. Typed values are
 * stored as text in fixed forms, and a read falls back on the caller's default when the text does
 * not fit. The remaining tests fix the form of the file on disk and what a refused or failed write
 * leaves behind.
 */
#include "lib/IniFiles.h"
#include "FileTestFolder.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using IniFilesTest = FileTestFolder;

// Lets writes to regular files fail beyond `bytes` (as on a full disk) while it lives.
class FileSizeLimit {
public:
    // Sets a limit for the whole process, so other files written meanwhile, such as a log, are hit
    // as well. Keep the object's life short.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit fails
        // with an error the code under test can handle.
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. A lowered hard limit could not be raised again without
        // privileges, and the destructor could not restore the old state.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler; the other way round, a write in between
        // could still end the process.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = nullptr;
};

} // namespace

TEST_F(IniFilesTest, HandlesInAnyLetterCaseShareOneImage) {
    MakeFile("Nastaveni.ini", "[Okno]\r\nLeft=10\r\n");
    {
        TExIniFile a(Path("NASTAVENI.INI"));
        TExIniFile b(Path("nastaveni.ini"));
        EXPECT_EQ(a.FileName(), Path("Nastaveni.ini")); // the spelling on disk
        EXPECT_EQ(b.FileName(), a.FileName());
        // "okno" finds the existing [Okno], whose spelling on disk stays as it was.
        a.WriteString("okno", "Top", "20");
        EXPECT_EQ(b.ReadString("OKNO", "top", ""), "20");
        EXPECT_EQ(b.ReadInteger("Okno", "LEFT", 0), 10);
        EXPECT_EQ(Bytes("Nastaveni.ini"), QByteArray("[Okno]\r\nLeft=10\r\n")); // nothing on disk yet
    }
    EXPECT_EQ(Bytes("Nastaveni.ini"), QByteArray("[Okno]\r\nLeft=10\r\nTop=20\r\n"));

    // A file that does not exist yet is shared too, under the first spelling.
    TExIniFile c(Path("Nove.ini"));
    // There is no file on disk to compare with yet, so the second name has to be matched against
    // the handles already open.
    TExIniFile d(Path("NOVE.INI"));
    c.WriteBool("S", "Flag", true);
    EXPECT_TRUE(d.ReadBool("s", "flag", false));
    EXPECT_EQ(d.FileName(), Path("Nove.ini"));
}

TEST_F(IniFilesTest, EmptyMissingAndRemovedValues) {
    // The two blank lines before [T] give a rewrite away: writing the file would leave only one of
    // them.
    const QByteArray original("[S]\r\nEmpty=\r\nKey=1\r\n\r\n\r\n[T]\r\nx=1\r\n");
    MakeFile("v.ini", original);
    {
        TExIniFile ini(Path("v.ini"));
        // An empty value reads like a missing one; ValueExists tells the two apart.
        EXPECT_EQ(ini.ReadString("S", "Empty", "def"), "def");
        EXPECT_TRUE(ini.ValueExists("S", "empty"));
        EXPECT_EQ(ini.ReadString("S", "Missing", "def"), "def");
        EXPECT_EQ(ini.ReadString("Nothing", "Key", "def"), "def");
        ini.EraseSection("Nothing"); // changes nothing: the file is not rewritten
    }
    EXPECT_EQ(Bytes("v.ini"), original);

    {
        TExIniFile ini(Path("v.ini"));
        ini.WriteString("S", "Key", ""); // an empty value removes the line
        EXPECT_FALSE(ini.ValueExists("S", "Key"));
        ini.DeleteKey("New", "x"); // a missing section is created empty
        ini.EraseSection("t");
    }
    // The loaded line "Empty=" survives a rewrite although writing an empty value would remove it.
    // [T] is gone although it was erased as "t", and [New] stays without a single line.
    EXPECT_EQ(Bytes("v.ini"), QByteArray("[S]\r\nEmpty=\r\n\r\n[New]\r\n"));
}

TEST_F(IniFilesTest, ReadIntegerAndBoolForms) {
    struct Case {
        const char *text;
        int expected;
    };
    // -99 is the default passed to the read, so it marks refused text. A leading blank is
    // accepted, a trailing one is not. Decimal numbers must fit an int: 2147483648 is one too many
    // and does not wrap. Hexadecimal ones are taken as a 32-bit pattern, so 0xFFFFFFFF gives -1,
    // while nine digits are refused.
    const Case cases[] = {
        {"0x1F", 31},
        {"0X1f", 31},
        {"0x", -99},
        {"12a", -99},
        {"-12", -12},
        {"+7", 7},
        {" 5", 5},
        {"5 ", -99},
        {"2147483647", INT_MAX},
        {"2147483648", -99},
        {"-2147483648", INT_MIN},
        {"0xFFFFFFFF", -1},
        {"0x123456789", -99},
        {"0xG1", -99},
        {"abc", -99},
    };
    TExIniFile ini(Path("i.ini"));
    for (const Case &c : cases) {
        ini.WriteString("N", "v", QString::fromLatin1(c.text));
        EXPECT_EQ(ini.ReadInteger("N", "v", -99), c.expected) << c.text;
    }
    // A truth value is read as a number: 0 is false, another number such as 2 is true, and text
    // that is no number, like "ano", gives the default.
    ini.WriteString("N", "b", "0");
    EXPECT_FALSE(ini.ReadBool("N", "b", true));
    ini.WriteString("N", "b", "2");
    EXPECT_TRUE(ini.ReadBool("N", "b", false));
    ini.WriteString("N", "b", "ano");
    EXPECT_TRUE(ini.ReadBool("N", "b", true));
    EXPECT_FALSE(ini.ReadBool("N", "b", false));
    ini.WriteBool("N", "b", true);
    EXPECT_EQ(ini.ReadString("N", "b", ""), "1");
}

TEST_F(IniFilesTest, TypedValuesHaveFixedFormsWhateverTheLocale) {
    // The US locale has a decimal point and puts the month first, so a value formatted by the
    // locale would show up at once. The old default is kept because the setting outlives this
    // test.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TExIniFile ini(Path("t.ini"));

    struct FloatCase {
        double value;
        const char *text;
    };
    // At most 15 significant digits are kept, which rounds 123456789012345678 to
    // 1,23456789012346E17, while 999999999999999 has exactly 15 and stays plain. Exponents carry
    // neither a plus sign nor leading zeros.
    const FloatCase floats[] = {
        {1234.5, "1234,5"},
        {0.1, "0,1"},
        {-0.00001, "-1E-5"},
        {1e20, "1E20"},
        {1.5e-6, "1,5E-6"},
        {100, "100"},
        {0, "0"},
        {1.0 / 3, "0,333333333333333"},
        {999999999999999.0, "999999999999999"},
        {123456789012345678.0, "1,23456789012346E17"},
    };
    for (const FloatCase &c : floats) {
        ini.WriteFloat("F", "v", c.value);
        EXPECT_EQ(ini.ReadString("F", "v", ""), QString::fromLatin1(c.text)) << c.value;
        EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "v", -1),
                         QString::fromLatin1(c.text).replace(u',', u'.').toDouble());
    }
    ini.WriteString("F", "v", "1.5"); // a dot is no decimal separator here
    EXPECT_EQ(ini.ReadFloat("F", "v", -1), -1);
    // A blank between thousands is refused as well, so the default comes back.
    ini.WriteString("F", "v", "1 234,5");
    EXPECT_EQ(ini.ReadFloat("F", "v", -1), -1);

    // The date is a whole number of days and the time a fraction of one, so their sum is the
    // moment with both.
    const TDateTime date = TDateTime::encodeDate(2002, 3, 5);
    const TDateTime time = TDateTime::encodeTime(9, 5, 3, 0);
    ini.WriteDate("D", "d", date);
    ini.WriteTime("D", "t", time);
    ini.WriteDateTime("D", "dt", TDateTime(date + time));
    EXPECT_EQ(ini.ReadString("D", "d", ""), "05.03.2002");
    EXPECT_EQ(ini.ReadString("D", "t", ""), "09:05:03");
    EXPECT_EQ(ini.ReadString("D", "dt", ""), "05.03.2002 09:05:03");
    EXPECT_EQ(ini.ReadDate("D", "d", TDateTime()).value(), date.value());
    // 1e-9 of a day is under a tenth of a millisecond: room for floating-point error, but not for
    // a lost second.
    EXPECT_NEAR(ini.ReadTime("D", "t", TDateTime()).value(), time.value(), 1e-9);
    EXPECT_NEAR(ini.ReadDateTime("D", "dt", TDateTime()).value(), date.value() + time.value(), 1e-9);

    struct DateCase {
        const char *text;
        double expected; // -1: the default
    };
    // Day comes before month. Single digits, blanks around the date and a two-digit year (02 as
    // 2002) are accepted; a day that does not exist, another order or another separator gives the
    // default.
    const DateCase dates[] = {
        {"5.3.2002", date.value()},
        {" 05.03.2002 ", date.value()},
        {"05.03.02", date.value()},
        {"31.02.2002", -1},
        {"2002-03-05", -1},
        {"03/05/2002", -1},
        {"", -1},
    };
    for (const DateCase &c : dates) {
        ini.WriteString("D", "x", QString::fromLatin1(c.text));
        EXPECT_EQ(ini.ReadDate("D", "x", TDateTime(-1)).value(), c.expected) << c.text;
    }
    ini.WriteString("D", "x", "05.03.2002"); // a date-time without its time is midnight
    EXPECT_EQ(ini.ReadDateTime("D", "x", TDateTime(-1)).value(), date.value());
    ini.WriteString("D", "x", "25:00:00");
    EXPECT_EQ(ini.ReadTime("D", "x", TDateTime(-1)).value(), -1);
    QLocale::setDefault(previous);
}

TEST_F(IniFilesTest, PrologueKeptAndSectionsWrittenInOneForm) {
    // Everything before the first section is kept as it is. Between sections one blank line
    // remains of two, and the second head [a] is merged into [A], so z=3 moves up beside x=1.
    const QByteArray expected(
        "; Varnel\r\n\r\n# comment\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n  [C]\r\nw=4\r\n");
    // The same contents with both kinds of line end; either must come out as the one expected
    // form.
    const QByteArray inputs[] = {
        "; Varnel\r\n\r\n# comment\r\n[A]\r\nx=1\r\n\r\n\r\n[B]\r\ny=2\r\n  [C]\r\n[a]\r\nz=3\r\n",
        "; Varnel\n\n# comment\n[A]\nx=1\n\n\n[B]\ny=2\n  [C]\n[a]\nz=3", // LF, no final line end
    };
    for (const QByteArray &input : inputs) {
        MakeFile("p.ini", input);
        {
            TExIniFile ini(Path("p.ini"));
            EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
            // A blank before "[" makes an ordinary line, whose name is empty.
            EXPECT_EQ(ini.ReadSection("B"), QStringList({"y", ""}));
            EXPECT_EQ(ini.ReadSectionValues("a"), QStringList({"x=1", "z=3"}));
            // Without a change the file would not be rewritten and its form could not be checked.
            // The new key lands after "  [C]", which is an ordinary line of [B].
            ini.WriteString("B", "w", "4");
        }
        EXPECT_EQ(Bytes("p.ini"), expected);
    }
}

TEST_F(IniFilesTest, CzechTextIsWindows1250OnDisk) {
    const QString text = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    {
        TExIniFile ini(Path("cz.ini"));
        ini.WriteString(QStringLiteral("Účty"), QStringLiteral("Název"), text);
        // What the code page cannot hold, or a line break, is refused and changes nothing.
        EXPECT_THROW(ini.WriteString("S", "k", QStringLiteral("Жук")), EConvertError);
        // Written as it is, this value would continue on a new line and start a section of its
        // own.
        EXPECT_THROW(ini.WriteString("S", "k", "a\r\n[Injected]"), EConvertError);
        // A name with "=" would read back cut at it ("a=b" as "a").
        EXPECT_THROW(ini.WriteString("S", "a=b", "1"), EConvertError);
        // None of the refused writes may leave even an empty section S behind.
        EXPECT_EQ(ini.ReadSections(), QStringList({QStringLiteral("Účty")}));
    }
    EXPECT_EQ(Bytes("cz.ini"),
              cp1250::encode(QStringLiteral("[Účty]\r\nNázev=") + text + QStringLiteral("\r\n")));
    TExIniFile again(Path("cz.ini"));
    // Letter case is ignored for accented letters too, in section and key names alike.
    EXPECT_EQ(again.ReadString(QStringLiteral("účty"), QStringLiteral("NÁZEV"), ""), text);
}

TEST_F(IniFilesTest, FailedWriteKeepsOldFileAndIsReported) {
    const QByteArray original("[Cesty]\r\nData=/srv/varnel\r\n");
    MakeFile("Varnel.cfg", original);
    auto ini = std::make_unique<TExIniFile>(Path("Varnel.cfg"));
    // Makes the file far longer than the 100 bytes allowed below, so the write is bound to fail.
    ini->WriteString("Cesty", "Dlouha", QString(4000, u'x'));
    // Has to be in place before the last handle goes, since it records the message box that is
    // checked below.
    ScriptedResponder responder{IDOK};
    bool thrown = false;
    QByteArray afterThrow;
    {
        FileSizeLimit full(100); // nothing is reported while it holds: the test log may be a file
        try {
            // The failure must not drop the pending change: the handle tries to write it again
            // when it is destroyed, and fails a second time.
            ini->UpdateFile();
        } catch (const EInOutError &) {
            thrown = true;
        }
        afterThrow = Bytes("Varnel.cfg");
        // The last handle writes on destruction and cannot throw: the error is shown instead.
        ini.reset();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(afterThrow, original);
    EXPECT_EQ(Bytes("Varnel.cfg"), original);
    // One message only: the explicit UpdateFile reports by its exception and shows nothing.
    ASSERT_EQ(responder.shown().size(), 1u);
    const QString shown = responder.shown()[0].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Chyba při zápisu do souboru "))) << qPrintable(shown);
    EXPECT_EQ(responder.shown()[0].flags & mb::ICONMASK, mb::ICONERROR);
    // Hidden files are listed too, to show that a failed write leaves no partial file beside the
    // old one.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Varnel.cfg"}));
}

TEST_F(IniFilesTest, BareNameLivesInConfigFolderAndFlushWritesNow) {
    SetProgramConfigFolder(m_dir.path());
    {
        TExIniFile win("WIN.INI");
        TExIniFile empty("");
        EXPECT_EQ(win.FileName(), Path("WIN.INI"));
        EXPECT_EQ(empty.FileName(), win.FileName());
        win.WriteInteger("Windows", "Beep", 1);
        // Both handles are still open here, so it is this call and not a destructor that writes.
        // The name is matched in any letter case.
        FlushIniFileCache("win.ini");
        EXPECT_EQ(Bytes("WIN.INI"), QByteArray("[Windows]\r\nBeep=1\r\n"));
    }
    // The folder setting is global and would lead later tests to this fixture's folder.
    SetProgramConfigFolder(QString());
}
