// The VAT records entered twice over a VAT payer's agendas: which key columns make two records
// one combination, the items of a summary cash document counted apiece, records outside VAT
// processing or the period left out, a near-duplicate and a record with an empty key column never
// listed.

#include "ReportDataFixture.h"

#include "reportdata/VatDuplicates.h"

#include <algorithm>

namespace {

// Runs the duplicate search with different key columns over one set of records and compares which
// rows come back. SetUp makes the unit a VAT payer, Zaznamy fills the cash, internal, receivable
// and bank tables, and Spust runs a routine whose result is then read from info. The records are
// chosen so that adding a key column breaks up a known group, which lets the expected rows tell
// one routine from another. A test that needs data calls Zaznamy itself before the run.
class VatDuplicatesTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        PlatceDPH(true);
    }

    // The VAT columns: base and tax at both rates and the amount without tax (Null: empty).
    static TPole Castky(double zaklad, double dph, QVariant bezDane = 0.0) {
        // The second rate gets zeros, not Nulls: a zero matches another zero, while a Null in a
        // key column keeps the record out of every combination.
        return {{"ZaklDPHz", zaklad}, {"DPHz", dph}, {"ZaklDPHs", 0.0}, {"DPHs", 0.0}, {"BezDane", bezDane}};
    }
    static TPole Doklad(const char *rada, const char *doklad, QVariant datumDPH, const char *typDPH,
                        const char *firma, bool zpracovat, const TPole &castky) {
        return Spoj({{"DoklRada", rada},
                     {"DoklCislo", "0001"},
                     {"Doklad", doklad},
                     {"DatumDPH", datumDPH},
                     {"TypDPH", typDPH},
                     {"Firma", firma},
                     {"ZpracovatDPH", zpracovat},
                     {"KdyVystaveno", datumDPH},
                     {"KdyUcPripad", datumDPH}},
                    castky);
    }

    // Three amounts matter here. 100/21 stands in P0001, Q0001, R0001 and ID0001, which differ in
    // date, supply type or partner; 200/42 stands in the two items of S0001; 300/63 stands in
    // IE0001 and a bank item, both with a Null amount without tax, so they are not listed although
    // all else agrees.
    void Zaznamy() {
        ZapisC("CPOKL.DB", {Spoj(Doklad("P", "P0001", D(3, 1), "UD", "F1", true, Castky(100, 21)),
                                 {{"CastkaVlastni", 121.0}}),
                            Doklad("Q", "Q0001", D(3, 2), "UD", "F2", true, Castky(100, 21)),
                            Doklad("R", "R0001", D(5, 1), "UD", "F2", true, Castky(100, 21)),
                            // a summary document: its own flag is off, its items take part
                            Spoj(Doklad("S", "S0001", D(3, 5), "", "", false, {}),
                                 {{"SlozenyDokl", true}, {"VarSym", "777"}, {"Druh", "PR"}})});
        // The items differ only in Klic, so they stay a pair under every routine tested. They
        // carry no Doklad, VarSym or KdyVystaveno of their own.
        const auto polozka = [](int klic) {
            return Spoj({{"DoklRada", "S"},
                         {"DoklCislo", "0001"},
                         {"Klic", klic},
                         {"DatumDPH", D(3, 5)},
                         {"TypDPH", "UD"},
                         {"Firma", "F3"},
                         {"ZpracovatDPH", true}},
                        Castky(200, 42));
        };
        ZapisC("CPOKLSD.DB", {polozka(1), polozka(2)});
        ZapisC("CINTDOKL.DB",
               {Doklad("ID", "ID0001", D(3, 1), "PD", "F1", true, Castky(100, 21)),
                // equal to the bank item below, but without the amount without tax
                Doklad("IE", "IE0001", D(3, 7), "UD", "F4", true, Castky(300, 63, QVariant()))});
        // a near-duplicate of the cash documents
        ZapisC("CPZ.DB", {{{"DoklSRada", "FV"},
                           {"DoklSCislo", "0001"},
                           {"DokladS", "FV0001"},
                           {"Agenda", "FV"},
                           {"DatumDPH", D(3, 1)},
                           {"TypDPH", "UD"},
                           {"Firma", "F1"},
                           {"ZpracovatDPH", true},
                           {"CelkemVlastni", 121.01},
                           {"ZaklDPHz", 100.0},
                           {"DPHz", 21.01},
                           {"ZaklDPHs", 0.0},
                           {"DPHs", 0.0},
                           {"BezDane", 0.0}}});
        ZapisC("CBANKA.DB",
               {{{"DoklRada", "B"}, {"DoklCislo", "0001"}, {"Doklad", "B0001"}, {"KdyVystaveno", D(3, 7)}}});
        // Item 1 has the 100/21 of the cash documents and would join their group by amounts if its
        // processing flag were on.
        const auto bankovni = [](int klic, bool zpracovat, const TPole &castky) {
            return Spoj({{"DoklRada", "B"},
                         {"DoklCislo", "0001"},
                         {"Klic", klic},
                         {"DatumDPH", D(3, 7)},
                         {"TypDPH", "UD"},
                         {"Firma", "F4"},
                         {"ZpracovatDPH", zpracovat}},
                        castky);
        };
        ZapisC("CBANKAP.DB",
               {bankovni(1, false, Castky(100, 21)), bankovni(2, true, Castky(300, 63, QVariant()))});
    }

    // Lets a comparison ignore the order of rows while still counting repeats; the list is taken
    // by value, so the caller's copy keeps its order.
    static QStringList Serazene(QStringList rows) {
        rows.sort();
        return rows;
    }
};

TEST_F(VatDuplicatesTest, RecordsWhoseKeyColumnsOccurMoreThanOnce) {
    Zaznamy();
    const QVariant brezen = D(3, 1), konec = D(3, 31);
    const TDateTime od = TDateTime::fromDate(brezen.toDate()), doDne = TDateTime::fromDate(konec.toDate());
    // Rows read as document, agenda and base. The agenda of Q0001 is P like that of P0001, so it
    // does not follow the document series.
    const QStringList skupinaA{"ID0001|ID|100", "P0001|P|100", "Q0001|P|100"};
    // The same text twice on purpose: both items of the document must be listed, not one row for
    // the pair.
    const QStringList polozky{"S0001|P|200", "S0001|P|200"};
    // Supply type drops ID0001, the only PD record. Partner drops Q0001, because R0001, the other
    // F2 record with 100/21, is dated in May: records outside the period must not count towards a
    // combination either. With VAT date or partner added to the supply type, only the two items
    // still agree.
    const struct {
        const char *nazev;
        TReportProc routine;
        bool obdobi;
        QStringList radky;
    } cases[] = {
        {"amounts", &DuplicityDPHCastky, true, skupinaA + polozky},
        {"amounts, no period", &DuplicityDPHCastky, false, skupinaA + QStringList{"R0001|P|100"} + polozky},
        {"supply type", &DuplicityDPHTyp, true, QStringList{"P0001|P|100", "Q0001|P|100"} + polozky},
        {"VAT date and supply type", &DuplicityDPHDatum, true, polozky},
        {"partner", &DuplicityDPHFirma, true, QStringList{"ID0001|ID|100", "P0001|P|100"} + polozky},
        {"partner and supply type", &DuplicityDPHFirmaTyp, true, polozky},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        ASSERT_TRUE(c.obdobi ? Spust(c.routine, QStringLiteral("quDuplicity"), od, doDne)
                             : Spust(c.routine, QStringLiteral("quDuplicity")));
        EXPECT_EQ(Serazene(Radky(info.DataSet, {"Doklad", "Agenda", "ZaklDPHz"})), Serazene(c.radky));
        // ordered by the key columns: the records of one combination stand together
        QStringList zaklady = Radky(info.DataSet, {"ZaklDPHz"});
        // This compares texts, which works because the bases listed, 100 and 200, have the same
        // number of digits.
        EXPECT_TRUE(std::is_sorted(zaklady.begin(), zaklady.end()));
        EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("quDuplicity"));
        EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy"));
        // Ends this run before the next case starts one; the dataset is read above, ahead of this
        // call.
        run.EndRun();
    }
}

// The item supplies the partner F3, where its document has an empty text, and the document
// supplies the number, variable symbol, kind and issue date. Neither sets CastkaVlastni, hence the
// empty last column after the final separator.
TEST_F(VatDuplicatesTest, RecordColumnsComeFromTheItemAndItsDocument) {
    Zaznamy();
    ASSERT_TRUE(Spust(&DuplicityDPHDatum, QStringLiteral("quDuplicity")));
    EXPECT_EQ(Radky(info.DataSet,
                    {"DoklRada", "Doklad", "VarSym", "Druh", "Firma", "KdyVystaveno", "CastkaVlastni"}),
              (QStringList{"S|S0001|777|PR|F3|5.3.2024|", "S|S0001|777|PR|F3|5.3.2024|"}));
}

// Zaznamy is not called, so no records are written; the routine must still succeed and hand over a
// dataset with no rows.
TEST_F(VatDuplicatesTest, UnitWithoutVatRecordsGivesAnEmptyReport) {
    ASSERT_TRUE(Spust(&DuplicityDPHCastky, QStringLiteral("quDuplicity")));
    EXPECT_EQ(Radky(info.DataSet, {"Doklad"}), QStringList());
}

} // namespace
