/*
 * Answers questions about the older DOS program from module L's settings table and the list of
 * units. The module, the open unit and the record are tested before a field is read, and a failed
 * test gives an empty text or false.
 */
#include "registers/OlderModuleLinkL.h"

#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "platform/db/TField.h"
#include "registers/DmL.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

QString TOlderModuleLinkL::DosProgramFolder() {
    TdmL *l = dmL();
    if (!l || !TdmL::JeFirmaOtevrena() || !l->taFirma->Active() || l->taFirma->IsEmpty())
        return {};
    return l->taFirma->FieldByName(QStringLiteral("VarnelDosPrgPath"))->AsString().trimmed();
}

bool TOlderModuleLinkL::JeNapojenoNaDos() {
    TdmL *l = dmL();
    return l && TdmL::JeFirmaOtevrena() && l->taFirma->Active() && !l->taFirma->IsEmpty() && l->JeNapojenoNaDos();
}

QString TOlderModuleLinkL::UnitName() {
    if (!HasSystemApp() || !TdmL::JeFirmaOtevrena())
        return {};
    // An id of 0 or less means no current unit, so the list is not searched.
    const qint32 id = SystemApp().Providers().UnitData().CurrentFirmaID();
    if (id <= 0)
        return {};
    TBoFirma firma(&SystemApp().DbFirma());
    firma.SetID(id);
    return firma.Load() ? firma.Nazev : QString();
}

void TOlderModuleLinkL::ImportBatches() {
    MsgInfo(QString(), QStringLiteral("Převod dávek ze starší verze programu není k dispozici."));
}
