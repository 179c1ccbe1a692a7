#pragma once
// The installation of the accounting program whose address books the tool converts, found as
// that program keeps it: the program in the root folder, the parameters file
// "DATAPRG/Varnel.cfg" (section "DataConnect", key "NetFileDir": the shared data root) and
// the register of accounting units "GFIRMY.DB" in the shared root's "DataPrg/GDATA/S". A
// unit's data lie in "DATA/<Adresar>" of the shared root when SitovaData is set, else of the
// root. Folder and file names are found without regard to letter case.

#include <QtCore/QString>

#include <vector>

// The folder with exactly one trailing "/"; an empty folder stays empty.
QString AddTrailingBackslash(const QString &folder);

// The folder with its first "UTILS/" removed (the tool lives in the installation's UTILS
// folder), with one trailing "/".
QString InstallationRootOf(const QString &toolFolder);

// Whether the folder holds the accounting program: one of "V2002.exe", "V2002DK.exe",
// "VarnelDU.exe" or, on Linux, "varnel"; or, as a root the program was started on (its data
// lie apart from the program on Linux), the parameters file "DATAPRG/Varnel.cfg".
bool HoldsAccountingProgram(const QString &folder);

struct TTelvorUnit {
    QString Oznaceni;   // the name shown
    QString DataFolder; // the unit's data folder, with a trailing "/"
};

struct TTelvorInstallation {
    QString Caption;                // the window's caption
    QString Warning;                // what to tell the user; empty when units were found
    std::vector<TTelvorUnit> Units; // in the register's order
};

QString TelvorCaption();

// Reads the installation in the folder: the units, or the warning why there are none. A unit
// whose folder name is not a plain folder name is passed over (logged). The register's engine
// errors go to the caller.
TTelvorInstallation FindInstallationUnits(const QString &folder);
