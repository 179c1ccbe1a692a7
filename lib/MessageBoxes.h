#pragma once
// The message boxes of the program: warning, error, information and question boxes, and the
// boxes that show a list of problems found in a record. Each kind adds its own icon to the
// caller's button flags (mb:: in MessageService.h) and returns the Windows identifier of the
// button pressed (IDOK, IDCANCEL, IDYES, IDNO). Everything goes through MessageService.

#include "platform/ui/MessageService.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// The caption of a box: the application title for an empty caption, else the caption as is.
QString MsgCaption(const QString &caption);

int MsgWarning(const QString &caption, const QString &text, unsigned flags = mb::OK);
int MsgError(const QString &caption, const QString &text, unsigned flags = mb::OK);
int MsgInfo(const QString &caption, const QString &text, unsigned flags = mb::OK);
// Brings the application to the front once the box is closed, whatever the answer.
int MsgQuestion(const QString &caption, const QString &text, unsigned flags = mb::OK);

// One error box with every line; nothing when the list is empty.
void MsgErrorList(const QString &caption, const QStringList &lines);

// Shows the warnings and asks whether to save the record anyway (Yes/No). Returns IDYES
// without a box when there are no warnings.
int MsgWarningsAskSave(const QString &caption, const QStringList &lines);
