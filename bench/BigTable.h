#pragma once
// A journal-like table of VARNEL_BENCH_ROWS rows (default 1 000 000) for the benchmarks that open
// a grid or a query on a big table, and the peak memory of the process they print.

#include "platform/paradox/Table.h"

#include <QtCore/QDate>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <malloc.h>
#include <sys/resource.h>

namespace bench {

inline qint64 bigRowCount() {
    const qint64 n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 1000000;
}

// Peak resident memory of the process since it started or since resetPeakMemory (MB).
inline double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Starts the peak over from the present memory, so that building the table (or an earlier
// benchmark) does not count.
inline void resetPeakMemory() {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// ZAZNAMY.DB in `folder`: Id (key), Text, Castka, Datum.
inline QString createBigTable(const QString &folder) {
    const QString path = folder + QStringLiteral("/ZAZNAMY.DB");
    px::TableDef def;
    def.fields = {{"Id", px::FieldType::Long, 0},
                  {"Text", px::FieldType::Alpha, 40},
                  {"Castka", px::FieldType::Number, 0},
                  {"Datum", px::FieldType::Date, 0}};
    def.keyFieldCount = 1;
    def.blockSizeKB = 16;
    auto t = px::Table::create(path, def);
    t->beginTransaction();
    px::Record r = t->newRecord();
    const QDate start(2024, 1, 1);
    for (qint64 i = 0; i < bigRowCount(); ++i) {
        r.clear();
        r.setValue(0, int(i + 1));
        r.setValue(1, QStringLiteral("Položka deníku č. %1").arg(i));
        r.setValue(2, double(i % 10000) / 4.0);
        r.setValue(3, start.addDays(i % 365));
        t->insert(r);
    }
    t->commit();
    return path;
}

} // namespace bench
