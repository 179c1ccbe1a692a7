#pragma once
// Readable GoogleTest output for Qt values (QString would print as raw code units).

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray &b, std::ostream *os) {
    *os << "bytes \"" << b.toHex(' ').toStdString() << '"';
}

inline void PrintTo(const QStringList &l, std::ostream *os) {
    *os << "[\n  " << l.join(QStringLiteral("\n  ")).toStdString() << "\n]";
}
