#pragma once
// What the report framework reads of its files and of the program around them: the raw sections
// of a definition, the data-module tables that a definition names, the definition files of a
// folder, and the rename that never replaces a file.

#include <QtCore/QString>
#include <QtCore/QStringList>

class TFTable;

// The lines after the section's header line (the whole line "[name]", any letter case) up to
// the first empty line, the next line beginning with "[" or the end of the file, joined with a
// carriage return. The file is read as Windows-1250; empty when the file or section is missing.
QString ReadRawSection(const QString &fileName, const QString &section);

// The first table of that component name in the application's data modules, then in the open
// windows; null for an empty name or when none has it.
TFTable *FindDataModuleTable(const QString &name);

// The files of the folder (found in any letter case) whose names end in ".txt" in any letter
// case, hidden ones included; full paths, in no particular order. Empty when the folder is
// missing.
QStringList ListDefinitionFiles(const QString &folder);

// Moves the file to the new name unless something of that name exists (in any letter case);
// false, with nothing changed, when the name is taken or the move fails.
bool RenameFileNoReplace(const QString &from, const QString &to);

// The backup of a template: the same path with the extension ".qro".
QString TemplateBackupPath(const QString &templatePath);

// Copies the file unless something of the target's name exists; the copy keeps the source's
// modification time, so that a later change of either shows. False, with nothing written,
// when the target exists or the copy fails.
bool CopyFileKeepingTime(const QString &from, const QString &to);
