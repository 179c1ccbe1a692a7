#include "platform/core/Application.h"

#include <QtCore/QDateTime>

namespace {
// The one place that says which application object is current. The fallback serves code that
// runs before main() installs one, or without one (tools, tests of the platform).
TApplication *g_current = nullptr;
std::unique_ptr<TApplication> g_fallback;
} // namespace

TApplication::TApplication() = default;

TApplication::~TApplication() {
    DestroyStates();
    if (g_current == this)
        g_current = nullptr;
}

void TApplication::DestroyStates() {
    if (m_slots.empty())
        return;
    // A state's destructor may reach other states of this object (a closing table leaves the
    // register of shared tables), so this object is current until all are gone. A state asked
    // for again while going down is made anew and freed by the same loop.
    const TApplicationScope current(this);
    while (!m_slots.empty()) {
        const Slot slot = m_slots.back();
        slot.destroy(slot.object);
        std::erase_if(m_slots, [&](const Slot &s) { return s.object == slot.object; });
    }
}

void *TApplication::Find(const std::type_info &type) const {
    for (const Slot &slot : m_slots)
        if (*slot.type == type)
            return slot.object;
    return nullptr;
}

void TApplication::Add(const std::type_info &type, void *object, void (*destroy)(void *)) {
    m_slots.push_back({&type, object, destroy});
}

TApplication &CurrentApplication() {
    if (g_current)
        return *g_current;
    if (!g_fallback)
        g_fallback = std::make_unique<TApplication>();
    return *g_fallback;
}

TApplication *InstallApplication(TApplication *app) {
    TApplication *previous = g_current;
    g_current = app == g_fallback.get() ? nullptr : app;
    return previous;
}

namespace {
struct TClockState {
    QDateTime fixed; // invalid: the system's time
};
} // namespace

QDateTime ApplicationNow() {
    const QDateTime &fixed = CurrentApplication().State<TClockState>().fixed;
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void SetApplicationClock(const QDateTime &moment) {
    CurrentApplication().State<TClockState>().fixed = moment;
}
