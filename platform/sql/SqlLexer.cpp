/*
 * Cuts a statement into a flat list of tokens in one pass from left to right, the first characters
 * of a token deciding its kind. Blanks and comments give no token but leave a mark on the one
 * after them. An error is thrown at once with the offset where the offending token or comment
 * starts. A finished list ends with an End token, which the parser uses as its stop.
 */
#include "platform/sql/SqlLexer.h"

#include "platform/sql/SqlError.h"

namespace sql {
namespace {

bool isWordStart(QChar c) {
    // isLetter covers letters of any alphabet, so accented names need no quotes.
    return c.isLetter() || c == u'_' || c == u'$' || c == u'#';
}
bool isWordChar(QChar c) {
    return isWordStart(c) || c.isDigit();
}

} // namespace

std::vector<Token> tokenize(const QString &text) {
    std::vector<Token> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool space = false;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            space = true;
            continue;
        }
        if (c == u'-' && i + 1 < n && text[i + 1] == u'-') { // comment to the end of the line
            // Stops on the line break without consuming it; the next round skips it as a blank.
            while (i < n && text[i] != u'\n')
                ++i;
            space = true;
            continue;
        }
        if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                throwSyntaxError(text, int(i), QStringLiteral("neukončený komentář"));
            i = end + 2;
            space = true;
            continue;
        }
        Token t;
        t.pos = int(i);
        t.spaceBefore = space;
        space = false;
        if (c == u'\'' || c == u'"') {
            // 'string' or "name"; a doubled quote stands for one
            t.kind = c == u'\'' ? TokenKind::String : TokenKind::QuotedName;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    throwSyntaxError(text, int(i),
                                     c == u'\'' ? QStringLiteral("neukončený řetězec")
                                                : QStringLiteral("neukončený název v uvozovkách"));
                if (text[j] == c) {
                    // In 'it''s' the first inner quote has a twin: one quote is added and both are
                    // skipped. The last quote has none and ends the token.
                    if (j + 1 < n && text[j + 1] == c) {
                        t.text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                t.text += text[j++];
            }
            i = j + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            t.kind = TokenKind::Number;
            qsizetype j = i;
            while (j < n && text[j].isDigit())
                ++j;
            if (j < n && text[j] == u'.') {
                ++j;
                while (j < n && text[j].isDigit())
                    ++j;
            }
            // An exponent counts only when a digit follows, as j moves on only then: "1E3" is one
            // number, while "12E" gives the number 12 and the word E.
            if (j < n && (text[j] == u'e' || text[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (text[k] == u'+' || text[k] == u'-'))
                    ++k;
                if (k < n && text[k].isDigit()) {
                    while (k < n && text[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            t.text = text.mid(i, j - i);
            i = j;
        } else if (isWordStart(c)) {
            t.kind = TokenKind::Word;
            qsizetype j = i + 1;
            while (j < n && isWordChar(text[j]))
                ++j;
            t.text = text.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && (isWordChar(text[i + 1]) || text[i + 1] == u'"')) {
            // Unlike a plain word, a parameter name may start with a digit (:1). In the quoted
            // form the next quote ends the name; doubled quotes have no special meaning there.
            t.kind = TokenKind::Param;
            if (text[i + 1] == u'"') {
                const qsizetype end = text.indexOf(u'"', i + 2);
                if (end < 0)
                    throwSyntaxError(text, int(i), QStringLiteral("neukončený název parametru"));
                t.text = text.mid(i + 2, end - i - 2);
                i = end + 1;
            } else {
                qsizetype j = i + 1;
                while (j < n && isWordChar(text[j]))
                    ++j;
                t.text = text.mid(i + 1, j - i - 1);
                i = j;
            }
        } else if (c == u'?') {
            t.kind = TokenKind::Placeholder;
            t.text = c;
            ++i;
        } else {
            t.kind = TokenKind::Symbol;
            // Pairs are tried before single characters, or "<=" would fall apart into "<" and "=".
            // Since != is stored as <>, the parser needs to know one spelling only.
            const QString two = text.mid(i, 2);
            if (two == u"<>" || two == u"!=" || two == u"<=" || two == u">=" || two == u"||") {
                t.text = two == u"!=" ? QStringLiteral("<>") : two;
                i += 2;
            } else if (QStringLiteral("(),.;*+-/=<>").contains(c)) {
                t.text = c;
                ++i;
            } else {
                throwSyntaxError(text, int(i), QStringLiteral("nečekaný znak „%1“").arg(c));
            }
        }
        out.push_back(std::move(t));
    }
    // Its position is the text length, so an error at the end points just behind the last
    // character.
    Token end;
    end.kind = TokenKind::End;
    end.pos = int(n);
    end.spaceBefore = space;
    out.push_back(end);
    return out;
}

} // namespace sql
