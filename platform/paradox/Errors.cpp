#include "platform/paradox/Errors.h"

#include <QtCore/QDir>

namespace px {

void raise(int code, const QString &message) {
    throw EDBEngineError(code, message);
}

QString shownName(const QString &path) {
    return QDir::toNativeSeparators(path);
}

void raiseCorrupt(int code, const QString &path, const QString &detail) {
    raise(code, QStringLiteral("Tabulka %1 je poškozena: %2").arg(shownName(path), detail));
}

} // namespace px
