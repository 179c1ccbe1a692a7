// The start-up and shutdown: the decision table of the checks, each of its ends on a real root,
// a start on an empty root to the main window and its shutdown, and the count of starts.

#include "system/StartUp.h"
#include "SystemAppFixture.h"
#include "lib/EngineSettings.h"
#include "platform/core/TDateTime.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/ui/MessageService.h"
#include "system/CreateTables.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"
#include "tests/support/OtherProcessLock.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace {

// ---- the decision table ------------------------------------------------------------------------

TStartFacts passing() {
    // Marker, DataVersion and FreeSpaceAccepted have a state without a value, which means the step
    // has not been done yet and makes the decision ask for it. An empty Marker is different: the
    // parameters were read and no marker was found.
    TStartFacts f;
    f.ColorCount = 256;
    f.Marker = QString();
    // A value is compared with ProgramVersion. An empty string is a value too and differs from
    // 3.2, so an unreadable version table ends the start instead of asking for another connection.
    f.DataVersion = QStringLiteral("3.2");
    f.ProgramVersion = QStringLiteral("3.2");
    f.FreeSpaceAccepted = true;
    return f;
}

TEST(StartDecision, EveryBranchOfTheChecks) {
    // A case names just the facts that differ from passing(). Facts that passing() leaves alone
    // keep their defaults, and the cases build on them: a marker by itself leads to the question,
    // so by default this copy is the first and no answer has been given.
    struct Case {
        const char *name;
        std::function<void(TStartFacts &)> change;
        TStartAction expected;
    };
    const QString marker = QStringLiteral("01.02.2026 10:00:00");
    const std::vector<Case> cases = {
        {"all passed", [](TStartFacts &) {}, TStartAction::Go},
        {"16 colours, before anything is read",
         [](TStartFacts &f) {
             f.ColorCount = 16;
             // Two facts stop the start here. The missing marker alone would give LoadParameters,
             // so EndColors proves that the colours are judged first.
             f.Marker.reset();
         },
         TStartAction::EndColors},
        {"parameters not read yet", [](TStartFacts &f) { f.Marker.reset(); }, TStartAction::LoadParameters},
        {"marker, no other copy", [&](TStartFacts &f) { f.Marker = marker; }, TStartAction::AskAbnormalEnd},
        {"marker, Cancel",
         [&](TStartFacts &f) {
             f.Marker = marker;
             f.AbnormalAnswer = IDCANCEL;
         },
         TStartAction::EndCancelled},
        {"marker, Yes with the repair program",
         [&](TStartFacts &f) {
             f.Marker = marker;
             f.AbnormalAnswer = IDYES;
             f.RepairProgramExists = true;
         },
         TStartAction::StartRepair},
        {"marker, Yes without the repair program",
         [&](TStartFacts &f) {
             f.Marker = marker;
             // RepairProgramExists keeps its default, and that is the whole difference from the
             // case above.
             f.AbnormalAnswer = IDYES;
         },
         TStartAction::EndRepairMissing},
        {"marker, No",
         [&](TStartFacts &f) {
             f.Marker = marker;
             f.AbnormalAnswer = IDNO;
         },
         TStartAction::Go},
        {"marker of another running copy",
         [&](TStartFacts &f) {
             f.Marker = marker;
             // No answer is set, yet the result is Go: with another copy running the marker is
             // taken as that copy's, and the question is passed over.
             f.FirstInstance = false;
         },
         TStartAction::Go},
        {"data not connected yet", [](TStartFacts &f) { f.DataVersion.reset(); }, TStartAction::ConnectData},
        {"data of another version", [](TStartFacts &f) { f.DataVersion = QStringLiteral("3.1"); },
         TStartAction::EndDataVersion},
        {"unreadable version table", [](TStartFacts &f) { f.DataVersion = QString(); },
         TStartAction::EndDataVersion},
        {"free space not checked yet", [](TStartFacts &f) { f.FreeSpaceAccepted.reset(); },
         TStartAction::CheckFreeSpace},
        {"free space declined", [](TStartFacts &f) { f.FreeSpaceAccepted = false; },
         TStartAction::EndFreeSpace},
    };
    for (const Case &c : cases) {
        // A fresh set for each case, so a change made by one cannot leak into the next.
        TStartFacts f = passing();
        c.change(f);
        EXPECT_EQ(DecideStart(f), c.expected) << c.name;
    }
}

// ---- runs on a root ----------------------------------------------------------------------------

class StartUpTest : public SystemAppTest {
protected:
    // The functions capture this and read the fixture's members when they are called, so a value
    // changed after Env() still counts. The environment must therefore not outlive the fixture. A
    // test that needs another answer replaces the single function in its own copy.
    TStartUpEnvironment Env() {
        TStartUpEnvironment env;
        env.ScreenColorCount = [this] { return colors; };
        env.IsFirstInstance = [this] { return firstInstance; };
        env.FreeSpaceMB = [this](const QString &) { return freeMB; };
        // The tests' configuration folder lies in the temporary folder.
        env.TempDir = [] { return QStringLiteral("/nonexistent-temp"); };
        // Nothing is really started: the call is written down and success is reported, so the file
        // written as the repair program needs no working content.
        env.StartProgram = [this](const QString &program, const QStringList &args) {
            started << program;
            startedArgs = args;
            return true;
        };
        env.PrinterInstalled = [] { return true; };
        return env;
    }
    // A run that ended abnormally: its marker stays in the parameters file.
    void LeaveMarker() {
        Param().Load();
        Param().SetAppStarted();
        Restart();
    }
    // Restarts and loads first, so the answer is what the run left in the parameters file, as the
    // next start would find it. Anything a test wants to know from the memory of the finished run
    // has to be read before this call.
    QString Marker() {
        Restart();
        Param().Load();
        return Param().GetAppStarted();
    }
    // Gives the private and work folders of the runs, sorted by name. A WORK folder that does not
    // exist gives an empty list as well, so an empty result does not tell whether WORK itself was
    // made.
    QStringList WorkFolders() const {
        return QDir(Root(QStringLiteral("DATAPRG/WORK")))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The defaults let a start pass: 1 << 24 is 16777216 colours against the 256 required, and
    // 100000 MB lies far above the recommended 30 MB. A test lowers just the value it is about.
    qint64 colors = 1 << 24;
    bool firstInstance = true;
    qint64 freeMB = 100000;
    QStringList started;
    QStringList startedArgs;
};

TEST_F(StartUpTest, SixteenColoursEndBeforeAnyFileIsRead) {
    colors = 16;
    m_boxes.push(IDOK);
    TStartUp startUp(Env());
    EXPECT_EQ(startUp.Run(), 1);
    EXPECT_EQ(startUp.End(), TStartEnd::Colors);
    // value(0) gives an empty text when no box was shown, so the check fails without reading past
    // the end of the list.
    EXPECT_TRUE(m_boxes.texts().value(0).contains(QStringLiteral("minimálně 256 barev")));
    // The root is still empty, so this end came before a parameters file or a data folder was
    // written.
    EXPECT_TRUE(QDir(m_root.path()).isEmpty());
}

TEST_F(StartUpTest, AbnormalEndQuestionAndItsAnswers) {
    LeaveMarker();
    // The text is kept because the question has to show it and because the later checks compare
    // the whole marker, not merely its presence.
    const QString marker = Marker();
    ASSERT_FALSE(marker.isEmpty());

    // Cancel: the program ends and the next start asks again.
    m_boxes.push(IDCANCEL);
    TStartUp cancelled(Env());
    EXPECT_EQ(cancelled.Run(), 1);
    EXPECT_EQ(cancelled.End(), TStartEnd::AbnormalEndCancelled);
    const MessageRequest &box = m_boxes.shown().back();
    EXPECT_TRUE(box.text.contains(QStringLiteral("Datum posledního spuštění: ") + marker));
    // The flags hold buttons and modality together; the mask cuts out the buttons for the
    // comparison.
    EXPECT_EQ(box.flags & mb::TYPEMASK, mb::YESNOCANCEL);
    EXPECT_TRUE(box.flags & mb::SYSTEMMODAL);
    // The same text as before: the cancelled run has not put a start time of its own in its place,
    // so the next question still names the run that ended abnormally.
    EXPECT_EQ(Marker(), marker);

    // Yes without the repair program: its full path is named, the marker stays.
    m_boxes.push(IDYES);
    // The second answer is for the box that names the missing program; the first one goes to the
    // question.
    m_boxes.push(IDOK);
    TStartUp missing(Env());
    EXPECT_EQ(missing.Run(), 1);
    EXPECT_EQ(missing.End(), TStartEnd::RepairMissing);
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Program %1 nebyl nenalezen.").arg(Root(QStringLiteral("Sparvek.exe"))));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(Marker(), marker);

    // Yes with the repair program: it starts without arguments, the marker goes.
    Write(QStringLiteral("Sparvek.exe"), "#!/bin/sh\n");
    m_boxes.push(IDYES);
    TStartUp repair(Env());
    // Handing over to the repair program gives 0, unlike the 1 of the two ends above.
    EXPECT_EQ(repair.Run(), 0);
    EXPECT_EQ(repair.End(), TStartEnd::RepairStarted);
    EXPECT_EQ(started, QStringList{Root(QStringLiteral("Sparvek.exe"))});
    EXPECT_TRUE(startedArgs.isEmpty());
    // Once the repair has started the marker is gone, so the next start does not ask about the
    // same abnormal end again.
    EXPECT_EQ(Marker(), QString());
}

TEST_F(StartUpTest, RepairProgramThatCannotStartKeepsTheMarker) {
    LeaveMarker();
    // The file exists, so the decision goes as far as starting it; the failure comes from
    // StartProgram below. The end is the same RepairMissing as for a file that is not there.
    Write(QStringLiteral("Sparvek.exe"), "not a program");
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    TStartUpEnvironment env = Env();
    env.StartProgram = [](const QString &, const QStringList &) { return false; };
    TStartUp startUp(env);
    EXPECT_EQ(startUp.Run(), 1);
    EXPECT_EQ(startUp.End(), TStartEnd::RepairMissing);
    EXPECT_FALSE(Marker().isEmpty());
}

TEST_F(StartUpTest, AnotherRunningCopyAsksNothingAndDeclinedFreeSpaceRemovesTheMarker) {
    LeaveMarker();
    firstInstance = false;
    freeMB = 10;
    m_boxes.push(IDNO); // only the free-space question: the marker is the other copy's
    TStartUp startUp(Env());
    EXPECT_EQ(startUp.Run(), 1);
    EXPECT_EQ(startUp.End(), TStartEnd::FreeSpace);
    // A single box proves that the question about the abnormal end was left out although a marker
    // is in the file. The size is asserted because the next lines read the first text.
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    // The 10 MB of the environment appear with two decimals and a comma.
    EXPECT_TRUE(m_boxes.texts().front().contains(QStringLiteral("je již pouze 10,00 MB")));
    EXPECT_TRUE(m_boxes.texts().front().contains(QStringLiteral("Minimální doporučovaná velikost je 30 MB")));
    EXPECT_EQ(Marker(), QString());
}

TEST_F(StartUpTest, DataOfAnotherVersionOrADamagedVersionTableEndTheStart) {
    struct Case {
        const char *name;
        std::function<void()> damage;
        TStartEnd end;
        QString text;
    };
    const std::vector<Case> cases = {
        {"another version",
         [this] {
             // ConnectData has already made the version record, so it is edited, not appended. The
             // table object ends with the function, before Restart() and the start under test.
             TTable table;
             table.SetTableName(Root(QStringLiteral("DATAPRG/GDATA/S/GVERSION.DB")));
             table.Open();
             table.Edit();
             table.FieldByName(QStringLiteral("VersionMinor"))->SetAsInteger(1);
             table.Post();
         },
         TStartEnd::DataVersion,
         QStringLiteral("pro verzi programu %1.1,\nale vaše verze programu je %2.")
             .arg(TBoPrgParam::GetVersionMajor())
             .arg(TBoPrgParam::GetVersion2())},
        {"damaged table",
         [this] { Write(QStringLiteral("DATAPRG/GDATA/S/GVERSION.DB"), QByteArray(3000, 'x')); },
         TStartEnd::DataConnection, QStringLiteral("GVERSION.DB je poškozena")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loading and connecting make sound data first, which the case then damages. The private
        // folders of this preparation are removed, so the empty WORK folder expected below speaks
        // of the tested start. Restart() makes that start open the tables anew.
        Param().Load();
        Param().ConnectData(false);
        Param().RemovePrivateDirs();
        c.damage();
        Restart();
        // Taken after the damage: the comparison below shows that a refused start neither repairs
        // the version table nor rewrites it.
        const QByteArray before = Bytes(QStringLiteral("DATAPRG/GDATA/S/GVERSION.DB"));
        m_boxes.push(IDOK);
        TStartUp startUp(Env());
        EXPECT_EQ(startUp.Run(), 1);
        EXPECT_EQ(startUp.End(), c.end);
        const QString box = m_boxes.texts().back();
        EXPECT_TRUE(
            box.startsWith(QStringLiteral("Program nelze spustit.\nNastavení programu je uloženo v ")));
        EXPECT_TRUE(box.contains(c.text)) << qPrintable(box);
        EXPECT_EQ(Marker(), QString());
        EXPECT_EQ(Bytes(QStringLiteral("DATAPRG/GDATA/S/GVERSION.DB")), before);
        // A start that fails while connecting clears away its run folders too.
        EXPECT_TRUE(WorkFolders().isEmpty());
        // The parameters file lies in DATAPRG as well, so the next case begins with neither data
        // nor parameters of this one.
        QDir(Root(QStringLiteral("DATAPRG"))).removeRecursively();
        Restart();
    }
}

TEST_F(StartUpTest, UnreachableSharedDataRootOffersToEndOrToUseTheRoot) {
    // The shared data root was a folder; now a file of that name stands there.
    Param().Load();
    // The path is saved while the folder can still be used. Then a file takes its name, so the
    // next start finds a path that exists but cannot hold the data, and cannot simply make the
    // folder again.
    Param().SetNetFileDir(Root(QStringLiteral("net")));
    QDir().mkpath(Root(QStringLiteral("net/DATAPRG")));
    Param().Save();
    ASSERT_TRUE(QDir(Root(QStringLiteral("net"))).removeRecursively());
    Write(QStringLiteral("net"), "x");
    Restart();

    // In this box Yes ends the program and No goes on with the data of the root.
    m_boxes.push(IDYES);
    TStartUp ended(Env());
    EXPECT_EQ(ended.Run(), 1);
    EXPECT_EQ(ended.End(), TStartEnd::DataConnection);
    EXPECT_TRUE(m_boxes.texts().back().startsWith(
        QStringLiteral("Nebyla nalezena data programu %1.").arg(Root(QStringLiteral("net")))));
    EXPECT_EQ(m_boxes.shown().back().flags & mb::TYPEMASK, mb::YESNO);
    EXPECT_EQ(Marker(), QString());

    // No: this run goes on with the data of the root (ended here at the free-space question).
    freeMB = 10;
    // The first No answers the question about the missing data and the second declines the low
    // free space. The data question comes up again because the run ended by Yes left the saved
    // path as it was.
    m_boxes.push(IDNO);
    m_boxes.push(IDNO);
    TStartUp local(Env());
    EXPECT_EQ(local.Run(), 1);
    EXPECT_EQ(local.End(), TStartEnd::FreeSpace);
    // Read straight after the run, with no restart between, so it tells which root this run worked
    // with. The check below shows that the tables were made there.
    EXPECT_EQ(Param().GetNetFileDir(), QString());
    EXPECT_TRUE(QFileInfo::exists(Root(QStringLiteral("DATAPRG/GDATA/S/GVERSION.DB"))));
    EXPECT_EQ(Bytes(QStringLiteral("net")), QByteArray("x"));
}

TEST_F(StartUpTest, EngineConfigurationInTheTemporaryFolderEndsTheStart) {
    m_boxes.push(IDOK);
    TStartUpEnvironment env = Env();
    // Here the function gives the real temporary folder, in which the tests' engine configuration
    // lies. The made-up path from Env() keeps the other tests clear of this end.
    env.TempDir = [] { return QDir::tempPath(); };
    TStartUp startUp(env);
    EXPECT_EQ(startUp.Run(), 1);
    EXPECT_EQ(startUp.End(), TStartEnd::EngineConfig);
    EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("BDE je nainstalováno do dočasného složky.")));
    EXPECT_EQ(Marker(), QString());
}

// Providers that record what the start asked of the windows and of the unit; a test replaces
// the main window's creation or the main loop.
struct Recorder {
    // Both providers write to this one list, so the order of window steps and unit steps can be
    // checked together. They hold a reference to the recorder, which must stay alive as long as
    // they may be called.
    QStringList calls;
    std::function<void()> createMainWindow;
    std::function<int()> runMainLoop;

    struct Windows : TNullStartUpWindows {
        Recorder &r;
        explicit Windows(Recorder &r) : r(r) {}
        // The step is noted before the test's function runs. By then the data are connected and
        // nobody has logged on yet, which is why tests use this place to put records into the
        // tables.
        void CreateMainWindow() override {
            r.calls << QStringLiteral("main window");
            if (r.createMainWindow)
                r.createMainWindow();
        }
        void ShowUser(bool first) override { r.calls << QStringLiteral("user first=%1").arg(first); }
        void ShowProgramMap() override { r.calls << QStringLiteral("map"); }
        void RestoreProgramWindows(TExIniFile &) override { r.calls << QStringLiteral("restore program"); }
        void RestoreDataWindows(TExIniFile &) override { r.calls << QStringLiteral("restore data"); }
        void FinishStartUp() override { r.calls << QStringLiteral("finish"); }
        void ShowReminders() override { r.calls << QStringLiteral("reminders"); }
        int RunMainLoop() override {
            r.calls << QStringLiteral("loop");
            // Without a function the loop ends at once with 0, so a start goes straight on to its
            // shutdown.
            return r.runMainLoop ? r.runMainLoop() : 0;
        }
        void FreeMainWindow() override { r.calls << QStringLiteral("free main window"); }
    };
    struct Unit : TNullUnitData {
        Recorder &r;
        explicit Unit(Recorder &r) : r(r) {}
        // Notes only whether a unit was handed over: "firma 0" stands for a null pointer. The
        // object itself is released when the call returns.
        void OpenFirma(std::unique_ptr<TBoFirma> f) override {
            r.calls << QStringLiteral("firma %1").arg(bool(f));
        }
        void CloseFirma() override { r.calls << QStringLiteral("close firma"); }
    };
    void Register() {
        SystemApp().Providers().StartUpWindows.Register(std::make_unique<Windows>(*this));
        SystemApp().Providers().UnitData.Register(std::make_unique<Unit>(*this));
    }
};

TEST_F(StartUpTest, CancelledLogOnRestoresNoWindowsAndRunsTheShutdown) {
    struct Logon : TLogonProvider {
        // Returns without logging anybody on, which the start has to treat as a cancelled log-on.
        // The expectation makes sure that this dialog was asked for with the end of the program as
        // the result of a failure.
        void PrihlaseniUzivatele(bool endOnFailure, const QString &) override { EXPECT_TRUE(endOnFailure); }
    };
    SystemApp().Providers().Logon.Register(std::make_unique<Logon>());
    Recorder recorder;
    recorder.Register();
    // The administrator has a password, so the log-on dialog is asked (and answers nobody).
    recorder.createMainWindow = [] {
        // Done during the creation of the main window because the user table can be reached by
        // then and the log-on is still to come.
        TBoUser admin(&SystemApp().DbUser());
        admin.SetID(1);
        ASSERT_TRUE(admin.Load());
        admin.SetPassword(QStringLiteral("heslo"));
        admin.Save();
    };
    TStartUp startUp(Env());
    // A cancelled log-on is a regular end with 0, unlike the failed checks, which give 1.
    EXPECT_EQ(startUp.Run(), 0);
    EXPECT_EQ(startUp.End(), TStartEnd::LogOnCancelled);
    // The whole list is compared: no user shown, no windows restored, no loop. The main window is
    // freed here, a step that the list of a complete run does not contain.
    EXPECT_EQ(recorder.calls,
              (QStringList{QStringLiteral("main window"), QStringLiteral("free main window")}));
    EXPECT_EQ(Marker(), QString());
    EXPECT_TRUE(QFileInfo::exists(Root(QStringLiteral("DATAPRG/Varnel.cfg"))));
    EXPECT_TRUE(WorkFolders().isEmpty());
}

TEST_F(StartUpTest, StartOnAnEmptyRootToTheMainWindowAndShutdown) {
    // Another copy of the installation runs: its private folder is locked and must stay.
    Write(QStringLiteral("DATAPRG/WORK/Pri7/PARADOX.NET"), "x");
    // The lock lies in Pri7 alone, yet Wrk7 has to stay with it: the two folders of a run share
    // its number and its fate. In the same way Wrk5 goes together with Pri5, whose lock file
    // nobody holds.
    Write(QStringLiteral("DATAPRG/WORK/Wrk7/Sestavy.ini"), "x");
    const OtherProcessLock other(Root(QStringLiteral("DATAPRG/WORK/Pri7/PARADOX.LCK")));
    ASSERT_TRUE(other.Held());
    // And a crashed one left its folders.
    Write(QStringLiteral("DATAPRG/WORK/Pri5/PARADOX.LCK"), "crashed");
    Write(QStringLiteral("DATAPRG/WORK/Wrk5/Sestavy.ini"), "x");

    Recorder recorder;
    qint64 tick = 0;
    recorder.Register();
    // Looks at the state in the middle of the run, when the user is logged on, the marker is set
    // and the private folder exists. After Run() the marker and the folder are gone, so they can
    // be seen only from here. A tick still 0 at the end would mean that the loop was not reached.
    recorder.runMainLoop = [&] {
        tick = Param().ConnectTick();
        EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
        EXPECT_FALSE(Param().GetAppStarted().isEmpty());
        EXPECT_TRUE(QDir(Param().GetPriDir()).exists());
        return 0;
    };
    // The count may already be above 0 when this test begins, so the expectations are worked out
    // from it and not from a fixed number.
    const int firstCount = ProgramStartCount();
    TStartUp startUp(Env());
    EXPECT_EQ(startUp.Run(), 0);
    EXPECT_EQ(startUp.End(), TStartEnd::Ran);
    EXPECT_EQ(ProgramStartCount(), firstCount + 1);
    // With a count of 0 the list has "user first=1" and "map"; with a count of 1 it has "user
    // first=0" and an empty text in place of the map. The filter keeps texts of at least one
    // character and so drops that empty place.
    EXPECT_EQ(
        recorder.calls,
        (QStringList{QStringLiteral("main window"), QStringLiteral("user first=%1").arg(firstCount == 0),
                     QStringLiteral("firma 0"), firstCount == 0 ? QStringLiteral("map") : QString(),
                     QStringLiteral("restore program"), QStringLiteral("restore data"),
                     QStringLiteral("finish"), QStringLiteral("loop"), QStringLiteral("close firma")})
            .filter(QRegularExpression(QStringLiteral(".+"))));
    EXPECT_TRUE(DatabaseImagesComplete(m_root.path()));
    // The installation's own global tables come from the image, with its dictionaries.
    EXPECT_EQ(QDir(Root(QStringLiteral("DATAPRG/GDATA/L"))).entryList(QDir::Files, QDir::Name),
              QDir(Root(QStringLiteral("DATAPRG/OBRAZY/GDATA/L"))).entryList(QDir::Files, QDir::Name));
    EXPECT_TRUE(QDir(Root(QStringLiteral("DATAPRG/GDATA/S/Filtry"))).exists());
    EXPECT_TRUE(QDir(Root(QStringLiteral("Exporty"))).exists());
    EXPECT_EQ(Marker(), QString());
    EXPECT_NE(tick, 0);
    // Besides the locked run 7 nothing is left: the crashed run 5 was cleared away, and so were
    // the folders of this run.
    EXPECT_EQ(WorkFolders(), (QStringList{QStringLiteral("Pri7"), QStringLiteral("Wrk7")}));
}

// A reminder of today in the calendar shows the reminders once the windows are back; a start
// without one (above) does not.
TEST_F(StartUpTest, AReminderOfTodayShowsTheRemindersAfterTheWindowsAreRestored) {
    Recorder recorder;
    recorder.Register();
    // Written before anybody logs on, past the rights of the global data module.
    recorder.createMainWindow = [this] {
        TTable k;
        k.SetDatabaseName(Root(QStringLiteral("DATAPRG/GDATA/S")));
        k.SetTableName(QStringLiteral("GKALEND.DB"));
        k.Open();
        k.Append();
        // The record carries both today's date and the request for a reminder. It is written while
        // the main window is created, so it is in the table before the start comes to the
        // reminders.
        k.FieldByName("Datum")->SetAsDateTime(TDateTime::today());
        k.FieldByName("Upozornit")->SetAsBoolean(true);
        k.Post();
    };
    TStartUp startUp(Env());
    EXPECT_EQ(startUp.Run(), 0);
    const qsizetype reminders = recorder.calls.indexOf(QStringLiteral("reminders"));
    // indexOf gives -1 for a step that did not happen, and -1 would pass the comparison with
    // "finish". The presence is therefore asserted first, with the whole list printed when it
    // fails.
    ASSERT_NE(reminders, -1) << recorder.calls.join(u',').toStdString();
    EXPECT_GT(reminders, recorder.calls.indexOf(QStringLiteral("restore data")));
    EXPECT_LT(reminders, recorder.calls.indexOf(QStringLiteral("finish")));
}

// A copy of a data closing that did not end whole is told at the start, with its mark; a unit
// with a note of its own is not.
TEST_F(StartUpTest, AnUnfinishedCopyOfADataClosingIsToldAtTheStart) {
    Recorder recorder;
    recorder.Register();
    recorder.createMainWindow = [] {
        // The first note begins with the mark of an unfinished closing as of 31.12.2024, followed
        // by the user's own words; the second has just those words. Only the first unit may be
        // reported.
        for (const auto &[oznaceni, poznamka] :
             {std::pair{QStringLiteral("Novák 2025"), TBoFirma::NeuzavrenaKopieZnacka(QDate(2024, 12, 31)) +
                                                          QStringLiteral(" Rodinný rozpočet")},
              std::pair{QStringLiteral("Novák 2024"), QStringLiteral("Rodinný rozpočet")}}) {
            TBoFirma firma(&SystemApp().DbFirma());
            firma.Oznaceni = oznaceni;
            firma.Adresar = oznaceni;
            firma.TypOrganizace = QStringLiteral("H");
            firma.Poznamka = poznamka;
            firma.Stanice << SystemApp().PrgParam().IdStanice();
            firma.Save();
        }
    };
    m_boxes.push(IDOK);
    TStartUp startUp(Env());
    EXPECT_EQ(startUp.Run(), 0);
    // Comparing the complete list proves that there was exactly one box. It names Novák 2025 alone
    // and quotes the mark without the user's words "Rodinný rozpočet" behind it.
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral(
                                   "Datová uzávěrka nebyla dokončena, data těchto účetních jednotek nejsou "
                                   "uzavřena:\nNovák 2025: Neuzavřená kopie: uzávěrka dat k 31.12.2024 "
                                   "nebyla provedena.\n\nNeuzavřenou kopii smažte a uzávěrku dat "
                                   "proveďte znovu z původní účetní jednotky.")});
}

TEST_F(StartUpTest, UnfinishedImagesAreFinishedAndDifferentlySpelledOnesKept) {
    TStartUpSplash bar;
    BuildDatabaseImages(m_root.path(), bar);
    ASSERT_TRUE(DatabaseImagesComplete(m_root.path()));
    // A copied installation spells its folder otherwise: the images are there, nothing is rebuilt.
    ASSERT_TRUE(QDir(Root(QStringLiteral("DATAPRG/OBRAZY")))
                    .rename(QStringLiteral("GDATA"), QStringLiteral("GData")));
    const QString table = Root(QStringLiteral("DATAPRG/OBRAZY/GData/S/GVERSION.DB"));
    const QDateTime stamp = QFileInfo(table).lastModified();
    EXPECT_TRUE(DatabaseImagesComplete(m_root.path()));
    // False means that nothing had to be made, true that missing parts were made. The unchanged
    // file time below confirms that the existing table was not written again.
    EXPECT_FALSE(EnsureDatabaseImages(m_root.path(), bar));
    EXPECT_EQ(QFileInfo(table).lastModified(), stamp);
    // A build that stopped part way: a table of a unit's image is missing, and it is made.
    const QString folder = Root(QStringLiteral("DATAPRG/OBRAZY/DU/NOVA/SPOLECNE/KDATA/S"));
    // The file to remove is chosen from the real listing, so the test does not depend on the name
    // of a particular table. The assertion before the removal stops the test if the folder is
    // empty, as first() needs an element.
    const QStringList before = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(
        QFile::remove(folder + u'/' + before.filter(QStringLiteral(".DB"), Qt::CaseInsensitive).first()));
    EXPECT_FALSE(DatabaseImagesComplete(m_root.path()));
    EXPECT_TRUE(EnsureDatabaseImages(m_root.path(), bar));
    EXPECT_TRUE(DatabaseImagesComplete(m_root.path()));
    // The repair has to work inside the folder as it is spelled, GData, and not put a second GDATA
    // beside it.
    EXPECT_FALSE(QDir(Root(QStringLiteral("DATAPRG/OBRAZY/GDATA"))).exists());
    // A whole folder missing counts the same.
    QDir(Root(QStringLiteral("DATAPRG/OBRAZY/DU/NOVA/SPOLECNE/CDATA"))).removeRecursively();
    EXPECT_FALSE(DatabaseImagesComplete(m_root.path()));
    EXPECT_TRUE(EnsureDatabaseImages(m_root.path(), bar));
    EXPECT_TRUE(DatabaseImagesComplete(m_root.path()));
}

TEST_F(StartUpTest, EngineSettingsWrongLevelIsWrittenOnlyAfterOk) {
    SetBdeParadoxLevel(4);
    m_boxes.push(IDCANCEL);
    // Cancel gives false and leaves level 4 as it was. The same false comes back at the end when
    // nothing is wrong, so the result does not tell these two apart.
    EXPECT_FALSE(CheckBdeSettings(true));
    EXPECT_EQ(GetBdeParadoxLevel(), 4);
    const QString box = m_boxes.texts().back();
    EXPECT_TRUE(
        box.startsWith(QStringLiteral("Nastavení prostředí BDE\r\n\r\nPARADOX\\LEVEL=4\npro správnou")));
    EXPECT_TRUE(box.contains(QStringLiteral("Program provede toto nastavení za vás a ukončí se.")));
    EXPECT_EQ(m_boxes.shown().back().flags & mb::TYPEMASK, mb::OKCANCEL);
    m_boxes.push(IDOK);
    // True comes back after the setting has been written as 7. The box has announced that the
    // program then ends, so true is the sign for the caller to stop.
    EXPECT_TRUE(CheckBdeSettings(true));
    EXPECT_EQ(GetBdeParadoxLevel(), 7);
    EXPECT_FALSE(CheckBdeSettings(false)); // nothing wrong any more: no box
}

} // namespace
