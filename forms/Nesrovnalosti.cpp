#include "forms/Nesrovnalosti.h"

#include "forms/FormAbsDb.h"
#include "forms/MsgList.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGridModel.h"
#include "platform/ui/MessageService.h"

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

} // namespace

void ShowNesrovnalostiList(const QString &subject, const TCheckList &list) {
    ShowMsgList2(Caption(subject), list, {});
}

bool ShowNesrovnalosti(const QString &subject, const TCheckList &errors, const TCheckList &warnings) {
    return ShowNesrovnalostiForm(nullptr, subject, errors, warnings);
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
