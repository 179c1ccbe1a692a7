#pragma once
// Where each field of a table's record lies: offsets and sizes computed once from the fields.

#include "platform/core/CodePage.h"
#include "platform/paradox/TableDef.h"

#include <vector>

namespace px {

struct FieldSlot {
    FieldDef def;
    int offset = 0;
    int bytes = 0;
};

struct RecordLayout {
    RecordLayout() = default;
    explicit RecordLayout(const std::vector<FieldDef> &fields);

    std::vector<FieldSlot> fields;
    int recordSize = 0;
    CodePage codePage; // of the alpha and memo text
    int fieldCount() const { return int(fields.size()); }
};

} // namespace px
