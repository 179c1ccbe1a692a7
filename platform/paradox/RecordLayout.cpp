/*
 * Packs fields without gaps: sizes 10, 4 and 8 give offsets 0, 10 and 14, recordSize 22.
 */
#include "platform/paradox/RecordLayout.h"

namespace px {

RecordLayout::RecordLayout(const std::vector<FieldDef> &defs) {
    fields.reserve(defs.size());
    for (const FieldDef &f : defs) {
        const int bytes = f.recordBytes();
        fields.push_back({f, recordSize, bytes});
        recordSize += bytes;
    }
}

} // namespace px
