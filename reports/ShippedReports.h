#pragma once
// The report definitions shipped with the program (Qt resources: one list report per window's
// report group, and the financial statements with their shared template). At every start the
// folders of the group tree are made below the report folder when missing, and a shipped
// definition is written when its folder holds no definition of its prefix and display name,
// whatever its code, flags or letters: a definition the user marked as default or whose template
// was edited stays as it is, and one deleted comes back. A shipped template (".qr2") is written
// when no file has its name. Nothing present is ever written over.

#include <QtCore/QStringList>

class TReportGroup;

// The paths of the shipped definitions below the report folder ("Ucetnictvi/Banka/01SS@...").
QStringList ShippedDefinitions();
// The paths of the shipped templates below the report folder ("Ucetnictvi/Vykazy/Predlohy/...").
QStringList ShippedTemplates();
// The text of a shipped definition; empty for a path that is not one.
QString ShippedDefinitionText(const QString &path);

// Makes the folders of the tree and writes the shipped definitions and templates that are
// missing; the full paths of the files written. What cannot be made or written is logged and
// skipped.
QStringList LayOutReportFolders(const TReportGroup &root);
