#pragma once
// A fixture that installs an application object of its own: the installation root is a fresh
// temporary folder, the executable "varnel" in it. Every message box must be expected (a
// scripted responder answers them and fails the test on one too many).

#include "platform/db/TSession.h"
#include "platform/ui/MessageService.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class SystemAppTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.isValid()); }
    // The test's application object goes, with its engine session and its tables.
    void TearDown() override { SetSystemApp(std::move(m_previous)); }

    // A new application object on the same root, as the next start of the program makes it.
    std::unique_ptr<TSystemApp> NewApp() const {
        return std::make_unique<TSystemApp>(m_root.path(), m_root.path() + QStringLiteral("/varnel"));
    }
    // The next start of the program: a new application object, the same scripted boxes.
    void Restart() {
        SetSystemApp(NewApp());
        m_boxes.install();
    }

    TBoPrgParam &Param() { return SystemApp().PrgParam(); }
    // The shared global folder with its tables made and stamped, and the engine session of the
    // run as the data connection leaves it.
    void MakeGlobalFolder() {
        QDir().mkpath(Param().GetGDataSDir());
        CreateGSTables(Param().GetGDataSDir());
        Param().StampDataCreated(false);
        QDir().mkpath(Root(QStringLiteral("pri")));
        TSession::Default().Close();
        TSession::Default().SetNetFileDir(m_root.path());
        TSession::Default().SetPrivateDir(Root(QStringLiteral("pri")));
    }
    // Both global folders with their tables and the global data module installed and connected;
    // installedTables adds the tables an installation brings with its data.
    TdmG *InstallGlobalData(bool installedTables = false) {
        MakeGlobalFolder();
        QDir().mkpath(Param().GetGDataLDir());
        CreateGLTables(Param().GetGDataLDir());
        if (installedTables) {
            CreateMissingInstalledTables(TableLevel::GL, Param().GetGDataLDir());
            CreateMissingInstalledTables(TableLevel::GS, Param().GetGDataSDir());
        }
        auto *g = static_cast<TdmG *>(
            SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
        g->dmGCreate();
        return g;
    }
    // The current user: ID 7 with every right on records of the given entities in the common
    // settings.
    static void UserWithRights(std::initializer_list<qint32> entities) {
        auto u = std::make_unique<TBoUser>(&SystemApp().DbUser());
        u->SetID(7);
        u->AddRights(std::make_unique<TOpravneni>(kFirmaSpolecne));
        for (qint32 entita : entities)
            for (qint32 right : {12, 13, 14, 15, 16, 17})
                u->SetRight(kFirmaSpolecne, entita, true, right);
        SystemApp().SetBoUser(std::move(u));
    }
    QString Root(const QString &relative) const { return m_root.path() + u'/' + relative; }
    QByteArray Bytes(const QString &relative) const {
        QFile file(Root(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const QString &relative, const QByteArray &bytes) const {
        QDir().mkpath(QFileInfo(Root(relative)).path());
        QFile file(Root(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // In this order: the application object is installed before the responder answers in it.
    QTemporaryDir m_root;
    std::unique_ptr<TSystemApp> m_previous = SetSystemApp(NewApp());
    ScriptedResponder m_boxes;
};
