#include "lib/QParser.h"

#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "platform/core/Cp1250.h"
#include "platform/core/FormatSettings.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

#include <array>
#include <vector>

namespace {

// Levels a tree may have: deep enough for a sum of thousands of rows, shallow enough for
// evaluation to recurse safely.
constexpr int kMaxHeight = 5000;

constexpr std::array<const char *, tcCount> kDisplayNames = {
    "DIV", "MOD", "identifikátor", "celé číslo", "reálné číslo", "datum", "čas", "řetezec", "<konec>", ",",
    ".", "..", "^", "ampersand", "|", "/", "*", "+", "-", "(", ")", "<=>", "=>", "=", "<>", ">", ">=", "<", "<="};

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isLetter(QChar c) {
    return IsIdentStartChar(c) || !PlainLetterOf(c).isNull();
}

// The next state of the number scanner, 0 when no transition accepts the character.
int numberTransition(int state, QChar c) {
    const bool digit = isDigit(c);
    const bool exponent = c == u'E' || c == u'e';
    switch (state) {
    case 1:
        return digit ? 1 : exponent ? 8 : c == u'.' ? 9 : c == u':' ? 2 : 0;
    case 2:
        return digit ? 3 : 0;
    case 3:
        return digit ? 3 : c == u':' ? 4 : 0;
    case 4:
        return digit ? 5 : 0;
    case 5:
        return digit ? 5 : c == u'.' ? 6 : 0;
    case 6:
    case 7:
        return digit ? 7 : 0;
    case 8:
        return digit ? 12 : c == u'-' ? 10 : 0;
    case 9:
        return digit ? 11 : 0;
    case 10:
    case 12:
        return digit ? 12 : 0;
    case 11:
        return digit ? 11 : exponent ? 8 : c == u'.' ? 13 : 0;
    case 13:
    case 14:
        return digit ? 14 : 0;
    default:
        return 0;
    }
}

// The operators of one character that no longer one begins with; tcEnd for any other.
TTokenCode singleCharToken(QChar c) {
    static constexpr std::pair<char16_t, TTokenCode> kSingle[] = {
        {u'&', tcAnd},   {u'(', tcLParen}, {u')', tcRParen}, {u'*', tcStar}, {u'+', tcPlus},
        {u',', tcComma}, {u'-', tcMinus},  {u'/', tcSlash},  {u'^', tcNot},  {u'|', tcOr}};
    for (const auto &[ch, code] : kSingle)
        if (c == ch)
            return code;
    return tcEnd;
}

TTokenCode acceptedKind(int state) {
    switch (state) {
    case 1:
        return tcInteger;
    case 3:
    case 5:
    case 7:
        return tcTime;
    case 11:
    case 12:
        return tcReal;
    case 14:
        return tcDate;
    default:
        return tcEnd;
    }
}

} // namespace

QString TokenDisplayName(TTokenCode code) {
    return code < tcCount ? QString::fromUtf8(kDisplayNames[code]) : QString();
}

// ---- TEvalNode -------------------------------------------------------------------------------

TEvalNode::TEvalNode(TToken token, std::unique_ptr<TEvalNode> left, std::unique_ptr<TEvalNode> right)
    : Token(std::move(token)), Left(std::move(left)), Right(std::move(right)) {
    Height = 1 + std::max(Left ? Left->Height : 0, Right ? Right->Height : 0);
}

TEvalNode::~TEvalNode() {
    std::vector<std::unique_ptr<TEvalNode>> pending;
    if (Left)
        pending.push_back(std::move(Left));
    if (Right)
        pending.push_back(std::move(Right));
    while (!pending.empty()) {
        std::unique_ptr<TEvalNode> node = std::move(pending.back());
        pending.pop_back();
        if (node->Left)
            pending.push_back(std::move(node->Left));
        if (node->Right)
            pending.push_back(std::move(node->Right));
    }
}

// ---- lexer -----------------------------------------------------------------------------------

TQParser::TQParser() : OnError([](const QString &message) { MsgError(QString(), message); }) {}

QChar TQParser::readChar() {
    if (m_pos < m_text.size() && m_text.at(m_pos) == u'\r')
        ++m_pos;
    if (m_pos >= m_text.size())
        return QChar(0);
    return m_text.at(m_pos++);
}

void TQParser::stepBack() {
    if (m_pos == 0)
        return;
    --m_pos;
    if (m_text.at(m_pos) == u'\n' && m_pos > 0 && m_text.at(m_pos - 1) == u'\r')
        --m_pos;
}

QString TQParser::positionText() const {
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < m_pos && i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (c == u'\n') {
            ++line;
            column = 1;
        } else if (c != u'\r') {
            ++column;
        }
    }
    if (m_hasLineFeed)
        return QStringLiteral("řádek: %1, pozice: %2").arg(line).arg(column);
    return QStringLiteral("pozice: %1").arg(column);
}

void TQParser::error(const QString &message) {
    m_error = true;
    if (OnError)
        OnError(UpperFirst(message));
}

void TQParser::nextToken() {
    for (;;) {
        QChar c = readChar();
        while (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            c = readChar();
        m_token = TToken{};
        if (c == u'{') {
            skipComment();
            if (m_error && m_pos >= m_text.size())
                return;
            continue;
        }
        if (c.isNull()) {
            m_token.Code = tcEnd;
            return;
        }
        if (isLetter(c)) {
            QString word(c);
            QChar n = readChar();
            while (isLetter(n) || isDigit(n)) {
                word += n;
                n = readChar();
            }
            if (!n.isNull())
                stepBack();
            word = word.toUpper();
            m_token.Text = word;
            m_token.Code = word == u"DIV" ? tcDiv : word == u"MOD" ? tcMod : tcIdentifier;
            return;
        }
        if (isDigit(c)) {
            stepBack();
            lexNumber();
            return;
        }
        if (c == u'\'') {
            lexString();
            return;
        }
        m_token.Text = c;
        const auto twoChar = [this](QChar second) {
            const QChar n = readChar();
            if (n == second)
                return true;
            if (!n.isNull())
                stepBack();
            return false;
        };
        if (const TTokenCode single = singleCharToken(c); single != tcEnd) {
            m_token.Code = single;
            return;
        }
        switch (c.unicode()) {
        case u'.':
            m_token.Code = twoChar(u'.') ? tcRange : tcPoint;
            break;
        case u'=':
            m_token.Code = twoChar(u'>') ? tcImplication : tcEqual;
            break;
        case u'>':
            m_token.Code = twoChar(u'=') ? tcGreaterEqual : tcGreater;
            break;
        case u'<':
            m_token.Code = twoChar(u'>')   ? tcNotEqual
                           : twoChar(u'=') ? (twoChar(u'>') ? tcEquivalence : tcLessEqual)
                                           : tcLess;
            break;
        default:
            error(QStringLiteral("%1\rNepovolený znak (%2).").arg(positionText(), QString(c)));
            continue;
        }
        m_token.Text = TokenDisplayName(m_token.Code);
        return;
    }
}

void TQParser::skipComment() {
    int depth = 1;
    while (depth > 0) {
        const QChar c = readChar();
        if (c.isNull()) {
            error(QStringLiteral("Neukončený komentář."));
            m_token.Code = tcEnd;
            return;
        }
        if (c == u'{')
            ++depth;
        else if (c == u'}')
            --depth;
    }
}

void TQParser::lexNumber() {
    const qsizetype start = m_pos;
    int state = 0;
    int accepted = 0;
    qsizetype acceptedEnd = start;
    for (qsizetype i = start; i < m_text.size(); ++i) {
        const int next = state == 0 ? (isDigit(m_text.at(i)) ? 1 : 0) : numberTransition(state, m_text.at(i));
        if (next == 0)
            break;
        state = next;
        if (acceptedKind(state) != tcEnd) {
            accepted = state;
            acceptedEnd = i + 1;
        }
    }
    m_pos = acceptedEnd;
    const QString text = m_text.mid(start, acceptedEnd - start);
    m_token.Text = text;
    m_token.Code = acceptedKind(accepted);
    const char *what = nullptr;
    switch (m_token.Code) {
    case tcInteger: {
        int i = 0;
        double d = 0;
        if (TryStrToInt(text, i)) {
            m_token.Value = qint32(i);
        } else if (TryStrToFloat(text, d, EngineNumbers)) {
            // Amounts beyond 32 bits are reals.
            m_token.Code = tcReal;
            m_token.Value = d;
        } else {
            what = "celé číslo";
        }
        break;
    }
    case tcReal: {
        double d = 0;
        if (TryStrToFloat(text, d, EngineNumbers))
            m_token.Value = d;
        else
            what = "reálné číslo";
        break;
    }
    case tcTime: {
        QTime t;
        if (TryStrToTime(text, t))
            m_token.Value = TEvalDate{TDateTime::fromTime(t).value()};
        else
            what = "čas";
        break;
    }
    case tcDate: {
        QDate d;
        if (ScanDate(text, ProgramDates, d))
            m_token.Value = TEvalDate{TDateTime::fromDate(d).value()};
        else
            what = "datum";
        break;
    }
    default:
        break;
    }
    if (what)
        error(QStringLiteral("%1\rHodnotu „%2“ nelze převést na %3.").arg(positionText(), text, QString::fromUtf8(what)));
}

void TQParser::lexString() {
    QString out;
    for (;;) {
        QChar c = readChar();
        if (c.isNull()) {
            error(QStringLiteral("Neukončený řetězec."));
            m_token = TToken{};
            return;
        }
        if (c == u'\'') {
            const QChar n = readChar();
            if (n == u'\'') {
                out += u'\'';
                continue;
            }
            if (!n.isNull())
                stepBack();
            break;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        const QChar n = readChar();
        if (n == u'\\') {
            out += u'\\';
        } else if (isDigit(n)) {
            int code = n.unicode() - u'0';
            int digits = 1;
            QChar d = readChar();
            while (digits < 3 && isDigit(d)) {
                code = code * 10 + (d.unicode() - u'0');
                ++digits;
                d = readChar();
            }
            if (!d.isNull())
                stepBack();
            out += QChar(cp1250::toUnicode(static_cast<unsigned char>(code % 256)));
        } else if (n == u'\'' || n.isNull()) {
            // The quote (or the end) is read again as such.
            out += u'\\';
            if (!n.isNull())
                stepBack();
        } else {
            out += u'\\';
            out += n;
        }
    }
    m_token.Code = tcString;
    m_token.Text = out;
    m_token.Value = out;
}

// ---- parser ----------------------------------------------------------------------------------

namespace {
constexpr quint32 bitOf(TTokenCode c) {
    return quint32(1) << c;
}
constexpr quint32 kLiterals = bitOf(tcInteger) | bitOf(tcReal) | bitOf(tcDate) | bitOf(tcTime) | bitOf(tcString);
constexpr quint32 kPrimaryStart = bitOf(tcIdentifier) | kLiterals | bitOf(tcLParen);
constexpr quint32 kComparisons = bitOf(tcEqual) | bitOf(tcNotEqual) | bitOf(tcGreater) | bitOf(tcGreaterEqual) |
                                 bitOf(tcLess) | bitOf(tcLessEqual);
constexpr quint32 kTermOps = bitOf(tcDiv) | bitOf(tcMod) | bitOf(tcSlash) | bitOf(tcStar);

// Counts the levels of recursion of the parser.
class DepthGuard {
public:
    explicit DepthGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};
} // namespace

void TQParser::syntaxError(TSet acceptable) {
    QStringList names;
    for (int code = 0; code < tcCount; ++code)
        if (acceptable & bit(TTokenCode(code)))
            names << TokenDisplayName(TTokenCode(code));
    const QString found = m_token.Code == tcEnd ? TokenDisplayName(tcEnd) : m_token.Text;
    error(QStringLiteral("%1 \rNalezen symbol: %2\rOčekávaný symbol: %3.")
              .arg(positionText(), found, names.join(u',')));
}

void TQParser::skipTo(TSet set) {
    while (!(set & bit(m_token.Code)) && m_token.Code != tcEnd)
        nextToken();
}

bool TQParser::check(TSet acceptable, TSet follow) {
    if (m_error)
        return false;
    if (acceptable & bit(m_token.Code))
        return true;
    syntaxError(acceptable);
    skipTo(acceptable | follow);
    return false;
}

void TQParser::requireClose(TSet follow) {
    if (m_token.Code == tcRParen) {
        nextToken();
        return;
    }
    syntaxError(bit(tcRParen));
    skipTo(follow);
}

bool TQParser::enter() {
    if (m_depth <= kMaxNesting)
        return true;
    if (!m_error)
        error(QStringLiteral("%1\rVýraz je příliš hluboko vnořený.").arg(positionText()));
    return false;
}

std::unique_ptr<TEvalNode> TQParser::makeNode(TToken token, std::unique_ptr<TEvalNode> left,
                                              std::unique_ptr<TEvalNode> right) {
    auto node = std::make_unique<TEvalNode>(std::move(token), std::move(left), std::move(right));
    if (node->Height > kMaxHeight) {
        if (!m_error)
            error(QStringLiteral("%1\rVýraz je příliš hluboko vnořený.").arg(positionText()));
        return nullptr;
    }
    return node;
}

std::unique_ptr<TEvalNode> TQParser::Parse(const QString &text, bool &failed) {
    start(text);
    nextToken();
    failed = m_error;
    if (m_error || m_token.Code == tcEnd)
        return nullptr;
    std::unique_ptr<TEvalNode> root = expression(bit(tcEnd));
    // Text after a complete expression would be silently ignored.
    if (!m_error && m_token.Code != tcEnd)
        syntaxError(bit(tcEnd));
    failed = m_error;
    if (m_error)
        return nullptr;
    return root;
}

void TQParser::start(const QString &text) {
    // A zero character ends the text.
    const qsizetype zero = text.indexOf(QChar(0));
    m_text = zero < 0 ? text : text.left(zero);
    m_pos = 0;
    m_error = false;
    m_depth = 0;
    m_hasLineFeed = m_text.contains(u'\n');
}

std::vector<TToken> TQParser::Tokenize(const QString &text) {
    start(text);
    std::vector<TToken> tokens;
    do {
        nextToken();
        tokens.push_back(m_token);
    } while (m_token.Code != tcEnd);
    return tokens;
}

std::unique_ptr<TEvalNode> TQParser::binaryLevel(TSet ops, TSet follow,
                                                 std::unique_ptr<TEvalNode> (TQParser::*operand)(TSet)) {
    std::unique_ptr<TEvalNode> left = (this->*operand)(follow);
    if (!check(follow, follow))
        return nullptr;
    while (ops & bit(m_token.Code)) {
        TToken op = m_token;
        nextToken();
        std::unique_ptr<TEvalNode> right = (this->*operand)(follow);
        if (!check(follow, follow))
            return nullptr;
        left = makeNode(std::move(op), std::move(left), std::move(right));
        if (m_error)
            return nullptr;
    }
    return left;
}

std::unique_ptr<TEvalNode> TQParser::expression(TSet follow) {
    const DepthGuard guard(m_depth);
    if (!enter())
        return nullptr;
    const TSet ops = bit(tcEquivalence) | bit(tcImplication);
    return binaryLevel(ops, follow | bit(tcEnd) | bit(tcComma) | bit(tcRParen) | ops, &TQParser::orRule);
}

std::unique_ptr<TEvalNode> TQParser::orRule(TSet follow) {
    return binaryLevel(bit(tcOr), follow | bit(tcOr), &TQParser::andRule);
}

std::unique_ptr<TEvalNode> TQParser::andRule(TSet follow) {
    return binaryLevel(bit(tcAnd), follow | bit(tcAnd), &TQParser::comparison);
}

std::unique_ptr<TEvalNode> TQParser::comparison(TSet follow) {
    return binaryLevel(kComparisons, follow | kComparisons, &TQParser::sum);
}

std::unique_ptr<TEvalNode> TQParser::sum(TSet follow) {
    const TSet ops = bit(tcPlus) | bit(tcMinus);
    return binaryLevel(ops, follow | ops, &TQParser::term);
}

std::unique_ptr<TEvalNode> TQParser::term(TSet follow) {
    return binaryLevel(kTermOps, follow | kTermOps, &TQParser::unary);
}

std::unique_ptr<TEvalNode> TQParser::unary(TSet follow) {
    if (!check(follow | kPrimaryStart | bit(tcNot) | bit(tcMinus), follow))
        return nullptr;
    if (m_token.Code == tcMinus || m_token.Code == tcNot) {
        TToken op = m_token;
        nextToken();
        std::unique_ptr<TEvalNode> operand = primary(follow);
        if (m_error)
            return nullptr;
        return makeNode(std::move(op), nullptr, std::move(operand));
    }
    return primary(follow);
}

std::unique_ptr<TEvalNode> TQParser::primary(TSet follow) {
    if (!check(kPrimaryStart, follow))
        return nullptr;
    if (m_token.Code == tcIdentifier) {
        std::unique_ptr<TEvalNode> ref = reference(follow | bit(tcRange));
        if (m_error)
            return nullptr;
        return range(std::move(ref), follow);
    }
    if (m_token.Code == tcLParen) {
        nextToken();
        std::unique_ptr<TEvalNode> inner = expression(follow);
        requireClose(follow);
        if (m_error)
            return nullptr;
        return inner;
    }
    return literal(follow);
}

std::unique_ptr<TEvalNode> TQParser::reference(TSet follow) {
    const DepthGuard guard(m_depth);
    if (!enter() || !check(bit(tcIdentifier), follow))
        return nullptr;
    auto id = makeNode(m_token, nullptr, nullptr);
    nextToken();
    if (!check(follow | bit(tcPoint) | bit(tcLParen), follow))
        return nullptr;
    if (m_token.Code == tcPoint) {
        TToken op = m_token;
        nextToken();
        std::unique_ptr<TEvalNode> rest = reference(follow);
        if (m_error)
            return nullptr;
        return makeNode(std::move(op), std::move(id), std::move(rest));
    }
    if (m_token.Code == tcLParen) {
        TToken op = m_token;
        nextToken();
        std::unique_ptr<TEvalNode> args = arguments(follow | bit(tcRParen));
        requireClose(follow);
        if (m_error)
            return nullptr;
        return makeNode(std::move(op), std::move(id), std::move(args));
    }
    return id;
}

std::unique_ptr<TEvalNode> TQParser::range(std::unique_ptr<TEvalNode> left, TSet follow) {
    if (!check(follow | bit(tcRange), follow))
        return nullptr;
    if (m_token.Code != tcRange)
        return left;
    TToken op = m_token;
    nextToken();
    std::unique_ptr<TEvalNode> right = literal(follow);
    if (m_error)
        return nullptr;
    return makeNode(std::move(op), std::move(left), std::move(right));
}

std::unique_ptr<TEvalNode> TQParser::arguments(TSet follow) {
    // A list of any length without recursion; the "," nodes nest to the right.
    std::vector<std::unique_ptr<TEvalNode>> args;
    std::vector<TToken> commas;
    for (;;) {
        args.push_back(expression(follow));
        if (!check(bit(tcComma) | bit(tcRParen), follow))
            return nullptr;
        if (m_token.Code != tcComma)
            break;
        commas.push_back(m_token);
        nextToken();
    }
    std::unique_ptr<TEvalNode> list = std::move(args.back());
    for (std::size_t i = commas.size(); i-- > 0;) {
        list = makeNode(std::move(commas[i]), std::move(args[i]), std::move(list));
        if (m_error)
            return nullptr;
    }
    return list;
}

std::unique_ptr<TEvalNode> TQParser::literal(TSet follow) {
    if (!check(kLiterals, follow))
        return nullptr;
    auto node = makeNode(m_token, nullptr, nullptr);
    nextToken();
    return node;
}
