#pragma once
// Files a whole read must refuse at once: the device /dev/zero, a FIFO without a writer, a
// folder and a sparse file larger than the reader's limit (no disk space taken), each with the
// reason the regular-file reader gives. Made in the folder under names ending in `suffix`.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

struct THostileFile {
    QString path;
    QString reason;
};

inline std::vector<THostileFile> MakeHostileFiles(const QString &folder, const QString &suffix,
                                                  qint64 bigSize, const QString &bigReason) {
    const QString fifo = folder + QStringLiteral("/roura") + suffix;
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString subfolder = folder + QStringLiteral("/slozka") + suffix;
    EXPECT_TRUE(QDir().mkpath(subfolder));
    const QString big = folder + QStringLiteral("/velky") + suffix;
    QFile file(big);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(bigSize));
    return {{QStringLiteral("/dev/zero"), QStringLiteral("Není to obyčejný soubor")},
            {fifo, QStringLiteral("Není to obyčejný soubor")},
            {subfolder, QStringLiteral("Není to soubor, ale složka.")},
            {big, bigReason}};
}
