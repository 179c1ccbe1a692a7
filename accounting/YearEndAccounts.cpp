// The year-end step of the internal documents and, in double entry, of the accounts: closing and
// opening entries, the transfer of the result, and the opening internal documents.

#include "accounting/YearEnd.h"

#include "accounting/DmC.h"
#include "accounting/WorkingChart.h"
#include "accounting/YearEndHelpers.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/core/Exceptions.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"

using namespace uzaverka;

namespace {

// The accounts of the closing named in the settings.
struct TUctyUzaverky {
    // The order of the members matters: CloseYearAccounts fills them by position.
    QString Pocatecni, Konecny, ZiskyAZtraty, HV;
};

} // namespace

// The balance is the opening difference plus the turnover difference, both MD less D, times the
// sign s of the account. With s = -1, opening 0 and 100 and turnovers 30 and 50 give 100 + 20 =
// 120. The kind comes back through druh, so callers must read it after the call.
double TUzaverkaRoku::SignedAccountBalance(const TDataSet *rozvrh, QString &druh) {
    const double psMD = Cislo(rozvrh, "PSMD"), psD = Cislo(rozvrh, "PSD");
    const double obratMD = Cislo(rozvrh, "ObratMD"), obratD = Cislo(rozvrh, "ObratD");
    druh = Text(rozvrh, "TypUctu");
    // Equal sides count as "A".
    if (druh == u"R")
        druh = psMD + obratMD >= psD + obratD ? QStringLiteral("A") : QStringLiteral("P");
    const int s = StranaAKlicUctu(Text(rozvrh, "TypUctu"), obratD, psD, obratMD, psMD);
    return double((long double)s * (psMD - psD) + (long double)s * (obratMD - obratD));
}

// The caller picks the sides and the number; the amount is rounded to the hundredth here, and a
// negative one is written as it is.
void TUzaverkaRoku::AppendClosingEntry(TTable *zo, const QString &ucetMD, const QString &ucetD,
                                       TDateTime datum, const QString &text, int poradi, double castka) {
    zo->Append();
    Nastav(zo, "Poradi", poradi);
    zo->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(datum);
    Nastav(zo, "Text", text);
    Nastav(zo, "UcetMD", ucetMD);
    Nastav(zo, "UcetD", ucetD);
    Nastav(zo, "Celkem", Halere(castka));
    zo->Post();
}

// The order of the parts matters: the account balances are summed from the journal first, then the
// internal documents and their journal rows are deleted, and only then are the opening documents
// added, which the deletion loop would otherwise meet.
void TUzaverkaRoku::CloseYearAccounts(const QString &rada, TDateTime x) {
    TdmL *l = dmL();
    KontrolaNastaveniUzaverky();
    const bool podvojne = TdmL::JePodvojne();
    const auto nastaveni = [l](const char *pole) {
        return l->taFirma->FieldByName(QLatin1String(pole))->AsString().trimmed();
    };
    const TUctyUzaverky ucty{nastaveni("UcetPocatecniRozvazny"), nastaveni("UcetKonecnyRozvazny"),
                             nastaveni("UcetZiskuAZtrat"), nastaveni("UcetHV")};
    const QString druhPS = nastaveni("DruhPS");
    QString smerPS;
    {
        // The payment direction of the opening kind is wanted later for the opening documents; the
        // settings check has already made sure the kind exists.
        std::unique_ptr<TTable> druhy = CreateTableLike(l->taDruhy);
        druhy->Open();
        if (druhy->Locate(QStringLiteral("Druh"), druhPS))
            smerPS = Text(druhy.get(), "SmerPlatby");
    }
    TUkladaciTransakce transakce(m_dm);

    // The state of the accounts up to x, from the journal; the stored chart stays as it is.
    std::unique_ptr<TPracovniRozvrh> rozvrh;
    // Declared outside the double-entry block because the opening documents at the end need the
    // result again.
    long double vysledek = 0;
    if (podvojne) {
        // An open start and x as the end bring in the journal up to the closing date. This must
        // run before the journal rows of the internal documents are removed below.
        rozvrh = PripravPracovniRozvrh(false, QString(), TDateTime(0.0), x);
        if (!rozvrh)
            throw EAbort();
        std::unique_ptr<TTable> zo = CreateTableLike(m_dm.taDenikZO);
        zo->Open();
        // The closing journal is written anew from empty, so a repeated closing does not add to
        // earlier entries.
        SmazRadky(*zo, [](TTable &) { return true; });
        int n = 1;
        QString druh;
        for (rozvrh->First(); !rozvrh->Eof(); rozvrh->Next()) {
            // Only synthetic accounts are closed here: their sums already contain their analytic
            // accounts, and taking both would count the amounts twice.
            if (!Text(rozvrh.get(), "AU").isEmpty())
                continue;
            const double zustatek = Halere(SignedAccountBalance(rozvrh.get(), druh));
            if (zustatek == 0)
                continue;
            const QString ucet = Text(rozvrh.get(), "Ucet");
            const QString uzavreni = QStringLiteral("Uzavření rozvahového účtu ") + ucet;
            const QString otevreni = QStringLiteral("Otevření rozvahového účtu ") + ucet;
            if (druh == u"A") {
                // An "A" account with 500 is closed by 500 on its D side against the closing
                // account and opened by 500 on its MD side against the opening account. For "P"
                // the sides are swapped.
                AppendClosingEntry(zo.get(), ucty.Konecny, ucet, x, uzavreni, n, zustatek);
                AppendClosingEntry(zo.get(), ucet, ucty.Pocatecni, x, otevreni, n + 1, zustatek);
            } else if (druh == u"P") {
                AppendClosingEntry(zo.get(), ucet, ucty.Konecny, x, uzavreni, n, zustatek);
                AppendClosingEntry(zo.get(), ucty.Pocatecni, ucet, x, otevreni, n + 1, zustatek);
            }
            // Two numbers are used up for each account with a balance, also for kinds "N" and "V",
            // which get no entry in this pass; the numbers may have gaps but keep rising.
            n += 2;
        }
        for (rozvrh->First(); !rozvrh->Eof(); rozvrh->Next()) {
            // Taken before the row is tested, so skipped rows leave gaps in the numbering too.
            const int poradi = n++;
            const double zustatek = Halere(SignedAccountBalance(rozvrh.get(), druh));
            if (!Text(rozvrh.get(), "AU").isEmpty() || zustatek == 0 || (druh != u"N" && druh != u"V"))
                continue;
            const QString ucet = Text(rozvrh.get(), "Ucet");
            const QString text = QStringLiteral("Uzavření výsledkového účtu ") + ucet;
            if (druh == u"N") {
                AppendClosingEntry(zo.get(), ucty.ZiskyAZtraty, ucet, x, text, poradi, zustatek);
                // An "N" account lowers the result and a "V" account raises it: 300 on "N" and 450
                // on "V" leave 150.
                vysledek -= zustatek;
            } else {
                AppendClosingEntry(zo.get(), ucet, ucty.ZiskyAZtraty, x, text, poradi, zustatek);
                vysledek += zustatek;
            }
        }
        // Rounded once after the summing, so that the sign test and the amounts written below work
        // with whole hundredths.
        vysledek = Halere(vysledek);
        const QString prevod = QStringLiteral("Převod výsledku hospodaření");
        // A loss swaps the sides and turns the sign, so the amount written is not negative. A
        // result of 0 takes the first branch and still writes both entries.
        if (vysledek >= 0) {
            AppendClosingEntry(zo.get(), ucty.ZiskyAZtraty, ucty.Konecny, x, prevod, n, double(vysledek));
            AppendClosingEntry(zo.get(), ucty.Pocatecni, ucty.HV, x, prevod, n + 1, double(vysledek));
        } else {
            AppendClosingEntry(zo.get(), ucty.Konecny, ucty.ZiskyAZtraty, x, prevod, n, double(-vysledek));
            AppendClosingEntry(zo.get(), ucty.HV, ucty.Pocatecni, x, prevod, n + 1, double(-vysledek));
        }
    }

    // The internal documents up to x (and later ones of the opening kind) with their journal rows.
    std::unique_ptr<TTable> doklady = CreateTableLike(m_dm.taIntDokl);
    std::unique_ptr<TTable> denik = CreateTableLike(m_dm.taDenik);
    doklady->Open();
    denik->Open();
    const QString mena = nastaveni("Mena");
    doklady->First();
    // Delete leaves the cursor on the following row, so only a document that stays calls Next;
    // calling it after a deletion as well would skip one.
    while (!doklady->Eof()) {
        TTable *d = doklady.get();
        if (ZustavaPoUzaverce(*l, d, double(x))) {
            d->Next();
            continue;
        }
        const QString r = Text(d, "DoklRada"), c = Text(d, "DoklCislo");
        SmazRadkyDokladu(*denik, r, c);
        // Carried before the document is deleted, as its fields are read here. No foreign amount
        // is given: a record kept in the home currency takes Castka in its own currency too, any
        // other only in the home amounts.
        CarryPaymentToPZ(Text(d, "DoklSRada"), Text(d, "DoklSCislo"), Text(d, "SmerPlatby"), 0, QString(),
                         Cislo(d, "Castka"), Cislo(d, "Castka"), mena);
        d->Delete();
    }

    if (podvojne) {
        // The day after the closing date: closing on 31 December opens on 1 January.
        const TDateTime otevreni(double(x) + 1);
        const auto pridej = [&](const QString &text, const QString &smer, const QString &ucetMD,
                                const QString &ucetD, double castka) {
            QString cislo;
            // The free number is looked up in the table itself, so each document must be posted
            // before the next one asks: the first gets "0000", the next "0001".
            OpeningDocumentId(m_dm.taIntDokl, rada, cislo);
            TTable *d = doklady.get();
            d->Append();
            Nastav(d, "DoklRada", rada);
            Nastav(d, "DoklCislo", cislo);
            Nastav(d, "Doklad", rada + cislo);
            d->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(otevreni);
            d->FieldByName(QStringLiteral("KdyVystaveno"))->SetAsDateTime(otevreni);
            Nastav(d, "Druh", druhPS);
            Nastav(d, "Text", text);
            Nastav(d, "SmerPlatby", smer);
            Nastav(d, "UcetMD", ucetMD);
            Nastav(d, "UcetD", ucetD);
            Nastav(d, "ZpusobUctovani", QStringLiteral("A"));
            Nastav(d, "ZpracovatDPH", false);
            Nastav(d, "Castka", Halere(castka));
            d->Post();
        };
        std::unique_ptr<TTable> rady = CreateTableLike(l->taDoklRady);
        rady->Open();
        std::unique_ptr<TTable> uctyRozvrhu = CreateTableLike(l->taRozvrh);
        uctyRozvrhu->Open();
        QString druh;
        // The working chart is a separate table, so it still holds the balances from before the
        // journal rows were deleted.
        for (rozvrh->First(); !rozvrh->Eof(); rozvrh->Next()) {
            // The stored type: the working chart has already resolved "R" by the side.
            const QString ucet = Text(rozvrh.get(), "Ucet");
            const QString typ = uctyRozvrhu->Locate(QStringLiteral("Ucet"), ucet)
                                    ? Text(uctyRozvrhu.get(), "TypUctu")
                                    : QString();
            const double zustatek = Halere(SignedAccountBalance(rozvrh.get(), druh));
            // Accounts of other stored types, or missing from the unit's chart, get no opening
            // document; the balances of "N" and "V" accounts come over as the single result below.
            if (zustatek == 0 || (typ != u"A" && typ != u"P" && typ != u"R"))
                continue;
            // Cash and bank balances open through their own steps.
            if (rady->Locate(QStringLiteral("Ucet"), ucet)) {
                const QString agenda = Text(rady.get(), "Agenda");
                if (agenda == u"B" || agenda == u"P")
                    continue;
            }
            // A synthetic account that has analytic ones is passed over, because those open one by
            // one: with "321" and "321100", only "321100" gets a document. One without analytic
            // accounts opens itself.
            if (ucet.mid(3).trimmed().isEmpty() &&
                rozvrh->FieldByName(QStringLiteral("PocetAU"))->AsInteger() != 0)
                continue;
            const QString text = QStringLiteral("Počáteční zůstatek účtu ") + ucet;
            // The kind resolved by side decides here, so a stored "R" account opens on the side
            // where its balance stands.
            if (druh == u"A")
                pridej(text, smerPS, ucet, ucty.Pocatecni, zustatek);
            else
                pridej(text, smerPS, ucty.Pocatecni, ucet, zustatek);
        }
        // The result moves to the new period against the account named in UcetHV: on its D side
        // for a profit or zero, on its MD side for a loss.
        if (vysledek >= 0)
            pridej(QStringLiteral("Převod výsledku hospodaření"), QString(), ucty.Pocatecni, ucty.HV,
                   double(vysledek));
        else
            pridej(QStringLiteral("Převod výsledku hospodaření"), QString(), ucty.HV, ucty.Pocatecni,
                   double(-vysledek));
    }
    // The receivables and payables are among them because carried payments change their paid
    // amounts.
    for (const TTable *t : {m_dm.taIntDokl, m_dm.taDenik, m_dm.taDenikZO, m_dm.taPZ})
        m_dm.OznamZmenu(t);
    transakce.Commit();
}
