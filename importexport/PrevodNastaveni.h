#pragma once
// The program-data step of the conversion of an older installation: its calendar merged into
// this installation's calendar, and a chosen part of its program and user settings copied into
// the settings file of the user logged on.
//
//   PrevedKalendar(stara + "/DataPrg/GKALEND.DB", *dmG->taKalendar, progress);
//   PrevedNastaveni(stara);   // then the main window reads its settings from the user's file
//
// An error of either is raised to the caller, which records it in its protocol; the calendar's
// confirmations come back and a record left in edit is cancelled in every case.

#include "importexport/PrevodTabulek.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TFTable;

// Merges the old calendar table (by its file path; nothing when it does not exist) into the
// calendar "GKALEND.DB": a day already there is updated, another is added. Dan, Akce, Poznamka
// and Jmeno are copied as texts, Upozornit and Svatek as Booleans. The progress gets (0, count),
// one call per record and (count, count) at the end, also after an error.
void PrevedKalendar(const QString &soubor, TFTable &kalendar, const TZaznamProgress &progress);

// The map lines ("section;key;;") of the settings taken over from "VarnelUsr00.ini" of the old
// installation's folder, and those from its "DataPrg/VarnelSyst.ini".
QStringList MapaUzivatelskehoNastaveni();
QStringList MapaSystemovehoNastaveni();

// Copies the mapped settings of the old installation in `slozka` into the settings file
// `cilovySoubor` (the logged-on user's one). Values missing in the old files are skipped.
void PrevedNastaveniDoSouboru(const QString &slozka, const QString &cilovySoubor);
// The same into the settings file of the user logged on; false (nothing copied) when no user
// is logged on.
bool PrevedNastaveni(const QString &slozka);
