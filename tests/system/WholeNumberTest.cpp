// "Is this value a whole number" is one rule: every kind of value goes the same way through the
// table engine, the integer fields, query parameters, the results of the SQL virtual tables and
// the record signatures.

#include "platform/core/FormatSettings.h"
#include "platform/db/TField.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/sql/SqlTranslator.h"
#include "platform/sql/SqlValue.h"
#include "system/RecordSignature.h"
#include "tests/support/TestTables.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>

namespace {

struct Kind {
    const char *name;
    QVariant value;
    bool whole;
    const char *sqliteType; // of the value handed to SQLite as a result
};

std::vector<Kind> kinds() {
    return {
        {"int", QVariant::fromValue(int(7)), true, "integer"},
        {"uint", QVariant::fromValue(uint(7)), true, "integer"},
        {"long long", QVariant::fromValue(qlonglong(7)), true, "integer"},
        {"unsigned long long", QVariant::fromValue(qulonglong(7)), true, "integer"},
        {"long", QVariant::fromValue(long(7)), true, "integer"},
        {"unsigned long", QVariant::fromValue(ulong(7)), true, "integer"},
        {"short", QVariant::fromValue(short(7)), true, "integer"},
        {"unsigned short", QVariant::fromValue(ushort(7)), true, "integer"},
        {"char", QVariant::fromValue(char(7)), true, "integer"},
        {"signed char", QVariant::fromValue((signed char)7), true, "integer"},
        {"unsigned char", QVariant::fromValue(uchar(7)), true, "integer"},
        {"bool", QVariant(true), false, "integer"},
        {"double", QVariant(7.0), false, "real"},
        {"float", QVariant::fromValue(7.0f), false, "real"},
        {"text", QVariant(QStringLiteral("7")), false, "text"},
        {"character", QVariant::fromValue(QChar(u'7')), false, "text"},
    };
}

// The type SQLite gives a value that a function of ours returns through resultValue.
QString sqliteTypeOf(const QVariant &value) {
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    QVariant held = value;
    sqlite3_create_function(
        db, "v", 0, SQLITE_UTF8, &held,
        [](sqlite3_context *ctx, int, sqlite3_value **) {
            sql::resultValue(ctx, *static_cast<QVariant *>(sqlite3_user_data(ctx)));
        },
        nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT typeof(v()), v() = 7", -1, &stmt, nullptr);
    QString type;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (type == u"integer" && sqlite3_column_int(stmt, 1) != 1 && value.typeId() != QMetaType::Bool)
            type += QStringLiteral(" of another value");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return type;
}

TEST(WholeNumber, EveryKindIsClassedAlikeInEveryLayer) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CISLA.DB"));
    MakeTestTable(path, {{"Id", ftAutoInc, 0}, {"N", ftInteger, 0}}, QStringLiteral("Id"));
    TTable table;
    table.SetTableName(path);
    table.Open();

    const px::FieldDef longField{QStringLiteral("N"), px::FieldType::Long, 0};
    const CodePage codePage = *CodePage::fromNumber(1250);
    for (const Kind &k : kinds()) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(HoldsWholeNumber(k.value), k.whole);
        // Query parameters.
        EXPECT_EQ(sql::paramKindOf(k.value) == sql::ParamKind::Integer, k.whole);
        // Results of the virtual tables.
        EXPECT_EQ(sqliteTypeOf(k.value), QString::fromLatin1(k.sqliteType));
        // Record signatures: a whole number is signed as one, whatever its width.
        EXPECT_EQ(SealText({k.value}).startsWith(QStringLiteral("I1:7")), k.whole)
            << SealText({k.value}).toStdString();
        if (!k.whole)
            continue;
        // The engine's integer field.
        char bytes[4] = {};
        px::codec::encode(longField, k.value, bytes, codePage);
        EXPECT_EQ(px::codec::decode(longField, bytes, codePage), QVariant(7));
        // The dataset's integer field, stored and read back.
        table.Append();
        table.FieldByName(QStringLiteral("N"))->SetAsVariant(k.value);
        table.Post();
        EXPECT_EQ(table.FieldByName(QStringLiteral("N"))->AsInteger(), 7);
    }

    // An unsigned value beyond a 64-bit signed integer: refused by the fields, a real to SQLite,
    // signed by its own digits.
    const QVariant huge = QVariant::fromValue(qulonglong(ULLONG_MAX));
    char bytes[4] = {};
    EXPECT_THROW(px::codec::encode(longField, huge, bytes, codePage), EConvertError);
    EXPECT_EQ(sqliteTypeOf(huge), QStringLiteral("real"));
    EXPECT_EQ(SignText(huge), QStringLiteral("18446744073709551615"));
}

} // namespace
