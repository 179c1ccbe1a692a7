#pragma once
// What the office module registers in the application object at start-up: its data module
// (dmK) and its part in the data closing.

void RegisterOffice();
