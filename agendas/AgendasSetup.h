#pragma once
// What the accounting agendas hand the program at start-up: their providers for the layers
// below them.

// Registers the providers of the agendas in the current application object.
void RegisterAgendas();
