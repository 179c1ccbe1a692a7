/*
 * Reads and edits records as raw bytes, finding each field by the offset in the table's layout.
 * RecordView decodes straight from a shared page and goes to the table only for blob data. Record
 * owns its bytes and keeps new blob values aside in m_blobs, because the record itself holds just
 * a descriptor that changes when the record is written. Its readers therefore look in m_blobs
 * first and fall back to a view over the bytes. After a write, setWritten replaces the bytes and
 * drops the pending blobs.
 */
#include "platform/paradox/Record.h"

#include "platform/paradox/BlobFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/TableImpl.h"

#include <cmath>
#include <cstring>

namespace px {
namespace {

const FieldSlot &slotOf(const std::shared_ptr<TableImpl> &t, int field) {
    if (!t)
        throw EDatabaseError(QStringLiteral("Záznam nepatří k žádné tabulce."));
    if (field < 0 || field >= t->layout.fieldCount())
        throw EDatabaseError(
            QStringLiteral("Pole č. %1 v tabulce %2 neexistuje.").arg(field).arg(shownName(t->paths.db)));
    return t->layout.fields[std::size_t(field)];
}

// The limit setValue applies, so that oversized data is refused before it becomes pending.
constexpr qint64 kMaxBlob = qint64(0xFFFF) * BlobFile::BlockSize - 9 - 8;

} // namespace

// ----------------------------------------------------------------------------------------
// RecordView

RecordView::RecordView(std::shared_ptr<TableImpl> table, QByteArray bytes, int offset)
    : m_table(std::move(table)), m_bytes(std::move(bytes)), m_offset(offset) {}

int RecordView::fieldCount() const {
    return m_table ? m_table->layout.fieldCount() : 0;
}

const FieldDef &RecordView::field(int i) const {
    return slotOf(m_table, i).def;
}

// A blob counts as Null when its descriptor gives length 0, which is known without reading the
// blob's data.
bool RecordView::isNull(int field) const {
    const FieldSlot &f = slotOf(m_table, field);
    if (isBlobType(f.def.type))
        return BlobRef::parse(data() + f.offset, f.def.size).length == 0;
    return codec::isBlank(f.def, data() + f.offset);
}

// Only a blob needs the table to be open; other fields are decoded from the bytes the view already
// holds, so they can still be read after the table is closed.
QVariant RecordView::value(int field) const {
    const FieldSlot &f = slotOf(m_table, field);
    if (isBlobType(f.def.type)) {
        m_table->checkOpen();
        return guardIo(err::ReadFailure, [&] {
            try {
                return m_table->blobValue(data(), field);
            } catch (const EStaleView &) {
                // Another program committed meanwhile. When the record is still the same (its
                // blob descriptors too), its blob is read from the files as they are now; a
                // record changed meanwhile is never mixed with its old fields.
                TableImpl &t = *m_table;
                // The position of the record may have moved, so it is looked up again by its key,
                // the first keySize bytes of the record. Comparing the whole record then makes
                // sure that the blob belongs to the fields this view shows. An unkeyed table has
                // no key to search by and always ends in RecordChanged here.
                t.refreshView();
                Slot s;
                if (!t.keyed() || !t.locate(rawRecord().left(t.keySize), s) ||
                    t.viewAt(s).rawRecord() != rawRecord())
                    raise(err::RecordChanged,
                          QStringLiteral(
                              "Záznam tabulky %1 byl mezitím změněn jiným uživatelem; obnovte zobrazení.")
                              .arg(shownName(t.paths.db)));
                return t.blobValue(t.viewAt(s).data(), field);
            }
        });
    }
    return codec::decode(f.def, data() + f.offset, m_table->layout.codePage);
}

// Alpha text is decoded directly, without a QVariant, to keep scans cheap. Blob data that arrives
// as bytes is read as text in the table's code page.
QString RecordView::asString(int field) const {
    const FieldSlot &f = slotOf(m_table, field);
    if (f.def.type == FieldType::Alpha)
        return m_table->layout.codePage.decodeZ(QByteArrayView(data() + f.offset, f.bytes));
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QByteArray)
        return m_table->layout.codePage.decode(v.toByteArray());
    return v.toString();
}

// Reads the stored bytes directly for the numeric types. All-zero bytes mean Null and must be
// caught before getFlipped, which would otherwise decode them as a number. Number and Money lose
// their fraction: 2.9 gives 2 and -2.9 gives -2.
qint64 RecordView::asInteger(int field) const {
    const FieldSlot &f = slotOf(m_table, field);
    const char *p = data() + f.offset;
    switch (f.def.type) {
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time:
        return codec::allZero(p, f.bytes) ? 0 : codec::getFlipped(p, f.bytes);
    case FieldType::Logical:
        // True needs the high bit and at least one other bit: 0x81 gives 1, while 0x80 (false) and
        // 0x00 (Null) both give 0.
        return (quint8(p[0]) & 0x80) && quint8(p[0]) != 0x80 ? 1 : 0;
    case FieldType::Number:
    case FieldType::Money:
        return codec::allZero(p, 8) ? 0 : qint64(codec::getNumber(p));
    default:
        return value(field).toLongLong();
    }
}

// Types without a case here pass through asInteger, so any fraction they hold is lost.
double RecordView::asFloat(int field) const {
    const FieldSlot &f = slotOf(m_table, field);
    const char *p = data() + f.offset;
    switch (f.def.type) {
    case FieldType::Number:
    case FieldType::Money:
        return codec::allZero(p, 8) ? 0.0 : codec::getNumber(p);
    case FieldType::BCD:
        return codec::bcdToText(p, f.def.size).toDouble();
    default:
        return double(asInteger(field));
    }
}

// A field that is neither a Date nor a Timestamp gives an invalid QDate instead of an error.
QDate RecordView::asDate(int field) const {
    const FieldSlot &f = slotOf(m_table, field);
    if (f.def.type == FieldType::Date) {
        return codec::storedDate(f.def, data() + f.offset);
    }
    if (f.def.type == FieldType::Timestamp)
        return value(field).toDateTime().date();
    return {};
}

QByteArray RecordView::rawField(int field) const {
    const FieldSlot &f = slotOf(m_table, field);
    return QByteArray(data() + f.offset, f.bytes);
}

QByteArray RecordView::rawRecord() const {
    return m_table ? QByteArray(data(), m_table->layout.recordSize) : QByteArray();
}

// ----------------------------------------------------------------------------------------
// Record

Record::Record(std::shared_ptr<TableImpl> table) : m_table(std::move(table)) {
    if (m_table)
        m_bytes = QByteArray(m_table->layout.recordSize, '\0');
}

// rawRecord copies the record's bytes out of the page, so edits never reach the shared page.
Record::Record(const RecordView &view) : m_table(view.m_table), m_bytes(view.rawRecord()) {}

int Record::fieldCount() const {
    return m_table ? m_table->layout.fieldCount() : 0;
}

const FieldDef &Record::field(int i) const {
    return slotOf(m_table, i).def;
}

// The view shares the record's present bytes and doesn't see pending blobs: for those fields it
// still follows the old descriptor. A later setValue on the record leaves the view as it was.
RecordView Record::view() const {
    return RecordView(m_table, m_bytes, 0);
}

// A pending value decides alone, even when the stored descriptor says otherwise; an empty one
// means Null.
bool Record::isNull(int field) const {
    const auto it = m_blobs.find(field);
    if (it != m_blobs.end())
        return it->second.isEmpty();
    return view().isNull(field);
}

QVariant Record::value(int field) const {
    const auto it = m_blobs.find(field);
    if (it == m_blobs.end())
        return view().value(field);
    if (it->second.isEmpty())
        return {};
    // Pending memo data is held encoded and is turned back into text here; other blob types return
    // their bytes.
    if (slotOf(m_table, field).def.type == FieldType::Memo)
        return m_table->layout.codePage.decode(it->second);
    return it->second;
}

void Record::setValue(int field, const QVariant &value) {
    const FieldSlot &f = slotOf(m_table, field);
    if (!isBlobType(f.def.type)) {
        // Encoded aside first (a refused value leaves the record as it was); a field of usual
        // size on the stack, no allocation for each value set.
        char onStack[256];
        QByteArray onHeap;
        char *buf = onStack;
        if (f.bytes > int(sizeof onStack)) {
            onHeap.resize(f.bytes);
            buf = onHeap.data();
        }
        // The buffer starts uninitialised, so zeroing it keeps stray memory out of the record
        // wherever the encoder writes fewer bytes than the field has.
        std::memset(buf, 0, std::size_t(f.bytes));
        codec::encode(f.def, value, buf, m_table->layout.codePage);
        std::memcpy(m_bytes.data() + f.offset, buf, std::size_t(f.bytes));
        m_blobs.erase(field);
        return;
    }
    QByteArray data;
    // An invalid value, or a null one of a type other than QString, skips the conversion and
    // leaves data empty, which stores Null. A null QString goes on: in a memo it encodes to
    // nothing and so also ends as Null, while other blob types refuse it like any string.
    if (value.isValid() && !(value.isNull() && value.typeId() != QMetaType::QString)) {
        // Bytes are taken as they are, even for a memo, so the caller must supply them in the
        // table's code page.
        if (value.typeId() == QMetaType::QByteArray) {
            data = value.toByteArray();
        } else if (f.def.type == FieldType::Memo && value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            qsizetype bad = 0;
            const CodePage &codePage = m_table->layout.codePage;
            if (!codePage.tryEncode(text, data, &bad))
                throw EConvertError(
                    QStringLiteral("%1: %2").arg(codec::fieldLabel(f.def), codePage.unwritable(text, bad)));
        } else {
            throw EConvertError(
                QStringLiteral("%1: hodnotu typu %2 nelze uložit do pole typu %3.")
                    .arg(codec::fieldLabel(f.def), QString::fromLatin1(value.metaType().name()))
                    .arg(QChar::fromLatin1(typeLetter(f.def.type))));
        }
    }
    if (data.size() > kMaxBlob)
        throw EConvertError(QStringLiteral("%1: data jsou příliš dlouhá (%2 bajtů).")
                                .arg(codec::fieldLabel(f.def))
                                .arg(data.size()));
    // Turns an empty but non-null array into a null one, the form pendingBlobs promises for Null.
    if (data.isEmpty())
        data = QByteArray();
    m_blobs[field] = data;
}

// Skips all checks of setValue: the caller must write no more than the field's size and leave a
// valid encoding. Use the pointer at once. A later setWritten replaces the buffer, and a view
// taken in between shares it, so writing through an old pointer would change that view too.
char *Record::fieldBytes(int field) {
    const FieldSlot &f = slotOf(m_table, field);
    if (isBlobType(f.def.type))
        throw EDatabaseError(QStringLiteral("Pole %1 nelze zapsat přímo.").arg(f.def.name));
    m_blobs.erase(field);
    return m_bytes.data() + f.offset;
}

void Record::clear() {
    m_bytes.fill('\0');
    m_blobs.clear();
}

// The new bytes already carry the descriptors of the written blobs, so the pending ones go. What
// keepAsRead and keepAsWritten stored is left alone, and editOf still compares with it.
void Record::setWritten(const QByteArray &bytes) {
    m_bytes = bytes;
    m_blobs.clear();
}

} // namespace px
