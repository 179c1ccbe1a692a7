/*
 * Turns the lines of one bank statement file into records of taBanka and taBankaP. ImportujVypisHB
 * drives it: the lines are parsed into rows, the rows pass the account, date and period tests, and
 * then one save frame runs PrvniPruchod and the header sums. PrvniPruchod walks the rows in file
 * order, so a header row has to come before its items, which take series and number from the
 * current record of taBanka. TPripravaVypisu must surround that pass and end before the sums are
 * taken. Failures travel as exceptions out of the frame and become the text in Zprava.
 */
#include "agendas/HomebankingImport.h"

#include "accounting/DmC.h"
#include "accounting/SaveFrame.h"
#include "agendas/ImportProgress.h"
#include "agendas/Logging.h"
#include "lib/FTable.h"
#include "lib/FileUtils.h"
#include "lib/MarkedRows.h"
#include "lib/RecordKeys.h"
#include "lib/SqlTexts.h"
#include "lib/StoreEvents.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "system/AgendaHelpers.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/FolderLayout.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <optional>

namespace {

// A failure of the statement creation: its text goes after "Chyba při zpracování importovaného
// výpisu. ".
struct TChybaVytvoreni {
    QString Zprava;
};

QString KratkeDatum(TDateTime datum) {
    return FormatDateTime(FormatSettings::ShortDateFormat.toString(), datum);
}

TField *P(TDataSet *d, const char *name) {
    return d->Fields().FieldByLatin1(name);
}

// Asked afresh by query for each header row, so a file with several statements sees the number
// left by ZvysCisloRady for the previous one. A series without a row gives an empty string.
QString PristiCisloRady(TdmL &l, const QString &rada) {
    TQuery q;
    q.SQL().SetText(
        QStringLiteral("SELECT PristiCislo FROM %1 WHERE Rada = :Rada").arg(SQLTableName(l.taDoklRady)));
    q.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
    q.Open();
    return q.Eof() ? QString() : q.Fields()[0]->AsString();
}

// Counts by query instead of locating in taBanka, so the current record there stays put. COUNT
// gives one row even when nothing matches, hence no Eof test.
bool VypisExistuje(TdmC &c, const QString &rada, const QString &cislo) {
    TQuery q;
    q.SQL().SetText(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DoklRada = :Rada AND DoklCislo = :Cislo")
                        .arg(SQLTableName(c.taBanka)));
    q.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
    q.ParamByName(QStringLiteral("Cislo")).SetAsString(cislo);
    q.Open();
    return q.Fields()[0]->AsInteger() > 0;
}

struct TVytvorene {
    QStringList Cisla; // the numbers of the statements created
    // Holds one text: a later warning replaces an earlier one.
    QString Varovani;
};

// The first pass: statements and items from the work rows. Throws TChybaVytvoreni.
void PrvniPruchod(TdmC &c, TdmL &l, const std::vector<TRadekHB> &radky, const QString &soubor,
                  const QString &rada, const QString &ucetRady, TVytvorene &vysledek,
                  TPrubehImportu *prubeh) {
    TDataSet *h = c.taBanka, *p = c.taBankaP;
    int radekSouboru = 0;
    int polozek = 0;
    // The count has to follow the same conditions as the loop that appends items, because it sets
    // the size of the key block. A file with 1 header, 5 items of the series' account and 2 items
    // of another account asks for 5 keys.
    for (const TRadekHB &r : radky)
        if (!r.Hlavicka && r.BaUcetFirmy == ucetRady)
            ++polozek;
    TKliceImportu klice(c.taBankaP->TableName(), polozek);
    // The items are not read back after each insert; nothing reads an item after its post (the
    // statement's sums come once per statement), and a handler that would keeps the usual post.
    std::optional<TTable::TBulkInsert> hromadne;
    if (!c.taBankaP->AfterPost)
        hromadne.emplace(c.taBankaP);
    try {
        for (const TRadekHB &r : radky) {
            // Noted before any work on the row, so that the handlers at the end can name the file
            // line that failed.
            radekSouboru = r.Radek;
            if (prubeh)
                prubeh->Krok();
            // Tested before the header branch, so a header of another account creates no statement
            // either. The row is passed over with a warning and the import goes on.
            if (r.BaUcetFirmy != ucetRady) {
                vysledek.Varovani =
                    QStringLiteral("Importovaný soubor obsahuje ještě pohyby dalšího bankovního účtu %1")
                        .arg(r.BaUcetFirmy);
                continue;
            }
            if (r.Hlavicka) {
                const QString pristi = PristiCisloRady(l, rada);
                QString cislo = pristi;
                if (!r.CisloVypisu.isEmpty()) {
                    // The file's own statement number replaces the last three characters of the
                    // next number: "240007" with "015" gives "240015". The lower bound of 0
                    // matters for numbers shorter than three characters, since QString::left
                    // returns the whole string for a negative length: "12" would otherwise give
                    // "12015" instead of "015".
                    cislo = pristi.left(std::max<qsizetype>(0, pristi.size() - 3)) + r.CisloVypisu;
                    if (VypisExistuje(c, rada, cislo))
                        throw TChybaVytvoreni{
                            QStringLiteral("Doklad %1 již existuje, zkontrolujte nebo jej nejprve smažte")
                                .arg(rada + cislo)};
                } else if (VypisExistuje(c, rada, cislo)) {
                    throw TChybaVytvoreni{
                        QStringLiteral(
                            "Doklad %1, nastavený podle příštího čísla v seznamu dokladových řad, již "
                            "existuje, zkontrolujte seznam dokladových řad nebo doklad nejprve smažte")
                            .arg(rada + cislo)};
                }
                h->Append();
                NastavTextHB(h, "Doklad", rada + cislo);
                NastavTextHB(h, "DoklRada", rada);
                NastavTextHB(h, "DoklCislo", cislo);
                P(h, "CelkemKredit")->SetAsFloat(0);
                P(h, "CelkemDebet")->SetAsFloat(0);
                P(h, "PocetPolozek")->SetAsInteger(0);
                P(h, "ZaznamPS")->SetAsBoolean(false);
                P(h, "Kurz")->SetAsFloat(1);
                P(h, "KurzMn")->SetAsFloat(1);
                // Without a statement date the field keeps whatever Append left in it.
                if (r.DatumVypisu.value() != 0)
                    P(h, "KdyVystaveno")->SetAsDateTime(r.DatumVypisu);
                NastavTextHB(h, "Poznamka", QFileInfo(soubor).fileName());
                // The header has to be posted before its items are appended, as they copy DoklRada
                // and DoklCislo from this record.
                h->Post();
                // Read back from the field rather than taken from cislo, so the list and the
                // series follow the value the record really holds after Post. The caller finds the
                // statements again by these numbers.
                vysledek.Cisla << P(h, "DoklCislo")->AsString();
                l.ZvysCisloRady(rada, P(h, "DoklCislo")->AsString());
                continue;
            }
            p->Append();
            NastavTextHB(p, "DoklRada", P(h, "DoklRada")->AsString());
            NastavTextHB(p, "DoklCislo", P(h, "DoklCislo")->AsString());
            NastavTextHB(p, "BaUcet", r.BaUcet);
            NastavTextHB(p, "KodBanky", r.KodBanky);
            NastavTextHB(p, "SmerPlatby", r.SmerPlatby);
            P(p, "Castka")->SetAsFloat(r.Castka);
            P(p, "CastkaVlastni")->SetAsFloat(r.Castka);
            // Assigned before Text is looked at, because the field handlers stay active during the
            // import and the settled document may bring values of its own. When Text is already
            // filled, it is kept and the bank's text goes to Poznamka.
            NastavVarSymPolozky(c, r.VS);
            NastavTextHB(p, "KonSym", r.KS);
            NastavTextHB(p, "SpecSym", r.SS);
            if (!P(p, "Text")->AsString().isEmpty())
                NastavTextHB(p, "Poznamka", r.Text);
            else
                NastavTextHB(p, "Text", r.Text);
            if (!r.AV.isEmpty()) {
                // Joins with a semicolon and then strips leading ones: an empty note with "X"
                // becomes ";X" and then "X", while "a" with "X" stays "a;X". Semicolons that open
                // r.AV itself go too when the note was empty.
                QString poznamka = P(p, "Poznamka")->AsString() + u';' + r.AV;
                while (poznamka.startsWith(u';'))
                    poznamka.remove(0, 1);
                NastavTextHB(p, "Poznamka", poznamka);
            }
            NastavTextHB(p, "MenaCizi", r.MenaPlatby);
            P(p, "CastkaCizi")->SetAsFloat(r.CastkaPlatby.value_or(0));
            // The due date is preferred; a row without one falls back to the statement date.
            P(p, "KdyUcPripad")->SetAsDateTime(r.DatumSpl.value() != 0 ? r.DatumSpl : r.DatumVypisu);
            DokonciImportovanouPolozku(c, l, r.DatumOdepsani, &klice);
            // The item has already been saved here. A zero amount or a missing direction does not
            // stop the import, it leaves a warning for the user.
            if (r.Castka == 0 || r.SmerPlatby.isEmpty())
                vysledek.Varovani = QStringLiteral("Při importu se vyskytla nezadaná částka nebo směr "
                                                   "platby. Zkontrolujte vytvořené výpisy.");
        }
    } catch (const TChybaVytvoreni &) {
        throw;
    } catch (const EAbort &) {
        // An abort gets a fixed text with the line number, so it reaches the user as a stated
        // reason rather than a silent stop.
        throw TChybaVytvoreni{
            QStringLiteral("Chyba při importu (řádek %1): import byl přerušen").arg(radekSouboru)};
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        const QString zprava = ex ? ex->Message() : QString::fromUtf8(e.what());
        throw TChybaVytvoreni{
            QStringLiteral("Chyba při importu (řádek %1): %2").arg(radekSouboru).arg(zprava)};
    }
}

} // namespace

// The record keys and the two switches are read in the initialiser list, before anything below
// changes the tables or dmC. Confirmations, the deferred sums and the symbol memory return their
// former state from the call that changes them, and Obnov hands those values back.
TPripravaVypisu::TPripravaVypisu(TdmC &c)
    : m_c(c), m_klicH(GetPrimaryKeyStr(c.taBanka)), m_klicP(GetPrimaryKeyStr(c.taBankaP)),
      m_storeH(std::make_unique<TStoreEvents>(c.taBanka)),
      m_storeP(std::make_unique<TStoreEvents>(c.taBankaP)), m_upozorneni(c.UpozorneniUhrad),
      m_dotazy(c.DotazyPoli) {
    c.taBanka->DisableControls();
    c.taBankaP->DisableControls();
    m_storeH->DetachTable(se::AllTableEvents);
    m_storeP->DetachTable(se::AllTableEvents);
    m_potvH = SuspendConfirmations(c.taBanka);
    m_potvP = SuspendConfirmations(c.taBankaP);
    c.UpozorneniUhrad = false;
    c.DotazyPoli = false;
    m_odlozeno = c.OdlozSoucetPolozekBanky(true);
    m_pametPZ = c.PametujPZDleVarSym(true);
}

void TPripravaVypisu::Obnov() {
    if (m_obnoveno)
        return;
    // Set before the work starts, so that the destructor does not run a restore a second time
    // after an explicit call or after one that failed half-way.
    m_obnoveno = true;
    // Unfinished records are cancelled first, while the table handlers are still detached and the
    // questions still off; later the cancel would run the handlers of normal editing.
    if (m_c.taBanka->State() == dsInsert || m_c.taBanka->State() == dsEdit)
        m_c.taBanka->Cancel();
    if (m_c.taBankaP->State() == dsInsert || m_c.taBankaP->State() == dsEdit)
        m_c.taBankaP->Cancel();
    m_c.UpozorneniUhrad = m_upozorneni;
    m_c.DotazyPoli = m_dotazy;
    m_c.OdlozSoucetPolozekBanky(m_odlozeno);
    m_c.PametujPZDleVarSym(m_pametPZ);
    RestoreConfirmations(m_c.taBankaP, m_potvP);
    RestoreConfirmations(m_c.taBanka, m_potvH);
    m_storeP->AttachTable();
    m_storeH->AttachTable();
}

TPripravaVypisu::~TPripravaVypisu() {
    // An exception must not leave a destructor, least of all while a failed import is already
    // unwinding, so it is only logged. Enabling the controls stands outside the block so that it
    // happens after a failed restore too; otherwise the tables would stay frozen on screen.
    try {
        Obnov();
        LocatePrimaryKeyStr(m_c.taBanka, m_klicH);
        LocatePrimaryKeyStr(m_c.taBankaP, m_klicP);
    } catch (const std::exception &e) {
        qCWarning(lcAgendas) << "statement tables not restored after the import:" << e.what();
    }
    m_c.taBankaP->EnableControls();
    m_c.taBanka->EnableControls();
}

// Leaves both switches off when it returns. Putting them back is the caller's duty, which
// TPripravaVypisu fulfils during an import.
void NastavVarSymPolozky(TdmC &c, const QString &varSym) {
    c.UpozorneniUhrad = false;
    c.DotazyPoli = false;
    NastavTextHB(c.taBankaP, "VarSym", varSym);
}

// With a count of 3 and a block starting at 101, m_dalsi is 101 and m_konec 104; the calls give
// 101, 102 and 103. Then the two meet again, and since m_pocet was zeroed no second block is taken
// and KeyGenNext serves the rest. Without the system data module the result is 0, which is no
// usable key, so the caller tests for the module first.
int TKliceImportu::Dalsi() {
    auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys());
    if (!lsys)
        return 0;
    if (m_dalsi == m_konec) {
        if (m_pocet > 0) {
            m_dalsi = lsys->KeyGenBlock(m_tabulka, m_pocet);
            m_konec = m_dalsi + m_pocet;
            m_pocet = 0;
        } else {
            return lsys->KeyGenNext(m_tabulka);
        }
    }
    return m_dalsi++;
}

// Expects taBankaP to stand on the new, still unposted item with kind, accounts and amounts
// already assigned, since the posting mode and the completeness test are read from them. Returns
// the posting mode it stored.
QString DokonciImportovanouPolozku(TdmC &c, TdmL &l, TDateTime datumOdepsani, TKliceImportu *klice) {
    TDataSet *p = c.taBankaP;
    const bool domacnost = TdmL::JeDomacnost(), podvojne = TdmL::JePodvojne();
    if (klice) {
        if (qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys()))
            P(p, "Klic")->SetAsInteger(klice->Dalsi());
    } else if (auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys())) {
        P(p, "Klic")->SetAsInteger(lsys->KeyGenNext(c.taBankaP->TableName()));
    }
    const bool bezDruhu = P(p, "Druh")->AsString().isEmpty();
    QString zpusob = domacnost ? QStringLiteral("A")
                               : l.taFirma->FieldByName(QStringLiteral("ImplZpusobUctovani"))->AsString();
    // In double entry "P" needs both a missing kind and a missing account: no kind and no UcetD
    // gives "P", while no kind with both accounts keeps the default. In single entry the missing
    // kind alone is enough, and a household is left out of that second test.
    if (podvojne && bezDruhu && (P(p, "UcetMD")->AsString().isEmpty() || P(p, "UcetD")->AsString().isEmpty()))
        zpusob = QStringLiteral("P");
    else if (!podvojne && !domacnost && bezDruhu)
        zpusob = QStringLiteral("P");
    NastavTextHB(p, "ZpusobUctovani", zpusob);
    if (datumOdepsani.value() != 0)
        P(p, "DatumOdepsani")->SetAsDateTime(datumOdepsani);
    NastavTextHB(p, "Uctovano", QStringLiteral("N"));
    P(p, "ZpracovatDPH")->SetAsBoolean(false);
    // The calculated fields are computed by the item's save, before anything reads them.
    c.ZapomenRadekPredEditaci(p);
    // Posted only with its posting data complete; without them it stays unposted, as the
    // maintenance leaves such an item.
    const bool uplne =
        podvojne ? !bezDruhu && !P(p, "UcetMD")->AsString().isEmpty() && !P(p, "UcetD")->AsString().isEmpty()
                 : !bezDruhu && !P(p, "Sloupec")->AsString().isEmpty();
    // Completeness is stricter than the mode test above: a double-entry item with both accounts
    // but no kind keeps the default mode, yet counts as incomplete here.
    c.UlozImportovanouPolozkuBanky(uplne);
    return zpusob;
}

// Without the data module or a row for the series the caller gets the default values. The fields
// are read by position, so the indexes below must follow the order of the SELECT list. The
// statement path is filled in even when the account is not used for homebanking; the format and
// the move settings are not.
TUcetRadyHB UcetRadyHB(const QString &rada) {
    TUcetRadyHB u;
    TdmL *l = dmL();
    if (!l)
        return u;
    TQuery q;
    q.SQL().SetText(QStringLiteral("SELECT BaUcet, PouzivaHB, FormatHB, CestaKVypisu, PresunoutVypisPoZprac, "
                                   "CestaProPresunVypisu FROM %1 WHERE DoklRada = :Rada")
                        .arg(SQLTableName(l->taFirmaUct)));
    q.ParamByName(QStringLiteral("Rada")).SetAsString(rada);
    q.Open();
    if (q.Eof())
        return u;
    u.BaUcet = q.Fields()[0]->AsString();
    u.CestaKVypisu = q.Fields()[3]->AsString();
    if (q.Fields()[1]->AsBoolean()) {
        u.FormatHB = q.Fields()[2]->AsString();
        u.Presunout = q.Fields()[4]->AsBoolean();
        u.CestaProPresun = q.Fields()[5]->AsString();
    }
    return u;
}

QString PresunVypisHB(const QString &soubor, const QString &slozka, bool &presunut) {
    presunut = false;
    const QString jmeno = QFileInfo(soubor).fileName();
    const QString cil = QDir(slozka).filePath(jmeno);
    // An existing target fails this condition, so the removal of cil further down can only hit a
    // copy made here.
    if (DirectoryExistsEx(slozka) && !QFileInfo::exists(cil) && QFile::copy(soubor, cil)) {
        if (QFileInfo(cil).size() == QFileInfo(soubor).size() && QFile::remove(soubor)) {
            presunut = true;
            return QStringLiteral("Soubor %1 byl po importu přesunut do %2.").arg(jmeno, slozka);
        }
        // Reached when the sizes differ or the source cannot be deleted. The copy is withdrawn so
        // that the file does not remain in both folders.
        QFile::remove(cil);
    }
    return QStringLiteral(
               "Soubor %1 nebylo možné po importu přesunout do %2. Přesuňte jej ručně a zkontrolujte "
               "cesty v Nastavení %3, Homebanking.")
        .arg(jmeno, slozka, NazevUJ(2));
}

// The cheap refusals come first and write nothing to the statement tables; the transaction starts
// only once the file has passed them all. When no unit is open the result is not Ok and carries no
// message.
TImportSouboruHB ImportujVypisHB(const QString &soubor, const QString &rada, const TUcetRadyHB &ucet,
                                 TPrubehImportu *prubeh) {
    TImportSouboruHB vysledek;
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l || !TdmL::JeFirmaOtevrena())
        return vysledek;
    const WaitCursor wait;
    const QStringList radky = NactiRadkyHomebankingu(soubor);
    const QString textPrubehu =
        QStringLiteral("Probíhá import výpisu ze souboru %1").arg(QDir::toNativeSeparators(soubor));
    if (prubeh)
        prubeh->Zacni(textPrubehu, int(radky.size()));
    if (radky.isEmpty()) {
        vysledek.Zprava = QStringLiteral("Soubor neobsahuje výpis z účtu");
        return vysledek;
    }
    // The account of the series is brought to the form used for comparison once; the reader, the
    // test below and the row filter in PrvniPruchod all work with this value, not with
    // ucet.BaUcet.
    const QString ucetRady = UcetKPorovnani(ucet.BaUcet);
    const std::optional<TFormatHB> format = FormatHBZKodu(ucet.FormatHB);
    TCteniHB cteni;
    if (format)
        cteni =
            CtiVypisHB(*format, radky, ucetRady, l->taFirma->FieldByName(QStringLiteral("Mena"))->AsString());
    if (!cteni.Ok) {
        vysledek.Zprava = QStringLiteral("Chyba při importu výpisu. %1").arg(cteni.Zprava);
        return vysledek;
    }
    {
        // Filled before the account and date tests, so it holds the rows of a refused file as
        // well. The statements are built from cteni.Radky, not from this table.
        TTable prace;
        VytvorPracovniTabulkuHB(prace, GetWrkDir());
        ZapisRadkyHB(prace, cteni.Radky);
        prace.Close();
    }
    if (cteni.Ucet != ucetRady) {
        vysledek.Zprava =
            QStringLiteral("Bankovní účet %1, přiřazený vybrané dokladové řadě, neodpovídá číslu účtu "
                           "%2 v importovaném výpisu.")
                .arg(ucet.BaUcet, cteni.Ucet);
        return vysledek;
    }
    const TDateTime datum = cteni.DatumPoslednihoVypisu;
    if (datum.value() == 0) {
        vysledek.Zprava =
            QStringLiteral("Chybné datum v iportovaném výpisu. Zkontrolujte importovaný soubor.");
        return vysledek;
    }
    // Only the date of the last statement in the file is compared. A date equal to either limit
    // passes, and a period without an end date switches the test off.
    if (l->PeriodCheck() && l->PeriodTo().value() != 0 &&
        (datum.value() < l->PeriodFrom().value() || datum.value() > l->PeriodTo().value())) {
        vysledek.Zprava =
            QStringLiteral("Iportovaný výpis ze dne %1 je mimo zpracovávanmé období (%2 - %3). "
                           "Zpracovávané období můžete změnit v Nastavení")
                .arg(KratkeDatum(datum), KratkeDatum(l->PeriodFrom()), KratkeDatum(l->PeriodTo()));
        return vysledek;
    }

    // The result is kept because the link is undone at the end only when this call returned true;
    // otherwise the tables stay as the call left them.
    const bool odpojene = c->LinkBankaP();
    TVytvorene vytvorene;
    try {
        // The frame is told to throw on failure, so that the handlers below can build the message
        // instead of the frame showing its own.
        TUkladaciRamec ramec(
            *c, {.titulek = QStringLiteral("Bankovní výpisy"), .poSelhani = TPoSelhani::Vyhodit});
        ramec.Proved([&] {
            {
                // The inner block ends the preparation before the sums: handlers, switches and the
                // deferred summing have to be back in their former state when SoucetPolozekBanky
                // runs.
                TPripravaVypisu priprava(*c);
                if (prubeh)
                    prubeh->Zacni(textPrubehu, int(cteni.Radky.size()));
                PrvniPruchod(*c, *l, cteni.Radky, soubor, rada, ucetRady, vytvorene, prubeh);
            }
            // The header totals of every new statement from its items, with the statement
            // rules back; the header's write brings the series totals along.
            for (const QString &cislo : vytvorene.Cisla) {
                // SoucetPolozekBanky takes no number, so the statement has to be the current
                // record first. One that cannot be found raises, and the whole file is rolled
                // back.
                if (!c->taBanka->Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{rada, cislo}))
                    throw Exception(QStringLiteral("Výpis %1 nebyl nalezen.").arg(rada + cislo));
                c->SoucetPolozekBanky();
            }
        });
    } catch (const TChybaVytvoreni &chyba) {
        // TChybaVytvoreni is not derived from std::exception, so it needs this handler of its own.
        vysledek.Zprava = QStringLiteral("Chyba při zpracování importovaného výpisu. %1").arg(chyba.Zprava);
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        vysledek.Zprava = QStringLiteral("Chyba při zpracování importovaného výpisu. Chyba při importu : %1")
                              .arg(ex ? ex->Message() : QString::fromUtf8(e.what()));
    }
    if (odpojene)
        c->UnlinkBankaP();
    // A failure is recognised by its text alone. Both handlers above put a fixed sentence in
    // front, so the text cannot be empty after an exception. The tables are then refreshed, as the
    // records written in the frame have been rolled back.
    if (!vysledek.Zprava.isEmpty()) {
        ObnovTabulku(c->taBanka);
        ObnovTabulku(c->taBankaP);
        return vysledek;
    }
    vysledek.Ok = true;
    vysledek.Zprava = vytvorene.Varovani;
    // The marks of the new statements, now that they stay.
    const QString klic = GetPrimaryKeyStr(c->taBanka);
    // The statements were created a moment ago and carry no mark yet, so toggling sets it.
    // Locating moves the current record, which is why its key was taken before and is looked up
    // again afterwards.
    if (TMarkedRows *znacky = c->taBanka->MarkedRows()) {
        for (const QString &cislo : vytvorene.Cisla)
            if (c->taBanka->Locate(QStringLiteral("DoklRada;DoklCislo"), QVariantList{rada, cislo}))
                znacky->ToggleCurrent();
        LocatePrimaryKeyStr(c->taBanka, klic);
    }
    // The statements are committed by now, so a move that fails changes only the message and Ok
    // stays true.
    if (ucet.Presunout) {
        bool presunut = false;
        vysledek.Zprava = PresunVypisHB(soubor, ucet.CestaProPresun, presunut);
    }
    return vysledek;
}
