#pragma once
// Windows-1250, the code page of every Paradox table, ini file and exchange file of the
// program. This is the one converter between those bytes and QString.
//
// The five bytes the code page leaves undefined (0x81 0x83 0x88 0x90 0x98) decode to the
// C1 control characters of the same value and encode back to them, so any byte string
// survives a decode/encode round trip unchanged.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace cp1250 {

QString decode(QByteArrayView bytes);

// Decodes up to the first NUL byte (fixed-size text fields padded with zeros).
QString decodeZ(QByteArrayView bytes);

// Encodes text; a character the code page cannot hold makes it return false and leaves
// the index of that character in *badPos (when given). `out` then holds nothing useful.
bool tryEncode(QStringView text, QByteArray &out, qsizetype *badPos = nullptr);

// Encodes text; characters the code page cannot hold become '?'. For texts that are
// informational only (protocols, file names shown to the user).
QByteArray encodeLossy(QStringView text);

// Encodes text or throws EConvertError naming the first character that does not fit.
QByteArray encode(QStringView text);

// The Unicode character of one byte.
char16_t toUnicode(unsigned char byte);

// The byte of one character, or -1 when the code page has none.
int fromUnicode(char16_t ch);

} // namespace cp1250
