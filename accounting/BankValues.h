#pragma once
// Values of the bank statement that an item's rules read of its header.

#include <QtCore/QVariant>

class TdmC;

// The field of the item's statement: taBanka's record when it is the item's statement, else the
// stored header; invalid when there is none.
QVariant HodnotaHlavickyBanky(TdmC &dm, const char *field);
