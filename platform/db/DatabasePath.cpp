#include "platform/db/DatabasePath.h"

#include <QtCore/QFileInfo>

namespace {
TDatabaseResolver &resolverSlot() {
    static TDatabaseResolver resolver;
    return resolver;
}
} // namespace

TDatabaseResolver SetDatabaseResolver(TDatabaseResolver resolver) {
    TDatabaseResolver previous = std::move(resolverSlot());
    resolverSlot() = std::move(resolver);
    return previous;
}

QString ResolveDatabasePath(const QString &databaseName) {
    QString folder = resolverSlot() ? resolverSlot()(databaseName) : databaseName;
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString TablePath(const QString &databaseName, const QString &tableName) {
    QString name = tableName;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".DB");
    if (name.contains(u'/'))
        return name;
    return ResolveDatabasePath(databaseName) + u'/' + name;
}
