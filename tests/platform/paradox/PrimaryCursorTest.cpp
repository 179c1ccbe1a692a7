// A cursor on the primary index keeps its record while the table changes under it: inserts
// before it (which move its position and split its block), an update of the record itself
// and finally its deletion.

#include "TestSupport.h"

#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"

#include <gtest/gtest.h>

namespace {

QString code(int n) {
    return QStringLiteral("K%1").arg(n, 4, 10, QChar(u'0'));
}

using PrimaryCursorTest = pxtest::TempDirTest;

TEST_F(PrimaryCursorTest, StaysOnItsRecordWhileTheTableChanges) {
    const px::TableDef def =
        pxtest::makeDef({{"Kod", px::FieldType::Alpha, 6}, {"Pozn", px::FieldType::Alpha, 40}}, 1);
    auto table = px::Table::create(path("Kody.DB"), def);
    table->setSynchronous(false);
    auto insert = [&](int n) {
        px::Record rec = table->newRecord();
        rec.setValue(0, code(n));
        rec.setValue(1, QStringLiteral("záznam %1").arg(n));
        table->insert(rec);
    };
    for (int n = 0; n < 400; n += 2)
        insert(n);

    px::Cursor cursor = table->cursor();
    px::Cursor other = table->cursor();
    ASSERT_TRUE(cursor.seek({code(200)}));
    ASSERT_TRUE(other.seek({code(202)}));
    EXPECT_EQ(cursor.recNo(), 101);
    // Its first move decodes nothing it does not need; the cursor is still where it was.
    ASSERT_TRUE(cursor.next());
    ASSERT_TRUE(cursor.prior());

    for (int n = 1; n < 200; n += 2)
        insert(n);
    EXPECT_EQ(cursor.value(0).toString(), code(200));
    EXPECT_EQ(cursor.recNo(), 201);
    EXPECT_EQ(other.value(0).toString(), code(202));

    px::Record changed = cursor.record();
    changed.setValue(1, QStringLiteral("změněno"));
    table->update(cursor.bookmark(), changed);
    EXPECT_EQ(cursor.value(1).toString(), QStringLiteral("změněno"));

    table->remove(cursor.bookmark());
    EXPECT_FALSE(cursor.hasRecord());
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value(0).toString(), code(202));
    EXPECT_EQ(other.value(0).toString(), code(202));
    EXPECT_EQ(other.recNo(), 201);
}

} // namespace
