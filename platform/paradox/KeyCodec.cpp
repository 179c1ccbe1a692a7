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

QStringView KeyCodec::textOf(const char *stored, int n, char16_t *buffer, QString &longer) const {
    if (m_order != KeyOrder::Czech && !m_caseInsensitive)
        return {}; // the plain byte order needs only the bytes
    if (n > 256) {
        longer = m_codePage.decode(QByteArrayView(stored, n));
        return longer;
    }
    for (int i = 0; i < n; ++i)
        buffer[i] = m_codePage.toUnicode(static_cast<unsigned char>(stored[i]));
    return QStringView(buffer, n);
}

void KeyCodec::fromRecord(const char *record, QByteArray &out, int *equalityLength) const {
    out.resize(0); // keeps the buffer of a key made before
    for (const Part &p : m_parts) {
        const char *v = record + p.offset;
        if (p.alpha) {
            const int n = int(qstrnlen(v, uint(p.bytes)));
            char16_t buffer[256];
            QString longer;
            appendAlpha(out, textOf(v, n, buffer, longer), QByteArray::fromRawData(v, n));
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

namespace {

bool asciiDigits(const char *text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int sign(int c) {
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

bool KeyCodec::split(const QByteArray &prefix, Prefix &out) const {
    out.count = 0;
    if (m_caseInsensitive)
        return false;
    const char *p = prefix.constData();
    const char *const end = p + prefix.size();
    // Each part ends where the key says: a fixed size, or (alpha) the terminating zero of the
    // collation key (which holds no other zero) and of the stored text.
    const auto through0 = [&](const char *from) {
        const void *z = std::memchr(from, 0, std::size_t(end - from));
        return z ? static_cast<const char *>(z) + 1 : nullptr;
    };
    for (const Part &part : m_parts) {
        if (p == end)
            return true;
        if (out.count == Prefix::MaxParts)
            return false;
        Prefix::Part &o = out.parts[out.count++];
        o.key = p;
        if (!part.alpha) {
            if (end - p < part.bytes)
                return false;
            p += part.bytes;
        } else {
            const char *raw = m_order == KeyOrder::Czech ? through0(p) : p;
            const char *after = raw ? through0(raw) : nullptr;
            if (!after)
                return false;
            o.raw = raw;
            o.rawLength = int(after - raw) - 1;
            o.digits = asciiDigits(raw, o.rawLength);
            // A '?' may stand for a character the code page lacks: the text searched for is
            // then not the stored text of the same bytes.
            o.exact = !std::memchr(raw, '?', std::size_t(o.rawLength));
            p = after;
        }
        o.keyLength = int(p - o.key);
    }
    return p == end;
}

int KeyCodec::compareRecord(const char *record, const Prefix &parts) const {
    thread_local QByteArray scratch;
    for (int i = 0; i < parts.count; ++i) {
        const Part &p = m_parts[std::size_t(i)];
        const Prefix::Part &q = parts.parts[i];
        const char *v = record + p.offset;
        if (!p.alpha) {
            if (const int c = std::memcmp(v, q.key, std::size_t(p.bytes)))
                return sign(c);
            continue;
        }
        const int n = int(qstrnlen(v, uint(p.bytes)));
        if (q.exact && n == q.rawLength && std::memcmp(v, q.raw, std::size_t(n)) == 0)
            continue; // the same text: the same part
        // Texts of ASCII digits of one length collate digit by digit, as their bytes compare
        // (no contraction or tailoring involves digits); the stored text then decides too.
        if (q.digits && n == q.rawLength && asciiDigits(v, n))
            return sign(std::memcmp(v, q.raw, std::size_t(n)));
        char16_t buffer[256];
        QString longer;
        scratch.resize(0);
        appendAlpha(scratch, textOf(v, n, buffer, longer), QByteArray::fromRawData(v, n));
        // Parts of one field never start one another: they differ within the shorter one.
        const int m = std::min(int(scratch.size()), q.keyLength);
        if (const int c = std::memcmp(scratch.constData(), q.key, std::size_t(m)))
            return sign(c);
        if (scratch.size() != q.keyLength)
            return scratch.size() < q.keyLength ? -1 : 1;
    }
    return 0;
}

int KeyCodec::comparePrefix(const char *entry, int length, const QByteArray &prefix) {
    const int m = std::min(length, int(prefix.size()));
    const int c = std::memcmp(entry, prefix.constData(), std::size_t(m));
    if (c != 0)
        return c;
    return length >= prefix.size() ? 0 : -1;
}

} // namespace px
