/*
 * Reads the header of a Paradox table into byte arrays, part by part in file order, and writes
 * chosen parts back at the same offsets. The parts stay raw: the getters decode little-endian
 * numbers from them on demand, and a changed value lives only in memory until Write is called.
 * Later parts have lengths that depend on earlier ones, so neither the reads in the constructor
 * nor the running offset in Write can be reordered.
 */
#include "maintenance/PxHeader.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <optional>

namespace {

constexpr int kMaxName = 256;

// There is no bounds check: the caller must know that two bytes exist at the offset. The offset
// need not be aligned.
quint16 Word(const QByteArray &bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 Long(const QByteArray &bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Reads exactly n bytes or fails the header.
QByteArray ReadExactly(QFile &file, qint64 n) {
    if (n < 0)
        throw EInvalidHeader();
    QByteArray bytes = file.read(n);
    if (bytes.size() != n)
        throw EInvalidHeader();
    return bytes;
}

// A zero-terminated text of at most kMaxName bytes; nullopt (the bytes read are consumed) when
// no zero byte comes within them.
std::optional<QByteArray> ReadName(QFile &file, QByteArray &consumed) {
    QByteArray name;
    char c = 0;
    // After 256 bytes without a zero the file stands just behind them and the next read starts
    // there. End of file raises instead, so nullopt means only an overlong name.
    while (name.size() < kMaxName) {
        if (!file.getChar(&c))
            throw EInvalidHeader();
        consumed += c;
        if (c == '\0')
            return name;
        name += c;
    }
    return std::nullopt;
}

void WriteAt(QFile &file, qint64 at, const QByteArray &bytes) {
    if (!file.seek(at) || file.write(bytes) != bytes.size())
        throw EInOutError(
            QStringLiteral("Chyba zápisu do souboru %1: %2").arg(file.fileName(), file.errorString()));
}

} // namespace

T_PxHeader::T_PxHeader(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInvalidHeader();
    m_base = ReadExactly(file, BaseSize);
    const int version = Version();
    // For an unknown version only the base is read, so the end check at the bottom then passes
    // only if the word at 81 is 88.
    if (version != -1) {
        const int fields = FieldCount();
        // FieldCount is signed, so a stored 0xFFFF arrives as -1 and is refused before it serves
        // as a length.
        if (fields < 1 || fields > 255)
            throw EInvalidHeader();
        if (version >= 40) {
            m_extension = ReadExactly(file, ExtensionSize);
            // The word at 12 must exceed the field count here and each field number below: 10
            // fields need at least 11.
            if (fields >= ExtWord(12))
                throw EInvalidHeader();
        }
        m_fieldInfo = ReadExactly(file, 2 * qint64(fields));
        // These bytes must be present but are not kept; Write steps over the same length.
        ReadExactly(file, 4 + 4 * qint64(fields));
        m_tableName = ReadExactly(file, TableNameSize());
        const qint64 namesAt = file.pos();
        for (int i = 0; i < fields; ++i) {
            // A name without its zero byte is not a name, but its bytes stay part of the header.
            QByteArray consumed;
            ReadName(file, consumed);
            m_fieldNames += consumed;
        }
        m_fieldNamesLength = int(file.pos() - namesAt);
        if (AuxBlockSize() > 0)
            m_auxBlock = ReadExactly(file, AuxBlockSize());
        if (version >= 40) {
            // Extension offsets count from the end of the base. With 10 fields, a 79-byte table
            // name, 50 bytes of names and no auxiliary block, the position is 88 + 32 + 20 + 44 +
            // 79 + 50 = 313, so the word at 14 must be 225.
            if (file.pos() != BaseSize + ExtWord(14))
                throw EInvalidHeader();
            m_fieldNumbers = ReadExactly(file, 2 * qint64(fields));
            for (int i = 0; i < fields; ++i)
                if (Word(m_fieldNumbers, 2 * i) >= ExtWord(12))
                    throw EInvalidHeader();
            if (file.pos() != BaseSize + ExtWord(22))
                throw EInvalidHeader();
            QByteArray consumed;
            if (!ReadName(file, consumed))
                throw EInvalidHeader();
            m_sortOrder = consumed;
        }
    }
    if (file.pos() != Word(m_base, 81))
        throw EInvalidHeader();
}

int T_PxHeader::Version() const {
    const int v = VersionByte();
    if (v <= 3)
        return 30;
    if (v == 4)
        return 35;
    if (v <= 9)
        return 40;
    if (v <= 11)
        return 50;
    if (v == 12)
        return 70;
    return -1;
}

int T_PxHeader::HeaderSize() const {
    return Word(m_base, 2);
}

qint32 T_PxHeader::RecordCount() const {
    return qint32(Long(m_base, 6));
}

int T_PxHeader::FieldCount() const {
    return qint16(Word(m_base, 33));
}

quint32 T_PxHeader::PasswordChecksum() const {
    return Version() >= 40 ? Long(m_extension, 4) : Long(m_base, 37);
}

quint32 T_PxHeader::AutoIncValue() const {
    return Long(m_base, 73);
}

// Changes only the base in memory; a Write with phBase brings it into the file.
void T_PxHeader::SetAutoIncValue(quint32 value) {
    qToLittleEndian(value, m_base.data() + 73);
}

int T_PxHeader::AuxBlockSize() const {
    const int count = quint8(m_base[61]);
    if (count == 0)
        return 0;
    const int fields = FieldCount();
    // The entries are rounded up to whole 256-byte blocks, then one byte per field follows: 3
    // entries and 70 fields give 282, rounded to 512, plus 70 = 582.
    return 256 * ((count * (fields + 24) + 255) / 256) + fields;
}

// Valid only once the extension has been read, so callers test for version 40 or higher first.
int T_PxHeader::ExtWord(int offset) const {
    return Word(m_extension, offset);
}

void T_PxHeader::Write(const QString &fileName, int mask) const {
    QFile file(fileName);
    // ReadWrite keeps the existing contents, which matters because only chosen parts are
    // overwritten.
    if (!file.open(QIODevice::ReadWrite))
        throw EInOutError(
            QStringLiteral("Soubor %1 nelze otevřít pro zápis: %2").arg(fileName, file.errorString()));
    if (mask & phBase)
        WriteAt(file, 0, m_base);
    else if (mask & phAuxPasswords) {
        WriteAt(file, 61, m_base.mid(61, 1));
        WriteAt(file, 81, m_base.mid(81, 2));
    }
    // The part bits rise in step with the file order, so comparing the whole mask with a bit tells
    // whether any later part is still wanted.
    if (mask <= phBase)
        return;
    const bool extended = Version() >= 40 && !m_extension.isEmpty();
    if (extended) {
        if (mask & phExtension)
            WriteAt(file, BaseSize, m_extension);
        else {
            if (mask & phFieldNumbers)
                WriteAt(file, BaseSize + 12, m_extension.mid(12, 2));
            // The auxiliary block shifts what follows it, so the offsets of the field numbers and
            // the sort order go out with it.
            if (mask & phAuxPasswords) {
                WriteAt(file, BaseSize + 14, m_extension.mid(14, 2));
                WriteAt(file, BaseSize + 22, m_extension.mid(22, 2));
            }
        }
    }
    if (mask <= phBase + phExtension)
        return;
    qint64 at = BaseSize + (extended ? ExtensionSize : 0);
    if (mask & phFieldInfo)
        WriteAt(file, at, m_fieldInfo);
    at += m_fieldInfo.size() + 4 + 4 * qint64(FieldCount());
    if (mask < phTableName)
        return;
    if (mask & phTableName)
        WriteAt(file, at, m_tableName);
    at += m_tableName.size();
    if (mask < phFieldNames)
        return;
    if (mask & phFieldNames)
        WriteAt(file, at, m_fieldNames);
    at += m_fieldNamesLength;
    if (mask < phAuxPasswords)
        return;
    if ((mask & phAuxPasswords) && !m_auxBlock.isEmpty())
        WriteAt(file, at, m_auxBlock);
    if (mask < phFieldNumbers || !extended)
        return;
    if (mask & phFieldNumbers)
        WriteAt(file, BaseSize + ExtWord(14), m_fieldNumbers);
    if (mask & phSortOrder)
        WriteAt(file, BaseSize + ExtWord(22), m_sortOrder);
}
