#pragma once
// Whole reads of files that come from outside (ini files, pictures named by templates, files
// to import): only a regular file no larger than a limit is read. A device (/dev/zero), a FIFO,
// a socket or a folder is refused without reading from it and without waiting on it, and so is
// a file larger than the limit; the reason says which, in Czech. What the file held when it was
// opened is read, nothing written to it meanwhile.

#include <QtCore/QByteArray>
#include <QtCore/QString>

// Reads the file into `bytes`; false with the reason in `reason` when it is refused or cannot
// be read.
bool ReadRegularFile(const QString &fileName, qint64 limit, QByteArray &bytes, QString &reason);
