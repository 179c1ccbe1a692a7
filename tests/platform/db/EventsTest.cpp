// Event order of the edit cycle, refusals from Before-events, and the error events.

#include "DbTestSupport.h"

#include "platform/db/TNumericFields.h"

#include <functional>

using namespace dbtest;

namespace {

// The fixture gives each test an open EV.DB keyed on Id, with rows 1 "a" and 2 "b" and the cursor
// on row 1. Tests that run through a list of cases call Reset before each one, so handlers, a
// pending edit or changed rows cannot carry over.
class EventsTest : public DbTest {
protected:
    void SetUp() override {
        create("EV.DB", {{"Id", ftInteger}, {"Name", ftString, 10}}, "Id");
        t = table("EV.DB");
        t->Open();
        fill(*t, {{1, "a"}, {2, "b"}});
        t->First();
    }
    // Back to the two rows, no handlers, browsing the first.
    void Reset() {
        // Handlers go first: the cancel, close and refill below would fire them, and one that
        // aborts would stop the reset halfway. The list covers the notify events only, not
        // OnPostError, OnEditError or OnDeleteError.
        for (TDataSetNotifyEvent *e :
             {&t->BeforeOpen, &t->AfterOpen, &t->BeforeClose, &t->AfterClose, &t->BeforeInsert,
              &t->AfterInsert, &t->BeforeEdit, &t->AfterEdit, &t->BeforePost, &t->AfterPost, &t->BeforeCancel,
              &t->AfterCancel, &t->BeforeDelete, &t->AfterDelete, &t->BeforeScroll, &t->AfterScroll,
              &t->BeforeRefresh, &t->AfterRefresh, &t->OnNewRecord})
            *e = nullptr;
        // The "close" case leaves the table closed, others leave an edit pending.
        if (t->Active())
            t->Cancel();
        t->Close();
        // The rows are rebuilt because cases post record 7, delete record 1 or rename it; with the
        // old rows still there, adding Id 1 again would break the key.
        t->EmptyTable();
        t->Open();
        fill(*t, {{1, "a"}, {2, "b"}});
        t->First();
    }
    TTable *t = nullptr;
};

// One operation and the events it must fire, as names parted by spaces. The whole string is
// compared, so an extra event fails the case just as a missing one does.
struct OrderCase {
    const char *name;
    std::function<void(TTable &)> run;
    const char *expected;
};

TEST_F(EventsTest, OperationsFireTheirEventsInOrder) {
    const OrderCase cases[] = {
        {"close", [](TTable &d) { d.Close(); }, "BeforeClose AfterClose"},
        {"open",
         [](TTable &d) {
             // The table is already open when the case starts, so it has to be closed first; that
             // is where the leading close pair comes from. The closing AfterScroll depends on
             // there being a record to show.
             d.Close();
             d.Open();
         },
         "BeforeClose AfterClose BeforeOpen AfterOpen AfterScroll"},
        {"next", [](TTable &d) { d.Next(); }, "BeforeScroll AfterScroll"},
        {"next past the end",
         [](TTable &d) {
             // Last accounts for the first scroll pair. Next then has nowhere to go, yet still
             // fires both events.
             d.Last();
             d.Next();
         },
         "BeforeScroll AfterScroll BeforeScroll AfterScroll"},
        {"insert", [](TTable &d) { d.Insert(); },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"},
        {"insert and post",
         [](TTable &d) {
             // The post adds its own pair and no further scroll.
             d.Insert();
             d.FieldByName("Id")->SetAsInteger(7);
             d.Post();
         },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforePost AfterPost"},
        {"edit and cancel",
         [](TTable &d) {
             d.Edit();
             d.Cancel();
         },
         "BeforeEdit AfterEdit BeforeCancel AfterCancel"},
        {"modified edit left by a move",
         [](TTable &d) {
             // The changed Name decides what the move does: the edit is posted before the scroll
             // starts. Row 1 now holds "x", which Reset undoes.
             d.Edit();
             d.FieldByName("Name")->SetAsString("x");
             d.Next();
         },
         "BeforeEdit AfterEdit BeforePost AfterPost BeforeScroll AfterScroll"},
        {"untouched insert left by a move",
         [](TTable &d) {
             // No field was set, so the move cancels the new record instead of posting it, and
             // only then scrolls.
             d.Insert();
             d.First();
         },
         "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforeCancel AfterCancel "
         "BeforeScroll AfterScroll"},
        {"delete", [](TTable &d) { d.Delete(); }, "BeforeDelete BeforeScroll AfterDelete AfterScroll"},
        {"refresh", [](TTable &d) { d.Refresh(); }, "BeforeRefresh AfterRefresh"},
        {"locate found", [](TTable &d) { d.Locate("Name", "b"); }, "BeforeScroll AfterScroll"},
        {"locate not found", [](TTable &d) { d.Locate("Name", "zz"); }, "BeforeScroll"},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset comes before the recorder, otherwise its own cancel, close, open and refill would
        // be counted among the events of the case.
        Reset();
        EventRecorder rec(*t);
        c.run(*t);
        EXPECT_EQ(rec.take(), QString::fromLatin1(c.expected));
    }
}

TEST_F(EventsTest, OpenOfAnEmptyTableFiresNoAfterScrollAndEditInserts) {
    create("EMPTY.DB", {{"Id", ftInteger}}, "Id");
    TTable *e = table("EMPTY.DB");
    EventRecorder rec(*e);
    e->Open();
    EXPECT_EQ(rec.take(), "BeforeOpen AfterOpen");
    EXPECT_TRUE(e->IsEmpty() && e->Bof() && e->Eof());
    // With no record to edit, Edit turns into an insert: the insert events fire and BeforeEdit
    // does not. The second take returns only what came after the first.
    e->Edit();
    EXPECT_EQ(e->State(), dsInsert);
    EXPECT_EQ(rec.take(), "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll");
}

// An EAbort from a Before-event stops the operation; the dataset stays as it was.
TEST_F(EventsTest, AbortInABeforeEventLeavesTheDataSetWhereItWas) {
    // The member pointer names the Before-event that refuses. The state is the one expected after
    // the abort: dsBrowse for operations begun while browsing, dsEdit for post and cancel, which
    // are refused in the middle of an edit.
    struct Case {
        const char *name;
        TDataSetNotifyEvent TDataSet::*event;
        std::function<void(TTable &)> run;
        TDataSetState state;
    };
    const Case cases[] = {
        {"insert", &TDataSet::BeforeInsert, [](TTable &d) { d.Insert(); }, dsBrowse},
        {"edit", &TDataSet::BeforeEdit, [](TTable &d) { d.Edit(); }, dsBrowse},
        {"delete", &TDataSet::BeforeDelete, [](TTable &d) { d.Delete(); }, dsBrowse},
        {"scroll", &TDataSet::BeforeScroll, [](TTable &d) { d.Next(); }, dsBrowse},
        {"close", &TDataSet::BeforeClose, [](TTable &d) { d.Close(); }, dsBrowse},
        {"post", &TDataSet::BeforePost,
         [](TTable &d) {
             // Edit goes through, as only BeforePost refuses. The new name stays pending until the
             // loop's Cancel drops it, so the column check must still find "a".
             d.Edit();
             d.FieldByName("Name")->SetAsString("zmena");
             d.Post();
         },
         dsEdit},
        {"cancel", &TDataSet::BeforeCancel,
         [](TTable &d) {
             d.Edit();
             d.Cancel();
         },
         dsEdit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Set after Reset, which would clear it.
        t->*c.event = [](TDataSet *) { throw EAbort(); };
        EXPECT_THROW(c.run(*t), EAbort);
        EXPECT_EQ(t->State(), c.state);
        // Must be cleared before the cleanup Cancel; in the "cancel" case the handler would abort
        // that one as well.
        t->*c.event = nullptr;
        t->Cancel();
        EXPECT_EQ(t->RecordCount(), 2);
        EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1);
        EXPECT_EQ(column(*t, "Name"), QStringList({"a", "b"}));
    }
    // Open has to start from a closed table, so it does not fit the loop; Active is checked
    // instead of a state.
    t->Close();
    t->BeforeOpen = [](TDataSet *) { throw EAbort(); };
    EXPECT_THROW(t->Open(), EAbort);
    EXPECT_FALSE(t->Active());
}

// A BeforePost handler that ends the edit itself (posting or cancelling) ends the outer post:
// nothing more is written and AfterPost does not fire again.
TEST_F(EventsTest, APostEndedByBeforePostWritesNothingMore) {
    int afterPost = 0;
    t->AfterPost = [&](TDataSet *) { ++afterPost; };
    // The handler removes itself first, or the inner Post would call it again without end. The
    // inner Post writes record 3 and fires AfterPost; the outer one then finds the edit over.
    t->BeforePost = [](TDataSet *d) {
        d->BeforePost = nullptr;
        d->Post();
    };
    t->Insert();
    t->FieldByName("Id")->SetAsInteger(3);
    t->Post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecordCount(), 3);

    // Here the outer Post returns without an error although record 4 was dropped: the count stays
    // at 3 and afterPost at 1.
    t->BeforePost = [](TDataSet *d) { d->Cancel(); };
    t->Insert();
    t->FieldByName("Id")->SetAsInteger(4);
    t->Post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecordCount(), 3);
}

TEST_F(EventsTest, PostErrorActionsFailAbortAndRetry) {
    // Id 1 is taken by row "a", so this Post fails on the key unless a handler changes the Id.
    auto insertDuplicate = [&] {
        t->Insert();
        t->FieldByName("Id")->SetAsInteger(1);
        t->FieldByName("Name")->SetAsString("dup");
        t->Post();
    };
    // fail: the engine's key violation reaches the caller; the record stays in insert state
    try {
        insertDuplicate();
        FAIL() << "no key violation";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), dbierr::KeyViol);
        EXPECT_EQ(e.ErrorCode(), 9729);
    }
    // The refused record keeps its values, so a user could correct it and post again; the test has
    // to cancel it before the next attempt.
    EXPECT_EQ(t->State(), dsInsert);
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "dup");
    t->Cancel();

    // abort: the silent abort instead of the engine's message
    t->OnPostError = [](TDataSet *, EDatabaseError &, TDataAction &action) { action = daAbort; };
    EXPECT_THROW(insertDuplicate(), EAbort);
    EXPECT_EQ(t->State(), dsInsert);
    t->Cancel();

    // retry: the handler mends the key and the post is tried again
    int calls = 0;
    // The retry works only because the key changes from 1 to 10 first; with the same key the post
    // would fail again and call the handler again. One call proves the second try went through.
    t->OnPostError = [&](TDataSet *d, EDatabaseError &e, TDataAction &action) {
        ++calls;
        ASSERT_NE(dynamic_cast<EDBEngineError *>(&e), nullptr);
        d->FieldByName("Id")->SetAsInteger(10);
        action = daRetry;
    };
    insertDuplicate();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(column(*t, "Id"), QStringList({"1", "2", "10"}));
    EXPECT_EQ(column(*t, "Name"), QStringList({"a", "b", "dup"}));
}

// A record deleted through another table object: Edit and Delete fail through their events.
TEST_F(EventsTest, EditAndDeleteErrorsGoThroughTheirEvents) {
    // A second table object on the same file deletes record 1 while t still shows it, so t learns
    // of the loss only when it tries to edit or delete.
    TTable *other = table("EV.DB");
    other->Open();
    other->Delete(); // the record t shows
    QStringList seen;
    t->OnEditError = [&](TDataSet *, EDatabaseError &e, TDataAction &action) {
        seen << QStringLiteral("edit %1").arg(dynamic_cast<EDBEngineError &>(e).ErrorCode());
        action = daAbort;
    };
    t->OnDeleteError = [&](TDataSet *, EDatabaseError &, TDataAction &action) {
        seen << "delete";
        action = daFail;
    };
    // daAbort turns the engine error into the silent EAbort, while daFail below lets the error
    // itself reach the caller.
    EXPECT_THROW(t->Edit(), EAbort);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_THROW(t->Delete(), EDatabaseError);
    EXPECT_EQ(seen, QStringList({"edit 8710", "delete"}));
    // Refresh drops the vanished record and lands on Id 2, the only one left.
    t->Refresh();
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 2);
    EXPECT_EQ(t->RecordCount(), 1);
}

TEST_F(EventsTest, AnErrorInOnNewRecordReturnsToBrowse) {
    t->OnNewRecord = [](TDataSet *) { throw EDatabaseError("nelze"); };
    // The error comes when the insert has already begun, so the dataset must undo it: back to
    // browsing, with still two rows.
    EXPECT_THROW(t->Append(), EDatabaseError);
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST_F(EventsTest, ValuesSetInOnNewRecordAreDefaultsNotChanges) {
    t->OnNewRecord = [](TDataSet *d) { d->FieldByName("Name")->SetAsString("nový"); };
    t->Insert();
    // Modified stays false although Name has a value. If the handler's values counted as changes,
    // the First below would post the record instead of dropping it.
    EXPECT_FALSE(t->Modified());
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "nový");
    t->First(); // an untouched new record is dropped
    EXPECT_EQ(t->RecordCount(), 2);
}

} // namespace
