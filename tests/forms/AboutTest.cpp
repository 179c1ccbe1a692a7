/*
 * Opens the about window over a supplier file and checks which tabs and panels it offers and what
 * a click on the e-mail label starts. Each case writes or removes the file before it creates its
 * own window, and closes that window at the end. Started mail commands are seen through a shell
 * script set as the mail program, which logs its arguments.
 */
#include "forms/FormAbout.h"
#include "lib/ExternalPrograms.h"
#include "platform/core/Cp1250.h"
#include "tests/support/WidgetApp.h"
#include "tests/system/SystemAppFixture.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include <gtest/gtest.h>

namespace {

class AboutTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        ASSERT_TRUE(widgetApp());
    }
    void TearDown() override {
        // The mail test points this setting at a script under Root. It is reset here so that no
        // later test in the same process starts that script.
        SetMailProgram(QString());
        SystemAppTest::TearDown();
    }
    void Supplier(const QString &lines) {
        // The argument holds only the key lines, each ended by CRLF. The section header is put in
        // front here, and the whole text is stored in cp1250.
        Write(QStringLiteral("DATAPRG/RESOURCE/Dodavatel.txt"), cp1250::encode(QStringLiteral("[Adresa]\r\n") + lines));
    }
    static QStringList Tabs(TfmAbout &about) {
        QStringList tabs;
        for (int i = 0; i < about.TabSet1()->count(); ++i)
            tabs << about.TabSet1()->tabText(i);
        return tabs;
    }
};

TEST_F(AboutTest, SupplierTabOnlyForACompleteBlock) {
    const QString complete = QStringLiteral("Firma=Účty Brno s.r.o.\r\nUlice=Nádražní 5\r\nMisto=602 00 Brno\r\n"
                                            "Tel=541 000 000\r\nEmail=info@ucty.example\r\n");
    struct Case {
        QString file;
        QStringList tabs;
    };
    // The second case keeps the Tel key but leaves its value empty, which already counts as
    // incomplete. The third has a null string, which stands for no file at all.
    const Case cases[] = {
        {complete, {QStringLiteral("Výrobce"), QStringLiteral("Dodavatel")}},
        {QString(complete).replace(QStringLiteral("Tel=541 000 000"), QStringLiteral("Tel=")), {QStringLiteral("Výrobce")}},
        {QString(), {QStringLiteral("Výrobce")}},
    };
    for (const Case &c : cases) {
        // The file of the previous case is still on disk, so the case without a file has to remove
        // it.
        if (c.file.isNull())
            QFile::remove(Root(QStringLiteral("DATAPRG/RESOURCE/Dodavatel.txt")));
        else
            Supplier(c.file);
        auto *about = CreateForm<TfmAbout>();
        EXPECT_EQ(Tabs(*about), c.tabs) << c.file.toStdString();
        // isHidden reads the widget's own flag, so the check does not depend on the window itself
        // being shown.
        EXPECT_FALSE(about->findChild<QWidget *>(QStringLiteral("paVyrobce"))->isHidden());
        EXPECT_TRUE(about->findChild<QWidget *>(QStringLiteral("paDodavatel"))->isHidden());
        if (c.tabs.size() == 2) {
            EXPECT_EQ(about->Label(QStringLiteral("laDodavatelFirma"))->text(), QStringLiteral("Účty Brno s.r.o."));
            about->TabSet1()->setCurrentIndex(1);
            EXPECT_TRUE(about->findChild<QWidget *>(QStringLiteral("paVyrobce"))->isHidden());
            EXPECT_FALSE(about->findChild<QWidget *>(QStringLiteral("paDodavatel"))->isHidden());
        }
        about->CloseForm();
    }
}

// The supplier's e-mail label opens a new message only for one plain address.
TEST_F(AboutTest, SupplierMailOpensOnlyAPlainAddress) {
    const QString log = Root(QStringLiteral("mail.log"));
    // The script writes each argument on a line of its own and appends, so the log gathers the
    // calls of both addresses.
    Write(QStringLiteral("mailer.sh"),
          QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '%1'\n").arg(log).toUtf8());
    QFile::setPermissions(Root(QStringLiteral("mailer.sh")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetMailProgram(Root(QStringLiteral("mailer.sh")));
    for (const char *mail : {"a;rm", "info@ucty.example"}) {
        Supplier(QStringLiteral("Firma=F\r\nUlice=U\r\nMisto=M\r\nTel=1\r\nEmail=%1\r\n").arg(QString::fromLatin1(mail)));
        auto *about = CreateForm<TfmAbout>();
        about->LinkClick(QStringLiteral("laDodavatelMail"));
        about->CloseForm();
    }
    // Just the two arguments of the second address are expected. Had "a;rm" started the program as
    // well, its lines would stand before them.
    EXPECT_EQ(QString::fromUtf8(Bytes(QStringLiteral("mail.log"))).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("mailto:info@ucty.example")}));
}

} // namespace
