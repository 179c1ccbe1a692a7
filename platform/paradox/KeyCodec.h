#pragma once
// Sort keys of index entries: the index fields of a record turned into one byte string whose
// byte order is the index order, so that every comparison in an index is a memcmp.
//
// Alpha fields compare in the table's sort order: Czech (ICU's Czech rules) or the plain byte
// order of the stored text. Per field, case-sensitive index: alpha = the order's key (the ICU
// Czech key; nothing for byte order) + raw bytes + 0 (the raw bytes break ties, so distinct
// texts never compare equal); other types = their stored bytes, which
// already compare like values (blank first). A case-insensitive index first puts the keys of
// all fields at secondary strength (this part decides equality and seeks), then the raw alpha
// bytes as tie-break. Every field's part is prefix-free, so the key of the first n fields is
// a prefix of the whole key: partial keys are prefixes.

#include "platform/paradox/Cursor.h"
#include "platform/paradox/RecordLayout.h"

#include <QtCore/QByteArray>

#include <vector>

namespace px {

// How alpha keys compare.
enum class KeyOrder {
    Czech, // "anczechw"
    Bytes, // the plain ASCII orders: byte by byte
};

class KeyCodec {
public:
    KeyCodec() = default;
    KeyCodec(const RecordLayout &layout, const std::vector<int> &fields, bool caseInsensitive,
             KeyOrder order = KeyOrder::Czech);

    int fieldCount() const { return int(m_parts.size()); }
    bool caseInsensitive() const { return m_caseInsensitive; }
    KeyOrder order() const { return m_order; }

    // The key of a stored record (or of a buffer holding at least the key fields' bytes at
    // their record offsets). *equalityLength = the leading bytes that decide equality.
    void fromRecord(const char *record, QByteArray &out, int *equalityLength = nullptr) const;
    // Made in a buffer kept for the next key and copied out at its size: one allocation.
    QByteArray fromRecord(const char *record) const;
    // The key of the first values.size() fields. Text may be longer than the field (it then
    // sorts after every stored value it starts with). Throws EConvertError for a value the
    // field cannot hold and EDBEngineError for too many values.
    QByteArray fromValues(const KeyValues &values) const;

    // A prefix key (of fromValues or fromRecord) taken apart into its fields' parts, so that
    // records can be compared with it without making their keys. Case-sensitive keys only.
    struct Prefix {
        struct Part {
            const char *key = nullptr; // the field's part of the key
            int keyLength = 0;
            const char *raw = nullptr; // alpha: the stored text (no NULs)
            int rawLength = 0;
            bool digits = false; // alpha: the text is ASCII digits only
            bool exact = false;  // alpha: the text is exactly the one of these bytes
        };
        static constexpr int MaxParts = 16;
        Part parts[MaxParts];
        int count = 0;
    };
    // False when the key cannot be taken apart (a case-insensitive codec, more parts than
    // Prefix holds): then keys have to be made and compared.
    bool split(const QByteArray &prefix, Prefix &out) const;
    // The same as comparePrefix(fromRecord(record), prefix) for the prefix `parts` came from.
    int compareRecord(const char *record, const Prefix &parts) const;

    // Compares key `entry` with the prefix key `prefix`: 0 when entry starts with prefix.
    static int comparePrefix(const QByteArray &entry, const QByteArray &prefix) {
        return comparePrefix(entry.constData(), int(entry.size()), prefix);
    }
    static int comparePrefix(const char *entry, int length, const QByteArray &prefix);

private:
    struct Part {
        FieldDef def;
        int offset = 0;
        int bytes = 0;
        bool alpha = false;
    };
    void appendAlpha(QByteArray &out, QStringView text, const QByteArray &raw) const;
    // The text of n stored bytes as appendAlpha needs it: decoded into `buffer` (256
    // characters; a longer text into `longer`), or nothing for the plain byte order.
    QStringView textOf(const char *stored, int n, char16_t *buffer, QString &longer) const;
    std::vector<Part> m_parts;
    bool m_caseInsensitive = false;
    KeyOrder m_order = KeyOrder::Czech;
    CodePage m_codePage;
    bool m_hasAlpha = false;
};

} // namespace px
