/*
 * Puts a hub between a data source with its dataset and the windows that follow them. The
 * constructor saves the handlers it finds and installs its own; an event then passes a Hook
 * method, which decides whether the windows may hear it, and Forward, which walks the subscriber
 * list of that event, before the saved handler runs. Lists, forwarding flags and count texts share
 * one index, the hook type 0 to 4. Windows must unsubscribe before Destroy, which hands the saved
 * handlers back; TNotifyHubs calls it for each hub it owns.
 */
#include "system/NotifyEvents.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "system/Logging.h"

#include <QtCore/QScopedValueRollback>

namespace {

[[noreturn]] void Violation(const QString &text) {
    throw EAssertionFailed(text + QStringLiteral(" (QGNotify)"));
}

const char *const kCountTexts[5] = {"FliDataChange.Count<>0", "FliStateChange.Count<>0",
                                    "FliAfterScroll.Count<>0", "FliAfterInsert.Count<>0",
                                    "FliAfterDelete.Count<>0"};

} // namespace

void TNotifySubscriber::DataChange(TDataSource *, TField *) {}
void TNotifySubscriber::StateChange(TDataSource *) {}
void TNotifySubscriber::AfterScroll(TDataSet *) {}
void TNotifySubscriber::AfterInsert(TDataSet *) {}
void TNotifySubscriber::AfterDelete(TDataSet *) {}

int TFormList::IndexOf(TNotifySubscriber *form) {
    // The remembered position is a hint: range and pointer are compared again, so a stale index
    // falls through to the search.
    if (m_lastIndex >= 0 && m_lastIndex < Count() && m_items[std::size_t(m_lastIndex)] == form)
        return m_lastIndex;
    for (int i = 0; i < Count(); ++i)
        if (m_items[std::size_t(i)] == form) {
            m_lastIndex = i;
            return i;
        }
    m_lastIndex = -1;
    return -1;
}

void TFormList::Delete(int index) {
    m_items.erase(m_items.begin() + index);
    // Entries behind the erased one have moved down by one, so the remembered position may no
    // longer fit.
    m_lastIndex = -1;
}

TNotifyEvents::TNotifyEvents(TDataSource *dataSource) : m_dataSource(dataSource) {
    if (!dataSource)
        Violation(QStringLiteral("FDataSource je nil"));
    if (dataSource->OnDataChange)
        Violation(QStringLiteral("FDataSource.OnDataChange<>nil"));
    m_oldDataChange = dataSource->OnDataChange;
    // The lambda holds this hub's address, so Restore has to replace it before the hub goes.
    dataSource->OnDataChange = [this](TDataSource *sender, TField *field) { HookDataChange(sender, field); };
    m_oldStateChange = dataSource->OnStateChange;
    dataSource->OnStateChange = [this](TDataSource *sender) { HookStateChange(sender); };
    // Remembered separately: Restore gives the handlers back to this dataset even if the data
    // source has since been pointed at another.
    m_dataSet = dataSource->DataSet();
    if (TDataSet *ds = m_dataSet) {
        m_oldAfterScroll = ds->AfterScroll;
        ds->AfterScroll = [this](TDataSet *d) { HookDataSetEvent(nh::htAfterScroll, d); };
        m_oldAfterInsert = ds->AfterInsert;
        ds->AfterInsert = [this](TDataSet *d) { HookDataSetEvent(nh::htAfterInsert, d); };
        m_oldAfterDelete = ds->AfterDelete;
        ds->AfterDelete = [this](TDataSet *d) { HookDataSetEvent(nh::htAfterDelete, d); };
    }
}

TNotifyEvents::~TNotifyEvents() {
    if (m_destroyed)
        return;
    for (int i = 0; i < 5; ++i)
        if (m_lists[std::size_t(i)].Count() != 0)
            qCCritical(lcSystem) << "TNotifyEvents destroyed with subscribers:" << kCountTexts[i];
    Restore();
}

void TNotifyEvents::Destroy() {
    if (m_destroyed)
        return;
    // Tested before anything is restored: on a violation the hub keeps working and the destructor
    // can still put the handlers back.
    for (int i = 0; i < 5; ++i)
        if (m_lists[std::size_t(i)].Count() != 0)
            Violation(QString::fromLatin1(kCountTexts[i]));
    Restore();
}

void TNotifyEvents::Restore() {
    // Both members are QPointers and turn null when their object is deleted, so a hub that
    // outlives one of them skips that half.
    if (TDataSource *source = m_dataSource) {
        source->OnDataChange = std::move(m_oldDataChange);
        source->OnStateChange = std::move(m_oldStateChange);
    }
    if (TDataSet *ds = m_dataSet) {
        ds->AfterScroll = std::move(m_oldAfterScroll);
        ds->AfterInsert = std::move(m_oldAfterInsert);
        ds->AfterDelete = std::move(m_oldAfterDelete);
    }
    m_oldDataChange = nullptr;
    m_oldStateChange = nullptr;
    m_oldAfterScroll = m_oldAfterInsert = m_oldAfterDelete = nullptr;
    m_destroyed = true;
}

TFormList &TNotifyEvents::GetHookList(int hookType) {
    if (hookType < 0 || hookType > 4)
        Violation(QStringLiteral("Neznama hodnota AHookType"));
    return m_lists[std::size_t(hookType)];
}

void TNotifyEvents::AddHooks(TNotifySubscriber *form, unsigned flags) {
    // Bit n selects list n: flags 7 covers types 0, 1 and 2. A violation midway leaves the
    // subscriptions made before it in place.
    for (int type = 0; type < 5; ++type)
        if (flags & (1u << type))
            AddHook(form, type);
}

void TNotifyEvents::RemoveHooks(TNotifySubscriber *form, unsigned flags) {
    for (int type = 0; type < 5; ++type)
        if (flags & (1u << type))
            RemoveHook(form, type);
}

void TNotifyEvents::AddHook(TNotifySubscriber *form, int hookType) {
    TFormList &list = GetHookList(hookType);
    // Forward reads the count anew on each step, so a window added now would still receive the
    // running event.
    if (m_forwarding[std::size_t(hookType)])
        Violation(QStringLiteral("AddHook behem rozesilani udalosti"));
    if (list.IndexOf(form) >= 0)
        Violation(QStringLiteral("AddHook: duplicitni Hook pro ") + form->SubscriberName());
    list.Add(form);
}

void TNotifyEvents::RemoveHook(TNotifySubscriber *form, int hookType) {
    TFormList &list = GetHookList(hookType);
    // Erasing now would move the next window into the place just visited, and the loop in Forward
    // would skip it.
    if (m_forwarding[std::size_t(hookType)])
        Violation(QStringLiteral("RemoveHook behem rozesilani udalosti"));
    const int index = list.IndexOf(form);
    if (index < 0)
        Violation(QStringLiteral("RemoveHooks: Hook pro ") + form->SubscriberName() +
                  QStringLiteral(" nenalezen"));
    list.Delete(index);
}

void TNotifyEvents::Forward(int hookType, bool listen, const std::function<void(TNotifySubscriber *)> &call) {
    if (!listen)
        return;
    // Reset even when a window throws, so a failed event does not block the list. A nested event
    // of the same type restores true, and the list stays closed until the outer loop ends.
    const QScopedValueRollback<bool> guard(m_forwarding[std::size_t(hookType)], true);
    const TFormList &list = m_lists[std::size_t(hookType)];
    for (int i = 0; i < list.Count(); ++i)
        call(list.Items(i));
}

TDataSet *TNotifyEvents::RequireDataSet() const {
    TDataSet *ds = m_dataSource ? m_dataSource->DataSet() : nullptr;
    if (!ds)
        Violation(QStringLiteral("FDataSource.DataSet je nil v NotifyEvents"));
    return ds;
}

void TNotifyEvents::HookDataChange(TDataSource *sender, TField *field) {
    const bool listen = !RequireDataSet()->ControlsDisabled();
    Forward(nh::htDataChange, listen, [&](TNotifySubscriber *form) { form->DataChange(sender, field); });
    if (m_oldDataChange)
        m_oldDataChange(sender, field);
}

void TNotifyEvents::HookStateChange(TDataSource *sender) {
    const bool listen = !RequireDataSet()->ControlsDisabled();
    Forward(nh::htStateChange, listen, [&](TNotifySubscriber *form) { form->StateChange(sender); });
    if (m_oldStateChange)
        m_oldStateChange(sender);
}

void TNotifyEvents::HookDataSetEvent(int hookType, TDataSet *dataSet) {
    // A null dataset silences the windows, but the former handler below still gets the call.
    const bool listen = dataSet && !dataSet->ControlsDisabled();
    Forward(hookType, listen, [&](TNotifySubscriber *form) {
        if (hookType == nh::htAfterScroll)
            form->AfterScroll(dataSet);
        else if (hookType == nh::htAfterInsert)
            form->AfterInsert(dataSet);
        else
            form->AfterDelete(dataSet);
    });
    // The last branch stands for htAfterDelete, the one other type the constructor installs with
    // this method.
    const TDataSetNotifyEvent &former = hookType == nh::htAfterScroll   ? m_oldAfterScroll
                                        : hookType == nh::htAfterInsert ? m_oldAfterInsert
                                                                        : m_oldAfterDelete;
    if (former)
        former(dataSet);
}

// ---- TNotifyHubs ----------------------------------------------------------------------------

TNotifyHubs::~TNotifyHubs() {
    // Destroy raises while a window is still subscribed. Catching inside the loop lets the
    // remaining hubs be destroyed and keeps the exception within this destructor; the hub's own
    // destructor then restores its handlers.
    for (const auto &hub : m_hubs)
        try {
            hub->Destroy();
        } catch (const std::exception &e) {
            qCWarning(lcSystem) << "notification hub of"
                                << (hub->DataSource() ? hub->DataSource()->objectName() : QString())
                                << e.what();
        }
}

void TNotifyHubs::Add(TDataSource *source) {
    // Adding the same source twice raises, because the first hub has set its OnDataChange and the
    // constructor refuses such a source. Nothing is added then.
    m_hubs.push_back(std::make_unique<TNotifyEvents>(source));
}

TNotifyEvents *TNotifyHubs::Hub(TDataSource *source) const {
    for (const auto &hub : m_hubs)
        if (hub->DataSource() == source)
            return hub.get();
    return nullptr;
}
