/*
 * Turns one payment order into the text of a bank file. Proved finds the order's own account with
 * NajdiUcet, ends with a state and a message at the first check that fails, and otherwise hands
 * the items read by CtiPolozky to the writer chosen by the account's format. It puts nothing on
 * disk: the caller takes the text, extension and filter from the result, can ask NavrhSouboru for
 * a name and passes the chosen path to Uloz.
 */
#include "agendas/ExportPrikazu.h"

#include "agendas/Homebanking.h"
#include "agendas/HomebankingPrikazy.h"
#include "lib/DataSetUtils.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TTable.h"
#include "system/ProgramVariant.h"

#include <vector>

namespace {

// A missing data set or field reads as an empty string, so a column absent from a table does not
// stop the export.
QString TextPoleExportu(const TDataSet *dataSet, const char *field) {
    const TField *f = dataSet ? dataSet->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

// The items of the order in the order of their key, read with the controls disabled; the current
// item stays.
std::vector<THBPolozka> CtiPolozky(TTable *polozky) {
    std::vector<THBPolozka> out;
    polozky->DisableControls();
    // Reading moves the cursor of the caller's table, so the place is kept and gone back to both
    // after the last item and after an exception, which then travels on to Proved.
    const TBookmark zpet = polozky->GetBookmark();
    try {
        for (polozky->First(); !polozky->Eof(); polozky->Next())
            out.push_back({TextPoleExportu(polozky, "BaUcet"), TextPoleExportu(polozky, "KodBanky"),
                           polozky->FieldByName(QStringLiteral("Castka"))->AsFloat(),
                           TextPoleExportu(polozky, "VarSym"), TextPoleExportu(polozky, "KonSym"),
                           TextPoleExportu(polozky, "SpecSym"), TextPoleExportu(polozky, "Zprava"),
                           TextPoleExportu(polozky, "Poznamka")});
    } catch (...) {
        polozky->GotoBookmark(zpet);
        polozky->EnableControls();
        throw;
    }
    if (polozky->BookmarkValid(zpet))
        polozky->GotoBookmark(zpet);
    polozky->EnableControls();
    return out;
}

// The own account's row of LFIRMAUC.DB as the export needs it.
struct TUcetHB {
    bool Nalezen = false;
    bool PouzivaHB = false;
    QString FormatHB;
    QString CestaProPP;
    QString CestaKeKomunikSW;
    THBParametry Parametry;
};

TUcetHB NajdiUcet(TTable *ucty, const QString &baUcet, const QString &kodBanky) {
    TUcetHB ucet;
    TLocateExParams p;
    // The same p goes to LocateExStart and LocateExEnd, so the end call has to follow a hit, a
    // miss and an exception alike. The fields are copied before it, while the found row is still
    // current.
    p.DropFilter = p.DropMasterSource = p.RestorePosition = true;
    try {
        if (LocateExStart(ucty, QStringLiteral("BaUcet;KodBanky"), QVariantList{baUcet, kodBanky}, p)) {
            ucet.Nalezen = true;
            ucet.PouzivaHB = ucty->FieldByName(QStringLiteral("PouzivaHB"))->AsBoolean();
            // Brought to the form that SouborFormatu compares exactly: " abo " becomes "ABO".
            ucet.FormatHB = TextPoleExportu(ucty, "FormatHB").trimmed().toUpper();
            ucet.CestaProPP = TextPoleExportu(ucty, "CestaProPP");
            ucet.CestaKeKomunikSW = TextPoleExportu(ucty, "CestaKeKomunikSW");
            THBParametry &h = ucet.Parametry;
            h.ZkrNazev = TextPoleExportu(ucty, "ZkrNazev");
            h.CisloKlienta = TextPoleExportu(ucty, "CisloKlienta");
            h.CisloPobocky = TextPoleExportu(ucty, "CisloPobocky");
            h.IntervalOd = TextPoleExportu(ucty, "IntervalOd");
            h.IntervalDo = TextPoleExportu(ucty, "IntervalDo");
            h.PevnaCastKlice = TextPoleExportu(ucty, "PevnaCastKlice");
            h.CisloStanice = TextPoleExportu(ucty, "CisloStanice");
            h.IdentPorizovatele = TextPoleExportu(ucty, "IdentPorizovatele");
        }
    } catch (...) {
        LocateExEnd(ucty, p);
        throw;
    }
    LocateExEnd(ucty, p);
    return ucet;
}

// The save dialog's filter and extension of a format.
struct TSouborFormatu {
    const char *Format;
    const char *Filtr;
    const char *Pripona;
};

// Formats in upper case, texts in UTF-8. ABO and ABOOL share a writer, because Proved sends
// whatever is neither MBEST nor CITIBANK to ExportABO; a new row needs its own branch there unless
// that writer suits it.
const TSouborFormatu kSouboryHB[] = {
    {"ABO", "Příkazy k úhradě ve formátu ABO (*.KPC *.kpc)", "KPC"},
    {"ABOOL", "Příkazy k úhradě ve formátu ABO (*.KPC *.kpc)", "KPC"},
    {"MBEST", "Příkazy k úhradě KB ve formátu MBEST (*.IKM *.ikm)", "IKM"},
    {"CITIBANK", "Příkazy k úhradě ve formátu CITIBANK (*.TXT *.txt)", "TXT"},
};

// The result points into the static table and is not to be freed. Null stands for a format without
// a row, an empty one included.
const TSouborFormatu *SouborFormatu(const QString &format) {
    for (const TSouborFormatu &s : kSouboryHB)
        if (format == QLatin1String(s.Format))
            return &s;
    return nullptr;
}

using TStav = TProtokolExportu::TStav;

TProtokolExportu Konec(TStav stav, const QString &zprava = QString()) {
    TProtokolExportu p;
    p.Stav = stav;
    p.Zprava = zprava;
    return p;
}

} // namespace

TProtokolExportu TExportPrikazu::Proved(TDotazyExportu &dotazy) {
    TTable *doklady = m_v.Doklady;
    const TDateTime dnes = m_v.Dnes;
    try {
        if (m_v.Polozky->IsEmpty())
            return Konec(TStav::Info,
                         QStringLiteral("Příkaz k úhradě neobsahuje žádnou položku, export nelze provést"));
        const QString baUcet = TextPoleExportu(doklady, "BaUcet");
        const QString kodBanky = TextPoleExportu(doklady, "KodBanky");
        const TUcetHB ucet = NajdiUcet(m_v.Ucty, baUcet, kodBanky);
        // An account that was not found has PouzivaHB false as well, so Nalezen must be tested
        // too; the missing account gets its own state below, after the questions about the date.
        if (ucet.Nalezen && !ucet.PouzivaHB)
            return Konec(TStav::Info,
                         QStringLiteral("Není nastaveno použití bankovního účtu %1 pro homebanking. Vyplňte "
                                        "parametry pro homebanking v nastavení %2 a zašrtněte, že se má účet "
                                        "používat pro homebanking.")
                             .arg(TextPoleExportu(doklady, "NazevUctu"), NazevUJ(2)));
        const TDateTime splatnost = doklady->FieldByName(QStringLiteral("DatumSpl"))->AsDateTime();
        if (splatnost < dnes &&
            !dotazy.Pokracovat(QStringLiteral("Datum splatnosti je již prošlé. Pokračovat v exportu?")))
            return Konec(TStav::Zruseno);
        // The limit is 18:00, as 0.75 of a day. Half a millisecond is taken off because a time
        // held as a fraction may fall just short: 18:00 stored as 0.7499999999 still counts, while
        // 17:59:59 (about 0.749988) does not.
        if (kodBanky == QLatin1String("0300") && splatnost.days() == dnes.days() &&
            m_v.Nyni - dnes >= 0.75 - 0.5 / TDateTime::MSecsPerDay &&
            !dotazy.Pokracovat(
                QStringLiteral("Příkaz k úhradě s dnešním datem splatnosti již patrně nebude bankou "
                               "akceptován. Pokračovat v exportu?")))
            return Konec(TStav::Zruseno);
        if (!ucet.Nalezen)
            return Konec(TStav::ChybiUcet,
                         QStringLiteral("V seznamu bankovních účtů není uveden účet %1/%2. Zadejte účet v "
                                        "nastavení %3.")
                             .arg(baUcet, kodBanky, NazevUJ(2)));
        const TSouborFormatu *soubor = SouborFormatu(ucet.FormatHB);
        // Tested before the items are read and the number is asked for, so the user answers no
        // question for a format that cannot be written.
        if (!soubor)
            return Konec(
                TStav::Info,
                QStringLiteral("Export příkazu k úhradě ve formátu %1 není podporován.").arg(ucet.FormatHB));
        THBPrikaz prikaz;
        prikaz.DoklCislo = TextPoleExportu(doklady, "DoklCislo");
        prikaz.DatumSpl = splatnost;
        prikaz.BaUcet = baUcet;
        prikaz.KodBanky = kodBanky;
        prikaz.Mena = TextPoleExportu(doklady, "Mena");
        prikaz.Inkaso = doklady->FieldByName(QStringLiteral("Inkaso"))->AsBoolean();
        const std::vector<THBPolozka> seznam = CtiPolozky(m_v.Polozky);
        THBVysledek vysledek;
        if (ucet.FormatHB == QLatin1String("MBEST")) {
            const std::optional<int> poradi =
                dotazy.Cislo(QStringLiteral("Pořadí příkazu k úhradě v rámci dne (1..99)"));
            if (!poradi)
                return Konec(TStav::Zruseno);
            vysledek = ExportMBEST(prikaz, seznam, ucet.Parametry, dnes, *poradi);
        } else if (ucet.FormatHB == QLatin1String("CITIBANK")) {
            vysledek = ExportCITIBANK(prikaz, seznam);
        } else {
            // Stays empty for banks other than 0100, and also when the question is cancelled;
            // unlike the MBEST branch, a cancel does not end the run here, and ExportABO receives
            // the empty value.
            std::optional<int> cislo;
            if (kodBanky == QLatin1String("0100"))
                cislo = dotazy.Cislo(
                    QStringLiteral("Číslo účetního souboru (pořadí příkazu k úhradě v rámci dne)"));
            vysledek = ExportABO(prikaz, seznam, ucet.Parametry, dnes, cislo);
        }
        // A refusal by the writer is shown as information with the writer's own message, not as an
        // error.
        if (!vysledek.Ok)
            return Konec(TStav::Info, vysledek.Zprava);
        TProtokolExportu p = Konec(TStav::Hotovo);
        p.Text = vysledek.Text;
        p.Pripona = QLatin1String(soubor->Pripona);
        p.Filtr = QString::fromUtf8(soubor->Filtr);
        p.CestaProPP = ucet.CestaProPP;
        p.CestaKeKomunikSW = ucet.CestaKeKomunikSW;
        return p;
    } catch (const Exception &e) {
        // Exceptions derived from Exception become a result with the state Chyba; other types pass
        // through to the caller.
        return Konec(TStav::Chyba,
                     QStringLiteral("Chyba při exportu: %1. Export nebyl proveden.").arg(e.Message()));
    }
}

// On 5 March, order 12 with the extension KPC gives "050312.KPC". The cleaning runs over the
// joined name, so it also covers characters that come from the order's number.
QString TExportPrikazu::NavrhSouboru(const QString &pripona) const {
    return RemoveBadFileChars(m_v.Dnes.toDate().toString(QStringLiteral("ddMM")) +
                              TextPoleExportu(m_v.Doklady, "DoklCislo") + u'.' + pripona);
}

// The text is turned into the homebanking encoding only here; until then it is Unicode. Errors of
// the write are not caught and reach the caller.
void TExportPrikazu::Uloz(const QString &soubor, const QString &text) {
    SaveBytesToFile(soubor, KodovaniHomebankingu().encode(text));
}
