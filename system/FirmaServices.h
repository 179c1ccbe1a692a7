#pragma once
// What the register of accounting units hands to, and gets from, higher subsystems: a unit's
// main bank account (of the registers' company settings) and the maintenance of a unit's data
// (their providers: system/SystemProviders.h).

#include <QtCore/QString>

#include <array>

// The main bank account of a unit's company settings.
struct TBankovniUcet {
    QString BaUcet;
    QString KodBanky;
    QString SpecSym;
    QString NazevUctu;
    QString Misto;
    QString DoklRada;
};

// The maintenance of one accounting unit's data.
struct TUdrzbaFirmy {
    qint32 ID = 0;
    QString DataDir;
    QString LocalDataDir;
    QString Oznaceni;
    // In order: check tables, remove orphans, pack, the two switches of a full rebuild,
    // option 5, record checks, option 7, log only errors.
    std::array<bool, 9> Options{};
    int Mode = 0;
    int Left = -1; // negative: where the window places itself
    int Top = -1;
};
