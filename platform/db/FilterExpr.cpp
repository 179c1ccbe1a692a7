/*
 * Compiles a filter text into a tree of nodes that is then evaluated against record buffers. Parse
 * runs a recursive-descent parser with one current token, which advance() reads from the text;
 * each grammar level returns a node, and makeCompare chooses the node for a comparison and
 * converts its literal. Errors in syntax, field names or literal types are thrown during parsing
 * as EDBEngineError. Eval then only reads values by field number and answers true or false, so
 * what can be prepared once, such as converted literals and search patterns, is prepared when the
 * nodes are built.
 */
#include "platform/db/FilterExpr.h"

#include "platform/core/LikePattern.h"
#include "platform/db/DbConsts.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TField.h"
#include "platform/db/TRecordBuffer.h"

#include <QtCore/QStringMatcher>

#include <vector>

namespace filterexpr {

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

bool isTextType(TFieldType t) {
    return t == ftString || t == ftMemo || t == ftFmtMemo;
}

// Whole numbers match a LIKE pattern by their digits ("12%" takes 12, 120, 1234).
bool isWholeNumberType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc;
}

// --- operands ------------------------------------------------------------------------------

// Evaluation reads stored fields by number only, so the tree never touches a field object
// (which its owner may destroy while the dataset is open).
struct Operand {
    // Valid only while the tree is being built. CompareNode keeps its operands, this pointer
    // included, but looks through it in its constructor only; Eval must go on using fieldNo.
    const TField *field = nullptr; // a stored field (used while parsing), or
    int fieldNo = -1;
    QVariant literal;    // a literal (already of the compared type when possible)
    bool isText = false; // the literal was written in quotes

    // A negative fieldNo marks a literal, which is returned as it is, without conversion to
    // `type`. A stored value is converted for each record and comes back invalid when it is Null
    // or does not fit the type.
    QVariant value(const TRecordBuffer &rec, TFieldType type) const {
        if (fieldNo < 0)
            return literal;
        return fieldconv::ToFieldType(rec.GetValue(fieldNo), type);
    }
};

// --- nodes ---------------------------------------------------------------------------------

// A whole chain of AND (or of OR) in one node: long chains (the conditions of many marked
// records) evaluate without recursion.
class ChainNode : public Node {
public:
    ChainNode(bool isAnd, std::vector<std::unique_ptr<Node>> terms)
        : m_and(isAnd), m_terms(std::move(terms)) {}
    bool Eval(const TRecordBuffer &rec) const override {
        // Evaluation stops at the first term that decides the result. For AND, m_and is true, so a
        // false term differs from it and the answer is false; for OR, a true term gives true. If
        // no term decides, the result is m_and itself.
        for (const auto &t : m_terms)
            if (t->Eval(rec) != m_and)
                return !m_and;
        return m_and;
    }

private:
    bool m_and;
    std::vector<std::unique_ptr<Node>> m_terms;
};

// The logic has two values, with no "unknown" as in SQL. A number comparison with a Null field is
// false, so NOT makes it true: NOT (Qty > 5) accepts records whose Qty is Null.
class NotNode : public Node {
public:
    explicit NotNode(std::unique_ptr<Node> n) : m_n(std::move(n)) {}
    bool Eval(const TRecordBuffer &rec) const override { return !m_n->Eval(rec); }

private:
    std::unique_ptr<Node> m_n;
};

// Holds the outcome of a comparison between two literals, which is the same for every record.
class ConstNode : public Node {
public:
    explicit ConstNode(bool value) : m_value(value) {}
    bool Eval(const TRecordBuffer &) const override { return m_value; }

private:
    bool m_value;
};

class IsNullNode : public Node {
public:
    IsNullNode(const TField *field, bool negate) : m_fieldNo(field->FieldNo()), m_negate(negate) {}
    bool Eval(const TRecordBuffer &rec) const override {
        const QVariant v = rec.GetValue(m_fieldNo);
        bool isNull = !v.isValid() || v.isNull();
        // An empty string counts as Null too, so IS NULL treats an empty text field like one
        // without a value.
        if (!isNull && v.typeId() == QMetaType::QString)
            isNull = v.toString().isEmpty();
        // With negate set the answer is reversed: a Null value gives true != true, which is false
        // for IS NOT NULL.
        return isNull != m_negate;
    }

private:
    int m_fieldNo;
    bool m_negate;
};

// Compares two operands as one type, by one of two paths. Text types are read as strings, where
// Null becomes an empty text and can still match; other types go through CompareValues, where Null
// never matches. makeCompare puts a field on the left whenever there is one, so only a literal on
// the right is prepared in advance.
class CompareNode : public Node {
public:
    CompareNode(Operand l, Op op, Operand r, TFieldType type, bool ci, bool prefix)
        : m_l(std::move(l)), m_r(std::move(r)), m_op(op), m_type(type), m_ci(ci), m_prefix(prefix) {
        if (isTextType(m_type)) {
            m_lText = TextSource(m_l);
            m_rText = TextSource(m_r);
            if (m_r.fieldNo < 0) {
                const QString literal = m_r.literal.isValid() ? m_r.literal.toString() : QString();
                // A prefix keeps its trailing blanks, since 'ab *' asks for texts that go on after
                // the blank. A whole value loses them, as the stored side does in Eval.
                m_rLiteral = m_prefix ? literal : fieldconv::WithoutTrailingBlanks(literal);
            }
        }
    }

    bool Eval(const TRecordBuffer &rec) const override {
        if (isTextType(m_type)) {
            // A blank text is Null and equals ''; trailing blanks do not count.
            const QString x = fieldconv::WithoutTrailingBlanks(Text(m_l, m_lText, rec));
            const QString y = m_r.fieldNo < 0 ? m_rLiteral
                              : m_prefix      ? Text(m_r, m_rText, rec)
                                              : fieldconv::WithoutTrailingBlanks(Text(m_r, m_rText, rec));
            if (m_prefix) {
                // Prefixes occur only with = and <>, because makeCompare sets the flag for no
                // other operator; anything but Eq can therefore be read as "does not start with".
                const bool starts = x.startsWith(y, m_ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
                return m_op == Op::Eq ? starts : !starts;
            }
            int c;
            // Equality needs no alphabetical order, so a direct string comparison does without
            // building two sort keys for each record. The ordering operators need the Czech
            // collation of CompareText.
            if (m_op == Op::Eq || m_op == Op::Ne)
                c = x.compare(y, m_ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            else
                c = fieldconv::CompareText(x, y, m_ci);
            return test(c);
        }
        const QVariant a = m_l.value(rec, m_type);
        const QVariant b = m_r.value(rec, m_type);
        // A Null or unreadable side makes the comparison false for every operator, <> included.
        // Null fields of these types are found with IS NULL or with = ''.
        if (!a.isValid() || !b.isValid())
            return false;
        bool ok = true;
        const int c = fieldconv::CompareValues(a, b, m_type, m_ci, &ok);
        return ok && test(c);
    }

private:
    // How a text operand is read: a stored text field (not a memo) straight as text (a Null
    // one as ''), anything else through its value.
    enum class Source { Literal, TextField, Value };
    static Source TextSource(const Operand &o) {
        if (o.fieldNo < 0)
            return Source::Literal;
        return o.field && o.field->StoredType() == ftString ? Source::TextField : Source::Value;
    }
    QString Text(const Operand &o, Source source, const TRecordBuffer &rec) const {
        if (source == Source::TextField)
            return rec.GetString(o.fieldNo);
        const QVariant v = o.value(rec, m_type);
        return v.isValid() ? v.toString() : QString();
    }

    // Turns a three-way result into the answer of the operator; only the sign of `c` matters.
    bool test(int c) const {
        switch (m_op) {
        case Op::Eq:
            return c == 0;
        case Op::Ne:
            return c != 0;
        case Op::Lt:
            return c < 0;
        case Op::Gt:
            return c > 0;
        case Op::Le:
            return c <= 0;
        case Op::Ge:
            return c >= 0;
        }
        return false;
    }

    Operand m_l, m_r;
    Op m_op;
    TFieldType m_type;
    bool m_ci;
    bool m_prefix;
    Source m_lText = Source::Value, m_rText = Source::Value;
    QString m_rLiteral; // a literal right side as it is compared
};

// A text field matched against a LIKE pattern; "%literal%" is one search with a prepared matcher.
class LikeNode : public Node {
public:
    LikeNode(const TField *field, const QString &pattern, QChar escape, bool ci, bool negate)
        : m_fieldNo(field->FieldNo()), m_pattern(pattern), m_escape(escape),
          m_cs(ci ? Qt::CaseInsensitive : Qt::CaseSensitive), m_negate(negate) {
        QString literal;
        // When the pattern only asks whether a literal occurs, Eval uses the prepared matcher and
        // does not interpret the pattern again for each record. The matcher needs the case rule
        // set as well, so that both ways give the same answer.
        if (LikeContainsLiteral(pattern, escape, literal)) {
            m_matcher.setPattern(literal);
            m_matcher.setCaseSensitivity(m_cs);
            m_contains = true;
        }
    }
    bool Eval(const TRecordBuffer &rec) const override {
        // Whole-number fields arrive here as well; toString gives their digits, which are then
        // matched like any text.
        const QVariant v = rec.GetValue(m_fieldNo);
        // A blank text is Null and matches as '' (only a pattern of "%" takes it).
        const QString x = fieldconv::WithoutTrailingBlanks(v.isValid() ? v.toString() : QString());
        const bool match = m_contains ? m_matcher.indexIn(x) >= 0 : LikeMatch(x, m_pattern, m_escape, m_cs);
        return match != m_negate;
    }

private:
    int m_fieldNo;
    QString m_pattern;
    QChar m_escape;
    Qt::CaseSensitivity m_cs;
    bool m_negate;
    bool m_contains = false;
    QStringMatcher m_matcher;
};

// --- tokens --------------------------------------------------------------------------------

struct Token {
    enum Kind { End, LParen, RParen, Name, String, Number, Operator, Minus } kind = End;
    QString text;
    qsizetype pos = 0;
    bool quotedName = false; // a field name written in [] or ""
};

// Recursive descent over one token of lookahead: m_tok is the token not yet consumed and m_pos the
// place just after it. A parse method starts with m_tok on its first token and leaves it on the
// first one it does not own. Binding from loosest to tightest is OR, AND, NOT, comparison.
class Parser {
public:
    Parser(const QString &text, const TFields &fields, TFilterOptions options)
        : m_text(text), m_fields(fields), m_options(options) {
        // Loads the first token, which the parse methods expect to find in m_tok. An error in that
        // token is therefore thrown from the constructor.
        advance();
    }

    std::unique_ptr<Node> parse() {
        auto node = parseOr();
        // A complete condition must use up the whole text. In "A = 1 B = 2" the parser stops at B,
        // and without this check the rest would be silently ignored.
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("nečekaný text '%1'").arg(m_tok.text));
        return node;
    }

private:
    // Reports the whole filter text together with the detail. It never returns, so callers may
    // rely on the tested condition after it and parseOperand can end with it.
    [[noreturn]] void fail(const QString &what) const {
        throw EDBEngineError(dbierr::InvalidFilter, DbMessage(dbmsg::InvalidFilter, m_text, what));
    }

    // Keywords are ordinary Name tokens told apart only here, in any case of letters. A name in
    // brackets or quotes is never a keyword, so [and] can name a field.
    bool isKeyword(const char *kw) const {
        return m_tok.kind == Token::Name && !m_tok.quotedName &&
               m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    // Reads the token at m_pos into m_tok and moves m_pos past it. Both are set only at the end,
    // so an error leaves them unchanged. At the end of the text it gives an End token each time it
    // is called.
    void advance() {
        const QString &s = m_text;
        qsizetype i = m_pos;
        while (i < s.size() && s[i].isSpace())
            ++i;
        Token t;
        t.pos = i;
        if (i >= s.size()) {
            t.kind = Token::End;
        } else if (s[i] == u'(') {
            t.kind = Token::LParen;
            t.text = QStringLiteral("(");
            ++i;
        } else if (s[i] == u')') {
            t.kind = Token::RParen;
            t.text = QStringLiteral(")");
            ++i;
        } else if (s[i] == u'\'') {
            t.kind = Token::String;
            ++i;
            for (;;) {
                if (i >= s.size())
                    fail(QStringLiteral("neukončený text v uvozovkách"));
                if (s[i] == u'\'') {
                    // The doubled quote must be looked for before the quote is taken as the end:
                    // 'it''s' is read as it's, while a single quote closes the text.
                    if (i + 1 < s.size() && s[i + 1] == u'\'') { // '' stands for one quote
                        t.text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += s[i++];
            }
        } else if (s[i] == u'"' || s[i] == u'[') {
            const QChar close = s[i] == u'"' ? u'"' : u']';
            // The first closing character ends the name and there is no way to escape it.
            // Everything between is kept, blanks included, so [Unit Price] is one name.
            const qsizetype end = s.indexOf(close, i + 1);
            if (end < 0)
                fail(QStringLiteral("neukončený název údaje"));
            t.kind = Token::Name;
            t.text = s.mid(i + 1, end - i - 1);
            t.quotedName = true;
            i = end + 1;
        } else if (s[i].isDigit() || (s[i] == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
            t.kind = Token::Number;
            // Digits, points and commas are gathered without checking their arrangement;
            // parseOperand hands the text to ParseFloat, which decides whether it is a number. A
            // blank ends the token, so digit groups separated by blanks do not work in an unquoted
            // number.
            while (i < s.size() && (s[i].isDigit() || s[i] == u'.' || s[i] == u','))
                t.text += s[i++];
            if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
                t.text += s[i++];
                // A sign belongs to the number only right after the exponent letter: "1E-3" is one
                // token, but "5-3" gives 5, a minus and 3.
                if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
                    t.text += s[i++];
                while (i < s.size() && s[i].isDigit())
                    t.text += s[i++];
            }
        } else if (s[i].isLetter() || s[i] == u'_') {
            t.kind = Token::Name;
            while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == u'_'))
                t.text += s[i++];
        } else if (s[i] == u'<' || s[i] == u'>' || s[i] == u'=' || s[i] == u'!') {
            t.kind = Token::Operator;
            t.text += s[i++];
            // An operator takes a second character only if it is '=', or '>' after '<'. Thus "<>"
            // is one operator, while "><" is read as two.
            if (i < s.size() && (s[i] == u'=' || (t.text == u"<" && s[i] == u'>')))
                t.text += s[i++];
            if (t.text == u"!")
                fail(QStringLiteral("neznámý operátor '!'"));
        } else if (s[i] == u'-') {
            t.kind = Token::Minus;
            t.text = QStringLiteral("-");
            ++i;
        } else {
            fail(QStringLiteral("nečekaný znak '%1'").arg(s[i]));
        }
        m_pos = i;
        m_tok = t;
    }

    // Parentheses and NOT nest at most this deep, so that a text of thousands of parentheses
    // gets an error instead of exhausting the stack.
    static constexpr int kMaxDepth = 200;
    // Counts one nesting level for as long as the object lives, so the level is given back on each
    // way out of the block. Parentheses and NOT share the counter: level 200 is still accepted and
    // level 201 throws.
    struct Nested {
        explicit Nested(Parser &p) : parser(p) {
            if (++parser.m_depth > kMaxDepth)
                parser.fail(
                    QStringLiteral("podmínka je vnořena příliš hluboko (nejvýše %1 úrovní)").arg(kMaxDepth));
        }
        ~Nested() { --parser.m_depth; }
        Parser &parser;
    };

    // Parses term (keyword term)* for both AND and OR. A single term is returned as it is, without
    // a chain around it. Further terms are gathered in a loop, so the length of a chain adds no
    // recursion and does not count towards kMaxDepth.
    std::unique_ptr<Node> parseChain(const char *keyword, bool isAnd,
                                     std::unique_ptr<Node> (Parser::*term)()) {
        auto first = (this->*term)();
        if (!isKeyword(keyword))
            return first;
        std::vector<std::unique_ptr<Node>> terms;
        terms.push_back(std::move(first));
        while (isKeyword(keyword)) {
            advance();
            terms.push_back((this->*term)());
        }
        return std::make_unique<ChainNode>(isAnd, std::move(terms));
    }

    // The terms of OR are whole AND chains, which makes AND bind tighter: A=1 OR B=2 AND C=3
    // becomes OR(A=1, AND(B=2, C=3)).
    std::unique_ptr<Node> parseOr() { return parseChain("or", false, &Parser::parseAnd); }

    std::unique_ptr<Node> parseAnd() { return parseChain("and", true, &Parser::parseNot); }

    std::unique_ptr<Node> parseNot() {
        if (isKeyword("not")) {
            // Each NOT calls parseNot again, so a long row of them uses stack just as parentheses
            // do and has to be counted.
            const Nested nested(*this);
            advance();
            // NOT covers one comparison or one parenthesised condition: NOT A=1 AND B=2 means (NOT
            // A=1) AND B=2.
            return std::make_unique<NotNode>(parseNot());
        }
        return parseComparison();
    }

    // An operand, or a whole parenthesised condition (returned in `condition`).
    Operand parseOperand(std::unique_ptr<Node> &condition) {
        Operand o;
        // A parenthesis always opens a condition, never a grouped value, so "(A) = 1" is an error:
        // inside the parentheses a comparison is expected after A. The operand returned here is
        // empty, and callers must test `condition` before using it.
        if (m_tok.kind == Token::LParen) {
            const Nested nested(*this);
            advance();
            condition = parseOr();
            if (m_tok.kind != Token::RParen)
                fail(m_tok.kind == Token::End ? QStringLiteral("chybí ')'")
                                              : QStringLiteral("očekávána ')' místo '%1'").arg(m_tok.text));
            advance();
            return o;
        }
        if (m_tok.kind == Token::String) {
            o.literal = m_tok.text;
            o.isText = true;
            advance();
            return o;
        }
        bool negative = false;
        // The minus is a sign for number literals only; there is no arithmetic, so a minus before
        // a field name is an error.
        if (m_tok.kind == Token::Minus) {
            negative = true;
            advance();
            if (m_tok.kind != Token::Number)
                fail(QStringLiteral("za znaménkem '-' musí následovat číslo"));
        }
        if (m_tok.kind == Token::Number) {
            double v = 0;
            if (!fieldconv::ParseFloat(m_tok.text, v))
                fail(QStringLiteral("neplatné číslo '%1'").arg(m_tok.text));
            o.literal = negative ? -v : v;
            advance();
            return o;
        }
        if (m_tok.kind == Token::Name) {
            // These words are literals only when unquoted; [true] is looked up as a field name.
            if (!m_tok.quotedName && (isKeyword("true") || isKeyword("false"))) {
                o.literal = isKeyword("true");
                advance();
                return o;
            }
            // Reserved words are refused before the field lookup, so a misplaced keyword is
            // reported as such. A field with one of these names can be reached by writing it in
            // brackets or double quotes.
            if (!m_tok.quotedName &&
                (isKeyword("and") || isKeyword("or") || isKeyword("not") || isKeyword("is") ||
                 isKeyword("null") || isKeyword("like") || isKeyword("escape")))
                fail(QStringLiteral("nečekané slovo '%1'").arg(m_tok.text));
            const TField *f = m_fields.FindField(m_tok.text);
            if (!f)
                fail(QStringLiteral("údaj '%1' neexistuje").arg(m_tok.text));
            // Evaluation sees only the record buffer, so calculated and lookup fields cannot be
            // used. A negative number must not get through either, because Operand would take it
            // for a literal.
            if (f->FieldKind() != fkData || f->FieldNo() < 0)
                fail(QStringLiteral("podle údaje '%1' nelze filtrovat, není uložen v tabulce")
                         .arg(m_tok.text));
            o.field = f;
            o.fieldNo = f->FieldNo();
            advance();
            return o;
        }
        if (m_tok.kind == Token::End)
            fail(QStringLiteral("podmínka nečekaně končí"));
        fail(QStringLiteral("nečekaný text '%1'").arg(m_tok.text));
    }

    std::unique_ptr<Node> parseComparison() {
        std::unique_ptr<Node> condition;
        Operand left = parseOperand(condition);
        // A parenthesised condition is complete in itself. An operator after it is not consumed
        // here and ends up as unexpected text in the caller.
        if (condition)
            return condition;
        // NOT after an operand is allowed only as part of NOT LIKE, which takes a look at the
        // token after it; otherwise NOT falls through to the error below.
        if (isKeyword("like") || (isKeyword("not") && nextIsKeyword("like")))
            return parseLike(left);
        if (isKeyword("is")) {
            advance();
            bool negate = false;
            if (isKeyword("not")) {
                negate = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("za IS musí následovat NULL"));
            advance();
            if (!left.field)
                fail(QStringLiteral("IS NULL lze použít jen u údaje"));
            return std::make_unique<IsNullNode>(left.field, negate);
        }
        // A lone operand is not a condition, not even a boolean field: it has to be written as
        // "Flag = true".
        if (m_tok.kind != Token::Operator) {
            if (left.field)
                fail(QStringLiteral("za údajem '%1' chybí porovnání").arg(left.field->FieldName()));
            fail(m_tok.kind == Token::End ? QStringLiteral("podmínka nečekaně končí")
                                          : QStringLiteral("očekáváno porovnání místo '%1'").arg(m_tok.text));
        }
        const QString opText = m_tok.text;
        const Op op = opText == u"="    ? Op::Eq
                      : opText == u"<>" ? Op::Ne
                      : opText == u"<"  ? Op::Lt
                      : opText == u">"  ? Op::Gt
                      : opText == u"<=" ? Op::Le
                      : opText == u">=" ? Op::Ge
                                        : Op::Eq;
        if (opText == u"==")
            fail(QStringLiteral("neznámý operátor '%1'").arg(opText));
        advance();
        std::unique_ptr<Node> rightCondition;
        Operand right = parseOperand(rightCondition);
        // The parser accepts a parenthesis wherever an operand may stand, so a condition on the
        // right side has to be refused here.
        if (rightCondition)
            fail(QStringLiteral("na pravé straně porovnání nemůže stát podmínka"));
        return makeCompare(std::move(left), op, std::move(right));
    }

    // Whether the token after the current one is the keyword (the text is not consumed).
    bool nextIsKeyword(const char *kw) {
        const qsizetype pos = m_pos;
        const Token tok = m_tok;
        advance();
        const bool is = isKeyword(kw);
        m_pos = pos;
        m_tok = tok;
        return is;
    }

    // field [NOT] LIKE 'pattern' [ESCAPE 'c']
    std::unique_ptr<Node> parseLike(const Operand &left) {
        bool negate = false;
        if (isKeyword("not")) {
            negate = true;
            advance();
        }
        advance(); // LIKE
        if (!left.field)
            fail(QStringLiteral("LIKE lze použít jen u údaje"));
        // The stored type decides, since evaluation reads the stored value; the declared data type
        // is used only when the stored one is unknown. makeCompare picks the type in the same way.
        const TFieldType type =
            left.field->StoredType() != ftUnknown ? left.field->StoredType() : left.field->DataType();
        if (!isTextType(type) && !isWholeNumberType(type))
            fail(QStringLiteral("LIKE lze použít jen u textového nebo celočíselného údaje, ne u '%1'")
                     .arg(left.field->FieldName()));
        if (m_tok.kind != Token::String)
            fail(QStringLiteral("za LIKE musí následovat text v uvozovkách"));
        const QString pattern = m_tok.text;
        advance();
        // Stays a null character when no ESCAPE follows the pattern.
        QChar escape;
        if (isKeyword("escape")) {
            advance();
            // The tokenizer has already removed the quotes and joined doubled ones, so '''' is a
            // valid escape of one quote character.
            if (m_tok.kind != Token::String || m_tok.text.size() != 1)
                fail(QStringLiteral("za ESCAPE musí následovat jeden znak v uvozovkách"));
            escape = m_tok.text[0];
            advance();
        }
        return std::make_unique<LikeNode>(left.field, pattern, escape, m_options.testFlag(foCaseInsensitive),
                                          negate);
    }

    std::unique_ptr<Node> makeCompare(Operand left, Op op, Operand right) {
        const bool ci = m_options.testFlag(foCaseInsensitive);
        // Field on the left for uniformity; a literal on the left flips the operator.
        if (!left.field && right.field) {
            // The operator must turn round with the sides: 5 < Qty becomes Qty > 5. Equality and
            // inequality read the same both ways and stay unchanged.
            std::swap(left, right);
            switch (op) {
            case Op::Lt:
                op = Op::Gt;
                break;
            case Op::Gt:
                op = Op::Lt;
                break;
            case Op::Le:
                op = Op::Ge;
                break;
            case Op::Ge:
                op = Op::Le;
                break;
            default:
                break;
            }
        }
        if (!left.field) { // two literals: decided now
            // One quoted side makes both compare as text, otherwise both are numbers; a boolean on
            // either side takes precedence over that. So '5' = 5 compares two texts, and true = 1
            // is false because a number does not convert to a boolean.
            TFieldType t = (left.isText || right.isText) ? ftString : ftFloat;
            if (left.literal.typeId() == QMetaType::Bool || right.literal.typeId() == QMetaType::Bool)
                t = ftBoolean;
            Operand l = left, r = right;
            l.literal = fieldconv::ToFieldType(l.literal, t, FilterDates);
            r.literal = fieldconv::ToFieldType(r.literal, t, FilterDates);
            CompareNode n(l, op, r, t, ci, false);
            // Evaluates the comparison once and keeps only the answer. Both operands are literals,
            // so the empty record is passed just to satisfy the signature and is never read.
            return std::make_unique<ConstNode>(n.Eval(NullRecord()));
        }
        const TFieldType type =
            left.field->StoredType() != ftUnknown ? left.field->StoredType() : left.field->DataType();
        // Between two fields the type of the left one rules, and the right value is converted to
        // it for each record. A '*' in a stored value is an ordinary character here, as prefixes
        // come only from literals.
        if (right.field)
            return std::make_unique<CompareNode>(std::move(left), op, std::move(right), type, ci, false);
        // A literal compared with a field.
        if (!isTextType(type) && right.isText && right.literal.toString().isEmpty()) {
            // For types other than text, '' stands for "no value" and is not converted: Due = ''
            // becomes an IS NULL test and Due <> '' its negation. Ordering against nothing has no
            // meaning and is refused.
            if (op == Op::Eq || op == Op::Ne)
                return std::make_unique<IsNullNode>(left.field, op == Op::Ne);
            fail(QStringLiteral("prázdnou hodnotu lze s údajem '%1' jen porovnat na rovnost")
                     .arg(left.field->FieldName()));
        }
        bool prefix = false;
        if (isTextType(type)) {
            // An unquoted number compared with a text field is turned into text with a decimal
            // point, whatever separator was typed, and is then compared as characters.
            QString s = right.literal.typeId() == QMetaType::Double
                            ? FloatToStr(right.literal.toDouble(), u'.')
                            : right.literal.toString();
            // A trailing star asks for a match at the start: Name = 'ab*' is stored as the prefix
            // "ab". With foNoPartialCompare, or with an ordering operator, the star stays in the
            // text and is compared literally.
            if (!m_options.testFlag(foNoPartialCompare) && (op == Op::Eq || op == Op::Ne) &&
                s.endsWith(u'*')) {
                s.chop(1);
                prefix = true;
            }
            right.literal = s;
        } else {
            // Converting now has two purposes. A literal that cannot fit, such as 12.5 for an
            // integer field, is reported at once instead of matching no record. And a date text is
            // read with FilterDates here, because CompareValues would read any remaining text with
            // its default syntax.
            const QVariant converted = fieldconv::ToFieldType(right.literal, type, FilterDates);
            if (!converted.isValid())
                fail(QStringLiteral("hodnota '%1' neodpovídá typu údaje '%2'")
                         .arg(right.literal.toString(), left.field->FieldName()));
            right.literal = converted;
        }
        return std::make_unique<CompareNode>(std::move(left), op, std::move(right), type, ci, prefix);
    }

    // A record in which every field is Null, for evaluating a comparison that has no fields. The
    // one static instance holds no data, so it can be shared by all parsers.
    static const TRecordBuffer &NullRecord() {
        struct Empty : TRecordBuffer {
            QVariant GetValue(int) const override { return {}; }
            void SetValue(int, const QVariant &) override {}
        };
        static const Empty e;
        return e;
    }

    // The text and the field list are held by reference and must outlive the parser; Parse uses it
    // as a local object within one call.
    const QString &m_text;
    const TFields &m_fields;
    TFilterOptions m_options;
    qsizetype m_pos = 0;
    int m_depth = 0;
    Token m_tok;
};

} // namespace

// An empty or blank text gives a null pointer instead of a node that accepts everything, so the
// caller must test the result before calling Eval. The returned tree owns its nodes and keeps its
// own copies of literals and patterns, so neither the text nor the parser is needed afterwards.
std::unique_ptr<Node> Parse(const QString &text, const TFields &fields, TFilterOptions options) {
    if (text.trimmed().isEmpty())
        return nullptr;
    Parser p(text, fields, options);
    return p.parse();
}

} // namespace filterexpr
