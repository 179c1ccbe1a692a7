#pragma once
// The link of the older DOS-era program for the forms (forms/OlderModules.h): the folder of
// that program from the open unit's settings record (LFIRMA "VarnelDosPrgPath") and the unit's
// name from the list of accounting units.

#include "forms/OlderModules.h"

class TOlderModuleLinkL : public IOlderModuleLink {
public:
    QString DosProgramFolder() override;
    bool JeNapojenoNaDos() override;
    QString UnitName() override;
    // The import of posting batches belongs to the import subsystem, not built yet: it says so.
    void ImportBatches() override;
};
