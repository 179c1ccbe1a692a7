#pragma once
// Tokens of the local SQL dialect: words, 'strings', "quoted names", numbers, :parameters,
// ? placeholders and operators. Keywords are plain words; the parser compares them without
// regard to letter case. Blanks are optional between tokens ("(a=1)and(b=2)", "'x'ORDER BY").

#include <QtCore/QString>

#include <vector>

namespace sql {

enum class TokenKind {
    End,
    Word,        // identifier or keyword
    QuotedName,  // "text": a field or table name, or a table path
    String,      // 'text' ('' stands for one quote)
    Number,      // 12, 12.5, .5, 1E3
    Param,       // :Name (text holds the name)
    Placeholder, // ?
    Symbol,      // ( ) , . ; * + - / = <> != < <= > >= ||
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    int pos = 0; // offset in the statement, for messages
    // Whether blanks or comments stood right before this token.
    bool spaceBefore = false;
};

// Splits a statement into tokens. Throws EDatabaseError for an unterminated string or name
// and for a character that belongs to no token.
std::vector<Token> tokenize(const QString &text);

} // namespace sql
