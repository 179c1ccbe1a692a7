// The quick overview of a unit (report type 20001) over a small unit, single- and double-entry:
// every column against its sum computed by hand, the documents that stay out, and the shipped
// definition previewed through the report run.

#include "QuickOverviewDefinition.h"
#include "ReportRunFixture.h"

#include "lib/LibReportFunctions.h"
#include "lib/SqlTexts.h"
#include "platform/core/Application.h"
#include "platform/db/TDataSource.h"
#include "platform/sql/TQuery.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportOutput.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportTypes.h"
#include "tests/support/TestTables.h"

#include <QtCore/QScopeGuard>

#include <map>
#include <utility>

namespace {

using TRow = std::map<QString, QVariant>;

class QuickOverviewTest : public ReportRunTest {
protected:
    void SetUp() override {
        ReportRunTest::SetUp();
        if (HasFatalFailure())
            return;
        SetFirma("BlizkaSplat", 3);
        SetFirma("DruhPS", QStringLiteral("PS"));
    }
    // Rows of a table of module C, typed values by field name.
    void Zapis(const char *file, std::initializer_list<TRow> rows) {
        AppendTestRows(unit + QStringLiteral("/CDATA/S"), QString::fromLatin1(file), rows);
    }
    static QVariant D(int month, int day) { return QDate(2024, month, day); }

    void Jednotka() {
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Mena"},
             {{"PE", "P", "EUR"}, {"B", "B", "CZK"}, {"BE", "B", "EUR"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ"},
             {{"01", "Tržby", "P"}, {"XX", "Průběžné", "X"}});
        // Receivables and payables: open 700 overdue, 500 due within three days, a cancelled one,
        // one paid ("U"), one of which a year-end moved 300 paid to the earlier payments, and a
        // payable due on the day.
        auto pz = [](const char *cislo, const char *smer, double celkem, const char *stav,
                     QVariant splatnost) {
            return TRow{{"DoklSRada", "FAV"},
                        {"DoklSCislo", cislo},
                        {"DokladS", QStringLiteral("FAV") + cislo},
                        {"SmerPlatby", smer},
                        {"CelkemVlastni", celkem},
                        {"StavUhrad", stav},
                        {"DatumSpl", splatnost},
                        {"Stornovano", false}};
        };
        TRow r1 = pz("0001", "P", 1000, "N", D(3, 10));
        r1["ZalohyVlastni"] = 100.0;
        r1["UhrazVlastni"] = 200.0;
        TRow r3 = pz("0003", "P", 300, "N", D(3, 1));
        r3["Stornovano"] = true;
        TRow r5 = pz("0005", "P", 800, "C", D(4, 30));
        r5["UhrazenoDriveVlastni"] = 300.0;
        Zapis("CPZ.DB", {r1, pz("0002", "P", 500, "C", D(3, 17)), r3, pz("0004", "P", 400, "U", D(3, 1)), r5,
                         pz("0006", "V", 250, "N", D(3, 15))});

        auto pokl = [](const char *rada, int cislo, const char *smer, QVariant den, double castka,
                       const char *sloupec) {
            return TRow{{"DoklRada", rada},        {"DoklCislo", QString::number(cislo)},
                        {"KdyUcPripad", den},      {"SmerPlatby", smer},
                        {"CastkaVlastni", castka}, {"Sloupec", sloupec}};
        };
        TRow k4 = pokl("P", 4, "P", D(3, 15), 1000, "01");
        k4["Druh"] = QStringLiteral("PS");
        TRow k6 = pokl("P", 6, "P", D(3, 15), 70, "01");
        k6["DokladS"] = QStringLiteral("FAV0001");
        Zapis("CPOKL.DB", {pokl("P", 1, "P", D(3, 15), 100, "01"), pokl("P", 2, "P", D(3, 5), 200, "01"),
                           pokl("P", 3, "P", D(1, 10), 400, "01"), k4, pokl("P", 5, "P", D(3, 15), 50, "XX"),
                           k6, pokl("P", 7, "V", D(3, 15), 30, "01"), pokl("P", 8, "P", D(3, 16), 20, "01"),
                           pokl("PE", 1, "P", D(3, 15), 60, "01")});

        Zapis("CBANKA.DB",
              {{{"DoklRada", "B"}, {"DoklCislo", "1"}}, {{"DoklRada", "BE"}, {"DoklCislo", "1"}}});
        Zapis("CBANKAP.DB", {{{"DoklRada", "B"},
                              {"DoklCislo", "1"},
                              {"Klic", 1},
                              {"SmerPlatby", "P"},
                              {"CastkaVlastni", 5000.0}},
                             {{"DoklRada", "B"},
                              {"DoklCislo", "1"},
                              {"Klic", 2},
                              {"SmerPlatby", "V"},
                              {"CastkaVlastni", 1200.0}},
                             {{"DoklRada", "BE"},
                              {"DoklCislo", "1"},
                              {"Klic", 1},
                              {"SmerPlatby", "P"},
                              {"CastkaVlastni", 300.0}}});
    }

    // Runs the routine at the date; the fields of its one row by name.
    std::map<QString, QVariant> Prehled(TDateTime datum, QString *selection = nullptr) {
        std::map<QString, QVariant> values;
        TReportRun rec(Definice());
        rec.BeginRun();
        rec.SourceName = QStringLiteral("quRychlyPrehled");
        TrppInfo info;
        info.Report = &rec;
        info.DatumDo = datum;
        const TReportType *type = ReportTypes().Find(20001);
        EXPECT_TRUE(type && type->Routine == &RychlyPrehled);
        EXPECT_TRUE(RychlyPrehled(info));
        if (info.DataSet) {
            EXPECT_EQ(AuxDataSource().DataSet(), info.DataSet);
            EXPECT_TRUE(info.DataSetNames.contains(QStringLiteral("quRychlyPrehled")));
            EXPECT_EQ(info.DataSet->RecordCount(), 1);
            for (TField *field : info.DataSet->Fields())
                values[field->FieldName()] = field->AsVariant();
        }
        EXPECT_EQ(rec.AfterLoadedHook, &FillLogoAndLabels);
        if (selection)
            *selection = info.Selection;
        rec.EndRun();
        return values;
    }
    TReportRec &Definice() {
        TReportRec *rec = RychlyPrehledDefinice();
        if (!rec)
            throw std::runtime_error("no quick overview");
        return *rec;
    }
};

// The date given, or without one the program's today (its clock fixed here on that day).
TEST_F(QuickOverviewTest, EveryColumnIsItsSumAtTheDate) {
    Jednotka();
    SetApplicationClock(QDateTime(QDate(2024, 3, 15), QTime(23, 59)));
    const auto hodiny = qScopeGuard([] { SetApplicationClock(QDateTime()); });
    for (const auto &[kind, datum] :
         {std::pair{"J", TDateTime::encodeDate(2024, 3, 15)},
          std::pair{"P", TDateTime::encodeDate(2024, 3, 15)}, std::pair{"P", TDateTime()}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(double(datum)).toStdString());
        typ = QLatin1String(kind);
        const bool podvojne = typ == u"P";
        QString selection;
        std::map<QString, QVariant> row = Prehled(datum, &selection);
        const std::map<QString, double> expected = {
            {"pohCelkem", 1700},
            {"pohPoSpl", 700},
            {"pohSplBrzy", 500},
            {"zavCelkem", 250},
            {"zavPoSpl", 250},
            {"zavSplBrzy", 250},
            {"poklPrij", 1900},
            {"poklVyd", 30},
            {"poklValPrij", 60},
            {"poklValVyd", 0},
            {"bankaPrij", 5300},
            {"bankaVyd", 1200},
            {"bankaDevPrij", 300},
            {"bankaDevVyd", 0},
            {"obrDPoklPrij", podvojne ? 210.0 : 160.0},
            {"obrMPoklPrij", podvojne ? 410.0 : 360.0},
            {"obrRPoklPrij", podvojne ? 810.0 : 760.0},
            {"obrDFakPrij", 0},
            {"obrRPFFakPrij", 0},
        };
        for (const auto &[column, value] : expected) {
            ASSERT_TRUE(row.count(column)) << column.toStdString();
            EXPECT_FALSE(row[column].isNull()) << column.toStdString();
            EXPECT_DOUBLE_EQ(row[column].toDouble(), value) << column.toStdString();
        }
        EXPECT_EQ(row[QStringLiteral("dnyBlizSpl")].toString(), QStringLiteral("3 dny"));
        EXPECT_EQ(row[QStringLiteral("DatumDo")].toDate(), QDate(2024, 3, 15));
        EXPECT_EQ(row.size(), 28u);
        EXPECT_EQ(selection, QStringLiteral("Všechny záznamy\r\nk 15.3.2024"));
    }
}

// A unit without documents gives zeros, never Null.
TEST_F(QuickOverviewTest, AnEmptyUnitGivesZeros) {
    std::map<QString, QVariant> row = Prehled(TDateTime::encodeDate(2024, 3, 15));
    for (const char *column : {"pohCelkem", "zavSplBrzy", "poklPrij", "bankaDevVyd", "obrRPoklPrij"}) {
        EXPECT_FALSE(row[QLatin1String(column)].isNull()) << column;
        EXPECT_EQ(row[QLatin1String(column)].toDouble(), 0.0) << column;
    }
}

// The shipped definition offers all records and the period's end; previewed, its page shows the
// amounts and the date.
TEST_F(QuickOverviewTest, ShippedDefinitionPreviewsTheOverview) {
    Jednotka();
    TReportRec &rec = Definice();
    EXPECT_EQ(rec.ReportType(), 20001);
    EXPECT_EQ(rec.Group()->FolderPath(),
              ReportGroups()->FindGroup(QStringLiteral("Ucetnictvi"))->FolderPath());
    TExIniFile ini(rec.FileName());
    for (const char *key : {"Aktualni", "Oznacene", "PodleFiltru"})
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Nastaveni"), QLatin1String(key), 1), 0) << key;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Nastaveni"), QStringLiteral("Vsechny"), 1), 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Obdobi"), QStringLiteral("DatumDo"), QString()),
              QStringLiteral("Do"));

    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    RunReport(rec, {0, QString(), 1, QString(), QStringLiteral("15.3.2024"), 0});
    const QStringList texts = PreviewTexts();
    ASSERT_FALSE(texts.isEmpty());
    // The thousands separator is a no-break space.
    const QString page = texts.join(u'\n').replace(QChar(0xA0), u' ');
    for (const char *text :
         {"Rychlý přehled", "k 15.3.2024", "1 700,00", "5 300,00", "1 900,00", "(do 3 dny)"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
    EXPECT_EQ(LeftTemplates(), QStringList());
}

} // namespace
