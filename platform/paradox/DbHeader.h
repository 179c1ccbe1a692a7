#pragma once
// The header of a .DB file: reading with every check a hostile file needs (nothing is read
// outside the bytes held), writing a fresh level-7 header, and keeping the counts current.
// The raw bytes are kept, so bytes the engine does not interpret survive every rewrite.

#include "platform/core/CodePage.h"
#include "platform/paradox/TableDef.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace px {

struct DbHeader {
    static constexpr int FixedSize = 0x78; // fixed part with the level 4+ extension
    static constexpr int Level7 = 0x0C;    // file version id of level 7
    static constexpr quint8 CzechSortOrder = 0x53;

    QByteArray raw; // headerSize bytes
    int recordSize = 0;
    int headerSize = 0;
    int fileType = 0; // 0 keyed, 2 unkeyed
    int blockSizeKB = 0;
    quint32 numRecords = 0;
    quint16 blocksInUse = 0;
    quint16 fileBlocks = 0;
    quint16 firstBlock = 0;
    quint16 lastBlock = 0;
    int keyFields = 0;
    int version = 0;
    quint32 autoInc = 0;
    quint16 firstFree = 0;
    quint32 changeCounter = 0;
    quint32 passwordChecksum = 0; // of a protected table (its blocks are encrypted); 0: none
    int codePage = 0;
    CodePage charset; // the code page's converter: names and text of the table
    QString sortOrderName;
    QString tableName;
    std::vector<FieldDef> fields;

    int blockSize() const { return blockSizeKB * 1024; }
    int capacity() const { return (blockSize() - 6) / recordSize; }

    // Parses and checks a header. `bytes` holds what the file has from offset 0 (at least
    // the header if the file is sound); fileSize is the file's length. Throws EDBEngineError
    // (HeaderCorrupt, OlderVersion, PasswordRequired, NoLanguageDriver) naming `path`.
    // A protected table parses only with `withPasswords` and a password of its checksum in the
    // run's key ring (Passwords.h); else PasswordRequired.
    static DbHeader parse(const QByteArray &bytes, qint64 fileSize, const QString &path,
                          bool withPasswords = false);
    // The header size a file declares, or 0 when `first` is too short to tell.
    static int declaredHeaderSize(const QByteArray &first);
    // A fresh header of an empty table. The definition must be valid (validateDef).
    static DbHeader create(const TableDef &def, const QString &tableName);

    // Writes the counts, the autoincrement value and the change counter into `raw`.
    void storeCounts();
};

// Checks a definition before a table is created or restructured; throws EDBEngineError
// (InvalidFieldDesc, InvalidIndexDesc, RecordTooBig) with a Czech message.
void validateDef(const TableDef &def, const QString &path);
// Checks one secondary index against the table's fields and the names already used.
void validateIndex(const IndexDef &index, const std::vector<FieldDef> &fields, const QStringList &usedNames,
                   const QString &path);

} // namespace px
