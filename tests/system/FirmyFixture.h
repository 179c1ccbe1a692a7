#pragma once
// A shared global folder on a shared data root of its own ("net"), so that the local and the
// shared "DATA" folders differ; this station is stationA.

#include "SystemAppFixture.h"

#include "platform/db/TTable.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"

class FirmyTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        Param().SetNetFileDir(Root(QStringLiteral("net")));
        MakeGlobalFolder();
        Param().SetIdStanice(stationA);
    }

    // A saved unit of this station.
    std::unique_ptr<TBoFirma> unit(const QString &oznaceni, const QString &adresar, bool sitova,
                                   const QString &kind = QStringLiteral("H")) {
        auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        firma->Oznaceni = oznaceni;
        firma->Nazev = oznaceni;
        firma->Adresar = adresar;
        firma->SitovaData = sitova;
        firma->TypOrganizace = kind;
        firma->Stanice << Param().IdStanice();
        EXPECT_GT(firma->Save(), 0);
        return firma;
    }

    int rowCount(const QString &table) {
        TTable t;
        t.SetTableName(JoinPath(Param().GetGDataSDir(), table));
        t.Open();
        return t.RecordCount();
    }

    const QString stationA = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const QString stationB = QStringLiteral("{00000000-0000-0000-0000-00000000000B}");
};
