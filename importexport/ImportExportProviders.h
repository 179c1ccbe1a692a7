#pragma once
// The services the import subsystem offers the lower layers, registered with the current
// application object at start-up.

// The company lists of DOS installations for the registers.
void RegisterImportExportProviders();

// The CSV export and import wizards of the data windows.
void RegisterCsvServices();

// The conversion wizard of older installations behind the main window's import commands, and
// the import of the older program's posting batches behind its link.
void RegisterPrevodDat();
