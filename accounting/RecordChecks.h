#pragma once
// The steps of the documents' record checks. Each step checks one field of the record d against
// module L's lists and adds its line, with the code the document gives it, to the list. field is
// the field being entered (its steps only) or nullptr for the whole record. A step returns
// whether it added a line.

#include "system/CheckList.h"

#include <functional>

class TDataSet;
class TField;

// One kind of a record's checks (its errors or its warnings) into the list, for the field being
// entered or (nullptr) the whole record; whether it added a line.
using TKontrolaZaznamu = std::function<bool(TCheckList &list, TField *field)>;
// A record's errors and warnings, both always run; whether either added a line.
bool KontrolyZaznamu(TCheckList &errors, TCheckList &warnings, TField *field, const TKontrolaZaznamu &chyby,
                     const TKontrolaZaznamu &varovani);
// A record's checks run into the shared lists of the checks, emptied first, under the busy
// cursor; what the checks return.
bool ProvedKontrolyZaznamu(const std::function<bool(TCheckList &errors, TCheckList &warnings)> &kontroly);

// The whole record only: the document's designation is given.
bool KontrolaOznaceni(TDataSet *d, TField *field, const char *kod, TCheckList &chyby);
// The field holds digits only (0..9).
bool KontrolaCislic(TDataSet *d, TField *field, const char *name, const char *kod, TCheckList &chyby);
// The posting kind, when given, is in the list of kinds.
bool KontrolaDruhu(TDataSet *d, TField *field, const char *kod, TCheckList &chyby);
// The posting mode is one of A, N, P and ?; prazdnyChybou: an empty one too.
bool KontrolaZpusobuUctovani(TDataSet *d, TField *field, const char *kod, bool prazdnyChybou,
                             TCheckList &chyby);
// The payment direction is P or V; prazdnyChybou: an empty one too.
bool KontrolaSmeru(TDataSet *d, TField *field, const char *kod, bool prazdnyChybou, TCheckList &chyby);
// The payment direction is the kind's (a credit note's payment runs against it: no check).
bool KontrolaSmeruDleDruhu(TDataSet *d, TField *field, const char *kod, TCheckList &chyby);
// The account (UcetMD or UcetD), when given, is in the chart (kodChybi) and analytic where the
// chart has analytic accounts under it (kodSynteticky).
bool KontrolaUctu(TDataSet *d, TField *field, const char *name, const char *kodChybi,
                  const char *kodSynteticky, TCheckList &chyby);
// The column is the kind's, when a kind is given.
bool KontrolaSloupceDleDruhu(TDataSet *d, TField *field, const char *kod, TCheckList &chyby);
// The column is in the list of columns; vzdy: whatever the field entered; prazdnyChybou: an
// empty one is not in the list either.
bool KontrolaSloupce(TDataSet *d, TField *field, const char *kod, bool vzdy, bool prazdnyChybou,
                     TCheckList &chyby);
