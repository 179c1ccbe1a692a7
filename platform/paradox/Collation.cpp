#include "platform/paradox/Collation.h"

#include "platform/core/Exceptions.h"

#include <unicode/ucol.h>

#include <QtCore/QHash>

#include <bitset>
#include <functional>
#include <memory>
#include <unordered_map>

namespace px::collation {
namespace {

struct CollatorDeleter {
    void operator()(UCollator *c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorDeleter>;

CollatorPtr openCzech(UCollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr c(ucol_open("cs_CZ", &status));
    if (U_FAILURE(status) || !c)
        throw EAssertionFailed(QStringLiteral("Nelze otevrit ceske razeni ICU"));
    ucol_setStrength(c.get(), strength);
    return c;
}

// ICU collators are not shared between threads; each thread gets its own pair.
UCollator *collator(bool caseInsensitive) {
    thread_local CollatorPtr tertiary = openCzech(UCOL_TERTIARY);
    thread_local CollatorPtr secondary = openCzech(UCOL_SECONDARY);
    return caseInsensitive ? secondary.get() : tertiary.get();
}

void computeSortKey(QByteArray &out, QStringView text, bool caseInsensitive) {
    UCollator *c = collator(caseInsensitive);
    const auto *chars = reinterpret_cast<const UChar *>(text.utf16());
    const qsizetype start = out.size();
    int capacity = int(text.size()) * 4 + 16;
    for (;;) {
        out.resize(start + capacity);
        const int need = ucol_getSortKey(c, chars, int(text.size()),
                                         reinterpret_cast<uint8_t *>(out.data() + start), capacity);
        if (need <= capacity) {
            out.resize(start + need); // includes the terminating 0
            return;
        }
        capacity = need;
    }
}

// Sort keys of short texts already seen: accounting data repeats its codes (series, accounts,
// partners) endlessly, and a hash lookup is far cheaper than the collator.
struct KeyCache {
    static constexpr std::size_t Limit = 65536;
    static constexpr qsizetype LongestText = 40;
    // Looked up by the view of the text: no copy of it unless it is new.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(QStringView s) const { return qHash(s); }
    };
    std::unordered_map<QString, QByteArray, Hash, std::equal_to<>> keys[2];
    // Texts seen once, by bits of their hash: a text is kept from its second sort key on, so a
    // run of distinct texts (an import of new names) neither fills the map nor pays for copies
    // into it. Forgotten when an eighth of the bits are set, which keeps false hits rare.
    static constexpr std::size_t SeenBits = std::size_t(1) << 20;
    std::bitset<SeenBits> seen[2];
    std::size_t seenCount[2] = {0, 0};
};

} // namespace

quint32 version() {
    UVersionInfo v = {};
    ucol_getVersion(collator(false), v);
    return quint32(v[0]) << 24 | quint32(v[1]) << 16 | quint32(v[2]) << 8 | quint32(v[3]);
}

void appendSortKey(QByteArray &out, QStringView text, bool caseInsensitive) {
    if (text.size() > KeyCache::LongestText) {
        computeSortKey(out, text, caseInsensitive);
        return;
    }
    thread_local auto cache = std::make_unique<KeyCache>();
    const int variant = caseInsensitive ? 1 : 0;
    auto &keys = cache->keys[variant];
    const auto it = keys.find(text);
    if (it != keys.end()) {
        out.append(it->second);
        return;
    }
    const std::size_t bit = qHash(text, std::size_t(0x9E3779B9)) & (KeyCache::SeenBits - 1);
    if (!cache->seen[variant].test(bit)) {
        if (++cache->seenCount[variant] > KeyCache::SeenBits / 8) {
            cache->seen[variant].reset();
            cache->seenCount[variant] = 1;
        }
        cache->seen[variant].set(bit);
        computeSortKey(out, text, caseInsensitive);
        return;
    }
    QByteArray sortKey;
    computeSortKey(sortKey, text, caseInsensitive);
    if (keys.size() >= KeyCache::Limit)
        keys.clear();
    out.append(sortKey);
    keys.emplace(text.toString(), std::move(sortKey));
}

} // namespace px::collation
