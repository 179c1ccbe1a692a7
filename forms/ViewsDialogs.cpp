// The windows of the views and the search for the data windows, as the views provider opens
// them: the view editor on the window's present state, the views manager, and the search
// dialog of the active field.

#include "forms/FormAbsDb.h"
#include "forms/FormHledani.h"
#include "forms/FormPohEditor.h"
#include "forms/FormPohledy.h"
#include "forms/Pohledy.h"

// OK applies what changed, Storno puts it back.
void TPohledyViews::ShowViewEditor(TfmAbs &form, TDataSource *source, TField *field, int page) {
    auto *data = qobject_cast<TfmAbsDb *>(&form);
    if (!data)
        return;
    TFormPohled view(data);
    view.CaptureCurrent();
    auto *editor = CreateForm<TfmPohEditor>();
    if (editor->Init(&view, source, field, page == 1, nullptr))
        editor->ShowModal();
    editor->CloseForm();
}

void TPohledyViews::ShowViewsManager(TfmAbs &) {
    ShowPohledy();
}

void TPohledyViews::SearchActiveField(TfmAbs &form) {
    if (auto *data = qobject_cast<TfmAbsDb *>(&form))
        OpenSearchDialog(*data);
}
