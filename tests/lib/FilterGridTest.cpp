// The condition grid over a real table: which rows become nodes, how connectors end and join the
// condition in both modes, and the keys that walk the rows.

#include "lib/FDBFilterGrid.h"
#include "DbTestSupport.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

using namespace dbtest;

namespace {

using Op = TFilterOperator;
using Con = TFilterConnector;

class FilterGridTest : public DbTest {
protected:
    void SetUp() override {
        create("POLOZKY.DB", {{"Id", ftInteger}, {"Nazev", ftString, 30}, {"Castka", ftFloat}, {"Datum", ftDate}},
               "Id");
        t = table("POLOZKY.DB");
        t->Open();
        fill(*t, {{1, "Alfa", 120.0, QDate(2026, 12, 1)}, {2, "Beta", 80.0, QDate(2026, 12, 2)}});
        t->First();
        grid = std::make_unique<TFDBFilterGrid>();
        grid->resize(420, 200);
        grid->SetFields({{"Nazev", t->FieldByName("Nazev")},
                         {"Castka", t->FieldByName("Castka")},
                         {"Datum", t->FieldByName("Datum")}});
        grid->show();
        QTest::qWait(1);
    }
    // Loads rows of (field, operator, value, connector index).
    void Rows(std::initializer_list<std::tuple<const char *, Op, const char *, int>> rows) {
        TFFilter f;
        for (const auto &[field, op, value, c] : rows) {
            TFFilterNode n;
            n.Field = field;
            n.Operator = op;
            n.Value = value;
            n.Connector = c == TFDBFilterGrid::kUnused ? Con::And : Con(c);
            n.Enabled = c != TFDBFilterGrid::kUnused;
            f.Nodes.push_back(n);
        }
        grid->LoadFilter(&f);
    }
    QStringList Connectors() const {
        QStringList list;
        for (int i = 0; i < grid->RowCount(); ++i)
            list << grid->ConnectorList(i)->currentText();
        return list;
    }
    TTable *t = nullptr;
    std::unique_ptr<TFDBFilterGrid> grid;
};

TEST_F(FilterGridTest, RowsBecomeNodes) {
    // The first row takes the first field and its value in the current record; the next row
    // the next field.
    EXPECT_EQ(grid->FieldList(0)->currentText(), "Nazev");
    EXPECT_EQ(grid->ValueEdit(0)->text(), "Alfa");

    // A row without a value gives nothing; the walk stops at an ending connector; a last "&"
    // becomes the end; an unused row stays as a switched-off node.
    Rows({{"Nazev", Op::Contains, "lf", 1},
          {"Castka", Op::Gt, "", 1},
          {"Datum", Op::ThisMonth, "", TFDBFilterGrid::kUnused},
          {"Castka", Op::Ge, "100", 0},
          {"Nazev", Op::Eq, "x", 0}});
    TFFilter f = grid->CreateFilter();
    ASSERT_EQ(f.Nodes.size(), 3u);
    EXPECT_EQ(f.Nodes[0].Operator, Op::Contains);
    EXPECT_TRUE(f.Nodes[0].Quoted);
    EXPECT_FALSE(f.Nodes[1].Enabled);
    EXPECT_EQ(f.Nodes[1].Operator, Op::ThisMonth);
    EXPECT_EQ(f.Nodes[2].Field, "Castka");
    EXPECT_FALSE(f.Nodes[2].Quoted);
    EXPECT_EQ(f.Nodes[2].Connector, Con::End);
    EXPECT_EQ(f.GetHistoryString(), "(Nazev LIKE '%lf%')and(Castka>= 100)");
    // What the grid gives reaches the table through the generators.
    EXPECT_EQ(f.FilterExpression(*t), "(Nazev LIKE '%lf%' ESCAPE '\\') and (Castka >= 100)");

    Rows({{"Nazev", Op::Eq, "Alfa", 1}, {"Castka", Op::Eq, "120", 2}});
    f = grid->CreateFilter();
    EXPECT_EQ(f.Nodes.back().Connector, Con::End);

    // "je v rozmezí" takes a second value; a relative date none.
    Rows({{"Castka", Op::Between, "10", 0}});
    grid->Value2Edit(0)->setText("90");
    EXPECT_TRUE(grid->Value2Edit(0)->isVisible());
    EXPECT_EQ(grid->CreateFilter().Nodes[0].Value2, "90");
    EXPECT_EQ(grid->OperatorList(0)->currentText(), "je v rozmezí");
    grid->SetFieldName(0, "Datum");
    grid->SetOperator(0, Op::ThisMonth);
    EXPECT_EQ(grid->OperatorList(0)->currentText(), "~je tento měsíc~");
    EXPECT_FALSE(grid->ValueEdit(0)->isEnabled());
}

TEST_F(FilterGridTest, ModesAndConnectorEnter) {
    // Switching to search mode: " " becomes ".", "|" becomes "&", every row an equality, and
    // the rows after the first end are gone.
    Rows({{"Nazev", Op::Contains, "a", 2}, {"Castka", Op::Gt, "5", TFDBFilterGrid::kUnused},
          {"Datum", Op::Eq, "1.12.2026", 1}});
    grid->SetFunctionMode(TFDBFilterGrid::fmSearch);
    EXPECT_EQ(Connectors(), (QStringList{"&", "."}));
    EXPECT_FALSE(grid->OperatorList(0)->isVisible());
    EXPECT_EQ(grid->CreateFilter().GetHistoryString(), "(Nazev='a')and(Castka=5)");

    int commands = 0;
    bool okExit = false;
    grid->OnSearchCommand = [&](bool ok) {
        ++commands;
        okExit = ok;
    };
    // "." with Enter deletes the rows below and fires the command.
    grid->ConnectorList(0)->setCurrentIndex(0);
    QTest::keyClick(grid->ConnectorList(0), Qt::Key_Return);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(commands, 1);
    EXPECT_TRUE(okExit);
    // A second row only after "&".
    grid->ConnectorList(0)->setCurrentIndex(1);
    QTest::keyClick(grid->ConnectorList(0), Qt::Key_Return);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->FieldList(1)->currentText(), "Castka") << "the field after the previous row's";
    EXPECT_EQ(grid->ValueEdit(1)->text(), "120");
    EXPECT_EQ(grid->ConnectorList(1)->count(), 2);
    // Esc on a connector: the search command without OK.
    QTest::keyClick(grid->ConnectorList(1), Qt::Key_Escape);
    EXPECT_FALSE(okExit);

    // Filter mode: Enter on " " makes it the end, and the other ends are switched off.
    grid->SetFunctionMode(TFDBFilterGrid::fmFilter);
    EXPECT_EQ(grid->ConnectorList(0)->count(), 5);
    Rows({{"Nazev", Op::Contains, "a", 0}, {"Castka", Op::Gt, "5", TFDBFilterGrid::kUnused}});
    std::vector<TFFilter> filters;
    grid->OnFilterCommand = [&](TFFilter &f) { filters.push_back(f); };
    QTest::keyClick(grid->ConnectorList(1), Qt::Key_Return);
    EXPECT_EQ(Connectors(), (QStringList{" ", "."}));
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].GetHistoryString(), "Castka>5");
}

TEST_F(FilterGridTest, KeysWalkTheRows) {
    Rows({{"Nazev", Op::Eq, "Alfa", 1}, {"Castka", Op::Eq, "120", 0}});
    grid->SetFunctionMode(TFDBFilterGrid::fmSearch);
    grid->activateWindow();
    const struct {
        QWidget *from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget *to;
    } steps[] = {
        {grid->FieldList(0), Qt::Key_Right, {}, grid->ValueEdit(0)},
        {grid->ValueEdit(0), Qt::Key_Right, {}, grid->ConnectorList(0)},   // caret at the end
        {grid->ConnectorList(0), Qt::Key_Right, {}, grid->FieldList(1)},
        {grid->FieldList(1), Qt::Key_Left, {}, grid->ConnectorList(0)},
        {grid->ConnectorList(0), Qt::Key_Left, {}, grid->ValueEdit(0)},
        {grid->ValueEdit(0), Qt::Key_Down, Qt::ControlModifier, grid->ValueEdit(1)},
        {grid->ConnectorList(1), Qt::Key_Up, Qt::ControlModifier, grid->ConnectorList(0)},
    };
    for (const auto &s : steps) {
        s.from->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(s.from))
            edit->end(false);
        QTest::keyClick(s.from, s.key, s.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), s.to) << s.from->objectName().toStdString() << " key " << s.key;
    }
    // Left inside the text stays in the edit.
    grid->ValueEdit(0)->setFocus();
    grid->ValueEdit(0)->setCursorPosition(2);
    QTest::keyClick(grid->ValueEdit(0), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), grid->ValueEdit(0));
    // Other keys on a connector do nothing.
    QTest::keyClick(grid->ConnectorList(0), Qt::Key_A);
    EXPECT_EQ(grid->ConnectorList(0)->currentText(), "&");
}

} // namespace
