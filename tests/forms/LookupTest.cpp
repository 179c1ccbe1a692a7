// The lookup of register values between two windows of the test frame: a value picked in the
// register lands in the target field, the focus moves on, a register opened for the lookup
// closes and one already open stays, Esc returns nothing, a document number comes from its
// series, a locked window refuses, and a field without a lookup loses its mark.

#include "FormsFixture.h"

#include "lib/FieldsInfo.h"

namespace {

// Runs whole lookups against the fixture's test windows and tables. The callback installed on host
// decides which fields have a lookup and names the register form and key field. Each lookup starts
// from a label click, a key or OpenListForActiveControl, and ends with a double click or Esc in
// the register. The tests then compare the target field, the state of the fak table, LookupMode
// and the windows still open. Windows close with a delay, so Settle has to run before a test asks
// whether a register is gone.
class LookupTest : public FormsTest {
protected:
    // The base SetUp has to come first, because host and fak are used straight after it.
    void SetUp() override {
        FormsTest::SetUp();
        // Returning true offers a lookup and fills both output arguments; any field not named
        // here, such as Poznamka, gets false.
        host->lookupPole = [](TField *field, QString &formClass, QString &keyFields) {
            if (field->FieldName() == "Odberatel") {
                formClass = "TfmTestAdresar";
                keyFields = "Kod";
                return true;
            }
            if (field->FieldName() == "DokladFA") {
                formClass = "TfmTestRady";
                keyFields = "Rada";
                return true;
            }
            return false;
        };
        fak->table->Open();
        // The mark 7 is set before any window opens, so a later 0 or 1 can only come from opening
        // the window.
        for (const char *name : {"Odberatel", "DokladFA", "Poznamka"})
            fak->table->FieldByName(name)->SetTag(7);
    }
    // Gives null when no such window is open, which is how the tests recognise a closed register.
    TfmTestData *Register(const char *className) {
        return qobject_cast<TfmTestData *>(host->FindAgendaForm(className, false));
    }
    // Reads the current record of fak, so the result depends on where the test left that table's
    // cursor.
    QString Value(const char *field) { return fak->table->FieldByName(field)->AsString(); }
};

} // namespace

TEST_F(LookupTest, PickedValueIsCopiedAndTheRegisterOpenedForItCloses) {
    TfmTestData *f = OpenFaktury();
    QTest::mouseClick(f->Label("Odberatel"), Qt::LeftButton);
    TfmTestData *reg = Register("TfmTestAdresar");
    ASSERT_NE(reg, nullptr);
    EXPECT_TRUE(host->LookupMode());
    EXPECT_EQ(reg->LookupTarget(), f);
    EXPECT_EQ(adr->table->FieldByName("Kod")->AsString(), "ALFA") << "positioned on the current value";
    EXPECT_TRUE(reg->HighlightCurrent());

    // The double click returns the register's current record, so moving the cursor from ALFA to
    // GAMA is what makes the pick visible.
    ASSERT_TRUE(adr->table->Locate("Kod", "GAMA"));
    reg->GridDblClick();
    EXPECT_EQ(Value("Odberatel"), "GAMA");
    // The picked value is written into the record but not posted.
    EXPECT_EQ(fak->table->State(), dsEdit);
    EXPECT_EQ(f->GetActiveControl(), f->Edit("Poznamka")) << "the focus moves to the next field";
    EXPECT_FALSE(host->LookupMode());
    Settle();
    EXPECT_EQ(Register("TfmTestAdresar"), nullptr);
    EXPECT_EQ(host->area->subWindowList().size(), 1);
}

TEST_F(LookupTest, EscReturnsUnchangedAndAnOpenRegisterStaysOpen) {
    TfmTestData *reg = OpenAdresar();
    TfmTestData *f = OpenFaktury();
    f->Edit("Odberatel")->setFocus();
    ASSERT_TRUE(f->OpenListForActiveControl());
    EXPECT_EQ(reg->LookupTarget(), f);
    // Leaves the register on a value other than the target's ALFA, so an Esc that copied anything
    // would show.
    ASSERT_TRUE(adr->table->Locate("Kod", "BETA"));
    QTest::keyClick(reg, Qt::Key_Escape);
    EXPECT_EQ(Value("Odberatel"), "ALFA");
    EXPECT_EQ(fak->table->State(), dsBrowse);
    EXPECT_FALSE(host->LookupMode());
    Settle();
    EXPECT_EQ(Register("TfmTestAdresar"), reg) << "it was open before the lookup";

    // A second lookup from the same field picks in the register that stayed open.
    f->Edit("Odberatel")->setFocus();
    ASSERT_TRUE(f->OpenListForActiveControl());
    ASSERT_TRUE(adr->table->Locate("Kod", "BETA"));
    reg->GridDblClick();
    EXPECT_EQ(Value("Odberatel"), "BETA");
    Settle();
    EXPECT_EQ(Register("TfmTestAdresar"), reg);
}

TEST_F(LookupTest, LookupKeysOfADetailEditReachTheWindowFirst) {
    // Typed into the edit inside the detail panel's scroll box, in the workspace that switches
    // windows by Ctrl+Tab: the window sees them before either.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Case cases[] = {
        {Qt::Key_F12, Qt::NoModifier},
        {Qt::Key_F7, Qt::ShiftModifier},
        {Qt::Key_Up, Qt::ControlModifier},
        {Qt::Key_Tab, Qt::ControlModifier},
    };
    TfmTestData *f = OpenFaktury();
    for (const Case &c : cases) {
        // Labels a failure with the key of its case, for example Shift+F7.
        const std::string name = QKeySequence(c.key | c.mods).toString().toStdString();
        // Each pass sets the active window and the focus again, since the previous one moved them
        // to a register that has since closed.
        host->area->setActiveSubWindow(f->SubWindow());
        f->Edit("Odberatel")->setFocus();
        Settle();
        ASSERT_EQ(QApplication::focusWidget(), f->Edit("Odberatel")) << name;
        // The key is sent to the focused edit, not to the window, so it takes the same route as
        // real typing.
        QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
        TfmTestData *reg = Register("TfmTestAdresar");
        ASSERT_NE(reg, nullptr) << name;
        EXPECT_EQ(reg->LookupTarget(), f) << name;
        EXPECT_TRUE(host->LookupMode()) << name;
        QTest::keyClick(reg, Qt::Key_Escape);
        Settle();
        EXPECT_FALSE(host->LookupMode()) << name;
        EXPECT_EQ(Register("TfmTestAdresar"), nullptr) << name;
    }
}

TEST_F(LookupTest, DocumentNumberComesFromTheSeriesOfItsCompanionField) {
    TfmTestData *f = OpenFaktury();
    ASSERT_TRUE(fak->table->Locate("Id", 2)); // series PR
    f->Edit("DokladFA")->setFocus();
    ASSERT_TRUE(f->OpenListForActiveControl());
    TfmTestData *series = Register("TfmTestRady");
    ASSERT_NE(series, nullptr);
    // The register opens on the series of the current invoice; picking it yields the number
    // PR0007, not the bare key PR.
    EXPECT_EQ(rady->table->FieldByName("Rada")->AsString(), "PR");
    series->GridDblClick();
    EXPECT_EQ(Value("DokladFA"), "PR0007");
}

TEST_F(LookupTest, LockedWindowRefusesTheValue) {
    TfmTestData *f = OpenFaktury();
    f->LockEditors();
    EXPECT_FALSE(f->IsEditable());
    EXPECT_TRUE(f->Edit("Odberatel")->IsReadOnly());
    f->Edit("Odberatel")->setFocus();
    // The lock does not stop the register from opening; the refusal comes only when the value is
    // handed back.
    ASSERT_TRUE(f->OpenListForActiveControl());
    // The answer must be queued before the double click, because the message box appears during
    // that call.
    boxes.push(IDOK);
    Register("TfmTestAdresar")->GridDblClick();
    EXPECT_EQ(boxes.texts(), QStringList{"Tabulku FAK nelze změnit"});
    EXPECT_EQ(Value("Odberatel"), "ALFA");
    EXPECT_EQ(fak->table->State(), dsBrowse);
    f->UnlockControls();
    EXPECT_TRUE(f->IsEditable());
    EXPECT_FALSE(f->Edit("Odberatel")->IsReadOnly());
}

TEST_F(LookupTest, MarkWithoutDictionaryEntryOrPickListIsCleared) {
    TfmTestData *f = OpenFaktury();
    // The mark 7 from SetUp became 0 here, where the callback returns false, and 1 for Odberatel,
    // where it returns true.
    EXPECT_EQ(fak->table->FieldByName("Poznamka")->Tag(), 0);
    EXPECT_FALSE(f->Label("Poznamka")->LkpMode());
    EXPECT_FALSE(f->Edit("Poznamka")->toolTip().contains("F12"));
    EXPECT_EQ(fak->table->FieldByName("Odberatel")->Tag(), 1);
    EXPECT_TRUE(f->Label("Odberatel")->LkpMode());
    EXPECT_EQ(f->Label("Odberatel")->toolTip(), "Klepnutí otevře seznam");
    EXPECT_EQ(f->Edit("Odberatel")->toolTip(), "Odberatel\n\rF12 - otevře seznam");
    f->Edit("Poznamka")->setFocus();
    EXPECT_FALSE(f->OpenListForActiveControl()) << "a text field without list offers nothing";
}

TEST_F(LookupTest, LookupFromTheGridMovesToTheNextTabStopColumn) {
    TfmTestData *f = OpenFaktury();
    TFDBGrid *grid = f->FDBGrid1();
    // Makes Castka a tab stop, so the selection has a column to move on to after the pick.
    f->fiMaster()->SetTabStop("Castka", true);
    int odberatel = -1, castka = -1;
    // Columns are found by field name, so the test does not depend on their order in the grid.
    for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c) {
        const QString name = grid->GridModel()->ColumnField(c)->FieldName();
        if (name == "Odberatel")
            odberatel = c;
        if (name == "Castka")
            castka = c;
    }
    ASSERT_GE(odberatel, 0);
    grid->setFocus();
    // With the focus in the grid, the selected column decides which field the lookup serves.
    grid->SetSelectedIndex(odberatel);
    ASSERT_TRUE(f->OpenListForActiveControl());
    ASSERT_TRUE(adr->table->Locate("Kod", "BETA"));
    Register("TfmTestAdresar")->GridDblClick();
    EXPECT_EQ(Value("Odberatel"), "BETA");
    EXPECT_EQ(grid->SelectedIndex(), castka);
}

TEST_F(LookupTest, TargetClosedDuringTheLookupEndsLookupMode) {
    TfmTestData *f = OpenFaktury();
    f->Edit("Odberatel")->setFocus();
    ASSERT_TRUE(f->OpenListForActiveControl());
    TfmTestData *reg = Register("TfmTestAdresar");
    ASSERT_NE(reg, nullptr);
    // The register outlives its target here, so the double click has no window to return to: it
    // must end the mode and leave ALFA in the table.
    Close(f);
    reg->GridDblClick();
    EXPECT_FALSE(host->LookupMode());
    EXPECT_EQ(Value("Odberatel"), "ALFA");
}
