/*
 * Builds a backup archive of chosen accounting units and groups of program data. The check before
 * a backup tests rights, folders in use and the completeness of the units; the build then asks
 * about overwriting, writes the contents files, gathers and compresses each item's files and, for
 * removable targets or blocks, splits the result. Both share the hold on a unit's folders kept in
 * its item: the build reuses what the check took and gives it back once the archive is written or
 * the build fails. Refusals and cancelling travel as exceptions, and only a build that reached its
 * end stamps the backup times.
 */
#include "maintenance/Zaloha.h"

#include "lib/EngineSettings.h"
#include "lib/Environment.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "maintenance/Logging.h"
#include "maintenance/ZalohaDily.h"
#include "platform/core/Application.h"
#include "platform/core/VFile.h"
#include "platform/core/ZipWriter.h"
#include "platform/db/SharedTable.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryDir>

#include <limits>
#include <set>

namespace {

// Table names without extension, the form that TableFiles builds its masks from.
const QStringList kPohledy = {QStringLiteral("GZWP"), QStringLiteral("GZWPDATA"), QStringLiteral("GZWPSLPC")};
const QStringList kSystemove = {
    QStringLiteral("GFIRMY"), QStringLiteral("GFIRMAST"), QStringLiteral("GUSR"),    QStringLiteral("GUSRRI"),
    QStringLiteral("GUSRFI"), QStringLiteral("GSESSION"), QStringLiteral("GVERSION")};

// The files of a table (its name without extension) in the folder, or in its subfolders too.
void TableFiles(const QString &folder, const QString &table, bool withIndexes, bool recursive,
                QStringList &files) {
    // The dot in the mask keeps a table apart from those whose names begin alike: "GUSR.*" does
    // not take GUSRRI.db. With indexes the mask also catches lock and temporary files, which
    // ZalohaExcluded drops later.
    const QStringList masks = withIndexes
                                  ? QStringList{table + QStringLiteral(".*")}
                                  : QStringList{table + QStringLiteral(".db"), table + QStringLiteral(".mb")};
    for (const QString &mask : masks) {
        QStringList found;
        FindFilesByMask(folder, mask, recursive, found);
        for (const QString &path : std::as_const(found))
            if (QFileInfo(path).isFile())
                files << path;
    }
}

// Changed report definitions: every ".qro", a ".qr2" not older than the program file, and the
// ".txt" files of each folder that holds such a ".qr2" or a ".txt" not older than it.
void SestavyFiles(QStringList &files) {
    const QString root = GetSestavyDir();
    if (!QFileInfo(root).isDir())
        return;
    // The date of the program file is the yardstick: a definition as old as the program or newer
    // counts as changed by the user.
    const double exeDate = double(SystemApp().PrgParam().GetExeDate());
    QStringList folders{root};
    ListSubdirs(root, folders, true);
    for (const QString &folder : std::as_const(folders)) {
        QStringList all;
        FindFilesByMask(folder, QStringLiteral("*.*"), false, all);
        // The texts wait until the whole folder is read, because the file that marks the folder as
        // changed may come after them in the listing. One recent ".txt" is enough to take the
        // older ones beside it too.
        QStringList texts;
        bool changed = false;
        for (const QString &path : std::as_const(all)) {
            const QFileInfo info(path);
            if (!info.isFile())
                continue;
            const QString suffix = info.suffix().toLower();
            const bool recent = double(TDateTime::fromQDateTime(info.lastModified())) >= exeDate;
            if (suffix == u"qro")
                files << path;
            else if (suffix == u"qr2" && recent) {
                files << path;
                changed = true;
            } else if (suffix == u"txt") {
                texts << path;
                changed = changed || recent;
            }
        }
        if (changed)
            files << texts;
    }
}

TDateTime Now() {
    return TDateTime::now();
}

} // namespace

// A code without a case gives an empty caption, which would show as a bare dash in the archive's
// comment.
QString ZalohaProgramCaption(int code) {
    switch (code) {
    case zcUzivatelskaNastaveni:
        return QStringLiteral("uživatelská nastavení");
    case zcSestavy:
        return QStringLiteral("změněné sestavy");
    case zcPohledyAFiltry:
        return QStringLiteral("pohledy a filtry");
    case zcSeznamyProgramu:
        return QStringLiteral("společné seznamy %1").arg(NazevUJMnozne(2));
    case zcSystemoveTabulky:
        return QStringLiteral("seznam %1 a uživatelů programu").arg(NazevUJMnozne(2));
    default:
        return {};
    }
}

// The default serves the user settings and also any code without a case, so a new code needs its
// own line here, or its backup would read and stamp the times of the user settings.
TDataGroup ZalohaDataGroup(int code) {
    switch (code) {
    case zcSestavy:
        return dgSestavy;
    case zcSeznamyProgramu:
        return dgSeznamyProgramu;
    case zcSystemoveTabulky:
        return dgSystemoveTabulky;
    case zcPohledyAFiltry:
        return dgPohledyAFiltry;
    default:
        return dgUzivatelskaNastaveni;
    }
}

// ---- items -----------------------------------------------------------------------------------

TZalohaItem::TZalohaItem(QString caption) : Caption(std::move(caption)) {}

TZalohaItem::~TZalohaItem() = default;

// The unit is read at once, even for the base's caption, so it must not be null. The two times are
// a snapshot; StampBackup later sets the backup time in the item and in the unit alike.
TArchivaceItem::TArchivaceItem(TBoFirma *firma) : TZalohaItem(firma->Oznaceni), m_firma(firma) {
    FirmaID = firma->ID();
    KdyPouziti = firma->KdyPouziti;
    KdyZaloha = firma->KdyZaloha;
}

// A program group has no object of its own: its times are kept in the program parameters under the
// data group of its code.
TArchivaceItem::TArchivaceItem(int code) : TZalohaItem(ZalohaProgramCaption(code)) {
    Code = code;
    const TBoPrgParam &param = SystemApp().PrgParam();
    KdyPouziti = param.KdyPouziti(ZalohaDataGroup(code));
    KdyZaloha = param.KdyZaloha(ZalohaDataGroup(code));
}

// Throwing for a unit item without its unit lets callers use the unit right after a true answer,
// with no test for null.
bool TArchivaceItem::IsFirma() const {
    const bool firma = TZalohaItem::IsFirma();
    if (firma && !m_firma)
        throw EAssertionFailed(QStringLiteral("FBoFirma je nil"));
    return firma;
}

// Program groups all answer with the same global folder, whatever their code; the same holds for
// SDir.
QString TArchivaceItem::LDir() const {
    if (IsFirma())
        return m_firma->GetLocalDataDir();
    return SystemApp().PrgParam().GetGDataLDir();
}

QString TArchivaceItem::SDir() const {
    if (IsFirma())
        return m_firma->GetDataDir();
    return SystemApp().PrgParam().GetGDataSDir();
}

// Tells whether the item is due for a backup; one that was not backed up yet is due at once, be it
// a unit or a program group.
bool NeedsBackup(const TArchivaceItem &item) {
    if (double(item.KdyZaloha) == 0)
        return true;
    // A program group with some backup behind it is not reported again, and neither is a unit
    // without a recorded use.
    if (!item.IsFirma() || double(item.KdyPouziti) == 0)
        return false;
    // The backup is measured against the last use, not against today, so a unit untouched since
    // its backup does not become due however old that is. With an interval of 7, a backup at 45000
    // and a use at 45007.5 it is due; a use at exactly 45007 is not.
    return SystemApp().PrgParam().IntervalProZalohy() + double(item.KdyZaloha) < double(item.KdyPouziti);
}

// Appends to the list and leaves what is in it. A unit lists its own files; a program group
// collects them by its code, and an unknown code adds nothing.
void ItemFiles(const TArchivaceItem &item, bool withIndexes, QStringList &files) {
    if (item.IsFirma()) {
        item.Firma()->ListDataFiles(files, withIndexes);
        return;
    }
    const TBoPrgParam &param = SystemApp().PrgParam();
    switch (item.Code) {
    case zcUzivatelskaNastaveni: {
        QStringList found;
        FindFilesByMask(param.GetNetRootDir(), QStringLiteral("Varnel*.ini"), false, found);
        for (const QString &path : std::as_const(found))
            if (QFileInfo(path).isFile())
                files << path;
        break;
    }
    case zcSestavy:
        SestavyFiles(files);
        break;
    case zcPohledyAFiltry:
        for (const QString &table : kPohledy)
            TableFiles(param.GetGDataSDir(), table, withIndexes, false, files);
        FindFilesByMask(param.GetFiltryDir(), QStringLiteral("*.txt"), false, files);
        break;
    case zcSeznamyProgramu:
        for (const QString &table : kZalohaSeznamyL)
            TableFiles(param.GetGDataLDir(), table, withIndexes, false, files);
        for (const QString &table : kZalohaSeznamyS)
            TableFiles(param.GetGDataSDir(), table, withIndexes, false, files);
        break;
    case zcSystemoveTabulky:
        // Of the table groups here this one alone searches the subfolders too, so tables of these
        // names deeper in the shared data folder enter the archive as well.
        for (const QString &table : kSystemove)
            TableFiles(param.GetGDataSDir(), table, withIndexes, true, files);
        break;
    default:
        break;
    }
}

// Sets the time in the item and saves it at its lasting place at once: with the unit, or in the
// program parameters under the item's data group.
void StampBackup(TArchivaceItem &item, TDateTime when) {
    item.KdyZaloha = when;
    if (item.IsFirma()) {
        item.Firma()->KdyZaloha = when;
        item.Firma()->Save();
        return;
    }
    SystemApp().PrgParam().SetKdyZaloha(ZalohaDataGroup(item.Code), when);
    SystemApp().PrgParam().Save();
}

QString ContentsSection(const TZalohaItem &item) {
    return item.IsFirma() ? QStringLiteral("Firmy") : QStringLiteral("Program");
}

// The ID keeps the names of several units apart in one archive: unit 12 gives "firma12.ini".
QString FirmaIniName(const TZalohaItem &item) {
    return QStringLiteral("firma%1.ini").arg(item.FirmaID);
}

// Gives the name of a file inside the archive, with the folder in lower case and the file name as
// it stands. With the root "/opt/prog", "/opt/prog/GDATA/S/GUSR.db" becomes "gdata/s/GUSR.db" and
// a file right in the root keeps just its name. Outside the root the full folder stays without its
// leading slash: "/data/U1/A.db" becomes "data/u1/A.db".
QString ZalohaStoredPath(const QString &file) {
    const QFileInfo info(file);
    const QString folder = QDir::cleanPath(info.absolutePath());
    const QString root = QDir::cleanPath(QFileInfo(SystemApp().PrgParam().GetRootDir()).absoluteFilePath());
    QString relative;
    if (IsSamePath(folder, root))
        relative.clear();
    else if (IsPathInside(folder, root))
        relative = QDir(root).relativeFilePath(folder);
    else
        relative = folder.mid(folder.startsWith(u'/') ? 1 : 0);
    relative = relative.toLower();
    return relative.isEmpty() ? info.fileName() : relative + u'/' + info.fileName();
}

// Expects the bare file name, not a path. It is needed because the lists are made with masks as
// wide as "table.*".
bool ZalohaExcluded(const QString &fileName) {
    return MatchesMask(fileName, QStringLiteral("*.lck")) || MatchesMask(fileName, QStringLiteral("*.tmp")) ||
           MatchesMask(fileName, QStringLiteral("*.~*"));
}

bool ZalohaTableFile(const QString &fileName) {
    return QFileInfo(fileName).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0;
}

// ---- open tables and the check before a backup ------------------------------------------------

namespace {
// Null when there is no global module or it is of another type; each caller tests for it.
TdmG *GlobalModule() {
    return dynamic_cast<TdmG *>(SystemApp().DataModules().dmG());
}
} // namespace

// The object's lifetime is the time the global tables stay closed: the constructor closes and
// remembers them, the destructor opens them again. Without the module nothing is remembered and
// the destructor has nothing to do.
TZalohaTabulky::TZalohaTabulky() {
    if (TdmG *g = GlobalModule()) {
        g->UlozOtevreneTabulky();
        m_saved = true;
    }
}

TZalohaTabulky::~TZalohaTabulky() {
    if (!m_saved)
        return;
    // An exception leaving a destructor would end the program, so a failed reopening is only
    // logged.
    try {
        if (TdmG *g = GlobalModule())
            g->ObnovTabulky();
    } catch (const std::exception &e) {
        qCWarning(lcMaintenance) << "the tables could not be opened again:" << e.what();
    }
}

namespace {

[[noreturn]] void InUse(const QString &folder) {
    throw Exception(QStringLiteral("Data %1 jsou používána.").arg(QDir::toNativeSeparators(folder)));
}

// Holds the unit's folders unless they are held already; refuses them in use, naming the backup
// or the restore that holds them and its user.
void HoldUnit(TArchivaceItem &item) {
    TFolderHolder holder;
    // An empty answer means that the folders are held, by this call or by an earlier one.
    const QString busy = HoldUnitFolders(item, &holder);
    if (busy.isEmpty())
        return;
    // Without details of a holder only the general message about data in use can be given.
    if (!holder.hold)
        InUse(busy);
    const QString folder = QDir::toNativeSeparators(busy);
    const bool named = !holder.user.isEmpty();
    // Another backup and a restore get different advice: after a backup it makes sense to try
    // again, so only that text says so. Every other kind of hold is worded as a restore.
    if (holder.kind == TFolderHoldKind::Copy)
        throw Exception(
            named
                ? QStringLiteral(
                      "Data ve složce %1 právě zálohuje uživatel %2; data %3 nyní nelze zálohovat. "
                      "Zkuste to prosím znovu po dokončení jeho zálohy.")
                      .arg(folder, holder.user, item.Caption)
                : QStringLiteral("Data ve složce %1 se právě zálohují; data %2 nyní nelze zálohovat. Zkuste "
                                 "to prosím znovu po dokončení zálohy.")
                      .arg(folder, item.Caption));
    throw Exception(
        named ? QStringLiteral("Data ve složce %1 právě obnovuje ze zálohy uživatel %2; data %3 nyní "
                               "nelze zálohovat.")
                    .arg(folder, holder.user, item.Caption)
              : QStringLiteral("Data ve složce %1 se právě obnovují ze zálohy; data %2 nyní nelze "
                               "zálohovat.")
                    .arg(folder, item.Caption));
}

} // namespace

// Returns the folder that is in use, or an empty text when the unit is held. A repeated call
// returns at once, which lets the check take the hold and the build ask for it again.
QString HoldUnitFolders(TArchivaceItem &item, TFolderHolder *holder) {
    if (item.Drzeni)
        return {};
    TBoFirma *firma = item.Firma();
    // Read through the unit's tables, which open no more once held.
    item.HlavniBaUcet = firma->GetHlavniBaUcet();
    // The hold stays local until everything succeeded. When the second folder is refused, leaving
    // the function drops the last reference, and the first folder is not left held.
    auto hold = std::make_shared<TDirTreeHold>();
    QString busy;
    for (const QString &folder : {firma->GetLocalDataDir(), firma->GetDataDir()})
        if (!folder.isEmpty() && !hold->Take(folder, busy, TFolderHoldKind::Copy, holder))
            return busy;
    // A commit that a station killed in its middle left is finished or undone, as the table's
    // next opening would do it: the archive takes each table's last committed state, never the
    // torn files.
    QString table, reason;
    // Recovery needs the folders held already, so that no station writes to the tables meanwhile.
    // A table that can be neither finished nor undone stops the backup, and the item then gets no
    // hold.
    if (!hold->RecoverTables(table, reason))
        throw Exception(
            QStringLiteral("Data %1 nelze zálohovat: tabulka %2 má nedokončený zápis, který nelze "
                           "dokončit ani vrátit.\n%3")
                .arg(item.Caption, QDir::toNativeSeparators(table), reason));
    item.Drzeni = std::move(hold);
    return {};
}

void CheckUnitTables(const TArchivaceItem &item) {
    const QStringList missing = item.Firma()->MissingTables();
    if (missing.isEmpty())
        return;
    // Entries without a dot are folders, those with one are table files. When as many folders are
    // missing as a unit has, the data are simply not there, and a list of them would tell the user
    // less than "not found".
    if (missing.size() == int(std::size(kUnitTableFolders)) &&
        std::all_of(missing.cbegin(), missing.cend(), [](const QString &m) { return !m.contains(u'.'); }))
        throw Exception(QStringLiteral("Data %1 nebyla nalezena.").arg(item.Caption));
    throw Exception(QStringLiteral("Data %1 nejsou úplná, chybí v nich %2.")
                        .arg(item.Caption, TBoFirma::MissingTablesText(missing)));
}

void CheckBackupRights(const TZalohaList &items) {
    // The backup's own right, and each unit's books handed over.
    QString refusal = SystemApp().BoUser().FunctionRefusal(EntitaZalohovaniDat, RightPouzit);
    // The first refusal wins: once there is one, the condition skips the question for the
    // remaining units. Program groups need the general right alone.
    for (const TZalohaItem *item : items)
        if (const auto *unit = dynamic_cast<const TArchivaceItem *>(item);
            refusal.isEmpty() && unit && unit->IsFirma())
            refusal = unit->Firma()->KrokRefusal(TKrokJednotky::Zaloha);
    if (!refusal.isEmpty())
        throw EUserRefused(refusal);
}

// Meant to run before BuildArchive. It returns normally only when each folder tested was free and
// each unit is held and complete; a problem or the user's stop comes out as an exception.
void CheckBackupData(const TZalohaList &items, TZalohaEvents &events) {
    CheckBackupRights(items);
    const TBoPrgParam &param = SystemApp().PrgParam();
    events.SetProgress(0, int(items.size()) + 2);
    const auto step = [&] {
        if (events.Step())
            throw EUserCancelled();
    };
    // An empty path or a missing folder counts as free but still makes its step, which is also
    // where the user's stop is noticed.
    const auto inUse = [&](const QString &folder) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && IsDirTreeInUse(folder))
            InUse(folder);
        step();
    };
    // The global folders come first, so a busy one refuses the backup before this check holds any
    // unit.
    inUse(param.GetGDataSDir());
    inUse(param.GetGDataLDir());
    for (TZalohaItem *item : items) {
        if (auto *unit = dynamic_cast<TArchivaceItem *>(item); unit && unit->IsFirma()) {
            // From this check to the end of the unit's archive no table opens in its folders.
            HoldUnit(*unit);
            CheckUnitTables(*unit);
            step();
            continue;
        }
        const QString local = item->LDir();
        inUse(local);
        // When both folders are the same one, a second test would only repeat the first.
        if (!IsSamePath(item->SDir(), local))
            inUse(item->SDir());
    }
    events.SetProgress(0, 1);
}

// ---- the contents and the comment ------------------------------------------------------------

QString ArchiveComment(const TZalohaList &items, const QString &poznamka) {
    QString text;
    // The note is compared without its outer blanks but stored as typed; the untouched placeholder
    // and a blank note leave no line in the comment.
    if (poznamka.trimmed() != kZalohaPoznamkaPlaceholder && !poznamka.trimmed().isEmpty())
        text = poznamka + QStringLiteral("\r\n");
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(TBoPrgParam::GetVersionMajor())
                                .arg(TBoPrgParam::GetVersionMinor())
                                .arg(TBoPrgParam::GetVersionRelease());
    QString uzivatel;
    TSystemApp &app = SystemApp();
    // A user without a password is not named. The blank belongs to this text, so that "Vytvořena"
    // is followed by a single blank either way.
    if (app.BoUser().Prihlasen() && app.BoUser().HasHeslo())
        uzivatel = u' ' + QStringLiteral("uživatelem %1").arg(app.BoUser().UserName());
    // The texts go in by one call of arg, which fills all places in one pass; a "%1" inside a user
    // name is therefore left as it is.
    text += QStringLiteral("Záloha programu %1\r\nVytvořena%2 %3, na počítači %4 s přihlášeným uživatelem "
                           "Windows %5.\r\nObsahuje:")
                .arg(TBoPrgParam::GetProductName() + u' ' + QStringLiteral("v.") + version, uzivatel,
                     ApplicationNow().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), GetComputerNameStr(),
                     GetUserNameStr());
    for (const TZalohaItem *item : items)
        text += QStringLiteral("\r\n") + QStringLiteral("- ") + item->Caption;
    return text;
}

// Each file is added to the caller's list as soon as it is finished, so after a stop halfway the
// caller still knows which ones to remove.
void WriteContents(const QString &folder, const TZalohaList &items, bool withIndexes, QStringList &written,
                   TZalohaEvents &events) {
    const QString obsahName = JoinPath(folder, QStringLiteral("obsah.ini"));
    TExIniFile obsah(obsahName);
    const QString verze = QStringLiteral("Verze");
    obsah.WriteInteger(verze, QStringLiteral("Major"), TBoPrgParam::GetVersionMajor());
    obsah.WriteInteger(verze, QStringLiteral("Minor"), TBoPrgParam::GetVersionMinor());
    obsah.WriteInteger(verze, QStringLiteral("Release"), TBoPrgParam::GetVersionRelease());
    obsah.WriteBool(verze, QStringLiteral("VcetneIndexu"), withIndexes);
    // Units are numbered from 0 in their own section: units 12 and 7 give the keys 0=12 and 1=7.
    int n = 0;
    for (TZalohaItem *item : items) {
        if (auto *unit = dynamic_cast<TArchivaceItem *>(item); unit && unit->IsFirma()) {
            obsah.WriteInteger(ContentsSection(*unit), QString::number(n++), unit->FirmaID);
            const QString iniName = JoinPath(folder, FirmaIniName(*unit));
            {
                // The inner block ends the ini object before the file's cache is flushed, so that
                // the file is complete on the disk when the archive reads it.
                TExIniFile ini(iniName);
                // HoldUnitFolders stored this value before it took the hold; the tables it came
                // from do not open any more at this point.
                if (unit->HlavniBaUcet)
                    unit->Firma()->WriteToIni(unit->FirmaID, ini, *unit->HlavniBaUcet);
                else
                    unit->Firma()->WriteToIniOwn(ini);
                ini.UpdateFile();
            }
            FlushIniFileCache(iniName);
            written << iniName;
        }
        if (events.Step())
            throw EUserCancelled();
    }
    // The parameters files: the local one, then the shared one, whose values win.
    TBoPrgParam &param = SystemApp().PrgParam();
    QStringList cfgs{param.GetCfgFileName()};
    if (!IsSamePath(param.GetNetCfgFileName(), param.GetCfgFileName()))
        cfgs << param.GetNetCfgFileName();
    for (const QString &cfgName : std::as_const(cfgs)) {
        if (!QFileInfo(cfgName).isFile())
            continue;
        const TExIniFile cfg(cfgName);
        for (const QString &section : cfg.ReadSections())
            for (const QString &key : cfg.ReadSection(section)) {
                const QString value = cfg.ReadString(section, key, QString());
                // Empty values are left out, so an empty key in the shared file does not wipe out
                // the value copied from the local one.
                if (!value.isEmpty())
                    obsah.WriteString(section, key, value);
            }
    }
    // The program groups are numbered from 0 again, as they have a section of their own.
    n = 0;
    for (TZalohaItem *item : items)
        if (item->IsProgram())
            obsah.WriteInteger(ContentsSection(*item), QString::number(n++), item->Code);
    obsah.UpdateFile();
    FlushIniFileCache(obsahName);
    written << obsahName;
}

// Names the limit and adds advice only for options that can still lower the count: separate files
// when off, indexes when on. With both set favourably there is no advice and no blank line before
// it.
QString TooManyFilesMessage(const QString &archive, int count, const TZalohaOptions &options) {
    QString text;
    try {
        text = QStringLiteral("Zálohu %1 nelze vytvořit.\n\nZáloha obsahuje %2. \nMaximální počet souborů v "
                              "záloze je %3.")
                   .arg(QFileInfo(archive).fileName(),
                        QString::number(count) + u' ' +
                            CzechPluralForm(count, QStringLiteral("soubor"), QStringLiteral("soubory"),
                                            QStringLiteral("souborů")),
                        QString::number(kMaxZipFiles));
        // The captions come from controls, where "&" marks the access key; in a message it would
        // only disturb.
        const auto bare = [](QString caption) { return caption.remove(u'&'); };
        if (!(options.SamostatneSoubory && !options.VcetneIndexu))
            text += u'\n';
        if (!options.SamostatneSoubory)
            text +=
                u'\n' + QStringLiteral("Zaškrtněte volbu %1.").arg(bare(options.SamostatneSouboryCaption));
        if (options.VcetneIndexu)
            text += u'\n' + QStringLiteral("Zrušte zaškrtnutí volby %1 ve složce %2.")
                                .arg(bare(options.VcetneIndexuCaption), bare(options.NastaveniCaption));
    } catch (const std::exception &e) {
        // What was put together before the failure stays, so the user gets some text in any case.
        text += QStringLiteral("Chyba CalcErrMsg ") + QString::fromUtf8(e.what());
    }
    return text;
}

// Replaces the source of each table file by a copy made while no station writes, and leaves the
// name in the archive unchanged. Entries that belong to no table, such as filter texts, keep their
// original file.
void CopyTablesStill(std::vector<TZipEntry> &entries, const QString &folder) {
    // A table's files: those of its name (up to the first dot) in its folder.
    const auto tableOf = [](const QString &file) {
        // Upper case and the cut at the first dot bring a table's files together: "GUSR.db" and
        // "gusr.mb" in one folder give the same key, so both are copied at the same moment. Copied
        // apart, they could come from different states of the table.
        const QFileInfo info(file);
        return JoinPath(info.absolutePath(), info.baseName()).toUpper();
    };
    QStringList tables;
    std::set<QString> names;
    for (const TZipEntry &entry : entries)
        if (ZalohaTableFile(entry.file)) {
            tables << entry.file;
            names.insert(tableOf(entry.file));
        }
    if (tables.isEmpty())
        return;
    SharedTable::withFilesStill(tables, [&] {
        for (TZipEntry &entry : entries) {
            if (!names.count(tableOf(entry.file)))
                continue;
            // The copy is placed by its stored path, so tables of the same name from different
            // folders do not meet. QFile::copy does not overwrite, so a stored name used twice
            // ends in the error below.
            const QString copy = JoinPath(folder, entry.name);
            if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(entry.file, copy))
                throw EInOutError(QStringLiteral("Soubor %1 nelze zkopírovat do složky %2.")
                                      .arg(QDir::toNativeSeparators(entry.file),
                                           QDir::toNativeSeparators(QFileInfo(copy).path())));
            entry.file = copy;
        }
    });
}

namespace {

// A folder of its own in the private work folder (the system's temporary folder without one).
std::unique_ptr<QTemporaryDir> WorkFolder(const QString &pattern) {
    const QString pri = SystemApp().PrgParam().GetPriDir();
    // The outcome is not tested here; the check for a folder below decides and falls back to the
    // temporary folder.
    if (!pri.isEmpty())
        QDir().mkpath(pri);
    // The folder removes itself with its contents when the returned pointer goes, on a failure
    // too.
    auto folder = std::make_unique<QTemporaryDir>(
        QDir(pri.isEmpty() || !QFileInfo(pri).isDir() ? QDir::tempPath() : pri).filePath(pattern));
    if (!folder->isValid())
        throw EInOutError(QStringLiteral("Dočasnou složku nelze vytvořit.\n%1").arg(folder->errorString()));
    return folder;
}

} // namespace

// Returns true only after the archive is finished and the items are stamped. Refusing to
// overwrite, cancelling or too many files give false, the last two with a message; other errors
// leave as exceptions.
bool BuildArchive(const QString &archive, const TZalohaList &items, const TZalohaOptions &options,
                  TZalohaEvents &events, const QString &caption) {
    CheckBackupRights(items);
    events.Label(QStringLiteral("Probíhá příprava seznamu souborů"), archive);
    events.SetProgress(0, 1);
    // Removable media and chosen blocks both lead to parts instead of one file. The write check
    // applies to removable media alone, whatever the option says elsewhere.
    const bool removable = IsRemovableDrive(QFileInfo(archive).absolutePath());
    const bool kontrola = removable && options.KontrolaZapisu;
    const bool dily = removable || options.Bloky;
    // What the build writes first at the target: the archive, or its first part. A set replaces
    // every part whose name equals one of its own without regard to letter case, so a first part
    // spelled otherwise is asked about too.
    const QString first = dily ? ZalohaDilName(archive, 1) : archive;
    const QString existing =
        dily ? vfs::findNoCase(vfs::defaultFileSystem().fileNames(QFileInfo(first).absolutePath()), first)
        : QFileInfo::exists(first) ? first
                                   : QString();
    if (!existing.isEmpty()) {
        if (MsgQuestion(caption,
                        QStringLiteral("Soubor %1 již existuje.\nChcete jej přepsat?")
                            .arg(QDir::toNativeSeparators(existing)),
                        mb::YESNO) != IDYES)
            return false;
        // The old archive is replaced only once the new one is complete.
    }
    if (!QDir().mkpath(QFileInfo(archive).absolutePath()))
        throw EInOutError(QStringLiteral("Složku %1 nelze vytvořit.")
                              .arg(QDir::toNativeSeparators(QFileInfo(archive).absolutePath())));
    // Two steps for an item, one while the contents are written and one while its files are
    // listed: 3 items make 6.
    events.SetProgress(0, 2 * int(items.size()));

    // For parts the whole archive is first built in a work folder, so that it does not need to fit
    // at the target in one piece; otherwise it is written straight to its place.
    const std::unique_ptr<QTemporaryDir> work = dily ? WorkFolder(QStringLiteral("zaloha-XXXXXX")) : nullptr;
    const QString whole = work ? QDir(work->path()).filePath(QFileInfo(archive).fileName()) : archive;
    QTemporaryDir contents;
    if (!contents.isValid())
        throw EInOutError(QStringLiteral("Dočasnou složku nelze vytvořit.\n%1").arg(contents.errorString()));
    QStringList written;
    bool built = false;
    // Each unit's folders are held until its archive is written, and given back then or on the
    // way out of a failure.
    std::vector<TArchivaceItem *> units;
    for (TZalohaItem *item : items)
        if (auto *unit = dynamic_cast<TArchivaceItem *>(item); unit && unit->IsFirma())
            units.push_back(unit);
    const auto release = [&units] {
        for (TArchivaceItem *unit : units)
            unit->Drzeni.reset();
    };
    // Covers every way out. After the early release below it runs once more, where resetting an
    // empty pointer does nothing.
    const auto releaseAtEnd = qScopeGuard(release);
    try {
        // Units held since the check pass at once. This must come before WriteContents, which uses
        // the value stored while taking the hold.
        for (TArchivaceItem *unit : units)
            HoldUnit(*unit);
        WriteContents(contents.path(), items, options.VcetneIndexu, written, events);
        std::vector<TZipEntry> entries;
        // The contents files lie at the root of the archive under their bare names, ahead of the
        // data.
        for (const QString &file : std::as_const(written))
            entries.push_back({file, QFileInfo(file).fileName()});
        for (TZalohaItem *item : items) {
            auto *zalohaItem = dynamic_cast<TArchivaceItem *>(item);
            if (!zalohaItem)
                continue;
            // A unit whose data lost a table folder or a table since the check: no archive that
            // would bring back part of the unit on a restore, and no stamp.
            if (zalohaItem->IsFirma())
                CheckUnitTables(*zalohaItem);
            QStringList files;
            ItemFiles(*zalohaItem, options.VcetneIndexu, files);
            std::vector<TZipEntry> itemEntries;
            for (const QString &file : std::as_const(files))
                if (!ZalohaExcluded(QFileInfo(file).fileName()))
                    itemEntries.push_back({file, ZalohaStoredPath(file)});
            // The program's tables stay open to other stations: the archive takes copies made at
            // one moment while none of them writes (a unit's tables are held whole instead).
            if (!zalohaItem->IsFirma())
                CopyTablesStill(itemEntries, JoinPath(contents.path(), QStringLiteral("tabulky")));
            entries.insert(entries.end(), itemEntries.begin(), itemEntries.end());
            // Tested after each item, so a hopeless backup ends before any compression; the number
            // in the message is the count reached so far, not that of all items.
            if (entries.size() > size_t(kMaxZipFiles))
                throw ETooManyFilesForZip(TooManyFilesMessage(archive, int(entries.size()), options));
            if (events.Step())
                throw EUserCancelled();
        }
        events.SetProgress(0, 100);
        events.Label(QDir::toNativeSeparators(archive), archive);
        TZipOptions zip;
        // The option runs against the level: Komprese 1 gives level 9 and 9 gives 1. Values
        // outside are clamped, so 0 also gives 9 and 12 gives 1.
        zip.level = std::clamp(10 - options.Komprese, 1, 9);
        zip.comment = ArchiveComment(items, options.Poznamka);
        zip.onProgress = [&events](int percent) { events.SetProgress(percent, 100); };
        zip.stopRequested = [&events] { return events.StopRequested(); };
        WriteZipEntries(whole, entries, zip);
        // The splitting and the changing of media read only the finished archive, so the units
        // need not wait for them.
        release();
        for (const QString &file : std::as_const(written))
            QFile::remove(file);
        // Emptied so that the removal after the handlers does not go over the same files again.
        written.clear();
        if (kontrola) {
            // The parts beside the whole archive in the work folder, which then goes.
            CutIntoBlocks(whole, whole, qint64(options.PrvniBlok) * 1024, qint64(options.DalsiBlok) * 1024,
                          events);
            // Leaves just the parts in the folder that CopyToDiskettes is given.
            QFile::remove(whole);
            try {
                CopyToDiskettes(archive, work->path(), options.PrvniDisketa, events, caption);
            } catch (const EUserCancelledZalCheckBlocks &) {
                // Only the check was cut short, the copies are written: the build goes on as a
                // success and the items are stamped.
                MsgError(caption, QStringLiteral("Kontrola zápisu na diskety nebyla dokončena."));
            } catch (const EUserCancelledZalCopyBlocks &) {
                MsgError(caption, QStringLiteral("Záloha nebyla vytvořena."));
                // Returns before the stamps, so the items keep their former backup time; the parts
                // go with the work folder.
                return false;
            }
        } else if (removable) {
            if (!SpanOverMedia(whole, archive, events, caption))
                return false;
        } else if (options.Bloky) {
            // The sizes are in units of 1024 bytes. Widening before the product matters: 3000000
            // gives 3072000000, more than a 32-bit int holds.
            CutIntoBlocks(whole, archive, qint64(options.PrvniBlok) * 1024, qint64(options.DalsiBlok) * 1024,
                          events);
        }
        built = true;
    } catch (const ETooManyFilesForZip &e) {
        // Only the file limit and the user's stop are told here. Any other exception passes on,
        // while the guard gives the units back and the temporary folders remove themselves.
        MsgError(caption, e.Message());
    } catch (const EUserCancelled &) {
        MsgInfo(caption, QStringLiteral("Uživatel přerušil zálohování.") + u'\n' +
                             QStringLiteral("Záloha nebyla vytvořena."));
    }
    for (const QString &file : std::as_const(written))
        QFile::remove(file);
    if (!built)
        return false;
    // Read once, so all items of one backup carry the same time.
    const TDateTime now = Now();
    for (TZalohaItem *item : items)
        if (auto *zalohaItem = dynamic_cast<TArchivaceItem *>(item))
            StampBackup(*zalohaItem, now);
    return true;
}

// The target folder may not exist yet, so the space is measured at its nearest existing parent:
// for "/media/d/new/sub" with only "/media/d" present, there. The walk ends at the root, whose
// path is its own parent.
qint64 TZalohaEvents::VolneMisto(const QString &folder) {
    QString existing = folder;
    while (!existing.isEmpty() && !QFileInfo(existing).isDir() && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    const QStorageInfo disk(existing);
    // A disk that cannot be read counts as having unlimited room, so that missing information does
    // not look like a full disk. Otherwise it is the space open to this user, which may be less
    // than what is free.
    return disk.isValid() ? disk.bytesAvailable() : std::numeric_limits<qint64>::max();
}

// The same file system that BuildArchive searches for an existing first part.
vfs::FileSystem &TZalohaEvents::Disk() {
    return vfs::defaultFileSystem();
}
