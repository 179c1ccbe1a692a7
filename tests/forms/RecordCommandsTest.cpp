// Record commands of the data window: the rules of the menu's items, deleting marked records,
// the duplication question, the close question, and the passive-edit timer with its countdown.

#include "FormsFixture.h"

#include "forms/FormAbortEdit.h"
#include "forms/FormsProviders.h"
#include "forms/Pohledy.h"
#include "platform/ui/DialogService.h"
#include "forms/RecordCommands.h"
#include "lib/AskValue.h"
#include "lib/MarkedRows.h"
#include "tests/support/ScopedProvider.h"

#include <QtCore/QTimer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace {

const TRecordCommandItem &Item(const char *name) {
    const TRecordCommandItem *item = FindRecordCommand(QString::fromLatin1(name));
    EXPECT_NE(item, nullptr) << name;
    return *item;
}

// The states of the three sort items, as "enabled/checked" per item.
QString SortStates(const TRecordCommandContext &c) {
    // For a field sorted ascending with descending next, the result is "-C E- --": ascending is
    // checked, descending can be chosen and "none" is neither.
    QStringList out;
    for (const char *name : {"miTriditVzestupne", "miTriditSestupne", "miNetridit"}) {
        const TRecordCommandState s = RecordCommandState(Item(name), c);
        out << QString::fromLatin1(s.enabled ? "E" : "-") + QString::fromLatin1(s.checked ? "C" : "-");
    }
    return out.join(u' ');
}

// Presses a button of the countdown dialog once it is shown (name empty: only reads it).
void AnswerCountdown(const QString &button, QString *secondsShown = nullptr) {
    // Must be called before the code that opens the dialog, since that code blocks until the
    // dialog closes. The shot then fires inside the dialog's own event loop, 50 ms later. The
    // string behind secondsShown has to live until then.
    QTimer::singleShot(50, [button, secondsShown] {
        auto *dialog = qobject_cast<TfmAbortEdit *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no countdown dialog";
        // The text is read before the click, because the click may close the dialog.
        if (secondsShown)
            *secondsShown = dialog->SecondsText();
        if (!button.isEmpty())
            dialog->findChild<QPushButton *>(button)->click();
    });
}

const QString kTimedOutText =
    QStringLiteral("Program automaticky zrušil změny v rozpracovaném záznamu.\nTím umožnil změnit záznam i "
                   "ostatním uživatelů.\n\nFunkci Časová omezení při změně záznamu může vypnout v Nastavení "
                   "programu.");

} // namespace

// The item that matches the current sort is checked and the one that matches the next sort is
// enabled. When both are the same, as in the last case, one item is enabled and checked at once. A
// field that cannot be sorted gets neither, whatever its sort values say.
TEST(RecordCommandRules, SortItemsFollowTheFieldKindAndTheOfferedState) {
    struct Case {
        bool sortable;
        TSortState sort, next;
        const char *states; // ascending, descending, none
    } cases[] = {
        {false, ssAscending, ssDescending, "-- -- --"}, // calculated, lookup or BLOB field
        {true, ssNotSorted, ssAscending, "E- -- -C"},   {true, ssAscending, ssDescending, "-C E- --"},
        {true, ssDescending, ssNotSorted, "-- -C E-"},  {true, ssNotSorted, ssNotSorted, "-- -- EC"},
    };
    for (const Case &c : cases) {
        TRecordCommandContext context;
        // The other conditions are all met, so just the three sort values decide the outcome.
        context.allowed = context.hasField = context.hasContext = true;
        context.sortable = c.sortable;
        context.sort = c.sort;
        context.nextSort = c.next;
        EXPECT_EQ(SortStates(context), QString::fromLatin1(c.states)) << c.sortable << c.sort << c.next;
    }
}

TEST(RecordCommandRules, CaptionsAndVisibilityFollowTheContext) {
    // One context is built up step by step and the flags stay set, so the order of the checks
    // below matters.
    TRecordCommandContext c;
    // Without a field: the submenus of the record go, the navigator stays.
    c.allowed = true;
    EXPECT_FALSE(RecordCommandState(Item("miZaznam"), c).visible);
    EXPECT_TRUE(RecordCommandState(Item("miNavigator"), c).enabled);
    // The shortcut is part of the caption, separated from it by a tab.
    EXPECT_EQ(RecordCommandState(Item("miEditovat"), c).caption, "&Editovat\tIns");

    c.hasField = c.hasContext = true;
    c.marking = true;
    EXPECT_EQ(RecordCommandState(Item("miOznacit"), c).caption, "&Označit");
    EXPECT_EQ(RecordCommandState(Item("miOznacitVse"), c).caption, "Označit &všechny");
    // The single-record caption follows the mark on the current record, while the caption for all
    // records changes together with the count of marks.
    c.currentMarked = true;
    c.markedCount = 2;
    EXPECT_EQ(RecordCommandState(Item("miOznacit"), c).caption, "Zrušit &označení");
    EXPECT_EQ(RecordCommandState(Item("miOznacitVse"), c).caption, "Zrušit označení &všech");

    // The filter item has three states: disabled with no filter, "switch on" with a filter that is
    // kept but not in use, and "switch off" with one in use. The last wins when both flags are
    // set, as here at the end.
    EXPECT_EQ(RecordCommandState(Item("miVypnoutFiltr"), c).enabled, false);
    c.keptFilter = true;
    EXPECT_EQ(RecordCommandState(Item("miVypnoutFiltr"), c).caption, "Zapnout filt&r");
    c.filtered = true;
    EXPECT_EQ(RecordCommandState(Item("miVypnoutFiltr"), c).caption, "Vypnout filt&r");

    // With no default report the main print item offers the plain listing itself, so the separate
    // listing item is hidden. With a report both are shown.
    EXPECT_EQ(RecordCommandState(Item("miVychoziSestava"), c).caption, "&Základní sestava (opis)");
    EXPECT_FALSE(RecordCommandState(Item("miOpis"), c).visible);
    c.defaultReport = true;
    EXPECT_EQ(RecordCommandState(Item("miVychoziSestava"), c).caption, "&Základní sestava");
    EXPECT_TRUE(RecordCommandState(Item("miOpis"), c).visible);

    // A missing export right hides the export and leaves the import alone.
    c.exportRight = false;
    EXPECT_FALSE(RecordCommandState(Item("miDataExport"), c).visible);
    EXPECT_TRUE(RecordCommandState(Item("miDataImport"), c).visible);
    // A locked window whose field belongs to its main table allows nothing.
    c.allowed = false;
    // The field and its context are still set here, so the items go because of the lock alone. The
    // navigator stays in place but is disabled, unlike the case without a field at the top.
    EXPECT_FALSE(RecordCommandState(Item("miDataImport"), c).visible);
    EXPECT_FALSE(RecordCommandState(Item("miNavigator"), c).enabled);
}

TEST_F(FormsTest, WindowMenuShowsTheSortStateOfTheActiveField) {
    TfmTestData *f = OpenFaktury();
    // The key field sorts ascending (the primary index); another field does not sort.
    f->Edit("Id")->setFocus();
    // The item states are worked out in PopupPrepare, so it has to run after each change of focus
    // or data and before the menu is read.
    f->PopupPrepare();
    QMenu *menu = f->pmEditor();
    EXPECT_TRUE(RecordCommandAction(menu, "miTriditVzestupne")->isChecked());
    EXPECT_TRUE(RecordCommandAction(menu, "miTriditSestupne")->isEnabled());
    // The main window's mirror of the menu shows the same.
    QMenu mirror;
    // The mirror is a separate menu with the same items and a callback that does nothing. Its
    // states come solely from the copy on the next line.
    BuildRecordCommandMenu(&mirror, [](const QString &, bool) {});
    CopyRecordCommandStates(menu, &mirror);
    EXPECT_TRUE(RecordCommandAction(&mirror, "miTriditVzestupne")->isChecked());
    EXPECT_FALSE(RecordCommandAction(&mirror, "miNetridit")->isChecked());
    EXPECT_FALSE(RecordCommandAction(&mirror, "miOpis")->isVisible()) << "no default report";
    // The control can also be passed in directly, in which case the focus need not move.
    f->PopupPrepare(f->Edit("Poznamka"));
    EXPECT_TRUE(RecordCommandAction(menu, "miNetridit")->isChecked());
    EXPECT_TRUE(RecordCommandAction(menu, "miTriditVzestupne")->isEnabled());

    f->RecordCommand("miTriditVzestupne");
    QStringList order;
    // The sort changes the order of the table itself, so a walk from the first record to the end
    // shows it.
    for (f->Table()->First(); !f->Table()->Eof(); f->Table()->Next())
        order << f->Table()->FieldByName("Poznamka")->AsString();
    EXPECT_EQ(order, (QStringList{"druhá", "první", "třetí"}));
}

TEST_F(FormsTest, MenuShortcutsWorkForKeysNoControlTakes) {
    int searches = 0;
    // Stands in for the search dialog and counts how often it is asked for. The count lives in the
    // test, because the provider takes over the object.
    struct Views : TPohledyViews {
        int &searches;
        explicit Views(int &searches) : searches(searches) {}
        void SearchActiveField(TfmAbs &) override { ++searches; }
    };
    const ScopedProvider views(FormsProviders().Views, std::make_unique<Views>(searches));
    TfmTestData *f = OpenFaktury();
    TFDBEdit *edit = f->Edit("Poznamka");
    edit->setFocus();
    // F3 starts the fast search on a plain field; the dialog comes for the others.
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_TRUE(f->FastSearchRunning());
    // Escape ends the fast search, so the next key reaches the edit and not the search box.
    QTest::keyClick(f->edFastSearch(), Qt::Key_Escape);
    EXPECT_EQ(searches, 0);
    // The same shortcut toggles the tab stop of the active field: the first press sets it and the
    // second takes it away.
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(f->fiMaster()->GetTabStop("Poznamka"));
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(f->fiMaster()->GetTabStop("Poznamka"));

    // The grid's keys too; a locked window offers no record commands on its main table.
    f->FDBGrid1()->setFocus();
    QTest::keyClick(f->FDBGrid1(), Qt::Key_F3);
    EXPECT_TRUE(f->FastSearchRunning());
    QTest::keyClick(f->edFastSearch(), Qt::Key_Escape);
    // The focus is still on the grid and the key is the same as before, so the lock alone keeps
    // the search from starting.
    f->LockEditors();
    QTest::keyClick(f->FDBGrid1(), Qt::Key_F3);
    EXPECT_FALSE(f->FastSearchRunning());
    EXPECT_EQ(searches, 0);
    // None of the shortcuts may have put the table into editing.
    EXPECT_EQ(f->Table()->State(), dsBrowse);
}

TEST_F(FormsTest, CommandsOfSubsystemsNotRegisteredSayTheyAreNotAvailable) {
    const struct {
        const char *command;
        const char *message;
    } cases[] = {
        {"miVychoziSestava", "Tisk seznamu není k dispozici."}, // no default report: the list
        {"miOpis", "Tisk seznamu není k dispozici."},
        {"miSpravceSestav", "Správce sestav není k dispozici."},
        {"miDataImport", "Import z CSV není k dispozici."},
        {"miDataExport", "Export do CSV není k dispozici."},
    };
    TfmTestData *f = OpenFaktury();
    f->FDBGrid1()->setFocus();
    for (const auto &c : cases) {
        // A fresh responder for each command starts with an empty list of texts, so exactly one
        // message per command is checked.
        ScriptedResponder answer{IDOK};
        f->RecordCommand(c.command);
        EXPECT_EQ(answer.texts(), QStringList{c.message}) << c.command;
    }
}

TEST_F(FormsTest, DeleteWithMarkedRecordsDeletesExactlyThose) {
    // A fourth record is added that will stay unmarked and must survive the first deletion.
    Fill("FAK.DB", {{4, "GAMA", "čtvrtá", "", "FV", 40.0}});
    TfmTestData *f = OpenFaktury();
    TFTable *t = f->Table();
    // Marks records 1 to 3 and stops on 4. The current record is then an unmarked one, which shows
    // that the marks decide and not the position.
    for (t->First(); t->FieldByName("Id")->AsInteger() < 4; t->Next())
        t->MarkedRows()->SetCurrentMarked(true);
    ASSERT_EQ(t->FieldByName("Id")->AsInteger(), 4);
    f->FDBGrid1()->setFocus();
    f->PopupPrepare();
    f->RecordCommand("miSmazat");
    QStringList left;
    for (t->First(); !t->Eof(); t->Next())
        left << t->FieldByName("Id")->AsString();
    EXPECT_EQ(left, QStringList{"4"});

    // Without marks the current record goes.
    f->RecordCommand("miSmazat");
    EXPECT_TRUE(t->IsEmpty());
}

TEST_F(FormsTest, MarkAllMarksEveryRecordAndSecondTimeClearsThem) {
    TfmTestData *f = OpenFaktury();
    f->FDBGrid1()->setFocus();
    // Moves off the first record, so that a walk through the table that failed to come back would
    // be noticed.
    f->Table()->Next();
    f->PopupPrepare();
    EXPECT_EQ(RecordCommandAction(f->pmEditor(), "miOznacitVse")->text(), "Označit &všechny");
    f->RecordCommand("miOznacitVse");
    EXPECT_EQ(f->Table()->MarkedRows()->Count(), 3);
    EXPECT_EQ(f->Table()->FieldByName("Id")->AsInteger(), 2) << "the current record stays";
    // The caption follows the new count of marks only after the menu is prepared again.
    f->PopupPrepare();
    EXPECT_EQ(RecordCommandAction(f->pmEditor(), "miOznacitVse")->text(), "Zrušit označení &všech");
    f->RecordCommand("miOznacitVse");
    EXPECT_EQ(f->Table()->MarkedRows()->Count(), 0);
}

TEST_F(FormsTest, DuplicationAsksOnlyWhenAskDuplIsOn) {
    TfmTestData *f = OpenFaktury();
    TFTable *t = f->Table();
    // The value to duplicate comes from the record before the current one, so the test has to
    // stand on the second.
    t->Next(); // "druhá", after "první"
    f->Edit("Poznamka")->setFocus();
    // The refusal is queued first; the command asks while it runs. After "No" the field keeps its
    // old text.
    boxes.push(IDNO);
    f->PopupPrepare();
    f->RecordCommand("miDuplikovat");
    ASSERT_EQ(boxes.texts(), QStringList{"Chcete přepsat údaj Poznamka?\nNový: první\nPůvodní: druhá"});
    EXPECT_EQ(t->FieldByName("Poznamka")->AsString(), "druhá");

    // With the question switched off the value is overwritten at once.
    host->Settings().SetAskDupl(false);
    f->Edit("Poznamka")->setFocus();
    f->PopupPrepare();
    f->RecordCommand("miDuplikovat");
    EXPECT_EQ(t->FieldByName("Poznamka")->AsString(), "první");
    // The one box is the question from the first half, so the second command has shown none.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(FormsTest, CloseQuestionSavesWithoutTheConfirmationOrCancelsOrStays) {
    const QString question = "Chcete uložit provedené změny?\n\nAno - uložit změny\nNe - zrušit "
                             "změny\nStorno - pokračovat v editaci";
    // The order of the cases matters: they share one stored record, and the answer "Yes" changes
    // it, so that case comes last.
    struct Case {
        int answer;
        bool closed;
        const char *stored;
    } cases[] = {{IDCANCEL, false, "první"}, {IDNO, true, "první"}, {IDYES, true, "upravená"}};
    host->Settings().SetConfPost(true);
    for (const Case &c : cases) {
        TfmTestData *f = OpenFaktury();
        TFTable *t = f->Table();
        t->SetConfirmUsrPost(true); // a post would ask, unless the close question answered it
        t->First();
        t->Edit();
        t->FieldByName("Poznamka")->SetAsString("upravená");
        // Holds a single answer. Saving must not bring up the post confirmation as a second
        // question, although it is switched on in the settings and on the table.
        ScriptedResponder answers({c.answer});
        Close(f);
        EXPECT_EQ(answers.texts(), QStringList{question});
        EXPECT_EQ(host->area->subWindowList().isEmpty(), c.closed) << c.answer;
        if (!c.closed) {
            EXPECT_EQ(t->State(), dsEdit);
            // After "Cancel" the window is still open and in editing. The edit is dropped here so
            // that the second closing goes through without a question and the next case starts
            // clean.
            t->Cancel();
            Close(f);
        }
        // The table outlives the window, so its flag can still be read after the closing.
        EXPECT_TRUE(t->ConfirmUsrPost()) << "the confirmation is in force again";
        // Reads the record through a second table object, which shows what was stored and not what
        // the form's table holds in memory.
        TTable *check = table("FAK.DB");
        check->Open();
        EXPECT_EQ(check->FieldByName("Poznamka")->AsString(), c.stored) << c.answer;
        check->Close();
    }
}

TEST_F(FormsTest, FailedSaveOnClosingTellsAndKeepsTheWindowAndTheEdit) {
    TfmTestData *f = OpenFaktury();
    TFTable *t = f->Table();
    t->SetConfirmUsrPost(true);
    // Makes the post fail the way a data rule would, with an error thrown before the record is
    // written.
    t->BeforePost = [](TDataSet *) { throw EDatabaseError(QStringLiteral("Chybí odběratel")); };
    t->Edit();
    t->FieldByName("Poznamka")->SetAsString("upravená");
    // The answers are used in order: "Yes" to the close question, then "OK" to the error message.
    boxes.push(IDYES);
    boxes.push(IDOK);
    Close(f);
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_EQ(boxes.texts()[1], "Nastala chyba: \nChybí odběratel");
    EXPECT_EQ(host->area->subWindowList().size(), 1);
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_TRUE(t->ConfirmUsrPost()) << "the confirmation is in force again after the failure";
    // Removes the throwing handler, since the table stays in use after this test's window.
    t->BeforePost = nullptr;
}

TEST_F(FormsTest, PassiveEditTimerStartsOnAKeyInEditOnlyWithTheLimitOn) {
    // Needs both the switch and a limit above zero: the switch with 0 seconds and 30 seconds
    // without the switch leave the timer off.
    struct Case {
        bool on;
        int seconds;
        bool running;
    } cases[] = {{true, 0, false}, {false, 30, false}, {true, 30, true}};
    TfmTestData *f = OpenFaktury();
    TFDBEdit *edit = f->Edit("Poznamka");
    for (const Case &c : cases) {
        host->Settings().SetTiEdEn(c.on);
        host->Settings().SetTiToEd(c.seconds);
        edit->setFocus();
        // A typed key is what puts the table into editing and starts the timer.
        QTest::keyClick(edit, Qt::Key_X);
        ASSERT_EQ(f->Table()->State(), dsEdit);
        EXPECT_EQ(f->EditTimer().isActive(), c.running) << c.on << " " << c.seconds;
        if (c.running) {
            // The setting is in seconds and the timer in milliseconds, so 30 becomes 30000.
            EXPECT_EQ(f->EditTimer().interval(), 30000);
        }
        // Also brings the table back to browsing, so the next case enters editing anew.
        f->Table()->Cancel();
        EXPECT_FALSE(f->EditTimer().isActive()) << "leaving the edit stops it";
    }
}

TEST_F(FormsTest, SingleUserIsNeverInterrupted) {
    host->sharedDataUsers = 1;
    host->Settings().SetTiToAb(0); // a countdown shown by mistake would end at once and tell
    TfmTestData *f = OpenFaktury();
    f->Table()->Edit();
    f->Table()->FieldByName("Poznamka")->SetAsString("dlouho");
    // Calls the expiry handler directly, so the test does not wait for the timer. With one user of
    // the data nobody is held up, and the edit goes on untouched.
    f->EditTimerExpired();
    EXPECT_EQ(f->Table()->State(), dsEdit);
    EXPECT_EQ(f->Table()->FieldByName("Poznamka")->AsString(), "dlouho");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FormsTest, CountdownRunningOutCancelsTheChangesAndTells) {
    host->sharedDataUsers = 2;
    // With a limit of 0 the countdown ends by itself, so no button needs pressing; the helper
    // below just reads the text.
    host->Settings().SetTiToAb(0);
    TfmTestData *f = OpenFaktury();
    f->Table()->Edit();
    f->Table()->FieldByName("Poznamka")->SetAsString("dlouho");
    // Answers the message that follows the countdown, so it has to be queued before the expiry.
    boxes.push(IDOK);
    QString seconds;
    AnswerCountdown(QString(), &seconds);
    f->EditTimerExpired();
    EXPECT_EQ(seconds, "0 sec");
    EXPECT_EQ(f->Table()->State(), dsBrowse);
    // The typed text is gone and the stored one is back.
    EXPECT_EQ(f->Table()->FieldByName("Poznamka")->AsString(), "první");
    EXPECT_EQ(boxes.texts(), QStringList{kTimedOutText});
}

// The countdown is a modal window like any other: a test's handler of the one door answers it.
TEST_F(FormsTest, CountdownPassesTheDoorOfModalWindows) {
    host->sharedDataUsers = 2;
    TfmTestData *f = OpenFaktury();
    TFTable *t = f->Table();
    t->Edit();
    t->FieldByName("Poznamka")->SetAsString("dveřmi");
    QStringList shown;
    // The handler takes the place of the modal loop, so no timer is needed to reach the button. It
    // notes the class of the window to prove which dialog came through.
    const auto previous = DialogService::setHandler([&](QWidget &window) {
        shown << QString::fromLatin1(window.metaObject()->className());
        window.findChild<QPushButton *>(QStringLiteral("btUlozit"))->click();
        // The click has already set the dialog's result; returning it tells the caller that saving
        // was chosen.
        return static_cast<QDialog &>(window).result();
    });
    f->EditTimerExpired();
    DialogService::setHandler(previous);
    EXPECT_EQ(shown, QStringList{QStringLiteral("TfmAbortEdit")});
    EXPECT_EQ(t->State(), dsBrowse);
    // The typed text stays, so the edit was posted and not cancelled.
    EXPECT_EQ(t->FieldByName("Poznamka")->AsString(), "dveřmi");
}

TEST_F(FormsTest, CountdownSavesOrGoesOn) {
    host->sharedDataUsers = 3;
    TfmTestData *f = OpenFaktury();
    TFTable *t = f->Table();
    t->Edit();
    t->FieldByName("Poznamka")->SetAsString("pokračuje");
    // Each expiry opens a new countdown, so a click is scheduled anew before each of the two
    // calls.
    AnswerCountdown("btDaleEditovat");
    f->EditTimerExpired();
    EXPECT_EQ(t->State(), dsEdit);
    // Going on with the edit starts the waiting time again, otherwise the record could stay held
    // without limit.
    EXPECT_TRUE(f->EditTimer().isActive()) << "the timer runs again";

    AnswerCountdown("btUlozit");
    f->EditTimerExpired();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->FieldByName("Poznamka")->AsString(), "pokračuje");
    // A message belongs to the timeout alone; a choice made by the user brings none.
    EXPECT_TRUE(boxes.shown().empty());
}
