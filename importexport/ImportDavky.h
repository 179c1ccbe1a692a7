#pragma once
// The import of the posting batches that the DOS program leaves in the data folder of a unit
// linked to it: the source (version, catalog and folders), the batch files, and the run of the
// three phases (series or chart of accounts, receivables and payables, the journal) while a
// window shows the progress.
//
//   TZdrojDavky zdroj;
//   if (!UrciZdrojDavky(prgSlozka, dataPodslozka, true, zdroj)) return;   // boxes shown
//   TVysledekDavky vysledek;
//   if (JeDavka(zdroj.SlozkaDavky)) { run the window over FazeModulu(zdroj, vysledek);
//                                     UklidDavky(zdroj.SlozkaDavky, vysledek, now); }
//
// A batch file goes only once all its records are in the unit: a group of files of which
// nothing was written stays for the next run, one written partly is moved aside, so that
// nothing is lost and nothing is imported twice.
//
// The phases write the very tables the open windows are bound to (the chart of accounts, the
// receivables), so they run on the application's thread, as every long run does: the window
// starts the run once it shows, each progress report lets the window's events through, and a
// stop asked for there ends the run at its next record.

#include "registers/OlderImport.h"
#include "system/DmAbs.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <functional>

// Where a batch comes from.
struct TZdrojDavky {
    QString Katalog;     // "S.CAT" of the program folder (empty without one)
    int Verze = 8;       // 5 for versions 5 and 5.8, 6, 7, else 8
    QString SlozkaDavky; // the server folder or the program folder, and the data subfolder
    QString SlozkaDat;   // the program folder and the data subfolder
    QString SlozkaPrg;   // the program folder
};

// The source version of the DOS installation in the folder.
int VerzeZdrojeDavky(const QString &prgSlozka);
// The data subfolder: for version 5.8 "V58LDIR" of section "RunAs" of the program's
// "Varnel.ini", else the unit's own.
QString DatovaPodslozka(const QString &prgSlozka, const QString &podslozkaJednotky);
// Locates the batch of the unit linked to the program folder. With the catalog: the catalog
// and the structure tables are opened and the server folder read ("Nelze otevřít %s.", "Nelze
// otevřít tabulky s popisem struktur." when they do not open: false). Without it (the menu
// command) the version is 7 or 8 and the batch lies in the program folder.
bool UrciZdrojDavky(const QString &prgSlozka, const QString &podslozkaJednotky, bool sKatalogem,
                    TZdrojDavky &zdroj);
// The open unit's data subfolder in the DOS installation ("VarnelDosDataDir" of its settings).
QString DosPodslozkaJednotky();
// Whether the folder holds a batch ("DAVPZ.000" or "DAVDEN.000").
bool JeDavka(const QString &slozka);

// What became of the batch's tables in one run (filled by the phases).
struct TVysledekDavky {
    TImportSouhrn PZ;   // DAVPZ
    TImportSouhrn Den;  // DAVDEN
    TImportSouhrn Den1; // DAVDEN1
};

// What is done with a group of batch files (a table with its companions) after the run.
enum class TNalozeniDavky {
    Smazat,   // all its records transferred
    Ponechat, // nothing of it written: it stays for the next run
    Odlozit,  // written partly: moved into "Neprenesene/<time>/" of the batch folder
};

// The groups DAVPZ, DAVDEN, DAVDEN1 in this order. DAVDEN1 matches only the DAVDEN rows of the
// same run: it stays while DAVDEN stays, else it is deleted only when all of it was transferred.
std::array<TNalozeniDavky, 3> NalozeniDavky(const TVysledekDavky &vysledek);
// Deletes or moves aside the groups of the folder after the rule; only the batch's own file
// names are touched. The lines name each group kept or moved aside and why (empty when the
// whole batch was deleted); a folder that cannot be written is left as it is, and said so.
QStringList UklidDavky(const QString &slozka, const TVysledekDavky &vysledek, const QDateTime &kdy);
// "Firma %s neobsahuje dávku pro připojení.\nData nebyla převedena."
QString ZpravaBezDavky(const QString &firma);

// What the run tells its window, by plain calls between its records.
class TDavkaPosluchac {
public:
    virtual ~TDavkaPosluchac() = default;
    virtual void ZacatekFaze(int faze) = 0;
    virtual void KonecFaze(int faze) = 0;
    virtual void Prubeh(int zaznam, int pocet, const QString &soubor) = 0;
};

// One phase's work with the run's progress report.
using TFazeDavky = std::function<void(const TImportProgress &progress)>;

// The run of a batch's three phases. It keeps the shape of a worker (its state, a stop asked for
// from outside, Execute) but runs on the caller's thread: Execute runs the phases once, a
// second call does nothing (it may be reached again from the events its reports let through).
class TIeDavkaDBThread {
public:
    TIeDavkaDBThread(std::array<TFazeDavky, 3> faze, TDavkaPosluchac &posluchac);

    // Runs the phases; before each phase and at every progress report it stops when a stop was
    // asked for. An error ends the run: its box is shown and Chyba() tells it afterwards.
    void Execute();
    // Asks the run to stop at its next phase or progress report.
    void Ukonci() { m_ukoncit = true; }
    bool UkoncitPozadano() const { return m_ukoncit; }
    bool Chyba() const { return m_chyba; }
    int Faze() const { return m_faze; }
    bool Spusteno() const { return m_stav != TStav::Pripraveno; }
    bool Skonceno() const { return m_stav == TStav::Skonceno; }
    // The last report: the record, the record count and the file.
    int Zaznam() const { return m_zaznam; }
    int Pocet() const { return m_pocet; }
    const QString &Soubor() const { return m_soubor; }

    // The phases of a batch through the data modules: series (DAVDR) or, below version 7, the
    // chart of accounts (GROZVRH) into module L; DAVPZ and DAVDEN into module C, whose
    // summaries go into the result.
    static std::array<TFazeDavky, 3> FazeModulu(const TZdrojDavky &zdroj, TVysledekDavky &vysledek);

private:
    enum class TStav { Pripraveno, Bezi, Skonceno };
    void Prubeh(int zaznam, int pocet, const QString &soubor);

    std::array<TFazeDavky, 3> m_fazeDavky;
    TDavkaPosluchac &m_posluchac;
    TStav m_stav = TStav::Pripraveno;
    bool m_ukoncit = false;
    bool m_chyba = false;
    int m_faze = 0;
    int m_zaznam = 0;
    int m_pocet = 0;
    QString m_soubor;
};
