/*
 * Converts between RTF bytes and a QTextDocument in both directions. TRtfReader walks the bytes
 * once, keeping a stack of group states; visible characters collect in m_pending and Flush writes
 * them with the state on top of the stack, so a change of format or group must flush first.
 * WriteRtf gathers the body and its colours, then puts the header with the colour table in front.
 * SetRichOrPlainText picks the reader or plain text by IsRtfText.
 */
#include "platform/ui/RtfText.h"

#include "platform/core/CodePage.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <vector>

namespace {

// The character state of one group; a group starts with its parent's state.
struct TRtfState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // \fs counts half points: \fs24 makes 12 points.
    int halfPoints = 0; // 0: the document's size
    int colorIndex = 0; // 0: the default colour
    int skipAfterUnicode = 1;
    // The group is a destination whose text is not shown (font table, pictures, "\*" groups).
    bool hidden = false;
    // Set for the table's own group only; Run clears it in nested groups, while hidden passes down
    // to them.
    bool colorTable = false;
};

class TRtfReader {
public:
    TRtfReader(QByteArrayView rtf, QTextDocument &document)
        : m_in(rtf), m_document(document), m_cursor(&document) {}

    // The base state pushed here is never popped, so State always has a top element. Input without
    // an opening brace is read from its first byte.
    void Run() {
        m_document.clear();
        m_cursor = QTextCursor(&m_document);
        m_stack.push_back(TRtfState{});
        // Nothing before the outermost group is text.
        m_pos = qMax<qsizetype>(0, m_in.indexOf('{'));
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos];
            if (c == '{') {
                ++m_pos;
                Flush();
                m_stack.push_back(m_stack.back());
                m_stack.back().colorTable = false;
                continue;
            }
            if (c == '}') {
                ++m_pos;
                // The text belongs to the closing group, so it is written before the pop brings
                // back the parent's format.
                Flush();
                if (m_stack.size() > 1)
                    m_stack.pop_back();
                continue;
            }
            if (c == '\\') {
                ControlWord();
                continue;
            }
            ++m_pos;
            if (c == '\r' || c == '\n')
                continue;
            if (m_stack.back().colorTable) {
                if (c == ';')
                    EndColor();
                continue;
            }
            AddChar(m_codePage.toUnicode(static_cast<unsigned char>(c)));
        }
        Flush();
    }

private:
    TRtfState &State() { return m_stack.back(); }

    void AddChar(QChar ch) {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        if (State().hidden)
            return;
        m_pending += ch;
    }

    // Writes the collected text with the format of the group it belongs to.
    void Flush() {
        if (m_pending.isEmpty())
            return;
        const TRtfState &s = m_stack.back();
        QTextCharFormat format;
        format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(s.italic);
        format.setFontUnderline(s.underline);
        if (s.halfPoints > 0)
            format.setFontPointSize(s.halfPoints / 2.0);
        // An index outside the table, or an entry without components such as the usual empty first
        // one, leaves the document's default colour.
        if (s.colorIndex > 0 && s.colorIndex < int(m_colors.size()) && m_colors[s.colorIndex].isValid())
            format.setForeground(m_colors[s.colorIndex]);
        // Paragraph ends are written once text follows them: a final one adds no empty line.
        for (; m_pendingBlocks > 0; --m_pendingBlocks)
            m_cursor.insertBlock();
        m_cursor.insertText(m_pending, format);
        m_pending.clear();
    }

    // Counts the paragraph end instead of writing it. In a\par\par b the first call writes a, the
    // second finds nothing pending, and the two counted ends become two blocks just before b.
    void NewParagraph() {
        Flush();
        if (!State().hidden)
            ++m_pendingBlocks;
    }

    // Closes one table entry at its semicolon. From ;\red255; the first entry is an invalid
    // QColor, meaning the default colour, and the second is red, since components not given stay
    // 0.
    void EndColor() {
        m_colors.push_back(m_colorSet ? m_color : QColor());
        m_color = QColor(0, 0, 0);
        m_colorSet = false;
    }

    // One control word or control symbol at m_pos (the backslash).
    void ControlWord() {
        ++m_pos;
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            switch (c) {
            case '\\':
            case '{':
            case '}':
                AddChar(QLatin1Char(c));
                break;
            case '~':
                AddChar(QChar(0x00A0));
                break;
            case '_':
                AddChar(QChar(0x2011));
                break;
            case '\'':
                HexByte();
                break;
            case '*':
                State().hidden = true;
                break;
            // A backslash before a line break acts as \par. Of CR LF the LF is left for Run, which
            // ignores it.
            case '\r':
            case '\n':
                NewParagraph();
                break;
            default:
                break; // "\-" optional hyphen and unknown symbols
            }
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && IsLetter(m_in[m_pos]))
            ++m_pos;
        const QByteArray word = m_in.sliced(start, m_pos - start).toByteArray();
        bool hasParam = false;
        int param = 0;
        bool negative = false;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        qint64 value = 0;
        while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            hasParam = true;
            // Past this size digits are consumed but no longer counted, so a long run neither
            // overflows qint64 nor appears as text.
            if (value < 1000000000)
                value = value * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        param = int(negative ? -value : value);
        // One space ends a control word and is part of it; a second one is text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        Apply(word, hasParam, param);
    }

    void HexByte() {
        // A sequence cut off by the end of the input adds nothing and ends the reading.
        if (m_pos + 2 > m_in.size()) {
            m_pos = m_in.size();
            return;
        }
        bool ok = false;
        const int byte = m_in.sliced(m_pos, 2).toByteArray().toInt(&ok, 16);
        m_pos += 2;
        if (ok)
            AddChar(m_codePage.toUnicode(static_cast<unsigned char>(byte)));
    }

    void Apply(const QByteArray &word, bool hasParam, int param) {
        TRtfState &s = State();
        // \b and \b1 switch on, \b0 switches off.
        const bool on = !hasParam || param != 0;
        if (word == "par" || word == "sect") {
            NewParagraph();
        } else if (word == "line") {
            AddChar(QChar::LineSeparator);
        } else if (word == "tab") {
            AddChar(QLatin1Char('\t'));
        } else if (word == "cell") {
            AddChar(QLatin1Char('\t'));
        } else if (word == "row") {
            NewParagraph();
        } else if (word == "emdash") {
            AddChar(QChar(0x2014));
        } else if (word == "endash") {
            AddChar(QChar(0x2013));
        } else if (word == "bullet") {
            AddChar(QChar(0x2022));
        } else if (word == "lquote" || word == "rquote") {
            AddChar(word == "lquote" ? QChar(0x2018) : QChar(0x2019));
        } else if (word == "ldblquote" || word == "rdblquote") {
            AddChar(word == "ldblquote" ? QChar(0x201C) : QChar(0x201D));
        } else if (word == "u" && hasParam) {
            // RTF writes units above 32767 as negative numbers: -3913 plus 65536 gives 61623.
            // Characters beyond 16 bits arrive as two such units, which join in m_pending. The
            // unit bypasses AddChar, so a fallback count still open cannot swallow it.
            const char16_t unit = char16_t(param < 0 ? param + 65536 : param);
            if (!s.hidden)
                m_pending += QChar(unit);
            m_skip = s.skipAfterUnicode;
            return;
        } else if (word == "uc") {
            s.skipAfterUnicode = qMax(0, param);
        } else if (word == "ansicpg" && hasParam) {
            // An unknown page number keeps the page in use.
            if (const auto page = CodePage::fromNumber(param))
                m_codePage = *page;
        } else if (word == "b" || word == "i" || word == "ul" || word == "ulnone" || word == "plain" ||
                   word == "fs" || word == "cf") {
            // Text gathered so far keeps the old format, so it goes out before the state changes.
            Flush();
            if (word == "b")
                s.bold = on;
            else if (word == "i")
                s.italic = on;
            else if (word == "ul")
                s.underline = on;
            else if (word == "ulnone")
                s.underline = false;
            else if (word == "fs")
                s.halfPoints = hasParam ? param : 0;
            else if (word == "cf")
                s.colorIndex = hasParam ? param : 0;
            else {
                s.bold = s.italic = s.underline = false;
                s.halfPoints = 0;
                s.colorIndex = 0;
            }
        } else if (word == "colortbl") {
            // A new table replaces the old one, as \cf counts entries from its start.
            s.colorTable = true;
            s.hidden = true;
            m_colors.clear();
        } else if (word == "red" || word == "green" || word == "blue") {
            // Components count only directly inside the table's group.
            if (s.colorTable) {
                m_colorSet = true;
                const int v = qBound(0, param, 255);
                if (word == "red")
                    m_color.setRed(v);
                else if (word == "green")
                    m_color.setGreen(v);
                else
                    m_color.setBlue(v);
            }
        } else if (word == "fonttbl" || word == "stylesheet" || word == "info" || word == "pict" ||
                   word == "object" || word == "header" || word == "footer" || word == "footnote" ||
                   word == "filetbl" || word == "listtable" || word == "listoverridetable" ||
                   word == "revtbl" || word == "generator" || word == "xmlnstbl" || word == "themedata" ||
                   word == "colorschememapping" || word == "latentstyles" || word == "datastore" ||
                   word == "bkmkstart" || word == "bkmkend" || word == "fldinst") {
            s.hidden = true;
        }
        // Every other control word (fonts, paragraph and page formats) changes nothing shown.
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    QTextDocument &m_document;
    QTextCursor m_cursor;
    std::vector<TRtfState> m_stack;
    CodePage m_codePage;
    QString m_pending;
    int m_skip = 0;
    int m_pendingBlocks = 0;
    std::vector<QColor> m_colors;
    QColor m_color = QColor(0, 0, 0);
    bool m_colorSet = false;
};

void AppendEscaped(QByteArray &out, const QString &text) {
    // The default page has to match the \ansicpg1250 that WriteRtf puts in the header, as readers
    // decode the \'xx bytes through it.
    const CodePage page;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n') {
            out += "\\line ";
        } else if (u == 0x00A0) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u < 0x20) {
            continue;
        } else if (const int byte = page.fromUnicode(u); byte >= 0x80) {
            // A character of the code page becomes its byte, č for instance \'e8; one the page
            // lacks goes to the branch below.
            out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
        } else {
            // "\uN" takes a signed 16-bit number; "?" (as a byte) is the fallback for older
            // readers.
            out += "\\u" + QByteArray::number(qint16(u)) + "\\'3f";
        }
    }
}

} // namespace

bool IsRtfText(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.sliced(i).startsWith("{\\rtf");
}

void ReadRtf(QByteArrayView rtf, QTextDocument &document) {
    TRtfReader(rtf, document).Run();
}

QByteArray WriteRtf(const QTextDocument &document) {
    // The colours the text uses, in the order of their first use; index 0 is the default.
    std::vector<QColor> colors;
    // Numbers start at 1 because the table written below opens with an empty entry: the first new
    // colour is pushed, and the size, 1, is its index.
    auto colorIndex = [&colors](const QColor &color) {
        for (size_t i = 0; i < colors.size(); ++i)
            if (colors[i] == color)
                return int(i) + 1;
        colors.push_back(color);
        return int(colors.size());
    };
    // The body comes first because the header's table needs the colours found in it.
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat f = fragment.charFormat();
            QByteArray codes;
            if (f.fontWeight() >= QFont::Bold)
                codes += "\\b";
            if (f.fontItalic())
                codes += "\\i";
            if (f.fontUnderline())
                codes += "\\ul";
            // Half points again: 10.5 points become \fs21.
            if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
                codes += "\\fs" + QByteArray::number(qRound(f.fontPointSize() * 2));
            if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
                codes += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
            if (codes.isEmpty()) {
                AppendEscaped(body, fragment.text());
            } else {
                // The braces confine the codes to this fragment, so nothing has to be switched off
                // after it.
                body += '{' + codes + ' ';
                AppendEscaped(body, fragment.text());
                body += '}';
            }
        }
        // Paragraph marks stand between blocks; the last block's comes with the closing text, and
        // TRtfReader adds no empty line for it.
        if (block.next().isValid())
            body += "\\par\r\n";
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}";
    if (!colors.empty()) {
        out += "{\\colortbl ;";
        for (const QColor &c : colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ';';
        out += '}';
    }
    out += "\r\n\\uc1\\pard\\plain\\f0 ";
    out += body;
    out += "\\par\r\n}\r\n";
    return out;
}

// Plain text is set from the QString itself, so what the lossy encoding loses matters to the RTF
// branch only.
void SetRichOrPlainText(QTextDocument &document, const QString &text) {
    // Characters outside 7 bits in an RTF text stand for bytes of its code page.
    const QByteArray bytes = CodePage().encodeLossy(text);
    if (IsRtfText(bytes))
        ReadRtf(bytes, document);
    else
        document.setPlainText(text);
}
