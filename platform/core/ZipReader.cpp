#include "platform/core/ZipReader.h"

#include "platform/core/Exceptions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <zip.h>

struct TZipReader::Handle {
    zip_t *zip = nullptr;
    ~Handle() {
        if (zip)
            zip_discard(zip);
    }
};

namespace {

// Names and comments are UTF-8 when they decode as such, else the code page of the station
// that wrote them.
QString DecodeZipText(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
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
        if (error == ZIP_ER_NOZIP)
            Fail(QStringLiteral("Soubor není zip archiv."));
        if (error == ZIP_ER_INCONS)
            Fail(QStringLiteral("Archiv je poškozený nebo neúplný."));
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        Fail(text);
    }
    const zip_int64_t count = zip_get_num_entries(m_handle->zip, 0);
    m_entries.reserve(size_t(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_handle->zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME))
            Fail(QString::fromLocal8Bit(zip_strerror(m_handle->zip)));
        TZipReaderEntry entry;
        entry.name = DecodeZipText(QByteArray(st.name));
        entry.name.replace(u'\\', u'/');
        entry.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        entry.folder = entry.name.endsWith(u'/');
        m_entries.push_back(std::move(entry));
    }
}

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
        Fail(QStringLiteral("Soubor %1: %2").arg(name, QString::fromLocal8Bit(zip_strerror(m_handle->zip))));
    char buffer[64 * 1024];
    qint64 total = 0;
    QString failure;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // A CRC that does not match, or a stream cut short, ends here.
            failure = QStringLiteral("Soubor %1 v archivu je poškozený.\n%2")
                          .arg(name, QString::fromLocal8Bit(zip_file_strerror(file)));
            break;
        }
        if (n == 0)
            break;
        if (sink && sink->write(buffer, n) != n) {
            failure = QStringLiteral("Soubor %1 nelze zapsat.\n%2").arg(name, sink->errorString());
            break;
        }
        total += n;
    }
    const int closed = zip_fclose(file);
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
    if (!out.commit())
        Fail(QStringLiteral("Soubor %1 nelze zapsat.\n%2")
                 .arg(QDir::toNativeSeparators(targetFile), out.errorString()));
}

void TZipReader::Verify() const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].folder)
            ReadEntry(int(i), nullptr);
}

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
