// The texts register (LTEXTY.DB) and the three analytical dimensions of module L: cost centres
// (LSTRED.DB), performances (LVYKONY.DB) and jobs (LZAKAZKY.DB). Only the rights guard them:
// a code that documents use may be changed or deleted.

#include "registers/DmL.h"

#include "lib/FTable.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/SystemApp.h"
#include "system/Users.h"

void TdmL::InstallJednoducheSeznamyRules() {
    const struct {
        TFTable *table;
        qint32 entita;
    } seznamy[] = {{taTexty, EntitaTexty},
                   {taStred, EntitaStrediska},
                   {taVykony, EntitaVykony},
                   {taZakazky, EntitaZakazky}};
    for (const auto &s : seznamy) {
        const qint32 entita = s.entita;
        SetRightsEntity(s.table, entita);
        s.table->BeforeInsert = [this](TDataSet *dataSet) { CheckRights(dataSet, true); };
        s.table->BeforeEdit = [this](TDataSet *dataSet) { CheckRights(dataSet, false); };
        s.table->BeforeDelete = [entita](TDataSet *) { SystemApp().BoUser().CheckDelete(entita); };
    }
    // Keys of texts come from the unit's key generator; without it the insert fails (the
    // generator's error is shown), never a key 0.
    taTexty->OnNewRecord = [](TDataSet *dataSet) {
        auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys());
        if (!lsys)
            throw Exception(QStringLiteral("Generátor klíčů textů není k dispozici."));
        dataSet->FieldByName(QStringLiteral("Klic"))
            ->SetAsInteger(lsys->KeyGenNext(QStringLiteral("LTEXTY.DB")));
    };
}
