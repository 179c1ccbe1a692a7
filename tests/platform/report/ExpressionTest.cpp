/*
 * Checks report expressions from their text to the printed value, mostly by tables of a text and
 * its expected result. An expression is parsed first, bound to datasets if it names fields, and
 * then evaluated against an environment that supplies the page number and the datasets; aggregates
 * also need Accumulate for each record before they are evaluated. Faulty syntax and unknown fields
 * throw with a position, while a calculation that fails gives a value of the error kind. Results
 * are compared as kind and text together, so an integer 5 and a float 5 count as different. The
 * function library and the printing masks are tested on their own.
 */
#include "ReportFixture.h"

#include "platform/report/ReportElements.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportFunctions.h"

namespace {

// The smallest environment an expression can be evaluated in: the page is 3, and there are no
// datasets until a test sets the pointer, which is not owned.
class TPageThree : public TReportExprEnvironment {
public:
    int PageNumber() const override { return 3; }
    TReportDataResolver *DataSets() const override { return m_dataSets; }
    TReportDataResolver *m_dataSets = nullptr;
};

// Indexed by the number of the value's kind, so the order here must follow the order of
// TReportValueKind.
constexpr const char *KindNames[] = {"int", "float", "text", "bool", "error"};

// Joins kind and text: 7/2 is shown as "float:3,5", with the decimal comma of the printed form. An
// error without a message is shown as "error:" with nothing after it.
QString Shown(const TReportValue &v) {
    return QString::fromLatin1(KindNames[int(v.Kind())]) + u':' + v.ToText();
}

// Ignores its arguments and returns a fixed text, so the text tells which of several registered
// functions was called.
class TConstantFunction : public TReportFunction {
public:
    explicit TConstantFunction(QString text) : m_text(std::move(text)) {}
    TReportValue Calculate(const std::vector<TReportValue> &, const TReportFunctionContext &) const override {
        return TReportValue::Text(m_text);
    }

private:
    QString m_text;
};

} // namespace

TEST(ReportExpression, EvaluatesOperatorsAndBuiltIns) {
    const TPageThree page;
    const QString long300(300, u'x');
    // Plus joins as soon as one side is text, while the other operators refuse to mix text and
    // numbers. Dividing two integers gives a float, IF wants a real boolean, and an error passes
    // through the rest of the calculation. Texts are cut at 255 characters, also when joined: 200
    // and 100 make 300 and leave 255.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"1+2*3", "int:7"},
        {"(1+2)*3", "int:9"},
        {"'Strana '+PAGENUMBER", "text:Strana 3"},
        {"'it''s'", "text:it's"},
        {"7/2", "float:3,5"},
        {"5/0", "error:dělení nulou"},
        {"2.5*2", "float:5"},
        {"-3+1", "int:-2"},
        {"1+'a'", "text:1a"},
        {"'a'*2", "error:"},
        {"'a'<'b'", "bool:True"},
        {"1=1.0", "bool:True"},
        {"'a'=1", "error:"},
        {"NOT (1=1) OR 2>1", "bool:True"},
        {"1<2 AND 'x'<>'x'", "bool:False"},
        {"IF(PAGENUMBER>2,'dál','první')", "text:dál"},
        {"IF(1,'a','b')", "error:"},
        {"true and not false", "bool:True"},
        {"(5/0)+1", "error:dělení nulou"},
        {"'" + long300 + "'", "text:" + long300.left(255)},
        {"'" + long300.left(200) + "'+'" + long300.left(100) + "'", "text:" + long300.left(255)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Shown(TReportExpression::Parse(c.text).Evaluate(page)), c.expected) << c.text.toStdString();
    // Date and Time give text and not a number, so they can be joined to other texts directly.
    const TReportValue date = TReportExpression::Parse(QStringLiteral("Date")).Evaluate(page);
    EXPECT_TRUE(date.IsText());
    EXPECT_EQ(date.TextValue(), QDate::currentDate().toString(QStringLiteral("d.M.yyyy")));
    EXPECT_TRUE(TReportExpression::Parse(QStringLiteral("Time")).Evaluate(page).IsText());
}

TEST(ReportExpression, RefusesSyntaxAndUnknownNamesWithThePosition) {
    // Positions count from 1. An unexpected end is reported one past the last character: "1 +" has
    // three, so the position is 4. A wrong number of parameters or a nested aggregate is reported
    // at the start of the outer function's name.
    const struct {
        QString text;
        int position;
        QString detail;
    } cases[] = {
        {"1 +", 4, "neočekávaný konec výrazu"},
        {"'abc", 1, "neukončený text"},
        {"2 * Neznama(1)", 5, "neznámá funkce Neznama"},
        {"IF(1,2)", 1, "chybný počet parametrů funkce IF"},
        {"(1+2", 5, "neočekávaný konec výrazu, očekává se ')'"},
        {"1 2", 3, "neočekávaný znak '2'"},
        {"SUM(SUM(ds.X))", 1, "souhrnná funkce SUM nesmí obsahovat jinou"},
    };
    for (const auto &c : cases) {
        try {
            // Parse alone must throw; these faults are found before anything is evaluated.
            TReportExpression::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text.toStdString();
        } catch (const EReportExpressionError &e) {
            EXPECT_EQ(e.Position(), c.position) << c.text.toStdString();
            EXPECT_EQ(e.Detail(), c.detail) << c.text.toStdString();
        }
    }
}

// Nesting beyond 256 levels is refused when the text is read, at the first level too deep; a
// long chain of one level's operators is evaluated and freed without a deep stack.
TEST(ReportExpression, DeepNestingIsRefusedAndLongChainsCompute) {
    const TPageThree page;
    // The position is where the first level too deep begins. The 257th parenthesis is at 257; "NOT
    // " takes four characters, so its 257th starts at 256 * 4 + 1 = 1025. For calls it is the
    // argument of the 257th call, 256 * 8 + 9 = 2057. Exactly 256 levels still compute, and an
    // even number of minus signs gives 1 again.
    const struct {
        QString text;
        int position; // 0: computes to `expected`
        QString expected;
    } cases[] = {
        {QString(100000, u'(') + u'1' + QString(100000, u')'), 257, {}},
        {QStringLiteral("NOT ").repeated(200000) + QStringLiteral("TRUE"), 256 * 4 + 1, {}},
        {QString(1000000, u'-') + u'1', 257, {}},
        {QString(300, u'+') + u'1', 257, {}},
        {QStringLiteral("IsEmpty(").repeated(300), 256 * 8 + 9, {}},
        {QString(256, u'(') + u'1' + QString(256, u')'), 0, "int:1"},
        {QStringLiteral("NOT ").repeated(256) + QStringLiteral("TRUE"), 0, "bool:True"},
        {QString(256, u'-') + u'1', 0, "int:1"},
        {u'1' + QStringLiteral("+1").repeated(1000000), 0, "int:1000001"},
        {QStringLiteral("TRUE") + QStringLiteral(" AND TRUE").repeated(300000) + QStringLiteral(" AND FALSE"),
         0, "bool:False"},
        {QStringLiteral("(1+2)*3-4/2"), 0, "float:7"},
        {QStringLiteral("2*(3+4)"), 0, "int:14"},
        {QStringLiteral("10-(2-3)"), 0, "int:11"},
    };
    for (const auto &c : cases) {
        // Some texts have a million characters, so messages show just the first forty.
        const std::string shown = c.text.left(40).toStdString();
        try {
            // The expression is destroyed at the end of this block, so each long chain is also
            // freed within the test.
            const TReportExpression expression = TReportExpression::Parse(c.text);
            EXPECT_EQ(c.position, 0) << "accepted: " << shown;
            EXPECT_EQ(Shown(expression.Evaluate(page)), c.expected) << shown;
        } catch (const EReportExpressionError &e) {
            EXPECT_EQ(e.Position(), c.position) << shown;
            EXPECT_EQ(e.Detail(), QStringLiteral("výraz je vnořen příliš hluboko")) << shown;
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Chyba ve výrazu na pozici %1: výraz je vnořen příliš hluboko")
                          .arg(c.position));
        }
    }
}

// Texts compare in the Czech order; integers that leave their range widen to floats, sums too.
TEST(ReportExpression, CzechTextOrderAndIntegerOverflow) {
    const TPageThree page;
    // In Czech "ch" is a letter of its own between h and i, and Š follows S whatever comes after
    // it, so Šimon stands behind Suchý. 9223372036854775807 is the largest 64-bit integer: adding
    // 1 to it gives a float, while 9223372036854775806 + 1 still fits and stays exact.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"'Č' < 'D'", "bool:True"},
        {"'ch' > 'h'", "bool:True"},
        {"'ch' < 'i'", "bool:True"},
        {"'ch' < 'd'", "bool:False"},
        {"'Šimon' > 'Suchý'", "bool:True"},
        {"'a' = 'a'", "bool:True"},
        {"9223372036854775807 + 1", "float"},
        {"-9223372036854775807 - 2", "float"},
        {"9223372036854775807 * 2", "float"},
        {"-(-9223372036854775807 - 1)", "float"},
        {"9223372036854775806 + 1", "int:9223372036854775807"},
    };
    for (const auto &c : cases) {
        const TReportValue value = TReportExpression::Parse(c.text).Evaluate(page);
        if (c.expected == u"float") {
            EXPECT_EQ(value.Kind(), TReportValueKind::Float) << c.text.toStdString();
            // Some results are negative, hence the absolute value, and the row with the
            // multiplication is twice as large. Neighbouring floats of this size lie a thousand or
            // more apart, so an exact comparison would be too strict.
            EXPECT_NEAR(std::abs(value.AsFloat()), 9.223372036854775807e18 * (c.text.contains(u'*') ? 2 : 1),
                        1e5)
                << c.text.toStdString();
        } else {
            EXPECT_EQ(Shown(value), c.expected) << c.text.toStdString();
        }
    }
    TReportExpression sum = TReportExpression::Parse(QStringLiteral("SUM(9223372036854775807)"));
    // Each call adds the constant once. The first sum still fits an integer and is shown exactly;
    // the second leaves the range and turns into a float.
    sum.Accumulate(page);
    EXPECT_EQ(Shown(sum.Evaluate(page)), QStringLiteral("int:9223372036854775807"));
    sum.Accumulate(page);
    const TReportValue twice = sum.Evaluate(page);
    EXPECT_EQ(twice.Kind(), TReportValueKind::Float);
    EXPECT_NEAR(twice.AsFloat(), 2 * 9.223372036854775807e18, 1e5);
}

// A function name registered twice keeps the first registration; names are found in any case.
TEST(ReportFunctions, RepeatedNameKeepsTheFirst) {
    TReportFunctionLibrary library;
    // The part after the bar is what Help() returns, so the two registrations can be told apart by
    // their help as well as by their result.
    EXPECT_TRUE(library.Register({QStringLiteral("Pozdrav"), QStringLiteral("Pozdrav|první"),
                                  QStringLiteral("7"), ReportFunctionVendor,
                                  std::make_shared<TConstantFunction>(QStringLiteral("ahoj"))}));
    EXPECT_FALSE(library.Register({QStringLiteral("POZDRAV"), QStringLiteral("Pozdrav|druhý"),
                                   QStringLiteral("7"), ReportFunctionVendor,
                                   std::make_shared<TConstantFunction>(QStringLiteral("nazdar"))}));
    const TReportFunctionInfo *found = library.Find(u"pozdrav");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Help(), QStringLiteral("první"));
    // The function itself must be the first one too, not only its description.
    EXPECT_EQ(found->function->Calculate({}, {}).TextValue(), QStringLiteral("ahoj"));
    // The engine's own dataset tests are there from the start, in group 4.
    const TReportFunctionInfo *isEmpty = library.Find(u"ISEMPTY");
    ASSERT_TRUE(isEmpty);
    EXPECT_EQ(isEmpty->Group(), 4);
    EXPECT_EQ(isEmpty->ArgumentKinds(), QStringLiteral("S"));
    EXPECT_EQ(isEmpty->CallPattern(), QStringLiteral("IsEmpty('tabulka')"));
    // Registered in the application's library, a function is callable from expressions.
    EXPECT_TRUE(RegisterReportFunction(std::make_unique<TConstantFunction>(QStringLiteral("ok")),
                                       QStringLiteral("TestKonstanta"), QStringLiteral("TestKonstanta|test"),
                                       QStringLiteral("7")));
    EXPECT_FALSE(RegisterReportFunction(std::make_unique<TConstantFunction>(QStringLiteral("jiné")),
                                        QStringLiteral("testkonstanta"), QString(), QStringLiteral("7")));
    const TPageThree page;
    EXPECT_EQ(TReportExpression::Parse(QStringLiteral("TestKonstanta+'!'")).Evaluate(page).TextValue(),
              QStringLiteral("ok!"));
}

// IsEmpty and IsNotEmpty ask the datasets of the report; fields bind by name (also in brackets),
// and an unknown dataset or field is refused with its name.
TEST_F(ReportFixture, DatasetTestsAndFieldBinding) {
    TTable &prijmy = Prijmy(3);
    // An opened table stands on its first record, where Cislo is 1 and Castka 10.5; the expected
    // values below come from these.
    prijmy.Open();
    TPageThree page;
    // Datasets are used in two ways: IsEmpty asks the environment for them during evaluation,
    // while fields are found by Bind beforehand. Both get the same list here.
    page.m_dataSets = &m_data;
    // With Castka 10.5 and Cislo 1, doubling gives 21 and the difference 9.5. A dataset that
    // IsEmpty does not know gives an error value instead of an exception, as does an argument that
    // is not text.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"IsEmpty('taPrijmy')", "bool:False"},
        {"IsNotEmpty('TAPRIJMY')", "bool:True"},
        {"IsEmpty('taNic')", "error:"},
        {"IsEmpty(1)", "error:"},
        {"taPrijmy.Castka*2", "float:21"},
        {"taPrijmy.Cislo+1", "int:2"},
        {"taPrijmy.Rada+'-'+taPrijmy.Text", "text:P-Položka č. 1"},
        {"taPrijmy.[Castka]-taPrijmy.[Cislo]", "float:9,5"},
    };
    for (const auto &c : cases) {
        TReportExpression expression = TReportExpression::Parse(c.text);
        expression.Bind(m_data);
        EXPECT_EQ(Shown(expression.Evaluate(page)), c.expected) << c.text.toStdString();
    }
    // An empty or unclosed bracket is a fault of syntax, refused by Parse before any dataset is
    // needed.
    for (const char *broken : {"taPrijmy.[]", "taPrijmy.[Castka"})
        EXPECT_THROW(TReportExpression::Parse(QString::fromUtf8(broken)), EReportExpressionError) << broken;
    // The text is correct, so Parse accepts it; the missing field comes to light in Bind. The
    // position is that of the dataset's name, the third character after "1+".
    TReportExpression unknownField = TReportExpression::Parse(QStringLiteral("1+taPrijmy.Nic"));
    try {
        unknownField.Bind(m_data);
        ADD_FAILURE() << "unknown field bound";
    } catch (const EReportExpressionError &e) {
        EXPECT_EQ(e.Position(), 3);
        EXPECT_EQ(e.Detail(), QStringLiteral("datová sada taPrijmy nemá pole Nic"));
    }

    // Aggregates collect on Accumulate and start again on ResetAggregates.
    TReportExpression sum = TReportExpression::Parse(QStringLiteral("SUM(taPrijmy.Castka)"));
    TReportExpression count = TReportExpression::Parse(QStringLiteral("COUNT"));
    TReportExpression average = TReportExpression::Parse(QStringLiteral("AVERAGE(taPrijmy.Cislo)"));
    TReportExpression max = TReportExpression::Parse(QStringLiteral("MAX(taPrijmy.Castka)"));
    for (TReportExpression *e : {&sum, &count, &average, &max})
        e->Bind(m_data);
    // The cursor moves once for all four expressions, and each collects the current record. The
    // amounts 10.5, 21 and 31.5 add up to 63 with 31.5 as the greatest, and the numbers 1, 2 and 3
    // average 2.
    for (prijmy.First(); !prijmy.Eof(); prijmy.Next())
        for (TReportExpression *e : {&sum, &count, &average, &max})
            e->Accumulate(page);
    EXPECT_EQ(Shown(sum.Evaluate(page)), QStringLiteral("float:63"));
    EXPECT_EQ(Shown(count.Evaluate(page)), QStringLiteral("int:3"));
    EXPECT_EQ(Shown(average.Evaluate(page)), QStringLiteral("float:2"));
    EXPECT_EQ(Shown(max.Evaluate(page)), QStringLiteral("float:31,5"));
    // The sum uses exactly one field, and SoleField returns the dataset's own field object.
    EXPECT_EQ(sum.SoleField(), prijmy.FieldByName(QStringLiteral("Castka")));
    sum.ResetAggregates();
    // After the reset even the kind starts again: the empty sum is the integer 0, not a float.
    EXPECT_EQ(Shown(sum.Evaluate(page)), QStringLiteral("int:0"));
}

// Masks print numbers and dates; without a mask an expression takes its field's display format.
TEST(ReportExpression, MasksForNumbersAndDates) {
    // The point in a mask marks the decimal place and is printed as a comma. A leading comma asks
    // for groups of thousands, separated by a no-break space so that a number is not broken across
    // lines.
    EXPECT_EQ(FormatReportValue(TReportValue::Float(19215.0), QStringLiteral("0.00")),
              QStringLiteral("19215,00"));
    EXPECT_EQ(FormatReportValue(TReportValue::Float(1234.5), QStringLiteral(",0.00")),
              QStringLiteral("1\u00A0234,50"));
    EXPECT_EQ(FormatReportValue(TReportValue::Integer(7), QStringLiteral("0.0")), QStringLiteral("7,0"));
    // A date is a float holding the day's number. The letters in the mask decide that it is
    // printed as a date, with m for the month.
    const double day = TDateTime::encodeDate(2024, 3, 5).value();
    EXPECT_EQ(FormatReportValue(TReportValue::Float(day), QStringLiteral("d.m.yyyy")),
              QStringLiteral("5.3.2024"));
    // A number mask leaves text as it is.
    EXPECT_EQ(FormatReportValue(TReportValue::Text(QStringLiteral("abc")), QStringLiteral("0.00")),
              QStringLiteral("abc"));
    EXPECT_EQ(FormatReportValue(TReportValue::Float(2.5), QString()), QStringLiteral("2,5"));
}
