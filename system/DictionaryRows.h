#pragma once
// The rows of the table and field dictionaries ("GZTABLES.DB", "GZFIELDS.DB") that an empty
// installation starts with, produced from the table definitions: one general row (empty
// ProUcto) per table and per field of every table the program makes or the installation
// brings, fields in definition order. A table is labelled by the caption of the register
// window that shows it where there is one, else by its file name without extension; a field
// by the label of its window's edit panel where there is one, else by its name. The tables
// are marked as present in this edition (DU). Rows that exist are kept, so labels written by
// hand survive a later fill.
//
// Dictionary keys are upper-case file names without folder ("GBANKY.DB"): the program spells
// one file several ways and a table may be opened through a path.

#include <QtCore/QString>

class TTable;

// The dictionary key of a table name or path.
QString DictionaryTableName(const QString &tableName);

// Adds the missing rows to the dictionaries in the folder (the GL level's). Errors propagate.
void FillDictionaryRows(const QString &folder);
