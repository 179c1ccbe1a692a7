// The splash window, the windows of the last end, the unsaved-record check and the answer to a
// duplicate key.

#include "forms/StartUpForms.h"
#include "FormsFixture.h"
#include "forms/FormUvodni.h"
#include "forms/SelectColor.h"
#include "platform/core/Exceptions.h"
#include "system/KeyViolation.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

namespace {

// ---- splash window -------------------------------------------------------------------------------

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // The application object is global. The one in place before is kept here and put back in
        // TearDown, so other tests find their own again.
        previous =
            SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
        boxes.install();
    }
    void TearDown() override { SetSystemApp(std::move(previous)); }
    // The settings of the user logged on last, with the main window's placement.
    void StoreMainPlacement(int l, int t, int w, int h) {
        const QString file = root.path() + QStringLiteral("/Spravce.ini");
        {
            // The inner block ends the ini object before the path is handed on, with the values
            // already written to the file.
            TExIniFile ini(file);
            ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("L"), l);
            ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("T"), t);
            ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("W"), w);
            ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("H"), h);
            ini.UpdateFile();
        }
        // The splash window finds the placement through this path, so it has to be set before the
        // window is created.
        SystemApp().PrgParam().SetLastIni(file);
    }
    static QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

    // Removes the directory when destroyed. TearDown runs earlier and has by then replaced the
    // application object that works in it.
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previous;
    ScriptedResponder boxes;
};

TEST_F(SplashTest, LaysItselfOutAroundThePictureAndShowsTheVersion) {
    std::unique_ptr<TfmUvodniDU> splash(CreateForm<TfmUvodniDU>());
    EXPECT_EQ(splash->size(), QSize(416, 289));
    // A border of 3 pixels on each side: 3 + 410 + 3 = 416 and 3 + 283 + 3 = 289.
    EXPECT_EQ(splash->findChild<QLabel *>(QStringLiteral("Image1"))->geometry(), QRect(3, 3, 410, 283));
    EXPECT_EQ(splash->findChild<QFrame *>(QStringLiteral("bvOuter"))->size(), QSize(416, 289));
    EXPECT_EQ(splash->findChild<QLabel *>(QStringLiteral("laVerze"))->text(), TBoPrgParam::GetVersionText());
    // The beta label is hidden exactly when this is a release build, so the check holds in both
    // kinds of build.
    EXPECT_EQ(splash->findChild<QLabel *>(QStringLiteral("laBetaVerze"))->isHidden(), IsReleaseBuild());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    // Without a stored placement of the main window: centred on the screen.
    EXPECT_EQ(splash->pos(), QPoint((Screen().width() - 416) / 2, (Screen().height() - 289) / 2));

    // The start's 8 steps, and the image builder's 7 on top of them.
    splash->SetProgress(0, 8);
    splash->Step();
    // Raises the maximum from 8 to 15 and leaves the position at 1, so progress already made is
    // not lost.
    splash->AddMax(7);
    EXPECT_EQ(splash->findChild<QProgressBar *>(QStringLiteral("Progress"))->value(), 1);
    EXPECT_EQ(splash->findChild<QProgressBar *>(QStringLiteral("Progress"))->maximum(), 15);
    // Jumps to the maximum, however many steps were really taken.
    splash->Finish();
    EXPECT_EQ(splash->findChild<QProgressBar *>(QStringLiteral("Progress"))->value(), 15);
}

TEST_F(SplashTest, CentredOverTheMainWindowPulledBackOntoTheScreen) {
    const QRect screen = Screen();
    StoreMainPlacement(100, 50, 600, 400);
    std::unique_ptr<TfmUvodniDU> inside(CreateForm<TfmUvodniDU>());
    // The offsets are 92 and, by whole-number division of 111, 55, which puts the splash at 192,
    // 105.
    EXPECT_EQ(inside->pos(), QPoint(100 + (600 - 416) / 2, 50 + (400 - 289) / 2));

    // Beyond the right edge and above the top. The stored rectangle is first moved back, its left
    // to the screen width less 600 and its top to 0, and only then is the splash centred in it.
    StoreMainPlacement(screen.width() + 500, -30, 600, 400);
    std::unique_ptr<TfmUvodniDU> outside(CreateForm<TfmUvodniDU>());
    EXPECT_EQ(outside->pos(), QPoint(screen.width() - 600 + (600 - 416) / 2, 0 + (400 - 289) / 2));
}

// ---- windows of the start, unsaved records, duplicate keys -------------------------------------

class StartUpFormsTest : public FormsTest {};

TEST_F(StartUpFormsTest, StartUpFormIsCreatedOnlyWhenItsKeySaysSo) {
    int made = 0;
    // A QPointer becomes null by itself when the window is deleted, so it can tell whether the
    // window still exists.
    QPointer<TfmAbs> form;
    // Counts its calls, which shows whether a window was made at all.
    const auto create = [&]() -> TfmAbs * {
        ++made;
        return OpenAdresar();
    };
    TExIniFile ini(iniFile);
    CreateStartUpForm(ini, QStringLiteral("TfmTestAdresar"), form, false, create); // no key
    ini.WriteString(QStringLiteral("StartUp"), QStringLiteral("TfmTestAdresar"), QStringLiteral("0"));
    CreateStartUpForm(ini, QStringLiteral("TfmTestAdresar"), form, false, create);
    EXPECT_EQ(made, 0);
    ini.WriteString(QStringLiteral("StartUp"), QStringLiteral("TfmTestAdresar"), QStringLiteral("1"));
    // A window bound to a unit, and none is open.
    CreateStartUpForm(ini, QStringLiteral("TfmTestAdresar"), form, true, create);
    // The key now allows the window, but the argument true ties it to an open unit, so the factory
    // still must not be called.
    EXPECT_EQ(made, 0);
    CreateStartUpForm(ini, QStringLiteral("TfmTestAdresar"), form, false, create);
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(form);
    // The window exists: no second one.
    CreateStartUpForm(ini, QStringLiteral("TfmTestAdresar"), form, false, create);
    EXPECT_EQ(made, 1);
}

TEST_F(StartUpFormsTest, UnsavedRecordIsNamedByItsWindow) {
    TfmTestData *adresar = OpenAdresar();
    TfmTestData *faktury = OpenFaktury();
    EXPECT_EQ(FindEditingDataForm(), nullptr);
    EXPECT_TRUE(CheckNoUnsavedForm());
    // Entering the edit state is enough; no field has to be changed for the record to count as
    // unsaved.
    faktury->Table()->Edit();
    EXPECT_EQ(FindEditingDataForm(), faktury);
    boxes.push(IDOK);
    EXPECT_FALSE(CheckNoUnsavedForm());
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("Ve formuláři Faktury je neuložený záznam.\nZáznam uložte "
                                                   "nebo zrušte editaci. Potom můžete pokračovat."));
    faktury->Table()->Cancel();
    // A record being inserted counts just like one being edited.
    adresar->Table()->Insert();
    EXPECT_EQ(FindEditingDataForm(), adresar);
    adresar->Table()->Cancel();
    EXPECT_EQ(FindEditingDataForm(), nullptr);
}

TEST_F(StartUpFormsTest, DuplicateKeyGetsItsMessageAndTheFocusGoesToTheKey) {
    TfmTestData *f = OpenAdresar();
    TFTable *table = f->Table();
    // Starts in a field other than the key, so the focus found on Kod later must have been moved
    // there.
    f->Edit("Nazev")->setFocus();
    table->Insert();
    table->FieldByName(QStringLiteral("Kod"))->SetAsString(QStringLiteral("BETA"));
    table->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Druhá Beta"));
    // Set to the default outcome, so that a handler that did nothing would be noticed.
    TDataAction action = daFail;
    try {
        table->Post();
        FAIL() << "the duplicate key was saved";
    } catch (const EDBEngineError &e) {
        boxes.push(IDOK);
        // Called directly with the caught error, so the test sees the action it chooses.
        HandleKeyViolation(table, e, action);
    }
    Settle();
    // The user has had the message, and the abort keeps the error from being reported a second
    // time.
    EXPECT_EQ(action, daAbort);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().back().caption, QStringLiteral("Nesrovnalosti - ADR"));
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral(
        "Hodnota klíčového údaje je již použitá v jiném záznamu. Zadejte jinou hodnotu klíčového údaje.")));
    EXPECT_EQ(QApplication::focusWidget(), f->Edit("Kod"));
    EXPECT_EQ(table->State(), dsInsert); // the record stays to be corrected

    // Another error keeps the engine's own handling.
    action = daFail;
    // A locked record is no duplicate key, so the action stays as passed in and the number of
    // boxes remains 1.
    HandleKeyViolation(table, EDBEngineError(dbierr::Locked, QStringLiteral("Record locked")), action);
    EXPECT_EQ(action, daFail);
    EXPECT_EQ(boxes.shown().size(), 1u);
    table->Cancel();
}

} // namespace

TEST_F(StartUpFormsTest, ColourDialogKeepsTheUsersCustomColoursAndCancelKeepsTheColour) {
    {
        // The block ends this object before SelectColor is called, so the dialog can only get the
        // colour from what was stored.
        TUserDefBarvy stored;
        stored.SetSlots({QColor(0x11, 0x22, 0x33)});
    }
    bool sawStored = false;
    // SelectColor blocks until its dialog is closed. The zero timer fires once the dialog's own
    // event loop runs, and from there the lambda can reach it.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        sawStored = QColorDialog::customColor(0) == QColor(0x11, 0x22, 0x33);
        // Custom colours are shared by all colour dialogs of the process. This change made while
        // the dialog is open has to end up in the user's stored slots.
        QColorDialog::setCustomColor(1, Qt::red);
        dialog->setCurrentColor(Qt::green);
        dialog->accept();
    });
    EXPECT_EQ(SelectColor(Qt::blue), QColor(Qt::green));
    EXPECT_TRUE(sawStored);
    {
        TUserDefBarvy stored;
        EXPECT_EQ(stored.Slot(0), QColor(0x11, 0x22, 0x33));
        EXPECT_EQ(stored.Slot(1), QColor(Qt::red));
        // A slot nobody has set reads as white.
        EXPECT_EQ(stored.Slot(15), QColor(Qt::white));
    }
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
            dialog->setCurrentColor(Qt::green);
            // Green is already current in the dialog, so getting blue back proves that Cancel
            // returns the colour passed in.
            dialog->reject();
        }
    });
    EXPECT_EQ(SelectColor(Qt::blue), QColor(Qt::blue));
}
