#pragma once
// What the accounting agendas hand the program at start-up: the services of module C's windows
// that the registers call (TAgendyProvider), registered in the application object.

// Registers the providers of the agendas in the current application object.
void RegisterAgendas();
