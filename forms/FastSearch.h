#pragma once
// The condition of the fast search of a data window: what the user typed into the search edit
// over the status line, turned into one condition node by the searched field's type. The
// condition stays data (a TFFilter); the views engine's generator makes it the filter text that
// the dataset's scan tests records with, so a typed apostrophe or "%" is only ever a character
// to find.
//
//   field type                text "x" becomes                       example
//   date                      = x, when x reads as a date            "1.5.2002"
//   float, currency, BCD      = x without blanks and thousands,      "1 234,50" -> = 1234.50
//                             decimal comma as point
//   Boolean                   = TRUE when x (blanks out) begins       "ano", "", "t" -> TRUE
//                             with A or T or is empty, else FALSE    "ne" -> FALSE
//   32-bit integer            = x without blanks                     "1 200" -> = 1200
//   anything else             begins with x; "*x": contains x        "nov", "*nov"
//   (texts, 16-bit integers)
//
// Letter case never counts.

#include "lib/FFilter.h"
#include "platform/db/TDataSet.h"

#include <optional>

class TField;

// The condition of the typed text on the field; none when the text gives no condition (an
// empty number, a text that is not a date). Raises nothing: a value the field cannot take is
// refused when the condition is generated.
std::optional<TFFilter> FastSearchCondition(const TField *field, const QString &text);

// Whether the search goes through the table's index (THledani's Locate) rather than a scan: a
// date field always does; any other field when the table has a case-insensitive index that
// begins with it, unless the text asks for a contained value ("*").
bool FastSearchByIndex(TDataSet *dataSet, const TField *field, const QString &text);

// The record predicate of the condition: the nearest record from the start that passes it
// becomes current (TDataSet::FindByCondition, letter case ignored); false when none does or the
// condition does not fit the dataset (the record stays).
bool FindFastSearchMatch(TDataSet *dataSet, const TFFilter &condition, TDataSet::TScanFrom from);
