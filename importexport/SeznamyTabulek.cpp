/*
 * Copies fixed lists of an old unit's tables into the module's tables and then adjusts some of the
 * copied data. The functions for each version build their lists, and PrevedSeznam works through
 * them in order, pairs entries with targets by table name and advances a step counter shared with
 * the caller. After the registers, the settings and bank accounts get new values; after the 2.1
 * accounting data, undated bank items take the date of their statement. These adjustments need the
 * copied rows, so they come last, and their errors are logged here so that the conversion can go
 * on.
 */
#include "importexport/SeznamyTabulek.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "platform/db/TField.h"
#include "system/AgendaHelpers.h"
#include "system/FirmaServices.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QLoggingCategory>

Q_LOGGING_CATEGORY(lcSeznamy, "varnel.importexport.seznamy")

namespace {

// Letter case is ignored and the first match wins. The result is null when the module lacks the
// table, so callers have to test it.
TFTable *NajdiTabulku(const QList<TFTable *> &cile, const QString &nazev) {
    for (TFTable *tabulka : cile)
        if (tabulka->TableName().compare(nazev, Qt::CaseInsensitive) == 0)
            return tabulka;
    return nullptr;
}

const QString podslozkaC = QStringLiteral("CDATA/S");
const QString podslozkaL = QStringLiteral("LDATA/S");

QString NastaveniJednotky() {
    return QStringLiteral("Nastavení ") + NazevUJ(2);
}

// Makes an entry without a field map, for tables that need no extra field pairs.
TPolozkaSeznamu L(const QString &popis, const char *tabulka) {
    return {popis, QString::fromLatin1(tabulka), {}};
}

// The fixes run on what was copied: a list without the settings tables only logs.
void OpravPoSeznamu(const QList<TFTable *> &cile, bool verze25, QStringList *poznamky) {
    // Both tables are needed, because the adjustment goes through the settings and the accounts in
    // one call.
    TFTable *firma = NajdiTabulku(cile, QStringLiteral("LFIRMA.DB"));
    TFTable *ucty = NajdiTabulku(cile, QStringLiteral("LFIRMAUC.DB"));
    if (!firma || !ucty) {
        qCWarning(lcSeznamy) << "the settings tables are not among the module's tables";
        return;
    }
    // An error stops here: the copied rows are already in place, and the caller still has other
    // lists to convert.
    try {
        OpravNastaveniSeznamu(*firma, *ucty, verze25, poznamky);
    } catch (const std::exception &e) {
        qCWarning(lcSeznamy) << "the settings were not fixed after the conversion:" << MessageOf(e);
    }
}

// The code is compared as text, so its leading zero counts. "0800" gives ABOOL, "2600" gives
// CITIBANK, and an unlisted or empty code falls through to ABO.
QString FormatHB(const QString &kodBanky) {
    if (kodBanky == u"0800" || kodBanky == u"3400")
        return QStringLiteral("ABOOL");
    if (kodBanky == u"2600")
        return QStringLiteral("CITIBANK");
    return QStringLiteral("ABO");
}

// Opens the table for the fixes and puts it back as it was at the end.
class TOpravovanaTabulka {
public:
    // The former state is noted before Open changes it. A table that refuses batch mode raises, so
    // the code after a successful construction can rely on batch mode.
    explicit TOpravovanaTabulka(TFTable &t) : m_t(t), m_otevrena(t.Active()) {
        if (!m_otevrena)
            m_t.Open();
        m_vDavce = m_t.OpenForBatch(false);
        if (!m_vDavce)
            throw Exception(QStringLiteral("Tabulku nelze připravit k převodu."));
    }
    // Undoes the steps in reverse: an unfinished edit is cancelled, batch mode ends, and the table
    // is closed only if it was opened here. Exceptions are caught because one leaving a destructor
    // would end the program, also while another error is on its way.
    ~TOpravovanaTabulka() {
        try {
            if (m_t.State() == dsEdit || m_t.State() == dsInsert)
                m_t.Cancel();
            if (m_vDavce)
                m_t.CloseForBatch();
            if (!m_otevrena)
                m_t.Close();
        } catch (const std::exception &e) {
            qCWarning(lcSeznamy) << "a fixed table did not come back:" << MessageOf(e);
        }
    }
    // A copy would put the same table back twice.
    TOpravovanaTabulka(const TOpravovanaTabulka &) = delete;
    TOpravovanaTabulka &operator=(const TOpravovanaTabulka &) = delete;

private:
    TFTable &m_t;
    bool m_otevrena;
    bool m_vDavce = false;
};

} // namespace

// The list order is the copy order. A missing target skips only its own entry, and the remaining
// tables are still copied.
void PrevedSeznam(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile, const QString &podslozka,
                  const QList<TPolozkaSeznamu> &seznam) {
    for (const TPolozkaSeznamu &polozka : seznam) {
        // Counted before the target is looked up, so a skipped table still uses up its step and
        // the bar stays in line with the total. The counter belongs to the caller and runs on
        // through several lists; without one, the step is reported as 0.
        if (prevod.Krok)
            ++*prevod.Krok;
        if (prevod.Kroky)
            prevod.Kroky(prevod.Krok ? *prevod.Krok : 0, prevod.Celkem, polozka.Popis, true);
        TFTable *cil = NajdiTabulku(cile, polozka.Tabulka);
        if (!cil) {
            qCWarning(lcSeznamy) << "no target table" << polozka.Tabulka << "among the module's tables";
            continue;
        }
        // Drops the third argument, which the conversion's progress does not take. The lambda
        // holds prevod by reference, which is enough because it is used for the copy within this
        // pass.
        const TCopyProgress zaznamy = prevod.Zaznamy
                                          ? TCopyProgress([&prevod](int zaznam, int celkem, const QString &) {
                                                prevod.Zaznamy(zaznam, celkem);
                                            })
                                          : TCopyProgress();
        CopyTableData(prevod.StaraFirma, podslozka, cil, zaznamy, polozka.Mapa);
    }
}

void PrevedUcetniDataV21(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile) {
    // Map lines read "target=source": the single Datum of the old record fills both the accounting
    // date and the issue date.
    const QStringList datum = {QStringLiteral("KdyUcPripad=Datum"), QStringLiteral("KdyVystaveno=Datum")};
    PrevedSeznam(prevod, cile, podslozkaC,
                 {
                     {QStringLiteral("Příkazy k úhradě"), QStringLiteral("CPREPR.DB"), {}},
                     {QStringLiteral("Položky příkazů k úhradě"), QStringLiteral("CPREPRP.DB"), {}},
                     {QStringLiteral("Pokladna"), QStringLiteral("CPOKL.DB"), datum},
                     {QStringLiteral("Bankovní výpisy"), QStringLiteral("CBANKA.DB"), datum},
                     {QStringLiteral("Položky bankovních výpisů"),
                      QStringLiteral("CBANKAP.DB"),
                      {QStringLiteral("KdyUcPripad=DatumSpl")}},
                     {QStringLiteral("Pohledávky a závazky"), QStringLiteral("CPZ.DB"), datum},
                     {QStringLiteral("Deník"), QStringLiteral("CDENIK.DB"), datum},
                 });
    // Both tables must be filled by now, since the items take their dates from the statements. If
    // either is not among the targets there is nothing to match, and the step is left out.
    TFTable *banka = NajdiTabulku(cile, QStringLiteral("CBANKA.DB"));
    TFTable *polozky = NajdiTabulku(cile, QStringLiteral("CBANKAP.DB"));
    if (!banka || !polozky)
        return;
    try {
        DoplnDatumPolozekBanky(*banka, *polozky);
    } catch (const std::exception &e) {
        // The items keep the dates they were copied with; the conversion goes on.
        qCWarning(lcSeznamy) << "the dates of the bank items were not completed:" << MessageOf(e);
    }
}

void PrevedUcetniDataV25(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile) {
    // Only the payment orders are copied here, with no bank tables, so no dates need completing
    // afterwards.
    PrevedSeznam(prevod, cile, podslozkaC,
                 {
                     {QStringLiteral("Příkazy k úhradě"), QStringLiteral("CPREPR.DB"), {}},
                     {QStringLiteral("Položky příkazů k úhradě"), QStringLiteral("CPREPRP.DB"), {}},
                 });
}

namespace {

// The registers both versions copy, from the unit's settings to the currencies.
QList<TPolozkaSeznamu> RegistryObouVerzi() {
    const QString nastaveni = NastaveniJednotky();
    // The first two entries are the tables that OpravPoSeznamu looks for afterwards, so both
    // versions provide for its adjustments.
    return {
        L(nastaveni, "LFIRMA.DB"),
        L(nastaveni + QStringLiteral(" - bankovní účty"), "LFIRMAUC.DB"),
        L(QStringLiteral("Adresář"), "LADRESY.DB"),
        L(QStringLiteral("Adresář - bankovní účty"), "LADRUCT.DB"),
        L(QStringLiteral("Adresář - osoby"), "LADROS.DB"),
        L(QStringLiteral("Výkony"), "LVYKONY.DB"),
        L(QStringLiteral("Zakázky"), "LZAKAZKY.DB"),
        L(QStringLiteral("Střediska"), "LSTRED.DB"),
        L(QStringLiteral("Druhy účtování"), "LDRUHY.DB"),
        L(QStringLiteral("Dokladové řady"), "LDOKLADY.DB"),
        L(QStringLiteral("Měny"), "LMENY.DB"),
    };
}

} // namespace

void PrevedKancelarV21(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile) {
    // These tables have a subfolder of their own and get no adjustment after the copy.
    PrevedSeznam(prevod, cile, QStringLiteral("KDATA/S"),
                 {
                     L(QStringLiteral("Kancelář - Auta"), "KAUTA.DB"),
                     L(QStringLiteral("Kancelář - Cesty"), "KCESTY.DB"),
                     L(QStringLiteral("Kancelář - Jízdy"), "KJIZDY.DB"),
                     L(QStringLiteral("Kancelář - Seznam spotřeb"), "KTYPYSP.DB"),
                     L(QStringLiteral("Kancelář - Spotřeby"), "KSPOTREB.DB"),
                 });
}

void PrevedSeznamyV21(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile) {
    // The shared list is returned by value, so appending to it here does not affect the list for
    // version 2.5.
    PrevedSeznam(prevod, cile, podslozkaL,
                 RegistryObouVerzi() << L(QStringLiteral("Sloupce peněžního deníku"), "LSLOUPCE.DB"));
    // With false, the two advance accounts and the note on euro conversion are left out; the other
    // adjustments apply to both versions.
    OpravPoSeznamu(cile, false, prevod.Poznamky);
}

void PrevedSeznamyV25(const TPrevodSeznamu &prevod, const QList<TFTable *> &cile) {
    const QString skupiny = QStringLiteral("Skupiny záznamní povinnosti DPH");
    // The VAT groups stand before the shared registers and the remaining tables are appended after
    // them, so the order of these statements is the order of copying.
    QList<TPolozkaSeznamu> seznam = {
        L(QStringLiteral("Skupiny DPH"), "LSDPH.DB"),
        L(skupiny + QStringLiteral(" 1"), "LSKZAZPV.DB"),
        L(skupiny + QStringLiteral(" 2"), "LSKZPV11.DB"),
    };
    seznam << RegistryObouVerzi();
    seznam << L(QStringLiteral("Texty"), "LTEXTY.DB")
           << L(QStringLiteral("Sloupce peněžního deníku"), "LSLOUPCE.DB")
           << L(QStringLiteral("Účtové třídy"), "LTRIDY.DB")
           << L(QStringLiteral("Účtový rozvrh"), "LROZVRH.DB")
           << L(QStringLiteral("Algoritmy výkazů"), "LALGORIT.DB");
    PrevedSeznam(prevod, cile, podslozkaL, seznam);
    OpravPoSeznamu(cile, true, prevod.Poznamky);
}

// Adjusts the settings record, then each bank account, and finally hands one account to the open
// unit. Notes for the user are collected on the way; with a null list they are dropped and the
// adjustments still run.
void OpravNastaveniSeznamu(TFTable &firma, TFTable &ucty, bool verze25, QStringList *poznamky) {
    const auto poznamka = [poznamky](const QString &text) {
        if (poznamky)
            *poznamky << text;
    };
    {
        // The block ends the life of this object, so the settings table is back in its former
        // state before the accounts are opened.
        TOpravovanaTabulka t(firma);
        firma.First();
        // Only the first record is adjusted, and an empty table is left alone.
        if (!firma.IsEmpty()) {
            // Both options must be on for the note. It only asks the user to change the setting;
            // the stored value is not altered here.
            if (verze25 && firma.FieldByName(QStringLiteral("PouzitCiziMeny"))->AsBoolean() &&
                firma.FieldByName(QStringLiteral("PrepMenyPomerem"))->AsBoolean())
                poznamka(QStringLiteral(
                    "V Nastavení firmy je nastaven přepočet denominací Eura pomocí přepočítacích "
                    "poměrů.\r\nOd 1.1.2002 je možný pouze přepočet pomocí přepočítacích "
                    "koeficientů.\r\nUpravte nastavení parametru."));
            firma.Edit();
            // These values are set whatever the old unit had, replacing what the copy brought.
            firma.FieldByName(QStringLiteral("PridavatTextyDoSez"))->SetAsBoolean(true);
            firma.FieldByName(QStringLiteral("DoplnovatText"))->SetAsBoolean(true);
            if (verze25) {
                firma.FieldByName(QStringLiteral("UcetZalohyPrijate"))->SetAsString(QStringLiteral("324"));
                firma.FieldByName(QStringLiteral("UcetZalohyPoskytnute"))->SetAsString(QStringLiteral("314"));
            }
            firma.Post();
        }
    }
    // Lives outside the block because it is used after the accounts are closed. Each pass of the
    // loop overwrites it, so with three accounts the third is handed on; with none it keeps its
    // initial values.
    TBankovniUcet hlavni;
    {
        TOpravovanaTabulka t(ucty);
        ucty.First();
        // Added once for the whole table, before the loop, and only when there is an account at
        // all.
        if (!ucty.IsEmpty())
            poznamka(QStringLiteral(
                "Pokud používáte homebanking, zkontroluje nastavení parametrů pro homebanking."));
        for (; !ucty.Eof(); ucty.Next()) {
            const QString kod = ucty.FieldByName(QStringLiteral("KodBanky"))->AsString();
            ucty.Edit();
            ucty.FieldByName(QStringLiteral("PresunoutVypisPoZprac"))->SetAsBoolean(false);
            ucty.FieldByName(QStringLiteral("PouzivaHB"))->SetAsBoolean(true);
            ucty.FieldByName(QStringLiteral("FormatHB"))->SetAsString(FormatHB(kod));
            // Stands inside the loop, so two accounts with this code add the note twice.
            if (kod == u"0100")
                poznamka(QStringLiteral(
                    "Pokud používáte pro účet u Komerční banky homebanking v systému MBEST,\r\n"
                    "nastavte v parametrech pro homebanking formát MBEST."));
            ucty.Post();
            hlavni.BaUcet = ucty.FieldByName(QStringLiteral("BaUcet"))->AsString();
            hlavni.KodBanky = kod;
            hlavni.SpecSym = ucty.FieldByName(QStringLiteral("SpecSym"))->AsString();
            hlavni.NazevUctu = ucty.FieldByName(QStringLiteral("NazevUctu"))->AsString();
            hlavni.Misto = ucty.FieldByName(QStringLiteral("Misto"))->AsString();
        }
    }
    // Reached after the accounts table has been put back. Without an open unit there is nothing to
    // take the account, and the step is skipped.
    TUnitDataProvider &jednotka = SystemApp().Providers().UnitData();
    if (jednotka.IsFirmaOpen())
        jednotka.NastavHlavniUcetFirmy(hlavni);
}

// Gives each bank item without a date the issue date of its statement, found by document series
// and number. Whether each table was open, and the master link of the items, are noted first and
// put back at the end, also after an error.
void DoplnDatumPolozekBanky(TFTable &banka, TFTable &polozky) {
    const bool bankaOtevrena = banka.Active();
    const bool polozkyOtevreny = polozky.Active();
    TDataSource *predloha = polozky.MasterSource();
    if (!bankaOtevrena)
        banka.Open();
    if (!polozkyOtevreny)
        polozky.Open();
    // With the link in place the items would show only those of the current statement, and each
    // Locate in the statements would change that selection during the loop. Detached, the loop
    // sees all items.
    polozky.SetMasterSource(nullptr);
    // Each result is kept separately, so that if only one table enters batch mode, only that one
    // is taken out of it.
    const bool bankaVDavce = banka.OpenForBatch(false);
    const bool polozkyVDavce = polozky.OpenForBatch(false);
    // The error is held back instead of raised at once, so a single clean-up below serves both
    // success and failure.
    std::exception_ptr chyba;
    try {
        if (!bankaVDavce || !polozkyVDavce)
            throw Exception(QStringLiteral("Tabulku nelze připravit k převodu."));
        // The fields are looked up once; they follow the current record, so they give fresh values
        // as the loop and Locate move.
        TField *datum = polozky.FieldByName(QStringLiteral("KdyUcPripad"));
        TField *rada = polozky.FieldByName(QStringLiteral("DoklRada"));
        TField *cislo = polozky.FieldByName(QStringLiteral("DoklCislo"));
        TField *vystaveno = banka.FieldByName(QStringLiteral("KdyVystaveno"));
        for (polozky.First(); !polozky.Eof(); polozky.Next()) {
            // A date counts as missing when it is null or zero. Items that already have one, such
            // as those filled from DatumSpl, keep it.
            if (!datum->IsNull() && datum->AsFloat() != 0)
                continue;
            // An item of series "B" and number 12 looks for statement "B", 12. With no such
            // statement it stays undated and the loop goes on.
            if (!banka.Locate(QStringLiteral("DoklRada;DoklCislo"),
                              QVariantList{rada->AsVariant(), cislo->AsVariant()}))
                continue;
            polozky.Edit();
            datum->SetAsVariant(vystaveno->AsVariant());
            polozky.Post();
        }
    } catch (...) {
        // The loop edits and never inserts, so edit is the one state to cancel. This has to come
        // before batch mode is ended.
        if (polozky.State() == dsEdit)
            polozky.Cancel();
        chyba = std::current_exception();
    }
    if (polozkyVDavce)
        polozky.CloseForBatch();
    if (bankaVDavce)
        banka.CloseForBatch();
    // The link returns once both tables are out of batch mode, and before tables opened here are
    // closed again.
    polozky.SetMasterSource(predloha);
    if (!polozkyOtevreny)
        polozky.Close();
    if (!bankaOtevrena)
        banka.Close();
    // Raised last, when both tables are back as they were; PrevedUcetniDataV21 catches it and logs
    // it.
    if (chyba)
        std::rethrow_exception(chyba);
}
