#pragma once
// The filter history of a data source: its recent filters (at most five, oldest first) and its
// named ones, kept in the shared filter folder.
//
//   "fh<id>.txt"        the index: lines "U<number>=<title>" (recent) then "N<number>=<title>"
//                       (named), each kind in list order; the first number of a kind is "1", each
//                       further one the alphanumeric increment of the kind's last number;
//   "fh<id>U<n>.txt",   an entry: the layout of a view's filter file (CS from the case option,
//   "fh<id>N<n>.txt"    FC and ToggleOn 0, then the definition).
//
// <id> is the data source's component name. Index lines that do not split at "=" are skipped.
// File errors are shown with the path and the history goes on.

#include <QtCore/QString>
#include <QtCore/QStringList>

class QComboBox;

// The index read: every line, the named and the recent entries as "<number>=<title>".
void LoadFilterHistory(const QString &id, QStringList &all, QStringList &named, QStringList &recent);
// The entry file of the first entry with the title (exact), empty when none has it.
QString FilterHistoryEntryFile(const QString &id, const QString &title);
// Reads the entry of the title; false when the title is not listed or its file is gone.
bool LoadFilterHistoryEntry(const QString &id, const QString &title, QString &definition, bool &caseSensitive);
// Saves a filter under the title: a named one asks for a name when the title is empty or taken
// (false when the user declines); a recent one replaces its namesake or, at five, the oldest.
bool SaveFilterToHistory(const QString &id, const QString &title, const QString &definition, bool fullCompare,
                         bool caseSensitive, bool named);
void DeleteFilterFromHistory(const QString &id, const QString &title);
// The combo's items: the recent titles newest first (marked recent in the user role), then the
// named ones in alphabetical order; the text cleared; its signals blocked meanwhile.
void FillFilterHistory(const QString &id, QComboBox *combo);
// The role that marks a recent entry in the combo filled above.
constexpr int kRecentFilterRole = 0x0101;
