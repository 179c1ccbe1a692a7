// The program as main() assembles it registers a real provider for every interface of every
// layer, so a provider that the assembly forgets fails here instead of leaving a menu item that
// only says it is not available.

#include "app/varnel/ProgramAssembly.h"
#include "platform/report/ReportFunctions.h"
#include "platform/report/view/ReportView.h"
#include "tests/support/WidgetApp.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTranslator>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ProgramAssembly = SystemAppTest;

TEST_F(ProgramAssembly, RegistersAProviderForEveryInterface) {
    widgetApp();
    const QStringList before = UnregisteredProviders();
    for (const char *own :
         {"TStartUpWindowsProvider", "TLogonProvider", "TDataModuleProvider(L)", "TDataModuleProvider(C)",
          "TCompanySettingsProvider", "IOlderModuleLink", "TPouzitiKoduProvider", "TSeznamZaznamuProvider",
          "TDosFirmyProvider", "TViewsProvider", "TFormsDialogsProvider", "TProgramWindowsProvider",
          "TMenuCommandsProvider", "TDataConnectionProvider"})
        EXPECT_TRUE(before.contains(QLatin1String(own))) << own << " is registered before the assembly";

    AssembleProgram(true);
    EXPECT_EQ(UnregisteredProviders(), QStringList());
    // The report functions of the library and of the system are there for the templates.
    for (const char16_t *name : {u"IniString", u"CastkaSlovy", u"UctFyICO"})
        EXPECT_TRUE(ReportFunctionLibrary().Find(name)) << QString::fromUtf16(name).toStdString();
    // The design runs open the report designer window, not the read-only preview.
    EXPECT_TRUE(ReportDesignerRegistered());
}

// A real provider derives from its interface, so the compiler asks for every method; one that
// derived from the null class would answer null for a method it forgot.
TEST_F(ProgramAssembly, NoRegisteredProviderDerivesFromItsNullClass) {
    widgetApp();
    AssembleProgram(true);
    EXPECT_EQ(ProvidersDerivedFromNull(), QStringList());
}

// Qt's own texts come in Czech from the folder that has Qt's translation; a folder without it
// installs nothing and leaves them English.
TEST(QtTranslations, InstalledWhenTheFileExists) {
    widgetApp();
    const QString qtFile =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_cs.qm");
    if (!QFile::exists(qtFile))
        GTEST_SKIP() << "Qt's translations are not installed (qt6-translations-l10n)";
    const auto cancelText = [] {
        const QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(InstallQtTranslations(folder.path()), nullptr);
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));

    // A copy in a folder of its own: the file of that folder is the one loaded.
    ASSERT_TRUE(QFile::copy(qtFile, folder.filePath(QStringLiteral("qtbase_cs.qm"))));
    const std::unique_ptr<QTranslator> translator(InstallQtTranslations(folder.path()));
    ASSERT_TRUE(translator);
    EXPECT_EQ(translator->parent(), QCoreApplication::instance());
    EXPECT_EQ(cancelText(), QStringLiteral("Zrušit"));
}

} // namespace
