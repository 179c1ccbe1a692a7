#pragma once
// KJIZDY.DB, the trips: a trip's write goes through the module's rules (TdmK::ZapisJizdu), which
// write its vehicle's running values in the same frame.

#include "lib/FTable.h"

class TdmK;

class TTabulkaJizd final : public TFTable {
public:
    // Named taJizdy, on the module's company database.
    explicit TTabulkaJizd(TdmK *dm);

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    TdmK *m_dm;
};
