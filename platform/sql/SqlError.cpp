#include "platform/sql/SqlError.h"

namespace sql {

QString statementForMessage(const QString &statement) {
    QString s = statement.simplified();
    constexpr int kMax = 2000;
    if (s.size() > kMax)
        s = s.left(kMax) + QStringLiteral("…");
    return s;
}

void throwSyntaxError(const QString &statement, int pos, const QString &detail) {
    throw EDatabaseError(QStringLiteral("Chyba v příkazu SQL (znak %1): %2\nPříkaz: %3")
                             .arg(pos + 1)
                             .arg(detail, statementForMessage(statement)));
}

void throwStatementError(const QString &statement, const QString &detail) {
    throw EDatabaseError(QStringLiteral("%1\nPříkaz: %2").arg(detail, statementForMessage(statement)));
}

void rethrowWithStatement(const EDBEngineError &error, const QString &statement) {
    std::vector<DBErrorEntry> entries = error.Entries();
    const QString suffix = QStringLiteral("\nPříkaz: %1").arg(statementForMessage(statement));
    if (entries.empty())
        entries.push_back({0, error.Message()});
    for (auto &e : entries)
        e.Message += suffix;
    throw EDBEngineError(std::move(entries));
}

} // namespace sql
