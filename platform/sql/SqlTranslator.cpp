#include "platform/sql/SqlTranslator.h"

#include "platform/core/FormatSettings.h"
#include "platform/sql/SqlError.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <map>
#include <unordered_map>

namespace sql {

ParamKind paramKindOf(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return ParamKind::Null;
    if (HoldsWholeNumber(value))
        return ParamKind::Integer;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().trimmed().isEmpty() ? ParamKind::EmptyText : ParamKind::Text;
    case QMetaType::Bool:
        return ParamKind::Logical;
    case QMetaType::Double:
    case QMetaType::Float:
        return ParamKind::Float;
    case QMetaType::QDate:
        return ParamKind::Date;
    case QMetaType::QTime:
        return ParamKind::Time;
    case QMetaType::QDateTime:
        return ParamKind::Timestamp;
    case QMetaType::QByteArray:
        return ParamKind::Blob;
    default:
        return ParamKind::Text;
    }
}

QString tableBaseName(const QString &name) {
    QString n = name;
    n.replace(u'\\', u'/');
    n = n.mid(n.lastIndexOf(u'/') + 1);
    const qsizetype dot = n.lastIndexOf(u'.');
    if (dot > 0)
        n.truncate(dot);
    return n;
}

namespace {

QString quoteColumnName(const QString &name) {
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QString quoteText(const QString &text) {
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString numberText(double v) {
    return QString::number(v, 'g', 17);
}

// Terms [from, to) of an AND or OR chain: flat up to kFlatChain terms, else two halves.
constexpr std::size_t kFlatChain = 16;
QString balancedChain(const std::vector<QString> &terms, std::size_t from, std::size_t to, const QString &op) {
    if (to - from <= kFlatChain) {
        QString s = QStringLiteral("(");
        for (std::size_t i = from; i < to; ++i) {
            if (i > from)
                s += u' ' + op + u' ';
            s += terms[i];
        }
        return s + u')';
    }
    const std::size_t middle = from + (to - from) / 2;
    return u'(' + balancedChain(terms, from, middle, op) + u' ' + op + u' ' + balancedChain(terms, middle, to, op) +
           u')';
}

const QString kRowOutsideIn = QStringLiteral("hodnoty v závorkách oddělené čárkou lze použít jen s IN");

bool isBlankLiteral(const Expr &e) {
    return e.kind == ExprKind::Literal && e.literal == LiteralKind::String && e.text.trimmed().isEmpty();
}

bool isNullLiteral(const Expr &e) {
    return e.kind == ExprKind::Literal && e.literal == LiteralKind::Null;
}

struct Source {
    QString alias;    // correlation name as written (may be empty)
    QString baseName; // file name without folder and extension
    QString sqlAlias; // s0, s1 ...
    TableInfo info;
};

struct Scope {
    std::vector<Source> sources;
    const Scope *outer = nullptr;
};

struct ColumnHit {
    const Source *source = nullptr;
    int field = -1;
};

// One column of a query's result before it is written.
struct OutItem {
    const Expr *expr = nullptr; // null for a column of a star
    ColumnHit star;             // the column of a star
    QString name;
    SqlType type;
};

struct CoreState {
    const SelectCore *core = nullptr;
    Scope scope;
    std::vector<OutItem> items;
};

class Translator {
public:
    Translator(const Statement &st, const TableLookup &lookup, const std::vector<ParamKind> &kinds)
        : m_st(st), m_lookup(lookup), m_kinds(kinds) {
        m_paramTypes.resize(st.params.size());
    }

    Translation run() {
        Translation t;
        t.kind = m_st.kind;
        switch (m_st.kind) {
        case StatementKind::Select: {
            auto r = selectSql(*m_st.select, nullptr, nullptr);
            t.sql = r.first;
            t.columns = std::move(r.second);
            break;
        }
        case StatementKind::Insert:
            t.sql = insertSql();
            break;
        case StatementKind::Update:
            t.sql = updateSql();
            break;
        case StatementKind::Delete:
            t.sql = deleteSql();
            break;
        case StatementKind::CreateTable:
            t.target = m_st.target;
            t.tableDef = createDef();
            break;
        case StatementKind::DropTable:
            t.target = m_st.target;
            break;
        }
        t.paramTypes = m_paramTypes;
        return t;
    }

private:
    // --- errors -----------------------------------------------------------------------------
    [[noreturn]] void fail(int pos, const QString &detail) const { throwSyntaxError(m_st.text, pos, detail); }

    // --- tables and columns -----------------------------------------------------------------
    Source source(const TableRef &ref, bool write) {
        Source s;
        s.info = m_lookup(ref, write);
        s.alias = ref.alias;
        s.baseName = tableBaseName(ref.name);
        s.sqlAlias = QStringLiteral("s%1").arg(m_nextAlias++);
        return s;
    }

    static bool sourceMatches(const Source &s, const QString &qualifier) {
        if (!s.alias.isEmpty())
            return s.alias.compare(qualifier, Qt::CaseInsensitive) == 0;
        return s.baseName.compare(qualifier, Qt::CaseInsensitive) == 0;
    }

    // The table and field of a column, or an empty hit.
    ColumnHit findColumn(const Expr &e, const Scope &scope) const {
        for (const Scope *sc = &scope; sc; sc = sc->outer) {
            for (const Source &s : sc->sources) {
                if (!e.qualifier.isEmpty() && !sourceMatches(s, e.qualifier))
                    continue;
                const int f = s.info.def->fieldIndex(e.text);
                if (f >= 0)
                    return {&s, f};
                if (!e.qualifier.isEmpty())
                    return {}; // the qualified table has no such field
            }
        }
        return {};
    }

    ColumnHit column(const Expr &e, const Scope &scope) const {
        ColumnHit hit = findColumn(e, scope);
        if (hit.source)
            return hit;
        if (!e.qualifier.isEmpty()) {
            bool known = false;
            for (const Scope *sc = &scope; sc && !known; sc = sc->outer)
                for (const Source &s : sc->sources)
                    known = known || sourceMatches(s, e.qualifier);
            if (!known)
                fail(e.pos, QStringLiteral("neznámý alias tabulky „%1“").arg(e.qualifier));
            fail(e.pos, QStringLiteral("tabulka „%1“ nemá pole „%2“").arg(e.qualifier, e.text));
        }
        fail(e.pos, QStringLiteral("neznámé pole „%1“").arg(e.text));
    }

    static QString columnSql(const ColumnHit &hit) {
        return hit.source->sqlAlias + u'.' +
               quoteColumnName(hit.source->info.def->fields[std::size_t(hit.field)].name);
    }
    static SqlType columnType(const ColumnHit &hit) {
        return SqlType::of(hit.source->info.def->fields[std::size_t(hit.field)]);
    }

    // --- parameters ---------------------------------------------------------------------------
    ParamKind kindOf(int slot) const {
        return slot >= 0 && std::size_t(slot) < m_kinds.size() ? m_kinds[std::size_t(slot)]
                                                               : ParamKind::Unbound;
    }
    static SqlType typeOfKind(ParamKind k) {
        switch (k) {
        case ParamKind::EmptyText:
        case ParamKind::Text:
            return SqlType::text(255);
        case ParamKind::Integer:
            return SqlType::integer();
        case ParamKind::Float:
            return SqlType::floating();
        case ParamKind::Logical:
            return SqlType::logical();
        case ParamKind::Date:
            return SqlType::date();
        case ParamKind::Time:
            return SqlType::time();
        case ParamKind::Timestamp:
            return SqlType::timestamp();
        case ParamKind::Blob:
            return SqlType::bytes(255);
        default:
            return SqlType::unknown();
        }
    }
    bool isBlankOperand(const Expr &e) const {
        return isBlankLiteral(e) || (e.kind == ExprKind::Param && kindOf(e.param) == ParamKind::EmptyText);
    }
    QString paramSql(const Expr &e, const SqlType &expected) {
        SqlType &t = m_paramTypes[std::size_t(e.param)];
        if (!t.isKnown() && expected.isKnown())
            t = expected;
        return QStringLiteral("?%1").arg(e.param + 1);
    }

    // --- types --------------------------------------------------------------------------------
    SqlType typeOf(const Expr &e, const Scope &scope) {
        switch (e.kind) {
        case ExprKind::Literal:
            switch (e.literal) {
            case LiteralKind::Null:
                return SqlType::null();
            case LiteralKind::Boolean:
                return SqlType::logical();
            case LiteralKind::String:
                return SqlType::text(std::max<int>(1, int(e.text.size())));
            case LiteralKind::Number:
                return e.text.contains(u'.') || e.text.contains(u'e') || e.text.contains(u'E')
                           ? SqlType::floating()
                           : SqlType::integer();
            }
            break;
        case ExprKind::Param:
            return typeOfKind(kindOf(e.param));
        case ExprKind::Column:
            return columnType(column(e, scope));
        case ExprKind::Star:
            fail(e.pos, QStringLiteral("„*“ zde nelze použít"));
        case ExprKind::Negate:
            return typeOf(*e.args[0], scope);
        case ExprKind::Arith:
            return arithType(e, scope);
        case ExprKind::Compare:
        case ExprKind::And:
        case ExprKind::Or:
        case ExprKind::Not:
        case ExprKind::IsNull:
        case ExprKind::In:
        case ExprKind::Between:
        case ExprKind::Like:
        case ExprKind::Exists:
            return SqlType::logical();
        case ExprKind::Aggregate:
            return aggregateType(e, scope);
        case ExprKind::Function:
            return functionType(e, scope);
        case ExprKind::Cast:
            return castTarget(e.castType);
        case ExprKind::Subquery: {
            auto r = selectSql(*e.query, &scope, nullptr);
            if (r.second.size() != 1)
                fail(e.pos, QStringLiteral("poddotaz musí vracet jeden sloupec"));
            return r.second.front().type;
        }
        case ExprKind::Row:
            fail(e.pos, kRowOutsideIn);
        }
        return SqlType::unknown();
    }

    bool isTextJoin(const Expr &e, const SqlType &a, const SqlType &b) const {
        return e.op == u"||" || (e.op == u"+" && (a.isText() || b.isText()));
    }

    SqlType arithType(const Expr &e, const Scope &scope) {
        SqlType a = typeOf(*e.args[0], scope);
        SqlType b = typeOf(*e.args[1], scope);
        if (isTextJoin(e, a, b)) {
            const int size = (a.isText() ? a.size : 20) + (b.isText() ? b.size : 20);
            if (a.field != px::FieldType::Alpha && a.isText())
                return SqlType::memo();
            if (b.field != px::FieldType::Alpha && b.isText())
                return SqlType::memo();
            return SqlType::text(std::min(255, std::max(1, size)));
        }
        // A literal or parameter takes the type of the other side.
        if (!a.isKnown() || (a.isText() && isLiteralLike(*e.args[0])))
            a = b.isTemporal() ? b : a;
        if (!b.isKnown() || (b.isText() && isLiteralLike(*e.args[1])))
            b = a.isTemporal() ? a : b;
        if (e.op == u"-" && a.kind == Kind::Date && b.kind == Kind::Date)
            return SqlType::integer();
        if (e.op == u"-" && a.kind == Kind::Timestamp && (b.kind == Kind::Timestamp || b.kind == Kind::Date))
            return SqlType::floating();
        if (e.op == u"-" && a.kind == Kind::Date && b.kind == Kind::Timestamp)
            return SqlType::floating();
        if ((e.op == u"+" || e.op == u"-") && a.isTemporal() && b.isNumeric())
            return a;
        if (e.op == u"+" && b.isTemporal() && a.isNumeric())
            return b;
        if (e.op == u"/")
            return SqlType::floating();
        if (a.kind == Kind::Integer && b.kind == Kind::Integer)
            return e.op == u"*" ? SqlType::floating() : SqlType::integer(); // a product passes 32 bits
        const bool money = a.field == px::FieldType::Money || b.field == px::FieldType::Money;
        const bool number = (a.kind == Kind::Float && a.field != px::FieldType::Money) ||
                            (b.kind == Kind::Float && b.field != px::FieldType::Money);
        return money && !number ? SqlType::money() : SqlType::floating();
    }

    static bool isLiteralLike(const Expr &e) {
        return e.kind == ExprKind::Literal || e.kind == ExprKind::Param;
    }

    SqlType aggregateType(const Expr &e, const Scope &scope) {
        if (e.op == u"COUNT")
            return SqlType::integer();
        const SqlType a = typeOf(*e.args[0], scope);
        if (e.op == u"AVG")
            return SqlType::floating();
        if (e.op == u"SUM") {
            // A sum of integers passes 32 bits easily; a float column holds it exactly.
            if (a.kind == Kind::Integer || a.kind == Kind::Logical)
                return SqlType::floating();
            if (a.field == px::FieldType::Money)
                return SqlType::money();
            return SqlType::floating();
        }
        return a; // MIN, MAX
    }

    SqlType functionType(const Expr &e, const Scope &scope) {
        if (e.op == u"EXTRACT")
            return SqlType::integer();
        SqlType a = typeOf(*e.args[0], scope);
        if (!a.isText())
            a = SqlType::text(30);
        if (e.op == u"SUBSTRING" && e.args.size() > 2 && e.args[2]->kind == ExprKind::Literal &&
            e.args[2]->literal == LiteralKind::Number && a.field == px::FieldType::Alpha) {
            const int n = e.args[2]->text.toInt();
            if (n > 0)
                a.size = std::min(a.size > 0 ? a.size : 255, n);
        }
        return a;
    }

    SqlType castTarget(const TypeSpec &ts) const {
        const QString &n = ts.name;
        if (n == u"CHARACTER" || n == u"CHAR" || n == u"VARCHAR") {
            const int size = ts.size < 0 ? 1 : ts.size;
            if (size < 1 || size > 255)
                fail(ts.pos, QStringLiteral("délka textu musí být 1 až 255"));
            return SqlType::text(size);
        }
        if (n == u"INTEGER" || n == u"INT")
            return SqlType::integer();
        if (n == u"SMALLINT")
            return SqlType::smallint();
        if (n == u"FLOAT")
            return SqlType::floating();
        if (n == u"NUMERIC" || n == u"DECIMAL") {
            // Without a scale the columns keep four decimals, enough for every amount.
            const int scale = ts.scale >= 0 ? ts.scale : (ts.size >= 0 ? 0 : 4);
            if (scale > 32)
                fail(ts.pos, QStringLiteral("počet desetinných míst musí být 0 až 32"));
            return SqlType::bcd(scale);
        }
        if (n == u"MONEY")
            return SqlType::money();
        if (n == u"BOOLEAN")
            return SqlType::logical();
        if (n == u"DATE")
            return SqlType::date();
        if (n == u"TIME")
            return SqlType::time();
        if (n == u"TIMESTAMP")
            return SqlType::timestamp();
        if (n == u"BYTES") {
            if (ts.size < 1 || ts.size > 255)
                fail(ts.pos, QStringLiteral("délka pole BYTES musí být 1 až 255"));
            return SqlType::bytes(ts.size);
        }
        fail(ts.pos, QStringLiteral("neznámý typ %1").arg(n));
    }

    // --- expressions ----------------------------------------------------------------------------
    // An expression written as `target` expects: literals and parameters are converted.
    QString exprAs(const Expr &e, const Scope &scope, const SqlType &target) {
        if (e.kind == ExprKind::Param)
            return paramSql(e, target);
        if (e.kind == ExprKind::Negate && e.args[0]->kind == ExprKind::Literal &&
            e.args[0]->literal == LiteralKind::Number && target.isNumeric())
            return u'-' + e.args[0]->text;
        if (e.kind != ExprKind::Literal)
            return expr(e, scope);
        switch (e.literal) {
        case LiteralKind::Null:
            return QStringLiteral("NULL");
        case LiteralKind::Boolean:
            return e.text == u"TRUE" ? QStringLiteral("1") : QStringLiteral("0");
        case LiteralKind::Number:
            if (target.isText())
                return quoteText(e.text);
            return e.text;
        case LiteralKind::String:
            break;
        }
        const QString &s = e.text;
        const bool blank = s.trimmed().isEmpty();
        switch (target.kind) {
        case Kind::Date: {
            if (blank)
                return QStringLiteral("NULL");
            auto d = parseDateLiteral(s);
            if (!d) {
                auto ts = parseTimestampLiteral(s);
                if (!ts)
                    fail(e.pos, QStringLiteral("„%1“ není platné datum (měsíc/den/rok)").arg(s));
                d = ts->date();
            }
            return QString::number(dayNumber(*d));
        }
        case Kind::Time: {
            if (blank)
                return QStringLiteral("NULL");
            auto t = parseTimeLiteral(s);
            if (!t)
                fail(e.pos, QStringLiteral("„%1“ není platný čas").arg(s));
            return QString::number(t->msecsSinceStartOfDay());
        }
        case Kind::Timestamp: {
            if (blank)
                return QStringLiteral("NULL");
            auto ts = parseTimestampLiteral(s);
            if (!ts)
                fail(e.pos, QStringLiteral("„%1“ není platné datum a čas").arg(s));
            return numberText(timestampNumber(*ts));
        }
        case Kind::Logical: {
            if (blank)
                return QStringLiteral("NULL");
            auto b = parseLogicalLiteral(s);
            if (!b)
                fail(e.pos, QStringLiteral("„%1“ není logická hodnota (TRUE nebo FALSE)").arg(s));
            return *b ? QStringLiteral("1") : QStringLiteral("0");
        }
        case Kind::Integer:
        case Kind::Float: {
            if (blank)
                return QStringLiteral("NULL");
            auto v = parseNumberLiteral(s);
            if (!v)
                fail(e.pos, QStringLiteral("„%1“ není číslo").arg(s));
            return s.trimmed().startsWith(u'+') ? s.trimmed().mid(1) : s.trimmed();
        }
        default:
            return quoteText(s);
        }
    }

    // An operand of a comparison with the other side's type: a literal is converted, a
    // parameter is bound as that type.
    QString operand(const Expr &e, const SqlType &other, const Scope &scope) {
        if (isLiteralLike(e) && other.isKnown())
            return exprAs(e, scope, other);
        return expr(e, scope);
    }
    // The type an operand has in a comparison.
    static SqlType effective(const Expr &e, const SqlType &own, const SqlType &other) {
        return isLiteralLike(e) && other.isKnown() ? other : own;
    }

    QString expr(const Expr &e, const Scope &scope) {
        switch (e.kind) {
        case ExprKind::Literal:
            return exprAs(e, scope, SqlType::unknown());
        case ExprKind::Param:
            return paramSql(e, typeOfKind(kindOf(e.param)));
        case ExprKind::Column:
            return columnSql(column(e, scope));
        case ExprKind::Star:
            fail(e.pos, QStringLiteral("„*“ zde nelze použít"));
        case ExprKind::Negate:
            return QStringLiteral("(-%1)").arg(expr(*e.args[0], scope));
        case ExprKind::Arith:
            return arith(e, scope);
        case ExprKind::Compare:
            return compare(e, scope);
        case ExprKind::And:
        case ExprKind::Or: {
            // SQLite makes a flat chain one left-deep tree, one level per term, and refuses a tree
            // deeper than 1000: a long chain goes in halves, each parenthesised, so the depth
            // grows with the logarithm of the terms. A short one stays as written.
            std::vector<QString> terms;
            terms.reserve(e.args.size());
            for (const auto &arg : e.args)
                terms.push_back(expr(*arg, scope));
            return balancedChain(terms, 0, terms.size(), e.op);
        }
        case ExprKind::Not:
            return QStringLiteral("(NOT %1)").arg(expr(*e.args[0], scope));
        case ExprKind::IsNull:
            return QStringLiteral("(%1 IS %2NULL)")
                .arg(expr(*e.args[0], scope), e.negated ? QStringLiteral("NOT ") : QString());
        case ExprKind::In:
            return inList(e, scope);
        case ExprKind::Between: {
            const SqlType t = typeOf(*e.args[0], scope);
            QString a = expr(*e.args[0], scope);
            if (t.isText())
                a += QStringLiteral(" COLLATE CZ");
            return QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                .arg(a, e.negated ? QStringLiteral("NOT ") : QString(), exprAs(*e.args[1], scope, t),
                     exprAs(*e.args[2], scope, t));
        }
        case ExprKind::Like: {
            QString s = QStringLiteral("(%1 %2LIKE %3")
                            .arg(expr(*e.args[0], scope), e.negated ? QStringLiteral("NOT ") : QString(),
                                 exprAs(*e.args[1], scope, SqlType::text(255)));
            if (e.args.size() > 2)
                s += QStringLiteral(" ESCAPE ") + exprAs(*e.args[2], scope, SqlType::text(1));
            return s + u')';
        }
        case ExprKind::Aggregate:
            return aggregate(e, scope);
        case ExprKind::Function:
            return function(e, scope);
        case ExprKind::Cast:
            return cast(e, scope);
        case ExprKind::Exists:
            return QStringLiteral("(%1EXISTS (%2))")
                .arg(e.negated ? QStringLiteral("NOT ") : QString(),
                     selectSql(*e.query, &scope, nullptr).first);
        case ExprKind::Subquery: {
            auto r = selectSql(*e.query, &scope, nullptr);
            if (r.second.size() != 1)
                fail(e.pos, QStringLiteral("poddotaz musí vracet jeden sloupec"));
            return u'(' + r.first + u')';
        }
        case ExprKind::Row:
            fail(e.pos, kRowOutsideIn);
        }
        return QString();
    }

    QString blankTest(const Expr &e, bool equal, const Scope &scope) {
        const SqlType t = typeOf(e, scope);
        const QString x = expr(e, scope);
        if (t.isText() || !t.isKnown())
            return equal ? QStringLiteral("(%1 IS NULL OR rtrim(%1) = '')").arg(x)
                         : QStringLiteral("(%1 IS NOT NULL AND rtrim(%1) <> '')").arg(x);
        return QStringLiteral("(%1 IS %2NULL)").arg(x, equal ? QString() : QStringLiteral("NOT "));
    }

    QString compare(const Expr &e, const Scope &scope) {
        const Expr &l = *e.args[0];
        const Expr &r = *e.args[1];
        const bool eq = e.op == u"=";
        const bool ne = e.op == u"<>";
        if (eq || ne) {
            if (isNullLiteral(r) || isNullLiteral(l)) {
                const Expr &other = isNullLiteral(r) ? l : r;
                return QStringLiteral("(%1 IS %2NULL)")
                    .arg(expr(other, scope), eq ? QString() : QStringLiteral("NOT "));
            }
            if (isBlankOperand(r) && !isBlankOperand(l))
                return blankTest(l, eq, scope);
            if (isBlankOperand(l) && !isBlankOperand(r))
                return blankTest(r, eq, scope);
        }
        const SqlType lt = typeOf(l, scope);
        const SqlType rt = typeOf(r, scope);
        const QString a = operand(l, rt, scope);
        QString b = operand(r, lt, scope);
        if (effective(l, lt, rt).isText() || effective(r, rt, lt).isText())
            b += QStringLiteral(" COLLATE CZ");
        return QStringLiteral("(%1 %2 %3)").arg(a, e.op, b);
    }

    QString inList(const Expr &e, const Scope &scope) {
        if (e.args[0]->kind == ExprKind::Row)
            return rowInList(e, scope);
        const SqlType t = typeOf(*e.args[0], scope);
        QString a = expr(*e.args[0], scope);
        if (t.isText())
            a += QStringLiteral(" COLLATE CZ");
        QString list;
        if (e.query) {
            auto r = selectSql(*e.query, &scope, nullptr);
            if (r.second.size() != 1)
                fail(e.pos, QStringLiteral("poddotaz v IN musí vracet jeden sloupec"));
            list = r.first;
        } else {
            for (std::size_t i = 1; i < e.args.size(); ++i) {
                if (i > 1)
                    list += QStringLiteral(", ");
                list += exprAs(*e.args[i], scope, t);
            }
        }
        return QStringLiteral("(%1 %2IN (%3))").arg(a, e.negated ? QStringLiteral("NOT ") : QString(), list);
    }

    // (a, b) [NOT] IN ((x1, y1), (x2, y2) ...) or (SELECT x, y ...). SQLite takes row values
    // on the right only from a query, so a list becomes VALUES, one row per item; each value
    // is converted to its own column's type, and text columns compare in the Czech order.
    // One IN however many rows: the marked records of a key of several fields.
    QString rowInList(const Expr &e, const Scope &scope) {
        const Expr &left = *e.args[0];
        const std::size_t width = left.args.size();
        std::vector<SqlType> types;
        QStringList columns;
        for (const ExprPtr &value : left.args) {
            if (value->kind == ExprKind::Row)
                fail(value->pos, kRowOutsideIn);
            types.push_back(typeOf(*value, scope));
            columns << expr(*value, scope) +
                           (types.back().isText() ? QStringLiteral(" COLLATE CZ") : QString());
        }
        QString list;
        if (e.query) {
            auto r = selectSql(*e.query, &scope, nullptr);
            if (r.second.size() != width)
                fail(e.pos, QStringLiteral("poddotaz v IN musí vracet %1 sloupců").arg(width));
            list = r.first;
        } else {
            list = QStringLiteral("VALUES ");
            for (std::size_t i = 1; i < e.args.size(); ++i) {
                const Expr &item = *e.args[i];
                if (item.kind != ExprKind::Row || item.args.size() != width)
                    fail(item.pos, QStringLiteral("v seznamu IN se čeká %1 hodnot v závorkách").arg(width));
                if (i > 1)
                    list += QStringLiteral(", ");
                list += u'(';
                for (std::size_t k = 0; k < width; ++k) {
                    if (item.args[k]->kind == ExprKind::Row)
                        fail(item.args[k]->pos, kRowOutsideIn);
                    if (k > 0)
                        list += QStringLiteral(", ");
                    list += exprAs(*item.args[k], scope, types[k]);
                }
                list += u')';
            }
        }
        return QStringLiteral("((%1) %2IN (%3))")
            .arg(columns.join(QStringLiteral(", ")), e.negated ? QStringLiteral("NOT ") : QString(), list);
    }

    // A value as text for joining: dates and logical values in their text form.
    QString asText(const Expr &e, const SqlType &t, const Scope &scope) {
        if (e.kind == ExprKind::Literal && e.literal == LiteralKind::String)
            return quoteText(e.text);
        if (e.kind == ExprKind::Param)
            return paramSql(e, SqlType::text(255));
        const QString x = expr(e, scope);
        if (t.isTemporal() || t.kind == Kind::Logical)
            return QStringLiteral("px_text(%1, %2)").arg(x, QString::number(int(t.kind)));
        return x;
    }

    QString arith(const Expr &e, const Scope &scope) {
        const Expr &l = *e.args[0];
        const Expr &r = *e.args[1];
        const SqlType lt = typeOf(l, scope);
        const SqlType rt = typeOf(r, scope);
        if (isTextJoin(e, lt, rt))
            return QStringLiteral("(coalesce(%1, '') || coalesce(%2, ''))")
                .arg(asText(l, lt, scope), asText(r, rt, scope));
        // A text literal next to a date is a date; next to a number a number.
        const auto side = [&](const Expr &x, const SqlType &own, const SqlType &other) {
            if (isLiteralLike(x)) {
                if (other.isTemporal())
                    return exprAs(x, scope, other);
                if (own.isText() || !own.isKnown())
                    return exprAs(x, scope, other.isNumeric() ? other : SqlType::floating());
            }
            return expr(x, scope);
        };
        QString a = side(l, lt, rt);
        const QString b = side(r, rt, lt);
        if (e.op == u"/")
            a = QStringLiteral("CAST(%1 AS REAL)").arg(a);
        return QStringLiteral("(%1 %2 %3)").arg(a, e.op, b);
    }

    QString aggregate(const Expr &e, const Scope &scope) {
        const Expr &arg = *e.args[0];
        if (arg.kind == ExprKind::Star)
            return QStringLiteral("count(*)");
        const SqlType t = typeOf(arg, scope);
        QString a = expr(arg, scope);
        if ((e.op == u"MIN" || e.op == u"MAX") && t.isText())
            a += QStringLiteral(" COLLATE CZ");
        return QStringLiteral("%1(%2%3)")
            .arg(e.op.toLower(), e.distinct ? QStringLiteral("DISTINCT ") : QString(), a);
    }

    QString function(const Expr &e, const Scope &scope) {
        const QString a = expr(*e.args[0], scope);
        if (e.op == u"UPPER" || e.op == u"LOWER")
            return QStringLiteral("px_%1(%2)").arg(e.op.toLower(), a);
        if (e.op == u"SUBSTRING") {
            QString s = QStringLiteral("substr(%1, %2").arg(a, exprAs(*e.args[1], scope, SqlType::integer()));
            if (e.args.size() > 2)
                s += QStringLiteral(", ") + exprAs(*e.args[2], scope, SqlType::integer());
            return s + u')';
        }
        if (e.op == u"TRIM") {
            const QString chars =
                e.args.size() > 1 ? exprAs(*e.args[1], scope, SqlType::text(1)) : QStringLiteral("' '");
            const QString fn = e.option == u"LEADING"    ? QStringLiteral("ltrim")
                               : e.option == u"TRAILING" ? QStringLiteral("rtrim")
                                                         : QStringLiteral("trim");
            return QStringLiteral("%1(%2, %3)").arg(fn, a, chars);
        }
        if (e.op == u"EXTRACT") {
            const SqlType t = typeOf(*e.args[0], scope);
            return QStringLiteral("px_extract('%1', %2, %3)").arg(e.option, a, QString::number(int(t.kind)));
        }
        fail(e.pos, QStringLiteral("neznámá funkce %1").arg(e.op));
    }

    QString cast(const Expr &e, const Scope &scope) {
        const SqlType to = castTarget(e.castType);
        const Expr &arg = *e.args[0];
        if (arg.kind == ExprKind::Literal || arg.kind == ExprKind::Param) {
            const QString v = exprAs(arg, scope, to);
            if (to.isText())
                return QStringLiteral("substr(%1, 1, %2)").arg(v, QString::number(to.size));
            return v;
        }
        const SqlType from = typeOf(arg, scope);
        const QString a = expr(arg, scope);
        if (to.isText()) {
            if (from.isText())
                return QStringLiteral("substr(%1, 1, %2)").arg(a, QString::number(to.size));
            return QStringLiteral("substr(px_text(%1, %2), 1, %3)")
                .arg(a, QString::number(int(from.kind)), QString::number(to.size));
        }
        if (from.kind == to.kind)
            return a;
        if (to.kind == Kind::Integer && (from.isNumeric() || from.kind == Kind::Logical))
            return QStringLiteral("CAST(%1 AS INTEGER)").arg(a);
        if (to.kind == Kind::Float && (from.isNumeric() || from.kind == Kind::Logical))
            return QStringLiteral("CAST(%1 AS REAL)").arg(a);
        return QStringLiteral("px_cast(%1, %2)").arg(a, QString::number(int(to.kind)));
    }

    // --- SELECT ---------------------------------------------------------------------------------
    static QString aggregateName(const Expr &e) {
        const Expr &arg = *e.args[0];
        if (arg.kind == ExprKind::Star)
            return e.op + QStringLiteral(" OF *");
        if (arg.kind == ExprKind::Column)
            return e.op + QStringLiteral(" OF ") + arg.text;
        return QStringLiteral("EXPR");
    }

    CoreState prepareCore(const SelectCore &core, const Scope *outer) {
        CoreState cs;
        cs.core = &core;
        cs.scope.outer = outer;
        for (const FromTerm &t : core.from) {
            Source s = source(t.table, false);
            for (const Source &o : cs.scope.sources)
                if (!s.alias.isEmpty() && o.alias.compare(s.alias, Qt::CaseInsensitive) == 0)
                    fail(t.table.pos, QStringLiteral("alias „%1“ je použit dvakrát").arg(s.alias));
            cs.scope.sources.push_back(std::move(s));
        }
        for (const SelectItem &item : core.items) {
            const Expr &e = *item.expr;
            if (e.kind == ExprKind::Star) {
                bool any = false;
                for (const Source &s : cs.scope.sources) {
                    if (!e.qualifier.isEmpty() && !sourceMatches(s, e.qualifier))
                        continue;
                    any = true;
                    for (std::size_t f = 0; f < s.info.def->fields.size(); ++f) {
                        OutItem o;
                        o.star = {&s, int(f)};
                        o.name = s.info.def->fields[f].name;
                        o.type = columnType(o.star);
                        cs.items.push_back(std::move(o));
                    }
                }
                if (!any)
                    fail(e.pos, QStringLiteral("neznámý alias tabulky „%1“").arg(e.qualifier));
                continue;
            }
            OutItem o;
            o.expr = &e;
            o.type = typeOf(e, cs.scope);
            if (!item.alias.isEmpty())
                o.name = item.alias;
            else if (e.kind == ExprKind::Column)
                o.name = cs.scope.sources.empty() ? e.text : columnName(column(e, cs.scope));
            else if (e.kind == ExprKind::Aggregate)
                o.name = aggregateName(e);
            else
                o.name = QStringLiteral("EXPR");
            cs.items.push_back(std::move(o));
        }
        return cs;
    }

    static QString columnName(const ColumnHit &hit) {
        return hit.source->info.def->fields[std::size_t(hit.field)].name;
    }

    QString coreSql(CoreState &cs, const std::vector<SqlType> *targets) {
        const SelectCore &core = *cs.core;
        QString s = QStringLiteral("SELECT ");
        if (core.distinct)
            s += QStringLiteral("DISTINCT ");
        for (std::size_t i = 0; i < cs.items.size(); ++i) {
            if (i)
                s += QStringLiteral(", ");
            const OutItem &o = cs.items[i];
            if (!o.expr) {
                s += columnSql(o.star);
                continue;
            }
            const SqlType target = targets && i < targets->size() ? (*targets)[i] : SqlType::unknown();
            if (target.isKnown() && (isLiteralLike(*o.expr) || isNullLiteral(*o.expr)) &&
                !(o.type.isText() && target.isText()))
                s += exprAs(*o.expr, cs.scope, target);
            else
                s += expr(*o.expr, cs.scope);
        }
        s += QStringLiteral(" FROM ");
        for (std::size_t i = 0; i < core.from.size(); ++i) {
            const FromTerm &t = core.from[i];
            const Source &src = cs.scope.sources[i];
            switch (t.join) {
            case JoinKind::None:
                break;
            case JoinKind::Comma:
                s += QStringLiteral(", ");
                break;
            case JoinKind::Inner:
                s += QStringLiteral(" JOIN ");
                break;
            case JoinKind::Left:
                s += QStringLiteral(" LEFT JOIN ");
                break;
            case JoinKind::Right:
                s += QStringLiteral(" RIGHT JOIN ");
                break;
            case JoinKind::Full:
                s += QStringLiteral(" FULL JOIN ");
                break;
            }
            s += src.info.sqlName + QStringLiteral(" AS ") + src.sqlAlias;
            if (t.on)
                s += QStringLiteral(" ON ") + expr(*t.on, cs.scope);
        }
        if (core.where)
            s += QStringLiteral(" WHERE ") + expr(*core.where, cs.scope);
        if (!core.groupBy.empty()) {
            s += QStringLiteral(" GROUP BY ");
            for (std::size_t i = 0; i < core.groupBy.size(); ++i) {
                if (i)
                    s += QStringLiteral(", ");
                s += groupTerm(*core.groupBy[i], cs);
            }
        }
        if (core.having)
            s += QStringLiteral(" HAVING ") + expr(*core.having, cs.scope);
        return s;
    }

    // A GROUP BY term: a field of the tables, else a result column by its name or position.
    QString groupTerm(const Expr &e, CoreState &cs) {
        if (e.kind == ExprKind::Column && !findColumn(e, cs.scope).source) {
            const int k = outputByName(e, cs);
            if (k >= 0)
                return itemSql(cs, std::size_t(k));
        }
        if (e.kind == ExprKind::Literal && e.literal == LiteralKind::Number) {
            const int k = e.text.toInt() - 1;
            if (k < 0 || std::size_t(k) >= cs.items.size())
                fail(e.pos, QStringLiteral("GROUP BY: sloupec %1 neexistuje").arg(e.text));
            return itemSql(cs, std::size_t(k));
        }
        const SqlType t = typeOf(e, cs.scope);
        QString s = expr(e, cs.scope);
        if (t.isText() && e.kind != ExprKind::Column)
            s += QStringLiteral(" COLLATE CZ");
        return s;
    }

    QString itemSql(CoreState &cs, std::size_t k) {
        const OutItem &o = cs.items[k];
        return o.expr ? expr(*o.expr, cs.scope) : columnSql(o.star);
    }

    static int outputByName(const Expr &e, const CoreState &cs) {
        if (!e.qualifier.isEmpty())
            return -1;
        for (std::size_t i = 0; i < cs.items.size(); ++i)
            if (cs.items[i].name.compare(e.text, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    // The result column that is exactly the column e, or -1.
    int outputByColumn(const Expr &e, const CoreState &cs) const {
        const ColumnHit hit = findColumn(e, cs.scope);
        if (!hit.source)
            return -1;
        for (std::size_t i = 0; i < cs.items.size(); ++i) {
            const OutItem &o = cs.items[i];
            ColumnHit h = o.star;
            if (o.expr) {
                if (o.expr->kind != ExprKind::Column)
                    continue;
                h = findColumn(*o.expr, cs.scope);
            }
            if (h.source == hit.source && h.field == hit.field)
                return int(i);
        }
        return -1;
    }

    static void uniqueNames(std::vector<ResultColumn> &cols) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            auto taken = [&](const QString &n) {
                for (std::size_t j = 0; j < i; ++j)
                    if (cols[j].name.compare(n, Qt::CaseInsensitive) == 0)
                        return true;
                return false;
            };
            if (!taken(cols[i].name))
                continue;
            for (int k = 1;; ++k) {
                const QString n = cols[i].name + QStringLiteral("_%1").arg(k);
                if (!taken(n)) {
                    cols[i].name = n;
                    break;
                }
            }
        }
    }

    // A whole SELECT (all UNION parts and ORDER BY). `targets`: the types the columns are to
    // have (INSERT ... SELECT), so that literals are converted.
    std::pair<QString, std::vector<ResultColumn>> selectSql(const Select &sel, const Scope *outer,
                                                            const std::vector<SqlType> *targets) {
        std::vector<CoreState> cores;
        cores.reserve(sel.cores.size());
        for (const SelectCore &c : sel.cores)
            cores.push_back(prepareCore(c, outer));
        const std::size_t width = cores.front().items.size();
        std::vector<ResultColumn> cols(width);
        for (std::size_t i = 0; i < width; ++i)
            cols[i].name = cores.front().items[i].name;
        for (const CoreState &cs : cores) {
            if (cs.items.size() != width)
                fail(cs.core->pos, QStringLiteral("části UNION mají různý počet sloupců"));
            for (std::size_t i = 0; i < width; ++i) {
                const OutItem &o = cs.items[i];
                // An empty text or Null in one part takes the type of the other parts.
                const bool blank = o.expr && (isBlankLiteral(*o.expr) || isNullLiteral(*o.expr));
                if (!(blank && cores.size() > 1))
                    cols[i].type = widen(cols[i].type, o.type);
            }
        }
        for (std::size_t i = 0; i < width; ++i) {
            if (!cols[i].type.isKnown())
                cols[i].type =
                    cores.front().items[i].type.isKnown() ? cores.front().items[i].type : SqlType::text(1);
            if (targets && i < targets->size() && (*targets)[i].isKnown())
                cols[i].type = (*targets)[i];
        }
        uniqueNames(cols);
        std::vector<SqlType> types;
        for (const auto &c : cols)
            types.push_back(c.type);
        QString s;
        for (std::size_t k = 0; k < cores.size(); ++k) {
            if (k)
                s += sel.unionAll[k - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
            s += coreSql(cores[k], cores.size() > 1 || targets ? &types : nullptr);
        }
        if (!sel.orderBy.empty()) {
            s += QStringLiteral(" ORDER BY ");
            for (std::size_t i = 0; i < sel.orderBy.size(); ++i) {
                if (i)
                    s += QStringLiteral(", ");
                s += orderTerm(sel.orderBy[i], cores, cols);
            }
        }
        return {s, cols};
    }

    QString orderTerm(const OrderItem &o, std::vector<CoreState> &cores,
                      const std::vector<ResultColumn> &cols) {
        const Expr &e = *o.expr;
        CoreState &first = cores.front();
        int k = -1;
        if (e.kind == ExprKind::Literal && e.literal == LiteralKind::Number) {
            k = e.text.toInt() - 1;
            if (k < 0 || std::size_t(k) >= cols.size())
                fail(e.pos, QStringLiteral("ORDER BY: sloupec %1 neexistuje").arg(e.text));
        } else if (e.kind == ExprKind::Column) {
            k = outputByName(e, first);
            if (k < 0)
                k = outputByColumn(e, first);
            if (k < 0 && e.qualifier.isEmpty()) // a result name of a later column made unique
                for (std::size_t i = 0; i < cols.size() && k < 0; ++i)
                    if (cols[i].name.compare(e.text, Qt::CaseInsensitive) == 0)
                        k = int(i);
        }
        QString s;
        SqlType t;
        if (k >= 0) {
            s = QString::number(k + 1);
            t = cols[std::size_t(k)].type;
        } else {
            if (cores.size() > 1)
                fail(e.pos, QStringLiteral("ORDER BY u UNION smí uvést jen sloupce výsledku"));
            t = typeOf(e, first.scope);
            s = expr(e, first.scope);
        }
        if (t.isText())
            s += QStringLiteral(" COLLATE CZ");
        if (o.descending)
            s += QStringLiteral(" DESC");
        return s;
    }

    // --- INSERT, UPDATE, DELETE, CREATE -----------------------------------------------------------
    int targetField(const Source &t, const QString &name, int pos) const {
        const int f = t.info.def->fieldIndex(name);
        if (f < 0)
            fail(pos, QStringLiteral("tabulka „%1“ nemá pole „%2“").arg(t.baseName, name));
        return f;
    }

    QString insertSql() {
        Scope scope;
        scope.sources.push_back(source(m_st.target, true));
        const Source &t = scope.sources.front();
        std::vector<int> fields;
        if (m_st.columns.empty()) {
            for (std::size_t f = 0; f < t.info.def->fields.size(); ++f)
                fields.push_back(int(f));
        } else {
            for (const QString &c : m_st.columns)
                fields.push_back(targetField(t, c, m_st.target.pos));
        }
        QString s = QStringLiteral("INSERT INTO ") + t.info.sqlName + QStringLiteral(" (");
        std::vector<SqlType> types;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i)
                s += QStringLiteral(", ");
            const px::FieldDef &f = t.info.def->fields[std::size_t(fields[i])];
            s += quoteColumnName(f.name);
            types.push_back(SqlType::of(f));
        }
        s += QStringLiteral(") ");
        if (m_st.select) {
            auto r = selectSql(*m_st.select, nullptr, &types);
            if (r.second.size() != fields.size())
                fail(0, QStringLiteral("počet sloupců dotazu (%1) neodpovídá počtu polí (%2)")
                            .arg(r.second.size())
                            .arg(fields.size()));
            return s + r.first;
        }
        Scope empty; // VALUES may not name fields
        s += QStringLiteral("VALUES ");
        for (std::size_t r = 0; r < m_st.rows.size(); ++r) {
            const auto &row = m_st.rows[r];
            if (row.size() != fields.size())
                fail(row.empty() ? 0 : row.front()->pos,
                     QStringLiteral("počet hodnot (%1) neodpovídá počtu polí (%2)")
                         .arg(row.size())
                         .arg(fields.size()));
            s += r ? QStringLiteral(", (") : QStringLiteral("(");
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i)
                    s += QStringLiteral(", ");
                s += exprAs(*row[i], empty, types[i]);
            }
            s += u')';
        }
        return s;
    }

    QString updateSql() {
        Scope scope;
        scope.sources.push_back(source(m_st.target, true));
        const Source &t = scope.sources.front();
        QString s = QStringLiteral("UPDATE ") + t.info.sqlName + QStringLiteral(" AS ") + t.sqlAlias +
                    QStringLiteral(" SET ");
        for (std::size_t i = 0; i < m_st.assignments.size(); ++i) {
            const Assignment &a = m_st.assignments[i];
            const int f = targetField(t, a.column, a.pos);
            const px::FieldDef &fd = t.info.def->fields[std::size_t(f)];
            if (i)
                s += QStringLiteral(", ");
            s += quoteColumnName(fd.name) + QStringLiteral(" = ") + exprAs(*a.value, scope, SqlType::of(fd));
        }
        if (m_st.where)
            s += QStringLiteral(" WHERE ") + expr(*m_st.where, scope);
        return s;
    }

    QString deleteSql() {
        Scope scope;
        scope.sources.push_back(source(m_st.target, true));
        const Source &t = scope.sources.front();
        QString s = QStringLiteral("DELETE FROM ") + t.info.sqlName + QStringLiteral(" AS ") + t.sqlAlias;
        if (m_st.where)
            s += QStringLiteral(" WHERE ") + expr(*m_st.where, scope);
        return s;
    }

    px::TableDef createDef() const {
        px::TableDef def;
        for (const ColumnDef &c : m_st.createColumns) {
            if (def.fieldIndex(c.name) >= 0)
                fail(c.pos, QStringLiteral("pole „%1“ je uvedeno dvakrát").arg(c.name));
            def.fields.push_back(castTarget(c.type).fieldDef(c.name));
        }
        return def;
    }

    const Statement &m_st;
    const TableLookup &m_lookup;
    const std::vector<ParamKind> &m_kinds;
    std::vector<SqlType> m_paramTypes;
    int m_nextAlias = 0;
};

} // namespace

namespace {

// Visits every expression and every table reference of a statement, subqueries included.
struct Walker {
    std::function<void(Expr &)> onExpr;
    std::function<void(const TableRef &)> onTable;
    std::function<void(const QString &)> onAlias;

    void walk(Expr &e) {
        onExpr(e);
        for (ExprPtr &a : e.args)
            if (a)
                walk(*a);
        if (e.query)
            walk(*e.query);
    }
    void walk(ExprPtr &e) {
        if (e)
            walk(*e);
    }
    void walk(Select &s) {
        for (SelectCore &c : s.cores) {
            for (FromTerm &t : c.from) {
                onTable(t.table);
                walk(t.on);
            }
            for (SelectItem &item : c.items) {
                walk(item.expr);
                if (!item.alias.isEmpty())
                    onAlias(item.alias);
            }
            walk(c.where);
            for (ExprPtr &g : c.groupBy)
                walk(g);
            walk(c.having);
        }
        for (OrderItem &o : s.orderBy)
            walk(o.expr);
    }
    void walk(Statement &st) {
        if (st.select)
            walk(*st.select);
        for (auto &row : st.rows)
            for (ExprPtr &v : row)
                walk(v);
        for (Assignment &a : st.assignments)
            walk(a.value);
        walk(st.where);
    }
};

} // namespace

void resolveQuotedNames(Statement &statement, const TableLookup &lookup) {
    QSet<QString> names; // upper case: fields of the statement's tables, result column aliases
    Walker collect;
    collect.onExpr = [](Expr &) {};
    collect.onTable = [&](const TableRef &ref) {
        for (const px::FieldDef &f : lookup(ref, false).def->fields)
            names.insert(f.name.toUpper());
    };
    collect.onAlias = [&](const QString &alias) { names.insert(alias.toUpper()); };
    const bool writes = statement.kind == StatementKind::Insert || statement.kind == StatementKind::Update ||
                        statement.kind == StatementKind::Delete;
    if (writes)
        for (const px::FieldDef &f : lookup(statement.target, true).def->fields)
            names.insert(f.name.toUpper());
    collect.walk(statement);

    Walker resolve;
    resolve.onExpr = [&](Expr &e) {
        if (!e.quoted)
            return;
        if (names.contains(e.text.toUpper())) {
            e.kind = ExprKind::Column;
        } else {
            e.kind = ExprKind::Literal;
            e.literal = LiteralKind::String;
        }
    };
    resolve.onTable = [](const TableRef &) {};
    resolve.onAlias = [](const QString &) {};
    resolve.walk(statement);
}

Translation translate(const Statement &statement, const TableLookup &lookup,
                      const std::vector<ParamKind> &paramKinds) {
    Translator t(statement, lookup, paramKinds);
    return t.run();
}

} // namespace sql
