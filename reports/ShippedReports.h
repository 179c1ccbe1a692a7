#pragma once
// The report definitions shipped with the program (Qt resources: one list report per window's
// report group, and the financial statements with their shared template). At every start the
// folders of the group tree are made below the report folder when missing, and a shipped
// definition is written when its folder holds no definition of its prefix and display name for a
// kind of unit it serves, whatever its code, flags or other letters: a definition the user marked
// as default or whose template was edited stays as it is, and one deleted comes back. A shipped
// template (".qr2") is written when no file has its name. Nothing present is written over. The one
// file removed is a definition that an earlier version shipped and a shipped file now replaces
// (another name, other letters, or the household's own text), listed in "nahrazene.lst" beside the
// shipped files with the hash of its text as shipped: while the file still holds that text it goes,
// so that its successor is written; one its user changed, renamed or made stays.

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <vector>

class TReportGroup;

// The paths of the shipped definitions below the report folder ("Ucetnictvi/Banka/01SS@...").
QStringList ShippedDefinitions();
// The paths of the shipped templates below the report folder ("Ucetnictvi/Vykazy/Predlohy/...").
QStringList ShippedTemplates();
// The text of a shipped definition; empty for a path that is not one.
QString ShippedDefinitionText(const QString &path);

// A definition that an earlier version shipped and a shipped file now replaces: its path below
// the report folder and the hash of its text as it was shipped.
struct TReplacedDefinition {
    QString Path;
    QByteArray Hash;
};
std::vector<TReplacedDefinition> ReplacedDefinitions();
// The hash by which a definition file is recognised as a shipped text: SHA-256 (hexadecimal) of
// its text read as Windows-1250 with lines ending in LF, so a file written from a shipped text has
// the hash of that text.
QByteArray DefinitionTextHash(const QByteArray &fileBytes);
// The templates that earlier versions shipped in another form, by their paths below the report
// folder and the hashes of their bytes as shipped (TemplateHash).
std::vector<TReplacedDefinition> ReplacedTemplates();
// SHA-256 (hexadecimal) of a template file's bytes.
QByteArray TemplateHash(const QByteArray &fileBytes);

// Makes the folders of the tree, removes the replaced definitions whose text is still as
// shipped, writes the shipped definitions and templates that are missing and the templates over
// those still as an earlier version shipped them; the full paths of the files written. What cannot be made,
// removed or written is logged and skipped.
QStringList LayOutReportFolders(const TReportGroup &root);
