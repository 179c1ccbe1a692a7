#pragma once
// A table of the office whose row's write also writes another table's running values (the trips
// their vehicle's, the meter readings their type's sums and last states): the write goes through
// the module's rules (TdmK::ZapisJizdu, TdmK::ZapisSpotrebu), which put both in one frame.

#include "lib/FTable.h"

#include <functional>

class TdmK;

class TTabulkaSVazbou final : public TFTable {
public:
    // The module's write of the current row: mazani for a delete, zapis the row's own write.
    using TZapis = void (TdmK::*)(bool mazani, const std::function<void()> &zapis);

    // Named nazev, the table soubor on the module's company database.
    TTabulkaSVazbou(TdmK *dm, const QString &nazev, const QString &soubor, TZapis zapis);

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    TdmK *m_dm;
    TZapis m_zapis;
};
