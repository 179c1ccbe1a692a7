// A station killed at random moments of a long run of postings (transactions over two databases),
// of single posts and of packs of the journal table: after every kill each table opens, every
// document whose commits had returned is whole in both databases, an interrupted one is wholly
// absent from both, and the next run goes on where the last one stopped. Each run reaches the
// folders through a symbolic link of its own that is gone when the next station recovers them.

#include "DbTestSupport.h"

#include "platform/db/TSession.h"
#include "platform/paradox/Table.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DocumentTables.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>

#include <map>

using namespace dbtest;
using doctest::DocumentPosting;

namespace {

struct Seen {
    std::map<int, double> headers;  // number -> amount
    std::map<int, int> items, rows; // number -> count
    double itemSum = 0, rowSum = 0;
    double seriesTotal = 0;
    int seriesCount = 0;
    int lastSingle = 0;
};

Seen readAll(const QString &root) {
    Seen s;
    const auto each = [&](const char *name, const std::function<void(px::RecordView &)> &f) {
        auto t = px::Table::open(root + u'/' + QString::fromUtf8(name));
        px::Cursor c = t->cursor();
        for (bool ok = c.first(); ok; ok = c.next()) {
            px::RecordView v = c.view();
            f(v);
        }
    };
    each("C/CPOKL.DB", [&](px::RecordView &v) {
        s.headers[v.value(0).toInt()] = v.value(3).toDouble();
        const int n = v.value(0).toInt();
        if (n % 3 == 0) { // the memo is there and whole
            EXPECT_EQ(v.value(5).toString(), QString(60 + n % 200, QChar(u'a' + n % 26))) << n;
        }
    });
    each("C/CPOKLSD.DB", [&](px::RecordView &v) {
        ++s.items[v.value(0).toInt()];
        s.itemSum += v.value(2).toDouble();
    });
    each("C/CDENIK.DB", [&](px::RecordView &v) {
        ++s.rows[v.value(0).toInt()];
        s.rowSum += v.value(3).toDouble();
    });
    each("L/LDOKLADY.DB", [&](px::RecordView &v) {
        if (v.value(0).toString() == QLatin1String("PP")) {
            s.seriesTotal = v.value(1).toDouble();
            s.seriesCount = v.value(2).toInt();
        } else {
            s.lastSingle = v.value(2).toInt();
        }
    });
    return s;
}

// The station's run: documents from the next number on, a single post of the last number after
// each, a pack of the journal table every 15 documents. Each finished document is reported.
int station(const QString &root, const ChildProcess::Link &link) {
    // A cache so small that every transaction writes its pages before the commit: a kill
    // then leaves the files half-changed, for the next opening to roll back.
    px::setDefaultCacheBytes(16 * 1024);
    DocumentPosting s(root);
    s.head.Last();
    int next = s.head.IsEmpty() ? 1 : s.head.Fields()[0]->AsInteger() + 1;
    TTable &single = s.series; // a second row of the series table, written outside transactions
    for (;; ++next) {
        s.post(next);
        if (!single.FindKey({QStringLiteral("POSL")})) {
            single.Append();
            single.Fields()[0]->SetAsString(QStringLiteral("POSL"));
        } else {
            single.Edit();
        }
        single.Fields()[2]->SetAsInteger(next);
        single.Post();
        link.tell('d');
        if (next % 15 == 0) {
            s.journal.Close();
            px::Table::open(root + QStringLiteral("/C/CDENIK.DB"))->pack();
            s.journal.Open();
        }
    }
}

} // namespace

class KillTest : public DbTest {};

TEST_F(KillTest, AStationKilledAtRandomMomentsLosesNothingCommittedAndLeavesNothingHalfDone) {
    doctest::createDocumentTables(folder());
    QRandomGenerator random(20240607);
    int present = 0;  // documents in the tables when a run starts
    int reported = 0; // the last document whose commits and single post returned
    int total = 0;
    for (int round = 0; round < 12; ++round) {
        const QString mount = folder() + QStringLiteral("/station%1").arg(round);
        ASSERT_TRUE(QFile::link(folder(), mount));
        ChildProcess child([&](const ChildProcess::Link &link) { return station(mount, link); });
        ASSERT_TRUE(child.started());
        int done = 0; // the run starts with document present + 1
        // Every other run is killed only after its first document, so that a slow machine
        // still gets far; the others may die while they open and recover the tables.
        if (round % 2 && child.await() == 'd')
            ++done;
        QThread::msleep(30 + random.bounded(250));
        child.kill();
        child.wait();
        ASSERT_TRUE(QFile::remove(mount));
        for (char c; (c = child.await(0)) != 0;)
            done += c == 'd';
        if (done > 0)
            reported = present + done;

        const Seen s = readAll(folder()); // every table opens; crashed writes are undone
        const int headers = int(s.headers.size());
        ASSERT_GE(headers, reported) << "a committed document is missing, round " << round;
        ASSERT_LE(headers, std::max(reported, present) + 1) << "round " << round;
        double sum = 0;
        int number = 0;
        for (const auto &[n, amount] : s.headers) {
            ASSERT_EQ(n, ++number) << "documents are numbered without gaps";
            EXPECT_EQ(amount, doctest::amountOf(n));
            EXPECT_EQ(s.items.count(n) ? s.items.at(n) : 0, 2) << "document " << n;
            EXPECT_EQ(s.rows.count(n) ? s.rows.at(n) : 0, 4) << "document " << n;
            sum += amount;
        }
        EXPECT_EQ(s.items.size(), s.headers.size());
        EXPECT_EQ(s.rows.size(), s.headers.size());
        EXPECT_DOUBLE_EQ(s.itemSum, sum);
        EXPECT_NEAR(s.rowSum, 0, 1e-6);
        // The series total in module L holds exactly the documents of module C.
        EXPECT_EQ(s.seriesCount, headers) << "round " << round;
        EXPECT_DOUBLE_EQ(s.seriesTotal, sum) << "round " << round;
        EXPECT_GE(s.lastSingle, reported);
        total = headers;
        present = headers; // the next run continues after the last document present
    }
    EXPECT_GE(total, 6) << "the station hardly ran";
}
