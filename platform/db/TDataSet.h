#pragma once
// TDataSet: a set of records with one current record, the fields of that record, and their
// edit cycle (browse, edit, insert; post and cancel with their events). TTable (Paradox tables) and the query
// of the SQL layer derive from it and supply the records through the storage interface at the end of the
// class.
//
// ============================================================================================
// STATES
// ============================================================================================
//
//                 Open                               Edit / Insert / Append
//   Inactive ─────────────────▶ Browse ───────────────────────────────▶ Edit / Insert
//      ▲     ◀─────────────────  │  ▲  ◀─────── Post / Cancel / Delete ─────────┘
//      │          Close          │  │
//      │                SetKey / │  │ GotoKey / GotoNearest / FindKey / FindNearest /
//      │      SetRangeStart /    │  │ ApplyRange / Post (keeps the key) / Cancel (drops it)
//      │      SetRangeEnd        ▼  │
//      │                        SetKey          (TTable: the search-key record)
//      │
//   CalcFields and Filter are temporary states: the dataset enters one while it computes the
//   calculated and lookup fields of a record (OnCalcFields) or decides whether a record passes
//   the filter (OnFilterRecord), and returns to the previous state afterwards. They are never
//   reported to data sources. Close from any state discards a pending edit without events.
//
// What a field reads and writes in each state:
//   Browse: the current record (read only)      Edit/Insert: the record being edited
//   SetKey: the search key (index fields only)  CalcFields: the record being calculated
//   Filter: the record being tested             Inactive: nothing (Null)
//
// ============================================================================================
// OPERATIONS AND THEIR EVENTS, in the order they fire
// ============================================================================================
// Open        BeforeOpen, (records opened, positioned on the first), state Browse, AfterOpen,
//             AfterScroll (only when there is a record)
// Close       BeforeClose, state Inactive, (records closed), AfterClose
// First/Last  CheckBrowseMode, BeforeScroll, (what is stored now taken in, as CatchUp reads it,
//             without its events), (move), AfterScroll
// Next/Prior/MoveBy/RecNo:=  CheckBrowseMode, BeforeScroll, (move), AfterScroll — also at the
//             end of the records (Eof/Bof then true, the current record stays)
// Insert/Append  CheckBrowseMode, BeforeInsert, BeforeScroll, (new blank record), state Insert,
//             OnNewRecord, (Modified := false), AfterInsert, AfterScroll. An exception in
//             OnNewRecord returns to Browse and goes on to the caller.
// Edit        (on an empty dataset: Insert) CheckBrowseMode, (record locked and re-read; errors
//             through OnEditError), BeforeEdit, state Edit, AfterEdit. The lock goes with an
//             exception from BeforeEdit.
// Post        (controls write their text: deUpdateRecord), BeforePost; when BeforePost ended the
//             edit itself (it posted or cancelled the record) nothing further happens and
//             nothing more is written; else (required fields checked, record written; errors
//             through OnPostError and the dataset stays in Edit/Insert with the record as typed),
//             state Browse, AfterPost. In SetKey state Post keeps the key and returns to Browse.
// Cancel      BeforeCancel, (changes dropped), state Browse, AfterCancel. In SetKey state Cancel
//             drops the key and returns to Browse.
// Delete      (in Insert or SetKey state: Cancel) (from Browse: record locked and re-read,
//             errors through OnDeleteError) BeforeDelete, BeforeScroll, (record deleted;
//             errors through OnDeleteError), state Browse, AfterDelete, AfterScroll
// Refresh     BeforeRefresh, CheckBrowseMode, (records re-read, the current record kept when it
//             still exists), AfterRefresh, the signal Refreshed
// CatchUp     (in Browse state only; nothing when the records read are still those stored)
//             (records re-read as by Refresh), AfterRefresh, the signal Refreshed
// GotoBookmark/Locate(found)/GotoKey(found)/GotoNearest  CheckBrowseMode, BeforeScroll, (move),
//             AfterScroll. Locate and GotoKey fire BeforeScroll also when nothing is found and
//             then leave the current record where it was. Locate, Lookup, GotoKey and
//             GotoNearest (so FindKey and FindNearest) search what is stored now: other
//             programs' commits are taken in first, without re-reading the records shown (that
//             is left to the next move or CatchUp); only a current record found gone gives way
//             to the one that followed it, as CatchUp leaves it (deDataSetChange, no events).
// CheckBrowseMode (before every move): in Edit/Insert Post when Modified, else Cancel; in SetKey
//             Post (keep the key).
//
// Error events (OnEditError, OnPostError, OnDeleteError) get the EDatabaseError and an action,
// initially daFail: daFail passes the error on, daAbort ends the operation with the silent
// abort EAbort (the engine's message is not shown), daRetry runs the step again.
// An EAbort (or any exception) from a Before-event leaves the dataset where it was.
//
// Field changes: see TField.h. Modified becomes true when a data field changes in Edit/Insert
// (values set in OnNewRecord do not count).
//
// Calculated and lookup fields are computed when they are first read after the current record
// changed (lookup fields first, then OnCalcFields in CalcFields state); with AutoCalcFields they
// are computed again after every field change of the record being edited.
//
// Controls: DisableControls/EnableControls nest (DisableCount). While disabled, no data source
// hears of anything, including detail tables linked to this one; at the last EnableControls
// they get one deUpdateState and one deDataSetChange.

#include "platform/db/DbTypes.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldDefs.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TRecordBuffer;
class TRecordScan;
namespace filterexpr {
class Node;
}

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject *owner = nullptr);
    ~TDataSet() override;

    // --- opening -----------------------------------------------------------------------------
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // The component name (objectName).
    QString Name() const { return objectName(); }
    // How messages name the dataset: " <name>" (with a leading blank) or empty.
    virtual QString DescriptiveName() const;

    // --- moving ------------------------------------------------------------------------------
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by up to `distance` records; returns how many were moved (negative backwards).
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const { return !m_hasCurrent && m_state != dsInsert; }
    // Whether the record being inserted was started by Append (it follows the last record).
    bool Appending() const { return m_state == dsInsert && m_appending; }
    // 1-based number of the current record among those the dataset shows (after range and
    // filter); -1 when there is none (empty, inactive, or a new record being inserted).
    int RecNo() const;
    void SetRecNo(int recNo);
    // The number of records the dataset shows (after range and filter).
    int RecordCount() const;
    // The same when it is known without a walk over the records: an unfiltered dataset, or a
    // filtered one whose records were counted since they last changed; -1 otherwise.
    int KnownRecordCount() const;
    // For grids: runs `visit` (with the record number and bookmark) for up to `count` records from record
    // number `firstRecNo` on (1-based, filter respected) while the data fields read that record. The dataset
    // does not move and no one is told; calculated and lookup fields are computed for each record read so.
    // Returns how many records were visited.
    int ReadRecords(int firstRecNo, int count,
                    const std::function<void(int recNo, const TBookmark &bookmark)> &visit);

    // --- editing -----------------------------------------------------------------------------
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // Brings the records up to what is stored now (other programs' commits included) when they
    // may have changed since the dataset last read them: as Refresh, without BeforeRefresh.
    // Costs a look at whether anything was written when nothing was (TTable: the folder's
    // change stamp). Nothing in a state other than Browse. Returns whether the records were
    // read anew.
    bool CatchUp();
    void CheckBrowseMode();
    // Asks the controls to write their pending text into the fields (deUpdateRecord).
    void UpdateRecord();
    // Whether records may be changed (open and not read-only).
    virtual bool CanModify() const;

    // --- fields ------------------------------------------------------------------------------
    const TFields &Fields() const { return m_fields; }
    int FieldCount() const { return m_fields.Count(); }
    TField *FieldByName(const QString &name) const { return m_fields.FieldByName(name); }
    TField *FindField(const QString &name) const { return m_fields.FindField(name); }
    TFieldDefs *FieldDefs() { return &m_fieldDefs; }
    // The value of one field, or a QVariantList of the values of "A;B;C".
    QVariant FieldValues(const QString &names) const;
    void SetFieldValues(const QString &names, const QVariant &values);

    // --- bookmarks ---------------------------------------------------------------------------
    // The current record's bookmark; empty when there is none (or while inserting).
    TBookmark GetBookmark() const;
    // Makes the bookmarked record current; EDBEngineError (record not found) when it no longer
    // exists or lies outside the range or filter; the current record then stays.
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark) const;
    // Order of two bookmarks in the dataset's current order (negative, 0, positive); an empty
    // bookmark comes after every other.
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const;

    // --- searching ---------------------------------------------------------------------------
    // Makes the first record (in the dataset's order, within range and filter) current whose
    // fields "A;B" equal the values (one value, or a QVariantList with one per field). Options:
    // loCaseInsensitive, loPartialKey (texts need only begin with the value). Returns whether
    // one was found; when not, the current record stays. Locate and Lookup search what is stored
    // now, other programs' commits included (see the table of operations above).
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    // The values of resultFields ("X" or "X;Y": a QVariantList) of the first record matching
    // like Locate without options; Null when none. The dataset does not move.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);
    // A number that changes whenever the records the dataset reads may have changed (their values,
    // their order, the range): what was read under one number holds while it stays. 0 when the
    // dataset cannot tell.
    quint64 RowsVersion() { return InternalRowsVersion(); }
    // Where FindByCondition starts: the first record, the current one (itself tried first), the
    // record after it, or the record before it (then walking backwards).
    enum class TScanFrom { First, Current, Next, Prior };
    // Makes the nearest record from the start (in the dataset's order, within range and filter)
    // that passes the condition, a filter text (FilterExpr.h) read with the options, current.
    // The records tried are read in place: no data source hears of them, the dataset moves once
    // when one is found. False, with the current record kept, when none passes. An invalid
    // condition raises EDBEngineError 10756 before anything moves.
    bool FindByCondition(const QString &condition, TFilterOptions options, TScanFrom from);

    // --- filter ------------------------------------------------------------------------------
    // The filter text: conditions like "(Field='text')", "(Field=5)", "(Field IS NULL)",
    // "Castka>0 and Datum>='01.01.2003'", joined with and/or/not; see FilterExpr.h. An invalid
    // text raises EDBEngineError 10756 (dbierr::InvalidFilter) when it takes effect and
    // leaves the former filter in force.
    const QString &Filter() const { return m_filterText; }
    void SetFilter(const QString &text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions options);
    // OnFilterRecord has a setter so that a new handler takes effect at once.
    const TFilterRecordEvent &OnFilterRecord() const { return m_onFilterRecord; }
    void SetOnFilterRecord(TFilterRecordEvent handler);

    // The data source of a master dataset this one follows (TTable); none in the base.
    virtual TDataSource *MasterSource() const { return nullptr; }

    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool on) { m_autoCalcFields = on; }

    // --- controls ----------------------------------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    int DisableCount() const { return m_disableCount; }
    // Sends an event to the data sources (suppressed while controls are disabled).
    void DataEvent(TDataEvent event, TField *field = nullptr);

    // --- events ------------------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

signals:
    // The records were read anew (Refresh, or a CatchUp that found them changed). AfterRefresh
    // belongs to the dataset's owner; this tells every other listener that shows something
    // computed from the records (a window's balance), however many there are.
    void Refreshed();

protected:
    // --- event dispatch: a descendant overrides these to act around the user's events --------
    virtual void DoBeforeOpen() { Fire(BeforeOpen); }
    virtual void DoAfterOpen() { Fire(AfterOpen); }
    virtual void DoBeforeClose() { Fire(BeforeClose); }
    virtual void DoAfterClose() { Fire(AfterClose); }
    virtual void DoBeforeInsert() { Fire(BeforeInsert); }
    virtual void DoAfterInsert() { Fire(AfterInsert); }
    virtual void DoBeforeEdit() { Fire(BeforeEdit); }
    virtual void DoAfterEdit() { Fire(AfterEdit); }
    virtual void DoBeforePost() { Fire(BeforePost); }
    virtual void DoAfterPost() { Fire(AfterPost); }
    virtual void DoBeforeCancel() { Fire(BeforeCancel); }
    virtual void DoAfterCancel() { Fire(AfterCancel); }
    virtual void DoBeforeDelete() { Fire(BeforeDelete); }
    virtual void DoAfterDelete() { Fire(AfterDelete); }
    virtual void DoBeforeScroll() { Fire(BeforeScroll); }
    virtual void DoAfterScroll() { Fire(AfterScroll); }
    virtual void DoBeforeRefresh() { Fire(BeforeRefresh); }
    virtual void DoAfterRefresh() { Fire(AfterRefresh); }
    virtual void DoOnNewRecord() { Fire(OnNewRecord); }
    virtual void DoOnCalcFields() { Fire(OnCalcFields); }

    // --- the storage interface of a descendant -----------------------------------------------
    // Opens the records and fills FieldDefs (fields are created and bound afterwards).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Fills FieldDefs from the storage without opening the records for use.
    virtual void InternalInitFieldDefs() = 0;
    // Moves of the storage's own position over every record of the range (no filter); each
    // returns whether the position is now on a record. Next from the last record and Prior
    // from the first leave a crack from which the opposite move returns to that record.
    virtual bool InternalFirst() = 0;
    virtual bool InternalLast() = 0;
    virtual bool InternalNext() = 0;
    virtual bool InternalPrior() = 0;
    virtual bool InternalHasRecord() = 0;
    // The record at the position (valid until the next move or write).
    virtual const TRecordBuffer *InternalCurrent() = 0;
    virtual TBookmark InternalBookmark() = 0;
    // Moves to a bookmarked record of the range; false (position unchanged) when there is none.
    virtual bool InternalGotoBookmark(const TBookmark &bookmark) = 0;
    virtual int InternalCompareBookmarks(const TBookmark &a, const TBookmark &b) = 0;
    virtual qint64 InternalRecordCount() = 0;
    virtual qint64 InternalRecNo() = 0;
    virtual bool InternalMoveTo(qint64 recNo) = 0;
    // An independent walk over the records of the range.
    virtual std::unique_ptr<TRecordScan> InternalScan() = 0;
    // A number that changes whenever the records the dataset reads may have changed (their
    // values, their order, the range); 0 when the dataset cannot tell.
    virtual quint64 InternalRowsVersion() { return 0; }
    // Locks the current record for an edit or a delete and reads it anew from the storage, so
    // that the Before handlers see it as the change finds it (another program may have changed
    // it since it was shown); a record that is gone raises EDBEngineError. InternalPost,
    // InternalCancel and InternalDelete release the lock. The base has nothing to lock.
    virtual void InternalLockRecord() {}
    // A blank record for Insert, a copy of the record InternalLockRecord read for Edit.
    virtual std::unique_ptr<TRecordBuffer> InternalNewRecord() = 0;
    virtual std::unique_ptr<TRecordBuffer> InternalEdit() = 0;
    // Writes the record (inserted or the edited one) and moves the position onto it.
    virtual void InternalPost(TRecordBuffer &record, bool inserting) = 0;
    // An edit ends without writing (a lock taken by InternalLockRecord is released).
    virtual void InternalCancel() {}
    // The post has ended and the record browses again. Until then a record whose write
    // succeeded but whose post failed afterwards (a descendant's InternalPost that raised after
    // the write, typically after rolling its transaction back) is still in its edit and may be
    // written again: InternalPostFailed takes back what the edit needs for that (its lock).
    virtual void InternalPosted() {}
    virtual void InternalPostFailed() {}
    // Deletes the record at the position; the position moves to the following record.
    virtual void InternalDelete() = 0;
    // Re-reads the records; the position stays on its record when it still exists.
    virtual void InternalRefresh() = 0;
    // As InternalRefresh, only when the records may have changed since the dataset last read
    // them; returns whether it re-read them. The base cannot tell and reads nothing.
    virtual bool InternalCatchUp() { return false; }
    // Takes in what other programs committed before a search, leaving the records shown as they
    // were read (a later InternalCatchUp still re-reads them); only a current record found gone
    // (another station deleted it) is left for the one that followed it, as InternalCatchUp
    // leaves it. Returns whether the position moved so. The base has nothing to take in.
    virtual bool InternalTakeInCommits() { return false; }
    virtual bool InternalCanModify() const { return false; }

    // --- hooks for descendants ---------------------------------------------------------------
    // The record the fields read in the present state.
    virtual TRecordBuffer *ActiveBuffer();
    virtual bool IsIndexField(const TField *field) const;
    // Ends SetKey state keeping (commit) or dropping the key; the base only returns to Browse.
    virtual void EndSetKey(bool commit);
    // The bookmark of the first record matching Locate's conditions, searched without moving;
    // a descendant with indexes searches faster. Values are already of the fields' types.
    virtual TBookmark FindRecord(const std::vector<TField *> &fields, const QVariantList &values,
                                 TLocateOptions options);
    // Whether a record passes the filter (filter text and OnFilterRecord).
    bool AcceptRecord(const TRecordBuffer *record);
    bool IsFiltering() const;
    // Whether a record matches Locate's conditions.
    bool RecordMatches(const TRecordBuffer *record, const std::vector<TField *> &fields,
                       const QVariantList &values, TLocateOptions options);

    void SetState(TDataSetState state);
    TDataSetState SetTempState(TDataSetState state);
    void RestoreState(TDataSetState state) { m_state = state; }
    void CheckActive() const;
    void CheckInactive() const;
    void CheckCanModify() const;
    // Positions on the storage's current record (checkFilter: unless it fails the filter) or on
    // the nearest record that passes, and tells the data sources (deDataSetChange).
    void Resync(bool checkFilter);
    // The current record changed: calculated fields are stale, the position is known.
    void RecordMoved();
    // Runs a storage step, giving an EDatabaseError to the error event (see the header).
    void CheckOperation(const std::function<void()> &operation, const TDataSetErrorEvent &errorEvent);
    // Re-applies the filter after a change of the position rules (range, filter, index).
    void ResetPosition();
    void SetBofEof(bool bof, bool eof) {
        m_bof = bof;
        m_eof = eof;
    }
    bool HasCurrent() const { return m_hasCurrent; }
    // A field left the list while the dataset is open (its owner destroyed it).
    virtual void FieldListChanged() {}
    // Destructors of descendants call this while their storage still exists.
    void CloseForDestroy();
    // Before a read from the start (First, Last): InternalCatchUp; before a search (Locate,
    // Lookup, a key's seek), whose result a save may store or check: InternalTakeInCommits, and
    // a current record found gone gives way to the one that followed it (the controls told). A
    // failure to look is logged.
    void TakeInCommits(bool search = false);

    void Fire(const TDataSetNotifyEvent &event) {
        if (event)
            event(this);
    }

private:
    friend class TField;
    friend class TDataSource;
    friend class TFieldDefs;

    QVariant GetFieldData(const TField *field) const;
    void SetFieldData(TField *field, const QVariant &value);
    void StoreValue(TRecordBuffer *buffer, TField *field, const QVariant &value);
    void FieldDestroyed(TField *field);
    // Calls `f` for each data source, skipping those that an earlier call deleted or detached
    // (their handlers may close windows and with them other data sources).
    void ForEachDataSource(const std::function<void(TDataSource *)> &f);

    void OpenCursor();
    void CloseCursor();
    void CreateFields();
    void BindFields();
    void UnbindFields();
    void BeginInsertAppend();
    void CheckRequiredFields();
    bool FirstAccepted();
    bool LastAccepted();
    bool AcceptOrStep(int direction);
    bool StepAccepted(int direction);
    bool AcceptOrStepBack(int direction);
    void EnsureCalcFields() const;
    void CalculateFields(const TRecordBuffer *source, std::vector<QVariant> &target);
    void ApplyFilterText(const QString &text, TFilterOptions options);
    void RefilterIfActive();
    std::vector<QVariant> ToKeyValues(const std::vector<TField *> &fields, const QVariant &values) const;

    TDataSetState m_state = dsInactive;
    bool m_modified = false;
    bool m_appending = false;
    bool m_bof = true;
    bool m_eof = true;
    bool m_hasCurrent = false;
    int m_tag = 0;

    TFields m_fields;
    TFieldDefs m_fieldDefs;
    std::unique_ptr<TRecordBuffer> m_edit;
    bool m_inserting = false;
    // While InternalPost writes the record: it is leaving its edit already (CheckBrowseMode).
    bool m_writing = false;

    // Calculated and lookup fields of the current record.
    mutable std::vector<QVariant> m_calc;
    mutable bool m_calcValid = false;
    int m_calcCount = 0;
    bool m_autoCalcFields = true;
    const TRecordBuffer *m_calcSource = nullptr;
    std::vector<QVariant> *m_calcTarget = nullptr;

    // Filter.
    QString m_filterText;
    bool m_filtered = false;
    TFilterOptions m_filterOptions;
    TFilterRecordEvent m_onFilterRecord;
    std::unique_ptr<filterexpr::Node> m_filterTree;
    const TRecordBuffer *m_filterBuffer = nullptr;
    // The calculated and lookup fields of the record ReadRecords shows (null otherwise).
    const std::vector<QVariant> *m_filterCalc = nullptr;
    // What the walks over a filtered dataset found out: the bookmarks of its first accepted
    // records in order (at most kRememberedRows, so memory stays small whatever matches) and,
    // once a walk reached the end, how many it accepts; made at rows version `version`. The
    // rows a grid reads, record numbers and the count go on from there instead of walking the
    // table from its start again. Only for a filter expression: a handler may answer otherwise
    // the next time.
    struct FilteredRows {
        quint64 version = 0;
        int count = -1; // -1: not counted yet
        std::vector<TBookmark> first;
    };
    static constexpr std::size_t kRememberedRows = 4096;
    mutable FilteredRows m_filteredRows;
    // What is known of the filtered records at the present rows version (emptied when the rows
    // changed); null when nothing can be kept.
    FilteredRows *KnownFilteredRows();
    // Whether a walk's `n`th accepted record extends those known (the walk then appends its
    // bookmark).
    static bool ExtendsFilteredRows(const FilteredRows *rows, int n) {
        return rows && std::size_t(n) == rows->first.size() + 1 && rows->first.size() < kRememberedRows;
    }
    // After a walk that began at `version`: what it learnt goes when the rows changed meanwhile.
    void KeepFilteredRowsIf(quint64 version);
    // Starts a walk of the filtered records after the last one known (`n` becomes how many are
    // known), else at the first record; whether the scan stands on a record.
    static bool StartAfterKnownRows(TRecordScan &scan, const FilteredRows *rows, int &n);

    std::vector<TDataSource *> m_dataSources;
    int m_disableCount = 0;
    TDataSetState m_disableState = dsInactive;
    TDataEvent m_enableEvent = deDataSetChange;
};
