#pragma once
// Small text files the engine seals with a checksum: a first line naming their kind, one data
// line each, and "END <crc32 in hex>". A reader takes such a file whole or not at all
// (restructure markers, super-journals of transactions over several tables).

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace vfs {
class FileSystem;
}

namespace px::sealed {

// The bytes of a sealed file of kind `magic` holding `lines` (UTF-8).
QByteArray bytes(const QString &magic, const QStringList &lines);
// The data lines of a complete sealed file of that kind; empty when the file is missing,
// incomplete, damaged or of another kind.
QStringList read(vfs::FileSystem &fs, const QString &path, const QString &magic);

} // namespace px::sealed
