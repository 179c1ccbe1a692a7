#pragma once
// The numbers of the rights catalogue: the secured entities (EntitaID) and the codes of the
// rights they offer (RightID). They are stored in the users' rights rows, so a number never
// changes; every rule, window and table of the program names them from here.

#include <QtCore/QtGlobal>

// ---- secured entities ----------------------------------------------------------------------
constexpr qint32 EntitaSoubor = 100;
constexpr qint32 EntitaSpravceFirem = 110;
constexpr qint32 EntitaSpravceSestav = 120;
constexpr qint32 EntitaImport = 130;
constexpr qint32 EntitaUcetnictvi = 1000;
constexpr qint32 EntitaPokladna = 1010;
constexpr qint32 EntitaBankovniVypisy = 1020;
constexpr qint32 EntitaPrikazyKUhrade = 1030;
constexpr qint32 EntitaInterniDoklady = 1040;
constexpr qint32 EntitaPohledavkyAZavazky = 1050;
constexpr qint32 EntitaDenik = 1070;
constexpr qint32 EntitaDruhyUctovani = 1100;
constexpr qint32 EntitaUctovyRozvrh = 1110;
constexpr qint32 EntitaUctoveTridy = 1120;
constexpr qint32 EntitaAlgoritmyVykazu = 1140;
constexpr qint32 EntitaSkupinyZaznamniPovinnostiDPH = 1150;
constexpr qint32 EntitaUzaverkoveOperace = 1160;
constexpr qint32 EntitaSloupcePeneznihoDeniku = 1170;
constexpr qint32 EntitaUzaverkaDat = 1180;
// Payroll: secured by the program map, not offered by the catalogue of this edition.
constexpr qint32 EntitaPersonalistika = 5010;
constexpr qint32 EntitaMesicniMzdy = 5020;
constexpr qint32 EntitaPrumernyVydelek = 5030;
constexpr qint32 EntitaPrenosMezdDoPZ = 5040;
constexpr qint32 EntitaZauctovaniMezd = 5050;
constexpr qint32 EntitaKancelar = 6000;
constexpr qint32 EntitaTiskopisy = 6010;
constexpr qint32 EntitaAdresar = 6020;
constexpr qint32 EntitaKnihaJizd = 6030;
constexpr qint32 EntitaSpotreby = 6040;
constexpr qint32 EntitaKalendar = 6050;
constexpr qint32 EntitaSeznamyKancelare = 6100;
constexpr qint32 EntitaVozidla = 6110;
constexpr qint32 EntitaOpakovaneCesty = 6120;
constexpr qint32 EntitaTypySpotreb = 6130;
constexpr qint32 EntitaOstatni = 7000;
constexpr qint32 EntitaNastaveniFirmy = 7010;
constexpr qint32 EntitaUzivatele = 7020;
constexpr qint32 EntitaNastaveniProgramu = 7030;
constexpr qint32 EntitaUdrzbaDat = 7040;
constexpr qint32 EntitaZalohovaniDat = 7050;
constexpr qint32 EntitaObnovaDat = 7060;
constexpr qint32 EntitaSeznamy = 7100;
constexpr qint32 EntitaDokladoveRady = 7110;
constexpr qint32 EntitaMeny = 7130;
constexpr qint32 EntitaStrediska = 7140;
constexpr qint32 EntitaVykony = 7150;
constexpr qint32 EntitaZakazky = 7160;
constexpr qint32 EntitaTexty = 7170;
constexpr qint32 EntitaSeznamySpolecne = 7200;
constexpr qint32 EntitaBanky = 7210;
constexpr qint32 EntitaObce = 7220;
constexpr qint32 EntitaPravniFormy = 7230;

// ---- rights --------------------------------------------------------------------------------
// The two states of a group entity.
constexpr qint32 RightNone = 0;
constexpr qint32 RightAll = 1;
// Record-access levels, each including the ones below it.
constexpr qint32 RightLevelNone = 10; // no access
constexpr qint32 RightRead = 11;
constexpr qint32 RightInsert = 12;  // "zápis nových"
constexpr qint32 RightEditOwn = 13; // "zápis a změna vlastních"
constexpr qint32 RightEditAll = 14; // "zápis a změna všech"
constexpr qint32 RightFull = 15;    // "bez omezení": delete too
// The image of an entity whose children hold different states.
constexpr qint32 RightMixed = 66;
// Function rights.
constexpr qint32 RightZalozit = 100;
constexpr qint32 RightPouzit = 101;
constexpr qint32 RightZmenit = 102;
constexpr qint32 RightSmazat = 103;
constexpr qint32 RightHomebanking = 200;
constexpr qint32 RightImport = 250;
constexpr qint32 RightExport = 251;
constexpr qint32 RightImportPostovnichPoukazek = 270;
constexpr qint32 RightZamknoutTiskopis = 300;
constexpr qint32 RightVytisknout = 301;
// "Access to all units by the common settings", a function of the units manager.
constexpr qint32 RightAccessForAll = 666;
