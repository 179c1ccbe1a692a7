/*
 * Runs field checks against the shared error list, wraps writes in transactions and looks up
 * banks. A check run starts with ZacniKontroly, the checks fill the lists, and OverZadanePole
 * shows the errors and aborts the entry. VTransakci and ProvedZapisSql both let errors through to
 * the caller, the latter after turning a lock into ERecordLockedBy.
 */
#include "registers/RegisterChecks.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/GenUtils.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/Nesrovnalosti.h"
#include "system/SystemApp.h"

bool Kontrolovat(const TField *field, const char *name) {
    return !field || field->FieldName() == QLatin1String(name);
}

bool ExistujeZaznam(TTable *table, const QString &field, const QString &value) {
    if (!table->Active())
        table->Open();
    return RecExists(table, field, value);
}

TDataModules &ZacniKontroly() {
    TDataModules &modules = SystemApp().DataModules();
    modules.Errors.clear();
    modules.Warnings.clear();
    modules.Tips.clear();
    return modules;
}

void OverZadanePole(TField *field, const std::function<void(TField *)> &kontroly, const QString &subject) {
    const TDataSetState state = field->DataSet() ? field->DataSet()->State() : dsInactive;
    if ((state != dsEdit && state != dsInsert) || field->AsString().isEmpty())
        return;
    kontroly(field);
    // The list is not emptied here, so the checks passed in must start their own run; errors left
    // from an earlier one would otherwise refuse this value.
    const TCheckList &errors = SystemApp().DataModules().Errors;
    if (errors.empty())
        return;
    ShowNesrovnalostiList(subject, errors);
    throw EAbort();
}

void VTransakci(TDatabase *db, const std::function<void()> &step) {
    // Without a database the step runs with no transaction at all.
    const bool own = db && !db->InTransaction();
    if (own)
        db->StartTransaction();
    try {
        step();
        if (own)
            db->Commit();
    } catch (...) {
        // The state is asked again because the transaction may already have ended when the error
        // arrives.
        if (own && db->InTransaction()) {
            // A failed rollback is only logged, so that the caller gets the error that caused it.
            try {
                db->Rollback();
            } catch (const std::exception &e) {
                qCWarning(lcSystem).noquote()
                    << "rollback of" << db->DatabaseName() << "failed:" << MessageOf(e);
            }
        }
        throw;
    }
}

namespace {

TTable *Banky() {
    TdmG *g = GlobalDataModule();
    if (!g)
        return nullptr;
    if (!g->taBanky->Active())
        g->taBanky->Open();
    return g->taBanky;
}

} // namespace

QVariant UdajBanky(const QString &kod, const char *field) {
    // An empty code returns before the bank register is opened.
    TTable *banky = kod.isEmpty() ? nullptr : Banky();
    if (!banky)
        return {};
    return LookupEx(banky, QStringLiteral("Kod"), kod, QLatin1String(field), QVariant(), true, true);
}

bool ZnamaBanka(const QString &kod) {
    TTable *banky = Banky();
    return banky && RecExists(banky, QStringLiteral("Kod"), kod);
}

void ProvedZapisSql(TQuery &query) {
    try {
        query.ExecSQL();
    } catch (const ERecordLockedBy &) {
        // Already names the holder, so it passes unchanged.
        throw;
    } catch (const std::exception &e) {
        QString user;
        if (!GetLockUser(e, user))
            throw;
        if (user.isEmpty()) // another window of this program holds the row
            user = Session().NetUserName();
        throw ERecordLockedBy(user);
    }
}
