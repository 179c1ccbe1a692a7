// The users manager: order, the check mark, rights 100 and 103 on 7020, the deletion guards,
// new, copy and properties through the properties dialog, the log-on command.

#include "UsersFormsFixture.h"

#include "forms/FormLogon.h"
#include "forms/FormMain.h"
#include "forms/FormUzivatele.h"
#include "lib/IniFiles.h"
#include "platform/db/TTable.h"
#include "platform/ui/MessageService.h"
#include "system/AccessRights.h"
#include "system/FolderLayout.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedResponder.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

namespace {

// Drives the users manager over stored users and checks what its list and buttons show against
// what is then read back from the user table. Most tests store users, make one current with
// LogOnAs, and only then open the manager, since the marked line and the offered buttons depend on
// who is logged on. Modal windows take their answers from a ModalAnswers queue and message boxes
// from m_boxes or a ScriptedResponder, so answers must be queued before the click that needs them.
// The last test leaves the manager aside and checks the main window's parameter handlers.
class UsersManagerTest : public UsersFormsTest {
protected:
    void SetUp() override {
        UsersFormsTest::SetUp();
        RegisterLogonDialog();
    }
    // Texts only, in list order: the mark of the logged-on user is kept in the item's data under
    // Qt::UserRole + 1 and has to be checked separately.
    static QStringList Lines(TfmUzivatele &form) {
        QStringList lines;
        for (int i = 0; i < form.lbSeznam()->count(); ++i)
            lines << form.lbSeznam()->item(i)->text();
        return lines;
    }
    // Needs exactly one line with the whole name, so "Eva" does not pick "Kopie Eva". A failed
    // assertion leaves only this helper; the calling test goes on with the old selection.
    static void Select(TfmUzivatele &form, const QString &name) {
        const auto items = form.lbSeznam()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        form.lbSeznam()->setCurrentItem(items.front());
    }
    // The properties dialog is answered through its name edits and buttons only; boxes it may
    // ask meanwhile (a password for a new user) are answered No.
    static ModalAnswers::Answer Properties(std::function<void(TfmAbs &)> fill, const char *button,
                                           QStringList *seen = nullptr) {
        // Captured by value because the answer runs later, when the dialog opens, and the function
        // passed as fill is gone by then. The list behind seen is captured as a pointer and must
        // outlive the answer.
        return [=](TfmAbs &form) {
            // Read before fill changes anything, so seen holds the names the dialog opened with.
            // They are appended; a list used twice has to be cleared between.
            if (seen)
                *seen << ModalAnswers::Text(form, "fedUzivatel") << ModalAnswers::Text(form, "fedPlneJmeno");
            // An empty fill means the dialog is confirmed or cancelled as it opened; calling an
            // empty std::function would throw.
            if (fill)
                fill(form);
            // Replaces the test's own box handler just for the click, so boxes asked by the dialog
            // use up no queued answers and do not appear in the test's recorded texts.
            auto previous = MessageService::setHandler([](const MessageRequest &) { return IDNO; });
            ModalAnswers::Click(form, button);
            MessageService::setHandler(std::move(previous));
            return form.ModalResult();
        };
    }
    // Reads the user afresh by name into an object of its own, so the result shows what is stored
    // and not what a form holds. Null when there is no such user.
    std::unique_ptr<TBoUser> Stored(const QString &name) {
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->SetUserName(name);
        return user->LoadByName() ? std::move(user) : nullptr;
    }
};

TEST_F(UsersManagerTest, ListsSpravceFirstThenTheNamesInCzechOrderWithTheLoggedOnUserMarked) {
    // Stored out of order, with the letters where Czech differs from plain code order: "Č" follows
    // "C", and "Ch" follows "H", so Chrudoš comes after Hana. Správce stands first although its
    // name would sort before Zdeněk.
    for (const char *name : {"Zdeněk", "Chrudoš", "Adam", "Hana", "Čeněk", "Cyril"})
        AddUser(QString::fromUtf8(name));
    const qint32 hana = Stored(QStringLiteral("Hana"))->ID();
    LogOnAs(hana);
    auto *form = OpenUzivatele();
    EXPECT_EQ(Lines(*form), (QStringList{"Správce", "Adam", "Cyril", "Čeněk", "Hana", "Chrudoš", "Zdeněk"}));
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Hana")) << "the logged-on user's line by default";
    // Hana is at index 4: Správce 0, Adam 1, Cyril 2, Čeněk 3. No other line may carry the mark.
    for (int i = 0; i < form->lbSeznam()->count(); ++i)
        EXPECT_EQ(form->lbSeznam()->item(i)->data(Qt::UserRole + 1).toBool(), i == 4) << i;
    // The mark stays visible while its line is selected: green in the margin before the name.
    {
        QListWidget *list = form->lbSeznam();
        list->setFocus();
        const QRect line = list->visualItemRect(list->item(4));
        ASSERT_TRUE(list->item(4)->isSelected());
        const QImage picture = list->viewport()->grab().toImage();
        // The item's rectangle is in logical pixels but the grabbed image is in device pixels; at
        // a ratio of 2, x = 10 is read at 20.
        const qreal ratio = picture.devicePixelRatio();
        int green = 0;
        for (int x = line.left(); x < line.left() + 18; ++x)
            for (int y = line.top(); y <= line.bottom(); ++y) {
                const QColor c = picture.pixelColor(QPoint(int(x * ratio), int(y * ratio)));
                // Counts clearly green pixels only: white fails on red and blue, black on green.
                // The count is compared with a small threshold, not an exact number, as the drawn
                // shape depends on scaling and smoothing.
                green += c.green() > 90 && c.red() < 90 && c.blue() < 90 ? 1 : 0;
            }
        EXPECT_GT(green, 4);
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Uživatelé"));
    EXPECT_EQ(form->PlacementRect().topLeft(), QPoint(21, 21));
    EXPECT_EQ(OpenUzivatele(), form) << "one instance";
    // Row 2 is Cyril, not the logged-on Hana, so the selection after reopening can come only from
    // the kept setting and not from the default.
    form->lbSeznam()->setCurrentRow(2);
    form->CloseForm();
    Settle();
    EXPECT_EQ(fmUzivatele(), nullptr);
    form = OpenUzivatele();
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Cyril")) << "the line kept in the settings";
    form->CloseForm();
}

// Rights 100 and 103 on 7020 show New/Copy and Delete; Delete is never offered for the
// logged-on user or "Správce".
TEST_F(UsersManagerTest, ButtonsFollowTheRightsAndRefuseDeletingSelfAndSpravce) {
    // Created without the default rights, so the buttons depend only on what the loop sets.
    const qint32 eva = AddUser(QStringLiteral("Eva"), QString(), false);
    AddUser(QStringLiteral("Petr"));
    LogOnAs(eva);
    auto *form = OpenUzivatele();
    struct Case {
        QList<qint32> rights;
        bool create, remove;
    };
    for (const Case &c : {Case{{}, false, false}, Case{{100}, true, false}, Case{{103}, false, true},
                          Case{{100, 103}, true, true}}) {
        // The rights change only in the logged-on object in memory and are not saved;
        // AccessChanged then makes the open form follow them. Both rights are written in each
        // round, so the {103} case also takes away the 100 left by the case before.
        TBoUser &user = SystemApp().BoUser();
        for (qint32 right : {100, 103})
            user.SetRight(kFirmaSpolecne, 7020, c.rights.contains(right), right);
        form->AccessChanged();
        SCOPED_TRACE(c.rights.size());
        // Without right 100 New is hidden but Copy is only disabled, hence the two different
        // checks. isVisibleTo asks about the button's state within the form, whether or not the
        // form itself is on the screen.
        EXPECT_EQ(form->btNovy()->isVisibleTo(form), c.create);
        EXPECT_EQ(form->btZkopirovat()->isEnabled(), c.create);
        EXPECT_EQ(form->btSmazat()->isVisibleTo(form), c.remove);
        for (const char *name : {"Správce", "Eva", "Petr"}) {
            Select(*form, QString::fromUtf8(name));
            form->UpdateButtons();
            EXPECT_EQ(form->btSmazat()->isEnabled(), c.remove && QLatin1String(name) == QLatin1String("Petr"))
                << name;
            EXPECT_TRUE(form->btVlastnosti()->isEnabled());
        }
    }
    Select(*form, QStringLiteral("Eva"));
    // The last case left both rights on, so the key is refused because Eva is the logged-on user,
    // not for a missing right.
    QTest::keyClick(form->lbSeznam(), Qt::Key_Delete); // refused silently: no box
    EXPECT_TRUE(Stored(QStringLiteral("Eva")));
    EXPECT_EQ(form->StatusBar1()->currentMessage(), QStringLiteral("Přihlašování je vypnuto"));
    form->CloseForm();
}

TEST_F(UsersManagerTest, DeletingAsksRemovesTheUserAndItsHistoryNameAndSelectsTheNewLastLine) {
    AddUser(QStringLiteral("Adam"));
    AddUser(QStringLiteral("Petr"));
    LogOnAs(1);
    {
        // Both names go into the stored history, so the check at the end shows that deleting Petr
        // removes his name and leaves Adam's.
        THistUsers history;
        history.SetValue(QStringLiteral("Petr"));
        history.SetValue(QStringLiteral("Adam"));
        history.Save();
    }
    auto *form = OpenUzivatele();
    Select(*form, QStringLiteral("Petr"));
    form->UpdateButtons();
    m_boxes.push(IDNO);
    form->btSmazat()->click();
    EXPECT_TRUE(Stored(QStringLiteral("Petr")));
    m_boxes.push(IDYES);
    form->btSmazat()->click();
    EXPECT_EQ(
        m_boxes.texts().back(),
        QStringLiteral("Doporučujeme uživatele nemazat.\nZáznamy pořízené uživatelem zůstanou zachovány\nale "
                       "s již neplatnou značkou uživatele.\n\nChcete smazat uživatele Petr?"));
    EXPECT_FALSE(Stored(QStringLiteral("Petr")));
    EXPECT_EQ(Lines(*form), (QStringList{"Správce", "Adam"}));
    // Petr was on row 2, the last one; once it is gone the selection moves up to row 1.
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Adam")) << "the new last line";
    THistUsers history;
    history.Load();
    EXPECT_EQ(history.History(), QStringList{"Adam"});

    // Deleted by another station meanwhile: properties does nothing, delete refreshes the list.
    form->RefreshData();
    Select(*form, QStringLiteral("Adam"));
    // Deleted behind the form's back: the list still shows Adam while his row is gone. No answer
    // is queued for a box, as the delete has nobody left to ask about.
    Stored(QStringLiteral("Adam"))->Delete();
    const ModalAnswers dialogs; // none expected
    form->btVlastnosti()->click();
    form->btSmazat()->click();
    EXPECT_EQ(Lines(*form), QStringList{"Správce"});
    form->CloseForm();
}

// An error that leaves a click handler stops at the event loop: deleting a user whose row
// another handle edits shows and logs the engine's lock error, and everything stays as it was:
// the manager, the user, the other handle still in edit.
TEST_F(UsersManagerTest, AnErrorOfAClickIsShownAndLoggedAndTheProgramGoesOn) {
    const qint32 petr = AddUser(QStringLiteral("Petr"));
    LogOnAs(1);
    auto *form = OpenUzivatele();
    Select(*form, QStringLiteral("Petr"));
    form->UpdateButtons();
    // A second handle on the same user table. Its Edit holds Petr's row until Cancel, so the
    // manager's delete meets a locked record.
    TTable other;
    other.SetTableName(JoinPath(SharedGlobalFolder(), QStringLiteral("GUSR.DB")));
    other.Open();
    ASSERT_TRUE(other.FindKey({petr}));
    other.Edit();
    const LogCapture log;
    m_boxes.push(IDYES); // the question
    m_boxes.push(IDOK);  // the error
    // Sent as mouse events, not by click(): the error has to leave the handler into the event
    // delivery that stops it. click() would call the handler straight from the test.
    QTest::mouseClick(form->btSmazat(), Qt::LeftButton);
    ASSERT_EQ(m_boxes.texts().size(), 2);
    EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("uzamčen")))
        << m_boxes.texts().back().toStdString();
    EXPECT_TRUE(log.has(QStringLiteral("varnel.ui"), QStringLiteral("btSmazat")))
        << log.warnings().join(u'\n').toStdString();
    EXPECT_EQ(fmUzivatele(), form);
    EXPECT_TRUE(Stored(QStringLiteral("Petr")));
    EXPECT_EQ(other.State(), dsEdit);
    other.Cancel();
    form->CloseForm();
}

TEST_F(UsersManagerTest, NewAndCopyGoThroughThePropertiesDialogAndSelectTheNewUser) {
    const qint32 eva = AddUser(QStringLiteral("Eva"));
    {
        auto stored = Stored(QStringLiteral("Eva"));
        // Eva gets a unit and a right in it beyond the new user's preset, so the copy checked
        // below shows that the source's own units and rights are taken over.
        stored->Companies().Add(5);
        stored->SetRight(5, 1010, true, 15);
        ASSERT_EQ(stored->Save(), eva);
    }
    LogOnAs(1);
    auto *form = OpenUzivatele();
    ModalAnswers dialogs;
    QStringList seen;
    dialogs.push(Properties({}, "btStorno", &seen));
    form->btNovy()->click();
    EXPECT_EQ(seen, (QStringList{"Nový uživatel", "Jméno Příjmení"}));
    EXPECT_EQ(Lines(*form), (QStringList{"Správce", "Eva"})) << "Storno stores nothing";

    dialogs.push(Properties(
        [](TfmAbs &f) {
            ModalAnswers::SetText(f, "fedUzivatel", QStringLiteral("Jana"));
            ModalAnswers::SetText(f, "fedPlneJmeno", QStringLiteral("Jana Malá"));
        },
        "btOK"));
    form->btNovy()->click();
    EXPECT_EQ(Lines(*form), (QStringList{"Správce", "Eva", "Jana"}));
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Jana"));
    const auto jana = Stored(QStringLiteral("Jana"));
    ASSERT_TRUE(jana);
    EXPECT_EQ(jana->DisplayName(), QStringLiteral("Jana Malá"));
    // Never saved; it only supplies the entries a new user is expected to have.
    TBoUser preset(&SystemApp().DbUser());
    preset.GrantDefaultRights(kFirmaSpolecne);
    EXPECT_EQ(jana->RightsFor(kFirmaSpolecne).Entries(), preset.RightsFor(kFirmaSpolecne).Entries());

    seen.clear();
    Select(*form, QStringLiteral("Eva"));
    dialogs.push(Properties({}, "btOK", &seen));
    form->btZkopirovat()->click();
    // Both names get the prefix: AddUser gave Eva the full name "Eva Nováková", so the dialog
    // opens with "Kopie Eva Nováková".
    EXPECT_EQ(seen, (QStringList{"Kopie Eva", "Kopie Eva Nováková"}));
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Kopie Eva"));
    const auto copy = Stored(QStringLiteral("Kopie Eva"));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->HasFirma(5));
    EXPECT_EQ(copy->GetRightState(5, 1010, 15), 0);
    form->CloseForm();
}

// A copy gives the source's rights: "Kopie ..." needs what setting rights by hand in the
// properties dialog needs (its command to add a right), the right to change users. Without it the
// copy is refused in the guard's words and nothing is stored; "Nový ..." makes a user with the
// preset at every level. Each level of the users manager that offers the copy, and the
// administrator.
TEST_F(UsersManagerTest, ACopyOfAUserNeedsTheRightToSetRightsByHand) {
    const QString noRight = NoRightMessage(RightZmenit, EntityTree().FindById(EntitaUzivatele)->GetCaption());
    TBoUser preset(&SystemApp().DbUser());
    preset.GrantDefaultRights(kFirmaSpolecne);
    TBoUser admin(&SystemApp().DbUser());
    admin.SetID(1);
    ASSERT_TRUE(admin.Load());
    struct Level {
        QString name;
        QList<qint32> rights; // on the users manager
    };
    std::vector<Level> levels;
    // The bits of mask add rights to the right to create: Eva0 has only that, Eva1 also change,
    // Eva2 also delete, Eva3 all three. Creating is in each level because New and Copy are not
    // offered without it.
    for (int mask = 0; mask < 4; ++mask) {
        Level level{QStringLiteral("Eva%1").arg(mask), {RightZalozit}};
        if (mask & 1)
            level.rights << RightZmenit;
        if (mask & 2)
            level.rights << RightSmazat;
        levels.push_back(level);
    }
    // No rights are listed because the loop uses the stored administrator, ID 1, as it is.
    levels.push_back({SpravceName(), {}});
    for (const Level &level : levels) {
        SCOPED_TRACE(level.name.toStdString());
        const bool spravce = level.name == SpravceName();
        qint32 id = 1;
        if (!spravce) {
            id = AddUser(level.name, QString(), false);
            auto stored = Stored(level.name);
            for (qint32 right : level.rights)
                stored->SetRight(kFirmaSpolecne, EntitaUzivatele, true, right);
            ASSERT_EQ(stored->Save(), id);
        }
        LogOnAs(id);
        auto *form = OpenUzivatele();
        const QString nova = QStringLiteral("Nová ") + level.name;
        // Taken from the dialog itself while New is open: whether its button for adding a right is
        // enabled. The copy is then expected to succeed exactly when this is true, which ties the
        // two commands together.
        bool byHand = false;
        {
            ModalAnswers dialogs;
            dialogs.push(Properties(
                [&](TfmAbs &f) {
                    byHand = f.findChild<QAbstractButton *>(QStringLiteral("btPridat"))->isEnabled();
                    ModalAnswers::SetText(f, "fedUzivatel", nova);
                },
                "btOK"));
            form->btNovy()->click();
        }
        EXPECT_EQ(byHand, spravce || level.rights.contains(RightZmenit));
        const auto made = Stored(nova);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->RightsFor(kFirmaSpolecne).Entries(), preset.RightsFor(kFirmaSpolecne).Entries());

        Select(*form, SpravceName());
        {
            ModalAnswers dialogs;
            ScriptedResponder boxes;
            // Just one queue gets an answer. For Eva2, who may create and delete but not change,
            // that is the refusal box; a properties dialog would then fail the test as an
            // unexpected window.
            if (byHand)
                dialogs.push(Properties({}, "btOK"));
            else
                boxes.push(IDOK);
            form->btZkopirovat()->click();
            EXPECT_EQ(boxes.texts(), byHand ? QStringList() : QStringList{noRight});
        }
        const auto copy = Stored(QStringLiteral("Kopie ") + SpravceName());
        EXPECT_EQ(bool(copy), byHand);
        if (copy) {
            EXPECT_EQ(copy->RightsFor(kFirmaSpolecne).Entries(), admin.RightsFor(kFirmaSpolecne).Entries());
            // Clears the copy for the next level. Left in place after Eva1, "Kopie Správce" would
            // be found again for Eva2, whose copy must be refused.
            SystemApp().DbUser().DeleteId(copy->ID());
        }
        form->CloseForm();
        Settle();
    }
}

TEST_F(UsersManagerTest, PropertiesOfTheLoggedOnUserReloadItAndFireItsChange) {
    const qint32 eva = AddUser(QStringLiteral("Eva"));
    LogOnAs(eva);
    int changes = 0;
    // Set after LogOnAs, which replaces the user object and with it any handler set earlier.
    SystemApp().BoUser().SetOnChange([&] { ++changes; });
    auto *form = OpenUzivatele();
    Select(*form, QStringLiteral("Eva"));
    ModalAnswers dialogs;
    dialogs.push(Properties(
        [](TfmAbs &f) { ModalAnswers::SetText(f, "fedPlneJmeno", QStringLiteral("Eva Veselá")); }, "btOK"));
    QTest::keyClick(form->lbSeznam(), Qt::Key_Return);
    EXPECT_EQ(SystemApp().BoUser().DisplayName(), QStringLiteral("Eva Veselá"));
    // At least one notice is required; the number of times the reload fires is left open.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Eva"));
    form->CloseForm();
}

TEST_F(UsersManagerTest, LogOnCommandRunsTheLogonDialogOrTellsHowToSwitchItOn) {
    AddUser(QStringLiteral("Eva"), QStringLiteral("Tajné1"));
    LogOnAs(1);
    auto *form = OpenUzivatele();
    Select(*form, QStringLiteral("Eva"));
    // Správce has no password yet, so the command shows this box instead of the dialog and the
    // logged-on user stays ID 1.
    m_boxes.push(IDOK);
    form->btPouzit()->click();
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Přihlašování je vypnuto.\nPřihlašování zapnete nastavením "
                             "hesla systémovému uživateli Správce."));
    EXPECT_EQ(SystemApp().BoUser().ID(), 1);

    // Stored through a separate user object, so the logged-on one does not know of the password
    // until the list is reloaded.
    SetAdminPassword(QStringLiteral("správce"));
    form->ReloadList(); // the logged-on user object is read again
    form->UpdateButtons();
    EXPECT_EQ(form->StatusBar1()->currentMessage(), QStringLiteral("Přihlašování je zapnuto"));
    Select(*form, QStringLiteral("Eva"));
    ModalAnswers dialogs;
    // The cast is unchecked and relies on the log-on dialog being the next modal window. The user
    // name must already be that of the selected line; only the password is filled in.
    dialogs.push([](TfmAbs &f) {
        auto &logon = static_cast<TfmLogon &>(f);
        EXPECT_EQ(logon.cbUserName()->currentText(), QStringLiteral("Eva"));
        logon.edHeslo()->setText(QStringLiteral("Tajné1"));
        logon.btOK()->click();
        return logon.ModalResult();
    });
    DoubleClick(form->lbSeznam());
    EXPECT_EQ(SystemApp().BoUser().UserName(), QStringLiteral("Eva"));
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Eva"));
    // The mark has moved with the log-on, from Správce to Eva.
    EXPECT_TRUE(form->lbSeznam()->currentItem()->data(Qt::UserRole + 1).toBool());
    form->CloseForm();
}

// The main window's handlers in the program parameters hold the window: they go with it even
// when it is deleted without being closed.
TEST_F(UsersManagerTest, MainWindowTakesItsParameterHandlersWithIt) {
    TBoPrgParam &param = SystemApp().PrgParam();
    auto *main = CreateForm<TfmMain>();
    EXPECT_TRUE(param.OnSessionClosed && param.OnDataDirChanged && param.OnBeforeDataDirChange);
    // Deleted directly, without CloseForm, so clearing the handlers has to work from destruction
    // alone. A handler left behind would call into a window that no longer exists.
    delete main;
    EXPECT_FALSE(param.OnSessionClosed);
    EXPECT_FALSE(param.OnDataDirChanged);
    EXPECT_FALSE(param.OnBeforeDataDirChange);
    // The fixture's host must be the current one again, not the deleted main window.
    EXPECT_EQ(&FormsHost(), host.get());
}

} // namespace
