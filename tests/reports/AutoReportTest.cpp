// Automatic layouts: fitting the columns to the page, the bands and printables by name, sums and
// groups, the empty report, bad settings, and the description of print ranges.

#include "ReportsFixture.h"

#include "lib/FDBGrid.h"
#include "lib/FFilter.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportPdf.h"
#include "platform/report/ReportTemplateFile.h"
#include "reports/AutoReport.h"
#include "reports/GridReport.h"
#include "system/Firmy.h"
#include "tests/accounting/DmCFixture.h"
#include "tests/support/TestTables.h"

#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>

namespace {

class AutoReportTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        RegisterAutoReportFunctions();
    }

    // A table of the folder, opened under its component name: its fields and rows (text values
    // by field, an empty text leaves the field empty).
    TFTable &Table(const QString &name, const TestFieldList &fields, const QString &key,
                   const std::vector<QStringList> &rows = {}) {
        const QString path = Root(name + QStringLiteral(".DB"));
        MakeTestTable(path, fields, key);
        auto table = std::make_unique<TFTable>();
        table->setObjectName(name);
        table->SetTableName(path);
        table->SetConfirmUsrPost(false);
        table->Open();
        for (const QStringList &row : rows) {
            table->Append();
            for (int i = 0; i < row.size(); ++i)
                if (!row[i].isEmpty())
                    table->Fields()[i]->SetAsString(row[i]);
            table->Post();
        }
        table->First();
        m_tables.push_back(std::move(table));
        return *m_tables.back();
    }
    // n text fields F1..Fn of ten characters.
    TFTable &Wide(int n, const QString &name = QStringLiteral("taSiroka")) {
        TestFieldList fields;
        m_names.clear();
        for (int i = 1; i <= n; ++i)
            m_names.push_back(QStringLiteral("F%1").arg(i).toStdString());
        for (const std::string &field : m_names)
            fields.emplace_back(field.c_str(), ftString, 10);
        return Table(name, fields, QStringLiteral("F1"));
    }
    // The names of the printables of a band, in order.
    static QStringList Names(const TReportTemplate &report, const QString &band) {
        QStringList names;
        if (const TReportBand *found = report.FindBand(band))
            for (const auto &element : found->Elements())
                names << element->Name;
        return names;
    }
    // The pages of a template file over the tables.
    std::vector<TReportPage> Render(const QString &fileName) {
        TReportDataSets data;
        for (const auto &table : m_tables)
            data.Add(table.get());
        TReportGenerator generator(data);
        generator.LoadTemplate(fileName);
        TReportPageStore store;
        generator.Generate(store);
        return store.Pages();
    }
    static QStringList Texts(const std::vector<TReportPage> &pages) {
        QStringList texts;
        for (const TReportPage &page : pages)
            texts << page.Texts();
        return texts;
    }
    static QStringList ElementTexts(const std::vector<TReportPage> &pages, const QString &element) {
        QStringList texts;
        for (const TReportPage &page : pages)
            texts << page.Texts(element);
        return texts;
    }

    std::vector<std::unique_ptr<TFTable>> m_tables;
    std::vector<std::string> m_names;
};

// Ten "X" at 8, 7, 6 and 5 points measure 19, 17, 14 and 12 mm, a column and its gap 29, 27,
// 24 and 22 mm: of a portrait band of 190 mm six columns fit at 8 points, seven at 7, eight at
// 5; of a landscape band of 277 mm nine at 8, ten at 7.
TEST_F(AutoReportTest, ColumnsFitByFontSizeAndOrientation) {
    const struct {
        int columns;
        int orientation;
        bool wrap;
        TReportOrientation expected;
        double size;
        int placed;
        int lines;
    } cases[] = {
        {6, 0, false, TReportOrientation::Portrait, 8, 6, 1},
        {7, 0, false, TReportOrientation::Portrait, 7, 7, 1},
        {8, 0, false, TReportOrientation::Portrait, 5, 8, 1},
        {9, 0, false, TReportOrientation::Landscape, 8, 9, 1},
        {10, 0, false, TReportOrientation::Landscape, 7, 10, 1},
        // Too wide even in landscape at 5 points: portrait at 8, the rest left out or wrapped.
        {13, 0, false, TReportOrientation::Portrait, 8, 6, 1},
        {13, 0, true, TReportOrientation::Portrait, 8, 13, 3},
        // Landscape never switches: it shrinks, then leaves out at the starting size.
        {13, 2, false, TReportOrientation::Landscape, 8, 9, 1},
        {10, 2, false, TReportOrientation::Landscape, 7, 10, 1},
        // Portrait only shrinks.
        {8, 1, false, TReportOrientation::Portrait, 5, 8, 1},
        {9, 1, true, TReportOrientation::Portrait, 8, 9, 2},
        // Far too many: each pass ends.
        {200, 0, false, TReportOrientation::Portrait, 8, 6, 1},
        {200, 0, true, TReportOrientation::Portrait, 8, 200, 34},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns, orientation " << c.orientation);
        m_tables.clear();
        TFTable &table = Wide(c.columns);
        TAutoReportSettings settings;
        settings.Orientation = c.orientation;
        settings.WrapColumns = c.wrap;
        TQrdReportForm designer;
        BuildAutoReport(designer, table, settings);
        const TReportTemplate &report = designer.Report();
        EXPECT_EQ(report.Orientation(), c.expected);
        const TReportBand *header = report.FindBand(QStringLiteral("ZahlaviSloupcu"));
        ASSERT_TRUE(header);
        ASSERT_EQ(int(header->Elements().size()), c.placed);
        QSet<double> tops;
        for (int i = 0; i < c.placed; ++i) {
            const TReportElement &label = *header->Elements()[std::size_t(i)];
            EXPECT_EQ(label.Name, QStringLiteral("TxtF%1").arg(i + 1));
            EXPECT_EQ(label.Font.size, c.size);
            EXPECT_LE(label.Left + label.Width + 10, report.BandWidth());
            tops.insert(label.Top);
        }
        EXPECT_EQ(int(tops.size()), c.lines);
        // The shrunk font stays for the later bands.
        EXPECT_EQ(report.Find<TReportLabel>(QStringLiteral("NazevSestavy"))->Font.size, c.size);
    }
}

// A layout with groups, sums, a logical, a floating-point and a BLOB field: bands in their
// order, printables by name, masks, and a file the engine loads.
TEST_F(AutoReportTest, BandsAndPrintablesByName) {
    TFTable &table = Table(QStringLiteral("taPolozky"),
                           {{"Cislo", ftInteger, 0},
                            {"Rada", ftString, 2},
                            {"Mesic", ftInteger, 0},
                            {"Text", ftString, 20},
                            {"Castka", ftFloat, 0},
                            {"Zaplaceno", ftBoolean, 0},
                            {"Cena-DPH", ftFloat, 0},
                            {"Poznamka", ftMemo, 10}},
                           QStringLiteral("Cislo"));
    static_cast<TFloatField *>(table.FieldByName(QStringLiteral("Castka")))
        ->SetDisplayFormat(QStringLiteral(",0.00"));
    table.FieldByName(QStringLiteral("Cena-DPH"))->SetDisplayLabel(QStringLiteral("Cena bez DPH"));
    TAutoReportSettings settings;
    settings.Title = QStringLiteral("Položky");
    settings.SelectionText = QStringLiteral("Všechny záznamy\r\nObdobí 1.1.2024 až 31.3.2024 (Datum)");
    settings.GroupFields = QStringLiteral("Rada; Mesic;Nic");
    settings.SumFields = QStringLiteral("Castka;Cena-DPH;Nic");
    settings.NewPageForFirstGroup = true;
    settings.ShowGroupHeader = true;
    settings.ShowLevelMarks = true;
    settings.GroupSeparator = true;
    TQrdReportForm designer;
    BuildAutoReport(designer, table, settings);
    const TReportTemplate &report = designer.Report();

    QStringList bands;
    for (const auto &band : report.Bands())
        bands << band->Name;
    EXPECT_EQ(bands, QStringList({"ZahlaviSloupcu", "ZahlaviSloupcuPodtrzeni", "ZahlaviSestavy",
                                  "ZahlaviStrany", "Detail", "CelkoveSoucty", "ZahlaviSkupinyS1",
                                  "PataSkupinyS1", "ZahlaviSkupinyS2", "PataSkupinyS2"}));
    // Every field but the groups, the BLOB and the name with "-".
    EXPECT_EQ(Names(report, QStringLiteral("ZahlaviSloupcu")),
              QStringList({"TxtCislo", "TxtText", "TxtCastka", "TxtZaplaceno"}));
    EXPECT_EQ(Names(report, QStringLiteral("Detail")), QStringList({"Cislo", "Text", "Castka", "Zaplaceno"}));
    EXPECT_EQ(report.Find<TReportExpr>(QStringLiteral("Zaplaceno"))->Expression,
              QStringLiteral("IF(taPolozky.Zaplaceno,'Ano','Ne')"));
    EXPECT_EQ(report.Find<TReportDBText>(QStringLiteral("Castka"))->Mask, QStringLiteral(",0.00"));
    EXPECT_EQ(report.FindBand(QStringLiteral("Detail"))->Expression,
              QStringLiteral("IsNotEmpty('taPolozky')"));
    EXPECT_EQ(report.FindBand(QStringLiteral("ZahlaviSestavy"))->Expression,
              QStringLiteral("IsEmpty('taPolozky')"));
    EXPECT_EQ(report.Find<TReportLabel>(QStringLiteral("PodminkaVyberu"))->Caption, settings.SelectionText);
    EXPECT_EQ(report.Find<TReportExpr>(QStringLiteral("CisloStrany"))->Expression,
              QStringLiteral("'Strana '+PAGENUMBER"));

    // Groups: only the first starts new pages; the "-" field is grouped and summed all the same.
    const TReportBand *s1 = report.FindBand(QStringLiteral("ZahlaviSkupinyS1"));
    const TReportBand *s2 = report.FindBand(QStringLiteral("ZahlaviSkupinyS2"));
    EXPECT_TRUE(s1->ForceNewPage);
    EXPECT_FALSE(s2->ForceNewPage);
    EXPECT_EQ(s1->GroupExpression, QStringLiteral("taPolozky.Rada"));
    EXPECT_EQ(s2->FooterBand, QStringLiteral("PataSkupinyS2"));
    EXPECT_EQ(Names(report, QStringLiteral("ZahlaviSkupinyS2")), QStringList({"TxtMesicS2", "MesicS2"}));
    // The sum under its column, and the one without a column on a line of its own, everywhere.
    const auto *celkem = report.Find<TReportExpr>(QStringLiteral("CelkemCastka"));
    const TReportElement *column = report.FindElement(QStringLiteral("TxtCastka"));
    EXPECT_EQ(celkem->Expression, QStringLiteral("SUM(taPolozky.Castka)"));
    EXPECT_EQ(celkem->Left + celkem->Width, column->Left + column->Width);
    EXPECT_EQ(celkem->Top, column->Top + 4);
    EXPECT_EQ(celkem->Mask, QStringLiteral(",0.00"));
    for (const QString &suffix : {QString(), QStringLiteral("S1"), QStringLiteral("S2")}) {
        EXPECT_EQ(report.Find<TReportLabel>(QStringLiteral("TxtCelkemCena-DPH") + suffix)->Caption,
                  QStringLiteral("Celkem: Cena bez DPH"));
        EXPECT_EQ(report.Find<TReportExpr>(QStringLiteral("CelkemCena-DPH") + suffix)->Expression,
                  QStringLiteral("SUM(taPolozky.[Cena-DPH])"));
    }
    EXPECT_EQ(report.Find<TReportExpr>(QStringLiteral("PocetZaznamu"))->Expression,
              QStringLiteral("'Záznamů: '+COUNT+'  '"));
    EXPECT_EQ(report.Find<TReportExpr>(QStringLiteral("PocetZaznamuS2"))->Expression,
              QStringLiteral("'Záznamů: '+COUNT+'  **'"));
    EXPECT_EQ(report.Find<TReportExpr>(QStringLiteral("PocetZaznamuS1"))->Left, 0);
    // Separators: the summary's by default, the groups' when asked for; named by their class.
    EXPECT_TRUE(report.Find<TReportShape>(QStringLiteral("Shape")));
    EXPECT_TRUE(report.Find<TReportShape>(QStringLiteral("Shape2")));

    // Names are all there and unique, every font Central European.
    QSet<QString> names;
    for (const auto &band : report.Bands()) {
        names.insert(band->Name.toLower());
        for (const auto &element : band->Elements()) {
            EXPECT_FALSE(element->Name.isEmpty());
            EXPECT_FALSE(names.contains(element->Name.toLower())) << element->Name.toStdString();
            names.insert(element->Name.toLower());
            EXPECT_EQ(element->Font.charset, 238) << element->Name.toStdString();
        }
    }
    const QString file = Root(QStringLiteral("polozky.qr2"));
    designer.SaveToFile(file);
    EXPECT_EQ(LoadReportTemplate(file).status, TReportTemplateStatus::Loaded);
}

// The first "Celkem" line moves up beside the sums under the columns when it meets none of them;
// the count then follows at the left edge under the lowest printable.
TEST_F(AutoReportTest, SumLinesWithoutAColumnMoveUpWhenThereIsRoom) {
    TFTable &table = Table(QStringLiteral("taCastky"),
                           {{"Cislo", ftInteger, 0},
                            {"Text", ftString, 30},
                            {"Castka", ftFloat, 0},
                            {"Dan", ftFloat, 0},
                            {"Sleva", ftFloat, 0}},
                           QStringLiteral("Cislo"));
    for (const auto &[columns, movedUp] : {std::pair{QStringLiteral("Cislo;Text;Castka"), true},
                                           std::pair{QStringLiteral("Castka;Text"), false}}) {
        SCOPED_TRACE(columns.toStdString());
        TAutoReportSettings settings;
        settings.Columns = columns;
        settings.SumFields = QStringLiteral("Castka;Dan;Sleva");
        TQrdReportForm designer;
        BuildAutoReport(designer, table, settings);
        const TReportTemplate &report = designer.Report();
        const TReportElement *sum = report.FindElement(QStringLiteral("CelkemCastka"));
        const TReportElement *dan = report.FindElement(QStringLiteral("TxtCelkemDan"));
        const TReportElement *sleva = report.FindElement(QStringLiteral("TxtCelkemSleva"));
        const TReportElement *count = report.FindElement(QStringLiteral("PocetZaznamu"));
        EXPECT_EQ(sum->Top, 4);
        EXPECT_EQ(dan->Top, movedUp ? 4 : sum->Top + sum->Height + 1);
        EXPECT_EQ(report.FindElement(QStringLiteral("CelkemDan"))->Top, dan->Top);
        EXPECT_EQ(sleva->Top, dan->Top + dan->Height + 2);
        EXPECT_EQ(count->Left, 0);
        EXPECT_EQ(count->Top, sleva->Top + sleva->Height);
        EXPECT_EQ(report.FindBand(QStringLiteral("CelkoveSoucty"))->Height, count->Top + count->Height + 2);
    }
}

// Generated by the engine: an empty table gives the page header and the empty text, no detail
// and no sums; with records the groups and sums print, and the page header names the open unit.
TEST_F(AutoReportTest, EmptyAndFilledReportsAsPrinted) {
    TBoFirma firma(&SystemApp().DbFirma());
    firma.Nazev = QStringLiteral("Domácnost Dvořákových");
    unit->firma = &firma;
    OpenUnit(QStringLiteral("H"));
    TFTable &table = Table(
        QStringLiteral("taPolozky"),
        {{"Cislo", ftInteger, 0}, {"Rada", ftString, 2}, {"Castka", ftFloat, 0}, {"Zaplaceno", ftBoolean, 0}},
        QStringLiteral("Cislo"));
    TAutoReportSettings settings;
    settings.Title = QStringLiteral("Seznam položek");
    settings.EmptyText = QStringLiteral("sestava je prázdná");
    settings.GroupFields = QStringLiteral("Rada");
    settings.SumFields = QStringLiteral("Castka");
    const QString file = CreateAutoTemplate(Root(QStringLiteral("prazdna.qr2")), table, settings);

    std::vector<TReportPage> pages = Render(file);
    ASSERT_EQ(pages.size(), 1u);
    QStringList texts = Texts(pages);
    EXPECT_TRUE(texts.contains(QStringLiteral("Seznam položek")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Strana 1")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Domácnost Dvořákových")));
    EXPECT_TRUE(texts.contains(QStringLiteral("sestava je prázdná")));
    EXPECT_TRUE(ElementTexts(pages, QStringLiteral("Cislo")).isEmpty());
    EXPECT_TRUE(ElementTexts(pages, QStringLiteral("CelkemCastka")).isEmpty());
    EXPECT_TRUE(ElementTexts(pages, QStringLiteral("PocetZaznamu")).isEmpty());

    for (const auto &[cislo, rada, castka] :
         {std::tuple{"1", "A", "10,5"}, std::tuple{"2", "A", "2"}, std::tuple{"3", "B", "100"}}) {
        table.Append();
        table.FieldByName(QStringLiteral("Cislo"))->SetAsString(QString::fromUtf8(cislo));
        table.FieldByName(QStringLiteral("Rada"))->SetAsString(QString::fromUtf8(rada));
        table.FieldByName(QStringLiteral("Castka"))->SetAsString(QString::fromUtf8(castka));
        if (QByteArray(rada) == "A")
            table.FieldByName(QStringLiteral("Zaplaceno"))->SetAsBoolean(QByteArray(cislo) == "1");
        table.Post();
    }
    pages = Render(file);
    texts = Texts(pages);
    EXPECT_FALSE(texts.contains(QStringLiteral("sestava je prázdná")));
    EXPECT_EQ(ElementTexts(pages, QStringLiteral("Cislo")), QStringList({"1", "2", "3"}));
    EXPECT_EQ(ElementTexts(pages, QStringLiteral("Zaplaceno")), QStringList({"Ano", "Ne", "Ne"}));
    EXPECT_EQ(ElementTexts(pages, QStringLiteral("CelkemCastkaS1")), QStringList({"12,5", "100"}));
    EXPECT_EQ(ElementTexts(pages, QStringLiteral("CelkemCastka")), QStringList({"112,5"}));
    EXPECT_EQ(ElementTexts(pages, QStringLiteral("PocetZaznamuS1")),
              QStringList({"Záznamů: 2", "Záznamů: 1"}));
    EXPECT_EQ(ElementTexts(pages, QStringLiteral("PocetZaznamu")), QStringList({"Záznamů: 3"}));
}

// Settings that cannot be used as they are: limits that are no numbers, a font below its minimum,
// a huge font, a table of BLOB fields only, names the table lacks.
TEST_F(AutoReportTest, BadSettingsGiveUsableLayouts) {
    TFTable &table = Wide(2);
    TAutoReportSettings settings;
    settings.Columns = QStringLiteral("F1;Nic;F2");
    settings.MinWidths = {QStringLiteral("F1=sto"), QStringLiteral("F2=80")};
    settings.MaxWidths = {QStringLiteral("F1=5")};
    {
        TQrdReportForm designer;
        BuildAutoReport(designer, table, settings);
        EXPECT_EQ(Names(designer.Report(), QStringLiteral("ZahlaviSloupcu")),
                  QStringList({"TxtF1", "TxtF2"}));
        EXPECT_EQ(designer.Report().FindElement(QStringLiteral("TxtF1"))->Width, 5);
        EXPECT_EQ(designer.Report().FindElement(QStringLiteral("TxtF2"))->Width, 80);
    }
    for (const auto &[size, minimum] : {std::pair{0, 0}, std::pair{4, 5}}) {
        TReportFont font;
        font.size = size;
        settings.Font = font;
        settings.MinFontSize = minimum;
        TQrdReportForm designer;
        BuildAutoReport(designer, table, settings);
        EXPECT_TRUE(designer.Report().Bands().empty()) << size;
    }
    {
        TReportFont font;
        font.size = 400;
        settings.Font = font;
        settings.MinFontSize = 5;
        settings.MinWidths.clear();
        settings.MaxWidths.clear();
        TQrdReportForm designer;
        BuildAutoReport(designer, table, settings);
        const TReportElement *f1 = designer.Report().FindElement(QStringLiteral("TxtF1"));
        ASSERT_TRUE(f1);
        EXPECT_LT(f1->Font.size, 400);
        EXPECT_GT(f1->Font.size, 5);
        EXPECT_TRUE(designer.Report().FindElement(QStringLiteral("TxtF2")));
    }
    TFTable &blobs = Table(QStringLiteral("taBloby"), {{"Id", ftAutoInc, 0}, {"Poznamka", ftMemo, 10}},
                           QStringLiteral("Id"), {{"", "první"}});
    blobs.FieldByName(QStringLiteral("Id"))->SetVisible(false);
    const QString file = CreateAutoTemplate(Root(QStringLiteral("bloby.qr2")), blobs, TAutoReportSettings());
    const TReportTemplateLoad load = LoadReportTemplate(file);
    ASSERT_EQ(load.status, TReportTemplateStatus::Loaded) << load.message.toStdString();
    EXPECT_TRUE(load.report->FindBand(QStringLiteral("ZahlaviSloupcu"))->Elements().empty());
    EXPECT_GE(load.report->FindBand(QStringLiteral("Detail"))->Height, 0);
    EXPECT_EQ(Render(file).size(), 1u);
}

// The print ranges of a table keyed by a text: all, the current record (a quote stays inside
// its literal), the marks, the stored filter with its case-sensitivity, none.
TEST_F(AutoReportTest, PrintRangeTexts) {
    TFTable &table = Table(QStringLiteral("taAdresy"), {{"Firma", ftString, 10}, {"Nazev", ftString, 30}},
                           QStringLiteral("Firma"),
                           {{"ALFA", "Alfa s.r.o."}, {"O'Neil", "Patrick O'Neil"}, {"ZETA", "Zeta a.s."}});
    TPrintRangeTexts all = GetPrintRangeTexts(&table, 0);
    EXPECT_EQ(all.Caption, QStringLiteral("Všechny záznamy"));
    EXPECT_TRUE(all.FilterCondition.isEmpty() && all.SqlCondition.isEmpty());
    EXPECT_EQ(all.FilterOptions, TFilterOptions(foNoPartialCompare));

    ASSERT_TRUE(table.Locate(QStringLiteral("Firma"), QStringLiteral("O'Neil")));
    const TPrintRangeTexts current = GetPrintRangeTexts(&table, 1);
    EXPECT_EQ(current.Caption, QStringLiteral("Aktuální záznam"));
    EXPECT_EQ(current.FilterCondition, QStringLiteral("(Firma='O''Neil')"));
    EXPECT_EQ(current.SqlCondition, QStringLiteral("(Firma='O''Neil')"));

    table.MarkedRows()->SetCurrentMarked(true);
    table.First();
    table.MarkedRows()->SetCurrentMarked(true);
    const TPrintRangeTexts marked = GetPrintRangeTexts(&table, 2);
    EXPECT_EQ(marked.Caption, QStringLiteral("Označené záznamy"));
    EXPECT_EQ(marked.FilterCondition, QStringLiteral("(Firma='ALFA')or(Firma='O''Neil')"));
    EXPECT_TRUE(marked.SqlCondition.contains(QStringLiteral("'O''Neil'")));

    TFFilter filter;
    filter.Nodes.push_back({QStringLiteral("Nazev"), TFilterOperator::Contains, QStringLiteral("O'Neil")});
    filter.Nodes.back().Quoted = true;
    table.SetAdvFilterDfmText(filter.ToDefinition());
    for (const bool caseSensitive : {true, false}) {
        table.SetFilterOptions(caseSensitive ? TFilterOptions() : TFilterOptions(foCaseInsensitive));
        const TPrintRangeTexts byFilter = GetPrintRangeTexts(&table, 3);
        EXPECT_EQ(byFilter.FilterOptions, table.FilterOptions());
        EXPECT_EQ(byFilter.FilterCondition, GetFilterText(table, filter.ToDefinition()));
        EXPECT_EQ(byFilter.SqlCondition, GetFilterSQL(table, filter.ToDefinition()));
        EXPECT_TRUE(byFilter.SqlCondition.contains(QStringLiteral("O''Neil")));
        const QString caption =
            QStringLiteral("Podle filtru '%1'").arg(GetFilterReadable(table, filter.ToDefinition()));
        EXPECT_EQ(byFilter.Caption,
                  caseSensitive ? caption + QStringLiteral(", rozlišovat malá a velká písmena") : caption);
    }

    EXPECT_EQ(GetPrintRangeTexts(nullptr, 2).Caption, QStringLiteral("Označené záznamy"));
    EXPECT_TRUE(GetPrintRangeTexts(nullptr, 2).FilterCondition.isEmpty());
    for (int kind : {3, 4, -1}) {
        const TPrintRangeTexts none = GetPrintRangeTexts(kind == 3 ? nullptr : &table, kind);
        EXPECT_TRUE(none.Caption.isEmpty() && none.FilterCondition.isEmpty() && none.SqlCondition.isEmpty())
            << kind;
    }
}

// The cash desk's grid of twenty columns printed: the visible columns with their widths against
// the grid's default widths, numeric ones summed, the pages written as PDF.
class AutoReportGridTest : public DmCTest {};

TEST_F(AutoReportGridTest, CashDeskGridPrintedAsReport) {
    RegisterAutoReportFunctions();
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "Text", "Druh", "Castka", "CastkaVlastni",
           "SmerPlatby", "Uctovano"},
          {{"P", "0001", "P0001", "3.3.2024", "Tržba za březen", "TRZ", "1500", "1500", "P", "A"},
           {"P", "0002", "P0002", "4.3.2024", "Nákup papíru", "MAT", "250,5", "250,5", "V", "N"}});
    c->taPokladna->SetMasterFields(QString());
    c->taPokladna->Refresh();
    TDataSource source;
    source.SetDataSet(c->taPokladna);
    TFDBGrid grid;
    grid.SetDataSource(&source);
    const QStringList columns = {"DoklRada", "DoklCislo", "Doklad",        "KdyVystaveno", "KdyUcPripad",
                                 "VarSym",   "Text",      "Druh",          "Firma",        "Castka",
                                 "Kurz",     "KurzMn",    "CastkaVlastni", "SmerPlatby",   "DatumDPH",
                                 "TypDPH",   "Stredisko", "Vykon",         "Zakazka",      "Uctovano"};
    grid.SetColumns(columns);
    ASSERT_EQ(grid.GridModel()->ColumnCount(), 20);
    for (int i = 0; i < 20; ++i)
        grid.setColumnWidth(i, grid.DefaultColumnWidth(grid.GridModel()->ColumnField(i)));
    grid.setColumnWidth(0, 2 * grid.DefaultColumnWidth(grid.GridModel()->ColumnField(0)));
    grid.setColumnHidden(1, true);

    const QString file =
        CreateGridTemplate(Root(QStringLiteral("mrizka.qr2")), grid, QStringLiteral("Pokladna"),
                           QStringLiteral("sestava je prázdná"), QStringLiteral("Všechny záznamy"));
    TReportTemplateLoad load = LoadReportTemplate(file);
    ASSERT_EQ(load.status, TReportTemplateStatus::Loaded) << load.message.toStdString();
    const TReportTemplate &report = *load.report;
    // The first column twice its default width, the hidden one left out, the rest in grid order.
    const TReportBand *header = report.FindBand(QStringLiteral("ZahlaviSloupcu"));
    ASSERT_GE(header->Elements().size(), 3u);
    const TReportElement &rada = *header->Elements()[0];
    EXPECT_EQ(rada.Name, QStringLiteral("TxtDoklRada"));
    EXPECT_EQ(header->Elements()[1]->Name, QStringLiteral("TxtDoklad"));
    EXPECT_EQ(report.FindElement(QStringLiteral("TxtDoklCislo")), nullptr);
    TQrdReportForm measure;
    EXPECT_EQ(rada.Width, std::lround(2 * measure.TextWidth(rada.Font, QStringLiteral("XXXXX"))));
    EXPECT_EQ(header->Elements()[1]->Width, std::lround(measure.TextWidth(rada.Font, QString(12, u'X'))));
    // Numeric columns are summed, under their columns or on lines of their own.
    for (const char *sum : {"CelkemCastka", "CelkemKurz", "CelkemKurzMn", "CelkemCastkaVlastni"})
        EXPECT_TRUE(report.FindElement(QString::fromUtf8(sum))) << sum;
    EXPECT_EQ(report.FindElement(QStringLiteral("CelkemText")), nullptr);
    EXPECT_EQ(report.Find<TReportLabel>(QStringLiteral("PodminkaVyberu"))->Caption,
              QStringLiteral("Všechny záznamy"));

    TReportDataSets data;
    data.Add(c->taPokladna);
    TReportGenerator generator(data);
    generator.LoadTemplate(file);
    const QString pdf = Root(QStringLiteral("mrizka.pdf"));
    TReportPdfWriter writer(pdf);
    EXPECT_EQ(generator.Generate(writer), 1);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext is not installed (scripts/deps.sh installs it)";
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    for (const char *expected : {"Pokladna", "Strana 1", "Všechny záznamy", "P0002", "Celkem: CastkaVlastni",
                                 "1750,50", "Záznamů: 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
