// The event journal while a user works in a small window: focus changes, typed texts (a password
// field only as its length in asterisks), mouse clicks and buttons reach the journal file in the
// order they happen while the journal is on, and nothing while it is off; the class switches, the
// one journal of the program, and a file that is no journal.

#include "maintenance/EventJournal.h"
#include "maintenance/UdrzbaDat.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// One event reduced to three texts, so that a whole journal can be compared with a list in a
// single check. A part that the event does not have stays empty.
struct Recorded {
    QString cls;
    QString name;
    QString value;
    bool operator==(const Recorded &) const = default;
};

// GoogleTest finds this function through the argument's namespace and prints the records with it
// when a comparison fails, so it has to stay in the same namespace as Recorded.
void PrintTo(const Recorded &r, std::ostream *os) {
    *os << r.cls.toStdString() << " " << r.name.toStdString() << " " << r.value.toStdString();
}

// Each test gets its own folder, journal and visible window. A test switches the journal on, acts
// on the widgets, switches it off and then reads the file back through Read().
class EventJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        fileName = dir.filePath(QStringLiteral("Varnel.evt"));
        // Recording starts only where a test asks for it. The file name and the ID are set here
        // because changing them is refused once the journal is open.
        journal.AutoStart = false;
        journal.SetFilename(fileName);
        journal.SetApplicationID(QStringLiteral("Varnel"));

        // The form's object name is the first half of the recorded names, as in
        // "fmZkouska.edJmeno".
        form.setObjectName(QStringLiteral("fmZkouska"));
        auto *layout = new QVBoxLayout(&form);
        // Adding a widget to the layout makes the form its parent, and the form then deletes it;
        // the plain pointers below need no cleanup.
        for (QWidget *w :
             {static_cast<QWidget *>(edJmeno), static_cast<QWidget *>(edHeslo),
              static_cast<QWidget *>(cbDruh), static_cast<QWidget *>(btOK), static_cast<QWidget *>(ckVolba)})
            layout->addWidget(w);
        edJmeno->setObjectName(QStringLiteral("edJmeno"));
        edHeslo->setObjectName(QStringLiteral("edHeslo"));
        edHeslo->setEchoMode(QLineEdit::Password);
        cbDruh->setObjectName(QStringLiteral("cbDruh"));
        cbDruh->addItems({QStringLiteral("příjem"), QStringLiteral("výdaj")});
        btOK->setObjectName(QStringLiteral("btOK"));
        ckVolba->setObjectName(QStringLiteral("ckVolba"));
        form.show();
        form.activateWindow();
        // Focus changes need an active window. If this fails, GoogleTest does not run the test's
        // body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // The focus rests on the button before recording starts, so that moving it to the first
        // field is a real change and gives a record.
        btOK->setFocus();
    }

    // The open journal is shared by the whole program, so one left on by a failed test would
    // disturb the next.
    void TearDown() override { journal.SetActive(false); }

    // What a user does: names, a password, a click on OK and on the check box.
    void Work() {
        // The five keys do not give five records: the text appears once, as a whole, ahead of the
        // focus change to the next field.
        edJmeno->setFocus();
        QTest::keyClicks(edJmeno, QStringLiteral("Novak"));
        edHeslo->setFocus();
        QTest::keyClicks(edHeslo, QStringLiteral("tajne123"));
        // The click also moves the focus, so it gives three records: focus, mouse click, button.
        // The point is recorded relative to the button, as "3,4".
        QTest::mouseClick(btOK, Qt::LeftButton, {}, QPoint(3, 4));
        QTest::mouseClick(ckVolba, Qt::LeftButton, {}, QPoint(5, 5));
    }

    // Turns the journal file into comparable records; a file that does not exist gives an empty
    // list.
    std::vector<Recorded> Read() {
        std::vector<Recorded> list;
        if (!QFile::exists(fileName))
            return list;
        auto file = OpenLogFile(fileName, false);
        while (auto e = file->Stream().ReadEvent()) {
            // An event without a WindowName, such as the session start, gets an empty name.
            Recorded r{e->ClassName(), e->Text("WindowName"), {}};
            // The first property found decides what the value is. Mouse clicks have their name in
            // ControlName, so that branch replaces the whole record and puts the coordinates into
            // the value.
            if (e->HasProperty("Text"))
                r.value = e->Text("Text");
            else if (e->HasProperty("Action"))
                r.value = e->Text("Action");
            else if (e->HasProperty("ControlName"))
                r = {e->ClassName(), e->Text("ControlName"),
                     QStringLiteral("%1,%2").arg(e->Value("X").toInt()).arg(e->Value("Y").toInt())};
            else if (e->HasProperty("Identifier"))
                r.value = e->Text("Identifier");
            else if (e->HasProperty("SelectedItem"))
                r.value = e->Text("SelectedItem");
            list.push_back(r);
        }
        return list;
    }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray RawFile() const {
        QFile f(fileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so the form and the journal are gone before the
    // folder is deleted.
    QTemporaryDir dir;
    QString fileName;
    TFTEventJournal journal;
    QWidget form;
    QLineEdit *edJmeno = new QLineEdit;
    QLineEdit *edHeslo = new QLineEdit;
    QComboBox *cbDruh = new QComboBox;
    QPushButton *btOK = new QPushButton(QStringLiteral("OK"));
    QCheckBox *ckVolba = new QCheckBox(QStringLiteral("Volba"));
};

} // namespace

TEST_F(EventJournalTest, RecordsTheUsersWorkInOrderWhileOn) {
    journal.SetActive(true);
    EXPECT_TRUE(journal.GetActive());
    Work();
    journal.SetActive(false);
    EXPECT_FALSE(journal.GetActive());

    // The password "tajne123" has eight characters and gives eight asterisks without quotes, while
    // the name is stored in quotes. A check box adds its new state to the button record, a plain
    // button nothing.
    const std::vector<Recorded> expected{
        {"TStartSessionEvent", "", "Varnel"},
        {"TSetFocusEvent", "fmZkouska.edJmeno", ""},
        {"TEditEvent", "fmZkouska.edJmeno", "\"Novak\""},
        {"TSetFocusEvent", "fmZkouska.edHeslo", ""},
        {"TEditEvent", "fmZkouska.edHeslo", "********"},
        {"TSetFocusEvent", "fmZkouska.btOK", ""},
        {"TMouseClickEvent", "fmZkouska.btOK", "3,4"},
        {"TButtonEvent", "fmZkouska.btOK", ""},
        {"TSetFocusEvent", "fmZkouska.ckVolba", ""},
        {"TMouseClickEvent", "fmZkouska.ckVolba", "5,5"},
        {"TButtonEvent", "fmZkouska.ckVolba", " (checked)"},
        {"TStopSessionEvent", "", ""},
    };
    EXPECT_EQ(Read(), expected);
    // The password is nowhere in the file, in no encoding.
    const QByteArray raw = RawFile();
    EXPECT_FALSE(raw.contains("tajne")) << raw.toStdString();
    EXPECT_FALSE(raw.contains(QStringLiteral("tajne").toUtf8()));
}

TEST_F(EventJournalTest, RecordsNothingWhileOff) {
    Work();
    // The file is created by switching the journal on, not by setting its name.
    EXPECT_FALSE(QFile::exists(fileName));
    journal.SetActive(true);
    journal.SetActive(false);
    ckVolba->setFocus();
    QTest::mouseClick(btOK, Qt::LeftButton);
    // Switching on does not record the widget that already has the focus, so nothing stands
    // between start and stop.
    const std::vector<Recorded> expected{{"TStartSessionEvent", "", "Varnel"}, {"TStopSessionEvent", "", ""}};
    EXPECT_EQ(Read(), expected);
}

TEST_F(EventJournalTest, AcceleratorKeyPressesAButtonNeverClickedBefore) {
    // The ampersand makes Alt+V the shortcut of the check box.
    ckVolba->setText(QStringLiteral("&Volba"));
    journal.SetActive(true);
    // The key goes to the focused button, but the shortcut presses the check box, which has had
    // neither a mouse click nor the focus.
    QTest::keyClick(btOK, Qt::Key_V, Qt::AltModifier);
    // Qt animates a press made by a shortcut and releases it a moment later, so the test has to
    // wait for the state. Switching the journal off earlier would lose the record.
    QTRY_VERIFY(ckVolba->isChecked());
    journal.SetActive(false);
    const std::vector<Recorded> list = Read();
    EXPECT_NE(
        std::find(list.begin(), list.end(), Recorded{"TButtonEvent", "fmZkouska.ckVolba", " (checked)"}),
        list.end());
}

TEST_F(EventJournalTest, ComboBoxChoiceAndMemoAreRecordedAsTheirTexts) {
    auto *meText = new QPlainTextEdit;
    meText->setObjectName(QStringLiteral("meText"));
    form.layout()->addWidget(meText);
    meText->show();
    journal.SetActive(true);
    cbDruh->setFocus();
    // The box starts at its first item, so one step down selects "výdaj" without opening the list.
    QTest::keyClick(cbDruh, Qt::Key_Down);
    meText->setFocus();
    // The text has 60 characters and is recorded cut to 50: the 30 letters a, 20 of the letters b,
    // then three dots inside the quotes.
    QTest::keyClicks(meText, QString(30, u'a') + QString(30, u'b'));
    // Leaving the memo puts its edit record ahead of this focus record.
    btOK->setFocus();
    journal.SetActive(false);
    const std::vector<Recorded> expected{
        {"TStartSessionEvent", "", "Varnel"},
        {"TSetFocusEvent", "fmZkouska.cbDruh", ""},
        {"TComboBoxSelectEvent", "fmZkouska.cbDruh", "\"výdaj\""},
        {"TSetFocusEvent", "fmZkouska.meText", ""},
        {"TEditEvent", "fmZkouska.meText",
         u'"' + QString(30, u'a') + QString(20, u'b') + QStringLiteral("...\"")},
        {"TSetFocusEvent", "fmZkouska.btOK", ""},
        {"TStopSessionEvent", "", ""},
    };
    EXPECT_EQ(Read(), expected);
}

TEST_F(EventJournalTest, SwitchedOffClassesAreLeftOutButCoreClassesStay) {
    // Each line has the form class=1 or class=0, and the edited list is handed back as a whole.
    QStringList lines = journal.LogEvents();
    ASSERT_TRUE(lines.contains(QStringLiteral("TSetFocusEvent=1")));
    lines.replace(lines.indexOf(QStringLiteral("TSetFocusEvent=1")), QStringLiteral("TSetFocusEvent=0"));
    lines.replace(lines.indexOf(QStringLiteral("TStartSessionEvent=1")),
                  QStringLiteral("TStartSessionEvent=0"));
    // A line without an equals sign is dropped and does not come back from LogEvents().
    lines.append(QStringLiteral("bez rovnítka"));
    journal.SetLogEvents(lines);
    EXPECT_FALSE(journal.LogEvents().contains(QStringLiteral("bez rovnítka")));

    journal.SetActive(true);
    Work();
    journal.SetActive(false);
    std::vector<Recorded> list = Read();
    ASSERT_FALSE(list.empty());
    // The session start was set to 0 as well, but a core class is written regardless of its
    // switch.
    EXPECT_EQ(list.front().cls, QStringLiteral("TStartSessionEvent"));
    for (const Recorded &r : list)
        EXPECT_NE(r.cls, QStringLiteral("TSetFocusEvent"));
    // The typed text is still recorded, so collecting it does not depend on the focus class being
    // switched on.
    EXPECT_NE(std::find(list.begin(), list.end(), Recorded{"TEditEvent", "fmZkouska.edJmeno", "\"Novak\""}),
              list.end());
}

TEST_F(EventJournalTest, OneJournalIsOpenInTheProgram) {
    TFTEventJournal second;
    second.SetFilename(dir.filePath(QStringLiteral("druhy.evt")));
    journal.SetActive(true);
    EXPECT_TRUE(second.GetActive()); // the state is the program's
    try {
        // AutoStart was not turned off for this object, so Loaded() tries to open its journal and
        // meets the one already open.
        second.Loaded(); // AutoStart
        ADD_FAILURE() << "a second journal was opened";
    } catch (const EEventJournalError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Event journal is already open"));
    }
    // Wrapping the lambdas in std::function gives them one type, so both changes can run through
    // the same loop.
    for (const auto &change :
         {std::function<void()>([&] { journal.SetFilename(QStringLiteral("jiny.evt")); }),
          std::function<void()>([&] { journal.SetApplicationID(QStringLiteral("Jiný")); })}) {
        try {
            change();
            ADD_FAILURE() << "changed while open";
        } catch (const EEventJournalError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Event journal is already open"));
        }
    }
    journal.SetFilename(fileName); // the same value is no change
    EXPECT_EQ(TFTEventJournal::ActiveFileName(), fileName);
    // The refused start must not leave a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("druhy.evt"))));
}

TEST_F(EventJournalTest, FileThatIsNoJournalLeavesItClosed) {
    {
        // The block closes the file, so its content is written out before the journal tries to
        // open it.
        QFile f(fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("účetní data, žádný protokol");
    }
    try {
        journal.SetActive(true);
        ADD_FAILURE() << "recording started";
    } catch (const EEventJournalError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File is not an event log."));
    }
    EXPECT_FALSE(journal.GetActive());
    // After the failed start the work must go unrecorded; the check below compares the file's
    // bytes to show that nothing was appended.
    Work();
    EXPECT_EQ(RawFile(), QStringLiteral("účetní data, žádný protokol").toUtf8());
}

// The main window switches the program's journal through the maintenance services by its
// setting; the journal then writes the program's own ".evt" file beside the program.
TEST_F(EventJournalTest, MaintenanceServicesSwitchTheMainWindowsJournal) {
    const QString programJournal = EventLogFileName(QString());
    // Remembered so that a journal already lying beside the program is not deleted at the end.
    const bool existed = QFile::exists(programJournal);
    {
        TUdrzbaMaintenance maintenance;
        EXPECT_FALSE(maintenance.EventJournalActive());
        maintenance.SetEventJournalActive(true);
        EXPECT_TRUE(maintenance.EventJournalActive());
        EXPECT_EQ(TFTEventJournal::ActiveFileName(), programJournal);
        maintenance.SetEventJournalActive(false);
        EXPECT_FALSE(maintenance.EventJournalActive());
        // Left on at the end of the block, so that closing it falls to the destructor.
        maintenance.SetEventJournalActive(true);
    }
    // The services going away (the program's end) close the journal with its stop record.
    EXPECT_TRUE(TFTEventJournal::ActiveFileName().isEmpty());
    auto file = OpenLogFile(programJournal, false);
    QStringList classes;
    while (auto e = file->Stream().ReadEvent())
        classes << e->ClassName();
    // The file may hold sessions from earlier runs, so only the last four records are compared:
    // the two sessions of this test.
    EXPECT_EQ(classes.mid(classes.size() - 4), QStringList({"TStartSessionEvent", "TStopSessionEvent",
                                                            "TStartSessionEvent", "TStopSessionEvent"}));
    // The file has to be closed first, as Windows does not normally delete an open one.
    file.reset();
    if (!existed)
        QFile::remove(programJournal);
}
