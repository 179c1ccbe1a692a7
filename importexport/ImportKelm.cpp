/*
 * Turns the tables of a DOS installation into records of the open unit. The provider at the end
 * picks a routine for the wanted table and binds it to the target tables of modules L and C; the
 * driver ImportTabulky then opens the source, hands the reader to that routine and turns an
 * exception from it into a false result. The routines share one shape: look up the source fields,
 * walk the records, append and post a target record for each, and count into the summary they
 * share with the driver. The journal import has to run before its distribution on the same
 * provider object, because the path of the work table passes between them in a member.
 */
#include "importexport/ImportKelm.h"

#include "importexport/ImportKelmRutiny.h"

#include "importexport/PrevodStarychDat.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/CalcFieldHelpers.h"
#include "registers/DmL.h"
#include "registers/OlderImport.h"
#include "registers/RecordCheckSteps.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>

#include <vector>

Q_LOGGING_CATEGORY(lcImportKelm, "varnel.importexport.kelm")

using namespace kelmimport;

namespace {

QString ChybaPrevodu(const QString &soubor, const QString &duvod) {
    return QStringLiteral("Chyba při převodu dat z %1.\n%2").arg(soubor, duvod);
}

// The reader behind the global module's interface: the catalogs here make only TKelmData.
std::unique_ptr<TKelmData> JakoCtenar(std::unique_ptr<TKelmDataInterface> data) {
    // The cast is tested before ownership is let go: when the object is of another class, data
    // still owns it and destroys it on return.
    auto *ctenar = dynamic_cast<TKelmData *>(data.get());
    if (!ctenar)
        return nullptr;
    // From here until the next line nothing owns the object, so no step that can throw belongs
    // between the two.
    data.release();
    return std::unique_ptr<TKelmData>(ctenar);
}

// Searches the module's child tables by file name, ignoring case, so "LROZVRH.DB" also matches
// "lrozvrh.db". Null stands for both a missing module and a missing table; the callers test it
// before they bind a routine. The table stays the module's own.
TFTable *TabulkaModulu(TdmAbs *modul, const QString &nazev) {
    if (!modul)
        return nullptr;
    for (TFTable *tabulka : modul->findChildren<TFTable *>())
        if (tabulka->TableName().compare(nazev, Qt::CaseInsensitive) == 0)
            return tabulka;
    return nullptr;
}

} // namespace

// Loads the field layout first and only then activates the reader. Failure has two paths: an
// exception shows the box and gives its message as the reason, while a reader that stays inactive
// without raising gives its own reason and no box.
std::unique_ptr<TKelmData> OtevriKelmSoubor(int verze, const QString &slozka, const QString &tabulka,
                                            QString *duvod) {
    const QString soubor = tabulka + QStringLiteral(".000");
    auto data = std::make_unique<TKelmData>(slozka, true, soubor);
    try {
        TdmG *g = GlobalDataModule();
        if (!g || !g->NactiKelmPolozky(*data, TdmG::KelmProgramKey(verze), tabulka))
            throw EKelmDataError(QStringLiteral("Chybí popis struktury v metadatech."));
        data->SetActive(true);
    } catch (const std::exception &e) {
        if (duvod)
            *duvod = MessageOf(e);
        MsgError(QString(), ChybaPrevodu(soubor, MessageOf(e)));
        return nullptr;
    }
    // Reached only when nothing was raised, so an inactive reader here is the quiet case and its
    // reason has to be fetched from the reader itself.
    if (!data->Active() && duvod)
        *duvod = data->DuvodNeotevreni();
    return data->Active() ? std::move(data) : nullptr;
}

// Runs in a fixed order: reset the summary, check that the data file exists, open the reader, ask
// the progress, run the routine. Each early return leaves Otevrena and Dokoncena as the reset made
// them, so a caller can tell a table that was not handed over from a routine that stopped.
bool ImportTabulky(TKelmCatalog *katalog, int verze, const TKelmSlozky &slozky, const QString &tabulka,
                   const TKelmRutina &rutina, const TKelmProgress &progress, TImportSouhrn *souhrn) {
    // Stands in when the caller wants no summary, so that the routine can be given a reference to
    // count into in either case.
    TImportSouhrn mistni;
    TImportSouhrn &s = souhrn ? *souhrn : mistni;
    // A summary reused for several tables must not carry over the counts or the error of the
    // previous one.
    s = TImportSouhrn();
    // A table whose data file is not there has nothing to import: it is skipped without a word,
    // whatever its description says.
    QString soubor;
    // From version 7 the file name follows from the table name. Below it the catalog entry names
    // the file, possibly with a path in backslashes; these are turned round so that QFileInfo can
    // cut the path off on any platform, and the folder comes from DataFolder. With no entry the
    // path stays empty and the existence check is passed over.
    if (verze >= 7)
        soubor = JoinPath(slozky.Data1, tabulka + QStringLiteral(".000"));
    else if (katalog && katalog->HasEntry(tabulka))
        soubor = JoinPath(katalog->DataFolder(slozky.Program, slozky.Data1, slozky.Data2),
                          QFileInfo(katalog->EntryFile().replace(u'\\', u'/')).fileName());
    if (!soubor.isEmpty() && !QFileInfo::exists(soubor))
        return false;
    std::unique_ptr<TKelmData> data;
    // Below version 7 a missing catalog or global module leaves the reader null, which ends in the
    // plain false below.
    if (verze < 7) {
        TdmG *g = GlobalDataModule();
        if (katalog && g)
            data = JakoCtenar(g->OtevriKelmTabulku(*katalog, verze, QString(), tabulka, slozky.Program,
                                                   slozky.Data1, slozky.Data2, &s.Chyba));
    } else {
        data = OtevriKelmSoubor(verze, slozky.Data1, tabulka, &s.Chyba);
    }
    if (!data)
        return false;
    const WaitCursor cekani;
    const int pocet = data->GetRecordCount();
    // A refusal here comes before Otevrena is set, so the table counts as not handed to a routine.
    if (progress && !progress(0, pocet, data->FileName()))
        return false;
    bool vysledek = false;
    try {
        if (rutina) {
            // Set before the call, so it holds also when the routine raises; Dokoncena is then not
            // reached and keeps its reset value.
            s.Otevrena = true;
            // The step is kept at 1 or more because it serves as a divisor: 250 records give 25,
            // while 7 records give 7 / 10 = 0 and so 1.
            vysledek = rutina(*data, std::max(1, pocet / 10), s, progress);
            s.Dokoncena = vysledek;
        }
        // The closing call is made also after a routine that stopped early or was not given, and
        // its answer is not used, since nothing is left to stop.
        if (progress)
            progress(pocet, pocet, data->FileName());
        // Lets waiting window events, such as repaints, be handled before the caller goes on to
        // the next table.
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        // The routine has written its own protocol lines; the run goes on with the next table.
        qCWarning(lcImportKelm).noquote() << data->FileName() << MessageOf(e);
        vysledek = false;
    }
    return vysledek;
}

// Looks up the source fields once and reads them again for every record, as they follow the
// reader's position. An exception inside a record costs only that record; false comes back when
// the batch cannot begin or the progress says stop, and in both cases the closing summary line is
// not written.
bool ImportRozvrhu(TKelmData &data, int krok, TImportSouhrn &souhrn, const TKelmProgress &progress,
                   TFTable &rozvrh, TFTable &doklady) {
    TDavka davka;
    // Every write of an account recomputes its synthetic row through a second cursor of the
    // chart's file, which an exclusive open would lock out: the chart is shared.
    if (!davka.Zacni({&rozvrh, &doklady}, &rozvrh))
        return false;
    WriteLog(QStringLiteral("Import účetního rozvrhu"));
    TKelmField &ucet = Povinne(data, QStringLiteral("Účet"));
    TKelmField &nazev = Povinne(data, QStringLiteral("Název"));
    TKelmField &typ = Povinne(data, QStringLiteral("TypÚčtu"));
    TKelmField &psMD = Povinne(data, QStringLiteral("PS_MD"));
    TKelmField &psD = Povinne(data, QStringLiteral("PS_D"));
    TKelmField &sald = Povinne(data, QStringLiteral("Sald"));
    TKelmField &dan = Povinne(data, QStringLiteral("Daň"));
    // The two turnover columns are optional: Find gives null when the layout lacks them, and the
    // target field is then left unassigned.
    const TKelmField *obratMD = data.Find(QStringLiteral("Celkem_MD"));
    const TKelmField *obratD = data.Find(QStringLiteral("Celkem_D"));
    const auto pole = [&rozvrh](const char *nazevPole) {
        return rozvrh.FieldByName(QLatin1String(nazevPole));
    };

    int &preneseno = souhrn.Preneseno, &nepreneseno = souhrn.Nepreneseno, &chyb = souhrn.Chyb;
    const int pocet = data.GetRecordCount();
    // The progress is asked when the record number divides by the step, for example at 25, 50 and
    // 75 with a step of 25. The call stands outside the try, so an exception it raises is not
    // counted as a bad record but leaves the routine and ends in the driver's catch.
    for (data.First(); !data.Eof(); data.Next()) {
        // Between two records: nothing of the table is being written here.
        if (progress && data.RecNo() % std::max(1, krok) == 0 &&
            !progress(data.RecNo(), pocet, data.FileName()))
            return false;
        try {
            // Declared before Append and inside the try: on an exception it is destroyed before
            // the catch below runs, so the protocol line is written after the guard has gone.
            const TRozpracovany rozpracovany(rozvrh);
            rozvrh.Append();
            pole("Ucet")->SetAsString(ucet.AsTrimmedString());
            pole("Nazev")->SetAsString(nazev.AsTrimmedString());
            // Read untrimmed on purpose of the comparison: after trimming, a single blank could
            // not be told from an empty value. So " " becomes "O", "P " becomes "P" and an empty
            // text stays empty.
            const QString typUctu = typ.AsString();
            pole("TypUctu")->SetAsString(typUctu == u" " ? QStringLiteral("O") : typUctu.trimmed());
            pole("PSMD")->SetAsFloat(psMD.AsFloat());
            pole("PSD")->SetAsFloat(psD.AsFloat());
            if (obratMD)
                pole("ObratMD")->SetAsFloat(obratMD->AsFloat());
            if (obratD)
                pole("ObratD")->SetAsFloat(obratD->AsFloat());
            // The flags come as numbers: zero is false and any other value true.
            pole("Saldokontni")->SetAsBoolean(sald.AsFloat() != 0);
            pole("Danovy")->SetAsBoolean(dan.AsFloat() != 0);
            ZapisAOznac(rozvrh);
            // Counted only after the post has succeeded; a post that raises goes to the catch and
            // counts as not transferred.
            ++preneseno;
        } catch (const std::exception &e) {
            // The two counters differ in meaning: one counts errors, the other records left
            // behind. Here a failure raises both.
            ++chyb;
            ++nepreneseno;
            WriteLog(QStringLiteral("%1 %2\r\n  chyba: %3")
                         .arg(ucet.AsTrimmedString(), nazev.AsTrimmedString(), MessageOf(e)));
        }
    }
    WriteLog(SouhrnImportu(preneseno, chyb, nepreneseno));
    return true;
}

// First collects the highest number of each series, then enters batch mode and appends one
// document per source record, numbering from the collected values without searching the target
// again. A record without a known series is filled like the others, then cancelled and logged; an
// exception affects only its own record.
bool ImportPohledavek(TKelmData &data, int verze, TImportSouhrn &souhrn, const TKelmProgress &progress,
                      const TCilePohledavek &cile) {
    TFTable &pz = cile.Pz;
    // The highest number of every series, read before the documents are locked for the batch,
    // then counted on here.
    QHash<QString, int> nejvyssi;
    {
        // A separate cursor over the series table, so that the scan does not move the module's own
        // one. The block closes it before the batch begins.
        TTable rady;
        rady.SetDatabaseName(cile.L.taDoklRady->DatabaseName());
        rady.SetTableName(cile.L.taDoklRady->TableName());
        rady.Open();
        for (rady.First(); !rady.Eof(); rady.Next()) {
            const QString rada = rady.FieldByName(QStringLiteral("Rada"))->AsString();
            QString cislo;
            MaxCisloVRade(&pz, QStringLiteral("DoklSRada"), QStringLiteral("DoklSCislo"), rada, cislo);
            // An empty or non-numeric result converts to 0, so the first document of an unused
            // series gets the number 0001.
            nejvyssi.insert(rada, cislo.toInt());
        }
    }
    TDavka davka;
    if (!davka.Zacni({&pz, &cile.Meny, &cile.Adresy}))
        return false;
    const TPrefixy prefixy = NactiPrefixy(cile.SlozkaUtils);
    WriteLog(QStringLiteral("Import pohledávek a závazků"));
    const TKelmField &doklad1 = Povinne(data, QStringLiteral("Doklad1"));
    const TPoleZdroje z(data);
    // The column with the foreign-currency amount has a different name from version 7 on.
    const QString cizi = verze < 7 ? QStringLiteral("ČástkaVCizí") : QStringLiteral("VCizíMěně");
    const auto cil = [&pz](const char *nazev) { return pz.FieldByName(QLatin1String(nazev)); };
    const auto text = [&cil](const char *nazev, const QString &hodnota) { NastavText(cil(nazev), hodnota); };
    const auto cislo = [&cil](const char *nazev, double hodnota) { cil(nazev)->SetAsFloat(hodnota); };

    // Proposes the next number but does not store it: a highest of 41 gives "0042". Four digits
    // are the least width, not a limit, so after 9999 comes "10000". The counter moves on only
    // after a successful post.
    const auto dalsiCislo = [&nejvyssi](const QString &rada) {
        return QStringLiteral("%1").arg(nejvyssi.value(rada) + 1, 4, 10, QChar(u'0'));
    };
    int &preneseno = souhrn.Preneseno, &nepreneseno = souhrn.Nepreneseno, &chyb = souhrn.Chyb;
    const int pocet = data.GetRecordCount();
    // This routine works out its own step; the one computed by the driver is dropped where the
    // routine is bound.
    const int krok = KrokDavky(data);
    for (data.First(); !data.Eof(); data.Next()) {
        // Between two records: nothing of the table is being written here.
        if (progress && data.RecNo() % krok == 0 && !progress(data.RecNo(), pocet, data.FileName()))
            return false;
        // Read before the try, because the catch below needs the old designation to name the
        // document in the protocol.
        const QString stareOznaceni = doklad1.AsTrimmedString();
        try {
            const TRozpracovany rozpracovany(pz);
            QString rada, stareCislo;
            // A designation that splits but yields an empty series counts as having none. Only the
            // series is carried over; the old number is replaced by a new one and survives in the
            // note.
            const bool maRadu =
                cile.L.RozdelOznaceniDokladu(stareOznaceni, rada, stareCislo) && !rada.isEmpty();
            pz.Append();
            QString noveCislo;
            if (maRadu) {
                noveCislo = dalsiCislo(rada);
                text("DoklSRada", rada);
                text("DoklSCislo", noveCislo);
                text("DokladS", SlozOznaceni(rada, noveCislo));
            }
            // The one issue date fills both the issue date and the date of the accounting case.
            const double vystaveno = z(QStringLiteral("DatumVyst")).AsFloat();
            NastavDatum(cil("KdyVystaveno"), vystaveno);
            NastavDatum(cil("KdyUcPripad"), vystaveno);
            const double datumDph = z(QStringLiteral("DatumDPH")).AsFloat();
            // A VAT date of zero means the document has no VAT. This flag decides over the VAT
            // date here and over the five VAT amounts further down, which stay unassigned without
            // it.
            const bool sDph = datumDph > 0;
            cil("ZpracovatDPH")->SetAsBoolean(sDph);
            if (sDph)
                NastavDatum(cil("DatumDPH"), datumDph);
            NastavDatum(cil("DatumSpl"), z(QStringLiteral("DatumSpl")).AsFloat());
            text("Agenda", QStringLiteral("PZ"));
            const QString firma = z(QStringLiteral("Firma")).AsTrimmedString();
            text("Firma", firma);
            text("Stredisko", z(QStringLiteral("Středisko")).AsTrimmedString());
            text("Vykon", z(QStringLiteral("Výkon")).AsTrimmedString());
            text("Zakazka", z(QStringLiteral("Zakázka")).AsTrimmedString());
            text("Text", z(QStringLiteral("Text")).AsTrimmedString());
            cislo("Kurz", z(QStringLiteral("Kurz")).AsFloat());
            const QString mena = z(QStringLiteral("Měna")).AsTrimmedString();
            text("Mena", mena);
            text("TypDPH", z(QStringLiteral("TypDPH")).AsTrimmedString());
            text("ParZnak", z(QStringLiteral("PárZn")).AsTrimmedString());
            QString symboly = z(QStringLiteral("Symboly")).AsTrimmedString();
            // A value made only of digits is taken whole as the variable symbol and KonSym is not
            // assigned. Otherwise both symbols are picked out of the text by the prefixes loaded
            // before the loop.
            if (JenCislice(symboly)) {
                text("VarSym", symboly);
            } else {
                text("VarSym", VyjmiSymbol(prefixy.VS, symboly));
                text("KonSym", VyjmiSymbol(prefixy.KS, symboly));
            }
            // The old designation is kept in brackets straight after the note: the note "oprava"
            // of document FP12 becomes "oprava(FP12)", and an empty note gives "(FP12)".
            text("Poznamka", z(QStringLiteral("Pozn")).AsTrimmedString() + u'(' + stareOznaceni + u')');
            for (const char *prazdne :
                 {"Vyber", "DokladSkladu", "SouvisejiciDoklad", "StavUhrad", "TypDokladu", "UcetMD", "UcetD"})
                text(prazdne, QString());
            // The source total is in the unit's currency and goes unchanged into CelkemVlastni.
            // The document's own total also takes the foreign amount into account, which is passed
            // as 0 when the document is in the unit's currency.
            const double celkem = z(QStringLiteral("Celkem")).AsFloat();
            cislo("Celkem", CastkaDokladu(mena, cile.MenaFirmy, celkem,
                                          mena == cile.MenaFirmy ? 0 : z(cizi).AsFloat()));
            cislo("CelkemVlastni", celkem);
            if (sDph) {
                cislo("BezDane", z(QStringLiteral("BezDaně")).AsFloat());
                cislo("DPHs", z(QStringLiteral("DPHs")).AsFloat());
                cislo("DPHz", z(QStringLiteral("DPHz")).AsFloat());
                cislo("ZaklDPHs", z(QStringLiteral("ZáklDPHs")).AsFloat());
                cislo("ZaklDPHz", z(QStringLiteral("ZáklDPHz")).AsFloat());
            }
            for (const char *nula : {"UhrazenoDrive", "UhrazenoDriveVlastni", "Zaokrouhleni", "UhrazVlastni",
                                     "Uhrazeno", "Zalohy", "ZalohyVlastni"})
                cislo(nula, 0);
            cil("Zmeneno")->SetAsDateTime(TDateTime(0));
            // The direction is recoded: "P" stays "P", "Z" becomes "V" and anything else gives an
            // empty text. An empty Druh takes over the result, so a record with "Z" and no Druh
            // gets "V" in both fields.
            const QString pohl = z(QStringLiteral("Pohl")).AsTrimmedString();
            const QString smer = pohl == u"P"   ? QStringLiteral("P")
                                 : pohl == u"Z" ? QStringLiteral("V")
                                                : QString();
            text("SmerPlatby", smer);
            const QString druh = z(QStringLiteral("Druh")).AsTrimmedString();
            text("Druh", druh.isEmpty() ? smer : druh);
            NastavPartnera(pz, cile.Adresy, firma);
            // An empty currency is not searched for at all. The quantity from the currency's row
            // is rounded to a whole number, and an empty or unknown currency gets 1.
            const bool menaZnama = !mena.isEmpty() && cile.Meny.Locate(QStringLiteral("Mena"), mena);
            cil("KurzMn")->SetAsInteger(
                menaZnama ? qRound(cile.Meny.FieldByName(QStringLiteral("Mnozstvi"))->AsFloat()) : 1);
            text("ZpusobUctovani", QStringLiteral("?"));
            text("Uctovano", QStringLiteral("N"));
            cil("UhrazenoVse")->SetAsBoolean(false);
            cil("Stornovano")->SetAsBoolean(false);
            // The appended record has to be cancelled before the next Append. The case counts as
            // not transferred but not as an error, unlike the catch below.
            if (!maRadu) {
                pz.Cancel();
                WriteLog(QStringLiteral("Doklad %1 nemá v dokladových řadách odpovídající řadu.")
                             .arg(stareOznaceni));
                ++nepreneseno;
                continue;
            }
            ZapisAOznac(pz);
            // Moved on only after the post, so a failed record leaves no gap: if 0042 is not
            // written, the next document of the series gets 0042.
            nejvyssi[rada] = noveCislo.toInt();
            ++preneseno;
        } catch (const std::exception &e) {
            ++chyb;
            ++nepreneseno;
            WriteLog(QStringLiteral("%1\r\n  chyba: %2").arg(stareOznaceni, MessageOf(e)));
        }
    }
    WriteLog(SouhrnImportu(preneseno, chyb, nepreneseno));
    return true;
}

// Reads one field from the first record of the parameter table. True with an empty path means that
// nothing is set there, false that it could not be read; the path is cleared at the start and
// again on an error, so a failed call leaves no old value behind.
bool ZjistiCestuNaServer(TKelmCatalog &katalog, int verze, const QString &slozkaFirmy, QString &cesta) {
    cesta.clear();
    TdmG *g = GlobalDataModule();
    if (!g)
        return false;
    // The catalog lies in the installation's program folder.
    const QString program = QFileInfo(katalog.FileName()).absolutePath();
    const QString nazevTabulky = QStringLiteral("GPAR");
    // Without the catalog entry the global module says so itself.
    const bool vKatalogu = katalog.FindByName(nazevTabulky);
    // Serves only the error text below: the bare file name of the catalog entry, or the table name
    // when there is no entry.
    const QString soubor =
        vKatalogu ? QFileInfo(katalog.EntryFile().replace(u'\\', u'/')).fileName() : nazevTabulky;
    // The company folder is passed as both data folders, so whichever of the two the entry points
    // to, the table is looked for there.
    std::unique_ptr<TKelmData> gpar = JakoCtenar(
        g->OtevriKelmTabulku(katalog, verze, QString(), nazevTabulky, program, slozkaFirmy, slozkaFirmy));
    // Returning here avoids a second message for the same cause. A table that is in the catalog
    // but did not open goes on to the exception below, which shows the box.
    if (!gpar && !vKatalogu)
        return false;
    try {
        if (!gpar)
            throw EKelmDataError(QStringLiteral("Nelze otevřít %1.").arg(soubor));
        const QString nazev = verze <= 6 ? QStringLiteral("CestaNaServer") : QStringLiteral("CestaServ");
        const TKelmField *pole = gpar->Find(nazev);
        if (!pole)
            throw EKelmDataError(QStringLiteral("Nenalezeny definice údajů tabulky GPar."));
        gpar->First();
        // A table without records is not an error: the path stays empty and the call succeeds.
        if (!gpar->Eof())
            cesta = pole->AsTrimmedString();
        // The backslash is added once and only to a path that is set: "F:\DATA" becomes
        // "F:\DATA\", while an empty path stays empty so that the caller can recognise it.
        if (!cesta.isEmpty() && !cesta.endsWith(u'\\'))
            cesta += u'\\';
        return true;
    } catch (const std::exception &e) {
        cesta.clear();
        MsgError(QString(), MessageOf(e));
        return false;
    }
}

// ---- the provider that modules L and C call -----------------------------------------------------

namespace {

// Adapts the driver to the interface of the lower modules: it opens the catalog for each call,
// turns the routine's enumeration value into a bound function and wraps the progress. The object
// carries state between calls, as the distribution reads the work table left by the journal
// import, so both must go through the same instance.
class TKelmImportTabulek : public TImportTabulekProvider {
public:
    bool Dostupny() const override { return true; }
    bool ImportTabulky(const QString &catalog, int version, const TImportSlozky &slozky,
                       const QString &tableName, TImportRutina rutina,
                       const TImportProgress &progress) override {
        // The same run reduced to one answer: true only when the routine reached the end of the
        // table.
        return ImportTabulkySeSouhrnem(catalog, version, slozky, tableName, rutina, progress).Dokoncena;
    }
    TImportSouhrn ImportTabulkySeSouhrnem(const QString &catalog, int version, const TImportSlozky &slozky,
                                          const QString &tableName, TImportRutina rutina,
                                          const TImportProgress &progress) override {
        // Built for every version, though from version 7 on the driver works from the folders
        // alone.
        TVarnel5xCatalog katalog(catalog, version);
        // The caller's progress gives no answer to stop by, so this wrapper says go on each time;
        // an exception from the callback is what can still end a routine between two records.
        const TKelmProgress hlaseni = [&progress](int zaznam, int celkem, const QString &soubor) {
            if (progress)
                progress(zaznam, celkem, soubor);
            return true;
        };
        // The call below needs its leading :: because the member of the same name would otherwise
        // hide the global driver. The catalog path also serves as the program folder.
        TImportSouhrn souhrn;
        ::ImportTabulky(&katalog, version, {catalog, slozky.Data1, slozky.Data2}, tableName,
                        Rutina(rutina, version), hlaseni, &souhrn);
        return souhrn;
    }

private:
    // Finds the target tables and binds them into the function the driver will call. When a target
    // is missing the result is an empty function: the driver still opens the source but reports
    // false. The bound functions refer to the modules' tables, so they may run only while those
    // modules exist.
    TKelmRutina Rutina(TImportRutina rutina, int verze) {
        TDataModules &moduly = SystemApp().DataModules();
        switch (rutina) {
        case TImportRutina::UctovyRozvrh: {
            TFTable *rozvrh = TabulkaModulu(moduly.dmL(), QStringLiteral("LROZVRH.DB"));
            TFTable *doklady = TabulkaModulu(moduly.dmL(), QStringLiteral("LDOKLADY.DB"));
            if (!rozvrh || !doklady) {
                qCWarning(lcImportKelm) << "module L has no chart of accounts to import into";
                return {};
            }
            return [rozvrh, doklady](TKelmData &data, int krok, TImportSouhrn &souhrn,
                                     const TKelmProgress &progress) {
                return ImportRozvrhu(data, krok, souhrn, progress, *rozvrh, *doklady);
            };
        }
        case TImportRutina::DavkaPZ: {
            // A null module passes through the cast as null, so the one test below covers a
            // missing module as well as missing tables.
            auto *l = dynamic_cast<TdmL *>(moduly.dmL());
            TFTable *pz = TabulkaModulu(moduly.dmC(), QStringLiteral("CPZ.DB"));
            TFTable *meny = TabulkaModulu(moduly.dmL(), QStringLiteral("LMENY.DB"));
            TFTable *adresy = TabulkaModulu(moduly.dmL(), QStringLiteral("LADRESY.DB"));
            TFTable *firma = TabulkaModulu(moduly.dmL(), QStringLiteral("LFIRMA.DB"));
            if (!l || !pz || !meny || !adresy || !firma) {
                qCWarning(lcImportKelm) << "modules L and C have no receivables to import into";
                return {};
            }
            // Taken now and captured by value; a company table that is not open gives an empty
            // currency.
            const QString menaFirmy =
                firma->Active() ? firma->FieldByName(QStringLiteral("Mena"))->AsString() : QString();
            return [l, pz, meny, adresy, menaFirmy, verze](TKelmData &data, int, TImportSouhrn &souhrn,
                                                           const TKelmProgress &progress) {
                return ImportPohledavek(data, verze, souhrn, progress,
                                        {*l, *pz, *meny, *adresy, menaFirmy, {}});
            };
        }
        case TImportRutina::DavkaDeniku:
        case TImportRutina::DavkaDeniku1: {
            auto *l = dynamic_cast<TdmL *>(moduly.dmL());
            const auto c = [&moduly](const char *nazev) {
                return TabulkaModulu(moduly.dmC(), QLatin1String(nazev));
            };
            const auto lt = [&moduly](const char *nazev) {
                return TabulkaModulu(moduly.dmL(), QLatin1String(nazev));
            };
            // The order matters: the first ten entries go by index into the fields of TCileDeniku
            // in the same sequence, and since they share one type the compiler would not notice a
            // swap. The last entry serves only to read the currency.
            TFTable *const tabulky[] = {c("CDENIK.DB"),   c("CPOKL.DB"),   c("CINTDOKL.DB"), c("CBANKA.DB"),
                                        c("CBANKAP.DB"),  c("CPZ.DB"),     lt("LMENY.DB"),   lt("LROZVRH.DB"),
                                        lt("LADRESY.DB"), lt("LDRUHY.DB"), lt("LFIRMA.DB")};
            // The test must come before the targets are built, because the pointers are
            // dereferenced into references there.
            if (!l || std::find(std::begin(tabulky), std::end(tabulky), nullptr) != std::end(tabulky)) {
                qCWarning(lcImportKelm) << "modules L and C have no journal to import into";
                return {};
            }
            TFTable *firma = tabulky[10];
            const TCileDeniku cile{*l,
                                   *tabulky[0],
                                   *tabulky[1],
                                   *tabulky[2],
                                   *tabulky[3],
                                   *tabulky[4],
                                   *tabulky[5],
                                   *tabulky[6],
                                   *tabulky[7],
                                   *tabulky[8],
                                   *tabulky[9],
                                   firma->Active() ? firma->FieldByName(QStringLiteral("Mena"))->AsString()
                                                   : QString(),
                                   TdmL::JeFirmaOtevrena(),
                                   TdmL::TypOrganizace(),
                                   {}};
            if (rutina == TImportRutina::DavkaDeniku) {
                // The distribution matches only the journal rows of this run: an earlier work
                // table goes even when this journal is not read.
                if (!m_pracovniTabulka.isEmpty())
                    QFile::remove(m_pracovniTabulka);
                m_pracovniTabulka.clear();
                // Captures this because the routine writes the path of its new work table into the
                // member by reference; the function must therefore not outlive the provider.
                return [this, cile, verze](TKelmData &data, int, TImportSouhrn &souhrn,
                                           const TKelmProgress &progress) {
                    return ImportPenDeniku(data, verze, souhrn, progress, cile, m_pracovniTabulka);
                };
            }
            // The member is read when the routine runs, not when it is bound. Unlike the branch
            // above, this one leaves the path in place, so it gets what the last journal import
            // stored, or an empty path if there was none.
            return [this, cile](TKelmData &data, int, TImportSouhrn &souhrn, const TKelmProgress &progress) {
                return ImportRozuctovani(data, souhrn, progress, cile, m_pracovniTabulka);
            };
        }
        case TImportRutina::Zadna:
            break;
        }
        return {};
    }

    // The work table of the last money-journal import, which the distribution after it reads.
    QString m_pracovniTabulka;
};

} // namespace

// Each provider starts with an empty work table path, so a journal imported through one is unknown
// to another.
std::unique_ptr<TImportTabulekProvider> NovyImportTabulek() {
    return std::make_unique<TKelmImportTabulek>();
}
