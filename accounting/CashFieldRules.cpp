// The field-change rules of the cash desk record: a changed field fills the fields that depend
// on it (designation, paid document, variable symbol, partner, kind, amounts, VAT).

#include "accounting/AccountingProviders.h"
#include "accounting/CashRecordValues.h"
#include "accounting/CashTable.h"
#include "accounting/CashWindow.h"
#include "accounting/DmC.h"
#include "lib/Cleanup.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/StoreEvents.h"
#include "platform/core/Exceptions.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <cmath>

// Sets the designation and its parts without running the designation's rule again.
void TdmC::NastavOznaceni(TDataSet *d, const QString &rada, const QString &cislo) {
    // The flag has to be up before the first write: PokladnaDokladChange returns at once while it
    // is set, so the three fields can be written one after another without the rule running on a
    // half-set designation.
    const TObnovPriznak bezPravidla(OznaceniDokladu().BezPravidla(), true);
    Pole(d, "Doklad")->SetAsString(SlozOznaceni(rada, cislo));
    Pole(d, "DoklRada")->SetAsString(rada);
    Pole(d, "DoklCislo")->SetAsString(cislo);
}

void TTabulkaPokladny::NastavOznaceniPokladny(const QString &rada, const QString &cislo) {
    m_dm->NastavOznaceni(m_dm->taPokladna, rada, cislo);
}

// Returns true when the typed designation stands and the caller may go on to what depends on it.
// On false the rule has already written another designation into the record, and
// PokladnaDokladChange leaves the rate as it is. The caller supplies zaostri, which keeps the rule
// free of the window.
bool TdmC::PravidloOznaceni(TDataSet *d, const QString &caption, const std::function<void()> &zaostri) {
    TdmL *l = dmL();
    TField *rada = Pole(d, "DoklRada");
    TField *cislo = Pole(d, "DoklCislo");
    // A designation of no series is refused and the former one comes back.
    const QString drivejsiRada = rada->AsString(), drivejsiCislo = cislo->AsString();
    try {
        l->OznaceniDokladuNaRaduACislo(Pole(d, "Doklad"), caption, cislo, rada);
    } catch (const EAbort &) {
        // Doklad already holds the refused text here, so all three fields are written back from
        // the parts read before the split. The rethrow keeps the caller from going on with the
        // rest of its rule.
        NastavOznaceni(d, drivejsiRada, drivejsiCislo);
        throw;
    }

    // The designation at the start of the edit is the document's own; a new one has none.
    const bool edit = d->State() == dsEdit;
    // The row is indexed by field position. An empty row gives empty start parts, the same as for
    // a new record.
    const QVariantList puvodni = RadekPredEditaci(d).toList();
    const QString startRada = edit && !puvodni.isEmpty() ? puvodni[rada->Index()].toString() : QString();
    const QString startCislo = edit && !puvodni.isEmpty() ? puvodni[cislo->Index()].toString() : QString();
    QString navrh;
    // True means the designation cannot be used. With a proposal in navrh the series stays and the
    // proposed number replaces the typed one; without one the record returns to its start
    // designation, which for a new record means empty parts.
    if (KontrolaPouzitehoOznaceni(rada, cislo, startRada, startCislo, caption, navrh)) {
        zaostri();
        if (!navrh.isEmpty())
            NastavOznaceni(d, rada->AsString(), navrh);
        else
            NastavOznaceni(d, startRada, startCislo);
        return false;
    }
    // Both parts are compared, so retyping the same designation asks nothing. A new record skips
    // the question, as it has no earlier designation to change.
    if (edit && (rada->AsString() != startRada || cislo->AsString() != startCislo)) {
        const int answer =
            MsgWarning(caption,
                       QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. "
                                      "Uložit změněné označení dokladu?"),
                       mb::YESNO);
        // The focus is set before the answer is evaluated, so it is the same whether the change is
        // kept or taken back.
        zaostri();
        if (answer != IDYES) {
            NastavOznaceni(d, startRada, startCislo);
            return false;
        }
    }
    return true;
}

void TTabulkaPokladny::PokladnaDokladChange() {
    TdmL *l = dmL();
    if (m_dm->OznaceniDokladu().BezPravidla() || !l)
        return;
    const TOknoPokladny okno;
    // A new designation of a saved document is pending: the items follow it with the header's
    // next write.
    if (!m_dm->PravidloOznaceni(m_dm->taPokladna, TitulekPokladny(),
                                [this, &okno] { okno.Zaostri(Pole(m_dm->taPokladna, "Doklad"), false); }))
        return;
    TField *rada = Pole(m_dm->taPokladna, "DoklRada");

    // The rate of the series' currency, an EMU currency through the euro.
    const QString mena = MenaRady(rada->AsString());
    // An EMU currency takes the rate of the euro unless the company record has PrepMenyPomerem
    // set; then it is looked up under its own code, as a currency outside EMU is.
    const bool emu = HodnotaRegistru(l->taMeny, "Mena", mena, "EMU").toBool();
    const bool pomerem = l->taFirma->Active() && !l->taFirma->IsEmpty() &&
                         l->taFirma->FieldByName(QStringLiteral("PrepMenyPomerem"))->AsBoolean();
    // One for one unit is what gets stored if KurzMeny leaves the two values alone.
    double kurz = 1;
    int mnozstvi = 1;
    KurzMeny(emu && !pomerem ? QStringLiteral("EUR") : mena, kurz, mnozstvi);
    Pole(m_dm->taPokladna, "Kurz")->SetAsFloat(kurz);
    Pole(m_dm->taPokladna, "KurzMn")->SetAsInteger(mnozstvi);
}

// Expects taPZ to stand on the paid document, so it is called inside NaPZ. It writes the
// document's type, kind and, in double-entry books, ParZnak into d, and hands back the amounts
// left to pay and whether the caller should take over the rest.
TdmC::TUhrazovanyDoklad TdmC::UhrazovanyDoklad(TDataSet *d, const QString &caption) {
    TdmL *l = dmL();
    const QString dokladS = Pole(d, "DokladS")->AsString();
    const auto text = [this](const char *name) { return Pole(taPZ, name)->AsString(); };
    const auto castka = [this](const char *name) { return Pole(taPZ, name)->AsFloat(); };
    TUhrazovanyDoklad pz;
    const QString typ = text("TypDokladu");
    pz.dobropis = typ == u"D";
    // What is still to pay: total less paid, advances and what was paid earlier.
    pz.kUhrade =
        Odecti(castka("Celkem"), SectiTri(castka("Uhrazeno"), castka("Zalohy"), castka("UhrazenoDrive")));
    pz.kUhradeVlastni =
        Odecti(castka("CelkemVlastni"),
               SectiTri(castka("UhrazVlastni"), castka("ZalohyVlastni"), castka("UhrazenoDriveVlastni")));
    // The remainder of a credit note is negative, so its test is reversed. An invoice of 1000 with
    // 300 paid, 200 in advances and 100 paid earlier has 400 left and is open; a credit note of
    // -500 with -200 paid has -300 left and is open too. Rounding first keeps a tiny
    // floating-point remainder from counting as a debt.
    pz.uhrazen = pz.dobropis ? RoundEx(-2, pz.kUhrade) >= 0 : RoundEx(-2, pz.kUhrade) <= 0;
    // The warnings only inform: the payment goes on even for a cancelled or already settled
    // document.
    if (UpozorneniUhrad)
        for (const QString &upozorneni : UpozorneniUhrazovanehoDokladu())
            MsgWarning(caption, upozorneni);
    const QString druh = text("Druh"), parZnak = text("ParZnak"), doklSRada = text("DoklSRada");
    // The type goes in before the kind, because NastavPodleDruhu reads TypDokladuS to tell a
    // credit note when it sets the direction and the accounts.
    Pole(d, "TypDokladuS")->SetAsString(typ);
    if (TdmL::JePodvojne()) {
        const QString agenda = HodnotaRegistru(l->taDoklRady, "Rada", doklSRada, "Agenda").toString();
        Pole(d, "Druh")->SetAsString(l->DruhFakturyZNastaveni(agenda, typ, druh));
        // For types P and Z the ParZnak of the record stays untouched. For the others an empty
        // ParZnak of the paid document is replaced by that document's designation.
        if (typ != u"P" && typ != u"Z")
            Pole(d, "ParZnak")->SetAsString(parZnak.isEmpty() ? dokladS : parZnak);
    } else {
        Pole(d, "Druh")->SetAsString(druh);
    }

    // With the warnings switched off the data are taken over without a question. Otherwise the
    // decision comes from PrevzitUdajeUhrDokl.
    pz.prevzit = !UpozorneniUhrad;
    // A document picked by its variable symbol has already been through the provider in
    // PravidloVarSym, with the same PrevzitUdajeUhrDokl, so the choice is not offered a second
    // time.
    if (!pz.prevzit && UhrDoklVybranDleVarSym) {
        pz.prevzit = PrevzitUdajeUhrDokl;
    } else if (!pz.prevzit) {
        QVariantList radek;
        pz.prevzit = VyberPZProvider().NajdiPZDleDokladu(dokladS, Pole(d, "Castka")->AsFloat() == 0, false,
                                                         PrevzitUdajeUhrDokl, radek) &&
                     PrevzitUdajeUhrDokl;
    }
    return pz;
}

// Works on the current record of taPZ and returns an empty list when there is nothing to report.
// The settled test repeats the one in UhrazovanyDoklad; a change to one has to be made in both, or
// the warning and the offered amount would disagree.
QStringList TdmC::UpozorneniUhrazovanehoDokladu() {
    const auto castka = [this](const char *name) { return Pole(taPZ, name)->AsFloat(); };
    const QString dokladS = Pole(taPZ, "DokladS")->AsString();
    const double kUhrade =
        Odecti(castka("Celkem"), SectiTri(castka("Uhrazeno"), castka("Zalohy"), castka("UhrazenoDrive")));
    const bool uhrazen =
        Pole(taPZ, "TypDokladu")->AsString() == u"D" ? RoundEx(-2, kUhrade) >= 0 : RoundEx(-2, kUhrade) <= 0;
    QStringList upozorneni;
    if (Pole(taPZ, "Stornovano")->AsBoolean())
        upozorneni << QStringLiteral("Upozornění: uhrazovaný doklad %1 je stornován.").arg(dokladS);
    if (uhrazen)
        upozorneni << QStringLiteral("Upozornění: uhrazovaný doklad %1 je již uhrazen.").arg(dokladS);
    return upozorneni;
}

void TTabulkaPokladny::PokladnaDokladSChange() {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = m_dm->taPokladna;
    const QString dokladS = Pole(d, "DokladS")->AsString();
    // The record is marked for VAT processing only when it has a VAT date and pays no other
    // document. PokladnaDatumChange ties the mark to an empty DokladS as well.
    Pole(d, "ZpracovatDPH")->SetAsBoolean(DnyPole(Pole(d, "DatumDPH")) > 0 && dokladS.isEmpty());
    // If the split refuses the designation with EAbort, the exception leaves the rule here and
    // nothing of the paid document is taken over.
    l->OznaceniDokladuNaRaduACislo(Pole(d, "DokladS"), TitulekPokladny(), Pole(d, "DoklSCislo"),
                                   Pole(d, "DoklSRada"));
    const QString doklSRada = Pole(d, "DoklSRada")->AsString();
    const QString doklSCislo = Pole(d, "DoklSCislo")->AsString();
    if (!dokladS.isEmpty()) {
        m_dm->NaPZ(doklSRada, doklSCislo, [&] {
            const TdmC::TUhrazovanyDoklad uhrazovany = m_dm->UhrazovanyDoklad(d, TitulekPokladny());
            // The row is copied before the record's fields are written, so the values used below
            // do not depend on where taPZ stands after the rules of those fields have run.
            const QVariantList pz = RecordToVariant(m_dm->taPZ);
            const auto text = [&](const char *name) {
                return pz[Pole(m_dm->taPZ, name)->Index()].toString();
            };
            const bool uhrazen = uhrazovany.uhrazen;
            const bool dobropis = uhrazovany.dobropis;
            const double kUhrade = uhrazovany.kUhrade, kUhradeVlastni = uhrazovany.kUhradeVlastni;
            const bool prevzit = uhrazovany.prevzit;
            const QString caption = TitulekPokladny();
            if (prevzit) {
                // The order matters: Firma comes before the address because PokladnaFirmaChange
                // fills the address from the register, and the address stored with the paid
                // document has to overwrite it.
                for (const char *name : {"Text", "Firma", "FirmaNazev", "FirmaJmeno", "FirmaUlice",
                                         "FirmaMisto", "FirmaPSC", "FirmaStat", "FirmaICO", "FirmaDIC"})
                    Pole(d, name)->SetAsString(text(name));
                // The place of the paid document, not the one of its postal code.
                Pole(d, "FirmaMisto")->SetAsString(text("FirmaMisto"));
                // With different currencies the remainder cannot be used as the paid amount, so
                // the amounts stay as they are and the user is told to fill them in.
                if (MenaRady(Pole(d, "DoklRada")->AsString()) != text("Mena")) {
                    MsgWarning(caption,
                               QStringLiteral("Měna pohledávky/závazku je jiná než je měna v dokladu úhrady, "
                                              "doplňte uhrazovanou částku ručně (ve vlastní měně i v měně "
                                              "pohledávky/závazku)."));
                } else if (Pole(d, "Castka")->AsFloat() == 0 && m_dm->UpozorneniUhrad && !uhrazen) {
                    // The sign turns the negative remainder of a credit note into a positive
                    // payment: -300 left gives an amount of 300. The opposite course of the money
                    // is expressed by SmerPlatby, which SmerPlatbyZDruhu reverses.
                    const double znamenko = dobropis ? -1 : 1;
                    Pole(d, "Castka")->SetAsFloat(double(RoundEx(-2, znamenko * kUhrade)));
                    // Written after Castka, whose rule converts it into CastkaVlastni at the
                    // record's rate; the second write lets the remainder in own currency stand
                    // instead of the converted one.
                    Pole(d, "CastkaVlastni")->SetAsFloat(double(RoundEx(-2, znamenko * kUhradeVlastni)));
                }
                // Comes after the amounts because the payment it works from is CastkaVlastni.
                m_dm->DPHCastecnePlatby(doklSRada, doklSCislo, Pole(d, "CastkaVlastni"),
                                        TdmC::TPoleDPHPlatby::Z(d), caption);
                for (const char *name : {"Stredisko", "Vykon", "Zakazka"})
                    Pole(d, name)->SetAsString(text(name));
            }
        });
    }
    TOknoPokladny().Zaostri(Pole(m_dm->taPokladna, "DokladS"), true);
}

// Looks the typed symbol up among receivables and payables and, when the user picks a document,
// lets the rule of DokladS do the filling. An empty symbol or a closed company ends it without a
// message. The argument of zaostri is true to move on to the next control and false to stay on the
// field.
void TdmC::PravidloVarSym(TDataSet *d, const QString &caption, const std::function<void(bool)> &zaostri) {
    const QString varSym = Pole(d, "VarSym")->AsString();
    if (!TdmL::JeFirmaOtevrena() || varSym.isEmpty())
        return;
    QString jediny;
    if (PocetPZDleVarSym(varSym, jediny) > 0) {
        QVariantList radek;
        if (VyberPZProvider().NajdiPZDleVarSym(varSym, Pole(d, "Castka")->AsFloat() == 0, PrevzitUdajeUhrDokl,
                                               radek) &&
            !radek.isEmpty()) {
            // Must be set before DokladS is written: the rule of that field reaches
            // UhrazovanyDoklad, which reads this flag to skip a second pick.
            UhrDoklVybranDleVarSym = true;
            Pole(d, "DokladS")->SetAsString(radek.first().toString());
        }
        zaostri(false);
        return;
    }
    // A user with RightLevelNone for this agenda gets the plain message, without the advice to
    // open it through the Navigator, and moves on to the next field.
    if (SystemApp().BoUser().HasRight(EntitaPohledavkyAZavazky, RightLevelNone)) {
        MsgInfo(caption,
                QStringLiteral("V seznamu pohledávek a závazků není variabilní symbol %1.").arg(varSym));
        zaostri(true);
        return;
    }
    if (TdmL::JeDomacnost())
        MsgWarning(caption,
                   QStringLiteral("V plánovaných příjmech a výdajích neexistuje variabilní symbol %1.\r\n"
                                  "Pokud chcete plánované příjmy a výdaje otevřít, použijte Navigátor "
                                  "(F12) z údaje Uhrazovaný doklad.")
                       .arg(varSym));
    else
        MsgWarning(caption,
                   QStringLiteral("V pohledávkách a závazcích neexistuje variabilní symbol %1.\r\n"
                                  "Pokud chcete pohledávky a závazky otevřít, použijte Navigátor (F12) "
                                  "z údaje Uhrazovaný doklad.")
                       .arg(varSym));
    zaostri(false);
}

void TTabulkaPokladny::PokladnaVarSymChange() {
    const TOknoPokladny okno;
    m_dm->PravidloVarSym(m_dm->taPokladna, TitulekPokladny(), [this, &okno](bool dalsi) {
        okno.Zaostri(Pole(m_dm->taPokladna, "VarSym"), dalsi);
    });
}

void TTabulkaPokladny::PokladnaFirmaChange() {
    NactiAdresuFirmy(m_dm->taPokladna);
}

// Used by both the header and the items. A partner not found in the register gives an empty list,
// and the address fields are then overwritten with empty texts, so no address of the previous
// partner remains.
void NactiAdresuFirmy(TDataSet *d) {
    TdmL *l = dmL();
    const QVariantList adresa =
        l ? HodnotaRegistru(l->taAdresy, "Firma", Pole(d, "Firma")->AsString(),
                            "Nazev;Titul;KrestniJmeno;Prijmeni;ZaPrijmenim;Ulice;PSC;Misto;Stat;ICO;DIC")
                .toList()
          : QVariantList();
    // The index follows the order of the names in the lookup: 0 is Nazev, 1 to 4 are the parts
    // joined into FirmaJmeno, 5 to 10 the rest of the address. A name added in the middle shifts
    // the numbers below.
    const auto a = [&adresa](int i) { return i < adresa.size() ? adresa[i].toString() : QString(); };
    Pole(d, "FirmaNazev")->SetAsString(a(0));
    Pole(d, "FirmaJmeno")->SetAsString(SlozJmeno(a(1), a(2), a(3), a(4)));
    Pole(d, "FirmaUlice")->SetAsString(a(5));
    Pole(d, "FirmaPSC")->SetAsString(a(6));
    Pole(d, "FirmaMisto")->SetAsString(a(7));
    Pole(d, "FirmaStat")->SetAsString(a(8));
    Pole(d, "FirmaICO")->SetAsString(a(9));
    Pole(d, "FirmaDIC")->SetAsString(a(10));
}

// An empty kind leaves the direction as it stands. For a credit note P becomes V and anything else
// becomes P, so a kind with V gives P.
void SmerPlatbyZDruhu(TDataSet *d, const QString &druh, bool dobropis) {
    if (druh.isEmpty())
        return;
    QString smer = HodnotaRegistru(dmL()->taDruhy, "Druh", druh, "SmerPlatby").toString();
    // A payment of a credit note runs against its kind.
    if (dobropis)
        smer = smer == u"P" ? QStringLiteral("V") : QStringLiteral("P");
    Pole(d, "SmerPlatby")->SetAsString(smer);
}

// Applies to a record being edited, not to one being inserted, and only for a VAT payer outside
// household mode. With dotazy false a differing type is set without asking; an equal type asks
// nothing either way.
void TypDPHZDruhu(TDataSet *d, const QString &druh, const QString &titulek, bool dotazy) {
    if (d->State() != dsEdit || !JePlatceDPH() || TdmL::JeDomacnost())
        return;
    const QString typDPH = HodnotaRegistru(dmL()->taDruhy, "Druh", druh, "TypDPH").toString();
    if (typDPH != Pole(d, "TypDPH")->AsString() &&
        (!dotazy ||
         MsgQuestion(titulek, QStringLiteral("Nastavit typ DPH podle druhu účtování?"), mb::YESNO) == IDYES))
        Pole(d, "TypDPH")->SetAsString(typDPH);
}

void TTabulkaPokladny::PokladnaDruhChange() {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = m_dm->taPokladna;
    m_dm->NastavPodleDruhu(d);
    TypDPHZDruhu(d, Pole(d, "Druh")->AsString(), TitulekPokladny(), m_dm->DotazyPoli);
    TOknoPokladny().Zaostri(Pole(d, "Druh"), true);
}

// Sets the direction of payment and then, by the kind of books, either the two accounts or the
// column. The direction comes first and does not depend on whether accounts are found.
void TdmC::NastavPodleDruhu(TDataSet *d, TUctyDleDruhu zdroj) {
    TdmL *l = dmL();
    const QString druh = Pole(d, "Druh")->AsString();
    const bool dobropis = Pole(d, "TypDokladuS")->AsString() == u"D";
    const auto zDruhu = [&](const char *result) {
        return HodnotaRegistru(l->taDruhy, "Druh", druh, result).toString();
    };
    SmerPlatbyZDruhu(d, druh, dobropis);
    if (TdmL::JePodvojne()) {
        TStoreEvents store(d);
        // The accounts are written with their validation detached, and the cleanup attaches it
        // again even when a write throws.
        store.DetachFields(se::OnValidate);
        const TScopeCleanup zpet([&] { store.AttachFields(); });
        TdmL::TUctyDruhu ucty;
        bool nalezeny = true;
        // The kind's own accounts are written as found, even empty. With the other source,
        // accounts that UctyDruhu does not find leave both fields unchanged.
        if (zdroj == TUctyDleDruhu::Vlastni)
            ucty = {zDruhu("UcetMD"), zDruhu("UcetD")};
        else
            nalezeny = l->UctyDruhu(Pole(d, "DoklRada")->AsString(), druh, ucty);
        if (nalezeny) {
            // A credit note swaps the sides: a kind with account A on UcetMD and B on UcetD is
            // stored as B on UcetMD and A on UcetD.
            Pole(d, "UcetMD")->SetAsString(dobropis ? ucty.UcetD : ucty.UcetMD);
            Pole(d, "UcetD")->SetAsString(dobropis ? ucty.UcetMD : ucty.UcetD);
        }
    } else if (!druh.isEmpty()) {
        Pole(d, "Sloupec")->SetAsString(zDruhu("Sloupec"));
    }
}

// Derives CastkaVlastni from Castka. In the home currency it is a plain copy; otherwise it is
// converted by the rate and quantity stored in the record, and a failed conversion shows its
// message and leaves the former amount.
void TTabulkaPokladny::PokladnaForCastkaVlastniChange() {
    TdmL *l = dmL();
    if (!l)
        return;
    TDataSet *d = m_dm->taPokladna;
    const QString mena = MenaRady(Pole(d, "DoklRada")->AsString());
    if (mena == DomaciMena()) {
        CastkaDomaciMeny(d, "Castka", "CastkaVlastni");
        return;
    }
    QString zprava;
    double vysledek = 0;
    if (l->PrepocetMeny(mena, Pole(d, "KurzMn")->AsInteger(), zprava, vysledek, Pole(d, "Castka")->AsFloat(),
                        Pole(d, "Kurz")->AsFloat()))
        Pole(d, "CastkaVlastni")->SetAsFloat(vysledek);
    else
        MsgWarning(TitulekPokladny(), zprava);
}

void TTabulkaPokladny::PokladnaCastkaVlastniChange() {
    if (!TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = m_dm->taPokladna;
    // The focus moves on only when the VAT of a partial payment was worked out.
    if (m_dm->CastkaVlastniZmenena(d, TitulekPokladny()))
        TOknoPokladny().Zaostri(Pole(d, "CastkaVlastni"), true);
}

// Returns true when the VAT was worked out anew. That needs a new record in single-entry books
// with a VAT date and a payment smaller than its VAT: with DPHz 210 and DPHs 0 a payment of 150
// qualifies, one of 210 does not. Absolute values make the test hold for negative amounts too.
bool TdmC::DPHCastecnePlatbyZaznamu(TDataSet *d, TField *platba, const QString &caption) {
    if (d->State() != dsInsert || !IsJednoducheUcetnictvi(TdmL::TypOrganizace()) ||
        DnyPole(Pole(d, "DatumDPH")) <= 0 ||
        std::fabs(platba->AsFloat()) >=
            std::fabs(Pole(d, "DPHz")->AsFloat()) + std::fabs(Pole(d, "DPHs")->AsFloat()))
        return false;
    DPHCastecnePlatby(Pole(d, "DoklSRada")->AsString(), Pole(d, "DoklSCislo")->AsString(), platba,
                      TPoleDPHPlatby::Z(d), caption);
    return true;
}

void CastkaDomaciMeny(TDataSet *d, const char *vMene, const char *vlastni) {
    TField *zmenena = Pole(d, vMene);
    TField *druha = Pole(d, vlastni);
    // The comparison ends the round between the two amounts, since CastkaVlastniZmenena copies the
    // other way: 100 typed into one is copied to the other, and the copy back finds them equal.
    // Null is tested separately because an empty field also reads as 0, and an emptied amount has
    // to empty the other.
    if (zmenena->IsNull() != druha->IsNull() || zmenena->AsFloat() != druha->AsFloat())
        druha->SetAsVariant(zmenena->Value());
}

bool TdmC::CastkaVlastniZmenena(TDataSet *d, const QString &caption) {
    TField *vlastni = Pole(d, "CastkaVlastni");
    // In a foreign currency Castka is left alone, so an own-currency amount corrected by hand does
    // not change the amount in the document's currency.
    if (MenaRady(Pole(d, "DoklRada")->AsString()) == DomaciMena())
        Pole(d, "Castka")->SetAsVariant(vlastni->Value());
    return DPHCastecnePlatbyZaznamu(d, vlastni, caption);
}

void TTabulkaPokladny::PokladnaZaklDPHChange(bool zakladni) {
    // PokladnaDatumChange raises this flag while it fills empty amounts with zeros.
    if (m_nulovaniCastek)
        return;
    DPHZeZakladu(m_dm->taPokladna, zakladni);
}

// The rate is the one valid on the VAT date, not today's. The items use the same function for the
// VAT value they offer, so the offered and the filled-in amounts agree.
double DPHZakladuKDatu(double zaklad, TDateTime datumDPH, bool zakladni) {
    const TSazbyDPH sazby = SazbyDPHKDatu(datumDPH);
    return DPHZeZakladuZaok(zakladni ? sazby.Zakladni : sazby.Snizena, zaklad);
}

void DPHZeZakladu(TDataSet *d, bool zakladni) {
    TField *zaklad = Pole(d, zakladni ? "ZaklDPHz" : "ZaklDPHs");
    TField *dph = Pole(d, zakladni ? "DPHz" : "DPHs");
    // An empty base gives an empty VAT, not 0, so a rate that is not used stays distinguishable
    // from a zero amount.
    if (zaklad->IsNull()) {
        dph->Clear();
        return;
    }
    dph->SetAsFloat(DPHZakladuKDatu(zaklad->AsFloat(), Pole(d, "DatumDPH")->AsDateTime(), zakladni));
}

void TTabulkaPokladny::PokladnaDatumChange() {
    TDataSet *d = m_dm->taPokladna;
    // NulujPrazdneCastky takes these by position, so the order of the names must match its
    // parameters.
    const char *castky[] = {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"};
    if (DnyPole(Pole(d, "DatumDPH")) != 0) {
        // An empty base becoming 0 leaves a VAT already entered alone.
        const TObnovPriznak nulovani(m_nulovaniCastek, true);
        NulujPrazdneCastky(Pole(d, "DatumDPH"), Pole(d, "TypDPH"), Pole(d, castky[0]), Pole(d, castky[1]),
                           Pole(d, castky[2]), Pole(d, castky[3]), Pole(d, castky[4]));
        Pole(d, "ZpracovatDPH")->SetAsBoolean(Pole(d, "DokladS")->AsString().isEmpty());
        return;
    }
    // Without a VAT date the record carries no VAT data: the type and the five amounts become
    // empty, not zero, and the record is not marked for VAT processing. The rule of a cleared base
    // clears its VAT as well, which agrees with this loop.
    Pole(d, "TypDPH")->Clear();
    for (const char *name : castky)
        Pole(d, name)->Clear();
    Pole(d, "ZpracovatDPH")->SetAsBoolean(false);
}
