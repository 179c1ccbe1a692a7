#pragma once
// The user's configuration folder of a test run: a temporary folder that XDG_CONFIG_HOME and
// VARNEL_CONFIG_DIR point at while the object lives, so that no test reads or writes the
// configuration of the user who runs it (~/.config/DbEngine.cfg and the like), and nothing
// there changes a test's inputs. Every test executable makes one in its main() (TestMain.cpp);
// an executable with a main() of its own makes one there, before the tests run. Where the run's
// environment says VARNEL_TEST_DISK_SYNCS=0, the engine's syncs leave out the wait for the disk.

#include <QtCore/QTemporaryDir>

class TestConfigFolder {
public:
    TestConfigFolder();
    ~TestConfigFolder();
    TestConfigFolder(const TestConfigFolder &) = delete;
    TestConfigFolder &operator=(const TestConfigFolder &) = delete;

private:
    QTemporaryDir m_dir;
};
