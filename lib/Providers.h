#pragma once
// Calls from a lower layer up to a higher one go through small provider interfaces: the lower
// layer declares the interface and a null implementation that says plainly the service is not
// available; the higher layer registers its implementation in the application object at
// start-up. A TProviderSlot holds the provider of one interface (the null one until a real one
// is registered); a TProviderSet gathers the slots of one layer so that the program can list
// the interfaces still served by their null implementation.
//
// A null implementation answers a user's action with the message "... není k dispozici."
// through the message door (and logs it); a query gets a neutral answer and a logged warning
// (once per method and null provider, since queries repeat on every refresh). Nothing is ever
// a silent success.

#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class TProviderSet;

class TProviderSlotBase {
public:
    TProviderSlotBase(TProviderSet &set, const char *interfaceName);
    virtual ~TProviderSlotBase() = default;
    TProviderSlotBase(const TProviderSlotBase &) = delete;
    TProviderSlotBase &operator=(const TProviderSlotBase &) = delete;

    const char *InterfaceName() const { return m_name; }
    // Whether a real provider is registered (not the null one).
    virtual bool Registered() const = 0;
    // Whether the registered provider is the null class or derives from it: a method it does not
    // override would answer null while the slot counts as registered.
    virtual bool RegisteredIsNull() const = 0;

private:
    const char *m_name;
};

class TProviderSet {
public:
    TProviderSet() = default;
    TProviderSet(const TProviderSet &) = delete;
    TProviderSet &operator=(const TProviderSet &) = delete;

    // The interfaces of the set still served by their null implementation.
    QStringList Unregistered() const;
    // The interfaces whose registered provider derives from the null implementation.
    QStringList RegisteredNull() const;

private:
    friend class TProviderSlotBase;
    std::vector<const TProviderSlotBase *> m_slots;
};

// The provider of Interface: the registered one, else the null one (Null derives from Interface).
template <class Interface, class Null> class TProviderSlot final : public TProviderSlotBase {
public:
    using InterfaceType = Interface;
    TProviderSlot(TProviderSet &set, const char *interfaceName) : TProviderSlotBase(set, interfaceName) {}

    Interface &operator()() { return m_provider ? *m_provider : m_null; }
    // Takes the provider over; null puts the null one back. Returns the one registered before.
    std::unique_ptr<Interface> Register(std::unique_ptr<Interface> provider) {
        std::swap(provider, m_provider);
        return provider;
    }
    bool Registered() const override { return m_provider != nullptr; }
    bool RegisteredIsNull() const override { return dynamic_cast<const Null *>(m_provider.get()) != nullptr; }

private:
    Null m_null;
    std::unique_ptr<Interface> m_provider;
};

// The base of the null implementations: what they say and log.
class TNullProvider {
public:
    explicit TNullProvider(const QLoggingCategory &category) : m_category(category) {}
    virtual ~TNullProvider() = default;

protected:
    // A user's action that nobody provides: "<what> není k dispozici." in a warning box, and
    // the log.
    void NotAvailable(const QString &what) const;
    // A query or a notification that nobody provides: a warning in the log, once per method.
    void Unanswered(const char *method) const;

private:
    const QLoggingCategory &m_category;
    mutable QSet<QByteArray> m_warned;
};
