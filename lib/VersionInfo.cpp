#include "lib/VersionInfo.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"

#include "ProgramVersion.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <algorithm>
#include <vector>

// What the reader relies on, all little-endian:
//
// PE file. The DOS header begins with "MZ"; its 32-bit word at 0x3C is the offset of "PE\0\0".
// The 20-byte file header follows: section count (16 bits) at +2, size of the optional
// header (16 bits) at +16. The optional header follows: magic 0x10B (32-bit image) keeps the
// count of data directories at +92 and the directories at +96, magic 0x20B (64-bit image)
// at +108 and +112. Directory 2 is the resources: address (RVA) and size. The section table
// follows the optional header, 40 bytes a section: virtual size +8, virtual address +12, raw
// size +16, raw offset +20. An address maps to the file through the section whose raw data
// holds it.
//
// Resources. A tree of three levels (type, name, language). A directory is 16 bytes, with the
// counts of named and of numbered entries at +12 and +14, followed by 8-byte entries: name or
// number (high bit set: a name), then an offset (high bit set: a subdirectory, else a data
// entry), both relative to the start of the resources. A data entry holds the RVA and size of
// the data. The version resource is type 16, number 1.
//
// Version resource. A tree of blocks, each: total length, value length, type (1 text, where
// the value length counts 16-bit characters; 0 binary, in bytes), a NUL-terminated UTF-16
// key, the value at the next 4-byte boundary, then the child blocks, each at a 4-byte
// boundary, up to the total length. The root's value is the fixed file information.
//
// Every read is checked against the file's size, every offset against the block or section
// it lies in, and every loop advances, so a damaged or hostile file only ends as "no
// version resource".

namespace {

constexpr quint16 ResourceTypeVersion = 16;
constexpr quint16 VersionResourceId = 1;
constexpr quint32 HighBit = 0x80000000u;
// The root block's length is a 16-bit number: a version resource is never larger.
constexpr quint32 MaxVersionResourceSize = 0x10000;

quint16 u16At(const QByteArray &bytes, qsizetype pos) {
    return qFromLittleEndian<quint16>(bytes.constData() + pos);
}

quint32 u32At(const QByteArray &bytes, qsizetype pos) {
    return qFromLittleEndian<quint32>(bytes.constData() + pos);
}

qsizetype align4(qsizetype pos) {
    return (pos + 3) & ~qsizetype(3);
}

struct Section {
    quint32 virtualAddress = 0;
    quint32 rawSize = 0;
    quint32 rawOffset = 0;
};

class PeReader {
public:
    explicit PeReader(const QString &fileName) : m_file(fileName) {}

    // The bytes of the version resource; empty when there is none or the file is damaged.
    QByteArray versionResource() {
        if (!m_file.open(QIODevice::ReadOnly))
            return {};
        m_size = m_file.size();
        quint32 resourceRva = 0;
        if (!readHeaders(resourceRva) || resourceRva == 0)
            return {};
        m_resourceRva = resourceRva;

        quint32 offset = 0;
        if (!findEntry(0, ResourceTypeVersion, true, offset) || !(offset & HighBit))
            return {};
        if (!findEntry(offset & ~HighBit, VersionResourceId, true, offset) || !(offset & HighBit))
            return {};
        // Any language: the first one.
        if (!findEntry(offset & ~HighBit, 0, false, offset) || (offset & HighBit))
            return {};
        QByteArray dataEntry;
        if (!readResource(offset, 16, dataEntry))
            return {};
        const quint32 size = std::min(u32At(dataEntry, 4), MaxVersionResourceSize);
        QByteArray data;
        if (size == 0 || !readRva(u32At(dataEntry, 0), size, data))
            return {};
        return data;
    }

private:
    bool readAt(quint64 pos, quint64 count, QByteArray &out) {
        if (pos > quint64(m_size) || count > quint64(m_size) - pos || !m_file.seek(qint64(pos)))
            return false;
        out = m_file.read(qint64(count));
        return quint64(out.size()) == count;
    }

    bool readHeaders(quint32 &resourceRva) {
        QByteArray dos, pe, optional, table;
        if (!readAt(0, 64, dos) || dos[0] != 'M' || dos[1] != 'Z')
            return false;
        const quint32 peAt = u32At(dos, 0x3C);
        if (!readAt(peAt, 24, pe) || !pe.startsWith(QByteArrayLiteral("PE\0\0")))
            return false;
        const quint16 sectionCount = u16At(pe, 4 + 2);
        const quint16 optionalSize = u16At(pe, 4 + 16);
        if (!readAt(quint64(peAt) + 24, optionalSize, optional) || optional.size() < 2)
            return false;
        qsizetype countAt = 0;
        switch (u16At(optional, 0)) {
        case 0x10B:
            countAt = 92;
            break;
        case 0x20B:
            countAt = 108;
            break;
        default:
            return false;
        }
        const qsizetype resourceDirAt = countAt + 4 + 2 * 8;
        if (optional.size() < resourceDirAt + 8 || u32At(optional, countAt) <= 2)
            return false;
        resourceRva = u32At(optional, resourceDirAt);

        if (!readAt(quint64(peAt) + 24 + optionalSize, quint64(sectionCount) * 40, table))
            return false;
        for (qsizetype at = 0; at < table.size(); at += 40)
            m_sections.push_back({u32At(table, at + 12), u32At(table, at + 16), u32At(table, at + 20)});
        return true;
    }

    // Reads count bytes at the image address; they must lie in one section's raw data.
    bool readRva(quint32 rva, quint32 count, QByteArray &out) {
        for (const Section &s : m_sections) {
            if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize)
                continue;
            const quint32 into = rva - s.virtualAddress;
            if (count > s.rawSize - into)
                return false;
            return readAt(quint64(s.rawOffset) + into, count, out);
        }
        return false;
    }

    bool readResource(quint32 offset, quint32 count, QByteArray &out) {
        const quint64 rva = quint64(m_resourceRva) + offset;
        return rva <= 0xFFFFFFFFu && readRva(quint32(rva), count, out);
    }

    // The offset field of the directory's entry with that number (any entry when byNumber is
    // false: the first one).
    bool findEntry(quint32 directory, quint16 number, bool byNumber, quint32 &offset) {
        QByteArray head, entries;
        if (!readResource(directory, 16, head))
            return false;
        const quint32 count = quint32(u16At(head, 12)) + u16At(head, 14);
        if (count == 0 || !readResource(directory + 16, count * 8, entries))
            return false;
        for (qsizetype at = 0; at < entries.size(); at += 8) {
            const quint32 name = u32At(entries, at);
            if (!byNumber || (!(name & HighBit) && name == number)) {
                offset = u32At(entries, at + 4);
                return true;
            }
        }
        return false;
    }

    QFile m_file;
    qint64 m_size = 0;
    quint32 m_resourceRva = 0;
    std::vector<Section> m_sections;
};

// One block of the version resource, inside [start, end) of the buffer.
struct Block {
    qsizetype end = 0;
    QString key;
    QByteArrayView value;
    qsizetype childrenAt = 0;
};

// The block at pos, clipped to limit; false when not even its header fits.
bool readBlock(const QByteArray &buf, qsizetype pos, qsizetype limit, Block &b) {
    if (pos < 0 || limit - pos < 6)
        return false;
    const quint16 length = u16At(buf, pos);
    if (length < 6)
        return false;
    b.end = pos + std::min<qsizetype>(length, limit - pos);
    const quint16 valueLength = u16At(buf, pos + 2);
    const bool text = u16At(buf, pos + 4) == 1;

    qsizetype at = pos + 6;
    b.key.clear();
    while (b.end - at >= 2) {
        const char16_t c = u16At(buf, at);
        at += 2;
        if (c == 0)
            break;
        b.key += QChar(c);
    }
    const qsizetype valueAt = std::min(align4(at), b.end);
    const qsizetype valueBytes =
        std::min<qsizetype>(text ? 2 * qsizetype(valueLength) : valueLength, b.end - valueAt);
    b.value = QByteArrayView(buf.constData() + valueAt, valueBytes);
    b.childrenAt = std::min(align4(valueAt + valueBytes), b.end);
    return true;
}

// The value at the path of keys ("\StringFileInfo\040504E2\FileVersion"; "\" is the root),
// keys compared without regard to letter case. False when the path does not exist.
bool queryValue(const QByteArray &buf, const QString &path, QByteArrayView &value) {
    Block block;
    if (!readBlock(buf, 0, buf.size(), block))
        return false;
    for (const QString &key : path.split(u'\\', Qt::SkipEmptyParts)) {
        Block child;
        bool found = false;
        for (qsizetype pos = block.childrenAt; readBlock(buf, pos, block.end, child);
             pos = align4(child.end)) {
            if (child.key.compare(key, Qt::CaseInsensitive) == 0) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
        block = child;
    }
    value = block.value;
    return true;
}

} // namespace

TVersionInfo::TVersionInfo(const QString &fileName) : m_fileName(fileName) {
    if (fileName.isEmpty())
        return;
    m_buffer = PeReader(ExpandLongPath(fileName)).versionResource();
    m_valid = !m_buffer.isEmpty();
}

std::optional<quint32> TVersionInfo::GetTranslation() const {
    QByteArrayView value;
    if (!m_valid || !queryValue(m_buffer, QStringLiteral("\\VarFileInfo\\Translation"), value) ||
        value.size() < 4)
        return std::nullopt;
    return qFromLittleEndian<quint32>(value.data());
}

QString TVersionInfo::GetTranslationText() const {
    const std::optional<quint32> translation = GetTranslation();
    if (!translation)
        return QString();
    return QStringLiteral("%1%2")
        .arg(*translation & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(*translation >> 16, 4, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<TFixedFileInfo> TVersionInfo::GetFixedInfo() const {
    QByteArrayView value;
    if (!m_valid || !queryValue(m_buffer, QStringLiteral("\\"), value) ||
        value.size() < qsizetype(13 * sizeof(quint32)))
        return std::nullopt;
    quint32 w[13];
    for (int i = 0; i < 13; ++i)
        w[i] = qFromLittleEndian<quint32>(value.data() + 4 * i);
    if (w[0] != TFixedFileInfo::SignatureValue)
        return std::nullopt;
    return TFixedFileInfo{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12]};
}

TFileLongVersion TVersionInfo::GetFileLongVersion() const {
    const std::optional<TFixedFileInfo> fixed = GetFixedInfo();
    return fixed ? TFileLongVersion{fixed->FileVersionMS, fixed->FileVersionLS} : TFileLongVersion{};
}

QString TVersionInfo::GetStringValue(const QString &name) const {
    const QString translation = GetTranslationText();
    QByteArrayView value;
    if (translation.isEmpty() ||
        !queryValue(m_buffer, QStringLiteral("\\StringFileInfo\\%1\\%2").arg(translation, name), value))
        return QString();
    QString text;
    for (qsizetype at = 0; at + 2 <= value.size(); at += 2) {
        const char16_t c = qFromLittleEndian<quint16>(value.data() + at);
        if (c == 0)
            break;
        text += QChar(c);
    }
    return text;
}

TDateTime TVersionInfo::GetFileDate() const {
    return m_valid ? FileDateTimeOf(m_fileName) : TDateTime(0);
}

QString GetFileVersionText(const QString &fileName) {
    return TVersionInfo(fileName).GetFileVersionString();
}

TFileLongVersion ProgramFileLongVersion() {
    return {quint32(ProgramVersionMajor) << 16 | quint32(ProgramVersionMinor),
            quint32(ProgramVersionRelease) << 16 | quint32(ProgramVersionBuild)};
}

QString ProgramFileVersionText() {
    const TFileLongVersion v = ProgramFileLongVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v.Major()).arg(v.Minor()).arg(v.Release()).arg(v.Build());
}
