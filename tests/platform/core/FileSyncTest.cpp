#include "platform/core/FileSync.h"

#include "platform/core/Application.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Files synced together: every one of them is synced even when another fails, and the failure
// names its own file. A FIFO cannot be synced; the kernel refuses it when it is submitted with
// the others, or when it is synced on its own.
TEST(SyncTogether, SyncsEveryFileAndRaisesTheFailureOfItsOwnFile) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString fifo = tmp.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    vfs::FileSystem &fs = vfs::defaultFileSystem();
    struct Case {
        QStringList names;
        bool fails;
    } const cases[] = {
        {{QStringLiteral("A.DB"), QStringLiteral("A.MB"), QStringLiteral("B.DB")}, false},
        {{QStringLiteral("fifo"), QStringLiteral("A.DB")}, true}, // refused at once
        {{QStringLiteral("A.DB"), QStringLiteral("fifo")}, true}, // after one was taken
        {{QStringLiteral("A.DB"), QStringLiteral("fifo"), QStringLiteral("B.DB")}, true},
        {{QStringLiteral("fifo")}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.join(u' ').toStdString());
        std::vector<std::unique_ptr<vfs::File>> open;
        std::vector<vfs::File *> files;
        for (const QString &name : c.names) {
            open.push_back(fs.open(tmp.filePath(name),
                                   name == u"fifo" ? vfs::OpenMode::ReadWrite : vfs::OpenMode::Truncate));
            if (name != u"fifo")
                open.back()->writeAt(0, "page", 4);
            files.push_back(open.back().get());
        }
        const quint64 before = vfs::syncCount();
        if (c.fails) {
            try {
                vfs::syncTogether(files);
                ADD_FAILURE() << "no error raised";
            } catch (const vfs::EInOutError &e) {
                EXPECT_EQ(e.path(), fifo);
            }
        } else {
            EXPECT_NO_THROW(vfs::syncTogether(files));
        }
        EXPECT_EQ(vfs::syncCount() - before, quint64(c.names.size())); // none left out
    }
}

// Syncs switched off for a test program still count, each as it would with the disk, and still
// refuse a folder that cannot be opened.
TEST(SyncTogether, SyncsLeftOffTheDiskAreCountedAsEver) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    vfs::FileSystem &fs = vfs::defaultFileSystem();
    const auto a = fs.open(tmp.filePath(QStringLiteral("A.DB")), vfs::OpenMode::Truncate);
    const auto b = fs.open(tmp.filePath(QStringLiteral("B.DB")), vfs::OpenMode::Truncate);
    for (bool toDisk : {true, false}) {
        vfs::setSyncsToDisk(toDisk);
        const quint64 before = vfs::syncCount();
        a->sync();
        fs.syncDir(tmp.path());
        vfs::syncTogether({a.get(), b.get()});
        EXPECT_EQ(vfs::syncCount() - before, 4u) << "to disk " << toDisk;
        EXPECT_THROW(fs.syncDir(tmp.filePath(QStringLiteral("missing"))), vfs::EInOutError);
    }
    vfs::setSyncsToDisk(true);
}

// The count of syncs is the application object's: a fresh object starts from none, and a file
// counts for the object that was current when it was opened, also when it syncs after that
// object is gone, alone or together with another file.
TEST(SyncTogether, CountsForTheApplicationObjectCurrentWhenTheFileWasOpened) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    vfs::FileSystem &fs = vfs::defaultFileSystem();
    const quint64 outerBefore = vfs::syncCount();
    std::unique_ptr<vfs::File> a, b;
    {
        auto app = std::make_unique<TApplication>();
        const TApplicationScope scope(app.get());
        EXPECT_EQ(vfs::syncCount(), 0u);
        a = fs.open(tmp.filePath(QStringLiteral("A.DB")), vfs::OpenMode::Truncate);
        b = fs.open(tmp.filePath(QStringLiteral("B.DB")), vfs::OpenMode::Truncate);
        a->writeAt(0, "page", 4);
        a->sync();
        vfs::syncTogether({a.get(), b.get()});
        fs.syncDir(tmp.path());
        EXPECT_EQ(vfs::syncCount(), 4u);
    }
    // The object is gone; its files still write and sync, and the outer object's count stays.
    b->writeAt(0, "page", 4);
    EXPECT_NO_THROW(b->sync());
    EXPECT_NO_THROW(vfs::syncTogether({a.get(), b.get()}));
    EXPECT_EQ(vfs::syncCount(), outerBefore);
    TApplication fresh;
    const TApplicationScope scope(&fresh);
    EXPECT_EQ(vfs::syncCount(), 0u);
}
