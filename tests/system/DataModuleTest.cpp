// The base data modules through a small module of the tests: period guard, record stamps,
// services of higher subsystems, connecting to data folders (session aliases, stale locks,
// missing and read-only folders), closing and reopening, the integrity rules file, settings,
// unique values and the working index.

#include "system/DmAbs.h"

#include "SystemAppFixture.h"
#include "lib/EngineSettings.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TSession.h"
#include "system/DataModules.h"
#include "system/Users.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A module of the tests: a series register in the list database, documents and their items
// (a master-detail pair) in the company database.
class TdmZkouska : public TdmAbsSL {
    Q_OBJECT
public:
    // The suffix ends both database names. The names must be set before NewTable runs, because it
    // copies the current name of the database into the table.
    explicit TdmZkouska(const QString &suffix = QString()) {
        dbL->SetDatabaseName(QStringLiteral("ZkouskaL") + suffix);
        dbS->SetDatabaseName(QStringLiteral("ZkouskaS") + suffix);
        tblRady = NewTable(QStringLiteral("tblRady"), dbL, QStringLiteral("LRADY.DB"));
        tblDoklady = NewTable(QStringLiteral("tblDoklady"), dbS, QStringLiteral("CDOKL.DB"));
        tblPolozky = NewTable(QStringLiteral("tblPolozky"), dbS, QStringLiteral("CPOLOZ.DB"));
        dsDoklady = new TDataSource(this);
        dsDoklady->setObjectName(QStringLiteral("dsDoklady"));
        dsDoklady->SetDataSet(tblDoklady);
        // Links the items to the current document through Cislo. The index starts with that same
        // field, so the items of one document lie together, sorted by Poradi.
        tblPolozky->SetMasterSource(dsDoklady);
        tblPolozky->SetMasterFields(QStringLiteral("Cislo"));
        tblPolozky->SetIndexFieldNames(QStringLiteral("Cislo;Poradi"));
    }
    // The folder under the data root: Connect looks for the list database in CDATA/L and the
    // company database in CDATA/S.
    QString GetModuleDirName() const override { return QStringLiteral("CDATA"); }
    // The series of a document are the coded values of its text.
    bool GetLookupValues(TField *field, QStringList &list, int &index) override {
        // Returning false tells the caller that the field has no coded values. The list is
        // appended to, not cleared, so it has to arrive empty.
        if (field->FieldName() != QStringLiteral("Text"))
            return false;
        list << QStringLiteral("FV") << QStringLiteral("PR") << QStringLiteral("ZA");
        index = 1;
        return true;
    }
    void OpenDatasets() override {
        // List database first, then the master before its detail. The reopening test expects this
        // same order back.
        OtevriTabulku(tblRady);
        OtevriTabulku(tblDoklady);
        OtevriTabulku(tblPolozky);
    }

    // Plain pointers: the tables and the data source are created with the module as owner and go
    // with it.
    TFTable *tblRady;
    TFTable *tblDoklady;
    TFTable *tblPolozky;
    TDataSource *dsDoklady;

private:
    TFTable *NewTable(const QString &name, TDatabase *db, const QString &file) {
        auto *table = new TFTable(this);
        table->setObjectName(name);
        table->SetDatabaseName(db->DatabaseName());
        table->SetTableName(file);
        return table;
    }
};

// A global module without databases: what the period guard of every table consults.
class TdmGlobal : public TdmAbs {
    Q_OBJECT
};

// Gives each test a global folder, a data folder with the three small tables and a user with ID 7.
// The module itself is not made here but on first use, so a test can still prepare files or
// install a global module before that.
class DataModuleTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        MakeGlobalFolder();
        data = Root(QStringLiteral("data"));
        MakeModuleTables(data);
        // Comes after the base set-up, which provides the application whose user is changed.
        SystemApp().BoUser().SetID(7);
    }
    void TearDown() override {
        // The module has to go while the application still exists, so it is released before the
        // base class tears that down.
        module.reset();
        SystemAppTest::TearDown();
    }
    // Static and given a folder, so that a test can lay out a second data unit with the same
    // structure.
    static void MakeModuleTables(const QString &folder) {
        QDir().mkpath(folder + QStringLiteral("/CDATA/L"));
        QDir().mkpath(folder + QStringLiteral("/CDATA/S"));
        MakeTestTable(folder + QStringLiteral("/CDATA/L/LRADY.DB"),
                      {{"Rada", ftString, 4}, {"Text", ftString, 20}}, QStringLiteral("Rada"));
        // Carries the bookkeeping fields UID, Uzivatel and Zmeneno, which LRADY.DB above lacks;
        // the stamping test needs a table of each sort. It is keyed by Cislo, so a second document
        // of the same number is refused.
        MakeTestTable(folder + QStringLiteral("/CDATA/S/CDOKL.DB"),
                      {{"Cislo", ftInteger, 0},
                       {"Datum", ftDate, 0},
                       {"Text", ftString, 20},
                       {"UID", ftInteger, 0},
                       {"Uzivatel", ftString, 10},
                       {"Zmeneno", ftDateTime, 0}},
                      QStringLiteral("Cislo"), QStringLiteral("Text"));
        MakeTestTable(folder + QStringLiteral("/CDATA/S/CPOLOZ.DB"),
                      {{"Cislo", ftInteger, 0}, {"Poradi", ftSmallint, 0}, {"Castka", ftFloat, 0}},
                      QStringLiteral("Cislo;Poradi"));
    }
    // The test module, made and initialized as the start-up makes a module.
    TdmZkouska &Module() {
        // Made once per test; further calls return the same module with whatever state the test
        // has given it.
        if (!module) {
            module = std::make_unique<TdmZkouska>();
            module->Initialize();
            module->NastavPotvrzovani(false, false); // the tests save without the questions
        }
        return *module;
    }
    TdmZkouska &Connected() {
        QString msg;
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this function must
        // return a reference. After a failed connection the test therefore runs on. The same
        // folder serves as both roots.
        EXPECT_TRUE(Module().Connect(data, data, false, msg)) << msg.toStdString();
        return *module;
    }
    // Post may raise, on a duplicate number or through the period guard. The table then stays in
    // insert mode, and the caller must Cancel before going on.
    void AddDocument(TFTable *table, int cislo, const QString &text) {
        table->Append();
        table->FieldByName(QStringLiteral("Cislo"))->SetAsInteger(cislo);
        table->FieldByName(QStringLiteral("Text"))->SetAsString(text);
        table->Post();
    }

    QString data;
    std::unique_ptr<TdmZkouska> module;
};

TEST_F(DataModuleTest, PeriodGuardRefusesEditDeleteAndPostOutsideThePeriod) {
    TdmZkouska &m = Connected();
    // Added before the interval test is attached, otherwise the guard would refuse this record
    // too.
    AddDocument(m.tblDoklady, 1, QStringLiteral("první"));
    bool inPeriod = false;
    // Captures inPeriod by reference, so the test later moves the record inside the period by
    // changing the variable alone.
    m.tblDoklady->OnIsInDTInterval = [&](TFTable *, bool &isIn) { isIn = inPeriod; };

    struct Case {
        const char *operation;
        std::function<void()> step;
        QString text;
    };
    // In the post case the refusal comes at the end: appending and filling the fields go through,
    // and Post is what raises.
    const std::vector<Case> cases = {
        {"edit", [&] { m.tblDoklady->Edit(); },
         QStringLiteral("Záznam nelze editovat, protože není ve zpracovávaném období")},
        {"delete", [&] { m.tblDoklady->Delete(); },
         QStringLiteral("Záznam nelze smazat, protože není ve zpracovávaném období")},
        {"post", [&] { AddDocument(m.tblDoklady, 2, QStringLiteral("druhý")); },
         QStringLiteral("Záznam nelze uložit, protože není ve zpracovávaném období")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        // Answers one message box with OK and records it. Being local to the loop, it starts empty
        // for each case, so the count of 1 covers that case alone.
        ScriptedResponder boxes{IDOK};
        EXPECT_THROW(c.step(), EAbort);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.text);
        EXPECT_EQ(boxes.shown()[0].flags & mb::ICONMASK, mb::ICONINFORMATION);
        // The refused edit and delete leave the table browsing, but the refused post leaves it
        // inserting; without Cancel the unsaved record would still be pending.
        if (m.tblDoklady->State() != dsBrowse)
            m.tblDoklady->Cancel();
        EXPECT_EQ(m.tblDoklady->RecordCount(), 1);
    }

    // The guard switched off lets all three through; so does a record inside the period.
    m.SetPeriodCheck(false);
    m.tblDoklady->Edit();
    m.tblDoklady->Post();
    AddDocument(m.tblDoklady, 2, QStringLiteral("druhý"));
    m.SetPeriodCheck(true);
    inPeriod = true;
    m.tblDoklady->Delete();
    // One document from the start, a second added with the guard off, one deleted inside the
    // period: 1 + 1 - 1 = 1.
    EXPECT_EQ(m.tblDoklady->RecordCount(), 1);
    // A table without an interval test is never held back.
    m.tblRady->Append();
    m.tblRady->FieldByName(QStringLiteral("Rada"))->SetAsString(QStringLiteral("PP"));
    m.tblRady->Post();
    EXPECT_EQ(m.tblRady->RecordCount(), 1);
}

TEST_F(DataModuleTest, TablesOfEveryModuleConsultTheGlobalModulesGuard) {
    // Ownership passes to the list of modules; the returned pointer is just for use by the test.
    // Installed before the test module is made.
    TdmAbs *global = SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmGlobal>());
    EXPECT_TRUE(global->PeriodCheck());
    TdmZkouska &m = Connected();
    AddDocument(m.tblDoklady, 1, QStringLiteral("první"));
    // This answer stays in force to the end of the test, so what changes the outcome below is the
    // global switch and not the record.
    m.tblDoklady->OnIsInDTInterval = [](TFTable *, bool &isIn) { isIn = false; };
    m.SetPeriodCheck(false); // the module's own switch does not decide
    {
        ScriptedResponder boxes{IDOK};
        EXPECT_THROW(m.tblDoklady->Edit(), EAbort);
    }
    // What an import asks before a save is the same guard's answer, without its box.
    EXPECT_EQ(m.PeriodRefusal(m.tblDoklady),
              QStringLiteral("Záznam nelze uložit, protože není ve zpracovávaném období"));
    global->SetPeriodCheck(false);
    EXPECT_EQ(m.PeriodRefusal(m.tblDoklady), QString());
    // Raises no more although the interval test still says the record is outside: with the global
    // guard off its answer does not count.
    m.tblDoklady->Edit();
    m.tblDoklady->Cancel();
}

TEST_F(DataModuleTest, NewRecordsAndSavesAreStampedWithTheUserAndTime) {
    TdmZkouska &m = Connected();
    const TDateTime before = TDateTime::now();
    m.tblDoklady->Append();
    // Already filled after Append, before anything is saved; the user and time of the change are
    // looked at after Post.
    EXPECT_EQ(m.tblDoklady->FieldByName(QStringLiteral("UID"))->AsInteger(), 7);
    m.tblDoklady->FieldByName(QStringLiteral("Cislo"))->SetAsInteger(1);
    m.tblDoklady->Post();
    // A text field, so the user number 7 is stored as the string "7".
    EXPECT_EQ(m.tblDoklady->FieldByName(QStringLiteral("Uzivatel"))->AsString(), QStringLiteral("7"));
    const double stamped = m.tblDoklady->FieldByName(QStringLiteral("Zmeneno"))->AsFloat();
    // Date and time count in days, so 1.0 / 86400 is one second. It allows for rounding of the
    // stored time on either side.
    EXPECT_GE(stamped, double(before) - 1.0 / 86400);
    EXPECT_LE(stamped, double(TDateTime::now()) + 1.0 / 86400);

    // A later save by another user changes Uzivatel, never UID.
    SystemApp().BoUser().SetID(9);
    // Edit and Post with no field changed are enough for the save to be stamped again.
    m.tblDoklady->Edit();
    m.tblDoklady->Post();
    EXPECT_EQ(m.tblDoklady->FieldByName(QStringLiteral("Uzivatel"))->AsString(), QStringLiteral("9"));
    EXPECT_EQ(m.tblDoklady->FieldByName(QStringLiteral("UID"))->AsInteger(), 7);

    // A table without the bookkeeping fields saves as it is.
    m.tblRady->Append();
    m.tblRady->FieldByName(QStringLiteral("Rada"))->SetAsString(QStringLiteral("PP"));
    m.tblRady->Post();
    EXPECT_EQ(m.tblRady->RecordCount(), 1);
}

TEST_F(DataModuleTest, ServicesOfHigherSubsystemsAndTheirHarmlessDefaults) {
    TdmZkouska &m = Connected();
    TField *cislo = m.tblDoklady->FieldByName(QStringLiteral("Cislo"));
    // Starts as false so that the true below can come only from the handler.
    bool can = false;
    m.tblDoklady->OnAskCanDuplicate(m.tblDoklady, cislo, can);
    EXPECT_TRUE(can);
    m.ApplyDisplayLabels();
    EXPECT_EQ(m.tblDoklady->DisplayLabel(), QString());
    AddDocument(m.tblDoklady, 1, QStringLiteral("a"));
    // With no service installed the engine's own error reaches the caller. Later the same
    // duplicate ends in EAbort, because the installed handler sets the action to daAbort.
    EXPECT_THROW(AddDocument(m.tblDoklady, 1, QStringLiteral("b")), EDBEngineError); // key violation
    m.tblDoklady->Cancel();

    // A reference to the services the application uses, so the functions assigned here take effect
    // on the module that is already connected.
    TDataModuleServices &services = SystemApp().DataModules().Services;
    services.PoleJenProCteni = [cislo](TField *field) { return field == cislo; };
    services.PopisTabulky = [](TFTable *table) {
        return table->TableName() == QStringLiteral("CDOKL.DB") ? QStringLiteral("Doklady") : QString();
    };
    QStringList handled;
    services.HandleKeyViolation = [&](TDataSet *dataSet, const EDatabaseError &, TDataAction &action) {
        handled << dataSet->Name();
        action = daAbort;
    };
    m.tblDoklady->OnAskCanDuplicate(m.tblDoklady, cislo, can);
    EXPECT_FALSE(can);
    // The variable is false from the previous call, so the handler must set it in both directions,
    // not just withdraw the permission.
    m.tblDoklady->OnAskCanDuplicate(m.tblDoklady, m.tblDoklady->FieldByName(QStringLiteral("Text")), can);
    EXPECT_TRUE(can);
    // Renews the table labels through PopisTabulky, which was installed after the first labelling.
    // An empty description leaves the label empty, as for tblRady.
    m.FirmaChanged();
    EXPECT_EQ(m.tblDoklady->DisplayLabel(), QStringLiteral("Doklady"));
    EXPECT_EQ(m.tblRady->DisplayLabel(), QString());
    EXPECT_THROW(AddDocument(m.tblDoklady, 1, QStringLiteral("b")), EAbort);
    EXPECT_EQ(handled, QStringList{QStringLiteral("tblDoklady")});
    m.tblDoklady->Cancel();
}

TEST_F(DataModuleTest, LookupListComesFromTheModuleThatOwnsTheField) {
    TdmZkouska &m = Connected();
    // Leftover contents and an index of 7 show that the lookup replaces both. The module's own
    // function merely appends, so the clearing has to happen before it is called.
    QStringList list{QStringLiteral("stale")};
    int index = 7;
    EXPECT_TRUE(FillLookupList(m.tblDoklady->FieldByName(QStringLiteral("Text")), list, index));
    EXPECT_EQ(list, (QStringList{QStringLiteral("FV"), QStringLiteral("PR"), QStringLiteral("ZA")}));
    EXPECT_EQ(index, 1);
    list = QStringList{QStringLiteral("stale")};
    EXPECT_FALSE(FillLookupList(m.tblDoklady->FieldByName(QStringLiteral("Cislo")), list, index));
    EXPECT_TRUE(list.isEmpty());
    // With no list found the index is -1, not 0, which would point at a first item.
    EXPECT_EQ(index, -1);
    // A table of no module.
    TFTable loose;
    // Opened by folder path instead of a database name, so the table belongs to no module that
    // could be asked, even though the field is the same Text as above.
    loose.SetDatabaseName(data + QStringLiteral("/CDATA/S"));
    loose.SetTableName(QStringLiteral("CDOKL.DB"));
    loose.Open();
    list = QStringList{QStringLiteral("stale")};
    EXPECT_FALSE(FillLookupList(loose.FieldByName(QStringLiteral("Text")), list, index));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(DataModuleTest, ConnectRegistersSessionAliasesOnly) {
    TdmZkouska &m = Connected();
    EXPECT_TRUE(m.IsConnected());
    EXPECT_EQ(m.dbL->Params(),
              QStringList({QStringLiteral("PATH=") + data + QStringLiteral("/CDATA/L"),
                           QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")}));
    // Compared as QDir objects, not as strings, so a difference such as a trailing slash does not
    // fail the test.
    EXPECT_EQ(QDir(GetAliasPath(QStringLiteral("ZkouskaS"))), QDir(data + QStringLiteral("/CDATA/S")));
    EXPECT_EQ(QDir(GetAliasPath(QStringLiteral("ZkouskaL"))), QDir(data + QStringLiteral("/CDATA/L")));
    TSession &s = Session();
    // The mode belongs to the whole session, so it is remembered and put back. In persistent mode
    // the alias must not be visible, since it was registered for the session alone.
    const TConfigMode mode = s.ConfigMode();
    s.SetConfigMode(cfmPersistent);
    EXPECT_FALSE(s.IsAlias(QStringLiteral("ZkouskaS")));
    s.SetConfigMode(mode);
    for (const QString &node : s.Config().Nodes())
        EXPECT_FALSE(node.contains(QStringLiteral("Zkouska"), Qt::CaseInsensitive)) << node.toStdString();

    // Connecting again, to another unit, moves the aliases with the databases.
    const QString other = Root(QStringLiteral("other"));
    MakeModuleTables(other);
    QString msg;
    // Connects without a Disconnect in between; the module has to let go of the first unit by
    // itself, or the alias would still lead to the old folder.
    ASSERT_TRUE(m.Connect(other, other, false, msg)) << msg.toStdString();
    EXPECT_EQ(QDir(GetAliasPath(QStringLiteral("ZkouskaS"))), QDir(other + QStringLiteral("/CDATA/S")));
    m.Disconnect();
    EXPECT_FALSE(m.IsConnected());
    EXPECT_FALSE(m.dbL->Connected());
}

TEST_F(DataModuleTest, ConnectToAMissingOrReadOnlyFolderReportsWithoutRaising) {
    // Filled beforehand so that the checks show the message being replaced on failure and, at the
    // end, emptied on success.
    QString msg = QStringLiteral("stale");
    const QString missing = Root(QStringLiteral("nikde"));
    EXPECT_FALSE(Module().Connect(missing, missing, false, msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("neexistuje"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("nikde"))) << msg.toStdString();
    // Connecting must not create the folder it was pointed at: a mistyped path would otherwise
    // turn into an empty data unit.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(module->tblRady->Active());

    if (::geteuid() != 0) { // root writes everywhere
        // Reading and entering stay allowed and just writing is taken away, so the folder is found
        // and the refusal concerns writing.
        QFile::setPermissions(data + QStringLiteral("/CDATA/S"), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(module->Connect(data, data, false, msg));
        EXPECT_TRUE(msg.contains(QStringLiteral("nelze zapisovat"))) << msg.toStdString();
        EXPECT_FALSE(module->tblDoklady->Active());
        // Given back before the last attempt, which has to succeed with the same module after two
        // failures.
        QFile::setPermissions(data + QStringLiteral("/CDATA/S"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_TRUE(module->Connect(data, data, false, msg)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());
}

TEST_F(DataModuleTest, ConnectRemovesOnlyStaleLockFiles) {
    const QString folder = data + QStringLiteral("/CDATA/S");
    Write(QStringLiteral("data/CDATA/S/OLD.LCK"), "stale");
    // A lock file a live process holds: this test holds it.
    const QString held = folder + QStringLiteral("/HELD.LCK");
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Zeroed on purpose: a length of 0 locks the whole file, and an open file description lock
    // requires a process ID of 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // This kind of lock belongs to the open file and not to the process. An ordinary record lock
    // would not conflict with a check made from this same process, and the file would look
    // abandoned.
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    Connected();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/OLD.LCK")));
    EXPECT_TRUE(QFile::exists(held));
    ::close(fd);
}

TEST_F(DataModuleTest, ReopenFollowsEachDatabasesFormerOrderListDatabaseFirst) {
    TdmZkouska &m = Connected();
    AddDocument(m.tblDoklady, 1, QStringLiteral("a"));
    QStringList opened;
    // Attached after the first opening, so the list holds just what ReopenAllDatasets opens.
    for (TFTable *t : {m.tblRady, m.tblDoklady, m.tblPolozky})
        t->AfterOpen = [&opened](TDataSet *ds) { opened << ds->Name(); };
    m.CloseAllDatasets();
    EXPECT_FALSE(m.tblRady->Active());
    EXPECT_FALSE(m.tblDoklady->Active());
    // While closed, the module keeps a record of the datasets to open again, one per database.
    // Reopening empties both, and their controls stay disabled until then.
    ASSERT_TRUE(m.ClosedCompanyDatasets().has_value());
    EXPECT_TRUE(m.tblDoklady->ControlsDisabled());
    EXPECT_TRUE(m.ReopenAllDatasets());
    EXPECT_EQ(opened, QStringList({QStringLiteral("tblRady"), QStringLiteral("tblDoklady"),
                                   QStringLiteral("tblPolozky")}));
    EXPECT_FALSE(m.tblDoklady->ControlsDisabled());
    EXPECT_FALSE(m.ClosedCompanyDatasets().has_value());
    EXPECT_FALSE(m.ClosedListDatasets().has_value());

    // A dataset that cannot open again makes the result false; the others still open.
    m.CloseAllDatasets();
    // Takes the data file away while the table is closed, so opening it again must fail.
    QFile::rename(data + QStringLiteral("/CDATA/S/CDOKL.DB"), data + QStringLiteral("/CDATA/S/CDOKL.BAK"));
    EXPECT_FALSE(m.ReopenAllDatasets());
    EXPECT_TRUE(m.tblRady->Active());
    EXPECT_FALSE(m.tblDoklady->Active());
    // The detail opens even though its master did not, so one failure does not stop the pass
    // through the rest.
    EXPECT_TRUE(m.tblPolozky->Active());
    // Controls are enabled again on the failed table too; otherwise they would stay frozen after a
    // later successful opening.
    EXPECT_FALSE(m.tblDoklady->ControlsDisabled());
}

TEST_F(DataModuleTest, IntegrityRulesOfMasterDetailPairsKeepOtherKeys) {
    // Not connected: the rules come from the properties of the tables, so none of them has to be
    // open.
    TdmZkouska &m = Module();
    // Holds a foreign rule numbered 2 and an outdated master under number 1. The expected result
    // replaces MASTER1 where it stands, adds the missing keys behind it and leaves MASTER2 alone.
    Write(QStringLiteral("data/CDATA/S/OCHECK.INI"), "[CPOLOZ]\r\nMASTER2=CJINY.DB\r\nMASTER1=STARY.DB\r\n");
    m.WriteOCHECK(data + QStringLiteral("/CDATA/S"));
    EXPECT_EQ(Bytes(QStringLiteral("data/CDATA/S/OCHECK.INI")),
              QByteArray("[CPOLOZ]\r\nMASTER2=CJINY.DB\r\nMASTER1=CDOKL.DB\r\nMFIELDS1=Cislo\r\n"
                         "DFIELDS1=Cislo;Poradi\r\n"));

    // A detail without master fields writes no rule.
    m.tblPolozky->SetMasterFields(QString());
    // Starts without a file, so that a rule found afterwards could come only from this call.
    QFile::remove(data + QStringLiteral("/CDATA/L/OCHECK.INI"));
    m.WriteOCHECK(data + QStringLiteral("/CDATA/L"));
    EXPECT_TRUE(TExIniFile(data + QStringLiteral("/CDATA/L/OCHECK.INI")).ReadSections().isEmpty());

    // Rules of further numbers and explicit tables.
    TExIniFile ini(data + QStringLiteral("/CDATA/L/OCHECK.INI"));
    // The detail comes before the master: the section is named after the detail's file without its
    // extension, and the number 2 ends each key, as in MASTER2.
    TdmAbs::ZapisVazbuOCHECK(ini, m.tblRady, m.tblDoklady, 2, QStringLiteral("Rada"), QStringLiteral("Rada"));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("LRADY")),
              QStringList({QStringLiteral("MASTER2=CDOKL.DB"), QStringLiteral("MFIELDS2=Rada"),
                           QStringLiteral("DFIELDS2=Rada")}));
}

TEST_F(DataModuleTest, ThousandSeparatorOfDisplayFormats) {
    TdmZkouska &m = Module();
    // Owned by the module but part of no table; that ownership is enough for the module to change
    // their formats.
    auto *plain = new TFloatField(&m);
    plain->SetDisplayFormat(QStringLiteral("#0.00"));
    auto *comma = new TFloatField(&m);
    comma->SetDisplayFormat(QStringLiteral(",0.00"));
    auto *none = new TFloatField(&m);

    m.NastavAktivni(true);
    // Repeated to show that switching on twice adds one comma, not two.
    m.NastavAktivni(true);
    EXPECT_EQ(plain->DisplayFormat(), QStringLiteral(",#0.00"));
    EXPECT_EQ(comma->DisplayFormat(), QStringLiteral(",0.00"));
    EXPECT_EQ(none->DisplayFormat(), QString());
    m.NastavAktivni(false);
    EXPECT_EQ(plain->DisplayFormat(), QStringLiteral("#0.00"));
    // Switching off also removes a comma the format had from the start: ",0.00" becomes "0.00", so
    // the original text is not remembered. An empty format stays empty.
    EXPECT_EQ(comma->DisplayFormat(), QStringLiteral("0.00"));

    // Settings: the class name's section; a damaged value reads as the default (on).
    const QString ini = m.GetIniFileName();
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The word is not a number, so it counts as damaged. The separator was switched off just
        // before, so finding it on proves that loading fell back to the default and applied it to
        // the fields.
        file.write("[TdmZkouska]\r\nSepThousand=ano\r\n");
    }
    m.LoadSettings();
    EXPECT_TRUE(m.ThousandSeparator());
    EXPECT_EQ(plain->DisplayFormat(), QStringLiteral(",#0.00"));
    m.NastavAktivni(false);
    // Stores the state just switched off, which must overwrite the damaged value and appear as 0.
    m.SaveSettings();
    QFile saved(ini);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("[TdmZkouska]\r\nSepThousand=0"));
}

TEST_F(DataModuleTest, UniqueValuesFollowTheGreatestStored) {
    TdmZkouska &m = Connected();
    AddDocument(m.tblDoklady, 41, QStringLiteral("a"));
    // The smaller number is saved last, so the result of 42 shows that the greatest stored value
    // counts, not the latest.
    AddDocument(m.tblDoklady, 7, QStringLiteral("b"));
    // In order: the field, Value, Next and the Supplied flag. Both values start empty and are
    // filled by GenUniqueValues.
    TGenUniqueFields fields{{m.tblDoklady->FieldByName(QStringLiteral("Cislo")), {}, {}, false}};
    m.GenUniqueValues(m.tblDoklady, fields);
    EXPECT_EQ(fields[0].Value.toInt(), 42);
    EXPECT_EQ(fields[0].Next.toInt(), 42);
    // Moves Next alone, from 42 to 43, while Value keeps the proposal the search began with.
    EXPECT_TRUE(m.NextUniqueValues(m.tblDoklady, fields, false));
    EXPECT_EQ(fields[0].Next.toInt(), 43);

    // A value the caller supplied advances only with all.
    fields[0].Supplied = true;
    EXPECT_TRUE(m.NextUniqueValues(m.tblDoklady, fields, false));
    EXPECT_EQ(fields[0].Next.toInt(), 43);
    // A proposal that comes back to the value stops the search.
    fields[0].Value = 44;
    EXPECT_FALSE(m.NextUniqueValues(m.tblDoklady, fields, true));

    TGenUniqueFields empty{{m.tblRady->FieldByName(QStringLiteral("Rada")), {}, {}, false}};
    m.GenUniqueValues(m.tblRady, empty);
    // No series is stored, so there is nothing to follow; the proposal is made of zeros as wide as
    // the text field, which has 4 characters.
    EXPECT_EQ(empty[0].Value.toString(), QStringLiteral("0000"));
}

TEST_F(DataModuleTest, MissingWorkingIndexOpensOnTheMasterFieldsOrThePrimaryKey) {
    TdmZkouska &m = Connected();
    // Closed first, because the working index is chosen when a table opens and the names below are
    // to take effect then.
    m.CloseAllDatasets();
    // None of the three index names exists on disk, but only PracIndex may be missing. The items
    // fall back to their master field Cislo, and tblRady, having no master, to its primary key
    // with an empty index name.
    m.tblPolozky->SetIndexName(QStringLiteral("PracIndex"));
    m.tblRady->SetIndexName(QStringLiteral("PracIndex"));
    m.tblDoklady->SetIndexName(QStringLiteral("ixChybi"));
    m.OtevriTabulku(m.tblRady);
    m.OtevriTabulku(m.tblPolozky);
    EXPECT_TRUE(m.tblRady->Active());
    EXPECT_EQ(m.tblRady->IndexName(), QString());
    EXPECT_EQ(m.tblPolozky->IndexFieldNames(), QStringLiteral("Cislo"));
    EXPECT_TRUE(m.tblPolozky->Active());
    // Any other missing index is an error: falling back silently would hide a damaged table, so
    // the opening raises and the table stays closed.
    EXPECT_ANY_THROW(m.OtevriTabulku(m.tblDoklady));
    EXPECT_FALSE(m.tblDoklady->Active());
}

TEST_F(DataModuleTest, ConnectClearsTheMarks) {
    TdmZkouska &m = Connected();
    AddDocument(m.tblDoklady, 1, QStringLiteral("a"));
    m.tblDoklady->MarkedRows()->SetCurrentMarked(true);
    ASSERT_EQ(m.tblDoklady->MarkedRows()->Count(), 1);
    QString msg;
    // Connects to the same folders, where the marked document still exists, so the mark disappears
    // because of the connecting and not for want of its row.
    ASSERT_TRUE(m.Connect(data, data, true, msg));
    EXPECT_EQ(m.tblDoklady->MarkedRows()->Count(), 0);
}

} // namespace

#include "DataModuleTest.moc"
