// The fields of a bank statement item (taBankaP, CBANKAP.DB): calculated fields, the values
// offered for its fields, its record check and the rules that keep the amounts, the direction,
// the accounts and the VAT data together while it is edited.

#include "accounting/BankTable.h"
#include "accounting/BankValues.h"
#include "accounting/BankWindow.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/RecordChecks.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TNumericFields.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "registers/RegisterServices.h"
#include "system/DataModules.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"
#include "system/Nesrovnalosti.h"

#include <QtCore/QScopedValueRollback>

#include <cmath>

namespace {

// The VAT amounts that are handled as one group: summed into CaCelkemV, filled with zeros when a
// VAT date is entered and cleared when it is removed. Each base stands before its tax, which
// matters when they are cleared.
const char *const kBankaPCastkyDPH[] = {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"};

} // namespace

// Reads a field of the statement that the current item belongs to. The header dataset's current
// row is preferred, because it shows values not yet saved; otherwise the stored statement is
// looked up by series and number. An invalid QVariant means that the value could not be obtained,
// and callers convert it as an empty one.
QVariant HodnotaHlavickyBanky(TdmC &dm, const char *field) {
    TDataSet *h = dm.taBanka;
    const QString rada = Pole(dm.taBankaP, "DoklRada")->AsString();
    const QString cislo = Pole(dm.taBankaP, "DoklCislo")->AsString();
    if (!h->Active())
        return {};
    const bool edit = h->State() == dsEdit;
    // A header in edit may already carry a retyped number while its items still have the old one.
    // With items under 12 and the header retyped to 15, the first comparison fails, and the second
    // matches as long as the data module holds 12 as the items' number.
    if ((Pole(h, "DoklRada")->AsString() == rada && Pole(h, "DoklCislo")->AsString() == cislo) ||
        (edit && dm.PolozkyBankyRada() == rada && dm.PolozkyBankyCislo() == cislo))
        return Pole(h, field)->AsVariant();
    // The header is being edited or inserted for some other statement, so the lookup in its table
    // is left out and the caller gets no value.
    if (h->State() != dsBrowse)
        return {};
    return HodnotaRegistru(dm.taBanka, "DoklRada;DoklCislo", QVariantList{rada, cislo}, field);
}

QString TTabulkaBanky::TitulekPolozekBanky() const {
    return QStringLiteral("Položky bankovních výpisů");
}

void TTabulkaBanky::PripravPolePolozekBanky() {
    // Calculated fields are added first, since the formats and rules below look fields up by name.
    // OnValidate can refuse a value by throwing; OnChange then derives other fields from an
    // accepted one.
    TFTable *t = m_dm->taBankaP;
    AddCalcField(t, ftDate, QStringLiteral("CaKdyVystaveno"), 0);
    AddCalcField(t, ftString, QStringLiteral("CaDoklad"), 12);
    AddCalcField(t, ftString, QStringLiteral("CaFirmaNazev"), 50);
    AddCalcField(t, ftString, QStringLiteral("CaSmerPlatbyNazev"), 8);
    AddCalcField(t, ftString, QStringLiteral("CaUctovanoNazev"), 15);
    for (const char *name : {"CaCelkemV", "CaCastkaVlastniZn", "CaCastkaZn", "CaSazbaDPHz", "CaSazbaDPHs"})
        AddCalcField(t, ftFloat, QLatin1String(name), 0);
    for (const char *name : {"CaNazevDruhu", "CaNazevSloupce"})
        AddCalcField(t, ftString, QLatin1String(name), 30);
    AddCalcField(t, ftString, QStringLiteral("CaZpusUctNazev"), 12);
    for (const char *name : {"CaOznDPHz", "CaOznDPHs", "CaOznDPH0"})
        AddCalcField(t, ftString, QLatin1String(name), 6);
    AddCalcField(t, ftString, QStringLiteral("CaNazevTypuDPH"), 20);
    for (const char *name : {"Castka", "CastkaVlastni", "CaCelkemV"})
        if (auto *amount = qobject_cast<TNumericField *>(Pole(t, name)))
            amount->SetDisplayFormat(QStringLiteral("#0.00"));

    for (const char *name :
         {"VarSym", "Druh", "UcetMD", "Sloupec", "SmerPlatby", "ZpusobUctovani", "SpecSym", "KonSym"})
        Pole(t, name)->OnValidate = [this](TField *field) {
            // The changed field is passed on, which limits the checks to that field.
            // BankaPBeforePost passes null to the same routine to have the whole record checked.
            OverZadanePole(
                field, [this](TField *f) { ProvedKontrolyBankyP(f); }, TitulekPolozekBanky());
        };
    for (const char *name :
         {"DatumDPH", "TypDPH", "ZpracovatDPH", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"})
        Pole(t, name)->OnValidate = [this](TField *) { BankaPDPHValidate(); };
    // These rules write further fields, whose own rules then run in turn: Castka sets
    // CastkaVlastni, and VarSym can set DokladS, which may fill Druh and the amounts. A new
    // assignment in one rule can therefore start several others.
    Pole(t, "DatumDPH")->OnChange = [this](TField *) { BankaPDatumDPHChange(); };
    Pole(t, "ZaklDPHz")->OnChange = [this](TField *) { BankaPZaklDPHChange(true); };
    Pole(t, "ZaklDPHs")->OnChange = [this](TField *) { BankaPZaklDPHChange(false); };
    Pole(t, "Castka")->OnChange = [this](TField *) { BankaPCastkaChange(); };
    Pole(t, "CastkaVlastni")->OnChange = [this](TField *) { BankaPCastkaVlastniChange(); };
    Pole(t, "Druh")->OnChange = [this](TField *) { BankaPDruhChange(); };
    Pole(t, "DokladS")->OnChange = [this](TField *) { taBankaPDokladSChange(); };
    Pole(t, "VarSym")->OnChange = [this](TField *) { taBankaPVarSymChange(); };
}

// ---- calculated fields -------------------------------------------------------------------------

void TTabulkaBanky::taBankaPCalcFields(TDataSet *d) {
    // The save calls this method directly before it updates the paid amounts, so the signed
    // amounts below are more than display values. Without dmL the names from the registers stay
    // empty, while the amounts are still computed.
    TdmL *l = dmL();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto set = [d](const char *name, const QVariant &value) { Pole(d, name)->SetAsVariant(value); };

    // The item's own date goes before the statement's date, which stands in when the item has
    // none. The result is also the payment date written to the paid document.
    if (DnyPole(Pole(d, "KdyUcPripad")) != 0)
        set("CaKdyVystaveno", Pole(d, "KdyUcPripad")->AsVariant());
    else
        set("CaKdyVystaveno", HodnotaHlavickyBanky(*m_dm, "KdyVystaveno"));
    set("CaDoklad", SlozOznaceni(text("DoklRada"), text("DoklCislo")));
    const QVariantList adresa =
        l ? HodnotaRegistru(l->taAdresy, "Firma", text("Firma"), "Nazev;Prijmeni;Misto").toList()
          : QVariantList();
    // An address that is not found gives an empty list, so each index is tested and a missing part
    // becomes empty text.
    const auto a = [&adresa](int i) { return i < adresa.size() ? adresa[i].toString() : QString(); };
    set("CaFirmaNazev", SpojText(a(0), a(1), a(2)));
    const QString smer = text("SmerPlatby");
    set("CaSmerPlatbyNazev", smer == u"P"   ? QStringLiteral("příjem")
                             : smer == u"V" ? QStringLiteral("výdej")
                                            : QString());
    const QString uctovano = text("Uctovano");
    set("CaUctovanoNazev", uctovano == u"A"   ? QStringLiteral("Ano")
                           : uctovano == u"R" ? QStringLiteral("Ručně")
                           : uctovano == u"N" ? QStringLiteral("Ne")
                                              : QString());
    // Tells an item without VAT data from one whose amounts are zero. With all the amounts null
    // the total is null; with ZaklDPHz 100, DPHz 21 and the rest null it is 121, as a null adds 0.
    bool vyplneno = false;
    long double celkem = 0;
    for (const char *name : kBankaPCastkyDPH) {
        vyplneno = vyplneno || !Pole(d, name)->IsNull();
        celkem += Pole(d, name)->AsFloat();
    }
    set("CaCelkemV", vyplneno ? QVariant(double(RoundEx(-2, celkem))) : QVariant());
    set("CaNazevDruhu",
        l ? HodnotaRegistru(l->taDruhy, "Druh", text("Druh"), "Nazev").toString() : QString());
    set("CaZpusUctNazev", NazevZpusobuUctovani(text("ZpusobUctovani")));
    set("CaNazevSloupce",
        l ? HodnotaRegistru(l->taSloupce, "Sloupec", text("Sloupec"), "Nazev").toString() : QString());

    // What the item adds to the paid amounts of its paid document.
    double u = 0, faktorMeny = 0;
    const QVariantList pzz =
        text("DoklSRada").isEmpty()
            ? QVariantList()
            : HodnotaRegistru(m_dm->taPZZ, "DoklSRada;DoklSCislo",
                              QVariantList{text("DoklSRada"), text("DoklSCislo")}, "SmerPlatby;Mena")
                  .toList();
    double castkaMeny = Pole(d, "Castka")->AsFloat();
    // A paid document that is not named or not found gives no pair of values. Both factors then
    // stay 0 and the item adds nothing to any paid amount.
    if (pzz.size() == 2) {
        // A payment in the document's own direction adds to what is paid, one in the opposite
        // direction takes from it. For a document with P, an item P of 500 counts as 500 and an
        // item V of 500 as -500.
        u = pzz[0].toString() == smer ? 1 : -1;
        const QString mena = pzz[1].toString();
        // The paid amount is kept in the paid document's currency. If that is the currency of the
        // statement's series, Castka is used; if it equals MenaCizi, CastkaCizi is. For a EUR
        // document paid from a CZK series with Castka 500, MenaCizi EUR and CastkaCizi 20, the
        // signed amount is 20. With neither match faktorMeny stays 0, while CaCastkaVlastniZn
        // still counts the home amount.
        if (mena == MenaRady(text("DoklRada"))) {
            faktorMeny = u;
        } else if (mena == text("MenaCizi")) {
            faktorMeny = u;
            castkaMeny = Pole(d, "CastkaCizi")->AsFloat();
        }
    }
    set("CaCastkaVlastniZn", Pole(d, "CastkaVlastni")->AsFloat() * u);
    set("CaCastkaZn", castkaMeny * faktorMeny);

    // Rates and their labels follow the item's VAT date, not the date of the statement or of the
    // payment. The tax offered for a base uses these rates.
    const TSazbyDPH sazby = SazbyDPHKDatu(TDateTime(DnyPole(Pole(d, "DatumDPH"))));
    set("CaSazbaDPHz", sazby.Zakladni);
    set("CaSazbaDPHs", sazby.Snizena);
    set("CaOznDPHz", sazby.OznZakladni);
    set("CaOznDPHs", sazby.OznSnizena);
    set("CaOznDPH0", sazby.OznNulova);
    set("CaNazevTypuDPH",
        l ? HodnotaRegistru(l->taSDph, "TypDPH", text("TypDPH"), "Nazev").toString().left(20) : QString());
}

// ---- values offered ----------------------------------------------------------------------------

void TTabulkaBanky::VychoziHodnotaBankyP(TField *field, QVariant &value) {
    TdmL *l = dmL();
    TDataSet *d = m_dm->taBankaP;
    // The present value is the starting offer, so a field without a rule below, or one whose
    // condition fails, is offered what it already holds.
    value = field->Value();
    if (!l)
        return;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const QString name = field->FieldName();
    const auto zDruhu = [&](const char *result) {
        return HodnotaRegistru(l->taDruhy, "Druh", text("Druh"), result).toString();
    };
    // The paid document's designation is offered as ParZnak unless one of the accounts is an
    // advance account. Accounts are compared by their first three characters: 324001 on the item
    // matches 324100 in the firm's settings, and the present ParZnak is then kept.
    if (name == u"ParZnak") {
        const auto zalohovy = [&](const char *ucet) {
            const QString su = text(ucet).left(3);
            // An empty account or a closed firm table counts as no advance account, so DokladS is
            // still offered.
            if (su.isEmpty() || !l->taFirma->Active())
                return false;
            for (const char *zaloha : {"UcetZalohyPrijate", "UcetZalohyPoskytnute"})
                if (l->taFirma->FieldByName(QLatin1String(zaloha))->AsString().left(3) == su)
                    return true;
            return false;
        };
        if (!zalohovy("UcetMD") && !zalohovy("UcetD"))
            value = text("DokladS");
    } else if (name == u"Text") {
        value = Pole(d, "CaNazevDruhu")->AsString();
    } else if (name == u"TypDPH") {
        // Without a VAT date the type is offered empty, in line with the date rule, which clears
        // the type when the date is removed.
        value = DnyPole(Pole(d, "DatumDPH")) > 0 ? zDruhu("TypDPH") : QString();
    } else if (name == u"DPHz" || name == u"DPHs") {
        const bool zakladni = name == u"DPHz";
        const double zaklad = Pole(d, zakladni ? "ZaklDPHz" : "ZaklDPHs")->AsFloat();
        // A zero base leaves the present tax as the offer, so a tax typed without a base is not
        // replaced by zero.
        if (zaklad != 0)
            value = DPHZeZakladuZaok(Pole(d, zakladni ? "CaSazbaDPHz" : "CaSazbaDPHs")->AsFloat(), zaklad);
    } else if (name == u"CastkaVlastni") {
        value = Pole(d, "CaCelkemV")->Value();
    } else if (name == u"SmerPlatby") {
        value = zDruhu("SmerPlatby");
    } else if (name == u"Sloupec") {
        value = zDruhu("Sloupec");
    }
}

// ---- record check ------------------------------------------------------------------------------

bool TTabulkaBanky::ChybyBankyP(TCheckList &errors, TField *field, bool kontrola) {
    TdmL *l = dmL();
    // False means that no error was added, which covers the case where no check could be made at
    // all. Callers cannot tell the two apart from the result.
    if (!l || !TdmL::JeFirmaOtevrena() || !kontrola)
        return false;
    // The list may already hold lines from other checks, so the result compares its length before
    // and after instead of testing whether it is empty.
    const std::size_t pred = errors.size();
    TDataSet *d = m_dm->taBankaP;
    int count = 0;
    // Required fields are tested for the whole record, not while a single field is being entered,
    // when the others may still be waiting to be filled in.
    if (field == nullptr)
        for (const char *name : {"Druh", "KdyUcPripad"})
            TdmL::KontrolaVyplneni(Pole(d, name), errors, count);
    for (const char *name : {"VarSym", "SpecSym", "KonSym"})
        KontrolaCislic(d, field, name, "BP01", errors);
    KontrolaDruhu(d, field, "BP02", errors);
    KontrolaSmeru(d, field, "BP03", true, errors);
    KontrolaSmeruDleDruhu(d, field, "BP04", errors);
    KontrolaUctuASloupce(errors, d, field, count, false, {"BP05", "BP06", "BP07", "BP08"});
    KontrolaZpusobuUctovani(d, field, "BP09", false, errors);
    return errors.size() > pred;
}

bool TTabulkaBanky::VarovaniBankyP(TCheckList &warnings, TField *field, bool kontrola) {
    TdmL *l = dmL();
    // Warnings weigh several fields against each other, so they are left for the check of the
    // whole record; with a single field given, nothing is added.
    if (!l || !TdmL::JeFirmaOtevrena() || field)
        return false;
    const std::size_t pred = warnings.size();
    TDataSet *d = m_dm->taBankaP;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&warnings, d](const char *code, const QString &message, const char *name) {
        warnings.push_back(CheckLine(code, message, Pole(d, name)));
    };
    const double datumDPH = DnyPole(Pole(d, "DatumDPH"));
    const bool zpracovat = Pole(d, "ZpracovatDPH")->AsBoolean();
    QString zprava;
    // The text comes back through zprava, and the line is tied to DatumDPH, although the record
    // type and the processing flag take part in the check too.
    if (KontrolaDruhuDPH(text("Druh"), zpracovat, zprava, TDateTime(datumDPH)))
        add("BV01", zprava, "DatumDPH");
    if (zpracovat) {
        const bool vydaj = text("SmerPlatby") == u"V";
        const QString rozdil =
            QStringLiteral("Daň neodpovídá základu daně v sazbě %1 (větší rozdíl, než jaký vzniká "
                           "výpočtem z ceny s daní a zaokrouhlením).");
        // The two rates are tested separately with the same code and differ in the label put into
        // the text, so one item can give two BV02 lines.
        if (DPHMimoToleranci(true, vydaj, TDateTime(datumDPH), Pole(d, "ZaklDPHz")->AsFloat(),
                             Pole(d, "DPHz")->AsFloat()))
            add("BV02", rozdil.arg(text("CaOznDPHz")), "DPHz");
        if (DPHMimoToleranci(false, vydaj, TDateTime(datumDPH), Pole(d, "ZaklDPHs")->AsFloat(),
                             Pole(d, "DPHs")->AsFloat()))
            add("BV02", rozdil.arg(text("CaOznDPHs")), "DPHs");
    }
    if (datumDPH > 0) {
        QString seznam;
        if (KontrolaRadkuPriznaniDPH(text("TypDPH"), Pole(d, "ZaklDPHz"), Pole(d, "DPHz"),
                                     TDateTime(datumDPH), Pole(d, "ZaklDPHs"), Pole(d, "DPHs"),
                                     Pole(d, "BezDane"), seznam))
            add("BV03",
                QStringLiteral(
                    "Vyplnění údajů DPH neodpovídá zadanému typu DPH. U typu %1 se nezadává %2. Vyplňte "
                    "jen údaje, které mají uveden řádek přiznání v seznamu typů DPH.")
                    .arg(text("TypDPH"), seznam),
                "TypDPH");
    }
    // Castka is in the currency of the statement's series. A zero in a foreign-currency series
    // gives BV04 here and, when kontrola is set, BV07 further down as well, each pointing at a
    // different field.
    const bool nulova = Pole(d, "Castka")->AsFloat() == 0;
    if (nulova && MenaRady(text("DoklRada")) != DomaciMena())
        add("BV04",
            QStringLiteral(
                "Nezadaná částka v cizí měně. U dokladové řady s cizí měnou zadejte částku v cizí měně "
                "(pokud není viditelná, vyberte pohled s cizí měnou nebo upravte pohled F5)."),
            "Castka");
    // An item that pays a document should not carry the VAT flag, with or without a VAT date. For
    // other items the flag and the date have to go together: a date without the flag, or the flag
    // without a date, gives BV06. BankaPDatumDPHChange sets the flag by the same rule.
    if (!text("DokladS").isEmpty()) {
        if (zpracovat)
            add("BV05",
                QStringLiteral(
                    "Nastaven příznak \"Zahrnout do zpracování DPH\" u úhrady pohledávky nebo závazku. "
                    "Zrušte příznak zpracování DPH (informace o DPH by měla být u uhrazované pohledávky "
                    "nebo závazku)."),
                "ZpracovatDPH");
    } else if (zpracovat != (datumDPH > 0)) {
        add("BV06",
            QStringLiteral(
                "Příznak \"Zahrnout do zpracování DPH\" neodpovídá nastavení data DPH. U zdanitelných "
                "plnění příznak nastavte, u záznamů bez DPH zrušte."),
            "ZpracovatDPH");
    }
    if (kontrola && nulova)
        add("BV07", QStringLiteral("Nulová častka."), "CastkaVlastni");
    return warnings.size() > pred;
}

bool TTabulkaBanky::KontrolyBankyP(TCheckList &errors, TCheckList &warnings, TField *field) {
    // Both lists are filled through callbacks with kontrola set to true, so the zero-amount
    // warning is active on this path.
    return KontrolyZaznamu(
        errors, warnings, field, [this](TCheckList &l, TField *f) { return ChybyBankyP(l, f, true); },
        [this](TCheckList &l, TField *f) { return VarovaniBankyP(l, f, true); });
}

bool TTabulkaBanky::ProvedKontrolyBankyP(TField *field) {
    return ProvedKontrolyZaznamu([&](TCheckList &e, TCheckList &w) { return KontrolyBankyP(e, w, field); });
}

void TTabulkaBanky::BankaPDPHValidate() {
    // Guards the VAT fields against changes in a closed VAT period. Items not marked for VAT
    // processing pass freely, and so do values set while the dataset is neither in edit, in insert
    // nor in key search.
    const TDataSetState state = m_dm->taBankaP->State();
    TdmL *l = dmL();
    if (!l || (state != dsEdit && state != dsInsert && state != dsSetKey) ||
        !Pole(m_dm->taBankaP, "ZpracovatDPH")->AsBoolean())
        return;
    // The VAT date the item had before this edit: a closed period holds it too.
    const QVariantList puvodni = m_dm->RadekPredEditaci(m_dm->taBankaP).toList();
    TField *datum = Pole(m_dm->taBankaP, "DatumDPH");
    TDateTime drivejsi;
    // A new item, or one that had no VAT date, has nothing to protect from before the edit, so day
    // zero is passed for the earlier date.
    if (puvodni.isEmpty() || !fieldconv::ToDateTime(puvodni[datum->Index()], drivejsi))
        drivejsi = TDateTime(0);
    // Both dates go into the test: looking at the new one alone would let an item be moved out of
    // a closed period by retyping its date.
    if (!l->MimoObdobiDPH(drivejsi, TDateTime(DnyPole(datum))))
        return;
    const auto obdobi = [l](const char *name) {
        return l->taFirma->FieldByName(QLatin1String(name))->AsString();
    };
    ShowNesrovnalostiList(
        TitulekPolozekBanky(),
        {CheckLine("BP10",
                   QStringLiteral("Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum "
                                  "DPH nebo změňte zpracovávané období DPH %1 - %2 v nastavení "
                                  "firmy).")
                       .arg(obdobi("ObdobiDPHOd"), obdobi("ObdobiDPHDo")),
                   datum)});
    // The list has already told the user why, so the silent EAbort stops the change without a
    // second message.
    throw EAbort();
}

// ---- field rules -------------------------------------------------------------------------------

void TTabulkaBanky::BankaPDatumDPHChange() {
    TDataSet *d = m_dm->taBankaP;
    if (DnyPole(Pole(d, "DatumDPH")) != 0) {
        // Writing 0 into a base triggers its change rule, which would go on to compute the tax.
        // The flag makes BankaPZaklDPHChange return at once, and the rollback object restores its
        // former value even if an assignment throws.
        const QScopedValueRollback<bool> nulovani(m_stav.PNulovani, true);
        for (const char *name : kBankaPCastkyDPH)
            if (Pole(d, name)->IsNull())
                Pole(d, name)->SetAsFloat(0);
        // When the item pays a document, the VAT belongs to that document, so the flag stays off
        // in spite of the date.
        Pole(d, "ZpracovatDPH")->SetAsBoolean(Pole(d, "DokladS")->AsString().isEmpty());
        return;
    }
    Pole(d, "TypDPH")->Clear();
    // The base comes before its tax in the list, so a tax that the base's change rule might write
    // is cleared by the next step. PNulovani is not needed here.
    for (const char *name : kBankaPCastkyDPH)
        Pole(d, name)->Clear();
    Pole(d, "ZpracovatDPH")->SetAsBoolean(false);
}

void TTabulkaBanky::BankaPZaklDPHChange(bool zakladni) {
    TDataSet *d = m_dm->taBankaP;
    if (m_stav.PNulovani)
        return;
    DPHZeZakladu(d, zakladni);
}

void TTabulkaBanky::BankaPCastkaChange() {
    TdmL *l = dmL();
    if (!l)
        return;
    const QString mena = MenaRady(Pole(m_dm->taBankaP, "DoklRada")->AsString());
    // In a home-currency series no exchange rate is involved, and the own amount is handled
    // without reading the statement's header.
    if (mena == DomaciMena()) {
        CastkaDomaciMeny(m_dm->taBankaP, "Castka", "CastkaVlastni");
        return;
    }
    // The rate comes from the statement, not from the item, and through HodnotaHlavickyBanky, so a
    // rate just typed in the unsaved header is used already. If the conversion fails,
    // CastkaVlastni keeps its value and the user sees the reason.
    const QVariant kurz = HodnotaHlavickyBanky(*m_dm, "Kurz"), kurzMn = HodnotaHlavickyBanky(*m_dm, "KurzMn");
    QString zprava;
    double vysledek = 0;
    if (l->PrepocetMeny(mena, kurzMn.toInt(), zprava, vysledek, Pole(m_dm->taBankaP, "Castka")->AsFloat(),
                        kurz.toDouble()))
        Pole(m_dm->taBankaP, "CastkaVlastni")->SetAsFloat(vysledek);
    else
        MsgWarning(TitulekPolozekBanky(), zprava);
}

void TTabulkaBanky::BankaPCastkaVlastniChange() {
    if (!TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = m_dm->taBankaP;
    // The focus moves when the data module's rule returns true; without an open firm the rule is
    // not asked at all.
    if (m_dm->CastkaVlastniZmenena(d, TitulekPolozekBanky()))
        TOknoBanky().Zaostri(Pole(d, "Castka"), true);
}

void TTabulkaBanky::BankaPDruhChange() {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = m_dm->taBankaP;
    const QString druh = Pole(d, "Druh")->AsString();
    const auto zDruhu = [&](const char *result) {
        return HodnotaRegistru(l->taDruhy, "Druh", druh, result).toString();
    };
    // Runs before the tests below, so the values that depend on Druh are set for new items and for
    // firms without VAT as well.
    m_dm->NastavPodleDruhu(d);
    // The VAT type is changed here for an item in edit, not for one being inserted;
    // VychoziHodnotaBankyP offers it from the same register.
    if (d->State() != dsEdit || !JePlatceDPH() || TdmL::JeDomacnost())
        return;
    const QString typDPH = zDruhu("TypDPH");
    if (typDPH == Pole(d, "TypDPH")->AsString())
        return;
    // With DotazyPoli off the question is skipped and the type is taken over without asking, so a
    // run without a user is not held up. With it on, an answer other than Yes keeps the present
    // type.
    if (m_dm->DotazyPoli &&
        MsgQuestion(TitulekPolozekBanky(), QStringLiteral("Nastavit typ DPH podle druhu účtování?"),
                    mb::YESNO) != IDYES)
        return;
    Pole(d, "TypDPH")->SetAsString(typDPH);
    TOknoBanky().Zaostri(Pole(d, "Druh"), true);
}
