#pragma once
// The data maintenance's working cursors (Maintenance.cpp).

#include "platform/db/TTable.h"

#include <memory>
#include <vector>

// The run's own cursors on the thirteen tables, opened exclusively: no table rule and no window
// runs on them, and nobody else writes the tables meanwhile.
struct TKurzoryUdrzby {
    std::unique_ptr<TTable> doklRady, druhy, sloupce, rozvrh, pz, pokladnaSD, pokladna, bankaP, banka,
        prevPrikP, prevPrik, intDokl, denik;
    std::vector<std::unique_ptr<TTable> *> Vse() {
        return {&doklRady, &druhy, &sloupce,   &rozvrh,   &pz,      &pokladnaSD, &pokladna,
                &bankaP,   &banka, &prevPrikP, &prevPrik, &intDokl, &denik};
    }
};
