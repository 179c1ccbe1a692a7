// The files the installation brings: laid below a root that lacks them, never over a file
// that is there.

#include "system/InstallationFiles.h"

#include "SystemAppFixture.h"
#include "lib/ExternalPrograms.h"
#include "lib/IniFiles.h"
#include "system/FolderLayout.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

class InstallationFilesTest : public SystemAppTest {};

TEST_F(InstallationFilesTest, MissingFilesAreLaidDownAndPresentOnesKept) {
    InstallMissingFiles(Param());
    // The help topics in the folder of the edition's help file.
    const QString jakZacit = HelpTopicFile(Param().GetHelpFile(), QStringLiteral("JakZacit"));
    EXPECT_EQ(jakZacit, Root(QStringLiteral("HELP/vdu/JakZacit.htm")));
    const QString start = QString::fromUtf8(Bytes(QStringLiteral("HELP/vdu/JakZacit.htm")));
    for (const char *text : {"Jak začít", "Zavedení domácnosti", "HOT", "Hotovost"})
        EXPECT_TRUE(start.contains(QString::fromUtf8(text))) << text;
    for (const char *topic : {"207010", "207020"})
        EXPECT_TRUE(QFile::exists(HelpTopicFile(Param().GetHelpFile(), QLatin1String(topic)))) << topic;

    // The supplier text is an ini file the about box reads; the order form names the supplier.
    {
        const TExIniFile supplier(GetDodavatelFile());
        EXPECT_EQ(supplier.ReadString(QStringLiteral("Adresa"), QStringLiteral("Firma"), QString()),
                  QStringLiteral("Varnel s.r.o."));
        EXPECT_EQ(supplier.ReadString(QStringLiteral("Adresa"), QStringLiteral("Ulice"), QString()),
                  QStringLiteral("Příkladová 1"));
    }
    EXPECT_TRUE(Bytes(QStringLiteral("DATAPRG/RESOURCE/Objednavka.rtf")).startsWith("{\\rtf1"));
    EXPECT_TRUE(QFile::exists(GetEmailSablonaFile()));

    // A file the user changed stays as it is.
    Write(QStringLiteral("DATAPRG/RESOURCE/Objednavka.rtf"), "vlastní");
    InstallMissingFiles(Param());
    EXPECT_EQ(Bytes(QStringLiteral("DATAPRG/RESOURCE/Objednavka.rtf")), QByteArray("vlastní"));
}

} // namespace
