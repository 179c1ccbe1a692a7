#pragma once
// The discrepancy dialogs of the record checks: the errors and warnings of a record in the
// message list (MsgList.h) with the caption "Nesrovnalosti - <subject>"; the line the user picks
// leads to the control of its field. The rules reach them through the provider of the system
// core (system/Nesrovnalosti.h), which RegisterNesrovnalosti() fills with them.
//
//   ShowNesrovnalostiForm  false when both lists are empty (nothing shown); else true when there
//                          are errors or a warning line was picked, whose field is looked for in
//                          the given window: its detail control, else its grid column, else the
//                          first control

#include "system/CheckList.h"
#include "system/Nesrovnalosti.h"

#include <QtCore/QString>

class QWidget;

bool ShowNesrovnalostiForm(QWidget *form, const QString &subject, const TCheckList &errors,
                           const TCheckList &warnings);

// Registers the dialogs as the discrepancy provider of the installed application object.
void RegisterNesrovnalosti();
