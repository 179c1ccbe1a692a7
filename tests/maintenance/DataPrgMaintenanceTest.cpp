// The maintenance of the program's own data: its work item checks GDATA/L and GDATA/S with the
// global data module's rules, repairs a damaged global table although the module held it open,
// connects the module again with its tables; a folder another program holds is left untouched
// with the in-use message, also when that program comes during the run, and the logged-on user
// stays.

#include "tests/system/SystemAppFixture.h"

#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "maintenance/UdrzbaDat.h"
#include "maintenance/UdrzbaItems.h"
#include "platform/db/TTable.h"
#include "system/FolderLayout.h"
#include "tests/support/OtherProcessLock.h"

#include <QtCore/QDirIterator>

#include <map>

namespace {

class DataPrgMaintenanceTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        g = InstallGlobalData();
        ASSERT_TRUE(g->IsConnected());
        // Rows of the calendar, which the module keeps open.
        {
            TTable kalendar;
            kalendar.SetTableName(Kalendar());
            kalendar.Open();
            for (int i = 1; i <= 7; ++i) {
                kalendar.Append();
                kalendar.FieldByName(QStringLiteral("Datum"))->SetAsDateTime(TDateTime(45000 + i));
                kalendar.FieldByName(QStringLiteral("Akce"))->SetAsString(QStringLiteral("Akce %1").arg(i));
                kalendar.Post();
            }
        }
        ASSERT_TRUE(g->taKalendar->Active());
        g->taKalendar->Refresh();
        UserWithRights({});
        SystemApp().BoUser().SetPrihlasen(true);
        options.RepairTables = options.LogOnlyErrors = true;
    }

    QString Kalendar() {
        return Session().FindTableFile(Param().GetGDataSDir() + QStringLiteral("/GKALEND.DB"));
    }

    // The table files of a folder.
    static std::map<QString, QByteArray> Files(const QString &folder) {
        std::map<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            const QString suffix = QFileInfo(path).suffix().toUpper();
            if ((suffix == u"DB" || suffix == u"MB") && file.open(QIODevice::ReadOnly))
                files[path] = file.readAll();
        }
        return files;
    }

    TdmG *g = nullptr;
    TUdrzbaOptions options;
};

} // namespace

TEST_F(DataPrgMaintenanceTest, ADamagedGlobalTableIsRepairedAndTheModuleConnectedAgain) {
    const QString kalendar = Kalendar();
    {
        QFile file(kalendar);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(6);
        const char pocet[4] = {99, 0, 0, 0};
        file.write(pocet, 4);
    }
    TUdrzbaDataPrgItem item;
    EXPECT_EQ(item.Folders, (QStringList{Param().GetGDataLDir(), Param().GetGDataSDir()}));
    for (const QString &folder : item.Folders)
        EXPECT_TRUE(QFileInfo::exists(JoinPath(folder, QStringLiteral("OCHECK.INI"))))
            << folder.toStdString();
    EXPECT_EQ(item.TemplateRoot, GetObrazyGDataDir());

    TProtokolUdrzby protokol;
    EXPECT_FALSE(item.Run(options, &protokol));
    EXPECT_EQ(item.CheckState, usFinished);
    EXPECT_EQ(item.CheckResult, uchRepaired) << protokol.Text().toStdString();
    EXPECT_TRUE(protokol.Text().contains(QStringLiteral("Chyby opraveny"))) << protokol.Text().toStdString();
    EXPECT_EQ(item.CalcState, usFinished);

    // The module is connected again and its calendar shows every row.
    EXPECT_TRUE(g->IsConnected());
    ASSERT_TRUE(g->taKalendar->Active());
    g->taKalendar->Refresh();
    EXPECT_EQ(g->taKalendar->RecordCount(), 7);
    EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
}

TEST_F(DataPrgMaintenanceTest, AFolderAnotherProgramHoldsIsLeftAsItWas) {
    const auto before = Files(Param().GetGDataSDir());
    OtherProcessLock other(JoinPath(Param().GetGDataSDir(), QStringLiteral("PDOXUSRS.LCK")));
    ASSERT_TRUE(other.Held());
    TUdrzbaDataPrgItem item;
    TProtokolUdrzby protokol;
    item.Run(options, &protokol);
    EXPECT_EQ(item.CheckResult, uchNotAccessible);
    EXPECT_TRUE(protokol.Text().contains(QStringLiteral("K datům %1 přistupuje jiný program.")
                                             .arg(QDir::toNativeSeparators(Param().GetGDataSDir()))))
        << protokol.Text().toStdString();
    EXPECT_EQ(item.CalcState, usNotStarted);
    const auto after = Files(Param().GetGDataSDir());
    ASSERT_FALSE(before.empty());
    for (const auto &[path, bytes] : before)
        EXPECT_TRUE(after.count(path) && after.at(path) == bytes) << path.toStdString();
    EXPECT_TRUE(g->IsConnected());
    EXPECT_TRUE(g->taKalendar->Active());
    EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
}

// Another program comes to the shared folder after the item found it free (a station that starts
// to write the calendar just after the start): the protocol names the folder in use, and the run
// is not taken for a fault of the program.
TEST_F(DataPrgMaintenanceTest, AProgramComingToTheDataDuringTheRunIsNamedAsSuch) {
    const auto before = Files(Param().GetGDataSDir());
    class TComing : public TProtokolUdrzby {
    public:
        QString folder;
        std::unique_ptr<OtherProcessLock> other;
        void OnFolderStart(TUdrzbaFirmaItem &item, const QString &started) override {
            if (started == folder)
                other = std::make_unique<OtherProcessLock>(JoinPath(folder, QStringLiteral("PDOXUSRS.LCK")));
            TProtokolUdrzby::OnFolderStart(item, started);
        }
    } protokol;
    protokol.folder = Param().GetGDataSDir();
    TUdrzbaDataPrgItem item;
    item.Run(options, &protokol);
    ASSERT_TRUE(protokol.other && protokol.other->Held());
    EXPECT_EQ(item.CheckResult, uchNotAccessible);
    const QString text = protokol.Text();
    EXPECT_TRUE(text.contains(QStringLiteral("K datům %1 přistupuje jiný program.")
                                  .arg(QDir::toNativeSeparators(Param().GetGDataSDir()))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("systémová chyba"))) << text.toStdString();
    EXPECT_EQ(item.CalcState, usNotStarted);
    EXPECT_EQ(Files(Param().GetGDataSDir()), before);
    EXPECT_TRUE(g->IsConnected());
}
