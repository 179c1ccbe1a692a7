// The year-end steps of the paying documents and of the receivables and payables: what is dated
// up to the closing date leaves the cash desk and the bank with its journal rows, its payments
// carried into the receivables and payables it paid, and each series opens the next day with
// its carried balance; settled receivables and payables go.

#include "accounting/YearEnd.h"

#include "accounting/DmC.h"
#include "accounting/DocumentTotals.h"
#include "accounting/SaveFrame.h"
#include "accounting/YearEndHelpers.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "registers/DmL.h"

#include <QtCore/QHash>

using namespace uzaverka;

namespace {

const QString kRadaCislo = QStringLiteral("DoklRada;DoklCislo");
const QString kSRadaSCislo = QStringLiteral("DoklSRada;DoklSCislo");

// The carried balance of a series: in its currency and in the home currency.
struct TZustatekRady {
    QString Agenda, Mena, Ucet;
    long double VMene = 0, Vlastni = 0;
};

// The opening-state kind with its row of LDRUHY.
struct TDruhPS {
    QString Druh, Nazev, SmerPlatby, UcetD, Sloupec;
};

// A setting the closing needs is missing: named as the settings window shows it, with its page.
[[noreturn]] void ChybiNastaveni(const TdmL &l, const QString &udaj, const QString &stranka) {
    throw Exception(QStringLiteral("Uzávěrku nelze provést, v nastavení chybí údaj \"%1\" (%2, stránka %3).")
                        .arg(udaj, l.TitulekNastaveni(), stranka));
}

TDruhPS NactiDruhPS(TdmL &l) {
    TDruhPS druh;
    druh.Druh = l.taFirma->FieldByName(QStringLiteral("DruhPS"))->AsString().trimmed();
    std::unique_ptr<TTable> druhy = CreateTableLike(l.taDruhy);
    druhy->Open();
    if (druh.Druh.isEmpty() || !druhy->Locate(QStringLiteral("Druh"), druh.Druh))
        ChybiNastaveni(l, QStringLiteral("Druh pro počáteční stav"), l.Texty().DruhyUctovani);
    druh.Nazev = Text(druhy.get(), "Nazev");
    druh.SmerPlatby = Text(druhy.get(), "SmerPlatby");
    druh.UcetD = Text(druhy.get(), "UcetD");
    druh.Sloupec = Text(druhy.get(), "Sloupec");
    return druh;
}

// Every series with its totals cleared; their balances start at 0.
QHash<QString, TZustatekRady> VynulujRady(TdmL &l) {
    QHash<QString, TZustatekRady> rady;
    std::unique_ptr<TTable> t = CreateTableLike(l.taDoklRady);
    t->Open();
    for (t->First(); !t->Eof(); t->Next()) {
        rady.insert(Text(t.get(), "Rada"),
                    {Text(t.get(), "Agenda"), Text(t.get(), "Mena"), Text(t.get(), "Ucet")});
        t->Edit();
        for (const char *pole : {"PS", "Prijem", "Vydej"})
            Nastav(t.get(), pole, 0.0);
        t->Post();
    }
    return rady;
}

// Prijem and Vydej of each series of the agenda: its carried balance in its currency and at home.
void ZapisZustatkyRad(TdmL &l, const QHash<QString, TZustatekRady> &rady, const QString &agenda) {
    std::unique_ptr<TTable> t = CreateTableLike(l.taDoklRady);
    t->Open();
    for (t->First(); !t->Eof(); t->Next()) {
        const auto r = rady.constFind(Text(t.get(), "Rada"));
        if (r == rady.constEnd() || r->Agenda != agenda)
            continue;
        t->Edit();
        Nastav(t.get(), "Prijem", Halere(r->VMene));
        Nastav(t.get(), "Vydej", Halere(r->Vlastni));
        t->Post();
    }
}

void Pricti(TZustatekRady &rada, const QString &smerPlatby, double castka, double castkaVlastni) {
    const int znamenko = smerPlatby == u"P" ? 1 : smerPlatby == u"V" ? -1 : 0;
    rada.VMene += znamenko * (long double)castka;
    rada.Vlastni += znamenko * (long double)castkaVlastni;
}

// The payment fields of an opening document (a cash document or a bank item): the opening kind
// with its text and direction, the series' account against the kind's (double entry) or the
// kind's column, automatic posting, and the balance in the series' and the home currency.
void NastavPlatbuPS(TTable *d, const TDruhPS &druhPS, bool podvojne, const TZustatekRady &rada) {
    Nastav(d, "Druh", druhPS.Druh);
    Nastav(d, "Text", druhPS.Nazev);
    Nastav(d, "SmerPlatby", druhPS.SmerPlatby);
    if (podvojne) {
        Nastav(d, "UcetMD", rada.Ucet);
        Nastav(d, "UcetD", druhPS.UcetD);
    } else {
        Nastav(d, "Sloupec", druhPS.Sloupec);
    }
    Nastav(d, "ZpusobUctovani", QStringLiteral("A"));
    Nastav(d, "ZpracovatDPH", false);
    Nastav(d, "Castka", Halere(rada.VMene));
    Nastav(d, "CastkaVlastni", Halere(rada.Vlastni));
}

// Removes the journal rows of a document line with their totals; a refusal stops the step (a
// failure is raised by the posting engine itself, naming its stage).
void OdeberUctovani(TdmC &dm, const QString &rada, const QString &cislo, int klic) {
    if (!dm.UnpostDocument(rada, cislo, klic, true, 0))
        throw Exception(QStringLiteral("Doklad %1 nelze odúčtovat.").arg(rada + cislo));
}

// Runs the removals of a step in one save frame inside the step's transaction: the totals of
// every posting removed (the accounts with their synthetic rows, the kinds, the paid amounts) and
// the payments carried are gathered and written once when the work ends, each row once, and the
// journal's change is stamped once. A failure goes up as it came, to the step's rollback.
void JednimZapisem(TdmC &dm, const std::function<void()> &prace) {
    TdmC::TJednoRazitkoDeniku razitko(dm);
    TUkladaciRamec ramec(dm, {.poSelhani = TPoSelhani::Vyhodit});
    ramec.Proved([&] {
        prace();
        razitko.Zapis();
    });
}

} // namespace

void TUzaverkaRoku::KontrolaNastaveniUzaverky() {
    TdmL *l = dmL();
    if (!l)
        throw Exception(QStringLiteral("Není otevřena žádná účetní jednotka."));
    NactiDruhPS(*l);
    if (!TdmL::JePodvojne())
        return;
    std::unique_ptr<TTable> rozvrh = CreateTableLike(l->taRozvrh);
    rozvrh->Open();
    const std::pair<const char *, const char *> ucty[] = {
        {"UcetPocatecniRozvazny", "Počáteční účet rozvažný"},
        {"UcetKonecnyRozvazny", "Konečný účet rozvažný"},
        {"UcetZiskuAZtrat", "Účet zisků a ztrát"},
        {"UcetHV", "Účet pro převod hospodářského výsledku"}};
    for (const auto &[pole, popis] : ucty) {
        const QString ucet = l->taFirma->FieldByName(QLatin1String(pole))->AsString().trimmed();
        if (ucet.isEmpty() || !rozvrh->Locate(QStringLiteral("Ucet"), ucet))
            ChybiNastaveni(*l, QString::fromUtf8(popis), QStringLiteral("Účetnictví - Parametry účtování"));
    }
}

void TUzaverkaRoku::OpeningDocumentId(TTable *tabulka, const QString &rada, QString &cislo) {
    std::unique_ptr<TTable> t = CreateTableLike(tabulka);
    t->Open();
    const auto obsazeno = [&](const QString &c) { return t->Locate(kRadaCislo, QVariantList{rada, c}); };
    cislo = QStringLiteral("0000");
    if (!obsazeno(cislo))
        return;
    const bool interni = tabulka->TableName().compare(m_dm.taIntDokl->TableName(), Qt::CaseInsensitive) == 0;
    if (!interni)
        cislo = QStringLiteral("0000a");
    while (obsazeno(cislo))
        cislo = IncAlphaNumCode(cislo);
}

void TUzaverkaRoku::CarryPaymentToPZ(const QString &doklSRada, const QString &doklSCislo,
                                     const QString &smerPlatby, double castkaCizi, const QString &menaCizi,
                                     double castkaVlastni, double castkaRady, const QString &menaRady) {
    if (doklSRada.isEmpty() && doklSCislo.isEmpty())
        return;
    if (!m_pz) {
        m_pz = CreateTableLike(m_dm.taPZ);
        m_pz->Open();
    }
    TTable *pz = m_pz.get();
    const QVariantList klic{doklSRada, doklSCislo};
    if (!pz->Locate(kSRadaSCislo, klic))
        return;
    // The payment counted into the paid amount with its sign: money going the record's own way
    // pays it, the other way pays it back. Moved with the totals of the postings removed: inside
    // a step's frame the record is written once, and the payment state of each removal counts
    // what the documents before it carried.
    const int s = Text(pz, "SmerPlatby") == smerPlatby ? 1 : -1;
    TSouctyUlozeni &soucty = m_dm.SouctyUlozeni();
    const QString etapa = dmL() ? dmL()->Texty().PohledavkyAZavazky : QString();
    const auto presun = [&](const QString &drive, const QString &uhrazeno, double castka) {
        soucty.Pridej(m_dm.taPZ, kSRadaSCislo, klic, drive, s * (long double)castka, etapa, false);
        soucty.Pridej(m_dm.taPZ, kSRadaSCislo, klic, uhrazeno, -s * (long double)castka, etapa, false);
    };
    const QString mena = Text(pz, "Mena");
    if (mena == menaRady)
        presun(QStringLiteral("UhrazenoDrive"), QStringLiteral("Uhrazeno"), castkaRady);
    else if (!menaCizi.isEmpty() && menaCizi == mena)
        presun(QStringLiteral("UhrazenoDrive"), QStringLiteral("Uhrazeno"), castkaCizi);
    presun(QStringLiteral("UhrazenoDriveVlastni"), QStringLiteral("UhrazVlastni"), castkaVlastni);
    if (!soucty.Sbira())
        soucty.Zapis();
}

void TUzaverkaRoku::CloseYearPokladna(TDateTime x) {
    TdmL *l = dmL();
    KontrolaNastaveniUzaverky();
    const TDruhPS druhPS = NactiDruhPS(*l);
    const bool podvojne = TdmL::JePodvojne();
    TUkladaciTransakce transakce(m_dm);
    QHash<QString, TZustatekRady> rady = VynulujRady(*l);

    std::unique_ptr<TTable> doklady = CreateTableLike(m_dm.taPokladna);
    std::unique_ptr<TTable> polozky = CreateTableLike(m_dm.taPokladnaSD);
    doklady->Open();
    polozky->Open();
    JednimZapisem(m_dm, [&] {
        doklady->First();
        while (!doklady->Eof()) {
            TTable *d = doklady.get();
            if (ZustavaPoUzaverce(*l, d, double(x))) {
                d->Next();
                continue;
            }
            const QString rada = Text(d, "DoklRada"), cislo = Text(d, "DoklCislo");
            TZustatekRady &zustatek = rady[rada];
            Pricti(zustatek, Text(d, "SmerPlatby"), Cislo(d, "Castka"), Cislo(d, "CastkaVlastni"));
            SmazRadkyDokladu(*polozky, rada, cislo);
            OdeberUctovani(m_dm, rada, cislo, 0);
            CarryPaymentToPZ(Text(d, "DoklSRada"), Text(d, "DoklSCislo"), Text(d, "SmerPlatby"), 0, QString(),
                             Cislo(d, "CastkaVlastni"), Cislo(d, "Castka"), zustatek.Mena);
            d->Delete();
        }
    });

    const TDateTime otevreni(double(x) + 1);
    for (auto r = rady.cbegin(); r != rady.cend(); ++r) {
        if (r->Agenda != u"P")
            continue;
        QString cislo;
        OpeningDocumentId(m_dm.taPokladna, r.key(), cislo);
        doklady->Append();
        TTable *d = doklady.get();
        NastavHlavickuOtevreni(d, r.key(), cislo);
        d->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(otevreni);
        d->FieldByName(QStringLiteral("KdyVystaveno"))->SetAsDateTime(otevreni);
        NastavPlatbuPS(d, druhPS, podvojne, *r);
        Nastav(d, "SlozenyDokl", false);
        d->Post();
    }
    ZapisZustatkyRad(*l, rady, QStringLiteral("P"));
    for (const TTable *t : {m_dm.taPokladna, m_dm.taPokladnaSD, m_dm.taPZ, m_dm.taDenik})
        m_dm.OznamZmenu(t);
    transakce.Commit();
}

void TUzaverkaRoku::CloseYearBanka(TDateTime x) {
    TdmL *l = dmL();
    KontrolaNastaveniUzaverky();
    const TDruhPS druhPS = NactiDruhPS(*l);
    const bool podvojne = TdmL::JePodvojne();
    TUkladaciTransakce transakce(m_dm);
    QHash<QString, TZustatekRady> rady = VynulujRady(*l);

    std::unique_ptr<TTable> vypisy = CreateTableLike(m_dm.taBanka);
    std::unique_ptr<TTable> polozky = CreateTableLike(m_dm.taBankaP);
    vypisy->Open();
    polozky->Open();
    JednimZapisem(m_dm, [&] {
        polozky->First();
        while (!polozky->Eof()) {
            TTable *p = polozky.get();
            const QString rada = Text(p, "DoklRada"), cislo = Text(p, "DoklCislo");
            if (vypisy->Locate(kRadaCislo, QVariantList{rada, cislo})) {
                if (Datum(vypisy.get(), "KdyVystaveno") > double(x) && !l->JeDruhPS(Text(p, "Druh"))) {
                    p->Next();
                    continue;
                }
                TZustatekRady &zustatek = rady[rada];
                Pricti(zustatek, Text(p, "SmerPlatby"), Cislo(p, "Castka"), Cislo(p, "CastkaVlastni"));
                OdeberUctovani(m_dm, rada, cislo, p->FieldByName(QStringLiteral("Klic"))->AsInteger());
                CarryPaymentToPZ(Text(p, "DoklSRada"), Text(p, "DoklSCislo"), Text(p, "SmerPlatby"),
                                 Cislo(p, "CastkaCizi"), Text(p, "MenaCizi"), Cislo(p, "CastkaVlastni"),
                                 Cislo(p, "Castka"), zustatek.Mena);
            }
            p->Delete();
        }
    });
    SmazRadky(*vypisy, [x](TTable &t) { return Datum(&t, "KdyVystaveno") <= double(x); });

    const TDateTime otevreni(double(x) + 1);
    for (auto r = rady.cbegin(); r != rady.cend(); ++r) {
        if (r->Agenda != u"B")
            continue;
        QString cislo;
        OpeningDocumentId(m_dm.taBanka, r.key(), cislo);
        vypisy->Append();
        NastavHlavickuOtevreni(vypisy.get(), r.key(), cislo);
        vypisy->FieldByName(QStringLiteral("KdyVystaveno"))->SetAsDateTime(otevreni);
        vypisy->Post();
        TTable *p = polozky.get();
        p->Append();
        Nastav(p, "DoklRada", r.key());
        Nastav(p, "DoklCislo", cislo);
        Nastav(p, "Klic", 1);
        NastavPlatbuPS(p, druhPS, podvojne, *r);
        p->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(otevreni);
        p->Post();
    }
    ZapisZustatkyRad(*l, rady, QStringLiteral("B"));
    for (const TTable *t : {m_dm.taBanka, m_dm.taBankaP, m_dm.taPZ, m_dm.taDenik})
        m_dm.OznamZmenu(t);
    transakce.Commit();
}

void TUzaverkaRoku::CloseYearPZ(TDateTime x) {
    KontrolaNastaveniUzaverky();
    const bool podvojne = TdmL::JePodvojne();
    TUkladaciTransakce transakce(m_dm);
    std::unique_ptr<TTable> pz = CreateTableLike(m_dm.taPZ);
    std::unique_ptr<TTable> denik = CreateTableLike(m_dm.taDenik);
    pz->Open();
    denik->Open();
    pz->First();
    while (!pz->Eof()) {
        TTable *p = pz.get();
        if (Datum(p, "KdyUcPripad") <= double(x)) {
            // Compared in whole hundredths: 100.00 - 99.99 is a hair under 0.01 in binary.
            const auto vyrovnano = [p](const char *celkem, const char *uhrazeno, const char *drive,
                                       const char *zalohy) {
                return RoundEx(-2, (long double)Cislo(p, celkem) - Cislo(p, uhrazeno) - Cislo(p, drive) -
                                       Cislo(p, zalohy)) == 0;
            };
            const bool uhrazeno =
                (vyrovnano("Celkem", "Uhrazeno", "UhrazenoDrive", "Zalohy") &&
                 vyrovnano("CelkemVlastni", "UhrazVlastni", "UhrazenoDriveVlastni", "ZalohyVlastni")) ||
                p->FieldByName(QStringLiteral("UhrazenoVse"))->AsBoolean();
            const QString typ = Text(p, "TypDokladu");
            const bool nezauctovany = podvojne && Text(p, "Uctovano") == u"N" &&
                                      Text(p, "ZpusobUctovani") != u"N" && !typ.startsWith(u'P') &&
                                      !typ.startsWith(u'Z');
            if (uhrazeno && !nezauctovany) {
                p->Delete();
                continue;
            }
        }
        if (podvojne && Text(p, "Uctovano") != u"N") {
            const QString rada = Text(p, "DoklSRada"), cislo = Text(p, "DoklSCislo");
            denik->SetRange({rada, cislo}, {rada, cislo});
            denik->First();
            if (!denik->Eof() && Datum(denik.get(), "KdyUcPripad") <= double(x)) {
                p->Edit();
                Nastav(p, "Uctovano", QStringLiteral("M"));
                p->Post();
            }
            denik->CancelRange();
        }
        p->Next();
    }
    m_dm.OznamZmenu(m_dm.taPZ);
    transakce.Commit();
}
