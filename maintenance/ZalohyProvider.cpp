/*
 * Hands the calls for the backup and restore wizards to the free functions of the same names,
 * answers the other maintenance calls from the null provider it holds, and registers itself as the
 * application's maintenance provider.
 */
#include "maintenance/ZalohyProvider.h"

#include "maintenance/FormZalArchivace.h"
#include "maintenance/FormZalObnova.h"
#include "system/SystemApp.h"

void TZalohyMaintenance::Udrzba() {
    m_notServed.Udrzba();
}

void TZalohyMaintenance::ZalArchivace() {
    ::ZalArchivace();
}

bool TZalohyMaintenance::ZalObnova() {
    return ::ZalObnova();
}

bool TZalohyMaintenance::EventJournalActive() {
    return m_notServed.EventJournalActive();
}

void TZalohyMaintenance::SetEventJournalActive(bool active) {
    m_notServed.SetEventJournalActive(active);
}

void RegisterZalohy() {
    SystemApp().Providers().Maintenance.Register(std::make_unique<TZalohyMaintenance>());
}
