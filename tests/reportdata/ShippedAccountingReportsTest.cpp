// The shipped definitions of the agendas' lists, books and checks and of the journal listings,
// each run through the report run over a small unit for March 2024: the texts of its preview
// (written as PDF and read back), whether it is listed for the unit's kind, and that no title or
// value printed on its pages is wider than its box.

#include "ReportDataFixture.h"

#include "lib/IniFiles.h"
#include "lib/LibReportFunctions.h"
#include "platform/report/ReportTextLayout.h"
#include "reports/ReportDataProvider.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportOutput.h"
#include "reports/ReportTypes.h"
#include "reports/ShippedReports.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

// The unit is small but built so that each check has something to find: numbering gaps in the
// series, a document of an earlier month, unposted documents and rows with fields left out. The
// case tables of the tests quote amounts that are sums over these rows, so a changed or added row
// usually means recomputing the expected texts of several cases, those of the derived double-entry
// fixture included.
class ShippedAccountingReportsTest : public ReportDataTest {
protected:
    void SetUp() override {
        // Set ahead of the base setup, so that setup already runs with a unit of kind "J". Tests
        // assign typ again later, and the listing of groups and definitions follows the new
        // letter.
        typ = QStringLiteral("J");
        ReportDataTest::SetUp();
        // A failed ASSERT in the base setup returns only from that function. Without this check
        // the rows below would be written into a unit that may not have been set up.
        if (HasFatalFailure())
            return;
        // These registrations come on top of the data routines, which the base setup has
        // registered by now. They have to precede the first RunReport, since the shipped
        // definitions are run here with their real layouts and not only their routines.
        RegisterLibReportFunctions();
        RegisterSystemReportFunctions();
        SetFirma("DruhPS", QStringLiteral("PS"));
        // Series P and ID are the fixture's own.
        ZapisL("LDOKLADY.DB", {Rada("B", "Běžný účet", "B"), Rada("PP", "Příkazy", "PP"),
                               Rada("UO", "Uzávěrka", "UO"), Rada("FV", "Faktury vydané", "PF")});
        // The firm that PZ puts on each receivable and that the double-entry fixture puts on its
        // paired invoices; the reports by firm are expected to print its code ABC.
        ZapisL("LADRESY.DB", {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}}});
        // Column 01 is an income column and 02 an expense column. The journal rows below refer to
        // them by code, and a household's report prints the same codes as "Skupina: 01" where a
        // "C" unit's prints "Sloupec: 01".
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Tržby"}, {"Typ", "P"}},
                               {{"Sloupec", "02"}, {"Nazev", "Materiál"}, {"Typ", "V"}}});
        // P0001 before the period; P0004 and P0005 missing; P0006 not posted.
        ZapisC("CPOKL.DB", {Pokl("0001", D(2, 20), "P", 1000, "Únorová tržba", "A"),
                            Pokl("0002", D(3, 5), "P", 3000, "Tržba za služby", "A"),
                            Pokl("0003", D(3, 6), "V", 1250, "Nákup materiálu", "A"),
                            Pokl("0006", D(3, 8), "P", 500, "Vklad do pokladny", "N")});
        // The single item of P0002. Base and tax add up to the amount of its document: 2479.34 +
        // 520.66 = 3000.00, and the definition with items is expected to print both parts.
        ZapisC("CPOKLSD.DB", {{{"DoklRada", "P"},
                               {"DoklCislo", "0002"},
                               {"Klic", 1},
                               {"Text", "Oprava stroje"},
                               {"ZaklDPHz", 2479.34},
                               {"DPHz", 520.66},
                               {"Castka", 3000.0},
                               {"CastkaVlastni", 3000.0}}});
        // ID0001 carries 640 while its journal rows below hold 640 twice, and the 2220 case
        // expects the mismatch message for it. Number 0002 is left out for the gap check, and
        // ID0003 has no Castka, so the 2221 case expects it as a zero amount. Both documents are
        // posted ("A"), which is why the list of unposted internal documents is expected to be
        // empty.
        ZapisC("CINTDOKL.DB", {{{"DoklRada", "ID"},
                                {"DoklCislo", "0001"},
                                {"Doklad", "ID0001"},
                                {"KdyVystaveno", D(3, 10)},
                                {"KdyUcPripad", D(3, 10)},
                                {"Text", "Přeúčtování nákladů"},
                                {"SmerPlatby", "V"},
                                {"Castka", 640.0},
                                {"Uctovano", "A"}},
                               {{"DoklRada", "ID"},
                                {"DoklCislo", "0003"},
                                {"Doklad", "ID0003"},
                                {"KdyUcPripad", D(3, 29)},
                                {"Uctovano", "A"}}});
        // The internal document's two rows move an amount between two columns, neither income
        // nor expense.
        TPole id1 = Radek("ID", "0001", 1, D(3, 10), "", "01", 640, "Převod z tržeb");
        // Both rows belong to one document, so Klic (1 and 2) is what tells them apart.
        TPole id2 = Radek("ID", "0001", 2, D(3, 10), "", "02", 640, "Převod na materiál");
        // Radek fills in agenda "P" for every row it builds; rows of an internal document need
        // their own agenda, so it is overwritten before they are stored.
        id1["Agenda"] = id2["Agenda"] = "ID";
        // The March rows without a direction add up to 640 + 640 + 99 = 1379, and those of column
        // 01 among them to 640 + 99 = 739; both sums are expected in the journal listings. P0009
        // has no cash document and no direction, so it serves the check for missing source
        // documents and the one for a wrong direction. The journal numbers of series P are 1, 2, 3
        // and 9, hence the expected gap "4 až 8", where the cash documents have "4 až 5".
        ZapisC("CDENIK.DB", {Radek("P", "0001", 1, D(2, 20), "P", "01", 1000, "Únorová tržba"),
                             Radek("P", "0002", 1, D(3, 5), "P", "01", 3000, "Tržba za služby"),
                             Radek("P", "0003", 1, D(3, 6), "V", "02", 1250, "Nákup materiálu"), id1, id2,
                             Radek("P", "0009", 1, D(3, 20), "", "01", 99, "Řádek bez dokladu")});
        // B0001 lies before March and should appear only as the carried amount of 2000; with the
        // credit of B0002 the book reaches 2000 + 5000 = 7000. Number 0003 is missing for the gap
        // check. B0004 has no turnover and lies inside the period, so the numbering has a document
        // after the gap.
        ZapisC("CBANKA.DB",
               {Banka("0001", D(2, 28), 2000, 0, "Únor"), Banka("0002", D(3, 15), 5000, 800, "Březen"),
                Banka("0004", D(3, 29), 0, 0, "Bez pohybu")});
        // The item matches the credit of B0002 but is not posted ("N") and has no Druh. Three
        // cases depend on that: the list of unposted items, the check that reports the missing
        // kind and the check of the posting. Filling in either field would leave them nothing to
        // report.
        ZapisC("CBANKAP.DB", {{{"DoklRada", "B"},
                               {"DoklCislo", "0002"},
                               {"Klic", 1},
                               {"DokladS", "FV0002"},
                               {"Text", "Úhrada faktury"},
                               {"Sloupec", "01"},
                               {"KdyUcPripad", D(3, 15)},
                               {"SmerPlatby", "P"},
                               {"Castka", 5000.0},
                               {"CastkaVlastni", 5000.0},
                               {"Uctovano", "N"}}});
        // PP0001 is complete, and the 2320 case expects its bank code 0100 to be reported as
        // unknown; this setup writes no list of banks. PP0003 exists to close the gap left by the
        // missing 0002, so it carries little more than its number and date.
        ZapisC("CPREPR.DB",
               {{{"DoklRada", "PP"},
                 {"DoklCislo", "0001"},
                 {"Doklad", "PP0001"},
                 {"Datum", D(3, 12)},
                 {"DatumSpl", D(3, 14)},
                 {"BaUcet", "123456789"},
                 {"KodBanky", "0100"},
                 {"Mena", "CZK"},
                 {"PocetPolozek", 1},
                 {"Celkem", 878.75}},
                {{"DoklRada", "PP"}, {"DoklCislo", "0003"}, {"Doklad", "PP0003"}, {"Datum", D(3, 29)}}});
        // UO0003 has no Castka and is expected in the check as a zero amount; together with UO0001
        // it also encloses the missing number 0002. Both dates fall in March, so the period keeps
        // both documents.
        ZapisC(
            "CUZAVOP.DB",
            {{{"DoklRada", "UO"},
              {"DoklCislo", "0001"},
              {"Doklad", "UO0001"},
              {"KdyUcPripad", D(3, 31)},
              {"TypUzavOp", "V"},
              {"Text", "Odpisy vozidla"},
              {"Castka", 400.0}},
             {{"DoklRada", "UO"}, {"DoklCislo", "0003"}, {"Doklad", "UO0003"}, {"KdyUcPripad", D(3, 29)}}});
        // FV0001 is paid in full and FV0002 not at all, which separates the lists of open items
        // from those that show everything. FV0004 is issued on 29 March but due on the 20th, the
        // due date PZ gives each row, and so trips the check of due dates. Number 0003 is missing.
        // The three totals make 1000 + 878.75 + 100 = 1978.75, the sum expected in "Stav úhrad".
        ZapisC("CPZ.DB", {PZ("0001", D(3, 1), 1000, 1000, "U", "Prodej zboží"),
                          PZ("0002", D(3, 2), 878.75, 0, "N", "Servis techniky"),
                          PZ("0004", D(3, 29), 100, 100, "U", "Záloha")});
    }
    // A document series in crowns. The texts are passed as const char pointers, which QVariant
    // decodes as UTF-8, so names with Czech accents arrive whole.
    static TPole Rada(const char *rada, const char *nazev, const char *agenda) {
        return TPole{{"Rada", rada}, {"Nazev", nazev}, {"Agenda", agenda}, {"Mena", "CZK"}};
    }
    // A cash document whose date of issue is also its posting date, and whose amount in its own
    // currency equals the one in the unit's currency. The caller chooses only what the cases vary.
    // The kind ZS is fixed; the 2021 case expects it to be reported as wrong for the unposted
    // P0006, so defining such a kind in the unit would change that result.
    static TPole Pokl(const char *cislo, QVariant datum, const char *smer, double castka, const char *text,
                      const char *uctovano) {
        return TPole{{"DoklRada", "P"},
                     {"DoklCislo", cislo},
                     {"Doklad", QStringLiteral("P") + QLatin1String(cislo)},
                     {"KdyVystaveno", datum},
                     {"KdyUcPripad", datum},
                     {"SmerPlatby", smer},
                     {"Castka", castka},
                     {"CastkaVlastni", castka},
                     {"Text", text},
                     {"Druh", "ZS"},
                     {"Uctovano", uctovano}};
    }
    // A journal row of the single-entry books, with a direction and a column but no accounts. An
    // empty smer gives a row that is neither income nor expense. Agenda is fixed to "P", and a
    // caller with rows of another agenda has to replace it. Document number and series also form
    // Doklad and DokladS, for example "P" and "0002" give "P0002" in both.
    static TPole Radek(const char *rada, const char *cislo, int klic, QVariant datum, const char *smer,
                       const char *sloupec, double celkem, const char *text) {
        const QString doklad = QLatin1String(rada) + QLatin1String(cislo);
        return TPole{{"DoklRada", rada},  {"DoklCislo", cislo}, {"Klic", klic},       {"Doklad", doklad},
                     {"DokladS", doklad}, {"Agenda", "P"},      {"SmerPlatby", smer}, {"KdyUcPripad", datum},
                     {"Druh", "ZS"},      {"Sloupec", sloupec}, {"Celkem", celkem},   {"Text", text}};
    }
    // A bank statement with its totals only. PocetPolozek is a fixed 1, whether or not item rows
    // are written for the statement, and the totals are not derived from items either.
    static TPole Banka(const char *cislo, QVariant datum, double kredit, double debet, const char *poznamka) {
        return TPole{{"DoklRada", "B"},
                     {"DoklCislo", cislo},
                     {"Doklad", QStringLiteral("B") + QLatin1String(cislo)},
                     {"KdyVystaveno", datum},
                     {"CelkemKredit", kredit},
                     {"CelkemDebet", debet},
                     {"PocetPolozek", 1},
                     {"Poznamka", poznamka}};
    }
    // A receivable from the firm ABC, due on 20 March whatever its date of issue. Payment and
    // posting follow from the two amounts: 1000 of 1000 gives UhrazenoVse true and Uctovano "A", 0
    // of 878.75 gives false and "N". The comparison of doubles is exact, which works while callers
    // pass the same literal twice. The letter of the payment state is not derived, so the caller
    // has to pass one that agrees with the amounts.
    static TPole PZ(const char *cislo, QVariant vystaveno, double celkem, double uhrazeno, const char *stav,
                    const char *text) {
        return TPole{{"DoklSRada", "FV"},
                     {"DoklSCislo", cislo},
                     {"DokladS", QStringLiteral("FV") + QLatin1String(cislo)},
                     {"KdyVystaveno", vystaveno},
                     {"KdyUcPripad", vystaveno},
                     {"DatumSpl", D(3, 20)},
                     {"SmerPlatby", "P"},
                     {"Mena", "CZK"},
                     {"Firma", "ABC"},
                     {"FirmaNazev", "Alfa s.r.o."},
                     {"Text", text},
                     {"Celkem", celkem},
                     {"CelkemVlastni", celkem},
                     {"Uhrazeno", uhrazeno},
                     {"UhrazVlastni", uhrazeno},
                     {"UhrazenoVse", uhrazeno == celkem},
                     {"StavUhrad", stav},
                     {"Stornovano", false},
                     {"Uctovano", uhrazeno == celkem ? "A" : "N"}};
    }

    // The shipped definition of that name in a group of the folder path below "Ucetnictvi"
    // ("Pokladna/Kontroly"); the groups that share a folder hold the same definitions.
    // The copy listed for the open unit where the household's and the firms' copies share the name.
    static TReportRec *Najdi(const TReportGroup &group, const QString &path, const QString &nazev) {
        // Depth first, each group before its subgroups. Within a group of the wanted path the
        // first definition of the name is taken, and a later one replaces it only if it is listed;
        // an unlisted copy is therefore returned just when no listed one stands beside it.
        for (const auto &child : group.Groups()) {
            TReportRec *found = nullptr;
            if (child->Path() == path)
                for (const auto &rec : child->Definitions())
                    if (rec->GetNazev() == nazev && (!found || rec->IsListed()))
                        found = rec.get();
            // Subgroups are searched only while the group itself gave nothing. A hit ends the
            // whole search even when it is unlisted, so callers that need a listed definition
            // check that themselves, as Projdi does.
            if (!found)
                found = Najdi(*child, path, nazev);
            if (found)
                return found;
        }
        return nullptr;
    }
    // Looks up a definition for the kind of unit set at this moment: typ has to be assigned before
    // the call, because the choice between copies of one name depends on what is listed. The
    // returned record belongs to its report group.
    TReportRec &Definice(const char *cesta, const char *nazev) {
        if (TReportRec *rec = Najdi(*ReportGroups(), QStringLiteral("Ucetnictvi/") + QLatin1String(cesta),
                                    QString::fromUtf8(nazev)))
            return *rec;
        // The function returns a reference and so cannot use ASSERT, which needs a void function.
        // GoogleTest by default reports the exception as a failure of the running test.
        throw std::runtime_error(std::string("no shipped definition ") + nazev);
    }

    // A definition of the case table: its group below "Ucetnictvi" ("Pokladna/Kontroly"), name,
    // report type, the kind of unit, the series picked for a gap check, the texts its preview
    // holds and those it leaves out.
    struct TPripad {
        // Path below "Ucetnictvi/", which Definice puts in front; it is compared with the whole
        // path of a group, so a parent folder alone does not match.
        const char *skupina;
        const char *nazev;
        // The type number the definition itself must name; a mismatch is reported, but the case
        // still runs.
        qint32 typ;
        // One letter for the kind of unit. The cases spread the letters over the definitions, so
        // the listing and the preview are tried for various kinds without running each definition
        // for all of them.
        const char *jednotka;
        // Handed to the fixture's answer for pick lists, which selects the line starting with this
        // code and " - ". When it is empty, a pick list is cancelled, so a case whose report asks
        // for a series has to name one.
        const char *volba;
        // Matched as substrings of the page text, with the hard spaces inside amounts turned into
        // plain ones. Amounts are therefore written with ordinary spaces, as in "3 000,00".
        std::vector<const char *> texty;
        // Substrings as well, so a short entry excludes more than it seems to: "311" also fails on
        // a page that prints "311000".
        std::vector<const char *> chybi;
        // The line of the grand total holds debit and credit side by side, and they are equal.
        bool souctyPoDvou = false;
    };
    // Each definition run for March 2024: its texts, and every text of its pages whole.
    void Projdi(const std::vector<TPripad> &cases) {
        // The cases share one unit and run in order within one test, so whatever a case leaves in
        // the unit is there for the next. The name in the trace tells which definition a failure
        // belongs to.
        for (const auto &c : cases) {
            SCOPED_TRACE(c.nazev);
            // Both members are set before the definition is looked up and run: typ decides which
            // copy is found and whether it is listed, volba is read when the report opens its pick
            // list.
            typ = QLatin1String(c.jednotka);
            volba = QLatin1String(c.volba);
            TReportRec &rec = Definice(c.skupina, c.nazev);
            EXPECT_EQ(rec.ReportType(), c.typ);
            EXPECT_TRUE(rec.IsListed());
            // Remembers how many previews earlier cases have left, since the list of previews only
            // grows during the test.
            const std::size_t shown = m_previews->shown.size();
            // The two dates bound the report to March 2024, both days included; documents of 31
            // March such as UO0001 are expected in the output.
            RunReport(rec, {0, QString(), 1, QStringLiteral("1.3.2024"), QStringLiteral("31.3.2024"), 0});
            // The checks below read the last preview. If the run had shown none, they would
            // silently judge the preview of the case before, so a wrong count ends the whole table
            // here, the remaining cases included.
            ASSERT_EQ(m_previews->shown.size(), shown + 1);
            OcekavejTexty(c.texty, c.chybi);
            if (c.souctyPoDvou)
                OcekavejRovneSoucty();
            // Comparing the joined list with an empty string, not just testing for emptiness,
            // makes a failure print each text that is too wide.
            EXPECT_EQ(Useknute().join(u'\n'), QString());
        }
    }

    // The amounts of the last preview's grand-total line ("Celkem" and its sums) come in pairs of
    // equal debit and credit.
    void OcekavejRovneSoucty() {
        // Each matching line replaces the one before, so the last line starting with "Celkem "
        // remains, the grand total that follows the group totals. Splitting at two or more blanks
        // keeps an amount such as "11 578,75" in one piece, because its thousands are set off by a
        // single blank while the columns lie further apart.
        QStringList celkem;
        for (const QString &line : PdfText().split(u'\n'))
            if (line.trimmed().startsWith(QStringLiteral("Celkem ")))
                celkem =
                    line.trimmed().split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts);
        // The label and at least one pair. A report without such a line leaves the list empty and
        // fails here, before removeFirst is called.
        ASSERT_GE(celkem.size(), 3) << celkem.join(u'|').toStdString();
        celkem.removeFirst();
        // An odd count would mean a missing or merged column; it would also let the loop below
        // read past the end at i + 1.
        ASSERT_EQ(celkem.size() % 2, 0) << celkem.join(u'|').toStdString();
        for (qsizetype i = 0; i < celkem.size(); i += 2)
            EXPECT_EQ(celkem[i], celkem[i + 1]) << celkem.join(u'|').toStdString();
    }

    // The printed texts of the last preview wider than their box, with the page number.
    QStringList Useknute() {
        // Measures each printed line with the font of its item and compares it with the width of
        // the box, with 0.05 mm allowed for rounding. Wrapped texts are measured line by line, so
        // a long text that breaks properly is not reported. The last preview is taken without a
        // check that there is one, so a report has to be shown first.
        TReportTextMeasurer measurer;
        QStringList cut;
        for (const TReportPage &page : m_previews->shown.back()->Pages())
            for (const TReportPrimitive &item : page.items)
                if (item.kind == TReportPrimitive::Kind::Text)
                    for (const QString &line : item.lines)
                        if (measurer.Width(item.font, line) > item.rect.width() + 0.05)
                            cut << QStringLiteral("%1: %2 \"%3\" %4 > %5 mm")
                                       .arg(page.number)
                                       .arg(item.element, line)
                                       .arg(measurer.Width(item.font, line))
                                       .arg(item.rect.width());
        return cut;
    }
};

// Each definition run over the unit for March: its rows and sums, what it leaves out, and every
// text of its pages whole.
TEST_F(ShippedAccountingReportsTest, DefinitionsPreviewThePeriod) {
    // The cash book by income and expense starts from the carried 1000 of February: 1000 + 3000 +
    // 500 = 4500 received, less 1250 paid leaves 3250. The book of selected documents has no
    // carried amount, so it reaches 3500 and 2250 from the same March rows. A "převod" line is
    // expected in the former and must be absent from the latter. Gap checks name the series to
    // pick; the other cases leave that empty.
    Projdi({
        // cash
        {"Pokladna",
         "Pokladní kniha – příjmy a výdaje",
         2001,
         "J",
         "",
         {"Příjmy", "Výdaje", "převod", "1 000,00", "3 000,00", "1 250,00", "500,00", "Celkem za řadu",
          "4 500,00", "Zůstatek", "3 250,00"},
         {}},
        {"Pokladna",
         "Pokladní doklady podle data",
         2002,
         "H",
         "",
         {"P0002", "Tržba za služby", "P0003", "Nákup materiálu", "P0006"},
         {"P0001"}},
        {"Pokladna",
         "Pokladní kniha vybraných dokladů",
         2006,
         "J",
         "",
         {"P0002", "3 000,00", "P0003", "1 250,00", "Celkem", "3 500,00", "Zůstatek", "2 250,00"},
         {"P0001", "převod"}},
        {"Pokladna",
         "Pokladní doklady s položkami",
         2005,
         "J",
         "",
         {"P0002", "Tržba za služby", "Oprava stroje", "2 479,34", "520,66"},
         {"P0001"}},
        {"Pokladna/Kontroly",
         "Kontrola číselné řady pokladny",
         2022,
         "J",
         "P",
         {"Dokladová řada P", "4 až 5"},
         {}},
        {"Pokladna/Kontroly",
         "Nezaúčtované pokladní doklady",
         2023,
         "H",
         "",
         {"P0006", "Vklad do pokladny"},
         {"P0002"}},
        // bank
        {"Banka",
         "Bankovní výpisy po řadách",
         2100,
         "J",
         "",
         {"B0002", "5 000,00", "800,00", "Březen"},
         {"B0001"}},
        {"Banka",
         "Vývoj příjmů a výdajů na bankovních účtech",
         2101,
         "J",
         "",
         {"Příjmy", "15.3.2024", "5 000,00"},
         {"28.2.2024"}},
        {"Banka", "Přehled bankovních výpisů", 2102, "H", "", {"B0002", "Běžný účet", "5 000,00"}, {"B0001"}},
        {"Banka",
         "Kniha bankovních výpisů",
         2103,
         "J",
         "",
         {"převod", "2 000,00", "B0002", "7 000,00", "800,00"},
         {"B0001"}},
        {"Banka",
         "Položky bankovních výpisů",
         2140,
         "J",
         "",
         {"B0002", "FV0002", "Úhrada faktury", "5 000,00"},
         {}},
        {"Banka/Kontroly",
         "Nezaúčtované položky bankovních výpisů",
         2123,
         "J",
         "",
         {"B0002", "Úhrada faktury", "5 000,00"},
         {}},
        // internal documents
        {"InterniDoklady",
         "Interní doklady s řádky deníku",
         2200,
         "J",
         "",
         {"ID0001", "Přeúčtování nákladů", "Převod z tržeb", "Převod na materiál", "640,00"},
         {}},
        {"InterniDoklady",
         "Interní doklady s řádky deníku v pořadí okna",
         2201,
         "C",
         "",
         {"ID0001", "Převod z tržeb", "Převod na materiál"},
         {}},
        // payment orders, closing operations
        {"PrevodniPrikazy",
         "Příkazy k úhradě po řadách",
         2300,
         "J",
         "",
         {"PP0001", "123456789", "0100", "878,75"},
         {}},
        {"PrevodniPrikazy", "Příkazy k úhradě v pořadí okna", 2301, "H", "", {"PP0001", "878,75"}, {}},
        {"UzaverkoveOperace",
         "Uzávěrkové operace po řadách",
         2500,
         "J",
         "",
         {"UO0001", "Odpisy vozidla", "400,00"},
         {}},
        {"UzaverkoveOperace", "Uzávěrkové operace podle typu", 2501, "C", "", {"UO0001", "400,00"}, {}},
        // receivables and payables
        {"PohledavkyZavazky",
         "Pohledávky po splatnosti podle firem",
         2701,
         "J",
         "",
         {"ABC", "FV0002", "Servis techniky", "878,75"},
         {"FV0001"}},
        {"PohledavkyZavazky",
         "Pohledávky a závazky podle data",
         2702,
         "J",
         "",
         {"FV0001", "FV0002", "1 000,00", "878,75"},
         {}},
        {"PohledavkyZavazky", "Plánované a neuhrazené", 2703, "H", "", {"FV0002", "878,75"}, {"FV0001"}},
        {"PohledavkyZavazky",
         "Stav úhrad",
         2704,
         "H",
         "",
         {"FV0001", "FV0002", "1 978,75", "Stav příjmů a výdajů"},
         {}},
        {"PohledavkyZavazky",
         "Pohledávky a závazky po řadách",
         2705,
         "J",
         "",
         {"Řada:", "FV0001", "FV0002", "878,75"},
         {}},
        {"PohledavkyZavazky", "Pohledávky a závazky v pořadí okna", 2706, "J", "", {"FV0001", "FV0002"}, {}},
        // journal
        {"Denik",
         "Peněžní deník podle data",
         2402,
         "J",
         "",
         {"P0002", "Tržba za služby", "P0003", "ID0001", "Převod na materiál", "Příjmy", "Výdaje",
          "Bez směru", "3 000,00", "1 250,00", "1 379,00"},
         {"P0001"}},
        {"Denik",
         "Peněžní deník podle skupin",
         2411,
         "H",
         "",
         {"Skupina: 01", "Skupina: 02", "3 000,00", "1 250,00", "640,00", "Celkem skupina 01", "739,00",
          "Celkem skupina 02", "1 379,00"},
         {"P0001", "Sloupec: 01"}},
        {"Denik",
         "Peněžní deník podle sloupců",
         2411,
         "C",
         "",
         {"Sloupec: 01", "Sloupec: 02", "640,00", "Celkem sloupec 01", "739,00", "Celkem sloupec 02"},
         {"P0001"}},
        {"Denik",
         "Seznam prvotních dokladů",
         2403,
         "J",
         "",
         {"P0002", "B0002", "Úhrada faktury", "P0006"},
         {"P0001"}},
        {"Denik",
         "Deník podle sloupců a druhů",
         2405,
         "J",
         "",
         {"Druh: ZS", "P0002", "P0003", "Celkem druh ZS", "3 000,00", "1 250,00"},
         {"P0001"}},
        {"Denik",
         "Deník příjmů a výdajů",
         2406,
         "J",
         "",
         {"P0002", "3 000,00", "P0003", "1 250,00", "Celkem"},
         {"P0001"}},
        {"Denik/VyvojPV",
         "Vývoj příjmů a výdajů po měsících",
         2407,
         "J",
         "",
         {"03/2024", "3 000,00", "1 250,00"},
         {"02/2024"}},
        {"Denik/VyvojPV",
         "Vývoj příjmů a výdajů po dnech",
         2408,
         "J",
         "",
         {"Příjmy", "Výdaje", "5.3.2024", "3 000,00", "6.3.2024", "1 250,00"},
         {"20.2.2024"}},
        {"Denik/VyvojPV",
         "Vývoj příjmů a výdajů po měsících v pořadí data",
         2409,
         "H",
         "",
         {"03/2024", "3 000,00", "1 250,00"},
         {"02/2024"}},
        // checks
        {"Pokladna/Kontroly",
         "Kontrola pokladních dokladů",
         2021,
         "J",
         "",
         {"P0006", "Chybný druh účtování ZS"},
         {}},
        {"Banka/Kontroly",
         "Kontrola zaúčtování bankovních výpisů",
         2120,
         "J",
         "",
         {"B0002", "Chybný způsob účtování"},
         {}},
        {"Banka/Kontroly",
         "Kontrola bankovních výpisů",
         2121,
         "J",
         "",
         {"B0002", "Nezadaná hodnota údaje Druh"},
         {}},
        {"Banka/Kontroly",
         "Kontrola číselné řady bankovních výpisů",
         2122,
         "J",
         "B",
         {"Dokladová řada B", "... chybí"},
         {}},
        {"InterniDoklady/Kontroly",
         "Kontrola zaúčtování interních dokladů",
         2220,
         "J",
         "",
         {"ID0001", "Částka v prvotní evidenci neodpovídá částce v deníku"},
         {}},
        {"InterniDoklady/Kontroly",
         "Kontrola interních dokladů",
         2221,
         "J",
         "",
         {"ID0003", "Nulová častka."},
         {}},
        {"InterniDoklady/Kontroly",
         "Kontrola číselné řady interních dokladů",
         2222,
         "J",
         "ID",
         {"Dokladová řada ID", "... chybí"},
         {}},
        {"InterniDoklady/Kontroly",
         "Nezaúčtované interní doklady",
         2223,
         "J",
         "",
         {"sestava je prázdná"},
         {}},
        {"PrevodniPrikazy/Kontroly",
         "Kontrola příkazů k úhradě",
         2320,
         "J",
         "",
         {"PP0001", "Neznámý kód banky 0100"},
         {}},
        {"PrevodniPrikazy/Kontroly",
         "Kontrola číselné řady příkazů k úhradě",
         2321,
         "J",
         "PP",
         {"Dokladová řada PP", "... chybí"},
         {}},
        {"UzaverkoveOperace/Kontroly",
         "Kontrola uzávěrkových operací",
         2520,
         "J",
         "",
         {"UO0003", "Nulová častka."},
         {}},
        {"UzaverkoveOperace/Kontroly",
         "Kontrola číselné řady uzávěrkových operací",
         2521,
         "J",
         "UO",
         {"Dokladová řada UO", "... chybí"},
         {}},
        {"PohledavkyZavazky/Kontroly",
         "Kontrola pohledávek a závazků",
         2720,
         "J",
         "",
         {"FV0004", "Datum splatnosti je starší"},
         {}},
        {"PohledavkyZavazky/Kontroly",
         "Kontrola číselné řady pohledávek a závazků",
         2721,
         "J",
         "FV",
         {"Dokladová řada FV", "... chybí"},
         {}},
        {"PohledavkyZavazky/Kontroly",
         "Kontrola zaúčtování pohledávek a závazků",
         2722,
         "J",
         "",
         {"FV0002", "Chybný způsob účtování"},
         {}},
        {"PohledavkyZavazky/Kontroly",
         "Nezaúčtované pohledávky a závazky",
         2723,
         "J",
         "",
         {"FV0002", "878,75"},
         {"FV0001"}},
        {"Denik/Kontroly", "Kontrola deníku", 2420, "J", "", {"P0009", "Chybný směr platby"}, {}},
        {"Denik/Kontroly",
         "Řádky deníku bez prvotních dokladů",
         2421,
         "J",
         "",
         {"P0009", "Řádek bez dokladu"},
         {"P0002"}},
        {"Denik/Kontroly",
         "Kontrola číselné řady deníku",
         2422,
         "J",
         "P",
         {"Dokladová řada P", "4 až 8"},
         {}},
    });
}

// The same unit keeping double-entry books: a chart of accounts, journal rows with their accounts
// and the closing and opening entries.
class ShippedDoubleEntryReportsTest : public ShippedAccountingReportsTest {
protected:
    // The rows of the single-entry setup stay in the unit, since new rows are appended. Its five
    // March journal rows have no accounts, yet they count in the total of the journal listing with
    // accounts.
    void SetUp() override {
        ShippedAccountingReportsTest::SetUp();
        if (HasFatalFailure())
            return;
        // Only possible after the base setup, which assigns "J" itself.
        typ = QStringLiteral("P");
        // Three accounts of the closing and opening entries: 702 and 710 are used by the closing
        // rows written below, 701 by the opening row and by the opening balance of 311000.
        SetFirma("UcetKonecnyRozvazny", QStringLiteral("702"));
        SetFirma("UcetZiskuAZtrat", QStringLiteral("710"));
        SetFirma("UcetPocatecniRozvazny", QStringLiteral("701"));
        // Ucet takes the first three characters as the synthetic part, so "311000" becomes 311 and
        // 000 and belongs under 311, which therefore counts one analytic account. Reports by
        // synthetic account are expected to show 311 without 311000. Both carry the Saldokontni
        // mark for the reports of paired items. Account 999, of type "O", is the off-balance one
        // that the main ledger has to leave out. Spoj is used only to add fields that Ucet does
        // not set.
        ZapisL("LROZVRH.DB",
               {Ucet("211", "Pokladna", "A"),
                Spoj(Ucet("311", "Odběratelé", "A"), {{"Saldokontni", true}, {"PocetAU", 1}}),
                Spoj(Ucet("311000", "Odběratelé tuzemští", "A"), {{"Saldokontni", true}}),
                Ucet("501", "Spotřeba materiálu", "N"), Ucet("602", "Tržby z prodeje služeb", "V"),
                Ucet("701", "Počáteční účet rozvažný", "P"), Ucet("999", "Podrozvaha", "O")});
        // A journal row of double-entry books: two accounts take the place of the direction and
        // column that Radek writes. All rows are first rows (Klic 1) of their own document in
        // series FV, so the numbers must not repeat.
        const auto radek = [](const char *cislo, QVariant den, const char *md, const char *d, double celkem,
                              const char *text) {
            return TPole{{"DoklRada", "FV"},   {"DoklCislo", cislo},
                         {"Klic", 1},          {"Doklad", QStringLiteral("FV") + QLatin1String(cislo)},
                         {"KdyUcPripad", den}, {"UcetMD", md},
                         {"UcetD", d},         {"Celkem", celkem},
                         {"Text", text}};
        };
        // FV0090 of January gives 311000 its opening balance and must not be listed as a March
        // row. The mark FV/0001 occurs on an invoice of 1000 and on its payment of 1000, so it is
        // settled; FV/0002 has only the invoice of 878.75 and stays open. The settled and
        // unsettled reports rely on exactly this split. FV0094 posts to the off-balance account
        // alone, with no credit account.
        ZapisC("CDENIK.DB", {radek("0090", D(1, 1), "311000", "701", 12000, "Počáteční stav odběratelů"),
                             radek("0091", D(3, 3), "311000", "602", 5000, "Faktura za služby"),
                             radek("0092", D(3, 18), "211", "311000", 3000, "Úhrada faktury v hotovosti"),
                             radek("0093", D(3, 19), "501", "211", 700, "Nákup materiálu hotově"),
                             radek("0094", D(3, 21), "999", "", 250, "Zapůjčený majetek"),
                             Spoj(radek("0001", D(3, 2), "311000", "602", 1000, "Faktura FV/0001"),
                                  {{"ParZnak", "FV/0001"}, {"Firma", "ABC"}}),
                             Spoj(radek("0002", D(3, 4), "311000", "602", 878.75, "Faktura FV/0002"),
                                  {{"ParZnak", "FV/0002"}, {"Firma", "ABC"}}),
                             Spoj(radek("0003", D(3, 9), "211", "311000", 1000, "Úhrada FV/0001"),
                                  {{"ParZnak", "FV/0001"}, {"Firma", "ABC"}})});
        // Entries of the closing and opening of the books, kept in a table of their own and
        // ordered by Poradi.
        const auto zo = [](int poradi, const char *md, const char *d, double celkem, const char *text) {
            return TPole{{"Poradi", poradi},
                         {"Doklad", QStringLiteral("UZ") + QString::number(poradi)},
                         {"KdyUcPripad", D(3, 31)},
                         {"UcetMD", md},
                         {"UcetD", d},
                         {"Celkem", celkem},
                         {"Text", text}};
        };
        // Rows 1 and 2 post to 702 and 710 and are expected under the closing entries, row 3 to
        // 701 under the opening ones; each report must leave out the other's text. The 14 000 is a
        // figure of these rows and not the balance of 311000, which the journal puts at 14 878.75.
        ZapisC("CDENIKZO.DB", {zo(1, "702", "311000", 14000, "Uzavření odběratelů"),
                               zo(2, "710", "501", 700, "Uzavření spotřeby"),
                               zo(3, "311000", "701", 14000, "Otevření odběratelů")});
    }
};

// The double-entry definitions run for March 2024: the account with its opening balance and
// turnovers, the balances by side, the journal by account and the closing and opening entries.
TEST_F(ShippedDoubleEntryReportsTest, DefinitionsPreviewThePeriod) {
    // Account 311000 opens with 12 000, receives 5000 + 1000 + 878.75 = 6878.75, gives 3000 + 1000
    // = 4000 and closes at 14 878.75. The March turnover of the balanced rows is 11 578.75; with
    // the 250 on account 999 the debit side is 11 828.75. The journal with accounts also counts
    // the 5629 of the inherited rows without accounts, hence 17 457.75. Closing balances per side
    // are 14 878.75 + 3300 + 700 = 18 878.75 in debit and 12 000 + 6878.75 in credit.
    Projdi({
        {"Prehledy/HlavniKniha",
         "Hlavní kniha",
         2431,
         "P",
         "",
         {"Odběratelé", "12 000,00", "6 878,75", "4 000,00", "3.3.2024", "878,75", "Spotřeba materiálu",
          "Celkem", "11 578,75"},
         {"Podrozvaha", "20.2.2024"},
         true},
        {"UctovyRozvrh/HlavniKniha",
         "Obraty účtů s počátečními stavy",
         2432,
         "P",
         "",
         {"311000", "Odběratelé tuzemští", "12 000,00", "6 878,75", "4 000,00", "14 878,75", "FV0091",
          "Faktura za služby", "602", "5 000,00", "KS má dáti", "KS dal", "Celkem", "18 878,75"},
         {"Podrozvaha", "FV0090"},
         true},
        {"Denik",
         "Účetní deník s účty",
         2433,
         "P",
         "",
         {"FV0091", "Faktura za služby", "311000", "602", "5 000,00", "Úhrada faktury v hotovosti",
          "17 457,75"},
         {"FV0090"}},
        {"Denik",
         "Deník podle účtů",
         2434,
         "P",
         "",
         {"Účet:", "311000", "Faktura za služby", "5 000,00", "3 000,00", "Protiúčet"},
         {"FV0090"}},
        {"Prehledy/HlavniKniha",
         "Zůstatky účtů",
         2435,
         "P",
         "",
         {"311", "12 000,00", "6 878,75", "4 000,00", "501", "700,00"},
         {"999", "311000"}},
        {"UctovyRozvrh/HlavniKniha",
         "Zůstatky podrozvahových účtů",
         2438,
         "N",
         "",
         {"999", "250,00"},
         {"311"}},
        {"Prehledy/HlavniKniha",
         "Součty obratů",
         2436,
         "P",
         "",
         {"Obraty MD", "11 828,75", "11 578,75", "700,00", "6 878,75", "10 878,75", "4 700,00"},
         {}},
        {"UctovyRozvrh/Vysledovka",
         "Výsledovka se stavy účtů",
         10202,
         "P",
         "",
         {"602", "6 878,75", "501", "700,00"},
         {"311"}},
        {"Denik/Saldokonto/Nevyrovnane",
         "Saldokonto podle účtů – nevyrovnané",
         10400,
         "P",
         "",
         {"Párovací znak", "FV/0002", "878,75"},
         {"FV/0001"}},
        {"UctovyRozvrh/Saldokonto/Nevyrovnane",
         "Saldokonto podle firem – nevyrovnané",
         10401,
         "R",
         "",
         {"ABC", "FV/0002", "878,75"},
         {"FV/0001"}},
        {"Denik/Saldokonto/Vyrovnane",
         "Saldokonto podle účtů – vyrovnané",
         10400,
         "V",
         "",
         {"FV/0001", "1 000,00"},
         {"FV/0002"}},
        {"UctovyRozvrh/Saldokonto/Vyrovnane",
         "Saldokonto podle firem – vyrovnané",
         10401,
         "N",
         "",
         {"FV/0001", "1 000,00"},
         {"FV/0002"}},
        {"Denik/UcetniUzaverka",
         "Závěrečné zápisy",
         2437,
         "P",
         "",
         {"Uzavření odběratelů", "Uzavření spotřeby", "14 000,00"},
         {"Otevření odběratelů"}},
        {"Denik/UcetniUzaverka",
         "Počáteční zápisy",
         2437,
         "P",
         "",
         {"Otevření odběratelů", "14 000,00"},
         {"Uzavření odběratelů"}},
    });
}

// A report longer than a page numbers its pages as the layouts print them, whether its layout
// is a shipped template or the automatic one.
TEST_F(ShippedAccountingReportsTest, PagesBeyondTheFirstCarryTheirNumber) {
    // Eighty more cash documents, enough for a second page. Their numbers start at 0010, clear of
    // those the setup wrote, and 1 + i % 28 keeps the day between 1 and 28, always within March.
    // Every third one is an expense.
    for (int i = 10; i < 90; ++i) {
        // Padded to four digits, 10 becoming "0010". The byte array is a named variable because
        // Pokl receives only a pointer into it, which has to stay valid until the row is written.
        const QByteArray cislo = QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')).toLatin1();
        ZapisC("CPOKL.DB", {Pokl(cislo.constData(), D(3, 1 + i % 28), i % 3 ? "P" : "V", 100.0 * i,
                                 "Tržba za den", "A")});
    }
    for (const auto &[skupina, nazev] : {std::pair{"Pokladna", "Pokladní kniha vybraných dokladů"},
                                         std::pair{"Pokladna", "Pokladní doklady podle data"}}) {
        SCOPED_TRACE(nazev);
        // The kind of unit stays "J" from the setup. Whether the definition is listed is not asked
        // here; only its pages matter.
        RunReport(Definice(skupina, nazev),
                  {0, QString(), 1, QStringLiteral("1.3.2024"), QStringLiteral("31.3.2024"), 0});
        // pdftotext ends each page with a form feed, so the split gives one string per page and
        // the empty remainder after the last one is dropped.
        const QStringList strany = PdfText().split(u'\f', Qt::SkipEmptyParts);
        // The lines below index the first two pages, so fewer than two have to end the test here.
        ASSERT_GE(strany.size(), 2);
        EXPECT_TRUE(strany[0].contains(QStringLiteral("Strana 1"))) << strany[0].toStdString();
        EXPECT_TRUE(strany[1].contains(QStringLiteral("Strana 2"))) << strany[1].toStdString();
        // Guards against a page number that is fixed when the first page is laid out and then
        // repeated on the following ones.
        EXPECT_FALSE(strany[1].contains(QStringLiteral("Strana 1"))) << strany[1].toStdString();
        EXPECT_EQ(Useknute().join(u'\n'), QString());
    }
}

// Whether the definition of that name in the folder ("Denik") is listed in the tree for the open
// unit: in a group of that folder listed with all its parents, and by its own letters.
bool Uvedena(const TReportGroup &group, const QString &path, const QString &nazev) {
    // Differs from Najdi in two ways: an unlisted group is skipped with its whole subtree, and a
    // matching group without a listed definition does not end the search. It thus answers what the
    // tree would show, while Najdi finds a definition even where it is hidden.
    for (const auto &child : group.Groups()) {
        if (!child->IsListed())
            continue;
        if (child->Path() == path)
            for (const auto &rec : child->Definitions())
                if (rec->GetNazev() == nazev && rec->IsListed())
                    return true;
        // Reached also when the path matched but no listed definition of the name was there, since
        // another group may share the folder.
        if (Uvedena(*child, path, nazev))
            return true;
    }
    return false;
}

// A definition is listed for the kinds of unit its group serves and its letters allow, and for
// no other.
TEST_F(ShippedAccountingReportsTest, DefinitionsAreListedForTheKindsTheyServe) {
    // The letters in druhy are the complete set for a definition: a kind that is missing from them
    // must not list it. "HJC" therefore claims four absences for P, R, V and N as well as three
    // presences.
    const struct {
        const char *slozka;
        const char *nazev;
        const char *druhy;
    } cases[] = {
        {"Ucetnictvi/Denik", "Peněžní deník podle data", "HJC"},
        {"Ucetnictvi/Denik", "Seznam prvotních dokladů", "HJCPRVN"},
        {"Ucetnictvi/Denik/VyvojPV", "Vývoj příjmů a výdajů po dnech", "HJC"},
        {"Ucetnictvi/Pokladna", "Pokladní doklady s položkami", "HJCPRVN"},
        {"Ucetnictvi/Denik", "Účetní deník s účty", "PRVN"},
        {"Ucetnictvi/UctovyRozvrh/HlavniKniha", "Zůstatky účtů", "PRVN"},
        {"Ucetnictvi/Prehledy/HlavniKniha", "Hlavní kniha", "PRVN"},
        {"Ucetnictvi/InterniDoklady", "Interní doklady s řádky deníku", "JCPRVN"},
        {"Ucetnictvi/UzaverkoveOperace", "Uzávěrkové operace po řadách", "JC"},
        {"Ucetnictvi/PohledavkyZavazky", "Plánované a neuhrazené", "HJCPRVN"},
        {"Ucetnictvi/Banka/Kontroly", "Kontrola číselné řady bankovních výpisů", "HJCPRVN"},
    };
    for (const char *druh : {"H", "J", "C", "P", "R", "V", "N"}) {
        // The unit is not opened again for each letter; the listing is worked out from the current
        // typ whenever it is asked for.
        typ = QLatin1String(druh);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.nazev) + " for " + druh);
            // One comparison covers both directions. "Uzávěrkové operace po řadách" with "JC" must
            // be found for J and C and must not be found for the other five letters; the 11
            // definitions and 7 letters make 77 such checks.
            EXPECT_EQ(Uvedena(*ReportGroups(), QLatin1String(c.slozka), QString::fromUtf8(c.nazev)),
                      QLatin1String(c.druhy).contains(QLatin1String(druh)));
        }
    }
}

// A household finds the reports of its registers under its own words, the firms under theirs,
// and a unit that pays no VAT finds no report of VAT records.
TEST_F(ShippedAccountingReportsTest, HouseholdWordsAndVatReportsOnlyForVatPayers) {
    // The flag dph marks reports of VAT records, which need a VAT payer in addition to a fitting
    // letter. Several entries are pairs in one folder, such as "Seznam středisek" for firms and
    // "Seznam míst" for "H", so that exactly one of the two names is listed for each kind.
    const struct {
        const char *slozka;
        const char *nazev;
        const char *druhy;
        bool dph;
    } cases[] = {
        {"Ucetnictvi/Strediska", "Seznam středisek", "JCPRVN", false},
        {"Ucetnictvi/Strediska", "Seznam míst", "H", false},
        {"Ucetnictvi/Strediska", "Součty podle míst a typů skupin", "H", false},
        {"Ucetnictvi/Vykony", "Příjmy a výdaje podle výkonů", "JCPRVN", false},
        {"Ucetnictvi/Vykony", "Příjmy a výdaje podle činností", "H", false},
        {"Ucetnictvi/Zakazky", "Seznam osob", "H", false},
        {"Ucetnictvi/Sloupce", "Seznam sloupců", "JC", false},
        {"Ucetnictvi/Sloupce", "Seznam skupin", "H", false},
        {"Ucetnictvi/Druhy", "Druhy podle skupin", "H", false},
        {"Ucetnictvi/Druhy", "Seznam druhů", "HJCPRVN", false},
        {"Ucetnictvi", "Záznamy DPH se stejnými částkami", "HJCPRVN", true},
        {"Ucetnictvi/DPH", "Záznamy DPH se stejnou částkou a typem", "JCPRVN", true},
    };
    for (const bool platce : {false, true}) {
        // Set before the listing is asked for, as the answer depends on it together with the kind
        // of unit.
        PlatceDPH(platce);
        for (const char *druh : {"H", "J", "C", "P", "R", "V", "N"}) {
            typ = QLatin1String(druh);
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(c.nazev) + " for " + druh + (platce ? ", VAT payer" : ""));
                // Both conditions have to hold. "Záznamy DPH se stejnou částkou a typem" stays
                // hidden from a household even when it pays VAT, as "H" is not among its letters,
                // while "Seznam druhů" is listed for every letter whether VAT is paid or not.
                EXPECT_EQ(Uvedena(*ReportGroups(), QLatin1String(c.slozka), QString::fromUtf8(c.nazev)),
                          QLatin1String(c.druhy).contains(QLatin1String(druh)) && (platce || !c.dph));
            }
        }
    }
}

// Every shipped definition of a report type names a type with its routine, and a template it
// names is shipped in the template folder of its group.
TEST_F(ShippedAccountingReportsTest, ShippedTypesHaveTheirRoutineAndTemplate) {
    // Paths of templates, compared below with a path that starts from the definition's own; both
    // therefore have to be relative to the same folder of reports.
    const QStringList sablony = ShippedTemplates();
    for (const QString &path : ShippedDefinitions()) {
        SCOPED_TRACE(path.toStdString());
        TExIniFile ini(GetSestavyDir() + u'/' + path);
        // A definition file without a type number has no routine to look up and is left out of
        // this check.
        if (!ini.ValueExists(QStringLiteral("Nastaveni"), QStringLiteral("Typ")))
            continue;
        // This local typ is the number of the report type and hides the fixture's member of the
        // same name, which holds the kind of unit.
        const qint32 typ = ini.ReadInteger(QStringLiteral("Nastaveni"), QStringLiteral("Typ"), -1);
        const TReportType *registered = ReportTypes().Find(typ);
        // Needed before the routine is read through the pointer. It ends the test at the first
        // unregistered type, so definitions after that one are not examined in the same run.
        ASSERT_TRUE(registered) << typ;
        // A type can be registered and still have only the routine that reports it as not
        // available; a shipped definition must not rest on one of those.
        EXPECT_NE(registered->Routine, &TNullReportData::NotAvailableRoutine) << typ;
        EXPECT_FALSE(ini.ReadString(QStringLiteral("Data"), QStringLiteral("Zdroj"), QString()).isEmpty());
        const QString predloha =
            ini.ReadString(QStringLiteral("Nastaveni"), QStringLiteral("Predloha"), QString());
        // The folder is given relative to the definition, "Predlohy" by default, and may be
        // written with backslashes, which are turned into the separators the list of templates
        // uses.
        const QString slozka = ini.ReadString(QStringLiteral("Nastaveni"), QStringLiteral("PredlohaDir"),
                                              QStringLiteral("Predlohy"))
                                   .replace(u'\\', u'/');
        // An empty name is allowed: such a definition has no shipped template to look for.
        // Otherwise cleanPath resolves steps upwards before the comparison, which is by exact
        // text; a definition in "Denik" with the folder "../Predlohy" would be looked up under
        // "Predlohy/".
        if (!predloha.isEmpty()) {
            EXPECT_TRUE(
                sablony.contains(QDir::cleanPath(QFileInfo(path).path() + u'/' + slozka + u'/' + predloha)))
                << predloha.toStdString();
        }
    }
}

} // namespace
