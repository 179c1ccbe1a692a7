#pragma once
// The record of a table, as bytes in the file's own layout, with values decoded only when
// asked for. RecordView looks at a record without copying it (a scan that reads two fields
// decodes two fields); Record owns a copy that can be changed and written back.
//
// Value types: see the table of Table.h. Blob fields read their data from the .MB on demand.

#include "platform/paradox/TableDef.h"

#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <map>
#include <memory>

namespace px {

class TableImpl;

// The stable byte form of a record's position (see Table.h).
using Bookmark = QByteArray;

class RecordView {
public:
    RecordView() = default;
    // `bytes` must stay unchanged while the view is used (a page of the table's cache is
    // shared, never changed in place, so a view stays valid across later writes).
    RecordView(std::shared_ptr<TableImpl> table, QByteArray bytes, int offset);

    bool isValid() const { return bool(m_table); }
    int fieldCount() const;
    const FieldDef &field(int i) const;

    bool isNull(int field) const;
    QVariant value(int field) const;
    // Typed readers for scans; a Null value gives the empty/zero value.
    QString asString(int field) const; // A, M (and the text form of other types)
    qint64 asInteger(int field) const; // S, I, +, L, D (days), T (ms)
    double asFloat(int field) const;   // N, $, # and the integer types
    QDate asDate(int field) const;     // D, @
    // The field's bytes as stored in the record.
    QByteArray rawField(int field) const;
    // The whole record as stored.
    QByteArray rawRecord() const;
    const char *data() const { return m_bytes.constData() + m_offset; }
    // The view moved to the record `bytes` further in the same page.
    void moveBy(int bytes) { m_offset += bytes; }

private:
    friend class Record;
    std::shared_ptr<TableImpl> m_table;
    QByteArray m_bytes;
    int m_offset = 0;
};

class Record {
public:
    Record() = default;
    // A blank record of the table.
    explicit Record(std::shared_ptr<TableImpl> table);
    // A copy of a stored record.
    explicit Record(const RecordView &view);

    bool isValid() const { return bool(m_table); }
    int fieldCount() const;
    const FieldDef &field(int i) const;

    bool isNull(int field) const;
    QVariant value(int field) const;
    RecordView view() const;

    // Stores a value (invalid QVariant = Null). Throws EConvertError with a Czech message for
    // a value the field cannot hold (too long, not in CP1250, NaN, out of range, wrong type);
    // the record is then unchanged.
    void setValue(int field, const QVariant &value);
    void setNull(int field) { setValue(field, QVariant()); }
    // The bytes of a non-blob field, for a writer that encodes a value exactly as setValue would
    // (FieldCodec.h) without a QVariant. Throws EDatabaseError for a blob field.
    char *fieldBytes(int field);
    // Every field blank.
    void clear();

    // The record's bytes in the file layout (blob fields hold their old descriptors until the
    // record is written).
    const QByteArray &bytes() const { return m_bytes; }

    // Blob fields given a new value and not yet written (field -> data; null QByteArray = Null).
    const std::map<int, QByteArray> &pendingBlobs() const { return m_blobs; }
    // Engine use: the record now matches what was written.
    void setWritten(const QByteArray &bytes);

    // An edit of a stored record keeps what the record was when read, and after a write of the
    // edit what it became: update() writes the edit only over a record that is one of them. An
    // unkeyed table's bookmark is a position, and another program's delete taken in meanwhile
    // moves the record that followed into it.
    void keepAsRead() { m_asRead = m_bytes; }
    void keepAsWritten(const QByteArray &stored) { m_asWritten = stored; }
    // Whether the stored bytes may be overwritten by this record: nothing was kept, or they are
    // the record as read or as written.
    bool editOf(const QByteArray &stored) const {
        return m_asRead.isEmpty() || stored == m_asRead || stored == m_asWritten;
    }

private:
    std::shared_ptr<TableImpl> m_table;
    QByteArray m_bytes;
    std::map<int, QByteArray> m_blobs;
    QByteArray m_asRead, m_asWritten;
};

} // namespace px
