/*
 * Tests the settings kept for the current user in an ini file: single values, values with a
 * history of recent entries, and plain string lists. Small parameter classes supply the names, and
 * each name becomes a section of the file. Most tests save through one object and load through a
 * fresh one, so what comes back must have passed through the file; some compare the file's text or
 * write it by hand. The base fixture provides the application object, the user and the scripted
 * message boxes.
 */
#include "SystemAppFixture.h"

#include "lib/IniFiles.h"
#include "platform/core/Exceptions.h"
#include "system/UserParams.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// Has a default but no DoApply of its own, so it shows both the value used when nothing is stored
// and what Apply says when there is nothing to apply.
class TParLastDir : public TQParametr {
public:
    QString Name() const override { return QStringLiteral("TParLastDir"); }
    QVariant Default() const override { return QStringLiteral("/data/default"); }
};

class THistZipName : public TQParametrHist {
public:
    QString Name() const override { return QStringLiteral("THistZipName"); }
};

// Its DoApply throws, which lets a test see how Apply deals with a failure.
class TParFailing : public TQParametr {
public:
    QString Name() const override { return QStringLiteral("TParFailing"); }
    bool DoApply() override { throw Exception(QStringLiteral("nelze")); }
};

class UserParamsTest : public SystemAppTest {
protected:
    QString IniFile() const { return SystemApp().BoUser().GetIniFileName(); }
    // The text of the settings file on disk, lines joined by "|".
    QString FileText() const {
        QFile f(IniFile());
        // A file that cannot be opened gives an empty text, so a comparison with expected content
        // fails.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Splits at CRLF, the line end of the file, and drops blank lines, so the expected texts
        // need not mention the gaps between sections.
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).join(u'|');
    }
};

TEST_F(UserParamsTest, ValueComesBackAsTextOrTheDefault) {
    {
        TParLastDir p;
        p.Load();
        EXPECT_EQ(p.GetValue(), QVariant(QStringLiteral("/data/default")));
        // Stored as a number on purpose: the file holds only text, so 42 must come back as a
        // string.
        p.SetValue(42);
        p.Save();
    }
    EXPECT_EQ(FileText(), QStringLiteral("[Params.TParLastDir]|Val=42"));
    TParLastDir q;
    q.Load();
    EXPECT_EQ(q.GetValue().typeId(), QMetaType::QString);
    EXPECT_EQ(q.GetValue().toString(), QStringLiteral("42"));
    // False without a message: no answer was pushed, so a box here would fail the test.
    EXPECT_FALSE(q.Apply());
}

TEST_F(UserParamsTest, HistoryMovesRepeatsToTheTopWithTheCaseRule) {
    struct Case {
        bool caseSensitive;
        int max;
        QStringList input;
        QStringList history;
    } cases[] = {
        {false, 15, {"A", "B", "a"}, {"A", "B"}},
        {true, 15, {"A", "B", "a"}, {"a", "B", "A"}},
        {false, 2, {"x", "y", "z"}, {"z", "y"}},
        {false, -1, {"1", "2", "3", "", "4"}, {"4", "3", "2", "1"}},
    };
    // In the first case the list is B, A when "a" arrives; it counts as A, which moves up in its
    // old spelling. With case kept, "a" is a new entry on top. A limit of 2 drops x, the oldest;
    // -1 means no limit, and the empty string is not stored.
    for (const Case &c : cases) {
        THistZipName h;
        h.SetCaseSensitive(c.caseSensitive);
        h.SetMaxHistory(c.max);
        h.AddStrings(c.input);
        EXPECT_EQ(h.History(), c.history) << c.input.join(u',').toStdString();
    }
    THistZipName h;
    h.AddStrings({QStringLiteral("p"), QStringLiteral("q")});
    // The result tells a repeat from the rest: P matches p, which moves to the top, and the answer
    // is false. An empty string below gives true yet leaves the list as it is.
    EXPECT_FALSE(h.AddToHistory(QStringLiteral("P")));
    EXPECT_TRUE(h.AddToHistory(QStringLiteral("r")));
    EXPECT_TRUE(h.AddToHistory(QString()));
    EXPECT_EQ(h.History(), (QStringList{"r", "p", "q"}));
}

TEST_F(UserParamsTest, HistoryIsCappedWhenReadAndKeepsItsLayout) {
    {
        THistZipName h;
        // Without a limit all 20 entries reach the file, more than a reader with the default limit
        // keeps.
        h.SetMaxHistory(-1);
        for (int i = 0; i < 20; ++i)
            h.SetValue(QStringLiteral("f%1").arg(i));
        h.Save();
    }
    // The layout on disk: the current value, the count, then the entries numbered from 0 with the
    // newest first.
    EXPECT_TRUE(FileText().startsWith(QStringLiteral("[Params.THistZipName]|Val=f19|Cnt=20|0=f19|1=f18|")));
    THistZipName h;
    h.Load();
    // A fresh object has the default limit of 15 and keeps the newest, f19 down to f5.
    ASSERT_EQ(h.History().size(), 15);
    EXPECT_EQ(h.History().first(), QStringLiteral("f19"));
    EXPECT_EQ(h.History().last(), QStringLiteral("f5"));
    EXPECT_EQ(h.GetValue().toString(), QStringLiteral("f19"));
}

TEST_F(UserParamsTest, OnlyExistingFilesSurviveTheNextLoad) {
    const QString kept = Root(QStringLiteral("a.zip")), gone = Root(QStringLiteral("b.zip"));
    Write(QStringLiteral("a.zip"), "x");
    Write(QStringLiteral("b.zip"), "x");
    {
        THistZipName h;
        // The path "sub" is stored before anything exists there, since this object has no filter
        // set.
        h.AddStrings({kept, gone, Root(QStringLiteral("sub"))});
        h.Save();
    }
    // The disk changes between saving and loading, so the filters must look at it when they load.
    // The file filter also rejects sub, now a folder, and the folder filter rejects a.zip.
    QFile::remove(gone);
    QDir().mkpath(Root(QStringLiteral("sub")));
    THistZipName files;
    files.SetOnlyExistingFiles(true);
    files.Load();
    EXPECT_EQ(files.History(), QStringList{kept});
    THistZipName dirs;
    dirs.SetOnlyExistingDirs(true);
    dirs.Load();
    EXPECT_EQ(dirs.History(), QStringList{Root(QStringLiteral("sub"))});
}

TEST_F(UserParamsTest, RemoveValueDropsTheEntryAndClearsOnlyAnEqualValue) {
    THistZipName h;
    h.AddStrings({QStringLiteral("jana"), QStringLiteral("petr")});
    h.RemoveValue(QStringLiteral("jana"));
    EXPECT_EQ(h.History(), QStringList{QStringLiteral("petr")});
    // The value was petr, the last string added, so removing jana leaves it alone.
    EXPECT_EQ(h.GetValue().toString(), QStringLiteral("petr"));
    h.RemoveValue(QStringLiteral("petr"));
    EXPECT_TRUE(h.History().isEmpty());
    // The cleared value is still a string, an empty one, not a variant without a type.
    EXPECT_EQ(h.GetValue(), QVariant(QString()));
}

TEST_F(UserParamsTest, DamagedSettingsGiveTheDefaults) {
    // Wrong types and a count far beyond what is stored.
    {
        QFile f(IniFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A count that is no number makes the history empty although entry 0 exists, while Val is
        // read all the same. The list section claims two thousand million lines but stores one.
        f.write("[Params.THistZipName]\r\nVal=v\r\nCnt=abc\r\n0=x\r\n\r\n"
                "[TUserDefBarvy]\r\nCnt=2000000000\r\n0=red\r\n");
    }
    THistZipName h;
    h.Load();
    EXPECT_TRUE(h.History().isEmpty());
    EXPECT_EQ(h.GetValue().toString(), QStringLiteral("v"));
    TStringListIni colours(QStringLiteral("TUserDefBarvy"));
    EXPECT_EQ(colours.Lines.value(0), QStringLiteral("red"));
    // The count in the file must not decide how much is allocated; the bound here is 10000 lines.
    EXPECT_LE(colours.Lines.size(), 10000);
    // The list saves itself when destroyed, so it is emptied first to keep the padded lines from
    // being written back.
    colours.Lines.clear();
}

TEST_F(UserParamsTest, UnreadableSettingsFileGivesDefaultsWithoutACrash) {
    // A folder where the file should be: the ini layer cannot read it.
    QDir().mkpath(IniFile());
    // A failed read counts as nothing stored: the value falls back to its default and the history
    // stays empty.
    TParLastDir p;
    p.Load();
    EXPECT_EQ(p.GetValue().toString(), QStringLiteral("/data/default"));
    THistZipName h;
    h.Load();
    EXPECT_TRUE(h.History().isEmpty());
}

TEST_F(UserParamsTest, StringListLoadsWhenMadeAndSavesWhenGone) {
    {
        TStringListIni list(QStringLiteral("TUserDefBarvy"));
        EXPECT_TRUE(list.Lines.isEmpty());
        // Nothing is saved explicitly; the end of the block destroys the list, and that writes it.
        list.Lines << QStringLiteral("ColorA=FFFFFF") << QString() << QStringLiteral("ColorC=000000");
    }
    // The empty line gets no key, but Cnt=3 keeps its place, so loading puts an empty string at
    // position 1. Only the first equals sign parts key from value, so the entries may contain
    // their own.
    EXPECT_EQ(FileText(), QStringLiteral("[TUserDefBarvy]|Cnt=3|0=ColorA=FFFFFF|2=ColorC=000000"));
    TStringListIni again(QStringLiteral("TUserDefBarvy"));
    EXPECT_EQ(again.Lines,
              (QStringList{QStringLiteral("ColorA=FFFFFF"), QString(), QStringLiteral("ColorC=000000")}));
}

TEST_F(UserParamsTest, ApplyShowsTheFailureAndSaysFalse) {
    // The answer must be scripted before Apply, since an unexpected box fails the test.
    m_boxes.push(1);
    TParFailing p;
    EXPECT_FALSE(p.Apply());
    ASSERT_EQ(m_boxes.texts().size(), 1);
    // The message joins the parameter's name with the text of the exception, which does not leave
    // Apply.
    EXPECT_EQ(m_boxes.texts().first(), QStringLiteral("TParFailing.Apply: nelze"));
}

} // namespace
