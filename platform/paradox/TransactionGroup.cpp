#include "platform/paradox/TransactionGroup.h"

#include "platform/core/FileSync.h"
#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/Journal.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Logging.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableImpl.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <algorithm>

namespace px {
namespace {

// Rolls back every table still writing; whether all of them are restored.
bool rollBackWriters(const std::vector<std::shared_ptr<TableImpl>> &writers) {
    bool restored = true;
    for (const auto &t : writers) {
        if (t->isOpen && t->writing())
            t->rollbackInternal();
        restored = restored && !t->broken;
    }
    return restored;
}

// The pages of every table written, then the files synced together (they need no order among
// themselves, only all of them before the moment of commit), then each checked once more.
void writeAndSync(const std::vector<std::shared_ptr<TableImpl>> &writers) {
    std::vector<vfs::File *> toSync;
    for (const auto &t : writers)
        t->commitWrite(toSync);
    vfs::syncTogether(toSync);
    for (const auto &t : writers)
        t->commitCheckWritten();
}

void emptyGroup(vfs::FileSystem &fs, const QString &group) {
    // A commit that failed before the group journal was made (at a sign in another folder)
    // left nothing that asks for pages.
    if (!fs.exists(group))
        return;
    auto file = fs.open(group, vfs::OpenMode::ReadWrite);
    file->truncate(0);
    file->sync();
}

} // namespace

TransactionGroup::TransactionGroup() {
    lock::beginTransaction();
}

TransactionGroup::~TransactionGroup() {
    if (!m_active)
        return;
    try {
        rollback();
    } catch (const std::exception &e) {
        // The tables that could not be restored refuse further use; the journals stay and
        // roll them back when they are next opened (W8).
        qCWarning(lcParadox) << "rollback of a transaction left to the journals:" << e.what();
    }
}

void TransactionGroup::add(Table &table) {
    const std::shared_ptr<TableImpl> &t = table.impl();
    if (!m_active)
        raise(err::NoTransaction, QStringLiteral("Transakce již skončila."));
    if (contains(table))
        return;
    guardIo(err::WriteFailure, [&] { t->beginTransaction(); });
    t->group = this;
    m_members.push_back(t);
}

bool TransactionGroup::contains(const Table &table) const {
    return std::find(m_members.begin(), m_members.end(), table.impl()) != m_members.end();
}

void TransactionGroup::doom(const QString &cause) {
    if (!m_doomed)
        m_cause = cause;
    m_doomed = true;
}

QString TransactionGroup::doomedMessage(const QString &refusal) const {
    return m_cause.isEmpty() ? refusal : m_cause + u'\n' + refusal;
}

void TransactionGroup::memberClosed(TableImpl *member, bool hadChanges) {
    // Closing rolled the member's changes back: the others must not commit alone.
    if (hadChanges)
        m_doomed = true;
    std::erase_if(m_members, [&](const auto &t) { return t.get() == member; });
}

void TransactionGroup::end() noexcept {
    for (const auto &t : m_members) {
        t->group = nullptr;
        t->explicitTransaction = false;
    }
    m_members.clear();
    if (m_active)
        lock::endTransaction();
    m_active = false;
}

void TransactionGroup::rollback() {
    if (!m_active)
        return;
    bool failed = false;
    for (const auto &t : m_members) {
        if (t->isOpen && t->writingUnchanged())
            t->endUnchangedMember(); // only its write lock was taken
        else if (t->isOpen && t->writing())
            t->rollbackInternal();
        failed = failed || t->broken;
    }
    end();
    if (failed)
        raise(err::WriteFailure,
              QStringLiteral("Transakci se nepodařilo úplně odvolat; tabulky se vrátí do původního stavu při "
                             "příštím otevření."));
}

void TransactionGroup::commit() {
    if (!m_active)
        raise(err::NoTransaction, QStringLiteral("Neprobíhá žádná transakce."));
    if (m_doomed) {
        rollback();
        raise(err::TransactionAborted,
              doomedMessage(QStringLiteral(
                  "Transakce byla po chybě zápisu zrušena; žádná z jejích změn nebyla uložena.")));
    }
    // Tables whose write lock was taken and that were left unchanged write nothing; they let go
    // of the lock with the others, after the commit.
    std::vector<std::shared_ptr<TableImpl>> writers, unchanged;
    for (const auto &t : m_members)
        if (t->isOpen && t->writing())
            (t->writingUnchanged() ? unchanged : writers).push_back(t);
    const auto endUnchanged = [&] {
        for (const auto &t : unchanged)
            t->endUnchangedMember();
    };
    try {
        guardIo(err::WriteFailure, [&] { commitAll(writers); });
    } catch (...) {
        for (const auto &t : writers)
            if (t->isOpen && t->writing())
                t->rollbackInternal();
        endUnchanged();
        end();
        throw;
    }
    endUnchanged();
    end();
}

void TransactionGroup::commitAll(std::vector<std::shared_ptr<TableImpl>> &writers) {
    if (writers.empty())
        return;
    if (writers.size() == 1) {
        TableImpl &t = *writers.front();
        t.commitPrepare({});
        std::vector<vfs::File *> toSync;
        t.commitWrite(toSync);
        vfs::syncTogether(toSync);
        t.commitCheckWritten();
        t.commitFinish(false);
        t.commitRelease();
        return;
    }
    // Every file of the transaction carries its commit id, by which recovery tells the
    // transaction's own files from others of the same name.
    quint64 commitId = 0;
    while (commitId == 0)
        commitId = QRandomGenerator::global()->generate64();
    if (commitThroughGroup(writers, commitId))
        return;
    vfs::FileSystem &fs = writers.front()->fs;
    const CommitLink super{
        writers.front()->paths.db +
            QStringLiteral("-mj%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')),
        commitId};
    QStringList journals;
    for (const auto &t : writers)
        journals << t->storage->journalPath();
    Journal::writeSuperJournal(fs, super, journals);
    bool removed = false;
    try {
        for (const auto &t : writers)
            t->commitPrepare(super);
        writeAndSync(writers);
        fs.remove(super.path); // the moment of commit
        removed = true;
        fs.syncDir(QFileInfo(super.path).path());
    } catch (...) {
        if (removed)
            throw; // committed; only the sync of the folder failed
        // Rolled back by the caller; the super-journal goes only when every table is restored,
        // else the journals that name it roll their tables back on the next open.
        const bool restored = rollBackWriters(writers);
        if (restored) {
            try {
                fs.remove(super.path);
            } catch (...) {
            }
        }
        throw;
    }
    // Committed: a journal that cannot be emptied names a removed super-journal and is
    // discarded when its table is next opened.
    for (const auto &t : writers)
        t->commitFinish(true);
    for (const auto &t : writers)
        t->commitRelease();
}

bool TransactionGroup::commitThroughGroup(std::vector<std::shared_ptr<TableImpl>> &writers,
                                          quint64 commitId) {
    // W20: tables whose original pages are all still in memory (no spill wrote a journal of its
    // own) share one group journal beside the first table of the folder that holds most of them
    // (each table elsewhere costs a synced sign).
    // (Each writer's folder is found once: the choice compares every pair.)
    std::vector<QString> folders;
    folders.reserve(writers.size());
    for (const auto &t : writers)
        folders.push_back(QFileInfo(t->paths.db).path());
    const auto inFolder = [&](const QString &folder) {
        return std::count(folders.begin(), folders.end(), folder);
    };
    std::size_t leadIndex = 0;
    for (std::size_t i = 1; i < writers.size(); ++i)
        if (inFolder(folders[i]) > inFolder(folders[leadIndex]))
            leadIndex = i;
    TableImpl &lead = *writers[leadIndex];
    vfs::FileSystem &fs = lead.fs;
    for (const auto &t : writers)
        if (&t->fs != &fs || t->storage->journalWritten())
            return false;
    const CommitLink group{lead.paths.group, commitId};
    if (Journal::groupInUse(fs, group.path))
        return false; // still needed by tables of an earlier group that crashed
    std::vector<Journal::GroupMember> members;
    {
        // Every table's readers shut out first, then each folder's change stamp moved on once
        // (W21), before anything is written.
        lock::StampBatch stamps;
        for (const auto &t : writers) {
            t->commitPrepareGroup();
            members.push_back({t->paths.db, &t->storage->journal()});
        }
        stamps.flush();
    }
    try {
        // A table in another folder is found from its sign only: every such sign goes to the
        // disk together with the group journal, before any page (so a member of another folder
        // whose folder holds no sign of the commit was never written, Journal.h). The signs
        // beside the group journal only tell readers of a write: the opening finds the group
        // journal itself.
        const QString folder = QFileInfo(group.path).path();
        ReferenceNames names(fs);
        DurableStep durable;
        for (std::size_t i = 0; i < writers.size(); ++i)
            if (folders[i] != folder)
                writers[i]->storage->groupSign(group, &durable, &names);
        Journal::writeGroup(fs, group, members, durable, &names);
        for (std::size_t i = 0; i < writers.size(); ++i)
            if (folders[i] == folder)
                writers[i]->storage->groupSign(group, nullptr, &names);
        durable.sync(fs);
        writeAndSync(writers);
        auto file = fs.open(group.path, vfs::OpenMode::ReadWrite);
        file->truncate(0); // the moment of commit; nothing below raises
        try {
            file->sync();
        } catch (const vfs::EInOutError &e) {
            // As for the journal of one table (W5): the commit stays, the failed sync is logged.
            qCWarning(lcParadox) << "commit of" << group.path << "not synced:" << e.Message();
        }
    } catch (...) {
        // Every member back as it was; only then the group journal may go, else the next
        // opening of each table finishes the rollback from it.
        const bool restored = rollBackWriters(writers);
        if (restored) {
            try {
                emptyGroup(fs, group.path);
            } catch (...) {
                // The pages are back but the group journal still asks for them: the tables
                // refuse further changes until reopened, which finds nothing left to undo.
                for (const auto &t : writers)
                    t->broken = true;
            }
        }
        throw;
    }
    for (const auto &t : writers)
        t->commitFinish(true);
    for (const auto &t : writers)
        t->commitRelease();
    return true;
}

} // namespace px
