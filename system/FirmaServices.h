#pragma once
// Services of higher subsystems that the register of accounting units and the making of a
// unit's data call: the company settings of the registers, the base data modules and the
// maintenance window. The higher subsystems register them in the application object at
// start-up; unset, each is harmless: no main bank account is found, no database needs to be
// disconnected, no maintenance window runs.

#include <QtCore/QString>

#include <array>
#include <functional>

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

struct TFirmaServices {
    // Reads the main bank account from the company settings in the folder (a unit's "LDATA/S");
    // whether exactly one account is marked as the main one.
    std::function<bool(const QString &folder, TBankovniUcet &ucet)> NactiHlavniBaUcet;
    // Disconnects the list and company databases of the modules, so that no open table blocks
    // the folders in which a unit's tables are made.
    std::function<void()> DisconnectUnitDatabases;
    // Runs the maintenance window.
    std::function<void(const TUdrzbaFirmy &udrzba)> UdrzbaDat;
};
