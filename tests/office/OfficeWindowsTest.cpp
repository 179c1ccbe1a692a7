// The office windows over a household unit: the car logbook opens on a vehicle of its tree and
// takes a new trip with its defaults into the vehicle's totals; the root shows every trip and
// refuses a new one; the vehicles register feeds the tree; the consumption book binds its
// readings to the chosen type; the registers open once, the finder knows them by class name, and
// the start-up restores the listed windows of an open unit.

#include "tests/office/OfficeFixture.h"

#include "forms/FormLOpakovani.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "lib/AskValue.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "office/FormKJizdy.h"
#include "office/FormKRegistry.h"
#include "office/FormKSpotreby.h"
#include "office/KTrees.h"
#include "office/OfficeSetup.h"
#include "office/OfficeWindows.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "reportdata/OfficeReportData.h"
#include "reports/ReportTypes.h"
#include "reports/ReportsSetup.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/OtherStationEdit.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

#include <QtWidgets/QMdiArea>
#include <QtWidgets/QTreeWidget>

namespace {

// These tests drive the office windows through their trees, edits and tables, then read the result
// back from the controls and from the stored files. Each test starts with two vehicles and two
// consumption types whose last readings are known, and with no trips or readings of its own. The
// expected totals are therefore plain sums over those starting values.
class OfficeWindowsTest : public OfficeTest {
protected:
    void SetUp() override {
        OfficeTest::SetUp();
        // A failed ASSERT in the base set-up returns only from that function. Without this check
        // the rows and windows below would be built on a set-up that did not finish.
        if (HasFatalFailure())
            return;
        // The last odometer reading equals the initial one and the sums are 0, as for a vehicle
        // without trips. A first trip of 120 km with A1 must therefore end at 10000 + 120 = 10120.
        RowsK("KAUTA.DB",
              {"Vozidlo", "Nazev", "PocStavKm", "KonStavTach", "Sazba", "CelkemUjeteKm", "CelkemCerpano",
               "Celkem"},
              {{"A1", "Octavia", "10000", "10000", "5", "0", "0", "0"},
               {"B2", "Fabia", "500", "500", "4", "0", "0", "0"}});
        // EL starts at a last state of 1200 with a rate of 4. A reading up to 1250 then gives a
        // consumption of 50 and an amount of 50 * 4 = 200, which the consumption test expects.
        RowsK("KTYPYSP.DB", {"Spotreba", "Nazev", "Jednotka", "Sazba", "PoslStav"},
              {{"EL", "Elektřina", "kWh", "4", "1200"}, {"VO", "Voda", "m3", "90", "30"}});
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 760);
        area->show();
        // The area has to be the workspace before a test opens a window. The host keeps a plain
        // pointer to it, so TearDown clears that pointer before the area is destroyed with the
        // fixture.
        FormsHost().SetWorkspace(area.get());
        RegisterOfficeForms(FormsHost());
        RegisterOfficeWindows();
    }
    // The order matters: the windows close first, then the deferred deletions run, and only then
    // are the workspace and the base fixture's data taken away. Windows destroyed later would
    // outlive the area and the tables they use.
    void TearDown() override {
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        // Deferred deletions wait for an event loop, and nothing runs one at this point. Sending
        // these events by hand destroys the waiting objects now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormsHost().SetWorkspace(nullptr);
        OfficeTest::TearDown();
    }
    // Reads the tree from node 0, the root, until NodeAt gives null, so the result holds the nodes
    // in the order shown. Tests compare the whole list, which also catches a doubled or misplaced
    // node.
    static QStringList Uzly(TfmAbsDbNvg *form) {
        QStringList texts;
        for (int i = 0; QTreeWidgetItem *node = form->NodeAt(i); ++i)
            texts << node->text(0);
        return texts;
    }
    // Counts the open windows whose class name matches exactly, in upper and lower case too. A
    // window that is already being destroyed is left out, because it can still be listed until its
    // deferred deletion runs.
    static int Otevreno(const char *className) {
        int count = 0;
        for (TfmAbs *form : FormsHost().OpenForms())
            if (QLatin1String(form->metaObject()->className()) == QLatin1String(className) &&
                !form->IsDestroying())
                ++count;
        return count;
    }
    std::unique_ptr<QMdiArea> area;
};

TEST_F(OfficeWindowsTest, TheLogbookAddsATripOfTheChosenVehicleWithItsDefaults) {
    // False says that the window was not open before this call. The register test below shows the
    // other answer, true, on its second ShowKAuta.
    EXPECT_FALSE(ShowKJizdy());
    TfmKJizdy *okno = fmKJizdy();
    ASSERT_NE(okno, nullptr);
    EXPECT_EQ(okno->windowTitle(), QStringLiteral("Kniha jízd"));
    EXPECT_EQ(Uzly(okno), (QStringList{"Vše", "A1 ... Octavia", "B2 ... Fabia"}));
    // The first vehicle is chosen when the settings name no node.
    EXPECT_EQ(okno->twNavig()->currentItem(), okno->NodeAt(1));
    // A1 is already the current node, and choosing the current item again signals no change. The
    // detour through the root makes it a real change of node, after which the trips must be bound
    // to the tree's source.
    okno->twNavig()->setCurrentItem(okno->NodeAt(0));
    okno->twNavig()->setCurrentItem(okno->NodeAt(1));
    ASSERT_EQ(k->taJizdy->MasterSource(), okno->NavigSource());
    k->taJizdy->Append();
    // The vehicle comes from the link to the chosen node: nothing in the test types it.
    EXPECT_EQ(F(k->taJizdy, "Vozidlo")->AsString(), QStringLiteral("A1"));
    // The defaults the edits offer: the departure typed last, the vehicle's odometer.
    auto *datum = okno->findChild<TFDBEdit *>(QStringLiteral("FDBEdit3"));
    auto *pocatek = okno->findChild<TFDBEdit *>(QStringLiteral("FDBEdit11"));
    ASSERT_TRUE(datum && pocatek);
    // The edits are asked for their defaults directly, so the test needs no focus or key events.
    // The odometer default is A1's last reading, 10000.
    datum->DoDefaultDBValue(F(k->taJizdy, "Datum"));
    pocatek->DoDefaultDBValue(F(k->taJizdy, "PocStavTachometru"));
    // Only the date part is compared, and against the window's own value instead of a fixed day,
    // so the test does not depend on the day it runs.
    EXPECT_EQ(F(k->taJizdy, "Datum")->AsDateTime().toDate(), TfmKJizdy::LastDatumOdjezdu().toDate());
    EXPECT_EQ(F(k->taJizdy, "PocStavTachometru")->AsInteger(), 10000);
    // A new trip is a return trip, and switching one to one way halves its distance. The switch is
    // therefore set before the 120 km are typed.
    F(k->taJizdy, "TamZpet")->SetAsBoolean(false);
    F(k->taJizdy, "Vzdalenost")->SetAsInteger(120);
    F(k->taJizdy, "PHM")->SetAsFloat(8.5);
    F(k->taJizdy, "PlacenoPHM")->SetAsFloat(320);
    k->taJizdy->Post();
    EXPECT_EQ(okno->findChild<TFDBEdit *>(QStringLiteral("FDBEdit2"))->text(), QStringLiteral("Octavia"));
    EXPECT_EQ(okno->findChild<TFDBEdit *>(QStringLiteral("FDBEdit12"))->text(), QStringLiteral("10120"));
    // The sums started at 0, so they now equal this single trip: 120 km, 8.5 of fuel and 320 paid.
    // The last reading moved from 10000 to 10120.
    EXPECT_EQ(Radek("KAUTA.DB", QStringLiteral("A1"),
                    {"Vozidlo", "KonStavTach", "CelkemUjeteKm", "CelkemCerpano", "Celkem"}),
              QStringLiteral("A1|10120|120|8,5|320"));
    // The next new trip starts where this one ended.
    k->taJizdy->Append();
    EXPECT_EQ(okno->JizdyDefaultValue(F(k->taJizdy, "PocStavTachometru")), QVariant(10120));
    k->taJizdy->Cancel();

    // Another vehicle shows none of these trips; the root shows all and takes no new one.
    okno->twNavig()->setCurrentItem(okno->NodeAt(2));
    EXPECT_TRUE(k->taJizdy->IsEmpty());
    okno->twNavig()->setCurrentItem(okno->NodeAt(0));
    // At the root there is no master link, so the trips are not limited to one vehicle. This
    // missing link is also what makes the Append below fail: a new trip would have no vehicle to
    // belong to.
    EXPECT_EQ(k->taJizdy->MasterSource(), nullptr);
    EXPECT_FALSE(k->taJizdy->IsEmpty());
    // The answer has to be queued before the call, because the message box comes up inside Append.
    // The refusal then leaves Append as EAbort.
    m_boxes.push(IDOK);
    EXPECT_THROW(k->taJizdy->Append(), EAbort);
    EXPECT_EQ(
        m_boxes.texts().back(),
        QStringLiteral("Nový záznam nelze pořídit bez výběru vozidla. Vyberte vozidlo v obsahu (Alt+B)."));
}

TEST_F(OfficeWindowsTest, ATripRepeatedOnThreeDatesChainsTheOdometer) {
    // Only January 2025 is tracked. The original trip of 10 January counts into the vehicle's
    // kilometres, while copies dated later move the odometer alone.
    SledovaneObdobi(QDate(2025, 1, 1), QDate(2025, 1, 31));
    ShowKJizdy();
    TfmKJizdy *okno = fmKJizdy();
    ASSERT_NE(okno, nullptr);
    okno->twNavig()->setCurrentItem(okno->NodeAt(1));
    k->taJizdy->Append();
    F(k->taJizdy, "Datum")->SetAsVariant(QDate(2025, 1, 10));
    F(k->taJizdy, "TamZpet")->SetAsBoolean(false);
    F(k->taJizdy, "Ucel")->SetAsString(QStringLiteral("Nákup"));
    F(k->taJizdy, "Vzdalenost")->SetAsInteger(50);
    k->taJizdy->Post();
    // The vehicle stands at 10 050; the copies go monthly from 10.1.2025: two in the tracked
    // period, one after it.
    DialogDriver driver([](QWidget &w) {
        // The driver is handed the window that comes up. One that is not the repetition dialog is
        // cancelled, so an unexpected window ends the run and fails the checks below instead of
        // waiting for a user.
        auto *dialog = qobject_cast<TfmLOpakovani *>(&w);
        if (!dialog)
            return int(mrCancel);
        dialog->findChild<QAbstractButton *>(QStringLiteral("rbMesic"))->setChecked(true);
        // The start lies one day after the original trip. The copies keep to the 10th of the
        // month, so the first one falls on 10 February and the original is not repeated.
        dialog->findChild<QLineEdit *>(QStringLiteral("ebZacatek"))->setText(QStringLiteral("11.1.2025"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("rbKonecXtyVyskyt"))->setChecked(true);
        dialog->findChild<QLineEdit *>(QStringLiteral("ebKonecXtyVyskyt"))->setText(QStringLiteral("3"));
        dialog->btOKClick();
        return dialog->ModalResult();
    });
    m_boxes.push(IDYES); // "Vytvořit nové záznamy (3) ..."
    // The dialog and the question both come up inside this call, so the driver and the queued Yes
    // must be in place before it.
    okno->miOpakovaneZaznamyClick();
    EXPECT_TRUE(m_boxes.texts().back().startsWith(QStringLiteral("Vytvořit nové záznamy (3)")));
    EXPECT_EQ(Radky("KJIZDY.DB", {"Datum", "Ucel", "PocStavTachometru", "KonStavTachometru"}),
              (QStringList{"10.1.2025|Nákup|10000|10050", "10.2.2025|Nákup|10050|10100",
                           "10.3.2025|Nákup|10100|10150", "10.4.2025|Nákup|10150|10200"}));
    // The three copies of 50 km take the odometer from 10050 to 10200. They fall in February,
    // March and April, outside the tracked January, so the kilometre sum stays at the 50 of the
    // original trip.
    EXPECT_EQ(Radek("KAUTA.DB", QStringLiteral("A1"), {"Vozidlo", "KonStavTach", "CelkemUjeteKm"}),
              QStringLiteral("A1|10200|50"));
}

TEST_F(OfficeWindowsTest, AVehicleAddedInItsRegisterAppearsInTheLogbookTree) {
    ShowKJizdy();
    TfmKJizdy *okno = fmKJizdy();
    ASSERT_NE(okno, nullptr);
    // B2 is chosen first so that the test can tell a kept choice from a tree that falls back to
    // its first vehicle after the new one is added.
    okno->twNavig()->setCurrentItem(okno->NodeAt(2));
    EXPECT_FALSE(ShowKAuta());
    EXPECT_TRUE(ShowKAuta()); // the open register comes forward, no second one
    EXPECT_EQ(Otevreno("TfmKAuta"), 1);
    k->taAuta->Append();
    F(k->taAuta, "Vozidlo")->SetAsString(QStringLiteral("C3"));
    F(k->taAuta, "Nazev")->SetAsString(QStringLiteral("Superb"));
    k->taAuta->Post();
    // Nothing touches the logbook between the save in the register and this check: posting the
    // vehicle is enough to bring the node in.
    EXPECT_EQ(Uzly(okno), (QStringList{"Vše", "A1 ... Octavia", "B2 ... Fabia", "C3 ... Superb"}));
    EXPECT_EQ(GetNavigKod(okno->twNavig()->currentItem()), QStringLiteral("B2"));
    // The chosen vehicle deleted: the root is chosen.
    ASSERT_TRUE(k->taAuta->Locate(QStringLiteral("Vozidlo"), QStringLiteral("B2")));
    // B2 can be deleted because it has no trips; a vehicle with trips refuses the delete. Its node
    // is the current one, so the tree has to find another node to stand on.
    k->taAuta->Delete();
    EXPECT_EQ(Uzly(okno), (QStringList{"Vše", "A1 ... Octavia", "C3 ... Superb"}));
    EXPECT_EQ(okno->twNavig()->currentItem(), okno->NodeAt(0));
}

// Another station adds a vehicle or a consumption type while the window of its tree is open:
// Ctrl+U in the window's grid, or the choice of another node, lists it in the tree; the node the
// user stands on stays chosen.
TEST_F(OfficeWindowsTest, ARecordAnotherStationAddedAppearsInTheTreeAfterCtrlUOrANodeChoice) {
    // One case per window: how to open it, and the file and key field the other station writes to.
    // Both windows are handled through their common base class, so the same steps run on both
    // trees.
    const struct Okno {
        const char *nazev;
        std::function<TfmAbsDbNvg *()> otevri;
        const char *soubor, *pole;
    } okna[] = {
        {"logbook",
         [] {
             ShowKJizdy();
             return static_cast<TfmAbsDbNvg *>(fmKJizdy());
         },
         "KAUTA.DB", "Vozidlo"},
        {"consumption book",
         [] {
             ShowKSpotreby();
             return static_cast<TfmAbsDbNvg *>(fmKSpotreby());
         },
         "KTYPYSP.DB", "Spotreba"},
    };
    for (const Okno &o : okna) {
        SCOPED_TRACE(o.nazev);
        TfmAbsDbNvg *okno = o.otevri();
        ASSERT_NE(okno, nullptr);
        okno->twNavig()->setCurrentItem(okno->NodeAt(2));
        QStringList uzly = Uzly(okno);
        // The two steps separate the two ways of refreshing. With Ctrl+U the user stays on node 2,
        // so the new record can come only from the key. In the second step the move to node 1 has
        // to bring it.
        const struct {
            const char *jak, *kod, *nazev;
            int vybrany; // the node chosen afterwards
        } kroky[] = {{"Ctrl+U", "X5", "Páté", 2}, {"node choice", "Y6", "Šesté", 1}};
        for (const auto &krok : kroky) {
            SCOPED_TRACE(krok.jak);
            // The record is written under another user name and private directory, not through the
            // tables of the open window. A result of 0 means it was stored.
            ASSERT_EQ(OtherStationAppend(QStringLiteral("jana"), Root(QStringLiteral("pri-jana")),
                                         unit + QStringLiteral("/KDATA/S"), QLatin1String(o.soubor),
                                         {QLatin1String(o.pole), QStringLiteral("Nazev")},
                                         {QLatin1String(krok.kod), QString::fromUtf8(krok.nazev)}),
                      0);
            // The code is remembered, not the tree item, so the comparison still holds if the
            // refresh builds the nodes anew. It is read before the refresh can change the
            // positions.
            const QString zvoleny = GetNavigKod(okno->NodeAt(krok.vybrany));
            if (krok.vybrany == 2) {
                okno->FDBGrid1()->setFocus();
                QKeyEvent ctrlU(QEvent::KeyPress, Qt::Key_U, Qt::ControlModifier);
                // The event is sent, not posted: sendEvent handles it before returning and does
                // not take ownership, so an event on the stack is correct here. A posted event
                // would be deleted by Qt.
                QApplication::sendEvent(okno->FDBGrid1(), &ctrlU);
            } else {
                okno->twNavig()->setCurrentItem(okno->NodeAt(krok.vybrany));
            }
            // The expected list grows over both steps. X5 and Y6 follow the existing codes of both
            // tables (A1, B2 and EL, VO) in order, so the new node belongs at the end.
            uzly << QLatin1String(krok.kod) + QStringLiteral(" ... ") + QString::fromUtf8(krok.nazev);
            EXPECT_EQ(Uzly(okno), uzly);
            EXPECT_EQ(GetNavigKod(okno->twNavig()->currentItem()), zvoleny);
        }
        // The window is closed and its deferred deletion run before the next case, so the second
        // window opens without the first still reacting to the tables.
        okno->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(OfficeWindowsTest, TheConsumptionBookBindsItsReadingsToTheChosenType) {
    EXPECT_FALSE(ShowKSpotreby());
    TfmKSpotreby *okno = fmKSpotreby();
    ASSERT_NE(okno, nullptr);
    EXPECT_EQ(Uzly(okno), (QStringList{"Vše", "EL ... Elektřina", "VO ... Voda"}));
    okno->twNavig()->setCurrentItem(okno->NodeAt(1));
    ASSERT_EQ(k->taSpotreby->MasterSource(), okno->NavigSource());
    k->taSpotreby->Append();
    auto *pocatek = okno->findChild<TFDBEdit *>(QStringLiteral("FDBEdit5"));
    ASSERT_NE(pocatek, nullptr);
    pocatek->DoDefaultDBValue(F(k->taSpotreby, "PocStav"));
    EXPECT_DOUBLE_EQ(F(k->taSpotreby, "PocStav")->AsFloat(), 1200); // the type's last state
    F(k->taSpotreby, "KonStav")->SetAsFloat(1250);
    F(k->taSpotreby, "Sazba")->SetAsFloat(4);
    k->taSpotreby->Post();
    // The consumption is 1250 - 1200 = 50, shown with four decimals and a decimal comma.
    EXPECT_EQ(okno->findChild<TFDBEdit *>(QStringLiteral("FDBEdit6"))->text(), QStringLiteral("50,0000"));
    // Saving the reading moves the type's last state to 1250 and adds 50 * 4 = 200 to its total,
    // so the next reading would start at 1250.
    EXPECT_EQ(Radek("KTYPYSP.DB", QStringLiteral("EL"), {"Spotreba", "PoslStav", "Celkem"}),
              QStringLiteral("EL|1250|200"));
    okno->twNavig()->setCurrentItem(okno->NodeAt(2));
    EXPECT_TRUE(k->taSpotreby->IsEmpty());
}

TEST_F(OfficeWindowsTest, AHalfTypedReadingIsSavedBeforeTheTypeChangesAndARefusedOneKeepsTheType) {
    // Collects the lists of problems, so the test can count them and read their captions.
    NesrovnalostiRecorder nesrovnalosti;
    ShowKSpotreby();
    TfmKSpotreby *okno = fmKSpotreby();
    ASSERT_NE(okno, nullptr);
    okno->twNavig()->setCurrentItem(okno->NodeAt(1));
    k->taSpotreby->Append();
    F(k->taSpotreby, "PocStav")->SetAsFloat(1200);
    F(k->taSpotreby, "KonStav")->SetAsFloat(1300);
    // The reading is still being inserted when the node changes. The move posts it first, and it
    // is stored under EL, the type it was begun for, not under the newly chosen one.
    okno->twNavig()->setCurrentItem(okno->NodeAt(2));
    EXPECT_EQ(okno->twNavig()->currentItem(), okno->NodeAt(2));
    EXPECT_EQ(Radky("KSPOTREB.DB", {"Spotreba", "KonStav"}), QStringList{QStringLiteral("EL|1300")});
    EXPECT_TRUE(nesrovnalosti.shown.empty());

    // A reading whose meter goes back is refused: its list is shown and the tree stays.
    k->taSpotreby->Append();
    F(k->taSpotreby, "PocStav")->SetAsFloat(30);
    F(k->taSpotreby, "KonStav")->SetAsFloat(10);
    // The move tries to post a reading that goes from 30 back to 10. The refusal must undo the
    // move as well: the tree returns to VO and the record stays in insert with its typed values,
    // so the user can correct it.
    okno->twNavig()->setCurrentItem(okno->NodeAt(1));
    EXPECT_EQ(okno->twNavig()->currentItem(), okno->NodeAt(2));
    EXPECT_EQ(k->taSpotreby->State(), dsInsert);
    // This is an ASSERT because the next line reads the first entry, which would not exist in an
    // empty list.
    ASSERT_EQ(nesrovnalosti.shown.size(), 1u);
    EXPECT_EQ(nesrovnalosti.shown[0].caption, QStringLiteral("Nesrovnalosti - Spotřeby"));
    k->taSpotreby->Cancel();
    EXPECT_EQ(Radky("KSPOTREB.DB", {"Spotreba", "KonStav"}), QStringList{QStringLiteral("EL|1300")});
}

TEST_F(OfficeWindowsTest, TheFinderKnowsTheRegistersByClassName) {
    struct Case {
        // The names are matched without regard to case. The logbook has a window class too, but it
        // is not one of the registers, so the finder must answer that it does not know it.
        const char *className;
        bool known;
    } cases[] = {{"tfmkauta", true}, {"TfmKTypySpotreb", true}, {"TFMKCESTY", true}, {"TfmKJizdy", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        // Both flags start with the value opposite to the one expected, so the checks pass only if
        // the finder really writes them, for an unknown name as well.
        bool already = true, known = !c.known;
        TfmAbs *form = NajdiKFormular(QLatin1String(c.className), true, &already, &known);
        EXPECT_EQ(known, c.known);
        EXPECT_EQ(form != nullptr, c.known);
        EXPECT_FALSE(already);
    }
    // The routes window shows its grid alone.
    auto *cesty =
        qobject_cast<TfmKCesty *>(NajdiKFormular(QStringLiteral("TfmKCesty"), false, nullptr, nullptr));
    ASSERT_NE(cesty, nullptr);
    EXPECT_EQ(cesty->DefaultViewMode(), 2);
}

TEST_F(OfficeWindowsTest, StartUpRestoresTheListedWindowsOfAnOpenUnit) {
    const QString file = unit + QStringLiteral("/user.ini");
    {
        // The inner block ends the writing object's life after UpdateFile, so the object created
        // below reads the list from the file.
        TExIniFile ini(file);
        ini.WriteBool(QStringLiteral("StartUp"), QStringLiteral("TfmKJizdy"), true);
        ini.WriteBool(QStringLiteral("StartUp"), QStringLiteral("TfmKAuta"), false);
        ini.UpdateFile();
    }
    TExIniFile ini(file);
    // With the unit closed the same list restores nothing, though the logbook is listed. Opening
    // the unit is the only thing changed before the second call, so that alone decides.
    unitOpen = false;
    FormsProviders().OfficeWindows().ObnovKFormulare(ini);
    EXPECT_TRUE(FormsHost().OpenForms().empty());
    unitOpen = true;
    FormsProviders().OfficeWindows().ObnovKFormulare(ini);
    EXPECT_EQ(Otevreno("TfmKJizdy"), 1);
    // An entry stored as false keeps its window closed: being listed is not enough.
    EXPECT_EQ(Otevreno("TfmKAuta"), 0);
}

} // namespace

namespace {

// What the office module gives its reports: its tables, the code chosen in each window's tree
// as a run finds it at its start (none for a closed window or the root) and the trip check of the current
// trip.
TEST_F(OfficeWindowsTest, TheReportsSeeTheTablesTheChosenCodesAndTheTripCheck) {
    // The provider asked for on the next line is the office module's own only after this
    // registration.
    RegisterOffice();
    TKancelarSestavyProvider &kancelar = KancelarSestavyProvider();
    // A run's info as the run fills it at its start: the windows' trees asked through the windows'
    // provider of the reports.
    const auto ZacatekBehu = [] {
        // A new info is filled on each call, so it holds the choice in the trees at that moment. A
        // choice made later is seen only by the next call, as the checks below go through B2, the
        // root and EL.
        TrppInfo info;
        info.NavigNodes = TReportWindows().ChosenNavigNodes();
        return info;
    };
    EXPECT_EQ(kancelar.Tabulka(TKancelarTabulka::Jizdy), k->taJizdy);
    EXPECT_EQ(kancelar.Tabulka(TKancelarTabulka::TypySpotreb), k->taTypySP);
    EXPECT_EQ(kancelar.VybranyKod(ZacatekBehu(), TKancelarOkno::KnihaJizd), QString());
    ShowKJizdy();
    TfmKJizdy *jizdy = fmKJizdy();
    ASSERT_NE(jizdy, nullptr);
    jizdy->twNavig()->setCurrentItem(jizdy->NodeAt(2));
    EXPECT_EQ(kancelar.VybranyKod(ZacatekBehu(), TKancelarOkno::KnihaJizd), QStringLiteral("B2"));
    jizdy->twNavig()->setCurrentItem(jizdy->NodeAt(0));
    EXPECT_EQ(kancelar.VybranyKod(ZacatekBehu(), TKancelarOkno::KnihaJizd), QString());
    EXPECT_EQ(kancelar.VybranyKod(ZacatekBehu(), TKancelarOkno::Spotreby), QString());
    ShowKSpotreby();
    TfmKSpotreby *spotreby = fmKSpotreby();
    ASSERT_NE(spotreby, nullptr);
    spotreby->twNavig()->setCurrentItem(spotreby->NodeAt(1));
    EXPECT_EQ(kancelar.VybranyKod(ZacatekBehu(), TKancelarOkno::Spotreby), QStringLiteral("EL"));

    // Z9 is not among the vehicles and the trip arrives a day before it departs, so two different
    // checks fail on one record.
    RowsK("KJIZDY.DB", {"Vozidlo", "Klic", "Datum", "DatumPrij"}, {{"Z9", "1", "9.3.2024", "8.3.2024"}});
    jizdy->twNavig()->setCurrentItem(jizdy->NodeAt(0));
    ASSERT_TRUE(k->taJizdy->Locate(QStringLiteral("Vozidlo"), QStringLiteral("Z9")));
    // The error list starts with a line of its own, to show that the check replaces the contents
    // of the list and does not add to them: XX01 is missing from the codes below.
    TCheckList chyby{CheckLine("XX01", QStringLiteral("stará"), nullptr)}, varovani;
    kancelar.KontrolaJizdy(chyby, varovani);
    QStringList kody;
    // The first four characters of a line are its code, so the test does not depend on the wording
    // of the messages.
    for (const TCheckLine &c : chyby)
        kody << c.Text.left(4);
    EXPECT_EQ(kody, QStringList({"KJ01", "KJ02"}));
}

} // namespace
