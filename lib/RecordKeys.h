#pragma once
// Record keys: a record named by the values of its primary key, as one text that can be stored
// (record positions in ini files, marks carried through a re-ordering, report routines that
// return to a record), and the index facts the data modules ask about.
//
// Key text: for each field of the primary index, in index order, its value in the fixed form
// of FieldTexts.h, escaped by EscapeKeyText ("\" -> "\\", ";" -> "\;") and followed by ";".
// A one-field key 5 gives "5;", the text a;b\c gives "a\;b\\c;".
//
// The field list of an index is split at ";"; an entry of digits only selects the field at that
// position of the dataset's fields (from 0), any other the field of that name.

#include "platform/db/TIndexDefs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

class TDataSet;
class TExIniFile;
class TField;
class TFTable;
class TTable;

// The first index definition of a table (read anew from the table) whose options contain
// ixPrimary; none for an unkeyed table or a dataset that is not a table.
std::optional<TIndexDef> GetPrimaryIndexDef(TDataSet *dataSet);
// The fields of the primary index in index order (nullptr for an entry without a field); the
// list is cleared first and stays empty without a primary index.
void GetPrimaryKeyFields(TDataSet *dataSet, std::vector<TField *> &fields);
// The fields of every unique index (the primary one included), index by index; entries without
// a field are skipped.
void GetUniqueIndexFields(TTable *table, std::vector<TField *> &fields);

// The key text of the current record; empty for an unkeyed, closed or empty table, or when a
// key field has no field object.
QString GetPrimaryKeyStr(TTable *table);
// Makes the record of the key text current through the primary index (within the table's range
// and filter). False, without moving, when the table has no primary index, the number of
// values differs from the key fields, a value does not fit its field, or no record has the key.
// The table's index (IndexName or IndexFieldNames) and its controls are as before afterwards.
bool LocatePrimaryKeyStr(TTable *table, const QString &keyText);

// The key texts of the marked records, in the order of the marks, read with the table's filter
// and master link switched off (marked records may lie outside them). These carry the marks
// through a change that makes bookmarks useless (a re-ordering). On any error the marks and the
// list are cleared and the result is false. Filter, master link, position and controls are as
// before in every case.
bool GetMarkedRowsKeys(TFTable *table, QStringList &keys);
// Marks each record whose key text is listed (filter and master link off, as above; a marked
// record stays marked); returns how many were found.
int SetMarkedRowsKeys(TFTable *table, const QStringList &keys);

// Section <prefix><table name without extension>, key "PK": the key text of the current record.
// The section is erased first.
void SaveRecordPosition(TTable *table, TExIniFile &ini, const QString &prefix);
// Goes to the record stored by SaveRecordPosition; false when there is none or it is gone.
bool RestoreRecordPosition(TTable *table, TExIniFile &ini, const QString &prefix);

// The fields of the order in force: IndexFieldNames when set, else those of the index named
// by IndexName ("A;B"; empty when there is no such index).
QString CurrentIndexFields(TTable *table);
// The detail fields of the master link: as many leading fields of the current index as the
// master has fields; empty without a master source.
void GetMasterLinkFields(TTable *table, std::vector<TField *> &fields);
// Whether an index consists of exactly this one field and is case-insensitive exactly when
// caseSensitive is false.
bool HasIndexOnField(TTable *table, const QString &fieldName, bool caseSensitive);
// Whether the dataset has an OnFilterRecord handler or a filter text (whether or not Filtered).
bool DataSetHasFilter(const TDataSet *dataSet);
