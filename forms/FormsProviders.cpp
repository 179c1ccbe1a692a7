/*
 * Supplies null providers for views, dialogs, program windows, reports, import and export, company
 * settings and menus, so that the forms can call these services when no real one is there.
 * Commands a user would start go to NotAvailable with a Czech caption, while questions and
 * housekeeping calls go to Unanswered with the method's name. Methods with a result then return
 * one that means nothing was found, chosen or done. They ignore their arguments, except
 * FilterInWords, which reads its data set.
 */
#include "forms/FormsProviders.h"

#include "forms/Logging.h"
#include "platform/core/Application.h"
#include "platform/db/TDataSet.h"

// The set belongs to the current application object, so a reference to it must not be kept beyond
// that object's life.
TFormsProviders &FormsProviders() {
    return CurrentApplication().State<TFormsProviders>();
}

// ---- views -------------------------------------------------------------------------------------

TNullViews::TNullViews() : TNullProvider(lcForms()) {}
QStringList TNullViews::ViewNames(TfmAbs &) {
    Unanswered("ViewNames");
    return {};
}
QString TNullViews::CurrentViewName(TfmAbs &) {
    Unanswered("CurrentViewName");
    return {};
}
// False tells the caller that the view was not applied; the window is left as it is.
bool TNullViews::ApplyView(TfmAbs &, const QString &) {
    NotAvailable(QStringLiteral("Pohledy"));
    return false;
}
void TNullViews::ToggleViewFilter(TfmAbs &) {
    NotAvailable(QStringLiteral("Pohledy"));
}
// Falls back to the raw filter expression: a filter of Cena > 100 comes back as just that text,
// not in words. A null data set gives an empty string.
QString TNullViews::FilterInWords(TDataSet *dataSet) {
    Unanswered("FilterInWords");
    return dataSet ? dataSet->Filter() : QString();
}
bool TNullViews::HasKeptFilter(TfmAbs &, TDataSource *) {
    Unanswered("HasKeptFilter");
    return false;
}
void TNullViews::ReapplyCurrentLayout(TfmAbs &) {
    Unanswered("ReapplyCurrentLayout");
}
void TNullViews::ShowViewEditor(TfmAbs &, TDataSource *, TField *, int) {
    NotAvailable(QStringLiteral("Editor pohledů"));
}
void TNullViews::ShowViewsManager(TfmAbs &) {
    NotAvailable(QStringLiteral("Správce pohledů"));
}
void TNullViews::SearchActiveField(TfmAbs &) {
    NotAvailable(QStringLiteral("Hledání"));
}

// ---- dialogs -----------------------------------------------------------------------------------

TNullFormsDialogs::TNullFormsDialogs() : TNullProvider(lcForms()) {}
// The caller's number is not touched, and false says there is no result to take over.
bool TNullFormsDialogs::Calculator(double &) {
    NotAvailable(QStringLiteral("Kalkulačka"));
    return false;
}
void TNullFormsDialogs::Kalkulacka() {
    NotAvailable(QStringLiteral("Kalkulačka"));
}
// Indexes start at 0, so for three entries only 0 to 2 are choices and -1 cannot be mistaken for
// one. Returning 0 would pick the first entry.
int TNullFormsDialogs::ShowMsgListChoice(const QString &, const QStringList &, int) {
    NotAvailable(QStringLiteral("Výběr ze seznamu"));
    return -1;
}
// The three colour dialogs share one caption, so the report does not tell which of them was asked
// for.
void TNullFormsDialogs::ShowColorDialog(TfmAbs &) {
    NotAvailable(QStringLiteral("Nastavení barev"));
}
void TNullFormsDialogs::ShowDataColorDialog(TfmAbs &) {
    NotAvailable(QStringLiteral("Nastavení barev"));
}
void TNullFormsDialogs::ShowMsgColorDialog(TfmAbs &) {
    NotAvailable(QStringLiteral("Nastavení barev"));
}

// ---- the program's windows ---------------------------------------------------------------------

TNullProgramWindows::TNullProgramWindows() : TNullProvider(lcForms()) {}
void TNullProgramWindows::ZobrazNastaveniProgramu(int) {
    NotAvailable(QStringLiteral("Nastavení programu"));
}
void TNullProgramWindows::ZobrazFirmy() {
    NotAvailable(QStringLiteral("Správce účetních jednotek"));
}
void TNullProgramWindows::ZobrazMapu() {
    NotAvailable(QStringLiteral("Mapa programu"));
}
void TNullProgramWindows::ZobrazUzivatele() {
    NotAvailable(QStringLiteral("Správce uživatelů"));
}
void TNullProgramWindows::ZobrazNapovedu() {
    NotAvailable(QStringLiteral("Nápověda"));
}
// A housekeeping call, not a command, hence Unanswered where the methods above that open windows
// use NotAvailable.
void TNullProgramWindows::RefreshManagers() {
    Unanswered("RefreshManagers");
}

// ---- reports -----------------------------------------------------------------------------------

TNullReports::TNullReports() : TNullProvider(lcForms()) {}
void TNullReports::FillReportGroups() {
    Unanswered("FillReportGroups");
}
void TNullReports::RefreshReportGroups() {
    Unanswered("RefreshReportGroups");
}
// False for every name, so a caller that asks first has no reason to go on to TiskZakladniSestavy.
bool TNullReports::JeZakladniSestava(const QString &) {
    Unanswered("JeZakladniSestava");
    return false;
}
void TNullReports::TiskZakladniSestavy(const QString &, bool) {
    NotAvailable(QStringLiteral("Tisk sestav"));
}
void TNullReports::TiskSeznamuMrizky(TFDBGrid *, const QString &, const QString &) {
    NotAvailable(QStringLiteral("Tisk seznamu"));
}
void TNullReports::SelectReportGroup(const QString &) {
    Unanswered("SelectReportGroup");
}
void TNullReports::OpenReportManager(const QString &) {
    NotAvailable(QStringLiteral("Správce sestav"));
}
void TNullReports::ZobrazSestavy() {
    NotAvailable(QStringLiteral("Správce sestav"));
}
// Refuses, so a caller that asks first leaves the previews alone; CloseAllPreviews would close
// nothing here anyway.
bool TNullReports::PreviewClosingAllowed() {
    Unanswered("PreviewClosingAllowed");
    return false;
}
void TNullReports::CloseAllPreviews() {
    Unanswered("CloseAllPreviews");
}

// ---- import and export -------------------------------------------------------------------------

TNullImportExport::TNullImportExport() : TNullProvider(lcForms()) {}
void TNullImportExport::SpustExportCSV(QWidget *, TDataSource *, TFDBGrid *, const TVolbaCSV &) {
    NotAvailable(QStringLiteral("Export do CSV"));
}
// Neither the data source nor the grid is touched, so no record changes.
void TNullImportExport::SpustImportCSV(const QString &, QWidget *, TDataSource *, TFDBGrid *,
                                       const TVolbaCSV &) {
    NotAvailable(QStringLiteral("Import z CSV"));
}
// The empty name is also what Qt's own file dialog returns when it is cancelled, so a caller that
// handles cancelling handles this too. The caption is the same as for the import itself.
QString TNullImportExport::GetOpenFileName(const QString &, const QString &) {
    NotAvailable(QStringLiteral("Import z CSV"));
    return {};
}
// False reports that no conversion took place, whatever number was passed.
bool TNullImportExport::PrevodDat(int) {
    NotAvailable(QStringLiteral("Převod dat"));
    return false;
}
void TNullImportExport::ExportDATEV(const QString &) {
    NotAvailable(QStringLiteral("Export ve formátu DATEV"));
}

// ---- the company settings window ---------------------------------------------------------------

TNullCompanyWindow::TNullCompanyWindow() : TNullProvider(lcForms()) {}
// Agrees with CompanySettingsSource below: no widget counts as the settings window, so none has a
// data source.
bool TNullCompanyWindow::IsCompanySettings(QWidget *) {
    Unanswered("IsCompanySettings");
    return false;
}
// Null for every widget, so the result must be tested before use.
TDataSource *TNullCompanyWindow::CompanySettingsSource(QWidget *) {
    Unanswered("CompanySettingsSource");
    return nullptr;
}
void TNullCompanyWindow::CloseCompanySettings() {
    Unanswered("CloseCompanySettings");
}

// ---- menus -------------------------------------------------------------------------------------

TNullMenuCommands::TNullMenuCommands() : TNullProvider(lcForms()) {}
void TNullMenuCommands::MenuGroups() {
    Unanswered("MenuGroups");
}
