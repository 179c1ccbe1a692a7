#pragma once
// What the office module registers in the application object at start-up: its data module
// (dmK), its part in the data closing and its windows' provider.

void RegisterOffice();
