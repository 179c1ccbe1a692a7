/*
 * Answers the accounting rules' questions about open windows by looking a window up by class name
 * at each call and casting it to the form class or interface that the question needs. No window
 * pointer is kept between calls, so a window closed in the meantime is simply not found. A missing
 * window and one of an unsuitable type end the same way, in an empty answer or no action.
 */
#include "accounting/AgendaWindowsProvider.h"

#include "accounting/AccountingProviders.h"
#include "accounting/AgendaWindows.h"
#include "accounting/CashWindow.h"
#include "accounting/PZWindow.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/FormAbsMdi.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "lib/DBControls.h"
#include "system/SystemApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QTreeWidget>

#include <vector>

namespace {

TfmAbs *OtevreneOkno(const QString &trida) {
    // Without a system application there is no forms host to ask, and null then reads as a closed
    // window.
    return HasSystemApp() ? FormsHost().FindAgendaForm(trida, false) : nullptr;
}

class TOknaAgend final : public TOknaAgendProvider {
public:
    bool Otevreno(const QString &trida) override { return OtevreneOkno(trida) != nullptr; }

    void Zaostri(const QString &trida, TField *field, bool dalsi) override {
        // The rules move the focus only while the user types in a data edit (not from a grid or a
        // dialog), to the control that shows the field now: a hidden twin of the other layout
        // is passed over.
        auto *okno = dynamic_cast<TfmAbsMdiData *>(OtevreneOkno(trida));
        if (!okno || !field || !qobject_cast<TFDBEdit *>(okno->LastActiveControl()))
            return;
        okno->FocusControl(okno->FindControlOfField(field), dalsi);
    }

    QString VybranyKod(const QString &trida) override {
        const auto *okno = dynamic_cast<const TfmAbsDbNvg *>(OtevreneOkno(trida));
        if (!okno || !okno->IsNodeSelected())
            return {};
        const TNavigNodeData *data = TfmAbsDbNvg::NodeData(okno->twNavig()->currentItem());
        return data ? data->NodeKod() : QString();
    }

    void PoUlozeniPokladny() override {
        // The cast goes from the form class across to an interface that the window may implement
        // beside it; it yields null both for no window and for a window without this step.
        if (auto *krok = dynamic_cast<TPoUlozeniPokladny *>(OtevreneOkno(QLatin1String(kOknoCPokladna))))
            krok->PoUlozeni();
    }

    TDataSet *RadyDokladuPZ() override {
        const auto *vlastni = dynamic_cast<const TRadyOknaPZ *>(OtevreneOkno(QLatin1String(kOknoCPZ)));
        return vlastni ? vlastni->RadyDokladu() : nullptr;
    }

    void ZavriDatovaOkna() override {
        // Closing a form can change the host's list and destroy other forms, so the loop walks its
        // own copy. A QPointer turns null when its form is destroyed, which the test before each
        // close relies on.
        std::vector<QPointer<TfmAbs>> forms;
        for (TfmAbs *form : FormsHost().OpenForms())
            forms.emplace_back(form);
        for (const QPointer<TfmAbs> &form : forms)
            if (form && qobject_cast<TfmAbsMdiData *>(form.data()) && !form->IsDestroying())
                form->CloseForm();
        // Lets the events queued by the closings run before the previews are closed. Other waiting
        // handlers can run here too, so the caller must be ready for them.
        QCoreApplication::processEvents();
        FormsProviders().Reports().CloseAllPreviews();
    }
};

} // namespace

void RegisterAgendaWindows() {
    RegisterOknaAgendProvider(std::make_unique<TOknaAgend>());
}
