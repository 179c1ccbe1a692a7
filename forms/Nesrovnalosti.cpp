#include "forms/Nesrovnalosti.h"

#include "forms/FormAbsDb.h"
#include "forms/FormsHost.h"
#include "forms/MsgList.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGridModel.h"
#include "platform/ui/MessageService.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

QString Caption(const QString &subject) {
    return QStringLiteral("Nesrovnalosti - ") + subject;
}

// The field of the chosen line; null without a chosen line or without a field.
TField *ChosenField(const TMsgList2Result &result, const TCheckList &errors, const TCheckList &warnings) {
    if (result.modalResult != IDOK || result.index < 0)
        return nullptr;
    const TCheckList &list = result.warning ? warnings : errors;
    return result.index < int(list.size()) ? list[std::size_t(result.index)].Field.data() : nullptr;
}

bool CanTakeFocus(QWidget *w) {
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

void FocusInDataForm(TfmAbsDb *form, TField *field) {
    QWidget *target = nullptr;
    if (field) {
        if (QWidget *control = form->FindControlOfField(field); CanTakeFocus(control)) {
            control->setFocus();
            target = control;
        } else if (auto [grid, column] = form->FindGridColumnOfField(field); grid && CanTakeFocus(grid)) {
            grid->setFocus();
            grid->SetSelectedIndex(column);
            target = grid;
        }
    }
    if (!target)
        if (QWidget *first = form->FirstTabControl())
            first->setFocus();
    form->ShowExisting();
}

// The message list for the rules: the window of the picked line is the first open one of the
// classes the rule names.
class TFormsNesrovnalosti : public TNesrovnalostiProvider {
public:
    void ShowList(const QString &subject, const TCheckList &list) override {
        ShowMsgList2(Caption(subject), list, {});
    }
    bool Show(const QString &subject, const TCheckList &errors, const TCheckList &warnings,
              const QStringList &okna) override {
        QWidget *form = nullptr;
        for (const QString &okno : okna)
            if ((form = FormsHost().FindAgendaForm(okno, false)))
                break;
        return ShowNesrovnalostiForm(form, subject, errors, warnings);
    }
};

} // namespace

void RegisterNesrovnalosti() {
    SystemApp().Providers().Nesrovnalosti.Register(std::make_unique<TFormsNesrovnalosti>());
}

bool ShowNesrovnalostiForm(QWidget *form, const QString &subject, const TCheckList &errors,
                           const TCheckList &warnings) {
    if (errors.empty() && warnings.empty())
        return false;
    const TMsgList2Result result = ShowMsgList2(Caption(subject), errors, warnings);
    const bool chosen = result.modalResult == IDOK && result.index >= 0;
    TField *field = ChosenField(result, errors, warnings);
    if (chosen) {
        if (auto *dataForm = qobject_cast<TfmAbsDb *>(form))
            FocusInDataForm(dataForm, field);
        else if (field)
            field->FocusControl();
    }
    return !errors.empty() || (chosen && result.warning);
}
