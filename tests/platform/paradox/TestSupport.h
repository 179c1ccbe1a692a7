#pragma once
// Shared helpers of the engine tests: a temporary folder, short table definitions, a dump of a
// table's rows, and a file system that fails on the N-th write or sync like a crash would.

#include "platform/core/VFile.h"
#include "platform/paradox/Table.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/FileTestFolder.h"
#include "tests/support/QtPrinters.h"

#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>

namespace pxtest {

struct F {
    const char *name;
    px::FieldType type;
    int size = 0;
};

px::TableDef makeDef(std::initializer_list<F> fields, int keyFields, int blockSizeKB = 1);
px::IndexDef makeIndex(const QString &name, std::vector<int> fields, bool unique = false,
                       bool descending = false, bool caseInsensitive = false);

// Tables of an accounting document for the transaction tests: a head (number, text with a
// secondary index ixText, memo) and the totals of a series (series, sum).
px::TableDef documentHeadDef();
px::TableDef documentTotalDef();
// Heads 1..40 with memos, and the series "PP" with a zero sum.
void fillDocumentTables(px::Table &head, px::Table &total);

// Every row of the table in the order of an index, one line per row, fields separated by '|',
// blanks as "<null>".
QStringList dump(px::Table &table, const QString &index = QString());

// Little-endian numbers in the bytes of a file, as the tests read and damage them.
inline quint16 le16(const QByteArray &b, qint64 at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
inline quint32 le32(const QByteArray &b, qint64 at) {
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}
inline void put16(QByteArray &b, qint64 at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
inline void put32(QByteArray &b, qint64 at, quint32 v) {
    put16(b, at, quint16(v & 0xFFFF));
    put16(b, at + 2, quint16(v >> 16));
}

QByteArray readFile(const QString &path);
void writeFile(const QString &path, const QByteArray &bytes);

class TempDirTest : public FileTestFolder {
protected:
    QString path(const QString &name) const { return Path(name); }
    QTemporaryDir &dir = m_dir;
};

using ::FaultyFileSystem;

// Runs `work` on a disk whose `failAt`-th write (or sync) fails as a crash would; whether the
// work finished (its commit returned) before the failure.
bool runUntilCrash(bool failSyncs, int failAt, const std::function<void(vfs::FileSystem *)> &work);

// Puts a folder back as it was: the files now there (`now`, relative to `root`) removed, the
// `original` ones written again.
void restoreFiles(const QString &root, const QStringList &now, const std::map<QString, QByteArray> &original);

// Of the files `names` (relative to `root`), what a finished transaction must not leave: journals
// or group journals with content, super-journals.
QStringList leftoverJournals(const QString &root, const QStringList &names);

} // namespace pxtest
