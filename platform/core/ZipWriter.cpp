#include "platform/core/ZipWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace {

QString ZipErrorText(zip_t *zip) {
    return QString::fromLocal8Bit(zip_strerror(zip));
}

[[noreturn]] void ThrowZipError(const QString &archive, const QString &reason) {
    throw EInOutError(
        QStringLiteral("Archiv %1 nelze vytvořit.\n%2").arg(QDir::toNativeSeparators(archive), reason));
}

void ProgressOf(zip_t *, double done, void *state) {
    const auto *options = static_cast<const TZipOptions *>(state);
    options->onProgress(std::clamp(int(done * 100.0 + 0.5), 0, 100));
}

int CancelOf(zip_t *, void *state) {
    const auto *options = static_cast<const TZipOptions *>(state);
    return options->stopRequested() ? 1 : 0;
}

// Closes the archive being built and removes its file when the run did not finish.
class TPartialArchive {
public:
    TPartialArchive(zip_t *zip, QString fileName) : m_zip(zip), m_fileName(std::move(fileName)) {}
    ~TPartialArchive() {
        if (m_zip)
            zip_discard(m_zip);
        if (!m_fileName.isEmpty())
            QFile::remove(m_fileName);
    }
    TPartialArchive(const TPartialArchive &) = delete;
    TPartialArchive &operator=(const TPartialArchive &) = delete;
    zip_t *Zip() const { return m_zip; }
    // zip_close frees the handle whatever it answers.
    bool Close() {
        zip_t *zip = m_zip;
        m_zip = nullptr;
        if (zip_close(zip) == 0)
            return true;
        m_closeError = ZipErrorText(zip);
        zip_error_t *error = zip_get_error(zip);
        m_code = zip_error_code_zip(error);
        if (zip_error_system_type(error) == ZIP_ET_SYS)
            m_systemError = zip_error_code_system(error);
        zip_discard(zip);
        return false;
    }
    const QString &CloseError() const { return m_closeError; }
    // The library's error code of a failed close, and the system's error number behind it (0
    // when the library's own check failed).
    int Code() const { return m_code; }
    int SystemError() const { return m_systemError; }
    void Keep() { m_fileName.clear(); }

private:
    zip_t *m_zip;
    QString m_fileName;
    QString m_closeError;
    int m_code = 0;
    int m_systemError = 0;
};

// The first of the entries' files that cannot be opened for reading now, with the system's
// reason; empty when each opens.
QString UnreadableFile(const std::vector<TZipEntry> &entries, int &reason) {
    for (const TZipEntry &entry : entries) {
        const int fd = ::open(QFile::encodeName(entry.file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            reason = errno;
            return entry.file;
        }
        ::close(fd);
    }
    return {};
}

QString UnreadableMessage(const QString &file, int reason) {
    return QStringLiteral("Soubor %1 nelze přečíst: %2.")
        .arg(QDir::toNativeSeparators(file), vfs::systemErrorText(reason));
}

// The finished archive could not take its name in the folder (the folder gone with a pulled
// medium, its file taken away by another program).
QString NotPlacedMessage(const QString &archive, int reason) {
    return QStringLiteral("Hotový archiv nelze uložit do složky %1: %2.")
        .arg(QDir::toNativeSeparators(QFileInfo(archive).absolutePath()), vfs::systemErrorText(reason));
}

} // namespace

void WriteZipArchive(const QString &archive, const QStringList &files, const TZipOptions &options) {
    std::vector<TZipEntry> entries;
    entries.reserve(size_t(files.size()));
    for (const QString &file : files)
        entries.push_back({file, QFileInfo(file).fileName()});
    WriteZipEntries(archive, entries, options);
}

void WriteZipEntries(const QString &archive, const std::vector<TZipEntry> &entries,
                     const TZipOptions &options) {
    const int level = std::clamp(options.level, 0, 9);
    const QString building = archive + QStringLiteral(".part");
    // What a killed run of this archive left: its part and the library's temporary file beside it
    // ("<part>.XXXXXX").
    const QFileInfo buildingInfo(building);
    QDir folder(buildingInfo.absolutePath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        if (name == buildingInfo.fileName() || (name.startsWith(buildingInfo.fileName() + u'.') &&
                                                name.size() == buildingInfo.fileName().size() + 7))
            folder.remove(name);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(building).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        ThrowZipError(archive, text);
    }
    TPartialArchive partial(zip, building);
    std::set<QString> names;
    for (const TZipEntry &entry : entries) {
        const QFileInfo info(entry.file);
        if (!info.isFile())
            ThrowZipError(archive,
                          QStringLiteral("Soubor %1 neexistuje.").arg(QDir::toNativeSeparators(entry.file)));
        // A file that cannot be read is named before anything is written.
        int reason = 0;
        if (!UnreadableFile({entry}, reason).isEmpty())
            ThrowZipError(archive, UnreadableMessage(entry.file, reason));
        // Two files under one stored path would collide; the archive keeps the first.
        if (!names.insert(entry.name).second)
            continue;
        zip_source_t *source =
            zip_source_file(zip, QFile::encodeName(info.absoluteFilePath()).constData(), 0, -1);
        if (!source)
            ThrowZipError(archive, ZipErrorText(zip));
        const zip_int64_t index =
            zip_file_add(zip, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            ThrowZipError(archive, ZipErrorText(zip));
        }
        const zip_int32_t method = level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(zip, zip_uint64_t(index), method, zip_uint32_t(level)) != 0)
            ThrowZipError(archive, ZipErrorText(zip));
    }
    if (!options.comment.isEmpty()) {
        const QByteArray comment = options.comment.toUtf8().left(0xFFFF);
        if (zip_set_archive_comment(zip, comment.constData(), zip_uint16_t(comment.size())) != 0)
            ThrowZipError(archive, ZipErrorText(zip));
    }
    if (options.onProgress)
        zip_register_progress_callback_with_state(zip, 0.01, &ProgressOf, nullptr,
                                                  const_cast<TZipOptions *>(&options));
    if (options.stopRequested)
        zip_register_cancel_callback_with_state(zip, &CancelOf, nullptr, const_cast<TZipOptions *>(&options));
    if (!partial.Close()) {
        if (options.stopRequested && options.stopRequested())
            throw EUserCancelled();
        // What the system refused in this program's words, naming the file; the library's
        // English text is of no use to the user.
        const int code = partial.Code();
        const int system = partial.SystemError();
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ) {
            int reason = system != 0 ? system : EIO;
            const QString file = UnreadableFile(entries, reason);
            ThrowZipError(archive, file.isEmpty()
                                       ? QStringLiteral("Soubor ukládaný do archivu nelze přečíst: %1.")
                                             .arg(vfs::systemErrorText(reason))
                                       : UnreadableMessage(file, reason));
        }
        if ((code == ZIP_ER_RENAME || code == ZIP_ER_REMOVE) && system != 0)
            ThrowZipError(archive, NotPlacedMessage(archive, system));
        if (system != 0)
            ThrowZipError(archive, vfs::writeFailureMessage(archive, system));
        ThrowZipError(archive, partial.CloseError());
    }
    // rename(2) replaces an older archive in one step.
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(archive).constData()) != 0)
        ThrowZipError(archive, NotPlacedMessage(archive, errno));
    partial.Keep();
    if (options.onProgress)
        options.onProgress(100);
}
