/*
 * Opens, finds and restores the windows of module C by their class names. The openers all go
 * through one function of the forms layer, and two tables pair class names with openers: one for
 * the finder, which passes unknown classes on to module L, and one for the start-up restore, which
 * also filters by the kind of the open unit. The jump to the journal builds on the journal's
 * opener and then positions the shared journal table.
 */
#include "agendas/CFormulare.h"

#include "accounting/AgendaWindows.h"
#include "accounting/DmC.h"
#include "forms/FormAbsDbNvg.h"
#include "forms/StartUpForms.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"

namespace {

// The classes the finder of module C knows itself; the others are module L's.
const TFormularModulu kNajdiC[] = {{kOknoCPZ, ShowCPZ}, {kOknoCDenik, ShowCDenik}};

// The restore's order, with the kinds of unit a window belongs to.
enum class TJenPro { Vsechny, MimoDomacnost, Jednoduche };
struct CObnova {
    TFormularModulu formular;
    TJenPro jenPro;
};
// The array order is the order in which the windows are restored, so moving a row changes it.
const CObnova kObnova[] = {
    {{kOknoCPokladna, ShowCPokladna}, TJenPro::Vsechny},     {{kOknoCBanka, ShowCBanka}, TJenPro::Vsechny},
    {{kOknoCPrevPrik, ShowCPrevPrik}, TJenPro::Vsechny},     {{kOknoCPZ, ShowCPZ}, TJenPro::Vsechny},
    {{kOknoCIntDokl, ShowCIntDokl}, TJenPro::MimoDomacnost}, {{kOknoCDenik, ShowCDenik}, TJenPro::Vsechny},
    {{kOknoCUzavOp, ShowCUzavOp}, TJenPro::Jednoduche},
};

// Vsechny passes without asking for an open unit. The other two kinds depend on the unit's type,
// so they are refused before TdmL is asked when no unit is open.
bool PatriDoFirmy(TJenPro jenPro) {
    if (jenPro == TJenPro::Vsechny)
        return true;
    if (!IsFirmaOpen())
        return false;
    return jenPro == TJenPro::MimoDomacnost ? !TdmL::JeDomacnost()
                                            : IsJednoducheUcetnictvi(TdmL::TypOrganizace());
}

} // namespace

bool ShowCPokladna() {
    return ZobrazFormular(kOknoCPokladna);
}
bool ShowCIntDokl() {
    return ZobrazFormular(kOknoCIntDokl);
}
bool ShowCBanka() {
    return ZobrazFormular(kOknoCBanka);
}
bool ShowCPrevPrik() {
    return ZobrazFormular(kOknoCPrevPrik);
}
bool ShowCPZ() {
    return ZobrazFormular(kOknoCPZ);
}
bool ShowCDenik() {
    return ZobrazFormular(kOknoCDenik);
}
bool ShowCUzavOp() {
    return ZobrazFormular(kOknoCUzavOp);
}

TfmAbs *FindCForm(const QString &className, bool &alreadyOpen, bool open, bool &known) {
    TfmAbs *form = nullptr;
    // known decides the route, not the returned pointer: a class from the table may give a null
    // form and still must not go on to module L.
    known = NajdiFormularModulu(kNajdiC, className, open, alreadyOpen, form);
    if (known)
        return form;
    return NajdiLFormular(className, alreadyOpen, open, known);
}

void RestoreCForms(TExIniFile &ini) {
    for (const CObnova &o : kObnova) {
        if (!PatriDoFirmy(o.jenPro))
            continue;
        const QString name = QLatin1String(o.formular.className);
        QPointer<TfmAbs> form = OtevrenyFormular(name);
        // The opener answers only whether the window was open before, so the callback looks the
        // form up again by name to return it.
        CreateStartUpForm(ini, name, form, true, [&]() -> TfmAbs * {
            o.formular.zobraz();
            return OtevrenyFormular(name);
        });
    }
}

void ShowCDenikDoklad(const QString &caption, const QString &rada, const QString &cislo, int klic) {
    ShowCDenik();
    // Must come before the search, because a row outside the series shown could otherwise be
    // missed.
    AgendaVse(kOknoCDenik);
    TdmC *c = dmC();
    if (!c)
        return;
    TFTable *denik = c->taDenik;
    // A closed journal is not searched; it ends in one of the warnings below, like a row that was
    // not found.
    if (denik->Active() &&
        denik->Locate(QStringLiteral("DoklRada;DoklCislo;Klic"), QVariantList{rada, cislo, klic}))
        return;
    // An active filter is only a possible cause: the row is not looked up again without it, so it
    // may be missing altogether.
    if (denik->Filtered())
        MsgWarning(caption,
                   QStringLiteral("V deníku při aktuálním nastavení filtru není viditelný odpovídající "
                                  "záznam zaúčtování dokladu %1%2")
                       .arg(rada, cislo));
    else
        MsgWarning(caption, QStringLiteral(
                                "V deníku není odpovídající záznam zaúčtování dokladu %1%2, nebo je v deníku "
                                "rozpracovaný a neuložený záznam.")
                                .arg(rada, cislo));
}
