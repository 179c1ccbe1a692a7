/*
 * Turns the text of one statement into a syntax tree by recursive descent, looking at the current
 * token and at times the one after it. The whole text is tokenized first, then statement() picks a
 * branch by the leading keyword. Expressions descend from expr() to primary() through one method
 * per level of precedence, and subqueries lead from there back into select(). The methods share
 * the token index, the nesting depth and the parameter list. Each leaves the index on the first
 * token it did not use, and the first error ends the parse with an exception.
 */
#include "platform/sql/SqlParser.h"

#include "platform/sql/SqlError.h"
#include "platform/sql/SqlLexer.h"

#include <QtCore/QSet>

namespace sql {
namespace {

// Words that end an expression or a table reference, so that they are never taken for an alias.
const QSet<QString> &reservedWords() {
    // Words such as DATE, LEADING or COUNT are not in the set, so fields can bear these names
    // without quotes. A word added here stops being usable as an unquoted name or alias, except
    // for a field after a qualifier.
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),       QStringLiteral("WHERE"),
        QStringLiteral("GROUP"),     QStringLiteral("BY"),         QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),     QStringLiteral("UNION"),      QStringLiteral("ALL"),
        QStringLiteral("JOIN"),      QStringLiteral("LEFT"),       QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),      QStringLiteral("INNER"),      QStringLiteral("OUTER"),
        QStringLiteral("CROSS"),     QStringLiteral("ON"),         QStringLiteral("AND"),
        QStringLiteral("OR"),        QStringLiteral("NOT"),        QStringLiteral("AS"),
        QStringLiteral("IN"),        QStringLiteral("IS"),         QStringLiteral("NULL"),
        QStringLiteral("BETWEEN"),   QStringLiteral("LIKE"),       QStringLiteral("ESCAPE"),
        QStringLiteral("EXISTS"),    QStringLiteral("ASC"),        QStringLiteral("DESC"),
        QStringLiteral("ASCENDING"), QStringLiteral("DESCENDING"), QStringLiteral("INTO"),
        QStringLiteral("VALUES"),    QStringLiteral("SET"),        QStringLiteral("DISTINCT"),
        QStringLiteral("FOR"),
    };
    return words;
}

class Parser {
public:
    explicit Parser(const QString &text) : m_text(text), m_tokens(tokenize(text)) {}

    // Runs once per Parser, because the collected parameters are moved into the result at the end.
    // Only syntax is judged: a VALUES row with more values than the field list has names passes
    // here.
    Statement statement() {
        Statement st;
        st.text = m_text;
        if (isWord("SELECT")) {
            st.kind = StatementKind::Select;
            st.select = select();
        } else if (acceptWord("INSERT")) {
            st.kind = StatementKind::Insert;
            expectWord("INTO");
            st.target = tableRef(false);
            // A parenthesis after the table opens either the field list or a query in parentheses;
            // the token behind it decides, and nothing is consumed until then.
            if (isSymbol("(") && !isWordAt(1, "SELECT")) {
                next();
                do
                    st.columns.push_back(name(QStringLiteral("název pole")));
                while (acceptSymbol(","));
                expectSymbol(")");
            }
            if (acceptWord("VALUES")) {
                do {
                    expectSymbol("(");
                    std::vector<ExprPtr> row;
                    do
                        row.push_back(expr());
                    while (acceptSymbol(","));
                    expectSymbol(")");
                    st.rows.push_back(std::move(row));
                } while (acceptSymbol(","));
            } else if (isWord("SELECT")) {
                st.select = select();
            } else if (isSymbol("(") && isWordAt(1, "SELECT")) {
                next();
                st.select = select();
                expectSymbol(")");
            } else {
                fail(QStringLiteral("očekává se VALUES nebo SELECT"));
            }
        } else if (acceptWord("UPDATE")) {
            st.kind = StatementKind::Update;
            // The alias is optional, which works because SET is reserved: in UPDATE T SET the word
            // SET is not taken as the alias of T. WHERE plays the same part for DELETE.
            st.target = tableRef(true);
            expectWord("SET");
            do {
                Assignment a;
                a.pos = cur().pos;
                a.column = columnName();
                expectSymbol("=");
                a.value = expr();
                st.assignments.push_back(std::move(a));
            } while (acceptSymbol(","));
            if (acceptWord("WHERE"))
                st.where = expr();
        } else if (acceptWord("DELETE")) {
            st.kind = StatementKind::Delete;
            expectWord("FROM");
            st.target = tableRef(true);
            if (acceptWord("WHERE"))
                st.where = expr();
        } else if (acceptWord("CREATE")) {
            st.kind = StatementKind::CreateTable;
            expectWord("TABLE");
            st.target = tableRef(false);
            expectSymbol("(");
            do {
                ColumnDef c;
                c.pos = cur().pos;
                c.name = name(QStringLiteral("název pole"));
                c.type = typeSpec();
                st.createColumns.push_back(std::move(c));
            } while (acceptSymbol(","));
            expectSymbol(")");
        } else if (acceptWord("DROP")) {
            st.kind = StatementKind::DropTable;
            expectWord("TABLE");
            st.target = tableRef(false);
        } else {
            fail(QStringLiteral("očekává se SELECT, INSERT, UPDATE, DELETE, CREATE TABLE nebo DROP TABLE"));
        }
        // One closing semicolon is accepted. Anything after it is an error, so a text holds
        // exactly one statement.
        acceptSymbol(";");
        if (cur().kind != TokenKind::End)
            fail(QStringLiteral("nečekaný text „%1“").arg(cur().text));
        st.params = std::move(m_params);
        return st;
    }

private:
    // --- tokens ---------------------------------------------------------------------------
    const Token &cur() const { return m_tokens[m_i]; }
    const Token &at(int ahead) const {
        // Looking past the end yields the End token, so lookahead needs no bounds check by the
        // caller.
        const std::size_t k = std::min(m_i + std::size_t(ahead), m_tokens.size() - 1);
        return m_tokens[k];
    }
    void next() {
        // The index never moves past the End token, which keeps cur() valid at all times, even
        // after repeated calls.
        if (m_i + 1 < m_tokens.size())
            ++m_i;
    }
    static bool wordIs(const Token &t, const char *w) {
        // Only plain words can match a keyword, so "ORDER" in double quotes stays a name.
        return t.kind == TokenKind::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isWord(const char *w) const { return wordIs(cur(), w); }
    bool isWordAt(int ahead, const char *w) const { return wordIs(at(ahead), w); }
    bool isSymbol(const char *s) const {
        return cur().kind == TokenKind::Symbol && cur().text == QLatin1String(s);
    }
    bool acceptWord(const char *w) {
        if (!isWord(w))
            return false;
        next();
        return true;
    }
    bool acceptSymbol(const char *s) {
        if (!isSymbol(s))
            return false;
        next();
        return true;
    }
    void expectWord(const char *w) {
        if (!acceptWord(w))
            fail(QStringLiteral("očekává se %1").arg(QLatin1String(w)));
    }
    void expectSymbol(const char *s) {
        if (!acceptSymbol(s))
            fail(QStringLiteral("očekává se „%1“").arg(QLatin1String(s)));
    }
    [[noreturn]] void fail(const QString &detail) const {
        // The error points at the current token, so a caller has to fail before it steps on, or
        // use throwSyntaxError with a position it kept.
        QString shown = detail;
        if (cur().kind == TokenKind::End)
            shown += QStringLiteral(" (konec příkazu)");
        throwSyntaxError(m_text, cur().pos, shown);
    }
    bool isReserved(const Token &t) const {
        return t.kind == TokenKind::Word && reservedWords().contains(t.text.toUpper());
    }

    // A field or column name: a word or a "quoted name".
    QString name(const QString &what) {
        if ((cur().kind == TokenKind::Word && !isReserved(cur())) || cur().kind == TokenKind::QuotedName) {
            QString n = cur().text;
            next();
            return n;
        }
        fail(QStringLiteral("očekává se %1").arg(what));
    }

    // The column of an UPDATE assignment, optionally qualified by the table alias.
    QString columnName() {
        // The qualifier is checked as a name and then dropped: T.PRICE gives PRICE. A blank before
        // the dot is not accepted here.
        QString n = name(QStringLiteral("název pole"));
        if (isSymbol(".") && !cur().spaceBefore) {
            next();
            n = name(QStringLiteral("název pole"));
        }
        return n;
    }

    // --- table references -----------------------------------------------------------------
    TableRef tableRef(bool allowAlias) {
        TableRef r;
        r.pos = cur().pos;
        const Token &t = cur();
        if (t.kind == TokenKind::String || t.kind == TokenKind::QuotedName) {
            r.name = t.text;
            if (r.name.startsWith(u':')) { // ':ALIAS:FILE.DB'
                // For ":DATA:CUST.DB" the second colon is at 5, so the alias is the 4 characters
                // "DATA" and the name "CUST.DB". Without a second colon, or with two colons in a
                // row at the start, the text stays whole.
                const qsizetype second = r.name.indexOf(u':', 1);
                if (second > 1) {
                    r.dbAlias = r.name.mid(1, second - 1);
                    r.name = r.name.mid(second + 1);
                }
            }
            next();
        } else if (t.kind == TokenKind::Param && at(1).kind == TokenKind::Param && !at(1).spaceBefore) {
            // The lexer delivers :DATA:CUST.DB as two parameters, a dot and a word. Two parameters
            // with no blank between them are what marks an alias here.
            r.dbAlias = t.text; // :ALIAS:FILE.DB without quotes
            next();
            r.name = cur().text;
            next();
            appendExtension(r.name);
        } else if (t.kind == TokenKind::Word && !isReserved(t)) {
            r.name = t.text;
            next();
            appendExtension(r.name);
        } else {
            fail(QStringLiteral("očekává se název tabulky"));
        }
        // Reported at the start of the reference, since the index has already moved on. This also
        // catches ':DATA:', where nothing is left for the file name.
        if (r.name.trimmed().isEmpty())
            throwSyntaxError(m_text, r.pos, QStringLiteral("prázdný název tabulky"));
        if (allowAlias) {
            // After AS a name is required. Without it, any unreserved word is taken as the alias,
            // so a keyword that may follow a table has to be in reservedWords().
            if (acceptWord("AS"))
                r.alias = name(QStringLiteral("alias tabulky"));
            else if ((cur().kind == TokenKind::Word && !isReserved(cur())) ||
                     cur().kind == TokenKind::QuotedName) {
                r.alias = cur().text;
                next();
            }
        }
        return r;
    }

    // NAME.EXT written without blanks.
    void appendExtension(QString &n) {
        // Blanks on either side of the dot keep the parts separate: CUST.DB becomes one name, CUST
        // . DB does not.
        if (isSymbol(".") && !cur().spaceBefore && at(1).kind == TokenKind::Word && !at(1).spaceBefore) {
            next();
            n += u'.' + cur().text;
            next();
        }
    }

    // --- SELECT -----------------------------------------------------------------------------
    std::shared_ptr<Select> select() {
        // Subqueries re-enter here from expressions, so each one uses up a level of the nesting
        // limit.
        const Nested nested(*this);
        auto s = std::make_shared<Select>();
        s->cores.push_back(core());
        while (acceptWord("UNION")) {
            // One entry is added per UNION, so unionAll[i] tells how cores[i] and cores[i + 1] are
            // joined.
            s->unionAll.push_back(acceptWord("ALL"));
            // The parentheses may hold a single core only, with no ORDER BY and no further UNION
            // inside.
            if (acceptSymbol("(")) {
                s->cores.push_back(core());
                expectSymbol(")");
            } else {
                s->cores.push_back(core());
            }
        }
        // Read after the last core, so the order applies to the whole union and not to its last
        // part.
        if (acceptWord("ORDER")) {
            expectWord("BY");
            do {
                OrderItem o;
                o.expr = expr();
                // Ascending is the default, so ASC and ASCENDING are consumed without setting
                // anything.
                if (acceptWord("DESC") || acceptWord("DESCENDING"))
                    o.descending = true;
                else if (!acceptWord("ASC"))
                    acceptWord("ASCENDING");
                s->orderBy.push_back(std::move(o));
            } while (acceptSymbol(","));
        }
        return s;
    }

    SelectCore core() {
        SelectCore c;
        c.pos = cur().pos;
        expectWord("SELECT");
        if (acceptWord("DISTINCT"))
            c.distinct = true;
        else
            acceptWord("ALL");
        do {
            SelectItem item;
            item.pos = cur().pos;
            // Only the bare star is handled here. T.* comes back from expr(), where columnRef()
            // makes the same kind of node with a qualifier.
            if (isSymbol("*")) {
                item.expr = makeExpr(ExprKind::Star);
                next();
            } else {
                item.expr = expr();
                if (acceptWord("AS"))
                    item.alias = name(QStringLiteral("alias sloupce"));
                else if ((cur().kind == TokenKind::Word && !isReserved(cur())) ||
                         cur().kind == TokenKind::QuotedName) {
                    item.alias = cur().text;
                    next();
                }
            }
            c.items.push_back(std::move(item));
        } while (acceptSymbol(","));
        expectWord("FROM");
        FromTerm first;
        first.table = tableRef(true);
        c.from.push_back(std::move(first));
        // Each round adds one table, and the first token that starts no join ends the loop. A
        // comma and CROSS JOIN are stored alike and take no condition; the other joins share the
        // code below and must have ON.
        for (;;) {
            FromTerm t;
            if (acceptSymbol(",")) {
                t.join = JoinKind::Comma;
                t.table = tableRef(true);
                c.from.push_back(std::move(t));
                continue;
            }
            if (acceptWord("CROSS")) {
                expectWord("JOIN");
                t.join = JoinKind::Comma;
                t.table = tableRef(true);
                c.from.push_back(std::move(t));
                continue;
            }
            if (acceptWord("INNER")) {
                expectWord("JOIN");
                t.join = JoinKind::Inner;
            } else if (acceptWord("JOIN")) {
                t.join = JoinKind::Inner;
            } else if (acceptWord("LEFT")) {
                acceptWord("OUTER");
                expectWord("JOIN");
                t.join = JoinKind::Left;
            } else if (acceptWord("RIGHT")) {
                acceptWord("OUTER");
                expectWord("JOIN");
                t.join = JoinKind::Right;
            } else if (acceptWord("FULL")) {
                acceptWord("OUTER");
                expectWord("JOIN");
                t.join = JoinKind::Full;
            } else {
                break;
            }
            t.table = tableRef(true);
            expectWord("ON");
            t.on = expr();
            c.from.push_back(std::move(t));
        }
        if (acceptWord("WHERE"))
            c.where = expr();
        if (acceptWord("GROUP")) {
            expectWord("BY");
            do
                c.groupBy.push_back(expr());
            while (acceptSymbol(","));
        }
        // HAVING is accepted without a GROUP BY before it.
        if (acceptWord("HAVING"))
            c.having = expr();
        return c;
    }

    // --- expressions ------------------------------------------------------------------------
    ExprPtr makeExpr(ExprKind kind) {
        // The node gets the position of the current token, so this is called before next().
        // Callers that have already passed the start set pos themselves.
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = cur().pos;
        return e;
    }
    static ExprPtr binary(ExprKind kind, const QString &op, ExprPtr a, ExprPtr b, int pos) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->op = op;
        e->pos = pos;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // Nesting (parentheses, NOT, signs, subqueries) is limited, so that a text of thousands of
    // parentheses gets an error instead of exhausting the stack.
    static constexpr int kMaxDepth = 200;
    struct Nested {
        explicit Nested(Parser &p) : parser(p) {
            // Level 200 passes and level 201 fails. If the constructor throws, the destructor does
            // not run and the count stays raised, which has no effect because the exception ends
            // the parse.
            if (++parser.m_depth > kMaxDepth)
                parser.fail(
                    QStringLiteral("výraz je vnořen příliš hluboko (nejvýše %1 úrovní)").arg(kMaxDepth));
        }
        ~Nested() { --parser.m_depth; }
        Parser &parser;
    };
    // Each further operator of an arithmetic chain nests the tree one level deeper.
    struct Links {
        explicit Links(Parser &p) : parser(p) {}
        void add() {
            // count goes up before the check, because a Links object is complete by then and its
            // destructor takes back exactly count levels even when fail() throws. In a top-level
            // select list, select() and expr() hold 2 levels, so 198 plus signs fit in one sum of
            // plain values and the next one is refused.
            ++count;
            if (++parser.m_depth > kMaxDepth)
                parser.fail(
                    QStringLiteral("výraz je vnořen příliš hluboko (nejvýše %1 úrovní)").arg(kMaxDepth));
        }
        ~Links() { parser.m_depth -= count; }
        Parser &parser;
        int count = 0;
    };

    ExprPtr expr() {
        const Nested nested(*this);
        return orExpr();
    }

    // A chain of one operator is one node with all its operands, so that long chains (the
    // conditions of many marked records) need no nesting.
    ExprPtr chain(ExprKind kind, const char *word, ExprPtr first, ExprPtr (Parser::*operand)()) {
        // The caller has already parsed the first operand. Without the operator it goes back
        // unchanged, so a plain value climbs through the levels without extra nodes; a OR b OR c
        // gives one Or node with three operands.
        if (!isWord(word))
            return first;
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->op = QLatin1String(word);
        e->pos = cur().pos;
        e->args.push_back(std::move(first));
        while (acceptWord(word))
            e->args.push_back((this->*operand)());
        return e;
    }

    // OR binds loosest and is therefore tried outermost: a=1 OR b=2 AND c=3 becomes Or(a=1,
    // And(b=2, c=3)).
    ExprPtr orExpr() { return chain(ExprKind::Or, "OR", andExpr(), &Parser::andExpr); }

    ExprPtr andExpr() { return chain(ExprKind::And, "AND", notExpr(), &Parser::notExpr); }

    ExprPtr notExpr() {
        // NOT covers a whole predicate, so NOT a = 1 negates the comparison. NOT EXISTS is left
        // for wordExpr(), which stores it as a flag on the Exists node instead of wrapping it.
        if (isWord("NOT") && !isWordAt(1, "EXISTS")) {
            const Nested nested(*this);
            ExprPtr e = makeExpr(ExprKind::Not);
            next();
            e->args.push_back(notExpr());
            return e;
        }
        return predicate();
    }

    ExprPtr predicate() {
        // Reads one operand and at most one comparison or test after it. In a = b = c the second =
        // is therefore left over, and the callers reject it.
        ExprPtr left = additive();
        const Token &t = cur();
        if (t.kind == TokenKind::Symbol && (t.text == u"=" || t.text == u"<>" || t.text == u"<" ||
                                            t.text == u"<=" || t.text == u">" || t.text == u">=")) {
            const QString op = t.text;
            const int pos = t.pos;
            next();
            return binary(ExprKind::Compare, op, std::move(left), additive(), pos);
        }
        if (isWord("IS")) {
            ExprPtr e = makeExpr(ExprKind::IsNull);
            next();
            e->negated = acceptWord("NOT");
            expectWord("NULL");
            e->args.push_back(std::move(left));
            return e;
        }
        // NOT is consumed only with one of these words right behind it, and ends up as the negated
        // flag of that node, not as a Not node.
        const bool negated =
            isWord("NOT") && (isWordAt(1, "IN") || isWordAt(1, "BETWEEN") || isWordAt(1, "LIKE"));
        if (negated)
            next();
        if (isWord("IN")) {
            ExprPtr e = makeExpr(ExprKind::In);
            e->negated = negated;
            next();
            // args[0] is the tested value. In the list form the candidates follow it; in the query
            // form it stays alone and query is set. An empty list is an error, because expr()
            // needs a value.
            e->args.push_back(std::move(left));
            expectSymbol("(");
            if (isWord("SELECT")) {
                e->query = select();
            } else {
                do
                    e->args.push_back(expr());
                while (acceptSymbol(","));
            }
            expectSymbol(")");
            return e;
        }
        if (isWord("BETWEEN")) {
            ExprPtr e = makeExpr(ExprKind::Between);
            e->negated = negated;
            next();
            e->args.push_back(std::move(left));
            // The bounds are read with additive(), which stops at AND. In x BETWEEN 1 AND 5 AND y
            // = 2 the first AND separates the bounds, and the second is left for andExpr().
            e->args.push_back(additive());
            expectWord("AND");
            e->args.push_back(additive());
            return e;
        }
        if (isWord("LIKE")) {
            ExprPtr e = makeExpr(ExprKind::Like);
            e->negated = negated;
            next();
            // The operands are kept in the order text, pattern and, only when ESCAPE is given, the
            // escape character.
            e->args.push_back(std::move(left));
            e->args.push_back(additive());
            if (acceptWord("ESCAPE"))
                e->args.push_back(additive());
            return e;
        }
        if (negated)
            fail(QStringLiteral("očekává se IN, BETWEEN nebo LIKE"));
        return left;
    }

    ExprPtr additive() {
        // The loop makes the tree lean to the left: 10 - 4 - 3 becomes (10 - 4) - 3, which is 3
        // and not 9. The || operator has the same precedence as + and -.
        ExprPtr e = multiplicative();
        Links links(*this);
        for (;;) {
            const Token &t = cur();
            if (t.kind == TokenKind::Symbol && (t.text == u"+" || t.text == u"-" || t.text == u"||")) {
                const QString op = t.text;
                const int pos = t.pos;
                next();
                links.add();
                e = binary(ExprKind::Arith, op, std::move(e), multiplicative(), pos);
            } else {
                return e;
            }
        }
    }

    ExprPtr multiplicative() {
        // Binds tighter than additive(), so in 2 + 3 * 4 the product reaches the sum as one
        // finished operand.
        ExprPtr e = unary();
        Links links(*this);
        for (;;) {
            const Token &t = cur();
            if (t.kind == TokenKind::Symbol && (t.text == u"*" || t.text == u"/")) {
                const QString op = t.text;
                const int pos = t.pos;
                next();
                links.add();
                e = binary(ExprKind::Arith, op, std::move(e), unary(), pos);
            } else {
                return e;
            }
        }
    }

    ExprPtr unary() {
        // A plus sign leaves no node, a minus makes a Negate. The sign takes only the nearest
        // operand: -A * B is (-A) * B. Two minus signs need a blank between them, since the lexer
        // reads -- as a comment.
        if (isSymbol("-") || isSymbol("+")) {
            const Nested nested(*this);
            if (acceptSymbol("+"))
                return unary();
            ExprPtr e = makeExpr(ExprKind::Negate);
            next();
            e->args.push_back(unary());
            return e;
        }
        return primary();
    }

    ExprPtr primary() {
        const Token t = cur();
        switch (t.kind) {
        case TokenKind::Number: {
            ExprPtr e = makeExpr(ExprKind::Literal);
            e->literal = LiteralKind::Number;
            e->text = t.text;
            next();
            return e;
        }
        case TokenKind::String: {
            ExprPtr e = makeExpr(ExprKind::Literal);
            e->literal = LiteralKind::String;
            e->text = t.text;
            next();
            return e;
        }
        case TokenKind::Param:
        case TokenKind::Placeholder: {
            ExprPtr e = makeExpr(ExprKind::Param);
            // A placeholder gets an empty name, which makes paramSlot() give it a slot of its own.
            e->text = t.kind == TokenKind::Param ? t.text : QString();
            e->param = paramSlot(e->text, t.pos);
            next();
            return e;
        }
        case TokenKind::Symbol:
            if (t.text == u"(") {
                next();
                if (isWord("SELECT")) {
                    ExprPtr e = makeExpr(ExprKind::Subquery);
                    // The node was made at the word SELECT; its position is moved back to the
                    // opening parenthesis.
                    e->pos = t.pos;
                    e->query = select();
                    expectSymbol(")");
                    return e;
                }
                // Plain parentheses leave no node, since the shape of the tree already holds the
                // grouping. Only a comma makes a difference: (A, B) becomes a Row with both
                // values.
                ExprPtr e = expr();
                if (isSymbol(",")) {
                    ExprPtr row = makeExpr(ExprKind::Row);
                    row->pos = t.pos;
                    row->args.push_back(std::move(e));
                    while (acceptSymbol(","))
                        row->args.push_back(expr());
                    e = std::move(row);
                }
                expectSymbol(")");
                return e;
            }
            break;
        case TokenKind::QuotedName:
            return columnRef();
        case TokenKind::Word:
            return wordExpr();
        case TokenKind::End:
            break;
        }
        fail(QStringLiteral("očekává se výraz"));
    }

    ExprPtr wordExpr() {
        const Token t = cur();
        const QString w = t.text.toUpper();
        // The parenthesis alone makes a word a call: COUNT by itself is a field, COUNT( starts an
        // aggregate. Blanks before the parenthesis are allowed.
        const bool call = at(1).kind == TokenKind::Symbol && at(1).text == u"(";
        // The constants are tested first, so an unquoted TRUE at the start of an operand is never
        // a field; "TRUE" in double quotes goes to columnRef() instead.
        if (w == u"NULL" || w == u"TRUE" || w == u"FALSE") {
            ExprPtr e = makeExpr(ExprKind::Literal);
            e->literal = w == u"NULL" ? LiteralKind::Null : LiteralKind::Boolean;
            e->text = w;
            next();
            return e;
        }
        if (w == u"NOT" && isWordAt(1, "EXISTS")) {
            next();
            ExprPtr e = existsExpr();
            e->negated = true;
            e->pos = t.pos;
            return e;
        }
        if (w == u"EXISTS")
            return existsExpr();
        if (!call) {
            if (isReserved(t))
                fail(QStringLiteral("očekává se výraz"));
            return columnRef();
        }
        ExprPtr e = makeExpr(ExprKind::Function);
        e->op = w;
        next(); // name
        next(); // (
        if (w == u"COUNT" || w == u"SUM" || w == u"AVG" || w == u"MIN" || w == u"MAX") {
            e->kind = ExprKind::Aggregate;
            if (acceptWord("DISTINCT"))
                e->distinct = true;
            else
                acceptWord("ALL");
            // The star is taken only for a COUNT without DISTINCT. In other cases expr() meets it
            // and reports an error.
            if (w == u"COUNT" && isSymbol("*") && !e->distinct) {
                e->args.push_back(makeExpr(ExprKind::Star));
                next();
            } else {
                e->args.push_back(expr());
            }
        } else if (w == u"CAST") {
            e->kind = ExprKind::Cast;
            e->args.push_back(expr());
            expectWord("AS");
            e->castType = typeSpec();
        } else if (w == u"SUBSTRING") {
            // SUBSTRING(A FROM 2 FOR 3) and SUBSTRING(A, 2, 3) give the same arguments: text,
            // start, length. Without a length there are two.
            e->args.push_back(expr());
            if (acceptWord("FROM")) {
                e->args.push_back(expr());
                if (acceptWord("FOR"))
                    e->args.push_back(expr());
            } else {
                expectSymbol(",");
                e->args.push_back(expr());
                if (acceptSymbol(","))
                    e->args.push_back(expr());
            }
        } else if (w == u"TRIM") {
            e->option = QStringLiteral("BOTH");
            if (isWord("LEADING") || isWord("TRAILING") || isWord("BOTH")) {
                e->option = cur().text.toUpper();
                next();
            }
            // Whether this expression is the text or the characters to remove is known only once
            // FROM is seen or not. TRIM(LEADING '0' FROM CODE) holds '0' here and ends with the
            // arguments CODE, '0'; TRIM(CODE) ends with CODE alone. The text is thus always
            // args[0].
            ExprPtr first;
            if (!isWord("FROM"))
                first = expr();
            if (acceptWord("FROM")) {
                e->args.push_back(expr());
                if (first)
                    e->args.push_back(std::move(first)); // the characters to remove
            } else {
                if (!first)
                    fail(QStringLiteral("očekává se výraz"));
                e->args.push_back(std::move(first));
            }
        } else if (w == u"EXTRACT") {
            if (cur().kind != TokenKind::Word)
                fail(QStringLiteral("očekává se YEAR, MONTH, DAY, HOUR, MINUTE nebo SECOND"));
            e->option = cur().text.toUpper();
            static const QSet<QString> parts = {QStringLiteral("YEAR"),   QStringLiteral("MONTH"),
                                                QStringLiteral("DAY"),    QStringLiteral("HOUR"),
                                                QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
            // Checked before next(), so that the error points at the wrong word itself.
            if (!parts.contains(e->option))
                fail(QStringLiteral("očekává se YEAR, MONTH, DAY, HOUR, MINUTE nebo SECOND"));
            next();
            expectWord("FROM");
            e->args.push_back(expr());
        } else if (w == u"UPPER" || w == u"LOWER") {
            e->args.push_back(expr());
        } else {
            // The index is already behind the parenthesis, so the kept position of the function
            // name is used.
            throwSyntaxError(m_text, t.pos, QStringLiteral("neznámá funkce %1").arg(t.text));
        }
        expectSymbol(")");
        return e;
    }

    ExprPtr existsExpr() {
        ExprPtr e = makeExpr(ExprKind::Exists);
        expectWord("EXISTS");
        expectSymbol("(");
        if (!isWord("SELECT"))
            fail(QStringLiteral("očekává se SELECT"));
        e->query = select();
        expectSymbol(")");
        return e;
    }

    ExprPtr columnRef() {
        ExprPtr e = makeExpr(ExprKind::Column);
        e->text = cur().text;
        e->quoted = cur().kind == TokenKind::QuotedName;
        next();
        if (isSymbol(".")) {
            e->quoted = false; // a qualifier, then always a field
            next();
            // The name read so far turns out to be the qualifier. Reserved words are not checked
            // behind the dot, so T.ORDER is the field ORDER of T; T.* becomes a Star with this
            // qualifier and no text.
            e->qualifier = e->text;
            if (isSymbol("*")) {
                e->kind = ExprKind::Star;
                e->text.clear();
                next();
            } else if (cur().kind == TokenKind::Word || cur().kind == TokenKind::QuotedName ||
                       cur().kind == TokenKind::String) {
                e->text = cur().text; // t.'Field' as the quoting routine writes it
                next();
            } else {
                fail(QStringLiteral("očekává se název pole"));
            }
        }
        return e;
    }

    TypeSpec typeSpec() {
        TypeSpec ts;
        ts.pos = cur().pos;
        if (cur().kind != TokenKind::Word)
            fail(QStringLiteral("očekává se typ"));
        ts.name = cur().text.toUpper();
        next();
        // Both spellings end as one type name, so CHARACTER VARYING(20) reads like VARCHAR(20).
        if (ts.name == u"CHARACTER" && acceptWord("VARYING"))
            ts.name = QStringLiteral("VARCHAR");
        // NUMERIC(10,2) gives size 10 and scale 2; parts that are not written keep their defaults.
        // Whether the type name exists is not checked here.
        if (acceptSymbol("(")) {
            ts.size = number();
            if (acceptSymbol(","))
                ts.scale = number();
            expectSymbol(")");
        }
        return ts;
    }

    int number() {
        if (cur().kind != TokenKind::Number)
            fail(QStringLiteral("očekává se číslo"));
        bool ok = false;
        // The lexer also calls 12.5 and 1E3 numbers. toInt refuses these, and integers too large
        // for an int.
        const int n = cur().text.toInt(&ok);
        if (!ok || n < 0)
            fail(QStringLiteral("očekává se celé číslo"));
        next();
        return n;
    }

    int paramSlot(const QString &paramName, int pos) {
        // Names are matched without regard to letter case, and the slot keeps the position of the
        // first use. For :A, ?, :a, ? the slots are 0, 1, 0, 2.
        if (!paramName.isEmpty()) {
            for (std::size_t i = 0; i < m_params.size(); ++i)
                if (m_params[i].name.compare(paramName, Qt::CaseInsensitive) == 0)
                    return int(i);
        }
        m_params.push_back({paramName, pos});
        return int(m_params.size() - 1);
    }

    // A reference, so the text has to outlive the parser; the finished Statement holds its own
    // copy.
    const QString &m_text;
    std::vector<Token> m_tokens;
    std::size_t m_i = 0;
    // One counter for Nested and Links together, so parentheses and operator chains draw on the
    // same limit.
    int m_depth = 0;
    std::vector<ParamSlot> m_params;
};

} // namespace

Statement parseStatement(const QString &text) {
    // A new Parser for each text, so the index, the depth and the parameter numbers start at zero.
    Parser p(text);
    return p.statement();
}

} // namespace sql
