// How one row spreads into the amount columns of the money journal's three layouts: money by
// agenda and direction, base by the column's type and number, VAT by direction and credit note,
// the taxable columns of layout B and the main bank account.

#include "reportdata/MoneyJournalColumns.h"

#include <gtest/gtest.h>

namespace {

// The non-zero columns as "S07=1000 S18=210", in the layout's order.
QString Nenulove(TRozlozeniDeniku rozlozeni, const TRadekPenDeniku &radek, const QString &hlavniRada) {
    const QStringList sloupce = SloupceRozlozeni(rozlozeni);
    const std::vector<double> castky = CastkyRadku(rozlozeni, radek, hlavniRada);
    QStringList out;
    for (qsizetype i = 0; i < sloupce.size(); ++i)
        if (castky[std::size_t(i)] != 0)
            out << sloupce[i] + u'=' + QString::number(castky[std::size_t(i)]);
    return out.join(u' ');
}

TRadekPenDeniku Radek(const char *agenda, const char *smer, double celkem, double dph, const char *sloupec,
                      const char *typSloupce, const char *rada = "P", const char *typDokladuS = "",
                      bool zdanovany = false) {
    TRadekPenDeniku r;
    r.Agenda = QString::fromLatin1(agenda);
    r.SmerPlatby = QString::fromLatin1(smer);
    r.Celkem = celkem;
    r.DPH = dph;
    r.Sloupec = QString::fromLatin1(sloupec);
    r.TypSloupce = QString::fromLatin1(typSloupce);
    r.DoklRada = QString::fromLatin1(rada);
    r.TypDokladuS = QString::fromLatin1(typDokladuS);
    r.Zdanovany = zdanovany;
    return r;
}

TEST(MoneyJournalColumns, LayoutsHaveTheirColumnsInOrder) {
    const QStringList a = SloupceRozlozeni(TRozlozeniDeniku::A);
    EXPECT_EQ(a.mid(0, 7), (QStringList{"S0105", "S0206", "S03", "S04", "S07", "S08", "S09"}));
    EXPECT_EQ(a.last(), QStringLiteral("S30"));
    EXPECT_FALSE(a.contains(QStringLiteral("S05")));
    const QStringList b = SloupceRozlozeni(TRozlozeniDeniku::B);
    EXPECT_EQ(b.first(), QStringLiteral("S05"));
    EXPECT_EQ(b.last(), QStringLiteral("S42"));
    EXPECT_EQ(SloupceRozlozeni(TRozlozeniDeniku::C),
              (QStringList{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08", "Prijem", "Vydaj"}));
    // A row's amounts stand in the layout's columns one for one.
    for (const TRozlozeniDeniku r : {TRozlozeniDeniku::A, TRozlozeniDeniku::B, TRozlozeniDeniku::C})
        EXPECT_EQ(qsizetype(CastkyRadku(r, Radek("P", "P", 100, 0, "", ""), QString()).size()),
                  SloupceRozlozeni(r).size());
}

TEST(MoneyJournalColumns, RowsSpreadByLayout) {
    const struct {
        const char *nazev;
        TRozlozeniDeniku rozlozeni;
        TRadekPenDeniku radek;
        const char *hlavni;
        const char *ocekavano;
    } cases[] = {
        // layout A: VAT of an income to S18, the base to the income column and to column 9 .. 30
        {"A cash income", TRozlozeniDeniku::A, Radek("P", "P", 1210, 210, "11", "P"), "",
         "S0105=1210 S07=1000 S11=1000 S18=210"},
        {"A cash expense", TRozlozeniDeniku::A, Radek("P", "V", 605, 105, "20", "V"), "",
         "S0206=605 S08=500 S20=500 S25=105"},
        // a credit note of an income: VAT to S25, base minus (gross + VAT)
        {"A credit note", TRozlozeniDeniku::A, Radek("P", "P", 121, 21, "01", "P", "P", "D"), "",
         "S0105=121 S07=-142 S25=21"},
        {"A credit note of an expense", TRozlozeniDeniku::A, Radek("B", "V", 121, 21, "", "", "B", "D"), "",
         "S04=121 S18=21"},
        // columns 18 and 25 add the base to the VAT
        {"A column 18", TRozlozeniDeniku::A, Radek("B", "P", 1210, 210, "18", "P"), "",
         "S03=1210 S07=1000 S18=1210"},
        // not a VAT payer: VAT 0, base = gross
        {"A no VAT", TRozlozeniDeniku::A, Radek("P", "P", 1210, 0, "01", "P"), "", "S0105=1210 S07=1210"},
        // an empty column: money and nothing else; columns below 9 or above 30 are not amounts
        {"A empty column", TRozlozeniDeniku::A, Radek("B", "V", 300, 0, "", ""), "", "S04=300"},
        {"A column 31", TRozlozeniDeniku::A, Radek("B", "V", 300, 0, "31", "V"), "", "S04=300 S08=300"},
        // a closing operation: no direction, only the column's type and number
        {"A closing operation", TRozlozeniDeniku::A, Radek("UO", "", 50, 0, "20", "V"), "", "S08=50 S20=50"},
        // another agenda has no money columns
        {"A internal document", TRozlozeniDeniku::A, Radek("ID", "P", 80, 0, "", "P"), "", "S07=80"},
        // layout B: the column rule comes last and replaces the money of its own column
        {"B cash column 5", TRozlozeniDeniku::B, Radek("P", "P", 1210, 210, "05", "P"), "", "S05=1000"},
        {"B main bank", TRozlozeniDeniku::B, Radek("B", "P", 100, 0, "", "", "BA"), "BA", "S07=100"},
        {"B other bank", TRozlozeniDeniku::B, Radek("B", "V", 100, 0, "", "", "BB"), "BA", "S10=100"},
        {"B no main account", TRozlozeniDeniku::B, Radek("B", "P", 100, 0, "", "", "BA"), "", "S09=100"},
        // above column 16 the gross goes to the taxable or non-taxable column too
        {"B taxable", TRozlozeniDeniku::B, Radek("P", "P", 1210, 210, "18", "P", "P", "", true), "",
         "S05=1210 S11=1210 S18=1000"},
        {"B non-taxable expense", TRozlozeniDeniku::B, Radek("B", "V", 500, 0, "20", "V", "BA"), "BA",
         "S08=500 S14=500 S20=500"},
        // columns 11 to 14 add the base
        {"B column 12", TRozlozeniDeniku::B, Radek("P", "V", 500, 0, "12", "V"), "", "S06=500 S12=500"},
        {"B closing operation", TRozlozeniDeniku::B, Radek("UO", "", 50, 0, "20", "V"), "", "S20=50"},
        // layout C
        {"C cash", TRozlozeniDeniku::C, Radek("P", "V", 605, 105, "05", "V"), "",
         "S02=605 S08=500 Vydaj=500"},
        {"C main bank", TRozlozeniDeniku::C, Radek("B", "P", 300, 0, "", "", "BA"), "BA",
         "S03=300 Prijem=300"},
        {"C other bank", TRozlozeniDeniku::C, Radek("B", "V", 300, 0, "01", "P", "BB"), "BA",
         "S06=300 S07=300 Vydaj=300"},
        {"C closing operation", TRozlozeniDeniku::C, Radek("UO", "", 50, 0, "01", "P"), "", "S07=50"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        EXPECT_EQ(Nenulove(c.rozlozeni, c.radek, QLatin1String(c.hlavni)), QLatin1String(c.ocekavano));
    }
}

} // namespace
