/*
 * Checks how other programs are started and how web, mail and help addresses are recognised. Small
 * shell scripts in the fixture's folder stand in for the programs: each writes its arguments to a
 * file, so the tests compare what a program really received. The programs chosen for mail and for
 * the Kelm utility are settings that outlast a call, so they are cleared after each fixture test.
 * Pure text rules need no fixture, and expected message boxes are answered by a scripted
 * responder.
 */
#include "lib/ExternalPrograms.h"
#include "FileTestFolder.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QFile>
#include <QtCore/QThread>
#include <gtest/gtest.h>

namespace {

class ExternalProgramsTest : public FileTestFolder {
protected:
    // A stand-in program that records its arguments, one a line, and ends with `exitCode`.
    QString FakeProgram(const QString &name, int exitCode) const {
        // The quoted "$@" keeps an argument with spaces on one line, so a subject of several words
        // is read back as one entry. Of the percent signs, only %1 and %2 are filled in by arg();
        // %s is left for printf.
        MakeFile(name, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n")
                           .arg(Path("args.txt"))
                           .arg(exitCode)
                           .toUtf8());
        // The script is started directly through its "#!" line, so the owner needs the execute
        // right; the existing rights are kept.
        QFile::setPermissions(Path(name), QFile::permissions(Path(name)) | QFileDevice::ExeOwner);
        return Path(name);
    }

    QStringList RecordedArguments() const {
        // Without arguments printf still writes one line break. Skipping empty parts turns that
        // into an empty list, and it also hides any argument that is itself empty.
        return QString::fromUtf8(Bytes("args.txt")).split(u'\n', Qt::SkipEmptyParts);
    }

    void TearDown() override {
        SetMailProgram(QString());
        SetKelmUtilityProgram(QString());
    }
};

} // namespace

// The scheme is recognised in any letter case and the address is then left exactly as typed. Only
// an address without one gets the prefix.
TEST(WebAddress, SchemeIsAddedOnlyWhenMissing) {
    struct Case {
        const char *given;
        const char *opened;
    };
    for (const Case &c :
         {Case{"www.firma.cz", "HTTP://www.firma.cz"}, Case{"http://www.firma.cz", "http://www.firma.cz"},
          Case{"HTTP://WWW.FIRMA.CZ", "HTTP://WWW.FIRMA.CZ"},
          Case{"https://www.firma.cz/a?b=1", "https://www.firma.cz/a?b=1"},
          Case{"HttpS://x.cz", "HttpS://x.cz"}})
        EXPECT_EQ(WebAddressOf(QString::fromLatin1(c.given)), QString::fromLatin1(c.opened)) << c.given;
}

// Texts of labels that come from files open only as web pages or as one plain address.
TEST(WebAddress, LabelTextsOpenOnlyAsWebPagesOrPlainAddresses) {
    for (const char *web :
         {"www.firma.cz", "https://www.firma.cz/cesta?a=1", "HTTP://x.cz", "www.firma.cz:8080/a"})
        EXPECT_TRUE(IsWebAddress(QString::fromLatin1(web))) << web;
    // Other schemes are refused, and so is a web address followed by further text.
    for (const char *other : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.cz",
                              "smb://server/share", "", "www.firma.cz; rm -rf ~", "ftp://x.cz"})
        EXPECT_FALSE(IsWebAddress(QString::fromLatin1(other))) << other;
    for (const char *mail : {"podpora@firma.cz", "jan.novak+ucto@mail.example.com"})
        EXPECT_TRUE(IsMailAddress(QString::fromLatin1(mail))) << mail;
    // The whole text must be one address with a dot in its domain. A line break is refused even at
    // the very end, because text after it could be taken as another header.
    for (const char *other : {"a;rm", "a;rm@x.cz", "jan@firma", "jan novak@firma.cz", "\"a\"@b.cz",
                              "a@b.cz\nBcc: c@d.cz", "--help@x.cz;", "a@b.cz\n", ""})
        EXPECT_FALSE(IsMailAddress(QString::fromLatin1(other))) << other;
}

// A quoted program keeps its spaces, an unquoted one ends at the first space, and the arguments
// are dropped in both cases.
TEST(MailClient, ProgramOfCommand) {
    struct Case {
        const char *command;
        const char *program;
    };
    for (const Case &c :
         {Case{"\"/opt/Mail Client/thunderbird\" -compose %u", "/opt/Mail Client/thunderbird"},
          Case{"/usr/bin/thunderbird -compose %u", "/usr/bin/thunderbird"}, Case{"evolution", "evolution"},
          Case{"", ""}})
        EXPECT_EQ(MailClientProgramOf(QString::fromLatin1(c.command)), QString::fromLatin1(c.program))
            << c.command;
}

TEST_F(ExternalProgramsTest, SendEmailHandsTheMessageOver) {
    SetMailProgram(FakeProgram("mailer", 0));
    MakeFile("Protokol.txt");

    // Starts with old text to show that success clears the message.
    QString error = "stale";
    // The recipient goes as a mailto address, so even a leading "-" cannot become an option.
    EXPECT_TRUE(SendEmail(" --attach@firma.cz ", QStringLiteral("Protokol o údržbě dat"), "Dobrý den",
                          {Path("PROTOKOL.TXT")}, true, error));
    EXPECT_EQ(error, "");
    // The arguments are read at once, so SendEmail must return only after the program has
    // finished. The recipient has lost its outer spaces, and the attachment requested as
    // PROTOKOL.TXT goes out under its real name on disk.
    EXPECT_EQ(RecordedArguments(),
              QStringList({"--utf8", "--subject", QStringLiteral("Protokol o údržbě dat"), "--body",
                           "Dobrý den", "--attach", Path("Protokol.txt"), "mailto:--attach@firma.cz"}));

    // This program would fail with 2, but the missing attachment is the reason reported.
    SetMailProgram(FakeProgram("failing", 2));
    EXPECT_FALSE(SendEmail("a@b.cz", "x", "", {Path("missing.txt")}, true, error));
    EXPECT_EQ(error, QStringLiteral("Připojený soubor neexistuje."));

    SetMailProgram(Path("no-such-program"));
    EXPECT_FALSE(SendEmail("a@b.cz", "x", "", {}, true, error));
    EXPECT_TRUE(error.contains(Path("no-such-program"))) << qPrintable(error);
}

TEST_F(ExternalProgramsTest, RunKelmUtility) {
    FakeProgram("ukelm.exe", 3); // found whatever the letter case; its exit code does not matter
    MakeFile("V.RDB");

    ScriptedResponder noBoxes;
    // The file is found despite the different letter case and passed on by its real name. It is
    // the only argument: neither the two numbers nor the text reaches the program.
    EXPECT_TRUE(RunKelmUtility(m_dir.path(), Path("v.rdb"), 10, 10, "Varnel 5.8"));
    EXPECT_EQ(RecordedArguments(), QStringList({Path("V.RDB")}));

    // A program set explicitly takes precedence over the folder, so a folder that does not exist
    // does no harm.
    SetKelmUtilityProgram(FakeProgram("kelm-runner", 0));
    // Removes the record of the first run, which has the same content and would otherwise hide a
    // program that never started.
    QFile::remove(Path("args.txt"));
    EXPECT_TRUE(RunKelmUtility("/nowhere", Path("V.RDB"), -1, -1, ""));
    EXPECT_EQ(RecordedArguments(), QStringList({Path("V.RDB")}));

    // With the setting cleared the program is looked up in the given folder again, and the box
    // shows the full path that was tried.
    SetKelmUtilityProgram(QString());
    ScriptedResponder responder{IDOK};
    EXPECT_FALSE(RunKelmUtility(Path("missing"), Path("V.RDB"), -1, -1, ""));
    ASSERT_EQ(responder.texts().size(), 1);
    EXPECT_EQ(
        responder.texts()[0],
        QStringLiteral("Chyba v provedení programu %1/UKelm.exe %2").arg(Path("missing"), Path("V.RDB")));
}

TEST_F(ExternalProgramsTest, MailClientOfTheDesktop) {
    // xdg-mime names the desktop entry of the mailto handler; its Exec line names the program.
    MakeFile("bin/xdg-mime", "#!/bin/sh\necho posta.desktop\n");
    QFile::setPermissions(Path("bin/xdg-mime"),
                          QFile::permissions(Path("bin/xdg-mime")) | QFileDevice::ExeOwner);
    // A second group has its own Exec line, so a reader that ignores the group headings could
    // return the wrong program.
    MakeFile("share/applications/posta.desktop",
             "[Desktop Entry]\nName=Posta\nExec=\"/opt/Mail Client/posta\" -compose %u\n"
             "[Desktop Action New]\nExec=/usr/bin/other\n");
    const QByteArray path = qgetenv("PATH");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("PATH", Path("bin").toUtf8() + ':' + path);
    qputenv("XDG_DATA_HOME", Path("share").toUtf8());
    const QString program = GetMailClientCommand();
    // The environment belongs to the whole process, so it is restored before the result is
    // compared.
    qputenv("PATH", path);
    // A null array means the variable was not set at all, which differs from an empty value; it is
    // then removed again.
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    EXPECT_EQ(program, "/opt/Mail Client/posta");
}

// A compiled help file stands for the folder of HTML topics beside it; a topic never leaves it.
TEST_F(ExternalProgramsTest, HelpTopicsAreHtmlPagesBesideTheHelpFile) {
    struct Case {
        const char *topic;
        const char *page; // "" : refused
    };
    for (const Case &c :
         {Case{"JakZacit", "HELP/Varnel/JakZacit.htm"},
          Case{"::/Sb1992/1992.586-2002.07.01.htm", "HELP/Varnel/Sb1992/1992.586-2002.07.01.htm"},
          Case{"::/../../etc/passwd", ""}}) {
        // A refused topic gives an empty path. Accepted ones give a path although no page exists
        // here, so the function only builds names.
        const QString expected = *c.page ? Path(QString::fromLatin1(c.page)) : QString();
        EXPECT_EQ(HelpTopicFile(Path("HELP/Varnel.chm"), QString::fromLatin1(c.topic)), expected) << c.topic;
    }
    // The home edition's help file is a ".hlp": its topics are the folder beside it too.
    EXPECT_EQ(HelpTopicFile(Path("HELP/vdu.hlp"), QStringLiteral("JakZacit")), Path("HELP/vdu/JakZacit.htm"));
    ScriptedResponder boxes{IDOK};
    // Opening does look for the page, and the box names the HTML file and not the .chm.
    EXPECT_FALSE(OpenHelpTopic(Path("HELP/Varnel.chm"), QStringLiteral("JakZacit")));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Soubor nápovědy %1 nebyl nalezen.").arg(Path("HELP/Varnel/JakZacit.htm")));
}

TEST_F(ExternalProgramsTest, AUserProgramStartsOnItsOwnWithoutArguments) {
    const QString program = FakeProgram(QStringLiteral("banka.sh"), 0);
    QString error;
    ASSERT_TRUE(StartUserProgram(program, error)) << error.toStdString();
    // The program runs on its own and the call does not wait for it, so its file is awaited for up
    // to 200 times 10 ms, about two seconds.
    for (int i = 0; i < 200 && !QFile::exists(Path("args.txt")); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(Path("args.txt")));
    EXPECT_TRUE(RecordedArguments().isEmpty());

    // A missing program and a file that cannot run are refused with the reason.
    EXPECT_FALSE(StartUserProgram(Path("chybi.sh"), error));
    EXPECT_EQ(error, QStringLiteral("Program %1 nebyl nalezen.").arg(Path("chybi.sh")));
    EXPECT_FALSE(StartUserProgram(Path(QString()), error)) << "a folder is no program";
    MakeFile(QStringLiteral("data.txt"), "text");
    // The file exists but has no execute right. Only the start of the message is compared, as the
    // reason after the colon can vary with the system.
    EXPECT_FALSE(StartUserProgram(Path("data.txt"), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Program %1 nelze spustit: ").arg(Path("data.txt"))));
}
