#pragma once
// What the accounting data subsystem hands the program at start-up: the data module of module C
// (made by the start-up after dmL), the where-used searches that the registers' guards ask and
// the agenda windows that its rules ask about.

// Registers module C's data-module provider, the where-used provider and the agenda windows'
// provider in the current application object.
void RegisterAccounting();
