/*
 * Checks how the program's parameters are loaded, defaulted, saved and recovered, and the texts
 * and data version that are served beside them. The tests act on the one Param() object and on
 * real files below the fixture's root, while message boxes are collected in m_boxes. Most of the
 * file tests prepare or change a configuration file, call Restart to play a new program start, and
 * then Load before asking for values. Later tests cover the noun forms for the kinds of accounting
 * unit, and the version table, which must exist before it can be stamped.
 */
#include "system/PrgParam.h"

#include "SystemAppFixture.h"
#include "lib/IniFiles.h"
#include "platform/core/Cp1250.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/ProgramVariant.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"
#include "tests/support/FakeProviders.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <gtest/gtest.h>

namespace {

// Relative to the fixture's root; Root() turns it into the full path, while Bytes() and Write()
// take it as it is.
const QString kCfg = QStringLiteral("DATAPRG/Varnel.cfg");

// Accepts 32 upper-case hexadecimal digits grouped 8-4-4-4-12 in braces, which makes 38 characters
// in all.
bool isStationId(const QString &id) {
    static const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
    return form.match(id).hasMatch();
}

// Reads the file through an ini object of its own, so a check sees what was stored and not what
// Param() holds in memory. A missing key gives an empty text.
QString iniValue(const QString &file, const QString &section, const QString &key) {
    return TExIniFile(file).ReadString(section, key, QString());
}

using PrgParamTest = SystemAppTest;

// With no configuration file, Load makes up a station id, takes the defaults, writes them at once
// and copies the result byte for byte to a numbered backup. No Save is called here, and no message
// may appear.
TEST_F(PrgParamTest, FirstStartWritesTheDefaultsAndANumberedBackup) {
    Param().Load();
    EXPECT_TRUE(isStationId(Param().IdStanice())) << qPrintable(Param().IdStanice());
    EXPECT_EQ(Param().GetNetFileDir(), m_root.path());
    EXPECT_EQ(Param().LastUser(), QStringLiteral("Správce"));
    EXPECT_EQ(Param().GetCfgFileName(), Root(kCfg));
    EXPECT_EQ(Param().GetNetCfgFileName(), Root(kCfg));

    const QByteArray written = Bytes(kCfg);
    EXPECT_TRUE(written.contains("IdStanice=" + Param().IdStanice().toLatin1()));
    // The file holds Windows-1250 text, where the á of the name is one byte; a search for the
    // UTF-8 form would find nothing.
    EXPECT_TRUE(written.contains("LastUser=" + cp1250::encode(u"Správce")));
    EXPECT_TRUE(written.contains("[KdyZaloha]"));
    EXPECT_EQ(Bytes(QStringLiteral("DATAPRG/Varnel 1.bak")), written);

    // The next start without a local file makes the next free backup.
    ASSERT_TRUE(QFile::remove(Root(kCfg)));
    Restart();
    Param().Load();
    EXPECT_TRUE(QFile::exists(Root(QStringLiteral("DATAPRG/Varnel 2.bak"))));
    EXPECT_EQ(Bytes(QStringLiteral("DATAPRG/Varnel 1.bak")), written);
    EXPECT_TRUE(m_boxes.shown().empty());
}

// Save divides the values between the local file and the one in the shared folder, and Load has to
// put them together again after a restart.
TEST_F(PrgParamTest, ValuesSurviveSaveAndLoadInBothFiles) {
    const QString shared = Root(QStringLiteral("sdilena"));
    Param().Load();
    Param().SetNetFileDir(shared);
    Param().SetLastIni(QStringLiteral("VarnelJan.ini"));
    Param().SetLastUser(QStringLiteral("Jan Šťastný"));
    Param().SetIntervalProZalohy(14);
    // Each group gets a day of its own, so two groups mixed up in saving or loading would show.
    // Group 0 is last used on 1 January 2024 and group 3 on 4 January, the date looked for in the
    // shared file below.
    for (int g = 0; g < dgCount; ++g) {
        Param().SetKdyPouziti(TDataGroup(g), TDateTime::encodeDate(2024, 1, 1 + g));
        Param().SetKdyZaloha(TDataGroup(g), TDateTime::encodeDate(2023, 6, 1 + g));
    }
    // The folder has to be there before Save writes the second configuration file into it.
    QDir().mkpath(shared + QStringLiteral("/DATAPRG"));
    // Set before Save, so that the check at the end can tell whether saving wiped the marker out.
    Param().SetAppStarted();
    Param().Save();
    const QString id = Param().IdStanice();

    // The report definitions stay local, the other groups go to the shared file.
    const QString sharedCfg = shared + QStringLiteral("/DATAPRG/Varnel.cfg");
    EXPECT_EQ(iniValue(Root(kCfg), QStringLiteral("KdyPouziti"), QStringLiteral("Sestavy")),
              QStringLiteral("01.01.2024 00:00:00"));
    EXPECT_EQ(iniValue(sharedCfg, QStringLiteral("KdyPouziti"), QStringLiteral("PohledyAFiltry")),
              QStringLiteral("04.01.2024 00:00:00"));
    // The two files must not repeat each other: the date of a shared group stays out of the local
    // file, and the station id, which belongs to one computer, stays out of the shared one.
    EXPECT_FALSE(Bytes(kCfg).contains("04.01.2024"));
    EXPECT_FALSE(Bytes(QStringLiteral("sdilena/DATAPRG/Varnel.cfg")).contains("IdStanice"));

    Restart();
    Param().Load();
    EXPECT_EQ(Param().IdStanice(), id);
    EXPECT_EQ(Param().GetNetFileDir(), shared);
    EXPECT_EQ(Param().GetGDataSDir(), shared + QStringLiteral("/DATAPRG/GDATA/S"));
    EXPECT_EQ(Param().LastIni(), QStringLiteral("VarnelJan.ini"));
    EXPECT_EQ(Param().LastUser(), QStringLiteral("Jan Šťastný"));
    EXPECT_EQ(Param().IntervalProZalohy(), 14);
    for (int g = 0; g < dgCount; ++g) {
        EXPECT_EQ(Param().KdyPouziti(TDataGroup(g)), TDateTime::encodeDate(2024, 1, 1 + g)) << g;
        EXPECT_EQ(Param().KdyZaloha(TDataGroup(g)), TDateTime::encodeDate(2023, 6, 1 + g)) << g;
    }
    // Save kept the running marker.
    EXPECT_TRUE(Param().IsAppStarted());
    EXPECT_TRUE(m_boxes.shown().empty());
}

// A file without a station id is completed, not replaced: Load adds the id and leaves the user
// name alone. A new id at each start would make one computer look like many, so it has to reach
// the disk without waiting for Save.
TEST_F(PrgParamTest, MissingStationIdIsWrittenAtOnce) {
    // The interval is given in hexadecimal on purpose: 0x10 has to be read as 16.
    Write(kCfg, "[Logon]\r\nLastUser=Jan\r\n\r\n[Param]\r\nIntervalProZalohy=0x10\r\n");
    Param().Load();
    const QString id = Param().IdStanice();
    EXPECT_TRUE(isStationId(id));
    EXPECT_EQ(Param().LastUser(), QStringLiteral("Jan"));
    EXPECT_EQ(Param().IntervalProZalohy(), 16);
    EXPECT_EQ(Param().GetNetFileDir(), m_root.path()); // missing key: default
    // On disk before any Save, the rest of the file as it was.
    EXPECT_EQ(iniValue(Root(kCfg), QStringLiteral("DataConnect"), QStringLiteral("IdStanice")), id);
    EXPECT_EQ(iniValue(Root(kCfg), QStringLiteral("Logon"), QStringLiteral("LastUser")),
              QStringLiteral("Jan"));
    // The numbered backup belongs to a start without a usable file, and this file was usable.
    EXPECT_FALSE(QFile::exists(Root(QStringLiteral("DATAPRG/Varnel 1.bak"))));

    // A run that ends abnormally after this does not change the station.
    Restart();
    Param().Load();
    EXPECT_EQ(Param().IdStanice(), id);
}

// One unreadable value does not condemn the file. The interval abc becomes 0 and the impossible 31
// February becomes the zero date, both without a message, while the id {X} is kept as it stands
// because Load does not test its form.
TEST_F(PrgParamTest, BadValuesGiveDefaults) {
    Write(kCfg, "[DataConnect]\r\nIdStanice={X}\r\n[Param]\r\nIntervalProZalohy=abc\r\n"
                "[KdyPouziti]\r\nSestavy=31.02.2020 10:00:00\r\n");
    Param().Load();
    EXPECT_EQ(Param().IntervalProZalohy(), 0);
    EXPECT_EQ(Param().KdyPouziti(dgSestavy), TDateTime(0));
    EXPECT_EQ(Param().IdStanice(), QStringLiteral("{X}"));
    EXPECT_TRUE(m_boxes.shown().empty());
}

// The marker is a section of the local file, written and removed at once and not at the next Save.
// Only then can a later start see that the run before it did not end in order.
TEST_F(PrgParamTest, RunningMarker) {
    Param().Load();
    EXPECT_FALSE(Param().IsAppStarted());
    Param().SetAppStarted();
    EXPECT_TRUE(Param().IsAppStarted());
    EXPECT_TRUE(Bytes(kCfg).contains("[AppStarted]\r\nKdy="));

    // The next start finds the marker of a run that did not end in order.
    Restart();
    Param().Load();
    EXPECT_FALSE(Param().GetAppStarted().isEmpty());
    Param().ClearAppStarted();
    EXPECT_FALSE(Param().IsAppStarted());
    // The whole section goes, and the other sections have to stay.
    EXPECT_FALSE(Bytes(kCfg).contains("AppStarted"));
    EXPECT_TRUE(Bytes(kCfg).contains("IdStanice="));
}

// A file that cannot be taken as Windows-1250 text is set aside whole, the user is warned, and the
// program goes on with defaults as at a first start.
TEST_F(PrgParamTest, UnusableFileIsKeptAsABackupAndTheDefaultsUsed) {
    // The cases fail for different reasons. The UTF-8 bytes of Jiří all have a meaning in
    // Windows-1250 and would load as wrong letters, whereas 0x81 has none there. The zero bytes
    // are added by count, since a literal would end at the first of them.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", QByteArray("[DataConnect]\r\nIdStanice={A}\r\n[Logon]\r\nLastUser=Jiří\r\n")},
        {"binary", QByteArray("[Logon]\r\nLastUser=J") + QByteArray(2, '\0') + QByteArray("\x01\x02")},
        {"undefined byte", QByteArray("[Logon]\r\nLastUser=\x81\r\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the backup of the round before; otherwise the next one would be numbered 2 and
        // the checks for Varnel 1.bak would fail.
        QDir(Root(QStringLiteral("DATAPRG"))).removeRecursively();
        Write(kCfg, c.bytes);
        Restart();
        // The list of boxes grows over the rounds, so each round compares with the count at its
        // own start.
        const std::size_t shown = m_boxes.shown().size();
        // The answer must be waiting before Load, because the box is shown inside that call.
        m_boxes.push(IDOK);
        Param().Load();
        // Stops the test if no box came, as the next lines read the last entry of the list.
        ASSERT_EQ(m_boxes.shown().size(), shown + 1);
        EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("Varnel 1.bak")))
            << qPrintable(m_boxes.texts().back());
        EXPECT_EQ(m_boxes.shown().back().flags & mb::ICONMASK, mb::ICONWARNING);
        // Nothing of the file is lost; the defaults are in force and written.
        EXPECT_EQ(Bytes(QStringLiteral("DATAPRG/Varnel 1.bak")), c.bytes);
        EXPECT_EQ(Param().LastUser(), QStringLiteral("Správce"));
        EXPECT_TRUE(isStationId(Param().IdStanice()));
        EXPECT_EQ(iniValue(Root(kCfg), QStringLiteral("DataConnect"), QStringLiteral("IdStanice")),
                  Param().IdStanice());
    }
}

// All the texts come from the version 3.2.1.1881, cut to two, three or four parts. The two-part
// form is also what GetDataVersion returns for freshly stamped data.
TEST_F(PrgParamTest, VersionTexts) {
    EXPECT_EQ(TBoPrgParam::GetVersion2(), QStringLiteral("3.2"));
    EXPECT_EQ(TBoPrgParam::GetVersion3(), QStringLiteral("3.2.1"));
    EXPECT_EQ(TBoPrgParam::GetVersion4(), QStringLiteral("3.2.1.1881"));
    EXPECT_EQ(TBoPrgParam::GetVersionText(), QStringLiteral("verze 3.2.1"));
    EXPECT_EQ(TBoPrgParam::GetBuildText(), QStringLiteral("Sestavení 1881"));
    EXPECT_EQ(TBoPrgParam::GetShortVersionText(), QStringLiteral("v.3.2.1"));
    EXPECT_EQ(TBoPrgParam::GetVersionKindText(), QStringLiteral("verze"));
    EXPECT_EQ(TBoPrgParam::GetProductName(), QStringLiteral("Varnel"));
    EXPECT_EQ(TBoPrgParam::GetEditionText(), QStringLiteral("domácí účetnictví"));
    EXPECT_EQ(Param().GetHelpFile(), Root(QStringLiteral("HELP/vdu.hlp")));
    EXPECT_TRUE(Param().GetTitleWithVersion().endsWith(QStringLiteral(" v.3.2.1")));
}

// Both spellings of the folder must give the same text; setting the folder is enough, and no Load
// is needed.
TEST_F(PrgParamTest, DataLocationTextDropsTheFinalSeparator) {
    for (const char *folder : {"/srv/data/", "/srv/data"}) {
        Param().SetNetFileDir(QString::fromLatin1(folder));
        EXPECT_EQ(Param().GetUmisteniDatText(), QStringLiteral("Umístění dat programu: /srv/data"));
    }
}

// Each row is a grammatical case, numbered from 1, and each column a kind and number.
TEST(ProgramVariant, UnitNounsInSevenCases) {
    // Case by case: singular firm, household, taxpayer; plural firm, household, taxpayer.
    const char *const nouns[7][6] = {
        {"firma", "domácnost", "poplatník", "firmy", "domácnosti", "poplatníci"},
        {"firmy", "domácnosti", "poplatníka", "firem", "domácností", "poplatníků"},
        {"firmě", "domácnosti", "poplatníkovi", "firmám", "domácnostem", "poplatníkům"},
        {"firmu", "domácnost", "poplatníka", "firmy", "domácnosti", "poplatníky"},
        {"firmo", "domácnosti", "poplatníku", "firmy", "domácnosti", "poplatníci"},
        {"firmě", "domácnosti", "poplatníkovi", "firmách", "domácnostech", "poplatnících"},
        {"firmou", "domácností", "poplatníkem", "firmami", "domácnostmi", "poplatníky"},
    };
    const TSubjectKind kinds[3] = {TSubjectKind::Firma, TSubjectKind::Domacnost, TSubjectKind::Poplatnik};
    // The column gives the kind as k % 3 and the plural as k >= 3. Case 2 with column 4 therefore
    // asks for the plural of the household and expects domácností.
    for (int pad = 1; pad <= 7; ++pad)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(UnitNoun(kinds[k % 3], pad, k >= 3), QString::fromUtf8(nouns[pad - 1][k]))
                << "case " << pad << " column " << k;
    // Case numbers outside 1 to 7 give an empty text rather than a reading beyond the table.
    for (int pad : {0, 8, -1})
        EXPECT_TRUE(UnitNoun(TSubjectKind::Firma, pad, false).isEmpty());
    // This deliverable is the household variant.
    EXPECT_EQ(NazevUJMnozne(2), QStringLiteral("domácností"));
    // The singular of case 7 is spelled like the plural of case 2 above, so the equal expectations
    // are no slip.
    EXPECT_EQ(NazevUJVarianta(7), QStringLiteral("domácností"));
    EXPECT_EQ(TextPodleVarianty("F", "D", "P"), QStringLiteral("D"));
}

using UnitTexts = SystemAppTest;

// Unlike the variant texts, these follow the unit that is open, and they fall back to the firm
// when there is none.
TEST_F(UnitTexts, FollowTheOpenUnit) {
    EXPECT_EQ(NazevUJ(1), QStringLiteral("firma")); // no unit open
    EXPECT_TRUE(NazevUJ(0).isEmpty());
    EXPECT_TRUE(NazevUJ(8).isEmpty());
    // A reference into the registered fake, so each later assignment changes the kind of the open
    // unit without registering it again.
    QString &typ = RegisterFakeUnitData().typ;
    typ = QStringLiteral("H");
    EXPECT_EQ(NazevUJ(3), QStringLiteral("domácnosti"));
    EXPECT_EQ(TextPodleJednotky("F", "D", "P"), QStringLiteral("D"));
    typ = QStringLiteral("P"); // not a household, and this is no taxpayer variant
    EXPECT_EQ(TextPodleJednotky("F", "D", "P"), QStringLiteral("F"));
    EXPECT_EQ(SubjectOfUnit(true, QStringLiteral("H")), TSubjectKind::Domacnost);
    // The type H makes a household only together with a true first argument; with false the answer
    // is the firm.
    EXPECT_EQ(SubjectOfUnit(false, QStringLiteral("H")), TSubjectKind::Firma);
}

// Works on the version table in the place where GetDataVersion looks for it, given the root
// folder.
class DataVersionTest : public SystemAppTest {
protected:
    QString sharedTables() const { return Root(QStringLiteral("DATAPRG/GDATA/S")); }
    void makeVersionTable() {
        // The folder is made first, as the table file is created inside it.
        QDir().mkpath(sharedTables());
        TblInfoOf(*FindTableDefinition(QStringLiteral("GVERSION.DB")))->MakeTable(sharedTables());
    }
    QStringList sharedFiles() const { return QDir(sharedTables()).entryList(QDir::Files); }
};

// No table, a table without a row and a file that is no table at all each give an empty version,
// and none of them may throw.
TEST_F(DataVersionTest, MissingEmptyOrDamagedTableGivesNoVersion) {
    EXPECT_EQ(Param().GetDataVersion(m_root.path()), QString());
    makeVersionTable();
    EXPECT_EQ(Param().GetDataVersion(m_root.path()), QString()); // no row
    Write(QStringLiteral("DATAPRG/GDATA/S/GVERSION.DB"), QByteArray(3000, 'x'));
    EXPECT_EQ(Param().GetDataVersion(m_root.path()), QString());
}

// The row holds 3 and 2, which would read as the valid version 3.2. The empty answer can therefore
// only come from the field Poznamka, which makes the structure a different one.
TEST_F(DataVersionTest, TableOfAnotherStructureGivesNoVersion) {
    QDir().mkpath(sharedTables());
    TTblInfo other(QString(), QStringLiteral("GVERSION.DB"));
    other.AddField(QStringLiteral("VersionMajor"), ftInteger, 0);
    other.AddField(QStringLiteral("VersionMinor"), ftInteger, 0);
    other.AddField(QStringLiteral("Poznamka"), ftString, 10);
    other.MakeTable(sharedTables());
    TTable table;
    table.SetTableName(sharedTables() + QStringLiteral("/GVERSION.DB"));
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("VersionMajor"))->SetAsInteger(3);
    table.FieldByName(QStringLiteral("VersionMinor"))->SetAsInteger(2);
    table.Post();
    // Closed before the check, so that the row is complete in the file when GetDataVersion reads
    // it.
    table.Close();
    EXPECT_EQ(Param().GetDataVersion(m_root.path()), QString());
}

// With false a stamp is written only where there is none yet, so the second call returns false and
// the seed stays. With true it is replaced. The seed matters beyond this test, because record
// signatures are computed with it.
TEST_F(DataVersionTest, StampAndVersionOfTheData) {
    makeVersionTable();
    EXPECT_TRUE(Param().StampDataCreated(false));
    const qint32 seed = Param().DataSecondOfDay();
    EXPECT_NE(seed, 0);
    EXPECT_FALSE(Param().StampDataCreated(false));
    EXPECT_EQ(Param().DataSecondOfDay(), seed);

    const QStringList before = sharedFiles();
    // Read from a copy: the candidate folder gets nothing (no lock file, no index file).
    EXPECT_EQ(Param().GetDataVersion(m_root.path()), TBoPrgParam::GetVersion2());
    EXPECT_EQ(sharedFiles(), before);

    // Lets the clock move on, so that the second stamp cannot fall on the same moment as the first
    // and give an equal seed.
    QThread::msleep(5);
    EXPECT_TRUE(Param().StampDataCreated(true));
    EXPECT_NE(Param().DataSecondOfDay(), seed);

    // Folders found under another letter case, too.
    ASSERT_TRUE(QDir(m_root.path()).rename(QStringLiteral("DATAPRG"), QStringLiteral("DataPrg")));
    // The added final separator must make no difference either.
    EXPECT_EQ(Param().GetDataVersion(m_root.path() + QStringLiteral("/")), TBoPrgParam::GetVersion2());
}

} // namespace
