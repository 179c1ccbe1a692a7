#pragma once
// TNotifyEvents: the notification hub of one data source of a data module. Several windows show
// the same data source at once; the hub takes over five events (the data source's OnDataChange
// and OnStateChange, the dataset's AfterScroll, AfterInsert and AfterDelete) and forwards each
// to every window subscribed to it, in the order they subscribed, then to the handler that was
// there before the hub.
//
//   hub = std::make_unique<TNotifyEvents>(dsObce);   // in the data module's creation
//   hub->AddHooks(window, nh::DataChange | nh::StateChange | nh::AfterScroll | nh::AfterInsert);
//   ...
//   hub->RemoveHooks(window, same flags);            // before the window goes
//   hub->Destroy();                                  // in the data module's destruction
//
// While the dataset's controls are disabled the windows hear nothing, the former handlers still
// run. Contract violations (a data source with its own OnDataChange, a window subscribed twice or
// removed without being subscribed, a hub destroyed with subscribers, subscribing to or leaving
// a list while it is being forwarded) raise EAssertionFailed. Main thread only.

#include "platform/db/DbTypes.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TField;

// A window that listens to hubs (the data windows of the forms framework implement it). The
// base does nothing for each event, so a window overrides only what it subscribes to.
class TNotifySubscriber {
public:
    virtual ~TNotifySubscriber() = default;
    // The window's component name, for the messages of contract violations.
    virtual QString SubscriberName() const = 0;
    virtual void DataChange(TDataSource *sender, TField *field);
    virtual void StateChange(TDataSource *sender);
    virtual void AfterScroll(TDataSet *dataSet);
    virtual void AfterInsert(TDataSet *dataSet);
    virtual void AfterDelete(TDataSet *dataSet);
};

// Hook types (list numbers) and the flags that select them in AddHooks/RemoveHooks.
namespace nh {
enum THookType {
    htDataChange = 0,
    htStateChange = 1,
    htAfterScroll = 2,
    htAfterInsert = 3,
    htAfterDelete = 4
};
constexpr unsigned DataChange = 1;
constexpr unsigned StateChange = 2;
constexpr unsigned AfterScroll = 4;
constexpr unsigned AfterInsert = 8;
constexpr unsigned AfterDelete = 16;
// The usual subscriptions of windows.
constexpr unsigned FirstThree = 7;
constexpr unsigned FirstFour = 15;
constexpr unsigned All = 31;
} // namespace nh

// The subscribers of one event, not owned. IndexOf first tries the position of the previous
// search, so subscribing and leaving in the same order stays cheap.
class TFormList {
public:
    int Count() const { return int(m_items.size()); }
    TNotifySubscriber *Items(int index) const { return m_items.at(std::size_t(index)); }
    int LastIndex() const { return m_lastIndex; }
    int IndexOf(TNotifySubscriber *form);
    void Add(TNotifySubscriber *form) { m_items.push_back(form); }
    // Removes the entry; LastIndex becomes -1.
    void Delete(int index);

private:
    std::vector<TNotifySubscriber *> m_items;
    int m_lastIndex = -1;
};

class TNotifyEvents {
public:
    // Takes over the events. The data source must have no OnDataChange of its own. Without a
    // dataset only the two data-source events are taken over.
    explicit TNotifyEvents(TDataSource *dataSource);
    // Puts the former handlers back when Destroy was not called; a hub that still has
    // subscribers then only reports it in the log (a destructor cannot raise).
    ~TNotifyEvents();
    TNotifyEvents(const TNotifyEvents &) = delete;
    TNotifyEvents &operator=(const TNotifyEvents &) = delete;

    TDataSource *DataSource() const { return m_dataSource; }

    // For each flag set, in the order 1, 2, 4, 8, 16: AddHook / RemoveHook.
    void AddHooks(TNotifySubscriber *form, unsigned flags);
    void RemoveHooks(TNotifySubscriber *form, unsigned flags);
    void AddHook(TNotifySubscriber *form, int hookType);
    void RemoveHook(TNotifySubscriber *form, int hookType);
    TFormList &GetHookList(int hookType);

    // Checks that no window is still subscribed (EAssertionFailed naming the first non-empty
    // list) and puts the five former handlers back. The hub does nothing afterwards.
    void Destroy();

private:
    void HookDataChange(TDataSource *sender, TField *field);
    void HookStateChange(TDataSource *sender);
    void HookDataSetEvent(int hookType, TDataSet *dataSet);
    // Calls every subscriber of the list when listen (the dataset's controls are not disabled).
    void Forward(int hookType, bool listen, const std::function<void(TNotifySubscriber *)> &call);
    // The data source's dataset; EAssertionFailed when it has none.
    TDataSet *RequireDataSet() const;
    void Restore();

    QPointer<TDataSource> m_dataSource;
    // The dataset whose events were taken over, null when the data source had none.
    QPointer<TDataSet> m_dataSet;
    std::array<TFormList, 5> m_lists;
    // The list being forwarded at the moment, per hook type.
    std::array<bool, 5> m_forwarding{};
    TDataChangeEvent m_oldDataChange;
    TDataSourceNotifyEvent m_oldStateChange;
    TDataSetNotifyEvent m_oldAfterScroll, m_oldAfterInsert, m_oldAfterDelete;
    bool m_destroyed = false;
};

// The hubs of a data module, one per data source, made in the module's creation; the
// destruction destroys each (a window still subscribed is only reported in the log).
class TNotifyHubs {
public:
    TNotifyHubs() = default;
    ~TNotifyHubs();
    TNotifyHubs(const TNotifyHubs &) = delete;
    TNotifyHubs &operator=(const TNotifyHubs &) = delete;

    void Add(TDataSource *source);
    bool Empty() const { return m_hubs.empty(); }
    // The hub of the data source; null when it has none.
    TNotifyEvents *Hub(TDataSource *source) const;

private:
    std::vector<std::unique_ptr<TNotifyEvents>> m_hubs;
};
