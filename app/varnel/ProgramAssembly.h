#pragma once
// The program as main() assembles it: every subsystem registers its providers in the
// application object, and the main window serves the start-up. main() and the test of the
// assembly call the same functions, so that a provider that the program forgets to register is
// a failing test rather than a menu item that says it is not available.

#include <QtCore/QLibraryInfo>
#include <QtCore/QStringList>

class QTranslator;

// Registers the providers of every subsystem in the installed application object (TSystemApp).
// headless: no display, so the main loop is not run.
void AssembleProgram(bool headless);

// The interfaces of every layer whose provider is still the null one.
QStringList UnregisteredProviders();
// The interfaces of every layer whose registered provider derives from the null one.
QStringList ProvidersDerivedFromNull();

// Assembles the program and runs it from the start-up to the shutdown; the exit code. ran tells
// whether the main loop ran.
int RunProgram(bool headless, bool *ran = nullptr);

// Installs Qt's own Czech texts (the standard buttons of the boxes, the file dialog) from
// "qtbase_cs.qm" in the folder, by default the folder of Qt's translations. The translator
// belongs to the application object; null, with a warning in the log, when the file is missing
// or cannot be read: Qt's dialogs then keep their English texts and the program goes on.
QTranslator *
InstallQtTranslations(const QString &folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
