#pragma once
// Small steps shared by the record checks of the registers of module L.

#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class TDataModules;
class TDatabase;
class TField;
class TQuery;
class TTable;

// Whether the table has a row whose field equals the value; the table is opened when needed,
// its position does not move.
bool ExistujeZaznam(TTable *table, const QString &field, const QString &value);
// Whether a run of checks for the field (all fields when null) includes the named one.
bool Kontrolovat(const TField *field, const char *name);
// The shared lists of the checks (errors, warnings, notes), emptied for a new run.
TDataModules &ZacniKontroly();
// The check of a field as it is entered: in edit or insert state and with a value, the field's
// checks run; their errors are shown under the subject and refuse the value (silent abort).
void OverZadanePole(TField *field, const std::function<void(TField *)> &kontroly, const QString &subject);

// Runs step in a transaction of db: the one already running (posting), which then decides on
// its end, else one of its own, committed after the step and rolled back on any error.
void VTransakci(TDatabase *db, const std::function<void()> &step);
// Runs a writing statement; a row held by another station or window raises ERecordLockedBy
// naming the holder (this station's name for another window of this program).
void ProvedZapisSql(TQuery &query);

// A field of the bank of the code in the global bank register (dmG); Null when none.
QVariant UdajBanky(const QString &kod, const char *field);
// Whether the code is a bank of the global bank register.
bool ZnamaBanka(const QString &kod);
