#pragma once
// The rows of the table and field dictionaries ("GZTABLES.DB", "GZFIELDS.DB") that an empty
// installation starts with, produced from the table definitions: one general row (empty
// ProUcto) per table and per field of every table the program makes or the installation
// brings, fields in definition order. A table is labelled by the caption of the register
// window that shows it where there is one, else by its file name without extension; a field
// by the label of its window's edit panel where there is one (a grid's own title for the fields
// only a grid shows), else, in the documents' tables of module C, by a label those tables share
// (keys, VAT, partner's address, change stamps), else by its name. The tables are marked as present in this
// edition (DU). The registers a new unit may take from another unit are of type "S", labelled by kind of
// book-keeping (empty where a kind has no such register). The work tables of the document windows' posting
// pages ("ZAUCTP.DB", "ZAUCTB.DB", "ZAUCTID.DB", "ZAUCTPZ.DB") take the journal's fields, with rows for
// double entry in which only the page grid's nine columns are visible. Rows that exist are kept, so labels
// written by hand survive a later fill.
//
// Dictionary keys are upper-case file names without folder ("GBANKY.DB"): the program spells
// one file several ways and a table may be opened through a path.

#include <QtCore/QString>
#include <QtCore/QStringList>

class TTable;

// The dictionary key of a table name or path.
QString DictionaryTableName(const QString &tableName);

// The detail tables (names without extension, upper case) taken together with a register of
// type "S" of that name; none for a register without details.
QStringList DictionaryDetailTables(const QString &master);

// Adds the missing rows to the dictionaries in the folder (the GL level's); with table names
// (dictionary keys), only the rows of those tables. Errors propagate.
void FillDictionaryRows(const QString &folder, const QStringList &onlyTables = {});
