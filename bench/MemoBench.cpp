// Memo inserts into a keyed table whose rows each carry a 300-byte memo (a small blob, kept in
// the shared 4 KB blocks of the .MB), at two sizes of the table: the cost of one insert must
// not grow with the number of blobs already in the file. The closing line gives memo inserts
// per second at each size.
//
// Sizes: 1 000 rows and VARNEL_BENCH_ROWS rows (default 100 000; at most 100 000).
// VARNEL_BENCH_DIR: the folder for the data (default: a new temporary folder). Each table is
// built once, untimed, before its benchmark runs; every timed insert is its own transaction, as
// a user's saved record is.

#include "bench/MeanReporter.h"

#include "platform/paradox/Table.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr int MemoLength = 300;

qint64 largeSize() {
    const char *rows = std::getenv("VARNEL_BENCH_ROWS");
    const qint64 n = rows ? std::atoll(rows) : 100000;
    return std::clamp<qint64>(n, 1000, 100000);
}

QString memo(qint64 i) {
    QString s = QStringLiteral("Poznámka k dokladu %1: ").arg(i);
    while (s.size() < MemoLength)
        s += QStringLiteral("úhrada faktury ");
    return s.left(MemoLength);
}

class Tables {
public:
    Tables() {
        const char *dir = std::getenv("VARNEL_BENCH_DIR");
        if (dir) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            m_dir = QString::fromLocal8Bit(dir);
        } else {
            m_temp.emplace();
            m_dir = m_temp->path();
        }
    }

    // The table of `rows` rows, built on first use; keys 0..rows-1 are taken.
    px::Table &table(qint64 rows) {
        auto &t = m_tables[rows];
        if (t)
            return *t;
        px::TableDef def;
        def.fields = {{QStringLiteral("Klic"), px::FieldType::Long, 0},
                      {QStringLiteral("Poznamka"), px::FieldType::Memo, 10}};
        def.keyFieldCount = 1;
        def.blockSizeKB = 4;
        const QString path = QStringLiteral("%1/Memo%2.DB").arg(m_dir).arg(rows);
        {
            auto fresh = px::Table::create(path, def, px::CreateMode::Replace);
            fresh->setSynchronous(false);
            fresh->beginTransaction();
            for (qint64 i = 0; i < rows; ++i) {
                px::Record r = fresh->newRecord();
                r.setValue(0, int(i));
                r.setValue(1, memo(i));
                fresh->insert(r);
                if (i % 10000 == 9999) {
                    fresh->commit();
                    fresh->beginTransaction();
                }
            }
            fresh->commit();
        }
        t = px::Table::open(path); // opened as a program opens it, free space learnt at open
        t->setSynchronous(false);
        m_next[rows] = rows;
        return *t;
    }
    qint64 &nextKey(qint64 rows) { return m_next[rows]; }

private:
    std::optional<QTemporaryDir> m_temp;
    QString m_dir;
    std::map<qint64, std::unique_ptr<px::Table>> m_tables;
    std::map<qint64, qint64> m_next;
};

void bmMemoInsert(benchmark::State &state, Tables &tables, qint64 rows) {
    px::Table &table = tables.table(rows);
    qint64 &key = tables.nextKey(rows);
    for (auto _ : state) {
        px::Record r = table.newRecord();
        r.setValue(0, int(key));
        r.setValue(1, memo(key));
        table.insert(r);
        ++key;
    }
    state.SetItemsProcessed(state.iterations());
}

class MemoReporter : public MeanReporter {
public:
    explicit MemoReporter(std::vector<qint64> sizes) : m_sizes(std::move(sizes)) {}
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::string line = "memo inserts per second:";
        for (qint64 rows : m_sizes) {
            const double seconds = mean("memo_insert/" + std::to_string(rows));
            if (seconds <= 0)
                continue;
            char text[80];
            std::snprintf(text, sizeof text, " %.0f at %lld rows;", 1.0 / seconds,
                          static_cast<long long>(rows));
            line += text;
        }
        GetOutputStream() << line << std::endl;
    }

private:
    std::vector<qint64> m_sizes;
};

} // namespace

int main(int argc, char **argv) {
    const std::vector<qint64> sizes = {1000, largeSize()};
    Tables tables;
    for (qint64 rows : sizes)
        peakmem::measured(("memo_insert/" + std::to_string(rows)).c_str(),
                          [&tables, rows](benchmark::State &state) { bmMemoInsert(state, tables, rows); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    MemoReporter reporter(sizes);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
