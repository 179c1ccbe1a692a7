#pragma once
// Values a master record derives from its details: a sum over the details (additive mode: a
// document series' incomes, the amount paid on a receivable) or the value of the last detail
// saved (copying mode: the date of the last payment, a vehicle's odometer reading). A data
// module calls the update for each such value inside the save transaction of the detail.
//
// The update is exact for every change of the detail: a new detail adds its amount, a changed
// amount adds the difference, a detail moved to another master takes its old amount from the
// old master and adds the new one to the new master, a deleted detail takes its amount away.
// Stored sums are rounded to the decimals of the master field (its display format's, a BCD
// field's, whole numbers for integer fields, else hundredths), so that they stay exact after
// any number of changes.
//
// While it runs, the master's post question, controls, filter, master link and its field
// (OnValidate, OnChange) and dataset handlers are switched off; all of them, and its current
// record, are back afterwards on every path, also when the update fails.

#include "platform/core/Exceptions.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <vector>

class TField;
class TTable;

// master: the master table, open and browsing. keyFields: its key fields for a locate ("A;B").
// detailKeyIndexes: positions in the detail's field list of the fields that hold the master's
// key, in the order of keyFields. detailField: the detail's value. oldValues: the detail's values
// before the change as a QVariantList indexed by field position, or Null for a new detail.
// removing: the detail is being deleted. additive: sum (true) or copy (false). mustExist: a
// missing master record is an error.
//
// Errors: EDatabaseError "Záznam uzamčen uživatelem <name>." when another station (or another
// window of this program) holds the master record; "Neexistuje nadřízený záznam - <table's
// component name>" for a missing master with mustExist; an unknown master field name as the
// dataset layer raises it. A failed update leaves the master out of edit state.
void UpdateNadrizenyZaznam(TTable *master, const QString &keyFields, const std::vector<int> &detailKeyIndexes,
                           TField *detailField, const QString &masterFieldName, const QVariant &oldValues,
                           bool removing, bool additive, bool mustExist);

// The same, for a master that may be in use: a browsing master is updated in place; one being
// edited (or closed) is left alone and a second table on the same file does the update.
void UpdateNadrizenyZaznamSafe(TTable *master, const QString &keyFields,
                               const std::vector<int> &detailKeyIndexes, TField *detailField,
                               const QString &masterFieldName, const QVariant &oldValues, bool removing,
                               bool additive, bool mustExist);

// True while no update of a master record runs (nested updates count until the outermost
// ends). Event handlers of the data modules skip their dialogs while one runs.
bool NoVazbyUpdateRunning();

// Asked when an update failed inside a save: whether to save the detail without updating the
// related tables. No (the default button): the save stops silently (EAbort) and the record stays
// in edit. Yes: a warning that the data maintenance must repair the sums, and true.
bool AskSaveWithoutVazby(const QString &caption, const QString &tableLabel, const QString &errorText);

// The decimals stored sums of the field keep.
int AmountDecimals(const TField *field);

// The refusal of EditNamingLockHolder: "Záznam uzamčen uživatelem %s." and the holder's name;
// the held record named by the values of its primary key ("211000"; empty when unknown).
class ERecordLockedBy : public EDatabaseError {
public:
    explicit ERecordLockedBy(const QString &user, const QString &record = {});
    const QString &User() const { return m_user; }
    const QString &Record() const { return m_record; }

private:
    QString m_user;
    QString m_record;
};

// How long a record lock another station holds is waited for when the caller names no time:
// inside a transaction (a save writing its rows) as long as the engine waits for a table
// another station writes, so that a save waits for a row as it waits for a table; outside one
// (a record the user starts to edit) not at all.
constexpr int kLockWaitOfSave = -1;

// Puts the record in edit. A record that another station has locked is tried again for up to
// waitMs (kLockWaitOfSave: see above); a lock that stays (or one held by another window of this
// program) raises ERecordLockedBy naming the holder and the record. Other errors pass on.
void EditNamingLockHolder(TTable *table, int waitMs = kLockWaitOfSave);
// Locks the record until the running transaction ends without writing it (HoldRecord),
// waited for and refused as EditNamingLockHolder's edit.
void HoldNamingLockHolder(TTable *table);
