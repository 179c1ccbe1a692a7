/*
 * Turns the text of a report expression into a tree, ties its field references to datasets and
 * calculates its value. TReportExpression::Parse runs a recursive-descent reader whose rules call
 * one another from the loosest operator (OR) to the tightest (signs, then single operands). Bind
 * then looks up each ds.F and keeps a guarded pointer to the field, without which that field
 * evaluates to an error value. Aggregates keep their running state in their own tree nodes:
 * ResetAggregates clears it, Accumulate adds the current record, and Evaluate reads it without
 * changing it. Reading and binding fail by throwing EReportExpressionError with a position, while
 * failures during calculation travel as error values through the operators. The functions at the
 * end turn a value into text by a mask and find the mask of a field.
 */
#include "platform/report/ReportExpression.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TField.h"
#include "platform/db/TNumericFields.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportFunctions.h"

#include <QtCore/QPointer>

#include <cmath>
#include <limits>
#include <vector>

// Positions count from 1, so 0 or less means that the place is unknown and the message leaves it
// out. The detail is put in by the last arg call, so a percent sign with a digit inside it is not
// taken for a placeholder.
EReportExpressionError::EReportExpressionError(int position, const QString &detail)
    : Exception(position > 0 ? QStringLiteral("Chyba ve výrazu na pozici %1: %2").arg(position).arg(detail)
                             : QStringLiteral("Chyba ve výrazu: %1").arg(detail)),
      m_position(position), m_detail(detail) {}

// The same values name the kind of a node and, in the ops of a Chain, the operators between its
// operands.
enum class TExprOp {
    Literal,
    Field,
    PageNumber,
    Date,
    Time,
    Negate,
    Not,
    Add,
    Subtract,
    Multiply,
    Divide,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,
    Or,
    Chain,
    If,
    Call,
    Sum,
    Count,
    Min,
    Max,
    Average
};

// A field reference "ds.F": the names, and the field once bound.
struct TExprField {
    QString dataSet;
    QString field;
    // Becomes null by itself when the field object is destroyed, so a later evaluation gives an
    // error value instead of reading freed memory. The expression does not own the field.
    QPointer<TField> bound;
};

// What an aggregate collected since the last reset.
struct TExprAggregate {
    // Kept for integers too, in step with intSum, so SUM can switch to it at any row without
    // adding up again.
    double sum = 0.0;
    // Meaningful only while allIntegers holds: after an overflow it contains the wrapped result,
    // and float values are not added to it at all.
    qint64 intSum = 0;
    // For COUNT the rows seen; for the other aggregates only the rows whose argument was a number,
    // which makes it the divisor of AVERAGE.
    qint64 count = 0;
    // Once false it stays false until the reset, even if all later values are integers.
    bool allIntegers = true;
    // The value as it was found, with its kind, so MIN over integers gives an integer. Valid only
    // when hasExtreme is set.
    TReportValue extreme;
    bool hasExtreme = false;
};

// A node of the expression tree. Operators of one level in a row ("1+2-3+...", "a AND b AND
// c") are one Chain node: its operands in `args`, the operator before each further operand in
// `ops`; so a long chain is evaluated and freed in a loop, not by recursion.
struct TReportExpression::Node {
    TExprOp op = TExprOp::Literal;
    // Counted from 1 in the expression text: the place of the operator for operators, the first
    // character for everything else. Bind reports it for a field it cannot find.
    int position = 0;
    TReportValue literal;
    // The meaning of the places depends on op: IF has the condition, the value when true and the
    // value when false; a comparison has left and right; COUNT may have none.
    std::vector<std::unique_ptr<Node>> args;
    // Always one shorter than args in a Chain: ops[i] stands between args[i] and args[i + 1].
    // "1+2*3-4" becomes the operands 1, (2*3) and 4 with the operators Add and Subtract, where
    // (2*3) is a Chain of its own.
    std::vector<TExprOp> ops;
    // Call: the function.
    std::shared_ptr<const TReportFunction> function;
    // Set for Field nodes only; code that has checked op dereferences it without a null check.
    std::unique_ptr<TExprField> field;
    // Set by ParseNamed for each aggregate node and for no other, so whoever adds a new aggregate
    // must extend IsAggregate as well; the reset, the collecting and the evaluation rely on it.
    std::unique_ptr<TExprAggregate> aggregate;
};

namespace {

using TNode = TReportExpression::Node;

bool IsAggregate(TExprOp op) {
    return op == TExprOp::Sum || op == TExprOp::Count || op == TExprOp::Min || op == TExprOp::Max ||
           op == TExprOp::Average;
}

// The names the language knows itself, with the number of their arguments.
struct TBuiltIn {
    // Must be written in capitals, because ParseNamed compares it with the upper-cased name from
    // the text.
    const char16_t *name;
    TExprOp op;
    int minArgs;
    int maxArgs;
};
constexpr TBuiltIn BuiltIns[] = {
    {u"PAGENUMBER", TExprOp::PageNumber, 0, 0},
    {u"DATE", TExprOp::Date, 0, 0},
    {u"TIME", TExprOp::Time, 0, 0},
    {u"IF", TExprOp::If, 3, 3},
    {u"SUM", TExprOp::Sum, 1, 1},
    {u"COUNT", TExprOp::Count, 0, 1},
    {u"MIN", TExprOp::Min, 1, 1},
    {u"MAX", TExprOp::Max, 1, 1},
    {u"AVERAGE", TExprOp::Average, 1, 1},
};

// Deeper nesting is refused when the text is read: the reader, the evaluation and the freeing
// of the tree recurse once per level.
constexpr int MaxNesting = 256;

// The recursive-descent reader of an expression text.
class TExprParser {
public:
    explicit TExprParser(const QString &text) : m_text(text) {}

    // Returns null for an empty or blank text, which Evaluate later turns into an empty text.
    // Anything left over after a complete expression is an error: "1 2" fails at position 3, and
    // "a.X = b.Y = c.Z" fails at the second "=" because a comparison takes just two operands.
    std::unique_ptr<TNode> Run() {
        SkipBlanks();
        if (AtEnd())
            return nullptr;
        auto root = ParseOr();
        SkipBlanks();
        if (!AtEnd())
            Fail(m_pos, QStringLiteral("neočekávaný znak '%1'").arg(m_text[m_pos]));
        return root;
    }

private:
    // Converts the 0-based index of the reader to the 1-based position of the message. It never
    // returns, so callers may go on as if the checked condition held.
    [[noreturn]] void Fail(qsizetype at, const QString &detail) const {
        throw EReportExpressionError(int(at) + 1, detail);
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    void SkipBlanks() {
        while (!AtEnd() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Takes the character (after blanks) when it is there.
    bool Take(QChar c) {
        // The blanks stay skipped even when the character does not match. Callers that need the
        // exact place of an operator therefore skip blanks and note the position first.
        SkipBlanks();
        if (!AtEnd() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void Expect(QChar c) {
        SkipBlanks();
        if (AtEnd())
            Fail(m_pos, QStringLiteral("neočekávaný konec výrazu, očekává se '%1'").arg(c));
        if (m_text[m_pos] != c)
            Fail(m_pos, QStringLiteral("očekává se '%1'").arg(c));
        ++m_pos;
    }
    static bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
    static bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
    // The keyword (letter case ignored) when a name of exactly it follows.
    bool TakeKeyword(QStringView word) {
        SkipBlanks();
        const qsizetype end = m_pos + word.size();
        if (end > m_text.size() ||
            QStringView(m_text).mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // The word must end here, otherwise a name such as "ORDER" would be read as the operator
        // OR followed by "DER".
        if (end < m_text.size() && IsNamePart(m_text[end]))
            return false;
        m_pos = end;
        return true;
    }

    static std::unique_ptr<TNode> Make(TExprOp op, qsizetype position) {
        auto node = std::make_unique<TNode>();
        node->op = op;
        node->position = int(position) + 1;
        return node;
    }
    static std::unique_ptr<TNode> Binary(TExprOp op, qsizetype position, std::unique_ptr<TNode> a,
                                         std::unique_ptr<TNode> b) {
        auto node = Make(op, position);
        node->args.push_back(std::move(a));
        node->args.push_back(std::move(b));
        return node;
    }
    // Appends "op right" to the left operand. A chain is evaluated from the left, so a left
    // operand that is a chain already (of this level or a bracketed one) simply grows.
    static void Chain(std::unique_ptr<TNode> &left, TExprOp op, qsizetype position,
                      std::unique_ptr<TNode> right) {
        // Growing a bracketed chain keeps its meaning because everything so far is calculated
        // first: "(1+2)*3" becomes the operands 1, 2, 3 with Add and Multiply, giving 3 and then
        // 9. A chain on the right side, as in "3*(1+2)", stays a node of its own and is calculated
        // before it is applied.
        if (left->op != TExprOp::Chain) {
            auto chain = Make(TExprOp::Chain, position);
            chain->args.push_back(std::move(left));
            left = std::move(chain);
        }
        left->ops.push_back(op);
        left->args.push_back(std::move(right));
    }

    // One level deeper (a bracket, NOT, a sign, the arguments of a call); refused beyond the
    // limit.
    class TNesting {
    public:
        // The object must live for as long as the nested part is being read: the constructor
        // counts the level and the destructor gives it back, so brackets side by side do not add
        // up, only those inside one another.
        TNesting(TExprParser &parser, qsizetype at) : m_parser(parser) {
            if (++m_parser.m_depth > MaxNesting)
                m_parser.Fail(at, QStringLiteral("výraz je vnořen příliš hluboko"));
        }
        ~TNesting() { --m_parser.m_depth; }
        TNesting(const TNesting &) = delete;
        TNesting &operator=(const TNesting &) = delete;

    private:
        TExprParser &m_parser;
    };

    // Loosest level: the operands of OR are whole AND chains, so "a OR b AND c" means "a OR (b AND
    // c)".
    std::unique_ptr<TNode> ParseOr() {
        auto left = ParseAnd();
        for (;;) {
            // Skipping the blanks first makes this the place of the keyword itself, not of the
            // blank before it.
            const qsizetype at = (SkipBlanks(), m_pos);
            if (!TakeKeyword(u"OR"))
                return left;
            Chain(left, TExprOp::Or, at, ParseAnd());
        }
    }
    std::unique_ptr<TNode> ParseAnd() {
        auto left = ParseNot();
        for (;;) {
            const qsizetype at = (SkipBlanks(), m_pos);
            if (!TakeKeyword(u"AND"))
                return left;
            Chain(left, TExprOp::And, at, ParseNot());
        }
    }
    // NOT stands above the comparison, so "NOT a.X = 1" negates the result of the comparison, not
    // the field. It calls itself for the operand, which allows "NOT NOT x" and is why each NOT
    // counts as a nesting level.
    std::unique_ptr<TNode> ParseNot() {
        const qsizetype at = (SkipBlanks(), m_pos);
        if (TakeKeyword(u"NOT")) {
            const TNesting nesting(*this, at);
            auto node = Make(TExprOp::Not, at);
            node->args.push_back(ParseNot());
            return node;
        }
        return ParseComparison();
    }
    std::unique_ptr<TNode> ParseComparison() {
        auto left = ParseAdditive();
        SkipBlanks();
        const qsizetype at = m_pos;
        TExprOp op;
        if (Take(u'=')) {
            op = TExprOp::Equal;
        } else if (Take(u'<')) {
            // After "<" the longer operators are tried before plain less-than. Take skips blanks,
            // so "< =" is accepted as "<=" too.
            op = Take(u'>') ? TExprOp::NotEqual : Take(u'=') ? TExprOp::LessEqual : TExprOp::Less;
        } else if (Take(u'>')) {
            op = Take(u'=') ? TExprOp::GreaterEqual : TExprOp::Greater;
        } else {
            return left;
        }
        return Binary(op, at, std::move(left), ParseAdditive());
    }
    // The operands are multiplicative chains, which gives "*" and "/" precedence over "+" and "-".
    // Operators of this level are applied from the left: "10-4-3" is 3.
    std::unique_ptr<TNode> ParseAdditive() {
        auto left = ParseMultiplicative();
        for (;;) {
            SkipBlanks();
            const qsizetype at = m_pos;
            if (Take(u'+'))
                Chain(left, TExprOp::Add, at, ParseMultiplicative());
            else if (Take(u'-'))
                Chain(left, TExprOp::Subtract, at, ParseMultiplicative());
            else
                return left;
        }
    }
    std::unique_ptr<TNode> ParseMultiplicative() {
        auto left = ParseUnary();
        for (;;) {
            SkipBlanks();
            const qsizetype at = m_pos;
            if (Take(u'*'))
                Chain(left, TExprOp::Multiply, at, ParseUnary());
            else if (Take(u'/'))
                Chain(left, TExprOp::Divide, at, ParseUnary());
            else
                return left;
        }
    }
    // A sign binds tighter than "*" and "/": "-2*3" is read as (-2)*3.
    std::unique_ptr<TNode> ParseUnary() {
        SkipBlanks();
        const qsizetype at = m_pos;
        if (Take(u'-')) {
            const TNesting nesting(*this, at);
            auto node = Make(TExprOp::Negate, at);
            node->args.push_back(ParseUnary());
            return node;
        }
        if (Take(u'+')) {
            // A plus sign makes no node and checks no type, so its operand passes through
            // unchanged, even a text. It still counts as a level because the reader recurses for
            // it.
            const TNesting nesting(*this, at);
            return ParseUnary();
        }
        return ParsePrimary();
    }

    std::unique_ptr<TNode> ParsePrimary() {
        SkipBlanks();
        const qsizetype at = m_pos;
        if (AtEnd())
            Fail(m_pos, QStringLiteral("neočekávaný konec výrazu"));
        const QChar c = m_text[m_pos];
        // Brackets leave no node behind; they only decide how the tree is built. An expression
        // written as "(ds.F)" therefore still counts as a single field in SoleField.
        if (c == u'(') {
            const TNesting nesting(*this, at);
            ++m_pos;
            auto inner = ParseOr();
            Expect(u')');
            return inner;
        }
        if (c == u'\'')
            return ParseText();
        // A leading point starts a number only when a digit follows, so ".5" is read and a lone
        // "." is reported as an unexpected character.
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit()))
            return ParseNumber();
        if (!IsNameStart(c))
            Fail(at, QStringLiteral("neočekávaný znak '%1'").arg(c));
        // The name is read before its role is known. A point directly after it, with no blank
        // between, makes it a dataset name, even if it equals a built-in such as DATE; otherwise
        // ParseNamed decides.
        const QString name = ReadName();
        // ds.F
        if (!AtEnd() && m_text[m_pos] == u'.') {
            ++m_pos;
            auto node = Make(TExprOp::Field, at);
            node->field = std::make_unique<TExprField>();
            node->field->dataSet = name;
            // ds.[F]: a field whose name is no plain name ("Cena-DPH").
            if (!AtEnd() && m_text[m_pos] == u'[') {
                const qsizetype end = m_text.indexOf(u']', m_pos + 1);
                // Covers both failures at once: a missing "]" gives -1, and "[]" gives exactly
                // m_pos + 1, an empty name.
                if (end <= m_pos + 1)
                    Fail(m_pos, QStringLiteral("očekává se název pole"));
                node->field->field = m_text.mid(m_pos + 1, end - m_pos - 1);
                m_pos = end + 1;
                return node;
            }
            if (AtEnd() || !IsNameStart(m_text[m_pos]))
                Fail(m_pos, QStringLiteral("očekává se název pole"));
            node->field->field = ReadName();
            return node;
        }
        return ParseNamed(name, at);
    }

    QString ReadName() {
        const qsizetype start = m_pos;
        while (!AtEnd() && IsNamePart(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // A doubled apostrophe stands for one inside the text: 'it''s' gives it's. An unfinished text
    // is reported at its opening apostrophe, since the end of the expression would not show where
    // it began.
    std::unique_ptr<TNode> ParseText() {
        const qsizetype at = m_pos;
        ++m_pos;
        QString value;
        for (;;) {
            if (AtEnd())
                Fail(at, QStringLiteral("neukončený text"));
            const QChar c = m_text[m_pos++];
            if (c == u'\'') {
                if (!AtEnd() && m_text[m_pos] == u'\'') {
                    value += u'\'';
                    ++m_pos;
                    continue;
                }
                break;
            }
            value += c;
        }
        auto node = Make(TExprOp::Literal, at);
        node->literal = TReportValue::Text(value);
        return node;
    }

    std::unique_ptr<TNode> ParseNumber() {
        const qsizetype at = m_pos;
        bool isFloat = false;
        while (!AtEnd() && m_text[m_pos].isDigit())
            ++m_pos;
        if (!AtEnd() && m_text[m_pos] == u'.') {
            isFloat = true;
            ++m_pos;
            while (!AtEnd() && m_text[m_pos].isDigit())
                ++m_pos;
        }
        if (!AtEnd() && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            // Looks ahead without moving m_pos, so an "e" with no digits after it is not
            // swallowed: in "2em" the number is 2 and the rest is reported as unexpected.
            qsizetype p = m_pos + 1;
            if (p < m_text.size() && (m_text[p] == u'+' || m_text[p] == u'-'))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                isFloat = true;
                m_pos = p;
                while (!AtEnd() && m_text[m_pos].isDigit())
                    ++m_pos;
            }
        }
        const QStringView digits = QStringView(m_text).mid(at, m_pos - at);
        auto node = Make(TExprOp::Literal, at);
        bool ok = false;
        // A point or an exponent makes the literal a float, even when its value is whole, as in
        // "1.0" or "1e3". A plain integer outside the 64-bit range falls through to the float
        // conversion below: 9223372036854775808 becomes a float of about 9.22e18.
        if (!isFloat) {
            const qint64 value = digits.toLongLong(&ok);
            if (ok)
                node->literal = TReportValue::Integer(value);
        }
        if (!ok) {
            const double value = digits.toDouble(&ok);
            if (!ok)
                Fail(at, QStringLiteral("chybné číslo %1").arg(digits));
            node->literal = TReportValue::Float(value);
        }
        return node;
    }

    // Arguments in brackets after a name; none when no bracket follows.
    std::vector<std::unique_ptr<TNode>> ParseArguments(bool &hadBrackets) {
        std::vector<std::unique_ptr<TNode>> args;
        hadBrackets = Take(u'(');
        if (!hadBrackets)
            return args;
        if (Take(u')'))
            return args;
        // One level covers the whole list, so the number of arguments is not limited by it, only
        // how deeply calls stand inside one another.
        const TNesting nesting(*this, m_pos);
        for (;;) {
            args.push_back(ParseOr());
            if (Take(u','))
                continue;
            Expect(u')');
            return args;
        }
    }

    std::unique_ptr<TNode> ParseNamed(const QString &name, qsizetype at) {
        const QString upper = name.toUpper();
        if (upper == u"TRUE" || upper == u"FALSE") {
            auto node = Make(TExprOp::Literal, at);
            node->literal = TReportValue::Logical(upper == u"TRUE");
            return node;
        }
        bool brackets = false;
        // Built-in names are tried before the function library, so a library function of the same
        // name cannot be reached from an expression. Brackets are optional where no arguments are
        // needed: "PAGENUMBER" and "PAGENUMBER()" are the same.
        for (const TBuiltIn &builtIn : BuiltIns) {
            if (upper != QStringView(builtIn.name))
                continue;
            auto node = Make(builtIn.op, at);
            if (IsAggregate(builtIn.op))
                node->aggregate = std::make_unique<TExprAggregate>();
            node->args = ParseArguments(brackets);
            const int count = int(node->args.size());
            if (count < builtIn.minArgs || count > builtIn.maxArgs)
                Fail(at, QStringLiteral("chybný počet parametrů funkce %1").arg(name));
            // An aggregate inside another would be read while it is still collecting, so the outer
            // one would add up partial results. Such an expression is refused already when read,
            // at any depth: SUM(1 + COUNT()) fails.
            if (IsAggregate(builtIn.op))
                for (const auto &arg : node->args)
                    if (ContainsAggregate(*arg))
                        Fail(at, QStringLiteral("souhrnná funkce %1 nesmí obsahovat jinou").arg(name));
            return node;
        }
        const TReportFunctionInfo *info = ReportFunctionLibrary().Find(name);
        if (!info)
            Fail(at, QStringLiteral("neznámá funkce %1").arg(name));
        auto node = Make(TExprOp::Call, at);
        // The node shares ownership of the function, so it stays alive as long as the expression.
        // The number of arguments is not checked here; Calculate receives as many as the text has.
        node->function = info->function;
        node->args = ParseArguments(brackets);
        return node;
    }

    static bool ContainsAggregate(const TNode &node) {
        if (IsAggregate(node.op))
            return true;
        for (const auto &arg : node.args)
            if (ContainsAggregate(*arg))
                return true;
        return false;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// Visits a node before its operands and the operands from left to right, so fields are met in the
// order of the text. The one visitor object is passed on by reference, so what it collects carries
// over between the nodes. A null root is simply skipped.
template <class Visit> void ForEachNode(TNode *node, Visit &&visit) {
    if (!node)
        return;
    visit(*node);
    for (auto &arg : node->args)
        ForEachNode(arg.get(), visit);
}

// A null number or date counts as 0 and a null logical as false, so nulls take part in
// calculations. AVERAGE over 10, null and 20 is therefore 30 / 3 = 10, and MIN over the same rows
// is 0.
TReportValue FieldValue(const TField *field) {
    if (!field)
        return TReportValue::Error(QStringLiteral("pole není k dispozici"));
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return TReportValue::Integer(field->IsNull() ? 0 : field->AsInteger());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return TReportValue::Float(field->IsNull() ? 0.0 : field->AsFloat());
    case ftBoolean:
        return TReportValue::Logical(!field->IsNull() && field->AsBoolean());
    default:
        return TReportValue::Text(field->AsString());
    }
}

// The order of two values of the same family: numbers, texts or logicals; nullopt otherwise.
std::optional<int> Compare(const TReportValue &a, const TReportValue &b) {
    if (a.IsNumber() && b.IsNumber()) {
        // Two integers are compared exactly; going through double would make large ones equal,
        // since it cannot tell all integers above 2^53 apart. Only mixed or float pairs take that
        // way.
        if (a.Kind() == TReportValueKind::Integer && b.Kind() == TReportValueKind::Integer)
            return a.AsInteger() < b.AsInteger() ? -1 : a.AsInteger() > b.AsInteger() ? 1 : 0;
        const double x = a.AsFloat(), y = b.AsFloat();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Texts in the Czech order ("Č" before "D", "ch" after "h").
    if (a.IsText() && b.IsText())
        return fieldconv::CompareText(a.TextValue(), b.TextValue(), false);
    if (a.IsLogical() && b.IsLogical())
        return int(a.AsLogical()) - int(b.AsLogical());
    // Values of different families have no order, so comparing a text with a number gives an error
    // value, even for "<>".
    return std::nullopt;
}

class TExprEvaluator {
public:
    // Keeps only a reference, so the environment must outlive the evaluator.
    explicit TExprEvaluator(const TReportExprEnvironment &environment) : m_env(environment) {}

    TReportValue Eval(const TNode &node) const {
        switch (node.op) {
        case TExprOp::Literal:
            return node.literal;
        case TExprOp::Field:
            return FieldValue(node.field->bound.data());
        case TExprOp::PageNumber:
            return TReportValue::Integer(m_env.PageNumber());
        case TExprOp::Date:
            // DATE and TIME are formatted texts, not numbers: "+" joins them with the other
            // operand, and comparing them with a date field, which is a float, gives an error
            // value.
            return TReportValue::Text(
                FormatDateTime(FormatSettings::ShortDateFormat.toString(), TDateTime::today()));
        case TExprOp::Time:
            return TReportValue::Text(
                FormatDateTime(FormatSettings::LongTimeFormat.toString(), TDateTime::now()));
        case TExprOp::Negate: {
            const TReportValue v = Eval(*node.args[0]);
            // The smallest 64-bit integer has no positive counterpart in the integer range, so its
            // negation is calculated as a float instead of overflowing.
            if (v.Kind() == TReportValueKind::Integer)
                return v.AsInteger() == std::numeric_limits<qint64>::min()
                           ? TReportValue::Float(-v.AsFloat())
                           : TReportValue::Integer(-v.AsInteger());
            if (v.Kind() == TReportValueKind::Float)
                return TReportValue::Float(-v.AsFloat());
            return Failed(v);
        }
        case TExprOp::Not: {
            const TReportValue v = Eval(*node.args[0]);
            return v.IsLogical() ? TReportValue::Logical(!v.AsLogical()) : Failed(v);
        }
        case TExprOp::Chain: {
            // From the left, in a loop: a chain of a million operands needs no deep stack.
            TReportValue value = Eval(*node.args[0]);
            // Each operand is evaluated, also after an error or when AND or OR is already decided.
            // The first error stays the result: "1/0 + 2" keeps the message about division by
            // zero.
            for (std::size_t i = 0; i < node.ops.size(); ++i)
                value = Apply(node.ops[i], value, Eval(*node.args[i + 1]));
            return value;
        }
        case TExprOp::And:
        case TExprOp::Or:
        case TExprOp::Add:
        case TExprOp::Subtract:
        case TExprOp::Multiply:
        case TExprOp::Divide:
            return Apply(node.op, Eval(*node.args[0]), Eval(*node.args[1]));
        case TExprOp::Equal:
        case TExprOp::NotEqual:
        case TExprOp::Less:
        case TExprOp::Greater:
        case TExprOp::LessEqual:
        case TExprOp::GreaterEqual: {
            const TReportValue a = Eval(*node.args[0]);
            const TReportValue b = Eval(*node.args[1]);
            // Errors are passed on before the comparison, the left one first, so that their
            // message is not replaced by the plain error for mixed families.
            if (a.IsError())
                return a;
            if (b.IsError())
                return b;
            const std::optional<int> order = Compare(a, b);
            if (!order)
                return TReportValue::Error();
            switch (node.op) {
            case TExprOp::Equal:
                return TReportValue::Logical(*order == 0);
            case TExprOp::NotEqual:
                return TReportValue::Logical(*order != 0);
            case TExprOp::Less:
                return TReportValue::Logical(*order < 0);
            case TExprOp::Greater:
                return TReportValue::Logical(*order > 0);
            case TExprOp::LessEqual:
                return TReportValue::Logical(*order <= 0);
            default:
                return TReportValue::Logical(*order >= 0);
            }
        }
        case TExprOp::If: {
            const TReportValue c = Eval(*node.args[0]);
            if (!c.IsLogical())
                return Failed(c);
            // Only the chosen branch is evaluated, so IF(b.N = 0, 0, b.A / b.N) gives no division
            // error. Accumulate walks the whole tree, however, so aggregates collect in both
            // branches whatever the condition says.
            return Eval(*node.args[c.AsLogical() ? 1 : 2]);
        }
        case TExprOp::Call: {
            std::vector<TReportValue> args;
            args.reserve(node.args.size());
            // Error values are handed to the function like any other argument; it is up to the
            // function what it makes of them.
            for (const auto &arg : node.args)
                args.push_back(Eval(*arg));
            TReportFunctionContext context{m_env.DataSets(), m_env.PageNumber()};
            // An exception thrown by the function becomes an error value of this expression. The
            // message is kept for Exception; for other standard exceptions the error is a plain
            // one.
            try {
                return node.function->Calculate(args, context);
            } catch (const Exception &e) {
                return TReportValue::Error(e.Message());
            } catch (const std::exception &) {
                return TReportValue::Error();
            }
        }
        case TExprOp::Sum: {
            const TExprAggregate &a = *node.aggregate;
            // With no rows since the reset this is the integer 0, because allIntegers starts as
            // true.
            return a.allIntegers ? TReportValue::Integer(a.intSum) : TReportValue::Float(a.sum);
        }
        case TExprOp::Count:
            return TReportValue::Integer(node.aggregate->count);
        case TExprOp::Min:
        case TExprOp::Max:
            // Without any number collected the result is the integer 0, the same as for an empty
            // SUM.
            return node.aggregate->hasExtreme ? node.aggregate->extreme : TReportValue::Integer(0);
        case TExprOp::Average: {
            const TExprAggregate &a = *node.aggregate;
            // The result is a float even over integers: 1 and 2 give 1.5. The check for zero rows
            // avoids dividing 0 by 0.
            return TReportValue::Float(a.count > 0 ? a.sum / double(a.count) : 0.0);
        }
        }
        return TReportValue::Error();
    }

    // Adds one record to one aggregate node, reading the argument at the current position of the
    // datasets. A second call for the same record counts it twice.
    void Accumulate(TNode &node) const {
        TExprAggregate &a = *node.aggregate;
        // COUNT does not evaluate its argument, so rows with null or faulty values count too. The
        // argument matters only for choosing the loop in TReportExpression::Accumulate.
        if (node.op == TExprOp::Count) {
            ++a.count;
            return;
        }
        const TReportValue v = Eval(*node.args[0]);
        // Texts, logicals and errors are left out entirely. If SUM(a.X / a.Y) meets 4, a division
        // by zero and 6, the sum is 10, and AVERAGE over the same rows is 10 / 2 = 5.
        if (!v.IsNumber())
            return;
        ++a.count;
        a.sum += v.AsFloat();
        // A sum of integers beyond the integer range goes on as a float.
        if (v.Kind() != TReportValueKind::Integer ||
            __builtin_add_overflow(a.intSum, v.AsInteger(), &a.intSum))
            a.allIntegers = false;
        if (node.op == TExprOp::Min || node.op == TExprOp::Max) {
            // The comparison is strict, so of equal values the first one found is kept.
            const bool better =
                !a.hasExtreme || (node.op == TExprOp::Min ? v.AsFloat() < a.extreme.AsFloat()
                                                          : v.AsFloat() > a.extreme.AsFloat());
            if (better) {
                a.extreme = v;
                a.hasExtreme = true;
            }
        }
    }

private:
    // An error operand passes on; any other operand of the wrong kind gives a plain error.
    static TReportValue Failed(const TReportValue &v) { return v.IsError() ? v : TReportValue::Error(); }

    static TReportValue Apply(TExprOp op, const TReportValue &a, const TReportValue &b) {
        if (op == TExprOp::And || op == TExprOp::Or) {
            // Both operands must be logical whatever the other one says: "FALSE AND" an error is
            // an error, not FALSE.
            if (!a.IsLogical())
                return Failed(a);
            if (!b.IsLogical())
                return Failed(b);
            return TReportValue::Logical(op == TExprOp::And ? a.AsLogical() && b.AsLogical()
                                                            : a.AsLogical() || b.AsLogical());
        }
        return Arithmetic(op, a, b);
    }

    static TReportValue Arithmetic(TExprOp op, const TReportValue &a, const TReportValue &b) {
        // Checked before the joining of texts, otherwise the text of an error would end up inside
        // the result.
        if (a.IsError())
            return a;
        if (b.IsError())
            return b;
        // One text operand is enough to turn "+" into joining. As chains run from the left, 1 + 2
        // + ' ks' adds to 3 first and then joins, while 'ks ' + 1 + 2 joins 1 and 2 one after the
        // other.
        if (op == TExprOp::Add && (a.IsText() || b.IsText()))
            return TReportValue::Text(a.ToText() + b.ToText());
        if (!a.IsNumber() || !b.IsNumber())
            return TReportValue::Error();
        const bool integers = a.Kind() == TReportValueKind::Integer && b.Kind() == TReportValueKind::Integer;
        // Integers stay integers while the result fits; beyond the range it widens to a float.
        qint64 result = 0;
        switch (op) {
        case TExprOp::Add:
            return integers && !__builtin_add_overflow(a.AsInteger(), b.AsInteger(), &result)
                       ? TReportValue::Integer(result)
                       : TReportValue::Float(a.AsFloat() + b.AsFloat());
        case TExprOp::Subtract:
            return integers && !__builtin_sub_overflow(a.AsInteger(), b.AsInteger(), &result)
                       ? TReportValue::Integer(result)
                       : TReportValue::Float(a.AsFloat() - b.AsFloat());
        case TExprOp::Multiply:
            return integers && !__builtin_mul_overflow(a.AsInteger(), b.AsInteger(), &result)
                       ? TReportValue::Integer(result)
                       : TReportValue::Float(a.AsFloat() * b.AsFloat());
        default:
            // Division gives a float even for two integers, so 7 / 2 is 3.5. A zero divisor
            // becomes an error value here, so no infinity gets into the result.
            if (b.AsFloat() == 0.0)
                return TReportValue::Error(QStringLiteral("dělení nulou"));
            return TReportValue::Float(a.AsFloat() / b.AsFloat());
        }
    }

    const TReportExprEnvironment &m_env;
};

} // namespace

// These members are defaulted here because freeing or moving the tree needs the complete Node,
// which is defined in this file.
TReportExpression::TReportExpression() = default;
TReportExpression::~TReportExpression() = default;
TReportExpression::TReportExpression(TReportExpression &&) noexcept = default;
TReportExpression &TReportExpression::operator=(TReportExpression &&) noexcept = default;

// Does not touch any dataset, so an expression can be checked before its data exists; Bind has to
// follow before fields give values. Throws EReportExpressionError when the text cannot be read.
TReportExpression TReportExpression::Parse(const QString &text) {
    TReportExpression expression;
    expression.m_text = text;
    expression.m_root = TExprParser(text).Run();
    return expression;
}

// Names are compared without letter case and listed once, in the order and spelling of their first
// appearance. They come from the text alone, so this works before Bind.
QStringList TReportExpression::DataSetNames() const {
    QStringList names;
    ForEachNode(m_root.get(), [&](TNode &node) {
        if (node.op == TExprOp::Field && !names.contains(node.field->dataSet, Qt::CaseInsensitive))
            names << node.field->dataSet;
    });
    return names;
}

bool TReportExpression::HasAggregates() const {
    bool found = false;
    ForEachNode(m_root.get(), [&](TNode &node) { found = found || IsAggregate(node.op); });
    return found;
}

// Stops at the first field that cannot be found. Fields before it in the text are bound by then
// and later ones are not, so after an exception the expression is only partly bound. Calling it
// again looks up every field anew.
void TReportExpression::Bind(TReportDataResolver &dataSets) {
    ForEachNode(m_root.get(), [&](TNode &node) {
        if (node.op != TExprOp::Field)
            return;
        TExprField &field = *node.field;
        TDataSet *dataSet = dataSets.FindDataSet(field.dataSet);
        if (!dataSet)
            throw EReportExpressionError(node.position,
                                         QStringLiteral("neznámá datová sada %1").arg(field.dataSet));
        field.bound = dataSet->FindField(field.field);
        if (!field.bound)
            throw EReportExpressionError(
                node.position, QStringLiteral("datová sada %1 nemá pole %2").arg(field.dataSet, field.field));
    });
}

void TReportExpression::Accumulate(const TReportExprEnvironment &environment) {
    const TExprEvaluator evaluator(environment);
    // The loop whose record is being added now. The comparison below shows its meaning: an empty
    // name selects the aggregates that read no sub-detail dataset.
    const QString loop = environment.LoopDataSet();
    ForEachNode(m_root.get(), [&](TNode &node) {
        if (!IsAggregate(node.op))
            return;
        // The loop an aggregate belongs to: that of the sub-detail dataset it reads, else the
        // main one.
        QString own;
        if (!node.args.empty())
            ForEachNode(node.args[0].get(), [&](TNode &arg) {
                // The first sub-detail dataset in the argument decides, even when it reads
                // several. SUM(Items.Price * Orders.Rate), with Items as the sub-detail, collects
                // only in the loop of Items.
                if (own.isEmpty() && arg.op == TExprOp::Field && arg.field &&
                    environment.IsSubDetailDataSet(arg.field->dataSet))
                    own = arg.field->dataSet;
            });
        // Without this test an aggregate would also collect in loops it does not belong to: a
        // main-level SUM would add the same main record again for each sub-detail row. COUNT
        // without an argument has no dataset and so counts in the main loop.
        if (own.compare(loop, Qt::CaseInsensitive) == 0)
            evaluator.Accumulate(node);
    });
}

void TReportExpression::ResetAggregates() {
    ForEachNode(m_root.get(), [](TNode &node) {
        // Replaces the whole state, so extreme and allIntegers start anew along with the sums. The
        // tree and the bound fields stay as they are.
        if (IsAggregate(node.op))
            *node.aggregate = TExprAggregate{};
    });
}

// Can be called as often as needed between two records, since it only reads the aggregates; fields
// and the page number are taken as they stand at that moment.
TReportValue TReportExpression::Evaluate(const TReportExprEnvironment &environment) const {
    if (!m_root)
        return TReportValue::Text(QString());
    return TExprEvaluator(environment).Eval(*m_root);
}

// Looks through one aggregate to the field itself: both "ds.F" and "SUM(ds.F)" give the field,
// "ds.F * 2" gives null. COUNT is left out because its result is a number of rows, not a value of
// the field. Null also before Bind.
TField *TReportExpression::SoleField() const {
    const TNode *node = m_root.get();
    if (node && (node->op == TExprOp::Sum || node->op == TExprOp::Min || node->op == TExprOp::Max ||
                 node->op == TExprOp::Average))
        node = node->args[0].get();
    return node && node->op == TExprOp::Field ? node->field->bound.data() : nullptr;
}

// A mask applies to numbers only; texts, logicals and errors keep their own text. Dates arrive
// here as floats, so the mask alone decides whether a number is shown as a date or as a number.
QString FormatReportValue(const TReportValue &value, const QString &mask) {
    if (mask.isEmpty() || !value.IsNumber())
        return value.ToText();
    if (IsDateMask(mask))
        return FormatDateTime(mask, TDateTime(value.AsFloat()));
    return FormatFloat(mask, value.AsFloat());
}

// A mask without any digit placeholder counts as a date mask: "dd.mm.yyyy" is one, "#,##0.00" is
// not. A date mask must therefore contain neither "0" nor "#", not even as plain text.
bool IsDateMask(const QString &mask) {
    return !mask.isEmpty() && !mask.contains(u'0') && !mask.contains(u'#');
}

QString FieldDisplayMask(const TField *field) {
    // The cast gives null for a null field as well, so such a call ends with the empty mask. A
    // numeric field without a format also returns an empty mask, with which FormatReportValue uses
    // the plain text of the value.
    if (const auto *numeric = qobject_cast<const TNumericField *>(field))
        return numeric->DisplayFormat();
    if (const auto *dateTime = qobject_cast<const TDateTimeField *>(field)) {
        if (!dateTime->DisplayFormat().isEmpty())
            return dateTime->DisplayFormat();
        // Date fields hold plain floats in an expression, so without a mask they would be printed
        // as numbers. A field with no format of its own therefore gets the one of its type from
        // the format settings.
        switch (field->DataType()) {
        case ftDate:
            return FormatSettings::ShortDateFormat.toString();
        case ftTime:
            return FormatSettings::LongTimeFormat.toString();
        default:
            return FormatSettings::ShortDateFormat.toString() + u' ' +
                   FormatSettings::LongTimeFormat.toString();
        }
    }
    return QString();
}
