#pragma once
// The rollback journal of one table (NAME.DB-journal): the original images of the .DB and .MB
// pages a transaction changes, written and synced before the pages themselves (write rules
// W2, W3, W5, W6 of Table.h).
//
// File layout: header = magic "VarnelPxJournal1" (16 bytes), u64 original .DB length, u64
// original .MB length (all ones: no .MB), u32 CRC-32 of the previous 32 bytes. Then segments;
// a segment is a run of entries 'E', u8 file (0 .DB, 1 .MB), u64 offset, u32 length, bytes,
// closed by 'T', u32 number of entries, u32 CRC-32 of the segment's entry bytes. All integers
// little-endian. Only segments with a valid trailer count.
//
// A name of another file in these journals is a reference (UTF-8): the file's path relative to
// the referring file's folder (a bare file name lies in that folder), then, each after a 0x1F
// character, its absolute path as the writing program saw it, the identity (device:inode) of
// its folder and of the file itself (empty when unknown), and the transaction's commit id: a
// random 64-bit number in 16 hex digits, the same in every file of one transaction. Names
// decide where a file is: the relative name first, the absolute path only when the relative
// one leads to no folder of the transaction. The commit id decides whether the file there is
// the transaction's own. A folder is the transaction's when it holds the table the file belongs
// to (NAME.DB beside NAME.DB-group, -journal, -mj...), or when its identity is the one recorded
// (identity confirms, never rejects: another mount, a copy or a restored folder has other
// numbers). A reference that leads to no folder of the transaction is never read as a file
// that is gone: the table's journal stays and the table is refused with a message naming the
// file, until a station that reaches it recovers. References of older journals (without the
// commit id, or a bare relative or absolute name) are still read: the file their name leads to
// counts as the transaction's.
//
// A transaction over several tables (TransactionGroup) first writes a super-journal that names
// the tables' journals (a reference a line), then adds to each journal a segment with an entry
// 'M', u32 length, the reference to the super-journal. Removing the
// super-journal commits all tables at once: a journal whose 'M' names a super-journal that is
// gone belongs to a committed transaction and is discarded; one whose super-journal exists is
// rolled back like any other.
//
// A transaction over several tables keeps the original pages of all of them in one group
// journal beside its first table (NAME.DB-group, W20 of Table.h): header = magic
// "VarnelPxGroup001" (16 bytes), u32 number of members, per member u32 length + the reference to
// the member's .DB + u64 original .DB length + u64 original .MB length (all ones: no .MB), then
// u32 CRC-32 of the header; the group journal's commit id is the one in its members'
// references. A member is the table that the relative name (or the absolute path) of its
// reference names, or whose file this station finds there under another name. One segment
// follows: entries 'E', u16 member, u8 file, u64 offset, u32 length, bytes, closed by 'T', u32
// number of entries, u32 CRC-32 of the entries. After it, the recovery of each member appends
// 'D', u16 member, u32 CRC-32 of the segment's trailer and the member number: that member is
// rolled back. Each member's own journal then holds only a segment with an entry 'G', u32
// length, the reference to the group journal: a sign for the readers of the table that its
// files are in the middle of a write. Emptying the group journal is the moment of commit.
// The signs of the members in other folders than the group journal's are the way from those
// tables to it: they go to the disk together with the group journal, before any page is
// written, and a sign goes only when its member is marked done. So a member of another folder
// that is not done while no journal of its folder holds a sign of the commit was never written
// (the disk lost the signs of a commit that never began writing): its recovery marks it done
// without touching it. Journals of the previous version synced only the first sign of each
// other folder, before the group journal: a folder still holding one is left to it.
//
// The formats of earlier versions differ only in the references (no commit id, or only a name).
// The magic numbers stay: the previous version reads the first four fields of a reference and
// passes over the commit id, so stations of both versions can recover one another's crashes.

#include "platform/core/VFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace px {

// A file of a transaction over several tables that journals name (its super-journal or group
// journal), with the transaction's commit id.
struct CommitLink {
    QString path;
    quint64 commitId = 0;
};

// Files of one step of a commit that must all be on the disk before its next step begins; they
// need no order among themselves, so their syncs go to the kernel together. newIn: the folders in
// which one of them was made anew, synced after them.
struct DurableStep {
    std::vector<vfs::File *> files;
    std::vector<std::unique_ptr<vfs::File>> owned; // files of the step nobody else keeps open
    QStringList newIn;
    void sync(vfs::FileSystem &fs) const;
};

// What the references written in one commit name, each looked up once for all of them: a
// folder's canonical path and identity, a file's identity.
class ReferenceNames {
public:
    explicit ReferenceNames(vfs::FileSystem &fs) : m_fs(fs) {}
    vfs::FileSystem &fs() const { return m_fs; }
    // The folder as the kernel sees it (symbolic links resolved).
    QString canonicalDir(const QString &dir);
    vfs::FileIdentity identityOf(const QString &path);
    // A file made anew since it was looked up.
    void forget(const QString &path);

private:
    vfs::FileSystem &m_fs;
    QHash<QString, QString> m_dirs;
    QHash<QString, vfs::FileIdentity> m_identities;
};

class Journal {
public:
    Journal(vfs::FileSystem &fs, QString path);
    ~Journal();

    const QString &path() const { return m_path; }

    // Starts a transaction whose files have these lengths (mbSize < 0: no .MB).
    void begin(qint64 dbSize, qint64 mbSize);
    bool contains(int file, quint32 page) const;
    void remember(int file, quint32 page, qint64 offset, QByteArray original);
    // Appends the images not yet in the file as one segment; syncs it when asked (W3). A
    // non-empty `superJournal` adds its 'M' entry to the segment.
    void writePending(bool sync, const CommitLink &superJournal = {});
    // Whether any segment went to the file in this transaction.
    bool written() const { return m_written; }
    // A member of a group commit (W20): the original images went to the group journal; this
    // journal gets only the segment naming it, and the images count as written. durable: the
    // table lies in another folder than the group journal (the sign is then the only way from
    // the table to its pages): the file goes to that step, to be synced with the group journal;
    // null: not synced.
    void writeGroupSign(const CommitLink &groupJournal, DurableStep *durable,
                        ReferenceNames *names = nullptr);
    // Ends the transaction: the file is emptied (W5), and synced when asked.
    void finish(bool sync = false);
    // Removes the file (table closed), unless it still holds images of a transaction that was
    // neither finished nor rolled back.
    void remove();

    struct Image {
        qint64 offset;
        QByteArray bytes;
        bool inFile = false;
    };
    // (file, page) -> original image of this transaction.
    const std::map<std::pair<int, quint32>, Image> &images() const { return m_images; }
    qint64 originalSize(int file) const { return file == 0 ? m_dbSize : m_mbSize; }

    // W6: rolls a table back from a journal left by a crash. Returns true when a journal
    // existed. readOnly: a journal with content raises an error instead.
    static bool recover(vfs::FileSystem &fs, const QString &journalPath, const QString &dbPath,
                        const QString &mbPath, bool readOnly);

    // Super-journals of transactions over several tables: the file lists the journals of the
    // tables ("VarnelSuperJournal 1", one reference a line, "END <crc32>"), written and synced.
    static void writeSuperJournal(vfs::FileSystem &fs, const CommitLink &super, const QStringList &journals);
    // Whether a journal's segments name this super-journal (false when the journal is gone).
    static bool references(vfs::FileSystem &fs, const QString &journalPath, const CommitLink &superJournal);
    // Removes a super-journal that no journal of its members names any more; true when removed.
    static bool removeSuperIfFinished(vfs::FileSystem &fs, const QString &superJournal);
    // Removes the super-journals left beside a table (named after it) that no member names: of
    // a commit that failed or crashed before any journal referred to it. Only for a holder of
    // the table's write lock (W16).
    static void removeLeftSupers(vfs::FileSystem &fs, const QString &dbPath);

    // Group journals (W20). One table's part of a group commit.
    struct GroupMember {
        QString dbPath;
        const Journal *journal; // its images, none of them written to its own journal
    };
    // Writes the group journal of these members at `path`; the file (and its folder when the
    // file is new) goes to `durable`, which owns it until synced.
    static void writeGroup(vfs::FileSystem &fs, const CommitLink &group,
                           const std::vector<GroupMember> &members, DurableStep &durable,
                           ReferenceNames *names = nullptr);
    // Whether a group journal still holds pages of a table not yet rolled back (an incomplete
    // one was never followed by writes and is not in use).
    static bool groupInUse(vfs::FileSystem &fs, const QString &path);
    // The group journal a table's own journal names, with the sign's commit id; empty when none,
    // or when its transaction is over. Raises when no name leads to the group journal's folder.
    static CommitLink groupNamed(vfs::FileSystem &fs, const QString &journalPath);
    // The group journals that hold a complete segment and list the table as not yet rolled back:
    // those beside it, and those the signs in the journals of the other tables of its folder
    // name (the previous version synced only the first sign of a folder in one commit, W20).
    static QStringList hotGroupsListing(vfs::FileSystem &fs, const QString &dbPath);
    // Rolls one member back from a group journal that still needs it: its original pages
    // written back, its files cut to their original lengths and synced; the member is then
    // marked done, and the group journal emptied (synced) when every member is done. The caller
    // holds the member's write lock and the group journal's lock. readOnly: raises when the
    // table would need it. sign: the group journal was found through the table's own sign
    // (groupNamed); it counts only while it holds the sign's commit id, and one that does but
    // in which no name leads to the table raises. Returns whether the table was rolled back.
    static bool recoverGroupMember(vfs::FileSystem &fs, const QString &groupPath, const QString &dbPath,
                                   const QString &mbPath, bool readOnly, const CommitLink *sign = nullptr);

private:
    vfs::FileSystem &m_fs;
    QString m_path;
    std::unique_ptr<vfs::File> m_file;
    std::map<std::pair<int, quint32>, Image> m_images;
    qint64 m_dbSize = 0;
    qint64 m_mbSize = -1;
    qint64 m_end = 0; // bytes in the journal file
    bool m_written = false;
};

quint32 crc32(const char *data, qint64 len, quint32 crc = 0);

} // namespace px
