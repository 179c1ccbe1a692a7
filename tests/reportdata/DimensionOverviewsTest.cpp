// The overviews of the journal by cost centre, performance, job and partner over a household's
// journal (and the same unit keeping double-entry books): every journal row counts, rows of an
// empty or unknown code form one group, the opening-balance kind and transit columns stay out of
// the income and expense overviews only, and the direction groups only without double-entry
// books.

#include "ReportDataFixture.h"

#include "lib/SqlTexts.h"
#include "reportdata/DimensionOverviews.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"

namespace {

// Runs each dimension overview four times over one journal, once per entry of kRegistry, so a
// single table of expected rows serves all four. This works because a journal row carries the same
// code in all four dimension fields and the registers differ only in the names. The index d ties
// everything together: it picks the routine, the code field and the name that Jmena puts in place
// of "%1". Tests change typ between runs to switch between a household and double-entry books.
class DimensionOverviewsTest : public ReportDataTest {
protected:
    void SetUp() override {
        typ = QStringLiteral("H");
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        SetFirma("DruhPS", QStringLiteral("PS"));
        // The same codes in every register, each with names of its own.
        for (const auto &[file, pole, nazev] : kRegistry) {
            // The name joins the register's own word and a number, such as "Středisko 1" for code
            // A1, so a name taken from the wrong register shows up in the comparison.
            const auto zaznam = [&](const char *kod, const char *cislo) {
                return TPole{{pole, kod}, {"Nazev", QString::fromUtf8(nazev) + u' ' + QLatin1String(cislo)}};
            };
            Zapis(QStringLiteral("/LDATA/S"), file, {zaznam("A1", "1"), zaznam("A2", "2")});
        }
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Příjmy"}, {"Typ", "P"}},
                               {{"Sloupec", "02"}, {"Nazev", "Výdaje"}, {"Typ", "V"}},
                               {{"Sloupec", "99"}, {"Nazev", "Převody"}, {"Typ", "X"}}});
        int klic = 0;
        const auto radek = [&klic](const char *cislo, int den, const char *smer, const char *druh,
                                   const char *sloupec, const char *kod, double celkem) {
            // One code goes into all four dimension fields, which gives every dimension the same
            // groups and sums.
            return Spoj(RadekDeniku(++klic, cislo, den, smer, druh, sloupec, celkem),
                        {{"Stredisko", kod}, {"Vykon", kod}, {"Zakazka", kod}, {"Firma", kod}});
        };
        // 0005 has an empty code and 0006 the code A9, which is in no register; both must come out
        // with an empty code and name. 0004 is the opening row and 0006 the transit row.
        ZapisC("CDENIK.DB",
               {radek("0001", 1, "P", "PR", "01", "A1", 100), radek("0002", 1, "P", "PR", "01", "A1", 50),
                radek("0003", 2, "V", "NA", "02", "A2", 30), radek("0004", 2, "P", "PS", "01", "A1", 1000),
                radek("0005", 3, "V", "", "02", "", 20), radek("0006", 3, "P", "ZZ", "99", "A9", 7)});
    }

    struct TRegistrDimenze {
        const char *file;
        const char *pole;
        const char *nazev;
    };
    // The order is binding: the routine arrays below use the same index for the same dimension.
    static constexpr TRegistrDimenze kRegistry[] = {
        {"LSTRED.DB", "Stredisko", "Středisko"},
        {"LVYKONY.DB", "Vykon", "Výkon"},
        {"LZAKAZKY.DB", "Zakazka", "Zakázka"},
        {"LADRESY.DB", "Firma", "Partner"},
    };
    struct TClen {
        TReportProc routines[4]; // cost centre, performance, job, partner
    };

    static TDataSet *Globalni(const QString &nazev) {
        return SystemApp().DataModules().dmG()->findChild<TDataSet *>(nazev);
    }
    // "%1" in the expected rows stands for the register's name of the codes.
    static QStringList Jmena(QStringList rows, const char *nazev) {
        // The list is taken by value, so the placeholders of the case table survive for the next
        // dimension.
        for (QString &row : rows)
            row.replace(QStringLiteral("%1"), QString::fromUtf8(nazev));
        return rows;
    }
};

// Each array lists the four instances of one overview in the order of kRegistry; an entry out of
// place would be compared with another dimension's field and names.
constexpr TReportProc kSouhrn[] = {&DimenzeSouhrn<TDimenze::Stredisko>, &DimenzeSouhrn<TDimenze::Vykon>,
                                   &DimenzeSouhrn<TDimenze::Zakazka>, &DimenzeSouhrn<TDimenze::Firma>};
constexpr TReportProc kDenik[] = {&DimenzeDenik<TDimenze::Stredisko>, &DimenzeDenik<TDimenze::Vykon>,
                                  &DimenzeDenik<TDimenze::Zakazka>, &DimenzeDenik<TDimenze::Firma>};
constexpr TReportProc kVyvoj[] = {&DimenzeVyvoj<TDimenze::Stredisko>, &DimenzeVyvoj<TDimenze::Vykon>,
                                  &DimenzeVyvoj<TDimenze::Zakazka>, &DimenzeVyvoj<TDimenze::Firma>};
constexpr TReportProc kPrijmyVydaje[] = {
    &DimenzePrijmyVydaje<TDimenze::Stredisko>, &DimenzePrijmyVydaje<TDimenze::Vykon>,
    &DimenzePrijmyVydaje<TDimenze::Zakazka>, &DimenzePrijmyVydaje<TDimenze::Firma>};
constexpr TReportProc kCelkem[] = {&DimenzeCelkem<TDimenze::Stredisko>, &DimenzeCelkem<TDimenze::Vykon>,
                                   &DimenzeCelkem<TDimenze::Zakazka>, &DimenzeCelkem<TDimenze::Firma>};

// The overviews of one dataset named after the source, for every dimension.
TEST_F(DimensionOverviewsTest, OverviewsByDimension) {
    // Totals for A1 include the opening row: 100 + 50 + 1000 = 1150. Column type comes before the
    // code in the sort order, so the empty group of type V stands before A2 and the one of type X
    // at the end. By day, 20 and 7 remain two rows although code and date agree, for their column
    // types differ. The last case drops the type and adds them up, 20 + 7 = 27, regardless of
    // direction, and leaves A1 with 150.
    const struct {
        const char *nazev;
        const char *jednotka;
        const TReportProc *routines;
        bool kod; // the dimension's code is the first field
        QStringList pole;
        QStringList radky;
    } cases[] = {
        {"totals by column type and direction",
         "H",
         kSouhrn,
         true,
         {"Nazev", "Typ", "SmerPlatby", "SUM OF Celkem"},
         {"A1|%1 1|P|P|1150", "||V|V|20", "A2|%1 2|V|V|30", "||X|P|7"}},
        {"totals, double entry: no direction",
         "P",
         kSouhrn,
         true,
         {"Typ", "SUM OF Celkem"},
         {"A1|P|1150", "|V|20", "A2|V|30", "|X|7"}},
        {"rows", "H", kDenik, false, {"Doklad"}, {"P0001", "P0002", "P0004", "P0005", "P0003", "P0006"}},
        {"by day",
         "H",
         kVyvoj,
         true,
         {"Nazev", "KdyUcPripad", "Celkem"},
         {"A1|%1 1|1.3.2024|150", "A1|%1 1|2.3.2024|1000", "||3.3.2024|20", "A2|%1 2|2.3.2024|30",
          "||3.3.2024|7"}},
        {"totals without the opening kind",
         "H",
         kCelkem,
         true,
         {"Nazev", "Celkem"},
         {"||27", "A1|%1 1|150", "A2|%1 2|30"}},
    };
    for (const auto &c : cases) {
        typ = QLatin1String(c.jednotka);
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(std::string(c.nazev) + ", " + kRegistry[d].pole);
            ASSERT_TRUE(Spust(c.routines[d], QStringLiteral("quPrehled")));
            QStringList pole = c.pole;
            // The code field has a different name in each dimension, so it cannot stand in the
            // shared field list and is put in front here.
            if (c.kod)
                pole.prepend(QLatin1String(kRegistry[d].pole));
            EXPECT_EQ(Radky(info.DataSet, pole), Jmena(c.radky, kRegistry[d].nazev));
            // The name published last must be that of the main dataset.
            EXPECT_EQ(info.DataSetNames.last(), info.DataSet->objectName());
            EXPECT_EQ(run.AfterLoadedHook, &FillLogoAndLabels);
            // The std::string makes this a comparison of text; two plain literals would compare
            // addresses. For double entry the direction must be missing as a field, not merely
            // empty.
            if (c.jednotka == std::string("P")) {
                EXPECT_FALSE(info.DataSet->FindField(QStringLiteral("SmerPlatby")));
            }
            run.EndRun();
        }
    }
}

TEST_F(DimensionOverviewsTest, IncomeAndExpensesApart) {
    // The opening 1000 is left out for both units, so A1 stays at 150. The transit 7 appears as
    // the empty group of income for type P alone.
    const struct {
        const char *jednotka;
        QStringList prijmy;
        QStringList vydaje;
    } cases[] = {
        {"H", {"A1|%1 1|150"}, {"||20", "A2|%1 2|30"}},
        // double-entry books keep the transit column
        {"P", {"||7", "A1|%1 1|150"}, {"||20", "A2|%1 2|30"}},
    };
    for (const auto &c : cases) {
        typ = QLatin1String(c.jednotka);
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(std::string(c.jednotka) + ", " + kRegistry[d].pole);
            ASSERT_TRUE(Spust(kPrijmyVydaje[d], QStringLiteral("quPrehled")));
            TDataSet *prijmy = Globalni(QStringLiteral("quPrehledP"));
            TDataSet *vydaje = Globalni(QStringLiteral("quPrehledV"));
            ASSERT_TRUE(prijmy && vydaje);
            // The expense dataset is the main one, and the names are published with income first.
            EXPECT_EQ(info.DataSet, vydaje);
            EXPECT_EQ(info.DataSetNames, (QStringList{"quPrehledP", "quPrehledV"}));
            const QStringList pole{QLatin1String(kRegistry[d].pole), "Nazev", "Celkem"};
            EXPECT_EQ(Radky(prijmy, pole), Jmena(c.prijmy, kRegistry[d].nazev));
            EXPECT_EQ(Radky(vydaje, pole), Jmena(c.vydaje, kRegistry[d].nazev));
            run.EndRun();
        }
    }
}

// The period restricts all records; the current record is printed whatever its date.
TEST_F(DimensionOverviewsTest, PeriodAndRange) {
    const TDateTime od = TDateTime::fromDate(QDate(2024, 3, 2));
    const TDateTime doDne = TDateTime::fromDate(QDate(2024, 3, 3));
    ASSERT_TRUE(Spust(kCelkem[0], QStringLiteral("quPrehled"), od, doDne));
    // A1 is missing because its single row in these two days is the opening one. The empty group
    // is 20 + 7, both from 3 March, the last day of the period.
    EXPECT_EQ(Radky(info.DataSet, {"Stredisko", "Celkem"}), (QStringList{"|27", "A2|30"}));
    EXPECT_TRUE(info.Selection.startsWith(QStringLiteral("Období "))) << info.Selection.toStdString();

    run.EndRun();
    run.BeginRun();
    run.SourceName = QStringLiteral("quPrehled");
    info = TrppInfo();
    info.Report = &run;
    info.DatumOd = od;
    info.DatumDo = doDne;
    info.RangeKind = 1;
    // The condition names the journal by the alias t2, so it depends on the routine's query using
    // that alias.
    info.RangeSql = QStringLiteral("(t2.Doklad = 'P0001')");
    ASSERT_TRUE(DimenzeSouhrn<TDimenze::Stredisko>(info));
    // P0001 is dated 1 March, a day before the period, and still gives its 100; the other rows of
    // A1 are kept out by the condition.
    EXPECT_EQ(Radky(info.DataSet, {"Stredisko", "SUM OF Celkem"}), (QStringList{"A1|100"}));
}

// Member 020 of an empty journal still publishes both datasets, the expense one as the main.
TEST_F(DimensionOverviewsTest, EmptyExpensesStillPublished) {
    TQuery smaz;
    // Only the expense rows are deleted, so the income side still has data while the expense side
    // has none.
    smaz.SQL().SetText(QStringLiteral("DELETE FROM ") + SQLTableName(c->taDenik) +
                       QStringLiteral(" WHERE SmerPlatby = 'V'"));
    smaz.ExecSQL();
    // The query changed the file behind the open table, which has to reread it before the routine
    // runs.
    c->taDenik->Refresh();
    ASSERT_TRUE(Spust(kPrijmyVydaje[3], QStringLiteral("quPrehled")));
    EXPECT_EQ(info.DataSet, Globalni(QStringLiteral("quPrehledV")));
    EXPECT_EQ(Radky(info.DataSet, {"Firma"}), QStringList());
}

} // namespace
