/*
 * Fills an engine record from text and logical values without going through the field objects,
 * then inserts it below the dataset. The constructor works out which conversion, limits and stored
 * type each data field has, and the setters look this up by field number. Plain input goes
 * straight into the record's bytes; the rest passes through the general parsers and Store. There
 * are two sequences: Begin, setters and Post for the writer's own record, or BeginInsert and
 * setters for the dataset's record, which the dataset posts itself. m_record points to the one in
 * use.
 */
#include "platform/db/TRowWriter.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/PxBuffers.h"
#include "platform/db/TBooleanField.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"
#include "platform/db/TTable.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/Table.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Only the classes themselves: a descendant may convert in its own way.
template <class T> bool Is(const TField *field) {
    return field->metaObject() == &T::staticMetaObject;
}

bool Blank(QStringView text) {
    return text.trimmed().isEmpty();
}

// A plain whole number ("-1234": at most 18 digits, no blanks) read as the typed-number rule
// reads it. False for any other text, which the rule itself reads.
bool PlainInteger(QStringView text, qint64 &value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == u'-';
    if (negative || (n > 0 && text[0] == u'+'))
        ++i;
    // Text that is empty or only a sign has no digits to read. The limit of 18 digits keeps the
    // loop below from overflowing, since 999999999999999999 is still under the qint64 maximum of
    // about 9.22e18.
    if (i == n || n - i > 18)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    value = negative ? -v : v;
    return true;
}

// A plain decimal number ("-1234,56"; either decimal separator of typed numbers, at most 18
// digits, no blanks and no exponent) read to the same double as the typed-number rule reads it:
// the digits as a whole number divided by a power of ten, both exact in long double, rounded once
// to long double as the rule's reading rounds, then to double. False for any other text, which
// the rule itself reads.
bool PlainDecimal(QStringView text, double &value) {
    static constexpr long double Powers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                             1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                             1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
    qsizetype i = 0;
    const qsizetype n = text.size();
    const bool negative = n > 0 && text[0] == u'-';
    if (negative || (n > 0 && text[0] == u'+'))
        ++i;
    quint64 digits = 0;
    int count = 0;
    // Stays -1 until a separator is met and then counts the digits after it, so a second separator
    // falls into the refusing branch.
    int decimals = -1;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            // Leading zeros count as well. As decimals can never exceed count, this limit also
            // keeps the index into Powers within its 19 entries.
            if (++count > 18)
                return false;
            digits = digits * 10 + (c - u'0');
            if (decimals >= 0)
                ++decimals;
        } else if (decimals < 0 && TypedNumbers.decimalSeparators.contains(QChar(c))) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // Refuses a lone sign or a lone separator; a text such as "5," passes, with no decimals.
    if (count == 0)
        return false;
    // For "-1234,56" digits is 123456 and decimals is 2, so this gives 123456 / 100 = 1234.56, and
    // the sign is applied afterwards.
    const long double v = static_cast<long double>(digits) / Powers[decimals < 0 ? 0 : decimals];
    value = double(negative ? -v : v);
    return true;
}

} // namespace

bool TRowWriter::CanWrite(TTable *table, const std::vector<TField *> &fields) {
    if (!table || !table->Active() || table->State() != dsBrowse || table->m_bulkInsert == 0 ||
        !table->CanModify() || table->MasterSource())
        return false;
    // InsertInRun is called without the dataset leaving browse state, so an assigned handler of
    // these events would be passed over. One handler is enough to refuse the table.
    if (table->BeforeInsert || table->AfterInsert || table->OnNewRecord || table->BeforePost ||
        table->AfterPost || table->OnPostError || table->BeforeScroll || table->AfterScroll)
        return false;
    return CanFill(table, fields);
}

// Checks only the fields in the list; an empty list passes for an open table. The setters do not
// repeat the tests for ReadOnly, OnValidate and OnChange, so a caller must ask here before
// filling.
bool TRowWriter::CanFill(TTable *table, const std::vector<TField *> &fields) {
    if (!table || !table->Active())
        return false;
    for (const TField *field : fields) {
        if (!field || field->DataSet() != table || field->FieldKind() != fkData || field->FieldNo() < 0 ||
            field->ReadOnly() || field->OnValidate || field->OnChange)
            return false;
        // The classes are compared exactly, because the casts in the constructor also accept
        // descendants and would treat them like their base class.
        const bool known = Is<TStringField>(field) || Is<TIntegerField>(field) || Is<TSmallintField>(field) ||
                           Is<TWordField>(field) || Is<TFloatField>(field) || Is<TCurrencyField>(field) ||
                           Is<TDateField>(field) || Is<TTimeField>(field) || Is<TDateTimeField>(field) ||
                           Is<TBooleanField>(field);
        if (!known)
            return false;
    }
    return true;
}

TRowWriter::TRowWriter(TTable *table) : m_table(table) {
    m_own = std::make_unique<px::Record>(table->Engine().newRecord());
    m_record = m_own.get();
    m_columns.resize(std::size_t(m_record->fieldCount()));
    m_touched.resize(m_columns.size());
    QString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        printable += QChar(c);
    QByteArray encoded;
    // Encodes the 95 characters from 0x20 to 0x7E once and compares the bytes. Only if all come
    // out unchanged may SetText copy such text without the code page.
    m_asciiAsIs = table->Engine().codePage().tryEncode(printable, encoded) && encoded == printable.toLatin1();
    for (TField *field : table->Fields()) {
        if (field->FieldKind() != fkData || field->FieldNo() < 0 || field->FieldNo() >= int(m_columns.size()))
            continue;
        // An auto-increment field is left out, so Post does not refuse a record whose number has
        // not been given yet.
        if (field->Required() && field->DataType() != ftAutoInc)
            m_required.push_back(field);
        Column &c = m_columns[std::size_t(field->FieldNo())];
        const px::FieldDef &def = m_record->field(field->FieldNo());
        c.engineType = px::typeLetter(def.type);
        c.engineSize = def.size;
        c.type = field->DataType();
        // A class that none of these casts accepts keeps Kind::None: SetText and SetBoolean refuse
        // it, while SetNull and IsNull still work on it.
        if (const auto *s = qobject_cast<const TStringField *>(field)) {
            c.kind = Kind::String;
            c.maxLength = s->MaxLength();
        } else if (const auto *i = qobject_cast<const TIntegerField *>(field)) {
            c.kind = Kind::Integer;
            c.min = i->MinValue();
            c.max = i->MaxValue();
        } else if (qobject_cast<const TFloatField *>(field)) {
            c.kind = Kind::Float;
        } else if (qobject_cast<const TDateTimeField *>(field)) {
            c.kind = Kind::DateTime;
        } else if (qobject_cast<const TBooleanField *>(field)) {
            c.kind = Kind::Boolean;
        }
    }
}

TRowWriter::~TRowWriter() = default;

// Returns to the writer's own record, also after BeginInsert pointed m_record at the dataset's.
// The one record is reused for the whole run, so the clearing here is what keeps values of the
// previous row out of the next.
void TRowWriter::Begin() {
    m_record = m_own.get();
    m_record->clear();
    std::fill(m_touched.begin(), m_touched.end(), 0);
}

void TRowWriter::BeginInsert() {
    // Filling the active buffer in any other state would change a record that is not being
    // inserted. The buffer belongs to the dataset, so the writer must be pointed at a record
    // again, by Begin or BeginInsert, for the next row.
    auto *buffer = m_table->State() == dsInsert
                       ? dynamic_cast<pxadapt::RecordBuffer *>(m_table->ActiveBuffer())
                       : nullptr;
    if (!buffer)
        DatabaseError(dbmsg::NotEditing, m_table->DescriptiveName());
    m_record = &buffer->record;
    // The new record's handlers may have given fields their values already.
    std::fill(m_touched.begin(), m_touched.end(), 1);
}

// Every setter and IsNull pass through here before they index by field number. The range is tested
// first, so the kind is not read out of bounds; Kind::None as the expected kind means that any
// kind will do.
const TRowWriter::Column &TRowWriter::ColumnOf(const TField *field, Kind expected) const {
    const int no = field->FieldNo();
    if (no < 0 || no >= int(m_columns.size()) || field->DataSet() != m_table ||
        (expected != Kind::None && m_columns[std::size_t(no)].kind != expected))
        throw EDatabaseError(
            QStringLiteral("Údaj '%1' nelze zapsat řádkem tabulky.").arg(field->DisplayName()));
    return m_columns[std::size_t(no)];
}

void TRowWriter::Store(const TField *field, const QVariant &value) {
    // What RecordBuffer::SetValue does for the field's SetData, with the dataset's message.
    const int no = field->FieldNo();
    try {
        m_record->setValue(no, pxadapt::ToEngineValue(m_record->field(no), value));
    } catch (const EConvertError &e) {
        DatabaseError(dbmsg::ValueRejected, field->DisplayName(), e.Message());
    }
}

void TRowWriter::SetText(TField *field, QStringView text) {
    const Column &c = ColumnOf(field, Kind::None);
    // Set before the text is converted. If the text is then refused, IsNull asks the record
    // itself, which still has the earlier value.
    m_touched[std::size_t(field->FieldNo())] = 1;
    switch (c.kind) {
    case Kind::String:
        if (c.maxLength > 0 && text.size() > c.maxLength)
            DatabaseError(dbmsg::ValueTooLong, field->DisplayName(), QString::number(c.maxLength));
        // Text longer than the stored size goes to Store, where the engine's own check decides on
        // it.
        if (c.engineType == 'A' && m_asciiAsIs && text.size() <= c.engineSize) {
            // Printable ASCII is stored as it is: no conversion through the code page.
            bool ascii = true;
            for (const QChar ch : text)
                ascii = ascii && ch.unicode() >= 0x20 && ch.unicode() < 0x7F;
            if (ascii) {
                char *p = m_record->fieldBytes(field->FieldNo());
                // Clears the whole field first, or the tail of a longer earlier value would
                // remain: "AB" over "HELLO" in a field of 5 must leave two letters and three zero
                // bytes. Empty text also comes this way and leaves only zeros.
                std::memset(p, 0, std::size_t(c.engineSize));
                for (qsizetype k = 0; k < text.size(); ++k)
                    p[k] = char(text[k].unicode());
                return;
            }
        }
        Store(field, text.isEmpty() ? QVariant() : QVariant(text.toString()));
        return;
    case Kind::Integer: {
        if (Blank(text)) {
            Store(field, QVariant());
            return;
        }
        qint64 v = 0;
        // The quick reader takes only plain digits with a sign; its false means "not plain", not
        // "wrong", so the general parser has the last word before an error is raised.
        if (!PlainInteger(text, v) && !fieldconv::ParseInteger(text, v))
            DatabaseError(dbmsg::InvalidInteger, text.toString(), field->DisplayName());
        if (v < c.min || v > c.max)
            DatabaseError(dbmsg::OutOfRange, QString::number(v), field->DisplayName(), QString::number(c.min),
                          QString::number(c.max));
        // The lowest value of each width, -2147483648 or -32768, is not written directly but goes
        // to Store, as do the other stored types, so that the engine's conversion decides on it.
        if ((c.engineType == 'I' && v >= -2147483647 && v <= 2147483647) ||
            (c.engineType == 'S' && v >= -32767 && v <= 32767)) {
            px::codec::putFlipped(m_record->fieldBytes(field->FieldNo()), c.engineType == 'I' ? 4 : 2, v);
            return;
        }
        Store(field, QVariant(qint32(v)));
        return;
    }
    case Kind::Float: {
        if (Blank(text)) {
            Store(field, QVariant());
            return;
        }
        double v = 0;
        if (!PlainDecimal(text, v) && !fieldconv::ParseFloat(text, v))
            DatabaseError(dbmsg::InvalidFloat, text.toString(), field->DisplayName());
        // Tested before the size check, so that an infinity or a NaN is reported as an invalid
        // number and not as one out of range.
        if (!std::isfinite(v))
            DatabaseError(dbmsg::InvalidFloat, FloatToStr(v), field->DisplayName());
        if (!fieldconv::FloatFitsField(v))
            DatabaseError(dbmsg::FloatOutOfRange, text.trimmed().toString(), field->DisplayName(),
                          QString::number(fieldconv::FloatFieldWholeDigits));
        if (c.engineType == 'N' || c.engineType == '$') {
            px::codec::putNumber(m_record->fieldBytes(field->FieldNo()), v);
            return;
        }
        Store(field, QVariant(v));
        return;
    }
    case Kind::DateTime: {
        if (Blank(text)) {
            Store(field, QVariant());
            return;
        }
        if (c.type == ftDate && c.engineType == 'D') {
            // A date without a time of day is the date the field's conversion gives.
            QDateTime dt;
            // A text with a time of day other than midnight is not settled here; it continues to
            // the general conversion below.
            if (fieldconv::ParseDateTime(text, dt) && dt.time() == QTime(0, 0)) {
                const QDate date = dt.date();
                // Years outside 1 to 9999 are not written directly; they reach Store, which can
                // refuse them with the field's message.
                if (date.isValid() && date.year() >= 1 && date.year() <= 9999) {
                    px::codec::putFlipped(m_record->fieldBytes(field->FieldNo()), 4, px::codec::daysOf(date));
                    return;
                }
            }
        }
        const QVariant v = fieldconv::ToFieldType(QVariant(text.toString()), field->DataType());
        if (!v.isValid())
            DatabaseError(dbmsg::InvalidDate, text.toString(), field->DisplayName());
        // The general conversion may also end in a plain date, which then gets the same four bytes
        // as on the quick path.
        if (c.engineType == 'D' && v.typeId() == QMetaType::QDate) {
            const QDate date = v.toDate();
            if (date.isValid() && date.year() >= 1 && date.year() <= 9999) {
                px::codec::putFlipped(m_record->fieldBytes(field->FieldNo()), 4, px::codec::daysOf(date));
                return;
            }
        }
        Store(field, v);
        return;
    }
    case Kind::Boolean:
    case Kind::None:
        break;
    }
    throw EDatabaseError(QStringLiteral("Údaj '%1' nelze zapsat řádkem tabulky.").arg(field->DisplayName()));
}

void TRowWriter::SetBoolean(TField *field, bool value) {
    const Column &c = ColumnOf(field, Kind::Boolean);
    m_touched[std::size_t(field->FieldNo())] = 1;
    if (c.engineType == 'L') {
        *m_record->fieldBytes(field->FieldNo()) = char(value ? 0x81 : 0x80);
        return;
    }
    Store(field, QVariant(value));
}

void TRowWriter::SetNull(TField *field) {
    ColumnOf(field, Kind::None);
    m_touched[std::size_t(field->FieldNo())] = 1;
    Store(field, QVariant());
}

bool TRowWriter::IsNull(const TField *field) const {
    ColumnOf(field, Kind::None);
    // A field given no value since Begin is Null in the blank record.
    return !m_touched[std::size_t(field->FieldNo())] || m_record->isNull(field->FieldNo());
}

void TRowWriter::Post() {
    // After BeginInsert the record belongs to the dataset, whose own Post must write it; inserting
    // it here as well would store it twice.
    if (m_record != m_own.get())
        DatabaseError(dbmsg::NotEditing, m_table->DescriptiveName());
    // Stops at the first required field without a value, in the order of the table's fields,
    // before anything reaches the engine.
    for (const TField *field : m_required)
        if (m_record->isNull(field->FieldNo()))
            DatabaseError(dbmsg::FieldRequired, field->DisplayName());
    // The values and the touched flags are not reset here, so Begin must come before the next row.
    m_table->InsertInRun(*m_record);
}
