#pragma once
// The structure of every Paradox table the program creates, kept once, as data: one list per
// data level (a kind of folder), in the order in which the level's creation routine makes
// them. Beside them, the tables that the installation brings with its data: the data modules
// open them, the image builder lays them down empty, and no creation routine makes or
// repairs them.
//
// A definition keeps what the table needs: fields with their Paradox type letter and size,
// the primary key on the leading fields, the secondary indexes (key fields by name, options,
// the engine's index identifier and key length) and the index block size. Every table uses
// the language driver "anczechw"; no table has a password or validity checks.
//
// Names that carry a rule: a text field named PSC or ending in it ("FirmaPSC") holds a postcode,
// and the field of the same name with "Stat" for "PSC" ("FirmaStat") its state; an import puts a
// postcode so by these names (TdmAbs::PostcodeField). Every text field of a primary key holds a
// code that an import finds as stored, whatever its name.

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <span>

// Options of a secondary index. The primary index is always primary, unique and maintained.
namespace idx {
constexpr unsigned Unique = 0x01;
constexpr unsigned Descending = 0x02;
constexpr unsigned CaseInsensitive = 0x04;
constexpr unsigned Maintained = 0x08;
} // namespace idx

struct FieldDefinition {
    const char *name;
    char type; // Paradox type letter: A D M L S I N T @
    int size;  // A: characters; M: bytes of the memo kept in the record (1, 40 or 240); else 0
};

struct IndexDefinition {
    const char *name;
    const char *fields; // key fields by name, in key order, separated by ';'
    unsigned options;   // idx:: flags
    int id;             // engine's index identifier: the field's position, or 256 and up
    int keyBytes;
};

struct TableDefinition {
    const char *fileName; // as it is written when the table is made ("Gbanky.DB")
    std::span<const FieldDefinition> fields;
    int keyFields;                            // the primary key is on this many leading fields; 0: unkeyed
    int keyBytes;                             // length of the primary key
    std::span<const IndexDefinition> indexes; // secondary indexes, in definition order
    int indexBlockSize;
};

// The data levels, named after the database aliases (VarnelGL, ...).
enum class TableLevel { GL, GS, LL, LS, CS, KS };

constexpr TableLevel kAllTableLevels[] = {TableLevel::GL, TableLevel::GS, TableLevel::LL,
                                          TableLevel::LS, TableLevel::CS, TableLevel::KS};

// "GL", "GS", ...
QString TableLevelCode(TableLevel level);

// The tables that the level's creation routine makes, in creation order.
std::span<const TableDefinition> LevelTables(TableLevel level);

// The tables of the level that the installation brings with its data (none for LL, CS, KS).
std::span<const TableDefinition> InstalledTables(TableLevel level);

// A definition of either kind by file name, whatever its letter case; nullptr when none.
const TableDefinition *FindTableDefinition(const QString &fileName);

// Position (0-based) of a field by its exact name; -1 when the table has none.
int FieldPosition(const TableDefinition &def, const QString &fieldName);
