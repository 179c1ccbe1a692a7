#pragma once
// Reading zip archives over libzip: the entries with their stored paths, the archive's
// comment, and the extraction of one entry into a file. The archive is checked for
// consistency when it is opened, and every extracted entry is checked against its CRC, so a
// damaged or truncated archive is refused before anything of it is used.
//
// Stored paths come from outside: SafeRelativePath tells whether one stays inside the folder
// it is extracted into (no absolute path, no drive, no "..", no empty name); an entry that
// does not is never extracted.
//
// Errors throw EInOutError with a Czech message naming the archive.

#include <QtCore/QString>

#include <memory>
#include <vector>

struct TZipReaderEntry {
    QString name; // the stored path, "/" between folders ("\" of foreign archives turned to "/")
    qint64 size = 0;
    bool folder = false;
};

class TZipReader {
public:
    // Opens the archive; EInOutError when it is missing, not a zip archive or inconsistent.
    explicit TZipReader(const QString &archive);
    ~TZipReader();
    TZipReader(const TZipReader &) = delete;
    TZipReader &operator=(const TZipReader &) = delete;

    const QString &FileName() const { return m_fileName; }
    const std::vector<TZipReaderEntry> &Entries() const { return m_entries; }
    QString Comment() const;
    // Writes the entry into the file (folders made, an existing file replaced only once the
    // entry has been read whole and its CRC matched). EInOutError on any failure.
    void Extract(int index, const QString &targetFile) const;
    // Reads every entry whole and matches its CRC; EInOutError at the first damaged one.
    void Verify() const;

    // The stored path as a relative path that stays inside its target folder; empty when it
    // would leave it or names nothing.
    static QString SafeRelativePath(const QString &storedName);

private:
    [[noreturn]] void Fail(const QString &reason) const;
    // Reads the entry whole into the sink (a null sink only checks it).
    void ReadEntry(int index, class QIODevice *sink) const;

    QString m_fileName;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    std::vector<TZipReaderEntry> m_entries;
};
