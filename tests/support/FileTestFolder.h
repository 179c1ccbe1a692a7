#pragma once
// A fixture with a temporary folder of its own and helpers to make and read files in it.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

class FileTestFolder : public ::testing::Test {
protected:
    QString Path(const QString &name) const { return m_dir.path() + u'/' + name; }

    // Writes the file (and its missing folders) relative to the folder.
    void MakeFile(const QString &name, const QByteArray &bytes = {}) const {
        QDir().mkpath(QFileInfo(Path(name)).path());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(name);
        file.write(bytes);
    }

    // The bytes of the file; empty when it cannot be read.
    QByteArray Bytes(const QString &name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};
