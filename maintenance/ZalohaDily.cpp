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
#include <vector>

namespace {

const QString kBeside = QStringLiteral(".part");
const QString kZnacka = QStringLiteral(".dily~");
const QString kNovy = QStringLiteral(".novy");
constexpr qint64 kChunk = 1 << 20;

// The archive's path without its extension.
QString SetBase(const QString &archive) {
    const QFileInfo info(archive);
    return QDir(info.absolutePath()).filePath(info.completeBaseName());
}

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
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

[[noreturn]] void WriteFailed(const QString &file, const QFile &handle) {
    if (handle.error() == QFileDevice::ResourceError)
        throw EInOutError(vfs::writeFailureMessage(file, ENOSPC));
    throw EInOutError(
        QStringLiteral("Chyba při zápisu do souboru %1\n%2").arg(Shown(file), handle.errorString()));
}

// Writes `size` bytes of the open source into the file `beside` (made anew) and syncs it; a
// message names the file as `shown`. EUserCancelled when a stop is asked for.
void WritePart(vfs::FileSystem &fs, QFile &in, qint64 size, const QString &beside, const QString &shown,
               TZalohaEvents &events) {
    try {
        const std::unique_ptr<vfs::File> out = fs.open(beside, vfs::OpenMode::Truncate);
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
    } catch (const vfs::EInOutError &e) {
        WriteFailed(shown, e);
    }
}

// Removes the file; a failure is only logged (what is left is a file beside, never data).
void RemoveQuietly(vfs::FileSystem &fs, const QString &path) {
    try {
        fs.remove(path);
    } catch (const std::exception &e) {
        qCWarning(lcMaintenance) << "could not be removed:" << path << e.what();
    }
}

// The whole file copied over the target: written beside it and synced, then renamed over it
// in one step, so the target is the old file or the new one, never a part of either.
void CopyOver(const QString &source, const QString &target, TZalohaEvents &events) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        ReadFailed(source, in);
    vfs::FileSystem &fs = events.Disk();
    const QString beside = target + kBeside;
    try {
        WritePart(fs, in, in.size(), beside, target, events);
        fs.rename(beside, target);
        fs.syncDir(QFileInfo(target).absolutePath());
    } catch (const vfs::EInOutError &e) {
        RemoveQuietly(fs, beside);
        WriteFailed(target, e);
    } catch (...) {
        RemoveQuietly(fs, beside);
        throw;
    }
}

// The parts of the archive's name with a three-digit number, by number.
std::vector<std::pair<int, QString>> NumberedParts(const QString &archive) {
    const QFileInfo info(archive);
    const QString base = info.completeBaseName();
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(base) +
                                         QStringLiteral("\\.(\\d{3})$"),
                                     QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<int, QString>> parts;
    for (const QFileInfo &entry : QDir(info.absolutePath()).entryInfoList(QDir::Files)) {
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
// (synced) only once every new part lies complete and synced beside its name ("<part>.part"),
// and names the set and its number of parts. Each new part then takes its name by rename(2)
// over the older part of that number, the older set's parts of higher numbers go, the folder is
// synced and the mark goes last. Whoever finds the mark (the next backup or restore in the
// folder) finishes the swap the same way; parts beside their names without a mark are those of
// a run that never came to its swap, and the next backup of the set removes them. A run holds
// the lock file "<name>.dily~.lck" while it works, and a set whose lock is held is left alone.
// Format: UTF-8 lines "VARNEL-DILY 1", "sada=<the set's name, percent-encoded>", "dilu=<the
// number of parts>", "konec".
class TDilyZnacka {
public:
    TDilyZnacka(QString slozka, QString sada, int dilu = 0)
        : m_slozka(std::move(slozka)), m_sada(std::move(sada)), m_dilu(dilu) {}

    QString Soubor() const { return QDir(m_slozka).filePath(m_sada + kZnacka); }
    QString Zamek() const { return Soubor() + QStringLiteral(".lck"); }
    QString Dil(int n) const {
        return ZalohaDilName(QDir(m_slozka).filePath(m_sada + QStringLiteral(".zip")), n);
    }

    // The mark of the set in the folder; nothing for a missing, foreign or unfinished file.
    bool Nacti() {
        QFile file(Soubor());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = file.readAll().split('\n');
        if (lines.value(0) != "VARNEL-DILY 1" || !lines.contains("konec"))
            return false;
        QString sada;
        int dilu = 0;
        for (const QByteArray &line : lines) {
            if (line.startsWith("sada="))
                sada = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
            else if (line.startsWith("dilu="))
                dilu = line.mid(5).toInt();
        }
        if (sada.compare(m_sada, Qt::CaseInsensitive) != 0 || dilu < 1 || dilu > 999)
            return false;
        m_dilu = dilu;
        return true;
    }

    // Written beside, synced and renamed into place (`naMiste` from then on), the folder synced.
    void Zapis(vfs::FileSystem &fs, bool &naMiste) const {
        QByteArray text = "VARNEL-DILY 1\n";
        text += "sada=" + QUrl::toPercentEncoding(m_sada) + '\n';
        text += "dilu=" + QByteArray::number(m_dilu) + '\n';
        text += "konec\n";
        const QString beside = Soubor() + kNovy;
        try {
            {
                const std::unique_ptr<vfs::File> file = fs.open(beside, vfs::OpenMode::Truncate);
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

    // The swap, from wherever a run left it: idempotent.
    void Dokonci(vfs::FileSystem &fs) const {
        for (int n = 1; n <= m_dilu; ++n)
            if (fs.exists(Dil(n) + kBeside))
                fs.rename(Dil(n) + kBeside, Dil(n));
        for (const auto &[n, path] : NumberedParts(Dil(1)))
            if (n > m_dilu)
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
        for (const QString &name : fs.fileNames(m_slozka))
            if (beside.match(name).hasMatch())
                fs.remove(QDir(m_slozka).filePath(name));
        fs.remove(Soubor() + kNovy);
    }

private:
    QString m_slozka;
    QString m_sada;
    int m_dilu;
};

} // namespace

QString ZalohaDilName(const QString &archive, int n) {
    return SetBase(archive) + QStringLiteral(".%1").arg(n, 3, 10, QLatin1Char('0'));
}

bool EndsZipArchive(const QString &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The end record: 22 bytes and a comment of at most 65535, ending the file.
    const qint64 size = in.size();
    const qint64 tail = std::min<qint64>(size, 22 + 65535);
    if (!in.seek(size - tail))
        return false;
    const QByteArray bytes = in.read(tail);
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
    // The sets with a mark of a run: the mark, a half-written one, its lock. (Files named as parts
    // beside their names without a mark may be anyone's, a download's say: only the next backup of
    // that set removes them.)
    const QRegularExpression trace(QStringLiteral("^(.+)") + QRegularExpression::escape(kZnacka) +
                                       QStringLiteral("(") + QRegularExpression::escape(kNovy) +
                                       QStringLiteral("|\\.lck)?$"),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList sady;
    for (const QString &name : fs.fileNames(folder))
        if (const QRegularExpressionMatch match = trace.match(name);
            match.hasMatch() && !sady.contains(match.captured(1), Qt::CaseInsensitive))
            sady << match.captured(1);
    for (const QString &sada : std::as_const(sady)) {
        TDilyZnacka znacka(folder, sada);
        try {
            TFolderHold zamek;
            if (!zamek.Take(znacka.Zamek()))
                continue; // a live run
            if (znacka.Nacti()) {
                qCInfo(lcMaintenance) << "finishing a backup in parts that ended halfway:" << znacka.Soubor();
                znacka.Dokonci(fs);
                znacka.Zahod(fs);
            } else {
                fs.remove(znacka.Soubor() + kNovy);
            }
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
    vfs::FileSystem &fs = events.Disk();
    const QString folder = QFileInfo(archive).absolutePath();
    QDir().mkpath(folder);
    // What an earlier run left here is finished or cleared first.
    DokonciPreruseneZalohy(folder, fs);
    const TDilyZnacka znacka(folder, QFileInfo(archive).completeBaseName(), int(count));
    TFolderHold zamek;
    if (!zamek.Take(znacka.Zamek()))
        throw EInOutError(
            QStringLiteral("Zálohu %1 nelze vytvořit: stejné soubory právě zapisuje jiná záloha.")
                .arg(Shown(archive)));
    // The names this run writes beside its parts: what a killed run of the set left there goes.
    znacka.Zahod(fs);

    // 1. The new set beside the older one, every part synced; the older set is not touched.
    QStringList parts;
    QStringList written;
    bool oznaceno = false;
    try {
        for (int n = 1; n <= count; ++n) {
            const QString part = znacka.Dil(n);
            const qint64 size = std::min(left, n == 1 ? firstBytes : nextBytes);
            written << part + kBeside;
            WritePart(fs, in, size, written.last(), part, events);
            parts << part;
            left -= size;
            if (events.Step())
                throw EUserCancelled();
        }
        try {
            fs.syncDir(folder);
        } catch (const vfs::EInOutError &e) {
            WriteFailed(folder, e);
        }
        znacka.Zapis(fs, oznaceno);
    } catch (...) {
        for (const QString &beside : std::as_const(written))
            RemoveQuietly(fs, beside);
        RemoveQuietly(fs, znacka.Soubor() + kNovy);
        if (oznaceno)
            RemoveQuietly(fs, znacka.Soubor());
        throw;
    }
    // 2. The swap. Should it fail midway, the mark stays and the next run here finishes it.
    try {
        znacka.Dokonci(fs);
    } catch (const vfs::EInOutError &e) {
        WriteFailed(e.path(), e);
    }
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
        // A part of this name on the medium goes first: its space is this part's.
        const qint64 free = DiskFreeBytes(folder) + std::max<qint64>(0, FileSizeOf(part));
        const qint64 size = std::min(left, free);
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
        const QString beside = part + kBeside;
        vfs::FileSystem &fs = events.Disk();
        try {
            const WaitCursor wait;
            // The older part of this name stays until the new one is complete, unless the new
            // one needs its room.
            if (size > DiskFreeBytes(folder) && QFileInfo::exists(part))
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
    const auto copy = [&](int i) {
        const QString &file = files[i];
        QDir().mkpath(folder);
        const qint64 size = FileSizeOf(file);
        const qint64 free = DiskFreeBytes(folder) + std::max<qint64>(0, FileSizeOf(target(file)));
        if (free >= 0 && free < size &&
            MsgWarning(
                caption,
                QStringLiteral("Na disku %1 není dostatek volného místa.\nUvolněte nejpve potřebný prostor "
                               "%2 kB.")
                    .arg(QDir::toNativeSeparators(DriveRootOf(folder)), Kb(size)),
                mb::OKCANCEL) != IDOK)
            throw EUserCancelledZalCopyBlocks();
        events.Label(QStringLiteral("Probíhá kopírování %1 na disketu č.%2")
                         .arg(QFileInfo(file).fileName())
                         .arg(i + 1),
                     target(file));
        try {
            const WaitCursor wait;
            CopyOver(file, target(file), events);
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
        copy(i);
        if (events.Step())
            throw EUserCancelledZalCopyBlocks();
    }
    MsgInfo(caption, vyjmete);
    for (int i = 0; i < files.size(); ++i) {
        for (;;) {
            do
                insert(i + 1, false);
            while (!QFileInfo::exists(target(files[i])));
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
                        .arg(QDir::toNativeSeparators(target(files[i])), QDir::toNativeSeparators(files[i])),
                    mb::YESNO) == IDYES) {
                insert(i + 1, false);
                try {
                    copy(i);
                } catch (const EUserCancelledZalCopyBlocks &) {
                    throw EUserCancelledZalCheckBlocks();
                }
                MsgInfo(caption, vyjmete);
            }
        }
        if (events.Step())
            throw EUserCancelledZalCheckBlocks();
    }
}

// ---- the way back ----------------------------------------------------------------------------

QString JoinArchiveParts(const QString &chosen, const QString &joinedFile, TZalohaDilyDotazy &ask) {
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    const bool isPart =
        suffix.size() == 3 && std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isDigit(); });
    const QString base = info.completeBaseName();
    if (!isPart && (!info.isFile() || EndsZipArchive(chosen)))
        return chosen;
    // Without a numbered part the chosen file is the first part of an older set.
    const QString firstOld = isPart ? QString() : chosen;
    const bool removable = IsRemovableDrive(chosen);
    QStringList folders{info.absolutePath()};
    // A swap of parts that a run left halfway is finished before any part is read.
    DokonciPreruseneZalohy(info.absolutePath());
    const auto find = [&](int n) -> QString {
        // Part 1 of an older set may carry the archive's own name.
        QStringList names{QFileInfo(ZalohaDilName(base + QStringLiteral(".zip"), n)).fileName()};
        if (n == 1)
            names << base + QStringLiteral(".zip");
        for (const QString &name : std::as_const(names))
            for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
                for (const QFileInfo &entry : QDir(*it).entryInfoList(QDir::Files))
                    if (entry.fileName().compare(name, Qt::CaseInsensitive) == 0)
                        return entry.absoluteFilePath();
                if (n == 1 && !firstOld.isEmpty() && IsSamePath(*it, info.absolutePath()))
                    return firstOld;
            }
        return {};
    };

    QDir().mkpath(QFileInfo(joinedFile).absolutePath());
    QFile out(joinedFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        WriteFailed(joinedFile, out);
    for (int n = 1;;) {
        const QString part = find(n);
        if (part.isEmpty()) {
            if (!removable && ask.ReadAsDamaged()) {
                out.close();
                return chosen;
            }
            const QString folder = ask.AskForPart(n, folders.constLast(), removable);
            if (folder.isEmpty())
                return {};
            folders.removeAll(folder);
            folders << folder;
            DokonciPreruseneZalohy(folder);
            continue;
        }
        QFile in(part);
        if (!in.open(QIODevice::ReadOnly))
            ReadFailed(part, in);
        while (!in.atEnd()) {
            const QByteArray buffer = in.read(kChunk);
            if (buffer.isEmpty() && !in.atEnd())
                ReadFailed(part, in);
            if (out.write(buffer) != buffer.size())
                WriteFailed(joinedFile, out);
        }
        if (!out.flush())
            WriteFailed(joinedFile, out);
        ++n;
        if (EndsZipArchive(joinedFile))
            break;
        if (n > 999) {
            out.close();
            return joinedFile;
        }
    }
    out.close();
    return joinedFile;
}
