#pragma once
// The expression language of the statement formulas and the calculator: its tokens, the tree
// of TEvalNode that the parser builds, and the recursive-descent parser TQParser.
//
// Literals are read by fixed rules, never by the machine's locale: "." is the decimal point
// (1.5, 1E5, 1e-5, 1.5E3), a date is day.month.year (1.5.2002), a time h:mm or h:mm:ss[.zzz].
// An integer beyond 32 bits is read as a real. Strings are in single quotes ('it''s', escapes
// \\, \65 = "A"); comments in braces, nested. Identifiers (letters, also the Czech and Slovak
// accented ones, digits, "_") are upper-cased; DIV and MOD are keywords.
//
// Grammar, lowest precedence first:
//   expression = or { ("<=>" | "=>") or }        or = and { "|" and }
//   and = comparison { "&" comparison }          comparison = sum { (= <> > >= < <=) sum }
//   sum = term { ("+" | "-") term }              term = unary { (DIV MOD / *) unary }
//   unary = [ "-" | "^" ] primary                primary = reference [ ".." literal ] | literal | "(" expression ")"
//   reference = identifier [ "." reference | "(" expression { "," expression } ")" ]
//
// Every syntax or lexical error is reported to OnError (by default an error box) with the
// position ("pozice: %d", or "řádek: %d, pozice: %d" in a text of several lines) and makes
// the parse fail. Text after a complete expression is an error; so is nesting deeper than
// kMaxNesting levels.

#include "lib/EvalValue.h"
#include "lib/StatementEnvironment.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

// Token codes; the same codes are the node kinds of the tree.
enum TTokenCode : quint8 {
    tcDiv = 0,
    tcMod,
    tcIdentifier,
    tcInteger,
    tcReal,
    tcDate,
    tcTime,
    tcString,
    tcEnd,
    tcComma,
    tcPoint,
    tcRange,
    tcNot,
    tcAnd,
    tcOr,
    tcSlash,
    tcStar,
    tcPlus,
    tcMinus,
    tcLParen, // also the node of a function call
    tcRParen,
    tcEquivalence,
    tcImplication,
    tcEqual,
    tcNotEqual,
    tcGreater,
    tcGreaterEqual,
    tcLess,
    tcLessEqual,
    tcCount
};

// The name of a token in syntax messages ("identifikátor", "<konec>", "+", ...).
QString TokenDisplayName(TTokenCode code);

struct TToken {
    TTokenCode Code = tcEnd;
    // As read: identifiers upper-cased, strings without quotes and with escapes resolved.
    QString Text;
    // Integer literals hold a qint32, reals a double, dates and times a TEvalDate.
    TEvalValue Value;
};

// One node of the tree; it owns its children.
class TEvalNode {
public:
    TEvalNode(TToken token, std::unique_ptr<TEvalNode> left, std::unique_ptr<TEvalNode> right);
    // Frees the subtrees without recursion, so that no tree is too deep to free.
    ~TEvalNode();
    TEvalNode(const TEvalNode &) = delete;
    TEvalNode &operator=(const TEvalNode &) = delete;

    TToken Token;
    std::unique_ptr<TEvalNode> Left;
    std::unique_ptr<TEvalNode> Right;
    // Levels of the tree below and including this node.
    int Height = 1;

    TTokenCode Code() const { return Token.Code; }

    // The value of the tree; errors are raised.
    TEvalValue Evaluate(const TEvalEnvironment &env) const;
    // Evaluate; an error is shown in an error box and the value is empty.
    TEvalValue EvaluateShowError(const TEvalEnvironment &env) const;
    // Checks a row formula of a statement before anything is computed: the rows and accounts
    // it names exist (the statement records the rows in zavislosti; pouzivaRadky tells that
    // rows are used; warnings of the schedule are added to varovani). An error is shown as
    // "Chyba na řádku <radek>. ..." and gives false.
    bool Check(const TEvalEnvironment &env, QStringList &zavislosti, bool &pouzivaRadky, QString &varovani,
               const QString &radek) const;
};

class TQParser {
public:
    static constexpr int kMaxNesting = 200;

    TQParser();
    // Shows errors in an error box (caption: the application title) unless replaced.
    std::function<void(const QString &message)> OnError;

    // The tree of the text; null with failed false for a text with nothing to compute (empty,
    // blanks, comments only); null with failed true after an error that has been reported.
    std::unique_ptr<TEvalNode> Parse(const QString &text, bool &failed);
    // The tokens of a text, the end of text last; lexical errors are reported as in a parse.
    std::vector<TToken> Tokenize(const QString &text);

private:
    using TSet = quint32;
    static constexpr TSet bit(TTokenCode c) { return TSet(1) << c; }

    void start(const QString &text);
    QChar readChar();
    void stepBack();
    void nextToken();
    void lexNumber();
    void lexString();
    void skipComment();
    QString positionText() const;
    void error(const QString &message);
    void syntaxError(TSet acceptable);
    bool check(TSet acceptable, TSet follow);
    void skipTo(TSet set);
    void requireClose(TSet follow);
    bool enter();
    std::unique_ptr<TEvalNode> makeNode(TToken token, std::unique_ptr<TEvalNode> left,
                                        std::unique_ptr<TEvalNode> right);

    std::unique_ptr<TEvalNode> expression(TSet follow);
    std::unique_ptr<TEvalNode> orRule(TSet follow);
    std::unique_ptr<TEvalNode> andRule(TSet follow);
    std::unique_ptr<TEvalNode> comparison(TSet follow);
    std::unique_ptr<TEvalNode> sum(TSet follow);
    std::unique_ptr<TEvalNode> term(TSet follow);
    std::unique_ptr<TEvalNode> unary(TSet follow);
    std::unique_ptr<TEvalNode> primary(TSet follow);
    std::unique_ptr<TEvalNode> reference(TSet follow);
    std::unique_ptr<TEvalNode> range(std::unique_ptr<TEvalNode> left, TSet follow);
    std::unique_ptr<TEvalNode> arguments(TSet follow);
    std::unique_ptr<TEvalNode> literal(TSet follow);
    std::unique_ptr<TEvalNode> binaryLevel(TSet ops, TSet follow,
                                           std::unique_ptr<TEvalNode> (TQParser::*operand)(TSet));

    QString m_text;
    qsizetype m_pos = 0;
    bool m_hasLineFeed = false;
    bool m_error = false;
    int m_depth = 0;
    TToken m_token;
};

// Parses and evaluates a text without an environment (the calculator). True with the value
// (empty for a text with nothing to compute); false with the empty value when the text does
// not parse (the error has been reported through OnError of the parser, an error box by
// default). An evaluation error is shown and gives true with the empty value.
bool EvaluateText(const QString &text, TEvalValue &value,
                  const std::function<void(const QString &)> &onError = nullptr);

// The calculator's reading of a typed text: a comma between two digits is a decimal comma
// ("1,5*2"), except directly inside the parentheses of a function call, where it separates
// arguments ("MAX(1,2)"); commas in strings and comments stay as typed.
QString DecimalCommasToPoints(const QString &text);

// A row reference of a statement: the statement code, the row, whether the value of the
// last period is meant, and the reference as text ("KOD.ROW" or "KOD.ROW.LAST").
struct TRowReference {
    QString Kod;
    QString Radek;
    bool Last = false;
    QString Text;
};
// R10, V2.R10, R10.LAST, V2.R10.LAST; anything else, or a row that is no row symbol, fails.
// A bare row takes the code of the statement (empty without one).
bool ResolveRowReference(const TEvalNode *node, const TVykaz *vykaz, TRowReference &ref);

// Appends a line after CR LF; an empty text becomes the line; an empty line changes nothing.
void AddLine(QString &text, const QString &line);
