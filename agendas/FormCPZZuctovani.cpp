// Settlement of advances and of payment differences of the receivables and payables window, by
// posted internal documents.
//
// Each settlement is one save transaction: the internal document (its row, journal row and the
// series' next number) with the pairing marks of the advance, or with the settled record's paid
// amounts and payment letter. A failure rolls all of it back, so what the messages and the
// protocol say did not happen left nothing behind.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "agendas/FormCPZ.h"
#include "agendas/InterniDoklad.h"
#include "agendas/Logging.h"
#include "forms/FormShowRTF.h"
#include "forms/RecordList.h"
#include "forms/SmallDialogs.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/MasterUpdate.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>

#include <cmath>

namespace {

// Reads through FieldByName, so the name must be a field of the table; this helper does not test
// for null before using the result.
QString TextPole(const TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name))->AsString();
}

double CastkaPole(const TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name))->AsFloat();
}

// Brings an amount to hundredths. The run below compares with 0.01 after this rounding, so binary
// noise left by subtracting several doubles does not count as a difference.
double Setiny(double castka) {
    return double(RoundEx(-2, castka));
}

// Yields an empty string when the company table is closed or has no row. Callers therefore treat
// that state like an account that was not filled in, and stop with a message or a protocol line.
QString Firma(const char *name) {
    TdmL *l = dmL();
    return l && l->taFirma->Active() && !l->taFirma->IsEmpty() ? TextPole(l->taFirma, name) : QString();
}

const QString kBezRady = QStringLiteral("Nebyla vybrána dokladová řada, zúčtování nebylo provedeno.");

// What a record of the difference run gets: nothing, a rounding or an exchange difference.
enum class TRozdil { Zadny, Haler, Kurz };

} // namespace

// Both commands write internal documents past their window: the user must be allowed to add them.
void TfmCPZ::miZuctovatZalohyClick() {
    // Outside the mode that JePodvojne reports, the command ends silently before the rights are
    // asked. The result of CheckInsert is not read here, so a refusal can stop the command only by
    // raising.
    if (!TdmL::JePodvojne())
        return;
    SystemApp().BoUser().CheckInsert(EntitaInterniDoklady);
    ZuctujZalohu();
}

void TfmCPZ::miZuctovatRozdilyPlatebClick() {
    if (!TdmL::JePodvojne())
        return;
    SystemApp().BoUser().CheckInsert(EntitaInterniDoklady);
    ZuctujRozdilyPlateb();
}

// ---- advance settlement ------------------------------------------------------------------------

void TfmCPZ::ZuctujZalohu() {
    // Settles one advance against the window's current record. Everything that can fail on
    // settings or on the user's choice is tested first; the save frame opens once all inputs are
    // known, so a cancelled dialog leaves no started transaction.
    TdmC *c = dmC();
    TdmL *l = dmL();
    TTable *pz = PZ();
    if (!c || !l || !pz || !pz->Active() || pz->IsEmpty() || TextPole(pz, "TypDokladu") != u"F")
        return;
    const QString titulek = l->Texty().PohledavkyAZavazky;
    // This flag decides which company account stands for the advance, which account of the record
    // is used and on which side each of them is posted.
    const bool pohledavka = TextPole(pz, "SmerPlatby") == u"P";
    const QString ucetZalohy = Firma(pohledavka ? "UcetZalohyPrijate" : "UcetZalohyPoskytnute");
    if (ucetZalohy.isEmpty()) {
        MsgError(titulek, QStringLiteral("V nastavení firmy není zadán účet pro zúčtování záloh."));
        return;
    }
    const QString firma = TextPole(pz, "Firma");
    // Offers journal rows without a pairing mark, of the same company or of none, whose debit or
    // credit account shares its first three characters with the advance account. With 324001
    // configured, a row on 324900 is offered too. The chosen row is read by column position below
    // (0 Doklad, 5 Celkem, 7 Agenda, 8 Klic), so the column order must stay in step with those
    // indexes.
    const QString sql =
        QStringLiteral(
            "SELECT Doklad,KdyUcPripad,Text,UcetMD,UcetD,Celkem,Firma,Agenda,Klic FROM %1 WHERE "
            "(Firma='' OR Firma=:Firma) AND ParZnak='' AND (SUBSTRING(UcetMD FROM 1 FOR 3)="
            "SUBSTRING(:Ucet1 FROM 1 FOR 3) OR SUBSTRING(UcetD FROM 1 FOR 3)=SUBSTRING(:Ucet2 FROM 1 "
            "FOR 3)) ORDER BY KdyUcPripad")
            .arg(SQLTableName(c->taDenik));
    QVariantList zaloha;
    // The values bind in the order of the parameters in the text: the company, then the advance
    // account twice, for debit and for credit. The size test guarantees that index 8 exists.
    if (!ShowRecordList(QStringLiteral("Vyberte zaplacenou zálohu pro zúčtování"), sql,
                        {firma, ucetZalohy, ucetZalohy}, {c->taDenik}, false, zaloha) ||
        zaloha.size() < 9)
        return;
    // The record's own side of the settlement: the debit account for a receivable, the credit
    // account for a payable. Without it the internal document would have just one account.
    const QString ucetZaznamu = TextPole(pz, pohledavka ? "UcetMD" : "UcetD");
    if (ucetZaznamu.isEmpty()) {
        MsgError(titulek,
                 QStringLiteral("V aktuálním záznamu pohledávek a závazků není vyplněn účet. Zadejte "
                                "nejprve učty nebo záznam zaúčtujte."));
        return;
    }
    TInterniDoklad d;
    if (!VyberDokladovouRadu(QStringLiteral("interních dokladů pro zúčtování zálohy"), QStringLiteral("ID"),
                             d.Rada)) {
        MsgInfo(titulek, kBezRady);
        return;
    }
    const QString doklad = zaloha[0].toString();
    d.Zauctovat = true;
    d.Zakazka = TextPole(pz, "Zakazka");
    d.Vykon = TextPole(pz, "Vykon");
    d.Stredisko = TextPole(pz, "Stredisko");
    d.Poznamka = QStringLiteral("Zúčtování zálohy ") + doklad;
    d.Text = QStringLiteral("Zúčtování zálohy");
    // The full amount of the chosen journal row is settled; what remains to be paid on the record
    // is not compared with it.
    d.Castka = Setiny(zaloha[5].toDouble());
    // The advance account goes opposite to the side it was booked on. For a receivable with 324
    // for advances and 311 on the record, the document is debit 324, credit 311; for a payable the
    // two change places.
    d.UcetMD = pohledavka ? ucetZalohy : ucetZaznamu;
    d.UcetD = pohledavka ? ucetZaznamu : ucetZalohy;
    d.Firma = firma;
    d.Datum = TDateTime::today();
    d.ParZnak = TextPole(pz, "ParZnak");
    const QString dokladS = TextPole(pz, "DokladS");
    QString vysledek;
    {
        // The block ends the frame and the wait cursor before the message about success is shown.
        const WaitCursor wait;
        TUkladaciRamec ramec(*c, {.titulek = titulek,
                                  .obnovit = {c->taIntDokl, c->taDenik, c->taPokladna, c->taBankaP},
                                  .poSelhani = TPoSelhani::Nic});
        QString chyba;
        bool zapsano = false;
        try {
            zapsano = ramec.Proved([&] {
                // VytvorInterniDoklad reports a failure by returning false and leaves the reason
                // in vysledek, where a success leaves the document's name. Throwing turns that
                // false into a rollback; a plain return would let the frame commit.
                if (!VytvorInterniDoklad(d, vysledek))
                    throw EDatabaseError(vysledek);
                // The advance is identified by agenda, document and key, taken from columns 7, 0
                // and 8 of the chosen row. It runs inside the same transaction, so a settled
                // advance cannot stay on offer as unpaired.
                ZapisParZnak(zaloha[7].toString(), doklad, zaloha[8].toInt(), dokladS);
            });
            // Proved can return false or raise. Both ways put their reason into chyba, so the
            // message below serves either.
            chyba = ramec.Selhani().Duvod();
        } catch (const std::exception &e) {
            // Raised on by the frame: an interruption, or a failure inside a caller's transaction.
            chyba = DuvodSelhani(e);
        }
        if (!zapsano) {
            MsgError(titulek, QStringLiteral("Při zúčtování zálohy %1 se vyskytla chyba %2. Zúčtování nebylo "
                                             "provedeno.")
                                  .arg(doklad, chyba));
            return;
        }
    }
    // The new internal document, its journal rows and the advance's pairing mark were announced
    // by their writers; the lists have read them after the commit.
    MsgInfo(titulek, QStringLiteral("Záloha %1 byla zúčtována dokladem %2").arg(doklad, vysledek));
}

// ---- payment differences -----------------------------------------------------------------------

void TfmCPZ::ZuctujRozdilyPlateb() {
    // Walks through the records of the window's table, decides for each whether a rounding or an
    // exchange difference is left, and books it in a transaction of its own. A record that cannot
    // be settled adds a line to the protocol and the run goes on with the next one.
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l || !IsFirmaOpen())
        return;
    const QString titulek = l->Texty().PohledavkyAZavazky;
    if (MsgQuestion(titulek, QStringLiteral("Zúčtovat haléřové vyrovnání a kurzové rozdíly?"), mb::YESNO) !=
        IDYES)
        return;
    QString rada;
    if (!VyberDokladovouRadu(QStringLiteral("interních dokladů pro zúčtování rozdílů plateb"),
                             QStringLiteral("ID"), rada)) {
        MsgInfo(titulek, kBezRady);
        return;
    }
    const QString domaci = DomaciMena();
    int limit = 1;
    // The limit applies to rounding differences; exchange differences are settled whatever their
    // size. With 0 no rounding difference qualifies, because the amount must also be at least
    // 0.01.
    if (!AskInteger(
            limit, 0, 999999, -1, -1,
            QStringLiteral("Maximální nedoplatek nebo přeplatek, který se má automaticky zúčtovat (%1)")
                .arg(domaci),
            titulek))
        return;
    const TDateTime dnes = TDateTime::today();
    const QString dnesText = FormatDateTime(FormatSettings::ShortDateFormat.toString(), dnes);
    QStringList protokol{
        QStringLiteral(
            "Protokol o zúčtování haléřového vyrovnání a kurzových rozdílů \r\n(menších nebo rovno %1 %2)")
            .arg(limit)
            .arg(domaci),
        QStringLiteral("Dne %1").arg(dnesText), QString()};
    // In both pairs the first account is the cost account, debited on a loss, and the second is
    // the revenue account, credited on a gain.
    const std::pair<QString, QString> ucetKurz{Firma("UcetKurzRozNaklady"), Firma("UcetKurzRozVynosy")};
    const std::pair<QString, QString> ucetHaler{Firma("UcetNedoplatkuNaklady"),
                                                Firma("UcetNedoplatkuVynosy")};
    int zuctovano = 0;
    {
        const WaitCursor wait;
        // A cursor of its own: the rules of the window's table do not run for the changes below.
        std::unique_ptr<TTable> tabulka = CreateTableLike(PZ());
        tabulka->Open();
        TTable *t = tabulka.get();
        // Taken once, for the progress text; the end of the loop is decided by Eof.
        const int pocet = t->RecordCount();
        int poradi = 0;
        for (t->First(); !t->Eof(); t->Next()) {
            // Every tenth record refreshes the progress. processEvents delivers user input as
            // well, so the window's own table may move meanwhile; the run keeps its place because
            // it reads through its own cursor t.
            if (++poradi % 10 == 0) {
                StatusPanel(2)->setText(
                    QStringLiteral("Probíhá zúčtování rozdílů plateb ... %1/%2").arg(poradi).arg(pocet));
                QCoreApplication::processEvents();
            }
            // What remains is the total less payments, advances and earlier payments, once in the
            // home currency and once in the document's. A positive value is an underpayment, a
            // negative one an overpayment: 1000.40 less 1000.00 leaves 0.40.
            const double zbyvaVlastni = CastkaPole(t, "CelkemVlastni") - CastkaPole(t, "UhrazVlastni") -
                                        CastkaPole(t, "ZalohyVlastni") -
                                        CastkaPole(t, "UhrazenoDriveVlastni");
            const double zbyva = CastkaPole(t, "Celkem") - CastkaPole(t, "Uhrazeno") -
                                 CastkaPole(t, "Zalohy") - CastkaPole(t, "UhrazenoDrive");
            const QString mena = TextPole(t, "Mena");
            // A record without a currency counts as one in the home currency.
            const bool vlastniMena = mena.isEmpty() || mena == domaci;
            const QString typ = TextPole(t, "TypDokladu");
            // The absolute amount goes into the document and the comparisons; the direction is
            // taken later from the sign of zbyvaVlastni.
            const double castka = std::abs(Setiny(zbyvaVlastni));
            TRozdil rozdil = TRozdil::Zadny;
            // With a limit of 1, a remainder of 0.40 in the home currency is a rounding difference
            // and 1.50 is left alone. The second branch needs a foreign document that is fully
            // paid in its own currency while the home amounts still differ: 100 EUR booked as 2500
            // and paid as 2480 leaves 20 as an exchange difference.
            if (typ != u"P" && typ != u"Z" && typ != u"J" &&
                !t->FieldByName(QStringLiteral("Stornovano"))->AsBoolean() && vlastniMena && castka >= 0.01 &&
                castka <= limit)
                rozdil = TRozdil::Haler;
            else if (!vlastniMena && std::abs(Setiny(zbyva)) < 0.01 && castka >= 0.01)
                rozdil = TRozdil::Kurz;
            if (rozdil == TRozdil::Zadny)
                continue;
            // The date of the last payment wins when it is set; a zero date counts as unset. A
            // record covered by advances alone takes its own accounting date, and the remaining
            // cases keep today.
            TDateTime datum = dnes;
            if (!t->FieldByName(QStringLiteral("DatumPoslUhrady"))->IsNull() &&
                t->FieldByName(QStringLiteral("DatumPoslUhrady"))->AsDateTime() != 0)
                datum = t->FieldByName(QStringLiteral("DatumPoslUhrady"))->AsDateTime();
            else if (CastkaPole(t, "Uhrazeno") == 0 && CastkaPole(t, "UhrazenoDrive") == 0 &&
                     CastkaPole(t, "Zalohy") != 0)
                datum = t->FieldByName(QStringLiteral("KdyUcPripad"))->AsDateTime();
            const bool pohledavka = TextPole(t, "SmerPlatby") == u"P";
            // A loss is a receivable paid short or a payable paid over. A receivable with 0.40
            // left is a loss, a payable with 0.40 left is a gain.
            const bool ztrata = (pohledavka && zbyvaVlastni > 0) || (!pohledavka && zbyvaVlastni < 0);
            const QString vlastniUcet = TextPole(t, pohledavka ? "UcetMD" : "UcetD");
            const QString druh = rozdil == TRozdil::Kurz ? QStringLiteral("Kurzový rozdíl")
                                                         : QStringLiteral("Haléřové vyrovnání");
            const auto &ucty = rozdil == TRozdil::Kurz ? ucetKurz : ucetHaler;
            // The caption names the kind of difference being booked and is set back to the
            // window's title after the loop.
            SetCaption(druh);
            const QString doklSRada = TextPole(t, "DoklSRada"), doklSCislo = TextPole(t, "DoklSCislo");
            const QString oznaceni = doklSRada + doklSCislo;
            TInterniDoklad d;
            d.Rada = rada;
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
            // On a loss the cost account is debited and the record's account credited; on a gain
            // the record's account is debited and the revenue account credited. A receivable on
            // 311 that is 0.40 short is thus closed by crediting 311.
            d.UcetMD = ztrata ? ucty.first : vlastniUcet;
            d.UcetD = ztrata ? vlastniUcet : ucty.second;
            d.Firma = TextPole(t, "Firma");
            d.SmerPlatby = ztrata ? QStringLiteral("P") : QStringLiteral("V");
            d.Datum = datum;
            d.ParZnak = TextPole(t, "ParZnak");
            // Tested before the frame opens, so a record without accounts takes no document
            // number. Either side may be the empty one, hence the protocol names both possible
            // sources.
            if (d.UcetMD.isEmpty() || d.UcetD.isEmpty()) {
                protokol << QStringLiteral(
                                "Chyba při zúčtování rozdílů plateb. Není zadán účet u dokladové řady %1 "
                                "nebo účet pro rozdíly plateb v Nastavení firmy. Zúčtování neprovedeno.")
                                .arg(doklSRada);
                continue;
            }
            // The lower bound holds only while PeriodCheck is on, and a zero PeriodTo means no
            // upper bound. A date equal to either bound is accepted.
            if ((l->PeriodCheck() && double(datum) < double(l->PeriodFrom())) ||
                (double(l->PeriodTo()) != 0 && double(datum) > double(l->PeriodTo()))) {
                protokol << QStringLiteral("Chyba při zúčtování rozdílů plateb. Datum zúčtování spadá mimo "
                                           "zpracovávané období. Zúčtování neprovedeno.");
                continue;
            }
            // A frame for each record keeps what was already settled when a later record fails.
            TUkladaciRamec ramec(*c, {.titulek = titulek, .zrusit = {{t}}, .poSelhani = TPoSelhani::Nic});
            QString vysledek;
            bool bezDokladu = false;
            bool zapsano = false;
            bool zamek = false;
            QString uzivatel, chyba;
            try {
                zapsano = ramec.Proved([&] {
                    if (!VytvorInterniDoklad(d, vysledek)) {
                        // Nothing of the record's difference stays; the document's own text says why.
                        bezDokladu = true;
                        // The exception serves to roll the frame back; the text for the protocol
                        // is already in vysledek.
                        throw EAbort();
                    }
                    // The record is locked after the document was written, inside the same frame,
                    // so a record held by another user takes the new document back with it.
                    EditNamingLockHolder(t);
                    // The paid amount moves by the signed remainder, which brings the remainder to
                    // zero. Total 1000.40 with 1000.00 paid gives +0.40; with 1001.00 paid it
                    // gives -0.60.
                    const double zmena = zbyvaVlastni > 0 ? castka : -castka;
                    t->FieldByName(QStringLiteral("UhrazVlastni"))
                        ->SetAsFloat(Setiny(CastkaPole(t, "UhrazVlastni") + zmena));
                    // In a foreign document the amount in its own currency already matches, which
                    // is what made it an exchange difference, so only the home amount is changed
                    // there.
                    if (vlastniMena)
                        t->FieldByName(QStringLiteral("Uhrazeno"))
                            ->SetAsFloat(Setiny(CastkaPole(t, "Uhrazeno") + zmena));
                    t->Post();
                    // Receives just the series and the number, not the open row, so the new
                    // amounts have to be posted before it runs.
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
            // Tested before zapsano, which is false in this case too; the other way round the
            // protocol would lose the reason held in vysledek.
            if (bezDokladu) {
                // The advance's text, as the run always had it.
                protokol << QStringLiteral("Při zúčtování zálohy %1 se vyskytla chyba %2. Zúčtování nebylo "
                                           "provedeno.")
                                .arg(oznaceni, vysledek);
                continue;
            }
            if (!zapsano) {
                if (zamek)
                    protokol << QStringLiteral(
                                    "U dokladu %1 se vyskytla chyba blokování záznamu uživatelem %2. "
                                    "Zúčtování nebylo provedeno.")
                                    .arg(oznaceni, uzivatel);
                else
                    protokol << QStringLiteral("U dokladu %1 se vyskytla chyba %2. Zúčtování neprovedeno.")
                                    .arg(oznaceni, chyba);
                continue;
            }
            // Reached only after a successful save, so the count and the line below cover
            // documents that were really written.
            ++zuctovano;
            protokol
                << QStringLiteral("Úhrada dokladu %1 byla dorovnána dokladem %2").arg(oznaceni, vysledek);
        }
    }
    protokol << (zuctovano > 0
                     ? QStringLiteral("Zúčtováno %1 záznamů haléřového vyrovnání a kurzových rozdílů")
                           .arg(zuctovano)
                     : QStringLiteral("Nenalezen žádný rozdíl platby ani kurzový rozdíl ke zúčtování."));
    // The run wrote through its own cursor, so the lists of internal documents and of receivables
    // and payables are refreshed once here, not after each record.
    for (TTable *t : {static_cast<TTable *>(c->taIntDokl), static_cast<TTable *>(c->taPZ)})
        RefreshBrowsing(t);
    SetCaption(titulek);
    ZobrazStavAgendy();
    if (MsgQuestion(
            titulek,
            QStringLiteral("Haléřové vyrovnání a kurzové rozdíly byly zúčtovány v interních dokladech, řada "
                           "%1. Zobrazit protokol o zúčtování?")
                .arg(rada),
            mb::YESNO) == IDYES)
        ShowRtfText(titulek, protokol.join(u'\n'));
}
