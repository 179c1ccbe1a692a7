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
#include "platform/db/TSession.h"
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
#include <map>
#include <memory>
#include <optional>

namespace {

const QString kVzory = QStringLiteral("Vzory");

// The file name's extension, upper case, without the dot.
QString extensionOf(const QString &path) {
    return QFileInfo(path).suffix().toUpper();
}

bool isOwnFolder(const QFileInfo &entry) {
    return entry.isDir() && !entry.isSymLink();
}

// The folders of a run that makes a unit's data, each level held by its descriptor from when the
// run makes or first opens it. The run makes the next level, writes, renames and removes its
// files relative to the level held, so that nothing is made, written or removed through a
// symbolic link or another folder a process puts at a level's path meanwhile (a shared data
// folder is written by other users' processes). The nearest existing folder above a unit's
// folder is taken as it is, by its path; the missing levels below it, the unit's folder and
// every level below that are the run's own and never reached through a link.
//
// A run that ends without the unit (not kept) takes away what it made: every folder and file
// below a unit's folder that was not there before, then the unit's folder and the levels above
// it that were missing, where they are empty again and still the ones it made. A link (or
// anything but a plain file or folder) is never the run's own and stays, with what it points to.
// Files the run wrote over stay as they are now.
//
// While a run is current, the making of a unit's data (TDataFiles, TDbFirma) goes through it;
// outside a run each of them holds its folders for itself.
class TRunFolders {
public:
    TRunFolders(const QStringList &unitFolders, bool current) : m_current(current) {
        for (const QString &folder : unitFolders)
            if (!folder.isEmpty())
                unitOf(folder);
        if (current) {
            m_previous = s_current;
            s_current = this;
        }
    }
    TRunFolders(const TRunFolders &) = delete;
    TRunFolders &operator=(const TRunFolders &) = delete;
    ~TRunFolders() {
        if (m_current)
            s_current = m_previous;
        if (!m_kept)
            for (const auto &unit : m_units)
                sweep(*unit);
    }
    // The run made the unit: what it made stays.
    void Keep() { m_kept = true; }

    static TRunFolders *Current() { return s_current; }

    // The folder `sub` of the unit's folder (empty: the unit's folder itself), made level by
    // level where missing. A file or a link at a level's name, a full disk or a refused write
    // throws vfs::EInOutError naming the folder and the cause.
    vfs::Folder &Own(const QString &unitFolder, const QString &sub) {
        if (unitFolder.isEmpty())
            throw EInOutError(QStringLiteral("Nelze vytvořit adresář"));
        Unit &unit = unitOf(unitFolder);
        Level *level = unit.anchor.get();
        for (const QString &name : unit.chain + sub.split(u'/', Qt::SkipEmptyParts))
            level = childOf(*level, name, true);
        return *level->folder;
    }

    // Throws vfs::EInOutError unless the path of the folder `sub` of the unit's folder, and of
    // every level from the unit's folder down to it, still names the folder the run holds: what
    // reaches the folder by its path (the table engine) comes only after this check.
    void CheckStillAt(const QString &unitFolder, const QString &sub) {
        Unit &unit = unitOf(unitFolder);
        Level *level = unit.anchor.get();
        for (const QString &name : unit.chain + sub.split(u'/', Qt::SkipEmptyParts)) {
            level = childOf(*level, name, false);
            if (!level)
                break; // not made by the run yet: nothing to check
            checkStillAt(*level);
        }
    }

    // Throws vfs::EInOutError unless every folder the run holds from the units' folders down is
    // still named by its path.
    void CheckAll() {
        for (const auto &unit : m_units) {
            Level *level = unit->anchor.get();
            for (const QString &name : unit->chain) {
                level = childOf(*level, name, false);
                if (!level)
                    break;
                checkStillAt(*level);
            }
            if (level)
                checkBelow(*level);
        }
    }

private:
    struct Level {
        std::unique_ptr<vfs::Folder> folder; // null until the run makes or opens it
        bool made = false;                   // the run made it
        QString name;                        // its name in the folder above it
        std::map<QString, std::unique_ptr<Level>> children;
    };
    struct Unit {
        QString path;                  // the unit's folder, as spelt on disk where it exists
        QStringList chain;             // the levels from the anchor down to the unit's folder
        std::unique_ptr<Level> anchor; // the nearest existing folder above the unit's folder
        QSet<QString> before;          // relative paths of the entries below the unit's folder
    };

    static QString below(const QString &relative, const QString &name) {
        return relative.isEmpty() ? name : relative + u'/' + name;
    }

    static void checkStillAt(Level &level) {
        QString why;
        if (!level.folder->stillAt(&why))
            throw vfs::EInOutError(why, level.folder->path(), ELOOP);
    }
    static void checkBelow(Level &level) {
        for (const auto &[name, child] : level.children)
            if (child->folder) {
                checkStillAt(*child);
                checkBelow(*child);
            }
    }

    Unit &unitOf(const QString &folder) {
        const QString path = QDir::cleanPath(ExpandLongPath(folder));
        for (const auto &unit : m_units)
            if (unit->path == path)
                return *unit;
        auto unit = std::make_unique<Unit>();
        unit->path = path;
        QString anchor = path;
        do {
            const QFileInfo at(anchor);
            unit->chain.prepend(at.fileName());
            anchor = at.path();
        } while (!QFileInfo(anchor).isDir() && QFileInfo(anchor).path() != anchor);
        unit->anchor = std::make_unique<Level>();
        unit->anchor->folder = SharedTable::FileSystemInUse().openFolder(anchor);
        // The unit's folder that is there already is held from now on, and what lies in it
        // is the run's only where it was not there before.
        if (unit->chain.size() == 1) {
            try {
                if (auto own = unit->anchor->folder->openFolder(unit->chain.front())) {
                    collect(*own, QString(), unit->before);
                    auto level = std::make_unique<Level>();
                    level->folder = std::move(own);
                    level->name = unit->chain.front();
                    unit->anchor->children[unit->chain.front()] = std::move(level);
                }
            } catch (const vfs::EInOutError &) {
                // a file or a link at its name: making it refuses it
            }
        }
        m_units.push_back(std::move(unit));
        return *m_units.back();
    }

    // The level `name` below `level` as the run holds it, spelt as the folder on disk where one
    // of that name in another letter case is there (found through the folder held, never through
    // a link). With `make` it is made or opened where the run holds none yet; else null then.
    static Level *childOf(Level &level, const QString &name, bool make) {
        auto it = level.children.find(name);
        for (auto other = level.children.begin(); it == level.children.end() && other != level.children.end();
             ++other)
            if (other->first.compare(name, Qt::CaseInsensitive) == 0)
                it = other;
        if (it != level.children.end() && it->second->folder)
            return it->second.get();
        if (!make)
            return nullptr;
        QString spelt = it != level.children.end() ? it->first : name;
        if (level.folder->kindOf(spelt) == vfs::Folder::Kind::None)
            for (const vfs::Folder::Entry &entry : level.folder->entries())
                if (entry.kind == vfs::Folder::Kind::Folder &&
                    entry.name.compare(name, Qt::CaseInsensitive) == 0) {
                    spelt = entry.name;
                    break;
                }
        std::unique_ptr<Level> &child = level.children[spelt];
        if (!child)
            child = std::make_unique<Level>();
        child->name = spelt;
        bool made = false;
        child->folder = level.folder->makeFolder(spelt, &made);
        child->made = made;
        return child.get();
    }

    static void collect(vfs::Folder &dir, const QString &relative, QSet<QString> &into) {
        for (const vfs::Folder::Entry &entry : dir.entries()) {
            const QString path = below(relative, entry.name);
            into.insert(path);
            if (entry.kind != vfs::Folder::Kind::Folder)
                continue;
            try {
                if (auto sub = dir.openFolder(entry.name))
                    collect(*sub, path, into);
            } catch (const vfs::EInOutError &) {
                // no longer a folder: nothing of the run's below it
            }
        }
    }

    static void sweepBelow(vfs::Folder &dir, const QString &relative, const QSet<QString> &before) {
        for (const vfs::Folder::Entry &entry : dir.entries()) {
            const QString path = below(relative, entry.name);
            const bool old = before.contains(path);
            bool gone = true;
            if (entry.kind == vfs::Folder::Kind::Folder) {
                std::unique_ptr<vfs::Folder> sub;
                try {
                    sub = dir.openFolder(entry.name);
                } catch (const vfs::EInOutError &) {
                    continue; // replaced by a link meanwhile: not the run's
                }
                if (!sub)
                    continue;
                sweepBelow(*sub, path, before);
                if (!old)
                    gone = dir.removeFolder(entry.name, sub->identity());
            } else if (!old && entry.kind == vfs::Folder::Kind::File) {
                gone = dir.removeFile(entry.name);
            }
            if (!gone)
                qCWarning(lcSystem) << "what the run made could not be removed:"
                                    << dir.path() + u'/' + entry.name;
        }
    }

    // Takes away what the run made for the unit: below the unit's folder, then the levels it
    // made from the unit's folder up, each in the folder above it held.
    static void sweep(Unit &unit) {
        std::vector<Level *> levels{unit.anchor.get()};
        for (const QString &name : unit.chain) {
            Level *level = childOf(*levels.back(), name, false);
            if (!level)
                break;
            levels.push_back(level);
        }
        try {
            if (levels.size() == std::size_t(unit.chain.size()) + 1)
                sweepBelow(*levels.back()->folder, QString(), unit.before);
            for (std::size_t i = levels.size() - 1; i > 0; --i) {
                Level &level = *levels[i];
                if (level.made && !levels[i - 1]->folder->removeFolder(level.name, level.folder->identity()))
                    qCWarning(lcSystem)
                        << "a folder the run made is not empty, it stays:" << level.folder->path();
            }
        } catch (const Exception &e) {
            qCWarning(lcSystem) << "what the run made could not be removed:" << e.Message();
        }
    }

    static inline TRunFolders *s_current = nullptr;
    std::vector<std::unique_ptr<Unit>> m_units;
    bool m_current;
    TRunFolders *m_previous = nullptr;
    bool m_kept = false;
};

// The current run's folders, or the caller's own (`spare`, kept) outside a run.
TRunFolders &runFolders(std::optional<TRunFolders> &spare) {
    if (TRunFolders *run = TRunFolders::Current())
        return *run;
    spare.emplace(QStringList(), false);
    spare->Keep();
    return *spare;
}

// The new file `part` in `folder` beside the target `name` holding the bytes of `source`,
// written and synced through the held folder. A failure throws naming the file and the cause:
// the source's own words when it cannot be read, else why the target cannot be written.
void copyToPart(const QString &source, vfs::Folder &folder, const QString &part, const QString &name) {
    const auto in = vfs::defaultFileSystem().open(source, vfs::OpenMode::ReadOnly);
    const QString target = folder.path() + u'/' + name;
    try {
        folder.removeFile(part); // one a broken run left
        const auto out = folder.open(part, vfs::OpenMode::CreateNew);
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
// open, with the engine's words; empty when every table can be opened alone. A symbolic link at
// the folder's name or a table's is not followed: what it points to is not the unit's (and the
// making of the folder refuses the link).
QString tableInUse(const QString &folder) {
    if (folder.isEmpty() || !isOwnFolder(QFileInfo(ExpandLongPath(folder))))
        return {};
    QStringList tables;
    FindFilesByMask(folder, QStringLiteral("*.db"), true, tables);
    for (const QString &path : std::as_const(tables)) {
        if (QFileInfo(path).isSymLink())
            continue;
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
    std::optional<TRunFolders> spare;
    TRunFolders &run = runFolders(spare);
    for (const QString &sub : std::as_const(folders))
        run.Own(target, sub);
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

    std::optional<TRunFolders> spare;
    TRunFolders &run = runFolders(spare);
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
        // A part written in the folder held, and the name it takes there.
        struct Written {
            vfs::Folder *folder;
            QString part, name;
        };
        std::vector<Written> written;
        std::size_t placed = 0;
        try {
            for (const auto &[source, relative] : files) {
                const QString sub = QFileInfo(relative).path();
                vfs::Folder &folder = run.Own(target, sub == u"." ? QString() : sub);
                const QString name = QFileInfo(relative).fileName();
                const QString to = folder.path() + u'/' + name;
                const vfs::Folder::Kind present = folder.kindOf(name);
                if (present != vfs::Folder::Kind::None && !overwrite) {
                    if (QFileInfo::exists(source))
                        continue; // in place already
                    throw vfs::EInOutError(
                        QStringLiteral("Soubor %1 chybí.").arg(QDir::toNativeSeparators(source)), source,
                        ENOENT);
                }
                if (present == vfs::Folder::Kind::Folder)
                    throw vfs::EInOutError(vfs::writeFailureMessage(to, EISDIR), to, EISDIR);
                const QString part = name + QStringLiteral(".part");
                try {
                    copyToPart(source, folder, part, name);
                } catch (const vfs::EInOutError &) {
                    folder.removeFile(part);
                    if (overwrite && present == vfs::Folder::Kind::File && sameContents(source, to))
                        continue;
                    throw;
                }
                written.push_back({&folder, part, name});
            }
            // Placed only when every file of the table was written.
            for (; placed < written.size(); ++placed) {
                const Written &w = written[placed];
                try {
                    w.folder->rename(w.part, w.name);
                } catch (const vfs::EInOutError &e) {
                    const QString to = w.folder->path() + u'/' + w.name;
                    throw vfs::EInOutError(vfs::writeFailureMessage(to, e.errorNumber()), to,
                                           e.errorNumber());
                }
            }
        } catch (const Exception &) {
            for (std::size_t i = placed; i < written.size(); ++i)
                written[i].folder->removeFile(written[i].part); // the new files of this table are discarded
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
    std::optional<TRunFolders> spare;
    TRunFolders &run = runFolders(spare);
    for (const Level &level : levels) {
        // The engine makes the tables by the folder's path: each table only while the path
        // still names the folder the run made.
        const QString folder = run.Own(level.base, level.sub).path();
        bool goOn = true;
        CreateLevelTables(level.level, folder, [&](int i, int count, const QString &name) {
            run.CheckStillAt(level.base, level.sub);
            goOn = Report(-1, i, name, count);
            return goOn;
        });
        if (goOn) {
            run.CheckStillAt(level.base, level.sub);
            CreateMissingInstalledTables(level.level, folder);
        }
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

std::unique_ptr<TBoFirma> TBoFirma::JinaFirmaVeSlozkach(QString *slozka) const {
    const QStringList moje{GetDataDir(), GetLocalDataDir()};
    TSystemApp &app = SystemApp();
    const std::unique_ptr<TIdList> ids =
        app.DbFirmy().GetIdList(true, true, app.PrgParam().IdStanice(), true);
    for (int i = 0; i < ids->Count(); ++i) {
        if (HasID() && ids->GetId(i) == ID())
            continue;
        auto jina = std::make_unique<TBoFirma>(DbFirma());
        jina->SetID(ids->GetId(i));
        if (!jina->Load())
            continue;
        for (const QString &jejich : {jina->GetDataDir(), jina->GetLocalDataDir()})
            for (const QString &moje1 : moje)
                if (IsSamePath(moje1, jejich)) {
                    if (slozka)
                        *slozka = moje1;
                    return jina;
                }
    }
    return nullptr;
}

QString TBoFirma::SlozkaJineFirmyMessage(const QString &slozka, const TBoFirma &jina) {
    return QStringLiteral(
               "Složku %1 používá účetní jednotka %2, její data nelze přepsat. Zvolte jinou složku.")
        .arg(QDir::toNativeSeparators(slozka), jina.Oznaceni);
}

void TBoFirma::MakeUniqueAdresar() {
    // A folder that exists, or that a registered unit uses (its data may be on another disk
    // just now), is taken.
    const auto taken = [this] {
        return DirectoryExistsEx(GetDataDir()) || DirectoryExistsEx(GetLocalDataDir()) ||
               JinaFirmaVeSlozkach() != nullptr;
    };
    if (!taken())
        return;
    const QString base = Adresar;
    int n = 1;
    do
        Adresar = base + QString::number(++n);
    while (taken());
}

QString TBoFirma::ChybejiciTabulkyMessage(const QString &oznaceni, const QStringList &chybi) {
    return QStringLiteral("Data účetní jednotky %1 nejsou úplná, chybí v nich %2.\nChybějící data obnovte ze "
                          "zálohy.")
        .arg(oznaceni, MissingTablesText(chybi));
}

namespace {

// The question of a folder that holds files, with what "Ne" does.
int askExistingFolder(const QString &folder, const QString &ne) {
    return MsgQuestion(QString(),
                       QStringLiteral("Složka %1 pro data již existuje.\nChcete složku přepsat?\n\n"
                                      "Ano, obsah složky bude přepsán novými daty\nNe, %2\nStorno, návrat "
                                      "beze změny")
                           .arg(QDir::toNativeSeparators(folder), ne),
                       mb::YESNOCANCEL);
}

} // namespace

int TBoFirma::AskReplaceFolders() const {
    for (const QString &folder : {GetDataDir(), GetLocalDataDir()})
        if (FolderHasFiles(folder))
            return askExistingFolder(folder, QStringLiteral("zadáte jinou složku"));
    return IDYES;
}

bool TBoFirma::FolderHasFiles(const QString &folder) {
    return !folder.isEmpty() && !IsDirEmpty(folder);
}

bool TBoFirma::AskOverwriteFolder(const QString &folder, bool &overwrite) {
    const int answer = askExistingFolder(folder, QStringLiteral("obsah složky zůstane zachován"));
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

QString TBoFirma::DeleteRefusal(TKdoMaze kdo) const {
    // The whole unit goes with its books: the right to delete units, the unit open to the user,
    // and the rights that deleting its records by typing needs.
    const QString refusal = kdo == TKdoMaze::Uzivatel ? KrokRefusal(TKrokJednotky::Smazani) : QString();
    return refusal.isEmpty() ? refusal : refusal + QStringLiteral("\nData nebyla smazána.");
}

bool TBoFirma::DeleteFirma(TBoFirmy *list, TKdoMaze kdo) {
    Load();
    if (!HasValidAdresar()) {
        MsgError(QString(), invalidFolderMessage(Adresar) + QStringLiteral("\nData nebyla smazána."));
        return false;
    }
    if (const QString refusal = DeleteRefusal(kdo); !refusal.isEmpty()) {
        MsgError(QString(), refusal);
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

void TBoFirmy::GrantToUser(qint32 id, qint32 kopieZ) {
    TBoUser &user = SystemApp().BoUser();
    if (id <= 0 || !user.HasID())
        return;
    if (kopieZ <= 0) {
        user.GrantMadeUnit(id);
        return;
    }
    // A copy gives no right the source did not: one who reaches the source through access to all
    // units reaches the copy so too.
    if (!user.HasFirma(kopieZ))
        return;
    user.SetFirma(id, true, &user.RightsFor(kopieZ));
    if (user.Save() <= 0)
        qCWarning(lcSystem) << "rights on a copied unit not saved for" << user.UserName();
}

qint32 TBoFirmy::Create(std::unique_ptr<TBoFirma> nova, bool uniqueFolder, const TFirmaProgress &progress,
                        const QString &failure, QString &msg, bool askFolders, const Preparation &prepare,
                        const QString &refusal, qint32 kopieZ) {
    msg = failure;
    if (!refusal.isEmpty()) {
        msg += u' ' + refusal;
        return -1;
    }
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
        if (const QString jine = nova->OznaceniRefusal(nova->Oznaceni); !jine.isEmpty()) {
            msg += u' ' + jine;
            return -1;
        }
        if (uniqueFolder)
            nova->MakeUniqueAdresar();
        // Another unit's data are never written over, whatever the answer below.
        QString slozka;
        if (const auto jina = nova->JinaFirmaVeSlozkach(&slozka)) {
            msg += u' ' + TBoFirma::SlozkaJineFirmyMessage(slozka, *jina);
            return -1;
        }
        m_dbFirma->SetProgressCallback(progress);
        const WaitCursor wait;
        if (askFolders && !nova->PrepareFolders(overwrite, true, true))
            return -1;
        // Files are written over only where no one works with the tables.
        QString busy;
        if (overwrite) {
            busy = tableInUse(nova->GetDataDir());
            if (busy.isEmpty() && nova->GetLocalDataDir() != nova->GetDataDir())
                busy = tableInUse(nova->GetLocalDataDir());
        }
        if (!busy.isEmpty()) {
            msg += u' ' + busy;
            return -1;
        }
        // A run that ends without the unit (stopped, failed, its registration refused) takes
        // away what it made.
        TRunFolders leftovers({nova->GetLocalDataDir(), nova->GetDataDir()}, true);
        if (prepare(*nova, overwrite)) {
            // The unit's tables are opened by its folders' paths once it is registered.
            leftovers.CheckAll();
            const qint32 id = nova->Save();
            if (id > 0)
                leftovers.Keep();
            result = id;
            GrantToUser(id, kopieZ);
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
        },
        SystemApp().BoUser().UnitStepRefusal(TKrokJednotky::Zalozeni));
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
        },
        SystemApp().BoUser().UnitStepRefusal(TKrokJednotky::Zalozeni));
}

qint32 TBoFirmy::NovaFirmaPodleJine(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                                    const TFirmaProgress &progress, QString &msg, bool askFolders,
                                    const QStringList *filter, const TBoFirma &source, bool sitovaData,
                                    const QString &kind, const QString &adresar, const QString &znacka) {
    const QString failure = QStringLiteral("Chyba při přípravě dat podle jiného subjektu.");
    // A whole copy is the data closing's next period, on the strength of the closing's right in the
    // source; chosen lists go into a new unit, made as any new unit and read from a unit the user
    // may open.
    QString refusal = filter ? SystemApp().BoUser().UnitStepRefusal(TKrokJednotky::Zalozeni) : QString();
    if (refusal.isEmpty())
        refusal = source.KrokRefusal(filter ? TKrokJednotky::Kopie : TKrokJednotky::Uzaverka);
    auto nova = NovaFirma(oznaceni.trimmed(), nazev.trimmed(), adresar.trimmed(), kind,
                          source.DatumOtevUcetKnih, sitovaData);
    nova->CopyIdentityFrom(source);
    nova->PridejZnacku(znacka);
    const QString sourceFolder = source.GetDataDir();
    const QString sourceOznaceni = source.Oznaceni;
    // A whole copy takes every table of the source: one missing there (another station deleted
    // it) would be made empty in the copy without a word.
    const QStringList chybi = filter ? QStringList() : source.MissingTables(false);
    // A whole copy is the source unit again (the data closing's next period): its maker holds
    // there what he held in the source. Chosen lists go into a new unit, its maker's.
    return Create(
        std::move(nova), uniqueFolder, progress, failure, msg, askFolders,
        [this, filter, sourceFolder, sourceOznaceni, chybi](TBoFirma &nova, bool overwrite) {
            if (!chybi.isEmpty())
                throw EInOutError(TBoFirma::ChybejiciTabulkyMessage(sourceOznaceni, chybi));
            return !sourceFolder.isEmpty() &&
                   m_dbFirma->CreateFromFirma(nova.TypOrganizace, nova.GetRokOtevreni(), overwrite, filter,
                                              nova.GetDataDir(), nova.GetLocalDataDir(), sourceFolder);
        },
        refusal, filter ? 0 : source.ID());
}

qint32 TBoFirmy::NovaFirmaPodleJineId(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                                      const TFirmaProgress &progress, QString &msg, bool askFolders,
                                      const QStringList *filter, qint32 sourceId, bool sitovaData,
                                      const QString &kind, const QString &adresar, const QString &znacka) {
    const auto source = CreateFirma(sourceId);
    return NovaFirmaPodleJine(oznaceni, nazev, uniqueFolder, progress, msg, askFolders, filter, *source,
                              sitovaData, kind, adresar, znacka);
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
    // Joining opens the unit's books at this station: only a unit the user may open, and his
    // rights in it stay as the administrator gave them.
    if (const QString refusal = firma.KrokRefusal(TKrokJednotky::Pripojeni); !refusal.isEmpty()) {
        msg += u' ' + refusal;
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
        TRunFolders leftovers({firma.GetLocalDataDir()}, true);
        if (!m_dbFirma->CreateListData(firma.GetLocalDataDir(), overwrite))
            return -1;
        leftovers.CheckAll();
        const QString station = SystemApp().PrgParam().IdStanice();
        if (!firma.Stanice.contains(station))
            firma.Stanice << station;
        const qint32 id = firma.Save();
        if (id > 0)
            leftovers.Keep();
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

bool TBoFirmy::DeleteFirmaById(qint32 id, TBoFirma::TKdoMaze kdo) {
    const auto firma = CreateFirma(id);
    return firma->DeleteFirma(this, kdo);
}
