#pragma once
// Whole-table operations: a table's files replaced by complete new ones (restructure, pack,
// empty, a table created over or moved onto an existing one). The protocol (W9 in Table.h):
//   staged    the new files are written beside the live ones as NAME.DB.new (.MB.new,
//             .IXD.new) and synced;
//   marker    the planned renames and removals go into NAME.DB-restructure (sealed, synced);
//   swap      the staged files are renamed over the live ones, the folder synced, the marker
//             removed;
//   recovery  a complete marker left by a crash is carried out; without one, staged files are
//             strays of a rewrite that never reached its swap and are removed.
// One object is one rewrite of the files at `live`; the open table a restructure rewrites
// keeps its view of the files (TableImpl), this class only the files.

#include "platform/paradox/TableImpl.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace vfs {
class FileSystem;
}

namespace px {

class TableRewrite {
public:
    TableRewrite(vfs::FileSystem &fs, const FamilyPaths &live);
    TableRewrite(const TableRewrite &) = delete;
    TableRewrite &operator=(const TableRewrite &) = delete;

    // The files a rewrite writes before they replace the live ones.
    const FamilyPaths &staged() const { return m_staged; }

    // An interrupted rewrite left its marker (finished by the next writable opening).
    bool unfinished() const;
    // Staged files (or a half-written index definition file) lie beside the table.
    bool strays() const;
    // Finishes or cleans up an interrupted rewrite (W9).
    void recover();

    // Writes a new empty table family into the staged files (no checks of existing files).
    void writeEmpty(const TableDef &def, const QString &tableName, quint32 autoInc);
    // Renames the staged family over the live one (W9). hasMb, hasIxd: whether the staged
    // family has them (else the live ones are removed); deleteAlso: further files to remove.
    void swap(bool hasMb, bool hasIxd, const QStringList &deleteAlso);
    // Puts the staged family of a new table (no live one to keep) in place, without a marker.
    void place(bool hasMb, bool hasIxd);

    // Writes the rows of the open table `source` (all of them when keepRows, else none) into
    // staged files of the structure `newDef` and swaps them in; nothing is renamed when a row
    // does not fit. The caller holds the table for itself and makes its view anew afterwards.
    void rewrite(TableImpl &source, const TableDef &newDef, bool keepRows);

private:
    QStringList strayFiles() const;

    vfs::FileSystem &m_fs;
    FamilyPaths m_live;
    FamilyPaths m_staged;
};

} // namespace px
