#pragma once
// TFTable: the table dataset of every data module. A TTable (see TDataSet.h and TTable.h for
// states and the platform's own events) with user confirmations, an extended mode, nulls
// filled before a post, a second set of events for the global data module, continuous entry,
// batch mode and the marked records of the table (MarkedRows.h).
//
// ============================================================================================
// STEPS, in the order they run (user event = the ordinary event member)
// ============================================================================================
// before insert/append  emNoInsert in ExMode: EAbort; else the user BeforeInsert
// new record            master-link fields, the user OnNewRecord, then OnSysNewRecord
// before edit           EditBookmark := the current record; the user BeforeEdit; OnSysBeforeEdit
// before post           (1) ConfirmUsrPost: "Chcete uložit rozpracovaný záznam? ..." (Yes/No,
//                       caption DisplayLabel), anything but Yes: EAbort, the record stays in
//                       edit/insert; (2) the user BeforePost; when that handler ended the edit
//                       itself (posted or cancelled the record) the post ends here and nothing
//                       more is written; (3) InitNullValues: null fill; (4) OnSysBeforePost
// after post            (1) FlushAfterPost: committed changes to the disk (engine errors go
//                       to the caller of Post); (2) LastBookmark; (3) the user AfterPost;
//                       (4) AppendMode: Append the next record, then EAbort to the caller
// before delete         (1) emNoDelete in ExMode: EAbort; (2) OnSysBeforeDelete; (3)
//                       ConfirmUsrDelete: "Smazat záznam?", anything but Yes: EAbort; (4) the
//                       user BeforeDelete
// after cancel          LastBookmark; the user AfterCancel; AppendMode ends unless Tag is 100
// after open            LastBookmark; OnSysAfterOpen (the fields exist now); the user AfterOpen
// after scroll          EditBookmark := empty; LastBookmark; the user AfterScroll
// The system twin of BeforeDelete thus runs before the question and the user's handler; the
// twins of new record, edit and post after the user's handlers, that of open before it. Every refusal is the
// silent abort EAbort: no message, the dataset stays where it was.
//
// Null fill: every data field that is Null and may be written gets 0 (numeric fields), an
// empty text (string fields) or False (Boolean fields); dates, times, memos and blobs stay
// Null.
//
// Continuous entry (AppendMode, switched by the data controls' key): every successful post
// appends the next record; a cancel ends it unless the table's Tag is 100, the marker of
// routines that cancel and re-insert a record internally (duplication of values).
//
// Batch mode (OpenForBatch .. CloseForBatch, no nesting): data controls disabled; filter,
// post confirmation, calculated fields, flushing and every dataset and field handler switched
// off (TStoreEvents); optionally the table reopened exclusively. CloseForBatch (or a failed
// OpenForBatch) puts every setting and handler back. The system twins stay attached.
//
// Work records: WorkFirst / WorkNext / WorkEof / WorkRecordCount walk the marked records
// when any are marked, else every record:  for (WorkFirst(); !WorkEof(); WorkNext()) ...

#include "platform/db/TTable.h"

#include <QtCore/QFlags>
#include <QtGui/QColor>

#include <functional>
#include <memory>

class TFTable;
class TMarkedRows;
class TStoreEvents;

enum TTableExtendedModes { emNoDelete = 0x1, emNoInsert = 0x2 };
Q_DECLARE_FLAGS(TTableExtendedMode, TTableExtendedModes)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTableExtendedMode)

// Whether the current record lies in the period being processed (IsIn preset to true).
using TIsInDTIntervalEvent = std::function<void(TFTable *sender, bool &isIn)>;
// Whether a value may be duplicated into the field of a new record.
using TOnAskCanDuplicateEvent = std::function<void(TFTable *sender, TField *field, bool &canDuplicate)>;

class TFTable : public TTable {
    Q_OBJECT
public:
    explicit TFTable(QObject *owner = nullptr);
    ~TFTable() override;

    // Stored upper-cased.
    void SetTableName(const QString &name) override;

    // The user-facing name of the table: caption of its questions.
    const QString &DisplayLabel() const { return m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool InitNullValues() const { return m_initNullValues; }
    void SetInitNullValues(bool on) { m_initNullValues = on; }
    // The stored text of the table's advanced filter (written and read by the forms' filter).
    const QString &AdvFilterDfmText() const { return m_advFilterDfmText; }
    void SetAdvFilterDfmText(const QString &text) { m_advFilterDfmText = text; }
    TTableExtendedMode ExMode() const { return m_exMode; }
    void SetExMode(TTableExtendedMode mode) { m_exMode = mode; }
    bool FlushAfterPost() const { return m_flushAfterPost; }
    // A change flushes the open table once.
    void SetFlushAfterPost(bool on);
    QColor MarkColor() const;
    void SetMarkColor(const QColor &color);
    bool ConfirmUsrDelete() const { return m_confirmUsrDelete; }
    void SetConfirmUsrDelete(bool on) { m_confirmUsrDelete = on; }
    bool ConfirmUsrPost() const { return m_confirmUsrPost; }
    void SetConfirmUsrPost(bool on) { m_confirmUsrPost = on; }

    TIsInDTIntervalEvent OnIsInDTInterval;
    TOnAskCanDuplicateEvent OnAskCanDuplicate;
    TDataSetNotifyEvent OnSysNewRecord;
    TDataSetNotifyEvent OnSysBeforePost;
    TDataSetNotifyEvent OnSysBeforeEdit;
    TDataSetNotifyEvent OnSysBeforeDelete;
    TDataSetNotifyEvent OnSysAfterOpen;

    // Continuous entry. Switching on in edit or insert state posts a modified record (else
    // drops the edit) and appends; switching off there posts a modified record, else cancels.
    // Setting the value it already has is a programming error (EAssertionFailed).
    bool AppendMode() const { return m_appendMode; }
    void SetAppendMode(bool on);

    TMarkedRows *MarkedRows() const { return m_markedRows; }
    // The record whose editing began last (empty after a scroll; kept by post and cancel, so
    // that after a cancel a non-empty value tells an edit from an insert).
    const TBookmark &EditBookmark() const { return m_editBookmark; }
    // The current record after the last open, post, cancel or scroll.
    const TBookmark &LastBookmark() const { return m_lastBookmark; }

    // Batch mode; false (everything restored) when it cannot begin, e.g. the exclusive reopen
    // was refused and the user gave up.
    bool OpenForBatch(bool exclusive);
    void CloseForBatch();
    // Reopens the table exclusively, asking "Zkusit znovu ?" after each refusal; on giving up
    // the former Exclusive and Active come back. Returns whether the table is open exclusively.
    bool OpenExclusive();

    int WorkRecordCount() const;
    void WorkFirst();
    void WorkNext();
    bool WorkEof() const;

    // OnIsInDTInterval's answer; true without a handler.
    bool DoIsInDTInterval();

protected:
    void DoAfterCancel() override;
    void DoAfterOpen() override;
    void DoAfterPost() override;
    void DoAfterScroll() override;
    void DoBeforeDelete() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoBeforePost() override;
    void DoOnNewRecord() override;

private:
    void FillNullFields();
    // Puts back what OpenForBatch changed (the exclusive reopen included) and the handlers.
    void EndBatch();
    bool Editing() const { return State() == dsEdit || State() == dsInsert; }

    QString m_displayLabel;
    bool m_initNullValues = true;
    QString m_advFilterDfmText;
    TTableExtendedMode m_exMode;
    bool m_flushAfterPost = true;
    bool m_confirmUsrDelete = true;
    bool m_confirmUsrPost = true;
    bool m_appendMode = false;
    TMarkedRows *m_markedRows = nullptr; // a child of the table
    TBookmark m_editBookmark;
    TBookmark m_lastBookmark;

    // Batch mode: the kept handlers and the settings before it.
    std::unique_ptr<TStoreEvents> m_storeEvents;
    struct BatchSaved {
        bool filtered = false;
        bool active = false;
        bool exclusive = false;
        bool confirmUsrPost = true;
        bool autoCalcFields = true;
        bool flushAfterPost = true;
    } m_batchSaved;
};
