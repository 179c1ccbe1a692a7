// The lists of the document agendas over a small household unit: each list's rows and their order
// (fixed or the agenda table's current index), the joined series and partner, the receivables
// and payables by their state, and the titles the lists of receivables and payables put into
// their template.

#include "ReportDataFixture.h"

#include "lib/LibReportFunctions.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportPdf.h"
#include "reportdata/AgendaLists.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"

#include <QtCore/QDate>
#include <QtCore/QProcess>

namespace {

// Seeds the same small set of agenda tables before each test. The rows are built so that a wrong
// sort key, a missing join or a wrong filter changes the expected list: document numbers mostly
// run against dates, some series have no name, and due dates lie on both sides of today.
class AgendaListsTest : public ReportDataTest {
protected:
    void SetUp() override {
        // The unit's kind is chosen before the base SetUp runs. H is the household kind, and the
        // titles expected further down depend on it.
        typ = QStringLiteral("H");
        ReportDataTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // seeding would go on over a half-prepared unit.
        if (HasFatalFailure())
            return;
        // Three days is the limit for the list Splatné brzy: PZ0003, due in two days, falls inside
        // it.
        SetFirma("BlizkaSplat", 3);
        // PX and PF are used by documents below but are not defined here, so the joined series
        // name must come out empty for them and their rows must still be listed.
        ZapisL("LDOKLADY.DB", {{{"Rada", "PO"}, {"Nazev", "Pokladna"}, {"Agenda", "P"}},
                               {{"Rada", "BA"}, {"Nazev", "Banka"}, {"Agenda", "B"}},
                               {{"Rada", "PZ"}, {"Nazev", "Plánované"}, {"Agenda", "PZ"}}});
        ZapisL("LADRESY.DB", {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}}});
        // PO0002 is dated before PO0001, and PX0001 before both. The expected order PO0002,
        // PO0001, PX0001 therefore shows that the series goes first and the date second, ahead of
        // the number.
        ZapisC("CPOKL.DB",
               {Doklad("PO", "0002", "KdyUcPripad", D(3, 10)), Doklad("PO", "0001", "KdyUcPripad", D(3, 12)),
                Doklad("PX", "0001", "KdyUcPripad", D(3, 1))});
        ZapisC("CBANKA.DB", {Doklad("BA", "0002", "KdyVystaveno", D(3, 5)),
                             Doklad("BA", "0001", "KdyVystaveno", D(3, 9))});
        // The first item belongs to a BA statement but refers to a PZ document, so the expected
        // name Plánované proves that the join uses the item's DoklSRada. The second has no such
        // series and gets an empty name. Klic runs against the statement numbers, so sorting by it
        // alone would swap the rows.
        ZapisC("CBANKAP.DB", {{{"DoklRada", "BA"},
                               {"DoklCislo", "0001"},
                               {"Klic", 2},
                               {"DoklSRada", "PZ"},
                               {"DokladS", "PZ0001"}},
                              {{"DoklRada", "BA"}, {"DoklCislo", "0002"}, {"Klic", 1}, {"DokladS", "X"}}});
        // Number order and due-date order are opposite here, which tells the fixed list 2300 from
        // 2301, the one following the index.
        ZapisC("CPREPR.DB",
               {Doklad("PP", "0002", "DatumSpl", D(3, 15)), Doklad("PP", "0001", "DatumSpl", D(3, 20))});
        // The dates fall as the numbers rise, so order by date gives 0003, 0002, 0001.
        TPole v = Doklad("UO", "0001", "KdyUcPripad", D(3, 31)),
              p = Doklad("UO", "0002", "KdyUcPripad", D(3, 30)),
              w = Doklad("UO", "0003", "KdyUcPripad", D(3, 29));
        // Two documents share type V so that the order within a type shows too: by type, P comes
        // first with 0002, then V by date with 0003 and 0001.
        v["TypUzavOp"] = w["TypUzavOp"] = "V";
        p["TypUzavOp"] = "P";
        ZapisC("CUZAVOP.DB", {v, p, w});
        // The state lists depend on the current day, so due dates are offsets from today; fixed
        // dates would move from one list to another as time passes.
        const QDate dnes = QDate::currentDate();
        const auto pz = [&](const char *rada, const char *cislo, QVariant vystaveno, int splatnost,
                            const char *stav, bool storno, const char *smer, double uhrazeno,
                            const char *text) {
            // Celkem is 100 in every row, so only a payment of 100 sets the paid-all flag. PZ0002
            // with 50 paid stays open.
            const bool vse = uhrazeno == 100.0;
            return TPole{{"DoklSRada", rada},
                         {"DoklSCislo", cislo},
                         {"DokladS", QString::fromLatin1(rada) + QLatin1String(cislo)},
                         {"KdyVystaveno", vystaveno},
                         {"DatumSpl", dnes.addDays(splatnost)},
                         {"StavUhrad", stav},
                         {"Stornovano", storno},
                         {"UhrazenoVse", vse},
                         {"SmerPlatby", smer},
                         {"Mena", "CZK"},
                         {"Firma", "ABC"},
                         {"Text", text},
                         {"Celkem", 100.0},
                         {"CelkemVlastni", 100.0},
                         {"Uhrazeno", uhrazeno},
                         {"UhrazVlastni", uhrazeno}};
        };
        // Text runs from E down to A, so ixText gives the reverse of this order. PZ0004 is long
        // overdue but paid, and PF0001 is overdue but cancelled; each tests an exclusion that the
        // due date alone would not make.
        ZapisC("CPZ.DB", {pz("PZ", "0001", D(3, 1), -5, "N", false, "P", 0, "E"),
                          pz("PZ", "0002", D(3, 2), 0, "C", false, "V", 50, "D"),
                          pz("PZ", "0003", D(3, 3), 2, "N", false, "P", 0, "C"),
                          pz("PZ", "0004", D(3, 4), -10, "U", false, "P", 100, "B"),
                          pz("PF", "0001", D(2, 28), -1, "N", true, "P", 0, "A")});
    }
    // The name of the date field is a parameter because the agendas keep their date under
    // different names.
    static TPole Doklad(const char *rada, const char *cislo, const char *datumPole, QVariant datum) {
        return TPole{{"DoklRada", rada},
                     {"DoklCislo", cislo},
                     {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)},
                     {datumPole, datum}};
    }
    // Runs the routine as a definition of that name would.
    bool SpustSestavu(TReportProc routine, const char *nazev) {
        // The parsed name stays in definice, where the routine and the title step find it. EXPECT
        // is used because ASSERT cannot return from a function with a bool result.
        EXPECT_TRUE(definice.ParseFileName(QStringLiteral("27AA@") + QString::fromUtf8(nazev) +
                                           QStringLiteral(".rep")));
        return Spust(routine, QStringLiteral("quSeznam"));
    }
};

// Every list in its order: the fixed fields, or the agenda table's current index for the lists
// that follow the window; the series or the partner joined.
TEST_F(AgendaListsTest, ListsInTheirOrderWithTheJoinedSeries) {
    // Both indexes stay set for all the cases, so the lists of fixed order must also prove that
    // they ignore them: 2300 still begins with PP0001 while 2301 begins with PP0002.
    c->taPrevPrik->SetIndexName(QStringLiteral("ixDatumSpl"));
    c->taPZ->SetIndexName(QStringLiteral("ixText"));
    const struct {
        const char *popis;
        TReportProc routine;
        QStringList pole;
        // Field values joined by a bar in the order of pole; nothing after the last bar means that
        // the join found no name.
        QStringList radky;
        TAfterLoadedHook titulek;
        // The data set name expected after the run. 2703 and 2704 must end with their own names
        // although quSeznam is passed to them too.
        const char *dotaz;
    } cases[] = {
        {"2002 cash",
         &SeznamPokladna,
         {"Doklad", "Nazev"},
         {"PO0002|Pokladna", "PO0001|Pokladna", "PX0001|"},
         &FillLogoAndLabels,
         "quSeznam"},
        {"2100 statements",
         &SeznamBanka,
         {"Doklad", "Nazev"},
         {"BA0002|Banka", "BA0001|Banka"},
         &NastavNazevPZ,
         "quSeznam"},
        {"2102 statements", &SeznamBankaVypisy, {"Doklad"}, {"BA0002", "BA0001"}, &NastavNazevPZ, "quSeznam"},
        {"2140 statement items",
         &SeznamBankaPolozky,
         {"DokladS", "Doklad", "Nazev"},
         {"PZ0001|BA0001|Plánované", "X|BA0002|"},
         &FillLogoAndLabels,
         "quSeznam"},
        {"2300 orders", &SeznamPrevPrik, {"Doklad"}, {"PP0001", "PP0002"}, &FillLogoAndLabels, "quSeznam"},
        {"2301 orders by the index",
         &SeznamPrevPrikIndex,
         {"Doklad"},
         {"PP0002", "PP0001"},
         &FillLogoAndLabels,
         "quSeznam"},
        {"2500 closing",
         &SeznamUzavOp,
         {"Doklad"},
         {"UO0003", "UO0002", "UO0001"},
         &FillLogoAndLabels,
         "quSeznam"},
        {"2501 closing by type",
         &SeznamUzavOpTyp,
         {"Doklad"},
         {"UO0002", "UO0003", "UO0001"},
         &FillLogoAndLabels,
         "quSeznam"},
        {"2701 overdue receivables",
         &SeznamPZPoSplatnosti,
         {"DokladS", "Nazev"},
         {"PZ0001|Alfa s.r.o."},
         &FillLogoAndLabels,
         "quSeznam"},
        {"2702 by date",
         &SeznamPZ,
         {"DokladS", "Nazev"},
         {"PF0001|", "PZ0001|Plánované", "PZ0002|Plánované", "PZ0003|Plánované", "PZ0004|Plánované"},
         &FillLogoAndLabels,
         "quSeznam"},
        {"2703 planned",
         &SeznamPZPlanovane,
         {"DokladS"},
         {"PZ0001", "PF0001", "PZ0002", "PZ0003"},
         &NastavNazevPlanovane,
         "PrijVydP"},
        {"2704 by direction",
         &SeznamPZStavSmer,
         {"DokladS"},
         {"PZ0004", "PZ0001", "PF0001", "PZ0003", "PZ0002"},
         &NastavNazevStav,
         "PrijVydS"},
        {"2705 by series",
         &SeznamPZRada,
         {"DokladS"},
         {"PF0001", "PZ0001", "PZ0002", "PZ0003", "PZ0004"},
         &FillLogoAndLabels,
         "quSeznam"},
        {"2706 by the index",
         &SeznamPZIndex,
         {"DokladS"},
         {"PF0001", "PZ0004", "PZ0003", "PZ0002", "PZ0001"},
         &FillLogoAndLabels,
         "quSeznam"},
    };
    // The lists of receivables differ in what they leave out. 2701 drops PZ0002, due today, while
    // 2703 keeps it and also the cancelled PF0001, dropping only the paid PZ0004. 2704 sorts by
    // direction and then by due date, so PZ0002 with V comes last although PZ0003 is due later.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quSeznam")));
        EXPECT_EQ(Radky(info.DataSet, k.pole), k.radky);
        EXPECT_EQ(run.AfterLoadedHook, k.titulek);
        EXPECT_EQ(info.DataSetNames, QStringList{QLatin1String(k.dotaz)});
    }
}

// Receivables and payables by the definition's name: unpaid, overdue (due today included) and
// due within the unit's days; any other name lists them all.
TEST_F(AgendaListsTest, ReceivablesByTheStateTheDefinitionNames) {
    // PZ0002, due today, belongs to both the overdue and the soon-due list. PF0001 is cancelled
    // and appears only when the name matches no state.
    const struct {
        const char *nazev;
        QStringList radky;
    } cases[] = {
        {"Neuhrazené", {"PZ0001", "PZ0002", "PZ0003"}},
        {"Po splatnosti", {"PZ0001", "PZ0002"}},
        {"Splatné brzy", {"PZ0002", "PZ0003"}},
        {"Všechny", {"PF0001", "PZ0001", "PZ0002", "PZ0003", "PZ0004"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.nazev);
        ASSERT_TRUE(SpustSestavu(&SeznamPZStav, k.nazev));
        EXPECT_EQ(Radky(info.DataSet, {"DokladS"}), k.radky);
        EXPECT_EQ(run.AfterLoadedHook, &NastavNazevPZ);
    }
}

// The title by the unit's kind and the definition's name; the title steps write it into the
// template's label NazevSestavy.
TEST_F(AgendaListsTest, TitlesOfReceivablesAndPayables) {
    // Kinds P and J speak of receivables and payables, H of planned income and expenditure. A name
    // outside the three states gives an empty title.
    const struct {
        const char *typ;
        const char *nazev;
        const char *titulek;
    } cases[] = {
        {"H", "Neuhrazené", "Nezaplacené plánované příjmy a výdaje"},
        {"P", "Neuhrazené", "Nezaplacené pohledávky a závazky"},
        {"H", "Po splatnosti", "Plánované příjmy a výdaje po splatnosti"},
        {"J", "Splatné brzy", "Pohledávky a závazky splatné brzy"},
        {"J", "Výpis", ""},
    };
    for (const auto &k : cases)
        EXPECT_EQ(NazevPZ(QLatin1String(k.typ), QString::fromUtf8(k.nazev)), QString::fromUtf8(k.titulek))
            << k.typ << " " << k.nazev;

    TReportTemplate form;
    // The raw pointer is kept only to read the caption; ownership passes to the band through the
    // unique_ptr below, so nothing here may delete the label.
    auto *label = new TReportLabel;
    label->Name = QStringLiteral("NazevSestavy");
    // Differs from every expected title, so a step that wrote nothing would fail the first check.
    label->Caption = QStringLiteral("Sestava");
    form.AddBand(TBandKind::Title, QStringLiteral("Titul"))
        ->AddElement(std::unique_ptr<TReportElement>(label));
    ASSERT_TRUE(definice.ParseFileName(QStringLiteral("27AA@Po splatnosti.rep")));
    NastavNazevPZ(run, form);
    EXPECT_EQ(label->Caption, QStringLiteral("Plánované příjmy a výdaje po splatnosti"));
    // The definition is still named Po splatnosti, yet this step and the next must write their own
    // titles regardless of it. Each check follows its step at once because the next one overwrites
    // the caption.
    NastavNazevStav(run, form);
    EXPECT_EQ(label->Caption, QStringLiteral("Stav příjmů a výdajů"));
    NastavNazevPlanovane(run, form);
    EXPECT_EQ(label->Caption, QStringLiteral("Planované příjmy a výdaje"));
}

// The shipped definitions of receivables and payables by state share one template; previewed,
// each shows its own rows under the title its name gives.
TEST_F(AgendaListsTest, ShippedStateListsPreviewUnderTheirTitles) {
    const struct {
        const char *nazev;
        const char *titulek;
        std::vector<const char *> doklady;
        std::vector<const char *> chybi;
    } cases[] = {
        {"Neuhrazené",
         "Nezaplacené plánované příjmy a výdaje",
         {"PZ0001", "PZ0002", "PZ0003"},
         {"PZ0004", "PF0001"}},
        {"Po splatnosti",
         "Plánované příjmy a výdaje po splatnosti",
         {"PZ0001", "PZ0002"},
         {"PZ0003", "PZ0004"}},
        {"Splatné brzy",
         "Plánované příjmy a výdaje splatné brzy",
         {"PZ0002", "PZ0003"},
         {"PZ0001", "PZ0004"}},
    };
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    const TReportGroup *group = ReportGroups()->FindGroup(QStringLiteral("PohledavkyZavazky"));
    ASSERT_TRUE(group);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.nazev);
        // Reset for each case, so a definition found earlier cannot stand in for one that is
        // missing.
        TReportRec *rec = nullptr;
        for (const auto &r : group->Definitions())
            if (r->GetNazev() == QString::fromUtf8(k.nazev))
                rec = r.get();
        ASSERT_TRUE(rec);
        // All three definitions have the same type, which leaves the name as the thing that
        // selects rows and title.
        EXPECT_EQ(rec->ReportType(), 2700);
        // The two empty strings after the 1 stand where the period's start and end would go; these
        // lists are run without a period.
        RunReport(*rec, {0, QString(), 1, QString(), QString(), 0});
        ASSERT_FALSE(m_previews->shown.empty());
        const QString text = PdfText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.titulek))) << text.toStdString();
        for (const char *d : k.doklady)
            EXPECT_TRUE(text.contains(QLatin1String(d))) << d << "\n" << text.toStdString();
        // Absent numbers matter as much as present ones: a run that ignored the name and listed
        // everything would pass the loop above.
        for (const char *d : k.chybi)
            EXPECT_FALSE(text.contains(QLatin1String(d))) << d << "\n" << text.toStdString();
    }
    EXPECT_EQ(LeftTemplates(), QStringList());
}

} // namespace
