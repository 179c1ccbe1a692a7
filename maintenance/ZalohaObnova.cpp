#include "maintenance/ZalohaObnova.h"

#include "lib/EngineSettings.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "maintenance/Logging.h"
#include "platform/core/Exceptions.h"
#include "platform/core/VFile.h"
#include "platform/db/FolderHold.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/CreateTables.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <functional>
#include <map>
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
// A mark being written, beside its name.
const QString kZapisovana = QStringLiteral(".novy");
// A unit's register data copied beside its mark ("<target>.obnova~.firma.ini").
const QString kFirmaIni = QStringLiteral(".firma.ini");

// Removes a file or a folder with its contents; true when nothing is left at the path.
bool RemoveAny(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return DeleteDirTree(path);
    return QFile::remove(path);
}

bool ExistsAny(const QString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void SyncFolderOf(const QString &path) {
    try {
        vfs::defaultFileSystem().syncDir(QFileInfo(path).absolutePath());
    } catch (const std::exception &e) {
        qCWarning(lcMaintenance) << "the folder could not be synced:" << path << e.what();
    }
}

// Refuses, before anything is unpacked, when the entries bound for a disk declare more bytes
// than it has free: an archive cannot fill a disk, whatever it unpacks to.
void CheckFreeSpace(const std::vector<std::pair<QString, qint64>> &needs, TZalohaEvents &events) {
    std::map<QByteArray, std::pair<QString, qint64>> perDisk;
    for (const auto &[folder, bytes] : needs) {
        QString existing = folder;
        while (!QFileInfo(existing).isDir() && QFileInfo(existing).path() != existing)
            existing = QFileInfo(existing).path();
        const QByteArray device = QStorageInfo(existing).device();
        auto &disk = perDisk[device.isEmpty() ? folder.toUtf8() : device];
        if (disk.first.isEmpty())
            disk.first = folder;
        disk.second += bytes;
    }
    for (const auto &[device, need] : perDisk) {
        const qint64 free = events.VolneMisto(need.first);
        if (need.second > free)
            throw EInOutError(QStringLiteral("Na disku složky %1 není dost volného místa pro obnovu dat.\n"
                                             "Potřeba: %2 kB, volné místo: %3 kB.")
                                  .arg(QDir::toNativeSeparators(need.first))
                                  .arg((need.second + 1023) / 1024)
                                  .arg(std::max<qint64>(free, 0) / 1024));
    }
}

// Whether the path names an entry directly inside the folder (not the folder itself, not deeper,
// not beside it), by its text once "." and ".." are resolved.
bool LiesDirectlyIn(const QString &path, const QString &folder) {
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    return !info.fileName().isEmpty() && !folder.isEmpty() &&
           IsSamePath(info.absolutePath(), QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

// The unit's target folders: local, and shared (the local one when its data are not shared).
std::pair<QString, QString> UnitTargets(const TObnovaItem &item) {
    const TBoPrgParam &param = SystemApp().PrgParam();
    const QString local = JoinPath(param.GetLocalDataDir(), item.Cil);
    return {local, item.Sdilena ? JoinPath(param.GetNetDataDir(), item.Cil) : local};
}

} // namespace

// ---- the restore's mark ----------------------------------------------------------------------

QString TObnovaZnacka::Zamek() const {
    return Soubor.left(Soubor.size() - 4) + QStringLiteral(".lck");
}

void TObnovaZnacka::Zapis() {
    QByteArray text = "VARNEL-OBNOVA 1\n";
    const auto line = [&](const char *key, const QString &value) {
        text += key;
        text += '=';
        // Names come from archives: no value can break its line.
        text += QUrl::toPercentEncoding(value);
        text += '\n';
    };
    line("stav", Hotovo ? QStringLiteral("hotovo") : QStringLiteral("rozbaluje"));
    for (const TPresun &presun : Presuny)
        line(presun.Rozbaleno ? "cil" : "smazat", presun.Cil);
    if (!FirmaIni.isEmpty()) {
        line("firma.ini", FirmaIni);
        line("firma.archiv", QString::number(FirmaArchiv));
        line("firma.oznaceni", Oznaceni);
        line("firma.adresar", Adresar);
        line("firma.sdilena", Sdilena ? QStringLiteral("1") : QStringLiteral("0"));
        if (FirmaID > 0)
            line("firma.id", QString::number(FirmaID));
        if (Tvurce > 0)
            line("firma.tvurce", QString::number(Tvurce));
    }
    if (SeznamUzivatelu)
        line("uzivatele", QStringLiteral("1"));
    if (!IdStanice.isEmpty())
        line("stanice", IdStanice);
    text += "konec\n";
    vfs::FileSystem &fs = vfs::defaultFileSystem();
    const QString beside = Soubor + kZapisovana;
    {
        auto file = fs.open(beside, vfs::OpenMode::Truncate);
        file->writeAt(0, text.constData(), text.size());
        file->sync();
    }
    fs.rename(beside, Soubor);
    fs.syncDir(QFileInfo(Soubor).absolutePath());
}

std::optional<TObnovaZnacka> TObnovaZnacka::Nacti(const QString &soubor) {
    QFile file(soubor);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A mark cut short by a crash was never renamed into place; one without its end is foreign.
    if (lines.value(0) != "VARNEL-OBNOVA 1" || !lines.contains("konec"))
        return std::nullopt;
    TObnovaZnacka znacka;
    znacka.Soubor = soubor;
    for (const QByteArray &raw : lines) {
        const int eq = raw.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = raw.left(eq);
        const QString value = QString::fromUtf8(QByteArray::fromPercentEncoding(raw.mid(eq + 1)));
        if (key == "stav")
            znacka.Hotovo = value == u"hotovo";
        else if (key == "cil" || key == "smazat")
            znacka.Presuny.push_back({value, key == "cil"});
        else if (key == "firma.ini")
            znacka.FirmaIni = value;
        else if (key == "firma.archiv")
            znacka.FirmaArchiv = value.toInt();
        else if (key == "firma.oznaceni")
            znacka.Oznaceni = value;
        else if (key == "firma.adresar")
            znacka.Adresar = value;
        else if (key == "firma.sdilena")
            znacka.Sdilena = value == u"1";
        else if (key == "firma.tvurce")
            znacka.Tvurce = value.toInt();
        else if (key == "firma.id")
            znacka.FirmaID = value.toInt();
        else if (key == "stanice")
            znacka.IdStanice = value;
        else if (key == "uzivatele")
            znacka.SeznamUzivatelu = value == u"1";
    }
    return znacka;
}

bool TObnovaZnacka::Drz() {
    auto zamek = std::make_shared<TFolderHold>();
    if (!zamek->Take(Zamek()))
        return false;
    m_zamek = std::move(zamek);
    return true;
}

void TObnovaZnacka::Dokonci(const std::function<void()> &registr, TZalohaEvents *events) {
    const auto krok = [&] {
        if (events)
            events->PredZmenou();
    };
    const auto rename = [&](const QString &from, const QString &to) {
        krok();
        if (!QDir().rename(from, to))
            throw EInOutError(QStringLiteral("%1 nelze přejmenovat na %2.")
                                  .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
    };
    for (const TPresun &presun : Presuny) {
        const QString stage = presun.Cil + kStaging;
        const QString old = presun.Cil + kOld;
        if (presun.Rozbaleno && !ExistsAny(stage))
            continue; // in place already
        if (ExistsAny(presun.Cil)) {
            if (!RemoveAny(old))
                throw EInOutError(
                    QStringLiteral("Nepodařilo se smazat adresář %1.").arg(QDir::toNativeSeparators(old)));
            rename(presun.Cil, old);
        }
        if (presun.Rozbaleno)
            rename(stage, presun.Cil);
        SyncFolderOf(presun.Cil);
    }
    if (registr)
        registr();
    for (const TPresun &presun : Presuny) {
        const QString old = presun.Cil + kOld;
        if (ExistsAny(old)) {
            krok();
            if (!RemoveAny(old))
                qCWarning(lcMaintenance) << "the old data could not be deleted:" << old;
        }
    }
    Odstran(events);
}

void TObnovaZnacka::Vrat() {
    for (auto it = Presuny.rbegin(); it != Presuny.rend(); ++it) {
        const QString stage = it->Cil + kStaging;
        const QString old = it->Cil + kOld;
        if (ExistsAny(old)) {
            // Swapped already: the restored data go back beside, the old ones return.
            if (it->Rozbaleno && ExistsAny(it->Cil) && !ExistsAny(stage))
                QDir().rename(it->Cil, stage);
            if (!ExistsAny(it->Cil) && !QDir().rename(old, it->Cil))
                qCWarning(lcMaintenance) << "the old data could not be put back:" << old;
        }
        if (it->Rozbaleno && !RemoveAny(stage))
            qCWarning(lcMaintenance) << "the unpacked data could not be deleted:" << stage;
    }
    Odstran(nullptr);
}

void TObnovaZnacka::Odstran(TZalohaEvents *events) {
    if (events)
        events->PredZmenou();
    if (!FirmaIni.isEmpty())
        QFile::remove(FirmaIni);
    QFile::remove(Soubor);
    SyncFolderOf(Soubor);
    m_zamek.reset();
}

// Once the marks of earlier runs were followed (DokonciPreruseneObnovy), whatever lies at a name
// the swap puts beside a target is no run's leftover (another unit's folder, say): it is never
// deleted, and the restore is refused.
static void RefuseWhatLiesBeside(const TObnovaZnacka &znacka) {
    for (const TObnovaZnacka::TPresun &presun : znacka.Presuny)
        for (const QString &beside : {presun.Cil + kStaging, presun.Cil + kOld})
            if (ExistsAny(beside))
                throw EInOutError(
                    QStringLiteral("Obnovu nelze provést: %1 již existuje a nepatří k žádné "
                                   "nedokončené obnově.\nPřesuňte tento soubor nebo složku jinam "
                                   "a spusťte obnovu znovu.")
                        .arg(QDir::toNativeSeparators(beside)));
}

// A restored user list: the station takes the archive's identifier (the units' registrations
// name it), the data get a new creation stamp with the user rows re-sealed under it, and no
// session of the archive stays open.
static void DokonciSeznamUzivatelu(const TObnovaZnacka &znacka) {
    if (!znacka.SeznamUzivatelu)
        return;
    TBoPrgParam &param = SystemApp().PrgParam();
    if (!znacka.IdStanice.isEmpty())
        param.SetIdStanice(znacka.IdStanice);
    param.ResetDataCreated();
    param.Save();
    TTable sessions;
    sessions.SetTableName(JoinPath(param.GetGDataSDir(), QStringLiteral("GSESSION.DB")));
    if (QFileInfo::exists(sessions.TableName()))
        sessions.EmptyTable();
}

namespace {

// A unit that a restore made new is its maker's, as a unit the units manager makes is: once it
// is registered, whether he is logged on now or the next start finishes his restore.
void PredejTvurci(qint32 tvurce, qint32 firmaId) {
    if (tvurce <= 0 || firmaId <= 0)
        return;
    TBoUser &current = SystemApp().BoUser();
    if (current.ID() == tvurce) {
        current.GrantMadeUnit(firmaId);
        return;
    }
    TBoUser maker(&SystemApp().DbUser());
    maker.SetID(tvurce);
    if (maker.Load())
        maker.GrantMadeUnit(firmaId);
    else
        qCWarning(lcMaintenance) << "the maker of a restored unit is not a trusted user:" << tvurce;
}

} // namespace

void DokonciPreruseneObnovy() {
    TBoPrgParam &param = SystemApp().PrgParam();
    for (const QString &folder : {param.GetLocalDataDir(), param.GetGDataLDir()}) {
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("*") + kStaging + QStringLiteral(".ini")}, QDir::Files);
        for (const QString &name : names) {
            std::optional<TObnovaZnacka> znacka = TObnovaZnacka::Nacti(JoinPath(folder, name));
            if (!znacka)
                continue;
            // Only what lies in the program's own folders is ever renamed or deleted.
            const auto own = [&](const QString &path) {
                return IsPathInside(path, param.GetRootDir()) || IsPathInside(path, param.GetNetRootDir());
            };
            if (!std::all_of(znacka->Presuny.begin(), znacka->Presuny.end(),
                             [&](const auto &p) { return own(p.Cil); }) ||
                (!znacka->FirmaIni.isEmpty() && !own(znacka->FirmaIni))) {
                qCWarning(lcMaintenance)
                    << "a restore's mark names a path outside the program's folders:" << name;
                continue;
            }
            try {
                // A live run holds its lock.
                if (!znacka->Drz())
                    continue;
                if (!znacka->Hotovo) {
                    qCInfo(lcMaintenance)
                        << "undoing a restore that ended before its data were unpacked:" << name;
                    znacka->Vrat();
                    continue;
                }
                qCInfo(lcMaintenance) << "finishing a restore that ended halfway:" << name;
                const TObnovaZnacka &z = *znacka;
                znacka->Dokonci(
                    [&] {
                        if (z.FirmaIni.isEmpty()) {
                            DokonciSeznamUzivatelu(z);
                            return;
                        }
                        if (!QFileInfo::exists(z.FirmaIni))
                            return; // its row was saved already
                        FlushIniFileCache(z.FirmaIni);
                        const TExIniFile ini(z.FirmaIni);
                        TSystemApp &app = SystemApp();
                        TBoFirmy firmy(&app.DbFirma(), &app.DbFirmy());
                        firmy.SetDefaultFilter();
                        firmy.LoadAll();
                        // The unit overwritten by its ID; a mark of an older run names it by its
                        // designation, a unit made new has none yet.
                        TBoFirma *firma = z.FirmaID > 0 ? static_cast<TBoFirma *>(firmy.FindByID(z.FirmaID))
                                                        : firmy.FindByOznaceni(z.Oznaceni);
                        std::unique_ptr<TBoFirma> nova;
                        if (!firma) {
                            nova = firmy.NovaFirmaProObnovu(z.Oznaceni, z.Adresar, z.Sdilena);
                            firma = nova.get();
                        }
                        firma->ReadFromIni(z.FirmaArchiv, ini, true);
                        firma->Adresar = z.Adresar;
                        firma->SitovaData = z.Sdilena;
                        firma->Save();
                        PredejTvurci(z.Tvurce, firma->ID());
                    },
                    nullptr);
            } catch (const std::exception &e) {
                qCWarning(lcMaintenance)
                    << "a restore that ended halfway could not be finished:" << name << e.what();
            }
        }
        // What a run wrote before its mark was in place (the mark being written, a unit's register
        // data copied beside it): the run unpacked nothing yet, and it goes unless a mark names it
        // or the run still works.
        const QStringList early =
            QDir(folder).entryList({QStringLiteral("*") + kStaging + QStringLiteral(".ini") + kZapisovana,
                                    QStringLiteral("*") + kStaging + kFirmaIni},
                                   QDir::Files);
        for (const QString &name : early) {
            const QString path = JoinPath(folder, name);
            TObnovaZnacka znacka;
            znacka.Soubor = path.endsWith(kZapisovana)
                                ? path.chopped(kZapisovana.size())
                                : path.chopped(kFirmaIni.size()) + QStringLiteral(".ini");
            if (QFileInfo::exists(znacka.Soubor) || !znacka.Drz())
                continue;
            if (!QFile::remove(path))
                qCWarning(lcMaintenance) << "what a restore left could not be deleted:" << path;
        }
    }
}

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
    // Names that differ only in letter case would land on one file here or on a station whose
    // file system ignores the case: the archive is not one this program wrote.
    std::map<QString, QString> names;
    for (const TZipReaderEntry &entry : m_zip->Entries()) {
        const QString safe = TZipReader::SafeRelativePath(entry.name);
        if (safe.isEmpty())
            throw EInOutError(
                QStringLiteral("Archiv %1 nelze obnovit.\nSoubor %2 by se uložil mimo cílovou složku.")
                    .arg(QDir::toNativeSeparators(archive), entry.name));
        if (entry.folder)
            continue;
        const auto [it, added] = names.emplace(safe.toUpper(), entry.name);
        if (!added)
            throw EInOutError(QStringLiteral("Archiv %1 nelze obnovit.\nSoubory %2 a %3 mají stejné jméno.")
                                  .arg(QDir::toNativeSeparators(archive), it->second, entry.name));
    }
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

QString TZalohaArchiv::ProgramItemsRestoreRefusal(const QList<int> &codes) const {
    TBoUser &user = SystemApp().BoUser();
    // The restore's own right first, as its menu item asks it.
    QString refusal = user.FunctionRefusal(EntitaObnovaDat, RightPouzit);
    if (refusal.isEmpty() && codes.contains(zcSystemoveTabulky))
        refusal = user.FunctionRefusal(EntitaUzivatele, RightZmenit);
    if (refusal.isEmpty() && codes.contains(zcSestavy))
        refusal = user.FunctionRefusal(EntitaSpravceSestav, RightZmenit);
    // Each common list the archive brings back replaces the list there.
    const auto holds = [this](const QString &table) {
        const QString mask = table + QStringLiteral(".*");
        return std::any_of(m_zip->Entries().cbegin(), m_zip->Entries().cend(), [&](const TZipReaderEntry &e) {
            return !e.folder && MatchesMask(FileOf(e.name), mask);
        });
    };
    if (codes.contains(zcSeznamyProgramu))
        for (const QString &table : kZalohaSeznamyL + kObnovaSeznamyS)
            if (refusal.isEmpty() && holds(table))
                refusal = TdmG::NahradaSeznamuRefusal(table + QStringLiteral(".DB"));
    return refusal;
}

QString UnitRestoreRefusal(const TBoFirma &firma, const TObnovaItem &item) {
    // Over a registered unit its books are replaced; a unit made new is its maker's.
    const QString refusal = firma.HasID() ? firma.KrokRefusal(TKrokJednotky::Obnova)
                                          : SystemApp().BoUser().UnitStepRefusal(TKrokJednotky::ObnovaNova);
    if (!refusal.isEmpty())
        return refusal;
    // The archive's unit, when it is a unit of this data, hands its books over only to who may
    // open it, into another unit or a new one alike.
    if (const auto zdroj = ArchivedUnit(item); zdroj && zdroj->ID() != firma.ID())
        return zdroj->KrokRefusal(TKrokJednotky::Kopie);
    return {};
}

std::unique_ptr<TBoFirma> ArchivedUnit(const TObnovaItem &item) {
    return RegisteredUnit(item.FirmaID, item.Adresar);
}

namespace {

const QStringList kTabulkyPohledu = {QStringLiteral("GZWP"), QStringLiteral("GZWPDATA"),
                                     QStringLiteral("GZWPSLPC")};

// The beginning of the names of the filter files of a named view ("p<section>@<view>@").
QString FiltrPohledu(const QString &section, const QString &pohled) {
    return EscapeFileNameChars(QStringLiteral("p%1@%2@").arg(section, pohled));
}

// Opens the view table of the folder.
std::unique_ptr<TTable> TabulkaPohledu(const QString &folder, const QString &table) {
    auto t = std::make_unique<TTable>();
    t->SetTableName(JoinPath(folder, table + QStringLiteral(".DB")));
    t->Open();
    return t;
}

// Appends to the target the source's current row, under the view's number.
void KopirujRadek(const TTable &from, TTable &to, qint32 pohledId) {
    to.Append();
    for (int i = 0; i < from.FieldCount(); ++i) {
        const TField *field = from.Fields().Fields(i);
        to.FieldByName(field->FieldName())->SetValue(field->Value());
    }
    to.FieldByName(QStringLiteral("PohledID"))->SetAsInteger(pohledId);
    to.Post();
}

// The rows of a view's detail table whose PohledID is the ID, copied into the same table of the
// target under the new ID.
void KopirujRadkyPohledu(TTable &from, TTable &to, qint32 id, qint32 noveId) {
    for (from.First(); !from.Eof(); from.Next())
        if (from.FieldByName(QStringLiteral("PohledID"))->AsInteger() == id)
            KopirujRadek(from, to, noveId);
}

// The user's own views taken from the archive's view tables (folder `archiv`) in place of his
// own views in copies of the current tables (folder `soucasne`), each under a number no other
// view has; every other user's views stay as they are. The beginnings of the names of the filter
// files of his named views: those he has now and those the archive brings.
std::pair<QStringList, QStringList> VlastniPohledy(const QString &soucasne, const QString &archiv,
                                                   qint32 uid) {
    QStringList nyni, obnovene;
    const auto t = TabulkaPohledu(soucasne, kTabulkyPohledu[0]);
    const auto data = TabulkaPohledu(soucasne, kTabulkyPohledu[1]);
    const auto sloupce = TabulkaPohledu(soucasne, kTabulkyPohledu[2]);
    // His views go with their rows.
    QSet<qint32> jeho;
    qint32 nejvyssi = 0;
    for (t->First(); !t->Eof();) {
        const qint32 id = t->FieldByName(QStringLiteral("PohledID"))->AsInteger();
        if (t->FieldByName(QStringLiteral("UID"))->AsInteger() != uid) {
            nejvyssi = std::max(nejvyssi, id);
            t->Next();
            continue;
        }
        if (const QString pohled = t->FieldByName(QStringLiteral("Pohled"))->AsString(); !pohled.isEmpty())
            nyni << FiltrPohledu(t->FieldByName(QStringLiteral("Form"))->AsString(), pohled);
        jeho.insert(id);
        t->Delete();
    }
    for (TTable *detail : {data.get(), sloupce.get()})
        for (detail->First(); !detail->Eof();)
            if (jeho.contains(detail->FieldByName(QStringLiteral("PohledID"))->AsInteger()))
                detail->Delete();
            else
                detail->Next();
    // The archive's views of his, each under a new number.
    const auto a = TabulkaPohledu(archiv, kTabulkyPohledu[0]);
    const auto aData = TabulkaPohledu(archiv, kTabulkyPohledu[1]);
    const auto aSloupce = TabulkaPohledu(archiv, kTabulkyPohledu[2]);
    for (a->First(); !a->Eof(); a->Next()) {
        if (a->FieldByName(QStringLiteral("UID"))->AsInteger() != uid)
            continue;
        const qint32 id = a->FieldByName(QStringLiteral("PohledID"))->AsInteger();
        const qint32 noveId = ++nejvyssi;
        KopirujRadek(*a, *t, noveId);
        KopirujRadkyPohledu(*aData, *data, id, noveId);
        KopirujRadkyPohledu(*aSloupce, *sloupce, id, noveId);
        if (const QString pohled = a->FieldByName(QStringLiteral("Pohled"))->AsString(); !pohled.isEmpty())
            obnovene << FiltrPohledu(a->FieldByName(QStringLiteral("Form"))->AsString(), pohled);
    }
    return {nyni, obnovene};
}

bool ZacinaNekterym(const QString &name, const QStringList &prefixes) {
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](const QString &p) { return name.startsWith(p, Qt::CaseInsensitive); });
}

} // namespace

bool TZalohaArchiv::RestoreProgramItems(const QList<int> &codes, TZalohaEvents &events, bool &inUse) {
    inUse = false;
    if (const QString refusal = ProgramItemsRestoreRefusal(codes); !refusal.isEmpty())
        throw EUserRefused(refusal);
    TBoPrgParam &param = SystemApp().PrgParam();
    const auto &entries = m_zip->Entries();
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

    // Every user's settings file, views and filters only for who may change users; else his own.
    TBoUser &user = SystemApp().BoUser();
    const bool vsech = user.FunctionRefusal(EntitaUzivatele, RightZmenit).isEmpty();
    const QString mujSoubor = QFileInfo(user.GetIniFileName()).fileName();
    const auto nastaveni = [&](const QString &name) {
        return MatchesMask(name, QStringLiteral("Varnel*.ini")) &&
               (vsech || name.compare(mujSoubor, Qt::CaseInsensitive) == 0);
    };
    if (codes.contains(zcUzivatelskaNastaveni)) {
        // Each settings file is replaced whole on its own.
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].folder && nastaveni(FileOf(entries[i].name))) {
                const QString target = JoinPath(param.GetNetRootDir(), FileOf(entries[i].name));
                FlushIniFileCache(target);
                ExtractTo(int(i), target);
            }
        for (const TZipReaderEntry &entry : entries)
            if (nastaveni(FileOf(entry.name)))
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
    // What an earlier run left is finished or undone first (its register rows are saved into the
    // global tables, which the hold below would refuse).
    DokonciPreruseneObnovy();
    // From the in-use test to the end of the swap no table of the global folders opens, here or
    // at another station: a row saved meanwhile would go with the files the swap replaces.
    TDirTreeHold drzeni;
    QString inUseFolder;
    if (shared)
        drzeni.Take(param.GetGDataSDir(), inUseFolder);
    if (local && inUseFolder.isEmpty())
        drzeni.Take(param.GetGDataLDir(), inUseFolder);
    if (!inUseFolder.isEmpty()) {
        drzeni.Release();
        inUse = true;
        MsgError(QString(),
                 QStringLiteral("Data %1 jsou používána.").arg(QDir::toNativeSeparators(inUseFolder)) +
                     u'\n' +
                     QStringLiteral("Obnova %1 nebude provedena.").arg(QStringLiteral("dat programu")));
        return false;
    }
    // Every file goes beside its target first; the targets are swapped only once all are
    // unpacked, and the files the items replace go with them (all old or all new).
    std::vector<std::pair<int, QString>> files; // entry, target
    QStringList removed;
    const auto each = [&](const std::function<bool(const QString &name)> &match,
                          const std::function<QString(const QString &name)> &target) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].folder && match(entries[i].name))
                files.emplace_back(int(i), target(entries[i].name));
    };
    const auto removing = [&](const QString &folder, const QString &mask) {
        for (const QString &name : QDir(folder).entryList({mask}, QDir::Files))
            removed << JoinPath(folder, name);
    };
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
            removing(JoinPath(root, TZipReader::SafeRelativePath(folder)), QStringLiteral("*.txt"));
        each(isReport,
             [&](const QString &name) { return JoinPath(root, TZipReader::SafeRelativePath(name)); });
    }
    // Files made here that take their targets' places beside the archive's entries.
    std::vector<std::pair<QString, QString>> made; // file, target
    const std::unique_ptr<QTemporaryDir> work = vsech ? nullptr : std::make_unique<QTemporaryDir>();
    if (codes.contains(zcPohledyAFiltry)) {
        const auto filter = [](const QString &name) {
            return FolderOf(name).endsWith(QLatin1String("FILTRY/")) && HasSuffix(name, {".TXT"});
        };
        if (vsech) {
            removing(param.GetGDataSDir(), QStringLiteral("GZWP*.*"));
            each(fileMatches({QStringLiteral("GZWP*.*")}), into(param.GetGDataSDir()));
            removing(param.GetFiltryDir(), QStringLiteral("*.txt"));
            each(filter, into(param.GetFiltryDir()));
        } else {
            // His views merged into copies of the current tables; his named views' filter files.
            const QString archiv = JoinPath(work->path(), QStringLiteral("archiv"));
            const QString soucasne = JoinPath(work->path(), QStringLiteral("soucasne"));
            QDir().mkpath(archiv);
            QDir().mkpath(soucasne);
            QStringList tabulky;
            for (const QString &table : kTabulkyPohledu)
                tabulky << table + QStringLiteral(".DB");
            const auto soubory = [](const QString &table) {
                return QStringList{table + QStringLiteral(".DB"), table + QStringLiteral(".MB")};
            };
            for (size_t i = 0; i < entries.size(); ++i)
                for (const QString &table : kTabulkyPohledu)
                    if (!entries[i].folder &&
                        soubory(table).contains(FileOf(entries[i].name), Qt::CaseInsensitive))
                        ExtractTo(int(i), JoinPath(archiv, FileOf(entries[i].name).toUpper()));
            for (const QString &table : kTabulkyPohledu)
                for (const QString &name : QDir(param.GetGDataSDir()).entryList(soubory(table), QDir::Files))
                    if (!QFile::copy(JoinPath(param.GetGDataSDir(), name),
                                     JoinPath(soucasne, name.toUpper())))
                        throw EInOutError(
                            QStringLiteral("Soubor %1 nelze zkopírovat.")
                                .arg(QDir::toNativeSeparators(JoinPath(param.GetGDataSDir(), name))));
            CreateMissingTables(archiv, tabulky);
            CreateMissingTables(soucasne, tabulky);
            const auto [nyni, obnovene] = VlastniPohledy(soucasne, archiv, user.ID());
            // Whatever else the engine keeps beside the tables goes with the old ones.
            removing(param.GetGDataSDir(), QStringLiteral("GZWP*.*"));
            for (const QString &name :
                 QDir(soucasne).entryList({QStringLiteral("*.DB"), QStringLiteral("*.MB")}, QDir::Files)) {
                // The target keeps the spelling of the file it replaces.
                const QStringList stavajici = QDir(param.GetGDataSDir()).entryList({name}, QDir::Files);
                made.emplace_back(JoinPath(soucasne, name),
                                  JoinPath(param.GetGDataSDir(), stavajici.value(0, name)));
            }
            for (const QString &name :
                 QDir(param.GetFiltryDir()).entryList({QStringLiteral("*.txt")}, QDir::Files))
                if (ZacinaNekterym(name, nyni))
                    removed << JoinPath(param.GetFiltryDir(), name);
            each([&](const QString &name) { return filter(name) && ZacinaNekterym(FileOf(name), obnovene); },
                 into(param.GetFiltryDir()));
        }
    }
    if (local) {
        const auto masks = [](const QStringList &tables) {
            QStringList found;
            for (const QString &table : tables)
                found << table + QStringLiteral(".*");
            return found;
        };
        each(fileMatches(masks(kZalohaSeznamyL)), into(param.GetGDataLDir()));
        each(fileMatches(masks(kObnovaSeznamyS)), into(param.GetGDataSDir()));
    }
    const bool userList = codes.contains(zcSystemoveTabulky);
    if (userList)
        each(fileMatches({QStringLiteral("GFIRMY.*"), QStringLiteral("GFIRMAST.*"), QStringLiteral("GUSR.*"),
                          QStringLiteral("GUSRRI.*"), QStringLiteral("GUSRFI.*"),
                          QStringLiteral("GSESSION.*"), QStringLiteral("GVERSION.*")}),
             into(param.GetGDataSDir()));

    TObnovaZnacka znacka;
    znacka.Soubor =
        JoinPath(param.GetGDataLDir(), QStringLiteral("program") + kStaging + QStringLiteral(".ini"));
    znacka.SeznamUzivatelu = userList;
    znacka.IdStanice = m_idStanice;
    std::vector<QString> unpacked;
    for (const auto &[index, target] : files)
        unpacked.push_back(target);
    for (const auto &[file, target] : made)
        unpacked.push_back(target);
    for (const QString &target : unpacked)
        if (std::none_of(znacka.Presuny.begin(), znacka.Presuny.end(),
                         [&](const auto &p) { return IsSamePath(p.Cil, target); }))
            znacka.Presuny.push_back({target, true});
    for (const QString &file : std::as_const(removed))
        if (std::none_of(znacka.Presuny.begin(), znacka.Presuny.end(),
                         [&](const auto &p) { return IsSamePath(p.Cil, file); }))
            znacka.Presuny.push_back({file, false});
    if (!znacka.Drz())
        throw EInOutError(QStringLiteral("Data programu se již obnovují."));
    RefuseWhatLiesBeside(znacka);
    znacka.Zapis();
    try {
        std::vector<std::pair<QString, qint64>> needs;
        for (const auto &[index, target] : files)
            needs.emplace_back(QFileInfo(target).path(), entries[size_t(index)].size);
        for (const auto &[file, target] : made)
            needs.emplace_back(QFileInfo(target).path(), QFileInfo(file).size());
        CheckFreeSpace(needs, events);
        for (const QString &target : unpacked)
            if (QFileInfo(target).isDir())
                throw EInOutError(QStringLiteral("Soubor %1 nelze obnovit: na jeho místě je složka.")
                                      .arg(QDir::toNativeSeparators(target)));
        for (const auto &[index, target] : files) {
            ExtractTo(index, target + kStaging);
            events.StopRequested();
        }
        for (const auto &[file, target] : made)
            if (!QFile::copy(file, target + kStaging))
                throw EInOutError(QStringLiteral("Soubor %1 nelze zapsat.")
                                      .arg(QDir::toNativeSeparators(target + kStaging)));
        znacka.Hotovo = true;
        znacka.Zapis();
    } catch (...) {
        znacka.Vrat();
        throw;
    }
    try {
        znacka.Dokonci(
            [&] {
                // Swapped: the global tables may open again (the user list's rows are written).
                drzeni.Release();
                DokonciSeznamUzivatelu(znacka);
            },
            &events);
    } catch (...) {
        znacka.Vrat();
        throw;
    }
    // One step for each item restored.
    for (int code : {zcSestavy, zcPohledyAFiltry, zcSeznamyProgramu, zcSystemoveTabulky})
        if (codes.contains(code))
            step();
    return true;
}

// ---- units -----------------------------------------------------------------------------------

QString TZalohaArchiv::HoldUnitFolders(TObnovaItem &item) {
    if (!TBoFirma::IsValidAdresar(item.Cil))
        return {};
    const auto [localTarget, sharedTarget] = UnitTargets(item);
    auto hold = std::make_shared<TDirTreeHold>();
    QString busy;
    for (const QString &folder : {localTarget, sharedTarget, item.ExistDataDir, item.ExistLocalDir})
        if (!folder.isEmpty() && !hold->Take(folder, busy))
            return busy;
    item.Drzeni = std::move(hold);
    return {};
}

std::vector<TZalohaArchiv::TUnitEntry> TZalohaArchiv::UnitEntries(const TObnovaItem &item) const {
    const QString logo = QStringLiteral("logo.bmp");
    const auto ownFolder = [](const QString &sub, bool local) {
        if (!local && sub == u"Vzory")
            return true;
        return std::any_of(
            std::begin(kUnitTableFolders), std::end(kUnitTableFolders),
            [&](const TUnitTableFolder &f) { return f.local == local && sub == QLatin1String(f.sub); });
    };
    const QString localBase = item.LocalBase.toUpper() + u'/';
    const QString sharedBase = item.SharedBase.toUpper() + u'/';
    std::vector<TUnitEntry> found;
    const auto &entries = m_zip->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].folder)
            continue;
        const QString &name = entries[i].name;
        const QString upper = name.toUpper();
        bool under = false;
        bool own = false;
        for (const bool local : {true, false}) {
            const QString &base = local ? localBase : sharedBase;
            if (!upper.startsWith(base))
                continue;
            under = true;
            const QString rest = TZipReader::SafeRelativePath(name.mid(base.size()));
            const int slash = rest.lastIndexOf(u'/');
            const QString file = rest.mid(slash + 1);
            if (rest.isEmpty() || file.isEmpty())
                continue;
            if (slash < 0) {
                own = !local && file.compare(logo, Qt::CaseInsensitive) == 0;
                if (own)
                    found.push_back({int(i), false, file});
            } else if (const QString sub = ZalohaUnitSubfolder(rest.left(slash)); ownFolder(sub, local)) {
                own = true;
                found.push_back({int(i), local, sub + u'/' + file});
            }
            if (own)
                break;
        }
        // The item's files that are none of the unit's stay out of it.
        if (under && !own)
            qCWarning(lcMaintenance) << "an entry of the unit's item that is not the unit's file is left out:"
                                     << name;
    }
    return found;
}

QStringList TZalohaArchiv::ChybejiciTabulky(const TObnovaItem &item) const {
    std::set<QString> brought;
    for (const TUnitEntry &entry : UnitEntries(item))
        if (ZalohaTableFile(entry.path))
            brought.insert(entry.path.toUpper());
    QStringList missing;
    for (const TUnitTableFolder &folder : kUnitTableFolders) {
        const QString sub = QLatin1String(folder.sub);
        const QString prefix = sub.toUpper() + u'/';
        if (std::none_of(brought.cbegin(), brought.cend(),
                         [&](const QString &b) { return b.startsWith(prefix); })) {
            missing << sub;
            continue;
        }
        // The unit's tables: those of its level and those its data hold now.
        QStringList tables;
        for (const TableDefinition &def : LevelTables(folder.level))
            tables << QLatin1String(def.fileName);
        const QString existing = folder.local ? item.ExistLocalDir : item.ExistDataDir;
        if (!existing.isEmpty())
            for (const QString &name :
                 QDir(JoinPath(existing, sub)).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
                if (!tables.contains(name, Qt::CaseInsensitive))
                    tables << name;
        for (const QString &table : std::as_const(tables))
            if (!brought.count(prefix + table.toUpper()))
                missing << sub + u'/' + table;
    }
    return missing;
}

QString ChybejiciTabulkyZprava(const TObnovaItem &item, const QStringList &chybi, bool prepis) {
    QString text = QStringLiteral("Záloha neobsahuje všechny tabulky dat %1, chybí v ní %2.")
                       .arg(item.Caption, TBoFirma::MissingTablesText(chybi));
    if (prepis)
        text += u'\n' +
                QStringLiteral("Přepsaná data si tabulky, které záloha neobsahuje, ponechají beze změny.");
    return text;
}

void TZalohaArchiv::RestoreNewUnit(TBoFirmy &firmy, TObnovaItem &item, TZalohaEvents &events) {
    if (!TBoFirma::IsValidAdresar(item.Adresar))
        throw EInOutError(TBoFirma::InvalidAdresarMessage(item.Adresar));
    std::unique_ptr<TBoFirma> nova = firmy.NovaFirmaProObnovu(item.NoveOznaceni, item.Adresar, item.Sdilena);
    // Refused before anything is unpacked: the rights, and a designation another unit has.
    if (QString refusal = UnitRestoreRefusal(*nova, item); !refusal.isEmpty())
        throw EUserRefused(refusal);
    if (QString refusal = nova->OznaceniRefusal(nova->Oznaceni); !refusal.isEmpty())
        throw EUserRefused(refusal);
    nova->MakeUniqueAdresar();
    item.Cil = nova->Adresar;
    RestoreUnit(*nova, item, events);
}

void TZalohaArchiv::RestoreUnit(TBoFirma &firma, TObnovaItem &item, TZalohaEvents &events) {
    if (const QString refusal = UnitRestoreRefusal(firma, item); !refusal.isEmpty())
        throw EUserRefused(refusal);
    // The folder names come from the archive or from a register restored from one: nothing is
    // joined before each target is known to lie directly in its data folder.
    for (const QString &name : {item.Adresar, item.Cil})
        if (!TBoFirma::IsValidAdresar(name))
            throw EInOutError(TBoFirma::InvalidAdresarMessage(name));
    TBoPrgParam &param = SystemApp().PrgParam();
    const auto [localTarget, sharedTarget] = UnitTargets(item);
    if (!LiesDirectlyIn(localTarget, param.GetLocalDataDir()) ||
        !LiesDirectlyIn(sharedTarget, item.Sdilena ? param.GetNetDataDir() : param.GetLocalDataDir()))
        throw EInOutError(TBoFirma::InvalidAdresarMessage(item.Cil));
    // The unit's entries and their files in the staging folders.
    const QString localStage = localTarget + kStaging;
    const QString sharedStage = sharedTarget + kStaging;
    const auto &entries = m_zip->Entries();
    std::vector<std::pair<int, QString>> files; // entry, its file in the staging folder
    std::set<QString> brought;                  // the item's tables, "LDATA/S/LKLICE.DB"
    qint64 localBytes = 0, sharedBytes = 0;
    for (const TUnitEntry &entry : UnitEntries(item)) {
        files.emplace_back(entry.index, QDir(entry.local ? localStage : sharedStage).filePath(entry.path));
        (entry.local ? localBytes : sharedBytes) += entries[size_t(entry.index)].size;
        if (ZalohaTableFile(entry.path))
            brought.insert(entry.path.toUpper());
    }
    // No table opens in the unit's folders until its data are swapped and the old ones gone.
    if (!item.Drzeni) {
        const QString busy = HoldUnitFolders(item);
        if (!busy.isEmpty())
            throw EInOutError(QStringLiteral("Data %1 jsou používána.").arg(QDir::toNativeSeparators(busy)));
    }
    const struct THoldEnd {
        TObnovaItem &item;
        ~THoldEnd() { item.Drzeni.reset(); }
    } holdEnd{item};
    // What an earlier run of this unit left is finished or undone first.
    DokonciPreruseneObnovy();
    // An item without a single table of the unit would leave its folders empty: refused, the
    // unit's data as they are.
    if (std::none_of(files.begin(), files.end(),
                     [](const auto &file) { return ZalohaTableFile(file.second); }))
        throw EInOutError(
            QStringLiteral("Záloha neobsahuje žádnou tabulku dat %1, data zůstávají beze změny.")
                .arg(item.Caption));

    // A table of the unit that the item does not bring back stays: its files go beside with the
    // item's (table folder, the staging folder, the table's name).
    struct TKept {
        QString folder, stage, table;
    };
    std::vector<TKept> kept;
    if (item.Prepsat)
        for (const TUnitTableFolder &folder : kUnitTableFolders) {
            const QString sub = QLatin1String(folder.sub);
            const QString existing = folder.local ? item.ExistLocalDir : item.ExistDataDir;
            if (existing.isEmpty())
                continue;
            const QString from = JoinPath(existing, sub);
            for (const QString &name :
                 QDir(from).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
                if (brought.count((sub + u'/' + name).toUpper()))
                    continue;
                const QString table = QFileInfo(name).completeBaseName();
                kept.push_back({from, QDir(folder.local ? localStage : sharedStage).filePath(sub), table});
                for (const QFileInfo &file :
                     QDir(from).entryInfoList({table + QStringLiteral(".*")}, QDir::Files))
                    (folder.local ? localBytes : sharedBytes) += file.size();
            }
        }

    std::vector<QString> targets{localTarget};
    if (!IsSamePath(sharedTarget, localTarget))
        targets.push_back(sharedTarget);

    // The mark first: a crash from here on is finished or undone by the next start.
    TObnovaZnacka znacka;
    znacka.Soubor = JoinPath(param.GetLocalDataDir(), item.Cil + kStaging + QStringLiteral(".ini"));
    for (const QString &target : targets)
        znacka.Presuny.push_back({target, true});
    // When the data changed place, the old folders go with the swap.
    if (item.Prepsat)
        for (const QString &existing : {item.ExistDataDir, item.ExistLocalDir})
            if (!existing.isEmpty() && QFileInfo::exists(existing) &&
                std::none_of(targets.begin(), targets.end(),
                             [&](const QString &t) { return IsSamePath(t, existing); }) &&
                std::none_of(znacka.Presuny.begin(), znacka.Presuny.end(),
                             [&](const auto &p) { return IsSamePath(p.Cil, existing); }))
                znacka.Presuny.push_back({existing, false});
    znacka.FirmaIni = JoinPath(param.GetLocalDataDir(), item.Cil + kStaging + kFirmaIni);
    znacka.FirmaArchiv = item.FirmaID;
    znacka.Oznaceni = firma.Oznaceni;
    znacka.Adresar = item.Cil;
    znacka.Sdilena = item.Sdilena;
    if (firma.HasID())
        znacka.FirmaID = firma.ID();
    else
        znacka.Tvurce = SystemApp().BoUser().ID();
    if (!znacka.Drz())
        throw EInOutError(
            QStringLiteral("Data %1 se již obnovují.").arg(QDir::toNativeSeparators(localTarget)));
    RefuseWhatLiesBeside(znacka);
    QFile::remove(znacka.FirmaIni);
    if (!QFile::copy(item.FirmaIni, znacka.FirmaIni))
        throw EInOutError(
            QStringLiteral("Soubor %1 nelze zapsat.").arg(QDir::toNativeSeparators(znacka.FirmaIni)));
    znacka.Zapis();

    // 1. Unpack beside the targets, once the disks are known to hold what the entries declare.
    try {
        CheckFreeSpace({{param.GetLocalDataDir(), localBytes},
                        {item.Sdilena ? param.GetNetDataDir() : param.GetLocalDataDir(), sharedBytes}},
                       events);
        for (const auto &[index, target] : files) {
            ExtractTo(index, target);
            // The window keeps painting; a stop takes effect once this unit is done.
            events.StopRequested();
        }
        for (const TKept &table : kept)
            if (CopyFilesByMask(table.folder, table.stage, table.table + QStringLiteral(".*")) < 0)
                throw EInOutError(
                    QStringLiteral("Tabulku %1, kterou záloha neobsahuje, nelze ponechat: její soubory "
                                   "nelze zkopírovat do složky %2.")
                        .arg(QDir::toNativeSeparators(JoinPath(table.folder, table.table)),
                             QDir::toNativeSeparators(table.stage)));
        for (const QString &stage : {localStage, sharedStage})
            if (!QDir().mkpath(stage))
                throw EInOutError(
                    QStringLiteral("Adresář %1 nelze vytvořit.").arg(QDir::toNativeSeparators(stage)));
        znacka.Hotovo = true;
        znacka.Zapis();
    } catch (...) {
        znacka.Vrat();
        throw;
    }

    // 2. Swap, the register data, the old data gone; the old data back on a failure.
    try {
        znacka.Dokonci(
            [&] {
                FlushIniFileCache(znacka.FirmaIni);
                const TExIniFile ini(znacka.FirmaIni);
                firma.ReadFromIni(item.FirmaID, ini, true);
                firma.Adresar = item.Cil;
                firma.SitovaData = item.Sdilena;
                firma.Save();
                PredejTvurci(znacka.Tvurce, firma.ID());
            },
            &events);
    } catch (...) {
        znacka.Vrat();
        throw;
    }
}
