#pragma once
// Values of the bank statement that an item's rules read of its header.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

class TdmC;
class TTable;

// The field of the item's statement: taBanka's record when it is the item's statement, else the
// stored header; invalid when there is none.
QVariant HodnotaHlavickyBanky(TdmC &dm, const char *field);
// The plain error of a failed update where no question is asked, then the silent abort.
[[noreturn]] void ChybaAktualizaceBanky(const QString &caption, const QString &tabulka, const QString &chyba);
