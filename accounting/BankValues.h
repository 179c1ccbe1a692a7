#pragma once
// Values of the bank statement that an item's rules read of its header.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

class TdmC;
class TTable;

// The state of a bank statement's and its items' rules and saves (TdmC's m_banka).
struct TStavBanky {
    QVariantList PZapsano; // the item as written, for a save without the related tables
    bool PVlozeni = false;
    QString PolozkyRada, PolozkyCislo; // where the items of the statement in edit stand
    QString StartRada, StartCislo;     // the designation at the start of the edit
    bool OznaceniBezPravidla = false;
    bool VObdobi = false;  // the header being saved lies in the processed period
    bool PVObdobi = false; // the item being saved lies in the processed period
    int POdpovedR = 0;     // the answer given before the save to the "R" question; 0 none
    bool PNulovani = false;
    bool BezSouctu = false;         // the rate's conversion: the items' sums stay
    bool PrepocetPoPresunu = false; // a new rate waits for the header's write to move the items
    bool MazaniDokladu = false;     // the header's delete removes its items itself
};

// The field of the item's statement: taBanka's record when it is the item's statement, else the
// stored header; invalid when there is none.
QVariant HodnotaHlavickyBanky(TdmC &dm, const char *field);
// The plain error of a failed update where no question is asked, then the silent abort.
[[noreturn]] void ChybaAktualizaceBanky(const QString &caption, const QString &tabulka, const QString &chyba);
