/*
 * Imports a file of realised postal orders into the items of the current bank statement. A line
 * starting with 1 opens a batch: the item carrying the batch's symbol is found and turned into the
 * postal fee. The lines starting with 2 that follow it are appended as credit items, one per
 * order. All of this runs in one save frame, so a bad line or a file without a usable order leaves
 * the statement as it was. The keys gathered on the way serve to mark the items once the frame has
 * succeeded.
 */
#include "agendas/PostalOrders.h"

#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "agendas/HomebankingVypisy.h"
#include "agendas/ImportProgress.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/RecordKeys.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/DmL.h"

#include <QtCore/QDir>

// Own names: the unity build puts the statement import's helpers beside these.
namespace poukazky {

const QString kTitulek = QStringLiteral("Bankovní výpisy");

// Not derived from Exception, so Importuj catches it separately to add the line number.
struct TChybaRadku {
    QString Zprava;
};

// Digits with blanks around, read without the regional settings.
qint64 Cislo(const QString &text) {
    const QString cisla = text.trimmed();
    // A blank field counts as 0. The widest field read here has 9 characters, so the conversion
    // cannot overflow.
    if (cisla.isEmpty())
        return 0;
    for (QChar ch : cisla)
        if (ch < u'0' || ch > u'9')
            throw TChybaRadku{QStringLiteral("Chybné číslo '%1'").arg(cisla)};
    return cisla.toLongLong();
}

double Castka(const QString &cela, const QString &setiny) {
    // The second field counts hundredths: "00123" and "50" give 123.5, while a lone "5" gives
    // 0.05.
    return double(Cislo(cela)) + double(Cislo(setiny)) / 100;
}

TField *P(TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name));
}

// The item of the current statement whose symbol is the batch's, compared without leading
// zeros and blanks.
bool NajdiPolozkuDavky(TDataSet *p, const QString &varSym) {
    const QString hledany = BezUvodnichNul(varSym);
    // On success the cursor stays on the found item, which Importuj then edits. Starting from
    // First makes the search independent of where the last appended order left the cursor.
    for (p->First(); !p->Eof(); p->Next())
        if (BezUvodnichNul(P(p, "VarSym")->AsString()) == hledany)
            return true;
    return false;
}

TImportSouboruHB Importuj(const QString &soubor, TPrubehImportu *prubeh) {
    TImportSouboruHB vysledek;
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l || !TdmL::JeFirmaOtevrena())
        return vysledek;
    const WaitCursor wait;
    const QStringList radky = NactiRadkyHomebankingu(soubor);
    if (prubeh)
        prubeh->Zacni(QStringLiteral("Probíhá import položek ze souboru poštovních poukázek A-V  %1")
                          .arg(QDir::toNativeSeparators(soubor)),
                      int(radky.size()));
    if (radky.isEmpty()) {
        vysledek.Zprava = QStringLiteral("Soubor neobsahuje data");
        return vysledek;
    }
    // Only the first line decides whether the file is accepted; further on, lines starting with
    // neither 1 nor 2 are skipped.
    if (!radky.first().startsWith(u'1')) {
        vysledek.Zprava =
            QStringLiteral("Importovaný soubor nemá požadovanou strukturu, patrně se nejedná o soubor "
                           "realizovaných poštovních poukázek A-V");
        return vysledek;
    }
    const QString druhPoplatku = l->taFirma->FieldByName(QStringLiteral("DruhProPostPoplatky"))->AsString();
    // Remembered so that UnlinkBankaP is called at the end only if this call returned true.
    const bool odpojene = c->LinkBankaP();
    QStringList znacky; // the keys of the items to mark after the commit
    int poukazek = 0;
    bool nicNenalezeno = false;
    try {
        // Declared before the frame, so it is destroyed after it, and both are gone before
        // UnlinkBankaP runs.
        TPripravaVypisu priprava(*c);
        TUkladaciRamec ramec(*c, {.titulek = kTitulek, .poSelhani = TPoSelhani::Vyhodit});
        TDataSet *p = c->taBankaP;
        // Lives outside the inner try because its handlers need it to name the failing line.
        int i = 0;
        try {
            ramec.Proved([&] {
                bool davka = false;
                TDateTime kdyUcPripad;
                for (; i < radky.size(); ++i) {
                    const QString &radek = radky[i];
                    if (prubeh)
                        prubeh->Krok();
                    if (radek.startsWith(u'1')) {
                        // The whole part is at 64 to 68 and the hundredths at 70 and 71; the
                        // character at 69 between them is not read.
                        const double poplatek = Castka(PoleRadkuHB(radek, 64, 5), PoleRadkuHB(radek, 70, 2));
                        // The value is not used; the call is there because it raises on a field
                        // that is not a number, even for a batch that has no item in the
                        // statement.
                        Castka(PoleRadkuHB(radek, 52, 9), PoleRadkuHB(radek, 62, 2));
                        davka = NajdiPolozkuDavky(p, PoleRadkuHB(radek, 16, 10));
                        // With davka false, the order lines below are skipped until the next line
                        // starting with 1.
                        if (!davka)
                            continue;
                        p->Edit();
                        // The fee replaces the item's former amount, since the orders bring in
                        // their own amounts as separate items.
                        P(p, "Castka")->SetAsFloat(poplatek);
                        P(p, "CastkaVlastni")->SetAsFloat(poplatek);
                        NastavTextHB(p, "Text", QStringLiteral("Poplatek za poštovní služby"));
                        NastavTextHB(p, "Druh", druhPoplatku);
                        // Kept for the orders of this batch; an empty date becomes the zero date,
                        // which the check further down recognises.
                        kdyUcPripad =
                            P(p, "KdyUcPripad")->IsNull() ? TDateTime() : P(p, "KdyUcPripad")->AsDateTime();
                        p->Post();
                        znacky << GetPrimaryKeyStr(c->taBankaP);
                    } else if (radek.startsWith(u'2') && davka) {
                        // Only a date written DD.MM.YYYY is taken.
                        const QString textData = PoleRadkuHB(radek, 8, 10);
                        // "05.03.2024" passes, "5.3.2024" does not. Another shape does not fail
                        // the import; the order goes on with an empty date.
                        const bool tvar = textData.size() == 10 && textData[2] == u'.' && textData[5] == u'.';
                        const TDateTime datum =
                            tvar ? StrToDateFmtDef(QStringLiteral("DD.MM.YYYY"), textData, TDateTime())
                                 : TDateTime();
                        const QString podaci = BezUvodnichNul(PoleRadkuHB(radek, 18, 5));
                        const double castka = Castka(PoleRadkuHB(radek, 23, 7), PoleRadkuHB(radek, 31, 2));
                        p->Append();
                        NastavTextHB(p, "SmerPlatby", QStringLiteral("P"));
                        P(p, "Castka")->SetAsFloat(castka);
                        P(p, "CastkaVlastni")->SetAsFloat(castka);
                        NastavVarSymPolozky(*c, BezUvodnichNul(PoleRadkuHB(radek, 37, 10)));
                        c->UpozorneniUhrad = false;
                        c->DotazyPoli = false;
                        NastavTextHB(p, "KonSym", PoleRadkuHB(radek, 33, 4).trimmed());
                        NastavTextHB(p, "SpecSym", BezUvodnichNul(PoleRadkuHB(radek, 47, 10)));
                        NastavTextHB(p, "Poznamka",
                                     QStringLiteral("Poukázka AV podací číslo %1").arg(podaci));
                        if (kdyUcPripad.value() != 0)
                            P(p, "KdyUcPripad")->SetAsDateTime(kdyUcPripad);
                        DokonciImportovanouPolozku(*c, *l, datum);
                        znacky << GetPrimaryKeyStr(c->taBankaP);
                        ++poukazek;
                    }
                }
                // Also reached when a batch was found but no order line followed it. Returning
                // false makes the frame give up the changes without an error text, so the flag
                // tells this case from a failure.
                if (poukazek == 0) {
                    // The fees edited on the way do not stay either.
                    nicNenalezeno = true;
                    return false;
                }
                priprava.Obnov();
                c->SoucetPolozekBanky();
                return true;
            });
        } catch (const TChybaRadku &chyba) {
            // i counts from 0 and the message from 1: a bad number met at i = 4 reads "Chybné
            // číslo '12x' (řádek 5)".
            throw Exception(QStringLiteral("%1 (řádek %2)").arg(chyba.Zprava).arg(i + 1));
        } catch (const Exception &chyba) {
            throw Exception(QStringLiteral("%1 (řádek %2)").arg(chyba.Message()).arg(i + 1));
        }
    } catch (const Exception &e) {
        vysledek.Zprava = e.Message();
    } catch (const std::exception &e) {
        // Exceptions outside the Exception family pass the inner handlers and arrive here without
        // a line number.
        vysledek.Zprava = QString::fromUtf8(e.what());
    }
    // Runs after success and failure alike, because the handlers above turn the exceptions into
    // Zprava instead of letting them out.
    if (odpojene)
        c->UnlinkBankaP();
    if (nicNenalezeno || !vysledek.Zprava.isEmpty()) {
        // The open tables may still show rows that were given up, so both are read anew.
        ObnovTabulku(c->taBanka);
        ObnovTabulku(c->taBankaP);
        if (nicNenalezeno)
            MsgInfo(kTitulek,
                    QStringLiteral("Nenalezen soubor s odpovídajícím variabilním symbolem a částkou"));
        // When nothing was found, Zprava stays empty because the box has already told the user.
        return vysledek;
    }
    vysledek.Ok = true;
    if (TMarkedRows *m = c->taBankaP->MarkedRows()) {
        // Marking works on the current record, so the cursor walks through the keys and then
        // returns to where it stood.
        const QString zpet = GetPrimaryKeyStr(c->taBankaP);
        for (const QString &k : znacky)
            if (LocatePrimaryKeyStr(c->taBankaP, k))
                m->ToggleCurrent();
        LocatePrimaryKeyStr(c->taBankaP, zpet);
    }
    return vysledek;
}

} // namespace poukazky

TImportSouboruHB ImportujPostovniPoukazky(const QString &soubor, TPrubehImportu *prubeh) {
    return poukazky::Importuj(soubor, prubeh);
}
