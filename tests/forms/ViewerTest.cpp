/*
 * Tests the text viewer: how it shows RTF, plain and damaged files, and how it sends the text
 * shown as an RTF attachment. The fixture gives the host a private folder, where the attachments
 * are written, and puts a shell script in place of the mail program; the script logs its arguments
 * and ends with a chosen code, so a test can read what was handed over. Most tests call the
 * viewer's methods directly, while the one for file display looks at the window from a modal
 * handler. The mail program must be set before the mail button's method is called.
 */
#include "FormsFixture.h"

#include "forms/FormShowRTF.h"
#include "lib/ExternalPrograms.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "system/MakerContacts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QTextEdit>

#include <gtest/gtest.h>

namespace {

class ViewerTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        privateDir = folder() + QStringLiteral("/Pri1");
        QDir().mkpath(privateDir);
        host->privateDir = privateDir;
    }
    void TearDown() override {
        // The mail program is set outside the fixture's own data, so it is reset before the base
        // class takes its folder down.
        SetMailProgram(QString());
        FormsTest::TearDown();
    }
    // A mail program that records its arguments, one a line, and ends with the code.
    QString FakeMailer(int exitCode) {
        const QString script = folder() + QStringLiteral("/mailer.sh");
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // The quoted "$@" keeps an argument with spaces, such as a path ending in "Protokol
        // importu (2).rtf", on one line. Appending collects several sends in the same log.
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '%1'\nexit %2\n")
                       .arg(folder() + QStringLiteral("/mail.log"))
                       .arg(exitCode)
                       .toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return script;
    }
    QStringList MailLog() {
        QFile file(folder() + QStringLiteral("/mail.log"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString privateDir;
};

TEST_F(ViewerTest, SendsTheTextAsAnRtfAttachmentNamedByTheCaption) {
    SetMailProgram(FakeMailer(0));
    auto *viewer = CreateForm<TfmShowRTF>();
    // The text given as the recipient has no at sign, so it is no address and the support address
    // is used instead.
    viewer->Prepare(QString(), QStringLiteral("bez zavináče"), 0);
    EXPECT_EQ(viewer->Recipient(), MakerContacts().EmailPodpora);
    viewer->SetText(QStringLiteral("Protokol importu.txt"), QStringLiteral("Řádek 1\nŘádek 2"));
    // The subject is the caption without its extension, and the attachment's file name is built
    // from it.
    EXPECT_EQ(viewer->MailSubject(), QStringLiteral("Protokol importu"));
    viewer->btMailToClick();
    // The second send finds the file name taken and adds " (2)", so the first attachment is not
    // overwritten.
    viewer->btMailToClick();
    const QString first = privateDir + QStringLiteral("/Protokol importu.rtf");
    const QString second = privateDir + QStringLiteral("/Protokol importu (2).rtf");
    ASSERT_TRUE(QFile::exists(first));
    ASSERT_TRUE(QFile::exists(second));
    const QStringList log = MailLog();
    EXPECT_TRUE(log.contains(first));
    EXPECT_TRUE(log.contains(second));
    // Whole lines are compared, so the subject counts once for each send and the paths that
    // contain it are left out.
    EXPECT_EQ(log.count(QStringLiteral("Protokol importu")), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("mailto:") + MakerContacts().EmailPodpora));
    // The attachment reads back as the text shown.
    auto *again = CreateForm<TfmShowRTF>();
    again->LoadFile(QStringLiteral("x"), first);
    EXPECT_EQ(again->RichEdit1()->toPlainText(), QStringLiteral("Řádek 1\nŘádek 2"));
    again->CloseForm();
    viewer->CloseForm();
}

// A file that is not there is reported in the program's words, not the system's.
TEST_F(ViewerTest, AMissingFileIsReportedInCzech) {
    auto *viewer = CreateForm<TfmShowRTF>();
    const QString missing = folder() + QStringLiteral("/RESOURCE/Objednavka.rtf");
    try {
        viewer->LoadFile(missing, missing);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Soubor %1 nebyl nalezen.").arg(missing));
    }
    viewer->CloseForm();
}

TEST_F(ViewerTest, FailedHandOverShowsTheErrorAndKeepsTheViewer) {
    SetMailProgram(FakeMailer(3));
    auto *viewer = CreateForm<TfmShowRTF>();
    viewer->Prepare(QString(), QStringLiteral("ucetni@firma.cz"), 0);
    EXPECT_EQ(viewer->Recipient(), QStringLiteral("ucetni@firma.cz"));
    viewer->SetText(QStringLiteral("Kontrola"), QStringLiteral("text"));
    boxes.push(IDOK);
    viewer->btMailToClick();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(boxes.shown()[0].text.isEmpty());
    // The attachment is written before the mail program starts, so it exists although the program
    // ended with 3.
    EXPECT_TRUE(QFile::exists(privateDir + QStringLiteral("/Kontrola.rtf")));
    viewer->CloseForm();
}

TEST_F(ViewerTest, ShowsFilesRichPlainAndDamaged) {
    struct Case {
        QByteArray bytes;
        QString shown;
    };
    // In code page 1250, \'e1 is "á" and \'e8 is "č". The second text names no code page and lacks
    // its closing brace, and is still read in full. The third has no RTF header and is shown as
    // plain UTF-8 text.
    const Case cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1250 Objedn\\'e1vka\\par\\b k\\'f9\\'f2}", QStringLiteral("Objednávka\nkůň")},
        {"{\\rtf1 Po\\'e8\\'e1tek bez konce", QStringLiteral("Počátek bez konce")},
        {QStringLiteral("prostý text č. 1").toUtf8(), QStringLiteral("prostý text č. 1")},
    };
    for (const Case &c : cases) {
        const QString file = folder() + QStringLiteral("/f.rtf");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        QString seen;
        // The text is taken while the window is open, because ShowRtfFile returns after it has
        // ended.
        const auto previous = DialogService::setHandler([&](QWidget &window) {
            seen = static_cast<TfmShowRTF &>(window).RichEdit1()->toPlainText();
            EXPECT_TRUE(static_cast<TfmShowRTF &>(window).RichEdit1()->isReadOnly());
            return 2;
        });
        ShowRtfFile(QStringLiteral("Soubor"), file);
        DialogService::setHandler(previous);
        EXPECT_EQ(seen, c.shown);
    }
}

} // namespace
