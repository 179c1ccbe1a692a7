#pragma once
// The real provider of module C's agenda windows for its rules: the windows open in the forms
// host, their data controls and the steps some of them implement (TPoUlozeniPokladny,
// TRadyOknaPZ).

// Registers the provider in the current application object.
void RegisterAgendaWindows();
