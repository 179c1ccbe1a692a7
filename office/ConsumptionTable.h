#pragma once
// KSPOTREB.DB, the meter readings: a reading's write goes through the module's rules
// (TdmK::ZapisSpotrebu), which write its type's sums and last meter states in the same frame.

#include "lib/FTable.h"

class TdmK;

class TTabulkaSpotreb final : public TFTable {
public:
    // Named taSpotreby, on the module's company database.
    explicit TTabulkaSpotreb(TdmK *dm);

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    TdmK *m_dm;
};
