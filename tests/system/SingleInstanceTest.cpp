#include "system/SingleInstance.h"

#include "tests/support/WidgetApp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Two installation folders of one version and a socket folder of the test's own; every test
// uses an instance name of its own.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(widgetApp(), nullptr);
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("instA"));
        QDir(m_dir.path()).mkpath(QStringLiteral("instB"));
        QDir(m_dir.path()).mkpath(QStringLiteral("sockets"));
        m_name = QStringLiteral("VARNELvTEST%1-%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    QString exe(const char *installation) const {
        return m_dir.path() + u'/' + QLatin1String(installation) + QStringLiteral("/varnel");
    }
    QString sockets() const { return m_dir.path() + QStringLiteral("/sockets"); }
    std::unique_ptr<TInstanceManager> start(const QString &program, const QString &name = {}) const {
        return std::make_unique<TInstanceManager>(program, name.isEmpty() ? m_name : name, sockets());
    }

    // A starting copy in a process of its own; its answer line.
    std::unique_ptr<QProcess> launch(const QString &program) const {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(INSTANCE_PROBE), {program, m_name, sockets()});
        return process;
    }
    static QString answer(QProcess &process) {
        if (!process.waitForReadyRead(15000))
            return QStringLiteral("no answer");
        return QString::fromLatin1(process.readLine()).trimmed();
    }
    static void end(QProcess &process) {
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(10000));
    }

    QTemporaryDir m_dir;
    QString m_name;
};

TEST_F(SingleInstanceTest, CopiesOfOneProcessAskTheFirst) {
    const auto first = start(exe("instA"));
    EXPECT_TRUE(first->IsFirstInstance());
    EXPECT_TRUE(first->IsResponder());
    EXPECT_TRUE(QFile::exists(first->ServerName()));

    // The same installation, the folder written another way.
    const QString sameFolder = m_dir.path() + QStringLiteral("/instB/../instA/varnel");
    const auto second = start(sameFolder);
    EXPECT_FALSE(second->IsFirstInstance());
    EXPECT_FALSE(second->IsResponder());
    EXPECT_EQ(first->LastReceivedPath(), QDir::cleanPath(sameFolder));
    EXPECT_EQ(first->LastReceivedData(), 0);

    // Another installation, also one whose folder differs only in letter case.
    QDir(m_dir.path()).mkpath(QStringLiteral("INSTA"));
    for (const QString &program : {exe("instB"), exe("INSTA")}) {
        const auto other = start(program);
        EXPECT_TRUE(other->IsFirstInstance()) << qPrintable(program);
        EXPECT_FALSE(other->IsResponder());
    }

    // Another program version never meets this one.
    const auto otherVersion = start(exe("instA"), m_name + QStringLiteral("-9.9"));
    EXPECT_TRUE(otherVersion->IsFirstInstance());
    EXPECT_TRUE(otherVersion->IsResponder());
}

TEST_F(SingleInstanceTest, CopiesInProcessesOfTheirOwn) {
    const auto first = launch(exe("instA"));
    EXPECT_EQ(answer(*first), QStringLiteral("first responder"));
    const auto second = launch(exe("instA"));
    EXPECT_EQ(answer(*second), QStringLiteral("second quiet"));
    const auto other = launch(exe("instB"));
    EXPECT_EQ(answer(*other), QStringLiteral("first quiet"));
    end(*other);

    // The first copy ends while the second runs: the next copy counts as first and answers.
    end(*first);
    const auto third = launch(exe("instA"));
    EXPECT_EQ(answer(*third), QStringLiteral("first responder"));
    const auto fourth = launch(exe("instA"));
    EXPECT_EQ(answer(*fourth), QStringLiteral("second quiet"));
    end(*fourth);

    // A killed copy leaves its socket behind; the next copy removes it and answers.
    third->kill();
    third->waitForFinished(10000);
    const auto fifth = launch(exe("instA"));
    EXPECT_EQ(answer(*fifth), QStringLiteral("first responder"));
    end(*fifth);
    end(*second);
}

TEST_F(SingleInstanceTest, SimultaneousStartsAgreeOnOneFirstCopy) {
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < 4; ++i)
        copies.push_back(launch(exe("instA")));
    int firsts = 0;
    for (auto &copy : copies) {
        const QString line = answer(*copy);
        EXPECT_TRUE(line == QStringLiteral("first responder") || line == QStringLiteral("second quiet"))
            << qPrintable(line);
        firsts += line.startsWith(QStringLiteral("first"));
    }
    EXPECT_EQ(firsts, 1);
    for (auto &copy : copies)
        end(*copy);
}

TEST(SingleInstance, DefaultNameCarriesTheVersion) {
    EXPECT_EQ(DefaultInstanceName(), QStringLiteral("VARNELv3.2.1.1881"));
}

} // namespace
