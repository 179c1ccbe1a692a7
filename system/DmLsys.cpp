/*
 * Keeps three shared tables for the rest of the program: long texts, counters that hand out
 * integer keys, and messages from record checks. A long text lives in taMemo and its owner's
 * record holds just the key, so the text methods change the table and the caller's key field
 * together. New keys come from taKlice, where KeyGenBlock advances a counter under a record lock
 * and RaiseKeyGen lifts it above the greatest key in use. Messages are replaced as a set: the old
 * ones are deleted through a temporary filter, then new ones are posted with strictly rising
 * stamps. OpenDatasets leaves taKlice and taMsg open, while the text methods open taMemo as they
 * need it.
 */
#include "system/DmLsys.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/sql/TQuery.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/Logging.h"
#include "system/MasterUpdate.h"
#include "system/NotifyEvents.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/UdrzbaItem.h"

#include <algorithm>

namespace {

// Also the generator's name in taKlice, so it must match the table name given to taMemo, under
// which OpenDatasets sets the generator up.
const QString kMemoTable = QStringLiteral("LMEMO.DB");

void ErrorBox(const QString &text) {
    MsgError(QString(), text);
}

// The time of a message stamp one millisecond later.
TDateTime NextMillisecond(TDateTime value) {
    // The value counts days, so one millisecond is 1/86400000 of a day.
    return TDateTime(value.value() + 1.0 / TDateTime::MSecsPerDay);
}

} // namespace

TdmLsys::TdmLsys(QObject *parent) : TdmAbsSL(parent) {
    setObjectName(QStringLiteral("dmLsys"));
    dbS->SetDatabaseName(QStringLiteral("VarnelLsysS"));
    dbL->SetDatabaseName(QStringLiteral("VarnelLsysL"));
    taMemo = NewFTable("taMemo", dbS, "LMEMO.DB");
    // FindMemo passes a single key value, which relies on Klic being the active index.
    taMemo->SetIndexFieldNames(QStringLiteral("Klic"));
    taKlice = NewFTable("taKlice", dbS, "LKLICE.DB");
    taMsg = NewFTable("taMsg", dbL, "LMSG.DB");
    // The module's own tables save and delete without asking.
    for (TFTable *table : {taMemo, taKlice, taMsg}) {
        table->SetConfirmUsrDelete(false);
        table->SetConfirmUsrPost(false);
    }
    // Filtering stays switched on for good; DeleteSysMsgs then only has to swap the filter's text,
    // handler and options.
    taMsg->SetFiltered(true);
    quMaxKlic = new TQuery(this);
    quMaxKlic->setObjectName(QStringLiteral("quMaxKlic"));
    // Just a starting value: CheckKeyGen points the query at the database of the table it
    // examines.
    quMaxKlic->SetDatabaseName(dbS->DatabaseName());
    dsMemo = NewSource("dsMemo", taMemo);
    dsKlice = NewSource("dsKlice", taKlice);
    dsMsg = NewSource("dsMsg", taMsg);
    m_msgEvents = std::make_unique<TNotifyEvents>(dsMsg);
}

TdmLsys::~TdmLsys() {
    // Released in the destructor body, while dsMsg, which it was built on, still exists.
    m_msgEvents.reset();
}

void TdmLsys::OpenDatasets() {
    taKlice->Open();
    taMsg->Open();
    // Brings the text generator above the greatest stored key, or creates it if it is missing,
    // before SetMemo asks for a key.
    InitKeyGen(taMemo);
}

void TdmLsys::InstallPostErrorHandlers() {
    TdmAbs::InstallPostErrorHandlers();
    // Done after the base class has installed its handlers. Without a handler, a failed Post
    // reaches the catch blocks in this module, which the retry on a key violation in AddSysMsgList
    // depends on.
    for (TFTable *table : {taMemo, taKlice, taMsg})
        table->OnPostError = nullptr;
    // The system events are bound by now: the message stamp is made unique after them.
    m_stampMsg = taMsg->OnSysBeforePost;
    taMsg->OnSysBeforePost = [this](TDataSet *dataSet) { StampMessage(dataSet); };
}

// Runs before each post of taMsg. The saved system handler goes first, so the stamp adjusted here
// is the one that gets written.
void TdmLsys::StampMessage(TDataSet *dataSet) {
    if (m_stampMsg)
        m_stampMsg(dataSet);
    // The stamp is part of the message's key, beside the window, record and code: a message
    // edited (marked invalid, say) within the millisecond its twin for the same record was
    // stamped in would take the twin's key, so an edit gets a later stamp as an insert does.
    TField *changed = dataSet->FindField(QStringLiteral("Zmeneno"));
    if (!changed || (dataSet->State() != dsInsert && dataSet->State() != dsEdit))
        return;
    // A stamp the system handler left empty is filled with the current time.
    TDateTime stamp = changed->IsNull() ? TDateTime::now() : changed->AsDateTime();
    // Keeps stamps strictly rising even when the clock stands still or goes back: if the last one
    // was 10:00:00.005 and this one is 10:00:00.005 or 10:00:00.001, it becomes 10:00:00.006. A
    // last stamp of 0 means nothing has been stamped yet.
    if (m_lastMsgStamp.value() != 0 && stamp.value() <= m_lastMsgStamp.value())
        stamp = NextMillisecond(m_lastMsgStamp);
    changed->SetAsDateTime(stamp);
    // Read back from the field, so the next comparison uses the value as the field holds it.
    m_lastMsgStamp = changed->AsDateTime();
}

void TdmLsys::RunMaintenance(TUdrzbaItem *item) {
    CheckKeyGenerators(item);
}

// Builds "table label.field label" for error texts. It accepts a null field and a field without a
// dataset, so error paths can call it unchecked; a dataset that is not a TFTable is shown by its
// object name.
QString TdmLsys::FieldDescription(const TField *field) {
    if (!field)
        return QStringLiteral("Údaj je nil");
    const TDataSet *dataSet = field->DataSet();
    if (!dataSet)
        return QStringLiteral("DataSet je nil");
    const auto *table = qobject_cast<const TFTable *>(dataSet);
    return (table ? table->DisplayLabel() : dataSet->Name()) + u'.' + field->DisplayLabel();
}

// Appends the value, as in "label.field = 57"; a null field pointer and an empty field both end in
// "Null".
QString TdmLsys::FieldDescriptionWithValue(const TField *field) {
    QString text = FieldDescription(field) + QStringLiteral(" = ");
    if (!field || field->IsNull())
        return text + QStringLiteral("Null");
    return text + field->AsString();
}

// ---- long texts -------------------------------------------------------------------------

void TdmLsys::OpenMemo() {
    // Closing first makes the table open afresh. It is left open, and the caller has to close it.
    taMemo->Close();
    taMemo->Open();
}

// Needs taMemo open; on success the cursor stands on the text's row, which the callers then read,
// edit or delete.
bool TdmLsys::FindMemo(const QVariant &key) {
    return taMemo->FindKey({key});
}

// Checks that the text behind a key exists, and clears the key field if it does not, so the
// field's dataset must accept changes. An empty key refers to no text and counts as valid.
bool TdmLsys::MemoExists(TField *keyField, bool reopen) {
    if (keyField->IsNull())
        return true;
    // With reopen false the table stays open afterwards, so a run of checks over many records does
    // not open and close it each time.
    if (reopen)
        OpenMemo();
    else if (!taMemo->Active())
        taMemo->Open();
    const bool found = FindMemo(keyField->AsInteger());
    if (!found)
        keyField->Clear();
    if (reopen)
        taMemo->Close();
    return found;
}

// Reads the text for a key. An empty key gives an empty text and true; a missing row or a database
// error gives an empty text and false, after telling the user, so the caller need not report it
// again.
bool TdmLsys::GetMemo(TField *keyField, QString &text) {
    text.clear();
    if (keyField->IsNull())
        return true;
    bool found = false;
    try {
        OpenMemo();
        found = FindMemo(keyField->AsInteger());
        if (found) {
            text = taMemo->FieldByName(QStringLiteral("Poznamka"))->AsString();
        } else if (keyField->AsInteger() != 0) {
            // A missing non-zero key is reported to everyone. Key 0 gets a message in internal
            // builds and a mere beep elsewhere.
            ErrorBox(QStringLiteral("Systémová chyba: čtení textu.\nKlíč %1 nebyl nenalezen.")
                         .arg(FieldDescriptionWithValue(keyField)));
        } else if (IsInternalBuild()) {
            ErrorBox(QStringLiteral("ZidaRelease: Systémová chyba: čtení textu.\nKlíč %1 nebyl nenalezen.")
                         .arg(FieldDescriptionWithValue(keyField)));
        } else {
            MessageService::beep();
        }
    } catch (const std::exception &e) {
        ErrorBox(QStringLiteral("Systémová chyba: čtení textu.\n%1").arg(MessageOf(e)));
        found = false;
    }
    // Reached after success and after a caught error alike, so taMemo does not stay open.
    taMemo->Close();
    return found;
}

// Stores a text and keeps the key field in step. With an empty key, a text is inserted and an
// empty text does nothing. With a key whose row exists, the row is rewritten, or deleted and the
// key cleared if the text is empty. With a key whose row is missing, the text goes in under a new
// key, or the stale key is cleared. The key field's dataset must accept changes, and the caller
// still has to post it.
bool TdmLsys::SetMemo(TField *keyField, const QString &text) {
    taMemo->Close();
    // A new row under the generator's next key, which the key field takes.
    auto insert = [&]() -> bool {
        try {
            taMemo->Insert();
            // A key taken here is not given back if the post fails, so gaps in Klic are normal.
            const int key = KeyGenNext(kMemoTable);
            taMemo->FieldByName(QStringLiteral("Klic"))->SetAsInteger(key);
            taMemo->FieldByName(QStringLiteral("Poznamka"))->SetAsString(text);
            taMemo->Post();
            // Set after the post, so a failed insert leaves the owner's record without a reference
            // to a row that was never written.
            keyField->SetAsInteger(key);
            return true;
        } catch (const EAbort &) {
            // the missing generator was reported; the key field keeps its value
        } catch (const std::exception &e) {
            ErrorBox(QStringLiteral("Systémová chyba: vložení textu.\nChyba při vložení textu %1.\n%2")
                         .arg(FieldDescriptionWithValue(keyField), MessageOf(e)));
        }
        // Drops the unfinished row; if Insert itself failed there is nothing to cancel.
        if (taMemo->State() == dsInsert)
            taMemo->Cancel();
        return false;
    };

    bool result = true;
    try {
        if (keyField->IsNull()) {
            if (!text.isEmpty()) {
                taMemo->Open();
                result = insert();
            }
        } else {
            taMemo->Open();
            // Remembered because insert() overwrites the key field, and the messages below still
            // need the original key.
            const int old = keyField->AsInteger();
            if (FindMemo(old)) {
                try {
                    if (!text.isEmpty()) {
                        taMemo->Edit();
                        taMemo->FieldByName(QStringLiteral("Poznamka"))->SetAsString(text);
                        taMemo->Post();
                    } else {
                        taMemo->Delete();
                        keyField->Clear();
                    }
                } catch (const std::exception &e) {
                    // Ends the failed edit before the table is closed; a failed Delete leaves no
                    // edit to cancel.
                    if (taMemo->State() == dsEdit)
                        taMemo->Cancel();
                    ErrorBox(QStringLiteral("Systémová chyba: zápis textu.\nChyba při zápisu textu %1.\n%2")
                                 .arg(FieldDescriptionWithValue(keyField), MessageOf(e)));
                    result = false;
                }
            } else if (!text.isEmpty()) {
                result = insert();
                // The text is saved, so the result stays true, yet the user learns that the old
                // row was lost. For example, with old key 57 missing and the generator at 120, the
                // text is stored under 120 and the message names both keys.
                if (result && !keyField->IsNull() && keyField->AsInteger() != 0)
                    ErrorBox(QStringLiteral("Systémová chyba: zápis textu.\nText byl uložen s novým klíčem "
                                            "%1\nPůvodní klíč %2 nebyl nenalezen.")
                                 .arg(FieldDescriptionWithValue(keyField))
                                 .arg(old));
            } else {
                keyField->Clear();
                // The key field is empty by now, so the message takes the number from old.
                // Clearing is what the caller wanted, and the result stays true.
                ErrorBox(QStringLiteral("Systémová chyba: zápis textu.\nPůvodní klíč %1 = %2 nebyl "
                                        "nenalezen.\nText byl vymazán.")
                             .arg(FieldDescription(keyField))
                             .arg(old));
            }
        }
    } catch (const std::exception &e) {
        ErrorBox(QStringLiteral("Systémová chyba: zápis textu.\nChyba při zápisu textu %1.\n%2")
                     .arg(FieldDescriptionWithValue(keyField), MessageOf(e)));
        result = false;
    }
    taMemo->Close();
    return result;
}

// Deletes the text's row. With keepKey the key field is left alone, for callers that do not want
// the owner's record changed. An empty key counts as success.
bool TdmLsys::DeleteMemo(TField *keyField, bool keepKey) {
    if (keyField->IsNull())
        return true;
    auto clearKey = [&] {
        // The key can be cleared only while its dataset is being edited, inserted or searched by
        // key; in other states the field is left as it is. A field without a dataset is treated as
        // inactive.
        const TDataSetState state = keyField->DataSet() ? keyField->DataSet()->State() : dsInactive;
        if (!keepKey && (state == dsEdit || state == dsInsert || state == dsSetKey))
            keyField->Clear();
    };
    bool result = false;
    try {
        OpenMemo();
        if (FindMemo(keyField->AsInteger())) {
            taMemo->Delete();
            clearKey();
            result = true;
        } else {
            ErrorBox(QStringLiteral("Systémová chyba: mazání textu.\nKlíč %1 nebyl nenalezen.")
                         .arg(FieldDescriptionWithValue(keyField)));
            // The result stays false, but a key that points to nothing is cleared all the same.
            clearKey();
        }
    } catch (const std::exception &e) {
        ErrorBox(QStringLiteral("Systémová chyba: mazání textu.\nChyba při mazání textu %1.\n%2")
                     .arg(FieldDescriptionWithValue(keyField), MessageOf(e)));
        result = false;
    }
    taMemo->Close();
    return result;
}

// ---- key generators ---------------------------------------------------------------------

int TdmLsys::KeyGenNext(const QString &name) {
    return KeyGenBlock(name, 1);
}

// Reserves count consecutive keys and returns the first. With DalsiHodnota at 120 and count 5, the
// caller gets 120 to 124 and 125 is stored. It throws for a count below 1 and when the generator
// is missing, so a returned value can be used without a check.
int TdmLsys::KeyGenBlock(const QString &name, int count) {
    if (count < 1)
        throw Exception(
            QStringLiteral("Systémová chyba KeyGenNext\nChybný počet klíčů %1 pro %2.").arg(count).arg(name));
    if (!taKlice->Active())
        taKlice->Open();
    // Picks up generators that other stations have added before the search by name.
    taKlice->Refresh();
    if (!taKlice->FindKey({name})) {
        ErrorBox(QStringLiteral("Systémová chyba KeyGenNext\nGenerátor pro %1 nenalezen.").arg(name));
        // No key 0: the operation that wanted a key fails.
        throw EAbort();
    }
    // The edit reads the row afresh under its lock, so stations take keys one after another;
    // the whole block goes in that one write, so no other user can get a key inside it.
    EditNamingLockHolder(taKlice, Session().LockWaitMilliseconds());
    try {
        TField *next = taKlice->FieldByName(QStringLiteral("DalsiHodnota"));
        // Read after the edit has begun, not before: an earlier value might already have been
        // handed to another station.
        const int result = next->AsInteger();
        next->SetAsInteger(result + count);
        taKlice->Post();
        return result;
    } catch (...) {
        // Ends the edit, which gives up the row lock that other stations would be waiting for.
        taKlice->Cancel();
        throw;
    }
}

bool TdmLsys::InitKeyGen(TTable *table) {
    int oldValue = 0, newValue = 0;
    return CheckKeyGen(table, oldValue, newValue);
}

// For callers that already know the greatest key, so no query is run.
bool TdmLsys::InitKeyGen(const QString &tableName, int greatestKey) {
    int oldValue = 0, newValue = 0;
    return RaiseKeyGen(tableName, greatestKey, oldValue, newValue);
}

// Finds the greatest Klic in the table and raises its generator to match. The result is that of
// RaiseKeyGen; a null table gives false with both values at -1.
bool TdmLsys::CheckKeyGen(TTable *table, int &oldValue, int &newValue) {
    oldValue = newValue = -1;
    if (!table)
        return false;
    int greatest = 0;
    try {
        // The query is shared between calls, so it is closed before its database and text change,
        // and closed again on both ways out.
        quMaxKlic->Close();
        quMaxKlic->SetDatabaseName(table->DatabaseName());
        quMaxKlic->SQL().SetText(QStringLiteral("SELECT MAX(Klic) FROM %1").arg(SQLTableName(table)));
        quMaxKlic->Open();
        greatest = quMaxKlic->Fields()[0]->AsInteger();
        quMaxKlic->Close();
    } catch (...) {
        quMaxKlic->Close();
        throw;
    }
    return RaiseKeyGen(table->TableName(), greatest, oldValue, newValue);
}

// Makes sure the generator exists and stands above greatestKey, without ever lowering it. The
// values before and after come back in oldValue and newValue, with oldValue at -1 for a generator
// that had no row. True means no correction was needed or the generator was just created.
bool TdmLsys::RaiseKeyGen(const QString &name, int greatestKey, int &oldValue, int &newValue) {
    oldValue = newValue = -1;
    if (!taKlice->Active())
        taKlice->Open();
    taKlice->Refresh();
    if (taKlice->FindKey({name})) {
        oldValue = taKlice->FieldByName(QStringLiteral("DalsiHodnota"))->AsInteger();
    } else {
        taKlice->Insert();
        taKlice->FieldByName(QStringLiteral("Nazev"))->SetAsString(name);
        // A placeholder below any valid value, so the new row goes through the same locked update
        // as an existing one.
        taKlice->FieldByName(QStringLiteral("DalsiHodnota"))->SetAsInteger(-1);
        taKlice->Post();
    }
    // oldValue was read before the lock. The maximum below uses the value read again under it, so
    // keys taken by another station in the meantime are not handed out twice.
    EditNamingLockHolder(taKlice, Session().LockWaitMilliseconds());
    try {
        TField *next = taKlice->FieldByName(QStringLiteral("DalsiHodnota"));
        // A stored 120 with greatest key 150 becomes 151, and the method returns false; a stored
        // 200 stays 200 and gives true. A new generator for a table with greatest key 0 starts at
        // 1.
        next->SetAsInteger(std::max({1, next->AsInteger(), greatestKey + 1}));
        taKlice->Post();
        newValue = next->AsInteger();
    } catch (...) {
        taKlice->Cancel();
        throw;
    }
    return oldValue == newValue || oldValue == -1;
}

// Looks the table up by name in the data modules and checks its generator; the first module that
// has the table wins.
bool TdmLsys::CheckKeyGenOfTable(const QString &tableName, int &oldValue, int &newValue) {
    oldValue = newValue = -1;
    const TDataModules &modules = SystemApp().DataModules();
    TFTable *table = nullptr;
    for (TdmAbs *module : {modules.dmL(), modules.dmC(), modules.dmK(), static_cast<TdmAbs *>(this)})
        if ((table = TdmG::NajdiTabulkuModulu(module, tableName)))
            break;
    // The file is tested first, because the MAX query would fail on a table that has not been
    // created.
    if (!table || !Session().TableFileExists(TableFilePath(table)))
        return false;
    return CheckKeyGen(table, oldValue, newValue);
}

// Maintenance step that goes through the generators in taKlice and records each raised one as a
// correction. An exception ends the whole check and is added to the errors; the three lists may be
// null.
void TdmLsys::CheckKeyGenerators(TUdrzbaItem *item) {
    QStringList *corrections = nullptr, *warnings = nullptr, *errors = nullptr;
    item->BeginDataCheck(QStringLiteral("Kontrola generátoru klíčů"), corrections, warnings, errors);
    try {
        taKlice->Open();
        try {
            // The names first: checking a generator moves the cursor of taKlice.
            QStringList names;
            taKlice->First();
            while (!taKlice->Eof()) {
                names << taKlice->FieldByName(QStringLiteral("Nazev"))->AsString();
                taKlice->Next();
            }
            // value(0) yields an empty string when there are no generators, where at(0) would be
            // out of range.
            item->SetProgressTotal(names.value(0), QString(), int(names.size()));
            for (const QString &name : std::as_const(names)) {
                int oldValue = 0, newValue = 0;
                if (!CheckKeyGenOfTable(name, oldValue, newValue) && corrections)
                    corrections->append(QStringLiteral("Byl aktualizován generátor: %1 %2 -> %3")
                                            .arg(name)
                                            .arg(oldValue)
                                            .arg(newValue));
                // A true result stops the loop early; generators raised so far stay raised.
                if (item->StepProgress(name, QString()))
                    break;
            }
        } catch (...) {
            taKlice->Close();
            throw;
        }
        // taKlice ends up closed even if it was open before; KeyGenBlock and RaiseKeyGen open it
        // again when needed.
        taKlice->Close();
    } catch (const std::exception &e) {
        if (errors)
            errors->append(MessageOf(e));
    }
    item->EndDataCheck();
}

// ---- record-check messages --------------------------------------------------------------

QString TdmLsys::MsgTableName(const TDataSet *table) {
    // Messages are both written and searched under this name, so a change here would leave stored
    // messages that DeleteSysMsgs no longer finds.
    if (const auto *t = qobject_cast<const TTable *>(table))
        return t->TableName();
    return table->Name();
}

// Deletes the messages that match all the given criteria; an empty or null criterion is left out
// of the filter. With onlyCurrentRecord and a table, a message must also carry the bookmark of the
// table's current record.
void TdmLsys::DeleteSysMsgs(int kind, const QString &formClass, TDataSet *table, TField *field,
                            bool onlyCurrentRecord) {
    if (!taMsg->Active())
        return;
    taMsg->DisableControls();
    // The filter in force belongs to whoever is viewing the messages, so it is saved here and put
    // back on both ways out.
    const TFilterRecordEvent handler = taMsg->OnFilterRecord();
    const QString filter = taMsg->Filter();
    const TFilterOptions options = taMsg->FilterOptions();
    try {
        QStringList parts;
        if (!formClass.isEmpty())
            parts << QStringLiteral("(FormClass=%1)").arg(StrToCond(formClass));
        if (table)
            parts << QStringLiteral("(TableName=%1)").arg(StrToCond(MsgTableName(table)));
        if (field)
            parts << QStringLiteral("(FieldName=%1)").arg(StrToCond(field->FieldName()));
        // Kind 3 stands for all kinds; 0, 1 and 2 are the values AddSysMsgLists stores.
        if (kind != 3)
            parts << QStringLiteral("(Typ=%1)").arg(kind);
        taMsg->SetOnFilterRecord(nullptr);
        // Each part has its own brackets, so "and" needs no spaces, as in
        // (FieldName=...)and(Typ=1). With no parts the filter is empty and all messages match.
        taMsg->SetFilter(parts.join(QStringLiteral("and")));
        // Without partial comparison, an asterisk at the end of a value is compared as a plain
        // character, not as a wildcard.
        taMsg->SetFilterOptions(TFilterOptions(foNoPartialCompare));
        taMsg->First();
        const auto *ftable = qobject_cast<const TFTable *>(table);
        // Stays empty for a table that is not a TFTable; the loop then deletes nothing, since no
        // record can be matched.
        const TBookmark current = table && onlyCurrentRecord && ftable ? ftable->EditBookmark() : TBookmark();
        while (!taMsg->Eof()) {
            const bool remove =
                !(table && onlyCurrentRecord) ||
                (!current.isEmpty() &&
                 TextToBookmark(taMsg->FieldByName(QStringLiteral("Bookmark"))->AsString()) == current);
            // Delete already leaves the cursor on the following row; calling Next after it would
            // skip a message.
            if (remove)
                taMsg->Delete();
            else
                taMsg->Next();
        }
    } catch (...) {
        taMsg->SetOnFilterRecord(handler);
        taMsg->SetFilter(filter);
        taMsg->SetFilterOptions(options);
        taMsg->EnableControls();
        throw;
    }
    taMsg->SetOnFilterRecord(handler);
    taMsg->SetFilter(filter);
    taMsg->SetFilterOptions(options);
    taMsg->EnableControls();
}

// Removes messages and adds none: it clears all kinds for the given window, table and field, to
// make room for new ones.
void TdmLsys::AddSysMsg(const QString &formClass, TDataSet *table, TField *field, bool onlyCurrentRecord) {
    DeleteSysMsgs(3, formClass, table, field, onlyCurrentRecord);
}

// Posts one message per line of the list, then empties the list and returns how many there were.
// If taMsg is closed it returns 0 and leaves the list untouched. If a post fails for good, the
// list also keeps its lines, while messages already posted remain.
int TdmLsys::AddSysMsgList(int kind, const QString &formClass, const QObject *form, TDataSet *table,
                           TCheckList &list) {
    if (!taMsg->Active())
        return 0;
    const int count = int(list.size());
    // Stored as text so that GotoSysMsgRecord can later return to the record.
    const QString bookmark = table ? BookmarkToText(table->GetBookmark()) : QString();
    for (const TCheckLine &line : list) {
        taMsg->Insert();
        try {
            auto set = [&](const char *name, const QVariant &value) {
                taMsg->FieldByName(QString::fromLatin1(name))->SetValue(value);
            };
            set("FormClass", formClass.isEmpty() ? QVariant() : QVariant(formClass));
            set("FormCaption", form ? form->property("windowTitle") : QVariant());
            set("Bookmark", bookmark);
            set("Kod", line.Text.left(4));
            set("Typ", kind);
            set("Text", line.Text.mid(5));
            set("TableName", table ? QVariant(MsgTableName(table)) : QVariant());
            set("FieldName", line.Field ? QVariant(line.Field->FieldName()) : QVariant());
            set("Valid", true);
            // A message of the same window, record and code may already hold this stamp
            // (another copy of the program on this station): the next post takes a later one.
            for (int tries = 0;; ++tries) {
                // The line's first four characters went to Kod and the text starts at the sixth,
                // so "A123 Missing date" gives "A123" and "Missing date"; the fifth character is
                // dropped.
                try {
                    taMsg->Post();
                    break;
                } catch (const std::exception &e) {
                    if (!IsKeyViolation(e) || tries >= 1000)
                        throw;
                    // Taking the colliding stamp as the last one makes StampMessage move at least
                    // a millisecond past it on the next try. Other errors, and a collision that
                    // persists after 1000 retries, are passed on.
                    m_lastMsgStamp = taMsg->FieldByName(QStringLiteral("Zmeneno"))->AsDateTime();
                }
            }
        } catch (...) {
            taMsg->Cancel();
            throw;
        }
    }
    list.clear();
    return count;
}

// The lists are stored as kinds 0, 1 and 2 in this order, and each is emptied as it is saved.
int TdmLsys::AddSysMsgLists(const QString &formClass, const QObject *form, TCheckList &errors,
                            TCheckList &warnings, TCheckList &tips, TDataSet *table) {
    int count = AddSysMsgList(0, formClass, form, table, errors);
    count += AddSysMsgList(1, formClass, form, table, warnings);
    count += AddSysMsgList(2, formClass, form, table, tips);
    return count;
}

int TdmLsys::ReplaceSysMsgs(const QString &formClass, const QObject *form, TDataSet *table, TField *field,
                            TCheckList &errors, TCheckList &warnings, TCheckList &tips) {
    // Must come before the new messages are added, or it would delete those too. Without a table
    // there is no record to compare, so all messages of the window and field go.
    AddSysMsg(formClass, table, field, true);
    return AddSysMsgLists(formClass, form, errors, warnings, tips, table);
}

void TdmLsys::DeleteSysMsg() {
    if (taMsg->Active() && !taMsg->IsEmpty())
        taMsg->Delete();
}

// Moves the given table to the record of the current message. It returns false if there is no
// message, the table is closed or the bookmark no longer leads to a record.
bool TdmLsys::GotoSysMsgRecord(TDataSet *table) {
    if (!taMsg->Active() || taMsg->IsEmpty() || !table || !table->Active())
        return false;
    const TBookmark bookmark = TextToBookmark(taMsg->FieldByName(QStringLiteral("Bookmark"))->AsString());
    if (!bookmark.isEmpty() && table->BookmarkValid(bookmark)) {
        table->GotoBookmark(bookmark);
        return true;
    }
    // A message whose record cannot be reached is marked invalid once; later tries skip the write.
    // This post also goes through StampMessage, so the message gets a new stamp.
    if (taMsg->FieldByName(QStringLiteral("Valid"))->AsBoolean()) {
        taMsg->Edit();
        taMsg->FieldByName(QStringLiteral("Valid"))->SetAsBoolean(false);
        taMsg->Post();
    }
    return false;
}
