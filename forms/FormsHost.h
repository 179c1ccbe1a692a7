#pragma once
// TFormsHost: what the windows of the form family ask of the main window and of the subsystems
// above the forms (reports, import and export, views, the pick-list dialog, the register
// windows). The main window installs its own host; until then the default host gives harmless
// answers: no workspace (the primary screen's work area stands in), no lookup, no report, no
// views; the calculator is the forms' own window. Higher subsystems fill the hooks at start-up.
//
// The three lookup flags of the main window live here: lookup mode (a register window serves a
// lookup), opening (a lookup source is being opened) and returning (the target is being brought
// back to the front).

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QMdiArea>

#include "forms/UserSettings.h"

#include <functional>
#include <memory>
#include <vector>

class QMdiArea;
class QWidget;
class TAccessEntity;
class TDataSource;
class TField;
class TFDBGrid;
class TfmAbs;
class TfmAbsMdiData;
class TfmAbsDb;
class TfmLsysMsg;
class TDataSet;

class TFormsHost {
public:
    TFormsHost();
    virtual ~TFormsHost();
    TFormsHost(const TFormsHost &) = delete;
    TFormsHost &operator=(const TFormsHost &) = delete;

    // The main window's workspace; null when there is none (no main window yet).
    virtual QMdiArea *Workspace() const { return m_workspace; }
    void SetWorkspace(QMdiArea *area) { m_workspace = area; }
    // The workspace in global screen coordinates; without one the primary screen's work area.
    QRect WorkspaceScreenRect() const;
    // The windows of the family that are open (MDI children of the workspace first, then the
    // top-level ones).
    std::vector<TfmAbs *> OpenForms() const;

    // The main window refreshes its window menu and tool bar buttons (size, position or view of
    // a child changed), or re-evaluates its menus (activation, destruction).
    virtual void RefreshWindowMenu() {}
    virtual void RefreshMenus() {}
    // The rights of the logged-on user changed: every open window re-checks its access (the
    // main window adds its menus).
    virtual void UserAccessChanged();
    // The active data source of the active window (the main window's current one).
    virtual void SetActiveDataSource(TDataSource *) {}
    // Whether the main window is being destroyed (children then refresh nothing).
    bool Destroying = false;

    // --- program-wide user settings -------------------------------------------------------------
    // Their one owner. A change reaches the open windows and the data modules through
    // SettingChanged, the host's answer to the settings' one notification.
    TUserSettings &Settings() { return *m_settings; }
    const TUserSettings &Settings() const { return *m_settings; }
    // Hands a changed setting on: colours, hints, the F2 mode and the thousand separator to the
    // open windows, the confirmations and the separator to the data modules; then SaveSettings
    // for the settings that are saved at once. sAll hands everything on and saves nothing.
    virtual void SettingChanged(TUserSettings::TSetting setting);
    // Writes the settings to the user's file (the main window's host does; the base nothing).
    virtual void SaveUserSettings() {}

    // --- the lookup flags ---------------------------------------------------------------------
    bool LookupMode() const { return m_lookupMode; }
    // Leaving lookup mode resets the lookup state of every open data window.
    void SetLookupMode(bool on);
    bool Opening = false;
    bool Returning = false;

    // --- the messages window -------------------------------------------------------------------
    // The last activated data window other than the messages window (none when it closed and
    // no other data window is open), its main table, and the messages window while it exists.
    QPointer<TfmAbsDb> ActiveDataForm;
    QPointer<TDataSet> ActiveMainTable;
    QPointer<TfmLsysMsg> LsysMsgForm;
    // The colour dialog of the messages window.
    std::function<void(TfmAbs &)> ShowMsgColorDialog;

    // --- the user -----------------------------------------------------------------------------
    // The current user's settings file; whether somebody is logged on; the station id; the open
    // accounting unit's id (0 when none). Defaults: the application object's.
    std::function<QString()> UserIniFileName;
    std::function<bool()> IsLoggedOn;
    std::function<QString()> StationId;
    std::function<qint32()> CurrentFirmaId;
    // Whether the user has the no-access level on the entity; its rights in words.
    std::function<bool(const TAccessEntity &)> HasNoAccess;
    std::function<QString(const TAccessEntity &)> RightsText;
    // The level of the user's rights on the entity (the index of its image).
    std::function<int(const TAccessEntity &)> RightsLevel;

    // Whether the user holds the right (e.g. 250 import, 251 export) on the entity.
    std::function<bool(const TAccessEntity &, int right)> HasRight;
    // How many programs work on the shared data now (this one included).
    std::function<int()> SharedDataUsers;

    // --- the field dictionary and pick lists of the global data module -------------------------
    // The lookup form's class name and key fields of a field; false without an entry.
    std::function<bool(TField *, QString &formClass, QString &keyFields)> LookupPole;
    // The field's short hint (default: its display label) and read-only flag (default: false).
    std::function<QString(TField *)> NapovedaPole;
    std::function<bool(TField *)> PoleJenProCteni;
    // The allowed values of a coded field and the index of the current one; false when the
    // field's data module has no list for it.
    std::function<bool(TField *, QStringList &list, int &index)> FillLookupList;
    // The pick-list dialog: the chosen line's index, or -1 when cancelled.
    std::function<int(const QString &caption, const QStringList &list, int index)> ShowMsgListChoice;

    // --- register windows ---------------------------------------------------------------------
    // Makes a register or agenda window by its class name (the window registers its opener).
    using TFormFactory = std::function<TfmAbs *()>;
    void RegisterAgendaForm(const QString &className, TFormFactory factory);
    // The open window of the class; with open, a known class not open yet is opened. known
    // tells whether any opener has the class name, alreadyOpen whether it was open before.
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen = nullptr,
                           bool *known = nullptr);

    // --- services of higher subsystems ----------------------------------------------------------
    // The calculator: starts with the value, true with the result when confirmed (by default
    // the calculator window).
    std::function<bool(double &value)> Calculator;
    // The colour dialogs of a window (plain and of a data window).
    std::function<void(TfmAbs &)> ShowColorDialog;
    std::function<void(TfmAbs &)> ShowDataColorDialog;
    // Reports: whether a report group has a default report; preview (true) or print it; the
    // automatic list report of a grid.
    std::function<bool(const QString &group)> JeZakladniSestava;
    std::function<void(const QString &group, bool preview)> TiskZakladniSestavy;
    std::function<void(TFDBGrid *, const QString &title, const QString &emptyText)> TiskSeznamuMrizky;
    // The report manager shows the group (when it is open).
    std::function<void(const QString &group)> SelectReportGroup;
    // CSV export and import wizards.
    std::function<void(QWidget *form, TDataSource *, TFDBGrid *)> SpustExportCSV;
    std::function<void(const QString &fileName, QWidget *form, TDataSource *, TFDBGrid *)> SpustImportCSV;
    // The views of a data window: their names in list order, the current one, applying one by
    // name (true when applied), switching the current view's filter off or back on, and the
    // condition of a filtered dataset in words.
    std::function<QStringList(TfmAbs &)> ViewNames;
    std::function<QString(TfmAbs &)> CurrentViewName;
    std::function<bool(TfmAbs &, const QString &)> ApplyView;
    std::function<void(TfmAbs &)> ToggleViewFilter;
    std::function<QString(class TDataSet *)> FilterInWords;
    // Whether the views keep a switched-off filter for the data source of the window.
    std::function<bool(TfmAbs &, TDataSource *)> HasKeptFilter;
    // The view editor on a page (0 the first, 1 the filter) for the source and field; the views
    // manager brought forward or made; the search of the active field; the report manager
    // opened on the window's report group.
    std::function<void(TfmAbs &, TDataSource *, TField *, int page)> ShowViewEditor;
    std::function<void(TfmAbs &)> ShowViewsManager;
    std::function<void(TfmAbs &)> SearchActiveField;
    std::function<void(const QString &group)> OpenReportManager;
    // Captures the grid's columns, order and filter into a temporary view and applies it again
    // (after the accounting unit changed).
    std::function<void(TfmAbs &)> ReapplyCurrentLayout;
    // The run's private work folder (temporary tables of the windows).
    std::function<QString()> PrivateDir;
    // The open-file dialog of the import (its folder: the "DirIE" setting).
    std::function<QString(const QString &filter, const QString &folder)> GetOpenFileName;

protected:
    // The user, station and rights of the application object (the program's defaults).
    void UseApplicationObject();

private:
    std::unique_ptr<TUserSettings> m_settings;
    QPointer<QMdiArea> m_workspace;
    bool m_lookupMode = false;
    std::vector<std::pair<QString, TFormFactory>> m_factories;
};

// The host of the program; the default host until one is installed. Both belong to the current
// application object (a test that installs a fresh one sees a fresh default host).
TFormsHost &FormsHost();
// Installs a host (null: the default one again) and returns the previous one (not owned).
TFormsHost *SetFormsHost(TFormsHost *host);
