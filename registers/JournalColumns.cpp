// The columns of the money journal (LSLOUPCE.DB) of module L, which household units call the
// groups of incomes and expenses: code, name, type, turnover (kept by posting) and budget.
// Units of organisation type J keep a money journal of a fixed structure: their columns are
// neither added, changed nor deleted.

#include "registers/CodeUsage.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/RightsCatalogue.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "platform/db/TNumericFields.h"
#include "registers/CalcFieldHelpers.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "system/WindowNames.h"

namespace {

// Both questions ask whether to leave things as they are, so Yes is the cautious answer: the
// handlers below revert or abort on IDYES and go ahead on any other reply.
const QString kZmenaKlice = QStringLiteral(
    "Změna klíčového údaje může způsobit problémy při výpočtech součtovaných údajů. Doporučujeme "
    "jej neměnit. Chcete ponechat klíčový údaj beze změny?");
const QString kSmazaniZaznamu = QStringLiteral(
    "Smazání záznamu může způsobit problémy při výpočtech součtovaných údajů. Doporučujeme nemazat "
    "záznamy, jejichž klíč byl jinde použit. Chcete záznam ponechat?");

} // namespace

// Hangs the rules of the journal's columns on the events of taSloupce. The handlers share
// m_oldKodSloupce, which BeforeEdit fills and the OnChange of Sloupec reads. BeforeInsert,
// BeforeEdit and BeforeDelete share the test of the fixed structure, and OnValidate and BeforePost
// share ProvedKontrolySloupce.
void TdmL::InstallSloupceRules() {
    SetRightsEntity(taSloupce, EntitaSloupcePeneznihoDeniku);
    // The structure of a type J journal is fixed.
    const auto pevnaStruktura = [this] {
        const QString odmitnuti = ZmenaSloupcuOdmitnuta();
        if (odmitnuti.isEmpty())
            return;
        MsgWarning(m_texty.SloupcePD, odmitnuti);
        // The user has read the reason by now; EAbort stops the insert, edit or delete that raised
        // the event.
        throw EAbort();
    };
    taSloupce->BeforeOpen = [this](TDataSet *) {
        // When this answers false, nothing below runs: no calculated field, format or handler is
        // added at that opening.
        if (!CreatePersistentFields(taSloupce))
            return;
        AddCalcField(taSloupce, ftFloat, QStringLiteral("CaRozdil"), 0);
        AddCalcField(taSloupce, ftFloat, QStringLiteral("CaPlneni"), 0);
        AddCalcField(taSloupce, ftString, QStringLiteral("CaNazevTypu"), 20);
        // The dictionary names only stored fields: the grid's column of the type's name is
        // titled here. Amounts show in hundredths, as amounts do everywhere.
        taSloupce->FieldByName(QStringLiteral("CaNazevTypu"))->SetDisplayLabel(QStringLiteral("Název typu"));
        // The cast passes over a field that is not numeric. CaPlneni is left out because it holds
        // a percentage, not an amount.
        for (const char *name : {"Obrat", "Rozpocet", "PS", "CaRozdil"})
            if (auto *amount = qobject_cast<TNumericField *>(taSloupce->FieldByName(QLatin1String(name))))
                amount->SetDisplayFormat(QStringLiteral("#0.00"));
        for (const char *name : {"Sloupec", "Typ"})
            VelkymiPismeny(taSloupce->FieldByName(QLatin1String(name)));
        taSloupce->FieldByName(QStringLiteral("Sloupec"))->OnChange = [this](TField *field) {
            // Only an edited record has an old code to compare with; in a new one m_oldKodSloupce
            // would still hold the code of an earlier edit. The equality test also ends a repeated
            // call when the old code is put back below.
            if (taSloupce->State() != dsEdit || field->AsString() == m_oldKodSloupce)
                return;
            if (MsgWarning(m_texty.SloupcePD, kZmenaKlice, mb::YESNO) == IDYES)
                field->SetAsString(m_oldKodSloupce);
            else
                taSloupce->FieldByName(QStringLiteral("Obrat"))->SetAsFloat(0);
        };
        // Only the field just entered is checked here; passing it on keeps the test for a missing
        // value out until the whole record is posted.
        taSloupce->FieldByName(QStringLiteral("Typ"))->OnValidate = [this](TField *field) {
            OverZadanePole(
                field, [this](TField *f) { ProvedKontrolySloupce(f); }, m_texty.SloupcePD);
        };
    };
    taSloupce->BeforeInsert = [this, pevnaStruktura](TDataSet *) {
        CheckRights(taSloupce, true);
        pevnaStruktura();
    };
    taSloupce->OnNewRecord = [](TDataSet *dataSet) {
        // Both amounts start at 0 in the form. A budget still at 0 on posting is cleared by
        // BezNulovehoRozpoctu, while the turnover stays 0.
        dataSet->FieldByName(QStringLiteral("Obrat"))->SetAsFloat(0);
        dataSet->FieldByName(QStringLiteral("Rozpocet"))->SetAsFloat(0);
    };
    taSloupce->BeforeEdit = [this, pevnaStruktura](TDataSet *dataSet) {
        CheckRights(dataSet, false);
        pevnaStruktura();
        // Must be read before the user types, as the field then holds the new code. It comes after
        // both refusals, so a refused edit leaves the remembered code alone.
        m_oldKodSloupce = dataSet->FieldByName(QStringLiteral("Sloupec"))->AsString();
    };
    taSloupce->BeforePost = [this](TDataSet *dataSet) {
        // The budget is cleared first, so the checks and the stored record both see the final
        // value. Errors are shown before the abort, so the user learns why the post stopped.
        BezNulovehoRozpoctu(dataSet);
        ProvedKontrolySloupce(nullptr);
        ShowNesrovnalostiOkna(kOknoLSloupce, m_texty.SloupcePD);
        if (!SystemApp().DataModules().Errors.empty())
            throw EAbort();
    };
    taSloupce->BeforeDelete = [this, pevnaStruktura](TDataSet *dataSet) {
        SystemApp().BoUser().CheckDelete(EntitaSloupcePeneznihoDeniku);
        // The tests run from the right to delete, through use elsewhere and the fixed structure,
        // to the question. The user is therefore asked only about a column that can really be
        // deleted.
        if (SloupecPouzit(dataSet->FieldByName(QStringLiteral("Sloupec"))->AsString()))
            throw EAbort();
        pevnaStruktura();
        if (MsgWarning(m_texty.SloupcePD, kSmazaniZaznamu, mb::YESNO) == IDYES)
            throw EAbort();
    };
    taSloupce->OnCalcFields = [](TDataSet *dataSet) {
        TField *rozpocet = dataSet->FieldByName(QStringLiteral("Rozpocet"));
        // Without a budget the difference and fulfilment are not set at all. With budget 2000 and
        // turnover 500 they are 1500 and 25; a zero on either side gives fulfilment 0, which also
        // avoids dividing by a zero budget.
        if (!rozpocet->IsNull()) {
            const double obrat = dataSet->FieldByName(QStringLiteral("Obrat"))->AsFloat();
            const double plan = rozpocet->AsFloat();
            dataSet->FieldByName(QStringLiteral("CaRozdil"))->SetAsFloat(plan - obrat);
            dataSet->FieldByName(QStringLiteral("CaPlneni"))
                ->SetAsFloat(obrat != 0 && plan != 0 ? obrat / plan * 100 : 0);
        }
        dataSet->FieldByName(QStringLiteral("CaNazevTypu"))
            ->SetAsString(NazevTypuSloupce(dataSet->FieldByName(QStringLiteral("Typ"))->AsString()));
    };
}

// An empty answer means the change is allowed, otherwise the text is the reason to show. Only
// organisation type J is refused.
QString TdmL::ZmenaSloupcuOdmitnuta() {
    if (TypOrganizace() != u"J")
        return {};
    return QStringLiteral("Změny do seznamu sloupců peněžního deníku nejsou povoleny. Struktura peněžního "
                          "deníku je pevně daná.");
}

void TdmL::BezNulovehoRozpoctu(TDataSet *sloupec) {
    // No budget is stored as none, so that the difference and fulfilment stay empty.
    TField *rozpocet = sloupec->FieldByName(QStringLiteral("Rozpocet"));
    // The null test comes first because an empty field also reads as 0 and needs no clearing.
    if (!rozpocet->IsNull() && rozpocet->AsFloat() == 0)
        rozpocet->Clear();
}

bool TdmL::SloupecPouzit(const QString &sloupec) {
    return OdmitniPouzityKod(
        m_texty.SloupcePD,
        QStringLiteral("Označení sloupce nelze změnit ani smazat. Sloupec (%1) je použitý v agendě %2."),
        sloupec, PouzitiKoduProvider().SloupecPouzit(sloupec));
}

// Null checks the whole record before a post, a field only the value just entered. Findings go to
// the shared Errors list, which BeforePost reads to decide whether to abort.
void TdmL::ProvedKontrolySloupce(TField *field) {
    TDataModules &modules = ZacniKontroly();
    TField *typ = taSloupce->FieldByName(QStringLiteral("Typ"));
    if (!field) {
        int count = 0;
        KontrolaVyplneni(typ, modules.Errors, count);
    }
    const QString kod = typ->AsString().trimmed();
    // An empty type is not reported as a wrong one; KontrolaVyplneni deals with it when the whole
    // record is checked. A type counts as known when NazevTypuSloupce has a name for it.
    if (Kontrolovat(field, "Typ") && !kod.isEmpty() && NazevTypuSloupce(kod).isEmpty())
        modules.Errors.push_back(CheckLine(
            "LS01", QStringLiteral("Chybný typ %1 (seznam možných hodnot zobrazíte klávesou F12).").arg(kod),
            typ));
}
