// The check reports of the document agendas over a small household unit: the gaps in the
// numbers of a series picked among those of the agenda, and the documents not yet posted.

#include "ReportDataFixture.h"

#include "reportdata/AgendaChecks.h"

namespace {

class AgendaChecksTest : public ReportDataTest {
protected:
    void SetUp() override {
        typ = QStringLiteral("H");
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        ZapisL("LDOKLADY.DB", {Rada("PO", "P"), Rada("PX", "P"), Rada("BA", "B"), Rada("PP", "PP"),
                               Rada("UO", "UO"), Rada("PZ", "PZ"), Rada("PF", "PF")});
    }
    static TPole Rada(const char *rada, const char *agenda) {
        return TPole{{"Rada", rada}, {"Nazev", ""}, {"Agenda", agenda}, {"Mena", "CZK"}};
    }
    // A document; the posting state only for the tables that keep one.
    static TPole Doklad(const char *rada, const char *cislo, const char *uctovano = "",
                        QVariant datum = QVariant(), const char *datumPole = "KdyUcPripad") {
        TPole p{{"DoklRada", rada},
                {"DoklCislo", cislo},
                {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)}};
        if (*uctovano)
            p["Uctovano"] = uctovano;
        if (datum.isValid())
            p[QLatin1String(datumPole)] = datum;
        return p;
    }
    static TPole PZ(const char *rada, const char *cislo, const char *uctovano = "A",
                    const char *typDokladu = "", QVariant datum = QVariant()) {
        TPole p{{"DoklSRada", rada},
                {"DoklSCislo", cislo},
                {"DokladS", QString::fromLatin1(rada) + QLatin1String(cislo)},
                {"Uctovano", uctovano},
                {"TypDokladu", typDokladu}};
        if (datum.isValid())
            p["KdyUcPripad"] = datum;
        return p;
    }
};

// Per agenda: the series offered, the gaps of the chosen one, and the series line of the caption;
// a series with every number has no row; no choice, no report.
TEST_F(AgendaChecksTest, GapsInTheNumbersOfTheAgendasSeries) {
    ZapisC("CPOKL.DB",
           {Doklad("PO", "0001"), Doklad("PO", "0004"), Doklad("PX", "0001"), Doklad("PX", "0002")});
    ZapisC("CBANKA.DB", {Doklad("BA", "0001"), Doklad("BA", "0003")});
    ZapisC("CINTDOKL.DB", {Doklad("ID", "0002"), Doklad("ID", "0005")});
    ZapisC("CPREPR.DB", {Doklad("PP", "0001"), Doklad("PP", "0003")});
    ZapisC("CUZAVOP.DB", {Doklad("UO", "0001"), Doklad("UO", "0003")});
    ZapisC("CPZ.DB", {PZ("PF", "0001"), PZ("PF", "0003"), PZ("PZ", "0001"), PZ("PZ", "0006")});
    const struct {
        const char *popis;
        TReportProc routine;
        const char *rada;
        QStringList nabidka;
        QStringList mezery;
    } cases[] = {
        {"cash", &MezeryPokladna, "PO", {"P - ", "PO - ", "PX - "}, {"2 až 3"}},
        {"cash, no gap", &MezeryPokladna, "PX", {"P - ", "PO - ", "PX - "}, {}},
        {"bank", &MezeryBanka, "BA", {"BA - "}, {"2"}},
        {"internal documents", &MezeryIntDokl, "ID", {"ID - "}, {"3 až 4"}},
        {"payment orders", &MezeryPrevPrik, "PP", {"PP - "}, {"2"}},
        {"closing operations", &MezeryUzavOp, "UO", {"UO - "}, {"2"}},
        {"receivables and payables", &MezeryPZ, "PF", {"FAV - ", "PF - ", "PZ - "}, {"2"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        volba = QLatin1String(k.rada);
        volby.clear();
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quMezery")));
        EXPECT_EQ(volby, k.nabidka);
        QStringList mezery;
        for (const QString &radek : Radky(info.DataSet, {"Rozmezi", "Msg"}))
            mezery << radek.section(u'|', 0, 0);
        EXPECT_EQ(mezery, k.mezery);
        EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy\r\nDokladová řada ") + k.rada + u' ');
    }
    volba.clear();
    EXPECT_FALSE(Spust(&MezeryPokladna, QStringLiteral("quMezery")));
    EXPECT_EQ(info.DataSet, nullptr);
}

// Only documents whose posting state is "N", in series and date order; receivables and payables
// of the types "P" and "Z" stay out, a blank type counts.
TEST_F(AgendaChecksTest, DocumentsNotYetPosted) {
    ZapisC("CPOKL.DB", {Doklad("PO", "0001", "N", D(3, 5)), Doklad("PO", "0002", "A", D(3, 2)),
                        Doklad("PO", "0003", "N", D(3, 1)), Doklad("PO", "0004", "R", D(3, 1))});
    ZapisC("CBANKA.DB", {Doklad("BA", "0001", "", D(3, 9), "KdyVystaveno"),
                         Doklad("BA", "0002", "", D(3, 5), "KdyVystaveno")});
    ZapisC("CBANKAP.DB",
           {{{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 1}, {"DokladS", "B1a"}, {"Uctovano", "N"}},
            {{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 2}, {"DokladS", "B1b"}, {"Uctovano", "A"}},
            {{"DoklRada", "BA"}, {"DoklCislo", "0002"}, {"Klic", 1}, {"DokladS", "B2"}, {"Uctovano", "N"}}});
    ZapisC("CINTDOKL.DB", {Doklad("ID", "0001", "N", D(3, 1)), Doklad("ID", "0002", "M", D(3, 2))});
    ZapisC("CPZ.DB", {PZ("PZ", "0001", "N", "", D(3, 1)), PZ("PZ", "0002", "N", "P", D(3, 2)),
                      PZ("PZ", "0003", "N", "F", D(3, 3)), PZ("PZ", "0004", "A", "", D(3, 4)),
                      PZ("PZ", "0005", "N", "Z", D(3, 5))});
    const struct {
        const char *popis;
        TReportProc routine;
        const char *pole;
        QStringList radky;
    } cases[] = {
        {"cash", &NezauctovanePokladna, "Doklad", {"PO0003", "PO0001"}},
        {"bank items", &NezauctovaneBanka, "DokladS", {"B2", "B1a"}},
        {"internal documents", &NezauctovaneIntDokl, "Doklad", {"ID0001"}},
        {"receivables and payables", &NezauctovanePZ, "DokladS", {"PZ0001", "PZ0003"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quNezauctovane")));
        EXPECT_EQ(Radky(info.DataSet, {QLatin1String(k.pole)}), k.radky);
        EXPECT_EQ(run.AfterLoadedHook, &FillLogoAndLabels);
    }
}

// Every record of the agenda's tables is checked, items of statements and orders too (with the
// zero date and the designation from series and number); each error line is a "Ch" row, each
// warning a "V" row; the tables get back their filter and current record.
TEST_F(AgendaChecksTest, RecordChecksListErrorsAndWarningsOfEveryRecord) {
    ZapisC("CPOKL.DB", {Doklad("PO", "0001", "A", D(3, 5)), Doklad("PO", "0002", "A", D(3, 6))});
    ZapisC("CBANKA.DB", {Doklad("BA", "0001", "", D(3, 9), "KdyVystaveno")});
    ZapisC("CBANKAP.DB", {{{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 1}, {"Text", "Položka"}}});
    ZapisC("CINTDOKL.DB", {Doklad("ID", "0001", "A", D(3, 1))});
    ZapisC("CPREPR.DB", {Doklad("PP", "0001")});
    ZapisC("CPREPRP.DB", {{{"DoklRada", "PP"}, {"DoklCislo", "0001"}, {"Klic", 1}}});
    ZapisC("CUZAVOP.DB", {Doklad("UO", "0001", "", D(3, 31))});
    ZapisC("CPZ.DB", {PZ("PZ", "0001", "A", "", D(3, 1))});
    for (TTable *t : {static_cast<TTable *>(c->taPokladna), static_cast<TTable *>(c->taBanka),
                      static_cast<TTable *>(c->taBankaP), static_cast<TTable *>(c->taIntDokl),
                      static_cast<TTable *>(c->taPrevPrik), static_cast<TTable *>(c->taPrevPrikP),
                      static_cast<TTable *>(c->taPZ)})
        if (t->Active())
            t->Refresh();
    c->taPokladna->SetFilter(QStringLiteral("DoklCislo = '0002'"));
    c->taPokladna->SetFiltered(true);
    c->taPokladna->First();
    const struct {
        const char *popis;
        TReportProc routine;
        QStringList radky;
    } cases[] = {
        {"cash",
         &KontrolaPokladna,
         {"30.12.1899|PO0001|PO|Ch|Nezadaná hodnota údaje KdyVystaveno. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PO0001|PO|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "30.12.1899|PO0001|PO|Ch|Chybný způsob účtování  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PO0001|PO|Ch|Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PO0001|PO|V|Nulová častka.",
          "30.12.1899|PO0002|PO|Ch|Nezadaná hodnota údaje KdyVystaveno. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PO0002|PO|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "30.12.1899|PO0002|PO|Ch|Chybný způsob účtování  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PO0002|PO|Ch|Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PO0002|PO|V|Nulová častka."}},
        {"bank: the item with the zero date",
         &KontrolaBanka,
         {"30.12.1899|BA0001|BA|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "30.12.1899|BA0001|BA|Ch|Nezadaná hodnota údaje KdyUcPripad. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|BA0001|BA|Ch|Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|BA0001|BA|V|Nulová častka."}},
        {"internal documents",
         &KontrolaIntDokl,
         {"1.3.2024|ID0001|ID|Ch|Nezadaná hodnota údaje KdyVystaveno. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "1.3.2024|ID0001|ID|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "1.3.2024|ID0001|ID|Ch|Chybný způsob účtování  (seznam možných hodnot zobrazíte klávesou F12).",
          "1.3.2024|ID0001|ID|V|Nulová častka."}},
        {"payment orders: the order, then its item",
         &KontrolaPrevPrik,
         {"30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje Datum. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje DatumSpl. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje BaUcet. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje KodBanky. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje BaUcet. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje KodBanky. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje VarSym. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje KonSym. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|V|Nulová nebo záporná častka."}},
        {"closing operations",
         &KontrolaUzavOp,
         {"31.3.2024|UO0001|UO|Ch|Nevyplněný údaj. Zadejte typ uzávěrkové operace nebo kód.",
          "31.3.2024|UO0001|UO|V|Nulová častka."}},
        {"receivables and payables",
         &KontrolaPZ,
         {"30.12.1899|PZ0001|PZ|Ch|Nezadaná hodnota údaje KdyVystaveno. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PZ0001|PZ|Ch|Nezadaná hodnota údaje DatumSpl. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PZ0001|PZ|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "30.12.1899|PZ0001|PZ|Ch|Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PZ0001|PZ|V|Nulová častka."}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quKontrola")));
        EXPECT_EQ(Radky(info.DataSet, {"Datum", "Doklad", "DoklRada", "TypChyby", "Chyba"}), k.radky);
    }
    EXPECT_TRUE(c->taPokladna->Filtered());
    EXPECT_EQ(c->taPokladna->FieldByName(QStringLiteral("Doklad"))->AsString(), QStringLiteral("PO0002"));
}

} // namespace
