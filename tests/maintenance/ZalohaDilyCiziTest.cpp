// Backups in parts against what others put where their files go: a second spelling of a set's
// name (one set, whatever the letter case), symbolic links at the names of the parts, the files
// beside them, the mark and its lock (refused with a message naming them, nothing written, moved
// or deleted elsewhere, no wait without end), and files too large for what a set holds.

#include "ZalohaDilyFixture.h"

#include "tests/support/FaultyFileSystem.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStorageInfo>

#include <unistd.h>

using namespace zaloha_test;

namespace {

// Shared ground for the tests: two stored zips of known size, one call that cuts bytes into a set
// and one that joins a set back, so a test can compare what comes out with what went in.
class ZalohaDilyCiziTest : public ZalohaDilyTest {
protected:
    void SetUp() override {
        ZalohaDilyTest::SetUp();
        // Cut at 100 kB, 250 kB of content plus the zip's own headers gives three parts (100, 100
        // and a little over 50 kB), and the 450 kB zip gives five. The tests rely on these counts:
        // the longer set has parts 004 and 005, for which the shorter one has no counterpart.
        small = StoredZip(QStringLiteral("male"), 250);
        large = StoredZip(QStringLiteral("velke"), 450);
    }

    // The archive's bytes cut into parts of 100 kB as `archive` names them.
    void Cut(const QByteArray &bytes, const QString &archive, TZalohaEvents &ev) {
        // The uncut file lies outside the archive's folder, so a listing of that folder shows just
        // what the cutting left there.
        const QString whole = Root(QStringLiteral("cele/k.zip"));
        WriteFile(whole, bytes);
        CutIntoBlocks(whole, archive, 100 * 1024, 100 * 1024, ev);
    }
    // Each call joins into the same file, which therefore holds the result of the last join.
    // ReadAll gives empty bytes for a file it cannot open, so an unreadable result shows up as a
    // mismatch with the expected archive.
    QByteArray Joined(const QString &part, TDotazy &dotazy) {
        return ReadAll(JoinArchiveParts(part, Root(QStringLiteral("spojeno/j.zip")), dotazy));
    }
    // Sorted by name, which is also the order of the parts because their numbers are padded to
    // three digits. Any file left beside the parts is listed too, so comparing the count or the
    // whole list also catches leftovers.
    QStringList Files(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QByteArray small, large;
};

} // namespace

// ---- one set, whatever the letter case of its name -------------------------------------------

TEST_F(ZalohaDilyCiziTest, ASecondSpellingOfASetIsAskedAboutAndReplacesItWhole) {
    // The size given here does not matter for long: each round below writes its own logo before it
    // makes a backup.
    auto novakovi = bigUnit(450 * 1024);
    TArchivaceItem item(novakovi.get());
    const TZalohaOptions o = bloky(100, 100);
    const QString folder = Archive(QString());
    for (const auto &[first, second] : {std::pair{QStringLiteral("Zaloha"), QStringLiteral("zaloha")},
                                        std::pair{QStringLiteral("zaloha"), QStringLiteral("Zaloha")}})
        for (const bool longerFirst : {true, false}) {
            DeleteDirTree(folder);
            // The logo's random bytes hardly compress, so its size decides the number of parts.
            // With longerFirst the older set has five and the new one three, so 004 and 005 must
            // go; otherwise three parts grow to five. The seeds 1 and 2 make the contents differ
            // as well.
            WriteFile(novakovi->GetLogoFile(), RandomBytes((longerFirst ? 450 : 250) * 1024, 1));
            ASSERT_TRUE(BuildArchive(Archive(first + QStringLiteral(".zip")), {&item}, o, events,
                                     QStringLiteral("Zálohování")));
            const TSnapshot older = Snapshot(folder);
            WriteFile(novakovi->GetLogoFile(), RandomBytes((longerFirst ? 250 : 450) * 1024, 2));
            // The question must name the file that is really there, in the first spelling,
            // although the backup is asked for in the second.
            const QString asked = QStringLiteral("Soubor %1 již existuje.\nChcete jej přepsat?")
                                      .arg(Archive(first + QStringLiteral(".001")));
            // No: nothing changes.
            m_boxes.push(IDNO);
            EXPECT_FALSE(BuildArchive(Archive(second + QStringLiteral(".zip")), {&item}, o, events,
                                      QStringLiteral("Zálohování")));
            EXPECT_EQ(m_boxes.texts().last(), asked);
            // Compares the folder with the snapshot taken before the question, so a refused backup
            // may neither add, change nor rename a file. An empty difference means equal.
            EXPECT_EQ(FirstDifference(Snapshot(folder), older), QString());
            // Yes: the new set in its spelling, nothing of the older one.
            m_boxes.push(IDYES);
            ASSERT_TRUE(BuildArchive(Archive(second + QStringLiteral(".zip")), {&item}, o, events,
                                     QStringLiteral("Zálohování")));
            EXPECT_EQ(m_boxes.texts().last(), asked);
            const QStringList parts = Files(folder);
            // Fatal on a wrong count, since the loop below builds the expected names from the
            // position in the list: index 0 must be ".001", index 1 ".002" and so on.
            ASSERT_EQ(parts.size(), longerFirst ? 3 : 5) << parts.join(u' ').toStdString();
            QByteArray whole;
            for (qsizetype i = 0; i < parts.size(); ++i) {
                EXPECT_EQ(parts[i], second + QStringLiteral(".%1").arg(i + 1, 3, 10, QLatin1Char('0')));
                whole += ReadAll(Archive(parts[i]));
            }
            // The restore's join reads it from any part.
            for (const QString &part : parts) {
                // New for each part, so that its count of questions starts at zero and the check
                // below speaks of this join alone.
                TDotazy dotazy;
                EXPECT_TRUE(Joined(Archive(part), dotazy) == whole) << part.toStdString();
                EXPECT_EQ(dotazy.incomplete, 0);
            }
            // The joined file still holds the result of the last part tried; opening it shows that
            // the bytes form a readable archive and not merely equal ones.
            EXPECT_NO_THROW(TZalohaArchiv(Root(QStringLiteral("spojeno/j.zip")), Temp()));
        }
}

TEST_F(ZalohaDilyCiziTest, TheJoinRefusesPartsOfTwoSpellings) {
    const QString folder = Archive(QString());
    // What the earlier swap left: parts 1 and 2 of a set "Zaloha" of four beside the new set
    // "zaloha" of two. Each spelling reads its own parts.
    QDir().mkpath(folder);
    // This gives five parts; removing 003 to 005 leaves the two that the mixed folder needs.
    Cut(large, Archive(QStringLiteral("Zaloha.zip")), events);
    QFile::remove(Archive(QStringLiteral("Zaloha.003")));
    QFile::remove(Archive(QStringLiteral("Zaloha.004")));
    QFile::remove(Archive(QStringLiteral("Zaloha.005")));
    for (const int n : {1, 2}) {
        const QString name = QStringLiteral("zaloha.%1").arg(n, 3, 10, QLatin1Char('0'));
        // Written directly, because Cut would replace the parts of the other spelling. Part 1 gets
        // bytes 0 to 102399; for part 2 the length -1 takes the whole rest, about 150 kB, so two
        // files hold the complete small archive.
        WriteFile(Archive(name), small.mid((n - 1) * 100 * 1024, n == 2 ? -1 : 100 * 1024));
    }
    TDotazy novy;
    // Started from part 2, the join must still find part 1 of the same spelling, and the complete
    // set must raise no question about damage.
    EXPECT_TRUE(Joined(Archive(QStringLiteral("zaloha.002")), novy) == small);
    EXPECT_EQ(novy.incomplete, 0);
    TDotazy stary;
    // The bytes are not compared because the set is cut short; what counts is that the join asked
    // once whether to read it as damaged. The script answers no by default.
    Joined(Archive(QStringLiteral("Zaloha.001")), stary);
    EXPECT_EQ(stary.incomplete, 1); // its parts 3 to 5 are gone: never the other set's

    // A part found only in another spelling belongs to another set: refused, in Czech (part 2
    // of "zaloha", then part 1 of "Zaloha").
    for (const auto &[gone, chosen] :
         {std::pair{Archive(QStringLiteral("zaloha.002")), Archive(QStringLiteral("zaloha.001"))},
          std::pair{Archive(QStringLiteral("Zaloha.001")), Archive(QStringLiteral("Zaloha.002"))}}) {
        // The removals add up. In the first round zaloha.001 finds its part 2 only as Zaloha.002;
        // in the second, Zaloha.001 is gone too, and Zaloha.002 finds part 1 only as zaloha.001.
        ASSERT_TRUE(QFile::remove(gone));
        TDotazy dotazy;
        try {
            Joined(chosen, dotazy);
            ADD_FAILURE() << "parts of two sets joined from " << chosen.toStdString();
        } catch (const EInOutError &e) {
            // The message must give the letter case as the reason and name the part the user
            // chose, so that the user can tell which set is meant.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("velikostí písmen")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(chosen)) << e.Message().toStdString();
        }
    }
}

TEST_F(ZalohaDilyCiziTest, TheSwapTakesEveryPartOfTheNameInAnySpelling) {
    const QString folder = Archive(QString());
    // Both directions: five parts replaced by three, where the surplus has to be removed, and
    // three replaced by five, where new names are added.
    for (const auto &[older, newer] : {std::pair{large, small}, std::pair{small, large}}) {
        DeleteDirTree(folder);
        Cut(older, Archive(QStringLiteral("ZALOHA.zip")), events);
        Cut(newer, Archive(QStringLiteral("zaloha.zip")), events);
        QStringList expected;
        // Rounds up to whole parts: a little over 256000 bytes plus 102399, divided by 102400,
        // gives 3; the large archive gives 5.
        for (int n = 1; n <= (newer.size() + 100 * 1024 - 1) / (100 * 1024); ++n)
            expected << QStringLiteral("zaloha.%1").arg(n, 3, 10, QLatin1Char('0'));
        // The whole listing must match, so no part in the old spelling and no helper file of the
        // swap may remain.
        EXPECT_EQ(Files(folder), expected);
        TDotazy dotazy;
        EXPECT_TRUE(Joined(Archive(QStringLiteral("zaloha.001")), dotazy) == newer);
    }
}

// ---- links where the program's own files go --------------------------------------------------

namespace {

// Where a link points: a file outside, a folder outside, nothing.
enum class TCil { Soubor, Slozka, Nic };

// Puts a symbolic link at a name the program uses, runs the operation and checks that nothing
// behind the link was touched. Each test supplies how to prepare the folder and what to run; Case
// does the linking, the timing and the checks.
class ZalohaOdkazyTest : public ZalohaDilyCiziTest {
protected:
    void SetUp() override {
        ZalohaDilyCiziTest::SetUp();
        WriteFile(Root(QStringLiteral("venku/cizi.txt")), "seventeen bytes!\n");
        QDir().mkpath(Root(QStringLiteral("venku/slozka")));
    }
    QString Target(TCil cil) {
        switch (cil) {
        case TCil::Soubor:
            return Root(QStringLiteral("venku/cizi.txt"));
        case TCil::Slozka:
            return Root(QStringLiteral("venku/slozka"));
        case TCil::Nic:
            break;
        }
        // Nothing creates this path, so the link dangles. A program that opened it for writing
        // with creation allowed would make the file, which is what Case looks for.
        return Root(QStringLiteral("venku/nic"));
    }
    static const char *Name(TCil cil) {
        return cil == TCil::Soubor ? "file outside" : cil == TCil::Slozka ? "folder outside" : "nothing";
    }
    void Link(const QString &path, TCil cil) {
        // symlink() fails when the name is taken, as with a part that the preparation has just
        // written. Removing a link removes the link itself and not its target.
        QFile::remove(path);
        ASSERT_EQ(::symlink(QFile::encodeName(Target(cil)).constData(), QFile::encodeName(path).constData()),
                  0)
            << path.toStdString();
    }

    // Runs `work` with a link at `name` in `folder` (made by `prepare` first): outside, no byte
    // changes and nothing appears; the run ends at once; `refused`: with a Czech message naming
    // the link, else without an error. One row of the table.
    void Case(const QString &mode, const QString &folder, const QString &name, bool refused,
              const std::function<void()> &prepare, const std::function<void()> &work) {
        for (const TCil cil : {TCil::Soubor, TCil::Slozka, TCil::Nic}) {
            // Repeated for each target, because the previous run may have changed the folder
            // before it stopped.
            prepare();
            const QString link = JoinPath(folder, name);
            Link(link, cil);
            // Taken after the link is made and just before the work, so any difference found later
            // comes from the work.
            const TSnapshot outside = Snapshot(Root(QStringLiteral("venku")));
            QString message;
            QElapsedTimer timer;
            timer.start();
            try {
                work();
            } catch (const Exception &e) {
                // Stays empty when the work ends without an exception; the checks below use that
                // to tell a refusal from a success.
                message = e.Message();
            }
            const qint64 ms = timer.elapsed();
            const std::string row = mode.toStdString() + " | " + name.toStdString() + " -> " + Name(cil);
            EXPECT_EQ(FirstDifference(Snapshot(Root(QStringLiteral("venku"))), outside), QString()) << row;
            EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("venku/nic")))) << row;
            // Catches a wait that ends late, such as one for a lock that cannot be had.
            EXPECT_LT(ms, 5000) << row;
            if (refused) {
                // The full path of the link is required, not only its name, so a message about
                // some other file of the set does not pass.
                EXPECT_TRUE(message.contains(QDir::toNativeSeparators(link)))
                    << row << ": " << message.toStdString();
                EXPECT_TRUE(message.contains(QStringLiteral("symbolický odkaz")))
                    << row << ": " << message.toStdString();
            } else {
                EXPECT_EQ(message, QString()) << row;
            }
            m_table << QString::fromStdString(row) + QStringLiteral(" | ") +
                           (message.isEmpty() ? QStringLiteral("done, the link left or removed itself")
                                              : message.section(u'\n', 0, 0));
            // The work may have left the link in place; it must not remain for the next target or
            // for the next name.
            QFile::remove(link);
        }
    }
    void TearDown() override {
        // Puts the collected rows into the test report, so the message given for each link can be
        // read there even when the test passes.
        RecordProperty("table", m_table.join(QStringLiteral("\n")).toStdString());
        ZalohaDilyCiziTest::TearDown();
    }
    QStringList m_table;
};

} // namespace

TEST_F(ZalohaOdkazyTest, ABackupInPartsIntoAFolderRefusesLinksAtItsNames) {
    const QString folder = Archive(QString());
    const QString archive = Archive(QStringLiteral("dily.zip"));
    // Three older parts are in place and the backup writes five. So dily.002 stands for a name
    // that is being replaced and dily.004 for one that is new to the folder.
    const auto older = [&] {
        DeleteDirTree(folder);
        Cut(small, archive, events);
    };
    const auto backup = [&] { Cut(large, archive, events); };
    for (const QString &name :
         {QStringLiteral("dily.dily~"), QStringLiteral("dily.dily~.novy"), QStringLiteral("dily.dily~.lck"),
          QStringLiteral("dily.002"), QStringLiteral("dily.004"), QStringLiteral("dily.002.part")})
        Case(QStringLiteral("backup in parts, folder"), folder, name, true, older, backup);
}

TEST_F(ZalohaOdkazyTest, TheWriteCheckOntoOneMediumRefusesLinksAtItsNames) {
    const QString drive = Root(QStringLiteral("media"));
    const QString work = Root(QStringLiteral("prace"));
    std::unique_ptr<TMedia> media;
    const auto prepare = [&](const QByteArray &bytes) {
        DeleteDirTree(work);
        Cut(bytes, JoinPath(work, QStringLiteral("zaloha.zip")), events);
    };
    const auto copy = [&] {
        CopyToDiskettes(JoinPath(drive, QStringLiteral("zaloha.zip")), work, true, events,
                        QStringLiteral("Zálohování"));
    };
    const auto stick = [&] {
        // The old object must go before the new one is made. Its destructor puts back the message
        // handler and clears the removable medium, and assigning over it would run that after the
        // new constructor had set both.
        media.reset();
        DeleteDirTree(drive);
        DeleteDirTree(Root(QStringLiteral("police")));
        media = std::make_unique<TMedia>(drive, Root(QStringLiteral("police")), 64 * 1024 * 1024);
        // Any nonzero answer keeps TMedia from changing the medium, so the whole set stays on this
        // one, which at 64 MB has ample room.
        media->answer = [](const MessageRequest &) { return IDOK; };
        // Order matters: the small set is copied to the drive first, then the large one is cut
        // into the work folder. The copy that Case runs thus replaces three parts by five.
        prepare(small);
        copy();
        prepare(large);
    };
    for (const QString &name :
         {QStringLiteral("zaloha.dily~"), QStringLiteral("zaloha.dily~.lck"), QStringLiteral("zaloha.002"),
          QStringLiteral("zaloha.004"), QStringLiteral("zaloha.001.part")})
        Case(QStringLiteral("write check, one medium"), drive, name, true, stick, copy);
    // Media of their own: the part's name and the file beside it on the first.
    const auto empty = [&] {
        media.reset();
        DeleteDirTree(drive);
        DeleteDirTree(Root(QStringLiteral("police")));
        // One part of 100 kB fits on a medium of 150 kB and two do not. No answer is set, so the
        // message boxes change the media as they ask for them.
        media = std::make_unique<TMedia>(drive, Root(QStringLiteral("police")), 150 * 1024);
        prepare(small);
    };
    for (const QString &name : {QStringLiteral("zaloha.001"), QStringLiteral("zaloha.001.part")})
        Case(QStringLiteral("write check, media"), drive, name, true, empty, copy);
}

TEST_F(ZalohaOdkazyTest, AnArchiveSpreadOverMediaRefusesLinksAtItsNames) {
    const QString drive = Root(QStringLiteral("media"));
    std::unique_ptr<TMedia> media;
    const auto empty = [&] {
        media.reset();
        DeleteDirTree(drive);
        media = std::make_unique<TMedia>(drive, Root(QStringLiteral("police")), 150 * 1024);
    };
    // Unlike the write check, this takes the uncut archive and divides it over the media itself.
    const auto span = [&] {
        const QString whole = Root(QStringLiteral("cele/k.zip"));
        WriteFile(whole, small);
        SpanOverMedia(whole, JoinPath(drive, QStringLiteral("zaloha.zip")), events,
                      QStringLiteral("Zálohování"));
    };
    for (const QString &name : {QStringLiteral("zaloha.001"), QStringLiteral("zaloha.001.part")})
        Case(QStringLiteral("spread over media"), drive, name, true, empty, span);
}

TEST_F(ZalohaOdkazyTest, TheRestoreRefusesLinksAtTheNamesItReads) {
    const QString folder = Archive(QString());
    const QString archive = Archive(QStringLiteral("dily.zip"));
    const auto set = [&] {
        DeleteDirTree(folder);
        Cut(large, archive, events);
    };
    const auto join = [&] {
        TDotazy dotazy; // a missing part: given up
        // Wrong bytes become an exception so that Case can see them: its message does not name the
        // link, so it fails a row that expects a refusal as well as one that expects success.
        if (Joined(Archive(QStringLiteral("dily.001")), dotazy) != large)
            throw Exception(QStringLiteral("the set was not read"));
    };
    for (const QString &name : {QStringLiteral("dily.dily~"), QStringLiteral("dily.dily~.novy"),
                                QStringLiteral("dily.dily~.lck"), QStringLiteral("dily.003")})
        Case(QStringLiteral("restore"), folder, name, true, set, join);
    // Without a mark nothing beside a part is opened: the set reads as it is.
    Case(QStringLiteral("restore"), folder, QStringLiteral("dily.003.part"), false, set, join);
}

// ---- what a set can hold ---------------------------------------------------------------------

TEST_F(ZalohaDilyCiziTest, TheJoinSaysInCzechThatTheDiskIsFull) {
    const QString archive = Archive(QStringLiteral("dily.zip"));
    Cut(large, archive, events);
    const QString joined = Root(QStringLiteral("spojeno/j.zip"));
    FaultyFileSystem full;
    int writes = 0;
    // Only writes to the joined file are counted, since the comparison comes first. Two succeed
    // and the third fails with ENOSPC, so the disk fills up in the middle of the join.
    full.before = [&](const QString &op) {
        if (op == QStringLiteral("write ") + joined && ++writes == 3)
            throw vfs::EInOutError(QStringLiteral("No space left on device"), joined, ENOSPC);
    };
    TDotazy dotazy;
    try {
        JoinArchiveParts(Archive(QStringLiteral("dily.002")), joined, dotazy, full);
        ADD_FAILURE() << "joined onto a full disk";
    } catch (const EInOutError &e) {
        // The system's English text must not come through; the user gets the file and the root of
        // the volume that holds it.
        EXPECT_EQ(e.Message(), QStringLiteral("Soubor %1 nelze zapsat: disk %2 je plný.")
                                   .arg(joined, QStorageInfo(Root(QStringLiteral("spojeno"))).rootPath()));
    }
}

TEST_F(ZalohaDilyCiziTest, AFileLargerThanAPartOrAMarkIsRefusedUnread) {
    const QString archive = Archive(QStringLiteral("dily.zip"));
    Cut(large, archive, events);
    const QString joined = Root(QStringLiteral("spojeno/j.zip"));
    // A sparse file in place of part 2, larger than any part a backup writes.
    const QString part = Archive(QStringLiteral("dily.002"));
    // One byte over the limit, the smallest size that must be refused. Resizing extends the file
    // without writing the data.
    ASSERT_TRUE(QFile::resize(part, kZalohaMaxDil + 1));
    TDotazy dotazy;
    try {
        JoinArchiveParts(Archive(QStringLiteral("dily.001")), joined, dotazy);
        ADD_FAILURE() << "an oversized part was joined";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Soubor %1 není částí zálohy").arg(part)))
            << e.Message().toStdString();
    }
    // At most part 1 may have been copied; anything beyond 100 kB would mean that the oversized
    // part was being read.
    EXPECT_LE(QFileInfo(joined).size(), 100 * 1024);

    // One a part may be as large as, but more than the disk of the joined file has free.
    ASSERT_TRUE(QFile::resize(part, 2LL * 1024 * 1024 * 1024));
    const QString maly = Root(QStringLiteral("maly"));
    QDir().mkpath(maly);
    // Gives the folder a capacity of 1 MB, so the 2 GB part cannot fit whatever the real disk has
    // free.
    SetRemovableMediumForTests(maly, 1024 * 1024);
    const QString onSmall = JoinPath(maly, QStringLiteral("j.zip"));
    try {
        JoinArchiveParts(Archive(QStringLiteral("dily.001")), onSmall, dotazy);
        ADD_FAILURE() << "a part larger than the free space was joined";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("je plný."))) << e.Message().toStdString();
    }
    // The setting outlives the test unless it is cleared; it stands after the catch so that it is
    // reached on both paths.
    SetRemovableMediumForTests(QString(), 0);
    EXPECT_LE(QFileInfo(onSmall).size(), 100 * 1024);

    // A mark of 500 MB: refused, not read, by the restore and by the next backup.
    Cut(large, archive, events);
    const QString mark = Archive(QStringLiteral("dily.dily~"));
    {
        // The block closes the file before the restore and the backup look at it.
        QFile file(mark);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("VARNEL-DILY 1\n");
        ASSERT_TRUE(file.resize(500LL * 1024 * 1024));
    }
    // Expects the work to fail with the message that this very file is not a mark; returning
    // normally counts as a failure.
    const auto refused = [&](const std::function<void()> &work) {
        try {
            work();
            ADD_FAILURE() << "the mark was taken";
        } catch (const EInOutError &e) {
            EXPECT_TRUE(
                e.Message().startsWith(QStringLiteral("Soubor %1 není značkou zálohy po částech").arg(mark)))
                << e.Message().toStdString();
        }
    };
    refused([&] { JoinArchiveParts(Archive(QStringLiteral("dily.001")), joined, dotazy); });
    refused([&] { Cut(small, archive, events); });
    // Neither attempt may have shortened, replaced or removed the file it refused.
    EXPECT_EQ(QFileInfo(mark).size(), 500LL * 1024 * 1024);
}
