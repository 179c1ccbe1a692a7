// The program-data step of a conversion: the old calendar merged into this one (a day already
// there is updated, not added twice; a missing file changes nothing) and the chosen settings of
// the old installation copied into the user's settings file.

#include "importexport/PrevodNastaveni.h"

#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "platform/paradox/Table.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "tests/importexport/OldTables.h"
#include "tests/support/DbTestSupport.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDate>

namespace {

// Holds the calendar of the current installation in the test folder and leaves the old one to each
// test to write. Rows are seeded and read back through separate handles from table(), so the
// asserts see what reached the file and not what kalendar has in its buffer.
class ProgramDataTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        // Datum is the key, so a day can stand in the calendar once. CisPozn has no counterpart in
        // the old table built by StaryKalendar, which lets a test see what becomes of a field the
        // source can't supply.
        create("GKALEND.DB",
               {{"Datum", ftDate},
                {"Dan", ftString, 20},
                {"Akce", ftString, 40},
                {"Jmeno", ftString, 20},
                {"Svatek", ftBoolean},
                {"Upozornit", ftBoolean},
                {"Poznamka", ftString, 30},
                {"CisPozn", ftInteger}},
               "Datum");
        kalendar.SetDatabaseName(folder());
        kalendar.SetTableName("GKALEND.DB");
        // The old table's file is created straight into this folder, so the folder has to exist
        // first. It also means that a test without an old calendar lacks the file alone, not the
        // path to it.
        QDir().mkpath(folder() + "/stara/DataPrg");
    }

    // The old calendar, in code page 852.
    void StaryKalendar(std::initializer_list<QVariantList> radky) {
        px::TableDef def;
        // The same fields as the current calendar but for CisPozn, with Datum first because
        // keyFieldCount counts key fields from the start of the list.
        def.fields = {{"Datum", px::FieldType::Date},        {"Dan", px::FieldType::Alpha, 20},
                      {"Akce", px::FieldType::Alpha, 40},    {"Jmeno", px::FieldType::Alpha, 20},
                      {"Svatek", px::FieldType::Logical},    {"Upozornit", px::FieldType::Logical},
                      {"Poznamka", px::FieldType::Alpha, 30}};
        def.keyFieldCount = 1;
        StaraTabulka852(folder() + "/stara/DataPrg/GKALEND.DB", def, radky);
    }

    // Gives one line per day in key order, the fields joined by a bar. A null and an empty text
    // both come out as nothing between the bars, so the expected lines can't tell them apart.
    QStringList Dny() {
        TTable *t = table("GKALEND.DB");
        t->Open();
        QStringList dny;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList pole;
            for (const char *nazev :
                 {"Datum", "Dan", "Akce", "Jmeno", "Svatek", "Upozornit", "Poznamka", "CisPozn"})
                pole << t->FieldByName(nazev)->AsVariant().toString();
            dny << pole.join(u'|');
        }
        t->Close();
        return dny;
    }

    // Set up but not opened: one test passes it open to the conversion, the other passes it
    // closed.
    TFTable kalendar;
};

} // namespace

TEST_F(ProgramDataTest, TheOldCalendarUpdatesItsDaysAndAddsTheOthers) {
    {
        TTable *t = table("GKALEND.DB");
        t->Open();
        // 1 May is also in the old calendar and will be updated; 2 May is only here and must
        // survive as it is.
        fill(*t, {{QDate(2003, 5, 1), "", "původní akce", "Svátek práce", true, false, "", 4},
                  {QDate(2003, 5, 2), "DPH", "", "Zikmund", false, false, "", 0}});
        t->Close();
    }
    // 1 May meets an existing day, 3 May is new. The nulls of 3 May check that a missing old value
    // ends as an empty text or false in the new record.
    StaryKalendar(
        {{QDate(2003, 5, 1), "", "Schůzka ve 14:00", "Svátek práce", true, true, "Řídící výbor"},
         {QDate(2003, 5, 3), "spotřební daň", QVariant(), "Alexej", false, QVariant(), QVariant()}});
    // Taken once the old table is fully written, so that the comparison at the end proves the
    // conversion only read it.
    const QByteArray stary = Bytes("stara/DataPrg/GKALEND.DB");
    std::vector<std::pair<int, int>> volani;
    kalendar.Open();
    PrevedKalendar(folder() + "/stara/DataPrg/GKALEND.DB", kalendar,
                   [&volani](int zaznam, int celkem) { volani.emplace_back(zaznam, celkem); });
    // The conversion has to hand the table back with its questions switched on; otherwise later
    // edits by the user would be stored or deleted without asking.
    EXPECT_TRUE(kalendar.ConfirmUsrPost());
    EXPECT_TRUE(kalendar.ConfirmUsrDelete());
    kalendar.Close();
    // 1 May takes the old text, reminder and note but keeps its CisPozn 4. 3 May gets 0 there, as
    // a new record with nothing to copy.
    EXPECT_EQ(Dny(), QStringList({"2003-05-01||Schůzka ve 14:00|Svátek práce|true|true|Řídící výbor|4",
                                  "2003-05-02|DPH||Zikmund|false|false||0",
                                  "2003-05-03|spotřební daň||Alexej|false|false||0"}));
    // For two old rows the progress hears 0 of 2 before the first, then 1 and 2 after the rows,
    // and 2 of 2 once more at the end.
    EXPECT_EQ(volani, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {2, 2}}));
    EXPECT_EQ(Bytes("stara/DataPrg/GKALEND.DB"), stary);
}

TEST_F(ProgramDataTest, AMissingOrUnsuitableOldCalendarLeavesTheCalendar) {
    {
        TTable *t = table("GKALEND.DB");
        t->Open();
        fill(*t, {{QDate(2003, 5, 1), "", "akce", "", false, false, "", 1}});
        t->Close();
    }
    const QStringList puvodni = Dny();
    // Without the old file the call returns quietly, with the table closed and an empty progress
    // function.
    PrevedKalendar(folder() + "/stara/DataPrg/GKALEND.DB", kalendar, {});
    EXPECT_EQ(Dny(), puvodni);
    // An old table without the calendar's fields: the error goes to the caller, nothing changes.
    {
        // Only the date is there, and the one row falls on the day the calendar already has, so a
        // half-done update would show on that record.
        px::TableDef def;
        def.fields = {{"Datum", px::FieldType::Date}};
        def.keyFieldCount = 1;
        // The created table is released at once, so that the handle below opens a file nobody else
        // holds.
        px::Table::create(folder() + "/stara/DataPrg/GKALEND.DB", def).reset();
        TTable t;
        t.SetDatabaseName(folder() + "/stara/DataPrg");
        t.SetTableName("GKALEND.DB");
        t.Open();
        fill(t, {{QDate(2003, 5, 1)}});
    }
    EXPECT_THROW(PrevedKalendar(folder() + "/stara/DataPrg/GKALEND.DB", kalendar, {}), std::exception);
    // The exception must not leave a record open for editing, and the questions must be back on
    // even though the conversion didn't reach its normal end.
    EXPECT_NE(kalendar.State(), dsEdit);
    EXPECT_TRUE(kalendar.ConfirmUsrPost());
    kalendar.Close();
    EXPECT_EQ(Dny(), puvodni);
}

TEST_F(ProgramDataTest, TheChosenSettingsOfTheOldInstallationComeOver) {
    // Wanted and unwanted entries are mixed on purpose: Tajne sits beside wanted colour keys, and
    // Z appears both in Preview and in a section that isn't taken.
    MakeFile("stara/VarnelUsr00.ini", "[tbAgendy]\r\nVisible=1\r\nLeft=5\r\n"
                                      "[TfmKniha]\r\nL=10\r\nT=20\r\nSirka=300\r\n"
                                      "[Main]\r\nclRForm=255\r\nclRGrid=65280\r\nTajne=x\r\n"
                                      "[Preview]\r\nZ=150\r\n[Jine]\r\nZ=1\r\n");
    MakeFile("stara/DataPrg/VarnelSyst.ini", "[Tisk]\r\nTop=7\r\nLeft=8\r\nJine=9\r\n");
    // The user's file exists beforehand with a value that differs from the old one (111 against
    // 300), so overwriting the whole file would be noticed.
    MakeFile("user.ini", "[TfmKniha]\r\nSirka=111\r\n");
    PrevedNastaveniDoSouboru(folder() + "/stara", Path("user.ini"));
    const TExIniFile ini(Path("user.ini"));
    // An empty hodnota stands for a key that must not have come over, because the read below falls
    // back to an empty text.
    struct Hodnota {
        const char *sekce, *klic, *hodnota;
    };
    for (const Hodnota &h : {
             Hodnota{"tbAgendy", "Visible", "1"}, // a whole section
             Hodnota{"tbAgendy", "Left", "5"},
             Hodnota{"TfmKniha", "L", "10"}, // a key of every section
             Hodnota{"TfmKniha", "T", "20"},
             Hodnota{"TfmKniha", "Sirka", "111"}, // not in the map: the user's own stays
             Hodnota{"Main", "clRForm", "255"},   // keys of a named section
             Hodnota{"Main", "clRGrid", "65280"},
             Hodnota{"Main", "Tajne", ""},
             Hodnota{"Preview", "Z", "150"},
             Hodnota{"Jine", "Z", ""},
             Hodnota{"Tisk", "Top", "7"}, // from the system settings
             Hodnota{"Tisk", "Left", "8"},
             Hodnota{"Tisk", "Jine", ""},
         })
        EXPECT_EQ(ini.ReadString(h.sekce, h.klic, QString()), QString::fromUtf8(h.hodnota))
            << h.sekce << '/' << h.klic;
}

namespace {

// Built on the application fixture because PrevedNastaveni takes its target from the current user,
// not from a path given by the caller.
class SettingsUserTest : public SystemAppTest {};

} // namespace

// Only a logged-on user's settings file takes the old settings.
TEST_F(SettingsUserTest, SettingsGoToTheLoggedOnUsersFileOnly) {
    Write("stara/VarnelUsr00.ini", "[tbAgendy]\r\nVisible=1\r\n");
    UserWithRights({});
    // A user name alone is not enough: until SetPrihlasen the call returns false and must not even
    // create the file.
    SystemApp().BoUser().SetUserName(QStringLiteral("eva"));
    EXPECT_FALSE(PrevedNastaveni(Root("stara")));
    EXPECT_FALSE(QFileInfo::exists(SystemApp().BoUser().GetIniFileName()));
    SystemApp().BoUser().SetPrihlasen(true);
    EXPECT_TRUE(PrevedNastaveni(Root("stara")));
    // The file name carries the user name set above, eva.
    EXPECT_TRUE(SystemApp().BoUser().GetIniFileName().endsWith("Varneleva.ini"));
    const TExIniFile ini(SystemApp().BoUser().GetIniFileName());
    EXPECT_EQ(ini.ReadString("tbAgendy", "Visible", QString()), "1");
}
