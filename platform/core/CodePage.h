#pragma once
// The single-byte code page of a file's text: Windows-1250 (the code page of every file this
// program writes), or another one that a foreign file names (DOS 852, Windows-1252, ...).
// Every conversion between such bytes and QString goes through here (the Windows-1250 functions
// of Cp1250.h are this class for 1250). Other code pages come from the system's
// converters (ICU through Qt), turned into a table of 256 characters when the code page is made,
// so that converting text costs the same as for 1250.
//
// Bytes a code page leaves undefined decode to the character of the same value and encode back
// to it, so any byte string survives a decode/encode round trip unchanged.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <memory>
#include <optional>

class CodePage {
public:
    // Windows-1250.
    CodePage() = default;
    // The code page of a number as Windows numbers them (1250, 852, 1252, 437, ...); nullopt
    // when it is no single-byte code page this system can convert.
    static std::optional<CodePage> fromNumber(int number);

    int number() const;
    // "Windows-1250", "852", ... for messages.
    QString name() const;
    bool operator==(const CodePage &other) const { return number() == other.number(); }

    QString decode(QByteArrayView bytes) const;
    // Decodes up to the first NUL byte (fixed-size text fields padded with zeros).
    QString decodeZ(QByteArrayView bytes) const;
    // Encodes text; a character the code page cannot hold makes it return false and leaves the
    // index of that character in *badPos (when given).
    bool tryEncode(QStringView text, QByteArray &out, qsizetype *badPos = nullptr) const;
    // Characters the code page cannot hold become '?'.
    QByteArray encodeLossy(QStringView text) const;
    // Encodes text or throws EConvertError naming the first character that does not fit.
    QByteArray encode(QStringView text) const;
    // The character of one byte.
    char16_t toUnicode(unsigned char byte) const;
    // The byte of one character, or -1 when the code page has none.
    int fromUnicode(char16_t ch) const;
    // "znak 'X' nelze zapsat v kódové stránce N." for the character at `at` of `text`.
    QString unwritable(QStringView text, qsizetype at) const;

private:
    struct Map;
    std::shared_ptr<const Map> m_map; // null: Windows-1250
};
