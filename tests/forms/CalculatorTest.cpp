// The calculator window: evaluation of what is typed (decimal commas, the history, OK on an
// expression not yet evaluated) and, with a unit open, the VAT table of the rates of a date.

#include "forms/FormKalkulacka.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/FormsSetup.h"
#include "lib/AskValue.h"
#include "lib/FTable.h"
#include "lib/StdControls.h"
#include "platform/core/Formatting.h"
#include "platform/ui/DialogService.h"
#include "system/Firmy.h"
#include "system/GenUtils.h"
#include "tests/support/FakeProviders.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDate>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace {

TDateTime day(int y, int m, int d) {
    return TDateTime::fromDate(QDate(y, m, d));
}

// The comma in the format asks for thousands separators: 1000 becomes 1 000,00, with a no-break
// space between the groups.
QString amount(double v) {
    return FormatFloat(QStringLiteral(",0.00"), v);
}

} // namespace

// Prepares two rows of VAT rates, a company setting the tests can switch, and a handler that takes
// the place of the user in modal windows. Tests either work on a window from Open directly, or set
// `modal` and call one of the ShowKalkulacka functions, which reach the callback through the
// handler.
class CalculatorTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        RegisterForms();
        g = InstallGlobalData(true);
        g->NastavPotvrzovani(false, false);
        g->taDph->Open();
        g->taDph->SetConfirmUsrPost(false);
        // 2004: the reduced rate 5 and the standard 22, without designations; 2013: 15 and 21.
        AddRates(day(2004, 5, 1), 22, 5, QString(), QString());
        AddRates(day(2013, 1, 1), 21, 15, QStringLiteral("zákl."), QStringLiteral("sníž."));
        struct Company : TFakeCompanySettings {
            // A reference to the fixture's field, not a copy: a test can change roundUp between
            // two windows without registering the settings again.
            const bool &roundUp;
            explicit Company(const bool &roundUp) : roundUp(roundUp) {}
            bool ZaokDPHNahoru() override { return roundUp; }
        };
        SystemApp().Providers().CompanySettings.Register(std::make_unique<Company>(roundUp));
        m_previousModal = DialogService::setHandler([this](QWidget &window) {
            auto *form = qobject_cast<TfmKalkulacka *>(&window);
            // A modal window fails the test if no callback is set or if it is not the calculator.
            // Any other window is answered with cancel, so that the test goes on instead of
            // waiting for input.
            EXPECT_TRUE(modal && form) << "unexpected modal window";
            if (!form)
                return int(mrCancel);
            if (modal)
                modal(*form);
            // Read after the callback, so the answer is whatever its clicks, keys or
            // SetModalResult left in the window.
            return int(form->ModalResult());
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        DialogService::setHandler(std::move(m_previousModal));
        SystemAppTest::TearDown();
    }
    // The standard rate comes before the reduced one, and the designations follow in the same
    // order. A row is valid from its date until the next row starts.
    void AddRates(TDateTime from, double z, double s, const QString &oznZ, const QString &oznS) {
        TTable *t = g->taDph;
        t->Append();
        t->FieldByName(QStringLiteral("DatumOd"))->SetAsDateTime(from);
        t->FieldByName(QStringLiteral("SazbaDPHz"))->SetAsFloat(z);
        t->FieldByName(QStringLiteral("SazbaDPHs"))->SetAsFloat(s);
        t->FieldByName(QStringLiteral("OznDPHz"))->SetAsString(oznZ);
        t->FieldByName(QStringLiteral("OznDPHs"))->SetAsString(oznS);
        t->Post();
    }
    // An open accounting unit of the country.
    void OpenUnit(const QString &stat) {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = QStringLiteral("DOMA");
        firma.Nazev = QStringLiteral("Domácnost");
        firma.Adresar = QStringLiteral("DOMA");
        firma.TypOrganizace = QStringLiteral("H");
        firma.Stat = stat;
        // The unit data gets the id of the row just saved. If saving fails, the assertion leaves
        // this function before any unit is registered, but the calling test runs on.
        const qint32 id = firma.Save();
        ASSERT_GT(id, 0);
        RegisterFakeUnitData().id = id;
    }
    // The window is not run modally, so the test can look at it between steps and has to close it
    // with CloseForm itself.
    TfmKalkulacka *Open(double value) {
        TfmKalkulacka *form = CreateForm<TfmKalkulacka>(false, nullptr);
        form->Prepare(value);
        return form;
    }
    static void Type(TfmKalkulacka &form, const QString &text) { form.cbExpr()->setEditText(text); }
    // Lines count from 1, as SelectedLine does, while table rows count from 0. The four cells are
    // the label, the base, the tax and the total.
    static QStringList Line(TfmKalkulacka &form, int line) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << form.sgDPH()->item(line - 1, c)->text();
        return cells;
    }

    TdmG *g = nullptr;
    // Read by the registered company settings each time they are asked.
    bool roundUp = false;
    // Stays empty in tests that expect no modal window; the handler then reports a failure.
    std::function<void(TfmKalkulacka &)> modal;

private:
    DialogService::Handler m_previousModal;
};

TEST_F(CalculatorTest, EvaluatesWhatIsTypedAndKeepsAHistory) {
    TfmKalkulacka *form = Open(12.5);
    EXPECT_EQ(form->cbExpr()->currentText(), QStringLiteral("12,5"));
    // The comma has two roles: in 1,5*2 it is the decimal mark, giving 3, while in MAX(1,2) it
    // separates the arguments, giving 2. Results are shown with a decimal comma and without
    // thousands separators.
    const struct {
        const char *typed;
        double value;
        const char *shown;
    } cases[] = {
        {"1000+800/2", 1400, "1400"},
        {"1,5*2", 3, "3"},
        {"MAX(1,2)", 2, "2"},
        {"MAX(1.5,2)", 2, "2"},
        {"(1,5+1)*2", 5, "5"},
        {"0.1+0.2", 0.3, "0,3"},
        {"1234567.89", 1234567.89, "1234567,89"},
        {"3000000000*2", 6e9, "6000000000"},
    };
    for (const auto &c : cases) {
        Type(*form, QString::fromUtf8(c.typed));
        // Enter evaluates. The key goes where a user's key goes: to the combo, which has the
        // focus and hands it on to its line edit itself.
        QTest::keyClick(form->cbExpr(), Qt::Key_Return);
        // The comparison is exact on purpose of the 0.1+0.2 case: plain double addition gives
        // 0.30000000000000004, which is not equal to 0.3. The last case, 6000000000, does not fit
        // in 32 bits.
        EXPECT_EQ(form->Value(), c.value) << c.typed;
        EXPECT_EQ(form->cbExpr()->currentText(), QString::fromUtf8(c.shown)) << c.typed;
    }
    // One entry for each expression evaluated, newest first. The opening value 12,5 is not among
    // them.
    EXPECT_EQ(form->cbExpr()->count(), 8);
    EXPECT_EQ(form->cbExpr()->itemText(0), QStringLiteral("3000000000*2"));

    // A syntax error keeps the value and the history.
    m_boxes.push(IDOK);
    Type(*form, QStringLiteral("2+"));
    // The answer to the error message has to be queued before this call, because the message is
    // shown while the expression is being evaluated.
    EXPECT_FALSE(form->CalcExpr());
    EXPECT_EQ(form->Value(), 6e9);
    EXPECT_EQ(form->cbExpr()->count(), 8);
    EXPECT_EQ(m_boxes.texts().size(), 1);
    // A result without an amount is reported and counts as 0.
    m_boxes.push(IDOK);
    // The condition is false, so the result is the text c. The comma inside 'a,b' belongs to the
    // quoted text and does not split the arguments.
    Type(*form, QStringLiteral("COND(1>2,'a,b','c')"));
    // Unlike the syntax error, this counts as evaluated: it returns true and the expression enters
    // the history.
    EXPECT_TRUE(form->CalcExpr());
    EXPECT_EQ(form->Value(), 0.0);
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Hodnotu „c“ nelze převést na číslo."));
    form->CloseForm();

    // The history is there the next time.
    TfmKalkulacka *again = Open(0);
    // The entries survive the closing of the first window in the same order. The failed 2+ is not
    // among them.
    EXPECT_EQ(again->cbExpr()->itemText(0), QStringLiteral("COND(1>2,'a,b','c')"));
    EXPECT_EQ(again->cbExpr()->itemText(1), QStringLiteral("3000000000*2"));
    again->CloseForm();
}

TEST_F(CalculatorTest, OkEvaluatesFirstAndAWrongTextKeepsTheWindowOpen) {
    // OK is clicked with 2*3 typed but no Enter pressed, so the 6 can come only from the
    // evaluation done by the button.
    modal = [](TfmKalkulacka &form) {
        Type(form, QStringLiteral("2*3"));
        form.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    };
    double value = 1;
    EXPECT_TRUE(ShowKalkulackaValue(value));
    EXPECT_EQ(value, 6.0);

    modal = [this](TfmKalkulacka &form) {
        Type(form, QStringLiteral("2+"));
        m_boxes.push(IDOK);
        form.findChild<QPushButton *>(QStringLiteral("btOK"))->click();
        // Zero means that no result is set yet, so the failed evaluation did not end the dialog.
        // The Storno click below then gives the handler its answer, and the caller's value stays
        // 1.
        EXPECT_EQ(form.ModalResult(), 0) << "the window stays open";
        EXPECT_EQ(m_boxes.texts().size(), 1);
        form.findChild<QPushButton *>(QStringLiteral("btStorno"))->click();
    };
    value = 1;
    EXPECT_FALSE(ShowKalkulackaValue(value));
    EXPECT_EQ(value, 1.0);

    // The forms' calculator is this window.
    modal = [](TfmKalkulacka &form) {
        EXPECT_EQ(form.cbExpr()->currentText(), QStringLiteral("7,25"));
        // Sets the result without the OK button, so the value handed in comes back as it was.
        form.SetModalResult(mrOk);
    };
    value = 7.25;
    EXPECT_TRUE(FormsProviders().Dialogs().Calculator(value));
    EXPECT_EQ(value, 7.25);
}

TEST_F(CalculatorTest, WithoutAUnitTheVatPartIsDisabledAndHidden) {
    TfmKalkulacka *form = Open(100);
    EXPECT_FALSE(form->findChild<QCheckBox *>(QStringLiteral("ckVypocetDPH"))->isEnabled());
    EXPECT_FALSE(form->findChild<QLineEdit *>(QStringLiteral("edDatumDPH"))->isEnabled());
    // isVisibleTo tells whether the panel would appear if the form were shown, so the form itself
    // need not be on screen.
    EXPECT_FALSE(form->findChild<QWidget *>(QStringLiteral("paSpodek"))->isVisibleTo(form));
    EXPECT_FALSE(form->VypocetDPH());
    form->CloseForm();
}

TEST_F(CalculatorTest, VatTableOfBothRatesOfTheDate) {
    // The only difference in setup from the test above: with a unit registered, the check box
    // becomes available.
    OpenUnit(QStringLiteral("CZ"));
    TfmKalkulacka *form = Open(1000);
    auto *check = form->findChild<QCheckBox *>(QStringLiteral("ckVypocetDPH"));
    ASSERT_TRUE(check->isEnabled());
    check->setChecked(true);
    EXPECT_TRUE(form->findChild<QWidget *>(QStringLiteral("paSpodek"))->isVisibleTo(form));
    ASSERT_EQ(form->sgDPH()->rowCount(), 8);
    // The rates of the 2013 row, the latest one in the table. The window opens with a date the
    // test does not set.
    const double s = 15, z = 21, v = 1000;
    const QStringList expected[8] = {
        {"sníž. zaokr. ze základu", amount(v), amount(DPHZeZakladu(s, v)), amount(v + DPHZeZakladu(s, v))},
        {"sníž. zaokr. z celkové částky", amount(v - DPHZCelkem(s, v)), amount(DPHZCelkem(s, v)), amount(v)},
        {"sníž. ze základu", amount(v), amount(DphZeZakladuZaokr(s, v)), amount(v + DphZeZakladuZaokr(s, v))},
        {"sníž. z celkové částky", amount(v - DphZCelkemZaokr(s, v)), amount(DphZCelkemZaokr(s, v)),
         amount(v)},
        {"zákl. zaokr. ze základu", amount(v), amount(DPHZeZakladu(z, v)), amount(v + DPHZeZakladu(z, v))},
        {"zákl. zaokr. z celkové částky", amount(v - DPHZCelkem(z, v)), amount(DPHZCelkem(z, v)), amount(v)},
        {"zákl. ze základu", "1\u00A0000,00", "210,00", "1\u00A0210,00"},
        // The coefficient 21 / 121 is rounded to 0,1736 first.
        {"zákl. z celkové částky", "826,40", "173,60", "1\u00A0000,00"},
    };
    for (int line = 1; line <= 8; ++line)
        EXPECT_EQ(Line(*form, line), expected[line - 1]) << line;

    // A new value recomputes the table.
    Type(*form, QStringLiteral("121"));
    form->CalcExpr();
    // The rounded coefficient shows here: 121 * 0.1736 = 21.0056, so the tax is 21,01 and the base
    // 99,99, where an exact 21 / 121 would give 21,00 and 100,00.
    EXPECT_EQ(Line(*form, 8), (QStringList{"zákl. z celkové částky", "99,99", "21,01", "121,00"}));

    // Another date: its rates; a rate without a designation is labelled by the rate.
    auto *date = form->findChild<TFEdit *>(QStringLiteral("edDatumDPH"));
    date->setText(QStringLiteral("1.6.2005"));
    // Setting the text from code does not move the focus, so the handler for leaving the field is
    // called directly.
    form->DatumDPHExit();
    EXPECT_EQ(form->DatumDPH(), day(2005, 6, 1));
    // 1 June 2005 lies between the two rows, so the row of 1 May 2004 applies, with 22 and 5.
    EXPECT_EQ(Line(*form, 5)[0], QStringLiteral("22% zaokr. ze základu"));
    EXPECT_EQ(Line(*form, 1)[0], QStringLiteral("5% zaokr. ze základu"));
    // Before the first row of rates: rates 0, no message.
    date->setText(QStringLiteral("1.1.2000"));
    form->DatumDPHExit();
    EXPECT_EQ(Line(*form, 8), (QStringList{"0% z celkové částky", "121,00", "0,00", "121,00"}));
    // A text that is no date: today.
    date->setText(QStringLiteral("abc"));
    form->DatumDPHExit();
    EXPECT_EQ(form->DatumDPH(), TDateTime::fromDate(QDate::currentDate()));
    form->CloseForm();
}

TEST_F(CalculatorTest, InitialLineFollowsTheGroupTheModeAndTheRounding) {
    OpenUnit(QStringLiteral("CZ"));
    const struct {
        bool shortMode, skupinaA, roundUp;
        int line;
    } cases[] = {
        {false, false, false, 8}, {false, false, true, 6}, {false, true, false, 4}, {false, true, true, 2},
        {true, true, false, 2},   {true, false, false, 4}, {true, false, true, 4},
    };
    for (const auto &c : cases) {
        // Has to be set before the window is prepared, since the initial line depends on it.
        roundUp = c.roundUp;
        TfmKalkulacka *form = CreateForm<TfmKalkulacka>(true, nullptr);
        form->PrepareDoklad(c.skupinaA, day(2024, 3, 1), 500, c.shortMode);
        EXPECT_EQ(form->SelectedLine(), c.line) << c.shortMode << c.skupinaA << c.roundUp;
        EXPECT_EQ(form->sgDPH()->rowCount(), c.shortMode ? 4 : 8);
        form->CloseForm();
    }
}

TEST_F(CalculatorTest, ForADocumentOfASlovakUnitOnlyTheRoundedLines) {
    OpenUnit(QStringLiteral("SK"));
    modal = [](TfmKalkulacka &form) {
        EXPECT_TRUE(form.VypocetDPH()) << "a document with a unit always shows the table";
        // A failed assertion leaves only this callback; the handler still returns the window's
        // result.
        ASSERT_EQ(form.sgDPH()->rowCount(), 4);
        EXPECT_EQ(form.sgDPH()->item(3, 0)->text(), QStringLiteral("zákl. zaokr. z celkové částky"));
        EXPECT_EQ(form.SelectedLine(), 4);
        // The first line of group A, by Enter in the table.
        form.sgDPH()->setCurrentCell(0, 0);
        QTest::keyClick(form.sgDPH(), Qt::Key_Return);
    };
    TKalkulackaDoklad doklad;
    doklad.DatumDPH = day(2024, 3, 1);
    doklad.Castka = 200;
    ASSERT_TRUE(ShowKalkulacka(doklad));
    EXPECT_TRUE(doklad.VypocetDPH);
    EXPECT_TRUE(doklad.SkupinaA);
    EXPECT_EQ(doklad.Castka, 200.0);
    EXPECT_EQ(doklad.Zaklad, 200.0);
    EXPECT_EQ(doklad.DPH, DPHZeZakladu(15, 200));

    // A Czech unit's document: all eight.
    OpenUnit(QStringLiteral("CZ"));
    modal = [](TfmKalkulacka &form) {
        EXPECT_EQ(form.sgDPH()->rowCount(), 8);
        form.SetModalResult(mrCancel);
    };
    EXPECT_FALSE(ShowKalkulacka(doklad));
}
