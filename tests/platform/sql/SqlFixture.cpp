/*
 * Builds the Paradox tables that the SQL tests run on, and turns values, query results and table
 * files into short strings that a test can compare in one line. SetUp writes four tables into the
 * fixture's temporary folder through makeDef and createTable, so statements find real files there.
 * Reading goes two ways: rows runs a statement through the SQL engine, while tableRows scans a
 * table file directly, so a test can check what a statement wrote without using SQL again. Both
 * pass their values through show, which keeps their lines comparable.
 */
#include "SqlFixture.h"

#include "platform/core/TDateTime.h"
#include "platform/paradox/Scanner.h"

#include <QtCore/QDateTime>

namespace sqltest {

using px::FieldType;

// A Paradox key is made of the leading fields, so the key fields must come first in the list and
// keyFields says how many they are. A field given without a size gets 0.
px::TableDef makeDef(std::initializer_list<F> fields, int keyFields) {
    px::TableDef d;
    for (const F &f : fields)
        d.fields.push_back({QString::fromUtf8(f.name), f.type, f.size});
    d.keyFieldCount = keyFields;
    return d;
}

void createTable(const QString &path, const px::TableDef &def,
                 const std::vector<std::vector<QVariant>> &rows) {
    auto t = px::Table::create(path, def, px::CreateMode::Replace);
    // Set before the first insert so that it holds for the whole load.
    t->setSynchronous(false);
    for (const auto &row : rows) {
        px::Record r = t->newRecord();
        // Values go in by position. The loop follows the row and not the definition, so a shorter
        // row leaves its last fields as newRecord made them; a row must not have more values than
        // the table has fields.
        for (std::size_t i = 0; i < row.size(); ++i)
            r.setValue(int(i), row[i]);
        t->insert(r);
    }
}

QString show(const QVariant &v) {
    // Tested before the type, because the default branch would turn an invalid value into an empty
    // string and a blank could not be told from empty text.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("∅");
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::Double:
        // Twelve significant digits hide binary rounding: 100.5 stays 100.5, 1000.0 becomes 1000
        // and 0.1 + 0.2 becomes 0.3.
        return QString::number(v.toDouble(), 'g', 12);
    default:
        return v.toString();
    }
}

// Values are joined without escaping, so a '|' inside a text would look like a column border to a
// caller that splits the line. A query without rows gives an empty list.
QStringList rows(sql::SqlEngine &engine, const QString &statement, const QString &database,
                 const std::vector<QVariant> &params) {
    sql::SqlStatement st(engine, statement, database);
    auto c = st.open(params);
    QStringList out;
    while (c->next()) {
        QStringList vals;
        for (std::size_t i = 0; i < c->columns().size(); ++i)
            vals << show(c->value(int(i)));
        out << vals.join(u'|');
    }
    return out;
}

QString columnSpec(const std::vector<sql::ResultColumn> &columns) {
    QStringList parts;
    for (const auto &c : columns) {
        const px::FieldDef f = c.type.fieldDef(c.name);
        QString s = c.name + u':' + QChar::fromLatin1(px::typeLetter(f.type));
        // The size is written just for these three types; others, memo included, show the letter
        // alone.
        if (f.type == FieldType::Alpha || f.type == FieldType::BCD || f.type == FieldType::Bytes)
            s += QString::number(f.size);
        parts << s;
    }
    return parts.join(u',');
}

QStringList tableRows(const QString &path) {
    auto t = px::Table::open(path);
    QStringList out;
    // The scanner works on the table that t holds, so t is declared first and is destroyed after
    // it.
    px::Scanner s(*t);
    while (s.next()) {
        const px::RecordView v = s.view();
        QStringList vals;
        for (int i = 0; i < v.fieldCount(); ++i)
            vals << show(v.value(i));
        out << vals.join(u'|');
    }
    return out;
}

// The size is written for every field, even when it is 0, so these strings differ from those of
// columnSpec: a Number field ends in N0 here and in N there.
QString tableFields(const QString &path) {
    const auto table = px::Table::open(path);
    QStringList types;
    for (const auto &f : table->def().fields)
        types << f.name + u':' + QChar::fromLatin1(px::typeLetter(f.type)) + QString::number(f.size);
    return types.join(u',');
}

void SqlTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    const QVariant none;
    const auto d = [](int y, int m, int day) { return QVariant(QDate(y, m, day)); };
    // The key is DoklRada, DoklCislo and Klic. Rows are inserted out of key order (PP, BA, ID), so
    // a primary order of BA, ID, PP shows that the key sorted them. Several tests count on these
    // numbers: PP has three rows whose Celkem adds up to 100.5 + 50 + 1000 = 1150.5.
    createTable(
        path("CDENIK.DB"),
        makeDef({{"DoklRada", FieldType::Alpha, 4},
                 {"DoklCislo", FieldType::Alpha, 6},
                 {"Klic", FieldType::Long},
                 {"Poradi", FieldType::Short},
                 {"KdyUcPripad", FieldType::Date},
                 {"Doklad", FieldType::Alpha, 10},
                 {"Text", FieldType::Alpha, 30},
                 {"Firma", FieldType::Alpha, 10},
                 {"UcetMD", FieldType::Alpha, 6},
                 {"UcetD", FieldType::Alpha, 6},
                 {"Celkem", FieldType::Number},
                 {"DPH", FieldType::Money},
                 {"Druh", FieldType::Alpha, 2},
                 {"SmerPlatby", FieldType::Alpha, 1},
                 {"Stornovano", FieldType::Logical},
                 {"Zmeneno", FieldType::Timestamp}},
                3),
        {
            {"PP", "0001", 1, 0, d(2002, 3, 5), "PP0001", QString::fromUtf8("Nákup papíru"), "F1", "501000",
             "211000", 100.5, 21.0, "NA", "V", false, QDateTime(QDate(2002, 3, 5), QTime(10, 30), Qt::UTC)},
            {"PP", "0001", 2, 1, d(2002, 3, 5), "PP0001", QString::fromUtf8("Čaj"), "F1", "501000", "211000",
             50.0, 0.0, "NA", "V", false, none},
            {"PP", "0002", 1, 0, d(2002, 4, 10), "PP0002", QString::fromUtf8("Tržba"), "F2", "211000",
             "602000", 1000.0, 210.0, "TR", "P", false, none},
            {"BA", "0001", 1, 0, d(2002, 4, 15), "BA0001", QString::fromUtf8("Úhrada"), none, "221000",
             "311000", 500.0, none, none, "P", true, none},
            {"ID", "0001", 1, 0, d(2001, 12, 31), "ID0001", QString::fromUtf8("Převod"), "F3", "311000",
             "221000", 250.25, none, "PS", "P", false, none},
        });
    // F4 has no journal row, F3 is used in the journal but missing here, and the BA row has a
    // blank Firma, so outer joins have unmatched rows on both sides.
    createTable(path("LADRESY.DB"),
                makeDef({{"Firma", FieldType::Alpha, 10},
                         {"Nazev", FieldType::Alpha, 40},
                         {"Titul", FieldType::Alpha, 10},
                         {"Prijmeni", FieldType::Alpha, 20}},
                        1),
                {
                    {"F1", "Alfa s.r.o.", "Ing.", QString::fromUtf8("Novák")},
                    {"F2", "Beta", none, QString::fromUtf8("Černý")},
                    {"F4", "Chata", none, none},
                });
    // The account 501 is padded with spaces to the full six characters and no journal row uses it;
    // the other five accounts all occur in the journal.
    createTable(path("LROZVRH.DB"),
                makeDef({{"Ucet", FieldType::Alpha, 6},
                         {"Nazev", FieldType::Alpha, 30},
                         {"TypUctu", FieldType::Alpha, 1},
                         {"PSMD", FieldType::Number}},
                        1),
                {
                    {"211000", "Pokladna", "A", 10.0},
                    {"221000", "Banka", "A", 20.0},
                    {"311000", QString::fromUtf8("Odběratelé"), "A", 30.0},
                    {"501   ", QString::fromUtf8("Spotřeba (syntetický)"), "N", 1000.0},
                    {"501000", QString::fromUtf8("Spotřeba materiálu"), "N", 40.0},
                    {"602000", QString::fromUtf8("Tržby"), "V", 50.0},
                });
    // Three memo cases: a text shorter than the field size of 10, a blank, and a text of 30
    // characters that exceeds it.
    createTable(path("LMEMO.DB"), makeDef({{"Klic", FieldType::Long}, {"Text", FieldType::Memo, 10}}, 1),
                {{1, QString::fromUtf8("první")},
                 {2, none},
                 {3, QString::fromUtf8("třetí poznámka, delší než úvod")}});
}

} // namespace sqltest
