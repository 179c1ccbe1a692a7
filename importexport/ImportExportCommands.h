#pragma once
// The import and export commands that the data windows call through the forms' provider: the
// DATEV export of the journal.

void RegisterImportExportCommands();
