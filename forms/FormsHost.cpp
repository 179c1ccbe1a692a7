#include "forms/FormsHost.h"

#include "forms/FormAbs.h"
#include "forms/FormAbsMdi.h"
#include "forms/FormKalkulacka.h"
#include "forms/MsgList.h"
#include "forms/Pohledy.h"
#include "platform/core/Application.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/DmG.h"
#include "system/PrgParam.h"
#include "system/Sessions.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

namespace {

// The default host: the application object's user and station, nothing else.
class TDefaultFormsHost : public TFormsHost {
public:
    TDefaultFormsHost() { UseApplicationObject(); }
};

// The host of the current application object: the one installed, else a default host made on
// first use. Both live and die with the application object (no host exists before it).
struct THostSlot {
    std::unique_ptr<TFormsHost> defaultHost;
    TFormsHost *host = nullptr;
};

THostSlot &hostSlot() {
    return CurrentApplication().State<THostSlot>();
}

} // namespace

TFormsHost::TFormsHost() : m_settings(std::make_unique<TUserSettings>()) {
    Calculator = [](double &value) { return ShowKalkulackaValue(value); };
    QObject::connect(m_settings.get(), &TUserSettings::Changed, m_settings.get(),
                     [this](TUserSettings::TSetting setting) { SettingChanged(setting); });
}

TFormsHost::~TFormsHost() = default;

void TFormsHost::UseApplicationObject() {
    UserIniFileName = [] { return HasSystemApp() ? SystemApp().BoUser().GetIniFileName() : QString(); };
    IsLoggedOn = [] { return HasSystemApp() && SystemApp().BoUser().Prihlasen(); };
    StationId = [] { return HasSystemApp() ? SystemApp().PrgParam().IdStanice() : QString(); };
    CurrentFirmaId = [] { return HasSystemApp() ? SystemApp().BoUser().GetCurrentFirma() : 0; };
    HasNoAccess = CurrentUserHasNoAccess;
    RightsLevel = [](const TAccessEntity &entity) {
        return HasSystemApp() ? SystemApp().BoUser().GetRightsLevelForCurrent(entity) : -1;
    };
    RightsText = [](const TAccessEntity &entity) {
        return HasSystemApp() ? SystemApp().BoUser().GetRightsTextForCurrent(entity) : QString();
    };
    HasRight = [](const TAccessEntity &entity, int right) { return CurrentUserHasRight(entity, right); };
    SharedDataUsers = [] { return HasSystemApp() ? CountLiveSessions(SystemApp().DbSeznamSession()) : 1; };
    RegisterViewsServices(*this);
    // Pick lists come from the data module that owns the field (module L: SeznamHodnot).
    FillLookupList = [](TField *field, QStringList &list, int &index) {
        return ::FillLookupList(field, list, index);
    };
    // The pick list of coded fields.
    RegisterMsgListChoice(*this);
}

TFormsHost &FormsHost() {
    THostSlot &slot = hostSlot();
    if (slot.host)
        return *slot.host;
    if (!slot.defaultHost)
        slot.defaultHost = std::make_unique<TDefaultFormsHost>();
    return *slot.defaultHost;
}

TFormsHost *SetFormsHost(TFormsHost *host) {
    THostSlot &slot = hostSlot();
    TFormsHost *previous = slot.host;
    slot.host = host;
    return previous;
}

QRect TFormsHost::WorkspaceScreenRect() const {
    if (QMdiArea *area = Workspace()) {
        QWidget *vp = area->viewport();
        return QRect(vp->mapToGlobal(QPoint(0, 0)), vp->size());
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

std::vector<TfmAbs *> TFormsHost::OpenForms() const {
    std::vector<TfmAbs *> forms;
    if (QMdiArea *area = Workspace())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *form = qobject_cast<TfmAbs *>(sub->widget()); form && !form->IsDestroying())
                forms.push_back(form);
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
    if (dmG && (all || setting == S::sConfPost || setting == S::sConfDel))
        dmG->NastavPotvrzovaniModulu(st.ConfPost(), st.ConfDel());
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
    m_lookupMode = on;
    if (on)
        return;
    for (TfmAbs *form : OpenForms())
        if (auto *data = qobject_cast<TfmAbsMdiData *>(form))
            data->ResetLookup();
}

void TFormsHost::RegisterAgendaForm(const QString &className, TFormFactory factory) {
    for (auto &entry : m_factories)
        if (entry.first == className) {
            entry.second = std::move(factory);
            return;
        }
    m_factories.emplace_back(className, std::move(factory));
}

TfmAbs *TFormsHost::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen, bool *known) {
    if (alreadyOpen)
        *alreadyOpen = false;
    const TFormFactory *factory = nullptr;
    for (const auto &entry : m_factories)
        if (entry.first == className)
            factory = &entry.second;
    if (known)
        *known = factory != nullptr;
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
