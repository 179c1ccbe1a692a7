#pragma once
// The order of document numbers (the number part of a designation, stored as text).
//
// Two numbers that are both digit strings compare by value: leading zeros are ignored, then
// the longer number is the greater, then the digits decide ("99" < "200", "0099" == "99").
// Any other pair compares ordinally, character by character, letter case counting ("A10" <
// "A9"). The raise of a series' next number and the searches for the greatest used number go
// through this one routine, so a save with a lower number never sets a series back.

#include <QtCore/QString>

// Negative, zero or positive as a is before, equal to or after b.
int PorovnejCislaDokladu(const QString &a, const QString &b);
// Whether the text is made of the digits 0 to 9 only (an empty text is).
bool JenCislice(const QString &text);
