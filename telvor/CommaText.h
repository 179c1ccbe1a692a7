#pragma once
// Comma-separated text as the tool keeps its tables in files ("Kordan.dat", the export of the
// grid): values separated by commas, text values in double quotes (a doubled quote inside
// stands for one), numbers written plainly, lines ending with CR LF, Windows-1250.

#include <QtCore/QString>
#include <QtCore/QStringList>

// The values of one line; quotes removed and doubled quotes made single. A quoted value may
// hold commas. An unclosed quote takes the rest of the line.
QStringList SplitCommaLine(const QString &line);

// A text value in quotes, inner quotes doubled.
QString QuoteCommaValue(const QString &value);

// The lines of a file's text, split at CR LF or a lone LF; an empty last line is dropped.
QStringList CommaTextLines(const QString &text);
