/*
 * Creates the tables of a level from their definitions, repairs those already present, and builds
 * the image folders whose tables can be copied into data folders. The level functions share one
 * loop that asks a folder source for its folder only after the first progress call; the database
 * forms use that moment to close the session's datasets, which they reopen at the end. Building
 * the images runs the same loop on each image folder, then adds the installed tables and the
 * starting rows. EnsureDatabaseImages builds only when something is missing, and
 * CopyMissingImageTables leaves existing files alone.
 */
#include "system/CreateTables.h"

#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "system/DictionaryRows.h"
#include "system/FolderLayout.h"
#include "system/ImageRows.h"
#include "system/Logging.h"
#include "system/SvatkyRows.h"
#include "system/TableEngineDef.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <vector>

namespace {

QString joinPath(const QString &folder, const QString &name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// The path with every folder that exists under another letter case spelled as it exists, so
// that "DataPrg" is used where it is there instead of making a second "DATAPRG" beside it.
QString existingSpelling(const QString &path) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const bool absolute = clean.startsWith(u'/');
    QString current = absolute ? QStringLiteral("/") : QString();
    for (const QString &part : clean.split(u'/', Qt::SkipEmptyParts)) {
        QString name = part;
        const QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
        // An exact match wins, since a case-sensitive disk can hold both spellings. With only
        // "/srv/DataPrg" present, "/srv/DATAPRG/OBRAZY" becomes "/srv/DataPrg/OBRAZY": below a
        // folder that does not exist there is nothing to list, so the remaining parts stay as
        // given.
        if (part != u'.' && part != QLatin1String("..") && !dir.exists(part)) {
            for (const QString &entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    break;
                }
        }
        // joinPath on an empty current would give "/name" and turn a relative path into an
        // absolute one.
        current = current.isEmpty() ? name : joinPath(current, name);
    }
    return current;
}

// Makes the table when the folder has none of its name (in any letter case). Returns the
// path of the existing table, or an empty string when it was made now.
QString createIfMissing(const QString &folder, const TableDefinition &definition,
                        const TTableStructure &structure) {
    return Session().CreateTableIfMissing(joinPath(folder, QLatin1String(definition.fileName)), structure);
}

void makeOrRepair(const QString &folder, const TableDefinition &definition,
                  const TTableStructure &structure) {
    const QString existing = createIfMissing(folder, definition, structure);
    if (existing.isEmpty())
        return;
    // The existing path is used because its letter case may differ from the definition's. The
    // index files go only after the repair, so an exception from it leaves them in place.
    Session().RepairTable(existing, structure);
    DeleteIndexFiles(folder, QFileInfo(existing).fileName());
}

} // namespace

void CreateLevelTables(TableLevel level, const TablesFolderSource &folderSource,
                       const TCreateTablesProgress &progress) {
    const std::span<const TableDefinition> definitions = LevelTables(level);
    const int count = int(definitions.size());
    // A refusal here comes before the folder source is called, so in the database form no dataset
    // has been closed yet.
    if (progress && !progress(0, count, QString()))
        return;
    // Asked once, and not before this point, because the call may have effects: the database form
    // closes the datasets in it.
    const QString folder = folderSource();
    for (int i = 0; i < count; ++i) {
        const TableDefinition &definition = definitions[std::size_t(i)];
        const TTableStructure def = ToTableDef(definition);
        // Three tables give (0, 3), (1, 3), (2, 3) and (3, 3), each of the last three before its
        // table is touched. A refusal stops ahead of that table; those already done stay.
        if (progress && !progress(i + 1, count, QLatin1String(definition.fileName)))
            break;
        makeOrRepair(folder, definition, def);
    }
}

void CreateLevelTables(TableLevel level, const QString &folder, const TCreateTablesProgress &progress) {
    CreateLevelTables(level, TablesFolderSource([&folder] { return folder; }), progress);
}

// Runs the level loop while the datasets of the whole session are closed. folderOfDatabase closes
// them and notes each one; reopen brings them back on success and on error alike.
void CreateLevelTables(TableLevel level, TDatabase *database, const TCreateTablesProgress &progress) {
    // Empty until the folder source runs, so a refusal at the first progress call shows no wait
    // cursor.
    std::optional<WaitCursor> waitCursor;
    // Guarded pointers, because a dataset may be destroyed during the run; its entry then turns
    // null and is skipped.
    std::vector<QPointer<TDataSet>> closed;
    const auto folderOfDatabase = [&]() -> QString {
        waitCursor.emplace();
        TSession &session = Session();
        // Covers each database of the session, not just the given one. Counting down keeps the
        // lower indexes valid should an entry leave the list.
        for (int i = session.DatabaseCount() - 1; i >= 0; --i) {
            TDatabase *db = session.Databases(i);
            // Relies on Close taking the dataset off this list, so the next one is again at index
            // 0.
            while (db->DataSetCount() > 0) {
                TDataSet *dataSet = db->DataSets(0);
                // Noted before it is closed, so reopen also restores a dataset whose Close throws.
                closed.emplace_back(dataSet);
                dataSet->DisableControls();
                dataSet->Close();
                if (db->DataSetCount() > 0 && db->DataSets(0) == dataSet)
                    break; // did not leave the list; never loop on it
            }
        }
        // Opened when needed and left open afterwards.
        if (!database->Connected())
            database->Open();
        return database->Directory();
    };
    // Also runs while an exception is being handled, so it must let none out: a failed Open is
    // logged and the next dataset takes its turn. The dataset closed last is opened first.
    const auto reopen = [&]() noexcept {
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
            TDataSet *dataSet = it->data();
            if (!dataSet)
                continue;
            try {
                dataSet->Open();
            } catch (const std::exception &e) {
                // Stays closed; the run's own result matters more.
                qCWarning(lcSystem).noquote()
                    << "reopening" << dataSet->DescriptiveName() << "after creating tables:" << e.what();
            } catch (...) {
                qCWarning(lcSystem).noquote()
                    << "reopening" << dataSet->DescriptiveName() << "after creating tables failed";
            }
            // Balances DisableControls also after a failed Open; otherwise the bound controls
            // would stay frozen.
            dataSet->EnableControls();
        }
        closed.clear();
        waitCursor.reset();
    };
    try {
        // The folder source can throw with some datasets already closed, so its call too must lie
        // inside the try block.
        CreateLevelTables(level, TablesFolderSource(folderOfDatabase), progress);
    } catch (...) {
        reopen();
        throw;
    }
    reopen();
}

// The six forms on a database differ only in the level; each closes and reopens the session's
// datasets.
void CreateGLTables(TDatabase *database, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::GL, database, progress);
}
void CreateGSTables(TDatabase *database, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::GS, database, progress);
}
void CreateLLTables(TDatabase *database, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::LL, database, progress);
}
void CreateLSTables(TDatabase *database, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::LS, database, progress);
}
void CreateCSTables(TDatabase *database, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::CS, database, progress);
}
void CreateKSTables(TDatabase *database, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::KS, database, progress);
}

// The six forms on a folder run the same loop but leave the session's open datasets as they are.
void CreateGLTables(const QString &folder, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::GL, folder, progress);
}
void CreateGSTables(const QString &folder, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::GS, folder, progress);
}
void CreateLLTables(const QString &folder, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::LL, folder, progress);
}
void CreateLSTables(const QString &folder, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::LS, folder, progress);
}
void CreateCSTables(const QString &folder, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::CS, folder, progress);
}
void CreateKSTables(const QString &folder, const TCreateTablesProgress &progress) {
    CreateLevelTables(TableLevel::KS, folder, progress);
}

void CreateMissingInstalledTables(TableLevel level, const QString &folder) {
    // Tables already there are left alone: no repair, and their index files stay.
    for (const TableDefinition &definition : InstalledTables(level))
        createIfMissing(folder, definition, ToTableDef(definition));
}

QStringList CreateMissingLevelTables(TableLevel level, const QString &folder) {
    QStringList made;
    for (const TableDefinition &definition : LevelTables(level))
        if (createIfMissing(folder, definition, ToTableDef(definition)).isEmpty())
            made << QLatin1String(definition.fileName);
    return made;
}

void CreateMissingTables(const QString &folder, const QStringList &fileNames) {
    for (const QString &name : fileNames) {
        const TableDefinition *definition = FindTableDefinition(name);
        // Names are handled one by one, so the tables named before an unknown one have already
        // been made when this throws.
        if (!definition)
            throw EAssertionFailed(QStringLiteral("Tabulka %1 nema definici").arg(name));
        createIfMissing(folder, *definition, ToTableDef(*definition));
    }
}

void DeleteIndexFiles(const QString &folder, const QString &tableFileName) {
    vfs::FileSystem &fs = vfs::defaultFileSystem();
    // "Cpz.DB" gives "Cpz."; the dot keeps the files of a table such as "Cpz2" from matching.
    const QString stem = QFileInfo(tableFileName).completeBaseName() + u'.';
    for (const QString &name : fs.fileNames(folder)) {
        if (!name.startsWith(stem, Qt::CaseInsensitive))
            continue;
        const QString ext = name.mid(stem.size()).toUpper();
        // One extension only: "Cpz.X02" and "Cpz.YG0", never a file such as "Cpz.X.DB".
        const bool index = ext == QLatin1String("PX") || ext == QLatin1String("VAL") ||
                           ((ext.startsWith(u'X') || ext.startsWith(u'Y')) && !ext.contains(u'.'));
        if (!index)
            continue;
        try {
            fs.remove(joinPath(folder, name));
        } catch (const vfs::EInOutError &) {
            // Left behind: stale, but never read by our engine.
        }
    }
}

QString SetImageFolder(const QString &base, const QString &sub, ImageProgressBar &bar) {
    // The backslashes of sub become "/" first, since existingSpelling walks the path part by part:
    // "GDATA\L" is two folders, not one name.
    const QString folder = existingSpelling(joinPath(base, QString(sub).replace(u'\\', u'/')));
    if (!QDir().mkpath(folder))
        throw vfs::EInOutError(
            QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(folder)), folder, errno);
    // One step for each folder, counted only once the folder exists.
    bar.Step();
    return folder;
}

namespace {

struct Image {
    const char *base; // below the root
    const char *sub;
    TableLevel level;
};
// The completeness check, the build and the progress maximum all walk this array, so a new row is
// taken up by all three. Starting rows are chosen by level in BuildDatabaseImages and need a case
// there.
constexpr Image kImages[] = {
    {"DATAPRG/OBRAZY", "GDATA\\L", TableLevel::GL},
    {"DATAPRG/OBRAZY", "GDATA\\S", TableLevel::GS},
    {"DATAPRG/OBRAZY/DU/NOVA/SPOLECNE", "LDATA\\L", TableLevel::LL},
    {"DATAPRG/OBRAZY/DU/NOVA/SPOLECNE", "LDATA\\S", TableLevel::LS},
    {"DATAPRG/OBRAZY/DU/NOVA/SPOLECNE", "CDATA\\S", TableLevel::CS},
    {"DATAPRG/OBRAZY/DU/NOVA/SPOLECNE", "KDATA\\S", TableLevel::KS},
};

bool hasTables(const QStringList &files, std::span<const TableDefinition> definitions) {
    return std::all_of(definitions.begin(), definitions.end(), [&](const TableDefinition &d) {
        // Compares names only, in any letter case. A level without definitions counts as complete.
        return files.contains(QLatin1String(d.fileName), Qt::CaseInsensitive);
    });
}

// The images of the kinds of book-keeping: the tables a new unit of that kind takes filled
// in place of the common image's empty ones. Every kind has the home currency, in its list of
// currencies and in its settings; a household also its agendas, series, groups and kinds of
// incomes and expenses.
struct KindTables {
    const char *sub;
    QStringList files;
};

std::vector<KindTables> kindTables(const QString &typ) {
    // LDATA/S must stay the first entry, because the household tables below are added to front().
    std::vector<KindTables> tables{{"LDATA/S", {QStringLiteral("Lmeny.DB"), QStringLiteral("LFirma.DB")}}};
    if (TypFolderWord(typ) == u"DU") {
        tables.front().files << QStringLiteral("Ldoklady.DB") << QStringLiteral("LSloupce.DB")
                             << QStringLiteral("Ldruhy.DB");
        tables.push_back({"LDATA/L", {QStringLiteral("Lagendy.DB")}});
    }
    return tables;
}

// One letter per folder word of the kinds (R and V share theirs).
constexpr const char16_t *kKinds[] = {u"H", u"J", u"C", u"P", u"N", u"R"};

QString kindImageFolder(const QString &rootDir, const QString &typ, const char *sub) {
    // With root "/data" and the folder word "DU", sub "LDATA/S" gives
    // "/data/DATAPRG/OBRAZY/DU/NOVA/DU/LDATA/S", respelled where folders exist under another
    // letter case.
    return existingSpelling(
        joinPath(joinPath(joinPath(rootDir, QStringLiteral("DATAPRG/OBRAZY/DU/NOVA")), TypFolderWord(typ)),
                 QLatin1String(sub)));
}

void buildKindImages(const QString &rootDir) {
    for (const char16_t *kind : kKinds) {
        const QString typ = QString::fromUtf16(kind);
        for (const KindTables &tables : kindTables(typ)) {
            const QString folder = kindImageFolder(rootDir, typ, tables.sub);
            if (!QDir().mkpath(folder))
                throw vfs::EInOutError(
                    QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(folder)), folder,
                    errno);
            // The tables come before the rows because the Fill functions below write into them.
            // Existing tables are kept, so on a repeated build those functions can meet rows from
            // the earlier run.
            CreateMissingTables(folder, tables.files);
        }
        const QString s = kindImageFolder(rootDir, typ, "LDATA/S");
        FillMenyRows(s);
        FillFirmaRows(s);
        if (TypFolderWord(typ) == u"DU") {
            FillDomacnostRows(s);
            // The agendas lie in LDATA/L, a folder that kindTables lists for this kind only.
            FillDomacnostAgendyRows(kindImageFolder(rootDir, typ, "LDATA/L"));
        }
    }
}

} // namespace

// Judges by file names alone, not by structure or rows, and stops at the first one missing.
bool DatabaseImagesComplete(const QString &rootDir) {
    for (const Image &image : kImages) {
        const QString folder =
            existingSpelling(joinPath(joinPath(rootDir, QLatin1String(image.base)),
                                      QString::fromLatin1(image.sub).replace(u'\\', u'/')));
        const QDir dir(folder);
        if (!dir.exists())
            return false;
        const QStringList files = dir.entryList(QDir::Files);
        if (!hasTables(files, LevelTables(image.level)) || !hasTables(files, InstalledTables(image.level)))
            return false;
    }
    for (const char16_t *kind : kKinds)
        for (const KindTables &tables : kindTables(QString::fromUtf16(kind))) {
            // A missing folder needs no test of its own: its listing is empty, so the first
            // expected file is already not found.
            const QStringList files =
                QDir(kindImageFolder(rootDir, QString::fromUtf16(kind), tables.sub)).entryList(QDir::Files);
            for (const QString &file : tables.files)
                if (!files.contains(file, Qt::CaseInsensitive))
                    return false;
        }
    return true;
}

bool EnsureDatabaseImages(const QString &rootDir, ImageProgressBar &bar) {
    // False means that nothing had to be done, true that the images were built in this call.
    if (DatabaseImagesComplete(rootDir))
        return false;
    BuildDatabaseImages(rootDir, bar);
    return true;
}

void BuildDatabaseImages(const QString &rootDir, ImageProgressBar &bar) {
    // Six image folders and one step for the kinds of book-keeping make 7: SetImageFolder takes
    // the first six and the last line of this function the seventh.
    bar.AddMax(int(std::size(kImages)) + 1);
    for (const Image &image : kImages) {
        const QString folder =
            SetImageFolder(joinPath(rootDir, QLatin1String(image.base)), QLatin1String(image.sub), bar);
        // Repairs the level's tables that are already there, while the call after it only adds
        // missing installed ones. Both come before the switch, whose functions fill rows into this
        // folder.
        CreateLevelTables(image.level, folder);
        CreateMissingInstalledTables(image.level, folder);
        switch (image.level) {
        case TableLevel::GL:
            FillDictionaryRows(folder);
            FillSvatkyRows(folder);
            FillBankyRows(folder);
            FillPravniFormyRows(folder);
            break;
        case TableLevel::GS:
            FillDphRows(folder);
            break;
        case TableLevel::LL:
            FillAgendyRows(folder);
            break;
        // The tables of the remaining levels get no rows here.
        default:
            break;
        }
    }
    buildKindImages(rootDir);
    bar.Step();
}

void CopyMissingImageTables(const QString &imageFolder, const QString &folder) {
    if (!QDir().mkpath(folder))
        throw vfs::EInOutError(
            QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(folder)), folder, errno);
    // Listed once before copying; names are compared in any letter case, so "LMENY.db" keeps
    // "Lmeny.DB" from being copied beside it.
    const QStringList present = QDir(folder).entryList(QDir::Files);
    const QDir image(imageFolder);
    for (const QString &name : image.entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String(".lck"), Qt::CaseInsensitive) ||
            present.contains(name, Qt::CaseInsensitive))
            continue;
        const QString target = joinPath(folder, name);
        // Copied under a temporary name and then renamed within the folder, so the real name
        // appears only on a whole file. After an interrupted copy the next call still finds the
        // table missing and copies it anew.
        const QString part = target + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a ".part" left from an earlier run would make the
        // copy fail.
        QFile::remove(part);
        // QFile::rename does not overwrite either: a target that has appeared since the listing is
        // kept and reported as an error.
        if (!QFile::copy(image.filePath(name), part) || !QFile::rename(part, target)) {
            // Only the unfinished file is removed. Files copied earlier stay, and a repeated call
            // goes on with those still missing.
            QFile::remove(part);
            throw vfs::EInOutError(
                QStringLiteral("Soubor %1 nelze zkopírovat do %2.")
                    .arg(QDir::toNativeSeparators(image.filePath(name)), QDir::toNativeSeparators(target)),
                target, errno);
        }
    }
}
