#pragma once
// A bare agenda window as the document rules look it up: registered with the forms host under
// its class name and opened in a workspace of its own; Zavri closes every open form and drops
// the workspace (call it before the data modules go).

#include "forms/FormAbs.h"
#include "forms/FormsHost.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMdiArea>

#include <memory>

class OknoAgendyStandIn {
public:
    template <class Form>
    Form *Otevri() {
        m_area = std::make_unique<QMdiArea>();
        FormsHost().SetWorkspace(m_area.get());
        const QString name = QString::fromLatin1(Form::staticMetaObject.className());
        FormsHost().RegisterAgendaForm(name, [] { return CreateForm<Form>(); });
        return qobject_cast<Form *>(FormsHost().FindAgendaForm(name, true));
    }
    void Zavri() {
        if (!m_area)
            return;
        for (TfmAbs *form : FormsHost().OpenForms())
            form->CloseForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FormsHost().SetWorkspace(nullptr);
        m_area.reset();
    }

private:
    std::unique_ptr<QMdiArea> m_area;
};
