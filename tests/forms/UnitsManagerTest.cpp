// The accounting-units manager: the station's units in order with the open one marked, the
// buttons by the list and the rights, opening, deleting (the open unit closed first), the
// refresh that closes a unit deleted elsewhere, the search, and the refusal while a record is
// unsaved.

#include "UnitsFormsFixture.h"

#include "FormsFixture.h"

#include "forms/FormFirmy.h"
#include "forms/FormUzivatele.h"
#include "forms/FormsProviders.h"
#include "platform/ui/MessageService.h"
#include "system/AccessRights.h"
#include "system/Users.h"
#include "tests/support/ScriptedResponder.h"

#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

class UnitsManagerTest : public UnitsFormsTest {
protected:
    static QStringList Lines(TfmFirmy &form) {
        QStringList lines;
        for (int i = 0; i < form.lbSeznam()->count(); ++i)
            lines << form.lbSeznam()->item(i)->text() + (form.IsMarked(i) ? QStringLiteral(" ✓") : QString());
        return lines;
    }
};

TEST_F(UnitsManagerTest, EmptyListLeavesOnlyNewAndFocusesIt) {
    TfmFirmy *form = OpenFirmy();
    form->RefreshData();
    EXPECT_EQ(form->lbSeznam()->count(), 0);
    EXPECT_TRUE(form->btNovy()->isEnabled());
    EXPECT_FALSE(form->btSmazat()->isEnabled());
    EXPECT_FALSE(form->btVlastnosti()->isEnabled());
    EXPECT_FALSE(form->btPouzit()->isEnabled());
    EXPECT_EQ(form->focusWidget(), form->btNovy());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Domácnosti"));
    EXPECT_EQ(OpenFirmy(), form) << "one instance";
}

TEST_F(UnitsManagerTest, ListsThisStationsUnitsInOrderWithTheOpenOneMarkedAndUsesTheSelected) {
    const qint32 zahrada = Unit(QStringLiteral("Zahrada"), QStringLiteral("zahrada"));
    const qint32 chata = Unit(QStringLiteral("Chata"), QStringLiteral("chata"));
    Unit(QStringLiteral("Cizí"), QStringLiteral("cizi"), true, stationB);
    const qint32 byt = Unit(QStringLiteral("Byt"), QStringLiteral("byt"));
    provider->open = chata;
    TfmFirmy *form = OpenFirmy();
    // Czech order: "ch" after "h".
    EXPECT_EQ(Lines(*form), (QStringList{"Byt", "Chata ✓", "Zahrada"}));
    EXPECT_EQ(form->SelectedId(), chata) << "the open unit selected at creation";

    // Using the open unit does nothing; another one is opened with the stamp.
    form->btPouzit()->click();
    EXPECT_TRUE(provider->calls.isEmpty()) << provider->calls.join(u',').toStdString();
    form->lbSeznam()->setCurrentRow(2);
    DoubleClick(form->lbSeznam());
    EXPECT_EQ(provider->calls, QStringList{QStringLiteral("open %1 stamp").arg(zahrada)});
    EXPECT_EQ(Lines(*form), (QStringList{"Byt", "Chata", "Zahrada ✓"}));
    EXPECT_EQ(form->focusWidget(), form->btKonec());
    (void)byt;
}

TEST_F(UnitsManagerTest, DeletingTheOpenUnitClosesItFirstAndNoChangesNothing) {
    const qint32 byt = Unit(QStringLiteral("Byt"), QStringLiteral("byt"));
    const qint32 chata = Unit(QStringLiteral("Chata"), QStringLiteral("chata"));
    provider->open = byt;
    TfmFirmy *form = OpenFirmy();
    form->lbSeznam()->setCurrentRow(0);
    {
        ScriptedResponder boxes{IDNO};
        form->btSmazat()->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("Tato domácnost je nyní aktivní.\nOpravdu chcete smazat Byt?"));
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Domácnosti"));
    }
    EXPECT_TRUE(provider->calls.isEmpty());
    EXPECT_TRUE(Stored(byt));
    {
        // Yes, then the unit's own question whether to delete its data from the disk.
        ScriptedResponder boxes{IDYES, IDNO};
        form->btSmazat()->click();
    }
    EXPECT_EQ(provider->calls, QStringList{QStringLiteral("close %1").arg(byt)});
    EXPECT_FALSE(Stored(byt));
    EXPECT_EQ(Lines(*form), QStringList{"Chata"});

    provider->calls.clear();
    {
        ScriptedResponder boxes{IDYES, IDNO};
        form->lbSeznam()->setCurrentRow(0);
        QTest::keyClick(form->lbSeznam(), Qt::Key_Delete);
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Opravdu chcete smazat Chata?"));
    }
    EXPECT_TRUE(provider->calls.isEmpty()) << "a unit that is not open is not closed";
    EXPECT_FALSE(Stored(chata));
}

TEST_F(UnitsManagerTest, RefreshClosesTheOpenUnitDeletedElsewhere) {
    const qint32 byt = Unit(QStringLiteral("Byt"), QStringLiteral("byt"));
    provider->open = byt;
    TfmFirmy *form = OpenFirmy();
    // Another handle of the register takes the unit away.
    TDbFirma other;
    other.DeleteId(byt);
    QTest::keyClick(form->lbSeznam(), Qt::Key_F5);
    EXPECT_EQ(provider->calls, QStringList{QStringLiteral("close %1").arg(byt)});
    EXPECT_TRUE(Lines(*form).isEmpty());
}

// Saving a unit's basic data, a change of the data folder and a restore ask the program's windows
// to refresh the managers: open ones show what the registers hold now.
TEST_F(UnitsManagerTest, RefreshOfTheManagersShowsTheStoredNamesInBothOpenManagers) {
    const qint32 byt = Unit(QStringLiteral("Byt"), QStringLiteral("byt"));
    TfmFirmy *units = OpenFirmy();
    TfmUzivatele *users = OpenUzivatele();
    ASSERT_EQ(Lines(*units), QStringList{"Byt"});
    const int userLines = users->lbSeznam()->count();

    TBoFirma firma(&SystemApp().DbFirma());
    firma.SetID(byt);
    ASSERT_TRUE(firma.Load());
    firma.Oznaceni = QStringLiteral("Dům");
    firma.Save();
    AddUser(QStringLiteral("Eva"));
    EXPECT_EQ(Lines(*units), QStringList{"Byt"}) << "nothing read yet";

    FormsProviders().ProgramWindows().RefreshManagers();
    EXPECT_EQ(Lines(*units), QStringList{"Dům"});
    EXPECT_EQ(users->lbSeznam()->count(), userLines + 1);
}

TEST_F(UnitsManagerTest, SearchFindsAnyPartInAnyCaseAndWrapsCtrlLToTheNext) {
    for (const char *name : {"Alfa Nováková", "Beta", "Gama NOVÁ", "Delta"})
        Unit(QString::fromUtf8(name), QString::fromUtf8(name).left(4).toLower());
    TfmFirmy *form = OpenFirmy();
    EXPECT_EQ(Lines(*form), (QStringList{"Alfa Nováková", "Beta", "Delta", "Gama NOVÁ"}));
    form->lbSeznam()->setCurrentRow(1);
    form->edVyhledat()->setText(QStringLiteral("nov"));
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Gama NOVÁ")) << "from the selected line on";
    form->xSearchNext1()->trigger();
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Alfa Nováková")) << "wrapping to the first";
    form->xSearchNext1()->trigger();
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Gama NOVÁ"));
    form->edVyhledat()->setText(QStringLiteral("xyz"));
    EXPECT_EQ(form->GetSelectedName(), QStringLiteral("Gama NOVÁ")) << "no match keeps the selection";
}

TEST_F(UnitsManagerTest, NewAndDeleteAreHiddenWithoutTheirRights) {
    const qint32 byt = Unit(QStringLiteral("Byt"), QStringLiteral("byt"));
    struct Case {
        qint32 right;
        bool newVisible, deleteVisible;
    } cases[] = {{100, false, true}, {103, true, false}};
    for (const Case &c : cases) {
        const qint32 id = AddUser(QStringLiteral("Eva%1").arg(c.right));
        {
            TBoUser user(&SystemApp().DbUser());
            user.SetID(id);
            ASSERT_TRUE(user.Load());
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, 100);
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, 103);
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, false, c.right);
            ASSERT_EQ(user.Save(), id);
        }
        LogOnAs(id);
        TfmFirmy *form = OpenFirmy();
        form->AccessChanged();
        EXPECT_EQ(form->btNovy()->isVisibleTo(form), c.newVisible) << c.right;
        EXPECT_EQ(form->btSmazat()->isVisibleTo(form), c.deleteVisible) << c.right;
        // The user has no access to the unit: it is not listed, nothing to use.
        EXPECT_LT(form->IndexOfObject(byt), 0) << c.right;
        EXPECT_FALSE(form->btPouzit()->isEnabled()) << c.right;
        form->CloseForm();
        Settle();
    }
}

// Deleting a unit removes the whole unit: the right to delete units, and the unit open to the
// user (one of his units, here with a new user's rights in it, or access to all): only such a
// unit is listed. Refused in words with the unit kept, or deleted; the administrator deletes.
// Without the right to delete, the window offers no delete and the unit's own delete refuses
// whoever calls it.
TEST_F(UnitsManagerTest, DeletingAUnitNeedsTheRightToDeleteAndAccessToTheUnit) {
    const QString noRight =
        NoRightMessage(RightSmazat, EntityTree().FindById(EntitaSpravceFirem)->GetCaption());
    for (int level = 0; level <= 8; ++level) {
        const bool admin = level == 8, remove = level & 1, inList = level & 2, forAll = level & 4;
        SCOPED_TRACE(level);
        const QString name = QStringLiteral("Cizí%1").arg(level);
        const qint32 unit = Unit(name, QStringLiteral("cizi%1").arg(level));
        qint32 id = 1;
        if (!admin) {
            id = AddUser(QStringLiteral("Eva%1").arg(level));
            TBoUser user(&SystemApp().DbUser());
            user.SetID(id);
            ASSERT_TRUE(user.Load());
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, remove, RightSmazat);
            user.SetRight(kFirmaSpolecne, EntitaSpravceFirem, forAll, RightAccessForAll);
            if (inList)
                user.GrantDefaultRights(unit);
            ASSERT_EQ(user.Save(), id);
        }
        LogOnAs(id);
        const bool access = admin || inList || forAll;
        const bool deleted = access && (admin || remove);
        const QString refusal =
            (admin || remove) ? QStringLiteral("Nemáte přístup k domácnosti %1.").arg(name) : noRight;
        TfmFirmy *form = OpenFirmy();
        form->AccessChanged();
        EXPECT_EQ(form->IndexOfObject(unit) >= 0, access) << "only a unit open to him is listed";
        form->lbSeznam()->setCurrentRow(form->IndexOfObject(unit));
        form->UpdateButtons();
        QStringList texts;
        {
            ScriptedResponder boxes;
            if (access && (admin || remove)) {
                EXPECT_TRUE(form->btPouzit()->isVisibleTo(form));
                ASSERT_TRUE(form->btSmazat()->isEnabled());
                // "Opravdu chcete smazat ...?", then the question of the data on the disk or the refusal.
                boxes.push(IDYES);
                boxes.push(deleted ? IDNO : IDOK);
                form->btSmazat()->click();
            } else {
                EXPECT_EQ(form->btSmazat()->isVisibleTo(form), admin || remove);
                boxes.push(IDOK);
                EXPECT_FALSE(TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).DeleteFirmaById(unit));
            }
            texts = boxes.texts();
        }
        if (!deleted) {
            EXPECT_EQ(texts.value(texts.size() - 1), refusal + QStringLiteral("\nData nebyla smazána."));
        }
        EXPECT_EQ(!Stored(unit), deleted);
        form->CloseForm();
        Settle();
    }
}

TEST_F(UnitsManagerTest, NewIsRefusedWhileARecordIsUnsaved) {
    {
        TTable t;
        t.SetTableName(Root(QStringLiteral("ADR.DB")));
        t.FieldDefs()->Add(QStringLiteral("Kod"), ftString, 10);
        t.CreateTable();
    }
    TestModule module(Root(QString()), QStringLiteral("ADR.DB"), QStringLiteral("dsAdresar"));
    module.table->Open();
    auto *data = CreateForm<TfmTestAdresar>(QStringLiteral("fmAdresar"), &module, QStringList{"Kod"});
    module.table->Append();
    TfmFirmy *form = OpenFirmy();
    {
        ScriptedResponder boxes{IDOK};
        form->btNovy()->click(); // no wizard is shown: ModalAnswers would fail on it
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  QStringLiteral("Nelze založit domácnost.\nUložte nejprve všechny rozpracované záznamy."));
    }
    module.table->Cancel();
    data->CloseForm();
    Settle();
}

} // namespace
