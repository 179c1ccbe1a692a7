// The record check of the cash desk: the errors that stop a save, the warnings the user may
// accept, the check of a field as it is entered and the guard of the closed VAT period.

#include "accounting/CashRecordValues.h"
#include "accounting/CashWindow.h"
#include "accounting/DmC.h"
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

bool TdmC::ChybyPokladny(TCheckList &errors, TField *field, bool aktivni) {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena() || !aktivni)
        return false;
    const std::size_t pred = errors.size();
    TDataSet *d = taPokladna;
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

void KontrolaZahlaviDokladu(TCheckList &errors, TDataSet *d, TField *field, int &count,
                            const TKontrolaZahlavi &k) {
    TdmL *l = dmL();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&errors, d](const char *code, const QString &message, const char *name) {
        errors.push_back(CheckLine(code, message, Pole(d, name)));
    };
    if (field == nullptr) {
        for (const char *name : k.PovinnaPred)
            TdmL::KontrolaVyplneni(Pole(d, name), errors, count);
        KontrolaOznaceniDokladu(Pole(d, "Doklad"), Pole(d, "DoklRada"), Pole(d, "DoklCislo"), errors, count);
        for (const char *name : k.PovinnaPo)
            TdmL::KontrolaVyplneni(Pole(d, name), errors, count);
        if (text("Doklad").isEmpty())
            add(k.Kody[0],
                QStringLiteral(
                    "Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu dokladových řad. "
                    "Pro nové záznamy vyberte dokladovou řadu v obsahu, doklad se bude plnit "
                    "automaticky."),
                "Doklad");
    }
    if (Kontrolovat(field, "Doklad") && !text("Doklad").isEmpty() && k.OknoOtevreno) {
        TDataSource *rady = d->MasterSource();
        l->KontrolaRadyDokladu(errors, Pole(d, "Doklad"), k.Rada, rady == nullptr,
                               rady ? rady->DataSet() : nullptr);
    }
    if (Kontrolovat(field, "VarSym") && !IsDigitsOnly(text("VarSym")))
        add(k.Kody[1], QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."), "VarSym");
    const QString druh = text("Druh");
    if (Kontrolovat(field, "Druh") && !druh.isEmpty() &&
        !ExistujeZaznam(l->taDruhy, QStringLiteral("Druh"), druh))
        add(k.Kody[2],
            QStringLiteral("Chybný druh účtování %1. Opravte druh nebo jej doplňte do seznamu druhů.")
                .arg(druh),
            "Druh");
    const QString zpusob = text("ZpusobUctovani");
    if (Kontrolovat(field, "ZpusobUctovani") &&
        (zpusob.isEmpty() || !QStringLiteral("ANP?").contains(zpusob)))
        add(k.Kody[3],
            QStringLiteral("Chybný způsob účtování %1 (seznam možných hodnot zobrazíte klávesou F12).")
                .arg(zpusob),
            "ZpusobUctovani");
    const QString smer = text("SmerPlatby");
    if (Kontrolovat(field, "SmerPlatby")) {
        if ((k.PrazdnySmerChybou || !smer.isEmpty()) && smer != u"P" && smer != u"V")
            add(k.Kody[4],
                QStringLiteral("Chybný směr platby %1 (seznam možných hodnot zobrazíte klávesou F12).")
                    .arg(smer),
                "SmerPlatby");
        if (k.SmerDleDruhu && !druh.isEmpty() && text("TypDokladuS") != u"D" &&
            HodnotaRegistru(l->taDruhy, "Druh", druh, "SmerPlatby").toString() != smer)
            add(k.Kody[5],
                QStringLiteral(
                    "Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo zkontrolujte směr "
                    "platby v seznamu druhů."),
                "SmerPlatby");
    }
}

void KontrolaUctuDokladu(std::vector<TCheckLine> &errors, TDataSet *d, TField *field, int &count,
                         const std::array<const char *, 2> &kody) {
    TdmL *l = dmL();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&errors, d](const char *code, const QString &message, const char *name) {
        errors.push_back(CheckLine(code, message, Pole(d, name)));
    };
    if (field == nullptr && text("ZpusobUctovani") == u"A")
        for (const char *name : {"UcetMD", "UcetD"})
            TdmL::KontrolaVyplneni(Pole(d, name), errors, count);
    for (const char *name : {"UcetMD", "UcetD"}) {
        const QString ucet = text(name);
        if (!Kontrolovat(field, name) || ucet.isEmpty())
            continue;
        const QVariant pocetAU = HodnotaRegistru(l->taRozvrh, "Ucet", ucet, "PocetAU");
        if (!ExistujeZaznam(l->taRozvrh, QStringLiteral("Ucet"), ucet))
            add(kody[0],
                QStringLiteral("Účet %1 není v účtovém rozvrhu. Opravte účet nebo jej doplňte do účtového "
                               "rozvrhu.")
                    .arg(ucet),
                name);
        else if (pocetAU.toInt() != 0)
            add(kody[1],
                QStringLiteral(
                    "Použitý syntetický účet %1 bez analytiky. U účtů, které mají v účtovém rozvrhu "
                    "analytické účty, použijte analytický účet.")
                    .arg(ucet),
                name);
    }
}

void KontrolaUctuASloupce(TCheckList &errors, TDataSet *d, TField *field, int &count, bool sloupecVzdy,
                          const std::array<const char *, 4> &kody) {
    TdmL *l = dmL();
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&errors, d](const char *code, const QString &message, const char *name) {
        errors.push_back(CheckLine(code, message, Pole(d, name)));
    };
    const QString druh = text("Druh");
    const bool domacnost = TdmL::JeDomacnost();
    if (TdmL::JePodvojne()) {
        KontrolaUctuDokladu(errors, d, field, count, {kody[0], kody[1]});
    } else {
        const QString sloupec = text("Sloupec");
        if (Kontrolovat(field, "Sloupec") && !druh.isEmpty() &&
            HodnotaRegistru(l->taDruhy, "Druh", druh, "Sloupec").toString() != sloupec)
            add(kody[2],
                domacnost
                    ? QStringLiteral("Skupina příjmů a výdajů neodpovídá zadanému druhu. Zadejte znovu druh "
                                     "příjmů a výdajů, skupina se nastaví automaticky.")
                    : QStringLiteral(
                          "Sloupec deníku neodpovídá zadanému druhu. Zkontrolujte sloupec v seznamu "
                          "druhů, zadejte znovu druh účtování. Sloupec se nastaví automaticky."),
                "Sloupec");
        if ((sloupecVzdy || Kontrolovat(field, "Sloupec")) && !sloupec.isEmpty() &&
            !ExistujeZaznam(l->taSloupce, QStringLiteral("Sloupec"), sloupec))
            add(kody[3],
                domacnost
                    ? QStringLiteral("Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji "
                                     "doplňte do seznamu skupin.")
                    : QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej "
                                     "vyberte ze seznamu.")
                          .arg(sloupec),
                "Sloupec");
    }
}

bool TdmC::VarovaniPokladny(TCheckList &warnings, TField *field, bool kontrolaMeny) {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena())
        return false;
    const std::size_t pred = warnings.size();
    TDataSet *d = taPokladna;
    const auto text = [d](const char *name) { return Pole(d, name)->AsString(); };
    const auto add = [&warnings, d](const char *code, const QString &message, const char *name) {
        warnings.push_back(CheckLine(code, message, Pole(d, name)));
    };
    const bool cely = field == nullptr;
    if (cely)
        VarovaniDPHDokladu(warnings, d, text("SmerPlatby") == u"V", !Pole(d, "SlozenyDokl")->AsBoolean(),
                           {"CV01", "CV02", "CV03", "CV04", "CV05"});
    if (!kontrolaMeny)
        return warnings.size() > pred;
    const bool nulova = Pole(d, "Castka")->AsFloat() == 0;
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
    const double datumDPH = DnyPole(Pole(d, "DatumDPH"));
    const bool zpracovat = Pole(d, "ZpracovatDPH")->AsBoolean();
    QString zprava;
    if (KontrolaDruhuDPH(text("Druh"), zpracovat, zprava, TDateTime(datumDPH)))
        add(kody[0], zprava, "DatumDPH");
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

bool TdmC::KontrolyPokladny(TCheckList &errors, TCheckList &warnings, TField *field) {
    const bool chyby = ChybyPokladny(errors, field, true);
    const bool varovani = VarovaniPokladny(warnings, field, true);
    return chyby || varovani;
}

bool TdmC::ProvedKontrolyPokladny(TField *field) {
    const WaitCursor wait;
    TDataModules &seznamy = ZacniKontroly();
    return KontrolyPokladny(seznamy.Errors, seznamy.Warnings, field);
}

void TdmC::PokladnaDPHValidate(TField *field) {
    // The document's fields or those of one of its items.
    OverObdobiDPH(field->DataSet(), TitulekPokladny(), "CP11");
}

void TdmC::OverObdobiDPH(TDataSet *d, const QString &caption, const char *code) {
    const TDataSetState state = d->State();
    TdmL *l = dmL();
    if (!l || (state != dsEdit && state != dsInsert && state != dsSetKey))
        return;
    const QVariantList puvodni = RadekPredEditaci(d).toList();
    TField *datum = Pole(d, "DatumDPH");
    TDateTime drivejsi;
    if (puvodni.isEmpty() || !fieldconv::ToDateTime(puvodni[datum->Index()], drivejsi))
        drivejsi = TDateTime(0);
    if (!Pole(d, "ZpracovatDPH")->AsBoolean() || !l->MimoObdobiDPH(drivejsi, TDateTime(DnyPole(datum))))
        return;
    const auto obdobi = [l](const char *name) {
        return l->taFirma->FieldByName(QLatin1String(name))->AsString();
    };
    ShowNesrovnalostiList(
        caption, {CheckLine(code,
                            QStringLiteral("Nelze měnit údaje v uzavřeném období DPH. Zadejte povolené datum "
                                           "DPH nebo změňte zpracovávané období DPH %1 - %2 v nastavení "
                                           "firmy).")
                                .arg(obdobi("ObdobiDPHOd"), obdobi("ObdobiDPHDo")),
                            datum)});
    throw EAbort();
}
