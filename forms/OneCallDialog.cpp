#include "forms/OneCallDialog.h"

#include "forms/FormAbs.h"

#include <QtCore/QPointer>

void ReleaseOneCallDialog(TfmAbs *dialog) {
    const QPointer<TfmAbs> guard(dialog);
    dialog->CloseForm();
    // A pending deferred deletion is dropped with the object.
    delete guard.data();
}
