// The subledger's opening balances (CPSSALDO): only a user who may change the unit's settings
// enters them; each row is checked and numbered. Also the module's answers to the import of
// older installations: the batches of receivables and journal rows, and two steps of the
// import of whole units that module C leaves empty.

#include "accounting/DmC.h"
#include "accounting/RecordChecks.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "registers/DmL.h"
#include "registers/OlderImport.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"
#include "system/Nesrovnalosti.h"
#include "system/SystemApp.h"

namespace {

// Shared by the duplicate-number question, the list of discrepancies and the field handlers, so
// everything the user is told about these rows carries the same caption.
const QString kTitulekSalda = QStringLiteral("Počáteční stavy saldokonta");

TField *PoleSalda(TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name));
}

} // namespace

// BeforeOpen and OnNewRecord keep the handlers already on the table and run them first; the other
// table events are simply replaced, so a handler set on them earlier is lost. Meant to run once: a
// second call would take this module's own handlers for the earlier ones and run them twice.
void TdmC::InstallPSSaldo() {
    // Copied before the event is assigned anew; reading the event inside the lambda would make the
    // handler call itself.
    const auto priprava = taPSSaldo->BeforeOpen;
    taPSSaldo->BeforeOpen = [this, priprava](TDataSet *d) {
        if (priprava)
            priprava(d);
        // The field events are set at each opening, after the earlier handler, so they win over
        // any it put on the same events.
        TField *doklad = PoleSalda(d, "Doklad");
        doklad->OnChange = [this](TField *f) { taPSSaldoDokladChange(f); };
        for (const char *name : {"Doklad", "Ucet", "Strana"})
            PoleSalda(d, name)->OnValidate = [this](TField *f) { taPSSaldoValidate(f); };
        // The side is compared with capital M and D only, so a typed "m" would otherwise end as
        // error PS03.
        PoleSalda(d, "Strana")->OnSetText = [](TField *sender, const QString &text) {
            TdmL::UpCaseText(sender, text);
        };
    };
    const auto novy = taPSSaldo->OnNewRecord;
    taPSSaldo->OnNewRecord = [this, novy](TDataSet *d) {
        if (novy)
            novy(d);
        taPSSaldoNewRecord(d);
    };
    taPSSaldo->BeforeInsert = [this](TDataSet *d) { taPSSaldoBeforeInsert(d); };
    taPSSaldo->BeforeEdit = [this](TDataSet *d) { taPSSaldoBeforeEdit(d); };
    taPSSaldo->BeforePost = [this](TDataSet *d) { taPSSaldoBeforePost(d); };
    taPSSaldo->BeforeDelete = [this](TDataSet *d) { taPSSaldoBeforeDelete(d); };
    taPSSaldo->OnIsInDTInterval = [this](TFTable *sender, bool &isIn) {
        taPSSaldoIsInDTInterval(sender, isIn);
    };
}

// ---- rights, numbering and save --------------------------------------------------------------

namespace {

// The right to change the unit's settings, or the message and a silent abort.
void PravoNastaveniSalda() {
    // Without the registers module the right cannot be asked for, and the change is refused rather
    // than let through.
    if (TdmL *l = dmL())
        l->KontrolaPravaNastaveni();
    else
        throw EAbort();
}

} // namespace

// Insert, edit and delete are each stopped by the exception leaving the handler. Saving does not
// ask again, as a row gets there only through an insert or an edit.
void TdmC::taPSSaldoBeforeInsert(TDataSet *) {
    PravoNastaveniSalda();
}

void TdmC::taPSSaldoBeforeEdit(TDataSet *) {
    PravoNastaveniSalda();
}

void TdmC::taPSSaldoBeforeDelete(TDataSet *) {
    PravoNastaveniSalda();
}

void TdmC::taPSSaldoNewRecord(TDataSet *d) {
    // The rows shown before this one; a used number is caught by the save's question.
    PoleSalda(d, "Klic")->SetAsInteger(d->RecordCount() + 1);
}

void TdmC::taPSSaldoBeforePost(TDataSet *d) {
    // Only a new row is searched for: an edited one is already stored under its number and would
    // find itself. An empty number is left to the record check below.
    if (d->State() == dsInsert) {
        const QString rada = PoleSalda(d, "DoklRada")->AsString();
        const QString cislo = PoleSalda(d, "DoklCislo")->AsString();
        if (!cislo.isEmpty() && LocateRadaCislo(taPSSaldo, QStringLiteral("DoklRada"),
                                                QStringLiteral("DoklCislo"), rada, cislo)) {
            // Writing the whole designation, not just the number, lets the OnChange handler fill
            // DoklRada and DoklCislo again, so the three fields stay in step.
            if (MsgError(kTitulekSalda,
                         QStringLiteral(
                             "Záznam nelze uložit, číslo dokladu je již použité. Zvýšit číslo dokladu?"),
                         mb::YESNO) == IDYES)
                PoleSalda(d, "Doklad")->SetAsString(rada + IncAlphaNumCode(cislo));
            // The save ends here after either answer. After a yes the row stays open with the
            // raised number, and the next save searches again; if that number is taken too, the
            // question returns.
            throw EAbort();
        }
    }
    // Null asks for the whole record. The returned value is not used: the lists of errors and
    // warnings decide, through ShowNesrovnalosti, whether the save goes on.
    RunPSSaldoChecks(nullptr);
    TDataModules &seznamy = SystemApp().DataModules();
    if (ShowNesrovnalosti(kTitulekSalda, seznamy.Errors, seznamy.Warnings))
        throw EAbort();
}

void TdmC::taPSSaldoIsInDTInterval(TFTable *sender, bool &isIn) {
    TdmL *l = dmL();
    // Without the registers module there is no period to compare with, so each row counts as
    // inside it.
    isIn = !l || l->VZpracovavanemObdobi(sender->FieldByName(QStringLiteral("KdyUcPripad")));
}

// ---- fields ----------------------------------------------------------------------------------

void TdmC::taPSSaldoValidate(TField *field) {
    // The same check as on saving, narrowed to the field being entered, so the two cannot drift
    // apart.
    OverZadanePole(
        field, [this](TField *pole) { RunPSSaldoChecks(pole); }, kTitulekSalda);
}

void TdmC::taPSSaldoDokladChange(TField *field) {
    // The number field is passed before the series field here, the reverse of
    // KontrolaOznaceniDokladu; both are text fields, so swapping them would still compile.
    if (TdmL *l = dmL())
        l->OznaceniDokladuNaRaduACislo(field, kTitulekSalda, PoleSalda(taPSSaldo, "DoklCislo"),
                                       PoleSalda(taPSSaldo, "DoklRada"));
}

// ---- record check ----------------------------------------------------------------------------

bool TdmC::CheckPSSaldo(TCheckList &chyby, TField *pole) {
    TdmL *l = dmL();
    // With no unit open or no registers module nothing is checked, and the answer is the same as
    // for a row without errors.
    if (!TdmL::JeFirmaOtevrena() || !l)
        return false;
    // The list may come with lines in it, so the result is whether it grew: two lines before and
    // three after give true, two and two give false.
    const std::size_t pred = chyby.size();
    TDataSet *d = taPSSaldo;
    int pocet = 0;
    // These rules need the whole record. Validating Doklad alone therefore adds no line: its
    // series and number are filled only by OnChange, after validation.
    if (!pole) {
        for (const char *name : {"Doklad", "KdyUcPripad", "Strana"})
            TdmL::KontrolaVyplneni(PoleSalda(d, name), chyby, pocet);
        KontrolaOznaceniDokladu(PoleSalda(d, "Doklad"), PoleSalda(d, "DoklRada"), PoleSalda(d, "DoklCislo"),
                                chyby, pocet);
        // Comes on top of the fill check's line for the same field, to tell the user where a
        // designation can be taken from.
        if (PoleSalda(d, "Doklad")->AsString().isEmpty())
            chyby.push_back(
                CheckLine("PS01",
                          QStringLiteral("Nezadané označení dokladu. Zadejte jej, nebo vyberte ze "
                                         "seznamu dokladových řad. Pro nové záznamy vyberte "
                                         "dokladovou řadu v obsahu, doklad se bude plnit "
                                         "automaticky."),
                          PoleSalda(d, "Doklad")));
    }
    // Other units are not asked for an account, and whatever stands in the field is not looked up.
    if (TdmL::JePodvojne()) {
        TField *ucet = PoleSalda(d, "Ucet");
        if (!pole)
            TdmL::KontrolaVyplneni(ucet, chyby, pocet);
        // An empty account is skipped so that a save reports it once, as unfilled. On entry it
        // gives no line at all, so the field can be cleared and filled later.
        if ((!pole || pole == ucet) && !ucet->AsString().isEmpty() &&
            !ExistujeZaznam(l->taRozvrh, QStringLiteral("Ucet"), ucet->AsString()))
            chyby.push_back(CheckLine("PS02",
                                      QStringLiteral("Účet %1 není v účtovém rozvrhu. Opravte účet nebo jej "
                                                     "doplňte do účtového rozvrhu.")
                                          .arg(ucet->AsString()),
                                      ucet));
    }
    TField *strana = PoleSalda(d, "Strana");
    // An empty side is the fill check's line already.
    const QString s = strana->AsString();
    if ((!pole || pole == strana) && !s.isEmpty() && s != u"M" && s != u"D")
        chyby.push_back(CheckLine(
            "PS03", QStringLiteral("Chybná strana účtu. Platné hodnoty jsou M - Má dáti, D - Dal."), strana));
    return chyby.size() > pred;
}

bool TdmC::RunPSSaldoChecks(TField *pole) {
    // The list of warnings is left unused: these rows have errors only.
    return ProvedKontrolyZaznamu([&](TCheckList &chyby, TCheckList &) { return CheckPSSaldo(chyby, pole); });
}

// ---- import of older installations -----------------------------------------------------------

TImportSouhrn TdmC::ImportDAVPZ(const QString &catalog, int version, const TImportProgress &progress,
                                const TImportSlozky &slozky) {
    TImportTabulekProvider &provider = ImportTabulekProvider();
    if (!provider.Dostupny()) {
        MsgError(QString(), ImportNedostupnyText());
        return {};
    }
    // Only a stop by EAbort is turned into an empty summary; other exceptions go on to the caller.
    try {
        return provider.ImportTabulkySeSouhrnem(catalog, version, slozky, QStringLiteral("DAVPZ"),
                                                TImportRutina::DavkaPZ, progress);
    } catch (const EAbort &) {
        // Stopped before the table was handed to its routine: nothing of it was read.
        return {};
    }
}

std::pair<TImportSouhrn, TImportSouhrn> TdmC::ImportDAVDEN(const QString &catalog, int version,
                                                           const TImportProgress &progress,
                                                           const TImportSlozky &slozky) {
    TImportTabulekProvider &provider = ImportTabulekProvider();
    if (!provider.Dostupny()) {
        MsgError(QString(), ImportNedostupnyText());
        return {};
    }
    // The distribution is matched against the journal rows of this same run. A stop between
    // the tables ends the step with what the journal's import did; the distribution is then
    // not read.
    std::pair<TImportSouhrn, TImportSouhrn> souhrny;
    // The summaries are declared outside the try and filled one at a time: a stop in the first
    // call returns both empty, a stop in the second keeps the journal's and leaves the
    // distribution's empty.
    try {
        souhrny.first = provider.ImportTabulkySeSouhrnem(catalog, version, slozky, QStringLiteral("DAVDEN"),
                                                         TImportRutina::DavkaDeniku, progress);
        souhrny.second = provider.ImportTabulkySeSouhrnem(catalog, version, slozky, QStringLiteral("DAVDEN1"),
                                                          TImportRutina::DavkaDeniku1, progress);
    } catch (const EAbort &) {
    }
    return souhrny;
}
