// The event journal over one window with a control of each family. Every case of the table is a
// session of its own: the user's action, then the journal file read back, where the family's
// events must stand with their properties (the focus, click and window events that every action
// brings are left out of the comparison). Besides: errors the program shows, the class switches,
// and input that is hidden on the screen, which never reaches the file.

#include "lib/DBControls.h"
#include "lib/DBNav97.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "maintenance/EventJournal.h"
#include "platform/core/TDateTime.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "tests/support/DbTestSupport.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QKeySequenceEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QStyleOptionSpinBox>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A scroll bar that tells where its handle is.
class TestScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    // initStyleOption is protected in QScrollBar, which is why the question needs a subclass. The
    // rectangle follows the bar's present range and value, so the point must be asked for just
    // before the press and is stale once the handle has moved.
    QPoint HandleCenter() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this)
            .center();
    }
};

// A spin box that tells where its up arrow is.
class TestSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // Works as HandleCenter above, with the style asked for the up arrow's part of the spin box.
    // The point is in the widget's own coordinates, as QTest::mousePress takes it.
    QPoint UpArrowCenter() const {
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this).center();
    }
};

// A cell editor for secrets, as the password columns have.
class PasswordDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        // The base class picks the editor by the type of the cell's value. An editor that is no
        // line edit, or a null one, fails the cast and is returned unchanged.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

// The classes every action brings along; the cases look at the rest.
const QStringList kAmbient{"TStartSessionEvent", "TStopSessionEvent", "TSetFocusEvent", "TMouseClickEvent",
                           "TActivateEvent",     "TMoveSizeEvent",    "TMinMaxEvent"};

QString DateText(double days) {
    // The fraction of the day is dropped, so the text depends on the date alone.
    return TDateTime(days).toDate().toString(Qt::ISODate);
}

// An event as one line: its class and its properties but the time stamp, in the file's order.
QString Line(const TLogEvent &e) {
    // The order of the properties is kept, because the cases compare whole lines. A track bar
    // event with Position 5 becomes "TTrackBarChangeEvent(Position=5;
    // WindowName=fmDenik.tbPackLevel)"; an event with nothing but its time stamp ends in empty
    // brackets, as "TSeparatorEvent()".
    QStringList props;
    for (const TLogProperty &p : e.Properties()) {
        // The tick count differs from run to run and would break the exact comparison.
        if (p.Name == QLatin1String("TickCount"))
            continue;
        // A property of the float kind is taken for a day count and printed as a date. A float
        // property with another meaning would need a branch of its own here.
        props << p.Name + u'=' +
                     (p.Kind == TLogPropKind::Float ? DateText(p.Value.toDouble()) : p.Value.toString());
    }
    return e.ClassName() + u'(' + props.join(QStringLiteral("; ")) + u')';
}

// The fixture holds the journal and a window with the controls. A test describes the user's action
// in a lambda, Record runs it as one journal session and returns the lines, and the test compares
// them. googletest makes a new fixture for each TEST_F, but the sessions recorded within one test
// share the window and the state that earlier sessions left in it.
class EventJournalControlsTest : public ::testing::Test {
protected:
    // The journal gets its file but stays off while the window is built and shown, so none of that
    // is recorded. Record switches it on later.
    void SetUp() override {
        fileName = dir.filePath(QStringLiteral("Varnel.evt"));
        journal.AutoStart = false;
        journal.SetFilename(fileName);
        BuildForm();
        form.resize(1100, 800);
        form.show();
        form.activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the tests send their
        // keys to the cell editors through it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // A test can be left before its own switch-off, by a failed assertion or an exception. The
    // journal is therefore closed here as well, before the window and the temporary folder are
    // destroyed.
    void TearDown() override { journal.SetActive(false); }

    // Names the widget, puts it in the layout, which makes the form its parent, and returns it
    // with its own type. The name is what the expected lines show after the form's name, as in
    // "fmDenik.btOK". BuildForm must have created the layout first.
    template <class W> W *Add(W *w, const char *name, int row, int column) {
        w->setObjectName(QString::fromLatin1(name));
        layout->addWidget(w, row, column);
        return w;
    }

    void BuildForm() {
        form.setObjectName(QStringLiteral("fmDenik"));
        layout = new QGridLayout(&form);

        // The cells have no items. Their indexes are still valid, so they can be clicked and
        // edited, and an editor starts empty.
        grid = Add(new QTableWidget(10, 5), "grdPolozky", 0, 0);
        grid->setHorizontalHeaderLabels({"Datum", "Částka", "Text", "Středisko", "Heslo"});
        // A view does not take ownership of its delegate, so the grid is made its parent. Only
        // column 4, "Heslo", gets the hidden editor.
        grid->setItemDelegateForColumn(4, new PasswordDelegate(grid));
        // The edit key alone opens an editor. With the default triggers a double click or plain
        // typing would open one too, and the repeated click in the first case is meant to select a
        // cell and nothing more.
        grid->setEditTriggers(QAbstractItemView::EditKeyPressed);
        // All columns in sight: a click on a column's header does not scroll the grid.
        grid->horizontalHeader()->setDefaultSectionSize(55);

        tree = Add(new QTreeWidget, "tvOsnova", 0, 1);
        tree->setHeaderHidden(true);
        // The journal's node index counts children as well, even under a collapsed node: Alfa is
        // 0, Alfa.1 is 1, Beta is 2, Beta.1 is 3 and Gama is 4. Adding or removing a child here
        // shifts the Index values expected in the tree case.
        for (const char *top : {"Alfa", "Beta", "Gama"}) {
            auto *node = new QTreeWidgetItem(tree, {QString::fromLatin1(top)});
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            if (QLatin1String(top) != QLatin1String("Gama"))
                new QTreeWidgetItem(node, {QString::fromLatin1(top) + QStringLiteral(".1")});
        }

        listBox = Add(new QListWidget, "lbDruhy", 0, 2);
        listBox->addItems({"příjem", "výdaj", "převod"});
        checkList = Add(new QListWidget, "clbVolby", 1, 2);
        checkList->addItems({"tisk", "export", "archiv"});
        // An item shows a check box once it has a check state, so the state is set explicitly, not
        // just the flag that lets the user change it.
        for (int i = 0; i < checkList->count(); ++i) {
            checkList->item(i)->setFlags(checkList->item(i)->flags() | Qt::ItemIsUserCheckable);
            checkList->item(i)->setCheckState(Qt::Unchecked);
        }
        // This is the same Qt class as the tree above, but flat and with a visible header. Its
        // events are expected under the TListView names, not the TTreeView ones.
        listView = Add(new QTreeWidget, "lvDoklady", 1, 0);
        listView->setRootIsDecorated(false);
        listView->setHeaderLabels({"Číslo", "Popis"});
        // A header reports clicks on its sections only when they are clickable; the column click
        // event depends on it.
        listView->header()->setSectionsClickable(true);
        for (const char *n : {"1", "2", "3"})
            new QTreeWidgetItem(listView, {QString::fromLatin1(n), QStringLiteral("doklad")});

        area = Add(new QScrollArea, "sbPlocha", 1, 1);
        // The area takes over the bar in place of its own, so that HandleCenter can be asked. The
        // bar gets no name, and its events are expected under the area's name, sbPlocha.
        bar = new TestScrollBar(Qt::Vertical);
        area->setVerticalScrollBar(bar);
        auto *inside = new QWidget;
        // The tall content gives the bar its range. Position 120, which the layout case sets, has
        // to lie within it, since a slider position is bounded to the range.
        inside->setMinimumSize(100, 3000);
        area->setWidget(inside);

        splitter = Add(new QSplitter(Qt::Horizontal), "spDeleni", 2, 0);
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        // The layout case moves the handle to x = 200, so the splitter must be wide enough to have
        // room on both sides of that place.
        splitter->setMinimumWidth(400);

        slider = Add(new QSlider(Qt::Horizontal), "tbPackLevel", 2, 1);
        slider->setRange(0, 9);
        spin = Add(new TestSpinBox, "seKopie", 2, 2);
        spin->setRange(0, 10);

        auto *box = Add(new QGroupBox(QStringLiteral("Druh")), "rgDruh", 3, 0);
        auto *boxLayout = new QVBoxLayout(box);
        // The order in which the buttons are added is the order of buttons(): "převodem" is at 1,
        // which the values case clicks and expects as SelectedIndex. The texts go through fromUtf8
        // because they are not plain ASCII.
        radios = new QButtonGroup(box);
        for (const char *text : {"hotově", "převodem", "kartou"}) {
            auto *radio = new QRadioButton(QString::fromUtf8(text), box);
            boxLayout->addWidget(radio);
            radios->addButton(radio);
        }
        // No data source is set, so the group has no record to write to; the values case builds on
        // that.
        dataRadios = Add(new TFDBRadioGroup, "rgTyp", 3, 1);
        dataRadios->SetItems({"faktura", "dobropis"});
        // This button stands outside any button group, which makes it the counterpart of the two
        // groups before it.
        lone = Add(new QRadioButton(QStringLiteral("samostatný")), "rbSamostatny", 3, 2);

        calendar = Add(new QCalendarWidget, "kalDatum", 4, 0);
        // The calendar and the date edit start from the same day, the 10th. One step right gives
        // the expected 2026-12-11 in the calendar, two steps give 2026-12-12 in the date edit.
        calendar->setSelectedDate(QDate(2026, 12, 10));
        dateEdit = Add(new QDateEdit(QDate(2026, 12, 10)), "deSplatnost", 4, 1);
        // The drop-down arrow and calendarWidget() exist only with the pop-up switched on.
        dateEdit->setCalendarPopup(true);
        keys = Add(new QKeySequenceEdit, "hkZkratka", 4, 2);

        tabs = Add(new QTabBar, "tabRoky", 5, 0);
        // Twelve tabs do not fit into the 160 pixels set below, so the bar shows its scroll
        // buttons, one of which the calendar case clicks.
        for (int year = 2015; year <= 2026; ++year)
            tabs->addTab(QString::number(year));
        tabs->setUsesScrollButtons(true);
        tabs->setMaximumWidth(160);

        edHeslo = Add(new QLineEdit, "edHeslo", 5, 1);
        edHeslo->setEchoMode(QLineEdit::Password);
        // The two edits differ in their echo: Password shows a mask, NoEcho shows nothing. The
        // journal is expected to keep the same difference.
        edTicho = Add(new QLineEdit, "edTicho", 5, 2);
        edTicho->setEchoMode(QLineEdit::NoEcho);
        btOK = Add(new QPushButton(QStringLiteral("OK")), "btOK", 6, 0);
        navNext = Add(new TNavButton97(nbNext, nullptr), "nbnext", 6, 1);
        tbTisk = Add(new QToolButton, "tbTisk", 6, 2);
    }

    // The events of one session in which `action` runs, the ambient ones left out.
    QStringList Record(const std::function<void()> &action) {
        // The old file goes first, so the lines read back belong to this session alone. The focus
        // moves to btOK while the journal is still off: sessions then start from the same place,
        // and the action's first setFocus is a real change of focus.
        QFile::remove(fileName);
        btOK->setFocus();
        journal.SetActive(true);
        action();
        QCoreApplication::processEvents(); // the queued writes
        // The journal is switched off before the file is read, and only after the event loop has
        // run, so that what the action left in the queue still belongs to the session.
        journal.SetActive(false);
        QStringList lines;
        auto file = OpenLogFile(fileName, false);
        // Reading ends at the first event that tests false. Ambient classes are dropped by class
        // name, so a new class that accompanies every action has to be added to kAmbient.
        while (auto e = file->Stream().ReadEvent())
            if (!kAmbient.contains(e->ClassName()))
                lines << Line(*e);
        return lines;
    }

    QByteArray RawFile() const {
        // A file that cannot be opened gives an empty array, the same as an empty file.
        QFile f(fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void ClickCell(int column, int row) {
        // The arguments come in the order of the journal's Cell property, column first, while the
        // model wants the row first: ClickCell(2, 3) clicks row 3 of column 2 and is recorded as
        // "Cell=2, 3". The rectangle is in viewport coordinates, so the click goes to the
        // viewport.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }

    // Presses the left button at `from`, moves with it held to `to` and releases it there.
    static void Drag(QWidget *w, QPoint from, QPoint to) {
        // The move is built by hand so that it says the left button is held: the button that
        // changed is none, the buttons down are the left one. A splitter handle ignores a move
        // without it. The global place counts too, since the handle moves under the cursor and
        // reckons its new position from there.
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }

    // Members are destroyed from the last to the first: the window with its controls goes before
    // the journal, and the journal before the folder that holds its file.
    QTemporaryDir dir;
    QString fileName;
    TFTEventJournal journal;
    QWidget form;
    QGridLayout *layout = nullptr;
    QTableWidget *grid = nullptr;
    QTreeWidget *tree = nullptr;
    QListWidget *listBox = nullptr;
    QListWidget *checkList = nullptr;
    QTreeWidget *listView = nullptr;
    QScrollArea *area = nullptr;
    TestScrollBar *bar = nullptr;
    QSplitter *splitter = nullptr;
    QSlider *slider = nullptr;
    TestSpinBox *spin = nullptr;
    QButtonGroup *radios = nullptr;
    TFDBRadioGroup *dataRadios = nullptr;
    QRadioButton *lone = nullptr;
    QCalendarWidget *calendar = nullptr;
    QDateEdit *dateEdit = nullptr;
    QKeySequenceEdit *keys = nullptr;
    QTabBar *tabs = nullptr;
    QLineEdit *edHeslo = nullptr;
    QLineEdit *edTicho = nullptr;
    QPushButton *btOK = nullptr;
    TNavButton97 *navNext = nullptr;
    QToolButton *tbTisk = nullptr;
};

// One row of the table: a text that names it in a failure, the action for Record, and the lines
// wanted.
struct Case {
    const char *what;
    std::function<void()> action;
    // What the file holds, read after the action (some values are known only then).
    std::function<QStringList()> expected;
};

} // namespace

TEST_F(EventJournalControlsTest, EachFamilyRecordsItsEventWithItsProperties) {
    const QString g = QStringLiteral("fmDenik.grdPolozky");
    // A cell editor is a child of the grid's viewport, so its path has three steps below the form.
    // The viewport has the name Qt gives it; the editor has none and appears by its class, without
    // the leading Q.
    const QString gridEditor = g + QStringLiteral(".qt_scrollarea_viewport.ExpandingLineEdit");
    const std::vector<Case> cases{
        {"grid: one cell clicked twice, then Down, then an edit",
         [&] {
             ClickCell(2, 3);
             // The second click on the current cell must add no event: the expected lines hold
             // "Cell=2, 3" once, followed by "Cell=2, 4" from the Down key.
             ClickCell(2, 3);
             QTest::keyClick(grid, Qt::Key_Down);
             QCoreApplication::processEvents();
             QTest::keyClick(grid, Qt::Key_F2);
             // F2 gave the focus to the new editor. The keys are sent to whatever has the focus,
             // since the editor is made by the delegate and the test holds no pointer to it.
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         [&] {
             return QStringList{"TGridCellChangeEvent(Cell=2, 3; WindowName=" + g + ")",
                                "TGridCellChangeEvent(Cell=2, 4; WindowName=" + g + ")",
                                "TGridEditEvent(Cell=2, 4; Text=\"abc\"; WindowName=" + gridEditor + ")"};
         }},
        {"grid: an edit cancelled by Escape, a text too long to keep whole",
         [&] {
             ClickCell(1, 0);
             QTest::keyClick(grid, Qt::Key_F2);
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zpet"));
             // Escape drops the typed "zpet", and no edit event may stand for it. F2 then opens an
             // editor in the same cell again, so no new cell change is expected either.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             QTest::keyClick(grid, Qt::Key_F2);
             auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
             // A failed assertion leaves only this lambda; Record still closes the session and the
             // comparison follows.
             ASSERT_TRUE(editor);
             editor->setText(QString(10000, u'x'));
             QTest::keyClick(editor, Qt::Key_Return);
         },
         [&] {
             // Of the 10000 letters the journal keeps the first 50 and marks the cut with three
             // dots, inside the quotes.
             return QStringList{"TGridCellChangeEvent(Cell=1, 0; WindowName=" + g + ")",
                                "TGridEditEvent(Cell=1, 0; Text=\"" + QString(50, u'x') +
                                    "...\"; WindowName=" + gridEditor + ")"};
         }},
        {"tree: the third node selected, expanded, collapsed and renamed",
         [&] {
             QTreeWidgetItem *beta = tree->topLevelItem(1);
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(beta).center());
             // On a node with children Right opens it and Left closes it again, while Beta stays
             // the current node. The rename that follows therefore has the same index 2.
             QTest::keyClick(tree, Qt::Key_Right);
             QTest::keyClick(tree, Qt::Key_Left);
             QTest::keyClick(tree, Qt::Key_F2);
             QWidget *editor = QApplication::focusWidget();
             // Selects the old name so that the typing replaces it and the record reads "Delta"
             // alone.
             QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(editor, QStringLiteral("Delta"));
             QTest::keyClick(editor, Qt::Key_Return);
         },
         [&] {
             const QString t = QStringLiteral("fmDenik.tvOsnova");
             return QStringList{"TTreeViewChangeEvent(Index=2; WindowName=" + t + ")",
                                "TTreeViewExpandEvent(Index=2; WindowName=" + t + ")",
                                "TTreeViewCollapseEvent(Index=2; WindowName=" + t + ")",
                                "TTreeViewEditEvent(Index=2; Text=Delta; WindowName=" + t + ")"};
         }},
        {"lists: a list box, a check list box, a list view's row and column",
         [&] {
             QTest::mouseClick(listBox->viewport(), Qt::LeftButton, {},
                               listBox->visualItemRect(listBox->item(1)).center());
             checkList->setFocus();
             // The row is set by the program, not by the user, and no select event is expected for
             // it. Space then ticks the item, which is the one event of this list.
             checkList->setCurrentRow(2);
             QCoreApplication::processEvents();
             QTest::keyClick(checkList, Qt::Key_Space);
             QCoreApplication::processEvents();
             QTest::mouseClick(listView->viewport(), Qt::LeftButton, {},
                               listView->visualItemRect(listView->topLevelItem(1)).center());
             QHeaderView *h = listView->header();
             // Ten pixels into the section keeps the click away from the border, where a press
             // would start a resize. The header, like the views, takes the mouse on its viewport.
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                               QPoint(h->sectionViewportPosition(1) + 10, h->height() / 2));
         },
         [&] {
             // A ticked item is written as 1, not as the value 2 of Qt::Checked.
             return QStringList{
                 "TListBoxSelectEvent(SelectedIndex=1; SelectedItem=\"výdaj\"; WindowName=fmDenik.lbDruhy)",
                 "TCheckListBoxEvent(CheckedState=1; SelectedIndex=2; SelectedItem=\"archiv\"; "
                 "WindowName=fmDenik.clbVolby)",
                 "TListViewChangeEvent(Index=1; WindowName=fmDenik.lvDoklady)",
                 "TListViewColumnClickEvent(SectionIndex=1; SectionName=Popis; "
                 "WindowName=fmDenik.lvDoklady)"};
         }},
        {"layout: a scroll bar dragged, a splitter moved, a header resized and clicked",
         [&] {
             const QPoint handle = bar->HandleCenter();
             // Drag is not used here, because the position has to be set between the move and the
             // release.
             QTest::mousePress(bar, Qt::LeftButton, {}, handle);
             QMouseEvent move(QEvent::MouseMove, handle + QPoint(0, 5),
                              bar->mapToGlobal(handle + QPoint(0, 5)), Qt::NoButton, Qt::LeftButton, {});
             QApplication::sendEvent(bar, &move);
             // How far five pixels scroll depends on the style and the size of the bar. With the
             // handle still held, the position is set to an exact 120, and the release must record
             // that final value once.
             bar->setSliderPosition(120);
             QTest::mouseRelease(bar, Qt::LeftButton, {}, handle + QPoint(0, 5));
             QCoreApplication::processEvents();

             // Handle 0 of a splitter is never shown; handle 1 is the one between the two panes.
             QSplitterHandle *split = splitter->handle(1);
             const QPoint grip(split->width() / 2, split->height() / 2);
             // The distance is what is missing to x = 200: a handle that stands at 190 is dragged
             // by 10. The recorded Position is thus 200 whatever the layout gave at first.
             Drag(split, grip, grip + QPoint(200 - split->x(), 0));
             QCoreApplication::processEvents();

             QHeaderView *h = grid->horizontalHeader();
             // The last pixel of a section is where its border is gripped. With sections 55 wide,
             // section 1 starts at 55 and its edge is 109; dragging by 80 - 55 = 25 to 134 makes
             // it 80 wide.
             const int edge = h->sectionViewportPosition(1) + h->sectionSize(1) - 1;
             const int y = h->height() / 2;
             Drag(h->viewport(), QPoint(edge, y), QPoint(edge + 80 - h->sectionSize(1), y));
             QCoreApplication::processEvents();
             // The place of section 3 is asked for anew, as the resize has shifted it. Its middle
             // is clear of both borders, so this is a click and not another resize.
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                               QPoint(h->sectionViewportPosition(3) + h->sectionSize(3) / 2, y));
         },
         [&] {
             // The row in the last line is read from the grid after the action: the test fixes the
             // column clicked, while the row depends on where the current cell was left.
             return QStringList{
                 "TScrollBarEvent(Orientation=vertical; Position=120; WindowName=fmDenik.sbPlocha)",
                 "TSplitterEvent(Position=200; WindowName=fmDenik.spDeleni)",
                 "THeaderSizeEvent(SectionIndex=1; SectionName=Částka; Size=80; WindowName=" + g +
                     ".HeaderView)",
                 "THeaderClickEvent(SectionIndex=3; SectionName=Středisko; WindowName=" + g + ".HeaderView)",
                 // the grid selects the column clicked
                 "TGridCellChangeEvent(Cell=3, " + QString::number(grid->currentIndex().row()) +
                     "; WindowName=" + g + ")"};
         }},
        {"values: a slider, a spin box held through three steps, radio groups and a lone radio",
         [&] {
             // A value set by the program records nothing. The Right key then moves the slider
             // from 4 to 5, the only position expected.
             slider->setValue(4);
             slider->setFocus();
             QTest::keyClick(slider, Qt::Key_Right);
             spin->setFocus();
             // Three presses without a release stand for a key held down. The steps to 1 and 2 are
             // not recorded; the release leaves one event with the final 3.
             for (int i = 0; i < 3; ++i)
                 QTest::keyPress(spin, Qt::Key_Up);
             QTest::keyRelease(spin, Qt::Key_Up);
             QCoreApplication::processEvents();
             // the up arrow held down until it has stepped three times more
             QTest::mousePress(spin, Qt::LeftButton, {}, spin->UpArrowCenter());
             // The press itself makes the first step and the auto-repeat timer the others, 4, 5
             // and 6. The macro runs the event loop while it waits, without which the timer would
             // not fire.
             QTRY_COMPARE(spin->value(), 6);
             QTest::mouseRelease(spin, Qt::LeftButton, {}, spin->UpArrowCenter());
             QCoreApplication::processEvents();
             // on the round button itself: the rest of the line is no part of it
             const auto clickRadio = [](QWidget *radio) {
                 QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
             };
             clickRadio(radios->buttons().at(1));
             // Without a record the data-aware group refuses the click; it shows the item its
             // field then holds.
             clickRadio(dataRadios->Button(1));
             // Confirms the refusal, so that the checked state which the expected event shows
             // comes from the next line and not from the click.
             ASSERT_FALSE(dataRadios->Button(1)->isChecked());
             dataRadios->Button(1)->setChecked(true);
             clickRadio(lone);
         },
         [&] {
             // The lone radio button is recorded as a button with its state in Action, not as a
             // group with an index.
             return QStringList{
                 "TTrackBarChangeEvent(Position=5; WindowName=fmDenik.tbPackLevel)",
                 "TUpDownChangeEvent(Position=3; WindowName=fmDenik.seKopie)",
                 "TUpDownChangeEvent(Position=6; WindowName=fmDenik.seKopie)",
                 "TRadioGroupEvent(SelectedIndex=1; SelectedItem=převodem; WindowName=fmDenik.rgDruh)",
                 "TRadioGroupEvent(SelectedIndex=1; SelectedItem=dobropis; WindowName=fmDenik.rgTyp)",
                 "TButtonEvent(Action= (checked); WindowName=fmDenik.rbSamostatny)"};
         }},
        {"calendars and keys: a calendar day, a pop-up date edit on close, a key editor, tab scrolling",
         [&] {
             // The day grid is an inner view of the calendar with no accessor of its own, so it is
             // looked up as a child. The keys must go to it.
             QWidget *days = calendar->findChild<QAbstractItemView *>();
             ASSERT_TRUE(days);
             days->setFocus();
             QTest::keyClick(days, Qt::Key_Right);
             QCoreApplication::processEvents();

             // Six pixels from the right end lies the drop-down arrow; a click further left would
             // only place the cursor in the date.
             QTest::mouseClick(dateEdit, Qt::LeftButton, {},
                               QPoint(dateEdit->width() - 6, dateEdit->height() / 2));
             QCalendarWidget *popup = dateEdit->calendarWidget();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(popup->window()));
             QWidget *popupDays = popup->findChild<QAbstractItemView *>();
             QTest::keyClick(popupDays, Qt::Key_Right);
             QTest::keyClick(popupDays, Qt::Key_Right);
             QCoreApplication::processEvents();
             // Two days were walked through, the 11th and the 12th, but one event with the 12th is
             // expected, written when Return closes the pop-up. The wait below makes sure that it
             // has closed before the next step.
             QTest::keyClick(popupDays, Qt::Key_Return);
             QTRY_VERIFY(!popup->window()->isVisible());
             QCoreApplication::processEvents();

             keys->setFocus();
             QTest::keyClick(keys, Qt::Key_F5, Qt::ControlModifier);
             QTRY_COMPARE(keys->keySequence(), QKeySequence(QStringLiteral("Ctrl+F5")));
             // The focus leaves the key editor twice, with the keys changed only before the first
             // time. A single hot key event is expected, so the second leaving must add none.
             btOK->setFocus();
             keys->setFocus();
             btOK->setFocus();

             QToolButton *right = nullptr;
             // The bar has a tool button for each direction, told apart by the arrow. Its click is
             // expected as a scroll event of the bar, without a tool button event beside it.
             for (QToolButton *b : tabs->findChildren<QToolButton *>())
                 if (b->arrowType() == Qt::RightArrow)
                     right = b;
             ASSERT_TRUE(right && right->isVisible());
             QTest::mouseClick(right, Qt::LeftButton);
         },
         [&] {
             return QStringList{
                 "TCalendarChangeEvent(DateTime=2026-12-11; WindowName=fmDenik.kalDatum)",
                 "TCalendarChangeEvent(DateTime=2026-12-12; WindowName=fmDenik.deSplatnost)",
                 "THotKeyChangeEvent(HotKey=Ctrl+F5; WindowName=fmDenik.hkZkratka)",
                 // the first of the twelve years pushed out of sight: the second one shows whole
                 "TPageScrollerScrollEvent(Direction=Right; Position=1; WindowName=fmDenik.tabRoky)"};
         }},
        {"buttons: a navigator's speed button by the mouse and a tool bar's button",
         [&] {
             QTest::mouseClick(navNext, Qt::LeftButton);
             QTest::mouseClick(tbTisk, Qt::LeftButton);
         },
         [&] {
             // The speed button is recorded with its window name alone, the tool button with an
             // Action as well.
             return QStringList{"TSpeedButtonEvent(WindowName=fmDenik.nbnext)",
                                "TToolButtonEvent(Action=clicked; WindowName=fmDenik.tbTisk)"};
         }},
    };
    // Each case runs in the window as the cases before left it, for example with the header
    // section 80 wide, so their order matters. A failed comparison does not stop the loop, and the
    // trace adds the case's name to the message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The action has to be recorded before expected() is called, since some of the wanted
        // lines read the controls' state after it.
        const QStringList recorded = Record(c.action);
        EXPECT_EQ(recorded, c.expected()) << recorded.join(u'\n').toStdString();
    }
}

// An error that leaves a click handler is recorded with its class, message and code before its
// box shows; the silent abort shows nothing and records nothing; switching the class off does
// not stop it.
TEST_F(EventJournalControlsTest, ErrorsShownAreRecordedWhateverTheSwitches) {
    auto *btChyba = Add(new QPushButton(QStringLiteral("Chyba")), "btChyba", 6, 1);
    auto *btZpet = Add(new QPushButton(QStringLiteral("Zpět")), "btZpet", 6, 2);
    // The form is already on the screen, so widgets added now are shown explicitly before they are
    // clicked.
    btChyba->show();
    btZpet->show();
    // The code is written in decimal in the record: 0x2601 is 2 * 4096 + 6 * 256 + 1 = 9729.
    QObject::connect(btChyba, &QPushButton::clicked,
                     [] { throw EDBEngineError(0x2601, QStringLiteral("Klíč se opakuje.")); });
    QObject::connect(btZpet, &QPushButton::clicked, [] { throw EAbort(); });
    // The switches are texts of the form "Class=1". The entry must be in the list exactly so,
    // because replace() needs a valid index and indexOf() gives -1 for a text it does not find.
    QStringList lines = journal.LogEvents();
    lines.replace(lines.indexOf(QStringLiteral("TExceptionEvent=1")), QStringLiteral("TExceptionEvent=0"));
    journal.SetLogEvents(lines);

    // Two answers for three errors: the abort between them opens no box and so uses up none.
    ScriptedResponder responder{IDOK, IDOK};
    const QStringList recorded = Record([&] {
        QTest::mouseClick(btChyba, Qt::LeftButton);
        QTest::mouseClick(btZpet, Qt::LeftButton);
        // This error comes through RunGuarded instead of a click. It is a plain standard exception
        // without a code, so its Details are expected empty.
        RunGuarded([] { throw std::runtime_error("bez kódu"); });
    });
    EXPECT_EQ(responder.texts(), QStringList({"Klíč se opakuje.", "bez kódu"}));
    EXPECT_EQ(
        recorded,
        QStringList({"TExceptionEvent(Details=ErrorCode = 9729; ExceptionClass=EDBEngineError; "
                     "MessageStr=Klíč se opakuje.)",
                     "TExceptionEvent(Details=; ExceptionClass=std::runtime_error; MessageStr=bez kódu)"}));
    // With the journal off nothing is recorded and the box still shows.
    responder.push(IDOK);
    // Record has switched the journal off by now. The same click brings the third box, after the
    // two of the session.
    QTest::mouseClick(btChyba, Qt::LeftButton);
    EXPECT_EQ(responder.texts().size(), 3);
}

TEST_F(EventJournalControlsTest, SwitchedOffFamilyClassesAreLeftOut) {
    QStringList lines = journal.LogEvents();
    lines.replace(lines.indexOf(QStringLiteral("TGridCellChangeEvent=1")),
                  QStringLiteral("TGridCellChangeEvent=0"));
    journal.SetLogEvents(lines);
    // The cell click belongs to the class switched off and must leave no line; the list box click
    // shows that the other classes go on being recorded.
    const QStringList recorded = Record([&] {
        ClickCell(2, 3);
        QTest::mouseClick(listBox->viewport(), Qt::LeftButton, {},
                          listBox->visualItemRect(listBox->item(0)).center());
    });
    EXPECT_EQ(
        recorded,
        QStringList{
            "TListBoxSelectEvent(SelectedIndex=0; SelectedItem=\"příjem\"; WindowName=fmDenik.lbDruhy)"});
}

// A control closed before its deferred event is written: the event is skipped, the rest stays.
TEST_F(EventJournalControlsTest, ControlGoneBeforeItsDeferredEventIsSkipped) {
    const QStringList recorded = Record([&] {
        auto *temporary = Add(new QTableWidget(3, 3), "grdDocasna", 6, 2);
        temporary->show();
        QTest::mouseClick(temporary->viewport(), Qt::LeftButton, {},
                          temporary->visualRect(temporary->model()->index(1, 1)).center());
        // Deleted at once, before the event loop runs, so the event of the click is still waiting
        // when its control is gone. The click into the lasting grid afterwards shows that the
        // queue goes on.
        delete temporary;
        ClickCell(0, 1);
    });
    EXPECT_EQ(recorded, QStringList{"TGridCellChangeEvent(Cell=0, 1; WindowName=fmDenik.grdPolozky)"});
}

// Input hidden on the screen is recorded as its mask (nothing for an edit that echoes nothing),
// in an edit and in a grid's password editor; the secret is nowhere in the file.
TEST_F(EventJournalControlsTest, HiddenInputNeverReachesTheFile) {
    const QStringList recorded = Record([&] {
        edHeslo->setFocus();
        QTest::keyClicks(edHeslo, QStringLiteral("tajne"));
        // Moving the focus on ends the input in the first edit. The text is recorded as one event
        // for the edit, not one for each key.
        edTicho->setFocus();
        QTest::keyClicks(edTicho, QStringLiteral("tajne"));
        // Column 4 is the one with PasswordDelegate, so F2 opens an editor that hides its text.
        ClickCell(4, 0);
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tajne"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // "tajne" has five letters, hence five stars. Unlike a readable cell text, the mask in the
    // grid's edit event stands without quotes.
    EXPECT_EQ(recorded,
              QStringList({"TEditEvent(Text=*****; WindowName=fmDenik.edHeslo)",
                           "TEditEvent(Text=; WindowName=fmDenik.edTicho)",
                           "TGridCellChangeEvent(Cell=4, 0; WindowName=fmDenik.grdPolozky)",
                           "TGridEditEvent(Cell=4, 0; Text=*****; "
                           "WindowName=fmDenik.grdPolozky.qt_scrollarea_viewport.ExpandingLineEdit)"}));
    // The comparison above sees only the events that Record keeps. Searching the raw bytes covers
    // the ambient ones too, and the comparison in turn shows that the file was not empty.
    const QByteArray raw = RawFile();
    EXPECT_FALSE(raw.contains("tajne"));
}

// The program's own marks are written while the journal is open, whatever its switches.
TEST_F(EventJournalControlsTest, ProgramMarksAreAlwaysRecorded) {
    // Both classes switched off here still appear in the expected lines, which is the point of the
    // test.
    journal.SetLogEvents(QStringList{"TUserMessageEvent=0", "TSeparatorEvent=0"});
    journal.WriteUserMessage(QStringLiteral("mimo záznam")); // the journal is off: nothing
    const QStringList recorded = Record([&] {
        journal.EnterSection(QStringLiteral("Uzávěrka"));
        journal.WriteUserMessage(QStringLiteral("pozor"));
        journal.Separator();
        journal.LeaveSection(QStringLiteral("Uzávěrka"));
    });
    // The lines stand in the order of the calls, with the section's entry and leaving around the
    // two marks.
    EXPECT_EQ(recorded, QStringList({"TEnterSectionEvent(Name=Uzávěrka)", "TUserMessageEvent(Message=pozor)",
                                     "TSeparatorEvent()", "TLeaveSectionEvent(Name=Uzávěrka)"}));
}

// The program's data grid over a table: its cells and its cell editor, which it commits itself
// (Enter posts through the grid, not through the delegate), are recorded as any grid's.
class EventJournalDataGridTest : public dbtest::DbTest {
protected:
    // The rows are written through a plain table that is closed again before the program's own
    // table opens the same file. The journal gets its file last and stays off until the test
    // switches it on, so none of this preparation is recorded.
    void SetUp() override {
        create("ZAK.DB", {{"Id", ftInteger}, {"Nazev", ftString, 20}}, "Id");
        TTable *plain = table("ZAK.DB");
        plain->Open();
        fill(*plain, {{1, "alfa"}, {2, "beta"}, {3, "gama"}});
        plain->Close();
        t.SetDatabaseName(folder());
        t.SetTableName("ZAK.DB");
        t.SetConfirmUsrPost(false);
        t.Open();
        source.SetDataSet(&t);
        form.setObjectName("fmZak");
        form.resize(320, 220);
        grid = new TFDBGrid(&form);
        grid->setObjectName("FDBGrid1");
        grid->setGeometry(0, 0, 320, 200);
        // The order given here sets the column numbers in the records: Id is 0 and Nazev is 1.
        grid->GridModel()->SetColumns({"Id", "Nazev"});
        grid->SetDataSource(&source);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        journal.AutoStart = false;
        journal.SetFilename(dir.filePath(QStringLiteral("Varnel.evt")));
    }
    // The assertion on the editor can leave the test with the journal still on.
    void TearDown() override { journal.SetActive(false); }

    // Destruction runs from the last member to the first: the form takes the grid with it before
    // the data source and the table go, and the folder with the journal's file goes after the
    // journal.
    QTemporaryDir dir;
    TFTEventJournal journal;
    TFTable t;
    TDataSource source;
    QWidget form;
    TFDBGrid *grid = nullptr;
};

TEST_F(EventJournalDataGridTest, CellsAndTheCellEditorAreRecorded) {
    journal.SetActive(true);
    // Row 0 of column 1, the name "alfa", which the journal writes column first as "Cell=1, 0".
    // Down then leads to "beta" in row 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->GridModel()->index(0, 1)).center());
    QTest::keyClick(grid, Qt::Key_Down);
    QCoreApplication::processEvents();
    grid->edit(grid->currentIndex());
    // The grid may destroy the editor when Return commits it. A QPointer turns null then instead
    // of pointing to a deleted widget.
    QPointer<QLineEdit> editor = grid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Removes "beta", so that the new text is "omega" and not the two joined.
    editor->clear();
    QTest::keyClicks(editor, "omega");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    journal.SetActive(false);
    // Shows that Return has really written the row to the table. Enter moved on within the same
    // row, so the table still stands on the record edited.
    EXPECT_EQ(t.FieldByName("Nazev")->AsString(), QStringLiteral("omega"));

    QStringList recorded;
    auto file = OpenLogFile(dir.filePath(QStringLiteral("Varnel.evt")), false);
    // Only the grid's own events are compared here; a filter by the class prefix replaces the list
    // of ambient classes that the other fixture uses.
    while (auto e = file->Stream().ReadEvent())
        if (e->ClassName().startsWith(QLatin1String("TGrid")))
            recorded << Line(*e);
    EXPECT_EQ(recorded, QStringList({"TGridCellChangeEvent(Cell=1, 0; WindowName=fmZak.FDBGrid1)",
                                     "TGridCellChangeEvent(Cell=1, 1; WindowName=fmZak.FDBGrid1)",
                                     "TGridEditEvent(Cell=1, 1; Text=\"omega\"; "
                                     "WindowName=fmZak.FDBGrid1.qt_scrollarea_viewport.ExpandingLineEdit)",
                                     // Enter walks on from the last column to the first one
                                     "TGridCellChangeEvent(Cell=0, 1; WindowName=fmZak.FDBGrid1)"}));
}
