#pragma once
// The file commands of the report manager on a definition of the tree: copy it under a new name,
// delete a user's copy, restore an edited template from its backup, and move the default mark
// of a group. Each shows its own messages; none replaces an existing file. The definitions of
// the group are read again by the caller afterwards (the objects of the tree are then replaced).

#include <QtCore/QString>

class TReportRec;

// The copy of the definition named by the user (without its prefix and code): the file
// "<prefix><first code character>K@[letters@]<name>.txt" in the definition's folder, without
// the default flags; a template of its own copied beside the original under a free name. The
// name loses the characters a file name may not hold and "@"; empty then: "Zadejte název kopie
// sestavy.". The new file's full path, empty when nothing was written.
QString CopyReportDefinition(TReportRec &source, const QString &prefix, const QString &name);

// Deletes the definition file; its template goes too unless another definition of the tree
// names the same file. False when the definition file stays.
bool DeleteReportDefinition(TReportRec &report);

// Puts the backup of the definition's template in its place (the backup stays) and gives the
// definition its origin back (R to S, X to K). False when nothing was restored.
bool RestoreReportTemplate(TReportRec &report);

// Marks the definition as its group's default report, the previous default (also one of a
// sub-group) losing its mark; or clears the mark when it is the group's default already.
void ToggleDefaultReport(TReportRec &report);
