#pragma once
// What the form family hands the program at start-up: its own providers of the forms' set (the
// views, the calculator and the other dialogs, the program's own windows and the command layer's
// menus), registered by the program's assembly like every other layer's.

// Registers the forms' own providers in the application object.
void RegisterForms();
