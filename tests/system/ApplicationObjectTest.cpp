// Replacing the application object replaces the state of every layer at once, and putting the
// old one back brings its state back.

#include "SystemAppFixture.h"

#include "lib/ExternalPrograms.h"
#include "lib/IniFiles.h"
#include "platform/db/DatabasePath.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "platform/sql/SqlEngine.h"
#include "platform/ui/DialogService.h"

namespace {

// What a run has set in each layer, read back through the layers' own accessors.
struct Seen {
    TSession *session;
    QString netFileDir;
    qint64 cacheBytes;
    QString lockUser;
    sql::SqlEngine *sqlEngine;
    QString resolved;
    QString mailProgram;
    QString configFolder;
    QString iniValue;
};

} // namespace

class ApplicationObjectTest : public SystemAppTest {
protected:
    Seen Look() {
        Seen s{&TSession::Default(),
               TSession::Default().NetFileDir(),
               px::defaultCacheBytes(),
               px::lock::userName(),
               &sql::defaultEngine(),
               ResolveDatabasePath(Root(QStringLiteral("jinde"))),
               MailProgram(),
               ProgramConfigFolder(),
               {}};
        const TExIniFile ini(Root(QStringLiteral("stav.ini")));
        s.iniValue = ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("-"));
        return s;
    }
    // Sets something in every layer of the current application object.
    void Change() {
        TSession::Default().SetNetFileDir(m_root.path());
        px::setDefaultCacheBytes(1024 * 1024);
        px::lock::setUserName(QStringLiteral("Pokladni 2"));
        sql::defaultEngine(); // the built-in engine of this object
        SetDatabaseResolver([this](const QString &) { return Root(QStringLiteral("data")); });
        SetMailProgram(QStringLiteral("/usr/bin/jiny-posta"));
        SetProgramConfigFolder(Root(QStringLiteral("konfigurace")));
        // An image kept alive by a handle and never written: seen only through the same image.
        m_ini = std::make_unique<TExIniFile>(Root(QStringLiteral("stav.ini")));
        m_ini->WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v pameti"));
        DialogService::setHandler([](QWidget &) { return 7; });
    }
    std::unique_ptr<TExIniFile> m_ini;
};

TEST_F(ApplicationObjectTest, ANewObjectHasFreshStateAndTheOldOneKeepsItsOwn) {
    Change();
    const Seen changed = Look();
    EXPECT_EQ(changed.cacheBytes, 1024 * 1024);
    EXPECT_EQ(changed.iniValue, "v pameti");

    std::unique_ptr<TSystemApp> first = SetSystemApp(NewApp());
    const Seen fresh = Look();
    EXPECT_NE(fresh.session, changed.session);
    EXPECT_TRUE(fresh.netFileDir.isEmpty());
    EXPECT_EQ(fresh.cacheBytes, 32 * 1024 * 1024);
    EXPECT_NE(fresh.lockUser, "Pokladni 2");
    EXPECT_NE(fresh.sqlEngine, changed.sqlEngine);
    EXPECT_EQ(fresh.resolved, Root(QStringLiteral("jinde")));
    EXPECT_EQ(fresh.mailProgram, "xdg-email");
    EXPECT_NE(fresh.configFolder, changed.configFolder);
    EXPECT_EQ(fresh.iniValue, "-") << "the first object's ini image is not shared";
    EXPECT_FALSE(MessageService::setHandler({}));
    EXPECT_FALSE(DialogService::setHandler({}));

    // The first object back: everything it had set is there again.
    SetSystemApp(std::move(first));
    const Seen back = Look();
    EXPECT_EQ(back.session, changed.session);
    EXPECT_EQ(back.netFileDir, m_root.path());
    EXPECT_EQ(back.cacheBytes, 1024 * 1024);
    EXPECT_EQ(back.lockUser, "Pokladni 2");
    EXPECT_EQ(back.sqlEngine, changed.sqlEngine);
    EXPECT_EQ(back.resolved, Root(QStringLiteral("data")));
    EXPECT_EQ(back.mailProgram, "/usr/bin/jiny-posta");
    EXPECT_EQ(back.configFolder, changed.configFolder);
    EXPECT_EQ(back.iniValue, "v pameti");
    EXPECT_TRUE(DialogService::setHandler({})) << "the first object's dialog handler";
    const MessageService::Handler boxes = MessageService::setHandler({});
    EXPECT_TRUE(boxes) << "the scripted responder answers in the first object";
    MessageService::setHandler(boxes);
    m_ini.reset();
}

// Without an installed object the layers use a fallback one; installing one hides its state.
TEST(ApplicationObject, TheFallbackServesUntilOneIsInstalled) {
    ASSERT_FALSE(HasSystemApp());
    TApplication &fallback = CurrentApplication();
    SetMailProgram(QStringLiteral("/opt/posta"));
    {
        TApplication own;
        const TApplicationScope scope(&own);
        EXPECT_EQ(&CurrentApplication(), &own);
        EXPECT_EQ(MailProgram(), "xdg-email");
        SetMailProgram(QStringLiteral("/opt/jina"));
    }
    EXPECT_EQ(&CurrentApplication(), &fallback);
    EXPECT_EQ(MailProgram(), "/opt/posta");
    SetMailProgram(QString());
}
