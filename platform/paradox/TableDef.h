#pragma once
// The structure of a Paradox table as the engine creates and restructures it: fields in
// order, the number of leading fields that form the primary key, the secondary indexes,
// the block size and the language driver.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace px {

// Paradox field types; the values are the type codes of the file's field descriptors.
enum class FieldType : std::uint8_t {
    Alpha = 0x01,     // A
    Date = 0x02,      // D
    Short = 0x03,     // S
    Long = 0x04,      // I
    Money = 0x05,     // $
    Number = 0x06,    // N
    Logical = 0x09,   // L
    Memo = 0x0C,      // M
    Binary = 0x0D,    // B
    FmtMemo = 0x0E,   // F
    Ole = 0x0F,       // O
    Graphic = 0x10,   // G
    Time = 0x14,      // T
    Timestamp = 0x15, // @
    AutoInc = 0x16,   // +
    BCD = 0x17,       // #
    Bytes = 0x18,     // Y
};

// The letter Paradox uses for a type ('A', 'D', '+', '@', ...).
char typeLetter(FieldType type);
std::optional<FieldType> typeFromLetter(char letter);
std::optional<FieldType> typeFromCode(std::uint8_t code);
bool isBlobType(FieldType type);

struct FieldDef {
    QString name;
    FieldType type = FieldType::Alpha;
    // A and Y: length in bytes; M, B, F, O, G: bytes of the blob kept in the record (the
    // leader; the field then takes leader + 10 bytes); #: number of decimals; other
    // types: ignored (their size is fixed).
    int size = 0;

    // Bytes the field takes in a record.
    int recordBytes() const;
};

struct IndexDef {
    QString name;                // empty for the primary index
    std::vector<int> fields;     // 0-based positions in the table's field list, key order
    bool primary = false;
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
    bool maintained = true;
};

struct TableDef {
    std::vector<FieldDef> fields;
    int keyFieldCount = 0;               // leading fields forming the primary key (0: unkeyed)
    std::vector<IndexDef> secondary;     // secondary indexes, in definition order
    int blockSizeKB = 4;                 // data block size: 1, 2, 3, 4, 8, 16 or 32 KB
    QString sortOrder = QStringLiteral("anczechw");
    int codePage = 1250;

    int recordSize() const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
};

} // namespace px
