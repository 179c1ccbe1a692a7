#pragma once
// The program-settings transfer of a conversion as the conversion run calls it: the chosen
// settings of the old installation copied into the logged-on user's settings file
// (PrevedNastaveni, PrevodNastaveni.h), then the main window reads its settings from that file
// again and writes them back, so that the colours, tool bars and placements take effect now.

#include <QtCore/QString>

// False (nothing copied, the window untouched) when no user is logged on.
bool PrevedNastaveniProgramu(const QString &slozka);
