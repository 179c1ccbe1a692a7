#pragma once
// The calendar of the global data ("GKALEND.DB", one row per day, keyed on Datum) grows a year at
// a time from the name days ("GSVATKY.DB", one row per month and day). Each new day takes the
// name and the holiday flag of its name-day row (Good Friday and Easter Monday are holidays in
// every year), and the tax dates of the name-day table land on working days: a tax text of a
// Saturday, a Sunday or a holiday waits for the next working day and is written there before
// that day's own text.
//
// Nothing already in the calendar changes: a day that has a row keeps it (it only tells whether
// the day is a working one), and the texts still waiting at the end of the calendar (a tax date
// on a non-working 31 December) are written to the first working day that the next generation
// adds. A day's texts that do not fit the field together wait for the next working day.

#include "platform/core/TDateTime.h"

#include <QtCore/QStringList>

class TFTable;
class TTable;

// The first date to generate: 1 January of this year for an empty calendar, else the day after
// the calendar's last date.
TDateTime PrvniDenDoplneni(TTable *kalendar);

// Appends the days from PrvniDenDoplneni to 31 December of its year and returns how many rows it
// added. The calendar stays on its record, its controls and confirmations are as before, also
// when a step raises (a refused right raises the silent abort; the rows posted stay).
int DoplnRok(TFTable *kalendar, TTable *svatky);

// The tax texts that wait at the end of the calendar before `date`: those of the days without
// work that directly precede it, back to the last working day, in date order.
QStringList CekajiciDane(TTable *kalendar, TTable *svatky, TDateTime date);
