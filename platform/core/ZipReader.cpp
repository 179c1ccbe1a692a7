/*
 * Opens a zip archive over libzip, lists its entries once and reads them by index. The constructor
 * fills m_entries in the library's own order, so a position in it is also the index libzip
 * expects. Extract and Verify both go through ReadEntry, which holds the byte count against the
 * declared size while libzip checks the CRC; Extract passes a file, Verify a null sink. Library
 * errors become Czech in ZipErrorCzech and leave through Fail, which adds the archive's name.
 */
#include "platform/core/ZipReader.h"

#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <zip.h>

#include <cerrno>

// When the constructor throws after zip_open, ~TZipReader does not run, but m_handle is already
// built and this destructor still releases the archive. zip_discard closes it without writing
// anything.
struct TZipReader::Handle {
    zip_t *zip = nullptr;
    ~Handle() {
        if (zip)
            zip_discard(zip);
    }
};

Q_LOGGING_CATEGORY(lcZip, "varnel.core.zip")

namespace {

// The library's error in this program's words; its own (English) text goes to the log.
QString ZipErrorCzech(int code, const QString &archive, const QString &english) {
    qCWarning(lcZip) << archive << english;
    switch (code) {
    case ZIP_ER_EXISTS:
        return QStringLiteral("Archiv obsahuje dva soubory stejného jména.");
    case ZIP_ER_NOZIP:
        return QStringLiteral("Soubor není zip archiv.");
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
        return QStringLiteral("Archiv je poškozený nebo neúplný.");
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("Data v archivu jsou poškozená.");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("Archiv rozdělený na více částí nelze přečíst jako jeden soubor.");
    case ZIP_ER_NOENT:
        return QStringLiteral("Soubor neexistuje.");
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
    case ZIP_ER_TELL:
        return QStringLiteral("Soubor nelze přečíst.");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Nedostatek paměti.");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("Archiv používá nepodporovaný způsob komprese.");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Archiv je zašifrovaný.");
    default:
        return QStringLiteral("Chyba knihovny zip č. %1.").arg(code);
    }
}

// The error belongs to the archive or entry it came from, so its text must be taken before that is
// closed.
QString ZipErrorCzech(zip_error_t *error, const QString &archive) {
    return ZipErrorCzech(zip_error_code_zip(error), archive,
                         QString::fromLocal8Bit(zip_error_strerror(error)));
}

// A file that could not be written: a full disk named as such (the engine reports ENOSPC as a
// resource error), anything else with the system's words.
[[noreturn]] void ThrowWriteError(const QFileDevice &file) {
    const QString target = QDir::toNativeSeparators(file.fileName());
    if (file.error() == QFileDevice::ResourceError)
        throw EInOutError(vfs::writeFailureMessage(file.fileName(), ENOSPC));
    throw EInOutError(QStringLiteral("Soubor %1 nelze zapsat.\n%2").arg(target, file.errorString()));
}

// Names and comments are UTF-8 when they decode as such, else the code page of the station
// that wrote them.
QString DecodeZipText(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The conversion runs when the result becomes a QString, so hasError is asked after
    // that. Example: the single byte 0xE1 is incomplete UTF-8 and comes out as "á" through
    // windows-1250.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Qt may lack this code page; Latin-1 then takes over, having a character for each byte.
    QStringDecoder cp1250("windows-1250");
    return cp1250.isValid() ? QString(cp1250.decode(bytes)) : QString::fromLatin1(bytes);
}

} // namespace

TZipReader::TZipReader(const QString &archive) : m_fileName(archive), m_handle(std::make_unique<Handle>()) {
    if (!QFileInfo(archive).isFile())
        Fail(QStringLiteral("Soubor neexistuje."));
    int error = 0;
    m_handle->zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_handle->zip) {
        // Without a handle there is nothing to ask for the error, so the bare code is wrapped to
        // get the library's text. Fail throws, hence the release before it.
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = ZipErrorCzech(&reason, archive);
        zip_error_fini(&reason);
        Fail(text);
    }
    const zip_int64_t count = zip_get_num_entries(m_handle->zip, 0);
    m_entries.reserve(size_t(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Raw names: the library converts nothing and DecodeZipText alone picks the encoding.
        if (zip_stat_index(m_handle->zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME))
            Fail(ZipErrorCzech(zip_get_error(m_handle->zip), archive));
        TZipReaderEntry entry;
        entry.name = DecodeZipText(QByteArray(st.name));
        entry.name.replace(u'\\', u'/');
        entry.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        // Tested after the backslashes are turned, so "DATA\" counts as a folder too.
        entry.folder = entry.name.endsWith(u'/');
        m_entries.push_back(std::move(entry));
    }
}

// Defined here because unique_ptr needs the complete Handle to delete it.
TZipReader::~TZipReader() = default;

void TZipReader::Fail(const QString &reason) const {
    throw EInOutError(
        QStringLiteral("Archiv %1 nelze přečíst.\n%2").arg(QDir::toNativeSeparators(m_fileName), reason));
}

QString TZipReader::Comment() const {
    int length = 0;
    const char *comment = zip_get_archive_comment(m_handle->zip, &length, ZIP_FL_ENC_RAW);
    return comment && length > 0 ? DecodeZipText(QByteArray(comment, length)) : QString();
}

void TZipReader::ReadEntry(int index, QIODevice *sink) const {
    if (index < 0 || size_t(index) >= m_entries.size())
        Fail(QStringLiteral("Položka archivu %1 neexistuje.").arg(index));
    const QString &name = m_entries[size_t(index)].name;
    zip_file_t *file = zip_fopen_index(m_handle->zip, zip_uint64_t(index), 0);
    if (!file)
        Fail(QStringLiteral("Soubor %1: %2")
                 .arg(name, ZipErrorCzech(zip_get_error(m_handle->zip), m_fileName)));
    char buffer[64 * 1024];
    qint64 total = 0;
    // Read failures are noted here and thrown after the loop, once the entry is closed.
    QString failure;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // A CRC that does not match, or a stream cut short, ends here.
            failure = QStringLiteral("Soubor %1 v archivu je poškozený.\n%2")
                          .arg(name, ZipErrorCzech(zip_file_get_error(file), m_fileName));
            break;
        }
        if (n == 0)
            break;
        // No more than the entry declares: a forged size never fills the disk past what was
        // checked against its free space.
        if (total + n > m_entries[size_t(index)].size) {
            failure = QStringLiteral("Soubor %1 v archivu je poškozený.").arg(name);
            break;
        }
        // These throws skip the zip_fclose below, so the entry is closed first. A QFileDevice,
        // such as Extract's QSaveFile, can tell a full disk apart; another sink gives just its
        // error text.
        if (sink && sink->write(buffer, n) != n) {
            zip_fclose(file);
            if (const auto *device = qobject_cast<const QFileDevice *>(sink))
                ThrowWriteError(*device);
            throw EInOutError(QStringLiteral("Soubor %1 nelze zapsat.\n%2").arg(name, sink->errorString()));
        }
        total += n;
    }
    const int closed = zip_fclose(file);
    // The loop catches too many bytes, this test too few: 90000 bytes read of 100000 declared pass
    // the loop and fail here. An earlier, more exact failure is kept.
    if (failure.isEmpty() && (closed != 0 || total != m_entries[size_t(index)].size))
        failure = QStringLiteral("Soubor %1 v archivu je poškozený.").arg(name);
    if (!failure.isEmpty())
        Fail(failure);
}

void TZipReader::Extract(int index, const QString &targetFile) const {
    if (index >= 0 && size_t(index) < m_entries.size() && m_entries[size_t(index)].folder)
        Fail(QStringLiteral("Položka archivu %1 je složka.").arg(m_entries[size_t(index)].name));
    const QString folder = QFileInfo(targetFile).absolutePath();
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(folder)));
    // QSaveFile writes to a temporary file that takes the target's name in commit; until then an
    // older target stays untouched.
    QSaveFile out(targetFile);
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Soubor %1 nelze zapsat.\n%2")
                 .arg(QDir::toNativeSeparators(targetFile), out.errorString()));
    try {
        ReadEntry(index, &out);
    } catch (...) {
        out.cancelWriting();
        throw;
    }
    // Buffered data may reach the disk only now, so a write error can still appear here.
    if (!out.commit())
        ThrowWriteError(out);
}

void TZipReader::Verify() const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].folder)
            ReadEntry(int(i), nullptr);
}

// Rebuilds the path from its parts: "a\.\b//c.txt" gives "a/b/c.txt", "dir/" gives "dir" and "."
// gives an empty string. A ".." is refused wherever it stands, so "a/../b" comes back empty too.
QString TZipReader::SafeRelativePath(const QString &storedName) {
    QString name = storedName;
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() >= 2 && name.at(1) == u':'))
        return {};
    QStringList parts;
    for (const QString &part : name.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u".." || part.contains(QChar(0)))
            return {};
        parts << part;
    }
    return parts.join(u'/');
}
