// The VAT supply types (LSDPH.DB) and the groups of the VAT records (LSKZAZPV.DB, LSKZPV11.DB)
// of module L.
//
// The supply types hold the VAT accounts and the rows of the VAT return: they belong to the
// unit's settings, so changing them needs the right to change the settings (entity 7010,
// function 102), like the settings record itself.

#include "registers/DmL.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "registers/CalcFieldHelpers.h"
#include "system/AgendaHelpers.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

namespace {} // namespace

void TdmL::InstallSDphRules() {
    taSDph->BeforeOpen = [this](TDataSet *) {
        if (!CreatePersistentFields(taSDph))
            return;
        AddCalcField(taSDph, ftString, QStringLiteral("CaStr"), 1);
        AddCalcField(taSDph, ftString, QStringLiteral("CaNazevPlneni"), 18);
        for (const char *name : {"TypDPH", "Plneni", "TypDokladuDPH"})
            VelkymiPismeny(taSDph->FieldByName(QLatin1String(name)));
    };
    // The VAT accounts name accounts of the chart: no change while the chart holds an unsaved
    // account.
    const auto guard = [this] {
        SystemApp().BoUser().CheckFunction(EntitaNastaveniFirmy, RightZmenit);
        if (JeFirmaOtevrena() && JePodvojne() && RefuseIfTableInEdit(taRozvrh))
            throw EAbort();
    };
    taSDph->BeforeInsert = [guard](TDataSet *) { guard(); };
    taSDph->BeforeEdit = [guard](TDataSet *) { guard(); };
    taSDph->BeforeDelete = [guard](TDataSet *) {
        guard();
        if (MsgWarning(
                QStringLiteral("Skupiny DPH"),
                QStringLiteral("Smazání záznamu může způsobit problémy při výpočtech součtovaných údajů. "
                               "Doporučujeme nemazat záznamy, jejichž klíč byl jinde použit. Chcete záznam "
                               "ponechat?"),
                mb::YESNO) == IDYES)
            throw EAbort();
    };
    taSDph->OnCalcFields = [](TDataSet *dataSet) {
        const QString plneni = dataSet->FieldByName(QStringLiteral("Plneni"))->AsString();
        QString strana;
        if (plneni == u"P" || plneni == u"V")
            strana = QStringLiteral("M");
        else if (plneni == u"U")
            strana = QStringLiteral("D");
        dataSet->FieldByName(QStringLiteral("CaStr"))->SetAsString(strana);
        dataSet->FieldByName(QStringLiteral("CaNazevPlneni"))->SetAsString(NazevPlneni(plneni));
    };

    for (TFTable *table : {taSkZazPv, taSkZPv11}) {
        SetRightsEntity(table, EntitaSkupinyZaznamniPovinnostiDPH);
        table->BeforeInsert = [this](TDataSet *dataSet) { CheckRights(dataSet, true); };
        table->BeforeEdit = [this](TDataSet *dataSet) { CheckRights(dataSet, false); };
        table->BeforeDelete = [](TDataSet *) {
            SystemApp().BoUser().CheckDelete(EntitaSkupinyZaznamniPovinnostiDPH);
        };
    }
}
