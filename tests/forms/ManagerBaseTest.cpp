// The manager form base: which buttons, keys and the double click call their operations, and
// the selection kept by the entry's object across a refresh.

#include "UsersFormsFixture.h"

#include "forms/FormAbsSpravce.h"

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

// A manager that counts the calls of its operations.
class TfmCounting : public TfmAbsSpravce {
public:
    TfmCounting() { setObjectName(QStringLiteral("fmCounting")); }
    void NewItem() override { calls << QStringLiteral("new"); }
    void CopyItem() override { calls << QStringLiteral("copy"); }
    void DeleteItem() override { calls << QStringLiteral("delete"); }
    void ItemProperties() override { calls << QStringLiteral("properties"); }
    void UseItem() override { calls << QStringLiteral("use"); }
    void CloseManager() override { calls << QStringLiteral("close"); }
    void Fill(const QList<std::pair<QString, int>> &entries) {
        lbSeznam()->clear();
        for (const auto &[text, object] : entries)
            AddEntry(text, object);
    }
    QStringList calls;
};

// Every button clicked and the three keys pressed in the list; the calls they made.
QStringList PressEverything(TfmCounting &form) {
    form.calls.clear();
    for (QPushButton *b : {form.btNovy(), form.btZkopirovat(), form.btSmazat(), form.btVlastnosti(),
                           form.btPouzit(), form.btKonec()})
        b->click();
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return})
        QTest::keyClick(form.lbSeznam(), key);
    DoubleClick(form.lbSeznam());
    return form.calls;
}

TEST_F(UsersFormsTest, ManagerBaseCallsOnlyNewAndEndWhileTheListIsEmpty) {
    auto *form = CreateForm<TfmCounting>();
    EXPECT_EQ(form->GetSelectedName(), QString());
    EXPECT_EQ(PressEverything(*form), (QStringList{"new", "close"})) << "Ins does nothing in an empty list";

    form->Fill({{QStringLiteral("Alfa"), 1}});
    form->lbSeznam()->setCurrentRow(0);
    EXPECT_EQ(PressEverything(*form), (QStringList{"new", "copy", "delete", "properties", "use", "close",
                                                   "new", "delete", "properties", "use"}));
    // Disabled buttons switch their keys off; the double click follows Use.
    for (QPushButton *b : {form->btNovy(), form->btSmazat(), form->btVlastnosti(), form->btPouzit()})
        b->setEnabled(false);
    form->calls.clear();
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Return})
        QTest::keyClick(form->lbSeznam(), key);
    DoubleClick(form->lbSeznam());
    EXPECT_EQ(form->calls, QStringList());
    form->CloseForm();
}

TEST_F(UsersFormsTest, ManagerBaseKeepsTheSelectionByObjectAcrossARefresh) {
    auto *form = CreateForm<TfmCounting>();
    form->Fill({{QStringLiteral("Alfa"), 1}, {QStringLiteral("Beta"), 2}, {QStringLiteral("Gama"), 3}});
    form->lbSeznam()->setCurrentRow(1);
    form->RememberSelection();
    // Renamed and moved: still the same object.
    form->Fill({{QStringLiteral("Delta"), 4},
                {QStringLiteral("Alfa"), 1},
                {QStringLiteral("Zeta"), 3},
                {QStringLiteral("Přejmenovaná"), 2}});
    form->RestoreSelection();
    EXPECT_EQ(form->lbSeznam()->currentRow(), 3);
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Přejmenovaná"));
    EXPECT_TRUE(form->ContainsObject(4));
    EXPECT_EQ(form->IndexOfObject(5), -1);
    // Gone: the first entry.
    form->Fill({{QStringLiteral("Delta"), 4}, {QStringLiteral("Alfa"), 1}});
    form->RestoreSelection();
    EXPECT_EQ(form->lbSeznam()->currentRow(), 0);
    EXPECT_EQ(form->GetDefaultTop(), 1);
    EXPECT_EQ(form->GetDefaultLeft(), 1);
    form->CloseForm();
}

} // namespace
