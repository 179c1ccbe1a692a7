#include "maintenance/ZalohaDily.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "maintenance/Logging.h"
#include "maintenance/Zaloha.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

const QString kBeside = QStringLiteral(".part");
constexpr qint64 kChunk = 1 << 20;

// The archive's path without its extension.
QString SetBase(const QString &archive) {
    const QFileInfo info(archive);
    return QDir(info.absolutePath()).filePath(info.completeBaseName());
}

[[noreturn]] void ReadFailed(const QString &file, const QFile &handle) {
    throw EInOutError(QStringLiteral("Soubor %1 nelze přečíst.\n%2")
                          .arg(QDir::toNativeSeparators(file), handle.errorString()));
}

[[noreturn]] void WriteFailed(const QString &file, const QFile &handle) {
    throw EInOutError(QStringLiteral("Chyba při zápisu do souboru %1\n%2")
                          .arg(QDir::toNativeSeparators(file), handle.errorString()));
}

// Copies `size` bytes of the open source into the file (created anew).
void CopyBytes(QFile &in, qint64 size, const QString &target, TZalohaEvents &events) {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        WriteFailed(target, out);
    QByteArray buffer;
    while (size > 0) {
        buffer = in.read(std::min(size, kChunk));
        if (buffer.isEmpty())
            ReadFailed(in.fileName(), in);
        if (out.write(buffer) != buffer.size())
            WriteFailed(target, out);
        size -= buffer.size();
        if (events.StopRequested())
            throw EUserCancelled();
    }
    if (!out.flush())
        WriteFailed(target, out);
}

// The file written beside its name goes over it.
void RenameOver(const QString &beside, const QString &target) {
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw EInOutError(QStringLiteral("Soubor %1 nelze přepsat.").arg(QDir::toNativeSeparators(target)));
    if (!QFile::rename(beside, target))
        throw EInOutError(QStringLiteral("Soubor %1 nelze vytvořit.").arg(QDir::toNativeSeparators(target)));
}

// Copies the whole file over the target, written beside it first.
void CopyOver(const QString &source, const QString &target, TZalohaEvents &events) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        ReadFailed(source, in);
    const QString beside = target + kBeside;
    try {
        CopyBytes(in, in.size(), beside, events);
        RenameOver(beside, target);
    } catch (...) {
        QFile::remove(beside);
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

QStringList CutIntoBlocks(const QString &file, const QString &archive, qint64 firstBytes, qint64 nextBytes,
                          TZalohaEvents &events) {
    if (firstBytes < 1 || nextBytes < 1)
        throw EInOutError(QStringLiteral("Velikost bloku musí být alespoň 1 kB."));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        ReadFailed(file, in);
    QStringList parts;
    QStringList written;
    QDir().mkpath(QFileInfo(archive).absolutePath());
    try {
        qint64 left = in.size();
        do {
            const QString part = ZalohaDilName(archive, int(parts.size()) + 1);
            const qint64 size = std::min(left, parts.isEmpty() ? firstBytes : nextBytes);
            written << part + kBeside;
            CopyBytes(in, size, written.last(), events);
            parts << part;
            left -= size;
            if (events.Step())
                throw EUserCancelled();
        } while (left > 0);
        if (parts.size() > 999)
            throw EInOutError(QStringLiteral("Záloha by měla více než 999 částí.\nZvětšete velikost bloků."));
        for (qsizetype i = 0; i < parts.size(); ++i)
            RenameOver(written[i], parts[i]);
    } catch (...) {
        for (const QString &beside : std::as_const(written))
            QFile::remove(beside);
        // A part already renamed over belongs to this run too.
        for (qsizetype i = 0; i < parts.size(); ++i)
            if (!QFileInfo::exists(written.value(i)))
                QFile::remove(parts[i]);
        throw;
    }
    for (const auto &[n, path] : NumberedParts(archive))
        if (n > parts.size() && !QFile::remove(path))
            qCWarning(lcMaintenance) << "a part of an older set could not be deleted:" << path;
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
        try {
            const WaitCursor wait;
            if (QFileInfo::exists(part))
                QFile::remove(part);
            CopyBytes(in, size, beside, events);
            RenameOver(beside, part);
        } catch (const EUserCancelled &) {
            QFile::remove(beside);
            MsgError(caption, QStringLiteral("Záloha nebyla vytvořena."));
            return false;
        } catch (...) {
            QFile::remove(beside);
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
    const auto find = [&](int n) -> QString {
        for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
            const QString candidate = ZalohaDilName(QDir(*it).filePath(base + QStringLiteral(".zip")), n);
            for (const QFileInfo &entry : QDir(*it).entryInfoList(QDir::Files))
                if (entry.fileName().compare(QFileInfo(candidate).fileName(), Qt::CaseInsensitive) == 0)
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
