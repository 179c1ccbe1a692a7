// The messages window over the real "LMSG.DB" of an accounting unit's system data module, with
// data windows of the tests as the windows the messages belong to: the three view modes and
// the kinds, following the active window and its record, going to a message's record (also one
// that is gone), its settings, and the discrepancy dialogs.

#include "forms/LsysMsg.h"
#include "forms/MsgList.h"
#include "forms/Nesrovnalosti.h"

#include "FormsFixture.h"
#include "lib/TextUtils.h"
#include "platform/db/TSession.h"
#include "platform/ui/DialogService.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "tests/support/FakeProviders.h"

#include <QtCore/QDir>
#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

namespace {

class LsysMsgTest : public FormsTest {
protected:
    void SetUp() override {
        const QString root = folder() + QStringLiteral("/root");
        QDir().mkpath(root);
        previousApp = SetSystemApp(std::make_unique<TSystemApp>(root, root + QStringLiteral("/varnel")));
        boxes.install();
        RegisterNesrovnalosti();
        TBoPrgParam &param = SystemApp().PrgParam();
        QDir().mkpath(param.GetGDataSDir());
        CreateGSTables(param.GetGDataSDir());
        param.StampDataCreated(false);
        QDir().mkpath(root + QStringLiteral("/pri"));
        TSession::Default().Close();
        TSession::Default().SetNetFileDir(root);
        TSession::Default().SetPrivateDir(root + QStringLiteral("/pri"));
        const QString data = root + QStringLiteral("/data");
        QDir().mkpath(data + QStringLiteral("/LDATA/L"));
        QDir().mkpath(data + QStringLiteral("/LDATA/S"));
        CreateLLTables(data + QStringLiteral("/LDATA/L"));
        CreateLSTables(data + QStringLiteral("/LDATA/S"));
        lsys = static_cast<TdmLsys *>(
            SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>()));
        QString msg;
        ASSERT_TRUE(lsys->Connect(data, data, false, msg)) << msg.toStdString();
        FormsTest::SetUp();
        host->RegisterAgendaForm("TfmTestFaktury", [this] { return OpenFaktury(); });
    }
    void TearDown() override {
        FormsTest::TearDown();
        SetSystemApp(std::move(previousApp));
    }

    // Stores one message of the kind about the table's current record.
    void AddMsg(int kind, const QString &formClass, TDataSet *table, const QString &line,
                TField *field = nullptr) {
        TCheckList list{{line, field}};
        lsys->AddSysMsgList(kind, formClass, nullptr, table, list);
    }
    // The codes of the messages the window shows, in table order.
    QStringList Shown() {
        QStringList codes;
        TFTable *t = lsys->taMsg;
        for (t->First(); !t->Eof(); t->Next())
            codes << t->FieldByName(QStringLiteral("Kod"))->AsString();
        codes.sort();
        return codes;
    }
    TfmLsysMsg *Messages() { return FormsHost().LsysMsgForm; }
    // Faktury on record Id and two messages about it; Adresar with one message of its own; a
    // message of no window; the messages window last, in mode 2.
    void ThreeWindows() {
        fakForm = OpenFaktury();
        adrForm = OpenAdresar();
        Go(fak->table, 1);
        AddMsg(0, QStringLiteral("TfmTestFaktury"), fak->table, QStringLiteral("F001 první chyba"));
        AddMsg(1, QStringLiteral("TfmTestFaktury"), fak->table, QStringLiteral("F002 varování"));
        Go(fak->table, 2);
        AddMsg(2, QStringLiteral("TfmTestFaktury"), fak->table, QStringLiteral("F003 tip druhé"));
        AddMsg(0, QString(), fak->table, QStringLiteral("N001 bez okna"));
        adr->table->First();
        AddMsg(0, QStringLiteral("TfmTestAdresar"), adr->table, QStringLiteral("A001 adresa"));
        Go(fak->table, 1);
        EXPECT_FALSE(ShowLsysMsgForm());
        ASSERT_TRUE(Messages());
    }
    static void Go(TFTable *table, int id) { ASSERT_TRUE(table->Locate(QStringLiteral("Id"), id, {})); }

    std::unique_ptr<TSystemApp> previousApp;
    TdmLsys *lsys = nullptr;
    TfmTestData *fakForm = nullptr;
    TfmTestData *adrForm = nullptr;
};

TEST_F(LsysMsgTest, ModeTwoShowsTheMessagesOfTheCurrentRecordAndThoseWithoutAWindow) {
    ThreeWindows();
    fakForm->FormActivate();
    TfmLsysMsg *w = Messages();
    EXPECT_EQ(w->MsgViewMode(), 2);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Hlášení - Faktury/aktuální záznam"));
    EXPECT_EQ(Shown(), (QStringList{"F001", "F002"}));

    // A message of no window about another table whose record has the same key: not this record.
    {
        TFTable *t = lsys->taMsg;
        t->Append();
        t->FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("J001"));
        t->FieldByName(QStringLiteral("Typ"))->SetAsInteger(0);
        t->FieldByName(QStringLiteral("Bookmark"))->SetAsString(BookmarkToText(fak->table->GetBookmark()));
        t->FieldByName(QStringLiteral("TableName"))->SetAsString(QStringLiteral("JINA.DB"));
        t->FieldByName(QStringLiteral("Valid"))->SetAsBoolean(true);
        t->Post();
    }
    EXPECT_EQ(Shown(), (QStringList{"F001", "F002"}));
    // The record with the message of no window: it passes for this window too.
    Go(fak->table, 2);
    EXPECT_EQ(Shown(), (QStringList{"F003", "N001"}));
    // Another window on a record of its own: no message of Faktury, none of no window there.
    adrForm->FormActivate();
    EXPECT_EQ(Shown(), (QStringList{"A001"}));

    // Kinds: errors only, then without errors.
    fakForm->FormActivate();
    w->SetKinds(mkError);
    EXPECT_EQ(Shown(), (QStringList{"N001"}));
    w->SetKinds(mkWarning | mkTip);
    EXPECT_EQ(Shown(), (QStringList{"F003"}));
}

TEST_F(LsysMsgTest, ModeOneFollowsTheActiveWindowAndModeZeroDoesNot) {
    ThreeWindows();
    TfmLsysMsg *w = Messages();
    w->SetMsgViewMode(1);
    fakForm->FormActivate();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Hlášení - Faktury"));
    EXPECT_EQ(Shown(), (QStringList{"F001", "F002", "F003", "N001"}));
    adrForm->FormActivate();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Hlášení - Adresar"));
    EXPECT_EQ(Shown(), (QStringList{"A001", "N001"}));

    w->SetMsgViewMode(0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Hlášení - všechny tabulky"));
    const QStringList all{"A001", "F001", "F002", "F003", "N001"};
    EXPECT_EQ(Shown(), all);
    fakForm->FormActivate();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Hlášení - všechny tabulky"));
    EXPECT_EQ(Shown(), all);

    // A mode outside 0-2 keeps the filter of the last one.
    w->SetMsgViewMode(7);
    EXPECT_EQ(Shown(), all);
}

TEST_F(LsysMsgTest, ClosingADataWindowDropsItsMessagesAndTheWindowFollowsAnother) {
    ThreeWindows();
    TfmLsysMsg *w = Messages();
    w->SetMsgViewMode(1);
    adrForm->FormActivate();
    Close(adrForm);
    EXPECT_EQ(FormsHost().ActiveDataForm.data(), fakForm);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Hlášení - Faktury"));
    w->SetMsgViewMode(0);
    EXPECT_EQ(Shown(), (QStringList{"F001", "F002", "F003", "N001"}));
    Close(fakForm);
    EXPECT_EQ(FormsHost().ActiveDataForm.data(), nullptr);
    EXPECT_EQ(Shown(), (QStringList{"N001"})) << "a message of no window stays";
    w->SetMsgViewMode(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Hlášení"));
    EXPECT_EQ(Shown(), (QStringList{"N001"}));
}

TEST_F(LsysMsgTest, GoingToAMessageOpensItsWindowOnTheRecordAndTheField) {
    // A message that a data module left about a record while its window was closed.
    fak->table->Open();
    Go(fak->table, 2);
    AddMsg(1, QStringLiteral("TfmTestFaktury"), fak->table, QStringLiteral("F010 poznámka"),
           fak->table->FieldByName(QStringLiteral("Poznamka")));
    fak->table->First();
    ShowLsysMsgForm();
    TfmLsysMsg *w = Messages();
    w->SetMsgViewMode(0);
    ASSERT_EQ(Shown(), (QStringList{"F010"}));
    lsys->taMsg->First();
    // Tab in the grid goes to the message's record and goes no further.
    w->FDBGrid1()->setFocus();
    QTest::keyClick(w->FDBGrid1(), Qt::Key_Tab);
    auto *opened =
        qobject_cast<TfmTestData *>(FormsHost().FindAgendaForm(QStringLiteral("TfmTestFaktury"), false));
    ASSERT_TRUE(opened) << "the window was opened";
    EXPECT_EQ(fak->table->FieldByName(QStringLiteral("Id"))->AsInteger(), 2);
    EXPECT_EQ(opened->GetActiveControl(), opened->Edit(QStringLiteral("Poznamka")));

    // While the window edits a record, it stays where it is and the user is told.
    Go(fak->table, 1);
    fak->table->Edit();
    boxes.push(IDOK);
    w->miGotoHlaseniClick();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Formulář obsahuje neuložený záznam.\nUkončete nejprve editaci."));
    EXPECT_EQ(fak->table->FieldByName(QStringLiteral("Id"))->AsInteger(), 1);
    fak->table->Cancel();
}

TEST_F(LsysMsgTest, AMessageWhoseRecordIsGoneIsMarkedInvalidOrDeleted) {
    fakForm = OpenFaktury();
    Go(fak->table, 3);
    AddMsg(0, QStringLiteral("TfmTestFaktury"), fak->table, QStringLiteral("F020 smazaný"));
    Go(fak->table, 2);
    AddMsg(0, QStringLiteral("TfmTestFaktury"), fak->table, QStringLiteral("F021 také smazaný"));
    Go(fak->table, 3);
    fak->table->Delete();
    Go(fak->table, 2);
    fak->table->Delete();
    ShowLsysMsgForm();
    TfmLsysMsg *w = Messages();
    w->SetMsgViewMode(0);
    ASSERT_EQ(Shown(), (QStringList{"F020", "F021"}));

    // No: the message stays, not valid.
    ASSERT_TRUE(lsys->taMsg->Locate(QStringLiteral("Kod"), QStringLiteral("F020"), {}));
    boxes.push(IDNO);
    w->miGotoHlaseniClick();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Záznam odpovídající hlášení nenalezen.\nChcete zrušit neplatné hlášení?"));
    ASSERT_TRUE(lsys->taMsg->Locate(QStringLiteral("Kod"), QStringLiteral("F020"), {}));
    EXPECT_FALSE(lsys->taMsg->FieldByName(QStringLiteral("Valid"))->AsBoolean());
    // Its row is drawn in the invalid colour, a valid error in the error colour.
    w->SetColorInvalid(QColor(Qt::darkGray));
    TFDBGrid *grid = w->FDBGrid1();
    auto fontOf = [&](const QString &code) {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 5).data().toString().trimmed() == code) {
                QColor color, font;
                w->CalcCellColor(grid, row, false, color, font);
                return font;
            }
        ADD_FAILURE() << "no row " << code.toStdString() << " among " << grid->model()->rowCount();
        return QColor();
    };
    EXPECT_EQ(fontOf(QStringLiteral("F020")), QColor(Qt::darkGray));
    EXPECT_EQ(fontOf(QStringLiteral("F021")), QColor(Qt::red));

    // Yes: the message goes.
    ASSERT_TRUE(lsys->taMsg->Locate(QStringLiteral("Kod"), QStringLiteral("F021"), {}));
    boxes.push(IDYES);
    w->miGotoHlaseniClick();
    EXPECT_EQ(Shown(), (QStringList{"F020"}));
}

TEST_F(LsysMsgTest, SettingsKeepModeKindsAndColours) {
    // Without a settings file the window takes its own default view too: the grid alone.
    const QString file = host->iniFile;
    host->iniFile.clear();
    ShowLsysMsgForm();
    EXPECT_EQ(Messages()->ViewMode(), 2);
    Close(Messages());
    host->iniFile = file;

    ShowLsysMsgForm();
    TfmLsysMsg *w = Messages();
    EXPECT_EQ(w->ViewMode(), 2) << "the grid alone";
    w->SetMsgViewMode(1);
    w->SetKinds(mkError | mkTip);
    w->SetColorWarning(QColor(0x12, 0x34, 0x56));
    Close(w);
    EXPECT_EQ(IniValue(QStringLiteral("LsysMsg"), QStringLiteral("MsgVM")), QStringLiteral("1"));
    EXPECT_EQ(IniValue(QStringLiteral("LsysMsg"), QStringLiteral("MsgSW")), QStringLiteral("0"));
    EXPECT_EQ(IniValue(QStringLiteral("LsysMsg"), QStringLiteral("clW")), QString::number(0x563412));
    EXPECT_EQ(IniValue(QStringLiteral("LsysMsg"), QStringLiteral("clE")), QStringLiteral("255"));

    ShowLsysMsgForm();
    w = Messages();
    EXPECT_EQ(w->MsgViewMode(), 1);
    EXPECT_EQ(w->Kinds(), mkError | mkTip);
    EXPECT_EQ(w->MsgColor(TfmLsysMsg::mcWarning), QColor(0x12, 0x34, 0x56));
    w->pmAkce()->aboutToShow();
    EXPECT_TRUE(w->findChild<QAction *>(QStringLiteral("miErrs"))->isChecked());
    EXPECT_FALSE(w->findChild<QAction *>(QStringLiteral("miWarns"))->isChecked());
    EXPECT_TRUE(w->findChild<QAction *>(QStringLiteral("miForm"))->isChecked());
    EXPECT_TRUE(ShowLsysMsgForm()) << "a second opening brings the same window forward";
}

TEST_F(LsysMsgTest, StartUpRestoresTheWindowOnlyWithAUnitOpen) {
    WriteIni(QStringLiteral("StartUp"), QStringLiteral("TfmLsysMsg"), QStringLiteral("1"));
    {
        TExIniFile ini(iniFile);
        RestoreLsysMsgForm(ini);
        EXPECT_FALSE(Messages()) << "no accounting unit open";
        RegisterFakeUnitData();
        RestoreLsysMsgForm(ini);
        EXPECT_TRUE(Messages());
    }
    Close(Messages());
    WriteIni(QStringLiteral("StartUp"), QStringLiteral("TfmLsysMsg"), QStringLiteral("0"));
    TExIniFile ini(iniFile);
    RestoreLsysMsgForm(ini);
    EXPECT_FALSE(Messages());
}

// Drives the message list: picks the row and presses the button (IDOK, IDIGNORE or IDCANCEL).
class MsgListDriver {
public:
    MsgListDriver(int row, int button) {
        m_previous = DialogService::setHandler([this, row, button](QWidget &dialog) {
            auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lbMsgs"));
            for (int i = 0; i < list->count(); ++i)
                lines << list->item(i)->text() +
                             (list->item(i)->font().bold() ? QStringLiteral(" [b]") : QString());
            caption = dialog.windowTitle();
            ignoreEnabled = dialog.findChild<QPushButton *>(QStringLiteral("btIgnore"))->isEnabled();
            if (button == IDOK) {
                list->setCurrentRow(row);
                return int(QDialog::Accepted);
            }
            return button == IDIGNORE ? int(IDIGNORE) : int(QDialog::Rejected);
        });
    }
    ~MsgListDriver() { DialogService::setHandler(m_previous); }
    QStringList lines;
    QString caption;
    bool ignoreEnabled = false;

private:
    DialogService::Handler m_previous;
};

TEST_F(LsysMsgTest, TheMessageListGivesTheLineWithinItsOwnList) {
    const TCheckList errors{{"E001 a", nullptr}, {"E002 b", nullptr}};
    const TCheckList warnings{{"W001 c", nullptr}, {"W002 d", nullptr}, {"W003 e", nullptr}};
    MsgListDriver driver(3, IDOK);
    const TMsgList2Result result = ShowMsgList2(QStringLiteral("x"), errors, warnings);
    EXPECT_EQ(result.modalResult, IDOK);
    EXPECT_TRUE(result.warning);
    EXPECT_EQ(result.index, 1);
    EXPECT_EQ(driver.lines, (QStringList{"E001 a [b]", "E002 b [b]", "W001 c", "W002 d", "W003 e"}));
    EXPECT_FALSE(driver.ignoreEnabled) << "errors cannot be ignored";
}

TEST_F(LsysMsgTest, DiscrepanciesWithWarningsOnlyAreTrueOnlyWhenAWarningIsPicked) {
    fakForm = OpenFaktury();
    TField *poznamka = fak->table->FieldByName(QStringLiteral("Poznamka"));
    const TCheckList warnings{{"W001 krátká poznámka", poznamka}};
    EXPECT_FALSE(ShowNesrovnalosti(QStringLiteral("Faktura"), {}, {})) << "nothing to show";
    {
        MsgListDriver ignore(0, IDIGNORE);
        EXPECT_FALSE(ShowNesrovnalosti(QStringLiteral("Faktura"), {}, warnings));
        EXPECT_EQ(ignore.caption, QStringLiteral("Nesrovnalosti - Faktura"));
        EXPECT_TRUE(ignore.ignoreEnabled);
    }
    {
        MsgListDriver pick(0, IDOK);
        EXPECT_TRUE(ShowNesrovnalostiForm(fakForm, QStringLiteral("Faktura"), {}, warnings));
        EXPECT_EQ(fakForm->GetActiveControl(), fakForm->Edit(QStringLiteral("Poznamka")));
    }
    {
        // Errors: true whatever the user does.
        MsgListDriver cancel(0, IDCANCEL);
        EXPECT_TRUE(ShowNesrovnalosti(QStringLiteral("Faktura"), {{"E001 chyba", nullptr}}, warnings));
    }
}

// A rule names windows by class: the picked line leads into the first of them that is open, where
// a line without a field leaves the focus on the window's first control.
TEST_F(LsysMsgTest, TheRulesDiscrepanciesLeadIntoTheFirstOpenWindowOfTheClassesNamed) {
    fakForm = OpenFaktury();
    QWidget *first = fakForm->FirstTabControl();
    QWidget *poznamka = fakForm->Edit(QStringLiteral("Poznamka"));
    ASSERT_NE(first, poznamka);
    poznamka->setFocus();
    const TCheckList warnings{{"W001 bez pole", nullptr}};
    MsgListDriver pick(0, IDOK);
    EXPECT_TRUE(ShowNesrovnalosti(QStringLiteral("Faktura"), {}, warnings,
                                  {QStringLiteral("TfmNeotevreno"), QStringLiteral("TfmTestFaktury")}));
    EXPECT_EQ(pick.caption, QStringLiteral("Nesrovnalosti - Faktura"));
    EXPECT_EQ(fakForm->GetActiveControl(), first);
}

} // namespace
