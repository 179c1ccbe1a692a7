// The run of a report definition: range and period conditions, source queries with their
// placeholders and parameters, the designer dialog's events (selection, margins, small format),
// copies, the design run with its backup and renamed definition, what stops a run, and the output
// of a run and its datasets as the template finds them.

#include "ReportRunFixture.h"

#include "forms/Pohledy.h"
#include "lib/FFilter.h"
#include "lib/MarkedRows.h"
#include "lib/SqlTexts.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDateTimeFields.h"
#include "platform/db/TNumericFields.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/sql/TQuery.h"
#include "reports/AutoReport.h"
#include "reports/ReportFiles.h"
#include "reports/ReportRun.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "tests/support/ScopedProvider.h"
#include "tests/support/TestTables.h"

namespace {

// The placeholders of a source SQL: the first kind that occurs, every occurrence.
TEST(ReportRunTexts, SubstituteRange) {
    const struct {
        const char *sql;
        const char *range;
        const char *expected;
    } cases[] = {
        {"SELECT * FROM CPOKL %%WhereRozsah", "(DoklCislo IN ('1',\r\n'2'))",
         "SELECT * FROM CPOKL WHERE (DoklCislo IN ('1',\r\n'2'))"},
        {"SELECT * FROM CPOKL %%WhereRozsah ORDER BY Doklad", "", "SELECT * FROM CPOKL  ORDER BY Doklad"},
        {"SELECT * FROM CPOKL WHERE A=1 %%Rozsah", "(B=2)", "SELECT * FROM CPOKL WHERE A=1 and (B=2)"},
        {"X %%Rozsah Y %%Rozsah Z %%WhereRozsah", "(C)", "X and (C) Y and (C) Z %%WhereRozsah"},
        {"X %%WhereRozsah Y %%WhereRozsah", "(C)", "X WHERE (C) Y WHERE (C)"},
        {"SELECT 1", "(C)", "SELECT 1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TReportRec::SubstituteRange(QString::fromUtf8(c.sql), QString::fromUtf8(c.range)),
                  QString::fromUtf8(c.expected))
            << c.sql;
}

// [Obdobi] on the marked-records table: one key gives a caption in words, several the condition
// itself; keys that name no field are left out of the conditions.
TEST_F(ReportRunTest, PeriodConditions) {
    const QString label = c->taPokladna->FieldByName(QStringLiteral("KdyVystaveno"))->DisplayLabel();
    const struct {
        const char *obdobi;
        bool od, doFlag;
        QString filter, sql, caption;
    } cases[] = {
        {"KdyVystaveno=OdDo", true, true, "(KdyVystaveno>='01.01.2024')and(KdyVystaveno<='31.03.2024')",
         "(KdyVystaveno>='01/01/2024')and(KdyVystaveno<='03/31/2024')",
         QStringLiteral("Období 1.1.2024 až 31.3.2024 (%1)").arg(label)},
        {"KdyVystaveno=OdDo", true, false, "(KdyVystaveno>='01.01.2024')", "(KdyVystaveno>='01/01/2024')",
         QStringLiteral("Období od 1.1.2024 (%1)").arg(label)},
        {"KdyVystaveno=OdDo", false, true, "(KdyVystaveno<='31.03.2024')", "(KdyVystaveno<='03/31/2024')",
         QStringLiteral("Období do 31.3.2024 (%1)").arg(label)},
        {"KdyVystaveno=OdDo", false, false, "", "", ""},
        {"KdyVystaveno=Do", true, false, "", "", ""},
        {"KdyVystaveno=Od\r\nKdyUcPripad=Do\r\nNic=OdDo", true, true,
         "(KdyVystaveno>='01.01.2024')and(KdyUcPripad<='31.03.2024')",
         "(KdyVystaveno>='01/01/2024')and(KdyUcPripad<='03/31/2024')",
         "(KdyVystaveno>='01.01.2024')and(KdyUcPripad<='31.03.2024')"},
        {"", true, true, "", "", ""},
    };
    int n = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.obdobi);
        const QString name = QStringLiteral("09SS@Období %1.txt").arg(++n);
        TReportRun rec(
            Definition(QStringLiteral("Pokladna"), name,
                       QByteArray("[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\n[Obdobi]\r\n") +
                           k.obdobi + "\r\n"));
        rec.MarkedSource = c->taPokladna;
        QString filter, sql, caption;
        rec.PeriodConditions(TDateTime::encodeDate(2024, 1, 1), TDateTime::encodeDate(2024, 3, 31), k.od,
                             k.doFlag, filter, sql, caption);
        EXPECT_EQ(filter, k.filter);
        EXPECT_EQ(sql, k.sql);
        EXPECT_EQ(caption, k.caption);
    }
}

// Source queries: a failing one shows its error and the next Data section follows; the
// parameters of "<Zdroj>Parametry" take the period as dates; the range enters through the
// placeholder: the period for all records, the marks, the current record (a key with a quote
// in it is one literal). The queries and the automatic template go when the run ends.
TEST_F(ReportRunTest, SourceQueriesWithPlaceholdersAndParameters) {
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba leden", "100", "P"},
              {"P", "0002", "P0002", "5.2.2024", "Nákup únor", "40", "V"},
              {"P", "O'Neil", "PONEIL", "7.3.2024", "Tržba březen", "300", "P"},
              {"P", "0004", "P0004", "9.4.2024", "Duben", "1", "P"}});
    TReportRun rec(Definition(
        QStringLiteral("Pokladna"), QStringLiteral("08SS@Dotazy.txt"),
        "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\n"
        "[Obdobi]\r\nKdyVystaveno=OdDo\r\n"
        "[Data1]\r\nZdroj=qChyba\r\nDatabase=VarnelCS\r\n"
        "[Data2]\r\nZdroj=qObdobi\r\nDatabase=VarnelCS\r\n"
        "[Data3]\r\nZdroj=qPokl\r\nDatabase=VarnelCS\r\n"
        "[qChyba]\r\nSELECT Neni FROM CPOKL\r\n\r\n"
        "[qObdobi]\r\nSELECT Doklad FROM CPOKL\r\nWHERE KdyVystaveno >= :Od AND KdyVystaveno <= :Do\r\n\r\n"
        "[qObdobiParametry]\r\nOd=Od\r\nDo=Do\r\n"
        "[qPokl]\r\nSELECT Doklad, DoklRada, DoklCislo, KdyVystaveno FROM CPOKL %%WhereRozsah\r\n\r\n"
        "[Vzhled]\r\nSloupce=Doklad\r\n"));
    const auto doklady = [](TQuery *query) {
        QStringList values;
        for (query->First(); !query->Eof(); query->Next())
            values << query->FieldByName(QStringLiteral("Doklad"))->AsString();
        return values;
    };
    const auto prepare = [&](int kind, QString &templatePath) {
        bool present = true;
        return rec.Prepare(0, kind, TDateTime::encodeDate(2024, 1, 1), TDateTime::encodeDate(2024, 3, 31),
                           true, true, 1, {10, 10, 10, 10}, templatePath, present);
    };

    rec.BeginRun();
    QString templatePath;
    m_boxes.push(IDOK);
    ASSERT_TRUE(prepare(0, templatePath));
    ASSERT_EQ(m_boxes.texts().size(), 1) << "the failing query's error";
    // The error names the field; its statement goes to the log, never into the box.
    EXPECT_TRUE(m_boxes.texts()[0].contains(QStringLiteral("Neni"))) << m_boxes.texts()[0].toStdString();
    EXPECT_FALSE(m_boxes.texts()[0].contains(QStringLiteral("SELECT"))) << m_boxes.texts()[0].toStdString();
    ASSERT_EQ(rec.AuxQueries.size(), 2u);
    TQuery *obdobi = rec.AuxQueries[0];
    EXPECT_EQ(obdobi->objectName(), QStringLiteral("qObdobi"));
    EXPECT_EQ(obdobi->ParamByName(QStringLiteral("Od")).Value(), QVariant(QDate(2024, 1, 1)));
    EXPECT_EQ(obdobi->ParamByName(QStringLiteral("Do")).Value(), QVariant(QDate(2024, 3, 31)));
    EXPECT_EQ(doklady(obdobi), QStringList({"P0001", "P0002", "PONEIL"}));
    EXPECT_EQ(doklady(rec.AuxQueries[1]), QStringList({"P0001", "P0002", "PONEIL"}));
    EXPECT_EQ(AuxDataSource().DataSet(), rec.AuxQueries[1].data());
    EXPECT_EQ(rec.Selection,
              QStringLiteral("Všechny záznamy\r\nObdobí 1.1.2024 až 31.3.2024 (%1)")
                  .arg(c->taPokladna->FieldByName(QStringLiteral("KdyVystaveno"))->DisplayLabel()));
    EXPECT_TRUE(QFileInfo::exists(templatePath));
    const QPointer<TQuery> kept = rec.AuxQueries[1];
    rec.EndRun();
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(AuxDataSource().DataSet(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(templatePath));
    EXPECT_FALSE(rec.Running());

    // The marked records: the first and the last in key order (the quoted key).
    c->taPokladna->First();
    c->taPokladna->MarkedRows()->SetCurrentMarked(true);
    c->taPokladna->Last();
    c->taPokladna->MarkedRows()->SetCurrentMarked(true);
    rec.BeginRun();
    m_boxes.push(IDOK);
    ASSERT_TRUE(prepare(2, templatePath));
    EXPECT_EQ(doklady(rec.AuxQueries[1]), QStringList({"P0001", "PONEIL"}));
    EXPECT_EQ(rec.Selection, QStringLiteral("Označené záznamy"));
    rec.EndRun();
    c->taPokladna->MarkedRows()->Clear();

    // The current record, whose key holds a quote.
    ASSERT_TRUE(c->taPokladna->Locate(QStringLiteral("Doklad"), QStringLiteral("PONEIL")));
    rec.BeginRun();
    m_boxes.push(IDOK);
    ASSERT_TRUE(prepare(1, templatePath));
    EXPECT_EQ(doklady(rec.AuxQueries[1]), QStringList({"PONEIL"}));
    EXPECT_EQ(rec.Selection, QStringLiteral("Aktuální záznam"));
    rec.EndRun();
    EXPECT_TRUE(LeftTemplates().isEmpty());
}

// The designer dialog's events: the selection label, the printer's margins unless the template
// keeps its own, a small format placed on the page (margins not clamped, a negative one is
// drawn), and the display formats the query takes over.
TEST_F(ReportRunTest, SelectionMarginsSmallFormatAndFormats) {
    const auto report = [] {
        auto t = std::make_unique<TReportTemplate>();
        t->Width = 297;
        t->Length = 210;
        TReportBand *header = t->AddBand(TBandKind::PageHeader, QStringLiteral("ZahlaviStrany"));
        auto *selection = static_cast<TReportLabel *>(header->AddElement(std::make_unique<TReportLabel>()));
        selection->Name = QStringLiteral("PodminkaVyberu");
        TReportBand *detail = t->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
        auto *text = static_cast<TReportLabel *>(detail->AddElement(std::make_unique<TReportLabel>()));
        text->Name = QStringLiteral("Text");
        text->Caption = QStringLiteral("obálka");
        return t;
    };
    TReportRec definice;
    TReportRun rec(definice);
    rec.SetSelection(QStringLiteral("Označené záznamy"), {12, 14, 16, 18});
    auto plain = report();
    rec.AfterReportLoaded(*plain);
    EXPECT_EQ(plain->Find<TReportLabel>(QStringLiteral("PodminkaVyberu"))->Caption,
              QStringLiteral("Označené záznamy"));
    EXPECT_EQ(
        (std::array<double, 4>{plain->LeftMargin, plain->TopMargin, plain->RightMargin, plain->BottomMargin}),
        (std::array<double, 4>{12, 14, 16, 18}));
    rec.MarginsFromTemplate = true;
    auto own = report();
    own->LeftMargin = 3;
    rec.AfterReportLoaded(*own);
    EXPECT_EQ(own->LeftMargin, 3);

    const struct {
        int position, width;
        std::array<double, 4> margins; // left, top, right, bottom
    } cases[] = {
        {2, 220, {77, 50, 0, 50}},  {1, 220, {77, 0, 0, 100}},   {3, 220, {0, 100, 77, 0}},
        {0, 220, {10, 10, 10, 10}}, {2, 400, {-103, 50, 0, 50}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.position);
        rec.SmallFormat = {true, 110, k.width, k.position};
        auto small = report();
        rec.AfterReportLoaded(*small);
        EXPECT_EQ((std::array<double, 4>{small->LeftMargin, small->TopMargin, small->RightMargin,
                                         small->BottomMargin}),
                  k.margins);
        EXPECT_EQ(small->FindBand(QStringLiteral("Detail"))->Height, 110);
        if (k.width == 400) {
            TReportDataSets none;
            TReportGenerator generator(none);
            generator.SetTemplate(std::move(small));
            TReportPageStore pages;
            ASSERT_EQ(generator.Generate(pages), 1);
            bool drawn = false;
            for (const TReportPrimitive &item : pages.Pages().front().items)
                if (item.element == u"Text") {
                    EXPECT_EQ(item.rect.left(), -103);
                    drawn = true;
                }
            EXPECT_TRUE(drawn);
        }
    }

    // Display formats and widths of the run's tables pass to a query's fields of the same names.
    auto *castka = static_cast<TNumericField *>(c->taPokladna->FieldByName(QStringLiteral("CastkaVlastni")));
    castka->SetDisplayFormat(QStringLiteral(",0.00 Kč"));
    castka->SetDisplayWidth(17);
    static_cast<TDateTimeField *>(c->taPokladna->FieldByName(QStringLiteral("KdyVystaveno")))
        ->SetDisplayFormat(QStringLiteral("dd.mm.yy"));
    TQuery query;
    query.SetDatabaseName(QStringLiteral("VarnelCS"));
    query.SQL().SetText(QStringLiteral("SELECT CastkaVlastni, KdyVystaveno, Text FROM CPOKL"));
    query.Open();
    TReportRun run(definice);
    run.DataSets.push_back({QStringLiteral("taPokladna"), c->taPokladna});
    run.PrevezmiFormaty(query);
    auto *copied = qobject_cast<TNumericField *>(query.FieldByName(QStringLiteral("CastkaVlastni")));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->DisplayFormat(), QStringLiteral(",0.00 Kč"));
    EXPECT_EQ(copied->DisplayWidth(), 17);
    EXPECT_EQ(
        qobject_cast<TDateTimeField *>(query.FieldByName(QStringLiteral("KdyVystaveno")))->DisplayFormat(),
        QStringLiteral("dd.mm.yy"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("Text"))->DisplayWidth(),
              c->taPokladna->FieldByName(QStringLiteral("Text"))->DisplayWidth());
}

// Copies: a driver that prints copies gets one job of them, any other one job per copy, none
// for no copies; the default report prints its Kopii the same way.
TEST_F(ReportRunTest, CopiesByThePrintersDriver) {
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba", "100", "P"}});
    FormsHost().Settings().Printers = [] {
        return TPrinterList{{QStringLiteral("Tiskárna A")}, QStringLiteral("Tiskárna A")};
    };
    TReportRec &rec = Definition(QStringLiteral("Pokladna"), QStringLiteral("07SS@Kopie.txt"),
                                 "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\nKopii=2\r\n"
                                 "[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n");
    const struct {
        bool umiKopie;
        int copies;
        std::vector<int> jobs;
    } cases[] = {
        {false, 3, {1, 1, 1}},
        {true, 3, {3}},
        {false, 0, {}},
        {false, -1, {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.umiKopie << " " << k.copies);
        {
            TExIniFile ini(FormsHost().UserIniFileName());
            ini.WriteBool(QStringLiteral("Tiskarna Tiskárna A"), QStringLiteral("UmiKopie"), k.umiKopie);
            ini.UpdateFile();
        }
        jobs.clear();
        RunReport(rec, {1, QString(), k.copies, QString(), QString(), 0});
        EXPECT_EQ(jobs, k.jobs);
        EXPECT_FALSE(TReportRun::Of(rec));
    }
    // The default report of the group prints its copies.
    Definition(QStringLiteral("Pokladna"), QStringLiteral("01SS@15@Seznam pokladních dokladů.txt"),
               "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\nKopii=2\r\n"
               "[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n");
    jobs.clear();
    TiskZakladniSestavy(QStringLiteral("Pokladna"), false);
    EXPECT_EQ(jobs, std::vector<int>({1, 1}));
    EXPECT_TRUE(LeftTemplates().isEmpty());
}

// The default report's range: the current record when the definition says so (marks or not),
// else the marks, else the table's filter, else all records; each previewed with its records
// and selection, the table's filter and current record as they were afterwards.
TEST_F(ReportRunTest, DefaultReportRangeFromMarksAndFilter) {
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba leden", "100", "P"},
              {"P", "0002", "P0002", "5.2.2024", "Nákup únor", "40", "V"},
              {"P", "0003", "P0003", "7.3.2024", "Tržba březen", "300", "P"}});
    main->SaveRozsahTisku(QStringLiteral("1.1.2024"), QStringLiteral("31.12.2024"));
    TFTable &table = *c->taPokladna;
    TFFilter filter;
    filter.Nodes.push_back({QStringLiteral("SmerPlatby"), TFilterOperator::Eq, QStringLiteral("P")});
    filter.Nodes.back().Quoted = true;
    const QString definition = filter.ToDefinition();
    const auto shipped = [&](bool current) {
        const QString name = QStringLiteral("01SS@15@Seznam pokladních dokladů.txt");
        TReportRec &rec = Rescanned(QStringLiteral("Pokladna"), name);
        TExIniFile ini(rec.FileName());
        if (current)
            ini.WriteInteger(QStringLiteral("Nastaveni"), QStringLiteral("RozsahTisku"), 1);
        else
            ini.DeleteKey(QStringLiteral("Nastaveni"), QStringLiteral("RozsahTisku"));
        ini.UpdateFile();
    };
    const struct {
        bool current;
        QStringList marks;
        bool filtered;
        const char *selection;
        QStringList printed;
    } cases[] = {
        // The shipped list groups by direction: the income first.
        {false, {}, false, "Všechny záznamy", {"P0001", "P0003", "P0002"}},
        {false, {}, true, "Podle filtru", {"P0001", "P0003"}},
        {false, {"P0003"}, true, "Označené záznamy", {"P0003"}},
        {false, {"P0001", "P0003"}, false, "Označené záznamy", {"P0001", "P0003"}},
        {true, {"P0003"}, false, "Aktuální záznam", {"P0002"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.selection);
        shipped(k.current);
        table.MarkedRows()->Clear();
        if (k.filtered)
            ASSERT_TRUE(ApplyFilterDefinition(&table, definition, TFilterOptions()));
        else
            ApplyFilterText(&table, QString(), TFilterOptions());
        for (const QString &mark : k.marks) {
            ASSERT_TRUE(table.Locate(QStringLiteral("Doklad"), mark));
            table.MarkedRows()->SetCurrentMarked(true);
        }
        ASSERT_TRUE(table.Locate(QStringLiteral("Doklad"), QStringLiteral("P0002")) || k.filtered);
        const QString current = table.FieldByName(QStringLiteral("Doklad"))->AsString();
        const QString filterBefore = table.Filter();
        const bool filteredBefore = table.Filtered();
        const std::size_t previews = m_previews->shown.size();
        TiskZakladniSestavy(QStringLiteral("Pokladna"), true);
        ASSERT_EQ(m_previews->shown.size(), previews + 1);
        const QStringList selection = PreviewTexts(QStringLiteral("PodminkaVyberu"));
        ASSERT_FALSE(selection.isEmpty());
        EXPECT_TRUE(selection.first().startsWith(QString::fromUtf8(k.selection)))
            << selection.first().toStdString();
        EXPECT_EQ(PreviewTexts(QStringLiteral("Doklad")), k.printed);
        EXPECT_EQ(PreviewTexts(QStringLiteral("NazevSestavy")), QStringList({"Seznam pokladních dokladů"}));
        EXPECT_EQ(table.Filter(), filterBefore);
        EXPECT_EQ(table.Filtered(), filteredBefore);
        EXPECT_FALSE(table.ControlsDisabled());
        // The user's record is current again, so that a print of the current record takes it.
        EXPECT_EQ(table.FieldByName(QStringLiteral("Doklad"))->AsString(), current);
    }
    EXPECT_TRUE(LeftTemplates().isEmpty());
}

// The shipped cash list groups by series and direction: its rows come in that order (then by
// the table's index), so each group prints once, also for the rows of the window's filter.
TEST_F(ReportRunTest, ShippedListPrintsEachGroupOnce) {
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba", "100", "P"},
              {"Q", "0001", "Q0001", "4.1.2024", "Nákup", "40", "V"},
              {"P", "0002", "P0002", "5.1.2024", "Nákup", "30", "V"},
              {"P", "0003", "P0003", "6.1.2024", "Tržba", "300", "P"},
              {"Q", "0002", "Q0002", "7.1.2024", "Tržba", "20", "P"},
              {"P", "0004", "P0004", "8.1.2024", "Nákup", "10", "V"}});
    main->SaveRozsahTisku(QStringLiteral("1.1.2024"), QStringLiteral("31.12.2024"));
    TFTable &table = *c->taPokladna;
    TFFilter filter;
    filter.Nodes.push_back({QStringLiteral("Text"), TFilterOperator::Eq, QStringLiteral("Nákup")});
    filter.Nodes.back().Quoted = true;
    const struct {
        bool filtered;
        QStringList rady, smery, doklady;
    } cases[] = {
        {false, {"P", "Q"}, {"P", "V", "P", "V"}, {"P0001", "P0003", "P0002", "P0004", "Q0002", "Q0001"}},
        {true, {"P", "Q"}, {"V", "V"}, {"P0002", "P0004", "Q0001"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.filtered ? "by the filter" : "all");
        if (k.filtered)
            ASSERT_TRUE(ApplyFilterDefinition(&table, filter.ToDefinition(), TFilterOptions()));
        else
            ApplyFilterText(&table, QString(), TFilterOptions());
        const QString filterBefore = table.Filter();
        TiskZakladniSestavy(QStringLiteral("Pokladna"), true);
        ASSERT_FALSE(m_previews->shown.empty());
        EXPECT_EQ(PreviewTexts(QStringLiteral("DoklRadaS1")), k.rady);
        EXPECT_EQ(PreviewTexts(QStringLiteral("SmerPlatbyS2")), k.smery);
        EXPECT_EQ(PreviewTexts(QStringLiteral("Doklad")), k.doklady);
        EXPECT_EQ(table.Filter(), filterBefore);
        EXPECT_FALSE(table.ControlsDisabled());
    }
    EXPECT_TRUE(LeftTemplates().isEmpty());
}

// The design run: a backup made only when there is none, the code S turned R (and K turned X)
// when the designer changed the template, no rename when it did not; a foreign template is
// never opened, the automatic layout is.
TEST_F(ReportRunTest, DesignRunKeepsABackupAndMarksAChangedTemplate) {
    class TFakeDesigner final : public TReportDesignerInterface {
    public:
        void Design(const QString &fileName, TReportGenerator &, QWidget *) override {
            opened << fileName;
            if (!change)
                return;
            std::unique_ptr<TReportTemplate> report = ReadReportTemplate(fileName);
            report->ReportTitle += QStringLiteral(" (upraveno)");
            SaveReportTemplate(*report, fileName);
        }
        QStringList opened;
        bool change = false;
    };
    auto designer = std::make_unique<TFakeDesigner>();
    TFakeDesigner *fake = designer.get();
    SetReportDesignerInterface(std::move(designer));

    TReportGroup *group = ReportGroups()->FindGroup(QStringLiteral("Pokladna"));
    QDir().mkpath(group->FolderPath() + QStringLiteral("/Predlohy"));
    const QString predloha = group->FolderPath() + QStringLiteral("/Predlohy/navrh.qr2");
    const QString zaloha = group->FolderPath() + QStringLiteral("/Predlohy/navrh.qro");
    {
        TReportTemplate report;
        report.ReportTitle = QStringLiteral("Návrh");
        report.AddBand(TBandKind::Detail, QStringLiteral("Detail"));
        SaveReportTemplate(report, predloha);
    }
    const QByteArray original = [&] {
        QFile file(predloha);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    const QByteArray content = "[Nastaveni]\r\nPredloha=navrh.qr2\r\n";

    // Unchanged: the backup is made with the template's time, the name stays.
    TReportRec *rec = &Definition(QStringLiteral("Pokladna"), QStringLiteral("05SS@Návrh.txt"), content);
    RunReport(*rec, {2, QString(), 1, QString(), QString(), 3});
    EXPECT_EQ(fake->opened, QStringList{predloha});
    EXPECT_TRUE(QFileInfo::exists(zaloha));
    EXPECT_TRUE(QFileInfo::exists(group->FolderPath() + QStringLiteral("/05SS@Návrh.txt")));

    // Changed: S becomes R; the backup is kept as it was.
    fake->change = true;
    RunReport(*rec, {2, QString(), 1, QString(), QString(), 0});
    EXPECT_FALSE(QFileInfo::exists(group->FolderPath() + QStringLiteral("/05SS@Návrh.txt")));
    EXPECT_TRUE(QFileInfo::exists(group->FolderPath() + QStringLiteral("/05SR@Návrh.txt")));
    EXPECT_EQ(rec->Code(), QStringLiteral("SR"));
    QFile backup(zaloha);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), original);
    backup.close();

    // A user's copy becomes X; its name is not taken when another file has it already.
    TReportRec *copy =
        &Definition(QStringLiteral("Pokladna"), QStringLiteral("06SK@Kopie návrhu.txt"), content);
    Definition(QStringLiteral("Pokladna"), QStringLiteral("06SX@Kopie návrhu.txt"), content);
    copy = &Rescanned(QStringLiteral("Pokladna"), QStringLiteral("06SK@Kopie návrhu.txt"));
    m_boxes.push(IDOK);
    RunReport(*copy, {2, QString(), 1, QString(), QString(), 0});
    ASSERT_EQ(m_boxes.texts().size(), 1);
    EXPECT_TRUE(
        m_boxes.texts().front().startsWith(QStringLiteral("Chyba při aktualizaci definičního souboru")));
    EXPECT_EQ(copy->Code(), QStringLiteral("SK"));
    QFile::remove(group->FolderPath() + QStringLiteral("/06SX@Kopie návrhu.txt"));
    copy = &Rescanned(QStringLiteral("Pokladna"), QStringLiteral("06SK@Kopie návrhu.txt"));
    RunReport(*copy, {2, QString(), 1, QString(), QString(), 0});
    EXPECT_TRUE(QFileInfo::exists(group->FolderPath() + QStringLiteral("/06SX@Kopie návrhu.txt")));

    // A template of another program: the automatic layout is designed, the file is left alone.
    QFile foreign(group->FolderPath() + QStringLiteral("/Predlohy/stary.qr2"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write(QByteArray("TPF0\x0bTQRepDesign", 16));
    foreign.close();
    TReportRec &old = Definition(
        QStringLiteral("Pokladna"), QStringLiteral("04SS@Starý.txt"),
        "[Nastaveni]\r\nPredloha=stary.qr2\r\n[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n");
    fake->opened.clear();
    m_boxes.push(IDOK);
    RunReport(old, {2, QString(), 1, QString(), QString(), 0});
    EXPECT_EQ(
        m_boxes.texts().back(),
        QStringLiteral("Předlohu stary.qr2 nelze použít, sestava se vytiskne s automatickým vzhledem."));
    ASSERT_EQ(fake->opened.size(), 1);
    EXPECT_TRUE(fake->opened.front().startsWith(GetWrkDir()));
    EXPECT_FALSE(QFileInfo::exists(group->FolderPath() + QStringLiteral("/Predlohy/stary.qro")));
    EXPECT_EQ(old.Code(), QStringLiteral("SS"));
    EXPECT_TRUE(LeftTemplates().isEmpty());

    // Previewed, the same definition prints through the automatic layout too.
    m_boxes.push(IDOK);
    RunReport(old, {0, QString(), 1, QString(), QString(), 0});
    ASSERT_FALSE(m_previews->shown.empty());
    EXPECT_EQ(PreviewTexts(QStringLiteral("NazevSestavy")), QStringList({"Starý"}));
}

// What stops a run: a definition already running, a group without a default report, marks
// chosen while none is marked, a routine that cannot prepare its data, a table whose post
// fails. None of them previews anything.
TEST_F(ReportRunTest, RunsThatStop) {
    c->taPokladna->SetDisplayLabel(QStringLiteral("Pokladní doklady"));
    TReportRec &rec = Definition(QStringLiteral("Pokladna"), QStringLiteral("03SS@Zastavení.txt"),
                                 "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\n"
                                 "[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n");
    TReportRun running(rec);
    running.BeginRun();
    m_boxes.push(IDOK);
    RunReport(rec, {0, QString(), 1, QString(), QString(), 0});
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Příprava sestavy Zastavení právě probíhá, prosím vyčkejte."));
    EXPECT_TRUE(running.Running());
    running.EndRun();

    m_boxes.push(IDOK);
    TiskZakladniSestavy(QStringLiteral("Vykazy"), true);
    EXPECT_TRUE(m_boxes.texts().back().startsWith(QStringLiteral("Základní sestava není definována.\n")));

    m_boxes.push(IDOK);
    RunReport(rec, {0, QString(), 1, QString(), QString(), 2});
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("Není označen žádný záznam."));
    EXPECT_EQ(m_boxes.shown().back().caption, QStringLiteral("Pokladní doklady"));
    // Checked here: the next definitions rescan the group, which makes its records anew.
    EXPECT_FALSE(TReportRun::Of(rec));

    TReportRec &typed =
        Definition(QStringLiteral("Pokladna"), QStringLiteral("03SS@Typ.txt"),
                   "[Nastaveni]\r\nTyp=2\r\n[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n");
    m_boxes.push(IDOK);
    RunReport(typed, {0, QString(), 1, QString(), QString(), 0});
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("Příprava dat sestavy typu 2 není k dispozici."));

    // A table of a data module whose record cannot be saved: a second record of the same key.
    MakeTestTable(Root(QStringLiteral("ZKOUSKA.DB")), {{"Id", ftInteger, 0}, {"Text", ftString, 10}},
                  QStringLiteral("Id"));
    auto *zkouska = new TFTable(c);
    zkouska->setObjectName(QStringLiteral("taZkouska"));
    zkouska->SetTableName(Root(QStringLiteral("ZKOUSKA.DB")));
    zkouska->SetConfirmUsrPost(false);
    zkouska->Open();
    for (int i = 0; i < 2; ++i) {
        zkouska->Append();
        zkouska->FieldByName(QStringLiteral("Id"))->SetAsInteger(1);
        if (i == 0)
            zkouska->Post();
    }
    TReportRec &posting = Definition(QStringLiteral("Pokladna"), QStringLiteral("03SS@Uložení.txt"),
                                     "[Nastaveni]\r\nZdrojOznacenychZaznamu=taZkouska\r\n"
                                     "[Data]\r\nZdroj=Datamodul\r\nTabulky=taZkouska\r\n");
    m_boxes.push(IDOK);
    RunReport(posting, {0, QString(), 1, QString(), QString(), 0});
    EXPECT_EQ(m_boxes.texts().size(), 5);
    EXPECT_EQ(zkouska->State(), dsInsert);
    zkouska->Cancel();
    delete zkouska;

    // Data that cannot be prepared: a source whose SQL names a missing field, a table the open
    // unit does not have (the post book without the office module). One message each.
    const struct {
        const char *file;
        const char *content;
        QString message;
    } bezDat[] = {
        {"03SS@Chybné pole.txt",
         "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\n[Data]\r\nZdroj=qChyba\r\nDatabase=VarnelCS\r\n"
         "[qChyba]\r\nSELECT NeniTakovePole FROM CPOKL\r\n",
         QStringLiteral("NeniTakovePole")},
        {"03SS@Kniha pošty.txt",
         "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPosta\r\n[Data]\r\nZdroj=Datamodul\r\nTabulky=taPosta\r\n",
         QStringLiteral("Data sestavy Kniha pošty nejsou k dispozici.")},
    };
    for (const auto &k : bezDat) {
        SCOPED_TRACE(k.file);
        TReportRec &bez = Definition(QStringLiteral("Pokladna"), QString::fromUtf8(k.file), k.content);
        const qsizetype shown = m_boxes.texts().size();
        m_boxes.push(IDOK);
        RunReport(bez, {0, QString(), 1, QString(), QString(), 0});
        ASSERT_EQ(m_boxes.texts().size(), shown + 1) << m_boxes.texts().join(u'|').toStdString();
        EXPECT_TRUE(m_boxes.texts().back().contains(k.message)) << m_boxes.texts().back().toStdString();
        EXPECT_FALSE(TReportRun::Of(bez));
    }

    EXPECT_TRUE(m_previews->shown.empty());
    EXPECT_FALSE(TReportRun::Of(posting));
    EXPECT_FALSE(c->taPokladna->ControlsDisabled());
    EXPECT_TRUE(LeftTemplates().isEmpty());
}

// What a run outputs goes to the provider of the report windows it is handed: a preview once,
// a print of two copies as two jobs of one unless the printer's driver makes the copies, a design
// of a template that is not the definition's own without a backup. Through the run the template
// finds the run's datasets and the data modules' components, letter case ignored, a window's table
// through the provider, and nothing else.
class TScriptedWindows final : public TReportWindowsProvider {
public:
    QString UserPrinterName() override { return QString(); }
    TFTable *FindWindowTable(const QString &name) override {
        return name == u"taOkna" ? windowTable : nullptr;
    }
    // A run's questions: the steps run plainly, nothing is chosen, no window's tree is open.
    bool RunSteps(const QString &, const QString &, int, int count, const TStepRoutine &routine) override {
        return RunStepsPlain(count, routine);
    }
    int ChooseFromList(const QString &, const QStringList &) override { return -1; }
    bool AskNumber(int &, int, int, const QString &, const QString &, quint8) override { return true; }
    TChosenNodes ChosenNavigNodes() override { return {}; }
    QObject *RunQueryOwner() override { return nullptr; }
    void PreviewRun(TPreparedReport &run, const TReportOutput &output) override {
        Record("náhled", run, output);
    }
    void PrintRun(TPreparedReport &run, const TReportOutput &output) override { Record("tisk", run, output); }
    void DesignRun(TPreparedReport &run, const TReportOutput &output) override {
        Record("návrh", run, output);
    }

    QStringList calls;
    TFTable *windowTable = nullptr;

private:
    void Record(const char *what, TPreparedReport &run, const TReportOutput &output) {
        calls << QStringLiteral("%1 %2 %3 %4")
                     .arg(QString::fromUtf8(what), QFileInfo(output.TemplatePath).suffix())
                     .arg(output.Copies)
                     .arg(run.DataSetNames().join(u','));
    }
};

TEST_F(ReportRunTest, OutputThroughTheProviderAndDatasetsOfTheRun) {
    Pokladna({{"P", "0001", "P0001", "3.1.2024", "Tržba", "100", "P"}});
    TReportRec &rec = Definition(QStringLiteral("Pokladna"), QStringLiteral("06SS@Výstup.txt"),
                                 "[Nastaveni]\r\nZdrojOznacenychZaznamu=taPokladna\r\n"
                                 "[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n");
    TScriptedWindows windows;
    TFTable okna;
    okna.setObjectName(QStringLiteral("taOkna"));
    TReportRun run(rec);
    run.BeginRun();
    QString templatePath;
    bool own = true;
    ASSERT_TRUE(
        run.Prepare(0, 0, TDateTime(), TDateTime(), false, false, 0, {10, 10, 10, 10}, templatePath, own));
    EXPECT_FALSE(own) << "an automatic template";
    EXPECT_EQ(TReportRun::Of(rec), &run);

    EXPECT_EQ(run.FindDataSet(QStringLiteral("TAPOKLADNA")), c->taPokladna);
    EXPECT_EQ(run.FindDataSet(QStringLiteral("tadenik")), c->taDenik);
    EXPECT_EQ(run.FindDataSet(QString()), nullptr);
    {
        auto scripted = std::make_unique<TScriptedWindows>();
        scripted->windowTable = &okna;
        ScopedProvider registered(SystemApp().Providers().ReportWindows,
                                  std::unique_ptr<TReportWindowsProvider>(std::move(scripted)));
        EXPECT_EQ(run.FindDataSet(QStringLiteral("taOkna")), &okna);
        EXPECT_EQ(run.FindDataSet(QStringLiteral("taNeni")), nullptr);
    }

    const TReportOutput output{templatePath, -1, 2};
    run.Output(windows, 0, output, false, false);
    run.Output(windows, 1, output, false, false);
    run.Output(windows, 1, output, true, false);
    run.Output(windows, 2, output, false, false);
    const QString names = QStringLiteral("taPokladna,taFirma");
    EXPECT_EQ(windows.calls,
              (QStringList{"náhled qr2 2 " + names, "tisk qr2 1 " + names, "tisk qr2 1 " + names,
                           "tisk qr2 2 " + names, "návrh qr2 2 " + names}));
    EXPECT_FALSE(QFileInfo::exists(TemplateBackupPath(templatePath))) << "no backup of an automatic template";
    run.EndRun();
    EXPECT_EQ(TReportRun::Of(rec), nullptr);
    EXPECT_TRUE(LeftTemplates().isEmpty());
}

} // namespace
