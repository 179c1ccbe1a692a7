/*
 * Builds the exceptions of the SQL layer: a quoting helper feeds the detail text, and the throwing
 * functions attach that detail to a new exception and never return.
 */
#include "platform/sql/SqlError.h"

namespace sql {

QString statementForMessage(const QString &statement) {
    QString s = statement.simplified();
    constexpr int kMax = 2000;
    if (s.size() > kMax)
        s = s.left(kMax) + QStringLiteral("…");
    return s;
}

QString statementDetail(const QString &statement) {
    return QStringLiteral("Příkaz: %1").arg(statementForMessage(statement));
}

void throwSyntaxError(const QString &statement, int pos, const QString &detail) {
    // Token offsets count from 0 and readers from 1, so offset 0 is reported as character 1.
    throw EDatabaseError(QStringLiteral("Chyba v příkazu SQL (znak %1): %2").arg(pos + 1).arg(detail),
                         statementDetail(statement));
}

void throwStatementError(const QString &statement, const QString &detail) {
    throw EDatabaseError(detail, statementDetail(statement));
}

void rethrowWithStatement(const EDBEngineError &error, const QString &statement) {
    std::vector<DBErrorEntry> entries = error.Entries();
    // An error without entries gets one with code 0, so that its message is not lost.
    if (entries.empty())
        entries.push_back({0, error.Message()});
    throw EDBEngineError(std::move(entries), statementDetail(statement));
}

} // namespace sql
