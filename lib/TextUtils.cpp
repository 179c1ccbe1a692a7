/*
 * Turns texts into new texts or answers questions about them, keeping nothing between calls; the
 * only shared data is the constant table kPlain. AppendWithSep and SplitNameValue write through
 * reference parameters, while the other functions return their result by value. Small helpers
 * carry the larger ones: JoinWithSep decides for AppendWithSep, JoinConditions and ConstsToText
 * when a separator is due, and wordStart finds the word for NthWordStart and GetNthWord.
 * BookmarkToText and TextToBookmark are inverse directions of one format and share
 * isPlainBookmarkByte, so a change to one side needs the same change on the other.
 */
#include "lib/TextUtils.h"

#include "platform/core/Cp1250.h"
#include "platform/core/FormatSettings.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>

// --- Comparison and tests

bool SameTextCI(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool BeginsWith(const QString &text, const QString &prefix) {
    // Qt's startsWith is true for an empty prefix, so that case is excluded first.
    return !prefix.isEmpty() && text.startsWith(prefix);
}

bool EndsWith(const QString &text, const QString &suffix) {
    return text.endsWith(suffix);
}

bool IsDigitChar(QChar c) {
    // Only ASCII digits count; QChar::isDigit would also accept digits of other scripts, which the
    // bookmark and identifier tests must not let through.
    return c >= u'0' && c <= u'9';
}

bool IsDigitsOnly(QStringView text) {
    for (QChar c : text)
        if (!IsDigitChar(c))
            return false;
    return true;
}

bool IsIdentStartChar(QChar c) {
    // ASCII letters and the underscore only: an accented letter does not pass as part of an
    // identifier.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool IsIdentChar(QChar c) {
    return IsIdentStartChar(c) || IsDigitChar(c);
}

bool IsIntegerStr(const QString &text) {
    int v = 0;
    return TryStrToInt(text, v);
}

bool IsDateStr(const QString &text) {
    TDateTime d;
    return TryStrToDate(text, d);
}

bool IsFloatStr(const QString &text) {
    QString plain = text;
    plain.remove(FormatSettings::ThousandSeparator).remove(u' ');
    long double v = 0;
    return TryStrToFloat(plain, v);
}

int StrToIntZero(const QString &text) {
    int v = 0;
    // The result of the conversion is tested rather than v, so a failed conversion gives 0
    // whatever it left in v.
    return TryStrToInt(text, v) ? v : 0;
}

QChar FirstCharOf(const QString &text) {
    return text.isEmpty() ? QChar(0) : text.front();
}

QChar LastCharOf(const QString &text) {
    return text.isEmpty() ? QChar(0) : text.back();
}

// --- Building and changing texts

QString QuoteText(const QString &text) {
    QString inner = text;
    // Inner quotes are doubled before the outer ones are added, otherwise the enclosing pair would
    // be doubled too: it's becomes 'it''s'.
    inner.replace(u'\'', QLatin1String("''"));
    return u'\'' + inner + u'\'';
}

QString PadBlanks(const QString &text) {
    return u' ' + text + u' ';
}

QString CharString(QChar c, int count) {
    if (count <= 0 || c.isNull())
        return QString();
    return QString(count, c);
}

QString PadLeft(const QString &text, QChar c, int length) {
    // A text already long enough comes back whole, never cut; the early choice also keeps the fill
    // count positive. "7" padded with "0" to 3 gives "007".
    return text.size() >= length ? text : QString(length - text.size(), c) + text;
}

QString PadZeroLeft(const QString &text, int length) {
    return PadLeft(text, u'0', length);
}

QString PadSpaceRight(const QString &text, int length) {
    return text.leftJustified(length, u' ');
}

QString LeftChars(const QString &text, int count) {
    // QString::left returns the whole text for a negative count, hence the explicit test that
    // makes it empty.
    return count <= 0 ? QString() : text.left(count);
}

QString RightChars(const QString &text, int count) {
    return count <= 0 ? QString() : text.right(count);
}

QString CutLastCharIf(const QString &text, QChar c) {
    return !text.isEmpty() && text.back() == c ? text.chopped(1) : text;
}

QString AppendIfMissing(const QString &text, const QString &suffix) {
    // LastCharOf gives one character, so a suffix of two or more characters never matches and is
    // appended even when the text already ends with it. An empty text yields character 0 and
    // receives the suffix.
    return QString(LastCharOf(text)) == suffix ? text : text + suffix;
}

QString AddTrailingDot(const QString &text) {
    return AppendIfMissing(text, QStringLiteral("."));
}

QString UpperFirst(const QString &text) {
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

QString LowerFirst(const QString &text) {
    return text.isEmpty() ? text : text.front().toLower() + text.mid(1);
}

QString RemoveChar(const QString &text, QChar c) {
    QString out = text;
    return out.remove(c);
}

QString ReplaceAll(const QString &search, const QString &text, const QString &replacement) {
    // With an empty search text QString::replace would insert the replacement between all
    // characters; here the text stays unchanged.
    if (search.isEmpty())
        return text;
    QString out = text;
    return out.replace(search, replacement); // scans left to right, never re-reads output
}

QString CrLfToBlank(const QString &text) {
    QString out = text;
    return out.replace(QLatin1String("\r\n"), QLatin1String(" "));
}

QString FlattenText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
        // A blank is dropped when the output already ends in one, so line breaks and blanks merge
        // into a single run: "a\r\n b" gives "a b". Leading and trailing runs shrink to one blank
        // but do not vanish.
        if (c == u' ' && !out.isEmpty() && out.back() == u' ')
            continue;
        out += c;
    }
    return out;
}

QString RemovePrefix(const QString &prefix, const QString &text) {
    return BeginsWith(text, prefix) ? text.mid(prefix.size()) : text;
}

QString ReplaceLeadingChars(QChar c, const QString &text, QChar r) {
    QString out = text;
    // Stops at the first other character, so the length and any later c are kept: "0070" with
    // blanks for zeros gives two blanks and "70". A text made up of c alone is replaced entirely.
    for (qsizetype i = 0; i < out.size() && out[i] == c; ++i)
        out[i] = r;
    return out;
}

QString ReplaceTrailingChars(QChar c, const QString &text, QChar r) {
    QString out = text;
    for (qsizetype i = out.size() - 1; i >= 0 && out[i] == c; --i)
        out[i] = r;
    return out;
}

QString StripBoldTags(const QString &text) {
    if (!text.startsWith(QLatin1String("<b>")))
        return text;
    QString out = text.mid(3);
    if (out.endsWith(QLatin1String("</b>")))
        out.chop(4);
    return out;
}

QString JoinWithSep(const QString &a, const QString &b, const QString &sep) {
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + sep + b;
}

QString &AppendWithSep(QString &a, const QString &sep, const QString &b) {
    // The joined text is built completely before it is assigned, so b or sep may be the same
    // object as a. While a is empty no separator is written, which lets loops start from an empty
    // text.
    a = JoinWithSep(a, b, sep);
    return a;
}

QString JoinConditions(const QString &a, const QString &op, const QString &b) {
    if (a.isEmpty() || b.isEmpty())
        return JoinWithSep(a, b, op);
    // The brackets keep an operator inside a or b from binding across op. The three-argument arg
    // fills all places in one pass, so a "%1" inside a condition is not taken for a placeholder.
    return QStringLiteral("(%1)%2(%3)").arg(a, op, b);
}

void SplitNameValue(const QString &text, QString &name, QString &value) {
    // Later equal signs belong to the value: "a=b=c" gives "a" and "b=c". The name must not be the
    // same object as the text, because it is written before the value is read.
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) {
        name.clear();
        value = text.trimmed();
        return;
    }
    name = text.left(eq).trimmed();
    value = text.mid(eq + 1).trimmed();
}

QString ValueOfPair(const QString &text) {
    QString name, value;
    SplitNameValue(text, name, value);
    return value;
}

QString BoolToAnoNe(bool value) {
    return value ? QStringLiteral("ano") : QStringLiteral("ne");
}

QString ConstsToText(const QVariantList &values, const QString &sep) {
    QString out;
    for (const QVariant &v : values) {
        QString text;
        // The flag covers pointers to any QObject subclass, not just QObject itself. A null
        // pointer gives an empty text, which AppendWithSep then leaves out together with its
        // separator.
        if (v.metaType().flags() & QMetaType::PointerToQObject) {
            const QObject *o = v.value<QObject *>();
            text = o ? QString::fromLatin1(o->metaObject()->className()) : QString();
        } else if (v.metaType().id() == QMetaType::Bool) {
            // Tested ahead of the general case, where QVariant would write "true" or "false".
            text = BoolToAnoNe(v.toBool());
        } else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            text = FloatToStr(v.toDouble());
        } else {
            text = v.toString(); // kinds without a text form give "" and are skipped
        }
        AppendWithSep(out, sep, text);
    }
    return out;
}

qsizetype NthCharPos(QChar c, const QString &text, int n) {
    if (n <= 0)
        return 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == c && --n == 0)
            return i + 1;
    return 0;
}

// --- Words

namespace {

// Start (0-based) of the n-th word, -1 when there are fewer words.
qsizetype wordStart(int n, const QString &text, const QString &delimiters) {
    if (n <= 0)
        return -1;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool delim = delimiters.contains(text[i]);
        // A word begins where a non-delimiter follows a delimiter or the start of the text, and
        // only there is n lowered. Adjacent delimiters therefore create no empty words: in
        // "ab,,cd" with "," the second word starts at index 4.
        if (!delim && !inWord && --n == 0)
            return i;
        inWord = !delim;
    }
    return -1;
}

} // namespace

int CountWords(const QString &text, const QString &delimiters) {
    int count = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool delim = delimiters.contains(c);
        if (!delim && !inWord)
            ++count;
        inWord = !delim;
    }
    return count;
}

qsizetype NthWordStart(int n, const QString &text, const QString &delimiters) {
    // Adding 1 turns the 0-based index into a position from 1 and at the same time -1 into 0, "not
    // found".
    return wordStart(n, text, delimiters) + 1;
}

QString GetNthWord(int n, const QString &text, const QString &delimiters) {
    const qsizetype start = wordStart(n, text, delimiters);
    if (start < 0)
        return QString();
    qsizetype end = start;
    while (end < text.size() && !delimiters.contains(text[end]))
        ++end;
    return text.mid(start, end - start);
}

// --- Plain letters

namespace {

// Plain letter of each Windows-1250 byte from 0x80 on; 0 where there is none.
constexpr std::array<char, 128> kPlain = [] {
    // Zero-filled first, so a byte missing from the list below means "no plain letter".
    std::array<char, 128> t{};
    struct Pair {
        unsigned char byte;
        char plain;
    };
    constexpr Pair pairs[] = {
        {0x8A, 'S'}, {0x8D, 'T'}, {0x8E, 'Z'}, {0x9A, 's'}, {0x9D, 't'}, {0x9E, 'z'}, {0xBC, 'L'},
        {0xBE, 'l'}, {0xC0, 'R'}, {0xC1, 'A'}, {0xC4, 'A'}, {0xC5, 'L'}, {0xC8, 'C'}, {0xC9, 'E'},
        {0xCC, 'E'}, {0xCD, 'I'}, {0xCF, 'D'}, {0xD2, 'N'}, {0xD3, 'O'}, {0xD4, 'O'}, {0xD6, 'O'},
        {0xD8, 'R'}, {0xD9, 'U'}, {0xDA, 'U'}, {0xDC, 'U'}, {0xDD, 'Y'}, {0xE0, 'r'}, {0xE1, 'a'},
        {0xE4, 'a'}, {0xE5, 'l'}, {0xE8, 'c'}, {0xE9, 'e'}, {0xEC, 'e'}, {0xED, 'i'}, {0xEF, 'd'},
        {0xF2, 'n'}, {0xF3, 'o'}, {0xF4, 'o'}, {0xF6, 'o'}, {0xF8, 'r'}, {0xF9, 'u'}, {0xFA, 'u'},
        {0xFC, 'u'}, {0xFD, 'y'},
    };
    for (const Pair &p : pairs)
        t[p.byte - 0x80] = p.plain;
    return t;
}();

} // namespace

QChar PlainLetterOf(QChar c) {
    const int byte = cp1250::fromUnicode(c.unicode());
    // Results below 0x80, negative ones included, must leave here, since the table index would be
    // negative.
    if (byte < 0x80)
        return QChar(0);
    return QChar(char16_t(kPlain[byte - 0x80]));
}

QString RemoveDiacritics(const QString &text) {
    QString out = text;
    for (QChar &c : out) {
        // One character is exchanged for one, so the length and all positions in the text stay the
        // same.
        const QChar plain = PlainLetterOf(c);
        if (!plain.isNull())
            c = plain;
    }
    return out;
}

// --- Codes

QString IncAlphaNumCode(const QString &code) {
    QString out = code;
    // Works from the right like a counter with carry: the first character that can be raised ends
    // the loop, and those at their limit wrap and pass the carry left. "B-9" becomes "C-0", the
    // hyphen being stepped over.
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        const char16_t c = out[i].unicode();
        if ((c >= u'0' && c <= u'8') || (c >= u'A' && c <= u'Y') || (c >= u'a' && c <= u'y')) {
            out[i] = QChar(char16_t(c + 1));
            return out;
        }
        if (c == u'9')
            out[i] = u'0';
        else if (c == u'Z')
            out[i] = u'A';
        else if (c == u'z')
            out[i] = u'a';
        // any other character stays and passes the carry on
    }
    // Reached when no character could absorb the carry, so the code grows by one: "99" has become
    // "00" and gives "100". An empty code gives "1".
    return u'1' + out;
}

// --- Bookmarks

namespace {

bool isPlainBookmarkByte(int b) {
    // Leaves out control bytes, "#" (35) and "$" (36), which introduce codes, and the digits,
    // which stand for the bytes 0 to 9. That keeps the text unambiguous when read back.
    return (b >= 32 && b <= 34) || (b >= 37 && b <= 255 && !(b >= '0' && b <= '9'));
}

} // namespace

QString BookmarkToText(const QByteArray &data) {
    QString out;
    for (char ch : data) {
        // char may be signed; without the cast, bytes from 0x80 on would be negative and fail the
        // range tests.
        const int b = static_cast<unsigned char>(ch);
        // Codes have a fixed width and need no terminator: one bare digit, or "$" with two digits,
        // or "#" with three. The bytes 0, 65, 36 give "0A$36", and the digit character "5" (byte
        // 53) gives "$53".
        if (isPlainBookmarkByte(b))
            out += QChar(cp1250::toUnicode(static_cast<unsigned char>(b)));
        else if (b < 10)
            out += QString::number(b);
        else if (b < 100)
            out += u'$' + QString::number(b);
        else
            out += u'#' + QString::number(b);
    }
    return out;
}

QByteArray TextToBookmark(const QString &text) {
    // Must come first: the word consists of plain characters and would otherwise decode to twelve
    // bytes.
    if (text == QLatin1String("NullBookmark"))
        return QByteArray();
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        int width = 0;
        if (c == u'$')
            width = 2;
        else if (c == u'#')
            width = 3;
        if (width > 0 || IsDigitChar(c)) {
            const QString code = width > 0 ? text.mid(i + 1, width) : QString(c);
            // Rejects a code cut short by the end of the text, one with a non-digit, and a
            // three-digit value beyond a byte. Any such error discards the bytes decoded so far.
            if (code.size() != qMax(width, 1) || !IsDigitsOnly(code) || code.toInt() > 255)
                return QByteArray();
            out += char(code.toInt());
            // Skips the digits of the code; the loop's own step passes the mark or the single
            // digit.
            i += width;
            continue;
        }
        const int b = cp1250::fromUnicode(c.unicode());
        if (!isPlainBookmarkByte(b))
            return QByteArray(); // a control character: not a bookmark text
        out += char(b);
    }
    return out;
}

QString EscapeKeyText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u';')
            out += u'\\';
        out += c;
    }
    return out;
}
