// The small shared dialogs: the record picker with bound values, the pick list and the delete
// list over the message list, the progress loop, the number question and the choice of several
// items.

#include "UsersFormsFixture.h"

#include "forms/FormsProviders.h"
#include "forms/MsgList.h"
#include "forms/Progress.h"
#include "forms/RecordList.h"
#include "forms/SmallDialogs.h"
#include "lib/FSpin.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "tests/support/ScriptedResponder.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

namespace {

class SharedDialogsTest : public UsersFormsTest {
protected:
    // A small address table: a name and an amount, the amount with a display label and format.
    QString MakeAdresy() {
        // Returns the path so that the tests can put the table into their SQL.
        const QString path = Root(QStringLiteral("ADR.DB"));
        TTable t;
        t.SetTableName(path);
        t.FieldDefs()->Add(QStringLiteral("Nazev"), ftString, 30);
        t.FieldDefs()->Add(QStringLiteral("Castka"), ftFloat, 0);
        t.CreateTable();
        t.Open();
        // Only the first element spells out its type and the others follow it. The apostrophe in
        // O'Neil would end a string literal if the value were pasted into the SQL.
        for (const auto &[name, amount] : {std::pair{"Novák", 10.0}, {"O'Neil", 12.5}, {"Dvořák", 3.0}}) {
            t.Append();
            t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(name));
            t.FieldByName(QStringLiteral("Castka"))->SetAsFloat(amount);
            t.Post();
        }
        return path;
    }
};

TEST_F(SharedDialogsTest, RecordListFindsARowByABoundValueAndLabelsItsColumnsByTheTable) {
    const QString path = MakeAdresy();
    // This open table serves as the source of labels and formats. The query's own fields start
    // without them and have to receive them from the field of the same name.
    TTable labels;
    labels.SetTableName(path);
    labels.Open();
    labels.FieldByName(QStringLiteral("Nazev"))->SetDisplayLabel(QStringLiteral("Název"));
    // The display format belongs to numeric fields only, hence the cast.
    qobject_cast<TNumericField *>(labels.FieldByName(QStringLiteral("Castka")))
        ->SetDisplayFormat(QStringLiteral("#,##0.00"));
    const QString sql = QStringLiteral("SELECT Nazev, Castka FROM \"%1\" WHERE Nazev = :Nazev").arg(path);
    ModalAnswers answers;
    // The answer has to be queued before the dialog is opened, since ShowRecordList returns only
    // after the dialog has been answered.
    answers.push([](TfmAbs &form) {
        auto &list = static_cast<TfmRecordList &>(form);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Adresy"));
        // isVisibleTo tells whether the control would show with its form, so the check does not
        // depend on the form being on the screen.
        EXPECT_TRUE(form.findChild<QWidget *>(QStringLiteral("FDBGrid1"))->isVisibleTo(&form));
        EXPECT_FALSE(form.findChild<QLabel *>(QStringLiteral("paMsg"))->isVisibleTo(&form));
        auto *ok = form.findChild<QPushButton *>(QStringLiteral("btOK"));
        EXPECT_EQ(ok->text(), QStringLiteral("&Vybrat"));
        EXPECT_EQ(list.Q()->FieldByName(QStringLiteral("Nazev"))->DisplayLabel(), QStringLiteral("Název"));
        EXPECT_EQ(
            qobject_cast<TNumericField *>(list.Q()->FieldByName(QStringLiteral("Castka")))->DisplayFormat(),
            QStringLiteral("#,##0.00"));
        // The click goes through the button's own handling, and the result it leaves in the form
        // is what ends the session.
        ok->click();
        return form.ModalResult();
    });
    QVariantList values;
    ASSERT_TRUE(ShowRecordList(QStringLiteral("Adresy"), sql, {QStringLiteral("O'Neil")},
                               QList<TDataSet *>{&labels}, false, values));
    // One value for each selected column, in the order of the SELECT: the name, then the amount.
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].toString(), QStringLiteral("O'Neil"));
    EXPECT_DOUBLE_EQ(values[1].toDouble(), 12.5);
}

TEST_F(SharedDialogsTest, RecordListWithoutRowsOffersOnlyClosingAndAFailingQueryChoosesNothing) {
    const QString path = MakeAdresy();
    ModalAnswers answers;
    answers.push([](TfmAbs &form) {
        // Without rows the message takes the place of the grid and there is nothing to choose, so
        // the remaining button becomes the default one and reads as closing.
        EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("paMsg"))->text(),
                  QStringLiteral("Nenalezen žádný odpovídající záznam."));
        EXPECT_FALSE(form.findChild<QWidget *>(QStringLiteral("btOK"))->isVisibleTo(&form));
        EXPECT_FALSE(form.findChild<QWidget *>(QStringLiteral("FDBGrid1"))->isVisibleTo(&form));
        auto *close = form.findChild<QPushButton *>(QStringLiteral("btCancel"));
        EXPECT_TRUE(close->isDefault());
        EXPECT_EQ(close->text(), QStringLiteral("&Zavřít"));
        close->click();
        return form.ModalResult();
    });
    // Starts with an old entry to prove that the list is emptied even when nothing is chosen.
    QVariantList values{1};
    // A value that looks like SQL stays a value.
    EXPECT_FALSE(ShowRecordList(QStringLiteral("Adresy"),
                                QStringLiteral("SELECT Nazev FROM \"%1\" WHERE Nazev = ?").arg(path),
                                {QStringLiteral("x' OR 'a'='a")}, {}, true, values));
    EXPECT_TRUE(values.isEmpty());

    // The column Nic does not exist in the table, so the query fails. The user gets one message
    // box, and no answer for a form is queued because none is expected.
    ScriptedResponder boxes{IDOK};
    EXPECT_FALSE(ShowRecordList(QStringLiteral("Adresy"), QStringLiteral("SELECT Nic FROM \"%1\"").arg(path),
                                {}, {}, false, values));
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(values.isEmpty());
}

// The result carries both the line and the button: an index of -1 stands for no choice, whichever
// line was current.
TEST_F(SharedDialogsTest, MsgListChoicePreselectsAndAnswersTheChosenLineOrMinusOne) {
    const QStringList lines{"A ... první", "B ... druhá", "C ... třetí"};
    struct Case {
        int index;
        bool ok;
        int preselected;
        int expected;
    } cases[] = {{-1, true, 0, 0}, {2, true, 2, 2}, {1, false, 1, -1}};
    for (const Case &c : cases) {
        ModalAnswers answers;
        answers.push([&](TfmAbs &form) {
            auto &list = static_cast<TfmMsgList &>(form);
            EXPECT_EQ(list.lbMsgs()->currentRow(), c.preselected) << c.index;
            EXPECT_EQ(list.btOK()->text(), QStringLiteral("&OK"));
            (c.ok ? list.btOK() : list.btIgnore())->click();
            return form.ModalResult();
        });
        const TMsgList2Result result = ShowMsgListChoice(QStringLiteral("Agenda"), lines, c.index);
        EXPECT_EQ(result.index, c.expected) << c.index;
        EXPECT_EQ(result.modalResult, c.ok ? IDOK : IDCANCEL);
    }
    // The pick list of coded fields is this dialog.
    ModalAnswers answers;
    answers.push([](TfmAbs &form) {
        static_cast<TfmMsgList &>(form).lbMsgs()->setCurrentRow(1);
        static_cast<TfmMsgList &>(form).btOK()->click();
        return form.ModalResult();
    });
    // The provider hands over just the index, without the button.
    EXPECT_EQ(FormsProviders().Dialogs().ShowMsgListChoice(QStringLiteral("Agenda"), lines, 0), 1);
}

TEST_F(SharedDialogsTest, MsgListLinesWrapAfterTheArrowButDeleteListLinesArePlain) {
    // The same text goes into both lists, so a difference in row height comes only from how each
    // list draws it.
    const QString longLine = QStringLiteral("Tato zpráva je tak dlouhá, že se do jednoho řádku seznamu "
                                            "nevejde a musí se zalomit na hranicích slov.");
    ModalAnswers answers;
    int wrapped = 0, plain = 0;
    // Answers are used in the order they were queued: this one serves the choice, the next one the
    // delete list.
    answers.push([&](TfmAbs &form) {
        auto &list = static_cast<TfmMsgList &>(form);
        // Both forms get the same narrow width before measuring; in a wide window the sentence
        // could fit on one line.
        form.resize(300, 200);
        wrapped = list.lbMsgs()->visualItemRect(list.lbMsgs()->item(0)).height();
        list.btIgnore()->click();
        return form.ModalResult();
    });
    answers.push([&](TfmAbs &form) {
        auto &list = static_cast<TfmMsgList &>(form);
        form.resize(300, 200);
        plain = list.lbMsgs()->visualItemRect(list.lbMsgs()->item(0)).height();
        // The delete list is the same form with another caption on its OK button and the first
        // line preselected.
        EXPECT_EQ(list.btOK()->text(), QStringLiteral("S&mazat"));
        EXPECT_EQ(list.lbMsgs()->currentRow(), 0);
        list.btOK()->click();
        return form.ModalResult();
    });
    ShowMsgListChoice(QStringLiteral("Zprávy"), {longLine}, 0);
    const TMsgList2Result deleted =
        ShowMsgListDelete(QStringLiteral("Smazat"), {longLine, QStringLiteral("b")});
    EXPECT_EQ(deleted.index, 0);
    // Asks for at least two plain rows, less 2 pixels of tolerance: with a plain row of 16 the
    // wrapped one must reach 30.
    EXPECT_GE(wrapped, 2 * plain - 2) << "the long line wraps onto more lines";
}

// The handler of the tests runs the same loop as the shown window would.
int RunProgress(TfmAbs &form, const std::function<void(TfmProgress &)> &before = {}) {
    // The cast is unchecked, so this helper may serve only sessions of the progress dialog.
    auto &progress = static_cast<TfmProgress &>(form);
    EXPECT_FALSE(progress.CloseQuery()) << "no closing before the loop has run";
    if (before)
        before(progress);
    // The loop is called directly and has finished when it returns, which leaves the result for
    // ShowModal in the form.
    progress.RunLoop();
    return form.ModalResult();
}

TEST_F(SharedDialogsTest, ProgressRefreshesEveryStepOfAShortLoopAndFollowsARaisedCount) {
    ModalAnswers answers;
    auto *dialog = CreateForm<TfmProgress>();
    int calls = 0;
    dialog->Start(
        QStringLiteral("Příprava"), QStringLiteral("Počítám"), 100,
        [&](int step, int count, TfmProgress &) {
            // Steps count from 0, so the 50 calls see 0 to 49.
            EXPECT_EQ(step, calls);
            EXPECT_EQ(count, 50);
            ++calls;
            return true;
        },
        50);
    // With only 50 steps the bar moves on every one of them.
    EXPECT_EQ(dialog->RefreshStep(), 1);
    int refreshes = 0;
    // Connected after Start so that the bar's initial setup is not counted. The signal comes only
    // when the value really changes, so 50 signals mean 50 different positions.
    QObject::connect(dialog->ProgressBar1(), &QProgressBar::valueChanged, dialog, [&] { ++refreshes; });
    answers.push([](TfmAbs &form) { return RunProgress(form); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(calls, 50);
    EXPECT_EQ(refreshes, 50);
    // The dialog outlives ShowModal, which is why its bar and steps can still be examined before
    // this call; it must not be used afterwards.
    dialog->CloseForm();

    // A routine that raises the count runs on to the new count.
    auto *raised = CreateForm<TfmProgress>();
    calls = 0;
    raised->Start(
        QString(), QString(), 100,
        [&](int step, int count, TfmProgress &d) {
            ++calls;
            // Step 9 is the last of 10. The loop has to look at the count again after the routine
            // returns, and then goes on with steps 10 to 14, 15 calls in all.
            if (step == 9 && count == 10)
                d.SetCount(15);
            return true;
        },
        10);
    answers.push([](TfmAbs &form) { return RunProgress(form); });
    EXPECT_EQ(raised->ShowModal(), mrOk);
    EXPECT_EQ(calls, 15);
    EXPECT_EQ(raised->ProgressBar1()->value(), 15);
    raised->CloseForm();
}

// A step that lets events through meets the loop that showing the window posted: the steps
// still run once each.
TEST_F(SharedDialogsTest, ProgressLoopIsNotRunAgainFromInsideAStep) {
    ModalAnswers answers;
    auto *dialog = CreateForm<TfmProgress>();
    int calls = 0;
    dialog->Start(
        QString(), QString(), 100,
        [&](int, int, TfmProgress &) {
            ++calls;
            // Delivers the posted start of the loop in the middle of a step. If it were allowed to
            // start a second loop, the routine would be called more than 3 times.
            QCoreApplication::processEvents();
            return true;
        },
        3);
    answers.push([](TfmAbs &form) { return RunProgress(form); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(calls, 3);
    dialog->CloseForm();
}

TEST_F(SharedDialogsTest, ProgressStornoOrARefusingRoutineEndsWithCancel) {
    ModalAnswers answers;
    // Both ways of stopping give the same result, the button pressed during a step and the routine
    // returning false.
    for (const bool storno : {true, false}) {
        auto *dialog = CreateForm<TfmProgress>();
        int calls = 0;
        dialog->Start(
            QString(), QString(), 100,
            [&](int step, int, TfmProgress &d) {
                ++calls;
                // The step in which the button is pressed still completes, so steps 0 to 3 make 4
                // calls.
                if (storno && step == 3)
                    d.btStorno()->click();
                // In the Storno round the routine always agrees to go on, which leaves the button
                // as the only reason for the end.
                return storno || step < 5;
            },
            20);
        answers.push([](TfmAbs &form) { return RunProgress(form); });
        EXPECT_EQ(dialog->ShowModal(), mrCancel) << storno;
        EXPECT_EQ(calls, storno ? 4 : 6) << storno; // the refusing call is the sixth (step 5)
        dialog->CloseForm();
    }
}

// A handler that answers the modal session at once ends it before its loop ran: nothing of the
// routine runs later, when the caller has gone on and freed what the routine uses, and the
// window may close.
TEST_F(SharedDialogsTest, ProgressEndedBeforeItsLoopRanRunsNothingLater) {
    ModalAnswers answers;
    auto *dialog = CreateForm<TfmProgress>();
    int calls = 0;
    dialog->Start(
        QString(), QString(), 100,
        [&](int, int, TfmProgress &) {
            ++calls;
            return true;
        },
        3);
    // Ends the session without calling RunLoop, unlike the other progress tests.
    answers.push([](TfmAbs &) { return int(mrCancel); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    // Gives a start of the loop that may still be waiting in the event queue its chance to run, so
    // that the zero below means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    // Before the loop has run closing is normally refused; the end of the session has to lift
    // that.
    EXPECT_TRUE(dialog->CloseQuery());
    dialog->CloseForm();
}

TEST_F(SharedDialogsTest, AskIntegerKeepsTheValueWithinItsBoundsAndTellsOk) {
    ModalAnswers answers;
    for (const bool ok : {true, false}) {
        answers.push([ok](TfmAbs &form) {
            auto &ask = static_cast<TfmAskInteger &>(form);
            EXPECT_EQ(ask.laAsk()->text(), QStringLiteral("Počet kopií:"));
            EXPECT_EQ(ask.seNumber()->Value(), 3);
            // 40 lies above the maximum of 9 and stands for a number typed by hand.
            ask.seNumber()->setText(QStringLiteral("40"));
            ModalAnswers::Click(form, ok ? "btOK" : "btStorno");
            return form.ModalResult();
        });
        int value = 3;
        // The value is both input and output and changes even when the answer is false, so a
        // caller has to look at the return value before using it.
        EXPECT_EQ(AskInteger(value, 1, 9, -1, -1, QStringLiteral("Počet kopií:"), QStringLiteral("Tisk")),
                  ok);
        EXPECT_EQ(value, 9) << "the edit's value, kept within the maximum, in both cases";
    }
}

TEST_F(SharedDialogsTest, VyberMzNNeedsATickForOkAndWritesTheTicksBackAfterStorno) {
    std::vector<TVyberItem> items{
        {QStringLiteral("Adresář"), 0}, {QStringLiteral("Měny"), 0}, {QStringLiteral("Texty"), 0}};
    ModalAnswers answers;
    answers.push([](TfmAbs &form) {
        auto &choice = static_cast<TfmVyberMzN &>(form);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(choice.IsChecked(i)) << i;
        // With nothing ticked there is nothing to confirm; the first tick enables the button at
        // once.
        EXPECT_FALSE(choice.btOK()->isEnabled());
        choice.cklbItems()->item(1)->setCheckState(Qt::Checked);
        EXPECT_TRUE(choice.btOK()->isEnabled());
        ModalAnswers::Click(form, "btStorno");
        return form.ModalResult();
    });
    // False reports Storno, yet the tick on the second item is written back to the items. Callers
    // that must keep the old marks need their own copy.
    EXPECT_FALSE(VyberMzN(QStringLiteral("Seznamy"), QStringLiteral("Vyberte seznamy"), items, true, true));
    EXPECT_EQ(items[0].Value, 0);
    EXPECT_EQ(items[1].Value, 1);
    EXPECT_EQ(items[2].Value, 0);

    // Without marks the check-all switch ticks everything.
    answers.push([](TfmAbs &form) {
        auto &choice = static_cast<TfmVyberMzN &>(form);
        // The second item still has its mark from the first call, so items 0 and 2 are the ones
        // that prove the ticking of everything.
        EXPECT_TRUE(choice.IsChecked(0) && choice.IsChecked(2));
        // The longer prompt has to widen the form rather than be cut off.
        EXPECT_GE(form.width(), choice.laVyberte()->width());
        ModalAnswers::Click(form, "btOK");
        return form.ModalResult();
    });
    EXPECT_TRUE(VyberMzN(QStringLiteral("Seznamy"), QStringLiteral("Vyberte seznamy, které chcete převzít"),
                         items, true, false));
    // Each ticked item holds 1, so the sum of 3 means all of them.
    EXPECT_EQ(items[0].Value + items[1].Value + items[2].Value, 3);
}

} // namespace
