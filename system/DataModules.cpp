/*
 * Keeps one slot per module kind; the enum's order is the order of All() and, backwards, of
 * freeing.
 */
#include "system/DataModules.h"

#include "system/DmAbs.h"

TDataModules::TDataModules() = default;

TDataModules::~TDataModules() {
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        it->reset();
}

TdmAbs *TDataModules::Install(TDataModuleKind kind, std::unique_ptr<TdmAbs> module) {
    std::unique_ptr<TdmAbs> &slot = m_modules[std::size_t(kind)];
    slot.reset();
    slot = std::move(module);
    // The module already sits in its slot here, so Module() finds it while Initialize runs.
    if (slot)
        slot->Initialize();
    return slot.get();
}

std::vector<TdmAbs *> TDataModules::All() const {
    std::vector<TdmAbs *> modules;
    for (const auto &module : m_modules)
        if (module)
            modules.push_back(module.get());
    return modules;
}
