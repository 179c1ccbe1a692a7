#include "reportdata/MoneyJournalColumns.h"

namespace {

QString S(int n) {
    return QStringLiteral("S%1").arg(n, 2, 10, QLatin1Char('0'));
}

int CisloSloupce(const QString &sloupec) {
    bool ok = false;
    const int n = sloupec.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Amounts by column name over the layout's list.
class TCastky {
public:
    explicit TCastky(const QStringList &sloupce) : m_sloupce(sloupce), m_castky(sloupce.size(), 0.0) {}
    double &operator[](const QString &sloupec) { return m_castky[std::size_t(m_sloupce.indexOf(sloupec))]; }
    std::vector<double> Hodnoty() const { return m_castky; }

private:
    const QStringList &m_sloupce;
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

double ZakladRadku(const TRadekPenDeniku &radek) {
    if (radek.TypDokladuS == u"D")
        return -(radek.Celkem + radek.DPH);
    return radek.Celkem - radek.DPH;
}

std::vector<double> CastkyRadku(TRozlozeniDeniku rozlozeni, const TRadekPenDeniku &radek,
                                const QString &hlavniRada) {
    const QStringList sloupce = SloupceRozlozeni(rozlozeni);
    TCastky castky(sloupce);
    const bool prijem = radek.SmerPlatby == u"P";
    const bool vydej = radek.SmerPlatby == u"V";
    const bool pokladna = radek.Agenda == u"P";
    const bool banka = radek.Agenda == u"B";
    const bool hlavniBanka = banka && !hlavniRada.isEmpty() && radek.DoklRada == hlavniRada;
    const double zaklad = ZakladRadku(radek);
    const int cislo = CisloSloupce(radek.Sloupec);

    switch (rozlozeni) {
    case TRozlozeniDeniku::A: {
        if (pokladna && prijem)
            castky[QStringLiteral("S0105")] = radek.Celkem;
        if (pokladna && vydej)
            castky[QStringLiteral("S0206")] = radek.Celkem;
        if (banka && prijem)
            castky[S(3)] = radek.Celkem;
        if (banka && vydej)
            castky[S(4)] = radek.Celkem;
        if (radek.TypSloupce == u"P")
            castky[S(7)] = zaklad;
        if (radek.TypSloupce == u"V")
            castky[S(8)] = zaklad;
        if (cislo >= 9 && cislo <= 30) {
            if (cislo == 18 || cislo == 25)
                castky[S(cislo)] += zaklad;
            else
                castky[S(cislo)] = zaklad;
        }
        const bool dobropis = radek.TypDokladuS == u"D";
        if (prijem)
            castky[dobropis ? S(25) : S(18)] += radek.DPH;
        if (vydej)
            castky[dobropis ? S(18) : S(25)] += radek.DPH;
        break;
    }
    case TRozlozeniDeniku::B: {
        const int penize = pokladna ? 5 : hlavniBanka ? 7 : banka ? 9 : 0;
        if (penize && (prijem || vydej))
            castky[S(penize + (vydej ? 1 : 0))] = radek.Celkem;
        if (cislo > 16 && (prijem || vydej))
            castky[S((radek.Zdanovany ? 11 : 13) + (vydej ? 1 : 0))] += radek.Celkem;
        // The column comes last: it replaces a money amount of its own column.
        if ((cislo >= 5 && cislo <= 10) || (cislo >= 15 && cislo <= 42))
            castky[S(cislo)] = zaklad;
        else if (cislo >= 11 && cislo <= 14)
            castky[S(cislo)] += zaklad;
        break;
    }
    case TRozlozeniDeniku::C: {
        const int penize = pokladna ? 1 : hlavniBanka ? 3 : banka ? 5 : 0;
        if (penize && (prijem || vydej))
            castky[S(penize + (vydej ? 1 : 0))] = radek.Celkem;
        if (radek.TypSloupce == u"P")
            castky[S(7)] = zaklad;
        if (radek.TypSloupce == u"V")
            castky[S(8)] = zaklad;
        if (prijem)
            castky[QStringLiteral("Prijem")] = zaklad;
        if (vydej)
            castky[QStringLiteral("Vydaj")] = zaklad;
        break;
    }
    }
    return castky.Hodnoty();
}
