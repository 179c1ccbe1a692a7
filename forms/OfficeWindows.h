#pragma once
// The windows of the office module that the main window opens and the start-up restores: the
// vehicles, repeated routes, car logbook, consumption book and consumption types. The office
// module registers its provider; until then its menu items are unavailable.

#include "lib/Providers.h"

class TExIniFile;

class TOfficeWindowsProvider {
public:
    virtual ~TOfficeWindowsProvider() = default;
    // Each opens its window as a child of the workspace, or brings the open one forward.
    virtual void ShowKAuta() = 0;
    virtual void ShowKCesty() = 0;
    virtual void ShowKJizdy() = 0;
    virtual void ShowKSpotreby() = 0;
    virtual void ShowKTypySpotreb() = 0;
    // Re-creates, for an open unit, the office windows the section "StartUp" lists.
    virtual void ObnovKFormulare(TExIniFile &ini) = 0;
};

class TNullOfficeWindows : public TOfficeWindowsProvider, protected TNullProvider {
public:
    TNullOfficeWindows();
    void ShowKAuta() override;
    void ShowKCesty() override;
    void ShowKJizdy() override;
    void ShowKSpotreby() override;
    void ShowKTypySpotreb() override;
    void ObnovKFormulare(TExIniFile &) override; // nothing to restore
};
