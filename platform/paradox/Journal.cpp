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

const QString kSuperMagic = QStringLiteral("VarnelSuperJournal 1");

// The complete segments of a journal's bytes; false when the header is not valid. `super`
// gets the super-journal an 'M' entry names.
bool parseJournal(const QByteArray &data, qint64 &dbSize, qint64 &mbSize, std::vector<Entry> &entries,
                  int &segments, QString *super = nullptr) {
    segments = 0;
    QString segmentSuper;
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
        } else if (tag == 'M') {
            if (at + 5 > size)
                break;
            const quint32 len = codec::le32(p + at + 1);
            if (qint64(len) > size - (at + 5))
                break;
            segmentSuper = QString::fromUtf8(p + at + 5, qsizetype(len));
            segment.push_back({-1, 0, {}});
            at += 5 + len;
        } else if (tag == 'T') {
            if (at + 9 > size)
                break;
            const quint32 count = codec::le32(p + at + 1);
            const quint32 crc = codec::le32(p + at + 5);
            if (count != segment.size() || crc != crc32(p + segmentStart, at - segmentStart))
                break;
            for (Entry &e : segment)
                if (e.file >= 0)
                    entries.push_back(std::move(e));
            segment.clear();
            if (super && !segmentSuper.isEmpty())
                *super = segmentSuper;
            segmentSuper.clear();
            ++segments;
            at += 9;
            segmentStart = at;
        } else {
            break;
        }
    }
    return true;
}

// The super-journal an 'M' entry names, resolved against the journal's folder.
QString resolveSuper(const QString &journalPath, const QString &super) {
    if (super.isEmpty() || super.contains(u'/'))
        return super;
    return QFileInfo(journalPath).path() + u'/' + super;
}

QByteArray readAll(vfs::FileSystem &fs, const QString &path, qint64 limit) {
    auto file = fs.open(path, vfs::OpenMode::ReadOnly);
    const qint64 size = file->size();
    if (size > limit)
        return {};
    QByteArray data(qsizetype(size), '\0');
    data.resize(qsizetype(file->readAt(0, data.data(), size)));
    return data;
}

// The journals a complete super-journal lists; empty when it is not complete.
QStringList readSuperJournal(vfs::FileSystem &fs, const QString &path) {
    if (!fs.exists(path))
        return {};
    const QByteArray bytes = readAll(fs, path, 1024 * 1024);
    const qsizetype end = bytes.lastIndexOf("END ");
    if (end < 0)
        return {};
    const QByteArray body = bytes.left(end);
    bool ok = false;
    const quint32 crc = QString::fromLatin1(bytes.mid(end + 4).trimmed()).toUInt(&ok, 16);
    if (!ok || crc != crc32(body.constData(), body.size()))
        return {};
    QStringList lines = QString::fromUtf8(body).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeFirst() != kSuperMagic)
        return {};
    return lines;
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

void Journal::writePending(bool sync, const QString &superJournal) {
    QByteArray out;
    if (m_end == 0) {
        // A fresh file for every transaction: another program may have removed or replaced the
        // one this object wrote last time.
        m_file.reset();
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
    if (!superJournal.isEmpty()) {
        const QString dir = QFileInfo(m_path).path();
        const QString shown =
            QFileInfo(superJournal).path() == dir ? QFileInfo(superJournal).fileName() : superJournal;
        const QByteArray name = shown.toUtf8();
        out.append('M');
        putLe32(out, quint32(name.size()));
        out.append(name);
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
        created = !m_fs.exists(m_path); // a new name in the folder must reach the disk too
        m_file = m_fs.open(m_path, vfs::OpenMode::Truncate);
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
    QString super;
    bool hot = parseJournal(data, dbSize, mbSize, entries, segments, &super) && segments > 0;
    super = resolveSuper(journalPath, super);
    // The transaction of several tables committed when its super-journal was removed.
    if (hot && !super.isEmpty() && !fs.exists(super))
        hot = false;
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
    // The super-journal goes with the last of its tables that is rolled back.
    if (hot && !super.isEmpty()) {
        bool pending = false;
        for (const QString &other : readSuperJournal(fs, super))
            pending = pending || (other != journalPath && references(fs, other, super));
        if (!pending) {
            fs.remove(super);
            fs.syncDir(QFileInfo(super).path());
        }
    }
    return true;
}

void Journal::writeSuperJournal(vfs::FileSystem &fs, const QString &path, const QStringList &journals) {
    const QByteArray body = (kSuperMagic + u'\n' + journals.join(u'\n') + u'\n').toUtf8();
    const QByteArray bytes = body + "END " + QByteArray::number(crc32(body.constData(), body.size()), 16) + '\n';
    auto file = fs.open(path, vfs::OpenMode::CreateNew);
    file->writeAt(0, bytes.constData(), bytes.size());
    file->sync();
    fs.syncDir(QFileInfo(path).path());
}

bool Journal::references(vfs::FileSystem &fs, const QString &journalPath, const QString &superJournal) {
    if (fs.sizeOf(journalPath) <= 0)
        return false;
    const QByteArray data = readAll(fs, journalPath, qint64(1) << 31);
    qint64 dbSize = 0, mbSize = -1;
    std::vector<Entry> entries;
    int segments = 0;
    QString super;
    if (!parseJournal(data, dbSize, mbSize, entries, segments, &super) || segments == 0)
        return false;
    return resolveSuper(journalPath, super) == superJournal;
}

} // namespace px
