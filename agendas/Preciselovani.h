#pragma once
// Renumbering of the cash documents and of the internal documents of one series: from a date
// and a start number on, the series' documents get consecutive numbers in the order of their
// date and number, their items (cash desk) and journal rows following them. The processed
// period does not limit it.
//
// A run, after the user's two confirmations:
//   - refused while the module's document, item or journal table holds an unsaved record, and
//     while another user has one of those tables open (the run needs them alone: it closes the
//     data windows and tries each table exclusively; the tables are then reopened shared and
//     locked against other writers until the run ends);
//   - refused when the series holds a number before the date that is not lower than the start
//     number (a plain character comparison), or when a new number would not fit the number
//     field with its temporary mark;
//   - then every change is one save transaction: each document whose number differs from its
//     new one goes first to "§" and the new number (the mark keeps old and new numbers from
//     meeting in the key), then all of them to their new numbers and designations; an error
//     rolls all of it back and says that the numbers stayed as they were.
// The protocol lists every changed designation ("old -> new") and is offered in the text
// window.

#include "platform/core/TDateTime.h"

#include <QtCore/QStringList>

// Both return the protocol of a run that went through (empty when it was refused, cancelled or
// failed).
QStringList RenumberCPokladna(const QString &rada, const QString &cislo, TDateTime datum);
QStringList RenumberCIntDokl(const QString &rada, const QString &cislo, TDateTime datum);
