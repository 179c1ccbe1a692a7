#pragma once
// Helpers that many agendas use around saving and copying data:
//
//   RefuseIfTableInEdit    refuses an operation while a list it needs holds an unsaved record
//   SuspendConfirmations   switches a table's post and delete questions off and returns them as
//   RestoreConfirmations   one word (low byte ConfirmUsrDelete, high byte ConfirmUsrPost), which
//                          RestoreConfirmations puts back: both on gives 257
//   PostNoConfirm          posts without the post question
//   PostWithMessage        posts with the fields' validation held back; an error in a box
//   CopyTableRows          replaces a table's rows by another table's rows, field by field
//   CopyTableData          the same from the same-named table of another data folder
//
// Copying never empties the target before the new rows are in: the rows are replaced inside
// one transaction of the target's database, committed only when every row was copied. On any
// error the transaction is rolled back and the target keeps exactly the rows it had. A copy
// into a database that is already in a transaction is refused by the engine (transactions do
// not nest) and reported like any other error, with the target unchanged.

#include "system/DmAbs.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class TDataSet;
class TField;
class TFTable;
class TTable;

// When the table is in edit, insert or set-key state, appends its label (or, without one, its
// table name) to list, joined by ", ", and gives true.
bool AddTableInEdit(TDataSet *table, QString &list);
// The error box "Požadovanou operaci nelze provést, ..." naming the table when it is in an
// edit state; true when the operation is refused. A table in browse state: false, no box.
bool RefuseIfTableInEdit(TDataSet *table);
// The same error box for lists already joined by AddTableInEdit.
void ShowNeulozeneSeznamy(const QString &names);

quint16 SuspendConfirmations(TFTable *table);
void RestoreConfirmations(TFTable *table, quint16 confirmations);
// Posts with ConfirmUsrPost off; the former value comes back also on an exception.
void PostNoConfirm(TFTable *table);
// True when the dataset is not being edited or the post succeeded. A silent abort gives false
// without a message; any other error shows "Nastala chyba: ..." and gives false.
bool PostWithMessage(TDataSet *dataSet);

// For each position, the target field takes the source field's value unless that is Null.
void CopyFieldPairs(const std::vector<TField *> &sources, const std::vector<TField *> &targets);

// The progress of a copy: (0, count) at the start, (row number, count) per row, (count, count)
// at the end; the text is the source's file name.
using TCopyProgress = TImportProgress;

// Replaces target's rows by source's rows. fieldMap: lines "TargetField=SourceField"; a line
// whose field is missing on either side is passed over. True when every row was copied; on an
// error the box "Chyba při převodu dat z tabulky '<source path>'\n<message>" and false, with
// target unchanged. Both tables are left open.
bool CopyTableRows(TTable *source, TTable *target, const QStringList &fieldMap,
                   const TCopyProgress &progress = {});
// Replaces table's rows by those of the table of the same file name (or otherName) in
// folder/subFolder, which is opened read-only. Each field takes the source field fieldMap names
// for it, else the source field of the same name. The table is left open or closed as it was.
bool CopyTableData(const QString &folder, const QString &subFolder, TTable *table,
                   const TCopyProgress &progress = {}, const QStringList &fieldMap = {},
                   const QString &otherName = QString());
