#pragma once
// What the office module registers of its rules in the application object, without windows: the
// provider of its data module (dmK) and its part in the car-logbook and consumption-book
// reports. RegisterOffice adds the windows' part and the data closing's.

void RegisterOfficeRules();
