#include "agendas/InterniDoklad.h"

#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/MasterUpdate.h"
#include "system/SystemApp.h"
#include "system/Users.h"

bool VytvorInterniDoklad(const TInterniDoklad &d, QString &text) {
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l || d.Rada.isEmpty() || !ExistujeZaznam(l->taDoklRady, QStringLiteral("Rada"), d.Rada)) {
        text = QStringLiteral("Nezadané dokladová řada pro zaúčtování");
        return false;
    }
    const WaitCursor wait;
    TUkladaciRamec ramec(*c, {.titulek = QStringLiteral("Interní doklady"), .poSelhani = TPoSelhani::Nic});
    QString cislo;
    const auto zapis = [&] {
        cislo = LookupEx(l->taDoklRady, QStringLiteral("Rada"), d.Rada, QStringLiteral("PristiCislo"),
                         QString(), true, true)
                    .toString();
        // A table of its own: the rules of the module's internal documents do not run.
        std::unique_ptr<TTable> doklady = CreateTableLike(c->taIntDokl);
        doklady->Open();
        while (doklady->Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{d.Rada, cislo}))
            cislo = IncAlphaNumCode(cislo);
        doklady->Append();
        const auto pole = [&doklady](const char *name) { return doklady->FieldByName(QLatin1String(name)); };
        const QString uctovano = d.Zauctovat ? QStringLiteral("A") : QStringLiteral("N");
        pole("DoklRada")->SetAsString(d.Rada);
        pole("DoklCislo")->SetAsString(cislo);
        pole("Doklad")->SetAsString(d.Rada + cislo);
        pole("DoklSRada")->SetAsString(d.DoklSRada);
        pole("DoklSCislo")->SetAsString(d.DoklSCislo);
        pole("DokladS")->SetAsString(d.DoklSRada + d.DoklSCislo);
        pole("TypDokladuS")->SetAsString(d.TypDokladuS);
        pole("ParZnak")->SetAsString(d.ParZnak);
        pole("KdyUcPripad")->SetAsDateTime(d.Datum);
        pole("KdyVystaveno")->SetAsDateTime(d.Datum);
        for (const auto &[name, value] :
             {std::pair{"Firma", d.Firma}, std::pair{"Druh", d.Druh}, std::pair{"SmerPlatby", d.SmerPlatby},
              std::pair{"UcetMD", d.UcetMD}, std::pair{"UcetD", d.UcetD}, std::pair{"Text", d.Text},
              std::pair{"Poznamka", d.Poznamka}, std::pair{"Stredisko", d.Stredisko},
              std::pair{"Vykon", d.Vykon}, std::pair{"Zakazka", d.Zakazka}})
            pole(name)->SetAsString(value);
        pole("Castka")->SetAsFloat(d.Castka);
        pole("ZpracovatDPH")->SetAsBoolean(false);
        pole("ZpusobUctovani")->SetAsString(uctovano);
        pole("Uctovano")->SetAsString(uctovano);
        pole("Zmeneno")->SetAsDateTime(TDateTime::now());
        if (HasSystemApp())
            SystemApp().BoUser().StampUID(doklady.get());
        doklady->Post();
        if (d.Zauctovat) {
            TPodvojnyRadekUctovani r;
            r.StaraRada = r.DoklRada = d.Rada;
            r.StareCislo = r.DoklCislo = cislo;
            r.Doklad = d.Rada + cislo;
            r.KdyUcPripad = d.Datum;
            r.Agenda = QStringLiteral("ID");
            r.DokladS = d.DoklSRada + d.DoklSCislo;
            r.DoklSRada = d.DoklSRada;
            r.DoklSCislo = d.DoklSCislo;
            r.TypDokladuS = d.TypDokladuS;
            r.ParZnak = d.ParZnak;
            r.Text = d.Text;
            r.Poznamka = d.Poznamka;
            r.Druh = d.Druh;
            r.SmerPlatby = d.SmerPlatby;
            r.Firma = d.Firma;
            r.Stredisko = d.Stredisko;
            r.Vykon = d.Vykon;
            r.Zakazka = d.Zakazka;
            r.Celkem = d.Castka;
            r.UcetMD = d.UcetMD;
            r.UcetD = d.UcetD;
            // The engine refused with its own message (a journal row being edited).
            if (!c->Zauctuj(r))
                throw EDatabaseError(
                    QStringLiteral("Interní doklad %1 nelze zaúčtovat.").arg(d.Rada + cislo));
        }
        HromadnaZmena(l->taDoklRady, QStringLiteral("PristiCislo = :Pristi"), QStringLiteral("Rada = :Rada"),
                      {IncAlphaNumCode(cislo), d.Rada});
        // Written through cursors of their own: the lists read them after the commit.
        c->OznamZmenu(c->taIntDokl);
        c->OznamZmenu(l->taDoklRady);
    };
    try {
        if (!ramec.Proved(zapis)) {
            text = ramec.Selhani().Duvod();
            return false;
        }
    } catch (const std::exception &e) {
        // Raised on by the frame: an interruption, or a failure inside the caller's transaction,
        // which the caller rolls back.
        text = DuvodSelhani(e);
        return false;
    }
    text = d.Rada + cislo;
    return true;
}

namespace {

// Where the pairing mark of the designation in the agenda goes: its series and number, the table
// of the agenda's documents (null for an agenda without a document of its own here) and the
// agenda's name for the messages. False when there is no unit or the designation does not split.
struct TCilParZnaku {
    QString Rada, Cislo, Nazev;
    TTable *Tabulka = nullptr;
};
bool CilParZnaku(TdmC &c, TdmL &l, const QString &agenda, const QString &doklad, TCilParZnaku &cil) {
    if (!l.RozdelOznaceniDokladu(doklad, cil.Rada, cil.Cislo) || cil.Rada.isEmpty())
        return false;
    if (agenda == u"P") {
        cil.Nazev = l.Texty().Pokladna;
        cil.Tabulka = c.taPokladna;
    } else if (agenda == u"B") {
        cil.Nazev = QStringLiteral("Bankovní výpisy");
        cil.Tabulka = c.taBankaP;
    } else if (agenda == u"ID") {
        cil.Nazev = QStringLiteral("Interní doklady");
        cil.Tabulka = c.taIntDokl;
    } else {
        cil.Nazev = LookupEx(l.taAgendy, QStringLiteral("Agenda"), agenda, QStringLiteral("Nazev"), agenda,
                             true, true)
                        .toString();
    }
    return true;
}

// The condition of the record of the series and number (with the key of its line: an item's)
// and its values, appended to hodnoty.
QString PodminkaCile(const TCilParZnaku &cil, bool sKlicem, int klic, QVariantList &hodnoty) {
    hodnoty << cil.Rada << cil.Cislo;
    if (!sKlicem)
        return QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo");
    hodnoty << klic;
    return QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo AND Klic = :Klic");
}

void ZapisParZnak(TdmC &c, const TCilParZnaku &cil, bool polozka, int klic, const QString &parZnak) {
    QVariantList hodnoty{parZnak};
    const QString podminka = PodminkaCile(cil, polozka, klic, hodnoty);
    const QString prirazeni = QStringLiteral("ParZnak = :ParZnak");
    if (cil.Tabulka)
        HromadnaZmena(cil.Tabulka, prirazeni, podminka, hodnoty);
    HromadnaZmena(c.taDenik, prirazeni,
                  QStringLiteral("DoklRada = :Rada AND DoklCislo = :Cislo AND Klic = :Klic"),
                  {parZnak, cil.Rada, cil.Cislo, klic});
    // The open lists read the marks anew once the caller's transaction commits.
    if (cil.Tabulka)
        c.OznamZmenu(cil.Tabulka);
    c.OznamZmenu(c.taDenik);
}

// The record the mark goes on: the document (a bank item) of the agenda, else the journal's rows
// of the line.
QString OdmitnutiParZnaku(TdmC &c, const TCilParZnaku &cil, bool polozka, int klic) {
    QVariantList hodnoty;
    const QString podminka = PodminkaCile(cil, polozka || !cil.Tabulka, klic, hodnoty);
    return c.RewriteRightsRefusal(cil.Tabulka ? cil.Tabulka : c.taDenik, podminka, hodnoty);
}

} // namespace

QString OdmitnutiParZnaku(const QString &agenda, const QString &doklad, int klic) {
    TdmC *c = dmC();
    TdmL *l = dmL();
    TCilParZnaku cil;
    return c && l && CilParZnaku(*c, *l, agenda, doklad, cil)
               ? OdmitnutiParZnaku(*c, cil, agenda == u"B", klic)
               : QString();
}

void ZapisParZnak(const QString &agenda, const QString &doklad, int klic, const QString &parZnak) {
    TdmC *c = dmC();
    TdmL *l = dmL();
    TCilParZnaku cil;
    if (c && l && CilParZnaku(*c, *l, agenda, doklad, cil))
        ZapisParZnak(*c, cil, agenda == u"B", klic, parZnak);
}

void NastavParZnak(const QString &agenda, const QString &doklad, int klic, const QString &parZnak) {
    TdmC *c = dmC();
    TdmL *l = dmL();
    TCilParZnaku cil;
    if (!c || !l || !CilParZnaku(*c, *l, agenda, doklad, cil))
        return;
    const QString &nazev = cil.Nazev;
    if (const QString odmitnuti = OdmitnutiParZnaku(*c, cil, agenda == u"B", klic); !odmitnuti.isEmpty()) {
        MsgError(nazev, odmitnuti);
        return;
    }
    TUkladaciRamec ramec(*c, {.titulek = nazev, .poSelhani = TPoSelhani::Nic});
    QString user, chyba;
    bool zamek = false;
    try {
        if (ramec.Proved([&] { ZapisParZnak(*c, cil, agenda == u"B", klic, parZnak); }))
            return;
        zamek = ramec.Selhani().zamek;
        user = ramec.Selhani().drzitel;
        chyba = ramec.Selhani().pricina;
    } catch (const std::exception &e) {
        // Raised on by the frame: an interruption, or a failure inside the caller's transaction.
        zamek = ZamekSelhani(e, user);
        chyba = MessageOf(e);
    }
    if (zamek)
        MsgError(nazev,
                 QStringLiteral("Párový znak nelze nastavit, záznam agendy %1 je blokován uživatelem %2. "
                                "Nastavte párový znak ručně.")
                     .arg(nazev, user));
    else
        MsgError(nazev, QStringLiteral("Párový znak nelze nastavit v agendě %1 (chyba: %2). Nastavte párový "
                                       "znak ručně.")
                            .arg(nazev, chyba));
}
