// A table class of the program's own kind builds on TTable through its protected dispatchers:
// steps of its own around the user's events, a refusal by the silent abort, a post that appends
// the next record, nulls filled before a post.

#include "DbTestSupport.h"

#include "platform/db/TBooleanField.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"

using namespace dbtest;

namespace {

class OwnTable : public TTable {
public:
    using TTable::TTable;
    QStringList log;
    bool confirm = true;
    bool appendMode = false;
    TBookmark editBookmark;
    TDataSetNotifyEvent OnSysNewRecord;

protected:
    void DoOnNewRecord() override {
        TTable::DoOnNewRecord(); // master-link fields, then the user's handler
        if (OnSysNewRecord)
            OnSysNewRecord(this);
    }
    void DoBeforeEdit() override {
        editBookmark = GetBookmark();
        TTable::DoBeforeEdit();
    }
    void DoBeforePost() override {
        if (!confirm)
            throw EAbort();
        TTable::DoBeforePost();
        for (TField *f : Fields()) {             // nulls filled before the write
            if (!f->IsNull() || !f->CanModify()) // the autoincrement field is the engine's
                continue;
            if (qobject_cast<TNumericField *>(f))
                f->SetAsInteger(0);
            else if (qobject_cast<TStringField *>(f))
                f->SetAsString(QString());
            else if (qobject_cast<TBooleanField *>(f))
                f->SetAsBoolean(false);
        }
    }
    void InternalPost(TRecordBuffer &record, bool inserting) override {
        log << (inserting ? "write insert" : "write edit");
        TTable::InternalPost(record, inserting);
    }
    void DoAfterPost() override {
        FlushBuffers();
        TTable::DoAfterPost();
        if (appendMode) {
            Append();
            throw EAbort();
        }
    }
};

class DescendantTest : public DbTest {
protected:
    void SetUp() override {
        create("O.DB",
               {{"Id", ftAutoInc},
                {"Name", ftString, 10},
                {"Qty", ftInteger},
                {"Ok", ftBoolean},
                {"Day", ftDate}},
               "Id");
        t.SetDatabaseName(folder());
        t.SetTableName("O.DB");
        t.Open();
    }
    OwnTable t;
};

TEST_F(DescendantTest, OwnStepsAroundTheUserEvents) {
    t.OnNewRecord = [&](TDataSet *) { t.log << "user new"; };
    t.OnSysNewRecord = [&](TDataSet *) { t.log << "system new"; };
    t.BeforePost = [&](TDataSet *) { t.log << "user before post"; };
    t.Append();
    t.FieldByName("Name")->SetAsString("a");
    t.Post();
    EXPECT_EQ(t.log, QStringList({"user new", "system new", "user before post", "write insert"}));
    // Nulls were filled, except the date.
    EXPECT_EQ(t.FieldByName("Qty")->AsVariant(), QVariant(0));
    EXPECT_EQ(t.FieldByName("Ok")->AsVariant(), QVariant(false));
    EXPECT_TRUE(t.FieldByName("Day")->IsNull());

    t.Edit();
    EXPECT_EQ(t.editBookmark, t.GetBookmark());
    t.FieldByName("Name")->SetAsString("b");
    t.confirm = false; // the user answered No: the record stays in edit, nothing is written
    t.log.clear();
    EXPECT_THROW(t.Post(), EAbort);
    EXPECT_EQ(t.State(), dsEdit);
    EXPECT_TRUE(t.log.isEmpty());
    t.confirm = true;
    t.Post();
    EXPECT_EQ(t.log.last(), "write edit");
}

TEST_F(DescendantTest, ContinuousEntryAppendsAfterEachPost) {
    t.appendMode = true;
    t.Append();
    t.FieldByName("Name")->SetAsString("x");
    EXPECT_THROW(t.Post(), EAbort);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_FALSE(t.Modified());
    t.appendMode = false;
    t.Cancel();
    EXPECT_EQ(column(t, "Name"), QStringList({"x"}));
}

} // namespace
