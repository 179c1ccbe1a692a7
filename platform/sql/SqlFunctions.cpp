/*
 * Extends a SQLite connection with scalar functions and a text collation that work on the
 * program's own value kinds. registerFunctions hands SQLite plain callbacks; while a statement
 * runs, SQLite calls them with raw values, and they give their result back through the context.
 * Functions that convert values decode them with readValue inside guarded, which turns exceptions
 * into SQL errors. The collation is the one piece with state: it keeps a cache of sort keys in an
 * object that SQLite owns from registration on.
 */
#include "platform/sql/SqlFunctions.h"

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/LikePattern.h"
#include "platform/paradox/Collation.h"
#include "platform/sql/SqlType.h"
#include "platform/sql/SqlValue.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sql {
namespace {

QString textArg(sqlite3_value *v) {
    // The byte count is passed along, so text with an embedded zero is read whole. A NULL value
    // gives an empty string, so callers that must tell NULL apart test the type first.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns; they belong to a local
    // that is gone right after.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

Kind kindArg(sqlite3_value *v) {
    return Kind(sqlite3_value_int(v));
}

// Runs a function body; a conversion error becomes the statement's error.
template <class F> void guarded(sqlite3_context *ctx, F &&body) {
    // SQLite calls the functions from C code, which a C++ exception must not pass through. A body
    // may throw Exception or a type derived from it; other types are not caught here.
    try {
        body();
    } catch (const Exception &e) {
        const QByteArray m = e.Message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    }
}

void pxText(sqlite3_context *ctx, int, sqlite3_value **argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const Kind kind = kindArg(argv[1]);
        switch (kind) {
        case Kind::Date:
            resultText(ctx, dateText(readValue(argv[0], SqlType::date()).toDate()));
            return;
        case Kind::Time:
            resultText(ctx, timeText(readValue(argv[0], SqlType::time()).toTime()));
            return;
        case Kind::Timestamp: {
            const QDateTime dt = readValue(argv[0], SqlType::timestamp()).toDateTime();
            resultText(ctx, dateText(dt.date()) + u' ' + timeText(dt.time()));
            return;
        }
        case Kind::Logical:
            // A logical value is a number at this point: 0 gives FALSE, anything else TRUE.
            resultText(ctx, sqlite3_value_double(argv[0]) != 0.0 ? QStringLiteral("TRUE")
                                                                 : QStringLiteral("FALSE"));
            return;
        default:
            // The remaining kinds go by how SQLite holds the value: a float gets a point as its
            // decimal separator, integers and text keep SQLite's own text form.
            if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
                resultText(ctx, FloatToStr(sqlite3_value_double(argv[0]), u'.'));
            else
                sqlite3_result_text(ctx, reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                    sqlite3_value_bytes(argv[0]), SQLITE_TRANSIENT);
            return;
        }
    });
}

void pxCast(sqlite3_context *ctx, int, sqlite3_value **argv) {
    guarded(ctx, [&] {
        SqlType t;
        t.kind = kindArg(argv[1]);
        resultValue(ctx, readValue(argv[0], t));
    });
}

void pxExtract(sqlite3_context *ctx, int, sqlite3_value **argv) {
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString part = textArg(argv[0]);
        const Kind kind = kindArg(argv[2]);
        // Both start invalid, and each kind fills only the parts it has. The test at the end
        // relies on this: HOUR of a Date finds no valid time and gives NULL, not 0.
        QDate d;
        QTime t;
        if (kind == Kind::Time) {
            t = readValue(argv[1], SqlType::time()).toTime();
        } else if (kind == Kind::Timestamp) {
            const QDateTime dt = readValue(argv[1], SqlType::timestamp()).toDateTime();
            d = dt.date();
            t = dt.time();
        } else {
            d = readValue(argv[1], SqlType::date()).toDate();
        }
        int r = 0;
        // Part names are compared in upper case; a name not tested here falls to the last branch
        // and is taken as seconds.
        if (part == u"YEAR")
            r = d.year();
        else if (part == u"MONTH")
            r = d.month();
        else if (part == u"DAY")
            r = d.day();
        else if (part == u"HOUR")
            r = t.hour();
        else if (part == u"MINUTE")
            r = t.minute();
        else
            r = t.second();
        if ((part == u"YEAR" || part == u"MONTH" || part == u"DAY") ? !d.isValid() : !t.isValid())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_int(ctx, r);
    });
}

void pxUpper(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textArg(argv[0]).toUpper());
}

void pxLower(sqlite3_context *ctx, int, sqlite3_value **argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textArg(argv[0]).toLower());
}

void like(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    // SQLite passes x LIKE p ESCAPE c as like(p, x, c), so the pattern is argument 0 and the
    // tested text argument 1.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QChar escape;
    if (argc > 2) {
        const QString e = textArg(argv[2]);
        // The size counts UTF-16 units, so an empty or NULL escape is refused, and so is one
        // character that needs two units.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE musí být jeden znak.", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(ctx, LikeMatch(textArg(argv[1]), textArg(argv[0]), escape) ? 1 : 0);
}

// The Czech order of alpha keys. Sort keys of the texts seen are kept (the same few values are
// compared many times by a sort or a grouping), bounded in number. Trailing blanks do not count
// (fixed-length text is padded with blanks): "311" and "311   " are equal in comparisons,
// joins, groups and order.
class CzechCollation {
public:
    // Goes from cheap to costly: trailing blanks are cut, digit texts are compared as bytes,
    // identical texts end at once, and only the rest needs sort keys. All paths have to agree on
    // one total order, because SQLite's sorting and grouping depend on it.
    int compare(int n1, const void *p1, int n2, const void *p2) {
        const auto *a = static_cast<const char *>(p1);
        const auto *b = static_cast<const char *>(p2);
        while (n1 > 0 && a[n1 - 1] == ' ')
            --n1;
        while (n2 > 0 && b[n2 - 1] == ' ')
            --n2;
        // Texts of digits and blanks (account numbers, codes) sort in Czech as their bytes do.
        if (digitsOrBlanks(a, n1) && digitsOrBlanks(b, n2))
            return bytes(a, n1, b, n2);
        if (n1 == n2 && std::memcmp(a, b, std::size_t(n1)) == 0)
            return 0;
        // The map is emptied before the two lookups, since key() returns references into it and
        // clearing between them would leave k1 dangling. Two keys can be added after this check,
        // so the map holds at most 100002 entries.
        if (m_keys.size() > kMaxKeys)
            m_keys.clear();
        const QByteArray &k1 = key(a, n1);
        const QByteArray &k2 = key(b, n2);
        const int c =
            std::memcmp(k1.constData(), k2.constData(), std::size_t(std::min(k1.size(), k2.size())));
        if (c != 0)
            return c;
        // When one key is the beginning of the other, the shorter one sorts first.
        if (k1.size() != k2.size())
            return k1.size() < k2.size() ? -1 : 1;
        // Equal in every collation level: the bytes decide, so distinct texts never tie.
        return bytes(a, n1, b, n2);
    }

private:
    static constexpr std::size_t kMaxKeys = 100000;

    static bool digitsOrBlanks(const char *p, int n) {
        for (int i = 0; i < n; ++i)
            if (!((p[i] >= '0' && p[i] <= '9') || p[i] == ' '))
                return false;
        return true;
    }
    static int bytes(const char *a, int n1, const char *b, int n2) {
        // The common length decides first, then the shorter text wins: "31" comes before "311".
        const int c = std::memcmp(a, b, std::size_t(std::min(n1, n2)));
        return c != 0 ? c : (n1 < n2 ? -1 : (n1 > n2 ? 1 : 0));
    }

    const QByteArray &key(const char *p, int n) {
        const std::string_view text(p, std::size_t(n));
        // The lookup works on a view, so a hit copies no text; a std::string is built only for a
        // new entry.
        auto it = m_keys.find(text);
        if (it == m_keys.end()) {
            it = m_keys.emplace(std::string(text), QByteArray()).first;
            px::collation::appendSortKey(it->second, QString::fromUtf8(p, n), false);
        }
        return it->second;
    }

    struct Hash {
        using is_transparent = void;
        // A std::string converts to a view here, so stored keys and looked-up views of equal text
        // hash alike, as the mixed lookup requires.
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    // Node-based: references to keys stay valid while others are added.
    std::unordered_map<std::string, QByteArray, Hash, std::equal_to<>> m_keys;
};

int compareCz(void *ctx, int n1, const void *p1, int n2, const void *p2) {
    return static_cast<CzechCollation *>(ctx)->compare(n1, p1, n2, p2);
}

void destroyCz(void *ctx) {
    delete static_cast<CzechCollation *>(ctx);
}

} // namespace

void registerFunctions(sqlite3 *db) {
    // SQLITE_DETERMINISTIC lets SQLite evaluate a call with constant arguments once. A function
    // whose result can change between calls with equal arguments must not carry it.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "px_text", 2, flags, nullptr, pxText, nullptr, nullptr);
    sqlite3_create_function(db, "px_cast", 2, flags, nullptr, pxCast, nullptr, nullptr);
    sqlite3_create_function(db, "px_extract", 3, flags, nullptr, pxExtract, nullptr, nullptr);
    sqlite3_create_function(db, "px_upper", 1, flags, nullptr, pxUpper, nullptr, nullptr);
    sqlite3_create_function(db, "px_lower", 1, flags, nullptr, pxLower, nullptr, nullptr);
    // The LIKE operator calls the function named like, so these two registrations replace SQLite's
    // built-in matching, without and with ESCAPE.
    sqlite3_create_function(db, "like", 2, flags, nullptr, like, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, like, nullptr, nullptr);
    // SQLite takes over the object and calls destroyCz when the collation is replaced or the
    // connection closes.
    sqlite3_create_collation_v2(db, "CZ", SQLITE_UTF8, new CzechCollation, compareCz, destroyCz);
}

} // namespace sql
