#pragma once
// What the register windows of module L share: the module itself (raising when it is not
// there), the open window of a class, and the detail controls of a window's .ui put into the
// data form's detail panel.

#include "forms/FormAbs.h"
#include "forms/FormsHost.h"

#include <QtWidgets/QWidget>

class TDataSource;
class TNotifySubscriber;
class TdmL;

// The data module of module L; raises when it is not there.
TdmL &ModulL();

// Subscribes the window to the notification hub of a data source of module L with the flags,
// or takes the subscription back; nothing when the module or the hub is not there.
void HubL(TNotifySubscriber *okno, TDataSource *source, unsigned flags, bool pripojit);

// The open window of the class; null when none.
template <class T> T *OpenLForm() {
    for (TfmAbs *form : FormsHost().OpenForms())
        if (auto *found = qobject_cast<T *>(form); found && !found->IsDestroying())
            return found;
    return nullptr;
}

// Sets the .ui up in the detail panel, which keeps its name and size and gets the design's size
// as its minimum.
template <class Ui> void SetupLDetailUi(Ui &ui, QWidget *contents) {
    const QString name = contents->objectName();
    const QSize size = contents->size();
    ui.setupUi(contents);
    contents->setMinimumSize(contents->size());
    contents->resize(size);
    contents->setObjectName(name);
}
