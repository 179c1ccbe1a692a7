/*
 * Answers the system core's calls while no subsystem has registered a provider of its own. The
 * null classes keep no state and ignore what is passed in, so their answers agree whatever was
 * called before: no window, no data module, no open unit. Most calls go through Unanswered with
 * the method's name, while the log-on, the maintenance run, the backup and the restore go through
 * NotAvailable with a Czech label. Each constructor hands lcSystem to TNullProvider.
 * TSystemProviders::DataModule picks one of the three slots that share an interface.
 */
#include "system/SystemProviders.h"

#include "system/DmAbs.h"
#include "system/Firmy.h"
#include "system/Logging.h"
#include "system/StartUp.h"

#include <QtCore/QCoreApplication>

// ---- the start-up's windows ----------------------------------------------------------------------

TNullStartUpWindows::TNullStartUpWindows() : TNullProvider(lcSystem()) {}
std::unique_ptr<TStartUpSplash> TNullStartUpWindows::CreateSplash() {
    Unanswered("CreateSplash");
    return nullptr;
}
void TNullStartUpWindows::SuspendMenuRefresh(bool) {
    Unanswered("SuspendMenuRefresh");
}
void TNullStartUpWindows::CreateMainWindow() {
    Unanswered("CreateMainWindow");
}
void TNullStartUpWindows::ShowUser(bool) {
    Unanswered("ShowUser");
}
void TNullStartUpWindows::LoadToolbars(TExIniFile &) {
    Unanswered("LoadToolbars");
}
void TNullStartUpWindows::ShowProgramMap() {
    Unanswered("ShowProgramMap");
}
void TNullStartUpWindows::RunDataConversion() {
    Unanswered("RunDataConversion");
}
void TNullStartUpWindows::RestoreProgramWindows(TExIniFile &) {
    Unanswered("RestoreProgramWindows");
}
void TNullStartUpWindows::RestoreDataWindows(TExIniFile &) {
    Unanswered("RestoreDataWindows");
}
void TNullStartUpWindows::ActivateWindow(const QString &) {
    Unanswered("ActivateWindow");
}
QObject *TNullStartUpWindows::FindOpenWindow(const QString &) {
    Unanswered("FindOpenWindow");
    return nullptr;
}
bool TNullStartUpWindows::PrinterInstalled() {
    Unanswered("PrinterInstalled");
    return true;
}
void TNullStartUpWindows::ShowReminders() {
    Unanswered("ShowReminders");
}
void TNullStartUpWindows::FinishStartUp() {
    Unanswered("FinishStartUp");
}
// No event loop is started: the call returns 0 at once, and the caller goes straight on to what
// follows the loop.
int TNullStartUpWindows::RunMainLoop() {
    Unanswered("RunMainLoop");
    return 0;
}
void TNullStartUpWindows::FreeMainWindow() {
    Unanswered("FreeMainWindow");
}
void TNullStartUpWindows::Terminate() {
    Unanswered("Terminate");
    // quit() only asks a running event loop to end and then returns, so the caller's code goes on.
    // RunMainLoop above starts no loop, so this has an effect only when the application's loop was
    // started elsewhere.
    QCoreApplication::quit();
}

// ---- the data modules ----------------------------------------------------------------------------

TNullDataModule::TNullDataModule() : TNullProvider(lcSystem()) {}
// One class serves the slots of L, C and K, and the kind is not passed on, so the method name
// reported does not tell which module was asked for.
std::unique_ptr<TdmAbs> TNullDataModule::CreateDataModule(TDataModuleKind) {
    Unanswered("CreateDataModule");
    return nullptr;
}

// The slot is a member of this set: the pointer is valid as long as the set lives and is not the
// caller's to free. A new kind needs a case here, or its callers get null.
TProviderSlot<TDataModuleProvider, TNullDataModule> *TSystemProviders::DataModule(TDataModuleKind kind) {
    switch (kind) {
    case TDataModuleKind::L:
        return &DataModuleL;
    case TDataModuleKind::C:
        return &DataModuleC;
    case TDataModuleKind::K:
        return &DataModuleK;
    default:
        return nullptr;
    }
}

// ---- the open unit ---------------------------------------------------------------------------------

TNullUnitData::TNullUnitData() : TNullProvider(lcSystem()) {}
bool TNullUnitData::IsFirmaOpen() {
    Unanswered("IsFirmaOpen");
    return false;
}
QString TNullUnitData::CurrentFirmaTypOrganizace() {
    Unanswered("CurrentFirmaTypOrganizace");
    return {};
}
qint32 TNullUnitData::CurrentFirmaID() {
    Unanswered("CurrentFirmaID");
    return 0;
}
// 0 is also the code of single-entry book-keeping, so it does not tell that no unit is open;
// IsFirmaOpen does.
int TNullUnitData::CurrentFirmaDruh() {
    Unanswered("CurrentFirmaDruh");
    return 0;
}
QString TNullUnitData::CurrentFirmaVzoryDir() {
    Unanswered("CurrentFirmaVzoryDir");
    return {};
}
QString TNullUnitData::FirmaOznaceni() {
    Unanswered("FirmaOznaceni");
    return {};
}
// The unit comes by value, so it is freed with the parameter when the call ends and the caller no
// longer has it.
void TNullUnitData::OpenFirma(std::unique_ptr<TBoFirma>) {
    Unanswered("OpenFirma");
}
// The refusal goes into error for the caller to show, hence Unanswered and not NotAvailable. A
// unit passed in is freed, as in OpenFirma.
bool TNullUnitData::SwitchFirma(std::unique_ptr<TBoFirma>, QString &error, bool) {
    Unanswered("SwitchFirma");
    error = QStringLiteral("Otevření účetní jednotky není k dispozici.");
    return false;
}
TBoFirma *TNullUnitData::CurrentFirma() {
    Unanswered("CurrentFirma");
    return nullptr;
}
void TNullUnitData::CloseFirma() {
    Unanswered("CloseFirma");
}
void TNullUnitData::NastavHlavniUcetFirmy(const TBankovniUcet &) {
    Unanswered("NastavHlavniUcetFirmy");
}

// ---- the log-on ------------------------------------------------------------------------------------

TNullLogon::TNullLogon() : TNullProvider(lcSystem()) {}
void TNullLogon::PrihlaseniUzivatele(bool, const QString &) {
    NotAvailable(QStringLiteral("Přihlášení uživatele"));
}

// ---- the databases of the modules ------------------------------------------------------------------

TNullDataConnection::TNullDataConnection() : TNullProvider(lcSystem()) {}
void TNullDataConnection::ConnectGlobalData() {
    Unanswered("ConnectGlobalData");
}
void TNullDataConnection::DisconnectUnitDatabases() {
    Unanswered("DisconnectUnitDatabases");
}

// ---- company settings ------------------------------------------------------------------------------

TNullCompanySettings::TNullCompanySettings() : TNullProvider(lcSystem()) {}
bool TNullCompanySettings::DPHSlovensko() {
    Unanswered("DPHSlovensko");
    return false;
}
bool TNullCompanySettings::ZaokDPHNahoru() {
    Unanswered("ZaokDPHNahoru");
    return false;
}
// The account is left as the caller passed it, so it may be read only after a true result.
bool TNullCompanySettings::NactiHlavniBaUcet(const QString &, TBankovniUcet &) {
    Unanswered("NactiHlavniBaUcet");
    return false;
}

// ---- maintenance -----------------------------------------------------------------------------------

TNullUdrzbaDat::TNullUdrzbaDat() : TNullProvider(lcSystem()) {}
bool TNullUdrzbaDat::UdrzbaDat(const TUdrzbaFirmy &) {
    NotAvailable(QStringLiteral("Údržba dat"));
    return false;
}

TNullMaintenance::TNullMaintenance() : TNullProvider(lcSystem()) {}
void TNullMaintenance::Udrzba() {
    NotAvailable(QStringLiteral("Údržba dat"));
}
void TNullMaintenance::ZalArchivace() {
    NotAvailable(QStringLiteral("Zálohování dat"));
}
bool TNullMaintenance::ZalObnova() {
    NotAvailable(QStringLiteral("Obnova dat ze zálohy"));
    return false;
}
bool TNullMaintenance::EventJournalActive() {
    Unanswered("EventJournalActive");
    return false;
}
// The state is not kept: after SetEventJournalActive(true), EventJournalActive still answers
// false.
void TNullMaintenance::SetEventJournalActive(bool) {
    Unanswered("SetEventJournalActive");
}
void TNullMaintenance::DokonciPreruseneObnovy() {
    Unanswered("DokonciPreruseneObnovy");
}
