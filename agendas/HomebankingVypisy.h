#pragma once
// The statement files of the bank's homebanking program: ABO and ABOOL ("*.GPC"), MBEST
// ("*.KMO") and CITIBANK ("*.CSV"). A reader turns the lines of one file into work rows, one per
// statement header or movement in the order of the file, as the work table INHBTEMP.DB keeps
// them. Readers are plain functions of the lines (no window, no table), so a damaged file is
// refused before anything of it is stored.
//
// Positions are 1-based characters of the decoded line; a field beyond the line's end reads
// empty. Amounts of the fixed-width files are whole hundredths (digits, blanks around); any
// other text fails the reader naming its line. Dates marked "failure raises" fail the reader
// with "Chybný formát datumu"; the others stay empty when unreadable. Past the first line a
// failure names its line: "Chybný formát datumu (řádek 5)".

#include "platform/core/TDateTime.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

class TDataSet;
class TTable;

// One row of INHBTEMP.DB.
struct TRadekHB {
    bool Hlavicka = false;
    QString BaUcetFirmy; // own account, 16 digits as the file gives it
    QString KodBankyFirmy;
    TDateTime DatumVypisu;
    QString CisloVypisu;
    QString SmerPlatby; // "P" credit, "V" debit, empty when the code is unknown
    QString VS, KS, SS;
    QString Text;
    QString BaUcet; // counter-account, display form
    QString KodBanky;
    double Castka = 0;
    QString MenaPlatby;
    std::optional<double> CastkaPlatby;
    TDateTime DatumSpl;
    TDateTime DatumOdepsani;
    QString AV;
    int Radek = 0; // the line of the file (not stored in the work table)
};

struct TCteniHB {
    bool Ok = false;
    // The series' account as soon as one header carries it, else the account of the last header.
    QString Ucet;
    // The date of the last statement header.
    TDateTime DatumPoslednihoVypisu;
    QString Zprava; // the failure text
    std::vector<TRadekHB> Radky;
    // The position of the last header in Radky (-1 before the first): its items take its account
    // and date without searching back over the rows read so far.
    std::ptrdiff_t PosledniHlavicka = -1;
};

// The format codes of the own account's homebanking parameters.
enum class TFormatHB { ABO, ABOOL, MBEST, GEMINI, MCC, CITIBANK, ZB };
std::optional<TFormatHB> FormatHBZKodu(const QString &kod);
QString KodFormatuHB(TFormatHB format);
// The file dialog's filter of the format, in the dialog's own form ("Popis (*.GPC *.gpc)"
// entries separated by ";;"), both letter cases of the extension offered.
QString FiltrVypisuHB(TFormatHB format);

// "Importovaný soubor nemá požadovanou strukturu, patrně se nejedná o výpis z účtu přijatý z
// banky nebo je jiný formát souboru."
QString ChybnaStrukturaVypisu();

// The lines of a homebanking file: decoded by the homebanking code page, split at LF, a CR
// ending a line removed; a last empty line after the final LF is no line.
QStringList RadkyHomebankingu(const QByteArray &obsah);
// The lines of the file (RadkyHomebankingu); none when it cannot be read.
QStringList NactiRadkyHomebankingu(const QString &soubor);

// The field at 1-based position `pozice`, `delka` characters; empty beyond the line's end.
QString PoleRadkuHB(const QString &radek, int pozice, int delka);
// The text without blanks around and without leading zeros.
QString BezUvodnichNul(const QString &text);
// The text into the field, cut to the field's size.
void NastavTextHB(TDataSet *d, const char *pole, const QString &hodnota);

// The own account of LFIRMAUC.DB in the form the files are compared with: 16 digits.
QString UcetKPorovnani(const QString &baUcet);

// `ucetRady` is the series' account in the comparison form; `mena` the unit's currency, given to
// the movements whose file names none.
TCteniHB CtiVypisABO(const QStringList &radky, const QString &ucetRady, bool abool, const QString &mena);
TCteniHB CtiVypisMBEST(const QStringList &radky, const QString &ucetRady);
TCteniHB CtiVypisCITIBANK(const QStringList &radky, const QString &ucetRady, const QString &mena);
// The reader of the format; a format without a layout fails with
// "Import výpisů ve formátu %s není podporován.".
TCteniHB CtiVypisHB(TFormatHB format, const QStringList &radky, const QString &ucetRady, const QString &mena);

// INHBTEMP.DB created anew (replacing a table of that name) in the folder and opened.
void VytvorPracovniTabulkuHB(TTable &tabulka, const QString &slozka);
// Appends the rows to the open work table.
void ZapisRadkyHB(TTable &tabulka, const std::vector<TRadekHB> &radky);
