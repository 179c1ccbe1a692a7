#pragma once
// The rows that the installation's database images start with: the public code lists of the
// global images and the registers a new accounting unit has on its first day.
//
// Global lists (GDATA\L and GDATA\S):
// - VAT rates ("Gdph.DB"): the standard and the reduced rate of the Czech VAT from 1 January
//   1993, one row per change. The table holds two non-zero rates; the second reduced rate of
//   2015 to 2023 (10 %) has no place in it.
// - Czech bank codes ("Gbanky.DB"): the payment system codes of the Czech National Bank's
//   directory, code and name.
// - Legal forms ("GPravFrm.DB"): the statistical office's codes of the legal forms in use.
//
// A unit's registers:
// - agendas ("Lagendy.DB", list level): every agenda of the program; a household's image
//   holds the four agendas a household keeps, named as a household says them;
// - currencies ("Lmeny.DB"): the home currency "Kč", for every kind of book-keeping;
// - the unit's settings ("LFirma.DB"): its one row naming that home currency (and its kind, the
//   koruna), for every kind of book-keeping, so that the unit counts "Kč" as its own currency
//   before its settings are first written;
// - a household's document series ("Ldoklady.DB": one for each agenda of its menu, cash, bank
//   account, planned payments and payment orders, each starting at its next number "0001"), its
//   groups of incomes and expenses ("LSloupce.DB") and its kinds of incomes and expenses in those
//   groups ("Ldruhy.DB"), with the kind of the opening balances the year-end writes (and its
//   group, which is neither income nor expense).
//
// Every fill adds the rows only to a table without rows: a table someone filled is left as it
// is. The table must exist in the folder; errors of the engine propagate.

#include <QtCore/QString>

void FillDphRows(const QString &folder);
void FillBankyRows(const QString &folder);
void FillPravniFormyRows(const QString &folder);

// The list of agendas of every unit, and the one of a household's image.
void FillAgendyRows(const QString &folder);
void FillDomacnostAgendyRows(const QString &folder);
void FillMenyRows(const QString &folder);
void FillFirmaRows(const QString &folder);
// The household's series, groups and kinds (the folder of its LDATA\S image).
void FillDomacnostRows(const QString &folder);
// The household's kind (and group) of the opening balances: the unit's DruhPS.
inline constexpr const char *kDomacnostDruhPS = "PS";
