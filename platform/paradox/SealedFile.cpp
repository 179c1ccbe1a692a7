/*
 * Writes and reads small text files that carry their own checksum. The magic line and the content
 * lines form the body, and a last line "END " with the body's CRC in hex seals it. A reader gets
 * an empty list for a missing, damaged or foreign file, and also for one without content.
 */
#include "platform/paradox/SealedFile.h"

#include "platform/core/VFile.h"
#include "platform/paradox/Journal.h"

namespace px::sealed {

QByteArray bytes(const QString &magic, const QStringList &lines) {
    const QByteArray body = (magic + u'\n' + lines.join(u'\n') + u'\n').toUtf8();
    return body + "END " + QByteArray::number(crc32(body.constData(), body.size()), 16) + '\n';
}

QStringList read(vfs::FileSystem &fs, const QString &path, const QString &magic) {
    if (!fs.exists(path))
        return {};
    auto file = fs.open(path, vfs::OpenMode::ReadOnly);
    // Reads at most 1 MiB, so a longer file loses its closing line.
    const qint64 size = std::min<qint64>(file->size(), 1024 * 1024);
    QByteArray data(qsizetype(size), '\0');
    data.resize(qsizetype(file->readAt(0, data.data(), size)));
    // Searches from the back because a content line may itself contain "END ".
    const qsizetype end = data.lastIndexOf("END ");
    if (end < 0)
        return {};
    const QByteArray body = data.left(end);
    bool ok = false;
    const quint32 crc = QString::fromLatin1(data.mid(end + 4).trimmed()).toUInt(&ok, 16);
    if (!ok || crc != crc32(body.constData(), body.size()))
        return {};
    // Empty lines are dropped, so callers can't count on line positions if they wrote any.
    QStringList lines = QString::fromUtf8(body).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeFirst() != magic)
        return {};
    return lines;
}

} // namespace px::sealed
