#pragma once
// Reads and writes Paradox tables through pxlib (Debian's pxlib 0.6.8), a library none of us
// wrote: the independent check of our engine's files. Test code only.
//
// Known defects of pxlib 0.6.8 and how they are avoided here:
// - A blank I, D, T or + value comes back as -2147483648 "not null" (it reads 8 bytes of a
//   4-byte field on 64-bit): blankness of those types is taken from the raw field bytes.
// - Blank doubles are told only by PX_get_data_double's return code, which is what is used.
// - A Y value whose first byte is 0 is reported blank: such values are taken from the raw
//   bytes unless all of them are 0.
// - Opening any .MB whose size is a multiple of 4 KB aborts the process inside
//   PX_open_blob_file/PX_set_blob_file: blob data are read here from the .MB directly, by the
//   descriptor in the record, checking the block type, slot, length and leader on the way.
// - It writes keyed tables correctly only when the records come in ascending key order, and
//   # values wrongly: writeWithPxlib sorts nothing and refuses #.

#include "tests/support/TableDump.h"

#include <QtCore/QStringList>

namespace pxoracle {

struct PxlibTable {
    dump::TableDump dump;
    int sortOrder = 0;      // header byte 0x29
    int blockSizeKB = 0;    // header byte 0x05
    quint32 encryption = 0; // password checksum, 0 when none
    QStringList messages;   // errors and warnings pxlib reported, and blob problems found
};

// Reads a whole table through pxlib (memos and binary blobs from NAME.MB found beside it).
// Throws std::runtime_error when pxlib cannot open the file.
PxlibTable readWithPxlib(const QString &dbPath);

// Creates a table through pxlib with the given fields (type letters A D S I $ N L M B T @ + Y)
// and key field count, and writes the rows in the order given; blanks (invalid QVariant) stay
// blank. Text is handed to pxlib as UTF-8 and stored as CP1250. Blob values go to NAME.MB.
// Throws std::runtime_error when pxlib reports an error. A password protects the table (its
// blocks encrypted); pxlib cannot do that for a table with blobs.
void writeWithPxlib(const QString &dbPath, const std::vector<dump::Field> &fields, int keyFieldCount,
                    const std::vector<dump::Row> &rows, const QString &password = QString());

} // namespace pxoracle
