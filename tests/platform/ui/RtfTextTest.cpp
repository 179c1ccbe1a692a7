#include "platform/ui/RtfText.h"
#include "tests/support/WidgetApp.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <gtest/gtest.h>

namespace {

// The fragments of the document as "text|bius|size|#rrggbb" (b bold, i italic, u underline).
QStringList Fragments(const QTextDocument &doc) {
    QStringList out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString flags;
            flags += f.fontWeight() >= QFont::Bold ? u'b' : u'-';
            flags += f.fontItalic() ? u'i' : u'-';
            flags += f.fontUnderline() ? u'u' : u'-';
            const QString size = f.hasProperty(QTextFormat::FontPointSize) ? QString::number(f.fontPointSize()) : QString();
            const QString color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString();
            out << it.fragment().text() + u'|' + flags + u'|' + size + u'|' + color;
        }
    return out;
}

} // namespace

TEST(RtfText, ReadsFormatsCodePageAndUnicode) {
    ASSERT_TRUE(widgetApp());
    struct Case {
        const char *rtf;
        const char *plain;
        QStringList fragments;
    };
    const Case cases[] = {
        // Code-page bytes, bold on and off, a tab and paragraphs.
        {"{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 Arial;}}\\b P\\'f8\\'edli\\'9a\\b0\\tab k\\par dal\\'9a\\'ed}",
         "Příliš\tk\ndalší", {"Příliš|b--||", "\tk|---||", "další|---||"}},
        // Groups keep their state; size in half points; "\plain" resets.
        {"{\\rtf1 {\\i\\ul a{\\fs30 b}}c\\b d\\plain e}", "abcde",
         {"a|-iu||", "b|-iu|15|", "c|---||", "d|b--||", "e|---||"}},
        // "\uN" with its fallback skipped ("\uc2" two characters, "\uc1" one), negative numbers.
        {"{\\rtf1\\uc2 \\u937??x\\uc1\\u-201?y}", "ΩxＷy", {"ΩxＷy|---||"}},
        // Colours from the colour table; hidden destinations give no text.
        {"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator W;}{\\cf1 R}G}", "RG",
         {"R|---||#ff0000", "G|---||"}},
        // Escaped braces and backslash.
        {"{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d", {"a{b}c\\d|---||"}},
        // A damaged text: what was read stays.
        {"{\\rtf1 {\\b zlom", "zlom", {"zlom|b--||"}},
        {"{\\rtf1 x\\'4", "x", {"x|---||"}},
    };
    for (const Case &c : cases) {
        QTextDocument doc;
        ReadRtf(c.rtf, doc);
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.plain)) << c.rtf;
        EXPECT_EQ(Fragments(doc), c.fragments) << c.rtf;
    }
}

TEST(RtfText, PlainTextIsNotReadAsRtf) {
    ASSERT_TRUE(widgetApp());
    QTextDocument doc;
    SetRichOrPlainText(doc, QStringLiteral("Řádek {\\b ne}\n2"));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Řádek {\\b ne}\n2"));
    SetRichOrPlainText(doc, QStringLiteral("  {\\rtf1 \\b Účet}"));
    EXPECT_EQ(Fragments(doc), QStringList{QStringLiteral("Účet|b--||")});
}

// What we write reads back through our reader and through unrtf, which no one here wrote.
TEST(RtfText, RoundTripCheckedByUnrtf) {
    ASSERT_TRUE(widgetApp());
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Tučné písmo"), bold);
    cursor.insertText(QStringLiteral("\tobyčejný {text} Ω"), QTextCharFormat());
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Žluťoučký kůň"), QTextCharFormat());
    const QByteArray rtf = WriteRtf(doc);
    for (const char byte : rtf)
        ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << "RTF is 7-bit text";

    QTextDocument back;
    ReadRtf(rtf, back);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_EQ(Fragments(back).value(0), QStringLiteral("Tučné písmo|b--||"));

    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/deps.sh installs it)";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.rtf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rtf);
    out.close();
    QProcess process;
    process.start(unrtf, {QStringLiteral("--html"), file});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    ASSERT_FALSE(html.isEmpty());
    // The tab comes out as blanks; the rest must be the same text, the bold run bold.
    EXPECT_TRUE(html.contains(QStringLiteral("&nbsp;"))) << html.toStdString();
    QTextDocument seen;
    seen.setHtml(html);
    QString text = seen.toPlainText().replace(QChar(0x00A0), u' ').simplified();
    EXPECT_EQ(text, QStringLiteral("Tučné písmo obyčejný {text} Ω Žluťoučký kůň"));
    bool boldFound = false;
    for (QTextBlock block = seen.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(QStringLiteral("Tučné písmo")))
                boldFound = it.fragment().charFormat().fontWeight() >= QFont::Bold;
    EXPECT_TRUE(boldFound) << html.toStdString();
}
