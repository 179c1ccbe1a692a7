#pragma once
// Zip archives of whole files, over libzip: each file goes in under its own name, without its
// folder (or under a stored path of the caller's), deflated at the level asked (0 stores, 1 fastest .. 9
// smallest). The archive is written beside its target and renamed over it only when complete, so a failed run
// leaves no half archive and an older archive of that name stays. The progress callback gets the total
// percent (0 to 100) of the archive as it is written.
//
// Errors (a missing file, an unwritable target, an empty list, which makes no archive) throw
// EInOutError with a Czech message naming the archive.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

struct TZipOptions {
    int level = 6;
    std::function<void(int percent)> onProgress;
    // The archive's comment (written as UTF-8); none when empty.
    QString comment;
    // Asked while the archive is written; true stops the run with EUserCancelled and leaves no
    // archive.
    std::function<bool()> stopRequested;
};

// One file of an archive and the path it is stored under ("/" between folders).
struct TZipEntry {
    QString file;
    QString name;
};

void WriteZipArchive(const QString &archive, const QStringList &files, const TZipOptions &options = {});
// The entries in their order under their stored paths; a repeated stored path keeps the first.
void WriteZipEntries(const QString &archive, const std::vector<TZipEntry> &entries,
                     const TZipOptions &options = {});
