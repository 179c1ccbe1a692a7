/*
 * Carries a detail's change into its master record in up to two steps: the old master gives up the
 * old contribution, then the new master receives the new one. A guard object silences the master
 * table for that time and counts the running updates in the data modules, where event handlers can
 * ask for them. Both steps take the record's lock through one retry loop, which turns a lasting
 * refusal into an error naming the holder.
 */
#include "system/MasterUpdate.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/StoreEvents.h"
#include "platform/db/RecordHold.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TSession.h"
#include "system/DataModules.h"
#include "system/Logging.h"
#include "system/SystemApp.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>

#include <algorithm>
#include <exception>

namespace {

// The counter is shared by the updates of all master tables, so a nested update of another master
// keeps it above zero.
int &Depth() {
    return SystemApp().DataModules().VazbyUpdateDepth;
}

bool IsNull(const QVariant &value) {
    return !value.isValid() || value.isNull();
}

// The entry of the old values at a field position; Null when there are no old values.
QVariant OldValue(const QVariant &oldValues, int index) {
    // A new detail has no old values, so its old key parts and old amount come out Null, and the
    // amount then counts as 0.
    if (IsNull(oldValues))
        return {};
    const QVariantList list = oldValues.toList();
    return index >= 0 && index < list.size() ? list.at(index) : QVariant();
}

// One value for a one-field key, else the list in key order.
QVariant KeyValue(const QVariantList &values) {
    return values.size() == 1 ? values.front() : QVariant(values);
}

[[noreturn]] void MissingMaster(const TTable *master) {
    throw EDatabaseError(QStringLiteral("Neexistuje nadřízený záznam - %1").arg(master->Name()));
}

// What the update switches off on the master, and puts back in its destructor.
class MasterSettings {
public:
    // Filter and master link go off so that the locate can reach any master record, not only those
    // the user currently sees. The bookmark is taken before either changes, while the table still
    // stands on the caller's record.
    explicit MasterSettings(TTable *master) : m_master(master), m_store(master) {
        ++Depth();
        if (auto *table = qobject_cast<TFTable *>(master)) {
            m_confirmPost = table->ConfirmUsrPost();
            table->SetConfirmUsrPost(false);
        }
        master->DisableControls();
        m_bookmark = master->GetBookmark();
        m_filtered = master->Filtered();
        master->SetFiltered(false);
        m_masterSource = master->MasterSource();
        master->SetMasterSource(nullptr);
        m_store.DetachFields(se::OnValidate | se::OnChange);
        m_store.DetachTable(se::AllTableEvents);
    }
    // The bookmark goes back after the filter and master link, since changing those can move the
    // record, and before the controls, so that they show the caller's record again. The depth
    // drops last: handlers fired by these steps still see an update running.
    ~MasterSettings() {
        Restore([&] { m_store.AttachAll(); });
        Restore([&] { m_master->SetMasterSource(m_masterSource); });
        Restore([&] { m_master->SetFiltered(m_filtered); });
        Restore([&] {
            if (!m_bookmark.isEmpty() && m_master->BookmarkValid(m_bookmark))
                m_master->GotoBookmark(m_bookmark);
        });
        Restore([&] { m_master->EnableControls(); });
        if (m_confirmPost)
            Restore([&] { static_cast<TFTable *>(m_master)->SetConfirmUsrPost(*m_confirmPost); });
        --Depth();
    }
    MasterSettings(const MasterSettings &) = delete;
    MasterSettings &operator=(const MasterSettings &) = delete;

private:
    // Every setting goes back even when another one fails; the failure leaves a trace.
    template <class F> void Restore(F &&step) noexcept {
        // An exception leaving a destructor would end the program, so a failed step is logged and
        // the next one still runs.
        try {
            step();
        } catch (const std::exception &e) {
            qCWarning(lcSystem).noquote()
                << "UpdateNadrizenyZaznam: restoring" << m_master->Name() << ":" << e.what();
        }
    }

    TTable *m_master;
    TStoreEvents m_store;
    // Has a value only when the master is a TFTable, which is what makes the static_cast in the
    // destructor valid.
    std::optional<bool> m_confirmPost;
    TBookmark m_bookmark;
    bool m_filtered = false;
    // Becomes null by itself if the data source is destroyed during the update, so no dangling
    // pointer is put back.
    QPointer<TDataSource> m_masterSource;
};

// Between two tries of a record lock that another station holds.
constexpr int kLockRetryMs = 50;

} // namespace

int AmountDecimals(const TField *field) {
    switch (field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return 0;
    case ftBCD:
        return field->Size();
    default:
        break;
    }
    if (const auto *number = qobject_cast<const TNumericField *>(field)) {
        // Only the part for positive numbers counts. "#,##0.00;-0.0" gives 2 and "0.0##" gives 3;
        // counting stops at the first other character, so a unit after the digits does no harm. A
        // format without a point falls through to 2.
        const QString format = number->DisplayFormat().section(u';', 0, 0);
        const qsizetype point = format.indexOf(u'.');
        if (point >= 0) {
            int decimals = 0;
            for (qsizetype i = point + 1; i < format.size() && (format[i] == u'0' || format[i] == u'#'); ++i)
                ++decimals;
            return decimals;
        }
    }
    return 2;
}

void UpdateNadrizenyZaznam(TTable *master, const QString &keyFields, const std::vector<int> &detailKeyIndexes,
                           TField *detailField, const QString &masterFieldName, const QVariant &oldValuesIn,
                           bool removing, bool additive, bool mustExist) {
    // Stands outside the try block so that the handler below cancels the edit first; only then
    // does the destructor move the master back to its record.
    MasterSettings settings(master);
    try {
        TField *target = master->FieldByName(masterFieldName);
        const TDataSet *detail = detailField->DataSet();
        // RoundEx takes the decimals as a negative order: 2 decimals become -2.
        const int order = -AmountDecimals(target);
        const long double newAmount = FieldAsFloat(detailField);
        QVariant oldValues = oldValuesIn;
        const int amountIndex = detail->Fields().IndexOf(detailField);
        const auto oldAmount = [&]() -> long double {
            const QVariant old = OldValue(oldValues, amountIndex);
            return IsNull(old) ? 0 : old.toDouble();
        };
        const auto current = [&]() -> long double { return target->IsNull() ? 0 : target->AsFloat(); };

        QVariantList newKey, oldKey;
        bool keyChanged = false;
        // Old and new key are built in the order of the indexes, which must match keyFields. A
        // single differing part means that the detail has moved to another master.
        for (int index : detailKeyIndexes) {
            newKey << detail->Fields()[index]->AsVariant();
            oldKey << OldValue(oldValues, index);
            if (!IsNull(oldValues) && oldKey.back() != newKey.back())
                keyChanged = true;
        }

        // Example of a move: the old master holds 300 and the detail's old amount is 100, so 200
        // is stored here. In copying mode the field is emptied instead.
        if (removing || keyChanged) {
            if (master->Locate(keyFields, KeyValue(oldKey))) {
                EditNamingLockHolder(master);
                if (additive)
                    target->SetAsFloat(double(RoundEx(order, current() - oldAmount())));
                else
                    target->Clear();
                master->Post();
            } else if (mustExist) {
                MissingMaster(master);
            }
            oldValues = QVariant(); // the old contribution is gone
        }

        // After a move the old amount counts as 0: a new master at 50 and an amount of 120 give
        // 170. Without a move only the difference counts: 300 with a change from 100 to 120 gives
        // 120 + 300 - 100 = 320.
        if (!removing) {
            if (master->Locate(keyFields, KeyValue(newKey))) {
                EditNamingLockHolder(master);
                if (additive)
                    target->SetAsFloat(double(RoundEx(order, newAmount + current() - oldAmount())));
                else
                    target->SetAsVariant(detailField->AsVariant());
                master->Post();
            } else if (mustExist) {
                MissingMaster(master);
            }
        }
    } catch (...) {
        // Post may have failed with the record still in edit; cancelling drops the unsaved value
        // before the error passes on.
        if (master->State() != dsBrowse && master->Active())
            master->Cancel();
        throw;
    }
}

void UpdateNadrizenyZaznamSafe(TTable *master, const QString &keyFields,
                               const std::vector<int> &detailKeyIndexes, TField *detailField,
                               const QString &masterFieldName, const QVariant &oldValues, bool removing,
                               bool additive, bool mustExist) {
    if (master->State() == dsBrowse) {
        UpdateNadrizenyZaznam(master, keyFields, detailKeyIndexes, detailField, masterFieldName, oldValues,
                              removing, additive, mustExist);
        return;
    }
    // A separate table has its own cursor and edit state, so the user's unfinished edit in the
    // caller's table is neither posted nor cancelled. It is destroyed on every path out of the
    // function.
    std::unique_ptr<TTable> second = CreateTableLike(master);
    second->setObjectName(master->objectName()); // messages name the caller's table
    second->Open();
    UpdateNadrizenyZaznam(second.get(), keyFields, detailKeyIndexes, detailField, masterFieldName, oldValues,
                          removing, additive, mustExist);
}

// Without an application object there is no counter to read, and the answer is true.
bool NoVazbyUpdateRunning() {
    return !HasSystemApp() || SystemApp().DataModules().VazbyUpdateDepth == 0;
}

// Returns only after Yes, so the result is never false; a refusal leaves by exception.
bool AskSaveWithoutVazby(const QString &caption, const QString &tableLabel, const QString &errorText) {
    const QString question =
        QStringLiteral(
            "Nelze aktualizovat údaje v tabulce %1. %2\r\n\r\nChcete přesto uložit záznam?\r\n\r\n"
            "Ano - záznam bude uložen, ale nezaktualizují se související tabulky. Vazby lze později "
            "opravit údržbou dat.\r\nNe - vrátíte se zpět do editace záznamu.\r\n\r\n")
            .arg(tableLabel, errorText);
    // Any answer other than Yes counts as No.
    if (MsgError(caption, question, mb::YESNO | mb::DEFBUTTON2) != IDYES)
        throw EAbort();
    MsgWarning(caption, QStringLiteral("Nebyla provedena aktualizace souvisejících tabulek! Pro opravu "
                                       "součtovaných údajů a vazeb spusťte údržbu dat."));
    return true;
}

namespace {

// The current record of the table named by its primary key's values; empty when it has none.
QString RecordNamed(TTable *table) {
    // This runs while a lock refusal is being reported, so a failure to read the key must not
    // replace that error; it is logged and the record stays unnamed. A key of "A " and "12" gives
    // "A, 12".
    try {
        std::vector<TField *> fields;
        GetPrimaryKeyFields(table, fields);
        QStringList values;
        for (TField *field : fields)
            if (field)
                values << field->AsString().trimmed();
        return values.join(QStringLiteral(", "));
    } catch (const std::exception &e) {
        qCWarning(lcSystem).noquote() << "the key of a locked record of" << table->Name() << ":" << e.what();
        return {};
    }
}

// Runs lock (an edit or another taking of the record's lock) until it is no longer refused by
// another station, for up to waitMs; a refusal that stays names the holder and the record.
template <class Lock> void LockNamingHolder(TTable *table, Lock &&lock, int waitMs) {
    // A negative time selects the default; zero or more is used as given.
    if (waitMs < 0)
        waitMs = Session().InTransaction() ? Session().LockWaitMilliseconds() : 0;
    QElapsedTimer waited;
    waited.start();
    TLockWait wait;
    for (;;) {
        try {
            lock();
            return;
        } catch (const EDBEngineError &e) {
            QString user;
            // An engine error that is not about a lock passes on unchanged.
            if (!GetLockUser(e, user))
                throw;
            // Another station's lock goes away when it posts; a lock of this program does not
            // while we wait here.
            const bool otherStation =
                std::any_of(e.Entries().begin(), e.Entries().end(),
                            [](const DBErrorEntry &entry) { return entry.ErrorCode == dbierr::Locked; });
            // With waitMs 0 the first refusal is final, as no elapsed time is below 0. With 1000
            // there are about 20 tries, 50 ms apart.
            if (otherStation && waited.elapsed() < waitMs) {
                wait.Pause(kLockRetryMs);
                continue;
            }
            if (user.isEmpty()) // another window of this program holds it
                user = Session().NetUserName();
            throw ERecordLockedBy(user, RecordNamed(table));
        }
    }
}

} // namespace

void EditNamingLockHolder(TTable *table, int waitMs) {
    LockNamingHolder(
        table, [table] { table->Edit(); }, waitMs);
}

// Takes no waiting time of its own: outside a transaction a held record is refused at once.
void HoldNamingLockHolder(TTable *table) {
    LockNamingHolder(
        table, [table] { HoldRecord(*table); }, kLockWaitOfSave);
}

// The message names only the holder; a caller that wants the record must read Record().
ERecordLockedBy::ERecordLockedBy(const QString &user, const QString &record)
    : EDatabaseError(QStringLiteral("Záznam uzamčen uživatelem %1.").arg(user)), m_user(user),
      m_record(record) {}
