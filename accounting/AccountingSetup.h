#pragma once
// What the accounting data subsystem hands the program at start-up: the data module of module C
// (made by the start-up after dmL) and the where-used searches that the registers' guards ask.

// Registers module C's data-module provider and the where-used provider in the current
// application object.
void RegisterAccounting();
