// The filter definition held as data: its three generators over a real table (the expression
// and the SQL condition keep the same rows), its definition text, and the definitions that do
// not fit the table.

#include "lib/FFilter.h"
#include "DbTestSupport.h"
#include "lib/SqlTexts.h"
#include "platform/sql/TQuery.h"

using namespace dbtest;

namespace {

using Op = TFilterOperator;
using Con = TFilterConnector;

// Fixture that builds a four-row table before each test and offers two ways to ask which rows a
// condition keeps. FilteredIds puts the expression on the dataset as its filter, and SelectedIds
// puts the SQL condition after WHERE in a query. Both return the kept ids joined by commas in Id
// order, so the two forms of one definition can be compared as plain strings. Definitions are put
// together from Node, and relative dates are counted from the fixed day in today.
class FFilterTest : public DbTest {
protected:
    void SetUp() override {
        create("POLOZKY.DB",
               {{"Id", ftInteger},
                {"Nazev", ftString, 30},
                {"Datum", ftDate},
                {"Castka", ftFloat},
                {"Poznamka", ftString, 20},
                {"Hotovo", ftBoolean}},
               "Id");
        t = table("POLOZKY.DB");
        t->Open();
        // The rows differ where a wrong condition would show. Rows 1 and 2 differ in the final "%"
        // or "x", so a percent sign taken as a wildcard would keep both. Row 4 repeats the text of
        // row 1 in lower case, 99.99 lies just under the bound of 100, and the Null notes and the
        // Null flag test how missing values are treated.
        fill(*t, {{1, "O'Neil 50%", QDate(2026, 12, 14), 150.0, QVariant(), true},
                  {2, "O'Neil 50x", QDate(2026, 12, 13), 100.0, "x", false},
                  {3, "Bradford", QDate(2026, 12, 14), 200.0, "y", QVariant()},
                  {4, "o'neil 50% a syn", QDate(2026, 11, 30), 99.99, QVariant(), true}});
        // The label differs from the field name in its accent, so the readable text shows "Částka"
        // while the expression and the SQL must go on using Castka.
        t->FieldByName("Castka")->SetDisplayLabel("Částka");
    }
    // The connector defaults to End, so a single node built with just a field, an operator and a
    // value is already a complete definition. In a longer list the nodes before the last need And
    // or Or.
    static TFFilterNode Node(const char *field, Op op, const QString &value = {}, Con connector = Con::End,
                             const QString &value2 = {}) {
        TFFilterNode n;
        n.Field = QString::fromUtf8(field);
        n.Operator = op;
        n.Value = value;
        n.Value2 = value2;
        n.Connector = connector;
        return n;
    }
    // Switches the filter off again before returning, so the next call starts from the whole
    // table. The filter text and the options stay set on t, which is harmless here because both
    // are set anew on the next call.
    QString FilteredIds(const QString &expression, TFilterOptions options = {}) {
        t->SetFilterOptions(options);
        t->SetFilter(expression);
        // An empty expression leaves the filter off, so the ids of the whole table come back.
        t->SetFiltered(!expression.isEmpty());
        QString ids = column(*t, "Id").join(u',');
        t->SetFiltered(false);
        return ids;
    }
    // Sorted by Id, the key of the table, so the order matches the one FilteredIds gets from the
    // dataset. An empty condition drops the WHERE clause and selects the whole table.
    QString SelectedIds(const QString &condition) {
        TQuery q;
        q.SQL().SetText("SELECT Id FROM " + SQLTableName(t) +
                        (condition.isEmpty() ? QString() : " WHERE " + condition) + " ORDER BY Id");
        q.Open();
        return column(q, "Id").join(u',');
    }
    TTable *t = nullptr;
    // Passed to the generators in place of the clock, so Today, ThisMonth and LastMonth give the
    // same dates on whatever day the tests run.
    const TDateTime today = TDateTime::fromDate(QDate(2026, 12, 14));
};

// Checks the texts first and then runs them, so a case fails both when the wording changes and
// when the wording is right but keeps other rows.
TEST_F(FFilterTest, GeneratorsGiveOneConditionInThreeForms) {
    struct Case {
        const char *name;
        std::vector<TFFilterNode> nodes;
        // Dates are written day first with dots here, and month first with slashes in the SQL. A
        // relative date becomes a half-open range: today is >= '14.12.2026' and < '15.12.2026'.
        const char *expression;
        // Comparisons carry an IS NOT NULL guard. In SQL a comparison with Null is unknown and NOT
        // leaves it unknown, so without the guard a negated end would lose rows with an empty
        // field. "Does not contain" turns the guard round with IS NULL OR, which is why Null notes
        // are kept.
        const char *sql;
        const char *readable;
        // One list serves both ways of selecting, so a case cannot pass with the two forms keeping
        // different rows.
        const char *ids;
    };
    // In the case with "or", row 3 passes Castka > 150.5 but its flag is Null, so the "and" pair
    // keeps nothing and row 4 comes in through its name alone. Were "or" to bind first, row 4
    // would fail on 99.99 and the list would be empty. In the negated case row 1 has no note and
    // does not end in "syn", so it is the one row left.
    const Case cases[] = {
        {"contains with an apostrophe and a percent sign",
         {Node("Nazev", Op::Contains, "O'Neil 50%")},
         R"((Nazev LIKE '%O''Neil 50\%%' ESCAPE '\'))",
         R"(((Nazev IS NOT NULL) AND (TRIM(TRAILING ' ' FROM Nazev) LIKE '%O''Neil 50\%%' ESCAPE '\')))",
         "Nazev obsahuje O'Neil 50%",
         "1"},
        {"today, fixed",
         {Node("Datum", Op::Today)},
         "((Datum >= '14.12.2026') and (Datum < '15.12.2026'))",
         "((Datum IS NOT NULL) AND ((Datum >= '12/14/2026') AND (Datum < '12/15/2026')))",
         "Datum je dnes",
         "1,3"},
        {"between, with the display label",
         {Node("Castka", Op::Between, "100", Con::End, "200")},
         "((Castka >= 100) and (Castka <= 200))",
         "((Castka IS NOT NULL) AND ((Castka >= 100) AND (Castka <= 200)))",
         "Částka je v rozmezí 100 a 200",
         "1,2,3"},
        {"is empty",
         {Node("Poznamka", Op::IsEmpty)},
         "(Poznamka IS NULL)",
         "(Poznamka IS NULL)",
         "Poznamka je nezadáno",
         "1,4"},
        {"two nodes with or, and binding first",
         {Node("Castka", Op::Gt, "150,5", Con::And), Node("Hotovo", Op::Eq, "Ne", Con::Or),
          Node("Nazev", Op::Begins, "o'", Con::End)},
         R"((Castka > 150.5) and (Hotovo = 'FALSE') or (Nazev LIKE 'o''%' ESCAPE '\'))",
         R"(((Castka IS NOT NULL) AND (Castka > 150.5)) AND ((Hotovo IS NOT NULL) AND (Hotovo = 'FALSE')) OR )"
         R"(((Nazev IS NOT NULL) AND (TRIM(TRAILING ' ' FROM Nazev) LIKE 'o''%' ESCAPE '\')))",
         "Částka je větší 150,5 a Hotovo je rovno Ne nebo Nazev začíná textem o'",
         "4"},
        {"a negated end",
         {Node("Poznamka", Op::IsFilled, {}, Con::Or), Node("Nazev", Op::Ends, "syn", Con::EndNot)},
         R"(not ((Poznamka IS NOT NULL) or (Nazev LIKE '%syn' ESCAPE '\')))",
         R"(NOT ((Poznamka IS NOT NULL) OR ((Nazev IS NOT NULL) AND (TRIM(TRAILING ' ' FROM Nazev) LIKE '%syn' )"
         R"(ESCAPE '\'))))",
         "ne (Poznamka je zadáno nebo Nazev končí textem syn)",
         "1"},
        {"does not contain keeps blank fields",
         {Node("Poznamka", Op::NotContains, "x")},
         R"((not (Poznamka LIKE '%x%' ESCAPE '\')))",
         R"(((Poznamka IS NULL) OR (NOT (TRIM(TRAILING ' ' FROM Poznamka) LIKE '%x%' ESCAPE '\'))))",
         "Poznamka neobsahuje x",
         "1,3,4"},
        {"a switched-off node is kept but not evaluated",
         {[] {
              TFFilterNode n = Node("Datum", Op::ThisMonth, {}, Con::And);
              // Left on, this node would ask for December and November at once and keep nothing.
              // Switched off, it takes its "and" with it, and the November range alone keeps row
              // 4, dated 30 November.
              n.Enabled = false;
              return n;
          }(),
          Node("Datum", Op::LastMonth)},
         "((Datum >= '01.11.2026') and (Datum < '01.12.2026'))",
         "((Datum IS NOT NULL) AND ((Datum >= '11/01/2026') AND (Datum < '12/01/2026')))",
         "Datum je minulý měsíc",
         "4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFFilter f;
        f.Nodes = c.nodes;
        // The two flags are letter case and full comparison, in this order. FilteredIds is called
        // without options below, so the definition has to count letter case too or the ids would
        // differ.
        f.SetOptions(true, false); // as the table's filter below: letter case counts
        const QString expression = f.FilterExpression(*t, today);
        const QString sql = f.FilterSQL(*t, today);
        EXPECT_EQ(expression, QString::fromUtf8(c.expression));
        EXPECT_EQ(sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(f.Readable(*t), QString::fromUtf8(c.readable));
        EXPECT_EQ(FilteredIds(expression), QString::fromLatin1(c.ids));
        EXPECT_EQ(SelectedIds(sql), QString::fromLatin1(c.ids));
    }
    // Letter case follows the options, a view's default ignores it; the literal percent sign
    // still counts.
    TFFilter f;
    // No SetOptions call yet, so this checks the default of a new definition. The lower-case value
    // finds rows 1 and 4 but not row 2, whose text ends in "50x".
    f.Nodes = {Node("Nazev", Op::Contains, "o'neil 50%")};
    // Letter case reaches the two forms by different ways: the dataset needs foCaseInsensitive
    // beside the expression, while the SQL text carries UPPER around both the field and the value.
    EXPECT_EQ(FilteredIds(f.FilterExpression(*t, today), foCaseInsensitive), "1,4");
    EXPECT_EQ(SelectedIds(f.FilterSQL(*t, today)), "1,4");
    EXPECT_EQ(f.FilterSQL(*t, today),
              R"(((Nazev IS NOT NULL) AND (UPPER(TRIM(TRAILING ' ' FROM Nazev)) LIKE )"
              R"(UPPER('%o''neil 50\%%') ESCAPE '\')))");
    f.SetOptions(true, false);
    // With letter case counted, "O'Neil 50%" no longer matches "o'neil 50%", so row 4 alone
    // remains.
    EXPECT_EQ(FilteredIds(f.FilterExpression(*t, today)), "4");
    EXPECT_EQ(SelectedIds(f.FilterSQL(*t, today)), "4");
}

// One definition, one selection: over rows with empty, blank and TAB texts, letters of both
// cases and a literal star, and empty numbers, dates and flags, the SQL condition selects the
// rows the dataset's filter keeps, for every operator, value, option and a negated end.
TEST_F(FFilterTest, TheSqlConditionSelectsTheRowsTheFilterKeeps) {
    // A second table for this test, with a memo field beside the plain text one, so the text
    // operators are tried on both kinds of storage.
    create("VYBER.DB",
           {{"Id", ftInteger},
            {"Nazev", ftString, 30},
            {"Castka", ftFloat},
            {"Datum", ftDate},
            {"Hotovo", ftBoolean},
            {"Poznamka", ftMemo, 10}},
           "Id");
    TTable *v = table("VYBER.DB");
    v->Open();
    // Row 1 is Null in every field but the key. The blank and the TAB in rows 2 and 3 are neither
    // Null nor visible text, row 6 holds a literal star, and row 7 ends in a blank. The dates lie
    // on both edges of December 2026: 30 November, 1 December and 2 January.
    fill(*v, {{1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
              {2, " ", 0.0, QDate(2026, 12, 1), false, "čaj zelený a dlouhý text poznámky"},
              {3, "\t", 5.0, QDate(2026, 12, 14), true, " "},
              {4, "Čaj", 10.0, QDate(2026, 11, 30), true, "ČAJ"},
              {5, "čaj zelený", -3.5, QDate(2026, 12, 15), false},
              {6, "ČAJ*", 5.0, QDate(2027, 1, 2), QVariant()},
              {7, "Káva ", 7.25, QDate(2026, 12, 14), true},
              {8, "káva s čajem", 1.0, QVariant(), false},
              {9, "a\tb", QVariant(), QDate(2026, 12, 14), QVariant()}});
    // One node without its connector and options, which the loops at the end add. The second value
    // stays empty except for Between.
    struct Uzel {
        const char *field;
        Op op;
        const char *value;
        const char *value2 = "";
    };
    std::vector<Uzel> uzly;
    for (Op op :
         {Op::Eq, Op::Ge, Op::Le, Op::Gt, Op::Lt, Op::Contains, Op::Begins, Op::Ends, Op::NotContains})
        for (const char *value :
             {"", " ", "\t", "  \t ", "čaj", "ČAJ", "čaj*", "Č*", "káva", "káva s", "a\tb"})
            uzly.push_back({"Nazev", op, value});
    // The memo gets fewer values, among them "text poznámky", which stands near the end of the
    // long note in row 2, past the size of 10 given to the field.
    for (Op op : {Op::Eq, Op::Contains, Op::Begins, Op::Ends, Op::NotContains})
        for (const char *value : {"", " ", "čaj", "ČAJ*", "text poznámky"})
            uzly.push_back({"Poznamka", op, value});
    for (Op op : {Op::IsEmpty, Op::IsFilled, Op::EmptyOrBlank})
        for (const char *field : {"Nazev", "Castka", "Datum", "Hotovo", "Poznamka"})
            uzly.push_back({field, op, ""});
    // The value "-3,5" has a decimal comma and equals the number in row 5, so the comparisons also
    // meet their own bound.
    for (Op op : {Op::Eq, Op::Ne, Op::Ge, Op::Le, Op::Gt, Op::Lt})
        for (const char *value : {"5", "0", "-3,5"})
            uzly.push_back({"Castka", op, value});
    // Both bounds are values in the table, 0 in row 2 and 7.25 in row 7, so an exclusive bound in
    // just one of the forms would show.
    uzly.push_back({"Castka", Op::Between, "0", "7,25"});
    for (Op op : {Op::Eq, Op::Ge, Op::Le})
        uzly.push_back({"Datum", op, "14.12.2026"});
    uzly.push_back({"Datum", Op::ThisMonth, ""});
    uzly.push_back({"Datum", Op::Between, "1.12.2026", "14.12.2026"});
    // Rows 1, 6 and 9 have a Null flag, so "not equal" shows whether the two forms treat a missing
    // value alike.
    for (Op op : {Op::Eq, Op::Ne})
        uzly.push_back({"Hotovo", op, "Ano"});
    // Definitions that do not fit are skipped without a failure. This count proves at the end that
    // enough of them were really compared.
    int porovnano = 0;
    // Builds both forms of one definition, runs each over the table and compares the ids. No
    // expected list is needed, since each form is the measure of the other.
    const auto porovnej = [&](const std::vector<TFFilterNode> &nodes, bool cs, bool fc) {
        TFFilter f;
        f.Nodes = nodes;
        f.SetOptions(cs, fc);
        QString expression, sql;
        try {
            expression = f.FilterExpression(*v, today);
            sql = f.FilterSQL(*v, today);
        } catch (const EFilterDefinition &) {
            return; // a value the field cannot take: neither form is made
        }
        // The same two flags given to SetOptions, translated for the dataset. If they went apart,
        // the filter and the SQL would answer different questions.
        TFilterOptions options;
        if (!cs)
            options |= foCaseInsensitive;
        if (fc)
            options |= foNoPartialCompare;
        v->SetFilterOptions(options);
        v->SetFilter(expression);
        v->SetFiltered(true);
        const QString filtered = column(*v, "Id").join(u',');
        v->SetFiltered(false);
        TQuery q;
        q.SQL().SetText("SELECT Id FROM " + SQLTableName(v) + " WHERE " + sql + " ORDER BY Id");
        q.Open();
        const QString selected = column(q, "Id").join(u',');
        // A mismatch is reported without ending the test, so one run shows the failing
        // combinations together. The message carries both id lists, the flags and both texts,
        // because no trace names the case.
        if (selected != filtered)
            ADD_FAILURE() << "SQL [" << selected.toStdString() << "] filter [" << filtered.toStdString()
                          << "] case " << cs << " full " << fc << " | " << expression.toStdString() << " | "
                          << sql.toStdString();
        ++porovnano;
    };
    // The 165 nodes are run with two ends, both letter-case settings and both comparison settings,
    // which makes 1320 calls. The two-node loop below adds four more.
    for (const Uzel &u : uzly)
        for (Con konec : {Con::End, Con::EndNot})
            for (bool cs : {false, true})
                for (bool fc : {false, true})
                    porovnej(
                        {Node(u.field, u.op, QString::fromUtf8(u.value), konec, QString::fromUtf8(u.value2))},
                        cs, fc);
    // Two nodes: "and" binds first, the negated end takes the whole.
    for (Con spojka : {Con::And, Con::Or})
        for (Con konec : {Con::End, Con::EndNot})
            porovnej({Node("Nazev", Op::Begins, "čaj", spojka), Node("Castka", Op::Gt, "1", konec)}, false,
                     false);
    // Well under the 1324 calls made, which leaves room for refused values but not for a generator
    // that refuses nearly everything.
    EXPECT_GT(porovnano, 500) << "most definitions fit the table";
}

// The same bad definitions are met at two levels: the methods of TFFilter throw, while the
// functions that take the definition text return empty texts.
TEST_F(FFilterTest, DefinitionsThatDoNotFitGiveNothing) {
    // The faults are of two sorts: nodes that do not suit the table, such as text search on a
    // number, and chains that are badly closed, with an End too early or none at all.
    const struct {
        const char *name;
        std::vector<TFFilterNode> nodes;
    } cases[] = {
        {"unknown field", {Node("Neni", Op::Eq, "1")}},
        {"operator the kind does not offer", {Node("Castka", Op::Contains, "1")}},
        {"relative date on a number", {Node("Castka", Op::Today)}},
        {"a value the field cannot take", {Node("Datum", Op::Eq, "zítra")}},
        {"second value missing", {Node("Castka", Op::Between, "1")}},
        {"end before the last node", {Node("Castka", Op::Gt, "1", Con::End), Node("Castka", Op::Lt, "5")}},
        {"no end", {Node("Castka", Op::Gt, "1", Con::And)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TFFilter f;
        f.Nodes = c.nodes;
        EXPECT_THROW(f.FilterExpression(*t, today), EFilterDefinition);
        EXPECT_THROW(f.FilterSQL(*t, today), EFilterDefinition);
        // The readable text is refused as well, so a definition that cannot be evaluated is not
        // shown as if it were a valid condition.
        EXPECT_THROW(f.Readable(*t), EFilterDefinition);
        // Through the definition text: empty texts, the default of no condition.
        EXPECT_EQ(GetFilterText(*t, f.ToDefinition(), today), "");
        EXPECT_EQ(GetFilterSQL(*t, f.ToDefinition(), today), "");
        EXPECT_EQ(GetFilterReadable(*t, f.ToDefinition()), "");
    }
    // A switched-off node of a field that has gone does not spoil the rest.
    TFFilter kept;
    kept.Nodes = {Node("Neni", Op::Eq, "1", Con::And), Node("Castka", Op::Lt, "100")};
    // With the first node off, its unknown field is not looked up and its "and" is dropped, so the
    // expression is the second node alone.
    kept.Nodes[0].Enabled = false;
    EXPECT_EQ(kept.FilterExpression(*t, today), "(Castka < 100)");
}

TEST_F(FFilterTest, DefinitionTextReadsBackEqualAndRefusesOtherFormats) {
    TFFilter f;
    // Accents, double quotes and a backslash in the value all need escaping in the text. The later
    // nodes add a second value, a relative date without a value and a negated end.
    f.Nodes = {Node("Nazev", Op::Contains, "Příliš \"žluťoučký\"\\ kůň", Con::Or),
               Node("Castka", Op::Between, "1,5", Con::And, "2"),
               Node("Datum", Op::NextWeek, {}, Con::EndNot)};
    // Both flags are moved away from what the other nodes have, so a flag lost in writing or
    // reading makes the comparison below fail.
    f.Nodes[0].Quoted = true;
    f.Nodes[1].Enabled = false;
    const QString text = f.ToDefinition();
    // Plain ASCII, one node per line, lines joined by CR LF.
    for (QChar c : text)
        EXPECT_LT(c.unicode(), 0x80) << text.toStdString();
    // Three nodes give three pieces, so no line break follows the last node.
    EXPECT_EQ(text.split("\r\n").size(), 3);
    EXPECT_TRUE(text.startsWith(R"({"c":"or","f":"Nazev","o":"contains","on":true,"q":true,"v":"P\u0159)"))
        << text.toStdString();
    TFFilter back;
    // Asserted and not just expected, because comparing the result of a failed read would say
    // nothing.
    ASSERT_TRUE(TFFilter::FromDefinition(text, back));
    EXPECT_EQ(back, f);
    // Lines joined by LF only read the same.
    ASSERT_TRUE(TFFilter::FromDefinition(QString(text).replace("\r\n", "\n"), back));
    EXPECT_EQ(back, f);
    // The empty text and blank lines: the empty definition.
    ASSERT_TRUE(TFFilter::FromDefinition(" \r\n", back));
    EXPECT_TRUE(back.Nodes.empty());
    EXPECT_EQ(TFFilter().ToDefinition(), "");
    // Texts of an older installation or edited by hand.
    for (const char *other :
         {"object TPSCFltBoxItems\r\n  Items = <>", R"({"f":"Nazev","o":"like","c":"end"})",
          R"({"f":"Nazev","o":"eq","c":"maybe"})", R"({"o":"eq","c":"end"})", "[1,2]"}) {
        SCOPED_TRACE(other);
        // Filled before each try, so an empty list afterwards proves that a refused text clears
        // the target and does not leave old nodes in it.
        back.Nodes = f.Nodes;
        EXPECT_FALSE(TFFilter::FromDefinition(QString::fromUtf8(other), back));
        EXPECT_TRUE(back.Nodes.empty());
        EXPECT_EQ(GetFilterText(*t, QString::fromUtf8(other)), "");
    }
}

// Samples of what each kind of field offers. Text has no "not equal" while numbers have, and a
// time has no relative days. A field of the remaining kind can still be tested for being empty.
TEST_F(FFilterTest, OperatorsFollowTheKindOfTheField) {
    EXPECT_TRUE(OperatorOffered(TFilterFieldKind::Text, Op::Contains));
    EXPECT_FALSE(OperatorOffered(TFilterFieldKind::Text, Op::Ne));
    EXPECT_TRUE(OperatorOffered(TFilterFieldKind::Number, Op::Ne));
    EXPECT_FALSE(OperatorOffered(TFilterFieldKind::Number, Op::Contains));
    EXPECT_TRUE(OperatorOffered(TFilterFieldKind::Date, Op::NextMonth));
    EXPECT_FALSE(OperatorOffered(TFilterFieldKind::Time, Op::Today));
    EXPECT_TRUE(OperatorOffered(TFilterFieldKind::Other, Op::IsEmpty));
    EXPECT_FALSE(OperatorOffered(TFilterFieldKind::Other, Op::Eq));
    // The same operator is worded by kind: "on this day and later" for a date, "after that" for a
    // time.
    EXPECT_EQ(OperatorCaption(TFilterFieldKind::Date, Op::Ge), "je dne a později");
    EXPECT_EQ(OperatorCaption(TFilterFieldKind::Time, Op::Ge), "poté");
    // Goes through the operators by number and turns each into its name and back. A new operator
    // without a name, or with the name of another one, fails here.
    for (int i = 0; i < FilterOperatorCount; ++i) {
        Op op{};
        ASSERT_TRUE(OperatorByName(OperatorName(Op(i)), op));
        EXPECT_EQ(op, Op(i));
    }
}

} // namespace

namespace {

// The short text of a condition and its display line with the options.
TEST_F(FFilterTest, ShortTextAndDisplayLine) {
    // Adds the Quoted flag to the fixture's Node. The flag decides whether the value stands in
    // quotes, as in Nazev='abc' beside Castka>100.
    auto node = [](const char *field, TFilterOperator op, const QString &value, bool quoted,
                   TFilterConnector c) {
        TFFilterNode n = Node(field, op, value, c);
        n.Quoted = quoted;
        return n;
    };
    TFFilter one;
    one.Nodes = {node("Castka", Op::Gt, "100", false, Con::End)};
    EXPECT_EQ(one.GetHistoryString(), "Castka>100");
    TFFilter two;
    two.Nodes = {node("Castka", Op::Ge, "100", false, Con::And),
                 node("Nazev", Op::Eq, "abc", true, Con::End)};
    // With two nodes each one gets its own brackets, which a single node goes without. The
    // argument true puts blanks around the connector and changes nothing else.
    EXPECT_EQ(two.GetHistoryString(), "(Castka>= 100)and(Nazev='abc')");
    EXPECT_EQ(two.GetHistoryString(true), "(Castka>= 100) and (Nazev='abc')");
    TFFilter negated;
    negated.Nodes = {node("Castka", Op::Gt, "100", false, Con::EndNot)};
    // A negated end needs brackets even around a single node, so that "not" covers the whole
    // condition.
    EXPECT_EQ(negated.GetHistoryString(), "not (Castka>100)");
    TFFilter named;
    // A field name with a blank in it is put in square brackets. "Contains" becomes LIKE with a
    // percent sign on both sides, and the apostrophe in the value is doubled.
    named.Nodes = {node("Datum splatnosti", Op::Eq, "1.1.2026", true, Con::Or),
                   node("Nazev", Op::Contains, "O'Neil", true, Con::End)};
    EXPECT_EQ(named.GetHistoryString(), "([Datum splatnosti]='1.1.2026')or(Nazev LIKE '%O''Neil%')");
    // A switched-off node is not part of the text.
    named.Nodes[1].Enabled = false;
    // One node is left, so the outer brackets and its "or" disappear together.
    EXPECT_EQ(named.GetHistoryString(), "[Datum splatnosti]='1.1.2026'");
    TFFilter oneil;
    oneil.Nodes = {node("Nazev", Op::Eq, "O'Neil", true, Con::End)};
    EXPECT_EQ(oneil.GetHistoryString(), "Nazev='O''Neil'");

    // V stands for the first flag and C for the second. With neither set the list in brackets is
    // left out, but the semicolon and the blank after the condition stay.
    const struct {
        bool cs, fc;
        const char *text;
    } options[] = {{true, true, "Castka>100; (V,C)"},
                   {false, true, "Castka>100; (C)"},
                   {true, false, "Castka>100; (V)"},
                   {false, false, "Castka>100; "}};
    for (const auto &o : options) {
        one.SetOptions(o.cs, o.fc);
        EXPECT_EQ(one.GetDisplayText(), QString::fromUtf8(o.text));
    }
    // A definition without nodes is shown as "all records", not as an empty line.
    EXPECT_EQ(TFFilter().GetDisplayText(), "<všechny záznamy>");
    // An end before the last node is no condition.
    TFFilter broken;
    broken.Nodes = {node("Castka", Op::Gt, "1", false, Con::End), node("Nazev", Op::Eq, "a", true, Con::End)};
    EXPECT_THROW(broken.GetHistoryString(), EFilterDefinition);
}

} // namespace
