#pragma once
// The header of a Paradox table file as the table check reads it: every version from 3.0 on,
// protected tables included (the storage engine itself opens only level 5 to 7, a protected one
// with a password of the run), with the checks that its parts agree. Chosen parts can be written back into a
// file of the same layout (after a repair of the autoincrement generator).

#include "platform/core/Exceptions.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class EInvalidHeader : public Exception {
public:
    EInvalidHeader() : Exception(QStringLiteral("invalid header")) {}
};

class T_PxHeader {
public:
    static constexpr int BaseSize = 88;
    static constexpr int ExtensionSize = 32;

    // Parts of Write's mask.
    enum Part : int {
        phBase = 0x01,
        phExtension = 0x02,
        phFieldInfo = 0x04,
        phTableName = 0x08,
        phFieldNames = 0x10,
        phAuxPasswords = 0x20,
        phFieldNumbers = 0x40,
        phSortOrder = 0x80,
    };

    // Reads the header of a .DB file; EInvalidHeader when any check fails or the file is short.
    explicit T_PxHeader(const QString &fileName);

    // Writes the parts of the mask at their places in the file (see the Part enum); the other
    // parts are passed over by their lengths as read. File errors raise EInOutError.
    void Write(const QString &fileName, int mask) const;

    // 30, 35, 40, 50, 70, or -1 for a version byte this reader does not know.
    int Version() const;
    int VersionByte() const { return quint8(m_base[57]); }
    int HeaderSize() const;
    int FileType() const { return quint8(m_base[4]); }
    qint32 RecordCount() const;
    int FieldCount() const;
    bool HasAuxPasswords() const { return quint8(m_base[61]) > 0; }
    // The password checksum of the version (0: not protected).
    quint32 PasswordChecksum() const;
    // The byte the first byte of the table's ".VAL" file must equal.
    quint8 ValByte() const { return quint8(m_base[46]); }
    quint32 AutoIncValue() const;
    void SetAutoIncValue(quint32 value);
    int AuxBlockSize() const;
    int TableNameSize() const { return Version() >= 70 ? 261 : 79; }

    const QByteArray &Base() const { return m_base; }
    const QByteArray &FieldNames() const { return m_fieldNames; }
    const QByteArray &SortOrderName() const { return m_sortOrder; }

private:
    int ExtWord(int offset) const;

    QByteArray m_base, m_extension, m_fieldInfo, m_tableName, m_fieldNames, m_auxBlock, m_fieldNumbers,
        m_sortOrder;
    int m_fieldNamesLength = 0; // bytes of the field-name part as read (names not kept included)
};
