#pragma once
// Text conversions shared by the homebanking files, the reports and the data modules: Czech
// bank account numbers, a typed amount and the items of a bank's comma-separated statement
// line. All are pure functions of their arguments.
//
// A Czech account is a prefix of up to 6 digits and a number of up to 10 digits; its normal
// form pads both: 6 digits, "-", 10 digits (17 characters).
//
//   NormalizujBankovniUcet("19-12345")            "000019-0000012345"
//   NormalizujBankovniUcet("12-34")               "000000-0000001234" (a dash among the last
//                                                  four characters is dropped)
//   ZobrazBankovniUcet("0000190000000123")        "19-0000000123"
//   ZobrazBankovniUcet("0000000000000123")        "123"
//   PrevodUctuABO(abo16, true)                    16 plain digits, prefix first
//   PrevodUctuABO(account, false)                 "dddddd-dddddddddd" in the ABO digit order
//   TextNaCastku("12,345")                        12.35; blanks: Null; "12,3,4" or a number
//                                                  beyond an amount field: EConvertError
//   PolozkaCSV("a,\"b\",c", 2)                    "b"
//   CastkaCSV("x,1234.50", 2)                     1234.5; an item that is no number: 0

#include <QtCore/QString>
#include <QtCore/QVariant>

QString NormalizujBankovniUcet(const QString &ucet);
// The display form of 16 digits (prefix 6 + number 10): "prefix-number" with the prefix's
// leading zeros dropped, or, for an all-zero prefix, the 16 digits without leading zeros.
QString ZobrazBankovniUcet(const QString &ucet16);
// The ABO files of some banks carry an account's 16 digits in their own order:
//   ABO position  1   2  3  4  5  6  7  8  9  10  11-16
//   digit         N10 N8 N9 N6 N1 N2 N3 N4 N5 N7  P1-P6
// Toward the plain order (doPlain true) the argument must be exactly 16 characters in the ABO
// order; the result is P1..P6 N1..N10. Toward the ABO order the argument is the normal form
// (17 characters, "-" after the sixth) or 16 plain digits; the result is the ABO order with
// "-" after the sixth character. Any other argument gives an empty text.
QString PrevodUctuABO(const QString &ucet, bool doPlain);
// A typed amount: the trimmed text empty gives Null, else the number read as the program reads
// typed numbers (decimal comma or point, blanks between digit groups), rounded to hundredths.
// A text that is no number raises EConvertError.
QVariant TextNaCastku(const QString &text);
// The index-th item (from 1) of a comma-separated line without '"' and U+201D; an index below 1
// or beyond the items gives an empty text. Commas inside quotes are not treated specially.
QString PolozkaCSV(const QString &radek, int index);
// The item of PolozkaCSV with "." read as the decimal separator; 0 when it is no number.
double CastkaCSV(const QString &radek, int index);
