/*
 * Keeps the parameters, folders and shared-data connection of one run. Load reads a local half
 * from this station's file and a shared half from the shared data root; Save writes back the
 * halves it may touch. The shared paths derive from m_netFileDir, so changing that field redirects
 * them together. ConnectData relies on it: it opens the database session, makes missing tables and
 * settles the creation stamp, whose seed the seals of the user rows depend on. OpenSession then
 * records the user's work until CloseSession, and ChangeSharedFolder repeats the connection
 * elsewhere or returns to the old folder.
 */
#include "system/PrgParam.h"

#include "lib/EngineSettings.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/VersionInfo.h"
#include "lib/WaitCursor.h"
#include "platform/core/Formatting.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/CreateTables.h"
#include "system/FolderLayout.h"
#include "system/GlobalTransaction.h"
#include "system/ImageRows.h"
#include "system/Logging.h"
#include "system/ProgramVariant.h"
#include "system/Sessions.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"
#include "system/Users.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtCore/QUuid>

#include <cmath>

namespace {

const QString kCfgName = QStringLiteral("Varnel.cfg");
const QString kDataConnect = QStringLiteral("DataConnect");
const QString kLogon = QStringLiteral("Logon");
const QString kParam = QStringLiteral("Param");
const QString kKdyPouziti = QStringLiteral("KdyPouziti");
const QString kKdyZaloha = QStringLiteral("KdyZaloha");
const QString kAppStarted = QStringLiteral("AppStarted");
const QString kKdy = QStringLiteral("Kdy");
const QString kSpravce = QStringLiteral("Správce");

// Keys of the data groups in the sections of the stamps.
const char *const kGroupKeys[dgCount] = {"Sestavy", "SeznamyProgramu", "SystemoveTabulky", "PohledyAFiltry",
                                         "UzivatelskaNastaveni"};

QString newStationId() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// "<name without extension> N.bak" beside the file, N the first free number from 1.
QString freeBackupName(const QString &fileName) {
    const QString base = CutFileExt(fileName);
    // With "Varnel 1.bak" and "Varnel 2.bak" present, Varnel.cfg gets "Varnel 3.bak"; an earlier
    // backup is not overwritten.
    for (int n = 1;; ++n) {
        const QString candidate = base + u' ' + QString::number(n) + QStringLiteral(".bak");
        if (!EntryExists(candidate))
            return candidate;
    }
}

// Whether the bytes can be Windows-1250 text.
bool isWindows1250Text(const QByteArray &bytes) {
    bool high = false;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // NUL and the bytes Windows-1250 leaves undefined never occur in its text.
        if (b == 0 || b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            return false;
        high = high || b >= 0x80;
    }
    // Plain ASCII reads the same in both encodings, so it passes; so does an empty file.
    if (!high)
        return true;
    // Letters beyond ASCII that read as well-formed UTF-8 mean a file written in UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The text is not needed, the decoding just sets the error flag. The bytes C3 A1 form a valid
    // UTF-8 letter and, if nothing else is ill-formed, the file is refused; E1 followed by an
    // ASCII letter is an error in UTF-8, so the file passes as Windows-1250.
    [[maybe_unused]] const QString decoded = utf8.decode(bytes);
    return utf8.hasError();
}

} // namespace

TBoPrgParam::TBoPrgParam(TSystemApp &app)
    : m_app(app), m_sessions(std::make_unique<TBoSeznamSession>(&app.DbSession(), &app.DbSeznamSession())) {}

TBoPrgParam::~TBoPrgParam() = default;

// ---- parameters files ------------------------------------------------------------------------

QString TBoPrgParam::GetCfgFileName() const {
    return JoinPath(GetDataPrgDir(), kCfgName);
}

QString TBoPrgParam::GetNetCfgFileName() const {
    return JoinPath(GetNetDataPrgDir(), kCfgName);
}

// True means the file may be read, and a file that does not exist yet counts as such. On false the
// defaults apply, and keep tells what became of the bad file: false when it was renamed and a new
// one may be written, true when it still lies there and must not be touched.
bool TBoPrgParam::CheckCfgFile(const QString &fileName, QStringList &messages, bool &keep) {
    keep = false;
    const QString path = ExpandLongPath(fileName);
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        const QByteArray bytes = file.readAll();
        // Reading can fail after a successful open and leave the bytes incomplete, so the error is
        // tested before the text.
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
        else if (!isWindows1250Text(bytes))
            problem = QStringLiteral("není textem v kódování Windows-1250");
        // Closed before the rename below, which Windows refuses while this handle is open.
        file.close();
    }
    if (problem.isEmpty())
        return true;
    qCWarning(lcSystem) << "unusable parameters file" << path << problem;
    const QString backup = freeBackupName(path);
    if (QFile::rename(path, backup)) {
        messages << QStringLiteral("Soubor parametrů %1 nelze použít (%2). Program použije výchozí hodnoty; "
                                   "původní soubor je uložen jako %3.")
                        .arg(QDir::toNativeSeparators(path), problem, QDir::toNativeSeparators(backup));
    } else {
        keep = true;
        messages << QStringLiteral("Soubor parametrů %1 nelze použít (%2) a nelze jej ani uschovat. Program "
                                   "použije výchozí hodnoty a soubor ponechá beze změny.")
                        .arg(QDir::toNativeSeparators(path), problem);
    }
    return false;
}

void TBoPrgParam::LoadLocal() {
    // The defaults given here equal the values Load has set before, so a file with missing keys
    // leaves the same state as no file.
    const TExIniFile ini(GetCfgFileName());
    m_idStanice = ini.ReadString(kDataConnect, QStringLiteral("IdStanice"), QString());
    m_netFileDir = ini.ReadString(kDataConnect, QStringLiteral("NetFileDir"), GetRootDir());
    m_lastIni = ini.ReadString(kLogon, QStringLiteral("LastIni"), QString());
    m_lastUser = ini.ReadString(kLogon, QStringLiteral("LastUser"), kSpravce);
    m_intervalProZalohy = ini.ReadInteger(kParam, QStringLiteral("IntervalProZalohy"), 0);
    // The stamps of dgSestavy belong to this station and live in the local file; LoadShared begins
    // with the group after it.
    const QString key = QLatin1String(kGroupKeys[dgSestavy]);
    m_kdyPouziti[dgSestavy] = ini.ReadDateTime(kKdyPouziti, key, TDateTime(0));
    m_kdyZaloha[dgSestavy] = ini.ReadDateTime(kKdyZaloha, key, TDateTime(0));
}

void TBoPrgParam::LoadShared() {
    const TExIniFile ini(GetNetCfgFileName());
    for (int g = dgSeznamyProgramu; g < dgCount; ++g) {
        const QString key = QLatin1String(kGroupKeys[g]);
        m_kdyPouziti[std::size_t(g)] = ini.ReadDateTime(kKdyPouziti, key, TDateTime(0));
        m_kdyZaloha[std::size_t(g)] = ini.ReadDateTime(kKdyZaloha, key, TDateTime(0));
    }
}

void TBoPrgParam::Load() {
    // Everything returns to its default first: a repeated Load must not keep former values when a
    // file turns out to be unusable.
    m_idStanice.clear();
    m_netFileDir = GetRootDir();
    m_lastIni.clear();
    m_lastUser = kSpravce;
    m_intervalProZalohy = 0;
    m_kdyPouziti.fill(TDateTime(0));
    m_kdyZaloha.fill(TDateTime(0));

    QStringList messages;
    // The local half goes first, because the NetFileDir read by LoadLocal decides which file
    // GetNetCfgFileName means below.
    const bool localUsable = CheckCfgFile(GetCfgFileName(), messages, m_keepLocal);
    if (localUsable)
        LoadLocal();
    // With the shared data root at the root, both halves live in the one local file.
    if (IsSamePath(GetNetDataPrgDir(), GetDataPrgDir())) {
        // One file needs one verdict: a second check of a file that could not be renamed would
        // report it twice.
        m_keepShared = m_keepLocal;
        if (localUsable)
            LoadShared();
    } else if (CheckCfgFile(GetNetCfgFileName(), messages, m_keepShared)) {
        LoadShared();
    }
    // Shown after both halves are done, so two unusable files give one box.
    if (!messages.isEmpty())
        MsgWarning(QString(), messages.join(QStringLiteral("\n\n")));

    const bool idMissing = m_idStanice.isEmpty();
    if (idMissing)
        m_idStanice = newStationId();
    // The unusable file is still in place and must not be written, so a new station identity holds
    // for this run only.
    if (m_keepLocal)
        return;
    // Reached on a first start and also when CheckCfgFile has just renamed the file away: a
    // complete file is written, then copied.
    if (!EntryExists(GetCfgFileName())) {
        Save();
        BackupCfgFile();
    } else if (idMissing) {
        // Written at once: a run that ends abnormally must not lose the station's identity.
        TExIniFile ini(GetCfgFileName());
        ini.WriteString(kDataConnect, QStringLiteral("IdStanice"), m_idStanice);
        ini.UpdateFile();
    }
}

void TBoPrgParam::Save() {
    // The halves are guarded separately: a local file that must stay untouched does not stop the
    // shared stamps from being saved, and the other way round.
    if (!m_keepLocal) {
        ForceFolders(GetDataPrgDir());
        TExIniFile ini(GetCfgFileName());
        ini.WriteString(kDataConnect, QStringLiteral("IdStanice"), m_idStanice);
        ini.WriteString(kDataConnect, QStringLiteral("NetFileDir"), m_netFileDir);
        ini.WriteString(kLogon, QStringLiteral("LastIni"), m_lastIni);
        ini.WriteString(kLogon, QStringLiteral("LastUser"), m_lastUser);
        ini.WriteInteger(kParam, QStringLiteral("IntervalProZalohy"), m_intervalProZalohy);
        const QString key = QLatin1String(kGroupKeys[dgSestavy]);
        ini.WriteDateTime(kKdyPouziti, key, m_kdyPouziti[dgSestavy]);
        ini.WriteDateTime(kKdyZaloha, key, m_kdyZaloha[dgSestavy]);
        ini.UpdateFile();
    }
    if (!m_keepShared) {
        // Opened after the local half has been written out and its object is gone. When both names
        // mean the same file, these keys are added to the finished local half.
        TExIniFile ini(GetNetCfgFileName());
        for (int g = dgSeznamyProgramu; g < dgCount; ++g) {
            const QString key = QLatin1String(kGroupKeys[g]);
            ini.WriteDateTime(kKdyPouziti, key, m_kdyPouziti[std::size_t(g)]);
            ini.WriteDateTime(kKdyZaloha, key, m_kdyZaloha[std::size_t(g)]);
        }
        ini.UpdateFile();
    }
}

QString TBoPrgParam::BackupCfgFile() const {
    const QString local = ExpandLongPath(GetCfgFileName());
    // Without a file there is nothing to copy, and the empty result tells the caller so; a failed
    // copy raises instead.
    if (!QFileInfo::exists(local))
        return {};
    const QString backup = freeBackupName(local);
    if (!QFile::copy(local, backup))
        throw EInOutError(QStringLiteral("Soubor %1 nelze zkopírovat do %2.")
                              .arg(QDir::toNativeSeparators(local), QDir::toNativeSeparators(backup)));
    return backup;
}

// ---- running marker --------------------------------------------------------------------------

void TBoPrgParam::SetAppStarted() {
    // In a file that must stay untouched no marker is kept, and GetAppStarted answers empty for it
    // too.
    if (m_keepLocal)
        return;
    ForceFolders(GetDataPrgDir());
    TExIniFile ini(GetCfgFileName());
    // The entry stays until ClearAppStarted erases its section. Read before this call, a non-empty
    // GetAppStarted therefore means that the former run did not get as far as clearing it.
    ini.WriteString(kAppStarted, kKdy, FormatDateTime(QStringLiteral("ddddd tt"), TDateTime::now()));
    ini.UpdateFile();
}

void TBoPrgParam::ClearAppStarted() {
    if (m_keepLocal || !EntryExists(GetCfgFileName()))
        return;
    TExIniFile ini(GetCfgFileName());
    ini.EraseSection(kAppStarted);
    ini.UpdateFile();
}

QString TBoPrgParam::GetAppStarted() const {
    if (m_keepLocal || !EntryExists(GetCfgFileName()))
        return {};
    return TExIniFile(GetCfgFileName()).ReadString(kAppStarted, kKdy, QString());
}

// ---- session of this run -------------------------------------------------------------------

void TBoPrgParam::OpenSession(qint32 userId, const QString &userName, const QString &iniFileName) {
    // The two names are just remembered here; they reach the file with the next Save.
    m_lastUser = userName;
    m_lastIni = iniFileName;
    // The cut bounds whatever the file may hold as the identity; one made by newStationId has 38
    // characters.
    m_session = m_sessions->NewSession(userId, m_idStanice.left(255), TDateTime::now());
    m_liveMark.reset();
    // The live mark is taken under the row's ID, so there is none when the row could not be saved.
    if (m_session->Save() > 0)
        m_liveMark = TakeSessionLiveMark(m_session->ID());
}

void TBoPrgParam::CloseSession() {
    // A second call, or one without a session, does nothing, and OnSessionClosed is not called
    // either.
    if (!m_session)
        return;
    m_session->Fields.CasOdhlaseni = TDateTime::now();
    // The sign-off time is saved while the live mark is still held, so there is no moment in which
    // the session has neither a mark nor an end.
    m_session->Save();
    m_session.reset();
    m_liveMark.reset();
    if (OnSessionClosed)
        OnSessionClosed();
}

int TBoPrgParam::GetSessionId() const {
    // An open session whose row got no ID also answers -1.
    return m_session && m_session->HasID() ? m_session->ID() : -1;
}

// ---- folders ---------------------------------------------------------------------------------

QString TBoPrgParam::GetRootDir() const {
    return m_app.RootDir();
}

QString TBoPrgParam::GetNetRootDir() const {
    // An empty setting puts the shared paths under the local root.
    return m_netFileDir.isEmpty() ? GetRootDir() : m_netFileDir;
}

QString TBoPrgParam::GetProgramDir() const {
    return AddBackslash(QFileInfo(m_app.ProgramFile()).absolutePath());
}

QString TBoPrgParam::GetDataPrgDir() const {
    return JoinPath(GetRootDir(), QStringLiteral("DATAPRG"));
}

QString TBoPrgParam::GetNetDataPrgDir() const {
    return JoinPath(GetNetRootDir(), QStringLiteral("DATAPRG"));
}

QString TBoPrgParam::GetGDataLDir() const {
    return JoinPath(GetDataPrgDir(), QStringLiteral("GDATA/L"));
}

QString TBoPrgParam::GetGDataSDir() const {
    return JoinPath(GetNetDataPrgDir(), QStringLiteral("GDATA/S"));
}

QString TBoPrgParam::GetFiltryDir() const {
    return JoinPath(GetGDataSDir(), QStringLiteral("Filtry"));
}

QString TBoPrgParam::GetLocalDataDir() const {
    return JoinPath(GetRootDir(), QStringLiteral("DATA"));
}

QString TBoPrgParam::GetNetDataDir() const {
    return JoinPath(GetNetRootDir(), QStringLiteral("DATA"));
}

QString TBoPrgParam::GetExportyDir() const {
    return JoinPath(GetRootDir(), QStringLiteral("Exporty"));
}

QString TBoPrgParam::GetWorkDir() const {
    return JoinPath(GetDataPrgDir(), QStringLiteral("WORK"));
}

QString TBoPrgParam::GetPriDir() const {
    // ConnectData changes m_connectTick, so this path and that of GetWrkDir name other folders
    // after each connection. The old ones have to be removed while the tick still names them.
    return JoinPath(GetWorkDir(), QStringLiteral("Pri") + QString::number(m_connectTick));
}

QString TBoPrgParam::GetWrkDir() const {
    return JoinPath(GetWorkDir(), QStringLiteral("Wrk") + QString::number(m_connectTick));
}

QString TBoPrgParam::GetHelpDir() const {
    return JoinPath(GetRootDir(), QStringLiteral("HELP"));
}

void TBoPrgParam::RemovePrivateDirs() {
    // The session is closed first, so that it no longer uses the private folder emptied below.
    TSession::Default().Close();
    for (const QString &folder : {GetPriDir(), GetWrkDir()}) {
        // A folder that is already gone is no error, so the call can be repeated.
        if (!DirectoryExistsEx(folder))
            continue;
        if (DeleteFilesByMask(folder, QStringLiteral("*.*")) < 0)
            throw EInOutError(QStringLiteral("Složku %1 nelze vyprázdnit: některý soubor nelze smazat.")
                                  .arg(QDir::toNativeSeparators(folder)));
        // A folder that still holds a subfolder stays.
        QDir().rmdir(folder);
    }
}

namespace {

// The folder, or when it does not exist yet the nearest existing folder above it: where a new
// folder would be made.
QString existingFolderOf(const QString &folder) {
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // With only /data existing, /data/a/b climbs twice and gives /data. At the top the parent
    // equals the path, which ends the loop even when the drive itself is absent.
    while (!QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

// Deletes the lock files of the folder that no running program holds.
void removeStaleLockFiles(const QString &folder) {
    QStringList locks;
    FindFilesByMask(folder, QStringLiteral("*.lck"), false, locks);
    for (const QString &lock : locks)
        IsLockFileHeld(lock); // a lock nobody holds is deleted on the way
}

} // namespace

// The order matters. The session gets its shared and private folders before it opens; leftover
// locks and a broken-off restore are settled before missing tables are made; the stamp is settled
// before the default administrator is saved, so that this row is written under the final one. With
// fresh set, as for a folder just filled by copying, a new stamp is forced.
void TBoPrgParam::ConnectData(bool fresh) {
    TSession &session = TSession::Default();
    session.Close();
    const QString shared = GetNetRootDir();
    if (!ForceFolders(shared))
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(QDir::toNativeSeparators(shared)));
    session.SetNetFileDir(shared);
    // A new tick for every connection; one that an earlier run of this millisecond took is skipped.
    qint64 tick = QDateTime::currentMSecsSinceEpoch();
    do {
        // Stored before the test, because both getters build their names from it: when Pri500 or
        // Wrk500 exists, the loop goes on to 501.
        m_connectTick = tick++;
    } while (EntryExists(GetPriDir()) || EntryExists(GetWrkDir()));
    for (const QString &folder : {GetPriDir(), GetWrkDir()})
        if (!ForceFolders(folder))
            throw EInOutError(
                QStringLiteral("Nelze vytvořit adresář %1").arg(QDir::toNativeSeparators(folder)));
    session.SetPrivateDir(GetPriDir());
    session.Open();
    // Locks that a running program holds stay, so other stations at work in the shared folder keep
    // theirs.
    removeStaleLockFiles(GetGDataLDir());
    removeStaleLockFiles(GetGDataSDir());
    // A restore of the program's own tables (users, units) cut short is finished or undone before
    // any of them is read or made: a table moved aside would otherwise be made anew, empty, and
    // the logon would meet a fresh administrator without a password.
    m_app.Providers().Maintenance().DokonciPreruseneObnovy();

    // Only what is missing is made: users, units and every other shared table stay as they are.
    const QString tables = GetGDataSDir();
    if (!ForceFolders(tables))
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(QDir::toNativeSeparators(tables)));
    // A VAT-rate table made now starts with the public rates; one that exists is the users'.
    if (CreateMissingLevelTables(TableLevel::GS, tables).contains(QStringLiteral("Gdph.DB"))) {
        // Missing rates do not stop the connection: the failure is logged and the remaining steps
        // run.
        try {
            FillDphRows(tables);
        } catch (const Exception &e) {
            qCWarning(lcSystem).noquote() << "the VAT rates were not written:" << e.Message();
        }
    }
    // The seals are examined only when no new stamp was written, since writing one has already
    // re-sealed the rows.
    if (!RenewStampAndSeals(fresh) && m_app.DbUsers().HasJoinedTextSeals())
        // Rows sealed by the former rule are re-sealed once, under a new stamp: afterwards no
        // row holds by that rule, so it is never taken again.
        ResetDataCreated();
    // FillSharedFolder leaves the user tables out, so a newly filled folder arrives here without a
    // user, and nobody could log on.
    if (m_app.DbUser().IsUserTableEmpty()) {
        TBoUser admin(&m_app.DbUser());
        admin.MakeDefaultAdmin();
        if (admin.Save() < 0)
            throw EDatabaseError(
                QStringLiteral("Výchozího správce %1 nelze uložit do tabulky uživatelů.").arg(SpravceName()));
    }
}

void TBoPrgParam::ResetDataCreated() {
    RenewStampAndSeals(true);
}

bool TBoPrgParam::RenewStampAndSeals(bool force) {
    // Read before the stamp changes: ReSignAll needs the seed under which the existing rows were
    // sealed, and a failure puts it back.
    const qint32 oldSeed = StoredSeed();
    try {
        // The stamp lies in the shared global folder with the user tables: one commit takes both,
        // and a run killed before it leaves both as they were for the next start.
        TGlobalTransaction tx;
        // False means a stamp was there and none was forced. Nothing was written, so the
        // transaction ends without a commit; m_dataSecondOfDay has been set from the stored stamp
        // all the same.
        if (!StampDataCreated(force))
            return false;
        // By now m_dataSecondOfDay holds the new seed, while the rows still carry seals made under
        // the old one. An exception here takes the new stamp back too, because the commit comes
        // after it.
        m_app.DbUsers().ReSignAll(oldSeed);
        tx.Commit();
        return true;
    } catch (...) {
        // Rolled back: the stored stamp is the old one, and so is the seed.
        m_dataSecondOfDay = oldSeed;
        throw;
    }
}

// True only when the new folder is connected and a user has logged on there. A refusal by
// CheckSharedFolder comes before the present connection is touched; a failure after that goes
// through ReconnectSharedFolder, which returns to the old folder.
bool TBoPrgParam::ChangeSharedFolder(const QString &folder) {
    bool result = false;
    // The folder need not exist yet, so the right to write is tested in the nearest existing
    // folder above it.
    if (!IsDirWritable(existingFolderOf(folder))) {
        MsgError(QString(),
                 QStringLiteral("Nemáte právo zápisu do adresáře %1.\n\nAdresář s daty programu musíte "
                                "mít přístupný pro zápis.")
                     .arg(QDir::toNativeSeparators(folder)));
    } else {
        // The current user object may be replaced by the log-on window: always asked anew.
        const qint32 previousUser = m_app.BoUser().ID();
        // Withdrawn for the time of the change. A refused folder gives it back; otherwise a log-on
        // in the new data, or the way back to the old, must set it again.
        m_app.BoUser().SetPrihlasen(false);
        const QString old = m_netFileDir;
        bool filled = false;
        if (!CheckSharedFolder(folder, filled)) {
            m_app.BoUser().SetPrihlasen(true);
        } else {
            if (OnBeforeDataDirChange)
                OnBeforeDataDirChange(old, folder);
            try {
                // Has to precede ConnectData, which picks a new tick and would leave the old
                // private folders behind.
                RemovePrivateDirs();
                m_netFileDir = folder;
                ConnectData(filled);
                m_app.Providers().DataConnection().ConnectGlobalData();
                m_app.BoUser().Load();
                // A cancelled log-on counts as a failure and takes the same way back as a
                // connection error.
                if (!PrihlaseniUzivatele(false))
                    throw Exception(QStringLiteral("Uživatel nebyl přihlášen."));
                result = true;
            } catch (const Exception &e) {
                MsgError(QString(), QStringLiteral("Chyba při připojování dat %1\r\r%2")
                                        .arg(QDir::toNativeSeparators(folder), e.Message()));
                ReconnectSharedFolder(old, previousUser);
            }
        }
        // Called after success, after a return to the old folder and after a refusal by
        // CheckSharedFolder, so the listener gets the folder actually in force and not the one
        // asked for.
        if (OnDataDirChanged)
            OnDataDirChanged(GetNetRootDir());
    }
    // Nobody is logged on, neither in the new data nor in the restored ones, so the program ends
    // instead of working without a user.
    if (!m_app.BoUser().Prihlasen()) {
        m_app.Providers().StartUpWindows().Terminate();
    }
    return result;
}

// The way back for ChangeSharedFolder. It raises no platform Exception itself, but shows the
// message and leaves the outcome in the user's logged-on state, which the caller tests.
void TBoPrgParam::ReconnectSharedFolder(const QString &old, qint32 previousUser) {
    try {
        m_app.BoUser().SetPrihlasen(false);
        // If the first RemovePrivateDirs was the step that failed, it had already closed the
        // session, and repeating it would probably fail again. An active session belongs to the
        // new folder, and its private folders go.
        if (TSession::Default().Active())
            RemovePrivateDirs();
        m_netFileDir = old;
        // Not fresh: the old data keep their stamp unless it is missing or ConnectData finds seals
        // of the former rule.
        ConnectData(false);
        m_app.Providers().DataConnection().ConnectGlobalData();
        // The user who worked before the change, when the old data still trust that user;
        // else the log-on window. Never somebody without a password check.
        TBoUser &user = m_app.BoUser();
        user.SetID(previousUser);
        // An ID of 0 or less goes to the log-on window without a Load.
        if (previousUser > 0 && user.Load())
            user.SetPrihlasen(true);
        else
            PrihlaseniUzivatele(false);
    } catch (const Exception &e) {
        // When this way fails as well, the user normally stays logged off, and ChangeSharedFolder
        // then ends the program.
        MsgError(QString(), e.Message());
    }
}

bool TBoPrgParam::IsNetworkData() const {
    return IsNetworkDrive(GetNetRootDir());
}

bool TBoPrgParam::IsSharedFolderSet() const {
    // A folder that is set but equals the local root does not count as shared.
    return !m_netFileDir.isEmpty() && !IsSamePath(GetNetRootDir(), GetRootDir());
}

void TBoPrgParam::FillSharedFolder(const QString &folder) {
    const WaitCursor wait;
    // The files come from the local root, even when another shared folder is in use at the moment.
    const QString source = JoinPath(GetDataPrgDir(), QStringLiteral("GDATA/S"));
    const QString target = JoinPath(folder, QStringLiteral("DataPrg/GDATA/S"));
    if (!ForceFolders(target))
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(QDir::toNativeSeparators(target)));
    QDirIterator it(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = it.fileName();
        // A new shared data root starts without users, accounting units and locks.
        if (MatchesMask(name, QStringLiteral("*.lck")) || MatchesMask(name, QStringLiteral("GUSR*.*")) ||
            MatchesMask(name, QStringLiteral("GFIRM*.*")))
            continue;
        // The relative path keeps the subfolders: a file a.x in Filtry of the source lands in
        // Filtry of the target.
        const QString copy = JoinPath(target, QDir(source).relativeFilePath(file));
        // Files already there are left alone, so a repeated filling adds what is missing and
        // overwrites nothing.
        if (EntryExists(copy))
            continue;
        if (!ForceFolders(QFileInfo(copy).path()) || !QFile::copy(file, copy))
            throw EInOutError(QStringLiteral("Soubor %1 nelze zkopírovat do %2.")
                                  .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(copy)));
    }
}

// True when the folder may be connected. With filled false it already held data of this version;
// with filled true its files were just copied, and ChangeSharedFolder passes that on so that
// ConnectData forces a new stamp.
bool TBoPrgParam::CheckSharedFolder(const QString &folder, bool &filled) {
    filled = false;
    const QString shown = QDir::toNativeSeparators(folder);
    try {
        if (DirectoryExistsEx(folder)) {
            const QString version = GetDataVersion(folder);
            // Major and minor number must agree; release and build are not compared.
            if (version == GetVersion2())
                return true;
            // An empty version stands for a missing version table and also for one that could not
            // be read; both lead to the question whether to fill the folder.
            if (!version.isEmpty()) {
                MsgError(QString(),
                         QStringLiteral("Složka %1 již obsahuje data\npro verzi programu %2,\nale vaše verze "
                                        "programu je %3.")
                                 .arg(shown, version, GetVersion2()) +
                             QStringLiteral("\n\nVyberte prosím jinou složku pro sdílená dat programu."));
                return false;
            }
            if (MsgQuestion(QString(),
                            QStringLiteral(
                                "Složka %1 neobsahuje data programu.\nChcete naplnit složku daty programu?")
                                .arg(shown),
                            mb::YESNO) != IDYES)
                return false;
        } else {
            if (MsgQuestion(QString(),
                            QStringLiteral("Složka %1 neexistuje.\nChcete složku vytvořit?").arg(shown),
                            mb::YESNO) != IDYES)
                return false;
            if (!ForceFolders(folder))
                throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(shown));
        }
        FillSharedFolder(folder);
        filled = true;
        return true;
    } catch (const Exception &e) {
        // An error while creating or filling ends as a refusal: it is shown here, and the caller
        // stays with its present folder.
        MsgError(QString(), e.Message());
        return false;
    }
}

// ---- versions and texts ----------------------------------------------------------------------

int TBoPrgParam::GetVersionMajor() {
    return ProgramFileLongVersion().Major();
}

int TBoPrgParam::GetVersionMinor() {
    return ProgramFileLongVersion().Minor();
}

int TBoPrgParam::GetVersionRelease() {
    return ProgramFileLongVersion().Release();
}

int TBoPrgParam::GetVersionBuild() {
    return ProgramFileLongVersion().Build();
}

QString TBoPrgParam::GetVersion2() {
    // Has to keep the form that GetDataVersion builds, because CheckSharedFolder compares the two
    // as text.
    return QStringLiteral("%1.%2").arg(GetVersionMajor()).arg(GetVersionMinor());
}

QString TBoPrgParam::GetVersion3() {
    return GetVersion2() + u'.' + QString::number(GetVersionRelease());
}

QString TBoPrgParam::GetVersion4() {
    return GetVersion3() + u'.' + QString::number(GetVersionBuild());
}

QString TBoPrgParam::GetBuildText() {
    return QStringLiteral("Sestavení %1").arg(GetVersionBuild());
}

QString TBoPrgParam::GetVersionText() {
    // A release build shows three numbers; other builds add the build number as a fourth.
    return QStringLiteral("verze ") + (IsReleaseBuild() ? GetVersion3() : GetVersion4());
}

QString TBoPrgParam::GetShortVersionText() {
    return QStringLiteral("v.") + GetVersion3();
}

QString TBoPrgParam::GetVersionKindText() {
    QString text;
    switch (GetBuildKind()) {
    case 0:
        text = QStringLiteral("interní ověřovací verze");
        break;
    case 1:
        text = QStringLiteral("ověřovací verze");
        break;
    // Any build kind other than 0 and 1 is shown as a plain version.
    default:
        text = QStringLiteral("verze");
        break;
    }
    if (IsZilmoBuild())
        text += QStringLiteral(" s funkcemi pro Zilmo");
    return text;
}

QString TBoPrgParam::GetProductName() {
    return IsDomaciUcetnictvi() ? QStringLiteral("Varnel") : QStringLiteral("Varnel 2002");
}

QString TBoPrgParam::GetEditionText() {
    // The tests run in this order and the first that holds decides; GetHelpFile asks the first two
    // in the same order.
    if (IsDanovaKancelar())
        return QStringLiteral("daňová kancelář");
    if (IsDomaciUcetnictvi())
        return QStringLiteral("domácí účetnictví");
    if (IsEkonomickySoftware())
        return QStringLiteral("ekonomický software");
    return {};
}

QString TBoPrgParam::GetCompanyName() {
    return QStringLiteral("Vývojový tým programu Varnel");
}

QString TBoPrgParam::GetTitleWithVersion() const {
    // The Qt name is used only when an application object exists and has one; a run without it
    // shows the product name.
    const QString title = QCoreApplication::instance() && !QCoreApplication::applicationName().isEmpty()
                              ? QCoreApplication::applicationName()
                              : GetProductName();
    return title + u' ' + GetShortVersionText();
}

TDateTime TBoPrgParam::GetExeDate() const {
    const QFileInfo info(m_app.ProgramFile());
    // A zero date stands for an unknown one, as it does for the stamps Load resets.
    if (!info.exists())
        return TDateTime(0);
    return TDateTime::fromQDateTime(info.lastModified());
}

QString TBoPrgParam::GetHelpFile() const {
    QString name;
    if (IsDanovaKancelar())
        name = QStringLiteral("vdk.chm");
    else if (IsDomaciUcetnictvi())
        name = QStringLiteral("vdu.hlp");
    else
        name = QStringLiteral("v.chm");
    return JoinPath(GetHelpDir(), name);
}

QString TBoPrgParam::GetUmisteniDatText() const {
    QString folder = m_netFileDir;
    // One trailing separator is dropped for display, "D:\Data\" becoming "D:\Data"; the length
    // test keeps a lone "/" whole.
    if (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return QStringLiteral("Umístění dat programu: %1").arg(QDir::toNativeSeparators(folder));
}

QString TBoPrgParam::GetDataVersion(const QString &folder) const {
    const QString source = JoinPath(folder, QStringLiteral("DATAPRG/GDATA/S/GVERSION.DB"));
    if (!QFileInfo(source).isFile())
        return {};
    // The copy goes into the work folder of the present connection, so the question can be asked
    // while the old data are still connected.
    const QString work = GetWrkDir();
    if (!ForceFolders(work)) {
        qCWarning(lcSystem) << "work folder cannot be made" << work;
        return {};
    }
    // Only the table file is copied: the candidate folder gets no lock file or handle.
    const QString copy = TempFileNameIn(work, QStringLiteral(".DB"));
    if (!QFile::copy(source, copy)) {
        qCWarning(lcSystem) << "version table cannot be copied" << source;
        return {};
    }
    QString version;
    // The table object lives inside this block and is gone before the copy's files are deleted
    // below.
    try {
        TTable table;
        table.SetTableName(copy);
        const TableDefinition *def = FindTableDefinition(QStringLiteral("GVERSION.DB"));
        // The fields are read only when the structure fits the program's own definition; a table
        // of another layout, or one without a row, leaves the version empty.
        if (def && TblInfoOf(*def)->Matches(table)) {
            table.First();
            if (!table.IsEmpty())
                version = QStringLiteral("%1.%2")
                              .arg(table.FieldByName(QStringLiteral("VersionMajor"))->AsInteger())
                              .arg(table.FieldByName(QStringLiteral("VersionMinor"))->AsInteger());
        }
    } catch (const EDatabaseError &e) {
        // A damaged version table is data of no known version.
        qCWarning(lcSystem) << "version table unreadable" << source << e.Message();
        version.clear();
    }
    // A copy that cannot be deleted is just logged; it lies in the work folder, which
    // RemovePrivateDirs empties.
    try {
        ::Session().DeleteTableFiles(copy);
    } catch (const Exception &e) {
        qCWarning(lcSystem) << "copy of the version table stays" << copy << e.Message();
    }
    return version;
}

// ---- creation stamp --------------------------------------------------------------------------

qint32 TBoPrgParam::SeedOfStamp(TDateTime stamp) {
    // The stamp is a number of days, turned into whole milliseconds; rounding absorbs the tiny
    // errors of a double, so the same stamp gives the same seed. Half a day gives 43200000. The
    // upper 32 bits are folded into the lower by XOR: with 1 above and 5 below, the seed is 4.
    const auto ms = quint64(std::llround(stamp.value() * double(TDateTime::MSecsPerDay)));
    return qint32(quint32(ms) ^ quint32(ms >> 32));
}

// Zero stands for no stamp: no table, no row or a null field. RenewStampAndSeals uses the result
// both as the seed of the existing seals and as the value to return to after a failure.
qint32 TBoPrgParam::StoredSeed() const {
    const QString path = JoinPath(GetGDataSDir(), QStringLiteral("GVERSION.DB"));
    if (!::Session().TableFileExists(path))
        return 0;
    TTable table;
    table.SetTableName(path);
    table.Open();
    table.First();
    if (table.IsEmpty())
        return 0;
    TField *stamp = table.FieldByName(QStringLiteral("KdyZalozeno"));
    return stamp->IsNull() ? 0 : SeedOfStamp(stamp->AsDateTime());
}

// An empty table gets a row with the program's version and the present time; an existing row gets
// a new time when it has none or force is set; otherwise nothing is written. The result tells
// whether a stamp was written, and the seed in memory is refreshed in all three cases.
bool TBoPrgParam::StampDataCreated(bool force) {
    TTable table;
    table.SetTableName(JoinPath(GetGDataSDir(), QStringLiteral("GVERSION.DB")));
    table.Open();
    table.First();
    TField *stamp = table.FieldByName(QStringLiteral("KdyZalozeno"));
    bool wrote = false;
    if (table.IsEmpty()) {
        table.Append();
        table.FieldByName(QStringLiteral("VersionMajor"))->SetAsInteger(GetVersionMajor());
        table.FieldByName(QStringLiteral("VersionMinor"))->SetAsInteger(GetVersionMinor());
        table.FieldByName(QStringLiteral("VersionRelease"))->SetAsInteger(GetVersionRelease());
        stamp->SetAsDateTime(TDateTime::now());
        table.Post();
        wrote = true;
    } else if (force || stamp->IsNull()) {
        // Only the time changes here; the version numbers of the row stay as they were.
        table.Edit();
        stamp->SetAsDateTime(TDateTime::now());
        table.Post();
        wrote = true;
    }
    // Taken from the field after Post and not from the time handed to it, so the seed follows the
    // value the table holds, which StoredSeed will read later.
    m_dataSecondOfDay = stamp->IsNull() ? 0 : SeedOfStamp(stamp->AsDateTime());
    return wrote;
}
