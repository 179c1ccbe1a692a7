// The statement algorithms window with the real engine: a statement is recomputed over the
// period of the dialog, and after a failure of the check or of the writing the rows are as before
// and the window stands at the row at fault.

#include "StatementFixture.h"

#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "platform/ui/DialogService.h"
#include "registers/FormLAlgoritmy.h"
#include "registers/RegistersProviders.h"
#include "reports/FormPrepareUcRozvrh.h"
#include "reports/StatementProviders.h"
#include "tests/support/OtherStationEdit.h"

#include "ui_FormPrepareUcRozvrh.h"

#include <QtWidgets/QMdiArea>

namespace {

class StatementWindowTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        if (HasFatalFailure())
            return;
        UserWithRights({7110, 1100, 1140});
        Ucet("311", "A", 12499);
        Ucet("312", "A", 600);
        RegisterStatementProviders();
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(900, 700);
        m_area->show();
        FormsHost().SetWorkspace(m_area.get());
        // The dialog takes the chart's stored figures.
        m_previous = DialogService::setHandler([this](QWidget &window) {
            auto &d = dynamic_cast<TfmPrepareUcRozvrh &>(window);
            ++m_dialogs;
            if (!d.ui()->ckUseCurrentUcRozvrh->isChecked())
                d.ui()->ckUseCurrentUcRozvrh->click();
            d.btOKClick();
            for (int i = 0; i < 1000 && d.ModalResult() == 0; ++i)
                QCoreApplication::processEvents();
            return d.ModalResult();
        });
    }
    void TearDown() override {
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormsHost().SetWorkspace(nullptr);
        DialogService::setHandler(m_previous);
        RegistersProviders().VypocetVykazu.Register(nullptr);
        RegistersProviders().KatalogVykazu.Register(nullptr);
        StatementTest::TearDown();
    }
    TfmLAlgoritmy *Okno(const char *kod, int radek) {
        auto *form = CreateForm<TfmLAlgoritmy>();
        EXPECT_TRUE(l->taAlgoritmy->Locate(QStringLiteral("VykazId;Radek"), QVariantList{kod, radek}));
        return form;
    }
    QString Aktualni() const {
        return l->taAlgoritmy->FieldByName(QStringLiteral("VykazId"))->AsString() + u' ' +
               l->taAlgoritmy->FieldByName(QStringLiteral("Radek"))->AsString();
    }

    std::unique_ptr<QMdiArea> m_area;
    DialogService::Handler m_previous;
    int m_dialogs = 0;
};

TEST_F(StatementWindowTest, ARecomputedStatementShowsItsValuesAndWarnings) {
    Radek("RP2", 1, "", QStringLiteral("U311 + U312"), 0);
    Radek("RP2", 2, "", QStringLiteral("UM311..319"), 0);
    TfmLAlgoritmy *form = Okno("RP2", 2);
    EXPECT_TRUE(form->miPrepocetVykazu()->isEnabled()) << "the engine is there";
    m_boxes.push(IDOK);
    form->PrepocetVykazu();
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(m_boxes.texts(),
              QStringList{QStringLiteral("Proběhl přepočet výkazu RP2.\n\nRP2.R2: nedefinovaný "
                                         "účet 319 v rozsahu UM311..319.")});
    EXPECT_EQ(Ulozena("RP2", 1), QVariant(13.0)) << "in thousands by default";
    EXPECT_EQ(Aktualni(), QStringLiteral("RP2 2"));
    EXPECT_EQ(l->taAlgoritmy->FieldByName(QStringLiteral("CaNazevVykazu"))->AsString(),
              QStringLiteral("Rozvaha v plném rozsahu pro rok 2002"));
}

TEST_F(StatementWindowTest, AfterACheckFailureTheWindowStandsAtTheRowAtFault) {
    Radek("CHK", 1, "", QStringLiteral("U311"), 4);
    Radek("CHK", 2, "", QStringLiteral("U999"), 4);
    Radek("CHK", 3, "", QStringLiteral("U312"), 4);
    TfmLAlgoritmy *form = Okno("CHK", 1);
    m_boxes.push(IDOK);
    form->PrepocetVykazu();
    EXPECT_EQ(m_boxes.texts(),
              QStringList{QStringLiteral(
                  "Chyba na řádku CHK.R2.\nNedefinovaný účet 999.\n\nVýpočet nebyl proveden.")});
    EXPECT_EQ(Aktualni(), QStringLiteral("CHK 2"));
    for (int radek : {1, 2, 3})
        EXPECT_EQ(Ulozena("CHK", radek), QVariant(4.0)) << radek;
}

TEST_F(StatementWindowTest, ARowHeldByAnotherStationWritesNothingAndIsShown) {
    Radek("WRT", 1, "", QStringLiteral("1"), 0);
    Radek("WRT", 2, "", QStringLiteral("2"), 0, std::nullopt, "držený");
    Radek("WRT", 3, "", QStringLiteral("3"), 0);
    Radek("XYZ", 1, "", QStringLiteral("1"), 0);
    TfmLAlgoritmy *form = Okno("XYZ", 1);
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LALGORIT.DB"),
                            QStringLiteral("Text"), QStringLiteral("držený"));
    ASSERT_TRUE(holder.Held());
    const int savedWait = Session().LockWaitMilliseconds();
    Session().SetLockWaitMilliseconds(200);
    // All statements in code order: WRT fails, so XYZ is not computed.
    m_boxes.push(IDOK);
    form->PrepocetVsech();
    Session().SetLockWaitMilliseconds(savedWait);
    EXPECT_EQ(m_boxes.texts(),
              QStringList{QStringLiteral("Chyba při zápisu řádku R2 výkazu WRT.\nZáznam tabulky LALGORIT.DB "
                                         "je uzamčen uživatelem petr.")});
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(Aktualni(), QStringLiteral("WRT 2"));
    for (int radek : {1, 2, 3})
        EXPECT_EQ(Ulozena("WRT", radek), QVariant(0.0)) << "row " << radek << " as before";
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_FALSE(l->PrepocetVykazuBezi());
}

} // namespace
