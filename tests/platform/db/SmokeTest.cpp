/*
 * Creates a keyed table, fills it out of key order and checks that a scan returns key order.
 */
#include "DbTestSupport.h"

using namespace dbtest;

class SmokeTest : public DbTest {};

TEST_F(SmokeTest, CreateFillScan) {
    create("T.DB", {{"Id", ftInteger}, {"Name", ftString, 10}}, "Id");
    TTable *t = table("T.DB");
    t->Open();
    fill(*t, {{3, "c"}, {1, "a"}, {2, "b"}});
    EXPECT_EQ(column(*t, "Name"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(t->RecordCount(), 3);
}
