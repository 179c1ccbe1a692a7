// The account classes (LTRIDY.DB) of module L: the class digit, its name and the account type
// that the chart of accounts proposes and checks for the accounts of the class below 751.

#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/RightsCatalogue.h"
#include "system/WindowNames.h"

#include "lib/FTable.h"
#include "system/DataModules.h"
#include "system/MasterUpdate.h"
#include "system/SystemApp.h"
#include "system/Users.h"

namespace {} // namespace

// Hooks the rights and the record checks onto taTridy. Insert and edit go through CheckRights,
// told apart by its flag, while delete asks the user object directly.
void TdmL::InstallTridyRules() {
    SetRightsEntity(taTridy, EntitaUctoveTridy);
    taTridy->BeforeInsert = [this](TDataSet *dataSet) { CheckRights(dataSet, true); };
    taTridy->BeforeEdit = [this](TDataSet *dataSet) { CheckRights(dataSet, false); };
    taTridy->BeforeDelete = [](TDataSet *) { SystemApp().BoUser().CheckDelete(EntitaUctoveTridy); };
    // The checks run first, for the whole record. The findings window opens only when
    // NoVazbyUpdateRunning returns true, but an entry in Errors throws EAbort and stops the post
    // in either case.
    taTridy->BeforePost = [this](TDataSet *) {
        ProvedKontrolyTridy(nullptr);
        if (NoVazbyUpdateRunning())
            ShowNesrovnalostiOkna(kOknoLTridy, QStringLiteral("Účtové třídy"));
        if (!SystemApp().DataModules().Errors.empty())
            throw EAbort();
    };
}

// A null field means the whole record, as before a post; otherwise Kontrolovat decides from the
// field whether a column's test runs.
void TdmL::ProvedKontrolyTridy(TField *field) {
    TDataModules &modules = ZacniKontroly();
    const auto checked = [field](const char *name) { return Kontrolovat(field, name); };
    TField *trida = taTridy->FieldByName(QStringLiteral("Trida"));
    TField *typ = taTridy->FieldByName(QStringLiteral("TypUctu"));
    TField *nazev = taTridy->FieldByName(QStringLiteral("Nazev"));
    TCheckList &errors = modules.Errors;

    if (!field) {
        int count = 0;
        KontrolaVyplneni(trida, errors, count);
    }
    const QString kod = trida->AsString().toUpper();
    // Only the first character is tested: 5 passes, A adds LT01, and an empty value is skipped.
    if (checked("Trida") && !kod.isEmpty() && !(kod[0] >= u'0' && kod[0] <= u'9'))
        errors.push_back(CheckLine(
            "LT01", QStringLiteral("Chybná účtová třída (seznam možných hodnot zobrazíte klávesou F12)."),
            trida));
    const QString typUctu = typ->AsString().toUpper();
    // The toUpper above lets a small n pass as N.
    if (checked("TypUctu") && !typUctu.isEmpty() && !QStringView(u"NORVZ").contains(typUctu[0]))
        errors.push_back(CheckLine(
            "LT02", QStringLiteral("Chybný typ účtu (seznam možných hodnot zobrazíte klávesou F12)."), typ));
    // An empty name goes to Tips, not Errors, so it does not block the post.
    if (checked("Nazev") && nazev->AsString().isEmpty())
        modules.Tips.push_back(CheckLine(
            "LT31", QStringLiteral("Název je prázdný (pro identifikaci je vhodné název vyplnit)"), nazev));
}
