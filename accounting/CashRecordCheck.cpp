// The record check of the cash desk: the errors that stop a save, the warnings the user may
// accept, the check of a field as it is entered and the guard of the closed VAT period.

#include "accounting/CashRecordValues.h"
#include "accounting/CashTable.h"
#include "accounting/CashWindow.h"
#include "accounting/DmC.h"
#include "accounting/RecordChecks.h"
#include "lib/FTable.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSource.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"
#include "system/GenUtils.h"
#include "system/Nesrovnalosti.h"
#include "system/SystemApp.h"

// Appends the errors and warnings of a cash record to the caller's lists; the two collecting
// methods return whether their list has grown. A null field means the whole record, as before a
// save, while a given field narrows the checks. KontrolyPokladny joins both collectors and
// ProvedKontrolyPokladny supplies the lists. The header, account and VAT steps take the dataset
// and the message codes as parameters, so they are not tied to the cash table. The guard of the
// VAT period stands apart: it shows its message at once and throws EAbort.
bool TTabulkaPokladny::ChybyPokladny(TCheckList &errors, TField *field, bool aktivni) {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena() || !aktivni)
        return false;
    // The list may come in with lines already in it, so the result compares sizes instead of
    // testing for empty.
    const std::size_t pred = errors.size();
    TDataSet *d = m_dm->taPokladna;
    int count = 0;
    KontrolaZahlaviDokladu(errors, d, field, count,
                           {{"CP01", "CP02", "CP03", "CP04", "CP05", "CP06"},
                            QStringLiteral("P"),
                            TOknoPokladny().Existuje(),
                            {"KdyVystaveno", "KdyUcPripad", "Druh"},
                            {},
                            true,
                            true});
    // A column gone from the register fails the check of every field.
    KontrolaUctuASloupce(errors, d, field, count, true, {"CP07", "CP08", "CP09", "CP10"});
    return errors.size() > pred;
}

// Required fields and the designation are checked only for the whole record, so that entering one
// field does not report others still empty. The errors keep the order of the calls: PovinnaPred,
// the designation, PovinnaPo, then the steps that take the field. The positions in Kody are fixed:
// 0 designation, 1 variable symbol, 2 kind, 3 posting mode, 4 direction, 5 direction against the
// kind.
void KontrolaZahlaviDokladu(TCheckList &errors, TDataSet *d, TField *field, int &count,
                            const TKontrolaZahlavi &k) {
    TdmL *l = dmL();
    if (field == nullptr) {
        for (const char *name : k.PovinnaPred)
            TdmL::KontrolaVyplneni(Pole(d, name), errors, count);
        KontrolaOznaceniDokladu(Pole(d, "Doklad"), Pole(d, "DoklRada"), Pole(d, "DoklCislo"), errors, count);
        for (const char *name : k.PovinnaPo)
            TdmL::KontrolaVyplneni(Pole(d, name), errors, count);
        KontrolaOznaceni(d, field, k.Kody[0], errors);
    }
    // An empty designation is left to the required-field step above. A dataset without a master
    // source has no series table to hand over, so the call gets true and a null dataset instead.
    if (Kontrolovat(field, "Doklad") && !Pole(d, "Doklad")->AsString().isEmpty() && k.OknoOtevreno) {
        TDataSource *rady = d->MasterSource();
        l->KontrolaRadyDokladu(errors, Pole(d, "Doklad"), k.Rada, rady == nullptr,
                               rady ? rady->DataSet() : nullptr);
    }
    KontrolaCislic(d, field, "VarSym", k.Kody[1], errors);
    KontrolaDruhu(d, field, k.Kody[2], errors);
    KontrolaZpusobuUctovani(d, field, k.Kody[3], true, errors);
    KontrolaSmeru(d, field, k.Kody[4], k.PrazdnySmerChybou, errors);
    if (k.SmerDleDruhu)
        KontrolaSmeruDleDruhu(d, field, k.Kody[5], errors);
}

// Empty accounts are an error only for the whole record in mode A; in another mode they may wait.
// The check of each account's value follows in every mode, with the same two codes for both
// accounts.
void KontrolaUctuDokladu(std::vector<TCheckLine> &errors, TDataSet *d, TField *field, int &count,
                         const std::array<const char *, 2> &kody) {
    if (field == nullptr && Pole(d, "ZpusobUctovani")->AsString() == u"A")
        for (const char *name : {"UcetMD", "UcetD"})
            TdmL::KontrolaVyplneni(Pole(d, name), errors, count);
    for (const char *name : {"UcetMD", "UcetD"})
        KontrolaUctu(d, field, name, kody[0], kody[1], errors);
}

// The kind of accounting picks one pair of codes: kody[0] and kody[1] go with the accounts of
// double entry, kody[2] and kody[3] with the column of single entry. The same record therefore
// does not get errors of both pairs.
void KontrolaUctuASloupce(TCheckList &errors, TDataSet *d, TField *field, int &count, bool sloupecVzdy,
                          const std::array<const char *, 4> &kody) {
    if (TdmL::JePodvojne()) {
        KontrolaUctuDokladu(errors, d, field, count, {kody[0], kody[1]});
    } else {
        KontrolaSloupceDleDruhu(d, field, kody[2], errors);
        KontrolaSloupce(d, field, kody[3], sloupecVzdy, false, errors);
    }
}

// The VAT warnings are gathered for the whole record only, and with kontrolaMeny off the method
// ends after them. The tests of the amounts come last.
bool TTabulkaPokladny::VarovaniPokladny(TCheckList &warnings, TField *field, bool kontrolaMeny) {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return false;
    const std::size_t pred = warnings.size();
    TDataSet *d = m_dm->taPokladna;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&warnings, d](const char *code, const QString &message, const char *name) {
        warnings.push_back(CheckLine(code, message, Pole(d, name)));
    };
    const bool cely = field == nullptr;
    // Direction V marks an expense, which has a tolerance of its own. For a summary document
    // (SlozenyDokl) the flag is not compared with the VAT date, hence the negation.
    if (cely)
        m_dm->VarovaniDPHDokladu(warnings, d, text("SmerPlatby") == u"V",
                                 !Pole(d, "SlozenyDokl")->AsBoolean(),
                                 {"CV01", "CV02", "CV03", "CV04", "CV05"});
    if (!kontrolaMeny)
        return warnings.size() > pred;
    const bool nulova = Pole(d, "Castka")->AsFloat() == 0;
    // This test and the next one do not exclude each other: a zero amount in a series of a foreign
    // currency can give CV06 beside CV07.
    if (Kontrolovat(field, "Castka") && nulova && MenaRady(text("DoklRada")) != DomaciMena())
        add("CV06",
            QStringLiteral(
                "Nezadaná částka v cizí měně. U dokladové řady s cizí měnou zadejte částku v cizí měně "
                "(v záložce Měna)."),
            "Castka");
    if (cely && nulova)
        add("CV07", QStringLiteral("Nulová častka."), "CastkaVlastni");
    return warnings.size() > pred;
}

// A zero tolerance of a VAT is raised to 0.10 for an expense (vydaj); the flag warning without a
// paid document only with priznakDleData.
void TdmC::VarovaniDPHDokladu(TCheckList &warnings, TDataSet *d, bool vydaj, bool priznakDleData,
                              const std::array<const char *, 5> &kody) {
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&warnings, d](const char *code, const QString &message, const char *name) {
        warnings.push_back(CheckLine(code, message, Pole(d, name)));
    };
    // An empty date becomes 0, and the tests below read 0 as a document without a VAT date.
    const double datumDPH = DnyPole(Pole(d, "DatumDPH"));
    const bool zpracovat = Pole(d, "ZpracovatDPH")->AsBoolean();
    QString zprava;
    if (KontrolaDruhuDPH(text("Druh"), zpracovat, zprava, TDateTime(datumDPH)))
        add(kody[0], zprava, "DatumDPH");
    // The amounts are compared with the rates only when the document is marked for VAT processing.
    // Both rates report under kody[1]; the label put into the text and the field of the line tell
    // them apart.
    if (zpracovat) {
        const TSazbyDPH sazby = SazbyDPHKDatu(TDateTime(datumDPH));
        const QString zprava =
            QStringLiteral("Daň neodpovídá základu daně v sazbě %1 (větší rozdíl, než jaký "
                           "vzniká výpočtem z ceny s daní a zaokrouhlením).");
        if (DPHMimoToleranci(true, vydaj, TDateTime(datumDPH), Pole(d, "ZaklDPHz")->AsFloat(),
                             Pole(d, "DPHz")->AsFloat()))
            add(kody[1], zprava.arg(sazby.OznZakladni), "DPHz");
        if (DPHMimoToleranci(false, vydaj, TDateTime(datumDPH), Pole(d, "ZaklDPHs")->AsFloat(),
                             Pole(d, "DPHs")->AsFloat()))
            add(kody[1], zprava.arg(sazby.OznSnizena), "DPHs");
    }
    // Without a VAT date the VAT type is not compared with the filled amounts. The helper fills
    // seznam with the items the type does not allow, which the text then quotes.
    if (datumDPH > 0) {
        QString seznam;
        if (KontrolaRadkuPriznaniDPH(text("TypDPH"), Pole(d, "ZaklDPHz"), Pole(d, "DPHz"),
                                     TDateTime(datumDPH), Pole(d, "ZaklDPHs"), Pole(d, "DPHs"),
                                     Pole(d, "BezDane"), seznam))
            add(kody[2],
                QStringLiteral("Vyplnění údajů DPH neodpovídá zadanému typu DPH. U typu %1 se nezadává %2. "
                               "Vyplňte jen údaje, které mají uveden řádek přiznání v seznamu typů DPH.")
                    .arg(text("TypDPH"), seznam),
                "TypDPH");
    }
    // A document that pays another one should not carry the VAT flag at all, so its date is not
    // looked at. Otherwise flag and date must agree: a date with the flag off gives true != false
    // and kody[4], and so does the flag with the date 0.
    if (!text("DokladS").isEmpty()) {
        if (zpracovat)
            add(kody[3],
                QStringLiteral("Nastaven příznak \"Zahrnout do zpracování DPH\" u úhrady pohledávky nebo "
                               "závazku. Zrušte příznak zpracování DPH (informace o DPH by měla být u "
                               "uhrazované pohledávky nebo závazku)."),
                "ZpracovatDPH");
    } else if (priznakDleData && zpracovat != (datumDPH > 0)) {
        add(kody[4],
            QStringLiteral("Příznak \"Zahrnout do zpracování DPH\" neodpovídá nastavení data DPH. U "
                           "zdanitelných plnění příznak nastavte, u záznamů bez DPH zrušte."),
            "ZpracovatDPH");
    }
}

// Binds the two collectors with their switches on, so this path includes the tests of the currency
// and the amounts.
bool TTabulkaPokladny::KontrolyPokladny(TCheckList &errors, TCheckList &warnings, TField *field) {
    return KontrolyZaznamu(
        errors, warnings, field, [this](TCheckList &l, TField *f) { return ChybyPokladny(l, f, true); },
        [this](TCheckList &l, TField *f) { return VarovaniPokladny(l, f, true); });
}

bool TTabulkaPokladny::ProvedKontrolyPokladny(TField *field) {
    return ProvedKontrolyZaznamu([&](TCheckList &e, TCheckList &w) { return KontrolyPokladny(e, w, field); });
}

void TTabulkaPokladny::PokladnaDPHValidate(TField *field) {
    // The document's fields or those of one of its items.
    m_dm->OverObdobiDPH(field->DataSet(), TitulekPokladny(), "CP11");
}

// Does nothing unless the dataset is being edited, inserted or searched by key, so values set
// while it is only browsed do not raise the message.
void TdmC::OverObdobiDPH(TDataSet *d, const QString &caption, const char *code) {
    const TDataSetState state = d->State();
    TdmL *l = dmL();
    if (!l || (state != dsEdit && state != dsInsert && state != dsSetKey))
        return;
    // The row before edit is a list in field order, hence the lookup by Index(). A new record has
    // no such row, and its earlier date is 0, like one that was empty.
    const QVariantList puvodni = RadekPredEditaci(d).toList();
    TField *datum = Pole(d, "DatumDPH");
    TDateTime drivejsi;
    if (puvodni.isEmpty() || !fieldconv::ToDateTime(puvodni[datum->Index()], drivejsi))
        drivejsi = TDateTime(0);
    // The earlier date goes in beside the present one, so the decision does not rest on the new
    // date alone. A record not marked for VAT processing passes whatever its dates are.
    if (!Pole(d, "ZpracovatDPH")->AsBoolean() || !l->MimoObdobiDPH(drivejsi, TDateTime(DnyPole(datum))))
        return;
    const auto obdobi = [l](const char *name) {
        return l->taFirma->FieldByName(QLatin1String(name))->AsString();
    };
    // The EAbort thrown afterwards carries no text, so the reason has to be shown here first.
    ShowNesrovnalostiList(
        caption, {CheckLine(code,
                            QStringLiteral("Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum "
                                           "DPH nebo změňte zpracovávané období DPH %1 - %2 v nastavení "
                                           "firmy).")
                                .arg(obdobi("ObdobiDPHOd"), obdobi("ObdobiDPHDo")),
                            datum)});
    throw EAbort();
}
