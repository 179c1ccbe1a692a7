#pragma once
// What the accounting-units manager and the new-unit wizard ask of the program
// (forms/FirmyProvider.h), answered with the current unit of the forms, module L and the
// program settings dialog; registered at start-up.

// Registers the provider in the application object.
void RegisterUnitServices();
