#pragma once
// The providers that the system core calls of higher subsystems: the windows of the start-up,
// the data modules of the registers, the accounting data and the office module, the open
// accounting unit, the log-on window, the databases of the modules, the company settings of the
// registers, the maintenance, the discrepancy lists of the record checks (system/Nesrovnalosti.h)
// and what the reports ask of the windows (system/ReportWindows.h). Each subsystem registers its
// provider in the application object at start-up (SystemApp().Providers()); until then the null
// provider of each interface answers, and it says so: a user's action gets "... není k
// dispozici.", a query a neutral answer and a warning in the log.

#include "lib/Providers.h"
#include "system/DataModules.h"
#include "system/FirmaServices.h"
#include "system/Nesrovnalosti.h"
#include "system/ReportWindows.h"

#include <QtCore/QString>

#include <memory>

class TBoFirma;
class TdmAbs;
class TExIniFile;
class TStartUpSplash;

// The windows of the start-up and of the main loop (the program's main window registers them).
// Without them the program starts without windows, as the tests and the benchmark run it.
class TStartUpWindowsProvider {
public:
    virtual ~TStartUpWindowsProvider() = default;
    // The splash window, shown and painted; freed when the start is through (null: none).
    virtual std::unique_ptr<TStartUpSplash> CreateSplash() = 0;
    // The main window's menu refresh: suspended (true) or allowed.
    virtual void SuspendMenuRefresh(bool suspended) = 0;
    virtual void CreateMainWindow() = 0; // created and shown
    // After the log-on: the caption; at the program's first start the "Funkce" toolbar too.
    virtual void ShowUser(bool firstStart) = 0;
    virtual void LoadToolbars(TExIniFile &ini) = 0;
    virtual void ShowProgramMap() = 0;
    virtual void RunDataConversion() = 0; // the conversion wizard in its start-up mode
    // The windows of the last end: first the program map, units, users and report manager;
    // after the data modules read their settings, the unit's windows (with a unit open), the
    // global registers and the views window.
    virtual void RestoreProgramWindows(TExIniFile &ini) = 0;
    virtual void RestoreDataWindows(TExIniFile &ini) = 0;
    // Brings forward the first open window of the class that is neither minimised nor maximised.
    virtual void ActivateWindow(const QString &className) = 0;
    // The first open window of the class; null when none is open.
    virtual QObject *FindOpenWindow(const QString &className) = 0;
    // Whether the system has a printer (the start-up warns when it has none).
    virtual bool PrinterInstalled() = 0;
    virtual void ShowReminders() = 0;
    // Restore and raise the application, refresh the menus, hand the confirmation settings to
    // the data modules and save the main window's settings.
    virtual void FinishStartUp() = 0;
    // The main loop; returns when the main window was closed.
    virtual int RunMainLoop() = 0;
    virtual void FreeMainWindow() = 0;
    // Ends the program (nobody is logged on after a change of the data folder).
    virtual void Terminate() = 0;
};

class TNullStartUpWindows : public TStartUpWindowsProvider, protected TNullProvider {
public:
    TNullStartUpWindows();
    std::unique_ptr<TStartUpSplash> CreateSplash() override;
    void SuspendMenuRefresh(bool) override;
    void CreateMainWindow() override;
    void ShowUser(bool) override;
    void LoadToolbars(TExIniFile &) override;
    void ShowProgramMap() override;
    void RunDataConversion() override;
    void RestoreProgramWindows(TExIniFile &) override;
    void RestoreDataWindows(TExIniFile &) override;
    void ActivateWindow(const QString &) override;
    QObject *FindOpenWindow(const QString &) override; // none open
    bool PrinterInstalled() override;                  // true: no warning without the windows
    void ShowReminders() override;
    void FinishStartUp() override;
    int RunMainLoop() override;
    void FreeMainWindow() override;
    // Quits the main loop.
    void Terminate() override;
};

// The data module of one kind (dmL of the registers, dmC of the accounting data, dmK of the
// office module), made by the start-up after dmG and dmLsys.
class TDataModuleProvider {
public:
    virtual ~TDataModuleProvider() = default;
    virtual std::unique_ptr<TdmAbs> CreateDataModule(TDataModuleKind kind) = 0;
};

class TNullDataModule : public TDataModuleProvider, protected TNullProvider {
public:
    TNullDataModule();
    std::unique_ptr<TdmAbs> CreateDataModule(TDataModuleKind kind) override; // none
};

// The open accounting unit (the units subsystem registers it).
class TUnitDataProvider {
public:
    virtual ~TUnitDataProvider() = default;
    // Whether an accounting unit is open (the current unit is set).
    virtual bool IsFirmaOpen() = 0;
    // The open unit's organisation type letter ("H" a household, ...).
    virtual QString CurrentFirmaTypOrganizace() = 0;
    // The open unit's FirmaID and kind of book-keeping (0 single-entry, 1 double-entry,
    // 2 household).
    virtual qint32 CurrentFirmaID() = 0;
    virtual int CurrentFirmaDruh() = 0;
    // The open unit's folder of record templates.
    virtual QString CurrentFirmaVzoryDir() = 0;
    // The open unit's designation ("Oznaceni"); empty when none is open.
    virtual QString FirmaOznaceni() = 0;
    // Opens the unit (null: none) with the switch's own error box.
    virtual void OpenFirma(std::unique_ptr<TBoFirma> firma) = 0;
    // Makes the unit (null: none) current and takes it over, the error kept for the caller to
    // show: true when a unit was asked for and is open now, or none was asked for and none is
    // open; when asked, the unit's time of use is stamped.
    virtual bool SwitchFirma(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp) = 0;
    virtual void CloseFirma() = 0;
    // The open unit itself (owned by the provider); null when none is open.
    virtual TBoFirma *CurrentFirma() = 0;
    // The open unit takes the main own bank account (number, bank code, specific symbol, name
    // and the branch's place) once it is saved.
    virtual void NastavHlavniUcetFirmy(const TBankovniUcet &ucet) = 0;
};

class TNullUnitData : public TUnitDataProvider, protected TNullProvider {
public:
    TNullUnitData();
    bool IsFirmaOpen() override; // false: no unit can be open
    QString CurrentFirmaTypOrganizace() override;
    qint32 CurrentFirmaID() override;
    int CurrentFirmaDruh() override;
    QString CurrentFirmaVzoryDir() override;
    QString FirmaOznaceni() override;
    void OpenFirma(std::unique_ptr<TBoFirma> firma) override; // the unit stays closed
    bool SwitchFirma(std::unique_ptr<TBoFirma> firma, QString &error, bool stamp) override; // refused
    void CloseFirma() override;
    TBoFirma *CurrentFirma() override; // none
    void NastavHlavniUcetFirmy(const TBankovniUcet &ucet) override;
};

// The log-on window (shown while log-on is on): whether the program ends when the log-on fails
// (its last message says so), and the user name to offer (empty: the last user).
class TLogonProvider {
public:
    virtual ~TLogonProvider() = default;
    virtual void PrihlaseniUzivatele(bool endOnFailure, const QString &userName) = 0;
};

class TNullLogon : public TLogonProvider, protected TNullProvider {
public:
    TNullLogon();
    void PrihlaseniUzivatele(bool, const QString &) override; // nobody logs on
};

// The databases of the data modules, which the connection to other folders and the making of
// a unit's tables need.
class TDataConnectionProvider {
public:
    virtual ~TDataConnectionProvider() = default;
    // Connects the global data module to the folders now in force; raises on failure.
    virtual void ConnectGlobalData() = 0;
    // Disconnects the list and company databases of the modules, so that no open table blocks
    // the folders in which a unit's tables are made.
    virtual void DisconnectUnitDatabases() = 0;
};

class TNullDataConnection : public TDataConnectionProvider, protected TNullProvider {
public:
    TNullDataConnection();
    void ConnectGlobalData() override;
    void DisconnectUnitDatabases() override;
};

// Company settings of the open accounting unit that the core reads on every call (the registers
// register them).
class TCompanySettingsProvider {
public:
    virtual ~TCompanySettingsProvider() = default;
    // VAT is rounded by the Slovak rule (to tenths, half away from zero).
    virtual bool DPHSlovensko() = 0;
    // VAT is rounded up to tenths where the optional rule applies.
    virtual bool ZaokDPHNahoru() = 0;
    // Reads the main bank account from the company settings in the folder (a unit's "LDATA/S");
    // whether exactly one account is marked as the main one.
    virtual bool NactiHlavniBaUcet(const QString &folder, TBankovniUcet &ucet) = 0;
};

class TNullCompanySettings : public TCompanySettingsProvider, protected TNullProvider {
public:
    TNullCompanySettings();
    bool DPHSlovensko() override;  // false, as for a unit without the setting
    bool ZaokDPHNahoru() override; // false
    bool NactiHlavniBaUcet(const QString &, TBankovniUcet &) override; // no main account
};

// The maintenance run over one accounting unit's data, in its progress window (the maintenance
// subsystem registers it).
class TUdrzbaDatProvider {
public:
    virtual ~TUdrzbaDatProvider() = default;
    // Runs the maintenance of the unit and answers true when it ended without a critical problem
    // (the user did not stop it and no rebuild was rolled back).
    virtual bool UdrzbaDat(const TUdrzbaFirmy &udrzba) = 0;
};

class TNullUdrzbaDat : public TUdrzbaDatProvider, protected TNullProvider {
public:
    TNullUdrzbaDat();
    bool UdrzbaDat(const TUdrzbaFirmy &) override; // false: nothing was run
};

// Maintenance dialog, backup and diagnostics (the maintenance subsystem registers them).
class TMaintenanceProvider {
public:
    virtual ~TMaintenanceProvider() = default;
    // The maintenance dialog, the backup wizard and the restore wizard, each modal; the restore
    // answers true when it restored.
    virtual void Udrzba() = 0;
    virtual void ZalArchivace() = 0;
    virtual bool ZalObnova() = 0;
    // The event journal's state (it records user-interface events while active).
    virtual bool EventJournalActive() = 0;
    virtual void SetEventJournalActive(bool active) = 0;
    // Finishes or undoes what a restore that ended halfway (a crash, a power loss) left in this
    // station's data folders, unless a running restore holds it; called at the start and before
    // a unit opens.
    virtual void DokonciPreruseneObnovy() = 0;
};

class TNullMaintenance : public TMaintenanceProvider, protected TNullProvider {
public:
    TNullMaintenance();
    void Udrzba() override;
    void ZalArchivace() override;
    bool ZalObnova() override; // false: nothing restored
    bool EventJournalActive() override;
    void SetEventJournalActive(bool) override;
    void DokonciPreruseneObnovy() override;
};

// The providers of the system core, one slot per interface (dmL, dmC and dmK one each).
struct TSystemProviders : TProviderSet {
    TProviderSlot<TStartUpWindowsProvider, TNullStartUpWindows> StartUpWindows{*this,
                                                                               "TStartUpWindowsProvider"};
    TProviderSlot<TDataModuleProvider, TNullDataModule> DataModuleL{*this, "TDataModuleProvider(L)"};
    TProviderSlot<TDataModuleProvider, TNullDataModule> DataModuleC{*this, "TDataModuleProvider(C)"};
    TProviderSlot<TDataModuleProvider, TNullDataModule> DataModuleK{*this, "TDataModuleProvider(K)"};
    TProviderSlot<TUnitDataProvider, TNullUnitData> UnitData{*this, "TUnitDataProvider"};
    TProviderSlot<TLogonProvider, TNullLogon> Logon{*this, "TLogonProvider"};
    TProviderSlot<TDataConnectionProvider, TNullDataConnection> DataConnection{*this,
                                                                               "TDataConnectionProvider"};
    TProviderSlot<TCompanySettingsProvider, TNullCompanySettings> CompanySettings{*this,
                                                                                  "TCompanySettingsProvider"};
    TProviderSlot<TUdrzbaDatProvider, TNullUdrzbaDat> UdrzbaDat{*this, "TUdrzbaDatProvider"};
    TProviderSlot<TMaintenanceProvider, TNullMaintenance> Maintenance{*this, "TMaintenanceProvider"};
    TProviderSlot<TNesrovnalostiProvider, TNullNesrovnalosti> Nesrovnalosti{*this, "TNesrovnalostiProvider"};
    TProviderSlot<TReportWindowsProvider, TNullReportWindows> ReportWindows{*this, "TReportWindowsProvider"};

    // The slot of the data module of that kind; null for dmG and dmLsys, which the core makes.
    TProviderSlot<TDataModuleProvider, TNullDataModule> *DataModule(TDataModuleKind kind);
};
