#pragma once
// The record signature: a signed 32-bit seal over the text forms of a row's values, keyed by
// the installation's seed (DataSecondOfDay of the program parameters). Rows are signed when
// written and checked when read; a row changed outside the program, or written under another
// seed, fails the check.
//
// Text forms, independent of the locale: integers as decimal digits; floating-point numbers
// as "0.00" with a decimal point; date-times (QDateTime, QDate, QTime) as "yymmddhhnnss", so
// they enter only to the second; strings unchanged; any other value (Null, Boolean, ...) as
// the number of its variant type. The texts of several values are joined with nothing
// between them.
//
// The seal is HMAC-SHA256 of the joined text (UTF-8) under the seed, its first four bytes
// read as a big-endian signed integer.

#include <QtCore/QVariant>
#include <QtCore/QVariantList>

// The text form of one value.
QString SignText(const QVariant &value);

qint32 RecordSignature(const QVariant &value, qint32 seed);
qint32 RecordSignature(const QVariantList &values, qint32 seed);
// The same under the seed of the running installation (the program parameters').
qint32 RecordSignature(const QVariantList &values);
