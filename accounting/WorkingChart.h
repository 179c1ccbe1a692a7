#pragma once
// The working chart of accounts of the statements: a temporary table "WROZVRH" in the run's work
// folder with every account of the unit's chart and every field of the chart dataset (stored and
// calculated columns alike), its opening states and turnovers either as stored or summed anew
// from the journal for a period, and the computed columns (balance, sign, class, side, type).
//
// From the journal a row of the unit's opening-state kind, or one dated before the period start,
// counts into the opening states; a row of another kind dated in the period into the turnovers;
// any other row nowhere. An analytic account raises its synthetic account as well. Sums are kept
// to the hundredth.
//
// Cancelled or failed, no table comes back and its file is gone; the table given back removes
// its file when it is freed.

#include "platform/core/TDateTime.h"
#include "platform/db/TTable.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class TPracovniRozvrh final : public TTable {
public:
    TPracovniRozvrh();
    // Closes the table and deletes its file.
    ~TPracovniRozvrh() override;
};

// The progress of the build: (-1, total) announces a total, then (position, total); setting
// cancel stops the build. The application's events are processed after each call.
using TPrubehRozvrhu = std::function<void(int position, int total, bool &cancel)>;

// The period whose opening states and turnovers the unit's chart holds (the unit's tracked
// period); false when the unit names no full period.
bool SledovaneObdobi(TDateTime &od, TDateTime &doDne);

// ulozene: the stored opening states and turnovers; else those of the journal rows that the filter
// text (values quoted by the caller) lets through, for the period od .. doo (0: open). Null when
// cancelled or failed.
std::unique_ptr<TPracovniRozvrh> PripravPracovniRozvrh(bool ulozene, const QString &filtr, TDateTime od,
                                                       TDateTime doo, const TPrubehRozvrhu &prubeh = {});
