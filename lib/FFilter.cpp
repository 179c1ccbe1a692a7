/*
 * Turns a list of filter nodes into a dataset filter expression, an SQL condition, a Czech
 * sentence or a short history text, and reads and writes the list as JSON lines. The three dataset
 * generators first run Check, which fixes the structure, fields, operators and values, so the node
 * writers below them can rely on valid input. Join then strings the node texts together. The SQL
 * path also builds each node's filter expression and evaluates it on an empty record, to treat
 * empty fields the same way. Errors travel as EFilterDefinition, which the free functions at the
 * end turn into an empty text.
 */
#include "lib/FFilter.h"

#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/FilterExpr.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TRecordBuffer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

namespace {

using Op = TFilterOperator;
using Kind = TFilterFieldKind;

// Ties an operator to its name in definition texts. The names are a storage format: renaming one
// makes FromDefinition reject definitions already stored with the old name.
struct OperatorInfo {
    Op op;
    const char *name;
};
// The rows must stand in the order of the enum, because OperatorName indexes this table by the
// operator's number. OperatorByName searches it and does not depend on the order.
constexpr OperatorInfo kOperators[] = {
    {Op::Eq, "eq"},
    {Op::Ge, "ge"},
    {Op::Le, "le"},
    {Op::Gt, "gt"},
    {Op::Lt, "lt"},
    {Op::Ne, "ne"},
    {Op::Contains, "contains"},
    {Op::Begins, "begins"},
    {Op::Ends, "ends"},
    {Op::NotContains, "notcontains"},
    {Op::IsEmpty, "empty"},
    {Op::IsFilled, "filled"},
    {Op::EmptyOrBlank, "emptyorblank"},
    {Op::Between, "between"},
    {Op::Yesterday, "yesterday"},
    {Op::Today, "today"},
    {Op::Tomorrow, "tomorrow"},
    {Op::Last7Days, "last7days"},
    {Op::Next7Days, "next7days"},
    {Op::LastWeek, "lastweek"},
    {Op::ThisWeek, "thisweek"},
    {Op::NextWeek, "nextweek"},
    {Op::LastMonth, "lastmonth"},
    {Op::ThisMonth, "thismonth"},
    {Op::NextMonth, "nextmonth"},
};
// Catches an operator added without a name, but only by count: two swapped rows would still
// compile and store the wrong names.
static_assert(std::size(kOperators) == FilterOperatorCount);

// Indexed by TFilterConnector in both directions: ToDefinition takes the word by the connector's
// number and FromDefinition turns the position found back into a connector. The order must
// therefore match the enum.
const char *const kConnectors[] = {"end", "and", "or", "endnot"};

// The comparison signs of the six comparisons.
const char *const kSigns[] = {"=", ">=", "<=", ">", "<", "<>"};

// Relies on the comparisons being the first six operators. A true result also means the number is
// a valid index into kSigns.
bool IsComparison(Op op) {
    return int(op) <= int(Op::Ne);
}
// Relies on the relative dates closing the enum. An operator appended after NextMonth would count
// as a relative date and fall into the default branch of RelativeRange.
bool IsRelativeDate(Op op) {
    return int(op) >= int(Op::Yesterday);
}

// The literal families of the two condition languages.
struct Literals {
    // The date and time writers have the same signature, and both tables below fill the members by
    // position, so the compiler would not notice the two being swapped.
    QString (*text)(const QString &);
    QString (*date)(TDateTime);
    QString (*time)(TDateTime);
    QString (*boolean)(bool);
    // Also decides how FieldRef encloses names and whether the joining words are written in
    // capitals.
    bool sql;
};
const Literals kCond{StrToCond, DateToCond, TimeToCond, BoolToCond, false};
const Literals kSql{StrToSQL, DateToSQL, TimeToSQL, BoolToSQL, true};

// Being noreturn lets the functions below end in a call to it without a return value. The reason
// given is appended to the common Czech prefix.
[[noreturn]] void Invalid(const QString &why) {
    throw EFilterDefinition(QStringLiteral("Podmínku výběru nelze použít: %1").arg(why));
}

// Never returns null. A field that exists but is not of kind fkData is refused with the same
// message as a missing one, since the conditions are meant for stored data.
const TField *NodeField(const TDataSet &dataSet, const TFFilterNode &node) {
    const TField *field = dataSet.FindField(node.Field);
    if (!field || field->FieldKind() != fkData)
        Invalid(QStringLiteral("údaj '%1' v tabulce není").arg(node.Field));
    return field;
}

// "%", "_" and the escape character itself made literal for LIKE ... ESCAPE '\'.
QString EscapeLike(const QString &value) {
    QString out;
    // Room for four escapes before the string has to grow; more of them still work.
    out.reserve(value.size() + 4);
    for (QChar c : value) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

// Monday of the day's week, as Qt numbers Monday 1 and Sunday 7: a Wednesday moves by 1 - 3 = -2
// days, a Sunday by -6.
QDate WeekStart(const QDate &day) {
    return day.addDays(1 - day.dayOfWeek());
}
// Goes to the first of the month before adding months, so no day has to be clipped to a shorter
// month: 31 March with -1 gives 1 March and then 1 February. January with -1 gives December of the
// previous year.
QDate MonthStart(const QDate &day, int months) {
    return QDate(day.year(), day.month(), 1).addMonths(months);
}

// The half-open range [from, to) of a relative date against today.
std::pair<QDate, QDate> RelativeRange(Op op, const QDate &today) {
    // The end is exclusive because date kinds include fields with a time of day: a record from
    // this afternoon lies before tomorrow's midnight but after today's.
    switch (op) {
    case Op::Yesterday:
        return {today.addDays(-1), today};
    case Op::Today:
        return {today, today.addDays(1)};
    case Op::Tomorrow:
        return {today.addDays(1), today.addDays(2)};
    case Op::Last7Days:
        // Today is left out on both sides: if today is the 10th, the last seven days are the 3rd
        // to the 9th and the next seven the 11th to the 17th.
        return {today.addDays(-7), today};
    case Op::Next7Days:
        return {today.addDays(1), today.addDays(8)};
    case Op::LastWeek:
        return {WeekStart(today).addDays(-7), today};
    case Op::ThisWeek:
        return {WeekStart(today), WeekStart(today).addDays(7)};
    case Op::NextWeek:
        return {WeekStart(today).addDays(7), WeekStart(today).addDays(14)};
    case Op::LastMonth:
        return {MonthStart(today, -1), MonthStart(today, 0)};
    case Op::ThisMonth:
        return {MonthStart(today, 0), MonthStart(today, 1)};
    // Reached only with NextMonth, as callers ask IsRelativeDate first.
    default: // NextMonth
        return {MonthStart(today, 1), MonthStart(today, 2)};
    }
}

// The literal of a typed value for the field, in the family of the language.
QString ValueLiteral(const TField *field, const QString &value, const Literals &lit) {
    // The field's kind, not the node's Quoted flag, decides how the value is read and written. An
    // unreadable value throws, which is how Check uses this function to validate values without
    // needing the result.
    switch (FilterFieldKind(field)) {
    case Kind::Text:
    case Kind::Memo:
        return lit.text(value);
    case Kind::Number: {
        double d = 0;
        if (!TryStrToFloat(value, d, TypedNumbers))
            Invalid(QStringLiteral("'%1' není číslo (%2)").arg(value, field->FieldName()));
        // Numbers have one written form for both languages, so this branch does not go through the
        // literal table.
        return FloatToCond(d);
    }
    case Kind::Date: {
        TDateTime d;
        if (!TryStrToDate(value.trimmed(), d))
            Invalid(QStringLiteral("'%1' není datum (%2)").arg(value, field->FieldName()));
        return lit.date(d);
    }
    case Kind::Time: {
        QTime t;
        if (!TryStrToTime(value.trimmed(), t))
            Invalid(QStringLiteral("'%1' není čas (%2)").arg(value, field->FieldName()));
        return lit.time(TDateTime::fromTime(t));
    }
    case Kind::Logical: {
        // Accepts the Czech and English words, their first letters and 1 or 0, in any letter case
        // and with blanks around them.
        const QString v = value.trimmed().toUpper();
        if (v == u"ANO" || v == u"A" || v == u"TRUE" || v == u"T" || v == u"1")
            return lit.boolean(true);
        if (v == u"NE" || v == u"N" || v == u"FALSE" || v == u"F" || v == u"0")
            return lit.boolean(false);
        Invalid(QStringLiteral("'%1' není ano ani ne (%2)").arg(value, field->FieldName()));
    }
    case Kind::Other:
        break;
    }
    // Reached for fields of kind Other, which offer only the tests for empty and filled.
    Invalid(QStringLiteral("údaj '%1' nelze porovnávat s hodnotou").arg(field->FieldName()));
}

// A name with a blank, such as Datum vzniku, becomes "Datum vzniku" in SQL and [Datum vzniku] in
// the filter expression. Other names stay bare.
QString FieldRef(const QString &name, bool sql) {
    if (!name.contains(u' '))
        return name;
    return sql ? u'"' + name + u'"' : u'[' + name + u']';
}

// One node's condition.
QString NodeCondition(const TField *field, const TFFilterNode &node, const Literals &lit,
                      const QDate &today) {
    // The texts below are filled by a single arg call with several arguments, which replaces all
    // places at once. A percent sign followed by a digit inside a value is therefore not taken for
    // a place to fill.
    const QString f = FieldRef(field->FieldName(), lit.sql);
    // The joining words in the letter case of the language.
    const QString andWord = lit.sql ? QStringLiteral("AND") : QStringLiteral("and");
    const QString orWord = lit.sql ? QStringLiteral("OR") : QStringLiteral("or");
    const QString escape = lit.text(QStringLiteral("\\"));
    auto like = [&](const QString &pattern) {
        return QStringLiteral("%1 LIKE %2 ESCAPE %3").arg(f, lit.text(pattern), escape);
    };
    // Must come before the switch, which has no cases for comparisons and relative dates and would
    // report them as unknown operators.
    if (IsComparison(node.Operator))
        return QStringLiteral("(%1 %2 %3)")
            .arg(f, QLatin1String(kSigns[int(node.Operator)]), ValueLiteral(field, node.Value, lit));
    if (IsRelativeDate(node.Operator)) {
        const auto [from, to] = RelativeRange(node.Operator, today);
        return QStringLiteral("((%1 >= %2) %3 (%1 < %4))")
            .arg(f, lit.date(TDateTime::fromDate(from)), andWord, lit.date(TDateTime::fromDate(to)));
    }
    // Used by the four LIKE operators only. Comparisons and Between pass the raw value to
    // ValueLiteral, where escaping would change it.
    const QString v = EscapeLike(node.Value);
    switch (node.Operator) {
    case Op::Contains:
        return u'(' + like(u'%' + v + u'%') + u')';
    case Op::Begins:
        return u'(' + like(v + u'%') + u')';
    case Op::Ends:
        return u'(' + like(u'%' + v) + u')';
    case Op::NotContains:
        return QStringLiteral("(%1 (%2))")
            .arg(lit.sql ? QStringLiteral("NOT") : QStringLiteral("not"), like(u'%' + v + u'%'));
    case Op::IsEmpty:
        return QStringLiteral("(%1 IS NULL)").arg(f);
    case Op::IsFilled:
        return QStringLiteral("(%1 IS NOT NULL)").arg(f);
    case Op::EmptyOrBlank:
        return QStringLiteral("((%1 = '') %2 (%1 IS NULL))").arg(f, orWord);
    case Op::Between:
        // Both bounds are inclusive, unlike the relative dates: between 5 and 8 keeps 5 and 8.
        return QStringLiteral("((%1 >= %2) %3 (%1 <= %4))")
            .arg(f, ValueLiteral(field, node.Value, lit), andWord, ValueLiteral(field, node.Value2, lit));
    default:
        break;
    }
    Invalid(QStringLiteral("neznámý operátor"));
}

// The dataset filter's options of a definition.
TFilterOptions Options(const TFFilter &filter) {
    TFilterOptions options;
    // The two flags have opposite senses: the dataset option says that letter case is ignored, the
    // definition's flag that it matters.
    if (!filter.CaseSensitive)
        options |= foCaseInsensitive;
    if (filter.FullCompare)
        options |= foNoPartialCompare;
    return options;
}

// Whether the node's filter condition keeps a record whose field is empty: asked of the filter
// itself, so that the SQL form takes such a row exactly as the window does.
bool KeepsEmptyField(const TDataSet &dataSet, const QString &condition, TFilterOptions options) {
    // Answers null for every index. The condition tested names just the node's own field, so it
    // makes no difference that the other fields look empty too.
    struct EmptyRecord : TRecordBuffer {
        QVariant GetValue(int) const override { return {}; }
        void SetValue(int, const QVariant &) override {}
    };
    const auto test = filterexpr::Parse(condition, dataSet.Fields(), options);
    // When the parser yields no expression the answer is false, and the SQL then excludes rows
    // with an empty field.
    return test && test->Eval(EmptyRecord());
}

// One node's SQL condition, made to keep the rows its filter condition keeps. A text is taken
// without its trailing blanks and an empty one as '', in letter case by the option (UPPER on both
// sides), and an "is exactly" value ending in "*" is a prefix unless full compare is set; a value
// of blanks or TABs stays a value (the SQL dialect would read it as a test for an empty field).
// Every node is two-valued, so that a negated end keeps the rows with an empty field that the
// filter keeps (SQL's NULL would drop them under NOT).
QString NodeSQL(const TDataSet &dataSet, const TField *field, const TFFilterNode &node,
                const TFFilter &filter, const QDate &today) {
    // Field and operator must have passed Check. The node's condition is built in SQL first, then
    // guarded for empty fields according to what the filter expression does with them.
    const Op op = node.Operator;
    if (op == Op::IsEmpty || op == Op::IsFilled || op == Op::EmptyOrBlank)
        return NodeCondition(field, node, kSql, today); // never Null
    const QString f = FieldRef(field->FieldName(), true);
    const Kind kind = FilterFieldKind(field);
    // Only texts need trimming and letter case handling. Numbers, dates, times and logical values
    // take the plain condition, and so does a LIKE on the digits of a whole-number field.
    const bool text = (kind == Kind::Text || kind == Kind::Memo) && op != Op::Between;
    QString test;
    if (text) {
        const auto upper = [&](const QString &e) {
            // Has to wrap both the field and the pattern, or a lower-case letter on one side would
            // never match. The escape signs and wildcards in a pattern are unchanged by UPPER.
            return filter.CaseSensitive ? e : QStringLiteral("UPPER(%1)").arg(e);
        };
        const QString trimmed = QStringLiteral("TRIM(TRAILING ' ' FROM %1)").arg(f);
        const auto like = [&](const QString &pattern) {
            return QStringLiteral("(%1 LIKE %2 ESCAPE '\\')").arg(upper(trimmed), upper(StrToSQL(pattern)));
        };
        const QString v = EscapeLike(node.Value);
        switch (op) {
        case Op::Contains:
            test = like(u'%' + v + u'%');
            break;
        case Op::Begins:
            test = like(v + u'%');
            break;
        case Op::Ends:
            test = like(u'%' + v);
            break;
        case Op::NotContains:
            test = QStringLiteral("(NOT %1)").arg(like(u'%' + v + u'%'));
            break;
        case Op::Eq: {
            // With full compare off, Nov* becomes LIKE 'Nov%'. The star is cut off before escaping
            // and the percent sign added after it, so wildcards typed before the star still match
            // themselves.
            if (!filter.FullCompare && node.Value.endsWith(u'*')) {
                test = like(EscapeLike(node.Value.chopped(1)) + u'%');
                break;
            }
            const QString exact = fieldconv::WithoutTrailingBlanks(node.Value);
            // The plain equals sign serves only a case-sensitive value with something visible in
            // it. A value of blanks goes through LIKE, because an equality with it would be read
            // as a test for an empty field.
            test = filter.CaseSensitive && !exact.trimmed().isEmpty()
                       ? QStringLiteral("(%1 = %2)").arg(f, StrToSQL(exact))
                       : like(EscapeLike(exact));
            break;
        }
        // Check lets only >=, <=, > and < through to here for a text field, since <> is not
        // offered for texts and memos offer no order. The sign index therefore stays within
        // kSigns.
        default: // the order of texts
            test = QStringLiteral("(%1 %2 %3)")
                       .arg(upper(f), QLatin1String(kSigns[int(op)]),
                            upper(ValueLiteral(field, node.Value, kSql)));
            break;
        }
    } else {
        test = NodeCondition(field, node, kSql, today);
    }
    // With an empty field the inner test may be NULL, but TRUE OR NULL is true and FALSE AND NULL
    // is false, so the node has a definite result either way. For filled fields the guard changes
    // nothing and the test decides.
    return KeepsEmptyField(dataSet, NodeCondition(field, node, kCond, today), Options(filter))
               ? QStringLiteral("((%1 IS NULL) OR %2)").arg(f, test)
               : QStringLiteral("((%1 IS NOT NULL) AND %2)").arg(f, test);
}

// Walks the switched-on nodes: each one's text joined to the previous by the previous one's
// connector; a negated end wraps the whole.
template <class Text>
QString Join(const std::vector<TFFilterNode> &nodes, const QString &andWord, const QString &orWord,
             const QString &notOpen, Text text) {
    // Nodes are joined without grouping brackets, so the precedence of "and" over "or" is left to
    // the language that reads the result. Each condition generator brackets its own nodes.
    QString out;
    TFilterConnector previous = TFilterConnector::End;
    bool any = false;
    for (const TFFilterNode &node : nodes) {
        if (!node.Enabled)
            continue;
        // Takes the connector of the last node written, not of a skipped one: for A or, B switched
        // off with and, C, the result is A or C.
        if (any)
            out += previous == TFilterConnector::Or ? orWord : andWord;
        out += text(node);
        previous = node.Connector;
        any = true;
    }
    // The end is read from the last node even if it is switched off, since the end belongs to the
    // whole list. With nothing switched on the text stays empty instead of becoming an empty
    // negation.
    if (any && !nodes.empty() && nodes.back().Connector == TFilterConnector::EndNot)
        out = notOpen + out + u')';
    return out;
}

// The caption table of the view editor's templates, by kind.
QString Caption(Kind kind, Op op) {
    // The kind matters for =, >= and <= only; the other operators read the same for all fields. A
    // new operator needs a case here, or its caption is empty.
    switch (op) {
    case Op::Eq:
        return kind == Kind::Date                              ? QStringLiteral("je dne")
               : kind == Kind::Number || kind == Kind::Logical ? QStringLiteral("je rovno")
                                                               : QStringLiteral("je (přesně)");
    case Op::Ge:
        return kind == Kind::Date   ? QStringLiteral("je dne a později")
               : kind == Kind::Time ? QStringLiteral("poté")
                                    : QStringLiteral("je větší nebo rovno");
    case Op::Le:
        return kind == Kind::Date   ? QStringLiteral("je dne a dříve")
               : kind == Kind::Time ? QStringLiteral("před")
                                    : QStringLiteral("je menší nebo rovno");
    case Op::Gt:
        return QStringLiteral("je větší");
    case Op::Lt:
        return QStringLiteral("je menší");
    case Op::Ne:
        return QStringLiteral("je různo od");
    case Op::Contains:
        return QStringLiteral("obsahuje");
    case Op::Begins:
        return QStringLiteral("začíná textem");
    case Op::Ends:
        return QStringLiteral("končí textem");
    case Op::NotContains:
        return QStringLiteral("neobsahuje");
    case Op::IsEmpty:
        return QStringLiteral("je nezadáno");
    case Op::IsFilled:
        return QStringLiteral("je zadáno");
    case Op::EmptyOrBlank:
        return QStringLiteral("je nezadáno (nebo prázdno)");
    case Op::Between:
        return QStringLiteral("je v rozmezí");
    case Op::Yesterday:
        return QStringLiteral("je včera");
    case Op::Today:
        return QStringLiteral("je dnes");
    case Op::Tomorrow:
        return QStringLiteral("je zítra");
    case Op::Last7Days:
        return QStringLiteral("je v uplynulých 7 dnech");
    case Op::Next7Days:
        return QStringLiteral("je v příštích 7 dnech");
    case Op::LastWeek:
        return QStringLiteral("je minulý týden");
    case Op::ThisWeek:
        return QStringLiteral("je tento týden");
    case Op::NextWeek:
        return QStringLiteral("je příští týden");
    case Op::LastMonth:
        return QStringLiteral("je minulý měsíc");
    case Op::ThisMonth:
        return QStringLiteral("je tento měsíc");
    case Op::NextMonth:
        return QStringLiteral("je příští měsíc");
    }
    return QString();
}

// Every character above ASCII as \uXXXX.
QString AsciiJson(const QByteArray &utf8) {
    const QString text = QString::fromUtf8(utf8);
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// A whole-number field also begins with or contains the digits typed into the fast search.
bool DigitsMatch(const TField *field, Op op) {
    const TFieldType type = field->DataType();
    return (op == Op::Begins || op == Op::Contains) &&
           (type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc);
}

} // namespace

// Decides both which operators a field offers and how its values are read. A field type without a
// case here becomes Other and can only be tested for empty or filled.
TFilterFieldKind FilterFieldKind(const TField *field) {
    switch (field->DataType()) {
    case ftString:
        return Kind::Text;
    case ftMemo:
    case ftFmtMemo:
        return Kind::Memo;
    case ftTime:
        return Kind::Time;
    case ftDate:
    case ftDateTime:
        return Kind::Date;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
        return Kind::Number;
    case ftBoolean:
        return Kind::Logical;
    default:
        return Kind::Other;
    }
}

// Tells what may be chosen for a kind; Check enforces the same rules on stored definitions.
// Removing an operator here makes definitions that use it invalid.
bool OperatorOffered(TFilterFieldKind kind, TFilterOperator op) {
    if (op == Op::IsEmpty || op == Op::IsFilled)
        return true;
    switch (kind) {
    case Kind::Text:
        return IsComparison(op) ? op != Op::Ne
                                : op == Op::Contains || op == Op::Begins || op == Op::Ends ||
                                      op == Op::NotContains || op == Op::EmptyOrBlank;
    case Kind::Memo:
        return op == Op::Eq || op == Op::Contains || op == Op::Begins || op == Op::Ends ||
               op == Op::NotContains;
    case Kind::Time:
        return op == Op::Eq || op == Op::Ge || op == Op::Le || op == Op::Between;
    case Kind::Date:
        return op == Op::Eq || op == Op::Ge || op == Op::Le || op == Op::Between || IsRelativeDate(op);
    case Kind::Number:
        return IsComparison(op) || op == Op::Between;
    case Kind::Logical:
        return op == Op::Eq || op == Op::Ne;
    case Kind::Other:
        break;
    }
    return false;
}

QString OperatorCaption(TFilterFieldKind kind, TFilterOperator op) {
    return Caption(kind, op);
}

// Must cover each operator whose text uses Value: Check validates, and Readable prints, a value
// only when this says so.
bool OperatorTakesValue(TFilterOperator op) {
    return IsComparison(op) || op == Op::Contains || op == Op::Begins || op == Op::Ends ||
           op == Op::NotContains || op == Op::Between;
}

QString OperatorName(TFilterOperator op) {
    return QLatin1String(kOperators[int(op)].name);
}

// The match is exact, including letter case. On failure op keeps its previous value.
bool OperatorByName(const QString &name, TFilterOperator &op) {
    for (const OperatorInfo &info : kOperators)
        if (name == QLatin1String(info.name)) {
            op = info.op;
            return true;
        }
    return false;
}

bool TFFilter::IsEmpty() const {
    return std::none_of(Nodes.begin(), Nodes.end(), [](const TFFilterNode &n) { return n.Enabled; });
}

// Writes switched-off nodes too, so they survive storing. CaseSensitive and FullCompare are not
// written and have to be kept elsewhere.
QString TFFilter::ToDefinition() const {
    QStringList lines;
    for (const TFFilterNode &node : Nodes) {
        QJsonObject o;
        o.insert(QStringLiteral("f"), node.Field);
        o.insert(QStringLiteral("o"), OperatorName(node.Operator));
        o.insert(QStringLiteral("v"), node.Value);
        o.insert(QStringLiteral("v2"), node.Value2);
        o.insert(QStringLiteral("q"), node.Quoted);
        o.insert(QStringLiteral("c"), QLatin1String(kConnectors[int(node.Connector)]));
        o.insert(QStringLiteral("on"), node.Enabled);
        lines << AsciiJson(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool TFFilter::FromDefinition(const QString &text, TFFilter &filter) {
    // Cleared first, while the nodes are gathered aside, so a bad line anywhere leaves no
    // half-read condition. The options of the filter are not touched.
    filter.Nodes.clear();
    std::vector<TFFilterNode> nodes;
    for (const QString &raw : text.split(u'\n')) {
        // Trimming removes the CR left by splitting at LF, so both line endings are accepted, and
        // blank lines are skipped.
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return false;
        const QJsonObject o = doc.object();
        const QJsonValue f = o.value(QStringLiteral("f")), op = o.value(QStringLiteral("o")),
                         c = o.value(QStringLiteral("c"));
        TFFilterNode node;
        // Field, operator and connector are required. The values, the quoted flag and the
        // switched-on flag may be missing and then read as empty, false and true.
        if (!f.isString() || f.toString().isEmpty() || !op.isString() ||
            !OperatorByName(op.toString(), node.Operator) || !c.isString())
            return false;
        node.Field = f.toString();
        node.Value = o.value(QStringLiteral("v")).toString();
        node.Value2 = o.value(QStringLiteral("v2")).toString();
        node.Quoted = o.value(QStringLiteral("q")).toBool();
        node.Enabled = o.value(QStringLiteral("on")).toBool(true);
        const auto connector =
            std::find_if(std::begin(kConnectors), std::end(kConnectors),
                         [&](const char *name) { return c.toString() == QLatin1String(name); });
        if (connector == std::end(kConnectors))
            return false;
        node.Connector = TFilterConnector(connector - std::begin(kConnectors));
        nodes.push_back(node);
    }
    // Only the format has been checked. Whether the fields exist and the last node really ends the
    // list is left to Check.
    filter.Nodes = std::move(nodes);
    return true;
}

// Throws at the first problem in node order; an empty list passes. Switched-off nodes still take
// part in the structure test, but not in the tests of field, operator and value.
void TFFilter::Check(const TDataSet &dataSet) const {
    for (size_t i = 0; i < Nodes.size(); ++i) {
        const TFFilterNode &node = Nodes[i];
        const bool last = i + 1 == Nodes.size();
        const bool ends =
            node.Connector == TFilterConnector::End || node.Connector == TFilterConnector::EndNot;
        // One comparison covers both faults: a last node without an end, and an end on an earlier
        // node. Two nodes that both carry End fail at the first one.
        if (ends != last)
            Invalid(last ? QStringLiteral("podmínka nekončí")
                         : QStringLiteral("podmínka končí před svou poslední částí"));
        // A switched-off node is kept as it is, even when its field has gone.
        if (!node.Enabled)
            continue;
        const TField *field = NodeField(dataSet, node);
        if (!OperatorOffered(FilterFieldKind(field), node.Operator) && !DigitsMatch(field, node.Operator))
            Invalid(QStringLiteral("údaj '%1' nelze porovnat operátorem '%2'")
                        .arg(node.Field, OperatorName(node.Operator)));
        if (OperatorTakesValue(node.Operator)) {
            // The values must be readable for the field (the text does not matter here).
            ValueLiteral(field, node.Value, kCond);
            if (node.Operator == Op::Between)
                ValueLiteral(field, node.Value2, kCond);
        }
    }
}

// The options leave no trace in this text, so the dataset's filter has to be given them separately
// to mean the same as FilterSQL.
QString TFFilter::FilterExpression(const TDataSet &dataSet, TDateTime today) const {
    Check(dataSet);
    // Taken once, so that all relative dates in the condition refer to the same day.
    const QDate day = today.toDate();
    return Join(Nodes, QStringLiteral(" and "), QStringLiteral(" or "), QStringLiteral("not ("),
                [&](const TFFilterNode &n) { return NodeCondition(NodeField(dataSet, n), n, kCond, day); });
}

// Passes the whole filter to NodeSQL because, unlike the expression, the SQL text itself has to
// carry the letter case and compare options.
QString TFFilter::FilterSQL(const TDataSet &dataSet, TDateTime today) const {
    Check(dataSet);
    const QDate day = today.toDate();
    return Join(
        Nodes, QStringLiteral(" AND "), QStringLiteral(" OR "), QStringLiteral("NOT ("),
        [&](const TFFilterNode &n) { return NodeSQL(dataSet, NodeField(dataSet, n), n, *this, day); });
}

QString TFFilter::Readable(const TDataSet &dataSet) const {
    Check(dataSet);
    return Join(Nodes, QStringLiteral(" a "), QStringLiteral(" nebo "), QStringLiteral("ne ("),
                [&](const TFFilterNode &n) {
                    const TField *field = NodeField(dataSet, n);
                    // Uses the field's display label and not its name. Values appear as typed,
                    // without quotes or escapes.
                    QString text = field->DisplayLabel() + u' ' + Caption(FilterFieldKind(field), n.Operator);
                    if (n.Operator == Op::Between)
                        text += u' ' + n.Value + QStringLiteral(" a ") + n.Value2;
                    else if (OperatorTakesValue(n.Operator))
                        text += u' ' + n.Value;
                    // Removes the blank left at the end when the value is empty.
                    return text.trimmed();
                });
}

namespace {

// One node as the short text reads it.
QString HistoryNode(const TFFilterNode &n, const QDate &today) {
    const QString f = n.Field.contains(u' ') ? u'[' + n.Field + u']' : n.Field;
    auto value = [&](const QString &v) { return n.Quoted ? QuoteText(v) : v; };
    if (IsComparison(n.Operator))
        return f + ComparisonText(n.Operator) + value(n.Value);
    if (IsRelativeDate(n.Operator)) {
        const auto [from, to] = RelativeRange(n.Operator, today);
        return QStringLiteral("((%1 >= %2) and (%1 < %3))")
            .arg(f, QuoteText(from.toString(QStringLiteral("d.M.yyyy"))),
                 QuoteText(to.toString(QStringLiteral("d.M.yyyy"))));
    }
    switch (n.Operator) {
    case Op::Contains:
        return f + QStringLiteral(" LIKE ") + QuoteText(u'%' + n.Value + u'%');
    case Op::Begins:
        return f + QStringLiteral(" LIKE ") + QuoteText(n.Value + u'%');
    case Op::Ends:
        return f + QStringLiteral(" LIKE ") + QuoteText(u'%' + n.Value);
    case Op::NotContains:
        return QStringLiteral("NOT (%1 LIKE %2)").arg(f, QuoteText(u'%' + n.Value + u'%'));
    case Op::IsEmpty:
        return f + QStringLiteral(" IS NULL");
    case Op::IsFilled:
        return f + QStringLiteral(" <> NULL");
    case Op::EmptyOrBlank:
        return QStringLiteral("(%1 = '' or %1 IS NULL)").arg(f);
    case Op::Between:
        return QStringLiteral("((%1 >= %2) and (%1 <= %3))").arg(f, value(n.Value), value(n.Value2));
    // Not reached by comparisons or relative dates, which have returned above.
    default:
        return f;
    }
}

} // namespace

QString ComparisonText(TFilterOperator op) {
    // The sign for >= carries a trailing blank here, unlike in kSigns. The remainder keeps the
    // index inside the six signs for any operator.
    return op == Op::Ge ? QStringLiteral(">= ") : QLatin1String(kSigns[int(op) % 6]);
}

// Does not call Check, so it also reads lists that are unfinished or name unknown fields. Two
// nodes A and B joined by "and" give (A)and(B), or (A) and (B) with blanks.
QString TFFilter::GetHistoryString(bool blanks, TDateTime today) const {
    std::vector<const TFFilterNode *> on;
    for (const TFFilterNode &n : Nodes)
        if (n.Enabled)
            on.push_back(&n);
    const bool brackets = on.size() >= 2;
    QString result;
    // The clause holds the text not yet added to the result. For later nodes it already starts
    // with the joining word and the opening bracket, prepared at the end of the previous round.
    QString clause = brackets ? QStringLiteral("(") : QString();
    for (size_t i = 0; i < on.size(); ++i) {
        const TFFilterNode &n = *on[i];
        clause += HistoryNode(n, today.toDate());
        if (brackets)
            clause += u')';
        const bool last = i + 1 == on.size();
        // A switched-off tail may follow the last switched-on node: its end counts.
        const TFilterConnector c = last ? Nodes.back().Connector : n.Connector;
        if (c == TFilterConnector::End || c == TFilterConnector::EndNot) {
            // A switched-on node that ends the list while another switched-on node follows.
            if (!last)
                throw EFilterDefinition(QStringLiteral("GetHistoryString structure violated"));
            result = c == TFilterConnector::EndNot ? QStringLiteral("not (") + result + clause + u')'
                                                   : result + clause;
            break;
        }
        result += clause;
        const QString word = c == TFilterConnector::Or ? QStringLiteral("or") : QStringLiteral("and");
        clause = blanks ? u' ' + word + QStringLiteral(" (") : word + u'(';
        // The clause prepared for a next node is dropped here, so no dangling "and(" remains.
        if (last) // an unfinished list reads as if it ended here
            break;
    }
    return result;
}

// A single node Cislo = 5 with both options set gives Cislo=5; (V,C). A broken structure throws
// out of here as well, since GetHistoryString does.
QString TFFilter::GetDisplayText() const {
    if (IsEmpty())
        return QStringLiteral("<všechny záznamy>");
    QString options;
    if (CaseSensitive && FullCompare)
        options = QStringLiteral("(V,C)");
    else if (FullCompare)
        options = QStringLiteral("(C)");
    else if (CaseSensitive)
        options = QStringLiteral("(V)");
    return GetHistoryString(false) + QStringLiteral("; ") + options;
}

namespace {
// The local filter keeps its default options, so the results ignore letter case and compare
// partially where the text depends on that. Only EFilterDefinition is caught; other exceptions
// reach the caller.
template <class Make> QString FromText(const QString &definition, Make make) {
    TFFilter filter;
    if (!TFFilter::FromDefinition(definition, filter))
        return QString();
    try {
        return make(filter);
    } catch (const EFilterDefinition &) {
        return QString();
    }
}
} // namespace

// An empty result stands for no condition as well as for an invalid definition, and a caller who
// must tell them apart has to use FromDefinition and Check directly.
QString GetFilterText(const TDataSet &dataSet, const QString &definition, TDateTime today) {
    return FromText(definition, [&](const TFFilter &f) { return f.FilterExpression(dataSet, today); });
}

QString GetFilterSQL(const TDataSet &dataSet, const QString &definition, TDateTime today) {
    return FromText(definition, [&](const TFFilter &f) { return f.FilterSQL(dataSet, today); });
}

QString GetFilterReadable(const TDataSet &dataSet, const QString &definition) {
    return FromText(definition, [&](const TFFilter &f) { return f.Readable(dataSet); });
}
