#pragma once
// One open engine table per file in this process, shared by every TTable on that file: they
// see each other's posted rows at once and use one cache. A TTable opened Exclusive is the only
// user of its file, in this process and in others (the engine's open lock). A table opened in
// the folder of a database whose transaction runs joins that transaction.

#include "platform/paradox/Table.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class SharedTable {
public:
    ~SharedTable();
    px::Table &table() { return *m_table; }
    const QString &key() const { return m_key; }
    // False in a child made by fork() for a table its parent opened: the locks taken through it
    // are the parent's, and the child leaves them alone.
    bool inThisProcess() const;

    // The table of a file, opened when no TTable of this process holds it. EDBEngineError when
    // the file is missing or damaged, or when exclusive use is asked for a file another user
    // holds (or another user holds it exclusively).
    static std::shared_ptr<SharedTable> acquire(const QString &path, bool exclusive);
    // Whether a TTable of this process holds the file open.
    static bool isOpen(const QString &path);
    // Every table open in this process.
    static std::vector<std::shared_ptr<SharedTable>> openTables();
    // Runs `body` while each of the tables (paths of their .DB files) lies on the disk as one
    // committed state that no other program changes: the tables are opened (a commit a writer
    // killed in its middle left is finished or undone then) and their reads held at once
    // (px::Table::ReadHold), so a commit of another program waits until `body` ends and one
    // under way is waited for (EDBEngineError TableBusy naming the writer once the lock wait
    // is over). Work on the files themselves (a copy) goes in `body`.
    static void withFilesStill(const QStringList &paths, const std::function<void()> &body);
    // The folder of the table (canonical, as key() names the file).
    const QString &folder() const { return m_folder; }
    // The file system through which the tables opened from now on read and write (null: the
    // real one), kept by the application object: a test puts one in between that fails a chosen
    // write as a full disk would. Tables already open keep theirs.
    static void SetFileSystem(vfs::FileSystem *fileSystem);
    // The file system the tables opened from now on use (the real one unless a test put one in
    // between): work on files that must keep step with the tables' commits goes through it too.
    static vfs::FileSystem &FileSystemInUse();
    // The folder that holds the work folders of the runs (empty: none), kept by the application
    // object. A table in it, at any depth, or in the session's private folder is a work table of
    // a run: it opens without synchronous mode. Its commits still go through the journal, so a
    // crash of the process rolls an unfinished one back, but they wait for no disk; every other
    // table syncs at each commit.
    static void SetWorkFolder(const QString &folder);
    // Whether the tables of this folder are work tables of a run (see SetWorkFolder).
    static bool isWorkFolder(const QString &folder);

private:
    SharedTable() = default;
    QString m_key;
    QString m_folder; // of m_key, compared at every start of a transaction
    qint64 m_pid = 0; // a child made by fork() opens its own tables
    std::unique_ptr<px::Table> m_table;
    bool m_exclusive = false;
};
