#pragma once
// EAN-13 and EAN-8 bar codes as 1-bit images (QImage::Format_Mono, colour 1 black = a bar),
// built anew for every drawing at the element's size in screen pixels and stretched by the
// output into the element's rectangle on the device.
//
// A text of 13 digits is an EAN-13 symbol, of 8 digits an EAN-8 one, when its last digit is the
// check digit (modulo 10, weights 3 and 1 from the right). libzint encodes the symbol into its
// row of modules (95 or 67); the image adds the quiet zones (11 and 7 modules for EAN-13, 7 and
// 7 for EAN-8: 113 or 81 modules in all), each module max(1, width div modules) pixels wide.
//
// Rows with the text shown: one blank row, max(1, height - 10) bar rows, one row with only the
// three guard patterns, eight rows of digits in a 7 x 8 dot font of our own (one dot per
// module), the guard patterns continuing through the first four of them. EAN-13 puts its first
// digit into the left quiet zone, digits 2 to 7 under the left half and 8 to 13 under the right
// one; EAN-8 digits 1 to 4 and 5 to 8. Without the text: max(1, height) bar rows only.
//
// Any other text (another length, a character that is not a digit, a wrong check digit, a
// symbol the library refuses) gives an image of the requested size showing "Čárový kód EAN"
// and the text centred at its top.

#include <QtCore/QString>
#include <QtGui/QImage>

// Quiet modules before and after the symbol.
constexpr int Ean13QuietLeft = 11;
constexpr int Ean8QuietLeft = 7;
constexpr int EanQuietRight = 7;
constexpr int Ean13Modules = 113;
constexpr int Ean8Modules = 81;

// The check digit of the digits (all but the last of a code); -1 when one is not a digit.
int EanCheckDigit(QStringView digits);
// The message shown instead of bars: "Čárový kód EAN \r\n<text>"; empty when the text is a
// valid EAN-13 or EAN-8 code.
QString EanMessage(const QString &text);
// The image for the text at the requested size in pixels.
QImage EanImage(const QString &text, int width, int height, bool showText);
