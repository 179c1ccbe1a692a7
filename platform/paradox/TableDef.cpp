/*
 * Field types are tied to their letters, codes and widths by one constant table, which the lookups
 * scan in order. Record length is the sum of the field widths, and a width comes from the declared
 * size or, for fixed types, from that table.
 */
#include "platform/paradox/TableDef.h"

namespace px {
namespace {
struct TypeInfo {
    FieldType type;
    char letter;
    int bytes; // 0: depends on size
};
// A type listed with 0 bytes needs its own case in recordBytes(), or its fields would add nothing
// to recordSize().
constexpr TypeInfo kTypes[] = {
    {FieldType::Alpha, 'A', 0},   {FieldType::Date, 'D', 4},      {FieldType::Short, 'S', 2},
    {FieldType::Long, 'I', 4},    {FieldType::Money, '$', 8},     {FieldType::Number, 'N', 8},
    {FieldType::Logical, 'L', 1}, {FieldType::Memo, 'M', 0},      {FieldType::Binary, 'B', 0},
    {FieldType::FmtMemo, 'F', 0}, {FieldType::Ole, 'O', 0},       {FieldType::Graphic, 'G', 0},
    {FieldType::Time, 'T', 4},    {FieldType::Timestamp, '@', 8}, {FieldType::AutoInc, '+', 4},
    {FieldType::BCD, '#', 17},    {FieldType::Bytes, 'Y', 0},
};
const TypeInfo *info(FieldType t) {
    for (const auto &i : kTypes)
        if (i.type == t)
            return &i;
    return nullptr;
}
} // namespace

char typeLetter(FieldType type) {
    const TypeInfo *i = info(type);
    return i ? i->letter : '?';
}

std::optional<FieldType> typeFromLetter(char letter) {
    for (const auto &i : kTypes)
        if (i.letter == letter)
            return i.type;
    return std::nullopt;
}

// The codes have gaps, so a raw byte is matched rather than cast: 0x07 gives nullopt.
std::optional<FieldType> typeFromCode(std::uint8_t code) {
    for (const auto &i : kTypes)
        if (static_cast<std::uint8_t>(i.type) == code)
            return i.type;
    return std::nullopt;
}

bool isBlobType(FieldType type) {
    switch (type) {
    case FieldType::Memo:
    case FieldType::Binary:
    case FieldType::FmtMemo:
    case FieldType::Ole:
    case FieldType::Graphic:
        return true;
    default:
        return false;
    }
}

int FieldDef::recordBytes() const {
    // A Memo of size 20 takes 30 bytes, and one of size 0 still takes 10.
    if (isBlobType(type))
        return size + 10;
    if (type == FieldType::Alpha || type == FieldType::Bytes)
        return size;
    // The declared size is ignored here: a BCD field with 2 decimals takes 17 bytes.
    const TypeInfo *i = info(type);
    return i ? i->bytes : 0;
}

int TableDef::recordSize() const {
    int n = 0;
    for (const auto &f : fields)
        n += f.recordBytes();
    return n;
}

// If names differ only in case, the first field wins.
int TableDef::fieldIndex(const QString &name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace px
