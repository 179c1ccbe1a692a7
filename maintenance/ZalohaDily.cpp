#include "maintenance/ZalohaDily.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "maintenance/Logging.h"
#include "maintenance/Zaloha.h"
#include "platform/core/VFile.h"
#include "platform/db/FolderHold.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

namespace {

const QString kBeside = QStringLiteral(".part");
const QString kZnacka = QStringLiteral(".dily~");
const QString kNovy = QStringLiteral(".novy");
const QString kZamek = QStringLiteral(".lck");
constexpr qint64 kChunk = 1 << 20;
// A mark holds four short lines: a larger file of its name is none.
constexpr qint64 kMaxZnacka = 4096;

// The archive's path without its extension.
QString SetBase(const QString &archive) {
    const QFileInfo info(archive);
    return QDir(info.absolutePath()).filePath(info.completeBaseName());
}

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// A file that the program would take for its own and that is not (a link, a folder or a device
// at its name, an oversized mark): refused with a message naming it. The sweeps of unfinished
// runs pass it on, where they only log what else fails.
class ECiziSoubor : public EInOutError {
public:
    using EInOutError::EInOutError;
};

[[noreturn]] void RefuseLink(const QString &path) {
    throw ECiziSoubor(QStringLiteral("Soubor %1 je symbolický odkaz. Program soubory záloh přes odkazy "
                                     "nezapisuje ani nečte; odstraňte odkaz a akci opakujte.")
                          .arg(Shown(path)));
}

[[noreturn]] void RefuseNotFile(const QString &path) {
    throw ECiziSoubor(QStringLiteral("%1 není obyčejný soubor. Program jej jako soubor zálohy nepoužije; "
                                     "odstraňte jej a akci opakujte.")
                          .arg(Shown(path)));
}

// Nothing or a plain file at the path (never followed if a link): else refused.
void CheckOwn(const QString &path) {
    const QFileInfo info(path);
    if (info.isSymLink())
        RefuseLink(path);
    if (info.exists() && !info.isFile())
        RefuseNotFile(path);
}

// A file of the program's own opened for reading: a link at the path is refused, and so is
// anything but a plain file. Null when there is none.
std::unique_ptr<vfs::File> OpenOwn(vfs::FileSystem &fs, const QString &path) {
    CheckOwn(path);
    try {
        return fs.open(path, vfs::OpenMode::ReadOwn);
    } catch (const vfs::EInOutError &e) {
        if (e.errorNumber() == ELOOP)
            RefuseLink(path); // put there since the look above
        if (e.errorNumber() == EINVAL)
            RefuseNotFile(path);
        if (e.errorNumber() == ENOENT)
            return nullptr;
        throw EInOutError(QStringLiteral("Soubor %1 nelze přečíst.\n%2").arg(Shown(path), e.Message()));
    }
}

[[noreturn]] void ReadFailed(const QString &file, const QFile &handle) {
    throw EInOutError(QStringLiteral("Soubor %1 nelze přečíst.\n%2").arg(Shown(file), handle.errorString()));
}

// A write the system refused, with its reason (a full disk named as such).
[[noreturn]] void WriteFailed(const QString &file, const vfs::EInOutError &e) {
    if (e.errorNumber() != 0)
        throw EInOutError(vfs::writeFailureMessage(file, e.errorNumber()));
    throw EInOutError(QStringLiteral("Chyba při zápisu do souboru %1\n%2").arg(Shown(file), e.Message()));
}

// Writes `size` bytes of the open source into the file `beside`, made anew (a file left there
// goes first; a link there is refused, and the creation never follows one), and syncs it; a
// message names the file as `shown`. EUserCancelled when a stop is asked for. The identity of
// the file written.
vfs::FileIdentity WritePart(vfs::FileSystem &fs, QFile &in, qint64 size, const QString &beside,
                            const QString &shown, TZalohaEvents &events) {
    CheckOwn(beside);
    try {
        if (fs.exists(beside))
            fs.remove(beside);
        const std::unique_ptr<vfs::File> out = fs.open(beside, vfs::OpenMode::CreateNew);
        QByteArray buffer;
        for (qint64 at = 0; at < size;) {
            buffer = in.read(std::min(size - at, kChunk));
            if (buffer.isEmpty())
                ReadFailed(in.fileName(), in);
            out->writeAt(at, buffer.constData(), buffer.size());
            at += buffer.size();
            if (events.StopRequested())
                throw EUserCancelled();
        }
        out->sync();
        return out->identity();
    } catch (const vfs::EInOutError &e) {
        WriteFailed(shown, e);
    }
}

// Removes the file (a link itself, never what it names); a failure is only logged (what is left
// is a file beside, never data).
void RemoveQuietly(vfs::FileSystem &fs, const QString &path) {
    try {
        fs.remove(path);
    } catch (const std::exception &e) {
        qCWarning(lcMaintenance) << "could not be removed:" << path << e.what();
    }
}

// The whole file copied over the target: written beside it and synced, then renamed over it
// in one step, so the target is the old file or the new one, never a part of either. makeRoom:
// the older target goes first when the disk has no room for the new one beside it.
vfs::FileIdentity CopyOver(const QString &source, const QString &target, TZalohaEvents &events,
                           bool makeRoom) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        ReadFailed(source, in);
    CheckOwn(target);
    vfs::FileSystem &fs = events.Disk();
    const QString beside = target + kBeside;
    const QString folder = QFileInfo(target).absolutePath();
    try {
        if (makeRoom && in.size() > DiskFreeBytes(folder) && fs.exists(target))
            fs.remove(target);
        const vfs::FileIdentity written = WritePart(fs, in, in.size(), beside, target, events);
        fs.rename(beside, target);
        fs.syncDir(folder);
        return written;
    } catch (const vfs::EInOutError &e) {
        RemoveQuietly(fs, beside);
        WriteFailed(target, e);
    } catch (...) {
        RemoveQuietly(fs, beside);
        throw;
    }
}

// The parts of the archive's name with a three-digit number (in any letter case), by number.
std::vector<std::pair<int, QString>> NumberedParts(const QString &archive) {
    const QFileInfo info(archive);
    const QString base = info.completeBaseName();
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(base) +
                                         QStringLiteral("\\.(\\d{3})$"),
                                     QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<int, QString>> parts;
    for (const QFileInfo &entry : QDir(info.absolutePath()).entryInfoList(QDir::Files | QDir::System)) {
        const QRegularExpressionMatch match = pattern.match(entry.fileName());
        if (match.hasMatch())
            parts.emplace_back(match.captured(1).toInt(), entry.absoluteFilePath());
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

QString Kb(qint64 bytes) {
    return QString::number((bytes + 1023) / 1024);
}

// The mark of a set of parts being swapped in, beside the parts ("<name>.dily~"). It is written
// (synced) only once every new part the folder gets lies complete and synced beside its name
// ("<part>.part"), and names the set and the numbers of those parts (all of the set in a folder;
// those of one medium when the media changed). Each new part then takes its name by rename(2)
// over the older part of that number; every other part of the set's name in the folder (the
// older set's parts of other numbers, and parts whose name differs from the set's only in letter
// case) goes, the folder is synced and the mark goes last. Whoever finds the mark (the next
// backup or restore in the folder) finishes the swap the same way; parts beside their names
// without a mark are those of a run that never came to its swap, and the next backup of the set
// removes them. A run holds the lock file "<name>.dily~.lck" (the name in lower case: one lock
// for every spelling of the set) while it works, and a set whose lock is held is left alone.
// Format: UTF-8 lines "VARNEL-DILY 1", "sada=<the set's name, percent-encoded>", "dilu=<the
// number of the last part>", "od=<the number of the first part>" (1 when missing), "konec".
class TDilyZnacka {
public:
    TDilyZnacka(QString slozka, QString sada) : m_slozka(std::move(slozka)), m_sada(std::move(sada)) {}

    QString Soubor() const { return QDir(m_slozka).filePath(m_sada + kZnacka); }
    QString Zamek() const { return QDir(m_slozka).filePath(m_sada.toLower() + kZnacka + kZamek); }
    QString Dil(int n) const {
        return ZalohaDilName(QDir(m_slozka).filePath(m_sada + QStringLiteral(".zip")), n);
    }
    // The parts the swap puts in place: od to dilu.
    void Dily(int od, int dilu) {
        m_od = od;
        m_dilu = dilu;
    }
    bool Obsahuje(int n) const { return m_od <= n && n <= m_dilu; }

    // The mark of the set in the folder; nothing for a missing, foreign or unfinished file. A
    // link at its name, or a file larger than a mark, is refused.
    bool Nacti(vfs::FileSystem &fs) {
        const std::unique_ptr<vfs::File> file = OpenOwn(fs, Soubor());
        if (!file)
            return false;
        const qint64 size = file->size();
        if (size > kMaxZnacka)
            throw ECiziSoubor(QStringLiteral("Soubor %1 není značkou zálohy po částech: značka má několik "
                                             "řádků, tento soubor %2 bajtů. Odstraňte jej a akci opakujte.")
                                  .arg(Shown(Soubor()))
                                  .arg(size));
        QByteArray bytes(size, '\0');
        bytes.resize(file->readAt(0, bytes.data(), size));
        const QList<QByteArray> lines = bytes.split('\n');
        if (lines.value(0) != "VARNEL-DILY 1" || !lines.contains("konec"))
            return false;
        QString sada;
        int dilu = 0;
        int od = 1;
        for (const QByteArray &line : lines) {
            if (line.startsWith("sada="))
                sada = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
            else if (line.startsWith("dilu="))
                dilu = line.mid(5).toInt();
            else if (line.startsWith("od="))
                od = line.mid(3).toInt();
        }
        if (sada.compare(m_sada, Qt::CaseInsensitive) != 0 || dilu < 1 || dilu > 999 || od < 1 || od > dilu)
            return false;
        Dily(od, dilu);
        return true;
    }

    // Written beside, synced and renamed into place (`naMiste` from then on), the folder synced.
    void Zapis(vfs::FileSystem &fs, bool &naMiste) const {
        QByteArray text = "VARNEL-DILY 1\n";
        text += "sada=" + QUrl::toPercentEncoding(m_sada) + '\n';
        text += "dilu=" + QByteArray::number(m_dilu) + '\n';
        if (m_od != 1)
            text += "od=" + QByteArray::number(m_od) + '\n';
        text += "konec\n";
        const QString beside = Soubor() + kNovy;
        CheckOwn(Soubor());
        CheckOwn(beside);
        try {
            if (fs.exists(beside))
                fs.remove(beside);
            {
                const std::unique_ptr<vfs::File> file = fs.open(beside, vfs::OpenMode::CreateNew);
                file->writeAt(0, text.constData(), text.size());
                file->sync();
            }
            fs.rename(beside, Soubor());
            naMiste = true;
            fs.syncDir(m_slozka);
        } catch (const vfs::EInOutError &e) {
            WriteFailed(Soubor(), e);
        }
    }

    // The swap, from wherever a run left it: idempotent. The new parts first, then whatever else
    // bears the set's name in any letter case.
    void Dokonci(vfs::FileSystem &fs) const {
        for (int n = m_od; n <= m_dilu; ++n)
            if (const QString beside = Dil(n) + kBeside; fs.exists(beside)) {
                CheckOwn(beside);
                fs.rename(beside, Dil(n));
            }
        // (A folder that compares names without regard to case shows the new part under the older
        // spelling at times: the same file is no other part.)
        for (const auto &[n, path] : NumberedParts(Dil(1)))
            if (!Obsahuje(n) || (QFileInfo(path).fileName() != QFileInfo(Dil(n)).fileName() &&
                                 fs.identityOf(path) != fs.identityOf(Dil(n))))
                fs.remove(path);
        fs.syncDir(m_slozka);
        fs.remove(Soubor());
        fs.syncDir(m_slozka);
    }

    // What a run of the set wrote before its swap: parts beside their names, a half-written mark.
    void Zahod(vfs::FileSystem &fs) const {
        const QRegularExpression beside(QStringLiteral("^") + QRegularExpression::escape(m_sada) +
                                            QStringLiteral("\\.\\d{3}") +
                                            QRegularExpression::escape(kBeside) + QStringLiteral("$"),
                                        QRegularExpression::CaseInsensitiveOption);
        const QDir dir(m_slozka);
        for (const QString &name :
             dir.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
            if (beside.match(name).hasMatch()) {
                CheckOwn(dir.filePath(name));
                fs.remove(dir.filePath(name));
            }
        CheckOwn(Soubor() + kNovy);
        fs.remove(Soubor() + kNovy);
    }

private:
    QString m_slozka;
    QString m_sada;
    int m_od = 1;
    int m_dilu = 0;
};

// A run that writes a new set beside the older one in a folder and swaps it in through the set's
// mark: the older set stays whole until the new one is. While it lives it holds the set's lock;
// a run that goes before its swap removes what it wrote.
class TBehSady {
public:
    TBehSady(vfs::FileSystem &fs, const QString &archive)
        : m_fs(fs), m_slozka(QFileInfo(archive).absolutePath()),
          m_znacka(m_slozka, QFileInfo(archive).completeBaseName()), m_archiv(archive) {}
    ~TBehSady() {
        if (m_hotovo)
            return;
        for (const QString &beside : std::as_const(m_psane))
            RemoveQuietly(m_fs, beside);
        RemoveQuietly(m_fs, m_znacka.Soubor() + kNovy);
        if (m_oznaceno)
            RemoveQuietly(m_fs, m_znacka.Soubor());
    }
    TBehSady(const TBehSady &) = delete;
    TBehSady &operator=(const TBehSady &) = delete;

    // What earlier runs left in the folder is finished or cleared, and the set's lock taken.
    void Zacni() {
        DokonciPreruseneZalohy(m_slozka, m_fs);
        CheckOwn(m_znacka.Zamek());
        if (!m_zamek.Take(m_znacka.Zamek()))
            throw EInOutError(
                QStringLiteral("Zálohu %1 nelze vytvořit: stejné soubory právě zapisuje jiná záloha.")
                    .arg(Shown(m_archiv)));
        // The names this run writes beside its parts: what a killed run of the set left there goes.
        m_znacka.Zahod(m_fs);
    }

    // Part n written beside its name.
    void Zapis(int n, QFile &in, qint64 size, TZalohaEvents &events) {
        const QString part = m_znacka.Dil(n);
        CheckOwn(part);
        m_psane << part + kBeside;
        m_posledni = WritePart(m_fs, in, size, m_psane.last(), part, events);
        if (m_od == 0)
            m_od = n;
        m_do = n;
    }
    bool Obsahuje(int n) const { return m_od != 0 && m_od <= n && n <= m_do; }
    // Whether the folder (the medium in the drive) still holds the part this run wrote last.
    bool TadyJe() { return !m_psane.isEmpty() && m_fs.identityOf(m_psane.last()) == m_posledni; }

    // The folder synced, the mark written; then the swap. Should the swap fail midway, the mark
    // stays and the next run here finishes it.
    void Vymen() {
        try {
            m_fs.syncDir(m_slozka);
        } catch (const vfs::EInOutError &e) {
            WriteFailed(m_slozka, e);
        }
        m_znacka.Dily(m_od, m_do);
        m_znacka.Zapis(m_fs, m_oznaceno);
        m_hotovo = true;
        try {
            m_znacka.Dokonci(m_fs);
        } catch (const vfs::EInOutError &e) {
            WriteFailed(e.path(), e);
        }
    }

private:
    vfs::FileSystem &m_fs;
    QString m_slozka;
    TDilyZnacka m_znacka;
    QString m_archiv;
    TFolderHold m_zamek;
    QStringList m_psane;
    vfs::FileIdentity m_posledni;
    int m_od = 0, m_do = 0;
    bool m_oznaceno = false;
    bool m_hotovo = false;
};

// Whether the medium in the drive holds an older set of the archive's name that writing part n
// over its namesake would break: a part of another number, or a whole set in part 1. (A medium
// of its own for part n of a set spread over media holds part n at most.) The parts this run
// wrote (`nase`, by number: the file written) are not the older set's.
bool DrziStarsiSadu(vfs::FileSystem &fs, const QString &archive, int n,
                    const std::map<int, vfs::FileIdentity> &nase) {
    for (const auto &[m, path] : NumberedParts(ZalohaDilName(archive, 1))) {
        if (const auto it = nase.find(m); it != nase.end() && fs.identityOf(path) == it->second)
            continue;
        if (m != n || (n == 1 && EndsZipArchive(path)))
            return true;
    }
    return false;
}

} // namespace

QString ZalohaDilName(const QString &archive, int n) {
    return SetBase(archive) + QStringLiteral(".%1").arg(n, 3, 10, QLatin1Char('0'));
}

bool EndsZipArchive(const QString &file) {
    std::unique_ptr<vfs::File> in;
    try {
        in = vfs::defaultFileSystem().open(file, vfs::OpenMode::ReadOwn);
    } catch (const vfs::EInOutError &) {
        return false;
    }
    // The end record: 22 bytes and a comment of at most 65535, ending the file.
    const qint64 size = in->size();
    const qint64 tail = std::min<qint64>(size, 22 + 65535);
    QByteArray bytes(tail, '\0');
    try {
        if (in->readAt(size - tail, bytes.data(), tail) != tail)
            return false;
    } catch (const vfs::EInOutError &) {
        return false;
    }
    for (qsizetype at = bytes.size() - 22; at >= 0; --at) {
        if (bytes.at(at) != 'P' || bytes.mid(at, 4) != QByteArrayLiteral("PK\x05\x06"))
            continue;
        const int comment = quint8(bytes.at(at + 20)) | (quint8(bytes.at(at + 21)) << 8);
        if (at + 22 + comment == bytes.size())
            return true;
    }
    return false;
}

void DokonciPreruseneZalohy(const QString &folder, vfs::FileSystem &fs) {
    // The sets with a mark of a run: the mark, a half-written one, its lock, each spelling of a
    // set's name apart. (Files named as parts beside their names without a mark may be anyone's,
    // a download's say: only the next backup of that set removes them.) Each of those names must
    // hold a file of ours, never a link.
    const QRegularExpression trace(QStringLiteral("^(.+)") + QRegularExpression::escape(kZnacka) +
                                       QStringLiteral("(") + QRegularExpression::escape(kNovy) + u'|' +
                                       QRegularExpression::escape(kZamek) + QStringLiteral(")?$"),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList sady;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (const QRegularExpressionMatch match = trace.match(name); match.hasMatch()) {
            CheckOwn(dir.filePath(name));
            if (!sady.contains(match.captured(1)))
                sady << match.captured(1);
        }
    for (const QString &sada : std::as_const(sady)) {
        TDilyZnacka znacka(folder, sada);
        try {
            TFolderHold zamek;
            if (!zamek.Take(znacka.Zamek()))
                continue; // a live run
            if (znacka.Nacti(fs)) {
                qCInfo(lcMaintenance) << "finishing a backup in parts that ended halfway:" << znacka.Soubor();
                znacka.Dokonci(fs);
                znacka.Zahod(fs);
            } else {
                fs.remove(znacka.Soubor() + kNovy);
            }
        } catch (const ECiziSoubor &) {
            throw;
        } catch (const std::exception &e) {
            qCWarning(lcMaintenance) << "a backup in parts that ended halfway was left as it is:"
                                     << znacka.Soubor() << e.what();
        }
    }
}

QStringList CutIntoBlocks(const QString &file, const QString &archive, qint64 firstBytes, qint64 nextBytes,
                          TZalohaEvents &events) {
    if (firstBytes < 1 || nextBytes < 1)
        throw EInOutError(QStringLiteral("Velikost bloku musí být alespoň 1 kB."));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        ReadFailed(file, in);
    qint64 left = in.size();
    const qint64 count = left <= firstBytes ? 1 : 1 + (left - firstBytes + nextBytes - 1) / nextBytes;
    if (count > 999)
        throw EInOutError(QStringLiteral("Záloha by měla více než 999 částí.\nZvětšete velikost bloků."));
    QDir().mkpath(QFileInfo(archive).absolutePath());
    TBehSady beh(events.Disk(), archive);
    beh.Zacni();
    // 1. The new set beside the older one, every part synced; the older set is not touched.
    QStringList parts;
    for (int n = 1; n <= count; ++n) {
        const qint64 size = std::min(left, n == 1 ? firstBytes : nextBytes);
        beh.Zapis(n, in, size, events);
        parts << ZalohaDilName(archive, n);
        left -= size;
        if (events.Step())
            throw EUserCancelled();
    }
    // 2. The mark and the swap.
    beh.Vymen();
    return parts;
}

bool SpanOverMedia(const QString &file, const QString &archive, TZalohaEvents &events,
                   const QString &caption) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        ReadFailed(file, in);
    const QString folder = QFileInfo(archive).absolutePath();
    qint64 left = in.size();
    int n = 1;
    while (left > 0) {
        if (n > 1 &&
            MsgInfo(caption, QStringLiteral("Vložte prosím disketu č.%1").arg(n), mb::OKCANCEL) != IDOK) {
            MsgError(caption, QStringLiteral("Záloha nebyla vytvořena."));
            return false;
        }
        QDir().mkpath(folder);
        const QString part = ZalohaDilName(archive, n);
        const QString beside = part + kBeside;
        CheckOwn(part);
        CheckOwn(beside);
        // A part of this name on the medium goes first: its space is this part's. No part is
        // larger than the join takes.
        const qint64 free = DiskFreeBytes(folder) + std::max<qint64>(0, FileSizeOf(part));
        const qint64 size = std::min({left, free, kZalohaMaxDil});
        if (size <= 0) {
            if (MsgWarning(
                    caption,
                    QStringLiteral("Na disku %1 není dostatek volného místa.\nUvolněte nejpve potřebný "
                                   "prostor %2 kB.")
                        .arg(QDir::toNativeSeparators(DriveRootOf(folder)), Kb(left)),
                    mb::OKCANCEL) != IDOK) {
                MsgError(caption, QStringLiteral("Záloha nebyla vytvořena."));
                return false;
            }
            continue;
        }
        events.Label(
            QStringLiteral("Probíhá kopírování %1 na disketu č.%2").arg(QFileInfo(part).fileName()).arg(n),
            part);
        vfs::FileSystem &fs = events.Disk();
        try {
            const WaitCursor wait;
            // The older part of this name stays until the new one is complete, unless the new
            // one needs its room.
            if (size > DiskFreeBytes(folder) && fs.exists(part))
                fs.remove(part);
            WritePart(fs, in, size, beside, part, events);
            fs.rename(beside, part);
            fs.syncDir(folder);
        } catch (const EUserCancelled &) {
            RemoveQuietly(fs, beside);
            MsgError(caption, QStringLiteral("Záloha nebyla vytvořena."));
            return false;
        } catch (const vfs::EInOutError &e) {
            RemoveQuietly(fs, beside);
            WriteFailed(part, e);
        } catch (...) {
            RemoveQuietly(fs, beside);
            throw;
        }
        left -= size;
        ++n;
    }
    return true;
}

void CopyToDiskettes(const QString &archive, const QString &workFolder, bool askFirst, TZalohaEvents &events,
                     const QString &caption) {
    const QString name = QFileInfo(archive).completeBaseName();
    QStringList files;
    for (const QFileInfo &entry : QDir(workFolder).entryInfoList(QDir::Files, QDir::Name))
        if (entry.completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            files << entry.absoluteFilePath();
    const QString folder = QFileInfo(archive).absolutePath();
    const auto target = [&](const QString &file) {
        return QDir(folder).filePath(QFileInfo(file).fileName());
    };
    const auto insert = [&](int number, bool copying) {
        if (MsgInfo(caption, QStringLiteral("Vložte prosím  disketu č.%1").arg(number), mb::OKCANCEL) !=
            IDOK) {
            if (copying)
                throw EUserCancelledZalCopyBlocks();
            throw EUserCancelledZalCheckBlocks();
        }
    };
    // Where all parts go to one medium (it still holds the part written before when the next is
    // asked for), the medium holding an older set gets the new parts beside it, as a folder does,
    // and swaps them in once the last one is there. A medium that no longer holds the part
    // written before was changed: the run of the medium taken out waits for its swap until the
    // check asks for that medium again, and a medium of its own for a part is written over part
    // by part.
    std::unique_ptr<TBehSady> beh;
    std::vector<std::unique_ptr<TBehSady>> venku;
    std::map<int, vfs::FileIdentity> prepsane; // the parts written over their namesakes
    vfs::FileSystem &fs = events.Disk();
    const auto copy = [&](int i, bool again) {
        const QString &file = files[i];
        const int n = i + 1;
        QDir().mkpath(folder);
        if (!again) {
            if (beh && !beh->TadyJe())
                venku.push_back(std::move(beh));
            if (!beh && DrziStarsiSadu(fs, archive, n, prepsane)) {
                beh = std::make_unique<TBehSady>(fs, archive);
                beh->Zacni();
            }
        }
        const bool beside = beh && !again;
        const qint64 size = FileSizeOf(file);
        // Beside an older set, the older part takes its room until the swap.
        const qint64 free =
            DiskFreeBytes(folder) + (beside ? 0 : std::max<qint64>(0, FileSizeOf(target(file))));
        if (free >= 0 && free < size &&
            MsgWarning(
                caption,
                QStringLiteral("Na disku %1 není dostatek volného místa.\nUvolněte nejpve potřebný prostor "
                               "%2 kB.")
                    .arg(QDir::toNativeSeparators(DriveRootOf(folder)), Kb(size)),
                mb::OKCANCEL) != IDOK)
            throw EUserCancelledZalCopyBlocks();
        events.Label(
            QStringLiteral("Probíhá kopírování %1 na disketu č.%2").arg(QFileInfo(file).fileName()).arg(n),
            target(file));
        try {
            const WaitCursor wait;
            if (beside) {
                QFile in(file);
                if (!in.open(QIODevice::ReadOnly))
                    ReadFailed(file, in);
                beh->Zapis(n, in, size, events);
            } else {
                prepsane[n] = CopyOver(file, target(file), events, true);
            }
        } catch (const EUserCancelledZalCopyBlocks &) {
            throw;
        } catch (const EUserCancelled &) {
            throw EUserCancelledZalCopyBlocks();
        }
    };
    const QString vyjmete = QStringLiteral("Vyjměte prosím disketu.\nProběhne kontrola zápisu na disketu.");

    events.SetProgress(0, 2 * int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        if (askFirst || i > 0)
            insert(i + 1, true);
        copy(i, false);
        if (events.Step())
            throw EUserCancelledZalCopyBlocks();
    }
    if (beh) {
        beh->Vymen();
        beh.reset();
    }
    MsgInfo(caption, vyjmete);
    // The medium asked for holds its part; a medium whose run waits for its swap gets it first.
    const auto inDrive = [&](int i) {
        for (auto it = venku.begin(); it != venku.end(); ++it)
            if ((*it)->Obsahuje(i + 1) && (*it)->TadyJe()) {
                (*it)->Vymen();
                venku.erase(it);
                break;
            }
        return QFileInfo::exists(target(files[i]));
    };
    try {
        for (int i = 0; i < files.size(); ++i) {
            for (;;) {
                do
                    insert(i + 1, false);
                while (!inDrive(i));
                // What the medium holds, not what the system keeps of what was written.
                ForgetCachedPages(target(files[i]));
                events.Label(QStringLiteral("Probíhá kontrola diskety č.%1").arg(i + 1), target(files[i]));
                bool same = false;
                try {
                    same = SameFileContents(target(files[i]), files[i]);
                } catch (const EInOutError &e) {
                    qCWarning(lcMaintenance).noquote() << "the check read failed:" << e.Message();
                }
                if (same)
                    break;
                if (MsgQuestion(
                        caption,
                        QStringLiteral("Soubor na disketě %1\nse liší od svého obrazu %2.\nDisketa je "
                                       "pravděpodobně poškozená.\n\nChcete vytvořit novou disketu?")
                            .arg(QDir::toNativeSeparators(target(files[i])),
                                 QDir::toNativeSeparators(files[i])),
                        mb::YESNO) == IDYES) {
                    insert(i + 1, false);
                    try {
                        copy(i, true);
                    } catch (const EUserCancelledZalCopyBlocks &) {
                        throw EUserCancelledZalCheckBlocks();
                    }
                    MsgInfo(caption, vyjmete);
                }
            }
            if (events.Step())
                throw EUserCancelledZalCheckBlocks();
        }
    } catch (const EUserCancelledZalCheckBlocks &) {
        // A medium whose new parts still wait beside its older set: the new set is nowhere whole.
        if (!venku.empty())
            throw EUserCancelledZalCopyBlocks();
        throw;
    }
}

// ---- the way back ----------------------------------------------------------------------------

QString JoinArchiveParts(const QString &chosen, const QString &joinedFile, TZalohaDilyDotazy &ask,
                         vfs::FileSystem &fs) {
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    const bool isPart =
        suffix.size() == 3 && std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isDigit(); });
    // A whole archive the user chose is read as it is, through a link too.
    if (!isPart && (!info.isFile() || EndsZipArchive(info.canonicalFilePath())))
        return chosen;
    // Without a numbered part the chosen file is the first part of an older set.
    const QString firstOld = isPart ? QString() : chosen;
    const bool removable = IsRemovableDrive(chosen);
    QStringList folders{info.absolutePath()};
    // A swap of parts that a run left halfway is finished before any part is read.
    DokonciPreruseneZalohy(info.absolutePath(), fs);
    // The set's name as its parts spell it: the chosen file's, or the spelling a finished swap
    // left in its place. A part spelled otherwise belongs to another set.
    QString sada = info.completeBaseName();
    if (!QFileInfo::exists(chosen))
        if (const QString now = vfs::findNoCase(fs, chosen); !now.isEmpty())
            sada = QFileInfo(now).completeBaseName();
    const auto find = [&](int n) -> QString {
        // Part 1 of an older set may carry the archive's own name.
        QStringList names{QFileInfo(ZalohaDilName(sada + QStringLiteral(".zip"), n)).fileName()};
        if (n == 1)
            names << sada + QStringLiteral(".zip");
        QString foreign;
        for (const QString &name : std::as_const(names))
            for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
                for (const QFileInfo &entry : QDir(*it).entryInfoList(QDir::Files | QDir::Dirs |
                                                                      QDir::System | QDir::NoDotAndDotDot)) {
                    if (entry.fileName() == name)
                        return entry.absoluteFilePath();
                    if (entry.fileName().compare(name, Qt::CaseInsensitive) != 0)
                        continue;
                    // A folder that compares names without regard to case finds it by the set's
                    // spelling: the same name there.
                    if (const QString same = QDir(*it).filePath(name); QFileInfo::exists(same))
                        return same;
                    if (foreign.isEmpty())
                        foreign = entry.absoluteFilePath();
                }
                if (n == 1 && !firstOld.isEmpty() && IsSamePath(*it, info.absolutePath()))
                    return firstOld;
            }
        if (!foreign.isEmpty())
            throw EInOutError(
                QStringLiteral("Soubor %1 je částí jiné zálohy než soubor %2: jejich jména se liší "
                               "velikostí písmen.\nČásti dvou různých záloh nelze spojit.")
                    .arg(Shown(foreign), Shown(chosen)));
        return {};
    };

    const QString joinedFolder = QFileInfo(joinedFile).absolutePath();
    QDir().mkpath(joinedFolder);
    std::unique_ptr<vfs::File> out;
    qint64 joined = 0;
    try {
        fs.remove(joinedFile);
        out = fs.open(joinedFile, vfs::OpenMode::CreateNew);
    } catch (const vfs::EInOutError &e) {
        WriteFailed(joinedFile, e);
    }
    QByteArray buffer;
    for (int n = 1;;) {
        const QString part = find(n);
        if (part.isEmpty()) {
            if (!removable && ask.ReadAsDamaged()) {
                out.reset();
                return chosen;
            }
            const QString folder = ask.AskForPart(n, folders.constLast(), removable);
            if (folder.isEmpty())
                return {};
            folders.removeAll(folder);
            folders << folder;
            DokonciPreruseneZalohy(folder, fs);
            continue;
        }
        const std::unique_ptr<vfs::File> in = OpenOwn(fs, part);
        if (!in)
            throw EInOutError(QStringLiteral("Soubor %1 nelze přečíst.").arg(Shown(part)));
        // No part is larger than a backup writes one, and none is copied onto a disk without room.
        const qint64 size = in->size();
        if (size > kZalohaMaxDil)
            throw EInOutError(QStringLiteral("Soubor %1 není částí zálohy: má %2 kB, největší část zálohy "
                                             "%3 kB.")
                                  .arg(Shown(part), Kb(size), Kb(kZalohaMaxDil)));
        if (const qint64 free = DiskFreeBytes(joinedFolder); free >= 0 && size > free)
            throw EInOutError(vfs::writeFailureMessage(joinedFile, ENOSPC));
        for (qint64 at = 0; at < size;) {
            buffer.resize(std::min(size - at, kChunk));
            qint64 got = 0;
            try {
                got = in->readAt(at, buffer.data(), buffer.size());
            } catch (const vfs::EInOutError &e) {
                throw EInOutError(
                    QStringLiteral("Soubor %1 nelze přečíst.\n%2").arg(Shown(part), e.Message()));
            }
            if (got <= 0)
                break; // shorter now than when it was looked at
            try {
                out->writeAt(joined, buffer.constData(), got);
            } catch (const vfs::EInOutError &e) {
                WriteFailed(joinedFile, e);
            }
            at += got;
            joined += got;
        }
        ++n;
        if (EndsZipArchive(joinedFile) || n > 999)
            break;
    }
    try {
        out->sync();
    } catch (const vfs::EInOutError &e) {
        WriteFailed(joinedFile, e);
    }
    return joinedFile;
}
