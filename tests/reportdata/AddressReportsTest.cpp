// The address reports over a small unit: the five address lines of labels and envelopes with
// label positions left empty, the address book in its window's order, the partners with their
// receivables and payables, the check of every address, and the agenda's own table filtered by
// the print range.

#include "ReportDataFixture.h"

#include "forms/SmallDialogs.h"
#include "lib/FSpin.h"
#include "lib/FTable.h"
#include "lib/RecordKeys.h"
#include "reportdata/AddressReports.h"
#include "reports/ReportRun.h"

#include <QtWidgets/QLabel>

namespace {

class AddressReportsTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        // The label dialog is answered here; every other window as the fixture answers it.
        m_modal = DialogService::setHandler([this](QWidget &window) {
            if (auto *dotaz = qobject_cast<TfmAskInteger *>(&window)) {
                ++dotazu;
                prompt = dotaz->laAsk()->text();
                if (vynechat < 0)
                    return int(mrCancel);
                dotaz->seNumber()->SetValue(vynechat);
                return int(mrOk);
            }
            return Modal(window);
        });
        ZapisL("LADRESY.DB", {{{"Firma", "A1"},
                               {"Nazev", "Zeta s.r.o."},
                               {"Oddeleni", "Nákup"},
                               {"Titul", "Ing."},
                               {"KrestniJmeno", "Jan"},
                               {"Prijmeni", "Novák"},
                               {"Ulice", "Dlouhá 5"},
                               {"PSC", "110 00"},
                               {"Misto", "Praha"},
                               {"Stat", "CZ"},
                               {"ICO", "12345679"}},
                              {{"Firma", "B2"},
                               {"Nazev", "Alfa"},
                               {"Prijmeni", "Malá"},
                               {"POBox", "P.O.Box 12"},
                               {"Misto", "Brno"},
                               {"SpecSym", "X1"},
                               {"ICO", "12345678"}}});
    }
    void TearDown() override {
        DialogService::setHandler(std::move(m_modal));
        ReportDataTest::TearDown();
    }

    int vynechat = 0; // the answer of the label dialog; below 0: Storno
    int dotazu = 0;
    QString prompt;

private:
    DialogService::Handler m_modal;
};

const QStringList kRadky{"Radek1", "Radek2", "Radek3", "Radek4", "Radek5"};

// Labels and envelopes: five lines per address in the order of the table; labels ask how many
// positions to leave empty (not in the designer) and put as many empty rows first; Storno
// prepares nothing.
TEST_F(AddressReportsTest, AddressLinesOfLabelsAndEnvelopes) {
    // The address reports are the framework's own types, registered before the others.
    for (const auto &[typ, routine] :
         {std::pair{1, &SeznamAdres}, std::pair{2, &TabulkaAgendy}, std::pair{1000, &StitkyAdres},
          std::pair{1001, &RadkyAdres}, std::pair{1002, &AdresarVPoradiOkna},
          std::pair{1003, &AdresarSPohledavkami}, std::pair{1004, &KontrolaAdresare}})
        EXPECT_EQ(ReportTypes().Find(typ)->Routine, routine) << typ;
    const QStringList adresy{"Zeta s.r.o.|Nákup|Ing. Jan Novák|Dlouhá 5|110 00 Praha CZ",
                             "Alfa||Malá|P.O.Box 12|Brno"};
    const struct {
        const char *popis;
        TReportProc routine;
        quint8 mode;
        int vynechat;
        int dotazu;
        int prazdnych;
    } cases[] = {
        {"envelopes", &RadkyAdres, 0, 3, 0, 0},
        {"labels, none skipped", &StitkyAdres, 0, 0, 1, 0},
        {"labels, two skipped", &StitkyAdres, 1, 2, 1, 2},
        {"labels, a full sheet", &StitkyAdres, 0, 24, 1, 24},
        {"labels in the designer", &StitkyAdres, 2, 5, 0, 0},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        vynechat = k.vynechat;
        dotazu = 0;
        ASSERT_TRUE(SpustS(k.routine, QStringLiteral("taStitky"), [&](TrppInfo &i) { i.Mode = k.mode; }));
        EXPECT_EQ(dotazu, k.dotazu);
        QStringList ocekavane;
        for (int i = 0; i < k.prazdnych; ++i)
            ocekavane << QStringLiteral("||||");
        ocekavane << adresy;
        QStringList radky;
        for (const QString &r : Radky(info.DataSet, kRadky)) {
            QStringList pole = r.split(u'|');
            for (QString &p : pole)
                p = p.trimmed();
            radky << pole.join(u'|');
        }
        EXPECT_EQ(radky, ocekavane);
        EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("taStitky"));
        EXPECT_TRUE(info.DataSetNames.contains(QStringLiteral("taStitky")));
    }
    EXPECT_EQ(prompt,
              QStringLiteral("Zadejte počet štítků, které se mají vynechat \npři tisku první strany"));
    vynechat = -1;
    EXPECT_FALSE(Spust(&StitkyAdres, QStringLiteral("taStitky")));
    EXPECT_EQ(info.DataSet, nullptr);
    // The marked records only.
    vynechat = 0;
    ASSERT_TRUE(SpustS(&RadkyAdres, QStringLiteral("taStitky"), [](TrppInfo &i) {
        i.RangeKind = 2;
        i.RangeSql = QStringLiteral("(Firma='B2')");
    }));
    EXPECT_EQ(Radky(info.DataSet, {"Radek1"}), QStringList{"Alfa"});
}

// The list and the partners follow the order of the address window's index; each partner gets
// its documents of the period without proforma invoices and cancelled ones; one without any
// still has its row.
TEST_F(AddressReportsTest, AddressBookInWindowOrderAndPartnersWithTheirDocuments) {
    ASSERT_TRUE(Spust(&AdresarVPoradiOkna, QStringLiteral("quAdresy")));
    EXPECT_EQ(Radky(info.DataSet, {"Firma"}), QStringList({"A1", "B2"}));
    l->taAdresy->SetIndexName(QStringLiteral("ixNazev"));
    ASSERT_TRUE(Spust(&AdresarVPoradiOkna, QStringLiteral("quAdresy")));
    EXPECT_EQ(Radky(info.DataSet, {"Firma"}), QStringList({"B2", "A1"}));
    ASSERT_TRUE(Spust(&SeznamAdres, QStringLiteral("quAdresy")));
    EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("Adresy"));
    EXPECT_EQ(Radky(info.DataSet, {"Firma", "caCeleJmeno"}), QStringList({"A1|Ing. Novák", "B2|Malá"}));

    const auto pz = [](const char *cislo, const char *firma, const char *typ, QVariant datum, bool storno) {
        return TPole{{"DoklSRada", "FAV"},  {"DoklSCislo", cislo}, {"DokladS", QStringLiteral("FAV") + cislo},
                     {"Firma", firma},      {"TypDokladu", typ},   {"KdyVystaveno", datum},
                     {"Stornovano", storno}};
    };
    ZapisC("CPZ.DB", {pz("1", "A1", "F", D(3, 1), false), pz("2", "A1", "P", D(3, 2), false),
                      pz("3", "A1", "F", D(3, 3), true), pz("4", "A1", "", D(3, 4), false),
                      pz("5", "A1", "F", D(5, 1), false)});
    ASSERT_TRUE(Spust(&AdresarSPohledavkami, QStringLiteral("quPartneri"),
                      TDateTime::fromDate(QDate(2024, 3, 1)), TDateTime::fromDate(QDate(2024, 3, 31))));
    EXPECT_EQ(info.DataSetNames, QStringList({"quPartneri", "quPartneriP"}));
    TDataSet *partneri = AuxDataSource().DataSet();
    ASSERT_TRUE(partneri);
    EXPECT_EQ(AuxDetailDataSource().DataSet(), info.DataSet);
    QStringList doklady;
    for (partneri->First(); !partneri->Eof(); partneri->Next())
        doklady << partneri->FieldByName(QStringLiteral("Firma"))->AsString() + u':' +
                       Radky(info.DataSet, {"DokladS"}).join(u',');
    EXPECT_EQ(doklady, QStringList({"B2:", "A1:FAV1,FAV4"}));
}

// Every address is checked whatever the window's filter: one row per message, "Ch" for an error
// and "V" for a warning, with the code, the name and the person; the window keeps its filter and
// record.
TEST_F(AddressReportsTest, CheckOfEveryAddress) {
    TFTable *adresy = l->taAdresy;
    adresy->SetFilter(QStringLiteral("Firma='A1'"));
    adresy->SetFiltered(true);
    adresy->First();
    ASSERT_TRUE(Spust(&KontrolaAdresare, QStringLiteral("quKontrola")));
    const QStringList radky = Radky(info.DataSet, {"VarSym", "FirmaNazev", "Text", "TypChyby"});
    EXPECT_EQ(radky, QStringList({"B2|Alfa|Malá|Ch", "B2|Alfa|Malá|V"}));
    const QStringList zpravy = Radky(info.DataSet, {"Chyba"});
    ASSERT_EQ(zpravy.size(), 2);
    EXPECT_EQ(zpravy[0], QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."));
    EXPECT_TRUE(zpravy[1].contains(QStringLiteral("IČO")));
    EXPECT_TRUE(adresy->Filtered());
    EXPECT_EQ(adresy->Filter(), QStringLiteral("Firma='A1'"));
    EXPECT_EQ(adresy->FieldByName(QStringLiteral("Firma"))->AsString(), QStringLiteral("A1"));
    EXPECT_FALSE(adresy->ControlsDisabled());
}

// The agenda window's own table: all records and the window's filter take the range and the
// period, the marked records the range alone, the current record no filter; the run puts the
// table's filter back.
TEST_F(AddressReportsTest, TheAgendasOwnTableFilteredByThePrintRange) {
    TFTable *adresy = l->taAdresy;
    const struct {
        quint8 range;
        const char *rangeFilter;
        const char *periodFilter;
        QStringList firmy;
    } cases[] = {
        {0, "", "(Firma<>'A1')", {"B2"}},
        {3, "(Nazev='Alfa')", "(Firma<>'B2')", {}},
        {2, "(Firma='A1')", "(Firma<>'A1')", {"A1"}},
        {1, "(Firma='A1')", "", {"A1", "B2"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(int(k.range));
        ASSERT_TRUE(SpustS(&TabulkaAgendy, QString(), [&](TrppInfo &i) {
            i.DataSet = adresy;
            i.RangeKind = k.range;
            i.RangeFilter = QLatin1String(k.rangeFilter);
            i.PeriodFilter = QLatin1String(k.periodFilter);
        }));
        EXPECT_EQ(info.DataSetNames, QStringList{adresy->objectName()});
        EXPECT_EQ(Radky(adresy, {"Firma"}), k.firmy);
        run.EndRun();
        EXPECT_FALSE(adresy->Filtered());
        EXPECT_FALSE(adresy->ControlsDisabled());
    }
}

} // namespace
