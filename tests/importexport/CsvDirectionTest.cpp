// A table whose records are incomes or expenses through the CSV wizards: a household's cash
// exported with the fields the wizard proposes, deleted and imported back comes back whole, its
// directions and its balance as before; a file without a direction takes each record's from its
// kind, as typing the kind does, and a record whose kind gives none is refused and named.

#include "CsvWizardDriver.h"

#include "tests/agendas/CashDeskFixture.h"
#include "tests/support/ScopedProvider.h"
#include "tests/support/TestTables.h"

#include "agendas/AgendasSetup.h"
#include "agendas/FormCPokladna.h"
#include "forms/FormsProviders.h"
#include "forms/StatusPanels.h"
#include "importexport/CsvImport.h"
#include "importexport/ImportExportProviders.h"
#include "lib/FDBGrid.h"
#include "platform/core/Cp1250.h"
#include "registers/AgendaServices.h"
#include "registers/SeriesNavigator.h"
#include "system/DictionaryRows.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidget>

#include <optional>

namespace {

class CsvDirectionTest : public CashDeskFixture {
protected:
    void SetUp() override {
        CashDeskFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The files' captions are the dictionary's labels, as in an installation.
        g->NastavPopiskyModulu();
        FormsHost().Settings().SetDirIE(unit);
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "Sloupec"}, {{"BEZ", "Bez směru", "", "02"}});
        l->taDruhy->Refresh();
        m_csv.emplace(FormsProviders().ImportExport, nullptr);
        RegisterCsvServices();
        RegisterAgendas();
    }
    QStringList DictionaryTables() const override { return {QStringLiteral("CPOKL.DB")}; }
    void TearDown() override {
        ZavriOkna();
        RegisterAgendyProvider(nullptr);
        m_csv.reset();
        CashDeskFixture::TearDown();
    }

    // The series P selected afresh (its balance counted anew), the grid holding the focus.
    static void RadaP(TfmCPokladna *f) {
        Koren(f);
        Vyber(f, "P");
        f->FDBGrid1()->setFocus();
    }
    QStringList Doklady() {
        return StoredRows(unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"),
                          {"Doklad", "SmerPlatby", "Druh", "CastkaVlastni", "Text"});
    }
    void Vymaz() {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CPOKL.DB"));
        t.Open();
        while (!t.IsEmpty()) {
            t.First();
            t.Delete();
        }
        c->taPokladna->Refresh();
    }
    // The CSV services in the place of the provider before them, which the test's end puts back.
    std::optional<ScopedProvider<TProviderSlot<TImportExportProvider, TNullImportExport>>> m_csv;
};

// The refund (P0003) pays a credit note, against its kind's direction.
TEST_F(CsvDirectionTest, ADefaultExportOfTheCashComesBackWithItsDirectionsAndBalance) {
    RowsC(
        QStringLiteral("CPOKL.DB"),
        {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Sloupec",
         "Castka", "CastkaVlastni", "Text", "ZpusobUctovani", "TypDokladuS"},
        {{"P", "0001", "P0001", "2.1.2025", "2.1.2025", "P", "PRI", "01", "35165,5", "35165,5", "Výplata",
          "A", ""},
         {"P", "0002", "P0002", "3.1.2025", "3.1.2025", "V", "VYD", "02", "1200", "1200", "Nákup", "A", ""},
         {"P", "0003", "P0003", "4.1.2025", "4.1.2025", "V", "PRI", "01", "100", "100", "Vratka", "A", "D"}});
    TfmCPokladna *f = Okno();
    ASSERT_NE(f, nullptr);
    RadaP(f);
    const QStringList pred = Doklady();
    const QString zustatek = f->StatusPanel(2)->text();
    ASSERT_TRUE(zustatek.contains(QStringLiteral("33\u00A0865,50"))) << zustatek.toStdString();

    const QString path = unit + QStringLiteral("/hotovost.csv");
    {
        DialogDriver driver = PruvodceSNavrhem(path);
        f->RecordCommand(QStringLiteral("miDataExport"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString zahlavi = cp1250::decode(file.readLine()).trimmed();
    EXPECT_TRUE(zahlavi.split(u';').contains(QStringLiteral("Směr platby"))) << zahlavi.toStdString();

    Vymaz();
    {
        DialogDriver driver = PruvodceSNavrhem(path);
        ScriptedResponder maintenance{IDNO};
        f->RecordCommand(QStringLiteral("miDataImport"));
    }
    EXPECT_EQ(Doklady(), pred);
    RadaP(f);
    EXPECT_EQ(f->StatusPanel(2)->text(), zustatek);
}

// A file of another program, or an export without the direction and the day of the booking: each
// record takes its kind's direction, which a payment of a credit note turns round, and its date
// of issue as the day it is booked on; a kind without a direction refuses the line, and a line
// without a kind is refused for the kind it lacks.
TEST_F(CsvDirectionTest, AnImportWithoutTheDirectionTakesTheKindsOrRefusesTheLine) {
    TTable *t = c->taPokladna;
    if (!t->Active())
        t->Open();
    csv::TCsvImport import(t);
    import.SetRadky({QStringLiteral("Řada;Číslo;Doklad;Datum;Druh;Typ uhraz. dokladu;Částka;Částka v měně"),
                     QStringLiteral("P;0001;P0001;2.1.2025;PRI;;100;100"),
                     QStringLiteral("P;0002;P0002;3.1.2025;VYD;;200;200"),
                     QStringLiteral("P;0003;P0003;4.1.2025;VYD;D;300;300"),
                     QStringLiteral("P;0004;P0004;5.1.2025;BEZ;;400;400"),
                     QStringLiteral("P;0005;P0005;6.1.2025;;;500;500")});
    import.SetFormat(u';', u'"');
    for (const csv::TImportPair &pair : import.Pary())
        ASSERT_NE(pair.Pole, nullptr) << pair.Titulek.toStdString();
    ASSERT_TRUE(import.Zkontroluj(false, QString(), {}));
    const csv::TVysledekImportu vysledek = import.Importuj(*c, 5, csv::TKolize::PonechatPuvodni, false);
    EXPECT_EQ(vysledek.Importovano, 3);
    // A kind without a direction leaves the direction missing; a line without a kind lacks the kind.
    EXPECT_EQ(
        vysledek.Chyby,
        (QStringList{QStringLiteral("Řádek nebyl importován \"P;0004;P0004;5.1.2025;BEZ;;400;400\""),
                     QStringLiteral("- Nezadaná hodnota údaje Směr platby. Údaj musí obsahovat nějakou "
                                    "hodnotu, zadejte ji."),
                     QStringLiteral("Řádek nebyl importován \"P;0005;P0005;6.1.2025;;;500;500\""),
                     QStringLiteral("- Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, "
                                    "zadejte ji.")}));
    EXPECT_EQ(Doklady(), (QStringList{QStringLiteral("P0001|P|PRI|100|"), QStringLiteral("P0002|V|VYD|200|"),
                                      QStringLiteral("P0003|P|VYD|300|")}));
    // The day of the booking is the date of issue, as typing the date gives it; the journal's
    // column is the kind's.
    EXPECT_EQ(StoredRows(unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPOKL.DB"),
                         {"Doklad", "KdyVystaveno", "KdyUcPripad", "Sloupec"}),
              (QStringList{QStringLiteral("P0001|2.1.2025|2.1.2025|01"),
                           QStringLiteral("P0002|3.1.2025|3.1.2025|02"),
                           QStringLiteral("P0003|4.1.2025|4.1.2025|02")}));
}

} // namespace
