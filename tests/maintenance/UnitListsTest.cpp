// Every window that offers a list of units offers the units the user may open, and no other: a
// user given one household (and one shared household of another station) meets neither the
// household nor the shared household he was not given, in the units manager, the new-unit
// wizard's units to join and to take lists from, the backup, the maintenance, or the names shown
// beside a restored unit's new designation.

#include "ZalohaFixture.h"

#include "forms/FormFirmaPruvA.h"
#include "forms/FormFirmy.h"
#include "forms/OneCallDialog.h"
#include "maintenance/FormUdrzba.h"
#include "maintenance/FormZalArchivace.h"
#include "maintenance/FormZalObnova.h"
#include "system/AccessRights.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>

using namespace zaloha_test;

namespace {

class UnitListsTest : public ZalohaTest {
protected:
    static QStringList Texts(const QListWidget *list) {
        QStringList out;
        for (int i = 0; list && i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QStringList Captions(const TfmAbsZalohy &wizard) {
        QStringList out;
        for (int i = 0; i < wizard.LineCount(); ++i)
            if (wizard.Item(i)->IsFirma())
                out << wizard.Item(i)->Caption;
        return out;
    }
    // A shared household registered at station B only.
    static std::unique_ptr<TBoFirma> SharedOfB(const QString &oznaceni, const QString &adresar) {
        auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        firma->Oznaceni = oznaceni;
        firma->Adresar = adresar;
        firma->SitovaData = true;
        firma->TypOrganizace = QStringLiteral("H");
        firma->Stanice << QStringLiteral("{00000000-0000-0000-0000-00000000000B}");
        EXPECT_GT(firma->Save(), 0);
        return firma;
    }
};

} // namespace

TEST_F(UnitListsTest, NoWindowOffersAUnitTheUserMayNotOpen) {
    if (!widgetApp())
        GTEST_SKIP() << "no widget application";
    auto moje = unitWithData(QStringLiteral("Moje"), QStringLiteral("Moje"), false);
    auto cizi = unitWithData(QStringLiteral("Cizí"), QStringLiteral("Cizi"), false);
    const auto sitMoje = SharedOfB(QStringLiteral("Síť moje"), QStringLiteral("SitMoje"));
    const auto sitCizi = SharedOfB(QStringLiteral("Síť cizí"), QStringLiteral("SitCizi"));
    TArchivaceItem item(moje.get());
    const QString archive = Archive(QStringLiteral("moje.zip"));
    ASSERT_TRUE(Build(archive, {&item}, true));
    // As the users manager makes him, the two units given.
    {
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->SetUserName(QStringLiteral("Eva"));
        user->GrantDefaultRights(kFirmaSpolecne);
        user->GrantDefaultRights(moje->ID());
        user->GrantDefaultRights(sitMoje->ID());
        ASSERT_GT(user->Save(), 0);
        SystemApp().SetBoUser(std::move(user));
    }
    const QStringList mine{QStringLiteral("Moje")};

    // The units manager.
    {
        TfmFirmy *form = OpenFirmy();
        EXPECT_EQ(Texts(form->lbSeznam()), mine);
        form->CloseForm();
    }

    // The new-unit wizard: the shared units to join, the units to take lists from.
    {
        auto *wizard = CreateForm<TfmFirmaPruvA>();
        wizard->Initialise();
        EXPECT_EQ(Texts(wizard->findChild<QListWidget *>(QStringLiteral("cklbSitoveNepripojeneFirmy"))),
                  QStringList{QStringLiteral("Síť moje")});
        wizard->findChild<QRadioButton *>(QStringLiteral("rbLokalniFirma"))->click();
        wizard->bibDalsi()->click();
        wizard->findChild<QLineEdit *>(QStringLiteral("edOznaceniFirmy"))->setText(QStringLiteral("Nová"));
        wizard->bibDalsi()->click();
        ASSERT_EQ(wizard->PageIndex(), 2);
        EXPECT_EQ(Texts(wizard->findChild<QListWidget *>(QStringLiteral("lbFirmyProPrevzeti"))), mine);
        wizard->bibStorno()->click();
        ReleaseOneCallDialog(wizard);
    }

    // The backup.
    {
        auto *wizard = CreateForm<TfmZalArchivace>();
        wizard->Initialise();
        EXPECT_EQ(Captions(*wizard), mine);
        ReleaseOneCallDialog(wizard);
    }

    // The maintenance: the program's data, then the units.
    {
        auto *dialog = CreateForm<TfmUdrzba>();
        EXPECT_EQ(Texts(dialog->cklbObsah()), QStringList{QStringLiteral("Data programu")} + mine);
        dialog->CloseForm();
    }

    // The names beside a restored unit's new designation ("Ne" to the overwrite, then Storno).
    {
        QStringList beside;
        m_boxes.push(IDNO);
        m_boxes.push(IDOK);
        DialogDriver driver([&](QWidget &window) {
            auto &form = dynamic_cast<TfmAbs &>(window);
            beside = Texts(form.findChild<QListWidget *>(QStringLiteral("ListBox")));
            form.findChild<QAbstractButton *>(QStringLiteral("btStorno"))->click();
            return form.ModalResult();
        });
        auto *wizard = CreateForm<TfmZalObnova>();
        wizard->Initialise();
        wizard->findChild<QCheckBox *>(QStringLiteral("ckObnovitJakoSdilene"))->setChecked(false);
        wizard->SetZipName(archive);
        wizard->LoadArchive(true);
        wizard->SetTicked(0, true);
        wizard->btOKClick();
        ReleaseOneCallDialog(wizard);
        EXPECT_EQ(beside, mine);
    }
}
