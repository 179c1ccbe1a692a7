// The user properties dialog, the password change and the adding of a unit's rights, driven as
// a user drives them: the modal handler plays each modal window in turn.

#include "forms/FormHesloZmena.h"
#include "forms/FormKopieOpravneni.h"
#include "forms/FormUzivVlast.h"
#include "lib/AskValue.h"
#include "lib/IniFiles.h"
#include "platform/ui/DialogService.h"
#include "system/AccessRights.h"
#include "system/Firmy.h"
#include "system/Users.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <deque>
#include <functional>

namespace {

using Step = std::function<void(TfmAbs &)>;

// A control of a window by its name.
template <class T> T *w(QObject &form, const char *name) {
    // The search goes through the whole object tree below the form, so it finds actions as well as
    // widgets, and both the name and the type T must match. A miss is recorded as a failure that
    // names the control, and null is returned.
    auto *control = form.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Units 1 "ALFA" (single-entry) and 2 "BETA" (double-entry); the administrator (ID 1, full
// rights, logged on unless another user logs on), "Petr" (ID 2, default rights, unit ALFA) and
// "Jana" (ID 3, default rights: she may not change users).
class UzivVlastTest : public SystemAppTest {
protected:
    // The order matters: the station identifier goes into each unit, the units' IDs go into Petr's
    // rights, and logOn loads a user that must already be stored.
    void SetUp() override {
        SystemAppTest::SetUp();
        MakeGlobalFolder();
        Param().SetIdStanice(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
        alfa = unit(QStringLiteral("ALFA"), QStringLiteral("J"));
        beta = unit(QStringLiteral("BETA"), QStringLiteral("P"));
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        // Save returns the ID of the stored user. The tests below use the IDs 1, 2 and 3 as plain
        // numbers, so the administrator, Petr and Jana must be saved in this order.
        ASSERT_EQ(admin.Save(), 1);
        ASSERT_EQ(saveUser(QStringLiteral("Petr"), {alfa}), 2);
        ASSERT_EQ(saveUser(QStringLiteral("Jana"), {}), 3);
        logOn(1);
        // Stands in for the user at each modal window: the window takes the step at the front of
        // the queue. With no step left, or a window that is not a TfmAbs, the test fails and the
        // window is cancelled, so the run goes on instead of waiting for input.
        m_previousModal = DialogService::setHandler([this](QWidget &window) {
            auto *form = qobject_cast<TfmAbs *>(&window);
            if (steps.empty() || !form) {
                ADD_FAILURE() << "unexpected modal window " << window.objectName().toStdString();
                return int(mrCancel);
            }
            // The step leaves the queue before it runs. It may open another modal window, which
            // enters this handler again and must find its own step at the front, and it may itself
            // append steps.
            Step step = std::move(steps.front());
            steps.pop_front();
            step(*form);
            // The result is whatever the step's clicks left on the form. A step that ends no
            // dialog therefore gives 0.
            return form->ModalResult();
        });
    }
    void TearDown() override {
        // The former handler comes back before anything else is torn down, because the one set
        // here uses this fixture. A step still queued means that a window the test expected was
        // not opened.
        DialogService::setHandler(std::move(m_previousModal));
        EXPECT_TRUE(steps.empty()) << steps.size() << " modal step(s) unused";
        SystemApp().BoUser().SetPrihlasen(false);
        SystemAppTest::TearDown();
    }

    // Stores a unit whose code, name and folder are the same text, attached to this station, and
    // returns its ID.
    qint32 unit(const QString &oznaceni, const QString &kind) {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = oznaceni;
        firma.Nazev = oznaceni;
        firma.Adresar = oznaceni;
        firma.TypOrganizace = kind;
        firma.Stanice << Param().IdStanice();
        return firma.Save();
    }
    // Stores a user with the default rights in the common settings and in each unit listed, and
    // returns the new ID. The display name is built from the user name, so "Petr" becomes "Petr
    // Novák".
    qint32 saveUser(const QString &name, const QList<qint32> &units) {
        TBoUser u(&SystemApp().DbUser());
        u.SetUserName(name);
        u.SetDisplayName(name + QStringLiteral(" Novák"));
        u.GrantDefaultRights(kFirmaSpolecne);
        for (qint32 f : units)
            u.GrantDefaultRights(f);
        return u.Save();
    }
    // Reloads the application's own user object in place: it is marked logged off, given the other
    // ID, loaded, and marked logged on after the load has succeeded.
    void logOn(qint32 id) {
        TBoUser &current = SystemApp().BoUser();
        current.SetPrihlasen(false);
        current.SetID(id);
        ASSERT_TRUE(current.Load());
        current.SetPrihlasen(true);
    }
    // Reads the stored user into a new object, separate from the one a dialog works with, so it
    // shows what was really saved. Null means that no user of that name is stored, which the tests
    // also use as a check of existence.
    std::unique_ptr<TBoUser> load(const QString &name) {
        auto u = std::make_unique<TBoUser>(&SystemApp().DbUser());
        u->SetUserName(name);
        return u->LoadByName() ? std::move(u) : nullptr;
    }
    // The dialog prepared for the user; marked logged on when it is the logged-on user, as the
    // users manager marks it.
    TfmUzivVlast *open(TBoUser &user, int entity = 0) {
        // The comparison goes by ID because load() returns another object than the application's
        // own user. A user not stored yet has no ID and is left as he is.
        if (user.HasID() && user.ID() == SystemApp().BoUser().ID())
            user.SetPrihlasen(true);
        auto *form = CreateForm<TfmUzivVlast>();
        form->Prepare(user, entity);
        return form;
    }
    // Runs the dialog modally with the steps; closes it; its result.
    int run(TfmUzivVlast *form) {
        const int result = form->ShowModal();
        form->CloseForm();
        // A deletion left to the event loop would otherwise wait. Delivering it here finishes off
        // the closed form before the test opens another one, so the pointer passed in must not be
        // used after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return result;
    }
    // Sends real key events, so the field reacts as it does to a user's typing. An empty text just
    // clears the field, since the selected content is removed by Backspace first.
    static void type(QLineEdit *edit, const QString &text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // A step for the password dialog: types both texts and presses OK (the dialog may stay).
    static Step password(const QString &nove, const QString &overeni) {
        // Both texts are captured by value, because the step runs later, when the arguments of
        // this call are gone.
        return [nove, overeni](TfmAbs &f) {
            w<QLineEdit>(f, "edNove")->setText(nove);
            w<QLineEdit>(f, "edOvereni")->setText(overeni);
            w<QPushButton>(f, "btOK")->click();
        };
    }

    // The IDs that the store gave to the two units.
    qint32 alfa = 0, beta = 0;
    // The steps still to be played, the next one at the front. They must be queued before the
    // click that opens their window, as that click returns after the window has ended.
    std::deque<Step> steps;
    DialogService::Handler m_previousModal;
};

TEST_F(UzivVlastTest, WhoMayChangeNamesPasswordsAndRights) {
    // The flags are the expected enabled states: the two name fields, the password button, the
    // right controls of the selected node, and the action and button that add a unit's rights.
    struct Case {
        const char *name;
        qint32 loggedOn;
        QString edited;
        bool userName, fullName, password, rights, add;
    };
    const Case cases[] = {
        {"the administrator edits another user", 1, "Petr", true, true, true, true, true},
        {"a user without the right to change users edits another user", 3, "Petr", false, false, false, false,
         false},
        {"a user edits himself", 3, "Jana", true, true, true, false, false},
        {"the administrator edits himself: his user name and common rights stay", 1,
         QString::fromUtf8("Správce"), false, true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The user is logged on before the dialog is prepared, because open() compares the edited
        // user with him and the expected states depend on who he is.
        logOn(c.loggedOn);
        auto user = load(c.edited);
        ASSERT_TRUE(user);
        TfmUzivVlast *form = open(*user);
        EXPECT_EQ(w<QLineEdit>(*form, "fedUzivatel")->isEnabled(), c.userName);
        EXPECT_EQ(w<QLineEdit>(*form, "fedPlneJmeno")->isEnabled(), c.fullName);
        EXPECT_EQ(w<QPushButton>(*form, "btHeslo")->isEnabled(), c.password);
        EXPECT_EQ(w<QAction>(*form, "acPridatOpravneni")->isEnabled(), c.add);
        EXPECT_EQ(w<QPushButton>(*form, "btPridat")->isEnabled(), c.add);
        // A unit's agenda when the user has a unit, else an entity of the common settings.
        const bool inUnit = user->Companies().Count() > 0;
        // Petr has the unit ALFA, so his node is looked up there. Jana was saved without a unit,
        // so hers is looked up in the common settings.
        ASSERT_TRUE(form->SelectNode(inUnit ? user->Companies().GetId(0) : kFirmaSpolecne, 6020));
        ASSERT_NE(form->RightControl(RightFull), nullptr);
        EXPECT_EQ(form->RightControl(RightFull)->isEnabled(), c.rights);
        // Deleting needs both the permission and a unit's branch. For Petr it is open to the
        // administrator (true and true) and closed to Jana (false and true).
        EXPECT_EQ(w<QAction>(*form, "acSmazatOpravneni")->isEnabled(), c.rights && inUnit);
        form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(UzivVlastTest, AdministratorsCommonRightsAndNameStayAndLogOnStatusFollowsHisPassword) {
    auto admin = load(QString::fromUtf8("Správce"));
    TfmUzivVlast *form = open(*admin, 7030);
    // The program-level entity is selected in the common settings, and none of its controls opens.
    EXPECT_EQ(w<QTreeWidget>(*form, "twPrava")->currentItem()->text(0),
              EntityTree().FindById(7030)->GetCaption());
    // The controls belong to the selected node, so the control is checked for null before it is
    // used.
    ASSERT_NE(form->RightControl(102), nullptr);
    EXPECT_FALSE(form->RightControl(102)->isEnabled());
    // The form has not been shown yet, so isVisible would be false for its children. isVisibleTo
    // tells whether the label would be seen once the form is.
    EXPECT_TRUE(w<QLabel>(*form, "laPrihlasovani")->isVisibleTo(form));
    EXPECT_EQ(w<QLabel>(*form, "laPrihlasovani")->text(), QString::fromUtf8("Přihlašování je vypnuto"));

    steps.push_back(password(QStringLiteral("tajne"), QStringLiteral("tajne")));
    w<QPushButton>(*form, "btHeslo")->click();
    // The label follows the new password at once, while the user himself is saved later by OK.
    EXPECT_EQ(w<QLabel>(*form, "laPrihlasovani")->text(), QString::fromUtf8("Přihlašování je zapnuto"));
    EXPECT_FALSE(w<QLabel>(*form, "imPrihlasovaniOff")->isVisibleTo(form));
    // The system names no person for the administrator: his full name is asked before saving.
    steps.push_back([](TfmAbs &f) {
        QTest::keyClicks(w<QLineEdit>(f, "fedPlneJmeno"), QStringLiteral("Jan Dvorak"));
        w<QPushButton>(f, "btOK")->click();
    });
    EXPECT_EQ(run(form), mrOk);
    EXPECT_TRUE(load(QString::fromUtf8("Správce"))->CheckPassword(QStringLiteral("tajne")));
    // The dialog was given a separately loaded object, yet after OK the application's own user has
    // the password too, because both are the same person.
    EXPECT_TRUE(SystemApp().BoUser().HasHeslo());
}

TEST_F(UzivVlastTest, PasswordMismatchKeepsTheDialogAndStornoKeepsThePassword) {
    auto petr = load(QStringLiteral("Petr"));
    TfmUzivVlast *form = open(*petr);
    // The password's signature before the attempt, to be compared with the working copy
    // afterwards.
    const qint32 before = petr->PwdSign();
    steps.push_back([this](TfmAbs &f) {
        m_boxes.push(IDOK);
        // The helper builds a step and it is called at once on this window. The two texts differ
        // in the case of the first letter alone, so the comparison has to be case-sensitive.
        password(QStringLiteral("Heslo"), QStringLiteral("heslo"))(f);
        EXPECT_EQ(f.ModalResult(), 0); // still open
        EXPECT_TRUE(w<QLineEdit>(f, "edOvereni")->text().isEmpty());
        w<QPushButton>(f, "btStorno")->click();
    });
    w<QPushButton>(*form, "btHeslo")->click();
    ASSERT_EQ(m_boxes.texts().size(), 1);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith(QString::fromUtf8("Nové heslo neodpovídá ověření hesla.")));
    // Neither the mismatch nor Storno in the password dialog reached the working copy.
    EXPECT_EQ(form->WorkingCopy().PwdSign(), before);
    steps.push_back([](TfmAbs &f) { w<QPushButton>(f, "btStorno")->click(); });
    EXPECT_EQ(run(form), mrCancel);
}

TEST_F(UzivVlastTest, NewUserGetsAskedForAPasswordAndIsStoredWithItOnlyOnOk) {
    TBoUser fresh(&SystemApp().DbUser());
    fresh.SetUserName(QString::fromUtf8("Nový uživatel"));
    fresh.SetDisplayName(QString::fromUtf8("Jméno Příjmení"));
    fresh.GrantDefaultRights(kFirmaSpolecne);
    TfmUzivVlast *form = open(fresh);

    // A name of blanks is no name; the full name must be there too.
    type(w<QLineEdit>(*form, "fedUzivatel"), QStringLiteral("   "));
    type(w<QLineEdit>(*form, "fedUzivatel"), QStringLiteral("Eva"));
    // Both names are filled in at this point, "Eva" and the full name given to the object above,
    // so OK is open.
    EXPECT_TRUE(w<QPushButton>(*form, "btOK")->isEnabled());
    type(w<QLineEdit>(*form, "fedPlneJmeno"), QString());
    type(w<QLineEdit>(*form, "fedPlneJmeno"), QStringLiteral("Eva Svobodova"));

    // OK asks for the missing password (Yes runs the password dialog and the dialog stays), then
    // stores the user with it.
    steps.push_back([this](TfmAbs &f) {
        m_boxes.push(IDYES);
        // This step was already taken off the queue, so the one added here is at the front when
        // the password dialog opens inside the click below.
        steps.push_back(password(QStringLiteral("eva1"), QStringLiteral("eva1")));
        w<QPushButton>(f, "btOK")->click();
        // The first OK leads to the password and leaves the dialog open. Storing takes the second
        // OK.
        EXPECT_EQ(f.ModalResult(), 0);
        EXPECT_FALSE(load(QStringLiteral("Eva"))) << "nothing is stored before OK";
        w<QPushButton>(f, "btOK")->click();
    });
    EXPECT_EQ(run(form), mrOk);
    EXPECT_EQ(m_boxes.texts().value(0),
              QString::fromUtf8("Nový uživatel nemá zadáno heslo.\nChcete zadat heslo?"));
    auto eva = load(QStringLiteral("Eva"));
    ASSERT_TRUE(eva);
    // The object given to the dialog receives the ID of the stored user, so the caller can go on
    // using it.
    EXPECT_EQ(fresh.ID(), eva->ID());
    EXPECT_EQ(eva->DisplayName(), QStringLiteral("Eva Svobodova"));
    EXPECT_TRUE(eva->CheckPassword(QStringLiteral("eva1")));
    EXPECT_FALSE(eva->CheckPassword(QString()));
}

TEST_F(UzivVlastTest, DuplicateNameInAnotherCaseIsRefusedAndTheEditsStay) {
    auto petr = load(QStringLiteral("Petr"));
    TfmUzivVlast *form = open(*petr);
    steps.push_back([this](TfmAbs &f) {
        // "Jana" is stored, and "JANA" differs from it in case alone, so the uniqueness of names
        // ignores case.
        type(w<QLineEdit>(f, "fedUzivatel"), QStringLiteral("JANA"));
        m_boxes.push(IDOK);
        w<QPushButton>(f, "btOK")->click();
        EXPECT_EQ(f.ModalResult(), 0);
        EXPECT_EQ(w<QLineEdit>(f, "fedUzivatel")->text(), QStringLiteral("JANA"));
        w<QPushButton>(f, "btStorno")->click();
    });
    EXPECT_EQ(run(form), mrCancel);
    EXPECT_EQ(
        m_boxes.texts().value(0),
        QString::fromUtf8("Chyba při ukládání uživatele.\nJméno uživatele je již použito, zadejte jiné."));
    // The refused save left the stored record under its old name.
    EXPECT_TRUE(load(QStringLiteral("Petr")));
}

TEST_F(UzivVlastTest, UserDeletedElsewhereIsNotWrittenAgain) {
    auto petr = load(QStringLiteral("Petr"));
    TfmUzivVlast *form = open(*petr);
    // The user disappears from the store while the dialog is open, as when another station deletes
    // him. The object still carries his ID, and a save must not turn into an insert that brings
    // him back.
    SystemApp().DbUser().DeleteId(petr->ID());
    steps.push_back([this](TfmAbs &f) {
        m_boxes.push(IDOK);
        w<QPushButton>(f, "btOK")->click();
        EXPECT_EQ(f.ModalResult(), 0);
        w<QPushButton>(f, "btStorno")->click();
    });
    EXPECT_EQ(run(form), mrCancel);
    EXPECT_FALSE(load(QStringLiteral("Petr")));
}

TEST_F(UzivVlastTest, RightsClickedInTheTreeAreStoredOnlyOnOk) {
    auto petr = load(QStringLiteral("Petr"));
    TfmUzivVlast *form = open(*petr);
    // A function right on one of two child agendas shows partly granted on their parent.
    ASSERT_TRUE(form->SelectNode(alfa, 6110));
    // The click takes right 250 from this agenda while the other child of 6100 keeps it, which is
    // why the parent is neither checked nor unchecked.
    form->RightControl(250)->click();
    ASSERT_TRUE(form->SelectNode(alfa, 6100));
    // The controls are asked for again after each change of node, because RightControl answers for
    // the node now selected.
    auto *parent250 = qobject_cast<QCheckBox *>(form->RightControl(250));
    ASSERT_NE(parent250, nullptr);
    EXPECT_EQ(parent250->checkState(), Qt::PartiallyChecked);
    // The object name is composed of the entity and the right: "ckE" + 6100 + "Ar" + 250.
    EXPECT_EQ(parent250->objectName(), QStringLiteral("ckE6100Ar250"));
    EXPECT_EQ(w<QLabel>(*form, "laPravaVetve")->text(), EntityTree().FindById(6100)->GetCaption());
    // The heading names the branch of the selected node, while laPravaVetve names the entity
    // itself. The ampersand marks the shortcut letter.
    EXPECT_EQ(w<QLabel>(*form, "laPravaNadpis")->text(), QStringLiteral("&Práva pro ALFA"));
    // "none" on the agenda: its check boxes close.
    ASSERT_TRUE(form->SelectNode(alfa, 6110));
    form->RightControl(RightLevelNone)->click();
    EXPECT_FALSE(form->RightControl(250)->isEnabled());
    EXPECT_FALSE(form->RightControl(250)->isChecked());
    // The state read for RightLevelNone goes from 1 to 0 in the working copy, while the object
    // passed to the dialog still answers 1.
    EXPECT_EQ(form->WorkingCopy().GetRightState(alfa, 6110, RightLevelNone), 0);
    EXPECT_EQ(petr->GetRightState(alfa, 6110, RightLevelNone), 1) << "the given object waits for OK";

    steps.push_back([](TfmAbs &f) { w<QPushButton>(f, "btOK")->click(); });
    EXPECT_EQ(run(form), mrOk);
    // OK carries the working copy both into the given object and into the store, so the two are
    // read separately.
    EXPECT_EQ(petr->GetRightState(alfa, 6110, RightLevelNone), 0);
    EXPECT_EQ(load(QStringLiteral("Petr"))->GetRightState(alfa, 6110, RightLevelNone), 0);
}

TEST_F(UzivVlastTest, UnitsAreAddedWithCopiedRightsAndRemovedOnlyInTheWorkingCopyUntilOk) {
    auto petr = load(QStringLiteral("Petr"));
    TfmUzivVlast *form = open(*petr);
    // Puts a mark on the source of the copy: right 11 of entity 7110 is set to state 0 in the
    // common settings, and BETA must show the same state after it is added.
    form->WorkingCopy().SetRightState(kFirmaSpolecne, 7110, 0, 11);

    // BETA is offered, with the rights of the common settings.
    steps.push_back([](TfmAbs &f) {
        // Petr already has ALFA, so BETA is the one unit left to offer. The sources list the
        // common settings first and his units after them.
        EXPECT_EQ(w<QComboBox>(f, "cbPridatKomu")->count(), 1);
        EXPECT_EQ(w<QComboBox>(f, "cbPridatKomu")->currentText(), QStringLiteral("BETA"));
        EXPECT_EQ(w<QComboBox>(f, "cbPrevzitZ")->itemText(0),
                  QString::fromUtf8("Práva - společná a výchozí"));
        EXPECT_EQ(w<QComboBox>(f, "cbPrevzitZ")->itemText(1), QStringLiteral("Práva pro ALFA"));
        w<QPushButton>(f, "btOK")->click();
    });
    w<QPushButton>(*form, "btPridat")->click();
    EXPECT_TRUE(form->WorkingCopy().HasFirma(beta));
    EXPECT_EQ(form->WorkingCopy().GetRightState(beta, 7110, 11), 0);
    // Three branches: the common settings, ALFA and the new BETA.
    EXPECT_EQ(w<QTreeWidget>(*form, "twPrava")->topLevelItemCount(), 3);
    EXPECT_EQ(w<QLabel>(*form, "laPravaNadpis")->text(), QStringLiteral("&Práva pro BETA"));
    // The selection stands on a leaf of the tree, although the heading above names its whole
    // branch.
    EXPECT_EQ(w<QTreeWidget>(*form, "twPrava")->currentItem()->childCount(), 0);

    // Every unit is the user's now: the add dialog offers nothing and only Storno works.
    steps.push_back([](TfmAbs &f) {
        EXPECT_EQ(w<QComboBox>(f, "cbPridatKomu")->count(), 0);
        EXPECT_FALSE(w<QPushButton>(f, "btOK")->isEnabled());
        EXPECT_FALSE(w<QComboBox>(f, "cbPridatKomu")->isEnabled());
        // A click on a disabled button does nothing in Qt, so the dialog stays open and Storno is
        // what ends it.
        w<QPushButton>(f, "btOK")->click();
        w<QPushButton>(f, "btStorno")->click();
    });
    w<QAction>(*form, "acPridatOpravneni")->trigger();

    // Deleting ALFA's branch asks, then selects the branch before it.
    ASSERT_TRUE(form->SelectNode(alfa, 6020));
    // The selected node lies inside the branch, yet the question and the deletion concern all of
    // ALFA's rights.
    m_boxes.push(IDYES);
    w<QPushButton>(*form, "btSmazat")->click();
    EXPECT_EQ(m_boxes.texts().value(0), QStringLiteral("Opravdu chcete smazat Práva pro ALFA?"));
    EXPECT_FALSE(form->WorkingCopy().HasFirma(alfa));
    EXPECT_EQ(w<QLabel>(*form, "laPravaNadpis")->text(), QString::fromUtf8("&Práva - společná a výchozí"));
    EXPECT_FALSE(w<QPushButton>(*form, "btSmazat")->isEnabled()) << "never on the common settings";

    // Storno: nothing of it is stored.
    steps.push_back([](TfmAbs &f) { w<QPushButton>(f, "btStorno")->click(); });
    EXPECT_EQ(run(form), mrCancel);
    auto stored = load(QStringLiteral("Petr"));
    // ALFA was removed and BETA added in the working copy alone, so the stored user has ALFA and
    // lacks BETA.
    EXPECT_TRUE(stored->HasFirma(alfa));
    EXPECT_FALSE(stored->HasFirma(beta));
}

TEST_F(UzivVlastTest, TreeStateAndActiveControlComeBackForTheSameUser) {
    auto petr = load(QStringLiteral("Petr"));
    TfmUzivVlast *form = open(*petr);
    ASSERT_TRUE(form->SelectNode(alfa, 7110));
    // Expands the item above 7110, which is entity 7100. Its state is looked up in the ini file at
    // the end of the test.
    w<QTreeWidget>(*form, "twPrava")->currentItem()->parent()->setExpanded(true);
    w<QTreeWidget>(*form, "twPrava")->setFocus();
    steps.push_back([](TfmAbs &f) { w<QPushButton>(f, "btStorno")->click(); });
    run(form);

    // The earlier form was closed and deleted by run(), so the pointer is filled anew. The
    // position is remembered even though that dialog ended with Storno.
    form = open(*petr);
    QTreeWidgetItem *current = w<QTreeWidget>(*form, "twPrava")->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), EntityTree().FindById(7110)->GetCaption());
    // Three levels up from 7110 stands the root of the unit's branch.
    EXPECT_EQ(current->parent()->parent()->parent()->text(0), QStringLiteral("Práva pro ALFA"));
    EXPECT_TRUE(current->parent()->isExpanded());
    steps.push_back([](TfmAbs &f) { w<QPushButton>(f, "btStorno")->click(); });
    run(form);
    TExIniFile ini(SystemApp().BoUser().GetIniFileName());
    // The tree state is kept in the ini file of the logged-on user, in a section that ends with
    // the ID of the edited user, 2 for Petr. The key joins unit and entity, "1.7100" when ALFA has
    // the ID 1, and "e" marks the expanded item.
    EXPECT_EQ(ini.ReadString(QStringLiteral("UzivVlas.2"), QStringLiteral("%1.7100").arg(alfa), QString()),
              QStringLiteral("e"));
    // The active control is kept in the section without a user's ID, so it is shared by the users
    // edited.
    EXPECT_EQ(ini.ReadString(QStringLiteral("UzivVlas"), QStringLiteral("ActCtrl"), QString()),
              QStringLiteral("twPrava"));
}

TEST_F(UzivVlastTest, StatusLineOpensTheLoggedOnUserOnTheEntityAndAnnouncesTheChange) {
    logOn(3);
    int changes = 0;
    SystemApp().BoUser().SetOnChange([&] { ++changes; });
    // The dialog is created inside ShowCurrentUserProperties, so the test can reach it through a
    // queued step alone.
    steps.push_back([](TfmAbs &f) {
        auto *tree = w<QTreeWidget>(f, "twPrava");
        EXPECT_EQ(tree->currentItem()->text(0), EntityTree().FindById(7030)->GetCaption());
        EXPECT_EQ(tree->currentItem()->parent()->parent()->text(0),
                  QString::fromUtf8("Práva - společná a výchozí"));
        EXPECT_TRUE(w<QPushButton>(f, "btHeslo")->isEnabled()) << "his own password";
        type(w<QLineEdit>(f, "fedPlneJmeno"), QStringLiteral("Jana Nova"));
        w<QPushButton>(f, "btOK")->click();
    });
    EXPECT_TRUE(ShowCurrentUserProperties(7030));
    // The application's own user object takes over the new name, announces it once and stays
    // logged on.
    EXPECT_EQ(SystemApp().BoUser().DisplayName(), QStringLiteral("Jana Nova"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
}

} // namespace
