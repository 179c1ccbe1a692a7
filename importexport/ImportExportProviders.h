#pragma once
// The services the import subsystem offers the lower layers, registered with the current
// application object at start-up.

// The company lists of DOS installations for the registers.
void RegisterImportExportProviders();

// The CSV export and import wizards of the data windows.
void RegisterCsvServices();
