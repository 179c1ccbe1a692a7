// Backups in parts: an archive cut into blocks whose parts join back byte for byte and restore as
// the whole archive does; a set read back from any part, refused when a part is missing and the
// user reads it anyway or when a part of another backup is among them; an archive spread over
// removable media of a given free space, and the write check that copies the parts medium by
// medium, reads them back and writes again a medium that differs.

#include "ZalohaDilyFixture.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/FaultyFileSystem.h"

#include <QtCore/QStorageInfo>

using namespace zaloha_test;

TEST_F(ZalohaDilyTest, BlocksAreCutToTheirSizesAndJoinIntoTheArchive) {
    const struct {
        qint64 kb;
        int first, next;
        QList<qint64> parts;
    } cases[] = {{5000, 1423, 1423, {1423, 1423, 1423, 731}},
                 {5000, 100, 2000, {100, 2000, 2000, 900}},
                 {1000, 1423, 1423, {1000}}};
    const QString file = Root(QStringLiteral("work/cela.zip"));
    const QString archive = Archive(QStringLiteral("0101vše.zip"));
    for (const auto &c : cases) {
        const QByteArray bytes = RandomBytes(c.kb * 1024, quint32(c.first));
        WriteFile(file, bytes);
        const QStringList parts = CutIntoBlocks(file, archive, c.first * 1024, c.next * 1024, events);
        ASSERT_EQ(parts.size(), c.parts.size()) << c.kb << "/" << c.first;
        QByteArray joined;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(QFileInfo(parts[i]).fileName(),
                      QStringLiteral("0101vše.%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            EXPECT_EQ(QFileInfo(parts[i]).size(), c.parts[i] * 1024) << i;
            joined += ReadAll(parts[i]);
        }
        EXPECT_TRUE(joined == bytes) << c.kb << "/" << c.first;
        // The set of this cut only: the parts of the longer set before it are gone, nothing is
        // left beside them, and no whole-archive name appears.
        EXPECT_EQ(QDir(Archive(QString())).entryList(QDir::Files).size(), parts.size());
    }
}

TEST_F(ZalohaDilyTest, AStoppedCutLeavesTheOlderSetAsItWas) {
    const QString file = Root(QStringLiteral("work/cela.zip"));
    const QString archive = Archive(QStringLiteral("zaloha.zip"));
    WriteFile(file, RandomBytes(300 * 1024, 1));
    CutIntoBlocks(file, archive, 100 * 1024, 100 * 1024, events);
    const TSnapshot before = Snapshot(Archive(QString()));
    WriteFile(file, RandomBytes(500 * 1024, 2));
    events.stop = true;
    EXPECT_THROW(CutIntoBlocks(file, archive, 100 * 1024, 100 * 1024, events), EUserCancelled);
    EXPECT_EQ(FirstDifference(Snapshot(Archive(QString())), before), QString());
}

// A backup in parts over an older set of its name, stopped at each step of the window or on a
// disk that fills after each part: the older set stays as it was, nothing beside it.
TEST_F(ZalohaDilyTest, AStoppedOrFailedBackupInPartsLeavesTheOlderSetAsItWas) {
    auto novakovi = bigUnit(250 * 1024);
    TArchivaceItem item(novakovi.get());
    const TZalohaOptions o = bloky(100, 100);
    const QString archive = Archive(QStringLiteral("dily.zip"));
    ASSERT_TRUE(BuildArchive(archive, {&item}, o, events, QStringLiteral("Zálohování")));
    const TSnapshot older = Snapshot(Archive(QString()));
    ASSERT_EQ(older.size(), 3u);
    // The new set is longer: five parts.
    WriteFile(novakovi->GetLogoFile(), RandomBytes(450 * 1024, 8));
    novakovi->KdyZaloha = TDateTime();

    // The steps of the window: the contents, the item, then one per part written.
    class TStopAt : public TTestEvents {
    public:
        int at = 0, steps = 0;
        bool Step() override { return ++steps == at; }
    };
    for (int at = 1; at <= 7; ++at) {
        TStopAt stopping;
        stopping.at = at;
        m_boxes.push(IDYES); // the older first part exists
        m_boxes.push(IDOK);
        EXPECT_FALSE(BuildArchive(archive, {&item}, o, stopping, QStringLiteral("Zálohování"))) << at;
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Uživatel přerušil zálohování.\nZáloha nebyla vytvořena."))
            << at;
        EXPECT_EQ(FirstDifference(Snapshot(Archive(QString())), older), QString()) << "stopped at " << at;
        EXPECT_EQ(double(novakovi->KdyZaloha), 0) << at;
    }

    // The disk fills at the write of each part after the first, and at the mark's: the message
    // names the file and the full disk.
    const std::pair<const char *, const char *> full[] = {{"dily.002.part", "dily.002"},
                                                          {"dily.003.part", "dily.003"},
                                                          {"dily.004.part", "dily.004"},
                                                          {"dily.005.part", "dily.005"},
                                                          {"dily.dily~.novy", "dily.dily~"}};
    for (const auto &[written, named] : full) {
        class TFullDisk : public TTestEvents {
        public:
            FaultyFileSystem disk;
            vfs::FileSystem &Disk() override { return disk; }
        } filling;
        const QString path = Archive(QLatin1String(written));
        filling.disk.before = [&](const QString &op) {
            if (op == QStringLiteral("write ") + path)
                throw vfs::EInOutError(QStringLiteral("disk full"), path, ENOSPC);
        };
        m_boxes.push(IDYES);
        try {
            BuildArchive(archive, {&item}, o, filling, QStringLiteral("Zálohování"));
            ADD_FAILURE() << written << " was written";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Soubor %1 nelze zapsat: disk %2 je plný.")
                          .arg(Archive(QLatin1String(named)), QStorageInfo(Archive(QString())).rootPath()));
        }
        EXPECT_EQ(FirstDifference(Snapshot(Archive(QString())), older), QString()) << written;
        EXPECT_EQ(double(novakovi->KdyZaloha), 0);
    }
}

// A backup in parts over an older set, killed before each of its writes, syncs, renames and
// removals; then the next restore there: it reads the older set or the new one whole.
TEST_F(ZalohaDilyTest, ABackupInPartsKilledAtAnyCallLeavesTheOlderOrTheNewSetWhole) {
    const QString folder = Archive(QString());
    const QString archive = Archive(QStringLiteral("dily.zip"));
    // Whole archives of 250 kB and 450 kB, stored: three and five parts of 100 kB.
    const QByteArray small = StoredZip(QStringLiteral("male"), 250),
                     large = StoredZip(QStringLiteral("velke"), 450);
    const auto cut = [&](const QByteArray &bytes, TZalohaEvents &ev) {
        const QString whole = Root(QStringLiteral("cele/k.zip"));
        WriteFile(whole, bytes);
        CutIntoBlocks(whole, archive, 100 * 1024, 100 * 1024, ev);
    };
    for (const auto &[older, newer] : {std::pair{small, large}, std::pair{large, small}}) {
        int points = 0, faults = 0;
        for (int kill = 1;; ++kill) {
            DeleteDirTree(folder);
            cut(older, events);
            ChildProcess backup([&](const ChildProcess::Link &) {
                class TKill : public TTestEvents {
                public:
                    FaultyFileSystem disk;
                    vfs::FileSystem &Disk() override { return disk; }
                } killing;
                killing.disk.exitBefore(kill, {QStringLiteral("write "), QStringLiteral("truncate "),
                                               QStringLiteral("sync "), QStringLiteral("syncdir "),
                                               QStringLiteral("rename "), QStringLiteral("remove ")});
                cut(newer, killing);
                return 0;
            });
            const int status = backup.wait();
            ASSERT_TRUE(status == 0 || status == 9) << status;
            TDotazy dotazy;
            const QByteArray read = ReadAll(
                JoinArchiveParts(ZalohaDilName(archive, 1), Root(QStringLiteral("spojeno/d.zip")), dotazy));
            const bool whole = (read == older || read == newer) && dotazy.incomplete == 0;
            faults += whole ? 0 : 1;
            EXPECT_TRUE(whole) << "killed at " << kill;
            EXPECT_TRUE(status == 9 || read == newer);
            // Beside the set, at most the parts of a run that never came to its swap; the next
            // backup of the set clears them.
            for (const QString &name : QDir(folder).entryList(QDir::Files))
                EXPECT_TRUE(
                    QRegularExpression(QStringLiteral("^dily\\.\\d{3}(\\.part)?$")).match(name).hasMatch())
                    << name.toStdString() << " killed at " << kill;
            if (status == 0)
                break;
            ++points;
            cut(newer, events);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(),
                      (newer.size() + 100 * 1024 - 1) / (100 * 1024))
                << kill;
        }
        // Each new part's write, sync and rename at least was a kill point.
        const int parts = int((newer.size() + 100 * 1024 - 1) / (100 * 1024));
        EXPECT_GE(points, 3 * parts);
        EXPECT_EQ(faults, 0);
    }
}

TEST_F(ZalohaDilyTest, ABackupInBlocksRestoresFromAnyPartAsTheWholeArchiveDoes) {
    auto novakovi = bigUnit(300 * 1024);
    TArchivaceItem item(novakovi.get());
    const TZalohaOptions o = bloky(100, 150);
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(BuildArchive(archive, {&item}, o, events, QStringLiteral("Zálohování")));
    const TSnapshot archived = UnitFiles(*novakovi);
    EXPECT_FALSE(QFile::exists(archive));
    const QStringList parts = QDir(Archive(QString())).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(parts.size(), 3);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i], QStringLiteral("novakovi.%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(EndsZipArchive(Archive(parts[i])), i == parts.size() - 1) << i;
    }
    EXPECT_EQ(QFileInfo(Archive(parts[0])).size(), 100 * 1024);
    EXPECT_EQ(QFileInfo(Archive(parts[1])).size(), 150 * 1024);
    // The work folder keeps nothing of the build.
    EXPECT_TRUE(QDir(Param().GetPriDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "poškozeno");
    TDotazy dotazy;
    const QString joined = JoinArchiveParts(Archive(QStringLiteral("novakovi.002")),
                                            Root(QStringLiteral("spojeno/n.zip")), dotazy);
    EXPECT_EQ(joined, Root(QStringLiteral("spojeno/n.zip")));
    EXPECT_EQ(dotazy.incomplete, 0);
    RestoreFrom(joined, *novakovi);
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), archived), QString());

    // An older set, its first part named as the archive, reads the same, chosen by that part or
    // by another; a whole archive is read as it is.
    QFile::rename(Archive(QStringLiteral("novakovi.001")), archive);
    EXPECT_EQ(ReadAll(JoinArchiveParts(archive, Root(QStringLiteral("spojeno/o.zip")), dotazy)),
              ReadAll(joined));
    EXPECT_EQ(ReadAll(JoinArchiveParts(Archive(QStringLiteral("novakovi.002")),
                                       Root(QStringLiteral("spojeno/p.zip")), dotazy)),
              ReadAll(joined));
    const QString whole = Root(QStringLiteral("spojeno/n.zip"));
    EXPECT_EQ(JoinArchiveParts(whole, Root(QStringLiteral("spojeno/x.zip")), dotazy), whole);
    EXPECT_EQ(dotazy.incomplete, 0);
}

TEST_F(ZalohaDilyTest, AMissingPartIsAskedForAndAForeignPartIsRefused) {
    auto novakovi = bigUnit(300 * 1024);
    TArchivaceItem item(novakovi.get());
    const TZalohaOptions o = bloky(100, 100);
    const auto build = [&](const QString &name) {
        EXPECT_TRUE(BuildArchive(Archive(name + QStringLiteral(".zip")), {&item}, o, events,
                                 QStringLiteral("Zálohování")));
        QStringList parts;
        for (const QString &part :
             QDir(Archive(QString())).entryList({name + QStringLiteral(".0*")}, QDir::Files, QDir::Name))
            parts << Archive(part);
        return parts;
    };
    const QStringList a = build(QStringLiteral("a"));
    ASSERT_GE(a.size(), 4);
    QByteArray whole;
    for (const QString &part : a)
        whole += ReadAll(part);
    const QString elsewhere = Root(QStringLiteral("jinde"));
    QDir().mkpath(elsewhere);
    const QString moved = JoinPath(elsewhere, QStringLiteral("a.002"));
    ASSERT_TRUE(QFile::rename(a[1], moved));

    // Storno: the part is asked for, found in the folder given, and the set is whole.
    TDotazy dotazy;
    dotazy.onPart = [&](int, const QString &, bool removable) {
        EXPECT_FALSE(removable);
        return elsewhere;
    };
    const QString joined = JoinArchiveParts(a.last(), Root(QStringLiteral("s/a.zip")), dotazy);
    EXPECT_EQ(dotazy.incomplete, 1);
    EXPECT_EQ(dotazy.asked, QList<int>{2});
    EXPECT_TRUE(ReadAll(joined) == whole);
    EXPECT_NO_THROW(TZalohaArchiv(joined, Temp()));

    // OK: what there is is read as a damaged archive and refused.
    TDotazy ok;
    ok.damaged = true;
    const QString damaged = JoinArchiveParts(a[0], Root(QStringLiteral("s/b.zip")), ok);
    EXPECT_TRUE(ok.asked.isEmpty());
    EXPECT_THROW(TZalohaArchiv(damaged, Temp()), EInOutError);
    // A set without its end is incomplete too; giving up reads nothing.
    ASSERT_TRUE(QFile::rename(moved, a[1]));
    ASSERT_TRUE(QFile::remove(a.last()));
    TDotazy giveUp;
    EXPECT_EQ(JoinArchiveParts(a[0], Root(QStringLiteral("s/c.zip")), giveUp), QString());
    EXPECT_EQ(giveUp.asked, QList<int>{int(a.size())});

    // Part 2 of another backup among the parts: the join ends, but the archive is refused.
    const QStringList b = build(QStringLiteral("b"));
    ASSERT_GE(b.size(), 3);
    ASSERT_TRUE(QFile::remove(b[1]));
    ASSERT_TRUE(QFile::copy(a[1], b[1]));
    TDotazy cizi;
    const QString mixed = JoinArchiveParts(b[0], Root(QStringLiteral("s/d.zip")), cizi);
    EXPECT_EQ(cizi.incomplete, 0);
    EXPECT_THROW(TZalohaArchiv(mixed, Temp()), EInOutError);
}

TEST_F(ZalohaDilyTest, AnArchiveSpansMediaAsLargeAsTheirFreeSpaceAndReadsBackMediumByMedium) {
    auto novakovi = bigUnit(5000 * 1024);
    TArchivaceItem item(novakovi.get());
    const QString drive = Root(QStringLiteral("media"));
    QString joined;
    TSnapshot archived;
    {
        TMedia media(drive, Root(QStringLiteral("police")), 2 * 1024 * 1024);
        ASSERT_TRUE(BuildArchive(JoinPath(drive, QStringLiteral("zaloha.zip")), {&item}, options(), events,
                                 QStringLiteral("Zálohování")));
        archived = UnitFiles(*novakovi);
        EXPECT_EQ(media.texts, (QStringList{QStringLiteral("Vložte prosím disketu č.2"),
                                            QStringLiteral("Vložte prosím disketu č.3")}));
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(media.Files(n),
                      QStringList{QStringLiteral("zaloha.%1").arg(n, 3, 10, QLatin1Char('0'))})
                << n;
        EXPECT_EQ(QFileInfo(JoinPath(media.Shelf(1), QStringLiteral("zaloha.001"))).size(), 2 * 1024 * 1024);
        EXPECT_EQ(QFileInfo(JoinPath(media.Shelf(2), QStringLiteral("zaloha.002"))).size(), 2 * 1024 * 1024);

        // Back from the last medium in the drive: each part on its medium, as asked for.
        WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "poškozeno");
        media.texts.clear();
        TDotazy dotazy;
        dotazy.onPart = [&](int n, const QString &folder, bool removable) {
            EXPECT_TRUE(removable);
            media.Insert(n);
            return folder;
        };
        joined = JoinArchiveParts(JoinPath(drive, QStringLiteral("zaloha.003")),
                                  Root(QStringLiteral("s/z.zip")), dotazy);
        EXPECT_EQ(dotazy.asked, (QList<int>{1, 2, 3}));
        EXPECT_EQ(dotazy.incomplete, 0);
    }
    RestoreFrom(joined, *novakovi);
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), archived), QString());
}

TEST_F(ZalohaDilyTest, TheWriteCheckWritesAgainAMediumThatDiffers) {
    auto novakovi = bigUnit(3000 * 1024);
    TArchivaceItem item(novakovi.get());
    const QString drive = Root(QStringLiteral("media"));
    TMedia media(drive, Root(QStringLiteral("police")), 2 * 1024 * 1024);
    TZalohaOptions o = options();
    o.KontrolaZapisu = true;
    o.PrvniDisketa = false;
    bool checking = false;
    bool flipped = false;
    media.answer = [&](const MessageRequest &r) {
        checking = checking || r.text.startsWith(QStringLiteral("Vyjměte"));
        if (checking && !flipped && r.text == QStringLiteral("Vložte prosím  disketu č.2")) {
            media.Insert(2);
            const QString part = JoinPath(drive, QStringLiteral("zaloha.002"));
            QByteArray bytes = ReadAll(part);
            bytes[1000] = char(bytes[1000] ^ 0x5a);
            WriteFile(part, bytes);
            flipped = true;
            return IDOK;
        }
        return 0;
    };
    // Each medium is read back from itself: when its check begins, no page of its part is kept
    // in memory from the writing.
    class TReadBack : public TTestEvents {
    public:
        void Label(const QString &text, const QString &hint) override {
            if (text.startsWith(QStringLiteral("Probíhá kontrola diskety")))
                cached << CachedPages(hint);
            TTestEvents::Label(text, hint);
        }
        QList<qint64> cached;
    } readBack;
    ASSERT_TRUE(BuildArchive(JoinPath(drive, QStringLiteral("zaloha.zip")), {&item}, o, readBack,
                             QStringLiteral("Zálohování")));
    EXPECT_EQ(readBack.cached, (QList<qint64>{0, 0, 0, 0}));
    const QString vyjmete = QStringLiteral("Vyjměte prosím disketu.\nProběhne kontrola zápisu na disketu.");
    const QString vlozte = QStringLiteral("Vložte prosím  disketu č.%1");
    const QString lisiSe = QStringLiteral("Soubor na disketě %1\nse liší od svého obrazu ")
                               .arg(JoinPath(drive, QStringLiteral("zaloha.002")));
    ASSERT_EQ(media.texts.size(), 10) << media.texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(media.texts[5].startsWith(lisiSe)) << media.texts[5].toStdString();
    EXPECT_TRUE(media.texts[5].endsWith(QStringLiteral(
        "zaloha.002.\nDisketa je pravděpodobně poškozená.\n\nChcete vytvořit novou disketu?")));
    media.texts[5].clear();
    // Copied from the second medium on, taken out, checked from the first; the second differs, is
    // written again and checked again.
    EXPECT_EQ(media.texts, (QStringList{vlozte.arg(2), vlozte.arg(3), vyjmete, vlozte.arg(1), vlozte.arg(2),
                                        QString(), vlozte.arg(2), vyjmete, vlozte.arg(2), vlozte.arg(3)}));
    // The media joined are the archive: it reads whole.
    media.Insert(1);
    TDotazy dotazy;
    dotazy.onPart = [&](int n, const QString &folder, bool) {
        media.Insert(n);
        return folder;
    };
    const QString joined = JoinArchiveParts(JoinPath(drive, QStringLiteral("zaloha.001")),
                                            Root(QStringLiteral("s/z.zip")), dotazy);
    EXPECT_NO_THROW(TZalohaArchiv(joined, Temp()));
    EXPECT_TRUE(QDir(Param().GetPriDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ZalohaDilyTest, StornoWhileCopyingMakesNoBackupAndWhileCheckingKeepsIt) {
    auto novakovi = bigUnit(100 * 1024);
    TArchivaceItem item(novakovi.get());
    const QString drive = Root(QStringLiteral("media"));
    TZalohaOptions o = options();
    o.KontrolaZapisu = true;
    o.PrvniDisketa = true;
    const struct {
        int cancelAt; // the how-many-th box answers Storno
        bool result;
        QString message;
    } cases[] = {{1, false, QStringLiteral("Záloha nebyla vytvořena.")},
                 {3, true, QStringLiteral("Kontrola zápisu na diskety nebyla dokončena.")}};
    for (const auto &c : cases) {
        DeleteDirTree(drive);
        DeleteDirTree(Root(QStringLiteral("police")));
        TMedia media(drive, Root(QStringLiteral("police")), 2 * 1024 * 1024);
        media.answer = [&](const MessageRequest &) {
            return media.texts.size() == c.cancelAt ? IDCANCEL : 0;
        };
        EXPECT_EQ(BuildArchive(JoinPath(drive, QStringLiteral("zaloha.zip")), {&item}, o, events,
                               QStringLiteral("Zálohování")),
                  c.result);
        EXPECT_EQ(media.texts.last(), c.message);
        // The medium was taken out for the check.
        EXPECT_EQ(media.Files(1), c.result ? QStringList{QStringLiteral("zaloha.001")} : QStringList());
        EXPECT_TRUE(QDir(Param().GetPriDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_EQ(double(novakovi->KdyZaloha) > 0, c.result);
    }
}
