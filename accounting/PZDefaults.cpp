// The values the receivables and payables window proposes for the fields of taPZ.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/PZTable.h"
#include "lib/Cleanup.h"
#include "lib/StoreEvents.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "system/GenUtils.h"

// The proposal starts as the field's present value, so a field that no branch names, or whose
// condition fails, is offered what it already holds.
void TTabulkaPZ::PZFieldDefault(TField *field, QVariant &value) {
    value = field->Value();
    TdmL *l = dmL();
    if (!l)
        return;
    const auto text = [this](const char *name) { return Pole(this, name)->AsString(); };
    const QString name = field->FieldName();
    const QString druh = text("Druh");
    const auto zDruhu = [&](const char *result) {
        return HodnotaRegistru(l->taDruhy, "Druh", druh, result).toString();
    };
    // A closed or empty company table gives an invalid variant, which toInt turns into 0: the
    // proposed due date then equals the issue date.
    const auto firma = [&](const char *result) {
        return l->taFirma->Active() && !l->taFirma->IsEmpty()
                   ? l->taFirma->FieldByName(QLatin1String(result))->Value()
                   : QVariant();
    };
    if (name == u"ParZnak") {
        value = text("DokladS");
    } else if (name == u"DatumSpl") {
        const double vystaveno = DnyPole(Pole(this, "KdyVystaveno"));
        // Issue on 10 March with a SplatnostPohl of 14 proposes 24 March; toDate drops the time of
        // day.
        if (vystaveno != 0)
            value = QVariant::fromValue(TDateTime(vystaveno + firma("SplatnostPohl").toInt()).toDate());
    } else if (name == u"Text") {
        value = Pole(this, "CaNazevDruhu")->Value();
    } else if (name == u"VarSym") {
        if (text("Agenda") != u"PF") {
            QString cislo = text("DoklSCislo");
            // Leading zeros go, so 000123 is proposed as 123, and a number made of zeros alone as
            // an empty text.
            while (cislo.startsWith(u'0'))
                cislo.remove(0, 1);
            value = cislo;
        }
    } else if (name == u"TypDokladu") {
        value = HodnotaRegistru(l->taDoklRady, "Rada", text("DoklSRada"), "TypDokladu");
    } else if (name == u"DatumDPH") {
        if (JePlatceDPH() && !zDruhu("TypDPH").isEmpty())
            value = Pole(this, "KdyUcPripad")->Value();
    } else if (name == u"TypDPH") {
        // The type waits for a VAT date, while the date above waits for a kind that has a TypDPH,
        // so the date has to be filled first.
        if (DnyPole(Pole(this, "DatumDPH")) != 0)
            value = zDruhu("TypDPH");
    } else if (name == u"Kurz" || name == u"KurzMn") {
        double kurz = 1;
        int mnozstvi = 1;
        KurzMenyZaznamu(kurz, mnozstvi);
        value = name == u"Kurz" ? QVariant(kurz) : QVariant(mnozstvi);
    } else if (name == u"DPHz" || name == u"DPHs") {
        const bool zakladni = name == u"DPHz";
        const double zaklad = Pole(this, zakladni ? "ZaklDPHz" : "ZaklDPHs")->AsFloat();
        const double sazba = Pole(this, zakladni ? "CaSazbaDPHz" : "CaSazbaDPHs")->AsFloat();
        value = DPHZeZakladuZaok(sazba, zaklad);
    } else if (name == u"CelkemVlastni") {
        value = Pole(this, "CaCelkemV")->Value();
    } else if (name == u"BaUcet" || name == u"KodBanky" || name == u"SpecSym") {
        // A payment to the partner takes the bank details from the partner's address; otherwise
        // the company's own main ones are offered. The field name doubles as the register column,
        // so the two must stay the same.
        if (PlatbaPartnerovi())
            value =
                HodnotaRegistru(l->taAdresy, "Firma", text("Firma"), name.toLatin1().constData()).toString();
        else if (name == u"BaUcet")
            value = l->HlavniBaUcetFirmy();
        else if (name == u"KodBanky")
            value = l->HlavniKodBankyFirmy();
        else
            value = l->HlavniSpecSymFirmy();
    }

    // Reached whichever field was asked about, so asking for a proposal can also rewrite the
    // accounts of the open record.
    UctyPodleDruhu();
}

void TTabulkaPZ::UctyPodleDruhu() {
    // The accounts of the kind for the series, written past their validation.
    TdmL *l = dmL();
    if (!l || !TdmL::JePodvojne() || (State() != dsEdit && State() != dsInsert))
        return;
    TdmL::TUctyDruhu ucty;
    if (!l->UctyDruhu(Pole(this, "DoklSRada")->AsString(), Pole(this, "Druh")->AsString(), ucty))
        return;
    TStoreEvents store(this);
    store.DetachFields(se::OnValidate);
    // Declared after store, so it runs while store still exists, and the validation handlers come
    // back even if a write throws.
    const TScopeCleanup zpet([&] { store.AttachFields(); });
    Pole(this, "UcetMD")->SetAsString(ucty.UcetMD);
    Pole(this, "UcetD")->SetAsString(ucty.UcetD);
}
