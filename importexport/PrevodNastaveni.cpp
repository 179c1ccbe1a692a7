/*
 * Merges an older installation's calendar into the current one record by record, and copies a
 * fixed selection of INI values into a settings file. The calendar is matched by date, so a
 * repeated run updates the same days instead of adding them again. For the settings, two functions
 * build lists of map lines, and CopyIniByMap applies each list to one old file that exists. Both
 * passes fill the same target object, which is written out once after them. The entry for the
 * logged-on user only finds that user's file and passes it on.
 */
#include "importexport/PrevodNastaveni.h"

#include "lib/FTable.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "platform/db/TField.h"
#include "system/AgendaHelpers.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

// Reads the old table from start to end and looks each day up in the calendar. From the suspension
// of the confirmations on, every way out has to restore them, which is why the clean-up stands
// both in the catch block and at the end.
void PrevedKalendar(const QString &soubor, TFTable &kalendar, const TZaznamProgress &progress) {
    // Leaves before the calendar is touched: its index and confirmations stay as they were and the
    // progress gets no call.
    if (!QFileInfo::exists(soubor))
        return;
    const QFileInfo info(soubor);
    TTable stary;
    // The table takes its folder and its file name separately, so the path is split here.
    stary.SetDatabaseName(info.absolutePath());
    stary.SetTableName(info.fileName());
    stary.SetReadOnly(true); // the old installation is only read
    // FindKey searches along the current index, so the index has to be settled before the loop
    // looks up days by Datum.
    kalendar.SetIndexName(QString());
    const quint16 potvrzeni = SuspendConfirmations(&kalendar);
    // Declared outside the try block so that the catch block can report it too; it is still 0 when
    // opening the old table fails.
    int celkem = 0;
    try {
        if (!kalendar.Active())
            kalendar.Open();
        stary.Open();
        celkem = stary.RecordCount();
        if (progress)
            progress(0, celkem);
        const auto text = [&stary](const char *nazev) {
            return stary.FieldByName(QLatin1String(nazev))->AsString();
        };
        const auto priznak = [&stary](const char *nazev) {
            return stary.FieldByName(QLatin1String(nazev))->AsBoolean();
        };
        int zaznam = 0;
        for (stary.First(); !stary.Eof(); stary.Next()) {
            // Counted up before the call, so the first record reports 1. Three records give (0,3),
            // (1,3), (2,3), (3,3) and the closing (3,3).
            if (progress)
                progress(++zaznam, celkem);
            const QVariant datum = stary.FieldByName(QStringLiteral("Datum"))->AsVariant();
            // A hit also moves the calendar to that day, so Edit works on the right record. When
            // the old table holds a date twice, the second record finds the row of the first and
            // overwrites it.
            if (kalendar.FindKey({datum})) {
                kalendar.Edit();
            } else {
                kalendar.Append();
                kalendar.FieldByName(QStringLiteral("Datum"))->SetAsVariant(datum);
            }
            // The old values are copied without a test for null or empty, so on a day already
            // there they replace what the calendar held.
            for (const char *nazev : {"Dan", "Akce", "Poznamka", "Jmeno"})
                kalendar.FieldByName(QLatin1String(nazev))->SetAsString(text(nazev));
            for (const char *nazev : {"Upozornit", "Svatek"})
                kalendar.FieldByName(QLatin1String(nazev))->SetAsBoolean(priznak(nazev));
            kalendar.Post();
        }
    } catch (...) {
        // A failed Post can leave the record in edit or insert state. It is cancelled while the
        // confirmations are still suspended, and the original exception goes on after the
        // clean-up.
        if (kalendar.State() == dsEdit || kalendar.State() == dsInsert)
            kalendar.Cancel();
        if (progress)
            progress(celkem, celkem);
        stary.Close();
        RestoreConfirmations(&kalendar, potvrzeni);
        throw;
    }
    if (progress)
        progress(celkem, celkem);
    stary.Close();
    RestoreConfirmations(&kalendar, potvrzeni);
}

// Builds lines of three shapes: a section with no key, a key with no section, and a section with
// its key. All have the same three semicolons, so the position of the text tells which part is
// given.
QStringList MapaUzivatelskehoNastaveni() {
    QStringList mapa;
    // The key part stays empty here: "tbAgendy" becomes "tbAgendy;;;".
    for (const char *sekce : {"Params.THistExpr", "TUserDefBarvy", "Params.TParDirVarnel2K21xJUDULRoot",
                              "Params.TParDirVarnel2K25xJUPULRoot", "Params.TParDirVarnel2K123xDKLRoot",
                              "Params.TParDirVarnelDosLRoot", "Params.TParDirZorvLRoot",
                              "Params.TParDirVarnelDosRoot", "tbNavigator", "tbAgendy", "tbFunkce"})
        mapa << QString::fromLatin1(sekce) + QStringLiteral(";;;");
    // The leading semicolon leaves the section empty: "MinX" becomes ";MinX;;".
    for (const char *klic :
         {"RootColors", "L",      "T",      "MinX",   "MinY",    "MaxX",        "MaxY",     "WS",
          "clForm",     "clCalc", "clGrid", "clLkp",  "clSel",   "SepThousand", "CalcEn",   "paLeft",
          "Kopii",      "ClrPrn", "rbVse",  "rbSude", "rbLiche", "rbVybrane",   "edVybrane"})
        mapa << u';' + QString::fromLatin1(klic) + QStringLiteral(";;");
    // An initializer_list does not own its elements. The key lists last as long as the local array
    // below, so an entry must not be kept beyond this function.
    struct Sekce {
        const char *nazev;
        std::initializer_list<const char *> klice;
    };
    const Sekce sekce[] = {
        {"Preview", {"PgNo", "Z2F", "Z2W", "Z", "Clt", "File", "Cop", "Fr", "To", "Rng"}},
        {"DPHPruv", {"ckSkipChk", "ckSetObd"}},
        {"GrMapa", {"Slozka"}},
        {"Kalkulac", {"SplA", "W0", "W1", "W2", "W3", "AR", "More"}},
        {"Main", {"Tiskarna",  "IntZaloh",    "clRForm",    "clRGrid",   "clRCalc",  "clRLkp",  "clRSel",
                  "Hints",     "SepThousand", "Bkg",        "AskDupl",   "ZipEmail", "ConfDel", "ConfPost",
                  "IM",        "TiToEd",      "TiToAb",     "TiEdEn",    "DKUsrFo",  "DKfoNm",  "DKfoChS",
                  "DKfoPi",    "DKfoSi",      "DKfoBo",     "DKfoIt",    "DKfoUn",   "DKfoSt",  "DKfoCl",
                  "DKEvCislo", "DKJmeno",     "DKPrijmeni", "DKTitul",   "DKRC",     "DKDIC",   "DKObec",
                  "DKUlice",   "DKCisloPop",  "DKPSC",      "DKTelefon", "DKFax",    "U2DD",    "TdoPozic",
                  "SL",        "NP",          "O0P",        "V1000",     "Kopii",    "ClrPrn",  "PrnEmpty"}},
        {"RozsahTisku", {"DatumOd", "DatumDo"}},
        {"Sestavy", {"paPopisSestavy", "PageControl1", "Aktualni", "Oznacene", "Vsechny", "PodleFiltru"}},
        {"ImportPr", {"fckDosPrgOdstranitLomitka", "fckJenNeuhrazenePZ"}},
        {"KJizdy", {"LastDatumOdjezdu", "LastDatumPrijezdu"}},
        {"SCenik", {"LastTypPolozky", "LastJednotka", "LastDPHn", "LastPrirazka", "LastRada"}},
        {"SPrijate",
         {"LastDatum", "LastDruh", "LastUhrada", "LastText", "LastStredisko", "LastVykon", "LastZakazka",
          "LastDovoz", "LastCenySDPH"}},
        {"SVydaneD",
         {"LastDruh", "LastUhrada", "LastText", "LastStredisko", "LastVykon", "LastZakazka", "LastDoprava",
          "LastVyvoz", "LastCenySDPH", "LastDatum"}},
    };
    // One line per pair, for example "GrMapa;Slozka;;". Some keys, such as Kopii and SepThousand,
    // also stand in the lines without a section above.
    for (const Sekce &s : sekce)
        for (const char *klic : s.klice)
            mapa << QString::fromLatin1(s.nazev) + u';' + QString::fromLatin1(klic) + QStringLiteral(";;");
    return mapa;
}

QStringList MapaSystemovehoNastaveni() {
    QStringList mapa;
    for (const char *klic : {"Top", "Left", "Right", "Bottom", "UmiKopie", "MensiFormat"})
        mapa << u';' + QString::fromLatin1(klic) + QStringLiteral(";;");
    return mapa;
}

// The old files lie in different places, the user's one in the folder itself and the system one
// under DataPrg. Each is optional, and a missing one only skips its own pass.
void PrevedNastaveniDoSouboru(const QString &slozka, const QString &cilovySoubor) {
    TExIniFile cil(cilovySoubor);
    const QDir stara(slozka);
    const QString uzivatelske = stara.filePath(QStringLiteral("VarnelUsr00.ini"));
    if (QFileInfo::exists(uzivatelske)) {
        const TExIniFile zdroj(uzivatelske);
        CopyIniByMap(zdroj, cil, MapaUzivatelskehoNastaveni());
    }
    const QString systemove = stara.filePath(QStringLiteral("DataPrg/VarnelSyst.ini"));
    if (QFileInfo::exists(systemove)) {
        const TExIniFile zdroj(systemove);
        CopyIniByMap(zdroj, cil, MapaSystemovehoNastaveni());
    }
    // Comes after both passes, so one update covers the values of both old files.
    cil.UpdateFile();
}

bool PrevedNastaveni(const QString &slozka) {
    // The application object is tested first, because the second condition already uses it.
    if (!HasSystemApp() || !SystemApp().BoUser().Prihlasen())
        return false;
    PrevedNastaveniDoSouboru(slozka, SystemApp().BoUser().GetIniFileName());
    // True means that the transfer ran for a logged-on user, even when neither old file existed.
    return true;
}
