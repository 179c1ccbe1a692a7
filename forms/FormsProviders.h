#pragma once
// The providers that the windows of the form family call of the subsystems that supply them:
// the views, the forms' own dialogs, the program's own windows, the reports, the import and
// export, the company settings window of the registers and the command layer's menus. Each
// provider is registered in the application object (FormsProviders()); until then the null
// provider of each interface answers and says so: a user's action gets "... není k dispozici.",
// a query or a notification a neutral answer and a warning in the log. The forms' own providers
// (views, dialogs, the program's windows, menus) are registered by RegisterForms (FormsSetup.h).

#include "forms/FirmyProvider.h"
#include "forms/OfficeWindows.h"
#include "forms/OlderModules.h"
#include "lib/Providers.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;
class TDataSet;
class TDataSource;
class TField;
class TFDBGrid;
class TfmAbs;

// The views of a data window (forms/Pohledy) and their windows.
class TViewsProvider {
public:
    virtual ~TViewsProvider() = default;
    // The names of the window's views in list order, and the current one.
    virtual QStringList ViewNames(TfmAbs &form) = 0;
    virtual QString CurrentViewName(TfmAbs &form) = 0;
    // Applies the view by name; true when applied.
    virtual bool ApplyView(TfmAbs &form, const QString &name) = 0;
    // Switches the current view's filter off or back on.
    virtual void ToggleViewFilter(TfmAbs &form) = 0;
    // The condition of a filtered dataset in words.
    virtual QString FilterInWords(TDataSet *dataSet) = 0;
    // Whether the views keep a switched-off filter for the data source of the window.
    virtual bool HasKeptFilter(TfmAbs &form, TDataSource *source) = 0;
    // Captures the grid's columns, order and filter into a temporary view and applies it again
    // (after the accounting unit changed).
    virtual void ReapplyCurrentLayout(TfmAbs &form) = 0;
    // The view editor on a page (0 the first, 1 the filter) for the source and field; the
    // views manager brought forward or made; the search of the active field.
    virtual void ShowViewEditor(TfmAbs &form, TDataSource *source, TField *field, int page) = 0;
    virtual void ShowViewsManager(TfmAbs &form) = 0;
    virtual void SearchActiveField(TfmAbs &form) = 0;
};

class TNullViews : public TViewsProvider, protected TNullProvider {
public:
    TNullViews();
    QStringList ViewNames(TfmAbs &) override;
    QString CurrentViewName(TfmAbs &) override;
    bool ApplyView(TfmAbs &, const QString &) override;
    void ToggleViewFilter(TfmAbs &) override;
    QString FilterInWords(TDataSet *dataSet) override; // the filter text as it stands
    bool HasKeptFilter(TfmAbs &, TDataSource *) override;
    void ReapplyCurrentLayout(TfmAbs &) override;
    void ShowViewEditor(TfmAbs &, TDataSource *, TField *, int) override;
    void ShowViewsManager(TfmAbs &) override;
    void SearchActiveField(TfmAbs &) override;
};

// The dialogs of the form family: the calculator, the pick list and the colour dialogs.
class TFormsDialogsProvider {
public:
    virtual ~TFormsDialogsProvider() = default;
    // The calculator: starts with the value, true with the result when confirmed.
    virtual bool Calculator(double &value) = 0;
    // The calculator of the main window's menu (starting at zero).
    virtual void Kalkulacka() = 0;
    // The pick-list dialog: the chosen line's index, or -1 when cancelled.
    virtual int ShowMsgListChoice(const QString &caption, const QStringList &list, int index) = 0;
    // The colour dialogs of a window: plain, of a data window and of the messages window.
    virtual void ShowColorDialog(TfmAbs &form) = 0;
    virtual void ShowDataColorDialog(TfmAbs &form) = 0;
    virtual void ShowMsgColorDialog(TfmAbs &form) = 0;
};

class TNullFormsDialogs : public TFormsDialogsProvider, protected TNullProvider {
public:
    TNullFormsDialogs();
    bool Calculator(double &) override;
    void Kalkulacka() override;
    int ShowMsgListChoice(const QString &, const QStringList &, int) override;
    void ShowColorDialog(TfmAbs &) override;
    void ShowDataColorDialog(TfmAbs &) override;
    void ShowMsgColorDialog(TfmAbs &) override;
};

// The program's own windows that the main window opens, and the refresh of its managers.
class TProgramWindowsProvider {
public:
    virtual ~TProgramWindowsProvider() = default;
    virtual void ZobrazNastaveniProgramu(int page) = 0;
    virtual void ZobrazFirmy() = 0;
    virtual void ZobrazMapu() = 0;
    virtual void ZobrazUzivatele() = 0;
    virtual void ZobrazNapovedu() = 0;
    // The units and users managers read their lists again (the data folder changed).
    virtual void RefreshManagers() = 0;
};

class TNullProgramWindows : public TProgramWindowsProvider, protected TNullProvider {
public:
    TNullProgramWindows();
    void ZobrazNastaveniProgramu(int) override;
    void ZobrazFirmy() override;
    void ZobrazMapu() override;
    void ZobrazUzivatele() override;
    void ZobrazNapovedu() override;
    void RefreshManagers() override;
};

// Reports: the tree of report groups, the default report of a report group, the list report of
// a grid, the report manager and the open previews.
class TReportsProvider {
public:
    virtual ~TReportsProvider() = default;
    // The tree of report groups: built when the main window is made, read again for the unit
    // when the unit changes.
    virtual void FillReportGroups() = 0;
    virtual void RefreshReportGroups() = 0;
    // Whether a report group has a default report; preview (true) or print it.
    virtual bool JeZakladniSestava(const QString &group) = 0;
    virtual void TiskZakladniSestavy(const QString &group, bool preview) = 0;
    // The automatic list report of a grid.
    virtual void TiskSeznamuMrizky(TFDBGrid *grid, const QString &title, const QString &emptyText) = 0;
    // The report manager shows the group (when it is open); opened on the group; opened.
    virtual void SelectReportGroup(const QString &group) = 0;
    virtual void OpenReportManager(const QString &group) = 0;
    virtual void ZobrazSestavy() = 0;
    // The open report previews: whether one already allowed its closing, and asking all of them
    // to close.
    virtual bool PreviewClosingAllowed() = 0;
    virtual void CloseAllPreviews() = 0;
};

class TNullReports : public TReportsProvider, protected TNullProvider {
public:
    TNullReports();
    void FillReportGroups() override;
    void RefreshReportGroups() override;
    bool JeZakladniSestava(const QString &) override;
    void TiskZakladniSestavy(const QString &, bool) override;
    void TiskSeznamuMrizky(TFDBGrid *, const QString &, const QString &) override;
    void SelectReportGroup(const QString &) override;
    void OpenReportManager(const QString &) override;
    void ZobrazSestavy() override;
    bool PreviewClosingAllowed() override;
    void CloseAllPreviews() override;
};

// The option a window offers in a CSV wizard (a check box with its caption and hint); none
// when the caption is empty. An import also names the fields that must be mapped to a column of
// the file (none: any mapping goes).
struct TVolbaCSV {
    QString caption;
    QString hint;
    QStringList required;
    // What an import may do with a line that collides with an existing record (when none is
    // allowed, keeping the old record is).
    bool allowCreateNew = true;
    bool allowOverwrite = true;
    bool allowKeepOld = true;
};

// The CSV export and import wizards of a data window.
class TImportExportProvider {
public:
    virtual ~TImportExportProvider() = default;
    virtual void SpustExportCSV(QWidget *form, TDataSource *source, TFDBGrid *grid,
                                const TVolbaCSV &volba) = 0;
    virtual void SpustImportCSV(const QString &fileName, QWidget *form, TDataSource *source, TFDBGrid *grid,
                                const TVolbaCSV &volba) = 0;
    // The open-file dialog of the import (its folder: the "DirIE" setting); empty: cancelled.
    virtual QString GetOpenFileName(const QString &filter, const QString &folder) = 0;
    // The data transfer wizard of older versions (kind 1: the single-entry and household
    // version 2.1.x); true when it transferred.
    virtual bool PrevodDat(int kind) = 0;
    // Writes the journal's DATEV files into the folder and reports them; failures raise.
    virtual void ExportDATEV(const QString &folder) = 0;
};

class TNullImportExport : public TImportExportProvider, protected TNullProvider {
public:
    TNullImportExport();
    void SpustExportCSV(QWidget *, TDataSource *, TFDBGrid *, const TVolbaCSV &) override;
    void SpustImportCSV(const QString &, QWidget *, TDataSource *, TFDBGrid *, const TVolbaCSV &) override;
    QString GetOpenFileName(const QString &, const QString &) override;
    bool PrevodDat(int) override;
    void ExportDATEV(const QString &) override;
};

// The company settings window of the registers, which the main window's navigator and the
// closing of the session need.
class TCompanyWindowProvider {
public:
    virtual ~TCompanyWindowProvider() = default;
    // Whether the window is the company settings window, and the data source of its settings
    // record.
    virtual bool IsCompanySettings(QWidget *form) = 0;
    virtual TDataSource *CompanySettingsSource(QWidget *form) = 0;
    virtual void CloseCompanySettings() = 0;
};

class TNullCompanyWindow : public TCompanyWindowProvider, protected TNullProvider {
public:
    TNullCompanyWindow();
    bool IsCompanySettings(QWidget *) override;
    TDataSource *CompanySettingsSource(QWidget *) override;
    void CloseCompanySettings() override;
};

// The command layer: its re-evaluation of the menu groups and tool bars other than Okno.
class TMenuCommandsProvider {
public:
    virtual ~TMenuCommandsProvider() = default;
    virtual void MenuGroups() = 0;
};

class TNullMenuCommands : public TMenuCommandsProvider, protected TNullProvider {
public:
    TNullMenuCommands();
    void MenuGroups() override;
};

// The providers of the form family, one slot per interface.
struct TFormsProviders : TProviderSet {
    TProviderSlot<TViewsProvider, TNullViews> Views{*this, "TViewsProvider"};
    TProviderSlot<TFormsDialogsProvider, TNullFormsDialogs> Dialogs{*this, "TFormsDialogsProvider"};
    TProviderSlot<TProgramWindowsProvider, TNullProgramWindows> ProgramWindows{*this,
                                                                               "TProgramWindowsProvider"};
    TProviderSlot<TReportsProvider, TNullReports> Reports{*this, "TReportsProvider"};
    TProviderSlot<TImportExportProvider, TNullImportExport> ImportExport{*this, "TImportExportProvider"};
    TProviderSlot<TCompanyWindowProvider, TNullCompanyWindow> CompanyWindow{*this, "TCompanyWindowProvider"};
    TProviderSlot<TMenuCommandsProvider, TNullMenuCommands> MenuCommands{*this, "TMenuCommandsProvider"};
    TProviderSlot<TFirmyProvider, TNullFirmyProvider> Firmy{*this, "TFirmyProvider"};
    TProviderSlot<IOlderModuleLink, TNullOlderModuleLink> OlderModuleLink{*this, "IOlderModuleLink"};
    TProviderSlot<TOfficeWindowsProvider, TNullOfficeWindows> OfficeWindows{*this, "TOfficeWindowsProvider"};
};

// The providers of the current application object.
TFormsProviders &FormsProviders();
