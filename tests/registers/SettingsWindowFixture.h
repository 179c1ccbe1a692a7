#pragma once
// The company settings window over the module-L fixture: a unit of a kind saved in the register
// of units and open, the window made, its nodes selected and the current page's controls found
// by name.

#include "DmLFixture.h"

#include "lib/StdControls.h"
#include "registers/FormFirmaAbsPage.h"
#include "registers/FormFirmaNastaveni.h"
#include "system/Firmy.h"
#include "system/Users.h"

#include <QtWidgets/QTreeWidget>

#include <functional>

class SettingsWindowTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        SystemApp().BoUser().SetRight(kFirmaSpolecne, 7010, true, RightZmenit);
        l->taFirma->SetConfirmUsrPost(false);
        l->taSDph->SetConfirmUsrPost(false);
    }
    void TearDown() override {
        delete m_form;
        m_form = nullptr;
        m_stored.reset();
        DmLTest::TearDown();
    }
    // The open unit of the type, saved in the register of units.
    void Unit(const char *type, std::function<void(TBoFirma &)> fill = {}) {
        typ = QString::fromLatin1(type);
        m_stored = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        m_stored->Oznaceni = QStringLiteral("ALFA");
        m_stored->Nazev = QStringLiteral("Alfa");
        m_stored->Adresar = QStringLiteral("alfa");
        m_stored->TypOrganizace = typ;
        m_stored->ICO = QStringLiteral("11111111");
        m_stored->DIC = QStringLiteral("CZ11111111");
        if (fill)
            fill(*m_stored);
        // The rights stay those common to every unit: the provider answers no unit ID.
        m_id = m_stored->Save();
        ASSERT_GT(m_id, 0);
        dynamic_cast<TFakeUnitData &>(SystemApp().Providers().UnitData()).firma = m_stored.get();
    }
    // The unit as the register holds it now.
    std::unique_ptr<TBoFirma> Stored() {
        auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        firma->SetID(m_id);
        EXPECT_TRUE(firma->Load());
        return firma;
    }
    TfmFirmaNastaveni *Open() {
        m_form = CreateForm<TfmFirmaNastaveni>();
        return m_form;
    }
    // Selects the node of the caption (the first one with it).
    void Select(const QString &caption) {
        QTreeWidget *tree = m_form->twObsah();
        const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << caption.toStdString();
        tree->setCurrentItem(found.front());
    }
    QString Current() const {
        return m_form->twObsah()->currentItem() ? m_form->twObsah()->currentItem()->text(0) : QString();
    }
    template <class T> T *Page() const { return qobject_cast<T *>(m_form->CurrentPage()); }
    // A control of the current page (its controls live in the window while it is shown).
    template <class T = TFEdit> T *C(const char *name) const {
        T *control = m_form->paPage()->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(control) << name;
        return control;
    }

    std::unique_ptr<TBoFirma> m_stored;
    qint32 m_id = 0;
    TfmFirmaNastaveni *m_form = nullptr;
};
