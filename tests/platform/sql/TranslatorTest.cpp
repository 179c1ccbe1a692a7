/*
 * Turns SQL text into a Translation in two steps, parseStatement and then translate, against table
 * definitions built in memory. The lookup passed to translate supplies a name, a path and a
 * definition for each table the statement mentions.
 */
#include "platform/sql/SqlParser.h"
#include "platform/sql/SqlTranslator.h"

#include <gtest/gtest.h>

using namespace sql;

namespace {
px::TableDef journalDef() {
    px::TableDef d;
    d.fields = {{"DoklRada", px::FieldType::Alpha, 4}, {"Klic", px::FieldType::Long, 0},
                {"KdyUcPripad", px::FieldType::Date, 0}, {"Celkem", px::FieldType::Number, 0},
                {"Firma", px::FieldType::Alpha, 10}, {"Stornovano", px::FieldType::Logical, 0}};
    return d;
}
px::TableDef addrDef() {
    px::TableDef d;
    d.fields = {{"Firma", px::FieldType::Alpha, 10}, {"Nazev", px::FieldType::Alpha, 40}};
    return d;
}
TableLookup fakeLookup() {
    // Static because each TableInfo carries a pointer to one of these definitions, and the lambda
    // is called after this function has returned.
    static px::TableDef j = journalDef(), a = addrDef();
    return [](const TableRef &r, bool) {
        // Compares the base name without regard to case; any other name gets the address
        // definition, so a misspelt table is not reported here.
        if (tableBaseName(r.name).compare("CDENIK", Qt::CaseInsensitive) == 0)
            return TableInfo{"temp.j", "/x/CDENIK.DB", &j};
        return TableInfo{"temp.a", "/x/LADRESY.DB", &a};
    };
}
Translation tr(const QString &s) {
    return translate(parseStatement(s), fakeLookup());
}
} // namespace

TEST(Translator, Smoke) {
    auto t = tr("SELECT MAX(Klic) FROM CDENIK");
    EXPECT_EQ(t.sql.toStdString(), "");
    t = tr("select t1.*, tA.Nazev from 'c:\\a\\CDENIK.DB' t1 left outer join LADRESY tA on t1.Firma=tA.Firma where (KdyUcPripad>='03/05/2002')and(Stornovano='FALSE')and Firma='' ORDER BY Nazev, 2");
    EXPECT_EQ(t.sql.toStdString(), "");
}
