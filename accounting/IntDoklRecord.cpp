// The internal document record of dmC (taIntDokl, CINTDOKL.DB): its calculated fields, the
// values offered for its fields, the field-change rules and the record check with its VAT rules.

#include "accounting/AccountingProviders.h"
#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/IntDoklTable.h"
#include "accounting/IntDoklWindow.h"
#include "accounting/RecordChecks.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/StoreEvents.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FieldConvert.h"
#include "platform/db/TDataSource.h"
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
#include "system/SystemApp.h"
#include "system/Users.h"

#include <cmath>

namespace {

// Derives the display columns of an internal document record, offers values for its fields, reacts
// to edits and checks the record for errors and warnings. PripravPoleIntDokl adds the calculated
// fields and ties the handlers to the fields, so it has to run before the rest can work. A change
// rule writes further fields, whose own rules run in turn; m_nulovani holds back the one that
// would overwrite an entered VAT. The checks append coded lines to the caller's lists, and a null
// field means the whole record. Register lookups go through dmL(), which may be null. The array
// order, base, VAT, base, VAT, untaxed, is relied on by index.
const char *const kCastkyDPHIntDokl[] = {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane"};

} // namespace

// ---- the caption ------------------------------------------------------------------------------

QString TTabulkaIntDokl::TitulekIntDokl() {
    return QStringLiteral("Interní doklady");
}

// ---- fields -----------------------------------------------------------------------------------

void TTabulkaIntDokl::PripravPoleIntDokl() {
    // The calculated fields are added before anything below is bound, because the format loop
    // fetches CaCelkemV by name.
    TFTable *t = this;
    // The widths are tied to IntDoklCalcFields, which cuts CaFirmaJmeno to 30 characters and
    // CaFirmaNazev to 50; change both places together.
    for (const char *name : {"CaNazevDruhu", "CaNazevSloupce", "CaFirmaJmeno", "CaFirmaMisto"})
        AddCalcField(t, ftString, QLatin1String(name), 30);
    AddCalcField(t, ftString, QStringLiteral("CaMena"), 3);
    AddCalcField(t, ftString, QStringLiteral("CaSmerPlatbyNazev"), 12);
    AddCalcField(t, ftString, QStringLiteral("CaNazevTypuDPH"), 22);
    AddCalcField(t, ftString, QStringLiteral("CaFirmaNazev"), 50);
    AddCalcField(t, ftString, QStringLiteral("CaFirmaICO"), 8);
    AddCalcField(t, ftString, QStringLiteral("CaFirmaDIC"), 14);
    AddCalcField(t, ftString, QStringLiteral("CaZpusUctNazev"), 12);
    AddCalcField(t, ftString, QStringLiteral("CaUctovanoNazev"), 15);
    for (const char *name : {"CaCelkemV", "CaCastkaPrijem", "CaCastkaVydej", "CaCastkaPS",
                             "CaCastkaVlastniZn", "CaCastkaZn", "CaSazbaDPHz", "CaSazbaDPHs"})
        AddCalcField(t, ftFloat, QLatin1String(name), 0);
    for (const char *name : {"CaOznDPHz", "CaOznDPHs", "CaOznDPH0"})
        AddCalcField(t, ftString, QLatin1String(name), 6);
    // Castka is a stored field and CaCelkemV a calculated one. The cast gives null for a field
    // that is not numeric, which is then skipped. The format affects only how the amount is shown,
    // so rounding has to happen where the value is computed.
    for (const char *name : {"Castka", "CaCelkemV"})
        if (auto *amount = qobject_cast<TNumericField *>(Pole(t, name)))
            amount->SetDisplayFormat(QStringLiteral("#0.00"));

    // The member pointer is captured by value, because the handler outlives this method and its
    // parameters.
    const auto change = [t, this](const char *name, void (TTabulkaIntDokl::*rule)()) {
        Pole(t, name)->OnChange = [this, rule](TField *) { (this->*rule)(); };
    };
    change("Doklad", &TTabulkaIntDokl::IntDoklDokladChange);
    change("DokladS", &TTabulkaIntDokl::IntDoklDokladSChange);
    change("VarSym", &TTabulkaIntDokl::IntDoklVarSymChange);
    change("Druh", &TTabulkaIntDokl::IntDoklDruhChange);
    change("Castka", &TTabulkaIntDokl::IntDoklCastkaChange);
    change("DatumDPH", &TTabulkaIntDokl::IntDoklDatumDPHChange);
    // Both bases share one rule; the flag picks the pair, true for ZaklDPHz with DPHz and false
    // for ZaklDPHs with DPHs.
    Pole(t, "ZaklDPHz")->OnChange = [this](TField *) { IntDoklZaklDPHChange(true); };
    Pole(t, "ZaklDPHs")->OnChange = [this](TField *) { IntDoklZaklDPHChange(false); };
    // KdyUcPripad follows KdyVystaveno at each change, so a different date entered there earlier
    // is overwritten, and clearing the one clears the other.
    Pole(t, "KdyVystaveno")->OnChange = [this](TField *vystaveno) {
        if (DnyPole(vystaveno) != 0)
            Pole(this, "KdyUcPripad")->SetAsDateTime(vystaveno->AsDateTime());
        else
            Pole(this, "KdyUcPripad")->Clear();
    };
    // Each of these fields is checked by itself as it is entered. Castka is not among them, so its
    // own comparison with the VAT parts waits for the check of the whole record.
    for (const char *name : {"Doklad", "VarSym", "Druh", "ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane",
                             "TypDPH", "ZpusobUctovani", "Sloupec", "UcetMD", "UcetD"})
        Pole(t, name)->OnValidate = [this](TField *field) {
            OverZadanePole(
                field, [this](TField *f) { ProvedKontrolyIntDokl(f); }, TitulekIntDokl());
        };
    for (const char *name : {"DatumDPH", "ZpracovatDPH"})
        Pole(t, name)->OnValidate = [this](TField *) { IntDoklDPHValidate(); };
}

// Fills the calculated fields of d from its stored fields and the registers. Without the register
// module the lookups yield empty values instead of failing. The results are more than display:
// VychoziHodnotaIntDokl offers CaNazevDruhu and CaCelkemV as values, and warning CW06 compares
// CaCelkemV with the amount.
void TTabulkaIntDokl::IntDoklCalcFields(TDataSet *d) {
    TdmL *l = dmL();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto set = [d](const char *name, const QVariant &value) { Pole(d, name)->SetAsVariant(value); };
    const QString druh = text("Druh");
    const QString smer = text("SmerPlatby");
    const double castka = Pole(d, "Castka")->AsFloat();

    set("CaNazevDruhu", l ? HodnotaRegistru(l->taDruhy, "Druh", druh, "Nazev") : QVariant());
    set("CaMena", MenaRady(text("DoklRada")));
    // The total stays empty while all five parts are empty, but a single entered zero makes it 0.
    // A base of 100 with a VAT of 21 and the rest empty gives 121. Rounding is done once, on the
    // finished sum.
    bool vyplneno = false;
    long double celkem = 0;
    for (const char *name : kCastkyDPHIntDokl) {
        vyplneno = vyplneno || !Pole(d, name)->IsNull();
        celkem += Pole(d, name)->AsFloat();
    }
    set("CaCelkemV", vyplneno ? QVariant(double(RoundEx(-2, celkem))) : QVariant());
    set("CaSmerPlatbyNazev", smer == u"P"   ? PadBlanks(QStringLiteral("příjem"))
                             : smer == u"V" ? PadBlanks(QStringLiteral("výdej"))
                                            : QString());
    set("CaNazevSloupce",
        l ? HodnotaRegistru(l->taSloupce, "Sloupec", text("Sloupec"), "Nazev") : QVariant());

    // Income, expense and opening state count only in the books without double entry.
    for (const char *name : {"CaCastkaPrijem", "CaCastkaVydej", "CaCastkaPS"})
        Pole(d, name)->Clear();
    // The three columns were cleared just above, so they stay empty when this condition fails and
    // no earlier content is left in them.
    if (l && TdmL::JeFirmaOtevrena() && !TdmL::JePodvojne())
        CastkyPrijmuAVydeje(d, castka, l->JeDruhPS(druh));

    const QString plneni =
        l ? HodnotaRegistru(l->taSDph, "TypDPH", text("TypDPH"), "Plneni").toString() : QString();
    // An empty name is stored as an empty string without padding, so a document with no VAT type
    // shows a blank column.
    const QString nazevPlneni = NazevPlneni(plneni);
    set("CaNazevTypuDPH", nazevPlneni.isEmpty() ? QString() : PadBlanks(nazevPlneni));

    // The values come back in the order of the names in this string, and the calls of a() below
    // address them by position: 0 is Nazev, 2 is Misto, 7 is DIC. Inserting or moving a name means
    // renumbering those calls.
    const QVariantList adresa =
        l ? HodnotaRegistru(l->taAdresy, "Firma", text("Firma"),
                            "Nazev;Prijmeni;Misto;Titul;KrestniJmeno;ZaPrijmenim;ICO;DIC")
                .toList()
          : QVariantList();
    // An index beyond the list gives an empty string, so an empty lookup result blanks all the
    // firm columns instead of reading out of range.
    const auto a = [&adresa](int i) { return i < adresa.size() ? adresa[i].toString() : QString(); };
    set("CaFirmaNazev", SpojText(a(0), a(1), a(2)).left(50));
    set("CaFirmaJmeno", SlozJmeno(a(3), a(4), a(1), a(5)).left(30));
    set("CaFirmaMisto", a(2));
    set("CaFirmaICO", a(6));
    set("CaFirmaDIC", a(7));
    NazvyUctovaniASazbyDPH(d);

    // How the amount counts on the paid document: signed by the directions, and in the paid
    // document's currency only when that is the home currency.
    double b = 0, a2 = 0;
    const QVariantList pzz =
        HodnotaRegistru(m_dm->taPZZ, "DoklSRada;DoklSCislo",
                        QVariantList{text("DoklSRada"), text("DoklSCislo")}, "SmerPlatby;Mena")
            .toList();
    // Both factors stay 0 unless a paid document was found and a series is filled in, so a
    // document that pays nothing shows 0 in both columns.
    if (pzz.size() == 2 && !text("DoklSRada").isEmpty()) {
        b = pzz[0].toString() == smer ? 1 : -1;
        // An amount of 500 with the same direction as the paid document, in the home currency,
        // gives 500 in both columns. With the opposite direction and a foreign currency it gives
        // -500 in CaCastkaVlastniZn and 0 in CaCastkaZn.
        a2 = pzz[1].toString().trimmed() == DomaciMena().trimmed() ? b : 0;
    }
    set("CaCastkaVlastniZn", castka * b);
    set("CaCastkaZn", castka * a2);
}

// ---- values offered for a field ---------------------------------------------------------------

void TTabulkaIntDokl::VychoziHodnotaIntDokl(TField *field, QVariant &value) {
    // Picks the value to offer by the field's name. When the registers are missing or no firm is
    // open, the caller's value is left untouched.
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = this;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const QString name = field->FieldName();
    const auto zDruhu = [&](const char *result) {
        return HodnotaRegistru(l->taDruhy, "Druh", text("Druh"), result).toString();
    };
    // The present content is the starting point, so a field without a rule below, or one whose
    // condition fails, is offered what it already holds.
    value = field->Value();
    if (name == u"ParZnak") {
        // An advance's pairing mark is the user's; an empty account is no advance account.
        const auto zalohovy = [&](const char *ucet) {
            // Accounts are compared by their first three characters, so 324100 matches a firm
            // setting of 324001.
            const QString su = text(ucet).left(3);
            // With the firm table closed no account counts as an advance account, and the mark is
            // then offered from DokladS.
            if (su.isEmpty() || !l->taFirma->Active())
                return false;
            for (const char *zaloha : {"UcetZalohyPrijate", "UcetZalohyPoskytnute"}) {
                const QString zal = l->taFirma->FieldByName(QLatin1String(zaloha))->AsString().left(3);
                if (!zal.isEmpty() && zal == su)
                    return true;
            }
            return false;
        };
        // One advance account on either side is enough to keep the mark as it is.
        if (!zalohovy("UcetMD") && !zalohovy("UcetD"))
            value = text("DokladS");
    } else if (name == u"Text") {
        value = Pole(d, "CaNazevDruhu")->Value();
    } else if (name == u"DatumDPH") {
        // A date is offered only to a VAT payer, for a kind that carries a VAT type, and when the
        // document pays no other one. Otherwise the present date stays.
        if (JePlatceDPH() && !zDruhu("TypDPH").isEmpty() && text("DokladS").isEmpty())
            value = Pole(d, "KdyUcPripad")->Value();
    } else if (name == u"TypDPH") {
        // Without a VAT date the offer is empty, even if a type is already filled in; this agrees
        // with IntDoklDatumDPHChange, which clears the type along with the date.
        value = DnyPole(Pole(d, "DatumDPH")) > 0 ? QVariant(zDruhu("TypDPH")) : QVariant();
    } else if (name == u"DPHz" || name == u"DPHs") {
        const bool zakladni = name == u"DPHz";
        // A zero or empty base leaves the VAT as it stands here, whereas IntDoklZaklDPHChange
        // clears the VAT when the base is emptied.
        const double zaklad = Pole(d, zakladni ? "ZaklDPHz" : "ZaklDPHs")->AsFloat();
        if (zaklad != 0)
            value = DPHZeZakladuZaok(Pole(d, zakladni ? "CaSazbaDPHz" : "CaSazbaDPHs")->AsFloat(), zaklad);
    } else if (name == u"Castka") {
        // The offer is empty when none of the VAT parts is filled, because CaCelkemV is then empty
        // too.
        value = Pole(d, "CaCelkemV")->Value();
    } else if (name == u"SmerPlatby") {
        value = zDruhu("SmerPlatby");
    } else if (name == u"Sloupec") {
        value = zDruhu("Sloupec");
    }
}

// ---- record check -----------------------------------------------------------------------------

bool TTabulkaIntDokl::ChybyIntDokl(TCheckList &errors, TField *field, bool kontrola) {
    // Collects the errors of one field or of the whole record. The kontrola flag switches only the
    // header, account and column checks; the VAT rules CI11 to CI16 depend on field being null,
    // whatever the flag says.
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return false;
    // The list may already hold lines from the caller, so the result compares sizes and tells
    // whether this call added any.
    const std::size_t pred = errors.size();
    TDataSet *d = this;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&errors, d](const char *code, const QString &message, const char *name) {
        errors.push_back(CheckLine(code, message, Pole(d, name)));
    };
    const bool cely = field == nullptr;
    const bool podvojne = TdmL::JePodvojne();
    int count = 0;

    if (kontrola) {
        // Druh is listed for this check only in books without double entry, and the last flag is
        // turned the same way.
        KontrolaZahlaviDokladu(errors, d, field, count,
                               {{"CI01", "CI02", "CI03", "CI04", "CI05", "CI06"},
                                QStringLiteral("ID"),
                                TOknoIntDokl().Existuje(),
                                {"KdyVystaveno", "KdyUcPripad"},
                                podvojne ? std::vector<const char *>{} : std::vector<const char *>{"Druh"},
                                false,
                                !podvojne});
        KontrolaUctuASloupce(errors, d, field, count, false, {"CI07", "CI08", "CI09", "CI10"});
    }

    if (cely) {
        // The VAT date decides whether the record is treated as taxable. With it a type and some
        // non-zero amount are required, without it no amount may remain, so CI13 and CI14 can
        // never be raised together.
        const bool datum = DnyPole(Pole(d, "DatumDPH")) > 0;
        const QString typ = text("TypDPH");
        bool nejakaCastka = false;
        // Zero counts as not filled here, unlike in CaCelkemV, so the zeros put in when a VAT date
        // is entered do not satisfy CI14. BezDane counts as well: 50 in it without a VAT date
        // raises CI13.
        for (const char *name : kCastkyDPHIntDokl)
            nejakaCastka = nejakaCastka || Pole(d, name)->AsFloat() != 0;
        if (datum && typ.isEmpty())
            add("CI11",
                QStringLiteral(
                    "Zadané datum DPH a nevyplněný typ DPH. Zadejte typ DPH (seznam možných hodnot "
                    "zobrazíte klávesou F12)."),
                "TypDPH");
        else if (datum && !ExistujeZaznam(l->taSDph, QStringLiteral("TypDPH"), typ))
            add("CI12",
                QStringLiteral(
                    "Typ DPH %1 není v seznamu typů DPH. Opravte typ DPH nebo jej doplňte do seznamu typů "
                    "DPH.")
                    .arg(typ),
                "TypDPH");
        if (!datum && nejakaCastka)
            add("CI13",
                QStringLiteral(
                    "Nezadané datum DPH a vyplněné informace o DPH. U zdanitelného plnění doplňte datum "
                    "DPH, u nezdanitelného plnění smažte informace o DPH."),
                "DatumDPH");
        if (datum && !nejakaCastka)
            add("CI14",
                QStringLiteral("Zadané datum DPH a nevyplněné informace o DPH. U zdanitelného plnění doplňte "
                               "informace o DPH, u nezdanitelného plnění smažte datum DPH."),
                "DatumDPH");
        // Absolute values let negative documents pass the same test, and they keep VAT amounts of
        // opposite signs from cancelling out. An amount of 100 with VAT of 80 and 30 compares 100
        // with 110 and is refused. Rounding both sides first keeps tiny binary differences from
        // raising the error.
        if (datum &&
            RoundEx(-2, std::fabs(Pole(d, "Castka")->AsFloat())) <
                RoundEx(-2, std::fabs(Pole(d, "DPHz")->AsFloat()) + std::fabs(Pole(d, "DPHs")->AsFloat())))
            add("CI15",
                QStringLiteral("Celková částka je menší než DPH. Zadejte DPH tak, aby částku nepřevyšovalo."),
                "Castka");
        if (datum && !typ.isEmpty() && text("TypDokladuS") != u"D") {
            const QString plneni = HodnotaRegistru(l->taSDph, "TypDPH", typ, "Plneni").toString();
            const QString smer = text("SmerPlatby");
            // Direction P accepts exactly U, while V accepts anything beginning with P or V, so V
            // with U raises CI16. Any other direction, including an empty one, passes.
            const bool souhlasi = smer == u"P"   ? plneni == u"U"
                                  : smer == u"V" ? plneni.startsWith(u'P') || plneni.startsWith(u'V')
                                                 : true;
            if (!souhlasi)
                add("CI16",
                    QStringLiteral(
                        "Typ DPH neodpovídá zadanému druhu (resp. typ plnění neodpovídá směru platby). "
                        "Uveďte typ DPH do souladu s druhem (resp. směrem platby)- u příjmu má být "
                        "uskutečněné plnění, u výdeje přijaté plnění nebo vrácení daně cizincům."),
                    "TypDPH");
        }
    }
    return errors.size() > pred;
}

// Collects warnings in the same way as ChybyIntDokl collects errors. The shared VAT warnings CW01
// to CW05 run for the whole record even when kontrola is false.
bool TTabulkaIntDokl::VarovaniIntDokl(TCheckList &warnings, TField *field, bool kontrola) {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return false;
    const std::size_t pred = warnings.size();
    TDataSet *d = this;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&warnings, d](const char *code, const QString &message, const char *name) {
        warnings.push_back(CheckLine(code, message, Pole(d, name)));
    };
    const bool cely = field == nullptr;
    const double datumDPH = DnyPole(Pole(d, "DatumDPH"));
    // The tolerance of at least 0.10 holds for both directions here.
    if (cely)
        m_dm->VarovaniDPHDokladu(warnings, d, true, true, {"CW01", "CW02", "CW03", "CW04", "CW05"});
    // The sum is compared only when there is a VAT date and a non-zero base, so a record with
    // BezDane alone is not compared. Types flagged Zahranicni are left out. Signs are dropped on
    // both sides, so -121 against a total of 121 raises nothing.
    if (kontrola && Kontrolovat(field, "Castka") && datumDPH > 0 &&
        (Pole(d, "ZaklDPHz")->AsFloat() != 0 || Pole(d, "ZaklDPHs")->AsFloat() != 0) &&
        !HodnotaRegistru(l->taSDph, "TypDPH", text("TypDPH"), "Zahranicni").toBool() &&
        JeRozdilAlesponJedna(std::fabs(Pole(d, "CaCelkemV")->AsFloat()),
                             std::fabs(Pole(d, "Castka")->AsFloat())))
        add("CW06",
            QStringLiteral("Celková částka neodpovídá součtu základů daně, DPH a nezdanitelného plnění. "
                           "Zkontrolujte zda chcete záznam takto ponechat."),
            "Castka");
    if (kontrola && cely && Pole(d, "Castka")->AsFloat() == 0)
        add("CW07", QStringLiteral("Nulová častka."), "Castka");
    return warnings.size() > pred;
}

// Hands both collectors over with kontrola switched on, so the header, account and amount checks
// are included.
bool TTabulkaIntDokl::KontrolyIntDokl(TCheckList &errors, TCheckList &warnings, TField *field) {
    return KontrolyZaznamu(
        errors, warnings, field, [this](TCheckList &l, TField *f) { return ChybyIntDokl(l, f, true); },
        [this](TCheckList &l, TField *f) { return VarovaniIntDokl(l, f, true); });
}

// The field handlers pass the edited field, which leaves out the whole-record VAT rules; those
// would otherwise complain while the record is still half filled.
bool TTabulkaIntDokl::ProvedKontrolyIntDokl(TField *field) {
    return ProvedKontrolyZaznamu([&](TCheckList &e, TCheckList &w) { return KontrolyIntDokl(e, w, field); });
}

// Bound to both DatumDPH and ZpracovatDPH, so the period is checked again when either of them
// changes.
void TTabulkaIntDokl::IntDoklDPHValidate() {
    m_dm->OverObdobiDPH(this, TitulekIntDokl(), "CI17");
}

// ---- field-change rules -----------------------------------------------------------------------

void TTabulkaIntDokl::IntDoklDatumDPHChange() {
    // Entering a date prepares the VAT fields, and clearing it removes all VAT data from the
    // record.
    TDataSet *d = this;
    if (DnyPole(Pole(d, "DatumDPH")) != 0) {
        // An empty base becoming 0 leaves a VAT already entered alone.
        const TObnovPriznak nulovani(m_nulovani, true);
        // The five amounts are passed by position from kCastkyDPHIntDokl. If DPHz holds 21 and its
        // base is empty, the base turning to 0 would run IntDoklZaklDPHChange and recompute the 21
        // from zero; m_nulovani, set until this block is left, makes that rule return at once.
        NulujPrazdneCastky(Pole(d, "DatumDPH"), Pole(d, "TypDPH"), Pole(d, kCastkyDPHIntDokl[0]),
                           Pole(d, kCastkyDPHIntDokl[1]), Pole(d, kCastkyDPHIntDokl[2]),
                           Pole(d, kCastkyDPHIntDokl[3]), Pole(d, kCastkyDPHIntDokl[4]));
        // The flag is set only when the document pays no other one. IntDoklDokladSChange applies
        // the same condition from the other side, so the two have to be changed together.
        Pole(d, "ZpracovatDPH")->SetAsBoolean(Pole(d, "DokladS")->AsString().isEmpty());
        return;
    }
    Pole(d, "TypDPH")->Clear();
    // No guard is needed here: emptying a base runs its rule, which merely clears the VAT that
    // this loop clears next.
    for (const char *name : kCastkyDPHIntDokl)
        Pole(d, name)->Clear();
    Pole(d, "ZpracovatDPH")->SetAsBoolean(false);
}

// Recomputes the VAT from its base and the rate in the calculated fields, replacing a VAT typed by
// hand. An empty base empties the VAT, while a base of 0 is still computed.
void TTabulkaIntDokl::IntDoklZaklDPHChange(bool zakladni) {
    if (m_nulovani)
        return;
    TDataSet *d = this;
    TField *zaklad = Pole(d, zakladni ? "ZaklDPHz" : "ZaklDPHs");
    TField *dph = Pole(d, zakladni ? "DPHz" : "DPHs");
    if (zaklad->IsNull())
        dph->Clear();
    else
        dph->SetAsFloat(DPHZeZakladuZaok(Pole(d, zakladni ? "CaSazbaDPHz" : "CaSazbaDPHs")->AsFloat(),
                                         zaklad->AsFloat()));
}

// Also runs when IntDoklDokladSChange fills in the amount. The window is asked for focus only if
// the shared partial payment rule returns true.
void TTabulkaIntDokl::IntDoklCastkaChange() {
    TDataSet *d = this;
    if (TdmL::JeFirmaOtevrena() && m_dm->DPHCastecnePlatbyZaznamu(d, Pole(d, "Castka"), TitulekIntDokl()))
        TOknoIntDokl().Zaostri(Pole(d, "Castka"), true);
}

// Carries the settings of the chosen kind over to the record, then its VAT type.
void TTabulkaIntDokl::IntDoklDruhChange() {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = this;
    const QString druh = Pole(d, "Druh")->AsString();
    const auto zDruhu = [&](const char *result) {
        return HodnotaRegistru(l->taDruhy, "Druh", druh, result).toString();
    };
    // The kind's own accounts: an internal document has no money account of a series.
    m_dm->NastavPodleDruhu(d, TdmC::TUctyDleDruhu::Vlastni);
    TypDPHZDruhu(d, druh, TitulekIntDokl(), m_dm->DotazyPoli);
    // Only a kind of the opening state writes its name over Text here; for other kinds the name is
    // merely offered by VychoziHodnotaIntDokl.
    if (l->JeDruhPS(druh))
        Pole(d, "Text")->SetAsString(zDruhu("Nazev"));
    TOknoIntDokl().Zaostri(Pole(d, "Druh"), true);
}

void TTabulkaIntDokl::IntDoklDokladChange() {
    if (m_dm->OznaceniDokladu().BezPravidla() || !dmL())
        return;
    // The callback holds okno by reference, so it is valid only while PravidloOznaceni runs and
    // must not be kept for later.
    const TOknoIntDokl okno;
    m_dm->PravidloOznaceni(this, TitulekIntDokl(),
                           [this, &okno] { okno.Zaostri(Pole(this, "Doklad"), true); });
}

// Splits the designation of the paid document into series and number, then takes over the text,
// firm and amount from the plan it names.
void TTabulkaIntDokl::IntDoklDokladSChange() {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return;
    TDataSet *d = this;
    const QString dokladS = Pole(d, "DokladS")->AsString();
    const QString caption = TitulekIntDokl();
    Pole(d, "ZpracovatDPH")->SetAsBoolean(DnyPole(Pole(d, "DatumDPH")) > 0 && dokladS.isEmpty());
    // The series and number are read back below, so this split has to come first. Note the
    // argument order: number before series, the reverse of NaPZ.
    l->OznaceniDokladuNaRaduACislo(Pole(d, "DokladS"), caption, Pole(d, "DoklSCislo"), Pole(d, "DoklSRada"));
    const QString doklSRada = Pole(d, "DoklSRada")->AsString();
    const QString doklSCislo = Pole(d, "DoklSCislo")->AsString();
    if (!dokladS.isEmpty()) {
        // The callback reads the current record of taPZ, so this work belongs inside NaPZ. When
        // prevzit is false nothing is taken over, and the partial payment VAT is skipped as well.
        m_dm->NaPZ(doklSRada, doklSCislo, [&] {
            const TdmC::TUhrazovanyDoklad pz = m_dm->UhrazovanyDoklad(d, caption);
            if (!pz.prevzit)
                return;
            const auto text = [this](const char *name) { return Pole(m_dm->taPZ, name)->AsString(); };
            Pole(d, "Text")->SetAsString(text("Text"));
            Pole(d, "Firma")->SetAsString(text("Firma"));
            // The currency of this document's own series is compared with that of the plan. When
            // they differ the amount is left to the user, yet the VAT step below still runs.
            if (MenaRady(Pole(d, "DoklRada")->AsString()) != text("Mena")) {
                MsgWarning(caption,
                           QStringLiteral("Měna pohledávky/závazku je jiná než je měna v dokladu úhrady, "
                                          "doplňte uhrazovanou částku ručně (ve vlastní měně i v měně "
                                          "pohledávky/závazku)."));
            } else if (Pole(d, "Castka")->AsFloat() == 0 && !pz.uhrazen) {
                // An amount already entered is kept, and a plan already paid offers none. A credit
                // note turns the sign: 500 left to pay becomes -500.
                Pole(d, "Castka")->SetAsFloat(double(RoundEx(-2, pz.dobropis ? -pz.kUhrade : pz.kUhrade)));
            }
            // Comes after the amount has been settled, because it is given the Castka field to
            // work with.
            m_dm->DPHCastecnePlatby(doklSRada, doklSCislo, Pole(d, "Castka"), TdmC::TPoleDPHPlatby::Z(d),
                                    caption);
        });
    }
    // Reached with an empty designation too, so the focus request does not depend on a plan being
    // found.
    TOknoIntDokl().Zaostri(Pole(d, "DokladS"), true);
}

// The shared rule decides through dalsi how the window is to be focused. As with Doklad, okno is
// held by reference and must not be used after the call.
void TTabulkaIntDokl::IntDoklVarSymChange() {
    const TOknoIntDokl okno;
    m_dm->PravidloVarSym(this, TitulekIntDokl(),
                         [this, &okno](bool dalsi) { okno.Zaostri(Pole(this, "VarSym"), dalsi); });
}
