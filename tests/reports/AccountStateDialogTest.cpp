// The dialog "Aktualizace stavu účtů": its dates, the month and quarter buttons, the default
// period, the automatic mode and the interruption of a running build.

#include "StatementFixture.h"

#include "lib/DateUtils.h"
#include "lib/IniFiles.h"
#include "platform/ui/DialogService.h"
#include "reports/FormPrepareUcRozvrh.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"

#include "ui_FormPrepareUcRozvrh.h"

#include <QtCore/QTimer>
#include <QtWidgets/QRadioButton>

namespace {

TDateTime D(int y, int m, int d) {
    return TDateTime::encodeDate(y, m, d);
}

class AccountStateDialogTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        if (HasFatalFailure())
            return;
        SetFirma("DruhPS", QStringLiteral("PS"));
        Ucet("311", "A", 100);
        Ucet("321", "P", 0, 100);
    }
    void TearDown() override {
        DialogService::setHandler(m_previous);
        StatementTest::TearDown();
    }
    // The dialog as the engine opens it, not shown.
    TfmPrepareUcRozvrh *Dialog(bool automatic = false, const QString &filter = QString()) {
        auto *d = CreateForm<TfmPrepareUcRozvrh>();
        d->SetAutomatic(automatic);
        d->SetJournalFilter(filter);
        d->Prepare();
        m_open.push_back(d);
        return d;
    }
    void CloseDialogs() {
        for (TfmPrepareUcRozvrh *d : m_open)
            d->CloseForm();
        m_open.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QStringList Checked(TfmPrepareUcRozvrh *d) {
        QStringList names;
        for (QRadioButton *rb : d->findChildren<QRadioButton *>())
            if (rb->isChecked())
                names << rb->text();
        return names;
    }
    // Shown dialogs are driven by drive and run until they end.
    void Drive(std::function<void(TfmPrepareUcRozvrh &)> drive) {
        m_previous = DialogService::setHandler([this, drive](QWidget &window) {
            auto &d = dynamic_cast<TfmPrepareUcRozvrh &>(window);
            m_shown = &d;
            drive(d);
            for (int i = 0; i < 10000 && d.ModalResult() == 0; ++i)
                QCoreApplication::processEvents();
            return d.ModalResult();
        });
    }
    static double F(TTable *t, const char *ucet, const char *field) {
        EXPECT_TRUE(t->FindKey({QString::fromLatin1(ucet)})) << ucet;
        return t->FieldByName(QString::fromLatin1(field))->AsFloat();
    }

    std::vector<TfmPrepareUcRozvrh *> m_open;
    DialogService::Handler m_previous;
    TfmPrepareUcRozvrh *m_shown = nullptr;
};

TEST_F(AccountStateDialogTest, ZeroDatesTakeTheStoredOnesElseTheTrackedPeriodElseTheYear) {
    TfmPrepareUcRozvrh *d = Dialog();
    EXPECT_EQ(d->DatumOd(), StartOfThisYear());
    EXPECT_EQ(d->DatumDo(), EndOfThisYear());
    EXPECT_TRUE(d->ui()->laSledovaneObdobi->isHidden());

    SetFirma("SledovaneObdobiOd", QDate(2024, 1, 1));
    SetFirma("SledovaneObdobiDo", QDate(2024, 6, 30));
    d = Dialog();
    EXPECT_EQ(d->DatumOd(), D(2024, 1, 1));
    EXPECT_EQ(d->DatumDo(), D(2024, 6, 30));
    EXPECT_FALSE(d->ui()->laSledovaneObdobi->isHidden());
    EXPECT_EQ(d->ui()->laSledovaneObdobi->text(),
              QStringLiteral("Účtový rozvrh nyní obsahuje data \nza období 1.1.2024 - 30.6.2024"));

    {
        TExIniFile ini(SystemApp().BoUser().GetIniFileName());
        ini.WriteString(d->GetIniSection(), QStringLiteral("feDatumOd"), QStringLiteral("01.04.2023"));
        ini.WriteString(d->GetIniSection(), QStringLiteral("feDatumDo"), QStringLiteral("není datum"));
        ini.WriteBool(d->GetIniSection(), QStringLiteral("ckUseCurrentUcRozvrh"), true);
    }
    d = Dialog();
    EXPECT_EQ(d->DatumOd(), D(2023, 4, 1)) << "the stored date";
    EXPECT_EQ(d->DatumDo(), D(2024, 6, 30)) << "a stored text that is no date: the default";
    EXPECT_TRUE(d->ui()->ckUseCurrentUcRozvrh->isChecked());
    EXPECT_FALSE(d->ui()->feDatumOd->isEnabled()) << "the stored figures need no period";

    // Zero dates given to the dialog keep those; two dates replace them.
    d->SetDates(TDateTime(), D(2022, 1, 31));
    EXPECT_EQ(d->DatumOd(), D(2023, 4, 1));
    d->SetDates(D(2022, 1, 1), D(2022, 1, 31));
    EXPECT_EQ(d->DatumOd(), D(2022, 1, 1));
    CloseDialogs();
}

TEST_F(AccountStateDialogTest, MonthAndQuarterButtonsFollowAndSetThePeriod) {
    TfmPrepareUcRozvrh *d = Dialog();
    Ui::fmPrepareUcRozvrh &u = *d->ui();
    const struct {
        const char *od, *doDne;
        QStringList checked;
    } cases[] = {
        {"1.4.2024", "30.6.2024", {"II."}},
        {"1.4.2024", "30.4.2024", {"duben"}},
        {"1.4.2024", "29.4.2024", {}},
        {"1.1.2024", "31.12.2024", {}},
    };
    for (const auto &c : cases) {
        u.feDatumOd->setText(QString::fromLatin1(c.od));
        u.feDatumDo->setText(QString::fromLatin1(c.doDne));
        EXPECT_EQ(Checked(d), c.checked) << c.od << " - " << c.doDne;
    }

    u.feDatumOd->setText(QStringLiteral("15.7.2001"));
    u.rbBrezen->click();
    EXPECT_EQ(d->DatumOd(), D(2001, 3, 1));
    EXPECT_EQ(d->DatumDo(), D(2001, 3, 31));
    EXPECT_EQ(Checked(d), QStringList{"březen"});
    u.rbCtvrtleti4->click();
    EXPECT_EQ(d->DatumOd(), D(2001, 10, 1));
    EXPECT_EQ(d->DatumDo(), D(2001, 12, 31));
    EXPECT_EQ(Checked(d), QStringList{"IV."});

    // OK needs a period that does not end before it starts; a text that is no date is 0.
    EXPECT_TRUE(u.btOK->isEnabled());
    u.feDatumDo->setText(QStringLiteral("30.9.2001"));
    EXPECT_FALSE(u.btOK->isEnabled());
    u.feDatumDo->setText(QStringLiteral("xx"));
    EXPECT_EQ(d->DatumDo(), TDateTime());
    EXPECT_FALSE(u.btOK->isEnabled());
    u.ckUseCurrentUcRozvrh->click();
    EXPECT_TRUE(u.btOK->isEnabled()) << "the stored figures need no period";
    EXPECT_FALSE(u.rbBrezen->isEnabled());
    CloseDialogs();
}

TEST_F(AccountStateDialogTest, TheDefaultPeriodIsThePreviousQuarterOrMonth) {
    const struct {
        TDateTime dnes;
        bool ctvrtletni;
        TDateTime od, doDne;
    } cases[] = {
        {D(2024, 2, 15), true, D(2023, 10, 1), D(2023, 12, 31)},
        {D(2024, 2, 15), false, D(2024, 1, 1), D(2024, 1, 31)},
        {D(2024, 8, 31), true, D(2024, 4, 1), D(2024, 6, 30)},
        {D(2024, 1, 10), false, D(2023, 12, 1), D(2023, 12, 31)},
    };
    for (const auto &c : cases) {
        TDateTime od, doDne;
        VychoziObdobiUcRozvrhu(c.dnes, c.ctvrtletni, od, doDne);
        EXPECT_EQ(od, c.od) << c.dnes.value() << " " << c.ctvrtletni;
        EXPECT_EQ(doDne, c.doDne) << c.dnes.value() << " " << c.ctvrtletni;
    }
    // The edits take it from the unit's VAT period.
    TBoFirma firma(&SystemApp().DbFirma());
    firma.CtvrtletniPlatceDPH = true;
    auto &unitData = static_cast<TFakeUnitData &>(SystemApp().Providers().UnitData());
    unitData.firma = &firma;
    TfmPrepareUcRozvrh *d = Dialog();
    TDateTime od, doDne;
    VychoziObdobiUcRozvrhu(TDateTime::today(), true, od, doDne);
    d->ui()->feDatumOd->DoDefaultValue();
    d->ui()->feDatumDo->DoDefaultValue();
    EXPECT_EQ(d->DatumOd(), od);
    EXPECT_EQ(d->DatumDo(), doDne);
    CloseDialogs();
    unitData.firma = nullptr;
}

TEST_F(AccountStateDialogTest, AutomaticModeTakesTheStoredFiguresOnlyForTheTrackedPeriodWithoutAFilter) {
    SetFirma("SledovaneObdobiOd", QDate(2024, 1, 1));
    SetFirma("SledovaneObdobiDo", QDate(2024, 12, 31));
    JournalRow("PR", {2024, 3, 1}, "311", "321", 7);
    Drive([](TfmPrepareUcRozvrh &) {});
    const struct {
        QString filtr;
        double psmd, obratMD;
    } cases[] = {{QString(), 100, 0}, {QStringLiteral("Druh = 'PR'"), 0, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filtr.toStdString());
        TDateTime od = D(2024, 1, 1), doDne = D(2024, 12, 31);
        std::unique_ptr<TPracovniRozvrh> t = PrepareUcRozvrh(od, doDne, true, c.filtr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(F(t.get(), "311", "PSMD"), c.psmd);
        EXPECT_EQ(F(t.get(), "311", "ObratMD"), c.obratMD);
        ASSERT_NE(m_shown, nullptr);
        EXPECT_TRUE(m_shown->ui()->paMiddle->isHidden());
        EXPECT_TRUE(m_shown->ui()->btOK->isHidden());
        EXPECT_FALSE(m_shown->ui()->feDatumOd->isEnabled());
    }
}

TEST_F(AccountStateDialogTest, ClosingDuringTheBuildAsksAndAnInterruptedBuildGivesNothing) {
    for (int i = 1; i <= 3; ++i)
        JournalRow("PR", {2024, 3, i}, "311", "321", 10);
    const QString otazka =
        QStringLiteral("Probíhá přepočet stavu účtů účetního rozvrhu.\nOpravdu chcete výpočet přerušit?");
    // Closes the dialog once the build has announced its rows (the bar's range is set).
    const auto closeDuringBuild = [](TfmPrepareUcRozvrh &d, const std::function<void()> &close) {
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [&d, close, attempt] {
            if (d.ui()->ProgressBar1->maximum() == 100)
                QTimer::singleShot(0, &d, *attempt);
            else
                close();
        };
        QTimer::singleShot(0, &d, *attempt);
    };

    // No: the build goes on and its table comes back.
    Drive([&](TfmPrepareUcRozvrh &d) {
        d.ui()->feDatumOd->setText(QStringLiteral("1.1.2024"));
        d.ui()->feDatumDo->setText(QStringLiteral("31.12.2024"));
        d.btOKClick();
        closeDuringBuild(d, [&d] { d.close(); });
    });
    m_boxes.push(IDNO);
    TDateTime od, doDne;
    std::unique_ptr<TPracovniRozvrh> t = PrepareUcRozvrh(od, doDne, false, QString());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(m_boxes.texts(), QStringList{otazka});
    EXPECT_EQ(m_boxes.shown().back().flags & mb::DEFMASK, mb::DEFBUTTON2) << "No is the default";
    EXPECT_EQ(F(t.get(), "311", "ObratMD"), 30);
    EXPECT_EQ(od, D(2024, 1, 1)) << "the period built";
    EXPECT_EQ(doDne, D(2024, 12, 31));
    t.reset();

    // Yes: a second close only asks to wait, and nothing comes back.
    Drive([&](TfmPrepareUcRozvrh &d) {
        d.ui()->feDatumOd->setText(QStringLiteral("1.1.2024"));
        d.ui()->feDatumDo->setText(QStringLiteral("31.12.2024"));
        d.btOKClick();
        closeDuringBuild(d, [&d] {
            d.close();
            QTimer::singleShot(0, &d, [&d] { d.close(); });
        });
    });
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    od = D(2020, 1, 1);
    doDne = D(2020, 1, 31);
    t = PrepareUcRozvrh(od, doDne, false, QString());
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(m_boxes.texts().mid(1), (QStringList{otazka, QStringLiteral("Prosím vyčkejte")}));
    EXPECT_EQ(od, D(2020, 1, 1)) << "the dates stay";
    EXPECT_EQ(QDir(GetWrkDir()).entryList({QStringLiteral("WROZVRH*")}, QDir::Files), QStringList());
}

} // namespace
