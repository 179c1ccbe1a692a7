#pragma once
// The list of a record check's errors and warnings, from which the user picks the line to
// correct ("&Opravit") or ignores them all ("&Ignorovat", only when there is no error). Errors
// come first, in bold. The dialog runs through DialogService, so tests drive it.

#include "system/CheckList.h"

#include <QtCore/QString>

// The answer of the dialog: IDOK with the chosen line, IDIGNORE, or IDCANCEL. index is the
// line's position within its own list (-1 without a chosen line), warning whether it is a
// line of the warnings.
struct TMsgList2Result {
    int modalResult = 0;
    int index = -1;
    bool warning = false;
};

TMsgList2Result ShowMsgList2(const QString &caption, const TCheckList &errors, const TCheckList &warnings);
