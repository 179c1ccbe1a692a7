/*
 * Reopens windows at the start and looks through the open ones for a record still being edited, so
 * that a global action can be held back until it is saved or cancelled.
 */
#include "forms/StartUpForms.h"

#include "forms/FormAbsDb.h"
#include "forms/FormsHost.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "platform/db/DbTypes.h"
#include "system/SystemApp.h"

void CreateStartUpForm(TExIniFile &ini, const QString &className, QPointer<TfmAbs> &form, bool needsUnit,
                       const std::function<TfmAbs *()> &create) {
    // Tested before create is called, so a repeated call cannot replace a window that still
    // exists.
    if ((needsUnit && !IsFirmaOpen()) || form)
        return;
    if (ini.ReadBool(QStringLiteral("StartUp"), className, false))
        form = create();
}

TfmAbsDb *FindEditingDataForm() {
    // Windows that are not data windows fail the cast and are passed over.
    for (TfmAbs *form : FormsHost().OpenForms())
        if (auto *dataForm = qobject_cast<TfmAbsDb *>(form))
            if (dataForm->AnyDataSetInState({dsEdit, dsInsert, dsSetKey}))
                return dataForm;
    return nullptr;
}

bool CheckNoUnsavedForm() {
    const TfmAbsDb *form = FindEditingDataForm();
    if (!form)
        return true;
    MsgInfo({},
            QStringLiteral("Ve formuláři %1 je neuložený záznam.\nZáznam uložte nebo zrušte editaci. Potom "
                           "můžete pokračovat.")
                .arg(form->windowTitle()));
    return false;
}
