/*
 * Keeps what the program's databases share: the registered databases, the aliases and the lock
 * files of the control and private folders. A database asked for by name is looked up among the
 * registered ones, and a temporary one is made from an alias or a folder when there is none.
 * Aliases are read from the engine configuration, changed in memory and written back only by
 * SaveConfigFile. Opening the session takes the lock files, so the folders must be set before it;
 * closing it closes the databases first and releases the lock files after them. Table, lock and
 * password work is handed on to the engine.
 */
#include "platform/db/TSession.h"

#include "platform/core/Application.h"
#include "platform/core/FileSystems.h"
#include "platform/db/DbConsts.h"
#include "platform/db/Logging.h"
#include "platform/db/PxBuffers.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TableStructure.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/LockWait.h"
#include "platform/paradox/Passwords.h"
#include "platform/paradox/Table.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>

#include <algorithm>

namespace {

const QString kDatabasesNode = QStringLiteral("\\DATABASES\\");
constexpr int kSystemFileError = 0x2101; // a system file of the engine cannot be opened
const QString kDbInfo = QStringLiteral("\\DB INFO\\");

// For the alias DATA this gives \DATABASES\DATA\DB INFO\, the node that holds its type and
// parameters.
QString aliasNode(const QString &name) {
    return kDatabasesNode + name + kDbInfo;
}

// AddAlias refuses such names, and DatabaseFolder takes them as a path without looking at the
// disk.
bool looksLikeFolder(const QString &name) {
    return name.contains(u'/') || name.contains(u'\\') || name.contains(u':');
}

} // namespace

// The first entry with the name wins, compared without regard to case or surrounding blanks. Only
// the first equals sign divides, so "PATH=C:\a=b" gives "C:\a=b". A missing entry and one without
// a value both give empty text.
QString ParamValue(const QStringList &params, const QString &name) {
    for (const QString &p : params) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1).trimmed();
    }
    return {};
}

TSession &Session() {
    return TSession::Default();
}

namespace {
// The session of the current application object, made on first use.
struct SessionSlot {
    // Owned by the application object's state, so another application object gets a session of its
    // own.
    std::unique_ptr<TSession> session;
};
} // namespace

TSession &TSession::Default() {
    std::unique_ptr<TSession> &session = CurrentApplication().State<SessionSlot>().session;
    if (!session)
        session.reset(new TSession());
    return *session;
}

TSession::TSession() {
    LoadAliases();
}

TSession::~TSession() {
    // Its databases close and its lock files go with it (a test's application object ends).
    try {
        // An exception that left a destructor would end the program, so a failure to close is only
        // logged.
        Close();
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "closing the session:" << e.what();
    } catch (...) {
        qCWarning(lcDb) << "closing the session failed";
    }
}

void TSession::CheckInactive() const {
    if (m_active)
        DatabaseError(QStringLiteral(
            "Tuto vlastnost relace databázového stroje nelze měnit, když je relace otevřena."));
}

void TSession::SetNetFileDir(const QString &folder) {
    // Setting the same folder again is allowed even while the session is open; only a real change
    // needs it closed.
    if (folder == m_netFileDir)
        return;
    CheckInactive();
    m_netFileDir = folder;
}

void TSession::SetPrivateDir(const QString &folder) {
    if (folder == m_privateDir)
        return;
    CheckInactive();
    m_privateDir = folder;
}

QString TSession::NetUserName() const {
    return m_userName.isEmpty() ? px::lock::userName() : m_userName;
}

void TSession::SetNetUserName(const QString &name) {
    m_userName = name;
    px::lock::setUserName(name);
}

bool TSession::InTransaction() const {
    return std::any_of(m_databases.begin(), m_databases.end(),
                       [](const TDatabase *db) { return db->InTransaction(); });
}

int TSession::LockWaitMilliseconds() const {
    return px::lock::waitMilliseconds();
}

void TSession::SetLockWaitMilliseconds(int ms) {
    px::lock::setWaitMilliseconds(ms);
}

TLockWait::TLockWait() : m_wait(std::make_unique<px::lock::Wait>()) {}

TLockWait::~TLockWait() = default;

void TLockWait::Pause(int ms) {
    m_wait->pause(ms);
}

void TSession::SetKeepConnections(bool keep) {
    m_keepConnections = keep;
    // Temporary databases that lost their last dataset while connections were being kept would
    // otherwise stay open, so they are closed at once.
    if (!keep)
        DropConnections();
}

// Does nothing when the state would not change. A failed opening leaves the session inactive and
// without lock files, so it can be tried again once the cause is gone.
void TSession::SetActive(bool active) {
    if (active == m_active)
        return;
    if (!active) {
        // Databases from the last to the first, their datasets with them.
        for (auto it = m_databases.rbegin(); it != m_databases.rend(); ++it)
            (*it)->Close();
        // Collected before deleting, because a database that goes away may be taken out of
        // m_databases, which would break a loop over that list. Databases that are not temporary
        // are closed but stay registered.
        std::vector<TDatabase *> temporary;
        for (TDatabase *db : m_databases)
            if (db->Temporary())
                temporary.push_back(db);
        for (TDatabase *db : temporary)
            delete db;
        // Released only after the databases are closed, so that the folders stay marked as used as
        // long as tables may be open.
        m_netFile.reset();
        m_privateLock.reset();
        m_active = false;
        return;
    }
    // The engine cannot start without its configuration: an error of the system category.
    if (!m_config.LoadError().isEmpty())
        EngineError(kSystemFileError, m_config.LoadError());
    // Given to the lock layer again before the lock files are opened, so that the locks of this
    // session are taken under the chosen name.
    if (!m_userName.isEmpty())
        px::lock::setUserName(m_userName);
    // Kept in locals until every check has passed: an error further down releases them on the way
    // out and leaves the members untouched.
    std::shared_ptr<px::lock::LockFile> netFile, privateLock;
    if (!m_netFileDir.isEmpty()) {
        if (!QFileInfo(m_netFileDir).isDir())
            EngineError(px::err::LockFileError, QStringLiteral("Sdílená řídicí složka %1 neexistuje.")
                                                    .arg(QDir::toNativeSeparators(m_netFileDir)));
        netFile = px::lock::LockFile::open(m_netFileDir + QStringLiteral("/PDOXUSRS.NET"));
    }
    if (!m_privateDir.isEmpty()) {
        if (!QFileInfo(m_privateDir).isDir())
            EngineError(
                px::err::InvalidDir,
                QStringLiteral("Soukromá složka %1 neexistuje.").arg(QDir::toNativeSeparators(m_privateDir)));
        privateLock = px::lock::LockFile::open(m_privateDir + QStringLiteral("/PARADOX.LCK"));
        px::lock::Conflict conflict;
        // The exclusive lock lets only one session at a time use the private folder. On a refusal,
        // conflict names the user who has it, for the message.
        if (!privateLock->tryLock(px::lock::tableResource(QStringLiteral("PARADOX.LCK"), 0),
                                  px::lock::Mode::Exclusive, this, &conflict))
            EngineError(dbierr::DirLocked,
                        QStringLiteral("Soukromou složku %1 již používá jiný program (%2).")
                            .arg(QDir::toNativeSeparators(m_privateDir), conflict.user));
    }
    m_netFile = std::move(netFile);
    m_privateLock = std::move(privateLock);
    m_active = true;
}

// --- aliases -------------------------------------------------------------------------------

void TSession::LoadAliases() {
    // Only aliases that came from the configuration are dropped and read anew; those added for
    // this session survive.
    std::erase_if(m_aliases, [](const Alias &a) { return a.persistent; });
    for (const QString &node : m_config.Nodes(kDatabasesNode)) {
        if (!node.endsWith(kDbInfo, Qt::CaseInsensitive))
            continue;
        Alias alias;
        alias.name = node.mid(kDatabasesNode.size(), node.size() - kDatabasesNode.size() - kDbInfo.size());
        alias.persistent = true;
        for (const QString &name : m_config.Names(node)) {
            const QString value = m_config.Value(node, name);
            if (name.compare(QStringLiteral("TYPE"), Qt::CaseInsensitive) == 0)
                alias.driver = value;
            else
                alias.params << name + u'=' + value;
        }
        // A name already in the list is skipped, so a session alias hides one of the same name in
        // the file, and of two equal names in the file the first is kept.
        if (!alias.name.isEmpty() && !FindAlias(alias.name))
            m_aliases.push_back(std::move(alias));
    }
}

const TSession::Alias *TSession::FindAlias(const QString &name) const {
    for (const Alias &a : m_aliases)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

TSession::Alias *TSession::FindAlias(const QString &name) {
    return const_cast<Alias *>(std::as_const(*this).FindAlias(name));
}

// The name must not be blank, look like a path or repeat an existing alias in any letter case.
// Whether the alias is later written to the file depends on the configuration mode at the moment
// of adding.
void TSession::AddAlias(const QString &name, const QString &driver, const QStringList &params) {
    if (name.trimmed().isEmpty() || looksLikeFolder(name))
        EngineError(px::err::InvalidParam, QStringLiteral("Název aliasu '%1' není platný.").arg(name));
    if (FindAlias(name))
        EngineError(px::err::InvalidParam, QStringLiteral("Alias %1 již existuje.").arg(name));
    m_aliases.push_back({name, driver, params, (m_configMode & cfmPersistent) != 0});
    m_deletedPersistent.removeAll(name);
}

void TSession::AddStandardAlias(const QString &name, const QString &path, const QString &defaultDriver) {
    QStringList params{QStringLiteral("PATH=") + path};
    if (!defaultDriver.isEmpty())
        params << QStringLiteral("DEFAULT DRIVER=") + defaultDriver;
    AddAlias(name, QStringLiteral("STANDARD"), params);
}

void TSession::ModifyAlias(const QString &name, const QStringList &params) {
    Alias *alias = FindAlias(name);
    if (!alias)
        EngineError(px::err::UnknownDatabase, QStringLiteral("Alias %1 neexistuje.").arg(name));
    // Each entry replaces the one of the same name and the others stay. With PATH=A and DEFAULT
    // DRIVER=X, the change "path=B" leaves DEFAULT DRIVER=X and then path=B, since the new entry
    // goes to the end.
    for (const QString &p : params) {
        const QString key = p.section(u'=', 0, 0).trimmed();
        alias->params.removeIf([&](const QString &old) {
            return old.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0;
        });
        alias->params << p;
    }
}

void TSession::DeleteAlias(const QString &name) {
    const Alias *alias = FindAlias(name);
    if (!alias)
        return; // nothing to delete
    // The name is noted so that SaveConfigFile also removes the alias from the file. This must
    // come before the erasing, after which the pointer is no longer valid.
    if (alias->persistent)
        m_deletedPersistent << alias->name;
    std::erase_if(m_aliases, [&](const Alias &a) { return a.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// Tells whether the alias is visible in the current configuration mode, not just whether it
// exists: the virtual mode shows both kinds, the others their own. FindAlias ignores the mode, so
// the driver and parameters of a hidden alias can still be read.
bool TSession::IsAlias(const QString &name) const {
    const Alias *a = FindAlias(name);
    if (!a)
        return false;
    return (m_configMode & cfmVirtual) ||
           (a->persistent ? (m_configMode & cfmPersistent) : (m_configMode & cfmSession));
}

QStringList TSession::GetAliasNames() const {
    QStringList names;
    for (const Alias &a : m_aliases)
        if (IsAlias(a.name))
            names << a.name;
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString TSession::GetAliasDriverName(const QString &name) const {
    const Alias *a = FindAlias(name);
    if (!a)
        EngineError(px::err::UnknownDatabase, QStringLiteral("Alias %1 neexistuje.").arg(name));
    return a->driver;
}

QStringList TSession::GetAliasParams(const QString &name) const {
    const Alias *a = FindAlias(name);
    if (!a)
        EngineError(px::err::UnknownDatabase, QStringLiteral("Alias %1 neexistuje.").arg(name));
    return a->params;
}

void TSession::SaveConfigFile() {
    // Built on a copy: an alias the file cannot hold leaves the configuration as the file is.
    TEngineConfig config = m_config;
    // Deletions come before the writing, so a name deleted and then added again as persistent ends
    // up in the file.
    for (const QString &name : std::as_const(m_deletedPersistent))
        config.RemoveNode(kDatabasesNode + name + u'\\');
    for (const Alias &a : m_aliases) {
        if (!a.persistent)
            continue;
        // The whole node is removed before it is written again; otherwise parameters that the
        // alias no longer has would remain in the file.
        config.RemoveNode(kDatabasesNode + a.name + u'\\');
        config.SetValue(aliasNode(a.name), QStringLiteral("TYPE"), a.driver);
        for (const QString &p : a.params) {
            const qsizetype eq = p.indexOf(u'=');
            // An entry without an equals sign or without a name before it cannot be stored as a
            // name and value, so it is left out.
            if (eq > 0)
                config.SetValue(aliasNode(a.name), p.left(eq).trimmed(), p.mid(eq + 1).trimmed());
        }
    }
    config.Save();
    // Reached only when Save has not thrown. Until then the old configuration and the list of
    // deletions are kept, so saving can be repeated.
    m_config = std::move(config);
    m_deletedPersistent.clear();
}

// --- databases -----------------------------------------------------------------------------

void TSession::AddDatabase(TDatabase *database) {
    // Added at the end, so the list keeps the order of registration, which SetActive walks
    // backwards when closing.
    m_databases.push_back(database);
}

void TSession::RemoveDatabase(TDatabase *database) {
    std::erase(m_databases, database);
}

TDatabase *TSession::FindDatabase(const QString &name) const {
    for (TDatabase *db : m_databases)
        if (db->DatabaseName().compare(name, Qt::CaseInsensitive) == 0)
            return db;
    return nullptr;
}

// Opens the session too if need be. A temporary database made here belongs to the session:
// CloseDatabase, DropConnections or the closing of the session deletes it, so the caller must not
// delete it or keep the pointer past that.
TDatabase *TSession::OpenDatabase(const QString &name) {
    Open();
    TDatabase *db = FindDatabase(name);
    if (!db) {
        // Resolved before the object is made, so an unknown name raises with nothing to clean up.
        const QString folder = DatabaseFolder(name); // raises for an unknown name
        db = new TDatabase(this);
        db->m_temporary = true;
        db->SetDatabaseName(name);
        if (FindAlias(name))
            db->SetAliasName(name);
        else
            db->SetParams({QStringLiteral("PATH=") + folder});
    }
    try {
        db->Open();
    } catch (...) {
        // A temporary database that does not open is deleted before the error goes on to the
        // caller; one that the program registered itself is kept.
        if (db->Temporary())
            delete db;
        throw;
    }
    return db;
}

void TSession::CloseDatabase(TDatabase *database) {
    if (!database)
        return;
    database->Close();
    // Asked after Close, so datasets that closing has detached no longer count. When the database
    // is deleted here, the caller's pointer is dead.
    if (database->Temporary() && database->DataSetCount() == 0)
        delete database;
}

void TSession::DropConnections() {
    // Gathered into a list of its own first, because CloseDatabase deletes these databases and may
    // thereby change m_databases during the walk.
    std::vector<TDatabase *> unused;
    for (TDatabase *db : m_databases)
        if (db->Temporary() && db->DataSetCount() == 0)
            unused.push_back(db);
    for (TDatabase *db : unused)
        CloseDatabase(db);
}

QStringList TSession::GetDatabaseNames() const {
    QStringList names = GetAliasNames();
    // Temporary databases are left out, as they exist only because something was opened by name; a
    // database named like an alias is listed once.
    for (const TDatabase *db : m_databases)
        if (!db->Temporary() && !names.contains(db->DatabaseName(), Qt::CaseInsensitive))
            names << db->DatabaseName();
    names.sort(Qt::CaseInsensitive);
    return names;
}

// The order of the lookup matters: a registered database wins over an alias of the same name, and
// an alias over a folder. An empty name gives an empty folder without an error, and a bare name
// counts as a folder only if it exists on the disk.
QString TSession::DatabaseFolder(const QString &name) const {
    if (name.isEmpty())
        return {};
    if (const TDatabase *db = FindDatabase(name))
        return db->Directory();
    if (const Alias *a = FindAlias(name))
        return ParamValue(a->params, QStringLiteral("PATH"));
    if (looksLikeFolder(name) || QFileInfo(name).isDir())
        return name;
    EngineError(px::err::UnknownDatabase,
                QStringLiteral("Databáze %1 neexistuje (není to databáze, alias ani složka).").arg(name));
}

// --- the engine ----------------------------------------------------------------------------

TEngineVersion TSession::GetEngineVersion() const {
    return {100, 100, QDate(2025, 1, 1), QTime(0, 0)};
}

TEngineSysConfig TSession::GetSysConfig() const {
    TEngineSysConfig c;
    c.LocalShare = m_config.Value(QStringLiteral("\\SYSTEM\\INIT\\"), QStringLiteral("LOCAL SHARE"))
                       .compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    // The file system examined is that of the shared control folder or, when none is set, that of
    // the current folder.
    const QStorageInfo storage(m_netFileDir.isEmpty() ? QDir::currentPath() : m_netFileDir);
    c.NetType = QString::fromLatin1(storage.fileSystemType());
    c.NetShare = IsNetworkFileSystem(storage.fileSystemType());
    c.UserName = NetUserName();
    c.IniFile = m_config.FileName();
    c.LangDriver = m_config.Value(QStringLiteral("\\DRIVERS\\PARADOX\\INIT\\"), QStringLiteral("LANGDRIVER"));
    return c;
}

TEngineSysInfo TSession::GetSysInfo() const {
    TEngineSysInfo i;
    i.BufSpace = 32 * 1024;
    i.HeapSpace = 0;
    i.Drivers = 1;
    i.Clients = 1;
    i.Sessions = 1;
    i.Databases = int(std::count_if(m_databases.begin(), m_databases.end(),
                                    [](const TDatabase *db) { return db->Connected(); }));
    i.Cursors = int(SharedTable::openTables().size());
    return i;
}

QStringList TSession::GetNetUserList() const {
    // Without the shared lock file, that is with the session closed or no control folder set, only
    // this user can be named.
    if (!m_netFile)
        return {NetUserName()};
    return m_netFile->users();
}

void TSession::AddPassword(const QString &password) {
    // The engine is given only the checksum of the password, and RemovePassword finds the entry by
    // computing the same checksum again.
    px::addPasswordChecksum(PxPasswordChecksum(password));
}

void TSession::RemovePassword(const QString &password) {
    px::removePasswordChecksum(PxPasswordChecksum(password));
}

void TSession::RemoveAllPasswords() {
    px::forgetPasswords();
}

QString TSession::FindTableFile(const QString &path) const {
    return px::Table::findTableFile(path);
}

bool TSession::TableFileExists(const QString &path) const {
    return px::Table::exists(path);
}

void TSession::DeleteTableFiles(const QString &path) {
    px::Table::deleteTable(path);
}

bool TSession::IsLockFileHeld(const QString &path) const {
    return px::lock::isHeld(path);
}

bool TSession::RemoveStaleLockFile(const QString &path) {
    return px::lock::removeIfStale(path);
}

void TSession::CreateTable(const QString &path, const TTableStructure &structure) {
    // An existing table is never overwritten: the engine raises an error instead, which
    // CreateTableIfMissing relies on.
    px::Table::create(path, pxadapt::ToEngineDef(structure), px::CreateMode::FailIfExists);
}

// Returns empty text when the table was created here, otherwise the file of the table that already
// existed, so the caller can tell a new table from an old one.
QString TSession::CreateTableIfMissing(const QString &path, const TTableStructure &structure) {
    QString existing = px::Table::findTableFile(path);
    if (!existing.isEmpty())
        return existing;
    try {
        CreateTable(path, structure);
        return {};
    } catch (const EDBEngineError &e) {
        // Between the search above and the creation another process may have made the table. Only
        // that error is taken as success; any other goes on to the caller.
        if (e.ErrorCode() != dbierr::FileExists)
            throw;
    }
    // Made meanwhile by someone else: treat it as an existing table.
    existing = px::Table::findTableFile(path);
    // If the other table cannot be found by now, the path asked for is returned, because empty
    // text would mean that it was created here.
    return existing.isEmpty() ? path : existing;
}

// Rebuilds the table with its own fields but with the key, secondary indexes, sort order and code
// page of the given structure. The whole definition is put together in memory first, so an error
// before the last step leaves the table as it was.
void TSession::RepairTable(const QString &path, const TTableStructure &structure) {
    const px::TableDef wanted = pxadapt::ToEngineDef(structure);
    const std::unique_ptr<px::Table> table = px::Table::open(path);
    px::TableDef def = table->def();
    def.keyFieldCount = wanted.keyFieldCount;
    def.secondary.clear();
    for (const px::IndexDef &index : wanted.secondary) {
        px::IndexDef mapped = index;
        mapped.fields.clear();
        for (int pos : index.fields) {
            // Positions in the wanted structure need not match those in the file, so index fields
            // are translated by name: if an index uses wanted field 2 and the table has that name
            // at 3, the mapped index gets 3.
            const QString &name = wanted.fields[std::size_t(pos)].name;
            const int at = table->def().fieldIndex(name);
            if (at < 0)
                throw EDBEngineError(dbierr::InvalidFieldName,
                                     QStringLiteral("Tabulku %1 nelze opravit: chybí pole %2 indexu %3.")
                                         .arg(structure.Name, name, index.name));
            mapped.fields.push_back(at);
        }
        def.secondary.push_back(mapped);
    }
    def.sortOrder = wanted.sortOrder;
    def.codePage = wanted.codePage;
    table->restructure(def);
}
