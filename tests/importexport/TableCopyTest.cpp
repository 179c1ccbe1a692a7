// The copy of an older installation's tables into the current unit's tables: the fields both
// share, text of a code page 852 table into a 1250 table, dates and amounts as they were, the
// target's rows replaced, the progress calls, and the failures (a missing or damaged source, a
// failing post, a stop from the progress) shown in one error box with the target as it was.

#include "importexport/PrevodTabulek.h"

#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "platform/paradox/Table.h"
#include "tests/importexport/OldTables.h"
#include "tests/support/DbTestSupport.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QDate>

#include <utility>
#include <vector>

namespace {

using Volani = std::pair<int, int>;

class TableCopyTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        QDir().mkpath(Stara());
        // The target of the current unit: a key, shared fields, and one field the old table lacks.
        create("POLOZKY.DB",
               {{"Cislo", ftInteger},
                {"Text", ftString, 30},
                {"Datum", ftDate},
                {"Castka", ftCurrency},
                {"Pocet", ftInteger}},
               "Cislo");
        cil.SetDatabaseName(folder());
        cil.SetTableName("POLOZKY.DB");
    }

    QString Stara() const { return folder() + "/stara/DATA"; }

    // An old table in code page 852: unkeyed, with a field the target lacks.
    void StaraTabulka(const QString &nazev, std::initializer_list<QVariantList> radky) {
        px::TableDef def;
        def.fields = {{"Cislo", px::FieldType::Long},
                      {"Text", px::FieldType::Alpha, 30},
                      {"Datum", px::FieldType::Date},
                      {"Castka", px::FieldType::Money},
                      {"Stare", px::FieldType::Alpha, 10}};
        StaraTabulka852(Stara() + u'/' + nazev, def, radky);
    }

    // Rows already in the target, which the copy replaces.
    void PuvodniCil() {
        TTable *t = table("POLOZKY.DB");
        t->Open();
        fill(*t, {{90, "původní", QDate(2001, 1, 1), 1.0, 7}, {91, "druhý", QDate(2001, 1, 2), 2.0, 8}});
        t->Close();
    }

    QStringList Radky() {
        TTable *t = table("POLOZKY.DB");
        t->Open();
        QStringList radky;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList pole;
            for (const char *nazev : {"Cislo", "Text", "Datum", "Castka", "Pocet"}) {
                TField *f = t->FieldByName(nazev);
                pole << (f->IsNull() ? QStringLiteral("<null>") : f->AsVariant().toString());
            }
            radky << pole.join(u'|');
        }
        t->Close();
        return radky;
    }

    TZaznamProgress Zaznamenej() {
        return [this](int zaznam, int celkem) { volani.emplace_back(zaznam, celkem); };
    }

    TFTable cil;
    std::vector<Volani> volani;
};

const std::initializer_list<QVariantList> tri = {
    {1, "Příliš žluťoučký kůň", QDate(1998, 12, 31), 1234.0, "x"},
    {2, "Úpěl ďábelské ódy", QDate(2000, 2, 29), QVariant(), "y"},
    {3, QVariant(), QVariant(), -17.0, QVariant()},
};

} // namespace

// The shared fields come over row by row, Czech text from code page 852 into the 1250 target;
// a null source value and the target's own field keep what a new record gets (the null fill:
// 0 for numbers, empty for texts and dates), and the old table's file is not touched.
TEST_F(TableCopyTest, CopiesTheSharedFieldsOfEveryRowAndLeavesTheSourceUntouched) {
    StaraTabulka("POLOZKY.DB", tri);
    PuvodniCil();
    const QByteArray zdrojPred = Bytes("stara/DATA/POLOZKY.DB");
    for (const bool otevren : {false, true}) {
        SCOPED_TRACE(otevren ? "target open" : "target closed");
        volani.clear();
        cil.SetActive(otevren);
        ScriptedResponder zadnyDotaz;
        PrevedTabulku(folder() + "/stara", "DATA", cil, Zaznamenej());
        EXPECT_EQ(cil.Active(), otevren);
        cil.Close();
        EXPECT_EQ(Radky(), QStringList({"1|Příliš žluťoučký kůň|1998-12-31|1234|0",
                                        "2|Úpěl ďábelské ódy|2000-02-29|0|0", "3|<null>|<null>|-17|0"}));
        EXPECT_EQ(volani, (std::vector<Volani>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 3}}));
    }
    EXPECT_EQ(px::Table::open(Path("POLOZKY.DB"))->codePage().number(), 1250);
    EXPECT_EQ(Bytes("stara/DATA/POLOZKY.DB"), zdrojPred);
    // Batch mode ended: the target asks and flushes again.
    EXPECT_TRUE(cil.ConfirmUsrPost());
    EXPECT_TRUE(cil.FlushAfterPost());
}

// Another source name in the old folder, and a source given by its file path.
TEST_F(TableCopyTest, TakesTheSourceByAnotherNameOrByItsFilePath) {
    StaraTabulka("STARE.DB", {{5, "jméno", QDate(1999, 5, 6), 10.5, "z"}});
    PrevedTabulku(folder() + "/stara", "DATA", cil, {}, "STARE.DB");
    EXPECT_EQ(Radky(), QStringList({"5|jméno|1999-05-06|10.5|0"}));
    PuvodniCil();
    PrevedTabulkuZeSouboru(Stara() + "/STARE.DB", cil, Zaznamenej());
    EXPECT_EQ(Radky(), QStringList({"5|jméno|1999-05-06|10.5|0"}));
    EXPECT_FALSE(cil.Active());
}

// An empty old table empties the target; the progress hears (0, 0) twice.
TEST_F(TableCopyTest, AnEmptySourceEmptiesTheTarget) {
    StaraTabulka("POLOZKY.DB", {});
    PuvodniCil();
    PrevedTabulku(folder() + "/stara", "DATA", cil, Zaznamenej());
    EXPECT_EQ(Radky(), QStringList());
    EXPECT_EQ(volani, (std::vector<Volani>{{0, 0}, {0, 0}}));
}

// The map names the pairs; a line naming a field either table lacks is skipped.
TEST_F(TableCopyTest, TheMapPairsTargetFieldsWithSourceFields) {
    StaraTabulka("POLOZKY.DB", {{4, "text", QDate(2002, 3, 4), 5.0, "staré"}});
    TTable zdroj;
    zdroj.SetDatabaseName(Stara());
    zdroj.SetTableName("POLOZKY.DB");
    EXPECT_TRUE(
        KopirujZaznamy(zdroj, cil, {"Cislo=Cislo", "Text=Stare", "Datum=Chybi", "Nic=Text", "bez"}, {}));
    cil.Close();
    EXPECT_EQ(Radky(), QStringList({"4|staré|<null>|0|0"}));
}

// A source that cannot be read (missing, or not a table) is reported with its path and leaves
// the target as it was.
TEST_F(TableCopyTest, AnUnreadableSourceIsReportedAndLeavesTheTarget) {
    PuvodniCil();
    const QStringList puvodni = Radky();
    for (const bool poskozena : {false, true}) {
        SCOPED_TRACE(poskozena ? "damaged" : "missing");
        if (poskozena)
            MakeFile("stara/DATA/POLOZKY.DB", QByteArray(3000, '\x7f'));
        ScriptedResponder box{IDOK};
        PrevedTabulku(folder() + "/stara", "DATA", cil, Zaznamenej());
        ASSERT_EQ(box.texts().size(), 1);
        EXPECT_TRUE(box.texts()[0].startsWith(
            QStringLiteral("Chyba při převodu dat z tabulky '%1/POLOZKY.DB'\n").arg(Stara())))
            << box.texts()[0].toStdString();
        EXPECT_EQ(Radky(), puvodni);
        EXPECT_FALSE(cil.Active());
    }
}

// A copy that fails part way (a stop raised by the progress, a post the target refuses) leaves
// the target's rows as they were, drops the record being appended, reports once, returns False
// and ends batch mode; the wizard notices the stop at its own next step.
TEST_F(TableCopyTest, AFailurePartWayLeavesTheTargetAsItWas) {
    struct Pripad {
        const char *nazev;
        bool zastavit;
    };
    PuvodniCil();
    const QStringList puvodni = Radky();
    for (const Pripad &p : {Pripad{"stop", true}, Pripad{"duplicate key", false}}) {
        SCOPED_TRACE(p.nazev);
        QFile::remove(Stara() + "/POLOZKY.DB");
        if (p.zastavit) {
            StaraTabulka("POLOZKY.DB", tri);
        } else {
            StaraTabulka("POLOZKY.DB", {{1, "a", QVariant(), 1.0, ""},
                                        {2, "b", QVariant(), 2.0, ""},
                                        {1, "c", QVariant(), 3.0, ""}});
        }
        TTable zdroj;
        zdroj.SetDatabaseName(Stara());
        zdroj.SetTableName("POLOZKY.DB");
        ScriptedResponder box{IDOK};
        const bool ok = KopirujZaznamy(zdroj, cil, {"Cislo=Cislo", "Text=Text", "Castka=Castka"},
                                       [&p](int zaznam, int celkem) {
                                           if (p.zastavit && zaznam == 2 && celkem == 3)
                                               throw Exception(QStringLiteral("Převod byl přerušen."));
                                       });
        EXPECT_FALSE(ok);
        EXPECT_EQ(cil.State(), dsBrowse);
        EXPECT_TRUE(cil.ConfirmUsrPost());
        ASSERT_EQ(box.texts().size(), 1);
        if (p.zastavit) {
            EXPECT_TRUE(box.texts()[0].endsWith("\nPřevod byl přerušen.")) << box.texts()[0].toStdString();
        }
        cil.Close();
        zdroj.Close();
        EXPECT_EQ(Radky(), puvodni);
    }
}
