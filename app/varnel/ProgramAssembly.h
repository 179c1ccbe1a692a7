#pragma once
// The program as main() assembles it: every subsystem registers its providers in the
// application object, and the main window serves the start-up. main() and the test of the
// assembly call the same functions, so that a provider that the program forgets to register is
// a failing test rather than a menu item that says it is not available.

#include <QtCore/QStringList>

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
