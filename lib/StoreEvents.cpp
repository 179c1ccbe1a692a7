/*
 * Takes event handlers off a dataset and its fields for a while and puts the same handlers back
 * later. Field events are moved into one optional list per event kind, held by field position,
 * while the dataset's own handlers are copied into one record guarded by a flag. Detach and attach
 * calls must come in pairs: a second detach of something still held raises. The destructor reports
 * a missing attach and restores what is still held.
 */
#include "lib/StoreEvents.h"

#include "lib/DataSetUtils.h"
#include "lib/Logging.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"

#include <QtCore/QtGlobal>

namespace {

// Raises for a wrong pairing of calls. It never returns, so the callers need no branch after it.
[[noreturn]] void StoreEventsViolation(const char *text) {
    throw EAssertionFailed(QString::fromLatin1(text));
}

// Saves one event of every field and clears it on the field.
template <typename Handler>
void DetachFieldEvent(TDataSet *ds, std::optional<std::vector<Handler>> &kept, Handler TField::*event,
                      const char *duplicate) {
    // The check comes before any change, because a second pass would replace the saved handlers
    // with the already cleared ones.
    if (kept)
        StoreEventsViolation(duplicate);
    // The list exists from here on even when the dataset has no fields, so a repeated detach
    // counts as a duplicate in that case too.
    kept.emplace();
    kept->reserve(std::size_t(ds->FieldCount()));
    for (TField *f : ds->Fields()) {
        kept->push_back(std::move(f->*event));
        // Moving from a handler does not guarantee that the source is left empty, so it is cleared
        // explicitly.
        f->*event = nullptr;
    }
}

// Puts the saved handlers back by field position and forgets them.
template <typename Handler>
void AttachFieldEvent(TDataSet *ds, std::optional<std::vector<Handler>> &kept, Handler TField::*event) {
    if (!kept)
        return;
    if (ds) {
        // The field list may have changed length since the detach: with 5 saved handlers and 3
        // fields now, the first 3 are restored and the other 2 dropped. Matching is by index
        // alone, so the field order must stay the same between the two calls.
        const int n = qMin(ds->FieldCount(), int(kept->size()));
        for (int i = 0; i < n; ++i)
            ds->Fields()[i]->*event = std::move((*kept)[std::size_t(i)]);
    }
    kept.reset();
}

// Copies or restores one dataset handler; `clear` says whether Detach clears it.
template <typename Handler> void Keep(Handler &kept, Handler &live, bool clear) {
    // The copy is made even when the handler stays live, because AttachTable writes every handler
    // back without knowing which ones were selected.
    kept = live;
    if (clear)
        live = nullptr;
}

} // namespace

TStoreEvents::TStoreEvents(TDataSet *dataSet) : m_dataSet(dataSet) {}

TStoreEvents::~TStoreEvents() {
    // A destructor cannot raise: the violation is reported and nothing is lost.
    const char *violation = nullptr;
    // Only the first violation found is named, but the restoring below covers all the lists and
    // the table.
    if (m_onGetText)
        violation = "FOnGetTextList neni nil";
    else if (m_onValidate)
        violation = "FOnValidateList neni nil";
    else if (m_onSetText)
        violation = "FOnSetTextList neni nil";
    else if (m_onChange)
        violation = "FOnChangeList neni nil";
    else if (m_tableDetached)
        violation = "Chybi volani AttachTable";
    if (!violation)
        return;
    qCritical("%s", violation);
    // An exception leaving a destructor would end the program, so both kinds of failure are caught
    // and logged.
    try {
        AttachFields();
        if (m_tableDetached)
            AttachTable();
    } catch (const std::exception &e) { // re-filtering on a broken table: the handlers are back all the same
        qCWarning(lcLib).noquote() << "handlers back after" << violation << ":" << MessageOf(e);
    } catch (...) {
        qCWarning(lcLib).noquote() << "handlers back after" << violation << "failed";
    }
}

// Each selected event kind is handled separately. If one is already held, the call raises there,
// and the kinds before it in this order stay detached until AttachFields.
void TStoreEvents::DetachFields(unsigned flags) {
    TDataSet *ds = m_dataSet.data();
    if (!ds)
        return;
    const bool all = flags & se::AllFieldEvents;
    if (all || (flags & se::OnGetText))
        DetachFieldEvent(ds, m_onGetText, &TField::OnGetText,
                         "FOnGetTextList neni nil, duplicitni volani Detach");
    if (all || (flags & se::OnValidate))
        DetachFieldEvent(ds, m_onValidate, &TField::OnValidate,
                         "FOnValidateList neni nil, duplicitni volani Detach");
    if (all || (flags & se::OnSetText))
        DetachFieldEvent(ds, m_onSetText, &TField::OnSetText,
                         "FOnSetTextList neni nil, duplicitni volani Detach");
    if (all || (flags & se::OnChange))
        DetachFieldEvent(ds, m_onChange, &TField::OnChange,
                         "FOnChangeList neni nil, duplicitni volani Detach");
}

// Needs no flags, since a list that was not detached is skipped; calling it with nothing held does
// nothing, unlike AttachTable, which raises. With a null dataset the held lists are simply
// dropped.
void TStoreEvents::AttachFields() {
    TDataSet *ds = m_dataSet.data();
    AttachFieldEvent(ds, m_onGetText, &TField::OnGetText);
    AttachFieldEvent(ds, m_onValidate, &TField::OnValidate);
    AttachFieldEvent(ds, m_onSetText, &TField::OnSetText);
    AttachFieldEvent(ds, m_onChange, &TField::OnChange);
}

// Saves all the dataset's handlers but clears only the selected ones. With a null dataset it
// returns before the flag is set, so AttachTable accepts only a detach that found a dataset.
void TStoreEvents::DetachTable(unsigned flags) {
    if (m_tableDetached)
        StoreEventsViolation("Duplicitni volani DetachTable");
    TDataSet *ds = m_dataSet.data();
    if (!ds)
        return;
    const bool all = flags & se::AllTableEvents;
    auto sel = [&](unsigned flag) { return all || (flags & flag); };
    TableHandlers &k = m_table;
    Keep(k.beforeOpen, ds->BeforeOpen, sel(se::BeforeOpen));
    Keep(k.afterOpen, ds->AfterOpen, sel(se::AfterOpen));
    Keep(k.beforeClose, ds->BeforeClose, sel(se::BeforeClose));
    Keep(k.afterClose, ds->AfterClose, sel(se::AfterClose));
    Keep(k.beforeInsert, ds->BeforeInsert, sel(se::BeforeInsert));
    Keep(k.afterInsert, ds->AfterInsert, sel(se::AfterInsert));
    Keep(k.beforeEdit, ds->BeforeEdit, sel(se::BeforeEdit));
    Keep(k.afterEdit, ds->AfterEdit, sel(se::AfterEdit));
    Keep(k.beforePost, ds->BeforePost, sel(se::BeforePost));
    Keep(k.afterPost, ds->AfterPost, sel(se::AfterPost));
    Keep(k.beforeCancel, ds->BeforeCancel, sel(se::BeforeCancel));
    Keep(k.afterCancel, ds->AfterCancel, sel(se::AfterCancel));
    Keep(k.beforeDelete, ds->BeforeDelete, sel(se::BeforeDelete));
    Keep(k.afterDelete, ds->AfterDelete, sel(se::AfterDelete));
    Keep(k.beforeScroll, ds->BeforeScroll, sel(se::BeforeScroll));
    Keep(k.afterScroll, ds->AfterScroll, sel(se::AfterScroll));
    Keep(k.onNewRecord, ds->OnNewRecord, sel(se::OnNewRecord));
    Keep(k.onCalcFields, ds->OnCalcFields, sel(se::OnCalcFields));
    Keep(k.onEditError, ds->OnEditError, sel(se::OnEditError));
    Keep(k.onPostError, ds->OnPostError, sel(se::OnPostError));
    Keep(k.onDeleteError, ds->OnDeleteError, sel(se::OnDeleteError));
    // The filter handler is reached through a getter and a setter instead of a plain member, so
    // Keep cannot take a reference to it and its two steps are written out.
    k.onFilterRecord = ds->OnFilterRecord();
    if (sel(se::OnFilterRecord))
        ds->SetOnFilterRecord(nullptr);
    m_tableDetached = true;
}

// Overwrites every handler with its saved copy, so one assigned to the dataset after DetachTable
// is lost here, even for an event that was not selected.
void TStoreEvents::AttachTable() {
    if (!m_tableDetached)
        StoreEventsViolation("Chybi volani DetachTable");
    // Cleared before the work, so the pair counts as closed even if the dataset is gone or the
    // filter setter raises.
    m_tableDetached = false;
    TDataSet *ds = m_dataSet.data();
    if (!ds)
        return;
    TableHandlers &k = m_table;
    ds->BeforeOpen = std::move(k.beforeOpen);
    ds->AfterOpen = std::move(k.afterOpen);
    ds->BeforeClose = std::move(k.beforeClose);
    ds->AfterClose = std::move(k.afterClose);
    ds->BeforeInsert = std::move(k.beforeInsert);
    ds->AfterInsert = std::move(k.afterInsert);
    ds->BeforeEdit = std::move(k.beforeEdit);
    ds->AfterEdit = std::move(k.afterEdit);
    ds->BeforePost = std::move(k.beforePost);
    ds->AfterPost = std::move(k.afterPost);
    ds->BeforeCancel = std::move(k.beforeCancel);
    ds->AfterCancel = std::move(k.afterCancel);
    ds->BeforeDelete = std::move(k.beforeDelete);
    ds->AfterDelete = std::move(k.afterDelete);
    ds->BeforeScroll = std::move(k.beforeScroll);
    ds->AfterScroll = std::move(k.afterScroll);
    ds->OnNewRecord = std::move(k.onNewRecord);
    ds->OnCalcFields = std::move(k.onCalcFields);
    ds->OnEditError = std::move(k.onEditError);
    ds->OnPostError = std::move(k.onPostError);
    ds->OnDeleteError = std::move(k.onDeleteError);
    // Comes last because setting the filter can raise; by then the other handlers are already
    // back, which the destructor relies on.
    ds->SetOnFilterRecord(std::move(k.onFilterRecord));
    k = TableHandlers();
}

// A duplicate among the field events raises before the table is touched.
void TStoreEvents::DetachAll() {
    DetachFields(se::AllFieldEvents);
    DetachTable(se::AllTableEvents);
}

// The fields go first, so their handlers are back even when AttachTable raises.
void TStoreEvents::AttachAll() {
    AttachFields();
    AttachTable();
}
