/*
 * Connects the data closing to the program's dmK and runs the office registrations. Calls of the
 * closing pass through to the TdmK found at that moment, so nothing here holds the module between
 * calls. ZacniUzaverku opens the three tables for batch work and remembers them in m_vDavce;
 * UkonciUzaverku closes what that list holds and empties it.
 */
#include "office/OfficeSetup.h"

#include "office/OfficeRules.h"

#include "agendas/KancelarUzaverka.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "office/DmK.h"
#include "office/Logging.h"
#include "office/OfficeWindows.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TTable.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <vector>

namespace {

// The office module's part in the data closing, on the program's dmK.
class TUzaverkaKancelare : public TUzaverkaKancelareProvider {
public:
    bool Dostupny() override { return Modul() != nullptr; }
    void ZacniUzaverku() override {
        TdmK &k = Pozadovany();
        m_vDavce.clear();
        k.ResetTables();
        for (TFTable *table : {k.taAuta, k.taJizdy, k.taSpotreby}) {
            TdmK::OtevriProDavku(table);
            // A table is listed once its opening has succeeded, so a failure midway leaves in the
            // list just the tables that have to be closed.
            m_vDavce.push_back(table);
        }
    }
    void UkonciUzaverku() override {
        for (TFTable *table : m_vDavce)
            try {
                // The try stands inside the loop so that one table failing to close does not keep
                // the rest in batch mode.
                table->CloseForBatch();
            } catch (const std::exception &e) {
                qCWarning(lcOffice).noquote()
                    << "batch work of" << table->TableName() << "not ended:" << MessageOf(e);
            }
        m_vDavce.clear();
    }
    void StartTransaction() override { Pozadovany().dbS->StartTransaction(); }
    void Commit() override { Pozadovany().dbS->Commit(); }
    void Rollback() override {
        // Unlike StartTransaction and Commit, this does nothing when the module or a transaction
        // is absent, so it can follow a failure at any stage.
        if (TdmK *k = Modul(); k && k->dbS->InTransaction())
            k->dbS->Rollback();
    }
    void UzaverkaKnihyJizd(TDateTime x) override { Pozadovany().UzaverkaKnihyJizd(x); }
    void UzaverkaSpotreb(TDateTime x) override { Pozadovany().UzaverkaSpotreb(x); }

private:
    static TdmK *Modul() {
        return HasSystemApp() ? qobject_cast<TdmK *>(SystemApp().DataModules().dmK()) : nullptr;
    }
    static TdmK &Pozadovany() {
        TdmK *k = Modul();
        if (!k)
            throw Exception(QStringLiteral("Modul kancelář není k dispozici."));
        return *k;
    }
    std::vector<TFTable *> m_vDavce;
};

} // namespace

void RegisterOffice() {
    RegisterOfficeRules();
    RegisterUzaverkaKancelareProvider(std::make_unique<TUzaverkaKancelare>());
    RegisterOfficeWindows();
}
