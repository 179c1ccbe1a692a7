#pragma once
// Backups in parts. A finished archive is cut into parts named "<name>.001", "<name>.002", ...
// (the archive's path without its extension, a dot and the number in three digits; the first
// part is numbered too, so one rule finds every part and its order, and no cut part looks like
// a whole zip). Concatenated, the parts are the archive byte for byte. The parts go into a
// folder (blocks), onto removable media one after another as large as each medium's free space
// (spanning), or are copied medium by medium and read back to check the writing.
//
// The way back finds the parts of a set from any one of them, checks that they run from 001
// without a gap up to the part that ends the zip, and joins them into one file. Sets whose first
// part is named "<name>.zip" (with "<name>.002" ... after it) are read too, from any of their
// parts.
//
// A set in a folder replaces an older set of its name only once the whole new set lies
// complete and synced beside it, through a mark that lets the next backup or restore there
// finish a swap that a run left halfway (see CutIntoBlocks); a failed or stopped run removes the
// parts it wrote, nothing else. Writes go through the file system of the events (TZalohaEvents::
// Disk), a full disk is told as such.
//
// A set's name is one whatever its letter case: the swap replaces every part whose name equals
// one of the new set's without regard to case, and the join refuses a part spelled otherwise
// than the set it joins. Where the program expects a file of its own (a part, the file beside
// it, the mark and its lock), a symbolic link, a folder or a device is refused with a message
// naming it (EInOutError), never opened, written or removed through; a file larger than a part
// or a mark can be is refused unread.

#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TZalohaEvents;

// The largest part a backup writes (the largest block the wizard takes, 9 999 999 kB; a part
// spread onto a medium is never larger): the join refuses a larger file.
inline constexpr qint64 kZalohaMaxDil = qint64(9999999) * 1024;

// Part n (from 1) of the archive.
QString ZalohaDilName(const QString &archive, int n);
// Whether the file ends with a zip's end record: a whole archive or the last part of a set.
bool EndsZipArchive(const QString &file);

// Cuts the file into parts of firstBytes, then nextBytes (both at least 1), named after the
// archive. Every part is written beside its name ("<part>.part") and synced, and the folder
// synced; only then a synced mark names the set ("<name>.dily~"), each part is renamed over the
// older part of its number, the other parts of the name (an older, longer set; another spelling)
// are deleted, the folder is synced and the mark removed. EUserCancelled when a step reports a stop,
// EInOutError on a failed read or write (a full disk named as such); before the swap either leaves the older
// set as it was and nothing this call wrote. Returns the parts in order.
QStringList CutIntoBlocks(const QString &file, const QString &archive, qint64 firstBytes, qint64 nextBytes,
                          TZalohaEvents &events);

// Finishes every swap of a set in the folder whose mark a run left (see CutIntoBlocks); a set
// whose run still works (holds "<name>.dily~.lck") is left alone. The parts beside their names
// of a run that never came to its swap stay until the next backup of that set.
void DokonciPreruseneZalohy(const QString &folder, vfs::FileSystem &fs = vfs::defaultFileSystem());

// Spreads the file over removable media: the medium in the drive gets part 1, every further one
// (after "Vložte prosím disketu č.%d") the next part, each as large as the medium's free space
// (an older part of its name counted free), kZalohaMaxDil at most. Each part is written beside
// its name, synced and renamed over it; the older part goes first only when the new one needs
// its room. False when the user answered Storno (the part being written does not stay).
bool SpanOverMedia(const QString &file, const QString &archive, TZalohaEvents &events,
                   const QString &caption);

// The stops of the write check: while copying (the backup is not made) and while checking (it
// is made, the check is not finished).
class EUserCancelledZalCopyBlocks : public EUserCancelled {
public:
    using EUserCancelled::EUserCancelled;
};
class EUserCancelledZalCheckBlocks : public EUserCancelled {
public:
    using EUserCancelled::EUserCancelled;
};

// The write check: every file of the archive's name in the work folder (its parts, by name) is
// copied onto the medium asked for, into the target's folder under its own name, and then read
// back medium by medium and compared byte for byte; a medium that differs is offered to be
// written again. askFirst: the first medium is asked for too.
//
// A medium holding an older set of the name (more of it than the part of the number asked for,
// or a whole set in part 1) gets its new parts beside the older ones as a folder does; while the
// medium stays in the drive (it still holds the part written before when the next is asked for,
// as a USB stick does) every further part goes beside too, and once the last one is there the
// set is swapped in through the mark. Stopped, failed or killed before, the older set stays
// whole. A medium taken out while its new parts wait beside has them swapped in when the check
// asks for it again; a stop before that is a stop while copying. A medium without an older set
// (or holding only the older part of its own number: a true change of media) is written over
// part by part, each part beside its name and renamed over it.
void CopyToDiskettes(const QString &archive, const QString &workFolder, bool askFirst, TZalohaEvents &events,
                     const QString &caption);

// What the joining of a set asks.
class TZalohaDilyDotazy {
public:
    virtual ~TZalohaDilyDotazy() = default;
    // The set has a missing part or no end: "Tento soubor není úplný. ..." True (OK) reads what
    // there is as a damaged archive; false (Storno) asks for the part.
    virtual bool ReadAsDamaged() = 0;
    // The folder where part n now lies: the medium asked for on a removable drive, a folder the
    // user chose otherwise; empty when the user gave up.
    virtual QString AskForPart(int n, const QString &folder, bool removable) = 0;
};

// The file to read for the chosen one: itself when it is a whole archive, else its set joined
// into joinedFile (the parts searched in the chosen file's folder and in every folder the user
// gives, each folder swept first with DokonciPreruseneZalohy). Empty when the user gave up. When
// the user reads an incomplete set as damaged, the chosen file is handed back as it is (reading
// it then fails). EInOutError for a part spelled otherwise than the set (another set's), a part
// larger than kZalohaMaxDil or than the free space of joinedFile's disk, and a full disk ("disk
// ... je plný"); fs: where joinedFile is written and the parts read.
QString JoinArchiveParts(const QString &chosen, const QString &joinedFile, TZalohaDilyDotazy &ask,
                         vfs::FileSystem &fs = vfs::defaultFileSystem());
