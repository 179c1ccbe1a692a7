#pragma once
// The office windows as the main window, the program map and the start-up know them: their
// openers through the office windows provider, and their creators registered with the host.

class TFormsHost;

// Registers the creators of the five office windows with the host.
void RegisterOfficeForms(TFormsHost &host);
// Registers the office windows provider in the application object.
void RegisterOfficeWindows();
