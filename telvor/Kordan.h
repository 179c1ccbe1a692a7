#pragma once
// The table of old area codes and subscriber-number masks that drives the conversion of
// telephone numbers ("Kordan.dat" in the tool's folder).
//
// A row: the old area code as it begins a normalised number, with its leading "0" (its last one
// or two characters may be "x", each any one digit); the mask of the old subscriber number;
// NewCis (carried, unused); PocNum (0 or more: leading subscriber digits to drop; negative: how
// many "x" digits of the old area code go into the new number); the leading digits of the new
// number. Rows keep the order of the file: the first matching row wins.
//
// The file is comma-separated text (CommaText.h): a first line naming the columns in any order
// and letter case, then one line per row.

#include <QtCore/QString>

#include <vector>

struct TKordanRow {
    QString UTO;
    QString OldCis;
    QString NewCis;
    qint32 PocNum = 0;
    QString Prefix;
};

using TKordanTable = std::vector<TKordanRow>;

// The file name of the table.
QString KordanFileName();

// The rows of the file's text. Throws Exception with a Czech message naming the fault (a missing
// column, a count that is no number, a row with too few values) and its line.
TKordanTable ParseKordanText(const QString &text);

// Loads "Kordan.dat" from the folder (empty: the current folder). Throws Exception (a file that
// cannot be read, or ParseKordanText's fault); `table` is changed only on success.
void LoadKordanFile(const QString &folder, TKordanTable &table);
