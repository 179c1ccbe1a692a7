#pragma once
// The shipped definition of the quick overview in the tree of report groups.

#include "reports/ReportGroup.h"
#include "reports/ReportRec.h"

#include <gtest/gtest.h>

inline TReportRec *RychlyPrehledDefinice() {
    const TReportGroup *group =
        ReportGroups() ? ReportGroups()->FindGroup(QStringLiteral("Ucetnictvi")) : nullptr;
    if (group)
        for (const auto &rec : group->Definitions())
            if (rec->GetNazev() == QStringLiteral("Rychlý přehled"))
                return rec.get();
    ADD_FAILURE() << "no quick overview";
    return nullptr;
}
