#include "tests/support/TestConfigFolder.h"
#include "platform/core/VFile.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

TestConfigFolder::TestConfigFolder() : m_dir(QDir::tempPath() + QStringLiteral("/varnel-tests-XXXXXX")) {
    if (!m_dir.isValid()) { // running against the user's own configuration is worse than not running
        fprintf(stderr, "No temporary configuration folder: %s\n", qPrintable(m_dir.errorString()));
        std::exit(1);
    }
    QDir(m_dir.path()).mkpath(QStringLiteral("xdg"));
    QDir(m_dir.path()).mkpath(QStringLiteral("varnel"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
    qputenv("VARNEL_CONFIG_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("varnel"))));
    // A program whose tests are not about durability runs without waiting for the disk.
    if (qEnvironmentVariable("VARNEL_TEST_DISK_SYNCS") == u"0")
        vfs::setSyncsToDisk(false);
}

TestConfigFolder::~TestConfigFolder() {
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("VARNEL_CONFIG_DIR");
}

namespace {

// Runs in every test executable: its configuration lies in the temporary folder.
TEST(TestConfigFolder, ConfigurationFoldersLieInATemporaryFolder) {
    const QString temp = QDir::tempPath() + QStringLiteral("/varnel-tests-");
    for (const QString &folder : {qEnvironmentVariable("VARNEL_CONFIG_DIR"),
                                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                  QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)})
        EXPECT_TRUE(folder.startsWith(temp)) << folder.toStdString();
}

} // namespace
