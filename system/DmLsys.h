#pragma once
// The system data module of an accounting unit (dmLsys): long texts that any record points to
// by an integer key ("LMEMO.DB"), the named key generators ("LKLICE.DB") and the record-check
// messages of the data windows ("LMSG.DB", in the station's local folder).
//
// Long texts: a record keeps the key of its text in an integer field (Null: no text). Every
// text operation reports its failure in an error box and returns false instead of raising;
// "LMEMO.DB" is open only inside an operation.
//
// Key generators: one row per generator, named after the file of the table it keys, holding
// the next key to hand out. A missing generator is reported and fails the operation (EAbort
// after the box): no key 0 is ever handed out. Another station's lock on a generator row is
// waited for as long as the engine waits for locks; then "Záznam uzamčen uživatelem %s."
//
// Messages: a message remembers its record by the record's stable bookmark as text, so it
// still finds the record after the table was closed, reopened or packed; a message whose
// record is gone is marked invalid when it is followed. Two messages of the same window,
// record and code saved within one millisecond get strictly increasing Zmeneno, so neither
// is lost on the primary key. While no unit is open (taMsg closed) the message operations do
// nothing.

#include "system/CheckList.h"
#include "system/DmAbs.h"

#include <memory>

class TDataSource;
class TNotifyEvents;
class TQuery;

class TdmLsys : public TdmAbsSL {
    Q_OBJECT
public:
    explicit TdmLsys(QObject *parent = nullptr);
    ~TdmLsys() override;

    TFTable *taMemo;
    TFTable *taKlice;
    TFTable *taMsg;
    TQuery *quMaxKlic;
    TDataSource *dsMemo;
    TDataSource *dsKlice;
    TDataSource *dsMsg;
    // The hub the messages window subscribes to.
    TNotifyEvents *MsgEvents() const { return m_msgEvents.get(); }

    void OpenDatasets() override;
    // The tables are reached through the module's own databases: no alias is registered.
    void RegisterAliases() override {}
    // The base handlers, then none on the three tables: their errors reach the callers.
    void InstallPostErrorHandlers() override;
    QString GetModuleDirName() const override { return QStringLiteral("LDATA"); }
    void RunMaintenance(TUdrzbaItem *item) override;

    // "Údaj je nil", "DataSet je nil", else "<dataset label>.<field label>".
    static QString FieldDescription(const TField *field);
    // FieldDescription, " = ", then "Null" or the field's text.
    static QString FieldDescriptionWithValue(const TField *field);

    // ---- long texts ----
    // Whether the key's text exists; a key without a text is cleared. A Null key: true.
    bool MemoExists(TField *keyField, bool reopen);
    bool GetMemo(TField *keyField, QString &text);
    // Stores, replaces or (empty text) deletes the text; a new text takes a new key, written
    // into the key field (whose record must be in edit or insert state). Never under key 0.
    bool SetMemo(TField *keyField, const QString &text);
    bool DeleteMemo(TField *keyField, bool keepKey);

    // ---- key generators ----
    // The generator's next key; it advances by one.
    int KeyGenNext(const QString &name);
    // The first of count consecutive keys (count >= 1), taken in one locked write of the
    // generator, which advances by count: no other user or station gets a key of the block.
    // Inside a transaction of the generator's folder the write is part of it, as a single
    // key's is: the row stays locked to its end and a rollback gives the whole block back.
    int KeyGenBlock(const QString &name, int count);
    bool InitKeyGen(TTable *table);
    // The same for a table whose greatest Klic the caller has read (one that it holds alone,
    // where a statement cannot read it).
    bool InitKeyGen(const QString &tableName, int greatestKey);
    // Raises the table's generator to at least MAX(Klic) + 1 (and 1), making a missing one.
    // True when it was right or was made now. Without a table both values are -1.
    bool CheckKeyGen(TTable *table, int &oldValue, int &newValue);
    // The same for the table of that file name among the company modules' tables (L, C, K,
    // then this one); -1, -1 and false when there is none or its file is missing.
    bool CheckKeyGenOfTable(const QString &tableName, int &oldValue, int &newValue);
    // The maintenance step: every generator checked, the raised ones reported.
    void CheckKeyGenerators(TUdrzbaItem *item);

    // ---- record-check messages ----
    // Deletes the stored messages of a kind (0 error, 1 warning, 2 tip, 3 all), narrowed by
    // window class, table and field when given; with a table and onlyCurrentRecord only those
    // of the record being edited.
    void DeleteSysMsgs(int kind, const QString &formClass, TDataSet *table, TField *field,
                       bool onlyCurrentRecord);
    void AddSysMsg(const QString &formClass, TDataSet *table, TField *field, bool onlyCurrentRecord);
    // One message per line ("CODE text", the line's object the field); the list is emptied.
    // Returns the number of lines.
    int AddSysMsgList(int kind, const QString &formClass, const QObject *form, TDataSet *table,
                      TCheckList &list);
    int AddSysMsgLists(const QString &formClass, const QObject *form, TCheckList &errors,
                       TCheckList &warnings, TCheckList &tips, TDataSet *table);
    int ReplaceSysMsgs(const QString &formClass, const QObject *form, TDataSet *table, TField *field,
                       TCheckList &errors, TCheckList &warnings, TCheckList &tips);
    // Moves the table to the record of the current message. A record that is gone marks the
    // message invalid (Valid := False) and gives false.
    bool GotoSysMsgRecord(TDataSet *table);
    // Deletes the current message (one the user gave up as invalid).
    void DeleteSysMsg();

private:
    void OpenMemo();
    bool FindMemo(const QVariant &key);
    void StampMessage(TDataSet *dataSet);
    // Raises the named generator to at least greatestKey + 1 (and 1), making a missing one;
    // the values and the result as CheckKeyGen gives them.
    bool RaiseKeyGen(const QString &name, int greatestKey, int &oldValue, int &newValue);
    static QString MsgTableName(const TDataSet *table);

    std::unique_ptr<TNotifyEvents> m_msgEvents;
    TDataSetNotifyEvent m_stampMsg;
    TDateTime m_lastMsgStamp;
};
