// The meaning of the trees of the expression language: evaluation, the built-in functions,
// the names of a statement and its account schedule, and the check of a row formula.

#include "lib/QParser.h"

#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QStringList &functionNames() {
    static const QStringList names = {
        QStringLiteral("GRZ"),       QStringLiteral("LEZ"),   QStringLiteral("TYPUCTU"), QStringLiteral("AKTZUST"),
        QStringLiteral("PASZUST"),   QStringLiteral("ABS"),   QStringLiteral("MIN"),     QStringLiteral("MAX"),
        QStringLiteral("ROUND"),     QStringLiteral("ROUNDUP"), QStringLiteral("ROUNDDOWN"), QStringLiteral("AVG"),
        QStringLiteral("AVGW"),      QStringLiteral("COND")};
    return names;
}

TEvalValue valueOf(const TEvalNode *node, const TEvalEnvironment &env) {
    return node ? node->Evaluate(env) : TEvalValue{};
}

bool isIdentifier(const TEvalNode *node) {
    return node && node->Code() == tcIdentifier;
}

int orderOf(const std::vector<TEvalValue> &args) {
    return args.size() > 1 ? EvalAsInteger(args[1]) : 0;
}

TEvalValue callFunction(const QString &name, const std::vector<TEvalValue> &args, const TEvalEnvironment &env) {
    const TEvalValue &x = args.front();
    if (name == u"GRZ") {
        const double v = EvalAsDouble(x);
        return v > 0 ? v : 0.0;
    }
    if (name == u"LEZ") {
        const double v = EvalAsDouble(x);
        return v < 0 ? v : 0.0;
    }
    if (name == u"TYPUCTU")
        return env.AktualniUcRozvrh ? env.AktualniUcRozvrh->GetTypUctu(EvalAsString(x)) : QString();
    if (name == u"AKTZUST" || name == u"PASZUST") {
        TUcRozvrh *rozvrh = env.AktualniUcRozvrh;
        const QString ucet = EvalAsString(x);
        if (!rozvrh)
            return 0.0;
        const bool match = name == u"AKTZUST" ? rozvrh->IsAktivni(ucet) : rozvrh->IsPasivni(ucet);
        return match ? rozvrh->GetZustatek(ucet) : 0.0;
    }
    if (name == u"ABS")
        return std::fabs(EvalAsDouble(x));
    if (name == u"MIN" || name == u"MAX") {
        if (name == u"MIN" && args.size() == 1)
            return x;
        double result = EvalAsDouble(x);
        for (std::size_t i = 1; i < args.size(); ++i) {
            const double v = EvalAsDouble(args[i]);
            result = name == u"MIN" ? std::min(result, v) : std::max(result, v);
        }
        return result;
    }
    if (name == u"ROUND")
        return double(RoundEx(orderOf(args), EvalAsDouble(x)));
    if (name == u"ROUNDUP")
        return double(RoundUpEx(orderOf(args), EvalAsDouble(x)));
    if (name == u"ROUNDDOWN")
        return double(RoundDownEx(orderOf(args), EvalAsDouble(x)));
    if (name == u"AVG") {
        double sum = 0;
        for (const TEvalValue &v : args)
            sum += EvalAsDouble(v);
        return sum / double(args.size());
    }
    if (name == u"AVGW") {
        if (args.size() % 2 != 0)
            throw EConvertError(QStringLiteral("Funkce AVGW potřebuje dvojice argumentů váha, hodnota."));
        double weights = 0;
        double products = 0;
        for (std::size_t i = 0; i < args.size(); i += 2) {
            const double weight = EvalAsDouble(args[i]);
            weights += weight;
            products += weight * EvalAsDouble(args[i + 1]);
        }
        return weights == 0 ? products : products / weights;
    }
    if (name == u"COND") {
        if (args.size() < 3)
            return {};
        return EvalAsBoolean(x) ? args[1] : args[2];
    }
    return {};
}

TEvalValue evaluateCall(const TEvalNode &node, const TEvalEnvironment &env) {
    std::vector<TEvalValue> args;
    const TEvalNode *list = node.Right.get();
    while (list && list->Code() == tcComma) {
        args.push_back(valueOf(list->Left.get(), env));
        list = list->Right.get();
    }
    if (list)
        args.push_back(list->Evaluate(env));
    if (args.empty() || !isIdentifier(node.Left.get()))
        return {};
    return callFunction(node.Left->Token.Text, args, env);
}

TEvalCompare compareOf(TTokenCode code) {
    switch (code) {
    case tcNotEqual:
        return TEvalCompare::NotEqual;
    case tcGreater:
        return TEvalCompare::Greater;
    case tcGreaterEqual:
        return TEvalCompare::GreaterEqual;
    case tcLess:
        return TEvalCompare::Less;
    case tcLessEqual:
        return TEvalCompare::LessEqual;
    default:
        return TEvalCompare::Equal;
    }
}

[[noreturn]] void badExpression() {
    throw Exception(QStringLiteral("Chyba ve výrazu."));
}

// The names of a qualified reference joined by points, for messages.
QString dottedText(const TEvalNode *node) {
    if (!node)
        return QString();
    if (node->Code() == tcPoint)
        return dottedText(node->Left.get()) + u'.' + dottedText(node->Right.get());
    return node->Token.Text;
}

struct Checker {
    const TEvalEnvironment &env;
    QStringList &zavislosti;
    bool &pouzivaRadky;
    QString &varovani;

    void both(const TEvalNode &node) {
        if (!node.Left || !node.Right)
            badExpression();
        run(*node.Left);
        run(*node.Right);
    }

    void argument(const TEvalNode *node) {
        if (!node)
            return;
        switch (node->Code()) {
        case tcInteger:
        case tcReal:
        case tcDate:
        case tcTime:
        case tcString:
            return;
        default:
            run(*node);
        }
    }

    void run(const TEvalNode &node) {
        switch (node.Code()) {
        case tcDiv:
        case tcMod:
        case tcSlash:
        case tcStar:
        case tcPlus:
        case tcAnd:
        case tcOr:
        case tcEquivalence:
        case tcImplication:
        case tcEqual:
        case tcNotEqual:
        case tcGreater:
        case tcGreaterEqual:
        case tcLess:
        case tcLessEqual:
            both(node);
            return;
        case tcMinus:
            if (!node.Right)
                badExpression();
            if (node.Left)
                run(*node.Left);
            run(*node.Right);
            return;
        case tcNot:
            if (node.Left || !node.Right)
                badExpression();
            run(*node.Right);
            return;
        case tcInteger:
        case tcReal:
            return;
        case tcIdentifier: {
            const QString &name = node.Token.Text;
            if (env.AktualniUcRozvrh && IsUcetSymbol(name)) {
                env.AktualniUcRozvrh->CheckSymbol(name);
            } else if (env.AktualniVykaz && IsRadekSymbol(name)) {
                env.AktualniVykaz->FindSymbol(env.AktualniVykaz->Kod(), name, false, zavislosti);
                pouzivaRadky = true;
            } else {
                throw Exception(QStringLiteral("Nedefinovaný symbol %1.").arg(name));
            }
            return;
        }
        case tcPoint: {
            TRowReference ref;
            if (!env.AktualniVykaz || !ResolveRowReference(&node, env.AktualniVykaz, ref))
                throw Exception(QStringLiteral("Nedefinovaný symbol %1.").arg(dottedText(&node)));
            env.AktualniVykaz->FindSymbol(ref.Kod, ref.Radek, ref.Last, zavislosti);
            pouzivaRadky = true;
            return;
        }
        case tcRange: {
            if (!node.Left || !node.Right)
                badExpression();
            const TEvalNode &left = *node.Left;
            const QString &rightText = node.Right->Token.Text;
            TRowReference ref;
            if (env.AktualniUcRozvrh && isIdentifier(&left) && IsUcetSymbol(left.Token.Text)) {
                QStringList lines;
                env.AktualniUcRozvrh->CheckRange(left.Token.Text, rightText, lines);
                for (const QString &line : lines)
                    AddLine(varovani, line);
            } else if (env.AktualniVykaz && ResolveRowReference(&left, env.AktualniVykaz, ref) &&
                       node.Right->Code() == tcInteger) {
                env.AktualniVykaz->FindRange(ref.Kod, ref.Radek, ref.Last, rightText, zavislosti);
                pouzivaRadky = true;
            } else {
                badExpression();
            }
            return;
        }
        case tcLParen: {
            const QString name = node.Left ? node.Left->Token.Text : QString();
            if (!isIdentifier(node.Left.get()) || !functionNames().contains(name))
                throw Exception(QStringLiteral("Neznámý název funkce %1.").arg(name));
            // The arguments name rows and accounts too: a row used only inside a call must be
            // computed before this one. Constants of any kind may stand as arguments.
            const TEvalNode *list = node.Right.get();
            while (list && list->Code() == tcComma) {
                argument(list->Left.get());
                list = list->Right.get();
            }
            argument(list);
            return;
        }
        default:
            badExpression();
        }
    }
};

} // namespace

TEvalValue TEvalNode::Evaluate(const TEvalEnvironment &env) const {
    const TEvalNode *left = Left.get();
    const TEvalNode *right = Right.get();
    switch (Code()) {
    case tcDiv:
        return EvalArithmetic(TEvalOp::Div, valueOf(left, env), valueOf(right, env));
    case tcMod:
        return EvalArithmetic(TEvalOp::Mod, valueOf(left, env), valueOf(right, env));
    case tcSlash:
        return EvalArithmetic(TEvalOp::Divide, valueOf(left, env), valueOf(right, env));
    case tcStar:
        return EvalArithmetic(TEvalOp::Multiply, valueOf(left, env), valueOf(right, env));
    case tcPlus:
        return EvalArithmetic(TEvalOp::Add, valueOf(left, env), valueOf(right, env));
    case tcMinus:
        if (left)
            return EvalArithmetic(TEvalOp::Subtract, valueOf(left, env), valueOf(right, env));
        return EvalNegate(valueOf(right, env));
    case tcIdentifier: {
        const QString &name = Token.Text;
        if (env.AktualniUcRozvrh && IsUcetSymbol(name))
            return env.AktualniUcRozvrh->GetSymbolValue(name, env.Tisice);
        if (env.AktualniVykaz && IsRadekSymbol(name))
            return env.AktualniVykaz->GetSymbolValue(env.AktualniVykaz->Kod(), name, false, env.Tisice);
        return {};
    }
    case tcInteger:
    case tcReal:
    case tcDate:
    case tcTime:
    case tcString:
        return Token.Value;
    case tcPoint: {
        TRowReference ref;
        if (env.AktualniVykaz && ResolveRowReference(this, env.AktualniVykaz, ref))
            return env.AktualniVykaz->GetSymbolValue(ref.Kod, ref.Radek, ref.Last, env.Tisice);
        return {};
    }
    case tcRange: {
        if (!left || !right)
            return {};
        TRowReference ref;
        if (env.AktualniUcRozvrh && isIdentifier(left) && IsUcetSymbol(left->Token.Text))
            return env.AktualniUcRozvrh->GetRangeValue(left->Token.Text, right->Token.Text, env.Tisice);
        if (env.AktualniVykaz && ResolveRowReference(left, env.AktualniVykaz, ref))
            return env.AktualniVykaz->GetRangeValue(ref.Kod, ref.Radek, ref.Last, env.Tisice, right->Token.Text);
        return {};
    }
    case tcNot:
        return !EvalAsBoolean(valueOf(right, env));
    case tcAnd:
        // The right operand only when the left one does not decide.
        return EvalAsBoolean(valueOf(left, env)) && EvalAsBoolean(valueOf(right, env));
    case tcOr:
        return EvalAsBoolean(valueOf(left, env)) || EvalAsBoolean(valueOf(right, env));
    case tcLParen:
        return evaluateCall(*this, env);
    case tcEquivalence:
    case tcImplication: {
        // Both operands, the right one first.
        const bool r = EvalAsBoolean(valueOf(right, env));
        const bool l = EvalAsBoolean(valueOf(left, env));
        return Code() == tcEquivalence ? l == r : !l || r;
    }
    case tcEqual:
    case tcNotEqual:
    case tcGreater:
    case tcGreaterEqual:
    case tcLess:
    case tcLessEqual:
        return EvalCompare(compareOf(Code()), valueOf(left, env), valueOf(right, env));
    default:
        return {};
    }
}

TEvalValue TEvalNode::EvaluateShowError(const TEvalEnvironment &env) const {
    try {
        return Evaluate(env);
    } catch (const EAbort &) {
        return {};
    } catch (const Exception &e) {
        MsgError(QString(), e.Message());
        return {};
    }
}

bool TEvalNode::Check(const TEvalEnvironment &env, QStringList &zavislosti, bool &pouzivaRadky, QString &varovani,
                      const QString &radek) const {
    try {
        Checker{env, zavislosti, pouzivaRadky, varovani}.run(*this);
        return true;
    } catch (const EAbort &) {
        return false;
    } catch (const Exception &e) {
        MsgError(QString(),
                 QStringLiteral("Chyba na řádku %1.\n%2\n\nVýpočet nebyl proveden.").arg(radek, e.Message()));
        return false;
    }
}

bool ResolveRowReference(const TEvalNode *node, const TVykaz *vykaz, TRowReference &ref) {
    ref = TRowReference{};
    const QString own = vykaz ? vykaz->Kod() : QString();
    if (isIdentifier(node)) {
        ref.Kod = own;
        ref.Radek = node->Token.Text;
    } else if (node && node->Code() == tcPoint && isIdentifier(node->Left.get()) && isIdentifier(node->Right.get())) {
        if (node->Right->Token.Text == u"LAST") {
            ref.Kod = own;
            ref.Radek = node->Left->Token.Text;
            ref.Last = true;
        } else {
            ref.Kod = node->Left->Token.Text;
            ref.Radek = node->Right->Token.Text;
        }
    } else if (node && node->Code() == tcPoint && isIdentifier(node->Left.get()) && node->Right &&
               node->Right->Code() == tcPoint && isIdentifier(node->Right->Left.get()) &&
               isIdentifier(node->Right->Right.get()) && node->Right->Right->Token.Text == u"LAST") {
        ref.Kod = node->Left->Token.Text;
        ref.Radek = node->Right->Left->Token.Text;
        ref.Last = true;
    } else {
        return false;
    }
    ref.Text = ref.Kod + u'.' + ref.Radek + (ref.Last ? QStringLiteral(".LAST") : QString());
    return IsRadekSymbol(ref.Radek);
}

void AddLine(QString &text, const QString &line) {
    if (line.isEmpty())
        return;
    if (text.isEmpty())
        text = line;
    else
        text += QStringLiteral("\r\n") + line;
}

bool EvaluateText(const QString &text, TEvalValue &value, const std::function<void(const QString &)> &onError) {
    value = TEvalValue{};
    TQParser parser;
    if (onError)
        parser.OnError = onError;
    bool failed = false;
    const std::unique_ptr<TEvalNode> tree = parser.Parse(text, failed);
    if (failed)
        return false;
    if (tree)
        value = tree->EvaluateShowError(TEvalEnvironment{});
    return true;
}

QString DecimalCommasToPoints(const QString &text) {
    QString out = text;
    std::vector<bool> parens; // per open parenthesis: whether it opens a call
    int comment = 0;
    bool inString = false;
    bool inIdent = false;
    bool inNumber = false;
    bool afterIdent = false;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inString) {
            if (c == u'\'') {
                if (i + 1 < text.size() && text.at(i + 1) == u'\'')
                    ++i;
                else
                    inString = false;
            }
            continue;
        }
        if (comment > 0) {
            comment += c == u'{' ? 1 : c == u'}' ? -1 : 0;
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            inIdent = inNumber = false;
            continue;
        }
        if (c == u'{') {
            comment = 1;
            continue;
        }
        if (isDigit(c)) {
            if (!inIdent)
                inNumber = true;
            afterIdent = inIdent;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            if (!inNumber)
                inIdent = true;
            afterIdent = inIdent;
            continue;
        }
        if (c == u'.' && inNumber)
            continue;
        const bool decimal = c == u',' && inNumber && i + 1 < text.size() && isDigit(text.at(i + 1)) &&
                             (parens.empty() || !parens.back());
        if (decimal) {
            out[i] = u'.';
            continue;
        }
        if (c == u'(')
            parens.push_back(afterIdent);
        else if (c == u')' && !parens.empty())
            parens.pop_back();
        else if (c == u'\'')
            inString = true;
        inIdent = inNumber = afterIdent = false;
    }
    return out;
}
