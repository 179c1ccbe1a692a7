#include "forms/FormsHost.h"

#include "forms/FormAbs.h"
#include "forms/FormAbsMdi.h"
#include "system/AccessRights.h"
#include "system/PrgParam.h"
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
    TDefaultFormsHost() {
        UserIniFileName = [] { return HasSystemApp() ? SystemApp().BoUser().GetIniFileName() : QString(); };
        IsLoggedOn = [] { return HasSystemApp() && SystemApp().BoUser().Prihlasen(); };
        StationId = [] { return HasSystemApp() ? SystemApp().PrgParam().IdStanice() : QString(); };
        CurrentFirmaId = [] { return HasSystemApp() ? SystemApp().BoUser().GetCurrentFirma() : 0; };
        HasNoAccess = [](const TAccessEntity &entity) {
            return HasSystemApp() && SystemApp().BoUser().ID() != 0 &&
                   SystemApp().BoUser().HasRight(entity.Id, RightLevelNone);
        };
        RightsLevel = [](const TAccessEntity &entity) {
            return HasSystemApp() ? SystemApp().BoUser().GetRightsLevelForCurrent(entity) : -1;
        };
        RightsText = [](const TAccessEntity &entity) {
            return HasSystemApp() ? SystemApp().BoUser().GetRightsTextForCurrent(entity) : QString();
        };
    }
};

// Not a function-local static: the program's one host object, replaced by tests as a whole.
TDefaultFormsHost g_defaultHost;
TFormsHost *g_host = nullptr;

} // namespace

TFormsHost &FormsHost() {
    return g_host ? *g_host : g_defaultHost;
}

TFormsHost *SetFormsHost(TFormsHost *host) {
    TFormsHost *previous = g_host;
    g_host = host;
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

void TFormsHost::UserAccessChanged() {
    for (TfmAbs *form : OpenForms())
        form->AccessChanged();
}

void TFormsHost::SetCommonFormColor(const QColor &color) {
    CommonFormColor = color;
    for (TfmAbs *form : OpenForms())
        if (form->RootColors())
            form->SetFormColor(color);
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
