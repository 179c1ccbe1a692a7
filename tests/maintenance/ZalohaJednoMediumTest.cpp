// The write check onto one medium that holds an older set of the archive's name (a USB stick, on
// which every part of a backup goes to the medium in the drive): the new parts lie beside the
// older ones until the whole new set is there, so that Storno at any box, a medium that fills and
// a kill at any call leave the older set or the new one to restore, never neither. Only a medium
// that no longer holds the part written before (a true change of media) is overwritten part by
// part.

#include "ZalohaDilyFixture.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/FaultyFileSystem.h"

using namespace zaloha_test;

namespace {

class ZalohaJednoMediumTest : public ZalohaDilyTest {
protected:
    QString Drive() { return Root(QStringLiteral("media")); }
    QString Shelf() { return Root(QStringLiteral("police")); }
    QString Work() { return Root(QStringLiteral("prace")); }

    // The set cut into parts of 100 kB in the work folder, as the backup leaves it there.
    void Prepare(const QByteArray &bytes) {
        DeleteDirTree(Work());
        QDir().mkpath(Work());
        const QString whole = JoinPath(Work(), QStringLiteral("zaloha.zip"));
        WriteFile(whole, bytes);
        CutIntoBlocks(whole, whole, 100 * 1024, 100 * 1024, events);
        QFile::remove(whole);
    }
    // The write check of the prepared parts onto the drive.
    void Copy(TZalohaEvents &ev) {
        CopyToDiskettes(JoinPath(Drive(), QStringLiteral("zaloha.zip")), Work(), true, ev,
                        QStringLiteral("Zálohování"));
    }
    // What the restore joins from part 1 on the drive (a part it does not find: given up).
    QByteArray Restored() {
        TDotazy dotazy;
        return ReadAll(JoinArchiveParts(JoinPath(Drive(), QStringLiteral("zaloha.001")),
                                        Root(QStringLiteral("spojeno/d.zip")), dotazy));
    }
    // A fresh stick of the capacity holding the older set, written by the write check.
    std::unique_ptr<TMedia> StickWith(const QByteArray &older, qint64 capacity) {
        DeleteDirTree(Drive());
        DeleteDirTree(Shelf());
        auto media = std::make_unique<TMedia>(Drive(), Shelf(), capacity);
        // The user keeps the stick in the drive, whatever the boxes say.
        media->answer = [](const MessageRequest &) { return IDOK; };
        Prepare(older);
        Copy(events);
        EXPECT_EQ(Restored(), older);
        return media;
    }
    QStringList DriveFiles() { return QDir(Drive()).entryList(QDir::Files, QDir::Name); }
    static int Parts(const QByteArray &bytes) { return int((bytes.size() + 100 * 1024 - 1) / (100 * 1024)); }
    QStringList SetOf(const QByteArray &bytes) {
        QStringList names;
        for (int n = 1; n <= Parts(bytes); ++n)
            names << QStringLiteral("zaloha.%1").arg(n, 3, 10, QLatin1Char('0'));
        return names;
    }

    void SetUp() override {
        ZalohaDilyTest::SetUp();
        small = StoredZip(QStringLiteral("male"), 250);
        large = StoredZip(QStringLiteral("velke"), 450);
    }

    // Stored archives of 250 kB and 450 kB: three and five parts.
    QByteArray small, large;
};

} // namespace

TEST_F(ZalohaJednoMediumTest, StornoAtEachBoxLeavesTheOlderSetWhileCopyingAndTheNewOneWhileChecking) {
    int points = 0, faults = 0;
    for (const auto &[older, newer] : {std::pair{small, large}, std::pair{large, small}}) {
        for (int at = 1;; ++at) {
            const auto media = StickWith(older, 64 * 1024 * 1024);
            Prepare(newer);
            int boxes = 0;
            media->answer = [&](const MessageRequest &r) {
                if (r.text.startsWith(QStringLiteral("Vložte prosím")) && ++boxes == at)
                    return IDCANCEL;
                return IDOK;
            };
            QByteArray expected = newer;
            bool stopped = true;
            try {
                Copy(events);
                stopped = false;
            } catch (const EUserCancelledZalCopyBlocks &) {
                expected = older; // "Záloha nebyla vytvořena."
            } catch (const EUserCancelledZalCheckBlocks &) {
                // "Kontrola zápisu na diskety nebyla dokončena.": the backup is made.
            }
            const QByteArray read = Restored();
            faults += read == expected ? 0 : 1;
            EXPECT_TRUE(read == expected) << "Storno at box " << at << " of " << Parts(newer) << " parts";
            if (!stopped) {
                // Nothing of the older set or of the run is left beside the new set.
                EXPECT_EQ(DriveFiles(), SetOf(newer));
                break;
            }
            ++points;
        }
    }
    // Each part asked for twice: to copy it and to check it.
    EXPECT_EQ(points, 2 * (Parts(small) + Parts(large)));
    EXPECT_EQ(faults, 0);
    RecordProperty("storno_points", points);
    RecordProperty("storno_faults", faults);
}

TEST_F(ZalohaJednoMediumTest, AMediumWithoutRoomForTheNewSetBesideKeepsTheOlderSet) {
    for (const auto &[older, newer] : {std::pair{small, large}, std::pair{large, small}}) {
        for (const int answer : {IDCANCEL, IDOK}) {
            // Room for the older set and a part or two more, not for the new set beside it.
            const auto media = StickWith(older, 600 * 1024);
            Prepare(newer);
            QStringList asked;
            media->answer = [&](const MessageRequest &r) {
                if (r.text.startsWith(QStringLiteral("Na disku"))) {
                    asked << r.text;
                    return answer;
                }
                return IDOK;
            };
            // The stick's writes fail once it is full.
            class TFull : public TTestEvents {
            public:
                explicit TFull(QString drive) : m_drive(std::move(drive)) {
                    disk.before = [this](const QString &op) {
                        const QString prefix = QStringLiteral("write ") + m_drive + u'/';
                        if (op.startsWith(prefix) && DiskFreeBytes(m_drive) < 100 * 1024)
                            throw vfs::EInOutError(QStringLiteral("disk full"), op.mid(6), ENOSPC);
                    };
                }
                FaultyFileSystem disk;
                vfs::FileSystem &Disk() override { return disk; }

            private:
                QString m_drive;
            } full(Drive());
            if (answer == IDCANCEL) {
                EXPECT_THROW(Copy(full), EUserCancelledZalCopyBlocks);
            } else {
                try {
                    Copy(full);
                    ADD_FAILURE() << "the new set was written onto a full medium";
                } catch (const EUserCancelledZalCopyBlocks &) {
                    ADD_FAILURE() << "stopped";
                } catch (const EInOutError &e) {
                    EXPECT_TRUE(e.Message().contains(QStringLiteral("je plný"))) << e.Message().toStdString();
                }
            }
            EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
            EXPECT_EQ(Restored(), older) << (answer == IDOK ? "OK" : "Storno");
            // Nothing of the run is left beside the older set.
            EXPECT_EQ(DriveFiles(), SetOf(older));
        }
    }
}

TEST_F(ZalohaJednoMediumTest, AKillAtAnyCallLeavesTheOlderOrTheNewSetWhole) {
    int points = 0, faults = 0;
    for (const auto &[older, newer] : {std::pair{small, large}, std::pair{large, small}}) {
        for (int kill = 1;; ++kill) {
            const auto media = StickWith(older, 64 * 1024 * 1024);
            Prepare(newer);
            ChildProcess backup([&](const ChildProcess::Link &) {
                class TKill : public TTestEvents {
                public:
                    FaultyFileSystem disk;
                    vfs::FileSystem &Disk() override { return disk; }
                } killing;
                killing.disk.exitBefore(kill, {QStringLiteral("write "), QStringLiteral("truncate "),
                                               QStringLiteral("sync "), QStringLiteral("syncdir "),
                                               QStringLiteral("rename "), QStringLiteral("remove ")});
                Copy(killing);
                return 0;
            });
            const int status = backup.wait();
            ASSERT_TRUE(status == 0 || status == 9) << status;
            const QByteArray read = Restored();
            const bool whole = read == older || read == newer;
            faults += whole ? 0 : 1;
            EXPECT_TRUE(whole) << "killed at " << kill;
            EXPECT_TRUE(status == 9 || read == newer);
            if (status == 0)
                break;
            ++points;
            // The next backup onto the stick clears what the killed one left.
            Copy(events);
            EXPECT_EQ(Restored(), newer) << kill;
            EXPECT_EQ(DriveFiles(), SetOf(newer)) << kill;
        }
    }
    // Each new part's write, sync and rename at least was a kill point.
    EXPECT_GE(points, 3 * (Parts(small) + Parts(large)));
    EXPECT_EQ(faults, 0);
    RecordProperty("kill_points", points);
    RecordProperty("kill_faults", faults);
}

TEST_F(ZalohaJednoMediumTest, ATrueChangeOfMediaOverwritesPartByPart) {
    // Media of one part each, each holding its part of an older set: every medium gets its new
    // part over the older one, as the boxes ask for them.
    DeleteDirTree(Drive());
    TMedia media(Drive(), Shelf(), 150 * 1024);
    Prepare(small);
    Copy(events);
    for (int n = 1; n <= Parts(small); ++n)
        EXPECT_EQ(media.Files(n), QStringList{QStringLiteral("zaloha.%1").arg(n, 3, 10, QLatin1Char('0'))});
    const QByteArray newer = StoredZip(QStringLiteral("jine"), 260);
    ASSERT_EQ(Parts(newer), Parts(small));
    Prepare(newer);
    Copy(events);
    QByteArray joined;
    for (int n = 1; n <= Parts(newer); ++n) {
        const QString name = QStringLiteral("zaloha.%1").arg(n, 3, 10, QLatin1Char('0'));
        EXPECT_EQ(media.Files(n), QStringList{name}) << n;
        joined += ReadAll(JoinPath(n == media.current ? Drive() : media.Shelf(n), name));
    }
    EXPECT_TRUE(joined == newer);
}

TEST_F(ZalohaJednoMediumTest, AStickChangedForOtherMediaGetsItsPartsSwappedWhenTheCheckAsksForIt) {
    for (const bool storno : {false, true}) {
        // The stick holds the older set whole; after part 1 the user changes to other media.
        const auto media = StickWith(small, 64 * 1024 * 1024);
        Prepare(large);
        bool checking = false;
        media->answer = [&](const MessageRequest &r) {
            checking = checking || r.text.startsWith(QStringLiteral("Vyjměte"));
            return storno && checking && r.text == QStringLiteral("Vložte prosím  disketu č.1") ? IDCANCEL
                                                                                                : 0;
        };
        if (storno) {
            // The stick's new part still waits beside the older set: no backup, the older set whole.
            EXPECT_THROW(Copy(events), EUserCancelledZalCopyBlocks);
            media->Insert(1);
            EXPECT_EQ(Restored(), small);
            continue;
        }
        Copy(events);
        // The check swapped the stick's part in: the older set's other parts went with it.
        EXPECT_EQ(media->Files(1), QStringList{QStringLiteral("zaloha.001")});
        for (int n = 2; n <= Parts(large); ++n)
            EXPECT_EQ(media->Files(n),
                      QStringList{QStringLiteral("zaloha.%1").arg(n, 3, 10, QLatin1Char('0'))});
        media->Insert(1);
        TDotazy dotazy;
        dotazy.onPart = [&](int n, const QString &folder, bool) {
            media->Insert(n);
            return folder;
        };
        EXPECT_TRUE(ReadAll(JoinArchiveParts(JoinPath(Drive(), QStringLiteral("zaloha.001")),
                                             Root(QStringLiteral("spojeno/m.zip")), dotazy)) == large);
    }
}
