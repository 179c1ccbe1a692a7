// Making, attaching and deleting an accounting unit's data.

#include "system/FirmaData.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TTable.h"
#include "system/AccessRights.h"
#include "system/CreateTables.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/Logging.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

namespace {

const QString kVzory = QStringLiteral("Vzory");

// The file name's extension, upper case, without the dot.
QString extensionOf(const QString &path) {
    return QFileInfo(path).suffix().toUpper();
}

// Makes the folder `sub` below a unit's folder level by level, through the tables' file system:
// what lies above the unit's folder is taken as it is (and made when missing); the unit's
// folder and each level below it are the program's own and never reached through a symbolic
// link. A file or a link at a level's name, a full disk or a refused write throws
// vfs::EInOutError naming the folder and the cause.
void forceOwnFolder(const QString &unitFolder, const QString &sub) {
    if (unitFolder.isEmpty())
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář"));
    vfs::FileSystem &fs = SharedTable::FileSystemInUse();
    const QString full = ExpandLongPath(JoinPath(unitFolder, sub));
    const QStringList levels = full.split(u'/', Qt::SkipEmptyParts);
    const qsizetype own = 1 + sub.split(u'/', Qt::SkipEmptyParts).size();
    QString at = full.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < levels.size(); ++i) {
        at = JoinPath(at, levels[i]);
        if (i < levels.size() - own && QFileInfo(at).isDir())
            continue;
        fs.makeDir(at); // a folder there already is no error, a file or a link is
    }
}

// The new file `part` beside `target` holding the bytes of `source`, written and synced through
// the tables' file system. A failure throws naming the file and the cause: the source's own
// words when it cannot be read, else why the target cannot be written.
void copyToPart(const QString &source, const QString &part, const QString &target) {
    const auto in = vfs::defaultFileSystem().open(source, vfs::OpenMode::ReadOnly);
    vfs::FileSystem &fs = SharedTable::FileSystemInUse();
    try {
        fs.remove(part); // one a broken run left
        const auto out = fs.open(part, vfs::OpenMode::CreateNew);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 offset = 0;;) {
            const qint64 read = in->readAt(offset, chunk.data(), chunk.size());
            if (read <= 0)
                break;
            out->writeAt(offset, chunk.constData(), read);
            offset += read;
        }
        out->sync();
    } catch (const vfs::EInOutError &e) {
        if (e.path() == source)
            throw;
        throw vfs::EInOutError(vfs::writeFailureMessage(target, e.errorNumber()), target, e.errorNumber());
    }
}

bool sameContents(const QString &a, const QString &b) {
    try {
        return SameFileContents(a, b);
    } catch (const Exception &) {
        return false;
    }
}

// The first table below the folder that another program (or another opening here) holds
// open, with the engine's words; empty when every table can be opened alone.
QString tableInUse(const QString &folder) {
    QStringList tables;
    FindFilesByMask(folder, QStringLiteral("*.db"), true, tables);
    for (const QString &path : std::as_const(tables)) {
        TTable table;
        table.SetTableName(path);
        table.SetExclusive(true);
        try {
            table.Open();
            table.Close();
        } catch (const Exception &e) {
            return e.Message();
        }
    }
    return {};
}

void applyKindDefaults(TBoFirma &firma) {
    const bool jednoduche = firma.IsJednoduche();
    const bool podvojne = firma.IsPodvojne();
    firma.PlatDPH = jednoduche || podvojne;
    firma.PravnickaOsoba = podvojne;
}

// The system's tick count in decimal: a designation no one chose.
QString tickText() {
    using namespace std::chrono;
    return QString::number(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

QString invalidFolderMessage(const QString &adresar) {
    return TBoFirma::InvalidAdresarMessage(adresar);
}

} // namespace

// ---- TDataFiles ------------------------------------------------------------------------------

TDataFiles::TDataFiles(const QString &folder, const QStringList *filter, bool company) : m_company(company) {
    if (!DirectoryExistsEx(folder))
        return;
    const QString root = ExpandLongPath(folder);
    const QDir rootDir(root);
    QStringList files;
    if (company)
        FindFilesByMask(JoinPath(root, kVzory), QStringLiteral("*.txt"), false, files);
    for (const QString &module : ModuleFolders()) {
        const QString dir = JoinPath(root, module);
        for (const QString &mask : {QStringLiteral("*.DB"), QStringLiteral("*.MB")})
            FindFilesByMask(dir, mask, false, files);
    }
    for (const QString &path : std::as_const(files)) {
        if (!QFileInfo(path).isFile())
            continue;
        const QString ext = extensionOf(path);
        if (ext == u"LCK" || ext == u"NET")
            continue;
        if (filter) {
            const QString base = QFileInfo(path).completeBaseName();
            if (!filter->contains(base, Qt::CaseInsensitive))
                continue;
        }
        const QString relative = rootDir.relativeFilePath(path);
        m_entries.push_back({relative.toUpper(), relative, root});
    }
}

QStringList TDataFiles::ModuleFolders() const {
    const QString sub = m_company ? QStringLiteral("/S") : QStringLiteral("/L");
    QStringList modules{QStringLiteral("LDATA") + sub};
    if (m_company)
        modules << QStringLiteral("CDATA") + sub << QStringLiteral("KDATA") + sub;
    return modules;
}

void TDataFiles::Merge(const TDataFiles &other) {
    const auto byKey = [](const Entry &a, const Entry &b) { return a.Key < b.Key; };
    std::sort(m_entries.begin(), m_entries.end(), byKey);
    for (const Entry &entry : other.m_entries) {
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), entry, byKey);
        if (it != m_entries.end() && it->Key == entry.Key)
            *it = entry;
        else
            m_entries.insert(it, entry);
    }
}

void TDataFiles::ForceFolders(const QString &target) const {
    QStringList folders = ModuleFolders();
    if (m_company)
        folders << kVzory;
    for (const QString &sub : std::as_const(folders))
        forceOwnFolder(target, sub);
}

void TDataFiles::CopyTo(const QString &target, bool overwrite) const {
    // The files of one table (same folder and name) go together, in the order of their first
    // entry.
    std::vector<std::vector<const Entry *>> tables;
    std::vector<QString> tableKeys;
    for (const Entry &entry : m_entries) {
        const QString key = CutFileExt(entry.Key);
        const auto it = std::find(tableKeys.begin(), tableKeys.end(), key);
        if (it == tableKeys.end()) {
            tableKeys.push_back(key);
            tables.push_back({&entry});
        } else {
            tables[std::size_t(it - tableKeys.begin())].push_back(&entry);
        }
    }

    vfs::FileSystem &fs = SharedTable::FileSystemInUse();
    for (const auto &table : tables) {
        // The files of the table: its entries and the engine's index definitions beside them.
        std::vector<std::pair<QString, QString>> files; // source, relative target
        for (const Entry *entry : table) {
            files.emplace_back(JoinPath(entry->Source, entry->Relative), entry->Relative);
            const QString ixd =
                ExpandLongPath(JoinPath(entry->Source, CutFileExt(entry->Relative) + QStringLiteral(".IXD")));
            if (extensionOf(entry->Relative) == u"DB" && QFileInfo::exists(ixd))
                files.emplace_back(ixd, QFileInfo(entry->Relative).path() + u'/' + QFileInfo(ixd).fileName());
        }
        std::vector<std::pair<QString, QString>> written; // part, target
        std::size_t placed = 0;
        try {
            for (const auto &[source, relative] : files) {
                const QString to = JoinPath(target, relative);
                const QFileInfo present(to);
                if ((present.exists() || present.isSymLink()) && !overwrite) {
                    if (QFileInfo::exists(source))
                        continue; // in place already
                    throw vfs::EInOutError(
                        QStringLiteral("Soubor %1 chybí.").arg(QDir::toNativeSeparators(source)), source,
                        ENOENT);
                }
                if (present.isDir() && !present.isSymLink())
                    throw vfs::EInOutError(vfs::writeFailureMessage(to, EISDIR), to, EISDIR);
                const QString part = to + QStringLiteral(".part");
                try {
                    copyToPart(source, part, to);
                } catch (const vfs::EInOutError &) {
                    QFile::remove(part);
                    if (overwrite && present.isFile() && sameContents(source, to))
                        continue;
                    throw;
                }
                written.emplace_back(part, to);
            }
            // Placed only when every file of the table was written.
            for (; placed < written.size(); ++placed) {
                const auto &[part, to] = written[placed];
                try {
                    fs.rename(part, to);
                } catch (const vfs::EInOutError &e) {
                    throw vfs::EInOutError(vfs::writeFailureMessage(to, e.errorNumber()), to,
                                           e.errorNumber());
                }
            }
        } catch (const Exception &) {
            for (std::size_t i = placed; i < written.size(); ++i)
                QFile::remove(written[i].first); // the new files of this table are discarded
            throw;
        }
    }
}

// ---- sample data -----------------------------------------------------------------------------

void EnsureSampleData(const QString &kind) {
    const QString folder = GetPrikladyTypDir(kind);
    if (DirectoryExistsEx(folder))
        return;
    // Built beside and renamed into place, so a half-built sample is never taken for one.
    const QString building =
        JoinPath(GetPrikladyDir(), QStringLiteral(".") + TypFolderWord(kind) + QStringLiteral(".new"));
    DeleteDirTree(building);
    const auto make = [&](const QString &sub) {
        const QString dir = JoinPath(building, sub);
        if (!::ForceFolders(dir))
            throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(dir));
        return dir;
    };
    CreateMissingLevelTables(TableLevel::LL, make(QStringLiteral("LDATA/L")));
    CreateMissingInstalledTables(TableLevel::LL, make(QStringLiteral("LDATA/L")));
    CreateMissingLevelTables(TableLevel::LS, make(QStringLiteral("LDATA/S")));
    CreateMissingInstalledTables(TableLevel::LS, make(QStringLiteral("LDATA/S")));
    CreateMissingLevelTables(TableLevel::CS, make(QStringLiteral("CDATA/S")));
    CreateMissingLevelTables(TableLevel::KS, make(QStringLiteral("KDATA/S")));
    make(kVzory);

    TBoFirma sample(nullptr);
    sample.Oznaceni = QStringLiteral("Příklad");
    sample.Nazev = QStringLiteral("Příklad – %1").arg(GetTypUcetnictviText(kind));
    sample.TypOrganizace = kind;
    sample.DatumOtevUcetKnih = TDateTime::encodeDate(TDateTime::today().toDate().year(), 1, 1);
    sample.Stat = QStringLiteral("CZ");
    applyKindDefaults(sample);
    {
        TExIniFile ini(JoinPath(building, QStringLiteral("Firma.cfg")));
        sample.WriteToIni(0, ini);
        ini.UpdateFile();
    }
    if (!QDir().rename(building, folder)) {
        DeleteDirTree(building);
        if (!DirectoryExistsEx(folder)) // another run may have laid it down meanwhile
            throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(folder));
    }
}

// ---- TDbFirma: making a unit's data ----------------------------------------------------------

bool TDbFirma::Report(int step, int tableIndex, const QString &tableName, int count) {
    if (m_progress && !m_progress(step, tableIndex, tableName, count)) {
        m_cancelled = true;
        return false;
    }
    return true;
}

bool TDbFirma::CreateUnitTables(const QString &listFolder, const QString &companyFolder) {
    m_cancelled = false;
    SystemApp().Providers().DataConnection().DisconnectUnitDatabases();
    struct Level {
        QString base;
        QString sub;
        TableLevel level;
    };
    std::vector<Level> levels;
    if (!listFolder.isEmpty())
        levels.push_back({listFolder, QStringLiteral("LDATA/L"), TableLevel::LL});
    if (!companyFolder.isEmpty()) {
        levels.push_back({companyFolder, QStringLiteral("LDATA/S"), TableLevel::LS});
        levels.push_back({companyFolder, QStringLiteral("CDATA/S"), TableLevel::CS});
        levels.push_back({companyFolder, QStringLiteral("KDATA/S"), TableLevel::KS});
    }
    const int steps = int(levels.size());
    Report(0, 0, QString(), steps);
    int step = 0;
    for (const Level &level : levels) {
        forceOwnFolder(level.base, level.sub);
        const QString folder = JoinPath(level.base, level.sub);
        bool goOn = true;
        CreateLevelTables(level.level, folder, [&](int i, int count, const QString &name) {
            goOn = Report(-1, i, name, count);
            return goOn;
        });
        if (goOn)
            CreateMissingInstalledTables(level.level, folder);
        Report(++step, 0, QString(), steps);
    }
    return !m_cancelled;
}

namespace {

// The company or list files of the common template, the kind's and the kind-and-year's, each
// later one winning.
TDataFiles templateFiles(const QString &kind, int year, bool company) {
    TDataFiles files(GetNovaSpolecneDir(), nullptr, company);
    files.Merge(TDataFiles(GetNovaTypDir(kind), nullptr, company));
    files.Merge(TDataFiles(GetNovaTypRokDir(kind, year), nullptr, company));
    return files;
}

void copyFiles(const TDataFiles &files, const QString &target, bool overwrite) {
    files.ForceFolders(target);
    files.CopyTo(target, overwrite);
}

} // namespace

bool TDbFirma::CreateListData(const QString &listFolder, bool overwrite) {
    copyFiles(TDataFiles(GetNovaSpolecneDir(), nullptr, false), listFolder, overwrite);
    return CreateUnitTables(listFolder, QString());
}

bool TDbFirma::CreateFromTemplates(const QString &kind, int year, bool overwrite,
                                   const QString &companyFolder, const QString &listFolder) {
    copyFiles(templateFiles(kind, year, false), listFolder, overwrite);
    copyFiles(templateFiles(kind, year, true), companyFolder, overwrite);
    return CreateUnitTables(listFolder, companyFolder);
}

bool TDbFirma::CreateFromSample(const QString &kind, const QString &listFolder, bool overwrite,
                                const QString &companyFolder) {
    EnsureSampleData(kind);
    const QString sample = GetPrikladyTypDir(kind);
    copyFiles(TDataFiles(sample, nullptr, false), listFolder, overwrite);
    copyFiles(TDataFiles(sample, nullptr, true), companyFolder, overwrite);
    return CreateUnitTables(listFolder, companyFolder);
}

bool TDbFirma::CreateFromFirma(const QString &kind, int year, bool overwrite, const QStringList *filter,
                               const QString &companyFolder, const QString &listFolder,
                               const QString &sourceFolder) {
    if (!CreateListData(listFolder, overwrite))
        return false;
    TDataFiles source(sourceFolder, filter, true);
    if (filter) {
        TDataFiles files = templateFiles(kind, year, true);
        files.Merge(source);
        copyFiles(files, companyFolder, overwrite);
    } else {
        copyFiles(source, companyFolder, overwrite);
    }
    return CreateUnitTables(listFolder, companyFolder);
}

// ---- TBoFirma: the unit's folders ------------------------------------------------------------

namespace {

// One folder's name: not empty, not "." or "..", no separator, no control character, no blank
// at either end.
bool PlainFolderName(const QString &adresar) {
    static const QString bad = QStringLiteral("/\\:");
    return !adresar.isEmpty() && adresar != u"." && adresar != u".." && adresar.trimmed() == adresar &&
           std::none_of(adresar.cbegin(), adresar.cend(),
                        [](QChar c) { return bad.contains(c) || c.unicode() < 0x20; });
}

// The ending of the names a restore gives the data it swaps beside a unit's folder, and its
// mark; a unit's own folder of such a name would be taken for them. Empty for any other name.
QString RestoreEnding(const QString &adresar) {
    for (const char *ending : {".obnova~", ".puvodni~", ".obnova~.ini"})
        if (adresar.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return QLatin1String(ending);
    return {};
}

} // namespace

bool TBoFirma::IsValidAdresar(const QString &adresar) {
    return PlainFolderName(adresar) && RestoreEnding(adresar).isEmpty();
}

QString TBoFirma::InvalidAdresarMessage(const QString &adresar) {
    if (PlainFolderName(adresar))
        return QStringLiteral("Název složky dat \"%1\" není platný: názvy končící \"%2\" používá program při "
                              "obnově dat ze zálohy.")
            .arg(adresar, RestoreEnding(adresar));
    return QStringLiteral("Název složky dat \"%1\" není platný: musí to být jediný název složky bez "
                          "oddělovačů cesty.")
        .arg(adresar);
}

void TBoFirma::MakeUniqueAdresar() {
    if (!DirectoryExistsEx(GetDataDir()) && !DirectoryExistsEx(GetLocalDataDir()))
        return;
    const QString base = Adresar;
    int n = 1;
    do {
        Adresar = base + QString::number(++n);
        while (DirectoryExistsEx(GetDataDir()))
            Adresar = base + QString::number(++n);
    } while (DirectoryExistsEx(GetLocalDataDir()));
}

bool TBoFirma::FolderHasFiles(const QString &folder) {
    return !folder.isEmpty() && !IsDirEmpty(folder);
}

bool TBoFirma::AskOverwriteFolder(const QString &folder, bool &overwrite) {
    const int answer =
        MsgQuestion(QString(),
                    QStringLiteral("Složka %1 pro data již existuje.\nChcete složku přepsat?\n\n"
                                   "Ano, obsah složky bude přepsán novými daty\nNe, obsah složky "
                                   "zůstane zachován\nStorno, návrat beze změny")
                        .arg(QDir::toNativeSeparators(folder)),
                    mb::YESNOCANCEL);
    overwrite = answer == IDYES;
    return answer == IDYES || answer == IDNO;
}

bool TBoFirma::PrepareFolders(bool &overwrite, bool checkDataFolder, bool checkLocalFolder) {
    if (checkDataFolder && FolderHasFiles(GetDataDir()))
        return AskOverwriteFolder(GetDataDir(), overwrite);
    if (checkLocalFolder && FolderHasFiles(GetLocalDataDir()))
        return AskOverwriteFolder(GetLocalDataDir(), overwrite);
    overwrite = true;
    return true;
}

bool TBoFirma::AskDeleteData() const {
    const QString text =
        TextPodleVarianty(QStringLiteral("Firma byla zrušena."), QStringLiteral("Domácnost byla zrušena."),
                          QStringLiteral("Poplatník byl zrušen.")) +
        u'\n' + QStringLiteral("Chcete také smazat data %1 z disku?").arg(Oznaceni);
    return MsgQuestion(QString(), text, mb::YESNO | mb::DEFBUTTON2) == IDYES;
}

bool TBoFirma::DeleteFirma(TBoFirmy *list) {
    Load();
    if (!HasValidAdresar()) {
        MsgError(QString(), invalidFolderMessage(Adresar) + QStringLiteral("\nData nebyla smazána."));
        return false;
    }
    const TBoPrgParam &param = SystemApp().PrgParam();
    const QString station = param.IdStanice();
    QStringList remaining = Stanice;
    remaining.removeAll(station);
    const bool last = remaining.isEmpty();

    // Folders this deletion may remove, each with the "DATA" folder it must lie in. Nothing
    // changes while another station works with their tables.
    std::vector<std::pair<QString, QString>> folders;
    if (SitovaData) {
        folders.emplace_back(GetLocalDataDir(), param.GetLocalDataDir());
        if (last)
            folders.emplace_back(GetDataDir(), param.GetNetDataDir());
    } else {
        folders.emplace_back(GetLocalDataDir(), param.GetLocalDataDir());
    }
    for (const auto &[folder, root] : folders) {
        const QString busy = tableInUse(folder);
        if (!busy.isEmpty()) {
            MsgError(QString(), QStringLiteral("Data %1 nelze smazat, protože se s nimi právě pracuje.\n%2")
                                    .arg(Oznaceni, busy));
            return false;
        }
    }

    Stanice = remaining;
    try {
        Save();
    } catch (const Exception &e) {
        MsgError(QString(), QStringLiteral("Registraci %1 nelze uložit.\n%2").arg(Oznaceni, e.Message()));
        return false;
    }
    const auto deleteFolder = [&](const std::pair<QString, QString> &folder) {
        if (!DirectoryExistsEx(folder.first))
            return;
        if (!IsPathInside(folder.first, folder.second)) {
            MsgError(QString(),
                     QStringLiteral("Složka %1 neleží ve složce dat; nebyla smazána.").arg(folder.first));
            return;
        }
        if (!DeleteDirTree(folder.first))
            MsgError(QString(), QStringLiteral("Složku %1 se nepodařilo celou smazat.").arg(folder.first));
    };
    if (SitovaData) {
        deleteFolder(folders.front());
        if (!last)
            return true; // the unit stays registered at the other stations
        if (AskDeleteData())
            deleteFolder(folders.back());
    } else if (AskDeleteData()) {
        deleteFolder(folders.front());
    }
    RemoveFirma(list);
    return true;
}

void TBoFirma::RemoveFirma(TBoFirmy *list) {
    SystemApp().BoUser().SetFirma(ID(), false);
    if (list)
        list->DeleteBo(this); // may free this object
    else
        Delete();
}

namespace {

constexpr QDir::Filters kEveryEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool isOwnFolder(const QFileInfo &entry) {
    return entry.isDir() && !entry.isSymLink();
}

// What lies in a unit's folders before a run makes its data, so that a run that ends without a
// unit takes away exactly what it made: every folder and file below them that was not there
// before, then the unit's folders themselves, and the data folders above them, where they were
// missing and are empty again. Nothing is reached through a symbolic link: a link (or anything
// but a plain file or folder) is never the run's own and stays, with what it points to. Files
// the run wrote over stay as they are now.
class TRunLeftovers {
public:
    explicit TRunLeftovers(const QStringList &folders) {
        QStringList paths;
        for (const QString &folder : folders)
            if (!folder.isEmpty())
                paths << ExpandLongPath(folder);
        paths.removeDuplicates();
        for (const QString &path : std::as_const(paths)) {
            Folder folder{path, {}, {}};
            for (QString level = path; !level.isEmpty();) {
                const QFileInfo at(level);
                if (at.exists() || at.isSymLink())
                    break;
                folder.missing << level;
                const QString up = at.path();
                level = up == level ? QString() : up;
            }
            if (isOwnFolder(QFileInfo(path)))
                collect(path, QString(), folder.before);
            m_folders.push_back(std::move(folder));
        }
    }
    TRunLeftovers(const TRunLeftovers &) = delete;
    TRunLeftovers &operator=(const TRunLeftovers &) = delete;
    ~TRunLeftovers() {
        if (m_kept)
            return;
        for (const Folder &folder : m_folders) {
            if (isOwnFolder(QFileInfo(folder.path)))
                sweep(folder.path, QString(), folder.before);
            for (const QString &level : folder.missing)
                if (isOwnFolder(QFileInfo(level)) && !QDir().rmdir(level))
                    qCWarning(lcSystem) << "a folder the run made is not empty, it stays:" << level;
        }
    }
    // The run made the unit: what it made stays.
    void Keep() { m_kept = true; }

private:
    struct Folder {
        QString path;
        QStringList missing;  // the levels that were not there, the unit's folder first
        QSet<QString> before; // relative paths of the entries below it
    };

    static QString below(const QString &relative, const QString &name) {
        return relative.isEmpty() ? name : relative + u'/' + name;
    }
    static void collect(const QString &dir, const QString &relative, QSet<QString> &into) {
        for (const QFileInfo &entry : QDir(dir).entryInfoList(kEveryEntry)) {
            const QString path = below(relative, entry.fileName());
            into.insert(path);
            if (isOwnFolder(entry))
                collect(entry.filePath(), path, into);
        }
    }
    static void sweep(const QString &dir, const QString &relative, const QSet<QString> &before) {
        for (const QFileInfo &entry : QDir(dir).entryInfoList(kEveryEntry)) {
            if (entry.isSymLink())
                continue;
            const QString path = below(relative, entry.fileName());
            const bool old = before.contains(path);
            bool gone = true;
            if (isOwnFolder(entry)) {
                sweep(entry.filePath(), path, before);
                if (!old)
                    gone = QDir(dir).rmdir(entry.fileName());
            } else if (!old && entry.isFile()) {
                gone = QFile::remove(entry.filePath());
            }
            if (!gone)
                qCWarning(lcSystem) << "what the run made could not be removed:" << entry.filePath();
        }
    }

    std::vector<Folder> m_folders;
    bool m_kept = false;
};

} // namespace

// ---- TBoFirmy: creation, attachment and deletion ---------------------------------------------

std::unique_ptr<TBoFirma> TBoFirmy::NovaFirma(const QString &oznaceni, const QString &nazev,
                                              const QString &adresar, const QString &kind,
                                              TDateTime openingDate, bool sitovaData) {
    auto nova = std::make_unique<TBoFirma>(m_dbFirma);
    nova->Oznaceni = !oznaceni.isEmpty() ? oznaceni : !nazev.isEmpty() ? nazev : tickText();
    nova->Nazev = nazev;
    nova->Adresar = adresar;
    nova->TypOrganizace = kind;
    nova->DatumOtevUcetKnih = openingDate;
    nova->SitovaData = sitovaData;
    nova->Stanice << SystemApp().PrgParam().IdStanice();
    applyKindDefaults(*nova);
    return nova;
}

void TBoFirmy::GrantToUser(qint32 id) {
    TBoUser &user = SystemApp().BoUser();
    if (!user.HasID() || user.HasRight(EntitaSpravceFirem, RightAccessForAll))
        return;
    user.GrantFullRights(id);
    if (user.Save() <= 0)
        qCWarning(lcSystem) << "rights on a new unit not saved for" << user.UserName();
}

qint32 TBoFirmy::Create(std::unique_ptr<TBoFirma> nova, bool uniqueFolder, const TFirmaProgress &progress,
                        const QString &failure, QString &msg, bool askFolders, const Preparation &prepare) {
    msg = failure;
    qint32 result = -1;
    bool overwrite = true;
    struct CallbackGuard {
        TDbFirma *db;
        ~CallbackGuard() { db->SetProgressCallback({}); }
    } guard{m_dbFirma};
    try {
        if (!nova->HasValidAdresar()) {
            msg += u' ' + invalidFolderMessage(nova->Adresar);
            return -1;
        }
        if (uniqueFolder)
            nova->MakeUniqueAdresar();
        m_dbFirma->SetProgressCallback(progress);
        const WaitCursor wait;
        if (askFolders && !nova->PrepareFolders(overwrite, true, true))
            return -1;
        // Files are written over only where no one works with the tables.
        const QString busy =
            overwrite ? tableInUse(nova->GetDataDir()) + tableInUse(nova->GetLocalDataDir()) : QString();
        if (!busy.isEmpty()) {
            msg += u' ' + busy;
            return -1;
        }
        // A run that ends without the unit (stopped, failed, its registration refused) takes
        // away what it made.
        TRunLeftovers leftovers({nova->GetLocalDataDir(), nova->GetDataDir()});
        if (prepare(*nova, overwrite)) {
            const qint32 id = nova->Save();
            if (id > 0)
                leftovers.Keep();
            result = id;
            GrantToUser(id);
            Reload(false);
            msg.clear();
        }
    } catch (const Exception &e) {
        msg += u' ' + e.Message();
    }
    return result;
}

qint32 TBoFirmy::NovaFirmaZeSablony(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                                    const TFirmaProgress &progress, QString &msg, bool askFolders,
                                    bool sitovaData, TDateTime openingDate, const QString &kind,
                                    const QString &adresar) {
    return Create(
        NovaFirma(oznaceni.trimmed(), nazev.trimmed(), adresar.trimmed(), kind, openingDate, sitovaData),
        uniqueFolder, progress, QStringLiteral("Chyba při přípravě dat."), msg, askFolders,
        [this](TBoFirma &nova, bool overwrite) {
            return m_dbFirma->CreateFromTemplates(nova.TypOrganizace, nova.GetRokOtevreni(), overwrite,
                                                  nova.GetDataDir(), nova.GetLocalDataDir());
        });
}

qint32 TBoFirmy::NovaFirmaZPrikladu(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                                    const TFirmaProgress &progress, QString &msg, bool askFolders,
                                    bool sitovaData, const QString &kind, const QString &adresar) {
    return Create(
        NovaFirma(oznaceni.trimmed(), nazev.trimmed(), adresar.trimmed(), kind, TDateTime(0), sitovaData),
        uniqueFolder, progress, QStringLiteral("Chyba při přípravě dat podle příkladu."), msg, askFolders,
        [this](TBoFirma &nova, bool overwrite) {
            return m_dbFirma->CreateFromSample(nova.TypOrganizace, nova.GetLocalDataDir(), overwrite,
                                               nova.GetDataDir());
        });
}

qint32 TBoFirmy::NovaFirmaPodleJine(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                                    const TFirmaProgress &progress, QString &msg, bool askFolders,
                                    const QStringList *filter, const TBoFirma &source, bool sitovaData,
                                    const QString &kind, const QString &adresar) {
    auto nova = NovaFirma(oznaceni.trimmed(), nazev.trimmed(), adresar.trimmed(), kind,
                          source.DatumOtevUcetKnih, sitovaData);
    nova->CopyIdentityFrom(source);
    const QString sourceFolder = source.GetDataDir();
    return Create(std::move(nova), uniqueFolder, progress,
                  QStringLiteral("Chyba při přípravě dat podle jiného subjektu."), msg, askFolders,
                  [this, filter, sourceFolder](TBoFirma &nova, bool overwrite) {
                      return !sourceFolder.isEmpty() &&
                             m_dbFirma->CreateFromFirma(nova.TypOrganizace, nova.GetRokOtevreni(), overwrite,
                                                        filter, nova.GetDataDir(), nova.GetLocalDataDir(),
                                                        sourceFolder);
                  });
}

qint32 TBoFirmy::NovaFirmaPodleJineId(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                                      const TFirmaProgress &progress, QString &msg, bool askFolders,
                                      const QStringList *filter, qint32 sourceId, bool sitovaData,
                                      const QString &kind, const QString &adresar) {
    const auto source = CreateFirma(sourceId);
    return NovaFirmaPodleJine(oznaceni, nazev, uniqueFolder, progress, msg, askFolders, filter, *source,
                              sitovaData, kind, adresar);
}

std::unique_ptr<TBoFirma> TBoFirmy::NovaFirmaProObnovu(const QString &oznaceni, const QString &adresar,
                                                       bool sitovaData) {
    auto nova = std::make_unique<TBoFirma>(m_dbFirma);
    nova->Oznaceni = oznaceni.isEmpty() ? tickText() : oznaceni;
    nova->Adresar = adresar;
    nova->SitovaData = sitovaData;
    nova->Stanice << SystemApp().PrgParam().IdStanice();
    return nova;
}

qint32 TBoFirmy::PripojitData(TBoFirma &firma, QString &msg) {
    msg = QStringLiteral("Chyba při připojení k datům.");
    bool overwrite = true;
    TBoUser &user = SystemApp().BoUser();
    if (!user.HasRight(EntitaSpravceFirem, RightZalozit)) {
        const TAccessEntity *entity = EntityTree().FindById(EntitaSpravceFirem);
        msg += u' ' + NoRightMessage(RightZalozit, entity ? entity->GetCaption() : QString());
        return -1;
    }
    if (!firma.HasValidAdresar()) {
        msg += u' ' + invalidFolderMessage(firma.Adresar);
        return -1;
    }
    try {
        const WaitCursor wait;
        if (!firma.PrepareFolders(overwrite, false, true))
            return -1;
        const QString busy = overwrite ? tableInUse(firma.GetLocalDataDir()) : QString();
        if (!busy.isEmpty()) {
            msg += u' ' + busy;
            return -1;
        }
        TRunLeftovers leftovers({firma.GetLocalDataDir()});
        if (!m_dbFirma->CreateListData(firma.GetLocalDataDir(), overwrite))
            return -1;
        const QString station = SystemApp().PrgParam().IdStanice();
        if (!firma.Stanice.contains(station))
            firma.Stanice << station;
        const qint32 id = firma.Save();
        if (id > 0)
            leftovers.Keep();
        GrantToUser(id);
        Reload(false);
        msg.clear();
        return id;
    } catch (const Exception &e) {
        msg += u' ' + e.Message();
        return -1;
    }
}

qint32 TBoFirmy::PripojitDataById(qint32 id, QString &msg) {
    const auto firma = CreateFirma(id);
    return PripojitData(*firma, msg);
}

bool TBoFirmy::DeleteFirmaById(qint32 id) {
    const auto firma = CreateFirma(id);
    return firma->DeleteFirma(this);
}
