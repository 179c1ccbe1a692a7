#pragma once
// The modules of the older DOS-era version (assets, payroll) that this program does not
// contain: the program of that version is started for the open accounting unit through its
// start file "Varnel.ini" (section "RunAs"), and the posting batches it leaves are imported
// afterwards.
//
// The folder of that program is a setting of the accounting unit, shared data that any user
// may set: it is used only when it is an existing folder holding the utility "UKelm.exe", the
// utility is started without a shell, and the start file is written anew beside the old one
// and renamed over it (never merged, never deleted first). Line breaks of the unit's name are
// removed so that it cannot add lines of its own.

#include <QtCore/QString>

#include <memory>

// What the module of the registers knows of the open unit, and the import of the batches.
class IOlderModuleLink {
public:
    virtual ~IOlderModuleLink() = default;
    // The folder of the older program linked to the open unit; empty without one.
    virtual QString DosProgramFolder() = 0;
    // Whether the open unit is linked to a valid installation of the older program.
    virtual bool JeNapojenoNaDos() = 0;
    // The open unit's name ("Nazev"); empty while no unit is open.
    virtual QString UnitName() = 0;
    // Imports the posting batches the older program left in the unit's older data folder.
    virtual void ImportBatches() = 0;
};

// No link: no folder, no unit, and an import that says it is not available.
class TNullOlderModuleLink : public IOlderModuleLink {
public:
    QString DosProgramFolder() override;
    bool JeNapojenoNaDos() override; // false
    QString UnitName() override;
    void ImportBatches() override;
};

// The registered link; without one the null link: no folder, no unit, and an import that says
// it is not available.
IOlderModuleLink &OlderModuleLink();
// Registers the link of the program (null: the null link again).
void SetOlderModuleLink(std::unique_ptr<IOlderModuleLink> link);

// The start file's text: section "RunAs" with "Modul", and with a unit "Firma" and "Nazev".
QString RunAsText(const QString &modul, const QString &unitName);
// Writes "Varnel.ini" into the folder (Windows-1250, replacing the old file). EInOutError when
// it cannot be written.
void ZapisRunAs(const QString &folder, const QString &modul, const QString &unitName);
// Starts the older program for the module ("J" assets, "M" payroll) at the screen position and
// waits for it; then the batches are imported. A folder without the utility gets "Chyba v
// provedení programu %s" and the start file stays untouched.
void SpustStarsiModul(const QString &modul, int x, int y);
