#pragma once
// NAME.IXD: the secondary index definitions of a table, which the .DB header has no room for.
// UTF-8 text: the line "VarnelIndexDefs 1", then per index "name TAB field;field;... TAB
// options" with the option letters U (unique), D (descending), C (case-insensitive) and
// M (maintained). Fields are named, so the file survives a restructure that moves fields.
// The file is replaced atomically (written beside it, synced, renamed over it).

#include "platform/paradox/TableDef.h"

#include <QtCore/QString>

#include <vector>

namespace vfs {
class FileSystem;
}

namespace px::indexfile {

// The definitions in the file (none when it does not exist). A definition naming a field the
// table no longer has is dropped. A file that is damaged, or holds a definition that a table
// definition given in code could not have (validateIndex; any index of an unkeyed table),
// gives no definitions at all and a logged warning: the table still opens, and the indexes
// are derived data that a restructure makes again.
std::vector<IndexDef> read(vfs::FileSystem &fs, const QString &path, const std::vector<FieldDef> &fields,
                           bool keyed);
// Replaces the file; with no definitions the file is removed.
void write(vfs::FileSystem &fs, const QString &path, const std::vector<FieldDef> &fields,
           const std::vector<IndexDef> &defs);

} // namespace px::indexfile
