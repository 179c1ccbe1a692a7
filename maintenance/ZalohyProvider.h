#pragma once
// The backup and restore wizards as the main window, the program map and the data closing
// call them. The maintenance dialog and the event journal are not served here: their calls go
// to the null provider's answers.

#include "system/SystemProviders.h"

class TZalohyMaintenance : public TMaintenanceProvider {
public:
    void Udrzba() override;
    void ZalArchivace() override;
    bool ZalObnova() override;
    bool EventJournalActive() override;
    void SetEventJournalActive(bool active) override;

private:
    TNullMaintenance m_notServed;
};

// Registers the provider in the application object.
void RegisterZalohy();
