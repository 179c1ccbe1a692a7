#pragma once
// Module L of a unit (DmLFixture.h) with an MDI workspace for its register windows; every
// window still open is closed after the test.

#include "DmLFixture.h"

#include "forms/FormAbs.h"
#include "forms/FormsHost.h"

#include <QtWidgets/QMdiArea>

class LWindowTest : public DmLTest {
protected:
    void SetUp() override {
        DmLTest::SetUp();
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(900, 700);
        m_area->show();
        FormsHost().SetWorkspace(m_area.get());
    }
    void TearDown() override {
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormsHost().SetWorkspace(nullptr);
        DmLTest::TearDown();
    }
    std::unique_ptr<QMdiArea> m_area;
};
