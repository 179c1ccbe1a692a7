// TFTable: order of the user and system events, questions and refusals, null fill, continuous
// entry, batch mode with the exclusive reopen, and TStoreEvents.

#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/StoreEvents.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedResponder.h"

#include <functional>

using namespace dbtest;

namespace {

// The whole question that Post asks, compared character for character, so a changed line break
// fails the test as well.
const QString kPostQuestion =
    QStringLiteral("Chcete uložit rozpracovaný záznam?\n\nAno - uložit záznam\nNe - pokračovat v editaci");

// Fixture with a three-row table opened as the TFTable under test. The rows are written by a plain
// TTable, so setting up raises no questions and fires no handlers of t. Tests drive t, watch its
// events through a recorder or counters, and read the result back with Stored, which uses a second
// table and so sees what was posted, not what t holds in its edit buffer.
class FTableTest : public DbTest {
protected:
    void SetUp() override {
        create("ZAK.DB",
               {{"Id", ftInteger},
                {"Name", ftString, 20},
                {"Qty", ftInteger},
                {"Ok", ftBoolean},
                {"Day", ftDate},
                {"Small", ftSmallint},
                {"Castka", ftFloat},
                {"Cena", ftCurrency},
                {"Kurs", ftBCD, 2}},
               "Id");
        TTable *plain = table("ZAK.DB");
        plain->Open();
        fill(*plain, {{1, "a", 5, true}, {2, "b", 6, false}, {3, "c", 7, true}});
        // Closed before t opens, so the plain table does not stay behind as a second user of the
        // file when a test asks for exclusive access.
        plain->Close();
        t.SetDatabaseName(folder());
        // Given in lower case on purpose: a later test expects to read it back as ZAK.DB.
        t.SetTableName("zak.db");
        // The questions of Post and Delete use this label as their caption.
        t.SetDisplayLabel("Zakázky");
        t.Open();
    }
    // The records as stored, read by a table of its own.
    QStringList Stored(const QString &field) {
        TTable *other = table("ZAK.DB");
        other->Open();
        QStringList out = column(*other, field);
        // Closed at once for the same reason: a reader left open would stand in the way of an
        // exclusive open.
        other->Close();
        return out;
    }
    // Records the system twins into the same list as the user's events.
    void RecordSystemEvents(EventRecorder &rec) {
        // The handlers keep a reference to the recorder, so the recorder has to live for as long
        // as t can still fire them.
        auto sys = [&rec](const char *name) { return [&rec, name](TDataSet *) { rec.events << name; }; };
        t.OnSysNewRecord = sys("SysNewRecord");
        t.OnSysBeforeEdit = sys("SysBeforeEdit");
        t.OnSysBeforePost = sys("SysBeforePost");
        t.OnSysBeforeDelete = sys("SysBeforeDelete");
    }

    TFTable t;
};

// Answers Yes to every box and writes "Ask" into the event list, so questions show their place
// among the events.
class AskingLog {
public:
    // Takes over the program-wide message handler and keeps a reference to the list, so the list
    // must outlive this object.
    explicit AskingLog(QStringList &events) {
        m_previous = MessageService::setHandler([&events](const MessageRequest &) {
            events << "Ask";
            return IDYES;
        });
    }
    // Puts the earlier handler back even when a test leaves early, so later tests do not get Yes
    // to their questions.
    ~AskingLog() { MessageService::setHandler(m_previous); }

private:
    MessageService::Handler m_previous;
};

// Fixes the exact order of events for five operations. The question comes at different places:
// Post asks before any BeforePost handler, while Delete asks after SysBeforeDelete but before the
// user's BeforeDelete.
TEST_F(FTableTest, SystemTwinsAndQuestionsTakeTheirPlaceAmongTheUserEvents) {
    struct Case {
        const char *name;
        // Brings the table into the state the operation needs. Its own events are thrown away, so
        // the expected text lists just what run causes.
        std::function<void(TFTable &)> prepare;
        std::function<void(TFTable &)> run;
        const char *expected;
    } cases[] = {
        {"insert", [](TFTable &) {}, [](TFTable &d) { d.Insert(); },
         "BeforeInsert BeforeScroll OnNewRecord SysNewRecord AfterInsert AfterScroll"},
        {"edit", [](TFTable &) {}, [](TFTable &d) { d.Edit(); }, "BeforeEdit SysBeforeEdit AfterEdit"},
        {"post",
         [](TFTable &d) {
             d.Edit();
             d.FieldByName("Name")->SetAsString("x");
         },
         [](TFTable &d) { d.Post(); }, "Ask BeforePost SysBeforePost AfterPost"},
        {"delete", [](TFTable &) {}, [](TFTable &d) { d.Delete(); },
         "SysBeforeDelete Ask BeforeDelete BeforeScroll AfterDelete AfterScroll"},
        {"cancel", [](TFTable &d) { d.Edit(); }, [](TFTable &d) { d.Cancel(); }, "BeforeCancel AfterCancel"},
    };
    EventRecorder rec(t);
    RecordSystemEvents(rec);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases move the cursor, and one deletes a record, so each case starts again from
        // the first record.
        t.First();
        c.prepare(t);
        // Cleared after the preparation and before the question handler is installed, so the Edit
        // needed for the post case does not appear in the list.
        rec.events.clear();
        AskingLog asking(rec.events);
        c.run(t);
        EXPECT_EQ(rec.take(), c.expected);
        // The insert and edit cases leave the table in an editing state. It is cancelled here so
        // that the next case begins in browse.
        if (t.State() != dsBrowse)
            t.Cancel();
    }
}

// Answering No ends the operation with EAbort, the exception that by convention shows no message.
// The test checks that the state, the typed text and the stored rows are left as they were.
TEST_F(FTableTest, QuestionsAnsweredNoAbortSilentlyAndLeaveTheDataAlone) {
    EventRecorder rec(t);
    RecordSystemEvents(rec);

    t.Edit();
    t.FieldByName("Name")->SetAsString("x");
    rec.events.clear();
    {
        // Scripts one answer and lives just for this block, so the later delete question has to be
        // answered by a responder of its own.
        ScriptedResponder responder{IDNO};
        EXPECT_THROW(t.Post(), EAbort);
        // Asserted, because the checks below read the first box and need it to exist.
        ASSERT_EQ(responder.shown().size(), 1u);
        EXPECT_EQ(responder.shown()[0].text, kPostQuestion);
        EXPECT_EQ(responder.shown()[0].caption, "Zakázky");
        EXPECT_EQ(responder.shown()[0].flags, mb::YESNO | mb::ICONQUESTION);
    }
    EXPECT_EQ(t.State(), dsEdit); // still editing, as typed
    EXPECT_EQ(t.FieldByName("Name")->AsString(), "x");
    EXPECT_EQ(rec.take(), ""); // not even the user's BeforePost ran
    t.Cancel();

    rec.events.clear();
    {
        ScriptedResponder responder{IDNO};
        EXPECT_THROW(t.Delete(), EAbort);
        ASSERT_EQ(responder.shown().size(), 1u);
        EXPECT_EQ(responder.shown()[0].text, "Smazat záznam?");
        EXPECT_EQ(responder.shown()[0].caption, "Zakázky");
        EXPECT_EQ(responder.shown()[0].flags, mb::YESNO | mb::ICONQUESTION);
    }
    EXPECT_EQ(rec.take(), "SysBeforeDelete"); // the system twin asked first; the user's never ran
    // Covers both refusals: the typed "x" was not written and the first record was not deleted.
    EXPECT_EQ(Stored("Name"), QStringList({"a", "b", "c"}));
}

// The refusal comes before the question and before the handlers, so a forbidden operation cannot
// have side effects from event code.
TEST_F(FTableTest, ExtendedModeRefusesBeforeAnythingRuns) {
    EventRecorder rec(t);
    RecordSystemEvents(rec);
    ScriptedResponder responder; // a question would fail the test

    t.SetExMode(emNoInsert);
    EXPECT_THROW(t.Insert(), EAbort);
    EXPECT_THROW(t.Append(), EAbort);
    // The modes are flags joined by |, here forbidding both operations at once.
    t.SetExMode(emNoDelete | emNoInsert);
    EXPECT_THROW(t.Delete(), EAbort);
    EXPECT_EQ(rec.take(), ""); // neither the user's nor the system's handlers ran
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(Stored("Id"), QStringList({"1", "2", "3"}));

    // Setting a mode replaces the earlier one and does not add to it, so emNoInsert is gone after
    // this call.
    t.SetExMode(emNoDelete); // inserting is allowed again
    t.Insert();
    EXPECT_EQ(t.State(), dsInsert);
}

// Posts one record with just its key set, once with filling on and once with it off, and reads it
// back through a second table.
TEST_F(FTableTest, EmptyFieldsAreFilledBeforeThePostUnlessSwitchedOff) {
    t.SetConfirmUsrPost(false);
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill);
        t.SetInitNullValues(fill);
        // A key of its own for each pass, because the record from the first pass is still in the
        // table during the second.
        const int id = fill ? 10 : 11;
        t.Append();
        t.FieldByName("Id")->SetAsInteger(id);
        t.Post();
        TTable *other = table("ZAK.DB");
        other->Open();
        // Asserted, because the reads below would otherwise look at some other record.
        ASSERT_TRUE(other->Locate("Id", id));
        for (const char *numeric : {"Qty", "Small"})
            EXPECT_EQ(other->FieldByName(numeric)->AsVariant(), fill ? QVariant(0) : QVariant()) << numeric;
        // Kept apart from the whole-number fields because the expected value here is 0.0 and not
        // the integer 0.
        for (const char *numeric : {"Castka", "Cena", "Kurs"})
            EXPECT_EQ(other->FieldByName(numeric)->AsVariant(), fill ? QVariant(0.0) : QVariant()) << numeric;
        EXPECT_EQ(other->FieldByName("Ok")->AsVariant(), fill ? QVariant(false) : QVariant());
        EXPECT_EQ(other->FieldByName("Name")->AsString(), ""); // blank text is Null in the file
        EXPECT_TRUE(other->FieldByName("Day")->IsNull());      // dates are never filled
        other->Close();
    }
}

// A BeforePost handler may itself post or cancel. The outer Post must then notice that the edit is
// over and stop, without running the system twin or AfterPost a second time.
TEST_F(FTableTest, BeforePostHandlerThatEndsTheEditItselfEndsThePost) {
    t.SetConfirmUsrPost(false);
    for (bool posts : {true, false}) {
        SCOPED_TRACE(posts ? "posts" : "cancels");
        int sysPosts = 0, afterPosts = 0, depth = 0;
        t.OnSysBeforePost = [&](TDataSet *) { ++sysPosts; };
        t.AfterPost = [&](TDataSet *) { ++afterPosts; };
        // The nested Post fires this handler again. The depth counter makes that second call do
        // nothing, so the nested Post goes through to the file and the calls do not go on without
        // end.
        t.BeforePost = [&](TDataSet *) {
            if (depth++ == 0) {
                if (posts)
                    t.Post();
                else
                    t.Cancel();
            }
        };
        t.First();
        t.Edit();
        t.FieldByName("Name")->SetAsString(posts ? "posted" : "dropped");
        t.Post();
        EXPECT_EQ(t.State(), dsBrowse);
        // One when the handler posts, from the nested Post alone, and zero when it cancels. An
        // outer Post that carried on would make it two or one.
        EXPECT_EQ(sysPosts, posts ? 1 : 0);
        EXPECT_EQ(afterPosts, posts ? 1 : 0);
        // In the second pass this still reads the name stored by the first, since "dropped" was
        // cancelled before it could be written.
        EXPECT_EQ(Stored("Name").front(), "posted"); // the cancelled edit wrote nothing
    }
}

// Follows the mode through its whole life: switched on from browse, kept across a post, ended by a
// cancel, switched on during an edit, and switched off with a typed record waiting.
TEST_F(FTableTest, ContinuousEntryAppendsAfterEveryPostUntilACancel) {
    t.SetConfirmUsrPost(false);
    EXPECT_THROW(t.SetAppendMode(false), EAssertionFailed); // already off
    t.SetAppendMode(true);
    EXPECT_EQ(t.State(), dsInsert);
    t.FieldByName("Id")->SetAsInteger(20);
    // EAbort does not mean failure here. Record 20 is stored, as the list further down shows, and
    // the table already stands on the next new record.
    EXPECT_THROW(t.Post(), EAbort); // the caller of Post learns that it goes on
    EXPECT_EQ(t.State(), dsInsert);
    // The new record counts as untouched, although the table is in insert state.
    EXPECT_FALSE(t.Modified());
    EXPECT_TRUE(t.AppendMode());

    t.SetTag(100); // a duplication routine cancels and re-inserts: the mode survives
    t.Cancel();
    EXPECT_TRUE(t.AppendMode());
    t.SetTag(0);
    t.Append();
    // With the tag back at 0 a cancel ends the mode, unlike the cancel above with the tag at 100.
    t.Cancel();
    EXPECT_FALSE(t.AppendMode());
    EXPECT_EQ(Stored("Id"), QStringList({"1", "2", "3", "20"}));

    // Switched on while editing: the change is posted first, then a new record begins.
    t.First();
    t.Edit();
    t.FieldByName("Name")->SetAsString("changed");
    // Here the post inside the call raises nothing to the caller, unlike a Post made while the
    // mode is already on.
    t.SetAppendMode(true);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(Stored("Name").front(), "changed");
    // Switched off with a typed record: it is posted and no further one begins.
    t.FieldByName("Id")->SetAsInteger(21);
    t.SetAppendMode(false);
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(Stored("Id").last(), "21");

    // A refused Append leaves continuous entry off without a message.
    t.SetExMode(emNoInsert);
    // Append itself throws EAbort under this mode, as an earlier test shows. SetAppendMode lets no
    // exception out, so the caller has to read AppendMode to learn that it was refused.
    t.SetAppendMode(true);
    EXPECT_FALSE(t.AppendMode());
    EXPECT_EQ(t.State(), dsBrowse);
}

// EditBookmark holds the record being edited and outlives the cancel. Moving to another record
// clears it, and an insert does not set it, so after a cancel an empty one points to an insert.
TEST_F(FTableTest, BookmarksOfTheEditAndOfTheLastPosition) {
    t.First();
    const TBookmark first = t.GetBookmark();
    EXPECT_EQ(t.LastBookmark(), first);
    t.Edit();
    EXPECT_EQ(t.EditBookmark(), first);
    t.Cancel(); // after a cancel the edit bookmark tells an edit from an insert
    EXPECT_EQ(t.EditBookmark(), first);
    t.Next();
    EXPECT_TRUE(t.EditBookmark().isEmpty());
    EXPECT_EQ(t.LastBookmark(), t.GetBookmark());
    t.Insert();
    t.Cancel();
    EXPECT_TRUE(t.EditBookmark().isEmpty());
}

// The last part of the path alone is changed: "/Sub/cPokl" becomes "/Sub/CPOKL", while "Sub" and
// the folder before it keep their letters.
TEST_F(FTableTest, TableNameIsUpperCasedButFoldersKeepTheirSpelling) {
    TFTable other;
    other.SetTableName("zak.db");
    EXPECT_EQ(other.TableName(), "ZAK.DB");
    other.SetTableName(folder() + "/Sub/cPokl");
    EXPECT_EQ(other.TableName(), folder() + "/Sub/CPOKL");
    EXPECT_EQ(t.TableName(), "ZAK.DB");
}

TEST_F(FTableTest, IntervalTestAnswersTrueWithoutAHandler) {
    EXPECT_TRUE(t.DoIsInDTInterval());
    // The handler answers through its reference argument. Without a handler the answer is true, so
    // a table with no interval set up leaves nothing out.
    t.OnIsInDTInterval = [](TFTable *, bool &isIn) { isIn = false; };
    EXPECT_FALSE(t.DoIsInDTInterval());
}

// --- batch mode ----------------------------------------------------------------------------

class BatchTest : public FTableTest {
protected:
    // Gives t five counting handlers, a filter and automatic calculation, so that a batch has
    // something to switch off and to restore. The base SetUp has to come first, because it creates
    // the file and opens t.
    void SetUp() override {
        FTableTest::SetUp();
        // Persistent fields, as a data module declares them: their handlers outlive a Close.
        t.Close();
        // The name is set before the field joins the dataset, and t is closed at that time, as
        // persistent fields are attached to a closed dataset.
        auto add = [this](TField *f, const char *name) {
            f->SetFieldName(name);
            f->SetDataSet(&t);
        };
        add(new TIntegerField(&module), "Id");
        add(new TStringField(&module), "Name");
        add(new TIntegerField(&module), "Qty");
        add(new TBooleanField(&module), "Ok");
        add(new TDateField(&module), "Day");
        t.Open();
        t.BeforePost = [this](TDataSet *) { ++calls; };
        t.AfterScroll = [this](TDataSet *) { ++calls; };
        // Accepts each record, so the expression below alone decides the rows: Qty>5 keeps 6 and 7
        // and drops 5, which leaves two of three.
        t.SetOnFilterRecord([this](TDataSet *, bool &accept) {
            ++calls;
            accept = true;
        });
        t.FieldByName("Name")->OnValidate = [this](TField *) { ++calls; };
        t.FieldByName("Qty")->OnGetText = [this](TField *, QString &text, bool) {
            ++calls;
            text = "n";
        };
        t.SetFilter("Qty>5");
        t.SetFiltered(true);
        t.SetAutoCalcFields(true);
    }
    // Every handler fires once and every setting is as before.
    void ExpectRestored(bool active, bool exclusive) {
        EXPECT_EQ(t.Active(), active);
        EXPECT_EQ(t.Exclusive(), exclusive);
        EXPECT_TRUE(t.Filtered());
        EXPECT_TRUE(t.ConfirmUsrPost());
        EXPECT_TRUE(t.AutoCalcFields());
        EXPECT_TRUE(t.FlushAfterPost());
        EXPECT_FALSE(t.ControlsDisabled());
        // Reopening and moving may have raised the count already, so it starts from zero before
        // the handlers are called by hand.
        calls = 0;
        t.BeforePost(&t);
        t.AfterScroll(&t);
        bool accept = false;
        t.OnFilterRecord()(&t, accept);
        // The counting handlers do not look at the field they are given, so a null pointer will
        // do. It also works on a closed table, as the fields are persistent.
        t.FieldByName("Name")->OnValidate(nullptr);
        QString text;
        t.FieldByName("Qty")->OnGetText(nullptr, text, true);
        // One for each of the five handlers set in SetUp, so one that was not put back leaves the
        // number short.
        EXPECT_EQ(calls, 5);
    }
    QObject module;
    int calls = 0;
};

TEST_F(BatchTest, BatchSwitchesEverythingOffAndBackOn) {
    // Opening and filtering in SetUp may have fired handlers. From here on the count must stay at
    // zero until the batch ends.
    calls = 0;
    ASSERT_TRUE(t.OpenForBatch(false));
    EXPECT_FALSE(t.Filtered());
    EXPECT_FALSE(t.ConfirmUsrPost());
    EXPECT_FALSE(t.AutoCalcFields());
    EXPECT_FALSE(t.FlushAfterPost());
    EXPECT_TRUE(t.ControlsDisabled());
    EXPECT_FALSE(t.BeforePost);
    EXPECT_FALSE(t.OnFilterRecord());
    EXPECT_FALSE(t.FieldByName("Name")->OnValidate);
    EXPECT_EQ(t.RecordCount(), 3); // the filter is off
    {
        // Has no answers prepared, so a question from Post would fail the test.
        ScriptedResponder responder; // no question while posting in a batch
        t.Last();
        t.Edit();
        t.FieldByName("Name")->SetAsString("batch");
        t.Post();
    }
    // Moving to the last record, setting the name and posting would each have called a handler
    // outside a batch.
    EXPECT_EQ(calls, 0);
    EXPECT_THROW(t.OpenForBatch(false), EAssertionFailed); // batches do not nest
    t.CloseForBatch();
    ExpectRestored(true, false);
    EXPECT_EQ(t.RecordCount(), 2); // Qty>5 again
    // A close needs an open batch before it, just as a second open is refused while one is
    // running.
    EXPECT_THROW(t.CloseForBatch(), EAssertionFailed);
}

// The table is held exclusively by another one in the same program. The first half gives up on
// Cancel, the second retries on OK.
TEST_F(BatchTest, RefusedExclusiveReopenRestoresEverything) {
    t.Close();
    TTable *holder = table("ZAK.DB");
    holder->SetExclusive(true);
    holder->Open();
    {
        ScriptedResponder responder{IDCANCEL};
        EXPECT_FALSE(t.OpenForBatch(true));
        ASSERT_EQ(responder.shown().size(), 1u);
        EXPECT_TRUE(responder.shown()[0].text.endsWith("\nZkusit znovu ?"));
        // Longer than the closing question alone, so some text about the failure must stand before
        // it.
        EXPECT_GT(responder.shown()[0].text.size(), QStringLiteral("\nZkusit znovu ?").size());
        EXPECT_EQ(responder.shown()[0].caption, MsgCaption(QString()));
        EXPECT_EQ(responder.shown()[0].flags, mb::OKCANCEL | mb::ICONINFORMATION);
    }
    ExpectRestored(false, false);

    // The other program lets go while the question is open: OK retries and succeeds.
    int asked = 0;
    // Closes the holder before answering, so the retry that follows OK finds the file free. One
    // question is therefore enough.
    MessageService::Handler previous = MessageService::setHandler([&](const MessageRequest &) {
        ++asked;
        holder->Close();
        return IDOK;
    });
    const bool opened = t.OpenForBatch(true);
    // Restored before the assertion, because a failed ASSERT_TRUE leaves the test at once and the
    // handler would stay behind with references to dead locals.
    MessageService::setHandler(previous);
    ASSERT_TRUE(opened);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(t.Active());
    EXPECT_TRUE(t.Exclusive());
    t.CloseForBatch();
    ExpectRestored(false, false); // closed and shared, as before
}

// The table is open here and another program has it open too: the exclusive reopen is refused,
// and giving up must not pass for success with the table still shared.
TEST_F(BatchTest, RefusedExclusiveReopenOfAnOpenTableReportsFailure) {
    // The child opens the table shared, reports with 'o' and then waits, which keeps the file in
    // use until the parent sends its letter.
    ChildProcess other([&](const ChildProcess::Link &link) {
        TTable held;
        held.SetTableName(folder() + QStringLiteral("/ZAK.DB"));
        held.Open();
        link.tell('o');
        link.await();
        return 0;
    });
    // Without this wait the exclusive reopen could run before the child has the table open, and
    // would succeed.
    ASSERT_EQ(other.await(), 'o');
    {
        ScriptedResponder responder{IDCANCEL};
        EXPECT_FALSE(t.OpenForBatch(true));
        EXPECT_EQ(responder.shown().size(), 1u);
    }
    // The attempt had to give up the shared opening of t first, so this checks that it was opened
    // again with its filter and handlers.
    ExpectRestored(true, false);
    EXPECT_EQ(t.RecordCount(), 2); // open and filtered as before
    {
        ScriptedResponder responder{IDCANCEL};
        // The same refusal without a batch around it: the result is false and the table is left
        // open and shared.
        EXPECT_FALSE(t.OpenExclusive());
    }
    EXPECT_TRUE(t.Active());
    EXPECT_FALSE(t.Exclusive());
    // Lets the child go on to its end. Its exit code of 0 then shows that opening the table there
    // did not fail.
    other.tell('q');
    EXPECT_EQ(other.wait(), 0);
}

TEST_F(BatchTest, ExclusiveReopenOfAnOpenTableGoesBackToShared) {
    ASSERT_TRUE(t.OpenForBatch(true));
    EXPECT_TRUE(t.Exclusive());
    EXPECT_TRUE(t.OpenExclusive()); // already exclusive: nothing to do
    t.CloseForBatch();
    ExpectRestored(true, false);
    TTable *other = table("ZAK.DB");
    // A shared open would be refused if the batch had left t exclusive.
    EXPECT_NO_THROW(other->Open()); // nobody holds it exclusively any more
}

// Needs no file: the handlers are set on a table that is never opened, and are checked for
// presence or called directly.
TEST(StoreEvents, FlagsChooseWhatIsClearedAndEverythingComesBack) {
    TFTable t;
    int calls = 0;
    auto count = [&](TDataSet *) { ++calls; };
    t.BeforePost = count;
    t.AfterPost = count;
    t.BeforeRefresh = count;
    t.OnPostError = [&](TDataSet *, EDatabaseError &, TDataAction &) { ++calls; };

    TStoreEvents store(&t);
    store.DetachTable(se::BeforePost | se::OnPostError);
    EXPECT_FALSE(t.BeforePost);
    EXPECT_FALSE(t.OnPostError);
    EXPECT_TRUE(t.AfterPost); // not selected: kept on the table as well
    // Table events can be detached once until they are attached again, even when the second call
    // names a different event.
    EXPECT_THROW(store.DetachTable(se::AfterPost), EAssertionFailed);
    store.AttachTable();
    EXPECT_THROW(store.AttachTable(), EAssertionFailed);
    EXPECT_TRUE(t.BeforePost && t.AfterPost && t.OnPostError);

    store.DetachTable(se::AllTableEvents);
    EXPECT_FALSE(t.BeforePost || t.AfterPost || t.OnPostError);
    EXPECT_TRUE(t.BeforeRefresh); // refresh events are not kept
    store.AttachTable();
    t.BeforePost(&t);
    t.AfterPost(&t);
    // Two direct calls give two, so each handler came back once, and detaching and attaching did
    // not fire any.
    EXPECT_EQ(calls, 2);
}

// Field events may be detached in several steps as long as the kinds differ. The same kind twice
// is refused, and one AttachFields brings back both.
TEST_F(FTableTest, StoreEventsDetachesFieldEventsByKind) {
    TField *name = t.FieldByName("Name");
    name->OnValidate = [](TField *) {};
    name->OnChange = [](TField *) {};
    TStoreEvents store(&t);
    store.DetachFields(se::OnValidate);
    EXPECT_FALSE(name->OnValidate);
    EXPECT_TRUE(name->OnChange);
    EXPECT_THROW(store.DetachFields(se::OnValidate), EAssertionFailed);
    store.DetachFields(se::OnChange);
    EXPECT_FALSE(name->OnChange);
    store.AttachFields();
    EXPECT_TRUE(name->OnValidate && name->OnChange);
}

} // namespace
