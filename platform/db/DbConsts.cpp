/*
 * Fills message templates and throws the dataset family's exceptions. The DatabaseError overload
 * for templates passes its text through DbMessage, while the QString overload and EngineError take
 * a finished text and leave any "%1" in it alone.
 */
#include "platform/db/DbConsts.h"

#include "platform/db/DbTypes.h"

QString DbMessage(const char16_t *text, const QString &a1, const QString &a2, const QString &a3,
                  const QString &a4) {
    // One pass, so that an argument holding "%2" is never substituted again.
    const QString *args[] = {&a1, &a2, &a3, &a4};
    const QString s = QString::fromUtf16(text);
    QString out;
    out.reserve(s.size() + 32);
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Only %1 to %4 are placeholders; a "%" at the end, or before another character, is copied
        // as it stands. An omitted argument is an empty string, so its placeholder vanishes.
        // Example: "'%1' (%2)" with "A%2" and "5" gives "'A%2' (5)".
        if (s[i] == u'%' && i + 1 < s.size() && s[i + 1] >= u'1' && s[i + 1] <= u'4') {
            out += *args[s[i + 1].unicode() - u'1'];
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

void DatabaseError(const QString &message) {
    throw EDatabaseError(message);
}

void DatabaseError(const char16_t *text, const QString &a1, const QString &a2, const QString &a3,
                   const QString &a4) {
    throw EDatabaseError(DbMessage(text, a1, a2, a3, a4));
}

void EngineError(int code, const QString &message) {
    throw EDBEngineError(code, message);
}

QString FieldTypeName(TFieldType type) {
    switch (type) {
    case ftString:
        return QStringLiteral("String");
    case ftSmallint:
        return QStringLiteral("Smallint");
    case ftInteger:
        return QStringLiteral("Integer");
    case ftWord:
        return QStringLiteral("Word");
    case ftBoolean:
        return QStringLiteral("Boolean");
    case ftFloat:
        return QStringLiteral("Float");
    case ftCurrency:
        return QStringLiteral("Currency");
    case ftBCD:
        return QStringLiteral("BCD");
    case ftDate:
        return QStringLiteral("Date");
    case ftTime:
        return QStringLiteral("Time");
    case ftDateTime:
        return QStringLiteral("DateTime");
    case ftBytes:
        return QStringLiteral("Bytes");
    case ftAutoInc:
        return QStringLiteral("AutoInc");
    case ftBlob:
        return QStringLiteral("Blob");
    case ftMemo:
        return QStringLiteral("Memo");
    case ftGraphic:
        return QStringLiteral("Graphic");
    case ftFmtMemo:
        return QStringLiteral("FmtMemo");
    case ftParadoxOle:
        return QStringLiteral("ParadoxOle");
    // Shares the text below with values outside the enumeration. Having no default lets the
    // compiler warn when a new type is not handled.
    case ftUnknown:
        break;
    }
    return QStringLiteral("Unknown");
}
