#pragma once
// Field values in the record: the byte encodings of every Paradox type, blank (Null) values,
// and the checks that keep a value that does not fit out of the file.

#include "platform/paradox/RecordLayout.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstring>

namespace px::codec {

// Little-endian integers of headers and blob descriptors.
inline quint16 le16(const char *p) {
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}
inline quint32 le32(const char *p) {
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16) |
           (quint32(quint8(p[3])) << 24);
}
inline void putLe16(char *p, quint16 v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
inline void putLe32(char *p, quint32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

bool allZero(const char *p, int n);

// Integers of records: big-endian with the top bit flipped.
qint64 getFlipped(const char *p, int bytes);
void putFlipped(char *p, int bytes, qint64 value);
// Doubles of records (N, $, @).
double getNumber(const char *p);
void putNumber(char *p, double value);

// Days of a Date field for a QDate and back (1 = 0001-01-01).
qint64 daysOf(const QDate &date);
QDate dateOfDays(qint64 days);

// Raises FileCorrupt: a stored value of `field` that no write can have made.
[[noreturn]] void damaged(const FieldDef &field, const QString &detail);
// The date of a Date field's bytes (invalid QDate for blank); a day outside the years
// 1..9999 is damaged.
QDate storedDate(const FieldDef &field, const char *p);

// Whether a non-blob field holds its blank value.
bool isBlank(const FieldDef &field, const char *p);
// The value of a non-blob field (invalid QVariant for blank); text in `codePage`.
QVariant decode(const FieldDef &field, const char *p, const CodePage &codePage);
// Encodes a value of a non-blob field into its bytes. Throws EConvertError naming the field;
// `out` is untouched then.
void encode(const FieldDef &field, const QVariant &value, char *out, const CodePage &codePage);

// BCD (#) as decimal text with exactly `decimals` decimals; empty for blank.
QString bcdToText(const char *p, int decimals);
// Encodes decimal text ("-12.5", "12,50"); false when it is not a number that fits.
bool textToBcd(QStringView text, int decimals, char *out);

// Czech "field X" text used in messages.
QString fieldLabel(const FieldDef &field);

} // namespace px::codec
