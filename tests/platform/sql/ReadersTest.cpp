// Readers of local SQL while other programs commit: a SELECT reads one state of its tables and
// never fails because others wrote meanwhile.

#include "SqlFixture.h"

#include "platform/paradox/LockFile.h"
#include "platform/sql/TQuery.h"
#include "tests/support/ChildProcess.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <cstdio>
#include <memory>
#include <vector>

using namespace sqltest;

namespace {

constexpr int kStartRows = 2000;

// Every transaction of a writer adds two rows: a reader that mixed two states of the table
// could count an odd number.
int writer(const QString &table, int id, int ms) try {
    auto t = px::Table::open(table);
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; clock.elapsed() < ms; ++k) {
        t->beginTransaction();
        for (int i = 0; i < 2; ++i) {
            px::Record r = t->newRecord();
            r.setValue(0, id * 1000000 + 2 * k + i);
            r.setValue(1, k % 10);
            r.setValue(2, QStringLiteral("zapisovatel %1").arg(id));
            t->insert(r);
        }
        t->commit();
        // A moment between transactions, as a user's program leaves: two writers committing back
        // to back would hold the table for nearly all the time and starve the readers' turns.
        QThread::usleep(500);
    }
    return 0;
} catch (const Exception &e) {
    fprintf(stderr, "writer: %s\n", e.Message().toUtf8().constData());
    return 1;
}

// Runs the generators' query until the writers are done; the exit status counts the queries
// that failed or saw an impossible state (at most 100), 101 when it hardly ran.
int reader(const QString &folder, const ChildProcess::Link &link) {
    sql::SqlEngine engine;
    TQuery q;
    q.SetEngine(&engine);
    q.SetDatabaseName(folder);
    q.SQL().SetText(QStringLiteral("SELECT MAX(Id), COUNT(*) FROM Cisla"));
    int failures = 0, queries = 0;
    int lastMax = 0;
    link.tell('r');
    while (!link.told()) {
        try {
            q.Open();
            const int max = q.Fields()[0]->AsInteger();
            const int count = q.Fields()[1]->AsInteger();
            if (count % 2 != 0 || count < kStartRows || max < lastMax) {
                fprintf(stderr, "reader: %d rows, max %d after %d\n", count, max, lastMax);
                ++failures;
            }
            lastMax = max;
        } catch (const Exception &e) {
            fprintf(stderr, "reader: %s\n", e.Message().toUtf8().constData());
            ++failures;
        }
        q.Close();
        ++queries;
    }
    return failures > 0 ? std::min(failures, 100) : (queries < 2 ? 101 : 0);
}

} // namespace

TEST(Readers, EightReadersRunSelectMaxWhileTwoWritersCommitAndNoneFails) {
    QTemporaryDir dir;
    const QString table = dir.path() + QStringLiteral("/Cisla.DB");
    std::vector<std::vector<QVariant>> rows;
    for (int i = 1; i <= kStartRows; ++i)
        rows.push_back({i, i % 10, QStringLiteral("řádek %1").arg(i)});
    createTable(table,
                makeDef({{"Id", px::FieldType::Long},
                         {"Skupina", px::FieldType::Long},
                         {"Text", px::FieldType::Alpha, 30}},
                        1),
                rows);
    std::vector<std::unique_ptr<ChildProcess>> readers;
    for (int i = 0; i < 8; ++i)
        readers.push_back(std::make_unique<ChildProcess>(
            [&](const ChildProcess::Link &link) { return reader(dir.path(), link); }));
    for (auto &r : readers)
        ASSERT_EQ(r->await(), 'r');
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (int w = 1; w <= 2; ++w)
        writers.push_back(std::make_unique<ChildProcess>(
            [&, w](const ChildProcess::Link &) { return writer(table, w, 1500); }));
    for (auto &w : writers)
        EXPECT_EQ(w->wait(), 0) << "a writer failed";
    for (auto &r : readers)
        r->tell('q');
    for (auto &r : readers)
        EXPECT_EQ(r->wait(), 0) << "failed queries of a reader (101: it hardly ran)";
}
