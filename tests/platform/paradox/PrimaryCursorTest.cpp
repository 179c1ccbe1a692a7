// A cursor on the primary index keeps its record while the table changes under it: inserts
// before it (which move its position and split its block), an update of the record itself
// and finally its deletion.

#include "TestSupport.h"

#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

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

// One transaction takes records from the front of a long table one by one and adds others in
// the middle and at the end, as a re-post of the journal does: after every change each
// record's position is where the key order puts it, and the last record is the last key.
TEST_F(PrimaryCursorTest, PositionsHoldWhileATransactionTakesRecordsFromTheFront) {
    const px::TableDef def =
        pxtest::makeDef({{"Kod", px::FieldType::Alpha, 6}, {"Pozn", px::FieldType::Alpha, 40}}, 1);
    auto table = px::Table::create(path("Kody.DB"), def);
    table->setSynchronous(false);
    std::set<QString> keys;
    auto insert = [&](const QString &key) {
        px::Record rec = table->newRecord();
        rec.setValue(0, key);
        rec.setValue(1, QStringLiteral("záznam ") + key);
        table->insert(rec);
        keys.insert(key);
    };
    for (int n = 0; n < 1200; ++n)
        insert(code(n));

    table->beginTransaction();
    px::Cursor last = table->cursor(), probe = table->cursor();
    ASSERT_TRUE(last.seek({code(1199)}));
    for (int n = 0; n < 600; ++n) {
        px::Cursor front = table->cursor();
        ASSERT_TRUE(front.seek({code(n)}));
        table->remove(front.bookmark());
        keys.erase(code(n));
        if (n % 3 == 0)
            insert(code(700 + n / 3) + u'x'); // into the middle
        if (n % 5 == 0)
            insert(code(1200 + n)); // at the end
        ASSERT_EQ(last.recNo(), qint64(std::distance(keys.begin(), keys.find(code(1199)))) + 1) << n;
        for (const qint64 k : {qint64(1), qint64(keys.size()) / 2, qint64(keys.size())}) {
            ASSERT_TRUE(probe.moveTo(k)) << n << " " << k;
            ASSERT_EQ(probe.value(0).toString(), *std::next(keys.begin(), k - 1)) << n << " " << k;
        }
        ASSERT_TRUE(probe.last()) << n;
        ASSERT_EQ(probe.value(0).toString(), *keys.rbegin()) << n;
        ASSERT_EQ(probe.recNo(), qint64(keys.size())) << n;
    }
    table->commit();
    EXPECT_EQ(table->recordCount(), qint64(keys.size()));
}

// A move to a bookmark that finds no record, made after the table changed under the cursor,
// leaves the cursor on its record at its new place; a move that finds one lands on it. In key
// order and in physical order (where a deletion before the cursor moves it up).
TEST_F(PrimaryCursorTest, AFailedMoveToABookmarkAfterAChangeKeepsTheRecord) {
    for (const int keyFields : {1, 0}) {
        SCOPED_TRACE(keyFields);
        const px::TableDef def = pxtest::makeDef(
            {{"Kod", px::FieldType::Alpha, 6}, {"Pozn", px::FieldType::Alpha, 40}}, keyFields);
        auto table = px::Table::create(path(QStringLiteral("Kody%1.DB").arg(keyFields)), def);
        table->setSynchronous(false);
        std::vector<px::Bookmark> marks;
        for (int n = 0; n < 400; n += 2) {
            px::Record rec = table->newRecord();
            rec.setValue(0, code(n));
            marks.push_back(table->insert(rec));
        }
        px::Cursor cursor = table->cursor();
        ASSERT_TRUE(cursor.moveTo(101));
        ASSERT_EQ(cursor.value(0).toString(), code(200));
        // Keyed: records inserted before it; physical: ten records before it deleted.
        if (keyFields > 0) {
            for (int n = 1; n < 200; n += 2) {
                px::Record rec = table->newRecord();
                rec.setValue(0, code(n));
                table->insert(rec);
            }
        } else {
            for (int i = 0; i < 10; ++i)
                table->remove(marks[std::size_t(i)]);
        }
        const qint64 expected = keyFields > 0 ? 201 : 91;
        const px::Bookmark nowhere =
            keyFields > 0 ? px::Bookmark("nonsense") : px::Bookmark::fromHex("00000FFF");
        EXPECT_FALSE(cursor.gotoBookmark(nowhere));
        EXPECT_EQ(cursor.value(0).toString(), code(200));
        EXPECT_EQ(cursor.recNo(), expected);
        px::Cursor last = table->cursor();
        ASSERT_TRUE(last.last());
        ASSERT_TRUE(cursor.gotoBookmark(last.bookmark()));
        EXPECT_EQ(cursor.value(0).toString(), code(398));
        EXPECT_EQ(cursor.recNo(), table->recordCount());
    }
}

} // namespace

// A move to a bookmark after the table changed: a record in the range is reached at its new
// position; a bookmark outside the range, or of a record gone, leaves the cursor on its own
// record, found again after the change.
TEST_F(PrimaryCursorTest, AMoveToABookmarkAfterAChangeLandsOrKeepsTheRecord) {
    const px::TableDef def =
        pxtest::makeDef({{"Kod", px::FieldType::Alpha, 6}, {"Pozn", px::FieldType::Alpha, 40}}, 1);
    auto table = px::Table::create(path("Kody.DB"), def);
    table->setSynchronous(false);
    auto insert = [&](int n) {
        px::Record rec = table->newRecord();
        rec.setValue(0, code(n));
        return table->insert(rec);
    };
    std::vector<px::Bookmark> bookmarks;
    for (int n = 0; n < 600; n += 2)
        bookmarks.push_back(insert(n));
    const px::Bookmark b100 = bookmarks[50], b500 = bookmarks[250], b102 = bookmarks[51];

    px::Cursor cursor = table->cursor();
    cursor.setRange({code(0)}, {code(300)});
    ASSERT_TRUE(cursor.seek({code(200)}));

    for (int n = 1; n < 150; n += 2) // before the cursor's record and the bookmark's
        insert(n);
    ASSERT_TRUE(cursor.gotoBookmark(b100));
    EXPECT_EQ(cursor.value(0).toString(), code(100));
    EXPECT_EQ(cursor.recNo(), 101); // 0..100 even (51) and 1..99 odd (50)

    ASSERT_TRUE(cursor.seek({code(200)}));
    insert(151);
    EXPECT_FALSE(cursor.gotoBookmark(b500)); // outside the range
    EXPECT_EQ(cursor.value(0).toString(), code(200));
    EXPECT_EQ(cursor.recNo(), 101 + 75 + 1); // 0..200 even, 1..149 odd, 151

    table->remove(b102);
    EXPECT_FALSE(cursor.gotoBookmark(b102)); // gone
    EXPECT_EQ(cursor.value(0).toString(), code(200));
    ASSERT_TRUE(cursor.next());
    EXPECT_EQ(cursor.value(0).toString(), code(202));
}
