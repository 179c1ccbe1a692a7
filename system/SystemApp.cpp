#include "system/SystemApp.h"

#include "platform/core/Exceptions.h"
#include "platform/db/SharedTable.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/Firmy.h"
#include "system/Logging.h"
#include "system/PrgParam.h"
#include "system/Sessions.h"
#include "system/SingleInstance.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

namespace {
// The one application object; owned here, replaced only through SetSystemApp.
std::unique_ptr<TSystemApp> g_app;
} // namespace

TSystemApp::TSystemApp(const QString &rootDir, const QString &programFile)
    : m_rootDir(rootDir), m_programFile(programFile) {
    // Its objects are made, and later freed, with this object current: what they reach of the
    // layers below is this object's own.
    const TApplicationScope current(this);
    m_dbSession = std::make_unique<TDbSession>();
    m_dbSeznamSession = std::make_unique<TdbSeznamSession>();
    m_dbUser = std::make_unique<TDbUser>();
    m_dbUsers = std::make_unique<TdbUsers>();
    m_dbFirma = std::make_unique<TDbFirma>();
    m_dbFirmy = std::make_unique<TdbFirmy>();
    m_prgParam = std::make_unique<TBoPrgParam>(*this);
    // The runs' private and work folders hold only tables made for a run and dropped after it:
    // their commits need not wait for the disk.
    SharedTable::SetWorkFolder(m_prgParam->GetWorkDir());
    m_boUser = std::make_unique<TBoUser>(m_dbUser.get());
    m_accessModel = std::make_unique<TAccessModel>();
    m_dataModules = std::make_unique<TDataModules>();
    m_providers = std::make_unique<TSystemProviders>();
    RightsPreset = [this](TOpravneni &rights, bool full) {
        FillRightsPreset(*m_accessModel->Tree, rights, full);
    };
}

TSystemApp::~TSystemApp() {
    {
        const TApplicationScope current(this);
        m_dataModules.reset();
        m_providers.reset();
        m_accessModel.reset();
        m_instanceManager.reset();
        m_boUser.reset();
        m_prgParam.reset();
        m_dbFirmy.reset();
        m_dbFirma.reset();
        m_dbUsers.reset();
        m_dbUser.reset();
        m_dbSeznamSession.reset();
        m_dbSession.reset();
    }
    DestroyStates();
}

std::unique_ptr<TBoUser> TSystemApp::SetBoUser(std::unique_ptr<TBoUser> user) {
    std::swap(user, m_boUser);
    return user;
}

void TSystemApp::SetInstanceManager(std::unique_ptr<TInstanceManager> manager) {
    m_instanceManager = std::move(manager);
}

TSystemApp &SystemApp() {
    if (!g_app)
        throw EAssertionFailed(QStringLiteral("Aplikacni objekt systemu neexistuje"));
    return *g_app;
}

bool HasSystemApp() {
    return g_app != nullptr;
}

std::unique_ptr<TSystemApp> SetSystemApp(std::unique_ptr<TSystemApp> app) {
    std::swap(app, g_app);
    InstallApplication(g_app.get());
    return app;
}

bool IsFirmaOpen() {
    return g_app && g_app->Providers().UnitData().IsFirmaOpen();
}
