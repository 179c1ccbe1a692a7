// Every text a shipped template prints from a text field stays within its element: each template
// is laid out over one row of every dataset it names, each text field filled with the widest
// value it can hold (as many "M", the widest letter of Czech, as its size), written into a PDF
// and read back by pdftotext;
// every printed piece of such a value lies inside its element, and no letter of it is lost; every
// element of a text field is measured so, at least once.

#include "ReportPdfRun.h"

#include "lib/LibReportFunctions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportTemplateFile.h"
#include "reports/AutoReport.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ShippedReports.h"
#include "system/TableDefinitions.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

// The type and size of a field of that name as the reports print it: a text field that several
// tables have under one name with several sizes, or that a data routine computes, has the size of
// the widest table the reports read it from (the journal's text, the registers' names, the
// address lines of the address book, the findings of the checks); any other field has the type
// and size its table gives it.
struct TDruhPole {
    TFieldType type = ftFloat;
    int size = 0;
};

const std::map<QString, int> kTextovaPole = {
    {QStringLiteral("Text"), 40},      {QStringLiteral("Nazev"), 60},
    {QStringLiteral("Misto"), 30},     {QStringLiteral("Ulice"), 25},
    {QStringLiteral("PSC"), 10},       {QStringLiteral("Ucet"), 6},
    {QStringLiteral("Oznaceni"), 8},   {QStringLiteral("Chyba"), 150},
    {QStringLiteral("TypChyby"), 2},   {QStringLiteral("MesRok"), 7},
    {QStringLiteral("Radek1"), 50},    {QStringLiteral("Radek2"), 50},
    {QStringLiteral("Radek3"), 50},    {QStringLiteral("Radek4"), 50},
    {QStringLiteral("Radek5"), 50},    {QStringLiteral("NazevSloupce"), 30},
    {QStringLiteral("NazevUctu"), 60}, {QStringLiteral("CaFirmaNazev"), 50},
    {QStringLiteral("ProtiUcet"), 6},  {QStringLiteral("Prevod"), 10},
};

TDruhPole DruhPole(const QString &name) {
    if (const auto text = kTextovaPole.find(name); text != kTextovaPole.end())
        return {ftString, text->second};
    TDruhPole druh;
    bool nalezeno = false;
    for (TableLevel level : kAllTableLevels)
        for (const auto tables : {LevelTables(level), InstalledTables(level)})
            for (const TableDefinition &table : tables)
                for (const FieldDefinition &field : table.fields) {
                    if (name.compare(QLatin1String(field.name), Qt::CaseInsensitive) != 0)
                        continue;
                    TDruhPole tento;
                    switch (field.type) {
                    case 'A':
                        tento = {ftString, field.size};
                        break;
                    case 'D':
                        tento = {ftDate, 0};
                        break;
                    case 'L':
                        tento = {ftBoolean, 0};
                        break;
                    case 'S':
                    case 'I':
                    case '+':
                        tento = {ftInteger, 0};
                        break;
                    default:
                        tento = {ftFloat, 0};
                        break;
                    }
                    if (!nalezeno || (tento.type == ftString && tento.size > druh.size))
                        druh = tento;
                    nalezeno = true;
                }
    return druh;
}

class ShippedTemplatesTextTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        InstallGlobalData();
        RegisterSystemReportFunctions();
        RegisterAutoReportFunctions();
        RegisterLibReportFunctions();
    }
};

// The pages as laid out, kept beside the PDF written from them.
class TStrankyAPdf final : public TReportPageSink {
public:
    explicit TStrankyAPdf(const QString &pdf) : m_pdf(pdf) {}
    void BeginReport(const TReportTemplate &report) override { m_pdf.BeginReport(report); }
    void AddPage(TReportPage &&page) override {
        stranky.push_back(page);
        m_pdf.AddPage(std::move(page));
    }
    void EndReport(bool cancelled) override { m_pdf.EndReport(cancelled); }
    void AbortReport() override { m_pdf.AbortReport(); }
    std::vector<TReportPage> stranky;

private:
    TReportPdfWriter m_pdf;
};

TEST_F(ShippedTemplatesTextTest, EveryTextFieldOfTheShippedTemplatesFitsItsElement) {
    const QRegularExpression odkaz(
        QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\.(\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)"));
    QStringList chyby;
    int sablona = 0;
    ASSERT_FALSE(ShippedTemplates().isEmpty());
    for (const QString &cesta : ShippedTemplates()) {
        SCOPED_TRACE(cesta.toStdString());
        QFile soubor(QStringLiteral(":/sestavy/") + cesta);
        ASSERT_TRUE(soubor.open(QIODevice::ReadOnly));
        TReportTemplateLoad load = ParseReportTemplate(soubor.readAll(), cesta);
        ASSERT_EQ(load.status, TReportTemplateStatus::Loaded) << load.message.toStdString();
        const TReportTemplate &report = *load.report;

        // The datasets the template names and the fields it reads from each.
        std::map<QString, std::set<QString>> pole;
        const auto dataset = [&](const QString &name) {
            if (!name.isEmpty())
                pole[name];
        };
        dataset(report.DataSet);
        std::map<QString, std::pair<QString, QString>> textovePrvky; // element: dataset, field
        QStringList vyrazy;
        for (const auto &band : report.Bands()) {
            dataset(band->DataSet);
            vyrazy << band->Expression << band->GroupExpression;
            for (const auto &element : band->Elements()) {
                if (const auto *text = dynamic_cast<const TReportDBText *>(element.get())) {
                    dataset(text->DataSet);
                    pole[text->DataSet].insert(text->DataField);
                    textovePrvky[text->Name] = {text->DataSet, text->DataField};
                } else if (const auto *expr = dynamic_cast<const TReportExpr *>(element.get())) {
                    vyrazy << expr->Expression;
                }
            }
        }
        for (const QString &vyraz : vyrazy)
            for (auto it = odkaz.globalMatch(vyraz); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (pole.count(m.captured(1))) {
                    QString name = m.captured(2);
                    if (name.startsWith(u'['))
                        name = name.mid(1, name.size() - 2);
                    pole[m.captured(1)].insert(name);
                }
            }

        // One row each, a text field holding as many "M" as it may.
        std::vector<std::unique_ptr<TTable>> tabulky;
        TReportDataSets data;
        std::map<std::pair<QString, QString>, QString> hodnoty;
        int cislo = 0;
        for (const auto &[nazev, pouzita] : pole) {
            const QString soubor = Root(QStringLiteral("t%1_%2.DB").arg(sablona).arg(++cislo));
            auto tabulka = std::make_unique<TTable>();
            tabulka->setObjectName(nazev);
            tabulka->SetTableName(soubor);
            for (const QString &name : pouzita) {
                const TDruhPole druh = DruhPole(name);
                tabulka->FieldDefs()->Add(name, druh.type, druh.size);
            }
            tabulka->CreateTable();
            tabulka->Open();
            tabulka->Append();
            for (const QString &name : pouzita) {
                TField *field = tabulka->FieldByName(name);
                const TDruhPole druh = DruhPole(name);
                if (druh.type == ftString) {
                    const QString hodnota(druh.size, u'M');
                    field->SetAsString(hodnota);
                    hodnoty[{nazev, name}] = hodnota;
                } else if (druh.type == ftDate) {
                    field->SetAsDateTime(TDateTime::encodeDate(2024, 12, 28));
                } else if (druh.type == ftBoolean) {
                    field->SetAsBoolean(true);
                } else {
                    field->SetAsFloat(1234567.89);
                }
            }
            tabulka->Post();
            data.Add(tabulka.get());
            tabulky.push_back(std::move(tabulka));
        }

        const QString pdf = Root(QStringLiteral("sablona%1.pdf").arg(++sablona));
        TStrankyAPdf vystup(pdf);
        {
            TReportGenerator generator(data);
            generator.SetTemplate(std::move(load.report));
            generator.Generate(vystup);
        }
        const std::vector<TSlovoPdf> slova = SlovaPdf(pdf);
        // The text-field elements, each struck off once a primitive of it is measured.
        std::set<QString> nezmerene;
        for (const auto &[nazev, pole] : textovePrvky)
            if (hodnoty.count(pole))
                nezmerene.insert(nazev);
        const bool textova = !nezmerene.empty();
        int zmereno = 0;
        for (std::size_t i = 0; i < vystup.stranky.size(); ++i)
            for (const TReportPrimitive &item : vystup.stranky[i].items) {
                if (item.kind != TReportPrimitive::Kind::Text)
                    continue;
                const auto prvek = textovePrvky.find(item.element);
                if (prvek == textovePrvky.end())
                    continue;
                const auto hodnota = hodnoty.find(prvek->second);
                if (hodnota == hodnoty.end())
                    continue;
                ++zmereno;
                nezmerene.erase(item.element);
                // The words printed across the element's box; each within it, all letters there.
                const QRectF &r = item.rect;
                qsizetype pismen = 0;
                for (const TSlovoPdf &slovo : slova) {
                    const double stred = (slovo.y + slovo.y2) / 2;
                    const double spolecne = std::min(slovo.x2, r.right()) - std::max(slovo.x, r.left());
                    if (slovo.strana != int(i) + 1 || stred < r.top() || stred > r.bottom() ||
                        spolecne < 0.3 || !slovo.text.contains(u'M'))
                        continue;
                    pismen += slovo.text.count(u'M');
                    if (slovo.x < r.left() - 0.3 || slovo.x2 > r.right() + 0.3)
                        chyby << QStringLiteral("%1 %2: text od %3 do %4 mm mimo prvek od %5 do %6 mm")
                                     .arg(cesta, item.element)
                                     .arg(slovo.x, 0, 'f', 1)
                                     .arg(slovo.x2, 0, 'f', 1)
                                     .arg(r.left(), 0, 'f', 1)
                                     .arg(r.right(), 0, 'f', 1);
                }
                if (pismen != hodnota->second.size())
                    chyby << QStringLiteral("%1 %2: vytištěno %3 z %4 znaků")
                                 .arg(cesta, item.element)
                                 .arg(pismen)
                                 .arg(hodnota->second.size());
            }
        // Names that no longer meet the drawn primitives would leave nothing measured.
        if (textova && zmereno == 0)
            chyby << QStringLiteral("%1: žádný textový prvek nezměřen").arg(cesta);
        for (const QString &nazev : nezmerene)
            chyby << QStringLiteral("%1 %2: prvek nezměřen").arg(cesta, nazev);
    }
    EXPECT_TRUE(chyby.isEmpty()) << chyby.join(u'\n').toStdString();
}

} // namespace
