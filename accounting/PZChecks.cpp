// The record checks of the receivables and payables: the errors that refuse a save or a typed
// value, the warnings the user may accept, and the guard of the closed VAT period.

#include "accounting/CashRecordValues.h"
#include "accounting/DmC.h"
#include "accounting/PZTable.h"
#include "accounting/PZWindow.h"
#include "accounting/RecordChecks.h"
#include "lib/NumberUtils.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"

#include <cmath>

namespace {

// Records of the invoice agendas are theirs to check, and nothing is checked without a unit.
bool BezKontroly(TDataSet *d) {
    const QString agenda = Pole(d, "Agenda")->AsString();
    return !dmL() || !TdmL::JeFirmaOtevrena() || agenda == u"PF" || agenda == u"VF";
}

} // namespace

// Appends errors to the list and returns true if this run added at least one. A null field means
// the whole record; otherwise the checks concern the one typed value. Without full, the only test
// left is the one for VAT on type Z at the end. The list is not cleared here; RunCheckPZ does
// that.
bool TTabulkaPZ::CheckPZ(TCheckList &errors, TField *field, bool full) {
    if (BezKontroly(this))
        return false;
    TdmL *l = dmL();
    const std::size_t pred = errors.size();
    const auto text = [this](const char *name) { return Pole(this, name)->AsString(); };
    const auto add = [&errors, this](const char *code, const QString &message, const char *name) {
        errors.push_back(CheckLine(code, message, Pole(this, name)));
    };
    const bool cely = field == nullptr;
    int count = 0;
    if (full) {
        // Required fields are demanded of the whole record alone: while one value is being typed,
        // the others may still be blank.
        if (cely) {
            for (const char *name : {"DokladS", "KdyVystaveno", "KdyUcPripad", "DatumSpl", "Druh"})
                TdmL::KontrolaVyplneni(Pole(this, name), errors, count);
            KontrolaOznaceniDokladu(Pole(this, "DokladS"), Pole(this, "DoklSRada"), Pole(this, "DoklSCislo"),
                                    errors, count);
        }
        const TOknoPZ okno;
        if (Kontrolovat(field, "DokladS") && okno.Existuje() && !text("DokladS").isEmpty())
            l->KontrolaRadyDokladu(errors, Pole(this, "DokladS"), QStringLiteral("PZ"),
                                   MasterSource() == nullptr, okno.RadyDokladu(this));
        for (const char *name : {"VarSym", "SpecSym", "KonSym"})
            KontrolaCislic(this, field, name, "PZ01", errors);
        const QString typ = text("TypDokladu");
        // The blank test must come first, because at(0) needs at least one character. Just that
        // first character is compared, with case: D passes, while X or a small d gives PZ02.
        if (Kontrolovat(field, "TypDokladu") && !typ.isEmpty() &&
            !QStringLiteral("DFJPZ").contains(typ.at(0)))
            add("PZ02",
                QStringLiteral("Chybný typ dokladu %1 (seznam možných hodnot zobrazíte klávesou F12).")
                    .arg(typ),
                "TypDokladu");
        const QString druh = text("Druh");
        KontrolaDruhu(this, field, "PZ03", errors);
        if (Kontrolovat(field, "SmerPlatby")) {
            const QString smer = text("SmerPlatby");
            KontrolaSmeru(this, field, "PZ04", true, errors);
            if (!druh.isEmpty()) {
                // Double entry compares only a kind that has a direction; the other books any kind.
                const QString smerDruhu = HodnotaRegistru(l->taDruhy, "Druh", druh, "SmerPlatby").toString();
                // A kind set to V on a record set to P is reported in both kinds of bookkeeping.
                // For a kind without a direction, double entry passes, while the other compares
                // the blank with P and reports PZ05.
                if ((!TdmL::JePodvojne() || !smerDruhu.isEmpty()) && smerDruhu != smer)
                    add("PZ05",
                        QStringLiteral("Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo "
                                       "zkontrolujte směr platby v seznamu druhů."),
                        "SmerPlatby");
            }
        }
        if (TdmL::JePodvojne()) {
            KontrolaZpusobuUctovani(this, field, "PZ06", true, errors);
            KontrolaUctuDokladu(errors, this, field, count, {"PZ07", "PZ08"});
        }
    }
    // Stands outside the full block, so the reduced check of a whole record runs it too. A VAT
    // date of 0 days counts as not entered.
    if (cely && text("TypDokladu") == u"Z" && DnyPole(Pole(this, "DatumDPH")) != 0)
        add("PZ09",
            QStringLiteral(
                "Zálohová faktura s DPH. U typu dokladu Z (zálohová faktura) nezadávejte informace o "
                "DPH."),
            "DatumDPH");
    return errors.size() > pred;
}

// Appends like CheckPZ and reports whether this run added a line. The first block weighs VAT,
// amounts and type against one another and needs the whole record; the bank, due date and zero
// amount warnings follow only when full is set.
bool TTabulkaPZ::CheckPZWarnings(TCheckList &warnings, TField *field, bool full) {
    if (BezKontroly(this))
        return false;
    TdmL *l = dmL();
    const std::size_t pred = warnings.size();
    const auto text = [this](const char *name) { return Pole(this, name)->AsString(); };
    // Rounded before comparing, so that a floating-point remainder, as in 0.1 + 0.2, does not
    // decide whether a warning appears.
    const auto castka = [this](const char *name) { return RoundEx(-2, Pole(this, name)->AsFloat()); };
    const auto add = [&warnings, this](const char *code, const QString &message, const char *name) {
        warnings.push_back(CheckLine(code, message, Pole(this, name)));
    };
    const bool cely = field == nullptr;
    const double datumDPH = DnyPole(Pole(this, "DatumDPH"));
    const bool zpracovat = Pole(this, "ZpracovatDPH")->AsBoolean();
    const QString typ = text("TypDokladu");
    if (cely) {
        QString zprava;
        if (KontrolaDruhuDPH(text("Druh"), zpracovat, zprava, TDateTime(datumDPH)))
            add("PW01", zprava, "DatumDPH");
        const bool vydaj = text("SmerPlatby") == u"V";
        const QString mimo =
            QStringLiteral("Daň neodpovídá základu daně v sazbě %1 (větší rozdíl, než jaký vzniká "
                           "výpočtem z ceny s daní a zaokrouhlením).");
        // Both rates report under PW02; the field and the rate label put into the message tell
        // them apart.
        if (DPHMimoToleranci(true, vydaj, TDateTime(datumDPH), Pole(this, "ZaklDPHz")->AsFloat(),
                             Pole(this, "DPHz")->AsFloat()))
            add("PW02", mimo.arg(text("CaOznDPHz")), "DPHz");
        if (DPHMimoToleranci(false, vydaj, TDateTime(datumDPH), Pole(this, "ZaklDPHs")->AsFloat(),
                             Pole(this, "DPHs")->AsFloat()))
            add("PW02", mimo.arg(text("CaOznDphs")), "DPHs");
        // Absolute values let negative records take the same test: a total of -121 with VAT of -21
        // passes, since 121 is not less than 21. A total of 100 with VAT of 80 and 30 is reported,
        // since 100 is less than 110.
        if (datumDPH != 0 &&
            std::fabs(castka("CelkemVlastni")) < std::fabs(castka("DPHz")) + std::fabs(castka("DPHs")))
            add("PW03",
                QStringLiteral("Celková částka je menší než DPH. Zadejte DPH tak, aby částku nepřevyšovalo."),
                "CelkemVlastni");
        QString seznam;
        if (datumDPH != 0 &&
            KontrolaRadkuPriznaniDPH(text("TypDPH"), Pole(this, "ZaklDPHz"), Pole(this, "DPHz"),
                                     TDateTime(datumDPH), Pole(this, "ZaklDPHs"), Pole(this, "DPHs"),
                                     Pole(this, "BezDane"), seznam))
            add("PW04",
                QStringLiteral(
                    "Vyplnění údajů DPH neodpovídá zadanému typu DPH. U typu %1 se nezadává %2. Vyplňte "
                    "jen údaje, které mají uveden řádek přiznání v seznamu typů DPH.")
                    .arg(text("TypDPH"), seznam),
                "TypDPH");
        if (typ == u"D" && castka("CelkemVlastni") > 0)
            add("PW05",
                QStringLiteral(
                    "Kladná částka u dobropisu. U typu dokladu D (dobropis) zadejte částku i údaje DPH "
                    "záporně."),
                "CelkemVlastni");
        // Reports a VAT date without the flag as well as the flag without a date. Slovak VAT is
        // left out because there taPZDatumDPHChange turns the flag off for an expense that does
        // have a date.
        if (typ != u"Z" && typ != u"P" && !l->DPHSlovensko() && (datumDPH != 0) != zpracovat)
            add("PW06",
                QStringLiteral("Příznak \"Zahrnout do zpracování DPH\" neodpovídá nastavení data DPH. U "
                               "zdanitelných plnění příznak nastavte, u záznamů bez DPH zrušte."),
                "ZpracovatDPH");
    }
    if (!full)
        return warnings.size() > pred;
    const QString baUcet = text("BaUcet");
    if (cely) {
        // The hyphen is removed from a copy, so 12-345 is tested as 12345 while baUcet stays as
        // entered for the tests below.
        if (!CheckMod11(QString(baUcet).remove(u'-')))
            add("PW07",
                QStringLiteral(
                    "Chybný bankovní účet, není splněna kontrola na modulo 11. Zkontrolujte bankovní "
                    "účet."),
                "BaUcet");
        if (baUcet.contains(u'/'))
            add("PW08",
                QStringLiteral(
                    "Nepovolený znak (/) v čísle účtu. Odtraňte lomítko z čísla účtu, kód banky zadejte "
                    "do samostatného údaje."),
                "BaUcet");
    }
    const QString kodBanky = text("KodBanky");
    if (Kontrolovat(field, "KodBanky") && !kodBanky.isEmpty() && !ZnamaBanka(kodBanky))
        add("PW09",
            QStringLiteral("Neznámý kód banky %1. Opravte kód banky, nebo jej doplňte do seznamu bank.")
                .arg(kodBanky),
            "KodBanky");
    // Limited to a record being edited or inserted, with a named partner and direction V; a record
    // merely browsed is not reported for its blank account.
    if (Kontrolovat(field, "BaUcet") && !TdmL::JeDomacnost() && text("SmerPlatby") == u"V" &&
        !text("Firma").isEmpty() && baUcet.isEmpty() && (State() == dsEdit || State() == dsInsert))
        add("PW10",
            QStringLiteral("Není vypněn bankovní účet. Pokud budete chtít vystavit převodní příkaz, doplňte "
                           "bankovní účet příjemce."),
            "BaUcet");
    const double splatnost = DnyPole(Pole(this, "DatumSpl"));
    // Does not look at field, so with full set it runs whichever value was typed. Equal days pass;
    // a missing due date skips the test, and a missing issue date counts as 0 and cannot be later.
    if (splatnost != 0 && DnyPole(Pole(this, "KdyVystaveno")) > splatnost)
        add("PW11",
            QStringLiteral("Datum splatnosti je starší než datum (okamžik) vystavení. Nastavte správně datum "
                           "vystavení a splatnosti."),
            "DatumSpl");
    if (cely && castka("Celkem") == 0)
        add("PW12", QStringLiteral("Nulová častka."), "CelkemVlastni");
    return warnings.size() > pred;
}

// Both checks finish before their results are joined; calling them inside the || would skip the
// warnings once an error was found. A true result can therefore mean warnings alone, and the two
// lists tell which.
bool TTabulkaPZ::CheckPZAll(TCheckList &errors, TCheckList &warnings, TField *field, TCheckList &) {
    const bool chyby = CheckPZ(errors, field, true);
    const bool varovani = CheckPZWarnings(warnings, field, true);
    return chyby || varovani;
}

// The checks append, so the lists are emptied first; otherwise lines of an earlier run would
// remain among the new ones.
bool TTabulkaPZ::RunCheckPZ(TCheckList &errors, TCheckList &warnings, TField *field, TCheckList &third) {
    errors.clear();
    warnings.clear();
    third.clear();
    const WaitCursor wait;
    return CheckPZAll(errors, warnings, field, third);
}

void TTabulkaPZ::taPZValidate(TField *field) {
    OverZadanePole(
        field,
        [this](TField *f) {
            // The lists belong to the shared data modules, so checking one typed value replaces
            // what the previous check left in them.
            TDataModules &seznamy = SystemApp().DataModules();
            RunCheckPZ(seznamy.Errors, seznamy.Warnings, f, seznamy.Tips);
        },
        Titulek());
}

void TTabulkaPZ::taPZDPHValidate(TField *) {
    // Reported under PZ10, a code of its own beside the PZ01 to PZ09 of CheckPZ.
    m_dm->OverObdobiDPH(this, Titulek(), "PZ10");
}
