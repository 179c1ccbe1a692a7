/*
 * Answers what the windows ask about the user, the station, rights and fields by forwarding each
 * question to the application object or its global data module, mostly with a neutral answer when
 * there is none. It also passes a changed setting on to the open windows and data modules, and
 * finds or makes windows by class name from a registry of factories. OpenForms is the shared walk
 * behind settings, access changes, lookup reset and window search. FormsHost picks the host that
 * serves all this.
 */
#include "forms/FormsHost.h"

#include "forms/FormAbs.h"
#include "forms/FormAbsMdi.h"
#include "platform/core/Application.h"
#include "platform/db/TField.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/DmG.h"
#include "system/FolderLayout.h"
#include "system/PrgParam.h"
#include "system/Sessions.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

namespace {

// The host of the current application object: the one installed, else a default host made on
// first use. Both live and die with the application object (no host exists before it).
struct THostSlot {
    std::unique_ptr<TFormsHost> defaultHost;
    // Not owned. Whoever installs a host must take it out again before destroying it, because
    // FormsHost tests this pointer only for null.
    TFormsHost *host = nullptr;
};

THostSlot &hostSlot() {
    return CurrentApplication().State<THostSlot>();
}

} // namespace

// The settings object is both sender and context, so the connection ends with the settings the
// host owns. SettingChanged is virtual, so a change made after construction reaches the override
// of a derived host.
TFormsHost::TFormsHost() : m_settings(std::make_unique<TUserSettings>()) {
    QObject::connect(m_settings.get(), &TUserSettings::Changed, m_settings.get(),
                     [this](TUserSettings::TSetting setting) { SettingChanged(setting); });
}

TFormsHost::~TFormsHost() = default;

QString TFormsHost::UserIniFileName() const {
    return HasSystemApp() ? SystemApp().BoUser().GetIniFileName() : QString();
}

bool TFormsHost::IsLoggedOn() const {
    return HasSystemApp() && SystemApp().BoUser().Prihlasen();
}

bool TFormsHost::UserHasHeslo() const {
    return HasSystemApp() && SystemApp().BoUser().HasHeslo();
}

QString TFormsHost::StationId() const {
    return HasSystemApp() ? SystemApp().PrgParam().IdStanice() : QString();
}

qint32 TFormsHost::CurrentFirmaId() const {
    return HasSystemApp() ? SystemApp().BoUser().GetCurrentFirma() : 0;
}

bool TFormsHost::HasNoAccess(const TAccessEntity &entity) const {
    return CurrentUserHasNoAccess(entity);
}

QString TFormsHost::RightsText(const TAccessEntity &entity) const {
    return HasSystemApp() ? SystemApp().BoUser().GetRightsTextForCurrent(entity) : QString();
}

// Without an application object the level is -1, so a caller that uses it as an image index must
// allow for a negative value.
int TFormsHost::RightsLevel(const TAccessEntity &entity) const {
    return HasSystemApp() ? SystemApp().BoUser().GetRightsLevelForCurrent(entity) : -1;
}

bool TFormsHost::HasRight(const TAccessEntity &entity, int right) const {
    return CurrentUserHasRight(entity, right);
}

// Without an application object the answer is 1, this program alone, and not 0.
int TFormsHost::SharedDataUsers() const {
    return HasSystemApp() ? CountLiveSessions(SystemApp().DbSeznamSession()) : 1;
}

QString TFormsHost::PrivateDir() const {
    // The run's folder exists once the data are connected; before, the system's one serves.
    const QString folder = HasSystemApp() ? SystemApp().PrgParam().GetPriDir() : QString();
    // The folder is tested on every call, so the answer can move from the system's temporary
    // folder to the run's own one during a run. A caller that keeps the path may hold the earlier
    // answer.
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QDir::tempPath();
}

QString TFormsHost::VzoryDir() const {
    return HasSystemApp() ? GetVzoryDir() : QString();
}

namespace {

// The field dictionary of the global data module; null before it is installed.
TdmG *dictionary() {
    // The cast gives null both for a missing module and for one of another type, so the callers
    // need a single test.
    return HasSystemApp() ? qobject_cast<TdmG *>(SystemApp().DataModules().dmG()) : nullptr;
}

} // namespace

// Without a dictionary this returns false and leaves formClass and keyFields as the caller set
// them.
bool TFormsHost::LookupPole(TField *field, QString &formClass, QString &keyFields) const {
    TdmG *g = dictionary();
    return g && g->LookupPole(field, formClass, keyFields);
}

// The field must not be null: without a dictionary its display label is read directly.
QString TFormsHost::NapovedaPole(TField *field) const {
    TdmG *g = dictionary();
    return g ? g->NapovedaPole(field) : field->DisplayLabel();
}

bool TFormsHost::PoleJenProCteni(TField *field) const {
    TdmG *g = dictionary();
    return g && g->PoleJenProCteni(field);
}

// The leading :: is needed, since the plain name would find this member and call it again without
// end.
bool TFormsHost::FillLookupList(TField *field, QStringList &list, int &index) const {
    // Pick lists come from the data module that owns the field (module L: SeznamHodnot).
    return ::FillLookupList(field, list, index);
}

// The default host is made only if it is asked for while none is installed. It is then kept, so
// removing an installed host brings back the same default host with the settings it had.
TFormsHost &FormsHost() {
    THostSlot &slot = hostSlot();
    if (slot.host)
        return *slot.host;
    if (!slot.defaultHost)
        slot.defaultHost = std::make_unique<TFormsHost>();
    return *slot.defaultHost;
}

// Returns null when the default host was serving, so handing the result back to this function
// restores the earlier state in either case.
TFormsHost *SetFormsHost(TFormsHost *host) {
    THostSlot &slot = hostSlot();
    TFormsHost *previous = slot.host;
    slot.host = host;
    return previous;
}

QRect TFormsHost::WorkspaceScreenRect() const {
    if (QMdiArea *area = Workspace()) {
        // The viewport is measured, not the area itself, so the frame and scroll bars do not count
        // as room for windows.
        QWidget *vp = area->viewport();
        return QRect(vp->mapToGlobal(QPoint(0, 0)), vp->size());
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

// The result is a snapshot of raw pointers, and a form deleted while a caller walks it leaves a
// dangling entry. Forms already being destroyed are left out.
std::vector<TfmAbs *> TFormsHost::OpenForms() const {
    std::vector<TfmAbs *> forms;
    if (QMdiArea *area = Workspace())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *form = qobject_cast<TfmAbs *>(sub->widget()); form && !form->IsDestroying())
                forms.push_back(form);
    // A form inside the workspace is a child of its subwindow and so not top-level, which keeps it
    // from being listed twice. Qt lists hidden top-level widgets as well.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TfmAbs *>(w); form && !form->IsDestroying())
            forms.push_back(form);
    return forms;
}

void TFormsHost::SettingChanged(TUserSettings::TSetting setting) {
    using S = TUserSettings;
    const TUserSettings &st = Settings();
    const bool all = setting == S::sAll;
    const std::vector<TfmAbs *> forms = OpenForms();
    if (all || setting == S::sFormColor)
        for (TfmAbs *form : forms)
            if (form->RootColors())
                form->SetFormColor(st.clRForm());
    if (all || setting == S::sHints)
        for (TfmAbs *form : forms)
            form->setToolTipDuration(st.Hints() ? -1 : 0);
    for (TfmAbs *form : forms) {
        auto *data = qobject_cast<TfmAbsMdiData *>(form);
        if (!data)
            continue;
        // Only windows that follow the program's colours take the four data colours; the interface
        // mode below goes to every data window.
        if (data->RootColors()) {
            if (all || setting == S::sGridColor)
                data->SetGridColor(st.clRGrid());
            if (all || setting == S::sCalcColor)
                data->SetCalcColor(st.clRCalc());
            if (all || setting == S::sLookupColor)
                data->SetLookupColor(st.clRLkp());
            if (all || setting == S::sMarkColor)
                data->SetMarkColor(st.clRSel());
        }
        if (all || setting == S::sInterfaceMode)
            data->SetInterfaceMode(st.InterfaceMode());
    }
    // The data modules: the separator first (their display formats), then the windows' fields.
    auto *dmG = HasSystemApp() ? qobject_cast<TdmG *>(SystemApp().DataModules().dmG()) : nullptr;
    if (dmG && (all || setting == S::sSepThousand))
        dmG->NastavOddelovacModulu(st.SepThousand());
    // Both confirmations travel together, so a change of one sends the other again with its
    // present value.
    if (dmG && (all || setting == S::sConfPost || setting == S::sConfDel))
        dmG->NastavPotvrzovaniModulu(st.ConfPost(), st.ConfDel());
    // The separator is saved here and is not among the cases of the switch below; listing it there
    // too would save twice.
    if (setting == S::sSepThousand)
        SaveUserSettings();
    if (all || setting == S::sSepThousand)
        for (TfmAbs *form : forms)
            if (qobject_cast<TfmAbsMdiData *>(form))
                form->ApplyThousandSeparator();
    if (setting == S::sInterfaceMode)
        RefreshMenus();
    switch (setting) {
    case S::sAskDupl:
    case S::sZipEmail:
    case S::sConfPost:
    case S::sConfDel:
        SaveUserSettings();
        break;
    default:
        break;
    }
}

void TFormsHost::UserAccessChanged() {
    for (TfmAbs *form : OpenForms())
        form->AccessChanged();
}

void TFormsHost::SetLookupMode(bool on) {
    // The flag changes before the windows are reset, so code run by ResetLookup already sees
    // lookup mode as off.
    m_lookupMode = on;
    if (on)
        return;
    for (TfmAbs *form : OpenForms())
        if (auto *data = qobject_cast<TfmAbsMdiData *>(form))
            data->ResetLookup();
}

// Registering a known name replaces its factory in place, so names stay unique and keep their
// order: A, B, then A again still gives A, B.
void TFormsHost::RegisterAgendaForm(const QString &className, TFormFactory factory) {
    for (auto &entry : m_factories)
        if (entry.first == className) {
            entry.second = std::move(factory);
            return;
        }
    m_factories.emplace_back(className, std::move(factory));
}

QStringList TFormsHost::AgendaFormClasses() const {
    QStringList names;
    for (const auto &entry : m_factories)
        names << entry.first;
    return names;
}

// An open window wins over the factory, and it counts as known even if its class was never
// registered. A registered class that is not open, asked for with open false, gives null with
// known true and alreadyOpen false.
TfmAbs *TFormsHost::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen, bool *known) {
    if (alreadyOpen)
        *alreadyOpen = false;
    // Points into the registry instead of copying the factory, so it holds only while nothing is
    // registered in between.
    const TFormFactory *factory = nullptr;
    for (const auto &entry : m_factories)
        if (entry.first == className)
            factory = &entry.second;
    if (known)
        *known = factory != nullptr;
    // The exact class name is compared, so a window of a derived class with its own meta-object
    // does not match its base's name.
    for (TfmAbs *form : OpenForms())
        if (QString::fromLatin1(form->metaObject()->className()) == className) {
            if (alreadyOpen)
                *alreadyOpen = true;
            if (known)
                *known = true;
            return form;
        }
    if (!open || !factory)
        return nullptr;
    return (*factory)();
}
