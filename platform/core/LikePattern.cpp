/*
 * Matches LIKE patterns in one forward scan that goes back only to the last "%", and recognises
 * patterns that amount to a plain substring search. Both functions compare UTF-16 units, keep
 * nothing between calls and take a null escape as none.
 */
#include "platform/core/LikePattern.h"

namespace {

bool SameChar(QChar a, QChar b, Qt::CaseSensitivity cs) {
    return a == b || (cs == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
}

} // namespace

bool LikeMatch(QStringView text, QStringView pattern, QChar escape, Qt::CaseSensitivity cs) {
    qsizetype t = 0, p = 0;
    // The position after the last "%" and the text position it was tried from: a mismatch
    // retries one character further (greedy matching without recursion).
    qsizetype starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            // An escape that ends the pattern has nothing to make literal, so it falls through and
            // is compared as itself.
            if (!escape.isNull() && c == escape && p + 1 < pattern.size()) {
                if (SameChar(pattern[p + 1], text[t], cs)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == u'%') {
                starP = ++p;
                starT = t;
                continue;
            } else if (c == u'_' || SameChar(c, text[t], cs)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // For "%ab" on "aab" the "b" fails at position 1, so matching resumes behind the "%" from
        // position 1 and succeeds.
        p = starP;
        t = ++starT;
    }
    // The text is used up: only unescaped "%" can still match nothing.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

// "%%" gives true with an empty literal; after false the literal may be partly filled.
bool LikeContainsLiteral(QStringView pattern, QChar escape, QString &literal) {
    if (pattern.size() < 2 || pattern.front() != u'%' || pattern.back() != u'%')
        return false;
    literal.clear();
    const QStringView middle = pattern.mid(1, pattern.size() - 2);
    for (qsizetype i = 0; i < middle.size(); ++i) {
        const QChar c = middle[i];
        if (!escape.isNull() && c == escape) {
            if (i + 1 >= middle.size())
                return false; // the closing "%" is escaped
            literal += middle[++i];
        } else if (c == u'%' || c == u'_') {
            return false;
        } else {
            literal += c;
        }
    }
    return true;
}
