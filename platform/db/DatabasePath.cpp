/*
 * Turns a database name and a table name into a file path. TablePath splits off an alias and asks
 * ResolveDatabasePath for the folder, which uses the resolver kept in the current application
 * object or, when none is set, the session.
 */
#include "platform/db/DatabasePath.h"

#include "platform/core/Application.h"
#include "platform/db/TSession.h"

#include <QtCore/QFileInfo>

namespace {
// The resolver installed in the application object (empty: the session resolves).
struct ResolverSlot {
    TDatabaseResolver resolver;
};

TDatabaseResolver &resolverSlot() {
    return CurrentApplication().State<ResolverSlot>().resolver;
}
} // namespace

TDatabaseResolver SetDatabaseResolver(TDatabaseResolver resolver) {
    TDatabaseResolver previous = std::move(resolverSlot());
    resolverSlot() = std::move(resolver);
    return previous;
}

QString ResolveDatabasePath(const QString &databaseName) {
    QString folder = resolverSlot() ? resolverSlot()(databaseName) : Session().DatabaseFolder(databaseName);
    if (folder.isEmpty())
        folder = QStringLiteral(".");
    // The size test keeps the root: "/data//" becomes "/data", but "/" stays.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString TablePath(const QString &databaseName, const QString &tableName) {
    QString name = tableName;
    QString database = databaseName;
    // ":ALIAS:FILE.DB" names the alias's folder.
    if (name.startsWith(u':')) {
        const qsizetype end = name.indexOf(u':', 1);
        // An alias needs at least one character: ":DATA:ZAK" has end 5, giving DATA and ZAK, while
        // "::ZAK" has end 1 and stays whole.
        if (end > 1) {
            database = name.mid(1, end - 1);
            name = name.mid(end + 1);
        }
    }
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".DB");
    if (name.contains(u'/'))
        return name;
    return ResolveDatabasePath(database) + u'/' + name;
}
