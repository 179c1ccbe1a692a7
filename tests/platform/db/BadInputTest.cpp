// Folders that cannot serve: missing, read-only, full. Each gives its engine error with a Czech
// message naming what is wrong, and no half-written data stays behind.

#include "DbTestSupport.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/Table.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DocumentTables.h"

#include <QtCore/QDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace dbtest;

namespace {

// Every file of a folder tree with its size (lock files only mark a folder in use).
QStringList files(const QString &root) {
    QStringList out;
    QDir dir(root);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (fi.isDir())
            out << files(fi.filePath());
        else if (!fi.fileName().endsWith(QLatin1String(".LCK")))
            out << fi.filePath() + u' ' + QString::number(fi.size());
    }
    return out;
}

class BadInputTest : public DbTest {};

} // namespace

TEST_F(BadInputTest, AMissingFolderIsNamedInTheError) {
    const QString missing = folder() + QStringLiteral("/neni/tady");
    TTable *t = table(QStringLiteral("CPOKL.DB"));
    t->SetDatabaseName(missing);
    try {
        t->Open();
        ADD_FAILURE() << "opened a table of a missing folder";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), px::err::InvalidDir);
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(missing))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QDir(missing).exists()); // nothing was made on the way
}

TEST_F(BadInputTest, AReadOnlyFolderIsReadButNeverWritten) {
    doctest::createDocumentTables(folder());
    const QStringList before = files(folder());
    ChildProcess reader([&](const ChildProcess::Link &) {
        const QString c = folder() + QStringLiteral("/C");
        if (::geteuid() == 0) { // the superuser writes anywhere: another user stands in
            ::chmod(QFile::encodeName(folder()).constData(), 0755);
            ::chmod(QFile::encodeName(c).constData(), 0755);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                return 10;
        } else {
            ::chmod(QFile::encodeName(c).constData(), 0555);
        }
        int failures = 0;
        TTable head;
        head.SetTableName(c + QStringLiteral("/CPOKL.DB"));
        head.Open(); // read without locks: nobody can write here
        if (head.CanModify())
            ++failures;
        try {
            head.Append();
            ++failures;
        } catch (const EDatabaseError &) {
        }
        TTable fresh;
        fresh.SetTableName(c + QStringLiteral("/NOVA.DB"));
        fresh.FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
        try {
            fresh.CreateTable();
            ++failures;
        } catch (const EDBEngineError &e) {
            if (!e.Message().contains(QStringLiteral("odepřen")))
                ++failures;
        }
        return failures;
    });
    EXPECT_EQ(reader.wait(), 0);
    ::chmod(QFile::encodeName(folder() + QStringLiteral("/C")).constData(), 0755);
    EXPECT_EQ(files(folder()), before);
}

TEST_F(BadInputTest, AFullDiskStopsThePostingWithNothingHalfDone) {
    doctest::createDocumentTables(folder());
    {
        doctest::DocumentPosting station(folder());
        for (int n = 1; n <= 30; ++n)
            station.post(n);
    }
    // A process that may not make any file larger than this: each write past it fails as on a
    // full disk.
    ChildProcess writer([&](const ChildProcess::Link &link) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16 * 1024, 16 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        doctest::DocumentPosting station(folder());
        int n = 31;
        try {
            for (; n < 2000; ++n)
                station.post(n);
            return 1;
        } catch (const EDBEngineError &e) {
            link.tell(char(n - 30)); // documents that went in before the failure
            return e.Message().contains(QStringLiteral("překročil")) ? 0 : 2;
        }
    });
    const char done = writer.await();
    EXPECT_EQ(writer.wait(), 0);
    ASSERT_GT(done, 0);
    const int documents = 30 + done - 1;
    // Every table opens; the failed document left nothing; the totals agree.
    TTable head, items, journal, series;
    const QStringList names{QStringLiteral("C/CPOKL.DB"), QStringLiteral("C/CPOKLSD.DB"), QStringLiteral("C/CDENIK.DB"),
                            QStringLiteral("L/LDOKLADY.DB")};
    TTable *tables[] = {&head, &items, &journal, &series};
    for (int i = 0; i < 4; ++i) {
        tables[i]->SetTableName(folder() + u'/' + names[i]);
        tables[i]->Open();
    }
    EXPECT_EQ(head.RecordCount(), documents);
    EXPECT_EQ(items.RecordCount(), documents * 2);
    EXPECT_EQ(journal.RecordCount(), documents * 4);
    ASSERT_TRUE(series.FindKey({QStringLiteral("PP")}));
    EXPECT_EQ(series.FieldByName(QStringLiteral("Pocet"))->AsInteger(), documents);
    for (const QString &name : QDir(folder() + QStringLiteral("/C")).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QLatin1String("-mj"))) << name.toStdString();
}
