#pragma once
// Creation and repair of the tables of one data level in a folder, and the builder of the
// empty database images from which a fresh installation and every new accounting unit start.
//
// A run makes each table of the level that the folder lacks, with the spelling of its
// definition, and repairs each one present (found whatever its letter case): the table keeps
// its fields and rows and gets the definition's primary key, secondary indexes and language
// driver, and is packed. The engine writes the repaired table beside the old one and renames
// it over, so a repair that fails leaves the table as it was; the index files of older
// installations (.PX, .Xnn, .Ynn, .VAL) are removed only after the repair has succeeded. An
// existing table is never replaced by an empty one.
//
// Errors: the engine's EDBEngineError and vfs::EInOutError (Czech messages naming the file)
// propagate; the tables before the failing one stay made or repaired.

#include "system/TableDefinitions.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TDatabase;

// Progress of a run: called with (0, count, "") before anything is done, then with
// (i, count, file name) for table i = 1..count before it is made or repaired. Answering false
// stops the run: at step 0 nothing is touched, at table i the tables before it stay done.
using TCreateTablesProgress = std::function<bool(int step, int count, const QString &tableName)>;

// Gives the target folder. It is called once, after step 0 of the progress allowed the run and
// before any table is touched, so that a caller bound to a database can first close the
// session's open datasets and connect the database (and reopen them when the run returns).
using TablesFolderSource = std::function<QString()>;

void CreateLevelTables(TableLevel level, const TablesFolderSource &folder,
                       const TCreateTablesProgress &progress = {});
void CreateLevelTables(TableLevel level, const QString &folder, const TCreateTablesProgress &progress = {});

void CreateGLTables(const QString &folder, const TCreateTablesProgress &progress = {});
void CreateGSTables(const QString &folder, const TCreateTablesProgress &progress = {});
void CreateLLTables(const QString &folder, const TCreateTablesProgress &progress = {});
void CreateLSTables(const QString &folder, const TCreateTablesProgress &progress = {});
void CreateCSTables(const QString &folder, const TCreateTablesProgress &progress = {});
void CreateKSTables(const QString &folder, const TCreateTablesProgress &progress = {});

// The same on the folder of a database of the session: the session's open datasets (of every
// database, from the last database to the first, their controls disabled) are closed before
// the first table is touched, since the tables must be free; the database is connected when
// it is not. Afterwards, also after an error, they are opened again from the last closed to
// the first and their controls enabled; one that fails to open stays closed. The wait cursor
// shows meanwhile. A run stopped at step 0 touches nothing.
void CreateLevelTables(TableLevel level, TDatabase *database, const TCreateTablesProgress &progress = {});

void CreateGLTables(TDatabase *database, const TCreateTablesProgress &progress = {});
void CreateGSTables(TDatabase *database, const TCreateTablesProgress &progress = {});
void CreateLLTables(TDatabase *database, const TCreateTablesProgress &progress = {});
void CreateLSTables(TDatabase *database, const TCreateTablesProgress &progress = {});
void CreateCSTables(TDatabase *database, const TCreateTablesProgress &progress = {});
void CreateKSTables(TDatabase *database, const TCreateTablesProgress &progress = {});

// Makes, empty, those of the level's installation tables (InstalledTables) that the folder
// lacks; present ones are not touched.
void CreateMissingInstalledTables(TableLevel level, const QString &folder);
// Makes, empty, those of the level's tables that the folder lacks; present ones are not touched.
// Returns the file names of the tables made.
QStringList CreateMissingLevelTables(TableLevel level, const QString &folder);
// Makes, empty, those of the named tables (each with a definition) that the folder lacks.
void CreateMissingTables(const QString &folder, const QStringList &fileNames);

// Deletes the index and validity files that older installations kept beside a table: the
// table's name with ".PX" and ".VAL", and every file named like it with an extension that
// begins with ".X" or ".Y" ("CPZ.X02" goes with "Cpz.DB", "CPZZ.X02" does not). Letter case
// does not matter. A file that cannot be deleted stays; our engine never reads these files.
void DeleteIndexFiles(const QString &folder, const QString &tableFileName);

// The progress bar that the image builder moves (the splash window's).
class ImageProgressBar {
public:
    virtual ~ImageProgressBar() = default;
    virtual void AddMax(int count) = 0;
    virtual void Step() = 0;
};

// One step of the image builder: makes the folder base/sub (sub written as "GDATA\L"), with
// every missing parent, reusing folders that exist under another letter case; steps the bar
// and returns the folder. Throws EInOutError when the folder cannot be made.
QString SetImageFolder(const QString &base, const QString &sub, ImageProgressBar &bar);

// Builds the database images below the installation root: root/DATAPRG/OBRAZY/GDATA/L and /S,
// and root/DATAPRG/OBRAZY/DU/NOVA/SPOLECNE with LDATA/L, LDATA/S, CDATA/S and KDATA/S, each
// with the tables of its level and, empty, the installation's tables of the level that are
// missing there; then the images of the kinds of book-keeping, root/DATAPRG/OBRAZY/DU/NOVA/
// <kind's folder word>, with the registers a new unit of that kind starts with filled. The
// public code lists and the registers get their rows (ImageRows.h) where their tables have
// none. Raises the bar's maximum by 7 and steps it 7 times. An error ends the builder; the
// levels before it are built.
void BuildDatabaseImages(const QString &rootDir, ImageProgressBar &bar);

// Whether every image folder exists (found whatever its letter case: "GData" of a copied
// installation counts) and holds every table of its level and the installation's tables.
bool DatabaseImagesComplete(const QString &rootDir);
// Builds the images when they are not complete: a first start, or a build that stopped part
// way (a folder that could not be made, a killed run) is finished; present tables are kept
// and repaired, missing ones made. Whether it built.
bool EnsureDatabaseImages(const QString &rootDir, ImageProgressBar &bar);

// Copies into the folder every table file of the image folder that the folder lacks (whatever
// its letter case): the installation's own global tables of a first start, with the rows the
// image holds. Present files are never replaced; a copy is written beside its final name and
// renamed into place, so a broken copy never passes for a table. EInOutError on failure.
void CopyMissingImageTables(const QString &imageFolder, const QString &folder);
