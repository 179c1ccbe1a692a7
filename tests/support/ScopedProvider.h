#pragma once
// Registers a test's provider in a slot of the application object for the test's scope and puts
// the previous one back (tests that share one application object leave no fake behind).

#include "lib/Providers.h"

#include <memory>

template <class Slot> class ScopedProvider {
public:
    using Interface = typename Slot::InterfaceType;
    ScopedProvider(Slot &slot, std::unique_ptr<Interface> provider)
        : m_slot(slot), m_previous(slot.Register(std::move(provider))) {}
    ~ScopedProvider() { m_slot.Register(std::move(m_previous)); }
    ScopedProvider(const ScopedProvider &) = delete;
    ScopedProvider &operator=(const ScopedProvider &) = delete;

private:
    Slot &m_slot;
    std::unique_ptr<Interface> m_previous;
};

template <class Slot, class Provider> ScopedProvider(Slot &, Provider) -> ScopedProvider<Slot>;
