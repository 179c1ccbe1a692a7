// Master records that follow their details: sums and copies for every change of a detail, a
// missing or locked master, a master being edited elsewhere, and the master's settings after
// every outcome.

#include "system/MasterUpdate.h"

#include "SystemAppFixture.h"
#include "lib/FTable.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TNumericFields.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/TestTables.h"

#include <QtCore/QDate>
#include <gtest/gtest.h>

namespace {

// A fixed day keeps the date checks independent of the clock; addDays(1) supplies a second value
// wherever old and new must differ.
const QDate kDay(2024, 3, 15);

// The tests start from three stored masters: A with 250, B with 40 and C with Null, of types 1, 2
// and 1. A typical test describes an unsaved detail with Detail(), passes its former values to
// Update() and then reads the outcome with Stored(), which bypasses the cursor under test.
class MasterUpdateTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        MakeGlobalFolder();
        folder = Root(QStringLiteral("data"));
        QDir().mkpath(folder);
        MakeTestTable(
            folder + QStringLiteral("/LRADY.DB"),
            {{"Rada", ftString, 4}, {"Typ", ftInteger, 0}, {"Prijem", ftFloat, 0}, {"Datum", ftDate, 0}},
            QStringLiteral("Rada"), QStringLiteral("Typ"));
        MakeTestTable(
            folder + QStringLiteral("/CPOKL.DB"),
            {{"Cislo", ftInteger, 0}, {"Rada", ftString, 4}, {"Castka", ftFloat, 0}, {"Datum", ftDate, 0}},
            QStringLiteral("Cislo"));
        // The object name ends up in the error for a missing master, which is compared word for
        // word below.
        master.setObjectName(QStringLiteral("tblRady"));
        master.SetDatabaseName(folder);
        master.SetTableName(QStringLiteral("LRADY.DB"));
        master.SetInitNullValues(false); // a Null sum stays Null
        // The settings test turns this on later to prove that an update brings it back.
        master.SetConfirmUsrPost(false);
        master.Open();
        // C gets an invalid QVariant, so its sum is stored as Null and not as 0. A and C share
        // type 1 because the settings test links on the type and then filters A out.
        for (const auto &[rada, typ, prijem] :
             {std::tuple{"A", 1, QVariant(250.0)}, std::tuple{"B", 2, QVariant(40.0)},
              std::tuple{"C", 1, QVariant()}}) {
            master.Append();
            master.FieldByName(QStringLiteral("Rada"))->SetAsString(QString::fromLatin1(rada));
            master.FieldByName(QStringLiteral("Typ"))->SetAsInteger(typ);
            master.FieldByName(QStringLiteral("Prijem"))->SetAsVariant(prijem);
            master.Post();
        }
        master.First();
        detail.SetDatabaseName(folder);
        detail.SetTableName(QStringLiteral("CPOKL.DB"));
        detail.Open();
    }

    // The detail record as it is now (being inserted, not saved).
    void Detail(const char *rada, const QVariant &castka, const QVariant &datum = QVariant()) {
        // A detail still being inserted is dropped first, so one test can describe several details
        // in a row without any of them reaching CPOKL.
        if (detail.State() != dsBrowse)
            detail.Cancel();
        detail.Append();
        detail.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(1);
        detail.FieldByName(QStringLiteral("Rada"))->SetAsString(QString::fromLatin1(rada));
        detail.FieldByName(QStringLiteral("Castka"))->SetAsVariant(castka);
        detail.FieldByName(QStringLiteral("Datum"))->SetAsVariant(datum);
    }
    // The values stand in the column order of CPOKL: Cislo, Rada, Castka, Datum. Rada therefore
    // has index 1, the number Update() passes as the place of the master's key. A new detail has
    // no former values and is given as an invalid QVariant instead of a list.
    static QVariant Old(const char *rada, const QVariant &castka, const QVariant &datum = QVariant()) {
        return QVariantList{1, QString::fromLatin1(rada), castka, datum};
    }
    // The defaults describe the common case: a saved detail adds its Castka to Prijem of the
    // series it names, and that series must exist.
    void Update(const QVariant &old, bool removing = false, bool additive = true, bool mustExist = true,
                const char *field = "Castka", const char *masterField = "Prijem") {
        UpdateNadrizenyZaznamSafe(&master, QStringLiteral("Rada"), {1},
                                  detail.FieldByName(QString::fromLatin1(field)),
                                  QString::fromLatin1(masterField), old, removing, additive, mustExist);
    }
    // The stored value of a series, read by a table of its own.
    QVariant Stored(const char *rada, const char *field = "Prijem") {
        // A fresh table has neither the filter, the link nor the edit buffer of master. It can
        // find B while master shows only C, and it reads 40 while master holds an unsaved 999.
        TTable t;
        t.SetDatabaseName(folder);
        t.SetTableName(QStringLiteral("LRADY.DB"));
        t.Open();
        return t.Lookup(QStringLiteral("Rada"), QString::fromLatin1(rada), QString::fromLatin1(field));
    }
    void SetStored(const char *rada, const QVariant &value) {
        // This moves the cursor under test to the given series. A failed assertion leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(master.Locate(QStringLiteral("Rada"), QString::fromLatin1(rada)));
        master.Edit();
        master.FieldByName(QStringLiteral("Prijem"))->SetAsVariant(value);
        master.Post();
    }

    QString folder;
    // The cursor handed to the update. Its position, state and settings are part of what the tests
    // check, not just a way to reach the data.
    TFTable master;
    TTable detail;
};

TEST_F(MasterUpdateTest, SumsFollowEveryChangeOfADetail) {
    // The fields a, b and c are the sums expected in the masters of those names after the update.
    struct Case {
        const char *name;
        const char *rada;
        double castka;
        QVariant old;
        bool removing;
        double a, b;
        QVariant c;
    };
    // With the same master the new amount goes in and the old one comes out: 250 + 80 - 100 = 230.
    // A move splits this between two masters: A gets 250 - 100 = 150 and B gets 40 + 80 = 120. A
    // deletion only takes the old amount away, 250 - 100 = 150, although the detail still holds
    // 100.
    const std::vector<Case> cases = {
        {"new detail adds", "A", 100, QVariant(), false, 350, 40, QVariant()},
        {"changed amount adds the difference", "A", 80, Old("A", 100.0), false, 230, 40, QVariant()},
        {"moved detail leaves the old master", "B", 80, Old("A", 100.0), false, 150, 120, QVariant()},
        {"deleted detail takes its amount away", "A", 100, Old("A", 100.0), true, 150, 40, QVariant()},
        {"a Null master counts as 0", "C", 12.5, QVariant(), false, 250, 40, 12.5},
        {"a Null old amount counts as 0", "A", 5, Old("A", QVariant()), false, 255, 40, QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so the starting sums are put back before each of them.
        SetStored("A", 250.0);
        SetStored("B", 40.0);
        SetStored("C", QVariant());
        Detail(c.rada, c.castka);
        Update(c.old, c.removing);
        EXPECT_EQ(Stored("A").toDouble(), c.a);
        EXPECT_EQ(Stored("B").toDouble(), c.b);
        EXPECT_EQ(Stored("C"), c.c);
    }
}

TEST_F(MasterUpdateTest, CopiedValuesFollowTheLastDetailAndGoWithItsDeletion) {
    Detail("A", 1.0, QVariant(kDay));
    // With additive false the master takes the detail's value as it is, instead of adding it to
    // what is stored.
    Update(QVariant(), false, false, true, "Datum", "Datum");
    EXPECT_EQ(Stored("A", "Datum").toDate(), kDay);
    // Moved to B: A loses the value, B takes it.
    Detail("B", 1.0, QVariant(kDay.addDays(1)));
    Update(Old("A", 1.0, QVariant(kDay)), false, false, true, "Datum", "Datum");
    EXPECT_FALSE(Stored("A", "Datum").isValid());
    EXPECT_EQ(Stored("B", "Datum").toDate(), kDay.addDays(1));
    // A detail without a date clears the copy rather than storing day 0.
    Detail("B", 1.0, QVariant());
    Update(Old("B", 1.0, QVariant(kDay.addDays(1))), false, false, true, "Datum", "Datum");
    EXPECT_FALSE(Stored("B", "Datum").isValid());
    // B gets a day again first, so that the deletion that follows has something to clear.
    Detail("B", 1.0, QVariant(kDay));
    Update(QVariant(), false, false, true, "Datum", "Datum");
    Update(Old("B", 1.0, QVariant(kDay)), true, false, true, "Datum", "Datum");
    EXPECT_FALSE(Stored("B", "Datum").isValid());
}

TEST_F(MasterUpdateTest, MissingMasterIsAnErrorOnlyWhenItMustExist) {
    // No series X is stored, so the detail points to a master that does not exist.
    Detail("X", 100.0);
    try {
        Update(QVariant());
        // Without this line a call that raises nothing would pass the test unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Neexistuje nadřízený záznam - tblRady"));
    }
    // The old master is gone too: the error comes before the new master is touched.
    Detail("A", 100.0);
    EXPECT_THROW(Update(Old("X", 50.0)), EDatabaseError);
    EXPECT_EQ(Stored("A").toDouble(), 250);
    EXPECT_EQ(master.State(), dsBrowse);

    // When the master may be missing, its half of the work is skipped. The first call changes
    // nothing; the second has no X to take 50 from, but still adds to A: 250 + 100 = 350.
    Detail("X", 100.0);
    Update(QVariant(), false, true, false);
    Detail("A", 100.0);
    Update(Old("X", 50.0), false, true, false);
    EXPECT_EQ(Stored("A").toDouble(), 350);
}

TEST_F(MasterUpdateTest, MasterSettingsComeBackAfterSuccessAndFailure) {
    TTable types;
    MakeTestTable(folder + QStringLiteral("/LTYPY.DB"), {{"Typ", ftInteger, 0}}, QStringLiteral("Typ"));
    types.SetDatabaseName(folder);
    types.SetTableName(QStringLiteral("LTYPY.DB"));
    types.Open();
    types.Append();
    types.Fields()[0]->SetAsInteger(1);
    types.Post();
    TDataSource typeSource;
    typeSource.SetDataSet(&types);
    // The link keeps the masters of type 1, A and C, and the filter then drops A, so only C is
    // visible. An update of B can succeed only if both are out of the way during the call.
    master.SetIndexFieldNames(QStringLiteral("Typ"));
    master.SetMasterSource(&typeSource);
    master.SetMasterFields(QStringLiteral("Typ"));
    master.SetFilter(QStringLiteral("Rada<>'A'"));
    master.SetFiltered(true);
    ASSERT_EQ(master.RecordCount(), 1); // C: type 1, not A
    int beforePost = 0, changes = 0;
    // Both handlers belong to ordinary editing of the master. An update must not fire them, so the
    // two counters have to stay at 0.
    master.BeforePost = [&](TDataSet *) { ++beforePost; };
    master.FieldByName(QStringLiteral("Prijem"))->OnChange = [&](TField *) { ++changes; };
    bool runningInside = false;
    // This event does run when the update posts, and here it records that NoVazbyUpdateRunning()
    // is false at that moment.
    master.OnSysBeforePost = [&](TDataSet *) { runningInside = !NoVazbyUpdateRunning(); };
    master.SetConfirmUsrPost(true);

    // The same checks follow a success and two failures, so an exception must not skip any part of
    // the restoring. The handlers have to be attached again too, not just kept from running.
    const auto expectRestored = [&] {
        EXPECT_EQ(master.State(), dsBrowse);
        EXPECT_EQ(master.FieldByName(QStringLiteral("Rada"))->AsString(), QStringLiteral("C"));
        EXPECT_EQ(master.RecordCount(), 1);
        EXPECT_TRUE(master.Filtered());
        EXPECT_EQ(master.MasterSource(), &typeSource);
        EXPECT_FALSE(master.ControlsDisabled());
        EXPECT_TRUE(master.ConfirmUsrPost());
        EXPECT_TRUE(NoVazbyUpdateRunning());
        EXPECT_EQ(beforePost, 0);
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(static_cast<bool>(master.BeforePost));
    };
    Detail("B", 10.0); // B: another type, outside link and filter
    Update(QVariant());
    EXPECT_EQ(Stored("B").toDouble(), 50);
    EXPECT_TRUE(runningInside);
    expectRestored();

    // The old master is settled before the new one is looked up: B goes from 50 to 40, and only
    // then does the missing X raise the error. The amount taken from B stays stored.
    Detail("X", 10.0);
    EXPECT_THROW(Update(Old("B", 10.0)), EDatabaseError);
    EXPECT_EQ(Stored("B").toDouble(), 40);
    expectRestored();
    // Neni is no column of LRADY and the detail still names X. Whichever is noticed first, the
    // settings must come back.
    EXPECT_THROW(Update(QVariant(), false, true, true, "Castka", "Neni"), EDatabaseError);
    expectRestored();
}

TEST_F(MasterUpdateTest, MasterInEditIsLeftAloneAndASecondCursorUpdates) {
    ASSERT_TRUE(master.Locate(QStringLiteral("Rada"), QStringLiteral("B")));
    master.Edit();
    // This value is never posted, so it tells the edit buffer apart from the stored 40.
    master.FieldByName(QStringLiteral("Prijem"))->SetAsFloat(999);
    Detail("A", 100.0);
    Update(QVariant());
    EXPECT_EQ(Stored("A").toDouble(), 350);
    // The open edit keeps its state, its record and its unsaved value. Moving this cursor to A
    // would have ended the edit, which is why the update needs another one.
    EXPECT_EQ(master.State(), dsEdit);
    EXPECT_EQ(master.FieldByName(QStringLiteral("Rada"))->AsString(), QStringLiteral("B"));
    EXPECT_EQ(master.FieldByName(QStringLiteral("Prijem"))->AsFloat(), 999);

    // The record being edited is the master itself: its lock names this station's user.
    Detail("B", 1.0);
    try {
        Update(QVariant());
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Záznam uzamčen uživatelem %1.").arg(Session().NetUserName()));
    }
    master.Cancel();
    // Neither the cancelled 999 nor the refused addition of 1 has reached the table.
    EXPECT_EQ(Stored("B").toDouble(), 40);
}

TEST_F(MasterUpdateTest, MasterLockedByAnotherStationNamesTheHolder) {
    // The helper holds series A of the same data folder under the name petr, and that name must
    // turn up in the message.
    OtherStationEdit petr(QStringLiteral("petr"), Root(QStringLiteral("pri2")), folder, QStringLiteral("LRADY.DB"),
                          QStringLiteral("Rada"), QStringLiteral("A"));
    ASSERT_TRUE(petr.Held());
    // The cursor starts on C, away from the locked record, so the check after the error shows that
    // it was brought back.
    master.Last();
    Detail("A", 100.0);
    try {
        Update(QVariant());
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Záznam uzamčen uživatelem petr."));
    }
    EXPECT_EQ(master.State(), dsBrowse);
    EXPECT_EQ(master.FieldByName(QStringLiteral("Rada"))->AsString(), QStringLiteral("C"));
    EXPECT_TRUE(NoVazbyUpdateRunning());
    EXPECT_EQ(petr.Release(), 0);
    EXPECT_EQ(Stored("A").toDouble(), 250);
}

TEST_F(MasterUpdateTest, StoredSumsStayExactAfterManyChanges) {
    // Inside one transaction, as the data modules save their documents.
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Rady"));
    db.SetParams({QStringLiteral("PATH=") + folder});
    // The table is closed while it changes over to the database name, so that its posts belong to
    // the transaction started on db.
    master.Close();
    master.SetDatabaseName(QStringLiteral("Rady"));
    master.Open();
    SetStored("A", 0.0);
    db.StartTransaction();
    // 0.1 has no exact binary form, so 10000 plain additions would drift away from 1000. The exact
    // comparison below holds only if the sums are rounded along the way.
    for (int i = 0; i < 10000; ++i) {
        Detail("A", 0.1);
        Update(QVariant());
    }
    db.Commit();
    EXPECT_EQ(Stored("A").toDouble(), 1000.0);
    // The field's own decimals decide: a format of three decimals keeps thousandths.
    auto *prijem = static_cast<TNumericField *>(master.FieldByName(QStringLiteral("Prijem")));
    EXPECT_EQ(AmountDecimals(prijem), 2);
    prijem->SetDisplayFormat(QStringLiteral(",0.000"));
    EXPECT_EQ(AmountDecimals(prijem), 3);
    // Rounding happens at each update. 1000.0004 goes back to 1000 both times instead of growing
    // to 1000.0008, which would round up. The later 0.0006 gives 1000.0006, stored as 1000.001.
    Detail("A", 0.0004);
    Update(QVariant());
    Detail("A", 0.0004);
    Update(QVariant());
    EXPECT_EQ(Stored("A").toDouble(), 1000.0);
    Detail("A", 0.0006);
    Update(QVariant());
    EXPECT_EQ(Stored("A").toDouble(), 1000.001);
}

TEST_F(MasterUpdateTest, SavingWithoutUpdatesIsTheUsersChoice) {
    const QString question =
        QStringLiteral("Nelze aktualizovat údaje v tabulce Řady dokladů. Záznam uzamčen uživatelem "
                       "petr.\r\n\r\nChcete přesto "
                       "uložit záznam?\r\n\r\nAno - záznam bude uložen, ale nezaktualizují se související "
                       "tabulky. Vazby lze "
                       "později opravit údržbou dat.\r\nNe - vrátíte se zpět do editace záznamu.\r\n\r\n");
    {
        // The answer No ends in EAbort, the exception that stops an operation without reporting an
        // error, so the user returns to editing. The block ends this responder before the next one
        // takes over.
        ScriptedResponder boxes{IDNO};
        EXPECT_THROW(AskSaveWithoutVazby(QStringLiteral("Pokladna"), QStringLiteral("Řady dokladů"),
                                         QStringLiteral("Záznam uzamčen uživatelem petr.")),
                     EAbort);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, question);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Pokladna"));
        // The second button, No, is the default, so pressing Enter does not save the record
        // without its updates.
        EXPECT_EQ(boxes.shown()[0].flags, mb::YESNO | mb::DEFBUTTON2 | mb::ICONERROR);
    }
    // Two answers are needed here because Yes is followed by a warning that has to be closed as
    // well.
    ScriptedResponder boxes{IDYES, IDOK};
    EXPECT_TRUE(AskSaveWithoutVazby(QStringLiteral("Pokladna"), QStringLiteral("Řady dokladů"),
                                    QStringLiteral("Záznam uzamčen uživatelem petr.")));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Nebyla provedena aktualizace souvisejících tabulek! Pro "
                                                    "opravu součtovaných údajů a vazeb spusťte údržbu dat."));
    // The mask leaves only the icon bits, so the buttons of the warning are not tied down by this
    // check.
    EXPECT_EQ(boxes.shown()[1].flags & mb::ICONMASK, mb::ICONWARNING);
}

} // namespace
