#pragma once
// The discrepancy dialogs of the record checks: the errors and warnings of a record in the
// message list (MsgList.h) with the caption "Nesrovnalosti - <subject>"; the line the user picks
// leads to the control of its field.
//
//   ShowNesrovnalosti      false when both lists are empty (nothing shown); else true when there
//                          are errors or a warning line was picked
//   ShowNesrovnalostiForm  the same, the picked field looked for in the given window: its
//                          detail control, else its grid column, else the first control

#include "system/CheckList.h"

#include <QtCore/QString>

class QWidget;

void ShowNesrovnalostiList(const QString &subject, const TCheckList &list);
bool ShowNesrovnalosti(const QString &subject, const TCheckList &errors, const TCheckList &warnings);
bool ShowNesrovnalostiForm(QWidget *form, const QString &subject, const TCheckList &errors,
                           const TCheckList &warnings);
