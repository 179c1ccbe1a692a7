/*
 * Settles advances and small payment differences by making posted internal documents. Both Proved
 * methods fill a TInterniDoklad, then inside a save frame create the document and write the change
 * that belongs to it, so neither stays without the other. The advance run handles one record and
 * reports one line. The difference run walks a cursor of its own, classifies each record and opens
 * a separate frame for each difference it settles, so a refused or failed record adds a line to
 * the protocol and the loop goes on.
 */
#include "agendas/ZuctovaniPZ.h"

#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "agendas/InterniDoklad.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "registers/DmL.h"
#include "system/MasterUpdate.h"

#include <cmath>
#include <memory>

namespace {

QString TextPole(const TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name))->AsString();
}

double CastkaPole(const TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name))->AsFloat();
}

// Rounds to hundredths, so 12.3456 becomes 12.35 and the residue of float subtraction disappears
// before amounts are compared or stored.
double Setiny(double castka) {
    return double(RoundEx(-2, castka));
}

// Empty also when the module is absent or the company table is closed or has no row; the
// difference run then refuses the records that need the account.
QString Firma(const char *name) {
    TdmL *l = dmL();
    return l && l->taFirma->Active() && !l->taFirma->IsEmpty() ? TextPole(l->taFirma, name) : QString();
}

QString ChybaZalohy(const QString &doklad, const QString &chyba) {
    return QStringLiteral("Při zúčtování zálohy %1 se vyskytla chyba %2. Zúčtování nebylo provedeno.")
        .arg(doklad, chyba);
}

// What a record of the difference run gets: nothing, a rounding or an exchange difference.
enum class TRozdil { Zadny, Haler, Kurz };

} // namespace

// ---- advance settlement ------------------------------------------------------------------------

TProtokolZuctovani TZuctovaniZalohy::Proved(const TZuctovaniZalohyVstup &v) {
    TProtokolZuctovani p;
    // The mark goes on the paying record: nothing is made for a user who may not change it.
    if (const QString odmitnuti = OdmitnutiParZnaku(v.Agenda, v.Doklad, v.Klic); !odmitnuti.isEmpty()) {
        p.Radky << odmitnuti;
        return p;
    }
    TInterniDoklad d;
    d.Rada = v.Rada;
    d.Zauctovat = true;
    d.Zakazka = v.Zakazka;
    d.Vykon = v.Vykon;
    d.Stredisko = v.Stredisko;
    d.Poznamka = QStringLiteral("Zúčtování zálohy ") + v.Doklad;
    d.Text = QStringLiteral("Zúčtování zálohy");
    d.Castka = Setiny(v.Castka);
    // A receivable debits the advance's account and credits the record's; otherwise the two sides
    // are swapped.
    d.UcetMD = v.Pohledavka ? v.UcetZalohy : v.UcetZaznamu;
    d.UcetD = v.Pohledavka ? v.UcetZaznamu : v.UcetZalohy;
    d.Firma = v.Firma;
    d.Datum = v.Datum;
    d.ParZnak = v.ParZnak;
    QString vysledek;
    TUkladaciRamec ramec(m_c, {.titulek = v.Titulek,
                               .obnovit = {m_c.taIntDokl, m_c.taDenik, m_c.taPokladna, m_c.taBankaP},
                               .poSelhani = TPoSelhani::Nic});
    QString chyba;
    try {
        p.Provedeno = ramec.Proved([&] {
            // vysledek holds the new document's designation on success and the error text on
            // failure; throwing it makes the frame undo what was written.
            if (!VytvorInterniDoklad(d, vysledek))
                throw EDatabaseError(vysledek);
            // Inside the same frame, so a pairing mark that cannot be written also takes the
            // document back.
            ZapisParZnak(v.Agenda, v.Doklad, v.Klic, v.DokladS);
        });
        chyba = ramec.Selhani().Duvod();
    } catch (const std::exception &e) {
        // Raised on by the frame: an interruption, or a failure inside a caller's transaction.
        chyba = DuvodSelhani(e);
    }
    // The new internal document, its journal rows and the advance's pairing mark were announced
    // by their writers; the lists have read them after the commit.
    if (p.Provedeno) {
        p.Doklad = vysledek;
        p.Zuctovano = 1;
        p.Radky << QStringLiteral("Záloha %1 byla zúčtována dokladem %2").arg(v.Doklad, vysledek);
    } else {
        p.Radky << ChybaZalohy(v.Doklad, chyba);
    }
    return p;
}

// ---- payment differences -----------------------------------------------------------------------

TProtokolZuctovani TZuctovaniRozdiluPlateb::Proved(const TZuctovaniRozdiluVstup &v,
                                                   TPrubehZuctovani *prubeh) {
    TdmC *c = &m_c;
    TdmL *l = dmL();
    TProtokolZuctovani p;
    const QString dnesText = FormatDateTime(FormatSettings::ShortDateFormat.toString(), v.Dnes);
    QStringList &protokol = p.Radky;
    protokol
        << QStringLiteral(
               "Protokol o zúčtování haléřového vyrovnání a kurzových rozdílů \r\n(menších nebo rovno %1 %2)")
               .arg(v.Limit)
               .arg(v.DomaciMena)
        << QStringLiteral("Dne %1").arg(dnesText) << QString();
    // In each pair first is the cost account, used for a loss, and second the revenue account,
    // used for a gain.
    const std::pair<QString, QString> ucetKurz{Firma("UcetKurzRozNaklady"), Firma("UcetKurzRozVynosy")};
    const std::pair<QString, QString> ucetHaler{Firma("UcetNedoplatkuNaklady"),
                                                Firma("UcetNedoplatkuVynosy")};
    int &zuctovano = p.Zuctovano;
    // A cursor of its own: the rules of the window's table do not run for the changes below.
    std::unique_ptr<TTable> tabulka = CreateTableLike(v.Zaznamy);
    tabulka->Open();
    TTable *t = tabulka.get();
    const int pocet = t->RecordCount();
    int poradi = 0;
    for (t->First(); !t->Eof(); t->Next()) {
        if (++poradi % 10 == 0 && prubeh)
            prubeh->Zaznam(poradi, pocet);
        // What is left to pay in the own currency and, below, in the record's currency: the total
        // less payments, advances and earlier payments. A negative result means overpaid.
        const double zbyvaVlastni = CastkaPole(t, "CelkemVlastni") - CastkaPole(t, "UhrazVlastni") -
                                    CastkaPole(t, "ZalohyVlastni") - CastkaPole(t, "UhrazenoDriveVlastni");
        const double zbyva = CastkaPole(t, "Celkem") - CastkaPole(t, "Uhrazeno") - CastkaPole(t, "Zalohy") -
                             CastkaPole(t, "UhrazenoDrive");
        const QString mena = TextPole(t, "Mena");
        const bool vlastniMena = mena.isEmpty() || mena == v.DomaciMena;
        const QString typ = TextPole(t, "TypDokladu");
        // Size only; the sign stays in zbyvaVlastni, which later decides between loss and gain.
        const double castka = std::abs(Setiny(zbyvaVlastni));
        TRozdil rozdil = TRozdil::Zadny;
        // With a limit of 1, a domestic record of 100.40 paid with 100 leaves 0.40 and is a
        // rounding difference; 1.50 left would be skipped. A foreign record counts when its own
        // currency is settled to the hundredth but the domestic sum is not: 100 units booked at
        // 2500 and paid at 2480 leave 20, whatever the limit.
        if (typ != u"P" && typ != u"Z" && typ != u"J" &&
            !t->FieldByName(QStringLiteral("Stornovano"))->AsBoolean() && vlastniMena && castka >= 0.01 &&
            castka <= v.Limit)
            rozdil = TRozdil::Haler;
        else if (!vlastniMena && std::abs(Setiny(zbyva)) < 0.01 && castka >= 0.01)
            rozdil = TRozdil::Kurz;
        if (rozdil == TRozdil::Zadny)
            continue;
        // The last payment's date wins; a record covered by advances alone takes its own
        // KdyUcPripad, and anything else keeps v.Dnes.
        TDateTime datum = v.Dnes;
        if (!t->FieldByName(QStringLiteral("DatumPoslUhrady"))->IsNull() &&
            t->FieldByName(QStringLiteral("DatumPoslUhrady"))->AsDateTime() != 0)
            datum = t->FieldByName(QStringLiteral("DatumPoslUhrady"))->AsDateTime();
        else if (CastkaPole(t, "Uhrazeno") == 0 && CastkaPole(t, "UhrazenoDrive") == 0 &&
                 CastkaPole(t, "Zalohy") != 0)
            datum = t->FieldByName(QStringLiteral("KdyUcPripad"))->AsDateTime();
        const bool pohledavka = TextPole(t, "SmerPlatby") == u"P";
        // A receivable short by 0.40 is a loss, and so is a payable overpaid by 0.40; the two
        // opposite cases are gains.
        const bool ztrata = (pohledavka && zbyvaVlastni > 0) || (!pohledavka && zbyvaVlastni < 0);
        const QString vlastniUcet = TextPole(t, pohledavka ? "UcetMD" : "UcetD");
        const QString druh =
            rozdil == TRozdil::Kurz ? QStringLiteral("Kurzový rozdíl") : QStringLiteral("Haléřové vyrovnání");
        const auto &ucty = rozdil == TRozdil::Kurz ? ucetKurz : ucetHaler;
        if (prubeh)
            prubeh->Druh(druh);
        const QString doklSRada = TextPole(t, "DoklSRada"), doklSCislo = TextPole(t, "DoklSCislo");
        const QString oznaceni = doklSRada + doklSCislo;
        TInterniDoklad d;
        d.Rada = v.Rada;
        d.DoklSRada = doklSRada;
        d.DoklSCislo = doklSCislo;
        d.TypDokladuS = typ;
        d.Zauctovat = true;
        d.Zakazka = TextPole(t, "Zakazka");
        d.Vykon = TextPole(t, "Vykon");
        d.Stredisko = TextPole(t, "Stredisko");
        d.Poznamka = druh + u' ' + oznaceni;
        d.Text = druh;
        d.Castka = castka;
        // A loss debits the cost account and credits the record's; a gain debits the record's and
        // credits the revenue account. The receivable short by 0.40 thus gets 0.40 credited to the
        // account it was debited to.
        d.UcetMD = ztrata ? ucty.first : vlastniUcet;
        d.UcetD = ztrata ? vlastniUcet : ucty.second;
        d.Firma = TextPole(t, "Firma");
        d.SmerPlatby = ztrata ? QStringLiteral("P") : QStringLiteral("V");
        d.Datum = datum;
        d.ParZnak = TextPole(t, "ParZnak");
        // This refusal and the next come before the frame opens, so nothing has been written that
        // would need undoing.
        if (d.UcetMD.isEmpty() || d.UcetD.isEmpty()) {
            protokol << QStringLiteral(
                            "Chyba při zúčtování rozdílů plateb. Není zadán účet u dokladové řady %1 "
                            "nebo účet pro rozdíly plateb v Nastavení firmy. Zúčtování neprovedeno.")
                            .arg(doklSRada);
            continue;
        }
        // Both bounds are inclusive. The lower one counts only while PeriodCheck is on, the upper
        // whenever PeriodTo is not zero; without module L neither is tested.
        if (l && ((l->PeriodCheck() && double(datum) < double(l->PeriodFrom())) ||
                  (double(l->PeriodTo()) != 0 && double(datum) > double(l->PeriodTo())))) {
            protokol << QStringLiteral("Chyba při zúčtování rozdílů plateb. Datum zúčtování spadá mimo "
                                       "zpracovávané období. Zúčtování neprovedeno.");
            continue;
        }
        TUkladaciRamec ramec(*c, {.titulek = v.Titulek, .zrusit = {{t}}, .poSelhani = TPoSelhani::Nic});
        QString vysledek;
        // Tells a refused document apart from other interruptions, which can also leave the frame
        // as an EAbort.
        bool bezDokladu = false;
        bool zapsano = false;
        bool zamek = false;
        QString uzivatel, chyba;
        try {
            zapsano = ramec.Proved([&] {
                if (!VytvorInterniDoklad(d, vysledek)) {
                    // Nothing of the record's difference stays; the document's own text says why.
                    bezDokladu = true;
                    throw EAbort();
                }
                EditNamingLockHolder(t);
                // Adding the signed remainder brings what is left to zero: 100 paid of 100.40
                // becomes 100.40, and 100.80 paid of 100.40 comes down by 0.40.
                const double zmena = zbyvaVlastni > 0 ? castka : -castka;
                t->FieldByName(QStringLiteral("UhrazVlastni"))
                    ->SetAsFloat(Setiny(CastkaPole(t, "UhrazVlastni") + zmena));
                // For a foreign record the remainder in its own currency is already zero, so only
                // the domestic amount moves.
                if (vlastniMena)
                    t->FieldByName(QStringLiteral("Uhrazeno"))
                        ->SetAsFloat(Setiny(CastkaPole(t, "Uhrazeno") + zmena));
                t->Post();
                // Comes after Post, so that the payment state is updated with the new amounts
                // already stored.
                c->UpdateStavUhradPZ(doklSRada, doklSCislo);
            });
            zamek = ramec.Selhani().zamek;
            uzivatel = ramec.Selhani().drzitel;
            chyba = ramec.Selhani().pricina;
        } catch (const std::exception &e) {
            // Raised on by the frame after its rollback: an interruption.
            zamek = ZamekSelhani(e, uzivatel);
            chyba = MessageOf(e);
        }
        // Tested first because zapsano is false here as well, and the general message would hide
        // the document's own reason.
        if (bezDokladu) {
            // The advance's text, as the run always had it.
            protokol << ChybaZalohy(oznaceni, vysledek);
            continue;
        }
        if (!zapsano) {
            if (zamek)
                protokol << QStringLiteral("U dokladu %1 se vyskytla chyba blokování záznamu uživatelem %2. "
                                           "Zúčtování nebylo provedeno.")
                                .arg(oznaceni, uzivatel);
            else
                protokol << QStringLiteral("U dokladu %1 se vyskytla chyba %2. Zúčtování neprovedeno.")
                                .arg(oznaceni, chyba);
            continue;
        }
        ++zuctovano;
        protokol << QStringLiteral("Úhrada dokladu %1 byla dorovnána dokladem %2").arg(oznaceni, vysledek);
    }
    tabulka.reset();
    protokol << (zuctovano > 0
                     ? QStringLiteral("Zúčtováno %1 záznamů haléřového vyrovnání a kurzových rozdílů")
                           .arg(zuctovano)
                     : QStringLiteral("Nenalezen žádný rozdíl platby ani kurzový rozdíl ke zúčtování."));
    p.Provedeno = zuctovano > 0;
    // The paid amounts were changed through another cursor, so the module's own tables are
    // refreshed to show them.
    for (TTable *r : {static_cast<TTable *>(c->taIntDokl), static_cast<TTable *>(c->taPZ)})
        RefreshBrowsing(r);
    return p;
}
