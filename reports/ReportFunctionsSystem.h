#pragma once
// The system's report functions: what report templates compute through the expression language
// besides the engine's own (amounts in words, rounding, dates, bank accounts, VAT designations,
// names from the registers, the open unit and the logged-on user) and the UctFy family, which
// gives each property of the open accounting unit.
//
// Each function is a row of a table (name, argument list, description, callable), registered
// at program start into the engine's function library in the table's order, general functions
// first, then the UctFy family; a name the library lists already keeps its first registration
// (IsEmpty and IsNotEmpty are the engine's, NastavenaFirma comes with the automatic reports).
//
// Every function checks the number and kinds of its arguments and answers a mismatch with an
// error value (CastkaSlovy, CastkaSlovem, RoundAriEx, RoundUpEx and VlozMezery with a text
// naming the function). A failure while a value is computed (a text that is not a date, a
// missing row, an engine error) gives an error value too, or 0 in CalcPenale; only the date
// conversion error of AddDays and the order error of RoundAriEx ("RoundEx, chybná hodnota
// Order") stop the evaluation. Without an open unit the UctFy members give the text "Firma
// není aktivní" whatever their kind.

// Registers both tables in the library of the current application object.
void RegisterSystemReportFunctions();
