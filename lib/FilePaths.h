#pragma once
// Path and file-name routines: trailing separators, same-folder and inside tests, the real
// spelling of a path on disk, file-name cleaning and reversible escaping, unique and
// temporary file names, wildcard masks.
//
// Paths use "/". Names are found without regard to letter case: where a path names an
// existing file or folder in another letter case than the one on disk, ExpandLongPath turns
// it into the spelling on disk, and every routine of the file library goes through it.

#include <QtCore/QString>

// The path with every existing component in the spelling stored on disk (found without
// regard to letter case when the exact spelling does not exist). From the first component
// that does not exist on, the rest of the path stays as given. A trailing "/" stays.
QString ExpandLongPath(const QString &path);

// Whether anything of that name exists, found without regard to letter case (a dangling
// symbolic link counts). False for an empty path.
bool EntryExists(const QString &path);

// Path with a trailing "/"; a path ending in "/" and an empty path are returned unchanged.
QString AddBackslash(const QString &path);

// True when the path begins with "/"; False for an empty path.
bool IsAbsolutePath(const QString &path);

// True when both name the same folder: each is made absolute, its existing part is resolved
// (real spelling, symbolic links followed) and the part that does not exist yet is compared
// without regard to letter case. An empty path names no folder.
bool IsSamePath(const QString &a, const QString &b);

// True when `inner` lies strictly inside `outer`, by the same comparison as IsSamePath.
bool IsPathInside(const QString &inner, const QString &outer);

// The file-name part without its extension ("/a/b.tar.gz" gives "b.tar").
QString FileNameNoExt(const QString &path);

// The text without everything from the last "." of its file-name part on; a "." inside a
// folder name is not an extension.
QString CutFileExt(const QString &name);

// Whether the text can be the name of one file in a folder: False for an empty name, "." and
// "..", and a name holding any character of the forbidden list / \ : * ? " < > [ ] | ' (the
// one EscapeFileNameChars encodes). A path never passes.
bool IsValidFileName(const QString &name);

// The text without any character of the forbidden list / \ : * ? " < > [ ] | '.
QString RemoveBadFileChars(const QString &text);

// Reversible encoding for file names: each character of the forbidden list becomes "%"
// and its position 1..c in the list as a lower-case hexadecimal digit; "%" becomes "%%".
QString EscapeFileNameChars(const QString &text);

// The reverse of EscapeFileNameChars: "%" and a digit 1..c (either case) give the listed
// character, "%%" and a final "%" give "%", "%" with any other character drops both.
QString UnescapeFileNameChars(const QString &text);

// The file name itself when no such file exists (in any letter case); else the first free
// name "<name> (N)<ext>" in the same folder, N = 2, 3, ...
QString UniqueFileName(const QString &fileName);

// A free file name "_<milliseconds since boot><ext>" in the folder (through UniqueFileName).
QString TempFileNameIn(const QString &folder, const QString &ext);

// The temporary folder of the system, with a trailing "/".
QString TempDirectory();

// Wildcard match of a file name, without regard to letter case: "*" any run of characters,
// "?" one character; "*" and "*.*" match every name, a mask ending in ".*" also matches a
// name without a dot, a mask ending in "." matches only names without a dot. A name that
// begins with "." (hidden) matches only a mask that begins with ".".
bool MatchesMask(const QString &name, const QString &mask);
