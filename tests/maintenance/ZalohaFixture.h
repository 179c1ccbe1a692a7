#pragma once
// Backup archives of a small installation: a shared data root of its own ("net"), both global
// folders with their tables, report definitions, filters and user settings files, and units
// whose data folders hold real tables of every level, a text template, a logo and a stale lock
// file.

#include "tests/support/ChildProcess.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/WidgetApp.h"
#include "tests/system/FirmyFixture.h"

#include "maintenance/Zaloha.h"
#include "maintenance/ZalohaObnova.h"
#include "platform/core/ZipReader.h"
#include "platform/core/ZipWriter.h"
#include "platform/db/TSession.h"
#include "system/CreateTables.h"
#include "system/RightsCatalogue.h"
#include "system/Users.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <utility>
#include <vector>

namespace zaloha_test {

// Answers the build's progress: no stop unless asked for.
class TTestEvents : public TZalohaEvents {
public:
    void Label(const QString &text, const QString &) override { labels << text; }
    void SetProgress(int, int) override {}
    bool Step() override { return stop; }
    bool StopRequested() override { return stop; }
    QStringList labels;
    bool stop = false;
};

// In a child process: the engine's session of another station, with a private folder of its own.
inline void OtherStation(const QString &user, const QString &privateDir) {
    QDir().mkpath(privateDir);
    Session().Close();
    Session().SetNetUserName(user);
    Session().SetPrivateDir(privateDir);
}

// Every file or folder under the folder whose name holds "~".
inline QStringList Tildes(const QString &folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString path = it.next(); QFileInfo(path).fileName().contains(u'~'))
            found << path;
    return found;
}

// Another station (a child process, with the private folder) reads the archive and restores from
// it, killed before the kill-th rename or removal of its swap. Its exit status: 0 restored whole,
// 1 not restored, 9 killed.
inline int RestoredKilledAt(int kill, const QString &archive, const QString &privateDir,
                            const std::function<bool(TZalohaArchiv &, TZalohaEvents &)> &restore) {
    ChildProcess station([&](const ChildProcess::Link &) {
        OtherStation(QStringLiteral("Stanice1"), privateDir);
        class TKill : public TTestEvents {
        public:
            int left = 0;
            void PredZmenou() override {
                if (--left == 0)
                    ::_exit(9);
            }
        } killing;
        killing.left = kill;
        TZalohaArchiv read(archive, JoinPath(privateDir, QStringLiteral("obnova")));
        return restore(read, killing) ? 0 : 1;
    });
    return station.wait();
}

class ZalohaTest : public FirmyTest {
protected:
    void SetUp() override {
        FirmyTest::SetUp();
        QDir().mkpath(Param().GetGDataLDir());
        CreateGLTables(Param().GetGDataLDir());
        Write(QStringLiteral("net/Varnel.ini"), "[fmMain]\r\nL=10\r\n");
        Write(QStringLiteral("net/VarnelSpravce.ini"), "[fmMain]\r\nL=20\r\n");
        Write(QStringLiteral("net/DATAPRG/GDATA/S/Filtry/Dluznici.txt"), "Castka>0");
        Write(QStringLiteral("Sestavy/Deniky/Denik.qr2"), "{\"format\":\"varnel\"}");
        Write(QStringLiteral("Sestavy/Deniky/Denik.txt"), "popis");
        Write(QStringLiteral("Sestavy/Moje.qro"), "{\"zaloha\":1}");
        // The parameters files, whose sections the contents file copies.
        Param().Save();
        Restorer();
    }

    // The restores are made by a user with the administrator's rights: every unit open to him,
    // the users his to change.
    static void Restorer() {
        auto restorer = std::make_unique<TBoUser>(&SystemApp().DbUser());
        restorer->GrantFullRights(kFirmaSpolecne);
        SystemApp().SetBoUser(std::move(restorer));
    }
    // The restores made by a user with a new user's preset: the unit one of his units (with the
    // preset there too) or not, access to every unit or not, the right to change users or not.
    static void RestorerWith(qint32 firmaId, bool inList, bool forAll, bool changeUsers) {
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->GrantDefaultRights(kFirmaSpolecne);
        if (inList)
            user->GrantDefaultRights(firmaId);
        user->SetRight(kFirmaSpolecne, EntitaSpravceFirem, forAll, RightAccessForAll);
        user->SetRight(kFirmaSpolecne, EntitaUzivatele, changeUsers, RightZmenit);
        SystemApp().SetBoUser(std::move(user));
    }
    // The next start's log-on: the administrator logs on with the password and with no other;
    // then the restores are the restorer's again.
    static void OnlyThePasswordLogsOn(const QString &password, int kill) {
        TLogOn logon;
        EXPECT_NE(logon.Try(SpravceName(), QString()), TLogOn::Success) << "killed at " << kill;
        EXPECT_EQ(logon.Try(SpravceName(), password), TLogOn::Success) << "killed at " << kill;
        SystemApp().BoUser().SetPrihlasen(false);
        Restorer();
    }

    // A saved unit of this station with its data: tables of every level, a template, a logo
    // and a lock file that no backup takes.
    std::unique_ptr<TBoFirma> unitWithData(const QString &oznaceni, const QString &adresar, bool sitova) {
        auto firma = unit(oznaceni, adresar, sitova);
        const QString local = firma->GetLocalDataDir();
        const QString data = firma->GetDataDir();
        for (const auto &[level, folder] :
             {std::pair{TableLevel::LL, JoinPath(local, QStringLiteral("LDATA/L"))},
              std::pair{TableLevel::LS, JoinPath(data, QStringLiteral("LDATA/S"))},
              std::pair{TableLevel::CS, JoinPath(data, QStringLiteral("CDATA/S"))},
              std::pair{TableLevel::KS, JoinPath(data, QStringLiteral("KDATA/S"))}}) {
            QDir().mkpath(folder);
            CreateLevelTables(level, folder);
        }
        QDir().mkpath(firma->GetVzoryDir());
        WriteFile(JoinPath(firma->GetVzoryDir(), QStringLiteral("Faktura.txt")), "vzor " + oznaceni.toUtf8());
        WriteFile(firma->GetLogoFile(), "BM logo " + oznaceni.toUtf8());
        WriteFile(JoinPath(data, QStringLiteral("LDATA/S/PDOXUSRS.LCK")), "stale");
        return firma;
    }

    // A household of older data registered at this station with a designation another unit may
    // have (as such data hold it, past the rule a save asks now), a file in its data folder.
    std::unique_ptr<TBoFirma> OlderUnit(const QString &oznaceni, const QString &adresar) {
        TFirmaFields fields;
        fields.Oznaceni = oznaceni;
        fields.Nazev = oznaceni;
        fields.Adresar = adresar;
        fields.TypOrganizace = QStringLiteral("H");
        auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        firma->SetID(SystemApp().DbFirma().SaveFirma(0, fields, Param().IdStanice()));
        EXPECT_TRUE(firma->Load());
        WriteFile(JoinPath(firma->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "starší data");
        return firma;
    }

    // The unit's item restored over the existing unit, in its place.
    static void ToOverwrite(TObnovaItem &item, const TBoFirma &firma) {
        item.Prepsat = true;
        item.Cil = firma.Adresar;
        item.ExistDataDir = firma.GetDataDir();
        item.ExistLocalDir = firma.GetLocalDataDir();
    }

    static void WriteFile(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The unit's data without the lock files no backup holds.
    static TSnapshot UnitFiles(const TBoFirma &firma) {
        TSnapshot files = Snapshot(firma.GetLocalDataDir());
        if (firma.SitovaData)
            for (const auto &[name, bytes] : Snapshot(firma.GetDataDir()))
                files[QStringLiteral("net:") + name] = bytes;
        for (auto it = files.begin(); it != files.end();)
            it = it->first.endsWith(QLatin1String(".LCK")) ? files.erase(it) : std::next(it);
        return files;
    }

    // The program items' files, without the lock files no backup holds.
    TSnapshot ProgramFiles() {
        TSnapshot files;
        for (const QString &folder :
             {Param().GetGDataLDir(), Root(QStringLiteral("Sestavy")), Param().GetFiltryDir()})
            for (const auto &[name, bytes] : Snapshot(folder))
                files[folder + u'/' + name] = bytes;
        for (const QString &name : {QStringLiteral("Varnel.ini"), QStringLiteral("VarnelSpravce.ini")})
            files[name] = Bytes(QStringLiteral("net/") + name);
        for (const auto &[name, bytes] : Snapshot(Param().GetGDataSDir()))
            if (name.startsWith(QLatin1String("GZWP")) || name.startsWith(QLatin1String("GKALEND")))
                files[QStringLiteral("S:") + name] = bytes;
        for (auto it = files.begin(); it != files.end();)
            it = it->first.endsWith(QLatin1String(".LCK")) ? files.erase(it) : std::next(it);
        return files;
    }

    bool Build(const QString &archive, const TZalohaList &items, bool withIndexes = false) {
        TZalohaOptions options;
        options.VcetneIndexu = withIndexes;
        options.Komprese = 5;
        options.Poznamka = kZalohaPoznamkaPlaceholder;
        return BuildArchive(archive, items, options, events, QStringLiteral("Zálohování"));
    }

    QString Archive(const QString &name) { return Root(QStringLiteral("ZALOHY/") + name); }

    // The archive `name` made of the entries of `good` that `keep` keeps, and of extra files
    // (stored path, bytes).
    QString ArchiveVariant(const QString &good, const QString &name,
                           const std::function<bool(const QString &)> &keep,
                           const std::vector<std::pair<QString, QByteArray>> &extra = {}) {
        QTemporaryDir work;
        const TZipReader zip(good);
        std::vector<TZipEntry> entries;
        for (size_t i = 0; i < zip.Entries().size(); ++i) {
            const TZipReaderEntry &entry = zip.Entries()[i];
            if (entry.folder || !keep(entry.name))
                continue;
            const QString file = QDir(work.path()).filePath(QString::number(i));
            zip.Extract(int(i), file);
            entries.push_back({file, entry.name});
        }
        int n = 0;
        for (const auto &[stored, bytes] : extra) {
            const QString file = QDir(work.path()).filePath(QStringLiteral("extra%1").arg(n++));
            WriteFile(file, bytes);
            entries.push_back({file, stored});
        }
        const QString archive = Archive(name);
        WriteZipEntries(archive, entries);
        return archive;
    }
    QString Temp() { return Root(QStringLiteral("pri/obnova")); }

    TTestEvents events;
};

} // namespace zaloha_test
