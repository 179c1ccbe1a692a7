#pragma once
// The files of one data folder of an accounting unit, as the making of a unit's data copies
// them: the tables and memo files of the modules' list ("L") or company ("S") folders and, for
// company data, the text templates of "Vzory".
//
// Entries are paths relative to the data folder, compared without regard to letter case,
// each with the folder it is copied from; a merge lets a later collection's file win. A copy
// writes every file of a table (.DB, .MB and the engine's .IXD beside it) to new files first
// and renames them over the targets only when all of them were written, so a failure half way
// leaves no half-copied table behind: the tables before it are whole, the failing one is as
// it was. The files and folders are written through the tables' file system
// (SharedTable::FileSystemInUse).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

class TDataFiles {
public:
    struct Entry {
        QString Key;      // upper-case relative path
        QString Relative; // relative path as spelt in the source folder
        QString Source;   // the folder the file is copied from
    };

    // Collects the files of the folder (nothing when it is missing); with a filter only the
    // files whose name without extension is in it (letter case ignored).
    TDataFiles(const QString &folder, const QStringList *filter, bool company);

    const std::vector<Entry> &Entries() const { return m_entries; }
    bool Company() const { return m_company; }
    // Takes Other's entries in: a file both have is taken from Other's folder.
    void Merge(const TDataFiles &other);
    // Makes the target (with what is missing above it) and the collection's folders below it,
    // never through a symbolic link at the target's or a folder's name. Throws vfs::EInOutError
    // naming the folder that cannot be made and why (a file or a link at its name, a full disk).
    void ForceFolders(const QString &target) const;
    // Copies the entries in order (see above); an existing target file is replaced only with
    // overwrite, by a new file renamed over it (a link there is replaced, never written
    // through). Throws vfs::EInOutError at the first table that could not be copied and is not
    // in place already, naming the file and why.
    void CopyTo(const QString &target, bool overwrite) const;

private:
    QStringList ModuleFolders() const;

    bool m_company;
    std::vector<Entry> m_entries;
};

// Lays down the sample data of a kind of book-keeping when the installation has none: the
// empty tables of a unit and "Firma.cfg" with the sample's identity. Nothing that exists is
// touched.
void EnsureSampleData(const QString &kind);
