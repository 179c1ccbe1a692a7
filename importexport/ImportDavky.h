#pragma once
// The import of the posting batches that the DOS program leaves in the data folder of a unit
// linked to it: the source (version, catalog and folders), the batch files, and the run of the
// three phases (series or chart of accounts, receivables and payables, the journal) while a
// window shows the progress.
//
//   TZdrojDavky zdroj;
//   if (!UrciZdrojDavky(prgSlozka, dataPodslozka, true, zdroj)) return;   // boxes shown
//   QStringList radky = DokonciPreruseneDavky(zdroj.SlozkaDavky, now);
//   TVysledekDavky vysledek;
//   if (JeDavka(zdroj.SlozkaDavky)) { run the window over FazeModulu(zdroj, now, vysledek);
//                                     radky << RadkyDavky(zdroj.SlozkaDavky, vysledek); }
//
// A batch file goes only once all its records are in the unit, in the same commit: a group of
// files of which nothing was written stays for the next run, one written partly is moved
// aside, so that nothing is lost and nothing is imported twice, whatever stops the run.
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
#include <memory>
#include <vector>

class TDatabase;
class TTable;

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
// command) the version is 7 or 8 and the batch lies in the program folder. The batch folder is
// built of names the installation's own files give: one outside the program folder is refused
// with a box (false), since its files are deleted and moved.
bool UrciZdrojDavky(const QString &prgSlozka, const QString &podslozkaJednotky, bool sKatalogem,
                    TZdrojDavky &zdroj);
// The open unit's data subfolder in the DOS installation ("VarnelDosDataDir" of its settings).
QString DosPodslozkaJednotky();
// Whether the folder holds a batch ("DAVPZ.000" or "DAVDEN.000").
bool JeDavka(const QString &slozka);

// The groups of batch files (a table with its companions), in the order of the phases.
enum TSkupinaDavky { SkupinaPZ = 0, SkupinaDen = 1, SkupinaDen1 = 2 };

// What became of the batch's tables in one run (filled by the phases).
struct TVysledekDavky {
    TImportSouhrn PZ;   // DAVPZ
    TImportSouhrn Den;  // DAVDEN
    TImportSouhrn Den1; // DAVDEN1
    // By group: its data file lay in the batch folder when its unit began; its unit ran and
    // dealt with its files; the lines that say what became of them (none when they went).
    std::array<bool, 3> Data{};
    std::array<bool, 3> Zpracovano{};
    std::array<QStringList, 3> Radky;
};

// What is done with a group of batch files after its unit of work.
enum class TNalozeniDavky {
    Smazat,   // all its records transferred (or it has no data file): its files go
    Ponechat, // nothing of it written: it stays for the next run
    Odlozit,  // written partly: moved into "Neprenesene/<time>/" of the batch folder
};

// The groups DAVPZ, DAVDEN, DAVDEN1 in this order. The money journal and its distribution are
// one unit of work: DAVDEN1 matches only the DAVDEN rows of the same run and stays while DAVDEN
// stays, and a distribution that was not read to its end keeps both (nothing of the journal is
// kept then, so no document is left without its journal rows); else DAVDEN1 goes only when all
// of it was transferred.
std::array<TNalozeniDavky, 3> NalozeniDavky(const TVysledekDavky &vysledek);

// One unit of work of a batch: DAVPZ alone, or the money journal DAVDEN with its distribution
// DAVDEN1. Its records are written in one transaction of the unit's databases. Before that
// transaction commits, the files of each group that goes or goes aside are renamed (synced)
// into the unit's processing folder "Zpracovani/<DAVPZ|DAVDEN>" of the batch folder, and its
// mark table "PRENOS.DB" there (one row a group: Skupina, Nalozeni "S" delete or "O" move
// aside, Slozka the folder it goes to, Radek the line that reports it) gets its rows in the
// same transaction: the books and the mark are committed together or not at all. Once
// committed, the files are deleted or moved aside and the processing folder goes. A run that
// ended at any moment is finished (a committed mark) or undone (the files put back) by the
// next start, DokonciPreruseneDavky. The mark table is held exclusively while its unit runs.
//
//   TPrenosDavky prenos(slozka, {SkupinaPZ}, kdy);
//   if (prenos.MaSoubory()) { prenos.Zacni({c->dbS}); vysledek.PZ = ...; prenos.Dokonci(vysledek); }
class TPrenosDavky {
public:
    TPrenosDavky(QString slozkaDavky, std::vector<int> skupiny, QDateTime kdy);
    // Rolls back a transaction still open and puts back what was moved; never raises.
    ~TPrenosDavky();
    TPrenosDavky(const TPrenosDavky &) = delete;
    TPrenosDavky &operator=(const TPrenosDavky &) = delete;

    // Whether a file of its groups lies in the batch folder; whether the group's data file does.
    bool MaSoubory() const;
    bool MaData(int skupina) const;
    // Makes the processing folder with its mark and starts the transaction of the databases
    // (the mark's own joins it). Exception with a Czech message when the batch folder cannot be
    // written or another run holds the unit; nothing is written then.
    void Zacni(const std::vector<TDatabase *> &databaze);
    // Ends the unit after the rule (NalozeniDavky): commits and deals with the files, or rolls
    // back when no group changes; fills the groups' lines, Data and Zpracovano of the result.
    void Dokonci(TVysledekDavky &vysledek);

private:
    void Vrat() noexcept;
    QString Zpracovani() const;

    QString m_slozka;
    std::vector<int> m_skupiny;
    QDateTime m_kdy;
    std::array<QStringList, 3> m_soubory; // the files of each group in the batch folder
    std::array<bool, 3> m_data{};
    std::vector<TDatabase *> m_databaze;
    std::unique_ptr<TDatabase> m_dbZnacky;
    std::unique_ptr<TTable> m_znacka;
    QStringList m_presunute; // files renamed into the processing folder (their old paths)
};

// The next start: finishes the units whose mark was committed (their files deleted or moved
// aside) and puts back into the batch folder the files of units whose transaction never
// committed (a file whose name the folder holds again goes aside instead). A unit another run
// holds is left alone. The lines say what was finished or set aside.
QStringList DokonciPreruseneDavky(const QString &slozkaDavky, const QDateTime &kdy);

// The lines of the box after a run: those of the units that ran, and for a group whose unit
// did not run and whose files lie in the folder, that they stayed.
QStringList RadkyDavky(const QString &slozkaDavky, const TVysledekDavky &vysledek);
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
    // chart of accounts (GROZVRH) into module L; DAVPZ and DAVDEN with DAVDEN1 into module C,
    // each a unit of work (TPrenosDavky) whose summaries and lines go into the result. A table
    // whose data file is not in the batch folder is not read.
    static std::array<TFazeDavky, 3> FazeModulu(const TZdrojDavky &zdroj, const QDateTime &kdy,
                                                TVysledekDavky &vysledek);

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
