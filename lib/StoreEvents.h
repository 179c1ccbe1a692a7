#pragma once
// TStoreEvents keeps the event handlers of a dataset and of its fields while a bulk operation
// runs without them, and puts them back afterwards.
//
//   TStoreEvents store(table);
//   store.DetachAll();      // every field and dataset handler saved and cleared
//   ... bulk work ...
//   store.AttachAll();      // the same handlers back
//
// Detach and Attach come in pairs: a second Detach of the same kind, an Attach without its
// Detach, or a store destroyed while something is still detached is a programming error
// (EAssertionFailed; the destructor only reports it and puts the handlers back).
//
// DetachTable saves all dataset handlers listed below and clears those selected by the flags;
// BeforeRefresh and AfterRefresh are neither kept nor cleared. OnFilterRecord is cleared and
// restored through the dataset's setter, so the filter is evaluated anew.

#include "platform/db/DbTypes.h"

#include <QtCore/QPointer>

#include <optional>
#include <vector>

class TDataSet;

// Which handlers Detach clears. The field flags go to DetachFields, the others to DetachTable.
namespace se {
constexpr unsigned AllFieldEvents = 1; // OnGetText, OnValidate, OnSetText and OnChange
constexpr unsigned OnGetText = 2;
constexpr unsigned OnValidate = 4;
constexpr unsigned OnSetText = 8;
constexpr unsigned OnChange = 16;
constexpr unsigned AllTableEvents = 32; // every dataset handler below
constexpr unsigned BeforeOpen = 64;
constexpr unsigned AfterOpen = 128;
constexpr unsigned BeforeClose = 256;
constexpr unsigned AfterClose = 512;
constexpr unsigned BeforeInsert = 1024;
constexpr unsigned AfterInsert = 2048;
constexpr unsigned BeforeEdit = 4096;
constexpr unsigned AfterEdit = 8192;
constexpr unsigned BeforePost = 16384;
constexpr unsigned AfterPost = 32768;
constexpr unsigned BeforeCancel = 65536;
constexpr unsigned AfterCancel = 131072;
constexpr unsigned BeforeDelete = 262144;
constexpr unsigned AfterDelete = 524288;
constexpr unsigned BeforeScroll = 1048576;
constexpr unsigned AfterScroll = 2097152;
constexpr unsigned OnNewRecord = 4194304;
constexpr unsigned OnCalcFields = 8388608;
constexpr unsigned OnEditError = 16777216;
constexpr unsigned OnPostError = 33554432;
constexpr unsigned OnDeleteError = 67108864;
constexpr unsigned OnFilterRecord = 134217728;
} // namespace se

class TStoreEvents {
public:
    explicit TStoreEvents(TDataSet *dataSet);
    ~TStoreEvents();
    TStoreEvents(const TStoreEvents &) = delete;
    TStoreEvents &operator=(const TStoreEvents &) = delete;

    void DetachFields(unsigned flags);
    void AttachFields();
    void DetachTable(unsigned flags);
    void AttachTable();
    // DetachFields(AllFieldEvents) and DetachTable(AllTableEvents).
    void DetachAll();
    // AttachFields, then AttachTable.
    void AttachAll();

    bool TableDetached() const { return m_tableDetached; }

private:
    struct TableHandlers {
        TDataSetNotifyEvent beforeOpen, afterOpen, beforeClose, afterClose;
        TDataSetNotifyEvent beforeInsert, afterInsert, beforeEdit, afterEdit;
        TDataSetNotifyEvent beforePost, afterPost, beforeCancel, afterCancel;
        TDataSetNotifyEvent beforeDelete, afterDelete, beforeScroll, afterScroll;
        TDataSetNotifyEvent onNewRecord, onCalcFields;
        TDataSetErrorEvent onEditError, onPostError, onDeleteError;
        TFilterRecordEvent onFilterRecord;
    };

    QPointer<TDataSet> m_dataSet;
    // One handler per field in field order; absent while that event is attached.
    std::optional<std::vector<TFieldGetTextEvent>> m_onGetText;
    std::optional<std::vector<TFieldNotifyEvent>> m_onValidate;
    std::optional<std::vector<TFieldSetTextEvent>> m_onSetText;
    std::optional<std::vector<TFieldNotifyEvent>> m_onChange;
    TableHandlers m_table;
    bool m_tableDetached = false;
};
