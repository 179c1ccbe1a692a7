#include "maintenance/ZalohaObnova.h"

#include "lib/EngineSettings.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "maintenance/Logging.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TTable.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <functional>
#include <optional>
#include <set>

namespace {

// The stored folder of an entry with its closing "/", upper-cased; "" at the root.
QString FolderOf(const QString &name) {
    const int slash = name.lastIndexOf(u'/');
    return slash < 0 ? QString() : name.left(slash + 1).toUpper();
}

QString FileOf(const QString &name) {
    return name.mid(name.lastIndexOf(u'/') + 1);
}

bool HasSuffix(const QString &name, std::initializer_list<const char *> suffixes) {
    const QString upper = FileOf(name).toUpper();
    for (const char *suffix : suffixes)
        if (upper.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

const QString kStaging = QStringLiteral(".obnova~");
const QString kOld = QStringLiteral(".puvodni~");

} // namespace

QString ZalohaUnitSubfolder(const QString &stored) {
    static const struct {
        const char *lower;
        const char *spelled;
    } kFolders[] = {{"ldata/l", "LDATA/L"},
                    {"ldata/s", "LDATA/S"},
                    {"cdata/s", "CDATA/S"},
                    {"kdata/s", "KDATA/S"},
                    {"vzory", "Vzory"}};
    const QString lower = stored.toLower();
    for (const auto &folder : kFolders)
        if (lower == QLatin1String(folder.lower))
            return QLatin1String(folder.spelled);
    return stored;
}

QString TObnovaItem::LDir() const {
    if (IsFirma())
        return LocalBase;
    return SystemApp().PrgParam().GetRootDir();
}

QString TObnovaItem::SDir() const {
    if (IsFirma())
        return SharedBase;
    return SystemApp().PrgParam().GetNetRootDir();
}

QString JinaVerzeMessage(const QString &verzeArchivu) {
    return QStringLiteral(
               "Obnovu dat nelze provést.\n\nZáloha byla vytvořena v programu verze %1\nSoučasná verze "
               "programu je %2\nZálohu je možno obnovit pouze v programu stejné verze, v jakém byla "
               "vytvořena.")
        .arg(verzeArchivu, TBoPrgParam::GetVersion2());
}

// ---- loading ---------------------------------------------------------------------------------

TZalohaArchiv::TZalohaArchiv(const QString &archive, const QString &tempFolder) : m_fileName(archive) {
    m_zip = std::make_unique<TZipReader>(archive);
    for (const TZipReaderEntry &entry : m_zip->Entries())
        if (TZipReader::SafeRelativePath(entry.name).isEmpty())
            throw EInOutError(
                QStringLiteral("Archiv %1 nelze obnovit.\nSoubor %2 by se uložil mimo cílovou složku.")
                    .arg(QDir::toNativeSeparators(archive), entry.name));
    m_zip->Verify();

    if (QFileInfo::exists(tempFolder) && !DeleteDirTree(tempFolder))
        throw EInOutError(
            QStringLiteral("Složku %1 nelze smazat.").arg(QDir::toNativeSeparators(tempFolder)));
    if (!QDir().mkpath(tempFolder))
        throw EInOutError(
            QStringLiteral("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(tempFolder)));
    int obsah = -1;
    const auto &entries = m_zip->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].folder || entries[i].name.contains(u'/'))
            continue;
        const QString name = entries[i].name;
        if (name.compare(QLatin1String("obsah.ini"), Qt::CaseInsensitive) == 0)
            obsah = int(i);
        else if (!MatchesMask(name, QStringLiteral("firma*.ini")))
            continue;
        m_zip->Extract(int(i), QDir(tempFolder).filePath(name.toLower()));
    }
    if (obsah < 0)
        throw EInOutError(
            QStringLiteral("Soubor %1 není zálohou dat programu.\nChybí v něm obsah zálohy (obsah.ini).")
                .arg(QDir::toNativeSeparators(archive)));
    const QString obsahName = QDir(tempFolder).filePath(QStringLiteral("obsah.ini"));
    FlushIniFileCache(obsahName);
    const TExIniFile ini(obsahName);
    m_verze = ini.ReadString(QStringLiteral("Verze"), QStringLiteral("Major"), QString()) + u'.' +
              ini.ReadString(QStringLiteral("Verze"), QStringLiteral("Minor"), QString());
    m_idStanice = ini.ReadString(QStringLiteral("DataConnect"), QStringLiteral("IdStanice"), QString());
    m_vcetneIndexu = ini.ReadBool(QStringLiteral("Verze"), QStringLiteral("VcetneIndexu"), false);
    if (StejnaVerze())
        ListItems(tempFolder);
}

TZalohaArchiv::~TZalohaArchiv() = default;

bool TZalohaArchiv::StejnaVerze() const {
    return m_verze == TBoPrgParam::GetVersion2();
}

void TZalohaArchiv::ListItems(const QString &tempFolder) {
    const TExIniFile obsah(QDir(tempFolder).filePath(QStringLiteral("obsah.ini")));
    const int count = int(obsah.ReadSection(QStringLiteral("Firmy")).size());
    for (int n = 0; n < count; ++n) {
        const int id = obsah.ReadInteger(QStringLiteral("Firmy"), QString::number(n), 0);
        const QString iniName = QDir(tempFolder).filePath(QStringLiteral("firma%1.ini").arg(id));
        FlushIniFileCache(iniName);
        const TExIniFile ini(iniName);
        const QString section = QString::number(id);
        auto item =
            std::make_unique<TObnovaItem>(ini.ReadString(section, QStringLiteral("Oznaceni"), QString()));
        item->FirmaID = id;
        item->Adresar = ini.ReadString(section, QStringLiteral("Adresar"), QString());
        item->FirmaIni = iniName;
        if (item->Caption.isEmpty() || item->Adresar.isEmpty()) {
            qCWarning(lcMaintenance) << "the archive's unit" << id << "has no designation or folder";
            continue;
        }
        item->LocalBase = QStringLiteral("data/") + item->Adresar.toLower();
        const QString tail = (item->Adresar + QStringLiteral("/LDATA/S/")).toUpper();
        item->SharedBase = tail;
        for (const TZipReaderEntry &entry : m_zip->Entries()) {
            const QString folder = FolderOf(entry.name);
            if (FileOf(entry.name).toUpper() == u"LKLICE.DB" && folder.endsWith(u'/' + tail)) {
                item->SharedBase = entry.name.left(folder.size() - 9);
                break;
            }
        }
        m_items.push_back(std::move(item));
    }
    std::set<int> codes;
    for (const QString &key : obsah.ReadSection(QStringLiteral("Program")))
        codes.insert(obsah.ReadInteger(QStringLiteral("Program"), key, -1));
    for (int code : kZalohaProgramCodes)
        if (codes.count(code)) {
            auto item = std::make_unique<TObnovaItem>(ZalohaProgramCaption(code));
            item->Code = code;
            m_items.push_back(std::move(item));
        }
}

void TZalohaArchiv::ExtractTo(int index, const QString &target) const {
    m_zip->Extract(index, target);
}

// ---- program items ---------------------------------------------------------------------------

bool TZalohaArchiv::RestoreProgramItems(const QList<int> &codes, TZalohaEvents &events, bool &inUse) {
    inUse = false;
    TBoPrgParam &param = SystemApp().PrgParam();
    const auto &entries = m_zip->Entries();
    const auto each = [&](const std::function<bool(const QString &name)> &match,
                          const std::function<QString(const QString &name)> &target) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].folder && match(entries[i].name))
                ExtractTo(int(i), target(entries[i].name));
    };
    const auto step = [&] {
        if (events.Step())
            throw EUserCancelled();
    };
    const auto fileMatches = [](const QStringList &masks) {
        return [masks](const QString &name) {
            for (const QString &mask : masks)
                if (MatchesMask(FileOf(name), mask))
                    return true;
            return false;
        };
    };
    const auto into = [](const QString &folder) {
        return [folder](const QString &name) { return JoinPath(folder, FileOf(name)); };
    };

    if (codes.contains(zcUzivatelskaNastaveni)) {
        each(fileMatches({QStringLiteral("Varnel*.ini")}), [&](const QString &name) {
            const QString target = JoinPath(param.GetNetRootDir(), FileOf(name));
            FlushIniFileCache(target);
            return target;
        });
        for (const TZipReaderEntry &entry : entries)
            if (MatchesMask(FileOf(entry.name), QStringLiteral("Varnel*.ini")))
                FlushIniFileCache(JoinPath(param.GetNetRootDir(), FileOf(entry.name)));
        step();
    }
    const bool local = codes.contains(zcSeznamyProgramu);
    const bool shared = codes.contains(zcPohledyAFiltry) || local || codes.contains(zcSystemoveTabulky);
    const bool reports = codes.contains(zcSestavy);
    if (!local && !shared && !reports)
        return true;

    std::optional<TZalohaTabulky> tabulky;
    if (local || shared)
        tabulky.emplace();
    const QString inUseFolder = shared && IsDirInUse(param.GetGDataSDir())  ? param.GetGDataSDir()
                                : local && IsDirInUse(param.GetGDataLDir()) ? param.GetGDataLDir()
                                                                            : QString();
    if (!inUseFolder.isEmpty()) {
        inUse = true;
        MsgError(QString(),
                 QStringLiteral("Data %1 jsou používána.").arg(QDir::toNativeSeparators(inUseFolder)) +
                     u'\n' +
                     QStringLiteral("Obnova %1 nebude provedena.").arg(QStringLiteral("dat programu")));
        return false;
    }
    if (reports) {
        const QString root = param.GetRootDir();
        const auto isReport = [](const QString &name) {
            return FolderOf(name).startsWith(QLatin1String("SESTAVY/")) &&
                   HasSuffix(name, {".TXT", ".QR2", ".QRO"});
        };
        std::set<QString> textFolders;
        for (const TZipReaderEntry &entry : entries)
            if (!entry.folder && isReport(entry.name) && HasSuffix(entry.name, {".TXT"}))
                textFolders.insert(entry.name.left(entry.name.lastIndexOf(u'/')));
        for (const QString &folder : textFolders)
            DeleteFilesByMask(JoinPath(root, folder), QStringLiteral("*.txt"));
        each(isReport,
             [&](const QString &name) { return JoinPath(root, TZipReader::SafeRelativePath(name)); });
        step();
    }
    if (codes.contains(zcPohledyAFiltry)) {
        DeleteFilesByMask(param.GetGDataSDir(), QStringLiteral("GZWP*.*"));
        each(fileMatches({QStringLiteral("GZWP*.*")}), into(param.GetGDataSDir()));
        DeleteFilesByMask(param.GetFiltryDir(), QStringLiteral("*.txt"));
        each(
            [](const QString &name) {
                return FolderOf(name).endsWith(QLatin1String("FILTRY/")) && HasSuffix(name, {".TXT"});
            },
            into(param.GetFiltryDir()));
        step();
    }
    if (local) {
        each(fileMatches({QStringLiteral("GOBCE.*"), QStringLiteral("GBANKY.*"), QStringLiteral("GPRAVFRM.*"),
                          QStringLiteral("GSVATKY.*")}),
             into(param.GetGDataLDir()));
        each(fileMatches({QStringLiteral("GKALEND.*"), QStringLiteral("GDPH.*")}),
             into(param.GetGDataSDir()));
        step();
    }
    if (codes.contains(zcSystemoveTabulky)) {
        each(fileMatches({QStringLiteral("GFIRMY.*"), QStringLiteral("GFIRMAST.*"), QStringLiteral("GUSR.*"),
                          QStringLiteral("GUSRRI.*"), QStringLiteral("GUSRFI.*"),
                          QStringLiteral("GSESSION.*"), QStringLiteral("GVERSION.*")}),
             into(param.GetGDataSDir()));
        // The station takes the archive's identifier (the units' registrations name it), the
        // data get a new creation stamp with the user rows re-sealed under it, and no session of
        // the archive stays open.
        if (!m_idStanice.isEmpty())
            param.SetIdStanice(m_idStanice);
        param.ResetDataCreated();
        param.Save();
        TTable sessions;
        sessions.SetTableName(JoinPath(param.GetGDataSDir(), QStringLiteral("GSESSION.DB")));
        if (QFileInfo::exists(sessions.TableName()))
            sessions.EmptyTable();
        step();
    }
    return true;
}

// ---- units -----------------------------------------------------------------------------------

void TZalohaArchiv::RestoreUnit(TBoFirma &firma, const TObnovaItem &item, TZalohaEvents &events) {
    TBoPrgParam &param = SystemApp().PrgParam();
    const QString localTarget = JoinPath(param.GetLocalDataDir(), item.Cil);
    const QString sharedTarget = item.Sdilena ? JoinPath(param.GetNetDataDir(), item.Cil) : localTarget;
    const QString localStage = localTarget + kStaging;
    const QString sharedStage = sharedTarget + kStaging;
    for (const QString &stage : {localStage, sharedStage})
        if (QFileInfo::exists(stage) && !DeleteDirTree(stage))
            throw EInOutError(
                QStringLiteral("Nepodařilo se smazat adresář %1.").arg(QDir::toNativeSeparators(stage)));

    // 1. Unpack beside the targets.
    const QString localBase = item.LocalBase.toUpper() + u'/';
    const QString sharedBase = item.SharedBase.toUpper() + u'/';
    const auto &entries = m_zip->Entries();
    // A failed extraction takes its unpacked part away; the unit's folders were not touched.
    struct TStaging {
        QStringList folders;
        bool keep = false;
        ~TStaging() {
            if (!keep)
                for (const QString &folder : folders)
                    DeleteDirTree(folder);
        }
    } staging{{localStage, sharedStage}};
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].folder)
            continue;
        const QString name = entries[i].name;
        const QString folder = FolderOf(name);
        QString stage;
        QString rest;
        if (folder.startsWith(localBase) && folder.endsWith(QLatin1String("/L/"))) {
            stage = localStage;
            rest = name.mid(localBase.size());
        } else if (folder.startsWith(sharedBase) &&
                   (folder.endsWith(QLatin1String("/S/")) || folder.endsWith(QLatin1String("/VZORY/")))) {
            stage = sharedStage;
            rest = name.mid(sharedBase.size());
        } else if (folder == sharedBase) {
            stage = sharedStage;
            rest = name.mid(sharedBase.size());
        } else {
            continue;
        }
        rest = TZipReader::SafeRelativePath(rest);
        if (rest.isEmpty())
            continue;
        const int slash = rest.lastIndexOf(u'/');
        const QString sub = slash < 0 ? QString() : ZalohaUnitSubfolder(rest.left(slash));
        const QString file = rest.mid(slash + 1);
        ExtractTo(int(i),
                  sub.isEmpty() ? QDir(stage).filePath(file) : QDir(stage).filePath(sub + u'/' + file));
        // The window keeps painting; a stop takes effect once this unit is done.
        events.StopRequested();
    }
    staging.keep = true;
    QDir().mkpath(localStage);
    QDir().mkpath(sharedStage);

    // 2. Swap: each target aside, its unpacked copy in; back again when any rename fails.
    std::vector<std::pair<QString, QString>> swapped; // target, its old folder
    const auto undo = [&] {
        for (auto it = swapped.rbegin(); it != swapped.rend(); ++it) {
            QDir().rename(it->first, it->first + kStaging);
            if (!it->second.isEmpty())
                QDir().rename(it->second, it->first);
        }
    };
    std::vector<QString> targets{localTarget};
    if (!IsSamePath(sharedTarget, localTarget))
        targets.push_back(sharedTarget);
    for (const QString &target : targets) {
        QString old;
        if (QFileInfo::exists(target)) {
            old = target + kOld;
            if (QFileInfo::exists(old))
                DeleteDirTree(old);
            if (!QDir().rename(target, old)) {
                undo();
                throw EInOutError(
                    QStringLiteral("Nepodařilo se smazat adresář %1.").arg(QDir::toNativeSeparators(target)));
            }
        }
        if (!QDir().rename(target + kStaging, target)) {
            if (!old.isEmpty())
                QDir().rename(old, target);
            undo();
            throw EInOutError(
                QStringLiteral("Adresář %1 nelze vytvořit.").arg(QDir::toNativeSeparators(target)));
        }
        swapped.emplace_back(target, old);
    }
    // 3. The old data go: the swapped-out folders and, when the data changed place, the old ones.
    for (const auto &[target, old] : swapped)
        if (!old.isEmpty() && !DeleteDirTree(old))
            qCWarning(lcMaintenance) << "the old data folder could not be deleted:" << old;
    if (item.Prepsat)
        for (const QString &existing : {item.ExistDataDir, item.ExistLocalDir})
            if (!existing.isEmpty() && QFileInfo::exists(existing) &&
                std::none_of(targets.begin(), targets.end(),
                             [&](const QString &t) { return IsSamePath(t, existing); }) &&
                !DeleteDirTree(existing))
                qCWarning(lcMaintenance) << "the old data folder could not be deleted:" << existing;

    // 4. The register data.
    FlushIniFileCache(item.FirmaIni);
    const TExIniFile ini(item.FirmaIni);
    firma.ReadFromIni(item.FirmaID, ini, true);
    firma.Adresar = item.Cil;
    firma.SitovaData = item.Sdilena;
    firma.Save();
}
