// Moving through records, record numbers, and bookmarks (kept as text across a reopen).

#include "DbTestSupport.h"

using namespace dbtest;

namespace {

class NavigationTest : public DbTest {
protected:
    void SetUp() override {
        // Names in Czech order differ from the key order: ch comes after h.
        create("N.DB", {{"Id", ftInteger}, {"Name", ftString, 20}}, "Id", {{"ixName", "Name"}});
        t = table("N.DB");
        t->Open();
        fill(*t, {{1, "chata"}, {2, "hora"}, {3, "ihned"}, {4, "cena"}, {5, "čas"}});
        t->First();
    }
    TTable *t = nullptr;
};

TEST_F(NavigationTest, MovesRecordNumbersAndEnds) {
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(t->RecordCount(), 5);
    EXPECT_EQ(t->MoveBy(3), 3);
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 4);
    EXPECT_EQ(t->MoveBy(10), 1); // stops at the last record
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 5);
    t->Next();
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 5);
    t->Prior();
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->RecNo(), 4);
    EXPECT_EQ(t->MoveBy(-10), -3);
    EXPECT_TRUE(t->Bof());
    t->Last();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecNo(), 5);
    t->SetRecNo(2);
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 2);
    // In the order of a secondary index, Czech rules apply.
    t->SetIndexName("ixName");
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 2); // the current record stays
    EXPECT_EQ(column(*t, "Name"), QStringList({"cena", "čas", "hora", "chata", "ihned"}));
    EXPECT_EQ(t->IndexFieldCount(), 1);
    EXPECT_EQ(t->IndexFields(0)->FieldName(), "Name");
    // Records numbers and counts under a filter count only the records shown.
    t->SetFilter("Id>2");
    t->SetFiltered(true);
    EXPECT_EQ(t->RecordCount(), 3);
    t->Last();
    EXPECT_EQ(t->RecNo(), 3);
    t->SetRecNo(1);
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "cena");
}

TEST_F(NavigationTest, DeleteMovesToTheNextRecordOrTheLast) {
    t->SetRecNo(2);
    t->Delete();
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 3);
    t->Last();
    t->Delete();
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 4);
    EXPECT_EQ(t->RecordCount(), 3);
    while (!t->IsEmpty())
        t->Delete();
    EXPECT_TRUE(t->Bof() && t->Eof());
    EXPECT_EQ(t->RecNo(), -1);
    EXPECT_THROW(t->Delete(), EDatabaseError);
}

TEST_F(NavigationTest, BookmarksCompareInDataSetOrderAndDetectGoneRecords) {
    t->SetIndexName("ixName");
    t->First();
    const TBookmark cena = t->GetBookmark();
    t->Last();
    const TBookmark ihned = t->GetBookmark();
    t->Locate("Name", "hora");
    const TBookmark hora = t->GetBookmark();
    // Primary key order would put "ihned" (3) before "cena" (4); the index in force decides.
    EXPECT_LT(t->CompareBookmarks(cena, hora), 0);
    EXPECT_GT(t->CompareBookmarks(ihned, hora), 0);
    EXPECT_EQ(t->CompareBookmarks(hora, hora), 0);
    EXPECT_GT(t->CompareBookmarks(TBookmark(), hora), 0);
    t->GotoBookmark(cena);
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "cena");
    EXPECT_TRUE(t->BookmarkValid(hora));
    t->GotoBookmark(hora);
    t->Delete();
    EXPECT_FALSE(t->BookmarkValid(hora));
    t->GotoBookmark(cena);
    try {
        t->GotoBookmark(hora);
        FAIL() << "went to a deleted record";
    } catch (const EDBEngineError &e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "cena"); // the current record stays
    // A record the filter hides is not reachable either.
    t->SetFilter("Name<>'ihned'");
    t->SetFiltered(true);
    EXPECT_FALSE(t->BookmarkValid(ihned));
    EXPECT_THROW(t->GotoBookmark(ihned), EDBEngineError);
}

// The system stores bookmarks as text in tables and ini files; the record is found again after
// the table was closed and opened, by another table object too.
TEST_F(NavigationTest, BookmarkTextSurvivesReopening) {
    create("MARKS.DB", {{"No", ftInteger}, {"Mark", ftString, 255}}, "No");
    TTable *marks = table("MARKS.DB");
    marks->Open();
    t->Locate("Name", "ihned");
    marks->Append();
    marks->FieldByName("No")->SetAsInteger(1);
    marks->FieldByName("Mark")->SetAsString(QString::fromLatin1(t->GetBookmark().toHex()));
    marks->Post();
    t->Close();
    marks->Close();

    TTable *again = table("N.DB");
    again->SetIndexName("ixName");
    again->Open();
    marks->Open();
    const TBookmark stored = QByteArray::fromHex(marks->FieldByName("Mark")->AsString().toLatin1());
    EXPECT_TRUE(again->BookmarkValid(stored));
    again->GotoBookmark(stored);
    EXPECT_EQ(again->FieldByName("Id")->AsInteger(), 3);
    EXPECT_EQ(again->FieldByName("Name")->AsString(), "ihned");
}

TEST_F(NavigationTest, UnkeyedTablesKeepInsertionOrder) {
    create("U.DB", {{"Text", ftString, 10}, {"No", ftInteger}}, "");
    TTable *u = table("U.DB");
    u->Open();
    fill(*u, {{"z", 1}, {"a", 2}, {"m", 3}});
    EXPECT_EQ(column(*u, "Text"), QStringList({"z", "a", "m"}));
    u->First();
    u->Next();
    const TBookmark second = u->GetBookmark();
    u->Last();
    u->GotoBookmark(second);
    EXPECT_EQ(u->FieldByName("Text")->AsString(), "a");
    EXPECT_THROW(u->FindKey({"a"}), EDBEngineError);
    EXPECT_TRUE(u->Locate("No", 3));
    EXPECT_EQ(u->FieldByName("Text")->AsString(), "m");
}

} // namespace
