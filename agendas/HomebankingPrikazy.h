#pragma once
// The payment-order files for the bank's homebanking program: ABO ("*.KPC", also for ABOOL),
// MBEST ("*.IKM") and CITIBANK ("*.TXT"). Each writer is a function of the order, its items and
// the own account's homebanking parameters (plain values, no window or table) and returns the
// whole file text, lines ended by CR LF, or the failure text
// "Chyba při exportu: <why>. Export nebyl proveden.".
//
// Amounts are whole hundredths, rounded once per item half away from zero; the totals the files
// carry (the ABO group line, the MBEST and CITIBANK trailers) are the sums of those whole
// numbers, so a file always adds up. An item whose amount is not above zero, a value wider than
// its field, or a character the homebanking code page cannot hold fails the writer, naming the
// item. Account numbers are written in the normal form (six prefix digits, ten number digits),
// unchanged by any bank's own digit order.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// The homebanking parameters of the own account (LFIRMAUC.DB).
struct THBParametry {
    QString ZkrNazev;          // short name of the client (ABO)
    QString CisloKlienta;      // client number (ABO, MBEST)
    QString CisloPobocky;      // branch number (ABO)
    QString IntervalOd;        // first accounting-file number (ABO)
    QString IntervalDo;        // last accounting-file number (ABO)
    QString PevnaCastKlice;    // fixed part of the client's key code (ABO)
    QString CisloStanice;      // station number (MBEST)
    QString IdentPorizovatele; // identification of the creator (MBEST)
};

// The order (CPREPR.DB) as the files need it.
struct THBPrikaz {
    QString DoklCislo;
    TDateTime DatumSpl;
    QString BaUcet; // the own account
    QString KodBanky;
    QString Mena; // empty: the unit's crowns
    bool Inkaso = false;
};

// One item (CPREPRP.DB), in the order of the items' primary key.
struct THBPolozka {
    QString BaUcet; // the counter-account
    QString KodBanky;
    double Castka = 0;
    QString VarSym, KonSym, SpecSym;
    QString Zprava;
    QString Poznamka;
};

struct THBVysledek {
    bool Ok = false;
    QString Text;   // the whole file
    QString Zprava; // the failure text
};

// ABO. `cisloSouboru` is the accounting-file number the user gave for own bank "0100" (nullopt:
// the dialog was cancelled, which writes "001"); other banks do not use it.
THBVysledek ExportABO(const THBPrikaz &prikaz, const std::vector<THBPolozka> &polozky,
                      const THBParametry &ucet, TDateTime dnes, std::optional<int> cisloSouboru);
// MBEST. `poradi` is the order's sequence within the day, forced into 1..99. Only orders in
// Czech crowns are written.
THBVysledek ExportMBEST(const THBPrikaz &prikaz, const std::vector<THBPolozka> &polozky,
                        const THBParametry &ucet, TDateTime dnes, int poradi);
// CITIBANK.
THBVysledek ExportCITIBANK(const THBPrikaz &prikaz, const std::vector<THBPolozka> &polozky);

// The item message as ABO and MBEST write it: without "|", "#" and "~".
QString OcistenaZprava(const QString &zprava);
// The item message as CITIBANK writes it: without diacritics, in capitals, only blanks,
// "()+-./:?", digits and A to Z.
QString ZpravaCITIBANK(const QString &zprava);
// The amount in whole hundredths, rounded half away from zero (0.285 gives 29).
qint64 CastkaVHalerich(double castka);
