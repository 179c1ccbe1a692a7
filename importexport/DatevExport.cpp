/*
 * Writes the open accounting unit's chart of accounts and journal into a folder as three
 * semicolon-separated text files, next to an import.ini that names their columns and widths.
 * ExportDATEV checks its preconditions, writes the description first and then runs each text file
 * through ZapisZTabulky, which walks a table and hands each record to a lambda that may add a
 * line. The journal is read twice: records that touch the opening-balance account go to
 * EBpocst.txt, the rest to BWucveta.txt. Column order in the lambdas has to match the key order in
 * ZapisPopis, since nothing else ties the two together.
 */
#include "importexport/DatevExport.h"

#include "accounting/DmC.h"
#include "lib/DataSetUtils.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>

#include <cmath>
#include <exception>

namespace {

const QString kOddelovac = QStringLiteral(";");

// The text is not trimmed here; callers that compare account numbers trim both sides themselves.
QString Text(const TDataSet &d, const char *pole) {
    return d.FieldByName(QLatin1String(pole))->AsString();
}

// Takes a column width from the table's field definition, so the description follows a change of
// the field's length.
QString Velikost(const TTable *table, const char *pole) {
    return QString::number(table->FieldByName(QLatin1String(pole))->Size());
}

// The lines as one file: CR LF after every line, Windows-1250.
void UlozRadky(const QString &slozka, const QString &soubor, const QStringList &radky) {
    QString text;
    for (const QString &radek : radky)
        text += radek + QStringLiteral("\r\n");
    // The folder and the file name are simply joined, so the folder must already end with its
    // separator.
    SaveBytesToFile(slozka + soubor, cp1250::encode(text));
}

// Every record of the module table's file in the order of its current index, on a cursor of its
// own, so the window on the table stays where it is. The lines collected are saved whatever
// happens, and an error goes on once they are.
void ZapisZTabulky(const TTable *table, const QString &slozka, const QString &soubor,
                   const std::function<void(const TDataSet &, QStringList &)> &radek) {
    QStringList radky;
    try {
        // The cursor lives inside the try block and is therefore gone before the file is written,
        // after an error too.
        const std::unique_ptr<TTable> kurzor = CreateTableLike(table);
        kurzor->SetIndexName(table->IndexName());
        kurzor->Open();
        for (kurzor->First(); !kurzor->Eof(); kurzor->Next())
            radek(*kurzor, radky);
    } catch (...) {
        // Lines gathered before the failing record are kept. If this save fails as well, its
        // exception leaves instead of the first one.
        UlozRadky(slozka, soubor, radky);
        throw;
    }
    // Stands outside the try block, so that a failed save is not caught above and attempted a
    // second time.
    UlozRadky(slozka, soubor, radky);
}

// Throws before touching import.ini when no unit is current. The year and the date in ID come from
// today's clock, not from the exported records.
void ZapisPopis(const QString &slozka, TdmL &l, TdmC &c) {
    const TBoFirma *firma = SystemApp().Providers().UnitData().CurrentFirma();
    if (!firma)
        throw EAssertionFailed(QStringLiteral("Není otevřena žádná účetní jednotka."));
    const QDate dnes = ApplicationNow().date();
    TExIniFile ini(slozka + QStringLiteral("import.ini"));
    // Clears the sections written below, so that keys left by an earlier export do not mix with
    // the new ones; other sections are not erased.
    for (const char *sekce : {"INFO", "FB-BW", "FB-EB", "FB-KB", "FB-BW-DESC", "FB-EB-DESC", "FB-KB-DESC"})
        ini.EraseSection(QLatin1String(sekce));
    const auto zapis = [&ini](const char *sekce, const char *klic, const QString &hodnota) {
        ini.WriteString(QLatin1String(sekce), QLatin1String(klic), hodnota);
    };
    zapis("INFO", "Name", firma->Nazev);
    zapis("INFO", "Adress1", firma->Ulice + u' ' + firma->CisloPopisne);
    zapis("INFO", "Adress2", firma->PSC + u' ' + firma->Misto);
    zapis("INFO", "Year", QString::number(dnes.year()));
    zapis("INFO", "ID",
          QStringLiteral("Varnel2001/%1/%2")
              .arg(TBoPrgParam::GetVersion3(),
                   FormatDateTime(FormatSettings::ShortDateFormat.toString(), TDateTime::fromDate(dnes))));
    zapis("INFO", "SH-ID", QStringLiteral("MD"));
    zapis("INFO", "ICO", firma->ICO);
    zapis("INFO", "DIC", firma->DIC);
    for (const auto &[sekce, soubor, popis] :
         {std::tuple{"FB-BW", "BWucveta.txt", "FB-BW-DESC"}, std::tuple{"FB-EB", "EBpocst.txt", "FB-EB-DESC"},
          std::tuple{"FB-KB", "KBuctroz.txt", "FB-KB-DESC"}}) {
        zapis(sekce, "DSN", QLatin1String(soubor));
        // 59 is the character code of the semicolon, so it must change together with kOddelovac.
        zapis(sekce, "Delimiter", QStringLiteral("59"));
        zapis(sekce, "Description", QLatin1String(popis));
    }
    const QString nazevUctu = Velikost(l.taRozvrh, "Nazev");
    // Nineteen columns in the order in which the last lambda of ExportDATEV fills them; a column
    // added, removed or moved here needs the same change there.
    const std::pair<const char *, QString> bw[] = {{"Obrat", QStringLiteral("12")},
                                                   {"Strana-uctu", QStringLiteral("1")},
                                                   {"Ucetni-klic", QStringLiteral("2")},
                                                   {"Proti-ucet", Velikost(c.taDenik, "UcetD")},
                                                   {"Doklad-1", QStringLiteral("6")},
                                                   {"Doklad-2", QStringLiteral("6")},
                                                   {"Datum", QStringLiteral("4")},
                                                   {"Ucet", QStringLiteral("6")},
                                                   {"Naklad-1", QStringLiteral("4")},
                                                   {"Naklad-2", QStringLiteral("4")},
                                                   {"Jednotka", QStringLiteral("4")},
                                                   {"Skonto", QStringLiteral("10")},
                                                   {"Text", Velikost(c.taDenik, "Text")},
                                                   {"EU-ID", QStringLiteral("15")},
                                                   {"Danova-sazba", QStringLiteral("4")},
                                                   {"Mena", Velikost(l.taFirma, "Mena")},
                                                   {"Castka-bazove-meny", QStringLiteral("12")},
                                                   {"Bazova-mena", QStringLiteral("4")},
                                                   {"Kurz", QStringLiteral("11")}};
    for (const auto &[klic, sirka] : bw)
        zapis("FB-BW-DESC", klic, sirka);
    // The six columns of EBpocst.txt: the account, its name, then the opening amounts and the
    // turnovers, each as an M and D pair.
    const std::pair<const char *, QString> eb[] = {
        {"Ucet", QStringLiteral("6")},       {"Text", nazevUctu},
        {"Pocatek-M", QStringLiteral("12")}, {"Pocatek-D", QStringLiteral("12")},
        {"Obrat-M", QStringLiteral("12")},   {"Obrat-D", QStringLiteral("12")}};
    for (const auto &[klic, sirka] : eb)
        zapis("FB-EB-DESC", klic, sirka);
    zapis("FB-KB-DESC", "Ucet", QStringLiteral("6"));
    zapis("FB-KB-DESC", "Text", nazevUctu);
    ini.UpdateFile();
}

} // namespace

QString DatevUcet(const QString &ucet) {
    // Pads on the right and cuts to six characters: "311" gives "311000", "3111" gives "311100",
    // and a seven-character account loses its last one. An account shorter than three characters
    // stays shorter than six.
    return (ucet + QStringLiteral("000")).left(6);
}

QString DatevCastka(double castka) {
    // Amounts are kept in hundredths; the product is rounded to the cent so that binary
    // fractions (0,29 * 100) do not show.
    const long double setiny = std::round(static_cast<long double>(castka) * 100.0L * 10000.0L) / 10000.0L;
    // Four decimals of the hundredths survive the rounding: 0.29 gives 29, while 12.345 gives
    // 1234.5.
    return FloatToStr(setiny);
}

// All checks come before the first write, so a refused export leaves the folder untouched. A later
// exception ends the export but does not remove the files already written.
void ExportDATEV(const QString &folder) {
    TdmL *l = dmL();
    TdmC *c = dmC();
    if (!l || !c || !IsFirmaOpen())
        throw EAssertionFailed(QStringLiteral("Není otevřena žádná účetní jednotka."));
    if (folder.trimmed().isEmpty() || !DirectoryExistsEx(folder))
        throw EInOutError(QStringLiteral("Adresář %1 neexistuje.").arg(folder));
    if (!IsDirWritable(folder))
        throw EInOutError(QStringLiteral("Do adresáře %1 nelze zapisovat.").arg(folder));
    const QString slozka = AddBackslash(folder);
    // Trimmed once here because the journal lambdas compare it with trimmed account numbers.
    const QString pocatecni =
        l->taFirma->FieldByName(QStringLiteral("UcetPocatecniRozvazny"))->AsString().trimmed();
    WaitCursor cekani;

    ZapisPopis(slozka, *l, *c);

    ZapisZTabulky(
        l->taRozvrh, slozka, QStringLiteral("KBuctroz.txt"), [](const TDataSet &d, QStringList &radky) {
            const QString ucet = Text(d, "Ucet");
            // The warning does not stop the export: the line is still added, and the message comes
            // up again for each further account that fails the test.
            if (!IsIntegerStr(ucet.trimmed()))
                MsgWarning(
                    QString(),
                    QStringLiteral(
                        "Ucet %1 obsahuje nenumericky znak, exportovany soubor nebude mozne akceptovat "
                        "v programu DATEV. Pro DATEV pouzivejte v oznaceni uctu pouze numericke znaky.")
                        .arg(ucet));
            radky << DatevUcet(ucet) + kOddelovac + Text(d, "Nazev");
        });

    TTable *rozvrh = l->taRozvrh;
    ZapisZTabulky(
        c->taDenik, slozka, QStringLiteral("EBpocst.txt"), [&](const TDataSet &d, QStringList &radky) {
            const QString md = Text(d, "UcetMD");
            const QString dal = Text(d, "UcetD");
            // The opening account on one side makes the other side the account reported. With the
            // opening account in UcetMD, UcetD "321" and Celkem 500, the line starts with 321000,
            // the name, 0 and 50000. If both sides hold it, this case wins.
            const bool protiMD = md.trimmed() == pocatecni;
            if (!protiMD && dal.trimmed() != pocatecni)
                return;
            const QString ucet = protiMD ? dal : md;
            const QString castka = DatevCastka(d.FieldByName(QStringLiteral("Celkem"))->AsFloat());
            // Looks the name up by the account as the journal holds it, since the padded
            // six-character form need not exist in the chart.
            const QString nazev =
                LookupEx(rozvrh, QStringLiteral("Ucet"), ucet, QStringLiteral("Nazev"), QString(), true, true)
                    .toString();
            // One line per journal record with no summing, so an account with several opening
            // records appears several times.
            radky << QStringList{DatevUcet(ucet),
                                 nazev,
                                 protiMD ? QStringLiteral("0") : castka,
                                 protiMD ? castka : QStringLiteral("0"),
                                 QStringLiteral("0"),
                                 QStringLiteral("0")}
                         .join(kOddelovac);
        });

    ZapisZTabulky(c->taDenik, slozka, QStringLiteral("BWucveta.txt"),
                  [&](const TDataSet &d, QStringList &radky) {
                      const QString md = Text(d, "UcetMD");
                      const QString dal = Text(d, "UcetD");
                      // The exact opposite of the condition for EBpocst.txt, so a journal record
                      // lands in one of the two files and not in both.
                      if (md.trimmed() == pocatecni || dal.trimmed() == pocatecni)
                          return;
                      // The day and month go out without a year, 5 March as "0503"; an invalid
                      // date leaves the column empty.
                      const QDate datum = d.FieldByName(QStringLiteral("KdyUcPripad"))->AsDateTime().toDate();
                      // The amount carries a fixed "M", so UcetMD belongs in the account column
                      // (eighth) and UcetD in the counter-account column (fourth). Swapping them
                      // would reverse the posting.
                      QStringList pole{DatevCastka(d.FieldByName(QStringLiteral("Celkem"))->AsFloat()),
                                       QStringLiteral("M"),
                                       QString(),
                                       DatevUcet(dal),
                                       Text(d, "DoklCislo"),
                                       Text(d, "Poradi"),
                                       datum.isValid() ? datum.toString(QStringLiteral("ddMM")) : QString(),
                                       DatevUcet(md),
                                       QString(),
                                       QString(),
                                       QString(),
                                       QString(),
                                       Text(d, "Text")};
                      // Fills the columns after the text, from EU-ID to Kurz, so that the 13
                      // values above reach the 19 columns described in import.ini.
                      for (int i = 0; i < 6; ++i)
                          pole << QString();
                      radky << pole.join(kOddelovac);
                  });

    // Reached when all four files were written without an exception.
    MsgInfo(QString(),
            QStringLiteral("Proveden export účetních dat ve strukturě DATEV do adresáře") + u' ' + folder);
}
