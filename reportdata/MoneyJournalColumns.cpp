/*
 * Defines the amount columns of the three layouts and sorts one row's amounts into them.
 * SloupceRozlozeni gives the names and CastkyRadku the values, and the caller pairs them by
 * position. A new or moved column therefore means changing the list of names, the size in the
 * TCastky constructor and the index arithmetic together.
 */
#include "reportdata/MoneyJournalColumns.h"

namespace {

QString S(int n) {
    return QStringLiteral("S%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Yields 0 for an empty or non-numeric code, which no column range in CastkyRadku accepts.
int CisloSloupce(const QString &sloupec) {
    bool ok = false;
    const int n = sloupec.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The row's amounts in the layout's order (SloupceRozlozeni), a column found by its number
// (S(n)) or its name without building either.
class TCastky {
public:
    explicit TCastky(TRozlozeniDeniku rozlozeni)
        : m_rozlozeni(rozlozeni), m_castky(rozlozeni == TRozlozeniDeniku::A   ? 28
                                           : rozlozeni == TRozlozeniDeniku::B ? 38
                                                                              : 10,
                                           0.0) {}
    // The column Snn of the layout.
    double &S(int n) {
        switch (m_rozlozeni) {
        case TRozlozeniDeniku::A: // S0105, S0206, S03, S04, S07, S08, S09 .. S30
            // Layout A has no S05 and S06, so the index skips them: S(4) is 3, S(7) is 4 and S(30)
            // is 27, the last of 28. An n of 5 or 6 would hit S03 or S04.
            return m_castky[std::size_t(n <= 4 ? n - 1 : n - 3)];
        case TRozlozeniDeniku::B: // S05 .. S42
            return m_castky[std::size_t(n - 5)];
        case TRozlozeniDeniku::C: // S01 .. S08
            break;
        }
        return m_castky[std::size_t(n - 1)];
    }
    double &S0105() { return m_castky[0]; }
    double &S0206() { return m_castky[1]; }
    // Valid in layout C only; index 8 belongs to S11 in layout A and to S13 in layout B.
    double &Prijem() { return m_castky[8]; }
    double &Vydaj() { return m_castky[9]; }
    std::vector<double> Hodnoty() && { return std::move(m_castky); }

private:
    TRozlozeniDeniku m_rozlozeni;
    std::vector<double> m_castky;
};

} // namespace

QStringList SloupceRozlozeni(TRozlozeniDeniku rozlozeni) {
    QStringList sloupce;
    switch (rozlozeni) {
    case TRozlozeniDeniku::A:
        sloupce << QStringLiteral("S0105") << QStringLiteral("S0206") << S(3) << S(4) << S(7) << S(8);
        for (int n = 9; n <= 30; ++n)
            sloupce << S(n);
        break;
    case TRozlozeniDeniku::B:
        for (int n = 5; n <= 42; ++n)
            sloupce << S(n);
        break;
    case TRozlozeniDeniku::C:
        for (int n = 1; n <= 8; ++n)
            sloupce << S(n);
        sloupce << QStringLiteral("Prijem") << QStringLiteral("Vydaj");
        break;
    }
    return sloupce;
}

// For an ordinary row 1210 with DPH 210 gives 1000. For type D the two are added and the sign
// turned, so 1210 with DPH -210 gives -1000.
double ZakladRadku(const TRadekPenDeniku &radek) {
    if (radek.TypDokladuS == u"D")
        return -(radek.Celkem + radek.DPH);
    return radek.Celkem - radek.DPH;
}

std::vector<double> CastkyRadku(TRozlozeniDeniku rozlozeni, const TRadekPenDeniku &radek,
                                const QString &hlavniRada) {
    TCastky castky(rozlozeni);
    const bool prijem = radek.SmerPlatby == u"P";
    const bool vydej = radek.SmerPlatby == u"V";
    const bool pokladna = radek.Agenda == u"P";
    const bool banka = radek.Agenda == u"B";
    // The test for an empty hlavniRada keeps a bank row without a series from counting as the main
    // account.
    const bool hlavniBanka = banka && !hlavniRada.isEmpty() && radek.DoklRada == hlavniRada;
    const double zaklad = ZakladRadku(radek);
    const int cislo = CisloSloupce(radek.Sloupec);

    switch (rozlozeni) {
    case TRozlozeniDeniku::A: {
        if (pokladna && prijem)
            castky.S0105() = radek.Celkem;
        if (pokladna && vydej)
            castky.S0206() = radek.Celkem;
        if (banka && prijem)
            castky.S(3) = radek.Celkem;
        if (banka && vydej)
            castky.S(4) = radek.Celkem;
        if (radek.TypSloupce == u"P")
            castky.S(7) = zaklad;
        if (radek.TypSloupce == u"V")
            castky.S(8) = zaklad;
        // The column is set before DPH is added below, so the assignment cannot wipe it. A receipt
        // of 1210 with DPH 210 in column 18 gives 1000 + 210 = 1210 there.
        if (cislo >= 9 && cislo <= 30) {
            if (cislo == 18 || cislo == 25)
                castky.S(cislo) += zaklad;
            else
                castky.S(cislo) = zaklad;
        }
        const bool dobropis = radek.TypDokladuS == u"D";
        if (prijem)
            castky.S(dobropis ? 25 : 18) += radek.DPH;
        if (vydej)
            castky.S(dobropis ? 18 : 25) += radek.DPH;
        break;
    }
    case TRozlozeniDeniku::B: {
        const int penize = pokladna ? 5 : hlavniBanka ? 7 : banka ? 9 : 0;
        if (penize && (prijem || vydej))
            castky.S(penize + (vydej ? 1 : 0)) = radek.Celkem;
        // A cash receipt of 1210 with DPH 210, column 20 and a taxed kind gives S05 = 1210, S11 =
        // 1210 and S20 = 1000; an untaxed kind uses S13 instead of S11.
        if (cislo > 16 && (prijem || vydej))
            castky.S((radek.Zdanovany ? 11 : 13) + (vydej ? 1 : 0)) += radek.Celkem;
        // The column comes last: it replaces a money amount of its own column.
        if ((cislo >= 5 && cislo <= 10) || (cislo >= 15 && cislo <= 42))
            castky.S(cislo) = zaklad;
        else if (cislo >= 11 && cislo <= 14)
            castky.S(cislo) += zaklad;
        break;
    }
    case TRozlozeniDeniku::C: {
        const int penize = pokladna ? 1 : hlavniBanka ? 3 : banka ? 5 : 0;
        if (penize && (prijem || vydej))
            castky.S(penize + (vydej ? 1 : 0)) = radek.Celkem;
        if (radek.TypSloupce == u"P")
            castky.S(7) = zaklad;
        if (radek.TypSloupce == u"V")
            castky.S(8) = zaklad;
        // Prijem and Vydaj follow the payment direction, S07 and S08 the column's type, so a
        // payout in a type P column fills S07 and Vydaj.
        if (prijem)
            castky.Prijem() = zaklad;
        if (vydej)
            castky.Vydaj() = zaklad;
        break;
    }
    }
    return std::move(castky).Hodnoty();
}
