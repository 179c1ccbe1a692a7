#include "forms/ViewsDialogs.h"

#include "forms/FormAbsDb.h"
#include "forms/FormHledani.h"
#include "forms/FormPohEditor.h"
#include "forms/FormPohledy.h"
#include "forms/FormsHost.h"
#include "forms/Pohledy.h"

namespace {

// The editor on the window's present state; OK applies what changed, Storno puts it back.
void ShowViewEditor(TfmAbs &form, TDataSource *source, TField *field, int page) {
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

} // namespace

void RegisterViewsDialogs(TFormsHost &host) {
    host.ShowViewEditor = ShowViewEditor;
    host.ShowViewsManager = [](TfmAbs &) { ShowPohledy(); };
    host.SearchActiveField = [](TfmAbs &form) {
        if (auto *data = qobject_cast<TfmAbsDb *>(&form))
            OpenSearchDialog(*data);
    };
}
