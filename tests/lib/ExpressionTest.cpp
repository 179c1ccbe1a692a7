// The expression language: the lexer's literals, the parser's trees and boxes, evaluation and
// the functions, the names of a statement and its account schedule, the check of a row
// formula, and the calculator's reading of decimal commas.

#include "lib/QParser.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/MessageService.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QTime>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A new parser for each text, so no position or state carries over. The list ends with a tcEnd
// token, which counts in the sizes the tests expect: a single literal gives two tokens.
std::vector<TToken> lex(const QString &text) {
    TQParser parser;
    return parser.Tokenize(text);
}

// The tree outlives the parser, which is destroyed on return. A null result has two meanings that
// only `failed` separates: nothing to compute (false) or a syntax error (true).
std::unique_ptr<TEvalNode> parse(const QString &text, bool &failed) {
    TQParser parser;
    return parser.Parse(text, failed);
}

// The value of a text without an environment; no box expected.
TEvalValue eval(const QString &text) {
    TEvalValue value;
    // A failed expectation does not stop the helper; the caller then compares whatever `value`
    // holds, which is empty if nothing was written to it.
    EXPECT_TRUE(EvaluateText(text, value)) << text.toStdString();
    return value;
}

// Unlike `eval`, this takes the tree directly to Evaluate with the given services. A text that
// does not parse is recorded as a failure and gives the empty value, so the null tree is not
// followed.
TEvalValue evalIn(const QString &text, const TEvalEnvironment &env) {
    bool failed = false;
    auto tree = parse(text, failed);
    EXPECT_TRUE(tree) << text.toStdString();
    return tree ? tree->Evaluate(env) : TEvalValue{};
}

// A tree in prefix form: "+(1,*(2,3))".
QString shape(const TEvalNode *node) {
    // The underscore keeps the place of a missing operand, so a unary minus prints as "-(_,X)" and
    // cannot be mistaken for a node with its operand on the left.
    if (!node)
        return QStringLiteral("_");
    // A call node has the code of its bracket, with the function name on the left and the
    // arguments on the right. Arguments are comma nodes nested to the right, so MAX(1, 2, 3)
    // prints as "call(MAX,,(1,,(2,3)))", where the doubled commas are a separator followed by a
    // comma node.
    const QString name = node->Code() == tcLParen ? QStringLiteral("call") : node->Token.Text;
    if (!node->Left && !node->Right)
        return name;
    return name + u'(' + shape(node->Left.get()) + u',' + shape(node->Right.get()) + u')';
}

// An account schedule over a small table of accounts: type letter and balance per account;
// every value read is counted, the thousands flag recorded.
class FakeRozvrh : public TUcRozvrh {
public:
    struct Account {
        QString typ;
        double zustatek;
    };
    // Keys are bare account numbers without the leading "U". No test expects 343 in a sum: its
    // negative balance would show at once if a range reached too far.
    QMap<QString, Account> accounts{{"311", {"A", 1500.0}}, {"321", {"P", 2500.0}}, {"343", {"A", -40.0}}};
    // The order of entries matters: it shows both that an operand was skipped and which of two
    // operands was read first.
    QStringList reads;
    bool lastThousands = false;

    // Symbols arrive with their letter, so mid(1) turns "U311" into "311" before the lookup. An
    // unknown account is an error here, while an unknown end of a range is only a warning.
    void CheckSymbol(const QString &symbol) override {
        if (!accounts.contains(symbol.mid(1)))
            throw Exception(QStringLiteral("Nedefinovaný účet %1.").arg(symbol.mid(1)));
    }
    // Only the left end carries the letter: "U311..315" arrives as "U311" and "315". Hence mid(1)
    // is applied to one side only, here and in GetRangeValue.
    void CheckRange(const QString &left, const QString &right, QStringList &warnings) override {
        for (const QString &ucet : {left.mid(1), right})
            if (!accounts.contains(ucet))
                warnings << QStringLiteral("nedefinovaný účet %1 v rozsahu %2..%3.").arg(ucet, left.mid(1), right);
    }
    double GetSymbolValue(const QString &symbol, bool thousands) override {
        reads << symbol;
        lastThousands = thousands;
        // An account that is not in the table reads as a zero balance, since the map returns a
        // value-initialized Account.
        const double v = accounts.value(symbol.mid(1)).zustatek;
        // Halves round away from zero, so 2500 gives 2.5 and then 3.
        return thousands ? std::round(v / 1000) : v;
    }
    double GetRangeValue(const QString &left, const QString &right, bool thousands) override {
        reads << left + QStringLiteral("..") + right;
        lastThousands = thousands;
        double sum = 0;
        // Ends are inclusive and compared as text, which works while the numbers have equal
        // length. They need not exist themselves: 300..330 takes in 311 and 321, 1500 + 2500 =
        // 4000. The sum is not scaled when `thousands` is set; the flag is only recorded.
        for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
            if (it.key() >= left.mid(1) && it.key() <= right)
                sum += it->zustatek;
        return sum;
    }
    QString GetTypUctu(const QString &ucet) override { return accounts.value(ucet).typ; }
    double GetZustatek(const QString &ucet) override { return accounts.value(ucet).zustatek; }
};

// A statement "V1" with rows R1..R3; other statements' rows by "KOD.ROW".
class FakeVykaz : public TVykaz {
public:
    QMap<QString, double> rows{{"V1.R1", 10}, {"V1.R2", 20}, {"V1.R3", 30}, {"V2.R10", 7}};
    // Last-period values are kept apart from the current ones, so a test can tell which period was
    // read: V1.R1 is 10 now and 1 before. A row missing here reads as 0.
    QMap<QString, double> lastRows{{"V1.R1", 1}, {"V2.R10", 3}};
    QString Kod() const override { return QStringLiteral("V1"); }
    void FindSymbol(const QString &kod, const QString &radek, bool last, QStringList &zavislosti) override {
        // Existence is judged by the current rows, even for a last-period reference. The exception
        // comes before the append, so an unknown row leaves no dependency behind.
        if (!rows.contains(kod + u'.' + radek))
            throw Exception(QStringLiteral("Řádek %1 výkazu %2 neexistuje.").arg(radek, kod));
        zavislosti << kod + u'.' + radek + (last ? QStringLiteral(".LAST") : QString());
    }
    void FindRange(const QString &kod, const QString &radek, bool, const QString &endText,
                   QStringList &zavislosti) override {
        // A range becomes a single dependency in its written form, such as "V1.R1..3". It is not
        // expanded into rows, and no row is checked for existence.
        zavislosti << kod + u'.' + radek + QStringLiteral("..") + endText;
    }
    double GetSymbolValue(const QString &kod, const QString &radek, bool last, bool) override {
        return (last ? lastRows : rows).value(kod + u'.' + radek);
    }
    double GetRangeValue(const QString &kod, const QString &radek, bool, bool, const QString &endText) override {
        double sum = 0;
        // The start loses its letter and the end is already a bare number: "R1" and "3" add rows 1
        // to 3 inclusive, 10 + 20 + 30 = 60. Missing rows add 0.
        for (int i = radek.mid(1).toInt(); i <= endText.toInt(); ++i)
            sum += rows.value(kod + QStringLiteral(".R") + QString::number(i));
        return sum;
    }
};

} // namespace

// ---- lexer -----------------------------------------------------------------------------------

TEST(ExpressionLexer, LiteralsAreReadByFixedRules) {
    // Expected dates and times go through TDateTime, so the table needs no raw day numbers and
    // follows the same day count as the values compared with it.
    const auto day = [](int y, int m, int d) { return TDateTime::fromDate(QDate(y, m, d)).value(); };
    const auto time = [](int h, int m, int s) { return TDateTime::fromTime(QTime(h, m, s)).value(); };
    // In strings a backslash before digits gives a character by its decimal code, and the code
    // ends after three digits: \0651 reads 065 as "A" and leaves the 1. Before other characters
    // the backslash stays as written, except that a doubled one gives one. A whole number too
    // large for 32 bits, such as 3000000000, becomes a real.
    struct Case {
        const char *text;
        TTokenCode code;
        TEvalValue value;
    } cases[] = {
        {"1.5", tcReal, 1.5},
        {"1.5.2002", tcDate, TEvalDate{day(2002, 5, 1)}},
        {"12:30", tcTime, TEvalDate{time(12, 30, 0)}},
        {"12:30:15", tcTime, TEvalDate{time(12, 30, 15)}},
        {"1E5", tcReal, 1e5},
        {"1e-5", tcReal, 1e-5},
        {"1.5E3", tcReal, 1500.0},
        {"2147483647", tcInteger, qint32(2147483647)},
        {"3000000000", tcReal, 3e9},
        {"'it''s'", tcString, QStringLiteral("it's")},
        {"'\\65\\66'", tcString, QStringLiteral("AB")},
        {"'\\\\'", tcString, QStringLiteral("\\")},
        {"'\\x'", tcString, QStringLiteral("\\x")},
        {"'\\0651'", tcString, QStringLiteral("A1")},
        {"'a\\'", tcString, QStringLiteral("a\\")},
        {"{a {nested} comment} 7", tcInteger, qint32(7)},
        {"Šťáva", tcIdentifier, {}},
        {"mod", tcMod, {}},
    };
    for (const Case &c : cases) {
        const std::vector<TToken> tokens = lex(QString::fromUtf8(c.text));
        // One literal and the end token: the whole text must have been taken as a single literal,
        // with comments giving no token. It is an assertion because both tokens are indexed below.
        ASSERT_EQ(tokens.size(), 2u) << c.text;
        EXPECT_EQ(tokens[0].Code, c.code) << c.text;
        if (c.code != tcIdentifier && c.code != tcMod) {
            // Reals and dates are compared with a tolerance, because they are computed from text;
            // 1e-9 of a day is under a tenth of a millisecond. The remaining kinds must match
            // exactly, in type as well as value.
            if (const double *d = std::get_if<double>(&c.value)) {
                EXPECT_DOUBLE_EQ(std::get<double>(tokens[0].Value), *d) << c.text;
            } else if (const TEvalDate *t = std::get_if<TEvalDate>(&c.value)) {
                EXPECT_NEAR(std::get<TEvalDate>(tokens[0].Value).Days, t->Days, 1e-9) << c.text;
            } else {
                EXPECT_EQ(tokens[0].Value, c.value) << c.text;
            }
        }
        EXPECT_EQ(tokens[1].Code, tcEnd);
    }
    // Names are folded to upper case, accented letters included. That is why the tree tests write
    // x and expect X.
    EXPECT_EQ(lex(QStringLiteral("Šťáva"))[0].Text, QStringLiteral("ŠŤÁVA"));

    // The scanner falls back to the last complete literal.
    const std::vector<TToken> range = lex(QStringLiteral("1..5"));
    // The first point could have continued a real number; the second shows that it belongs to the
    // range operator. The four tokens are 1, "..", 5 and the end.
    ASSERT_EQ(range.size(), 4u);
    EXPECT_EQ(range[0].Code, tcInteger);
    EXPECT_EQ(range[0].Value, TEvalValue(qint32(1)));
    EXPECT_EQ(range[1].Code, tcRange);
    EXPECT_EQ(range[2].Code, tcInteger);
    EXPECT_EQ(range[2].Value, TEvalValue(qint32(5)));
    // No sign after the exponent letter: 1, E, +, 5.
    const std::vector<TToken> plus = lex(QStringLiteral("1E+5"));
    ASSERT_EQ(plus.size(), 5u);
    EXPECT_EQ(plus[1].Code, tcIdentifier);
    EXPECT_EQ(plus[2].Code, tcPlus);
    // Operators of two and three characters.
    QList<int> codes;
    // The longest operator wins: "<=>" must not fall apart into "<=" and ">", nor ".." into two
    // points.
    for (const TToken &t : lex(QStringLiteral("<=> => <> <= >= .. . ^ & |")))
        codes << t.Code;
    EXPECT_EQ(codes, (QList<int>{tcEquivalence, tcImplication, tcNotEqual, tcLessEqual, tcGreaterEqual, tcRange,
                                 tcPoint, tcNot, tcAnd, tcOr, tcEnd}));
}

// ---- parser ----------------------------------------------------------------------------------

TEST(ExpressionParser, BuildsTreesByPrecedenceAndAssociativity) {
    // Equal operators group to the left, except the point, which groups to the right so that the
    // statement code stays on top. Unary minus binds tighter than DIV, "&" tighter than "|", and
    // "|" tighter than "=>".
    const struct {
        const char *text;
        const char *shape;
    } cases[] = {
        {"1+2*3", "+(1,*(2,3))"},
        {"1-2-3", "-(-(1,2),3)"},
        {"(1+2)*3", "*(+(1,2),3)"},
        {"-x DIV 2", "DIV(-(_,X),2)"},
        {"a = b = c", "=(=(A,B),C)"},
        {"a | b & c => d", "=>(|(A,&(B,C)),D)"},
        {"V2.R10.LAST", ".(V2,.(R10,LAST))"},
        {"MAX(1, 2, 3)", "call(MAX,,(1,,(2,3)))"},
        {"U311..315", "..(U311,315)"},
        {"^(1>2)", "^(_,>(1,2))"},
    };
    for (const auto &c : cases) {
        // Starts as true so that the test also proves that a successful parse resets it. The error
        // tests start from false for the same reason.
        bool failed = true;
        auto tree = parse(QString::fromUtf8(c.text), failed);
        EXPECT_FALSE(failed) << c.text;
        EXPECT_EQ(shape(tree.get()), QString::fromUtf8(c.shape)) << c.text;
    }
}

// Callers must look at the flag and not at the tree, since blank text and text made of comments
// alone succeed with a null tree. Nested comments close level by level.
TEST(ExpressionParser, NothingToComputeIsNoTreeAndNoFailure) {
    ScriptedResponder boxes; // none expected
    for (const char *text : {"", "  ", "{x}", " {a {b}} \r\n"}) {
        bool failed = true;
        EXPECT_EQ(parse(QString::fromUtf8(text), failed), nullptr) << text;
        EXPECT_FALSE(failed) << text;
    }
    // Preset to 5 to show that blank text overwrites an earlier result with the empty value.
    TEvalValue value = qint32(5);
    EXPECT_TRUE(EvaluateText(QStringLiteral(" "), value));
    EXPECT_TRUE(IsEmptyValue(value));
}

// The position reported is the one just after the symbol found, counted from 1: in "1+2)" the
// bracket is fourth and the box says 5. An error need not end the parse: "(1+" first reports the
// missing operand, then the missing bracket. The line is given for the two-line text and counts
// positions afresh.
TEST(ExpressionParser, ErrorsShowTheirBoxesAndGiveNoTree) {
    // Each missing operand is reported with this same list, whichever operator or bracket came
    // before it.
    const QString primary = QStringLiteral("identifikátor,celé číslo,reálné číslo,datum,čas,řetezec,(");
    const struct {
        const char *text;
        QStringList boxes;
    } cases[] = {
        {"2+", {QStringLiteral("Pozice: 3 \nNalezen symbol: <konec>\nOčekávaný symbol: %1.").arg(primary)}},
        {"(1+",
         {QStringLiteral("Pozice: 4 \nNalezen symbol: <konec>\nOčekávaný symbol: %1.").arg(primary),
          QStringLiteral("Pozice: 4 \nNalezen symbol: <konec>\nOčekávaný symbol: ).")}},
        {"F()", {QStringLiteral("Pozice: 4 \nNalezen symbol: )\nOčekávaný symbol: %1.").arg(primary)}},
        {"--1", {QStringLiteral("Pozice: 3 \nNalezen symbol: -\nOčekávaný symbol: %1.").arg(primary)}},
        {"-^x", {QStringLiteral("Pozice: 3 \nNalezen symbol: ^\nOčekávaný symbol: %1.").arg(primary)}},
        // Text after a complete expression is not ignored.
        {"1+2)", {QStringLiteral("Pozice: 5 \nNalezen symbol: )\nOčekávaný symbol: <konec>.")}},
        {"1+2)*3", {QStringLiteral("Pozice: 5 \nNalezen symbol: )\nOčekávaný symbol: <konec>.")}},
        {"1, 2", {QStringLiteral("Pozice: 3 \nNalezen symbol: ,\nOčekávaný symbol: <konec>.")}},
        {"'abc", {QStringLiteral("Neukončený řetězec.")}},
        {"{abc", {QStringLiteral("Neukončený komentář.")}},
        {"1 # 2", {QStringLiteral("Pozice: 4\nNepovolený znak (#).")}},
        {"#", {QStringLiteral("Pozice: 2\nNepovolený znak (#).")}},
        {"1 +\n2 +", {QStringLiteral("Řádek: 2, pozice: 4 \nNalezen symbol: <konec>\nOčekávaný symbol: %1.")
                          .arg(primary)}},
        {"31.2.2002", {QStringLiteral("Pozice: 10\nHodnotu „31.2.2002“ nelze převést na datum.")}},
        {"25:00", {QStringLiteral("Pozice: 6\nHodnotu „25:00“ nelze převést na čas.")}},
    };
    for (const auto &c : cases) {
        ScriptedResponder boxes;
        // One OK is queued for each expected box, because each box needs an answer before the
        // parser can continue.
        for (qsizetype i = 0; i < c.boxes.size(); ++i)
            boxes.push(IDOK);
        bool failed = false;
        EXPECT_EQ(parse(QString::fromUtf8(c.text), failed), nullptr) << c.text;
        EXPECT_TRUE(failed) << c.text;
        // Carriage returns are turned into line feeds, so the table can use one kind of line break
        // whichever the message contains.
        QStringList shown = boxes.texts();
        for (QString &t : shown)
            t.replace(u'\r', u'\n');
        EXPECT_EQ(shown, c.boxes) << c.text;
    }
}

TEST(ExpressionParser, DeepNestingIsASyntaxErrorNotACrash) {
    QStringList shown;
    // With OnError set, messages go to the list and no box appears, so this test needs no scripted
    // answers.
    const auto parseCapturing = [&shown](const QString &text, bool &failed) {
        TQParser parser;
        parser.OnError = [&shown](const QString &m) { shown << m; };
        return parser.Parse(text, failed);
    };
    bool failed = false;
    // Taken from the parser's own limit, so the test keeps exceeding it if the limit is changed.
    const int levels = TQParser::kMaxNesting + 5;
    EXPECT_EQ(parseCapturing(QString(levels, u'(') + u'1' + QString(levels, u')'), failed), nullptr);
    EXPECT_TRUE(failed);
    ASSERT_FALSE(shown.isEmpty());
    // Only the ending is compared.
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral("Výraz je příliš hluboko vnořený."))) << shown.first().toStdString();

    // A long sum of rows is no nesting; a sum beyond any sensible length is refused, not
    // overflowed.
    QStringList terms;
    for (int i = 1; i <= 1000; ++i)
        terms << QStringLiteral("R%1").arg(i);
    // The list is emptied here and the long sum adds nothing to it, so the count of 1 at the end
    // belongs to the sum of 20000 terms alone.
    shown.clear();
    EXPECT_NE(parseCapturing(terms.join(u'+'), failed), nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(parseCapturing(QStringList(20000, QStringLiteral("1")).join(u'+'), failed), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(shown.size(), 1);
}

// ---- evaluation ------------------------------------------------------------------------------

TEST(ExpressionEvaluation, ArithmeticAndFunctions) {
    // The type of each expected value is part of the test. Whole-number results stay qint32 until
    // they leave its range: 65536*65536 gives the real 4294967296. A positive second argument of
    // ROUND counts places left of the decimal point, so 1250 with 2 gives 1300, and a negative one
    // counts decimals. AVGW takes weight and value in pairs: (1*10 + 3*20) / 4 = 17.5. COND needs
    // three arguments; with two it is empty even when the condition holds.
    const struct {
        const char *text;
        TEvalValue value;
    } cases[] = {
        {"7 DIV 2", qint32(3)},
        {"7 MOD 2", qint32(1)},
        {"7/2", 3.5},
        {"7.6 DIV 2", qint32(4)}, // doubles rounded half away from zero first
        {"2147483647+1", 2147483648.0},
        {"-2147483647-2", -2147483649.0},
        {"65536*65536", 4294967296.0},
        {"3000000000 - 1", 2999999999.0},
        {"1+2*3", qint32(7)},
        {"'ab'+'cd'", QStringLiteral("abcd")},
        {"'2.5'*2", 5.0},
        {"x+1", qint32(1)}, // a name is empty in the calculator
        {"MIN(2.7, 5)", 2.7},
        {"MIN(1234.56, 2000)", 1234.56},
        {"MIN(3)", qint32(3)},
        {"MAX(2.7, 5)", 5.0},
        {"MAX(3)", 3.0},
        {"ROUND(1234.5678, -2)", 1234.57},
        {"ROUND(1250, 2)", 1300.0},
        {"ROUND(-2.5)", -3.0},
        {"ROUNDDOWN(-1.99)", -1.0},
        {"ROUNDUP(1.01)", 2.0},
        {"AVG(1, 2, 4)", 7.0 / 3},
        {"AVGW(1,10,3,20)", 17.5},
        {"AVGW(0,10)", 0.0},
        {"AVGW(1,10,-1,20)", -10.0}, // weights summing to 0: the undivided sum
        {"GRZ(-5)", 0.0},
        {"GRZ(5)", 5.0},
        {"LEZ(-5)", -5.0},
        {"ABS(-2)", 2.0},
        {"COND(1 > 2, 'a', 'b')", QStringLiteral("b")},
        {"COND(1 < 2, 'a')", TEvalValue{}},
        {"COND(1 < 2, 'a', 'b', 'surplus')", QStringLiteral("a")},
        {"FOO(1)", TEvalValue{}},
        {"TYPUCTU(311)", QString()},
        {"^(1 = 1)", false},
        {"(1 > 2) <=> (3 > 4)", true},
        {"'a' < 'b'", true},
        {"'10' = 10", true},
        {"x = 0", true},
        {"1.5.2002 + 1", TEvalDate{TDateTime::fromDate(QDate(2002, 5, 2)).value()}},
        {"1.5.2002 > 30.4.2002", true},
    };
    for (const auto &c : cases) {
        const TEvalValue v = eval(QString::fromUtf8(c.text));
        if (const double *d = std::get_if<double>(&c.value)) {
            // The type is asserted first, because std::get throws when the variant holds something
            // else. An integer 5 does not pass for 5.0.
            ASSERT_TRUE(std::holds_alternative<double>(v)) << c.text << " index " << v.index();
            EXPECT_NEAR(std::get<double>(v), *d, 1e-9) << c.text;
        } else {
            // Comparing variants compares their types first, so qint32(3) and 3.0 differ here too.
            EXPECT_EQ(v, c.value) << c.text << " index " << v.index();
        }
    }
}

// EvaluateText returns true for these texts, since they parse; the failure shows only in the box
// and in the emptied value. Operands of MOD are rounded before the division, so 0.4 becomes 0 and
// counts as division by zero. Text converts to a number with a decimal point only, hence the
// refusal of '1,5'.
TEST(ExpressionEvaluation, ErrorsShowOneBoxAndGiveTheEmptyValue) {
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"1/0", "Dělení nulou."},
        {"5 DIV 0", "Dělení nulou."},
        {"5 MOD 0.4", "Dělení nulou."},
        {"ROUND(1, 21)", "RoundEx, chybná hodnota Order"},
        {"AVGW(1, 2, 3)", "Funkce AVGW potřebuje dvojice argumentů váha, hodnota."},
        {"'abc' * 2", "Hodnotu „abc“ nelze převést na číslo."},
        {"'1,5' + 1", "Hodnotu „1,5“ nelze převést na číslo."},
        {"COND('snad', 1, 2)", "Hodnotu „snad“ nelze převést na logickou hodnotu."},
    };
    for (const auto &c : cases) {
        ScriptedResponder boxes{IDOK};
        // Preset to 1, so that an empty value afterwards proves the failed evaluation cleared it.
        TEvalValue value = qint32(1);
        EXPECT_TRUE(EvaluateText(QString::fromUtf8(c.text), value)) << c.text;
        EXPECT_TRUE(IsEmptyValue(value)) << c.text;
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)}) << c.text;
    }
}

TEST(ExpressionEvaluation, NamesReadTheScheduleAndTheStatementOnlyWhenNeeded) {
    FakeRozvrh rozvrh;
    FakeVykaz vykaz;
    // The environment holds plain pointers, so both services must outlive each evaluation. The
    // last member, Tisice, asks for values in thousands.
    TEvalEnvironment env{&rozvrh, &vykaz, false};

    // "&" and "|" stop at a deciding left operand; "=>" and "<=>" read both, right first.
    EXPECT_EQ(evalIn(QStringLiteral("(1>2) & (U311>0)"), env), TEvalValue(false));
    EXPECT_EQ(evalIn(QStringLiteral("(1<2) | (U321>0)"), env), TEvalValue(true));
    // Both results so far were settled by the left operand, so no account may have been read.
    EXPECT_TRUE(rozvrh.reads.isEmpty());
    EXPECT_EQ(evalIn(QStringLiteral("(U321>0) => (U311>0)"), env), TEvalValue(true));
    EXPECT_EQ(rozvrh.reads, (QStringList{"U311", "U321"}));

    rozvrh.reads.clear();
    EXPECT_EQ(evalIn(QStringLiteral("U311 + U321"), env), TEvalValue(4000.0));
    EXPECT_FALSE(rozvrh.lastThousands);
    env.Tisice = true;
    // The fake rounds 2500 to 3 thousands, so a result of 3 shows that the flag reached the
    // single-account read.
    EXPECT_EQ(evalIn(QStringLiteral("U321"), env), TEvalValue(3.0));
    EXPECT_TRUE(rozvrh.lastThousands);
    // Still 4000 with thousands on, because the fake does not scale ranges. What is tested is that
    // the range is read as one request and not account by account.
    EXPECT_EQ(evalIn(QStringLiteral("U300..330"), env), TEvalValue(4000.0));
    EXPECT_EQ(rozvrh.reads.last(), QStringLiteral("U300..330"));
    env.Tisice = false;

    // Each function counts an account only if its type letter fits: 311 is "A" and 321 is "P", so
    // the terms are 1500 + 0 + 2500.
    EXPECT_EQ(evalIn(QStringLiteral("AKTZUST(311) + PASZUST(311) + PASZUST(321)"), env), TEvalValue(4000.0));
    EXPECT_EQ(evalIn(QStringLiteral("TYPUCTU(321)"), env), TEvalValue(QStringLiteral("P")));

    // Rows of the statement, of another one, of the last period, and a range.
    EXPECT_EQ(evalIn(QStringLiteral("R1 + R2"), env), TEvalValue(30.0));
    // Current V2.R10 is 7, the last-period R1 is 1 and the last-period V2.R10 is 3, together 11. A
    // different total would mean a wrong period or statement was read.
    EXPECT_EQ(evalIn(QStringLiteral("V2.R10 + R1.LAST + V2.R10.LAST"), env), TEvalValue(11.0));
    EXPECT_EQ(evalIn(QStringLiteral("R1..3"), env), TEvalValue(60.0));
    // A name that is neither kind is empty.
    EXPECT_EQ(evalIn(QStringLiteral("X1"), env), TEvalValue{});

    // In the calculator every name is empty, qualified ones and ranges included.
    const TEvalEnvironment none;
    for (const char *text : {"U311", "R1", "V2.R10", "R1..3", "U300..330"})
        EXPECT_TRUE(IsEmptyValue(evalIn(QString::fromUtf8(text), none))) << text;
}

// These services differ from having none: with null pointers names are silently empty, while these
// objects raise an error that EvaluateShowError turns into a box and an empty value. The trees are
// used unchecked, which relies on both texts being valid.
TEST(ExpressionEvaluation, NullServicesSayTheyAreNotAvailable) {
    TNullUcRozvrh rozvrh;
    TNullVykaz vykaz;
    const TEvalEnvironment env{&rozvrh, &vykaz, false};
    ScriptedResponder boxes{IDOK, IDOK};
    bool failed = false;
    EXPECT_TRUE(IsEmptyValue(parse(QStringLiteral("U311"), failed)->EvaluateShowError(env)));
    EXPECT_TRUE(IsEmptyValue(parse(QStringLiteral("R1"), failed)->EvaluateShowError(env)));
    EXPECT_EQ(boxes.texts(), (QStringList{"Účtový rozvrh není k dispozici.", "Výkaz není k dispozici."}));
}

// A bare row name takes its code from the current statement, and LAST is the only suffix accepted
// after a row. The resolved text has the full form with the code, so "R10" and "V1.R10" lead to
// the same reference.
TEST(ExpressionEvaluation, RowReferencesResolve) {
    FakeVykaz vykaz;
    const struct {
        const char *text;
        bool ok;
        const char *kod, *radek;
        bool last;
        const char *full;
    } cases[] = {
        {"R10", true, "V1", "R10", false, "V1.R10"},
        {"V2.R10", true, "V2", "R10", false, "V2.R10"},
        {"R10.LAST", true, "V1", "R10", true, "V1.R10.LAST"},
        {"V2.R10.LAST", true, "V2", "R10", true, "V2.R10.LAST"},
        {"X.Y", false, "", "", false, ""},
        {"V2.R10.X", false, "", "", false, ""},
        {"U311", false, "", "", false, ""},
    };
    for (const auto &c : cases) {
        bool failed = false;
        auto tree = parse(QString::fromUtf8(c.text), failed);
        TRowReference ref;
        EXPECT_EQ(ResolveRowReference(tree.get(), &vykaz, ref), c.ok) << c.text;
        // A refused reference promises nothing about the fields, so they are compared only after
        // success.
        if (c.ok) {
            EXPECT_EQ(ref.Kod, QString::fromUtf8(c.kod)) << c.text;
            EXPECT_EQ(ref.Radek, QString::fromUtf8(c.radek)) << c.text;
            EXPECT_EQ(ref.Last, c.last) << c.text;
            EXPECT_EQ(ref.Text, QString::fromUtf8(c.full)) << c.text;
        }
    }
}

TEST(ExpressionCheck, RowFormulasAreCheckedBeforeAnythingIsComputed) {
    FakeRozvrh rozvrh;
    FakeVykaz vykaz;
    const TEvalEnvironment env{&rozvrh, &vykaz, false};
    // Dependencies, the row flag and warnings are collected through the references. "R5" stands
    // for the row being checked and appears in the error box.
    const auto check = [&](const QString &text, QStringList &deps, bool &rows, QString &warnings) {
        bool failed = false;
        auto tree = parse(text, failed);
        EXPECT_TRUE(tree) << text.toStdString();
        return tree && tree->Check(env, deps, rows, warnings, QStringLiteral("R5"));
    };
    {
        QStringList deps;
        bool rows = false;
        QString warnings;
        // Text and dates are accepted as function arguments, though a date standing alone is an
        // error in the table below. Dependencies follow reading order, and the account U311 is
        // checked without becoming one. The flag turns true because the formula names rows.
        EXPECT_TRUE(check(QStringLiteral("R1+R2 - V2.R10.LAST + R1..3 + U311 * 2.5 + MAX(R3, 'x', 1.5.2002)"),
                          deps, rows, warnings));
        EXPECT_EQ(deps, (QStringList{"V1.R1", "V1.R2", "V2.R10.LAST", "V1.R1..3", "V1.R3"}))
            << "a row named inside a call is a dependency too";
        EXPECT_TRUE(rows);
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_TRUE(rozvrh.reads.isEmpty()) << "the check computes nothing";
    }
    {
        QStringList deps;
        bool rows = false;
        // An earlier warning must survive: the check appends its own lines after it. Account 311
        // exists, so only the outer ends 399 and 300 are named.
        QString warnings = QStringLiteral("dřívější");
        EXPECT_TRUE(check(QStringLiteral("U311..399 - U300..311"), deps, rows, warnings));
        EXPECT_FALSE(rows);
        EXPECT_EQ(warnings, QStringLiteral("dřívější\r\nnedefinovaný účet 399 v rozsahu 311..399.\r\n"
                                           "nedefinovaný účet 300 v rozsahu 300..311."));
    }
    // A range of rows must end in a whole number, so 3.5 is refused. Errors inside a call are
    // found as well: MAX(1, R9) gives the same message as R9 alone.
    const struct {
        const char *text;
        const char *error;
    } failures[] = {
        {"'a'+1", "Chyba ve výrazu."},
        {"1.5.2002", "Chyba ve výrazu."},
        {"R1..3.5", "Chyba ve výrazu."},
        {"FOO(1)", "Neznámý název funkce FOO."},
        {"Q1", "Nedefinovaný symbol Q1."},
        {"X.Y", "Nedefinovaný symbol X.Y."},
        {"U999", "Nedefinovaný účet 999."},
        {"R9", "Řádek R9 výkazu V1 neexistuje."},
        {"MAX(1, R9)", "Řádek R9 výkazu V1 neexistuje."},
        {"ABS(Q1)", "Nedefinovaný symbol Q1."},
    };
    for (const auto &f : failures) {
        // A single OK is queued, as the first error ends the check with one box that names the
        // row.
        ScriptedResponder boxes{IDOK};
        QStringList deps;
        bool rows = false;
        QString warnings;
        EXPECT_FALSE(check(QString::fromUtf8(f.text), deps, rows, warnings)) << f.text;
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Chyba na řádku R5.\n%1\n\nVýpočet nebyl proveden.")
                                                 .arg(QString::fromUtf8(f.error))})
            << f.text;
    }
}

// The separator goes between lines only: the first line gets none before it, and an empty line is
// skipped without leaving a blank one.
TEST(ExpressionText, AddLineJoinsWithCrLf) {
    QString text;
    AddLine(text, QStringLiteral("a"));
    AddLine(text, QString());
    AddLine(text, QStringLiteral("b"));
    EXPECT_EQ(text, QStringLiteral("a\r\nb"));
}

// A comma counts as a decimal sign only inside a number and outside an argument list. A bracket of
// its own within a call lifts that restriction: MAX((1,5),2) becomes MAX((1.5),2). A space before
// the bracket still makes a call, strings and comments are left as typed, and in "A1,5" the digit
// belongs to a name.
TEST(ExpressionText, DecimalCommasOutsideCallsOnly) {
    const struct {
        const char *typed;
        const char *read;
        TEvalValue value;
    } cases[] = {
        {"1,5*2", "1.5*2", 3.0},
        {"MAX(1,2)", "MAX(1,2)", 2.0},
        {"MAX (1,2)", "MAX (1,2)", 2.0},
        {"MAX(1.5,2)", "MAX(1.5,2)", 2.0},
        {"(1,5+1)*2", "(1.5+1)*2", 5.0},
        {"MAX((1,5),2)", "MAX((1.5),2)", 2.0},
        {"COND(1>2,'a,b','c')", "COND(1>2,'a,b','c')", QStringLiteral("c")},
        {"'1,5'+{2,5}1,25", "'1,5'+{2,5}1.25", TEvalValue{}},
        {"A1,5", "A1,5", TEvalValue{}},
    };
    for (const auto &c : cases) {
        const QString read = DecimalCommasToPoints(QString::fromUtf8(c.typed));
        EXPECT_EQ(read, QString::fromUtf8(c.read)) << c.typed;
        // An empty expected value marks the rows where only the rewritten text is compared. They
        // are not evaluated, since they are not valid calculations.
        if (!IsEmptyValue(c.value)) {
            EXPECT_EQ(eval(read), c.value) << c.typed;
        }
    }
}
