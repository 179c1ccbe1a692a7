/*
 * Reads and writes the engine's configuration entries, changes a table's language driver, and
 * detects or prevents the use of database folders. Settings pass through GetBdeConfigValue and
 * SetBdeConfigValue, which share the session's configuration object. The folder tests build on
 * IsLockFileHeld, which deletes stale lock files as it goes; TDirTreeHold::Take runs them over the
 * whole tree before it takes its own locks. Those stay until Release or the destructor.
 */
#include "lib/EngineSettings.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FolderHold.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace {

const QString kLocalShare = QStringLiteral("\\SYSTEM\\INIT\\;LOCAL SHARE");
const QString kLevel = QStringLiteral("\\DRIVERS\\PARADOX\\TABLE CREATE\\;LEVEL");
const QString kSharedMemSize = QStringLiteral("\\SYSTEM\\INIT\\;SHAREDMEMSIZE");

struct EntryName {
    QString node;
    QString name;
};

EntryName SplitEntry(const QString &entry) {
    const qsizetype semi = entry.indexOf(u';');
    if (semi < 0)
        DatabaseError(
            QStringLiteral("Chybný název položky konfigurace %1: cesta a název musí oddělovat středník.")
                .arg(entry));
    // "\SYSTEM\INIT\;LOCAL SHARE" gives the node "\SYSTEM\INIT\" with its closing backslash and
    // the name "LOCAL SHARE".
    return {entry.left(semi), entry.mid(semi + 1)};
}

[[noreturn]] void EntryNotFound(const QString &entry) {
    DatabaseError(QStringLiteral("Položka %1 nebyla v konfiguraci nalezena.").arg(entry));
}

// A value that is not a number, or is too large for an int, becomes 0; a missing entry still
// raises.
int IntegerValue(const QString &entry) {
    bool ok = false;
    const int value = GetBdeConfigValue(entry).trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString GetBdeConfigValue(const QString &entry) {
    const EntryName e = SplitEntry(entry);
    bool found = false;
    const QString value = Session().Config().Value(e.node, e.name, &found);
    if (!found)
        EntryNotFound(entry);
    return value;
}

void SetBdeConfigValue(const QString &entry, const QString &value) {
    const EntryName e = SplitEntry(entry);
    TEngineConfig &config = Session().Config();
    bool found = false;
    // The old value is read first, both to refuse an unknown entry and to have something to put
    // back if the save fails.
    const QString old = config.Value(e.node, e.name, &found);
    if (!found)
        EntryNotFound(entry);
    config.SetValue(e.node, e.name, value);
    try {
        config.Save();
    } catch (...) {
        config.SetValue(e.node, e.name, old); // memory stays as the file is
        throw;
    }
}

bool GetBdeLocalShare() {
    return GetBdeConfigValue(kLocalShare).compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
}

void SetBdeLocalShare(bool on) {
    SetBdeConfigValue(kLocalShare, on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

int GetBdeParadoxLevel() {
    return IntegerValue(kLevel);
}

void SetBdeParadoxLevel(int level) {
    SetBdeConfigValue(kLevel, QString::number(level));
}

int GetBdeSharedMemSize() {
    return IntegerValue(kSharedMemSize);
}

void SetBdeSharedMemSize(int size) {
    SetBdeConfigValue(kSharedMemSize, QString::number(size));
}

QString GetBdeConfigFile() {
    return Session().Config().FileName();
}

QString GetBdeConfigDir() {
    const QString file = GetBdeConfigFile();
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

void SetTableLanguageDriver(TTable *table, const QString &driver) {
    // Checked before Close, so a refused table is left as it was.
    if (!table || !table->Active() || !table->Exclusive())
        DatabaseError(QStringLiteral("Table must be opened Exclusive"));
    table->Close();
    try {
        table->SetLanguageDriver(driver);
    } catch (...) {
        // If this Open fails too, its error replaces the first one.
        table->Open();
        throw;
    }
    table->Open();
}

void SetCzechLanguageDriver(TTable *table) {
    SetTableLanguageDriver(table, QStringLiteral("anczechw"));
}

QString GetAliasPath(const QString &alias) {
    TSession &session = Session();
    const QString driver = session.GetAliasDriverName(alias); // raises for an unknown alias
    const QString wanted = driver.compare(QStringLiteral("STANDARD"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("PATH")
                               : QStringLiteral("SERVER NAME");
    for (const QString &param : session.GetAliasParams(alias)) {
        const qsizetype eq = param.indexOf(u'=');
        // Splits at the first "=", so a value may itself contain one; "PATH=C:\DATA" gives
        // "C:\DATA".
        if (eq > 0 && param.left(eq).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return param.mid(eq + 1).trimmed();
    }
    return {};
}

bool IsDirectoryName(const QString &databaseName) {
    return databaseName.isEmpty() || databaseName.contains(u':') || databaseName.contains(u'\\') ||
           databaseName.contains(u'/');
}

bool IsLockFileHeld(const QString &path) {
    const QString file = ExpandLongPath(path);
    if (!QFileInfo::exists(file))
        return false;
    TSession &session = Session();
    if (session.IsLockFileHeld(file))
        return true;
    if (session.RemoveStaleLockFile(file))
        return false;
    // Not removed: a process took it meanwhile, or the folder does not let us delete (a
    // read-only medium). Only a held lock means that someone uses the data.
    return session.IsLockFileHeld(file);
}

// The search stops at the first held file, so stale ones later in the list stay on the disk.
bool IsDirInUse(const QString &dir) {
    for (const char *name : {"PDOXUSRS.LCK", "PDOXUSRS.NET", "PARADOX.LCK"})
        if (IsLockFileHeld(QDir(dir).filePath(QLatin1String(name))))
            return true;
    return false;
}

bool IsDirTreeInUse(const QString &dir) {
    if (IsDirInUse(dir))
        return true;
    QStringList subdirs;
    ListSubdirs(dir, subdirs, true);
    for (const QString &subdir : std::as_const(subdirs))
        if (IsDirInUse(subdir))
            return true;
    return false;
}

// Looks at the table lock only; a held "PDOXUSRS.NET" or "PARADOX.LCK" does not raise here.
void CheckDatabaseNotInUse(const QString &dir) {
    if (IsLockFileHeld(QDir(dir).filePath(QStringLiteral("PDOXUSRS.LCK"))))
        throw EDatabaseInUse(QStringLiteral("Databáze %1 je právě používána").arg(dir));
}

TDirTreeHold::TDirTreeHold() = default;

TDirTreeHold::~TDirTreeHold() {
    Release();
}

bool TDirTreeHold::Take(const QString &dir, QString &busy, TFolderHoldKind kind, TFolderHolder *holder) {
    // A missing folder is a success without a hold, so Holds() can be false after Take gave true.
    if (!QFileInfo(dir).isDir())
        return true;
    // A second hold of a folder this object holds would be refused by the first one.
    for (const QString &root : std::as_const(m_roots))
        if (IsSamePath(dir, root) || IsPathInside(dir, root))
            return true;
    QStringList folders{dir};
    ListSubdirs(dir, folders, true);
    const auto refused = [&](const QString &folder) {
        busy = folder;
        if (holder)
            *holder = TFolderHold::HolderOf(QDir(folder).filePath(QStringLiteral("PDOXUSRS.LCK")));
        return false;
    };
    // Lock files nobody holds are stale and go first: the tree is free unless a process uses it.
    for (const QString &folder : std::as_const(folders))
        if (IsDirInUse(folder))
            return refused(folder);
    // A table opened since holds its folder's lock shared, which refuses the exclusive one; from
    // here on every opening is refused.
    const size_t before = m_files.size();
    // Either the whole tree is held or nothing of this call: m_files keeps the holds of earlier
    // calls in front, and resize(before) destroys just those added here. With 4 held before and a
    // refusal at the third new folder, 6 shrink back to 4.
    try {
        for (const QString &folder : std::as_const(folders)) {
            auto hold = std::make_unique<TFolderHold>();
            if (!hold->Take(QDir(folder).filePath(QStringLiteral("PDOXUSRS.LCK")), kind)) {
                m_files.resize(before);
                return refused(folder);
            }
            m_files.push_back(std::move(hold));
        }
    } catch (...) {
        m_files.resize(before);
        throw;
    }
    // Recorded last, so that a failed Take can be repeated; a root noted too early would make the
    // next call return true with nothing held.
    m_roots << dir;
    return true;
}

// Both lists go together: a root left behind would make a later Take of that folder succeed
// without locks.
void TDirTreeHold::Release() {
    m_files.clear();
    m_roots.clear();
}

// Stops at the first failing hold, so table and reason describe that failure and the folders after
// it are not recovered yet. With nothing held it gives true.
bool TDirTreeHold::RecoverTables(QString &table, QString &reason) {
    for (const auto &hold : m_files)
        if (!hold->RecoverTables(table, reason))
            return false;
    return true;
}

void GetBdeList(QStringList &list) {
    list.clear();
    for (const QString &user : Session().GetNetUserList())
        list << user.left(15);
}

// Asks the session anew, so the count can differ from a list filled earlier.
int GetBdeListCount() {
    return int(Session().GetNetUserList().size());
}
