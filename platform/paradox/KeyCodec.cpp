#include "platform/paradox/KeyCodec.h"

#include "platform/paradox/Collation.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"

#include <cstring>

namespace px {

KeyCodec::KeyCodec(const RecordLayout &layout, const std::vector<int> &fields, bool caseInsensitive,
                   KeyOrder order)
    : m_caseInsensitive(caseInsensitive), m_order(order), m_codePage(layout.codePage) {
    for (int f : fields) {
        const FieldSlot &slot = layout.fields.at(std::size_t(f));
        const bool alpha = slot.def.type == FieldType::Alpha;
        m_parts.push_back({slot.def, slot.offset, slot.bytes, alpha});
        m_hasAlpha = m_hasAlpha || alpha;
    }
}

void KeyCodec::appendAlpha(QByteArray &out, QStringView text, const QByteArray &raw) const {
    if (m_order == KeyOrder::Czech) {
        collation::appendSortKey(out, text, m_caseInsensitive);
    } else if (m_caseInsensitive) {
        // Byte order of the upper-case text: equal for texts that differ only in case.
        out.append(m_codePage.encodeLossy(text.toString().toUpper()));
        out.append('\0');
    }
    if (!m_caseInsensitive) {
        out.append(raw);
        out.append('\0');
    }
}

void KeyCodec::fromRecord(const char *record, QByteArray &out, int *equalityLength) const {
    out.resize(0); // keeps the buffer of a key made before
    for (const Part &p : m_parts) {
        const char *v = record + p.offset;
        if (p.alpha) {
            const int n = int(qstrnlen(v, uint(p.bytes)));
            // The text is decoded on the stack (an alpha field holds at most 255 bytes): a key
            // is made for every record a search compares.
            char16_t text[256];
            const bool decoded = n <= 256 && (m_order == KeyOrder::Czech || m_caseInsensitive);
            if (decoded)
                for (int i = 0; i < n; ++i)
                    text[i] = m_codePage.toUnicode(static_cast<unsigned char>(v[i]));
            appendAlpha(out, decoded ? QStringView(text, n) : QStringView(), QByteArray::fromRawData(v, n));
        } else {
            out.append(v, p.bytes);
        }
    }
    if (equalityLength)
        *equalityLength = int(out.size());
    if (m_caseInsensitive && m_hasAlpha) {
        for (const Part &p : m_parts) {
            if (!p.alpha)
                continue;
            const char *v = record + p.offset;
            out.append(v, int(qstrnlen(v, uint(p.bytes))));
            out.append('\0');
        }
    }
}

QByteArray KeyCodec::fromRecord(const char *record) const {
    thread_local QByteArray scratch;
    fromRecord(record, scratch);
    return QByteArray(scratch.constData(), scratch.size());
}

QByteArray KeyCodec::fromValues(const KeyValues &values) const {
    if (values.size() > m_parts.size())
        raise(err::InvalidParam, QStringLiteral("Klíč má více hodnot (%1) než index polí (%2).")
                                     .arg(values.size())
                                     .arg(m_parts.size()));
    QByteArray out;
    out.reserve(128); // a whole key of a usual index: no growing on the way
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Part &p = m_parts[i];
        const QVariant &v = values[i];
        if (p.alpha) {
            const QString text = v.isValid() ? v.toString() : QString();
            const qsizetype nul = text.indexOf(QChar(0));
            const QStringView cut = nul >= 0 ? QStringView(text).left(nul) : QStringView(text);
            // The stored form of a text of field size is made on the stack (a seek makes one
            // key each); characters the code page lacks become '?'.
            char raw[256];
            if (cut.size() <= qsizetype(sizeof raw)) {
                for (qsizetype c = 0; c < cut.size(); ++c) {
                    const int b = m_codePage.fromUnicode(cut[c].unicode());
                    raw[c] = b < 0 ? '?' : static_cast<char>(b);
                }
                appendAlpha(out, cut, QByteArray::fromRawData(raw, cut.size()));
            } else {
                appendAlpha(out, cut, m_codePage.encodeLossy(cut));
            }
        } else {
            const qsizetype at = out.size();
            out.resize(at + p.bytes);
            std::memset(out.data() + at, 0, std::size_t(p.bytes));
            codec::encode(p.def, v, out.data() + at, m_codePage);
        }
    }
    return out;
}

int KeyCodec::comparePrefix(const char *entry, int length, const QByteArray &prefix) {
    const int m = std::min(length, int(prefix.size()));
    const int c = std::memcmp(entry, prefix.constData(), std::size_t(m));
    if (c != 0)
        return c;
    return length >= prefix.size() ? 0 : -1;
}

} // namespace px
