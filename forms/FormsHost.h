#pragma once
// TFormsHost: what the windows of the form family ask of the main window: the workspace, the
// program-wide settings, the user, station and rights of the application object, the field
// dictionary and the register windows by class name. The main window installs itself as the
// host; until then the default host answers without a workspace (the primary screen's work
// area stands in). What the subsystems above the forms supply (views, reports, import and
// export, dialogs) comes through the providers of forms/FormsProviders.h.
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

    // --- the user, the station and the field dictionary -----------------------------------------
    // The host answers for the application object (the program's user, station, rights and data
    // modules); a test's host answers its own.
    // The current user's settings file; whether somebody is logged on; whether the user has a
    // password (log-on is switched on); the station id; the open accounting unit's id (0 when
    // none).
    virtual QString UserIniFileName() const;
    virtual bool IsLoggedOn() const;
    virtual bool UserHasHeslo() const;
    virtual QString StationId() const;
    virtual qint32 CurrentFirmaId() const;
    // Whether the user has the no-access level on the entity; its rights in words; the level of
    // its rights (the index of its image); whether it holds the right (e.g. 250 import, 251
    // export).
    virtual bool HasNoAccess(const TAccessEntity &entity) const;
    virtual QString RightsText(const TAccessEntity &entity) const;
    virtual int RightsLevel(const TAccessEntity &entity) const;
    virtual bool HasRight(const TAccessEntity &entity, int right) const;
    // How many programs work on the shared data now (this one included).
    virtual int SharedDataUsers() const;
    // The run's private work folder (temporary tables of the windows).
    virtual QString PrivateDir() const;
    // The folder of the record templates: the open unit's, else the shared one; empty without
    // the application object.
    virtual QString VzoryDir() const;
    // The lookup form's class name and key fields of a field; false without an entry (the field
    // dictionary of the global data module).
    virtual bool LookupPole(TField *field, QString &formClass, QString &keyFields) const;
    // The field's short hint (without an entry: its display label) and read-only flag.
    virtual QString NapovedaPole(TField *field) const;
    virtual bool PoleJenProCteni(TField *field) const;
    // The allowed values of a coded field and the index of the current one; false when the
    // field's data module has no list for it.
    virtual bool FillLookupList(TField *field, QStringList &list, int &index) const;

    // --- register windows ---------------------------------------------------------------------
    // Makes a register or agenda window by its class name (the window registers its opener).
    using TFormFactory = std::function<TfmAbs *()>;
    void RegisterAgendaForm(const QString &className, TFormFactory factory);
    // The open window of the class; with open, a known class not open yet is opened. known
    // tells whether any opener has the class name, alreadyOpen whether it was open before.
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen = nullptr,
                           bool *known = nullptr);
    // The class names of the registered windows, in the order of registration.
    QStringList AgendaFormClasses() const;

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
