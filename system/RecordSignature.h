#pragma once
// The record signature: a signed 32-bit seal over the text forms of a row's values, keyed by
// the installation's seed (DataSecondOfDay of the program parameters). Rows are signed when
// written and checked when read; a row changed outside the program, or written under another
// seed, fails the check.
//
// Text forms, independent of the locale: integers as decimal digits; floating-point numbers
// as "0.00" with a decimal point; date-times (QDateTime, QDate, QTime) as "yymmddhhnnss", so
// they enter only to the second; strings unchanged; any other value (Null, Boolean, ...) as
// the number of its variant type. The sealed text holds each value as its kind (N Null,
// I integer, F floating point, D date-time, S text, O other), the length of its text form,
// ":" and the text form, so that no character can move from one value to its neighbour
// without changing the text ("11"+"2" and "1"+"12" differ).
//
// The seal is HMAC-SHA256 of that text (UTF-8) under the seed, its first four bytes read as a
// big-endian signed integer.
//
// Rows were once sealed over the text forms joined with nothing between them
// (JoinedTextSignature). That rule is ambiguous: it is used only to re-seal such rows once
// (TdbUsers::ReSealJoinedTextRows) and for the password mask, whose input is fixed.

#include <QtCore/QVariant>
#include <QtCore/QVariantList>

// The text form of one value.
QString SignText(const QVariant &value);

// The text that is sealed (see above).
QString SealText(const QVariantList &values);

qint32 RecordSignature(const QVariant &value, qint32 seed);
qint32 RecordSignature(const QVariantList &values, qint32 seed);
// The same under the seed of the running installation (the program parameters').
qint32 RecordSignature(const QVariantList &values);

// The former, ambiguous seal over the joined text forms.
qint32 JoinedTextSignature(const QVariantList &values, qint32 seed);
