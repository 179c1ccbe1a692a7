// The grid's model over a filtered table: the rows of the first screen at once, the count of the
// matching rows afterwards (at the next turn of the event loop, or after a shown grid's paint),
// added as new rows without a reset of the model.

#include "platform/ui/DBGridModel.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"
#include "platform/ui/FieldDataLink.h"
#include "tests/support/WidgetApp.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// RADKY.DB: Id 1 .. 400 (the key) and Firma "A" for odd ids, "B" for even ones.
class DBGridModelTest : public ::testing::Test {
protected:
    static constexpr int kRows = 400;

    void SetUp() override {
        if (!widgetApp()) // the count waits for the event loop
            GTEST_SKIP() << "no GUI application in this process";
        px::TableDef def;
        def.fields = {{"Id", px::FieldType::Long, 0}, {"Firma", px::FieldType::Alpha, 10}};
        def.keyFieldCount = 1;
        auto t = px::Table::create(dir.path() + QStringLiteral("/RADKY.DB"), def);
        t->beginTransaction();
        px::Record r = t->newRecord();
        for (int i = 1; i <= kRows; ++i) {
            r.setValue(0, i);
            r.setValue(1, QString(i % 2 ? u'A' : u'B'));
            t->insert(r);
        }
        t->commit();
    }

    // The table opened under `filter` (none when empty), with a model on it.
    void open(const QString &filter) {
        table.SetDatabaseName(dir.path());
        table.SetTableName(QStringLiteral("RADKY"));
        table.SetFilter(filter);
        table.SetFiltered(!filter.isEmpty());
        table.Open();
        source.SetDataSet(&table);
        model.SetDataSource(&source);
    }

    QString id(int row) const { return model.data(model.index(row, 0)).toString(); }

    QTemporaryDir dir;
    TTable table;
    TDataSource source;
    TDBGridModel model;
};

TEST_F(DBGridModelTest, TheFirstScreenShowsAtOnceAndItsRowsAreCountedAtTheNextTurn) {
    open(QStringLiteral("Firma='A'"));
    EXPECT_TRUE(model.CountPending());
    ASSERT_EQ(model.rowCount(), TDBGridModel::MinScreenRows);
    EXPECT_EQ(id(0), "1");
    EXPECT_EQ(id(TDBGridModel::MinScreenRows - 1), QString::number(2 * TDBGridModel::MinScreenRows - 1));
    int resets = 0, inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.CountPending());
    EXPECT_EQ(model.rowCount(), kRows / 2);
    EXPECT_EQ(resets, 0); // the view keeps its place and its current cell
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(model.CurrentRow(), 0);
    EXPECT_EQ(id(kRows / 2 - 1), QString::number(kRows - 1));
    EXPECT_EQ(table.RecordCount(), kRows / 2);
}

// Nothing is left to count when the first screen reached the end, or when the dataset knows
// its count without a walk.
TEST_F(DBGridModelTest, RowsAreCountedAtOnceWhenNothingIsLeftToWalk) {
    struct Case {
        const char *filter;
        int rows;
    };
    for (const Case &c : {Case{"Id<=20", 20}, Case{"Firma='C'", 0}, Case{"", kRows}}) {
        SCOPED_TRACE(c.filter);
        table.Close();
        open(QString::fromLatin1(c.filter));
        EXPECT_FALSE(model.CountPending());
        EXPECT_EQ(model.rowCount(), c.rows);
    }
}

// The dataset moved past the rows read so far before they were counted: the rows reach its
// current record, and the count keeps it current.
TEST_F(DBGridModelTest, AMoveBeyondTheFirstScreenBeforeTheCountReachesTheCurrentRecord) {
    open(QStringLiteral("Firma='A'"));
    ASSERT_TRUE(model.CountPending());
    EXPECT_EQ(table.MoveBy(50), 50);
    EXPECT_EQ(model.CurrentRow(), 50);
    EXPECT_GE(model.rowCount(), 51);
    EXPECT_EQ(id(50), "101");
    EXPECT_EQ(id(49), "99");
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), kRows / 2);
    EXPECT_EQ(model.CurrentRow(), 50);
    EXPECT_EQ(table.RecNo(), 51);
}

// Another dataset of the process changed the rows before the count: the count does not add to
// rows read before the change, the screen is read anew and counted.
TEST_F(DBGridModelTest, RowsChangedBeforeTheCountAreReadAnew) {
    open(QStringLiteral("Firma='A'"));
    ASSERT_TRUE(model.CountPending());
    TTable other;
    other.SetDatabaseName(dir.path());
    other.SetTableName(QStringLiteral("RADKY"));
    other.Open();
    ASSERT_TRUE(other.Locate("Id", 2));
    other.Edit();
    other.FieldByName("Firma")->SetAsString("A");
    other.Post();
    for (int turn = 0; turn < 3 && model.CountPending(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(model.CountPending());
    EXPECT_EQ(model.rowCount(), kRows / 2 + 1);
    EXPECT_EQ(id(1), "2");
    EXPECT_EQ(id(2), "3");
}

// A grid on the screen paints the rows it has first; their count comes after that paint.
TEST_F(DBGridModelTest, AShownGridPaintsItsFirstScreenBeforeTheCount) {
    TCustomDBGrid grid;
    grid.resize(400, 300);
    table.SetDatabaseName(dir.path());
    table.SetTableName(QStringLiteral("RADKY"));
    table.SetFilter(QStringLiteral("Firma='A'"));
    table.SetFiltered(true);
    table.Open();
    source.SetDataSet(&table);
    grid.SetDataSource(&source);
    QStringList order;
    struct PaintLog : QObject {
        QStringList *order;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                *order << QStringLiteral("paint");
            return false;
        }
    } log;
    log.order = &order;
    grid.viewport()->installEventFilter(&log);
    QObject::connect(grid.GridModel(), &QAbstractItemModel::rowsInserted,
                     [&] { order << QStringLiteral("count"); });
    ASSERT_TRUE(grid.GridModel()->CountPending());
    grid.show();
    QElapsedTimer waited;
    waited.start();
    while (grid.GridModel()->CountPending() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(grid.GridModel()->rowCount(), kRows / 2);
    ASSERT_FALSE(order.isEmpty());
    EXPECT_EQ(order.front(), "paint");
    EXPECT_TRUE(order.contains("count"));
}

// The current record deleted by another dataset, then found gone (an edit refused): its row shows
// empty cells until the grid learns of the change, and a grid on the screen then shows no current
// row, until the user chooses one. A control of one of its fields shows no value, and the refresh
// that tells it throws nothing.
TEST_F(DBGridModelTest, ACurrentRecordDeletedElsewhereShowsNoValuesAndNoCurrentRow) {
    TCustomDBGrid grid;
    grid.resize(400, 300);
    table.SetDatabaseName(dir.path());
    table.SetTableName(QStringLiteral("RADKY"));
    table.Open();
    source.SetDataSet(&table);
    grid.SetDataSource(&source);
    grid.show();
    TDBGridModel *m = grid.GridModel();
    ASSERT_EQ(table.MoveBy(5), 5);
    ASSERT_EQ(m->CurrentRow(), 5);
    ASSERT_EQ(grid.currentIndex().row(), 5);
    TTable other;
    other.SetDatabaseName(dir.path());
    other.SetTableName(QStringLiteral("RADKY"));
    other.Open();
    ASSERT_TRUE(other.Locate("Id", 6));
    other.Delete();
    EXPECT_ANY_THROW(table.Edit());
    for (int column = 0; column < m->columnCount(); ++column) {
        EXPECT_EQ(m->data(m->index(5, column)).toString(), QString()) << column;
        EXPECT_FALSE(m->data(m->index(5, column), Qt::EditRole).isValid()) << column;
    }
    TFieldDataLink control;
    QString shown;
    control.OnDataChange = [&] {
        shown = control.Field() ? control.Field()->AsString() : QStringLiteral("-");
    };
    control.SetDataSource(&source);
    EXPECT_NO_THROW(control.SetFieldName(QStringLiteral("Firma")));
    EXPECT_EQ(shown, QStringLiteral("-"));
    shown.clear();
    table.DisableControls();
    EXPECT_NO_THROW(table.EnableControls());
    EXPECT_EQ(shown, QStringLiteral("-"));
    EXPECT_EQ(m->CurrentRow(), -1);
    EXPECT_FALSE(grid.currentIndex().isValid());
    grid.setCurrentIndex(m->index(5, 1));
    EXPECT_EQ(table.FieldByName("Id")->AsInteger(), 7);
}

} // namespace
