#include "platform/paradox/Journal.h"

#include "platform/core/FileSync.h"
#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/Logging.h"
#include "platform/paradox/SealedFile.h"

#include <zlib.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cerrno>

#include <algorithm>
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
// The journal header: magic, original .DB and .MB lengths (all ones: no .MB), CRC-32.
void appendHeader(QByteArray &out, qint64 dbSize, qint64 mbSize);
// An entry naming another file: tag ('M' super-journal, 'G' group journal), u32 length, name.
void appendNamed(QByteArray &out, char tag, const QString &name) {
    const QByteArray bytes = name.toUtf8();
    out.append(tag);
    putLe32(out, quint32(bytes.size()));
    out.append(bytes);
}
// Closes the segment that began at `segmentStart`: 'T', number of entries, CRC-32 of them.
void appendTrailer(QByteArray &out, qsizetype segmentStart, quint32 count);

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
                  int &segments, QString *super = nullptr, QString *group = nullptr) {
    segments = 0;
    QString segmentSuper, segmentGroup;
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
        } else if (tag == 'M' || tag == 'G') {
            if (at + 5 > size)
                break;
            const quint32 len = codec::le32(p + at + 1);
            if (qint64(len) > size - (at + 5))
                break;
            (tag == 'M' ? segmentSuper : segmentGroup) = QString::fromUtf8(p + at + 5, qsizetype(len));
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
            if (group && !segmentGroup.isEmpty())
                *group = segmentGroup;
            segmentSuper.clear();
            segmentGroup.clear();
            ++segments;
            at += 9;
            segmentStart = at;
        } else {
            break;
        }
    }
    return true;
}

// The name under which a file in one folder refers to another file: relative to the referring
// file's folder (W15), so that the reference holds however the shared folder is reached (another
// mount point, a moved folder, a symbolic link).
QString relativeName(ReferenceNames &names, const QString &referrer, const QString &target) {
    const QFileInfo t(target);
    if (QFileInfo(referrer).path() == t.path())
        return t.fileName(); // one folder, however it is reached
    return QDir(names.canonicalDir(QFileInfo(referrer).path()))
        .relativeFilePath(names.canonicalDir(t.path()) + u'/' + t.fileName());
}

// A name written by relativeName, read back beside `referrer`. The folder is joined as it is
// (not cleaned): ".." must follow the kernel's resolution of a linked folder. Absolute names
// (written by earlier versions) stay as they are.
QString resolveName(const QString &referrer, const QString &name) {
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QFileInfo(referrer).path() + u'/' + name;
}

// A reference from one file of a transaction over several tables to another (W15, W20): the
// name relative to the referring file's folder, the target's absolute path as the writing
// program saw it, the identities of the target's folder and of the target itself (when it
// existed) and the transaction's commit id (16 hex digits), separated by kReferenceSeparator.
// References of earlier versions lack the commit id, or are a bare relative name.
constexpr QChar kReferenceSeparator = u'\x1F';

// (Numbers joined directly: two QString::arg passes over a pattern cost more than the rest of a
// reference, and every commit writes eight of them.)
QString identityText(const vfs::FileIdentity &id) {
    return id.known() ? QString::number(id.device) + u':' + QString::number(id.inode) : QString();
}

vfs::FileIdentity identityFrom(const QString &text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {};
    return {text.left(colon).toULongLong(), text.mid(colon + 1).toULongLong()};
}

QString reference(ReferenceNames &names, const QString &referrer, const QString &target, quint64 commitId) {
    const QFileInfo t(target);
    const QString absolute = names.canonicalDir(t.path()) + u'/' + t.fileName();
    return QStringList{relativeName(names, referrer, target), absolute,
                       identityText(names.identityOf(t.path())), identityText(names.identityOf(target)),
                       QString::number(commitId, 16).rightJustified(16, u'0')}
        .join(kReferenceSeparator);
}

QString reference(vfs::FileSystem &fs, const QString &referrer, const QString &target, quint64 commitId) {
    ReferenceNames names(fs);
    return reference(names, referrer, target, commitId);
}

struct Reference {
    QString relative, absolute;
    vfs::FileIdentity folder, file;
    quint64 commitId = 0; // 0: written by an earlier version
};

Reference parseReference(const QString &text) {
    const QStringList parts = text.split(kReferenceSeparator);
    Reference r;
    r.relative = parts.value(0);
    r.absolute = parts.value(1);
    r.folder = identityFrom(parts.value(2));
    r.file = identityFrom(parts.value(3));
    r.commitId = parts.value(4).toULongLong(nullptr, 16);
    return r;
}

// The table a file of the engine belongs to: "Hlava.DB" of "Hlava.DB-group", "Hlava.DB-journal"
// or "Hlava.DB-mj0123abcd", in the same folder; empty for any other name.
QString tableOf(const QString &path) {
    const qsizetype at = path.lastIndexOf(QLatin1String(".DB-"), -1, Qt::CaseInsensitive);
    return at < 0 || path.indexOf(u'/', at) >= 0 ? QString() : path.left(at + 3);
}

// Whether `path` lies in a folder the transaction wrote in, so that a file missing there (or one
// of another transaction) tells that the referenced one is gone: the folder holds the table the
// file belongs to (names decide), or it is the very folder recorded (identity may confirm). A
// folder of the same name that holds nothing of the transaction (another mount's empty mount
// point, a folder of a partial copy) tells nothing.
bool inTransactionFolder(vfs::FileSystem &fs, const QString &path, const Reference &r) {
    const QString folder = QFileInfo(path).path();
    if (!fs.dirExists(folder))
        return false;
    if (r.folder.known() && fs.identityOf(folder) == r.folder)
        return true;
    const QString table = tableOf(path);
    return !table.isEmpty() && !vfs::findNoCase(fs, table).isEmpty();
}

// Where a reference leads from here. Found: the target is there, as `ours` tells from what the
// transaction wrote into it (its commit id); Absent: the target is not in the transaction's
// folder (any more), or another transaction's file took its name; Unreachable: no name leads
// to a folder of the transaction, so nothing can be said about the target. The relative name
// decides before the absolute one, which serves only when the relative one leads to no folder
// of the transaction (shares mounted apart): a copy of the folders never reaches its original.
struct Located {
    enum State { Found, Absent, Unreachable } state = Unreachable;
    QString path; // Found, Absent: the target's path from here; Unreachable: its absolute path
};

template <class Ours>
Located locate(vfs::FileSystem &fs, const QString &referrer, const Reference &r, Ours ours) {
    QStringList candidates{resolveName(referrer, r.relative)};
    if (!r.absolute.isEmpty() && r.absolute != candidates.front())
        candidates << r.absolute;
    for (const QString &candidate : candidates) {
        if (ours(candidate))
            return {Located::Found, candidate};
        if (inTransactionFolder(fs, candidate, r))
            return {Located::Absent, candidate};
    }
    return {Located::Unreachable, r.absolute.isEmpty() ? candidates.front() : r.absolute};
}

// A member of a transaction over several tables whose file cannot be reached from here: its
// journal stays until a station that reaches it recovers.
[[noreturn]] void raiseUnreachable(const QString &dbPath, const QString &missing) {
    raise(err::TableReadOnly,
          QStringLiteral("Tabulka %1 má nedokončený zápis, ke kterému patří soubor %2, a ten odsud nelze "
                         "najít. Tabulku nelze otevřít, dokud ji do původního stavu nevrátí stanice, která "
                         "soubor vidí.")
              .arg(shownName(dbPath), QDir::toNativeSeparators(missing)));
}

// Whether two paths name one file: by identity when the file system tells it, else by name.
bool sameFile(vfs::FileSystem &fs, const QString &a, const QString &b) {
    const vfs::FileIdentity ia = fs.identityOf(a), ib = fs.identityOf(b);
    if (ia.known() && ib.known())
        return ia == ib;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The bytes of a journal of another table; empty when it is not there (any more). Another
// program may finish that table's recovery and remove the journal at any moment (W15).
QByteArray readOther(vfs::FileSystem &fs, const QString &path, qint64 limit) {
    try {
        auto file = fs.open(path, vfs::OpenMode::ReadOnly);
        const qint64 size = file->size();
        if (size > limit)
            return {};
        QByteArray data(qsizetype(size), '\0');
        data.resize(qsizetype(file->readAt(0, data.data(), size)));
        return data;
    } catch (const vfs::EInOutError &e) {
        if (e.errorNumber() == ENOENT)
            return {};
        throw;
    }
}

constexpr char kGroupMagic[] = "VarnelPxGroup001"; // 16 bytes without the NUL

struct GroupFile {
    struct Member {
        QString name; // .DB file name in the group journal's folder
        qint64 dbSize = 0;
        qint64 mbSize = -1;
    };
    struct Image {
        int member;
        int file;
        qint64 offset;
        QByteArray bytes;
    };
    bool complete = false; // header and segment whole
    std::vector<Member> members;
    std::vector<Image> images;
    std::vector<bool> done;
    quint32 trailerCrc = 0;
    qint64 end = 0;       // where the next 'D' goes
    quint64 commitId = 0; // of the transaction that wrote it; 0: unknown (an earlier version)

    // The member that is the table at `dbPath`; -1 when none. Names decide: the member's name
    // relative to the group journal's folder, else its absolute path, leads to the table; a
    // folder reached under another name counts when the file there is the table itself, as this
    // station sees it now. The identity recorded by the writer never decides (another mount, a
    // copy or a restored folder has other numbers).
    int memberOf(vfs::FileSystem &fs, const QString &groupPath, const QString &dbPath) const {
        const QString name = QFileInfo(dbPath).fileName();
        const QString folder = QDir::cleanPath(QFileInfo(dbPath).absolutePath());
        const auto named = [&](const QString &member) {
            return !member.isEmpty() &&
                   QFileInfo(member).fileName().compare(name, Qt::CaseInsensitive) == 0 &&
                   QDir::cleanPath(QFileInfo(member).absolutePath()) == folder;
        };
        const auto reached = [&](const QString &member) {
            return !member.isEmpty() &&
                   QFileInfo(member).fileName().compare(name, Qt::CaseInsensitive) == 0 &&
                   sameFile(fs, member, dbPath);
        };
        const auto find = [&](const auto &match) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                const Reference r = parseReference(members[i].name);
                if (match(resolveName(groupPath, r.relative)) || match(r.absolute))
                    return int(i);
            }
            return -1;
        };
        const int byName = find(named);
        return byName >= 0 ? byName : find(reached);
    }
    bool needs(int member) const { return complete && member >= 0 && !done[std::size_t(member)]; }
};

QByteArray doneRecord(quint32 trailerCrc, int member) {
    QByteArray out;
    out.append('D');
    out.append(char(member & 0xFF));
    out.append(char((member >> 8) & 0xFF));
    QByteArray tie;
    putLe32(tie, trailerCrc);
    tie.append(out.mid(1));
    putLe32(out, crc32(tie.constData(), tie.size()));
    return out;
}

GroupFile parseGroup(const QByteArray &data) {
    GroupFile g;
    const char *p = data.constData();
    const qint64 size = data.size();
    if (size < 16 + 4 || std::memcmp(p, kGroupMagic, 16) != 0)
        return g;
    qint64 at = 16;
    const quint32 count = codec::le32(p + at);
    at += 4;
    if (count == 0 || count > 0xFFFF)
        return g;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > size)
            return g;
        const quint32 len = codec::le32(p + at);
        if (qint64(len) > size - (at + 4 + 16))
            return g;
        GroupFile::Member m;
        m.name = QString::fromUtf8(p + at + 4, qsizetype(len));
        at += 4 + len;
        m.dbSize = qint64(le64(p + at));
        const quint64 mb = le64(p + at + 8);
        m.mbSize = mb == ~quint64(0) ? -1 : qint64(mb);
        at += 16;
        g.members.push_back(std::move(m));
    }
    if (at + 4 > size || crc32(p, at) != codec::le32(p + at))
        return g;
    g.commitId = parseReference(g.members.front().name).commitId;
    at += 4;
    const qint64 segmentStart = at;
    quint32 entries = 0;
    while (at < size && p[at] == 'E') {
        if (at + 1 + 2 + 1 + 8 + 4 > size)
            return g;
        const int member = quint8(p[at + 1]) | (quint8(p[at + 2]) << 8);
        const int file = quint8(p[at + 3]);
        const qint64 offset = qint64(le64(p + at + 4));
        const quint32 len = codec::le32(p + at + 12);
        if (member >= int(count) || file > 1 || offset < 0 || qint64(len) > size - (at + 16))
            return g;
        g.images.push_back({member, file, offset, QByteArray(p + at + 16, qsizetype(len))});
        at += 16 + len;
        ++entries;
    }
    if (at + 9 > size || p[at] != 'T' || codec::le32(p + at + 1) != entries ||
        codec::le32(p + at + 5) != crc32(p + segmentStart, at - segmentStart))
        return g;
    g.trailerCrc = codec::le32(p + at + 5);
    at += 9;
    g.complete = true;
    g.done.assign(count, false);
    while (at + 7 <= size && p[at] == 'D') {
        const int member = quint8(p[at + 1]) | (quint8(p[at + 2]) << 8);
        if (member >= int(count) || QByteArray(p + at, 7) != doneRecord(g.trailerCrc, member))
            break;
        g.done[std::size_t(member)] = true;
        at += 7;
    }
    g.end = at;
    return g;
}

// The group journal a table's sign names. It is the transaction's when it holds the sign's
// commit id; a sign of an earlier version takes what its name leads to.
Located locateGroup(vfs::FileSystem &fs, const QString &journalPath, const Reference &sign) {
    return locate(fs, journalPath, sign, [&](const QString &path) {
        const QByteArray data = readOther(fs, path, qint64(1) << 31);
        return !data.isEmpty() && (sign.commitId == 0 || parseGroup(data).commitId == sign.commitId);
    });
}

// The data lines of a super-journal; empty when it is not there (any more) or not whole.
QStringList superLines(vfs::FileSystem &fs, const QString &path) {
    try {
        return sealed::read(fs, path, kSuperMagic);
    } catch (const vfs::EInOutError &e) {
        if (e.errorNumber() == ENOENT)
            return {}; // removed meanwhile: committed, or rolled back by another station
        throw;
    }
}

// The super-journal a table's journal names: while it is there the transaction is not committed.
// Its name is random; the commit id confirms it (one that cannot be read whole still counts).
Located locateSuper(vfs::FileSystem &fs, const QString &journalPath, const Reference &super) {
    return locate(fs, journalPath, super, [&](const QString &path) {
        if (!fs.exists(path))
            return false;
        if (super.commitId == 0)
            return true;
        const QStringList lines = superLines(fs, path);
        return lines.isEmpty() || parseReference(lines.front()).commitId == super.commitId;
    });
}

} // namespace

QString ReferenceNames::canonicalDir(const QString &dir) {
    const auto it = m_dirs.constFind(dir);
    if (it != m_dirs.cend())
        return *it;
    const QFileInfo info(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QString canonical = vfs::canonicalPath(info.filePath());
    return *m_dirs.insert(dir, canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

void ReferenceNames::forget(const QString &path) {
    m_identities.remove(path);
}

vfs::FileIdentity ReferenceNames::identityOf(const QString &path) {
    const auto it = m_identities.constFind(path);
    if (it != m_identities.cend())
        return *it;
    return *m_identities.insert(path, m_fs.identityOf(path));
}

quint32 crc32(const char *data, qint64 len, quint32 crc) {
    // zlib's CRC-32 (the same polynomial and conditioning), many times faster than a byte table.
    while (len > 0) {
        const uInt chunk = uInt(std::min<qint64>(len, 1 << 30));
        crc = quint32(::crc32(uLong(crc), reinterpret_cast<const Bytef *>(data), chunk));
        data += chunk;
        len -= chunk;
    }
    return crc;
}

namespace {

void appendHeader(QByteArray &out, qint64 dbSize, qint64 mbSize) {
    const qsizetype start = out.size();
    out.append(kMagic, kMagicLen);
    putLe64(out, quint64(dbSize));
    putLe64(out, mbSize < 0 ? ~quint64(0) : quint64(mbSize));
    putLe32(out, crc32(out.constData() + start, out.size() - start));
}

void appendTrailer(QByteArray &out, qsizetype segmentStart, quint32 count) {
    const quint32 crc = crc32(out.constData() + segmentStart, out.size() - segmentStart);
    out.append('T');
    putLe32(out, count);
    putLe32(out, crc);
}

} // namespace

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

void Journal::writePending(bool sync, const CommitLink &superJournal) {
    QByteArray out;
    if (m_end == 0) {
        // A fresh file for every transaction: another program may have removed or replaced the
        // one this object wrote last time.
        m_file.reset();
        appendHeader(out, m_dbSize, m_mbSize);
    }
    const qsizetype segmentStart = out.size();
    // The segment in one allocation: a spill of a long transaction writes megabytes of pages.
    qsizetype size = out.size() + 64;
    for (const auto &[key, image] : m_images)
        if (!image.inFile)
            size += 14 + image.bytes.size();
    out.reserve(size);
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
    if (!superJournal.path.isEmpty()) {
        appendNamed(out, 'M', reference(m_fs, m_path, superJournal.path, superJournal.commitId));
        ++count;
    }
    if (count == 0 && m_end != 0)
        return;
    appendTrailer(out, segmentStart, count);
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

void Journal::finish(bool sync) {
    if (m_file && m_end > 0) {
        m_file->truncate(0); // the moment of commit: the change is in place for every program
        if (sync) {
            // The empty journal marks the commit; synced, it survives a power failure. A sync
            // that fails leaves a commit that stays in place unless the power fails too: it is
            // logged, not reported as a failed change.
            try {
                m_file->sync();
            } catch (const vfs::EInOutError &e) {
                qCWarning(lcParadox) << "commit of" << m_path << "not synced:" << e.Message();
            }
        }
    }
    m_end = 0;
    m_images.clear();
    m_written = false;
}

void Journal::remove() {
    m_file.reset();
    if (m_written)
        return; // a transaction that could not be rolled back: the next open replays it
    // A journal with content that this opening did not write was left by a program that
    // crashed: only the recovery may remove it (W15).
    if (m_fs.sizeOf(m_path) > 0)
        return;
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
        std::unique_ptr<vfs::File> file;
        try {
            file = fs.open(journalPath, readOnly ? vfs::OpenMode::ReadOnly : vfs::OpenMode::ReadWrite);
        } catch (const vfs::EInOutError &e) {
            if (e.errorNumber() == ENOENT)
                return false; // removed meanwhile by the program that owned it
            throw;
        }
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
    QString group;
    bool hot = parseJournal(data, dbSize, mbSize, entries, segments, &super, &group) && segments > 0;
    // A member of a group commit (W20): its pages are in the group journal, which the caller
    // has looked at first; the sign itself undoes nothing.
    if (!group.isEmpty()) {
        if (readOnly) {
            const Reference sign = parseReference(group);
            const Located g = locateGroup(fs, journalPath, sign);
            if (g.state == Located::Unreachable)
                raiseUnreachable(dbPath, g.path);
            const CommitLink link{g.path, sign.commitId};
            if (g.state == Located::Found && recoverGroupMember(fs, g.path, dbPath, mbPath, true, &link))
                return true;
        }
        hot = false;
    }
    // The transaction of several tables committed when its super-journal was removed; a
    // super-journal that no name leads to from here tells nothing.
    if (hot && !super.isEmpty()) {
        const Reference r = parseReference(super);
        const Located s = locateSuper(fs, journalPath, r);
        if (s.state == Located::Unreachable)
            raiseUnreachable(dbPath, s.path);
        super = s.path;
        if (s.state == Located::Absent)
            hot = false;
    }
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
    // The super-journal goes with the last of its tables that is rolled back (W16); this
    // table's journal is gone already, so it no longer counts.
    if (hot && !super.isEmpty())
        removeSuperIfFinished(fs, super);
    return true;
}

bool Journal::removeSuperIfFinished(vfs::FileSystem &fs, const QString &super) {
    const QStringList members = superLines(fs, super);
    for (const QString &member : members) {
        const Reference r = parseReference(member);
        const Located m = locate(fs, super, r, [&](const QString &journal) {
            return references(fs, journal, {super, r.commitId});
        });
        if (m.state != Located::Absent)
            return false; // a member still names it, or one this station cannot see may
    }
    fs.remove(super);
    fs.syncDir(QFileInfo(super).path());
    return true;
}

void Journal::removeLeftSupers(vfs::FileSystem &fs, const QString &dbPath) {
    const QFileInfo db(dbPath);
    const QString prefix = db.fileName() + QStringLiteral("-mj");
    for (const QString &name : fs.fileNames(db.path()))
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            removeSuperIfFinished(fs, db.path() + u'/' + name);
}

void Journal::writeSuperJournal(vfs::FileSystem &fs, const CommitLink &super, const QStringList &journals) {
    const QString &path = super.path;
    ReferenceNames known(fs);
    QStringList names;
    for (const QString &journal : journals)
        names << reference(known, path, journal, super.commitId);
    const QByteArray bytes = sealed::bytes(kSuperMagic, names);
    auto file = fs.open(path, vfs::OpenMode::CreateNew);
    try {
        file->writeAt(0, bytes.constData(), bytes.size());
        file->sync();
        fs.syncDir(QFileInfo(path).path());
    } catch (...) {
        // No journal names it yet: a super-journal that could not be written goes at once.
        file.reset();
        try {
            fs.remove(path);
        } catch (...) {
        }
        throw;
    }
}

bool Journal::references(vfs::FileSystem &fs, const QString &journalPath, const CommitLink &superJournal) {
    const QByteArray data = readOther(fs, journalPath, qint64(1) << 31);
    qint64 dbSize = 0, mbSize = -1;
    std::vector<Entry> entries;
    int segments = 0;
    QString super;
    if (!parseJournal(data, dbSize, mbSize, entries, segments, &super) || segments == 0 || super.isEmpty())
        return false;
    const Reference r = parseReference(super);
    if (r.commitId != 0 && superJournal.commitId != 0)
        return r.commitId == superJournal.commitId;
    // Written by an earlier version: the journal's name of its super-journal leads to this one.
    // One that cannot be told apart from here may be this one: it counts.
    const Located s = locate(fs, journalPath, r,
                             [&](const QString &path) { return sameFile(fs, path, superJournal.path); });
    return s.state != Located::Absent;
}

void DurableStep::sync(vfs::FileSystem &fs) const {
    vfs::syncTogether(files);
    QStringList done;
    for (const QString &dir : newIn)
        if (!done.contains(dir)) {
            fs.syncDir(dir);
            done << dir;
        }
}

void Journal::writeGroupSign(const CommitLink &groupJournal, DurableStep *durable, ReferenceNames *names) {
    QByteArray out;
    appendHeader(out, m_dbSize, m_mbSize);
    const qsizetype segmentStart = out.size();
    appendNamed(out, 'G',
                names ? reference(*names, m_path, groupJournal.path, groupJournal.commitId)
                      : reference(m_fs, m_path, groupJournal.path, groupJournal.commitId));
    appendTrailer(out, segmentStart, 1);
    // Beside the group journal it only tells readers that the files are being written, and
    // after a power failure the opening finds the group journal itself; in another folder it is
    // the way there and is synced with the group journal (W20).
    m_file.reset();
    const bool created = durable && !m_fs.exists(m_path);
    m_file = m_fs.open(m_path, vfs::OpenMode::Truncate);
    m_file->writeAt(0, out.constData(), out.size());
    if (durable) {
        durable->files.push_back(m_file.get());
        if (created)
            durable->newIn << QFileInfo(m_path).path();
    }
    m_end = out.size();
    for (auto &entry : m_images)
        entry.second.inFile = true;
    m_written = true;
}

void Journal::writeGroup(vfs::FileSystem &fs, const CommitLink &group,
                         const std::vector<GroupMember> &members, DurableStep &durable,
                         ReferenceNames *names) {
    const QString &path = group.path;
    ReferenceNames own(fs);
    ReferenceNames &known = names ? *names : own;
    QByteArray out;
    out.append(kGroupMagic, 16);
    putLe32(out, quint32(members.size()));
    for (const GroupMember &m : members) {
        const QByteArray name = reference(known, path, m.dbPath, group.commitId).toUtf8();
        putLe32(out, quint32(name.size()));
        out.append(name);
        putLe64(out, quint64(m.journal->m_dbSize));
        putLe64(out, m.journal->m_mbSize < 0 ? ~quint64(0) : quint64(m.journal->m_mbSize));
    }
    putLe32(out, crc32(out.constData(), out.size()));
    const qsizetype segmentStart = out.size();
    // The images of a large transaction run to megabytes: one buffer for all of them.
    qsizetype bytes = out.size() + 64;
    for (const GroupMember &m : members)
        for (const auto &entry : m.journal->m_images)
            bytes += 16 + entry.second.bytes.size();
    out.reserve(bytes);
    quint32 count = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Every image: none of a member's went to a file of its own in this transaction.
        for (const auto &[key, image] : members[i].journal->m_images) {
            out.append('E');
            out.append(char(i & 0xFF));
            out.append(char((i >> 8) & 0xFF));
            out.append(char(key.first));
            putLe64(out, quint64(image.offset));
            putLe32(out, quint32(image.bytes.size()));
            out.append(image.bytes);
            ++count;
        }
    }
    appendTrailer(out, segmentStart, count);
    const bool created = !fs.exists(path);
    auto file = fs.open(path, vfs::OpenMode::Truncate);
    if (created)
        known.forget(path); // the signs written from now on name the new file
    file->writeAt(0, out.constData(), out.size());
    durable.files.push_back(file.get());
    durable.owned.push_back(std::move(file));
    if (created)
        durable.newIn << QFileInfo(path).path();
}

bool Journal::groupInUse(vfs::FileSystem &fs, const QString &path) {
    if (fs.sizeOf(path) <= 0)
        return false;
    const GroupFile g = parseGroup(readOther(fs, path, qint64(1) << 31));
    return g.complete && std::find(g.done.begin(), g.done.end(), false) != g.done.end();
}

namespace {

// The sign in a table's journal (W20); false when the journal holds none.
bool readSign(vfs::FileSystem &fs, const QString &journalPath, Reference &sign) {
    const QByteArray data = readOther(fs, journalPath, 1024 * 1024);
    qint64 dbSize = 0, mbSize = -1;
    std::vector<Entry> entries;
    int segments = 0;
    QString named;
    if (!parseJournal(data, dbSize, mbSize, entries, segments, nullptr, &named) || segments == 0 ||
        named.isEmpty())
        return false;
    sign = parseReference(named);
    return true;
}

// The sign in a table's journal and where it leads; false when the journal holds none.
bool signOf(vfs::FileSystem &fs, const QString &journalPath, Reference &sign, Located &group) {
    if (!readSign(fs, journalPath, sign))
        return false;
    group = locateGroup(fs, journalPath, sign);
    return true;
}

// Whether a journal in `folder`, other than that of the table `skipDb`, holds a sign of the commit
// `commitId`, or a sign of the previous version (without a commit id: it may be of this commit).
bool folderHoldsSign(vfs::FileSystem &fs, const QString &folder, const QString &skipDb, quint64 commitId) {
    const QString skip = QFileInfo(skipDb).fileName() + QStringLiteral("-journal");
    const bool skipHere = sameFile(fs, folder, QFileInfo(skipDb).path());
    for (const QString &name : fs.fileNames(folder)) {
        if (!name.endsWith(QLatin1String("-journal"), Qt::CaseInsensitive) ||
            (skipHere && name.compare(skip, Qt::CaseInsensitive) == 0))
            continue;
        Reference sign;
        if (readSign(fs, folder + u'/' + name, sign) && (sign.commitId == 0 || sign.commitId == commitId))
            return true;
    }
    return false;
}

// The members of a group journal, other than `own` (the table `ownDb`), that lie in another folder
// than the group journal and were never written: no other journal of their folder holds a sign of
// the commit. The signs of those folders reach the disk together with the group journal before
// any page is written, and a sign goes only when its member is done; lost ones mean that the
// commit never began writing. A member that no name leads to from here is not among them, nor
// one of a group journal of the previous version (without a commit id).
std::vector<int> neverWritten(vfs::FileSystem &fs, const QString &groupPath, const GroupFile &g, int own,
                              const QString &ownDb) {
    std::vector<int> out;
    if (g.commitId == 0)
        return out;
    const QString groupFolder = QFileInfo(groupPath).path();
    for (std::size_t i = 0; i < g.members.size(); ++i) {
        if (int(i) == own || g.done[i])
            continue;
        const Reference r = parseReference(g.members[i].name);
        QString found;
        for (const QString &candidate : {resolveName(groupPath, r.relative), r.absolute})
            if (found.isEmpty() && !candidate.isEmpty())
                found = vfs::findNoCase(fs, candidate);
        if (found.isEmpty())
            continue; // left to a station that reaches it
        const QString folder = QFileInfo(found).path();
        // Beside the group journal the signs are not synced: the opening finds it by itself.
        if (sameFile(fs, folder, groupFolder))
            continue;
        if (!folderHoldsSign(fs, folder, ownDb, g.commitId))
            out.push_back(int(i));
    }
    return out;
}

} // namespace

CommitLink Journal::groupNamed(vfs::FileSystem &fs, const QString &journalPath) {
    Reference sign;
    Located g;
    if (!signOf(fs, journalPath, sign, g))
        return {};
    if (g.state == Located::Unreachable)
        raiseUnreachable(tableOf(journalPath), g.path);
    if (g.state == Located::Absent)
        return {}; // the transaction is over
    return {g.path, sign.commitId};
}

QStringList Journal::hotGroupsListing(vfs::FileSystem &fs, const QString &dbPath) {
    QStringList out;
    const QFileInfo db(dbPath);
    const QString ownJournal = db.fileName() + QStringLiteral("-journal");
    for (const QString &name : fs.fileNames(db.path())) {
        const bool group = name.endsWith(QLatin1String("-group"), Qt::CaseInsensitive);
        // The table's own journal is looked at by the recovery itself (groupNamed).
        if (!group && (!name.endsWith(QLatin1String("-journal"), Qt::CaseInsensitive) ||
                       name.compare(ownJournal, Qt::CaseInsensitive) == 0))
            continue;
        QString path = db.path() + u'/' + name;
        if (fs.sizeOf(path) <= 0)
            continue;
        if (!group) {
            // Another table's sign: its group journal lies in another folder when the table's
            // own sign may have been lost (W20). One that cannot be reached from here tells
            // nothing about this table (that table's own opening refuses it).
            Reference sign;
            Located found;
            if (!signOf(fs, path, sign, found) || found.state != Located::Found ||
                QFileInfo(found.path).path() == db.path() || out.contains(found.path))
                continue;
            path = found.path;
        }
        const GroupFile g = parseGroup(readOther(fs, path, qint64(1) << 31));
        // The table's own group journal left incomplete by a crash is emptied by its recovery.
        if (g.needs(g.memberOf(fs, path, dbPath)) ||
            (group && !g.complete &&
             name.compare(db.fileName() + QStringLiteral("-group"), Qt::CaseInsensitive) == 0))
            out << path;
    }
    return out;
}

bool Journal::recoverGroupMember(vfs::FileSystem &fs, const QString &groupPath, const QString &dbPath,
                                 const QString &mbPath, bool readOnly, const CommitLink *sign) {
    const QByteArray data = readOther(fs, groupPath, qint64(1) << 31);
    if (data.isEmpty())
        return false; // committed, or finished by another station
    const GroupFile g = parseGroup(data);
    if (!g.complete) {
        // Its writing never finished, so no member's pages were written after it: nothing to
        // undo. Emptied by a writer only (a reader just goes on).
        if (!readOnly) {
            auto file = fs.open(groupPath, vfs::OpenMode::ReadWrite);
            file->truncate(0);
            file->sync();
        }
        return false;
    }
    // Found through the table's sign: the transaction ended meanwhile when another one wrote the
    // group journal since (looked at again under the group journal's lock).
    if (sign && sign->commitId != 0 && g.commitId != sign->commitId)
        return false;
    const int member = g.memberOf(fs, groupPath, dbPath);
    // The table's sign names this group journal, which still holds pages of tables not rolled
    // back, but none of its names leads to the table from here: it must not be taken for a table
    // that the transaction left alone.
    if (member < 0 && sign && std::find(g.done.begin(), g.done.end(), false) != g.done.end())
        raise(err::TableReadOnly,
              QStringLiteral(
                  "Tabulka %1 má nedokončený zápis zaznamenaný v souboru %2, ale odsud ji v něm nelze "
                  "rozpoznat. Tabulku nelze otevřít, dokud ji do původního stavu nevrátí stanice, "
                  "která vidí složky tabulek pod stejnými jmény.")
                  .arg(shownName(dbPath), QDir::toNativeSeparators(groupPath)));
    if (!g.needs(member))
        return false;
    if (readOnly)
        raise(err::TableReadOnly,
              QStringLiteral("Tabulka %1 má nedokončený zápis. Otevřete ji pro zápis, aby se vrátila do "
                             "původního stavu.")
                  .arg(shownName(dbPath)));
    const GroupFile::Member &m = g.members[std::size_t(member)];
    std::unique_ptr<vfs::File> db = fs.open(dbPath, vfs::OpenMode::ReadWrite);
    std::unique_ptr<vfs::File> mb;
    if (m.mbSize >= 0 && !mbPath.isEmpty() && fs.exists(mbPath))
        mb = fs.open(mbPath, vfs::OpenMode::ReadWrite);
    for (const GroupFile::Image &image : g.images) {
        if (image.member != member)
            continue;
        vfs::File *target = image.file == 0 ? db.get() : mb.get();
        if (!target)
            raiseCorrupt(
                err::BlobFileMissing, dbPath,
                QStringLiteral("k obnovení po havárii chybí soubor blobů %1.").arg(shownName(mbPath)));
        target->writeAt(image.offset, image.bytes.constData(), image.bytes.size());
    }
    db->truncate(m.dbSize);
    db->sync();
    if (mb) {
        mb->truncate(m.mbSize);
        mb->sync();
    }
    std::vector<int> finished = neverWritten(fs, groupPath, g, member, dbPath);
    finished.push_back(member);
    auto file = fs.open(groupPath, vfs::OpenMode::ReadWrite);
    bool last = true;
    for (std::size_t i = 0; i < g.done.size(); ++i)
        last = last && (g.done[i] || std::find(finished.begin(), finished.end(), int(i)) != finished.end());
    if (last) {
        file->truncate(0); // every member is back: the group journal has done its work
    } else {
        QByteArray done;
        for (const int m : finished)
            done += doneRecord(g.trailerCrc, m);
        file->writeAt(g.end, done.constData(), done.size());
    }
    file->sync();
    return true;
}

} // namespace px
