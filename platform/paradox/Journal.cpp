#include "platform/paradox/Journal.h"

#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"

#include <QtCore/QFileInfo>

#include <array>
#include <vector>

namespace px {
namespace {

constexpr char kMagic[] = "VarnelPxJournal1"; // 16 bytes without the NUL
constexpr int kMagicLen = 16;
constexpr int kHeaderLen = kMagicLen + 8 + 8 + 4;

void putLe64(QByteArray &out, quint64 v) {
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void putLe32(QByteArray &out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
quint64 le64(const char *p) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

struct Entry {
    int file;
    qint64 offset;
    QByteArray bytes;
};

// The complete segments of a journal's bytes; false when the header is not valid.
bool parseJournal(const QByteArray &data, qint64 &dbSize, qint64 &mbSize, std::vector<Entry> &entries,
                  int &segments) {
    segments = 0;
    if (data.size() < kHeaderLen || std::memcmp(data.constData(), kMagic, kMagicLen) != 0)
        return false;
    const char *p = data.constData();
    if (crc32(p, kHeaderLen - 4) != codec::le32(p + kHeaderLen - 4))
        return false;
    dbSize = qint64(le64(p + kMagicLen));
    const quint64 mb = le64(p + kMagicLen + 8);
    mbSize = mb == ~quint64(0) ? -1 : qint64(mb);
    qint64 at = kHeaderLen;
    std::vector<Entry> segment;
    qint64 segmentStart = at;
    const qint64 size = data.size();
    while (at < size) {
        const char tag = p[at];
        if (tag == 'E') {
            if (at + 1 + 1 + 8 + 4 > size)
                break;
            const int file = quint8(p[at + 1]);
            const qint64 offset = qint64(le64(p + at + 2));
            const quint32 len = codec::le32(p + at + 10);
            if (file > 1 || offset < 0 || qint64(len) > size - (at + 14))
                break;
            segment.push_back({file, offset, QByteArray(p + at + 14, qsizetype(len))});
            at += 14 + len;
        } else if (tag == 'T') {
            if (at + 9 > size)
                break;
            const quint32 count = codec::le32(p + at + 1);
            const quint32 crc = codec::le32(p + at + 5);
            if (count != segment.size() || crc != crc32(p + segmentStart, at - segmentStart))
                break;
            for (Entry &e : segment)
                entries.push_back(std::move(e));
            segment.clear();
            ++segments;
            at += 9;
            segmentStart = at;
        } else {
            break;
        }
    }
    return true;
}

} // namespace

quint32 crc32(const char *data, qint64 len, quint32 crc) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (qint64 i = 0; i < len; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

Journal::Journal(vfs::FileSystem &fs, QString path) : m_fs(fs), m_path(std::move(path)) {}
Journal::~Journal() = default;

void Journal::begin(qint64 dbSize, qint64 mbSize) {
    m_images.clear();
    m_dbSize = dbSize;
    m_mbSize = mbSize;
    m_end = 0;
    m_written = false;
}

bool Journal::contains(int file, quint32 page) const {
    return m_images.count({file, page}) != 0;
}

void Journal::remember(int file, quint32 page, qint64 offset, QByteArray original) {
    m_images.emplace(std::make_pair(file, page), Image{offset, std::move(original), false});
}

void Journal::writePending(bool sync) {
    QByteArray out;
    if (m_end == 0) {
        out.append(kMagic, kMagicLen);
        putLe64(out, quint64(m_dbSize));
        putLe64(out, m_mbSize < 0 ? ~quint64(0) : quint64(m_mbSize));
        putLe32(out, crc32(out.constData(), out.size()));
    }
    const qsizetype segmentStart = out.size();
    quint32 count = 0;
    for (auto &[key, image] : m_images) {
        if (image.inFile)
            continue;
        out.append('E');
        out.append(char(key.first));
        putLe64(out, quint64(image.offset));
        putLe32(out, quint32(image.bytes.size()));
        out.append(image.bytes);
        ++count;
    }
    if (count == 0 && m_end != 0)
        return;
    const quint32 crc = crc32(out.constData() + segmentStart, out.size() - segmentStart);
    out.append('T');
    putLe32(out, count);
    putLe32(out, crc);
    bool created = false;
    if (!m_file) {
        m_file = m_fs.open(m_path, vfs::OpenMode::Truncate);
        created = true;
    }
    m_file->writeAt(m_end, out.constData(), out.size());
    if (sync) {
        m_file->sync();
        if (created)
            m_fs.syncDir(QFileInfo(m_path).path());
    }
    m_end += out.size();
    for (auto &entry : m_images)
        entry.second.inFile = true;
    m_written = true;
}

void Journal::finish() {
    if (m_file && m_end > 0)
        m_file->truncate(0);
    m_end = 0;
    m_images.clear();
    m_written = false;
}

void Journal::remove() {
    m_file.reset();
    if (m_written)
        return; // a transaction that could not be rolled back: the next open replays it
    m_fs.remove(m_path);
}

bool Journal::recover(vfs::FileSystem &fs, const QString &journalPath, const QString &dbPath,
                      const QString &mbPath, bool readOnly) {
    if (!fs.exists(journalPath))
        return false;
    QByteArray data;
    {
        // A journal holds at most one image of every page the files had: anything larger is
        // not ours and is not read into memory.
        const auto sizeOf = [&](const QString &p) {
            return !p.isEmpty() && fs.exists(p) ? fs.open(p, vfs::OpenMode::ReadOnly)->size() : 0;
        };
        const qint64 limit = 2 * (sizeOf(dbPath) + sizeOf(mbPath)) + 1024 * 1024;
        auto file = fs.open(journalPath, readOnly ? vfs::OpenMode::ReadOnly : vfs::OpenMode::ReadWrite);
        const qint64 size = file->size();
        if (size <= limit) {
            data.resize(qsizetype(size));
            data.resize(qsizetype(file->readAt(0, data.data(), size)));
        }
    }
    qint64 dbSize = 0, mbSize = -1;
    std::vector<Entry> entries;
    int segments = 0;
    const bool hot = parseJournal(data, dbSize, mbSize, entries, segments) && segments > 0;
    if (readOnly) {
        if (hot)
            raise(err::TableReadOnly,
                  QStringLiteral("Tabulka %1 má nedokončený zápis. Otevřete ji pro zápis, aby se vrátila do "
                                 "původního stavu.")
                      .arg(shownName(dbPath)));
        return true;
    }
    if (hot) {
        std::unique_ptr<vfs::File> db = fs.open(dbPath, vfs::OpenMode::ReadWrite);
        std::unique_ptr<vfs::File> mb;
        if (mbSize >= 0 && !mbPath.isEmpty() && fs.exists(mbPath))
            mb = fs.open(mbPath, vfs::OpenMode::ReadWrite);
        for (const Entry &e : entries) {
            vfs::File *target = e.file == 0 ? db.get() : mb.get();
            if (!target)
                raiseCorrupt(
                    err::BlobFileMissing, dbPath,
                    QStringLiteral("k obnovení po havárii chybí soubor blobů %1.").arg(shownName(mbPath)));
            target->writeAt(e.offset, e.bytes.constData(), e.bytes.size());
        }
        db->truncate(dbSize);
        db->sync();
        if (mb) {
            mb->truncate(mbSize);
            mb->sync();
        }
    }
    fs.remove(journalPath);
    fs.syncDir(QFileInfo(journalPath).path());
    return true;
}

} // namespace px
