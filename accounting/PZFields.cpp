// The field-change rules of the receivables and payables: a changed field fills the fields that
// depend on it (designation, agenda, kind, partner, dates, amounts in both currencies, VAT).

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/PZTable.h"
#include "accounting/PZWindow.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"

// Writes the composed designation and its two parts together. While the flag is up,
// taPZDokladSChange returns at once; without it, writing DokladS would start the splitting and the
// questions again.
void TTabulkaPZ::NastavOznaceni(const QString &rada, const QString &cislo) {
    const TObnovPriznak bezPravidla(m_dm->OznaceniDokladu().BezPravidla(), true);
    Pole(this, "DokladS")->SetAsString(SlozOznaceni(rada, cislo));
    Pole(this, "DoklSRada")->SetAsString(rada);
    Pole(this, "DoklSCislo")->SetAsString(cislo);
}

void TTabulkaPZ::UhradyZPlateb() {
    const TdmC::TUhradyZaznamu u =
        m_dm->UhradyZaznamu(Pole(this, "DoklSRada")->AsString(), Pole(this, "DoklSCislo")->AsString(),
                            Pole(this, "Mena")->AsString(), Pole(this, "SmerPlatby")->AsString());
    {
        // Uhrazeno changes under the flag so that taPZUhrazenoChange does not convert it at the
        // record's rate; UhrazVlastni gets the sum taken from the payments instead.
        const TObnovPriznak bezPrepoctu(m_uhrazenoBezPravidla, true);
        Pole(this, "Uhrazeno")->SetAsFloat(u.Uhrazeno);
    }
    Pole(this, "UhrazVlastni")->SetAsFloat(u.UhrazVlastni);
    // Nothing paid: no payment dates.
    const bool nic = u.Uhrazeno == 0 && u.UhrazVlastni == 0;
    Pole(this, "DatumPrvniUhrady")->SetAsVariant(nic ? QVariant() : u.Prvni);
    Pole(this, "DatumPoslUhrady")->SetAsVariant(nic ? QVariant() : u.Posledni);
}

void TTabulkaPZ::FocusPZDesignationEdit() const {
    TOknoPZ().Zaostri(FieldByName(QStringLiteral("DokladS")), true);
}

// Splits the typed designation into series and number, settles a number already in use or a
// renumbering with the user, then derives agenda, direction, currency and payments from the
// outcome. The paths that give an earlier designation back leave before those fields are touched.
void TTabulkaPZ::taPZDokladSChange() {
    TdmL *l = dmL();
    if (m_dm->OznaceniDokladu().BezPravidla() || !l)
        return;
    TField *rada = Pole(this, "DoklSRada");
    TField *cislo = Pole(this, "DoklSCislo");
    const bool edit = State() == dsEdit;
    // A designation of no series is reported and the one before it comes back.
    const QString drivejsiRada = rada->AsString(), drivejsiCislo = cislo->AsString();
    try {
        // Fills both part fields, which is why their earlier values were read first. The EAbort is
        // passed on after the restore, so the caller still learns of the refusal.
        l->OznaceniDokladuNaRaduACislo(Pole(this, "DokladS"), Titulek(), cislo, rada);
    } catch (const EAbort &) {
        NastavOznaceni(drivejsiRada, drivejsiCislo);
        throw;
    }
    // The designation at the start of the edit is the record's own; a new record has none, and
    // a refused one of a new record gives back the one it had before.
    const QString startRada = edit ? m_staraRada : QString();
    const QString startCislo = edit ? m_stareCislo : QString();
    QString navrh;
    // A new record, or a record given another designation, takes the payments naming it now.
    bool jineUhrady = !edit;
    // True means the designation cannot be kept. An empty navrh leaves nothing to switch to, so an
    // earlier designation returns; otherwise navrh replaces the number within the same series, and
    // the renumbering question below is not asked.
    if (KontrolaPouzitehoOznaceni(rada, cislo, startRada, startCislo, Titulek(), navrh)) {
        FocusPZDesignationEdit();
        if (navrh.isEmpty()) {
            if (edit)
                NastavOznaceni(startRada, startCislo);
            else
                NastavOznaceni(drivejsiRada, drivejsiCislo);
            return;
        }
        NastavOznaceni(rada->AsString(), navrh);
        jineUhrady = true;
    } else if (edit && (rada->AsString() != startRada || cislo->AsString() != startCislo)) {
        // Asked before anything changes: No leaves the record as it was, paid amounts included.
        const int odpoved =
            MsgWarning(Titulek(),
                       QStringLiteral("Změnil(a) jste označení dokladu, což není obvyklý úkon. "
                                      "Uložit změněné označení dokladu?"),
                       mb::YESNO);
        FocusPZDesignationEdit();
        // Goes back to the designation from the start of the edit, not to the one typed just
        // before this one.
        if (odpoved != IDYES) {
            NastavOznaceni(startRada, startCislo);
            return;
        }
        jineUhrady = true;
    }

    const QString r = rada->AsString();
    if (State() == dsInsert)
        Pole(this, "Agenda")->SetAsString(HodnotaRegistru(l->taDoklRady, "Rada", r, "Agenda").toString());
    if (Pole(this, "Agenda")->AsString().isEmpty())
        Pole(this, "Agenda")->SetAsString(QStringLiteral("PZ"));
    Pole(this, "SmerPlatby")->SetAsString(IsReceivable() ? QStringLiteral("P") : QStringLiteral("V"));
    // Currency and direction must be settled before UhradyZPlateb, which looks up the payments by
    // both. A saved record keeps its own currency.
    if (State() == dsInsert)
        Pole(this, "Mena")->SetAsString(MenaRady(r));
    // Payments name a designation: a renumbered record keeps only what names its new one.
    if (jineUhrady)
        UhradyZPlateb();
}

void TTabulkaPZ::taPZAgendaChange() {
    if (m_agendaBezPravidla)
        return;
    TField *agenda = Pole(this, "Agenda");
    // The agenda of a saved record never changes.
    if (State() == dsEdit) {
        const QVariant puvodni = PredEditaci("Agenda");
        if (agenda->AsString() != puvodni.toString()) {
            // Writing the old agenda back would set off this rule again; the flag makes that
            // second call return at once.
            const TObnovPriznak bezPravidla(m_agendaBezPravidla, true);
            agenda->SetAsVariant(puvodni);
        }
    }
    Pole(this, "SmerPlatby")->SetAsString(IsReceivable() ? QStringLiteral("P") : QStringLiteral("V"));
}

void TTabulkaPZ::taPZDruhChange() {
    TdmL *l = dmL();
    const QString druh = Pole(this, "Druh")->AsString();
    if (!l || druh.isEmpty())
        return;
    // Makes the direction agree with the kind, which is what the PZ05 test in CheckPZ compares.
    Pole(this, "SmerPlatby")->SetAsString(HodnotaRegistru(l->taDruhy, "Druh", druh, "SmerPlatby").toString());
    TOknoPZ().Zaostri(Pole(this, "Druh"), true);
}

void TTabulkaPZ::taPZFirmaChange() {
    TdmL *l = dmL();
    NactiAdresuFirmy(this);
    const QString firma = Pole(this, "Firma")->AsString();
    const auto zAdresy = [&](const char *name) {
        return l ? HodnotaRegistru(l->taAdresy, "Firma", firma, name) : QVariant();
    };
    const bool prijem = Pole(this, "SmerPlatby")->AsString() == u"P";
    // The penalty rate is taken over for incoming payments other than type D; elsewhere ProcPenale
    // keeps its value.
    if (prijem && Pole(this, "TypDokladu")->AsString() != u"D")
        Pole(this, "ProcPenale")->SetAsFloat(zAdresy("UrokZProdleni").toDouble());
    // Unlike the proposals of PZFieldDefault, this overwrites the bank details at once, with
    // blanks where the lookup gives nothing.
    if (PlatbaPartnerovi())
        for (const char *name : {"BaUcet", "KodBanky", "SpecSym"})
            Pole(this, name)->SetAsString(zAdresy(name).toString());
}

void TTabulkaPZ::taPZKdyVystavenoChange() {
    TField *vystaveno = Pole(this, "KdyVystaveno");
    // KdyUcPripad is replaced even if it was entered by hand, and is emptied along with the issue
    // date.
    if (DnyPole(vystaveno) != 0)
        Pole(this, "KdyUcPripad")->SetAsDateTime(vystaveno->AsDateTime());
    else
        Pole(this, "KdyUcPripad")->Clear();
}

void TTabulkaPZ::taPZCelkemVlastniChange() {
    // In a foreign currency Celkem is left alone, since there taPZForCastkaVlastniChange derives
    // CelkemVlastni from it.
    if (Pole(this, "Mena")->AsString() == DomaciMena())
        Pole(this, "Celkem")->SetAsVariant(Pole(this, "CelkemVlastni")->Value());
}

void TTabulkaPZ::taPZForCastkaVlastniChange() {
    TdmL *l = dmL();
    const QString mena = Pole(this, "Mena")->AsString();
    if (mena == DomaciMena()) {
        CastkaDomaciMeny(this, "Celkem", "CelkemVlastni");
        return;
    }
    if (!l)
        return;
    QString zprava;
    double vysledek = 0;
    // When the conversion fails, CelkemVlastni keeps its last value and the user gets the reason
    // from zprava.
    if (l->PrepocetMeny(mena, Pole(this, "KurzMn")->AsInteger(), zprava, vysledek,
                        Pole(this, "Celkem")->AsFloat(), Pole(this, "Kurz")->AsFloat()))
        Pole(this, "CelkemVlastni")->SetAsFloat(vysledek);
    else
        MsgWarning(Titulek(), zprava);
}

void TTabulkaPZ::taPZZalohyChange() {
    Pole(this, "ZalohyVlastni")->SetAsFloat(Vlastni(Pole(this, "Zalohy")->AsFloat()));
}

void TTabulkaPZ::taPZUhrazenoChange() {
    if (m_uhrazenoBezPravidla)
        return;
    Pole(this, "UhrazVlastni")->SetAsFloat(Vlastni(Pole(this, "Uhrazeno")->AsFloat()));
}

void TTabulkaPZ::taPZMenaChange() {
    double kurz = 1;
    int mnozstvi = 1;
    KurzMenyZaznamu(kurz, mnozstvi);
    Pole(this, "Kurz")->SetAsFloat(kurz);
    Pole(this, "KurzMn")->SetAsInteger(mnozstvi);
    // The payments naming the record, counted in its new currency.
    UhradyZPlateb();
}

void TTabulkaPZ::taPZDatumDPHChange() {
    TdmL *l = dmL();
    // The order matters twice: NulujPrazdneCastky gets the fields by position, and in the clearing
    // loop a base comes before its VAT, so a VAT recalculated from the emptied base is still
    // cleared after it.
    const char *castky[] = {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"};
    if (DnyPole(Pole(this, "DatumDPH")) != 0) {
        {
            // An empty base becoming 0 leaves a VAT already entered alone.
            const TObnovPriznak nulovani(m_nulovaniCastek, true);
            NulujPrazdneCastky(Pole(this, "DatumDPH"), Pole(this, "TypDPH"), Pole(this, castky[0]),
                               Pole(this, castky[1]), Pole(this, castky[2]), Pole(this, castky[3]),
                               Pole(this, castky[4]));
        }
        const bool slovensko = l && l->DPHSlovensko();
        // With Slovak VAT the flag follows the direction: P sets it and V leaves it off. Otherwise
        // a VAT date sets it for both.
        Pole(this, "ZpracovatDPH")->SetAsBoolean(!slovensko || Pole(this, "SmerPlatby")->AsString() == u"P");
        return;
    }
    Pole(this, "TypDPH")->Clear();
    for (const char *name : castky)
        Pole(this, name)->Clear();
    Pole(this, "ZpracovatDPH")->SetAsBoolean(false);
}

void TTabulkaPZ::taPZZaklDPHChange(bool zakladni) {
    // Skipped while taPZDatumDPHChange fills blank amounts; any other change of a base
    // recalculates its VAT.
    if (!m_nulovaniCastek)
        DPHZeZakladu(this, zakladni);
}
