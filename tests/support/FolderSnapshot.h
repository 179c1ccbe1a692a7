#pragma once
// The bytes of every file of a folder tree, by path relative to the folder, and the first
// difference of two such snapshots for a failure message.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <map>

using TSnapshot = std::map<QString, QByteArray>;

inline TSnapshot Snapshot(const QString &folder) {
    TSnapshot files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

// The first differing file of two snapshots, for the failure message.
inline QString FirstDifference(const TSnapshot &a, const TSnapshot &b) {
    for (const auto &[name, bytes] : a) {
        const auto other = b.find(name);
        if (other == b.end())
            return name + QStringLiteral(" missing");
        if (other->second != bytes)
            return name + QStringLiteral(" differs");
    }
    for (const auto &[name, bytes] : b)
        if (!a.count(name))
            return name + QStringLiteral(" added");
    return {};
}
