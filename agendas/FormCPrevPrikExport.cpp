// The homebanking export of the payment-orders window: the checks of the order and its own
// account, the writer of the account's format, the save dialog and the bank's communication
// program. The order and its items are only read.

#include "accounting/DmC.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/Homebanking.h"
#include "agendas/HomebankingPrikazy.h"
#include "agendas/Logging.h"
#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/ExternalPrograms.h"
#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "registers/DmL.h"
#include "registers/LFormulare.h"
#include "system/AgendaHelpers.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

namespace {

const QString kTitulekExportuHB = QStringLiteral("Příkazy k úhradě");

QString TextPoleExportu(const TDataSet *dataSet, const char *field) {
    const TField *f = dataSet ? dataSet->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString() : QString();
}

bool EditujeExport(const TDataSet *dataSet) {
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// The items linked to the order for the export; their index, master link and current item are
// put back however the export ends.
class TPolozkyPrikazu {
public:
    TPolozkyPrikazu(TTable *polozky, TDataSource *prikazy)
        : m_polozky(polozky), m_index(polozky->IndexName()), m_master(polozky->MasterSource()),
          m_masterFields(polozky->MasterFields()) {
        if (!polozky->IsEmpty())
            m_klic = {polozky->FieldByName(QStringLiteral("DoklRada"))->AsVariant(),
                      polozky->FieldByName(QStringLiteral("DoklCislo"))->AsVariant(),
                      polozky->FieldByName(QStringLiteral("Klic"))->AsVariant()};
        Nastav(QString(), prikazy, QStringLiteral("DoklRada;DoklCislo"));
    }
    ~TPolozkyPrikazu() {
        try {
            Nastav(m_index, m_master, m_masterFields);
            if (!m_klic.isEmpty())
                m_polozky->Locate(QStringLiteral("DoklRada;DoklCislo;Klic"), m_klic);
        } catch (const std::exception &e) {
            qCWarning(lcAgendas) << "the items' link after the export:" << e.what();
        }
    }
    TPolozkyPrikazu(const TPolozkyPrikazu &) = delete;
    TPolozkyPrikazu &operator=(const TPolozkyPrikazu &) = delete;

private:
    void Nastav(const QString &index, TDataSource *master, const QString &fields) {
        m_polozky->SetMasterSource(nullptr);
        m_polozky->SetIndexName(index);
        m_polozky->SetMasterFields(fields);
        if (master)
            m_polozky->SetMasterSource(master);
    }

    TTable *m_polozky;
    QString m_index;
    QPointer<TDataSource> m_master;
    QString m_masterFields;
    QVariantList m_klic;
};

// The items of the order in the order of their key, read with the controls disabled; the current
// item stays.
std::vector<THBPolozka> CtiPolozky(TTable *polozky) {
    std::vector<THBPolozka> out;
    polozky->DisableControls();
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
    p.DropFilter = p.DropMasterSource = p.RestorePosition = true;
    try {
        if (LocateExStart(ucty, QStringLiteral("BaUcet;KodBanky"), QVariantList{baUcet, kodBanky}, p)) {
            ucet.Nalezen = true;
            ucet.PouzivaHB = ucty->FieldByName(QStringLiteral("PouzivaHB"))->AsBoolean();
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

bool AnoExportu(int odpoved) {
    return odpoved == IDYES;
}

// The save dialog's filter and extension of a format.
struct TSouborFormatu {
    const char *Format;
    const char *Filtr;
    const char *Pripona;
};

const TSouborFormatu kSouboryHB[] = {
    {"ABO", "Příkazy k úhradě ve formátu ABO (*.KPC *.kpc)", "KPC"},
    {"ABOOL", "Příkazy k úhradě ve formátu ABO (*.KPC *.kpc)", "KPC"},
    {"MBEST", "Příkazy k úhradě KB ve formátu MBEST (*.IKM *.ikm)", "IKM"},
    {"CITIBANK", "Příkazy k úhradě ve formátu CITIBANK (*.TXT *.txt)", "TXT"},
};

const TSouborFormatu *SouborFormatu(const QString &format) {
    for (const TSouborFormatu &s : kSouboryHB)
        if (format == QLatin1String(s.Format))
            return &s;
    return nullptr;
}

} // namespace

void TfmCPrevPrik::ExportHB() {
    // The command may come by a key or a script while the button is hidden: the right is asked
    // here, not only by the button's visibility.
    if (!PravoHB()) {
        MsgError(kTitulekExportuHB,
                 QStringLiteral("Nemáte oprávnění exportovat příkazy k úhradě pro homebanking."));
        return;
    }
    TTable *doklady = DokladyTable();
    TTable *polozky = PolozkyTable();
    if (!doklady || !polozky || !doklady->Active() || doklady->IsEmpty())
        return;
    if (EditujeExport(doklady) && !PostWithMessage(doklady))
        return;
    if (EditujeExport(polozky) && !PostWithMessage(polozky))
        return;
    const TPolozkyPrikazu vazba(polozky, DokladySource());
    ExportujPrikaz();
}

void TfmCPrevPrik::ExportujPrikaz() {
    TTable *doklady = DokladyTable();
    TTable *polozky = PolozkyTable();
    TdmL *l = dmL();
    if (!l)
        return;
    QString text;
    QString pripona;
    QString filtr;
    TUcetHB ucet;
    try {
        if (polozky->IsEmpty()) {
            MsgInfo(kTitulekExportuHB,
                    QStringLiteral("Příkaz k úhradě neobsahuje žádnou položku, export nelze provést"));
            return;
        }
        const QString baUcet = TextPoleExportu(doklady, "BaUcet");
        const QString kodBanky = TextPoleExportu(doklady, "KodBanky");
        ucet = NajdiUcet(l->taFirmaUct, baUcet, kodBanky);
        if (ucet.Nalezen && !ucet.PouzivaHB) {
            MsgInfo(kTitulekExportuHB,
                    QStringLiteral("Není nastaveno použití bankovního účtu %1 pro homebanking. Vyplňte "
                                   "parametry pro homebanking v nastavení %2 a zašrtněte, že se má účet "
                                   "používat pro homebanking.")
                        .arg(TextPoleExportu(doklady, "NazevUctu"), NazevUJ(2)));
            return;
        }
        const TDateTime splatnost = doklady->FieldByName(QStringLiteral("DatumSpl"))->AsDateTime();
        const TDateTime dnes = TDateTime::today();
        if (splatnost < dnes &&
            !AnoExportu(MsgWarning(kTitulekExportuHB,
                                   QStringLiteral("Datum splatnosti je již prošlé. Pokračovat v exportu?"),
                                   mb::YESNO)))
            return;
        if (kodBanky == QLatin1String("0300") && splatnost.days() == dnes.days() &&
            TDateTime::now() - dnes >= 0.75 - 0.5 / TDateTime::MSecsPerDay &&
            !AnoExportu(MsgWarning(
                kTitulekExportuHB,
                QStringLiteral("Příkaz k úhradě s dnešním datem splatnosti již patrně nebude bankou "
                               "akceptován. Pokračovat v exportu?"),
                mb::YESNO)))
            return;
        if (!ucet.Nalezen) {
            MsgError(kTitulekExportuHB,
                     QStringLiteral("V seznamu bankovních účtů není uveden účet %1/%2. Zadejte účet v "
                                    "nastavení %3.")
                         .arg(baUcet, kodBanky, NazevUJ(2)));
            ZobrazNastaveniFirmy();
            return;
        }
        const TSouborFormatu *soubor = SouborFormatu(ucet.FormatHB);
        if (!soubor) {
            MsgInfo(
                kTitulekExportuHB,
                QStringLiteral("Export příkazu k úhradě ve formátu %1 není podporován.").arg(ucet.FormatHB));
            return;
        }
        THBPrikaz prikaz;
        prikaz.DoklCislo = TextPoleExportu(doklady, "DoklCislo");
        prikaz.DatumSpl = splatnost;
        prikaz.BaUcet = baUcet;
        prikaz.KodBanky = kodBanky;
        prikaz.Mena = TextPoleExportu(doklady, "Mena");
        prikaz.Inkaso = doklady->FieldByName(QStringLiteral("Inkaso"))->AsBoolean();
        const std::vector<THBPolozka> seznam = CtiPolozky(polozky);
        THBVysledek vysledek;
        if (ucet.FormatHB == QLatin1String("MBEST")) {
            int poradi = 1;
            if (AskValue(QStringLiteral("Zadejte"), MsgDlgButton(mbOK) | MsgDlgButton(mbCancel), mbOK,
                         mbCancel, QStringLiteral("Pořadí příkazu k úhradě v rámci dne (1..99)"),
                         poradi) != mrOk)
                return;
            vysledek = ExportMBEST(prikaz, seznam, ucet.Parametry, dnes, poradi);
        } else if (ucet.FormatHB == QLatin1String("CITIBANK")) {
            vysledek = ExportCITIBANK(prikaz, seznam);
        } else {
            std::optional<int> cislo;
            if (kodBanky == QLatin1String("0100")) {
                int hodnota = 1;
                if (AskValue(QStringLiteral("Zadejte"), MsgDlgButton(mbOK) | MsgDlgButton(mbCancel), mbOK,
                             mbCancel,
                             QStringLiteral("Číslo účetního souboru (pořadí příkazu k úhradě v rámci dne)"),
                             hodnota) == mrOk)
                    cislo = hodnota;
            }
            vysledek = ExportABO(prikaz, seznam, ucet.Parametry, dnes, cislo);
        }
        if (!vysledek.Ok) {
            MsgInfo(kTitulekExportuHB, vysledek.Zprava);
            return;
        }
        text = vysledek.Text;
        pripona = QLatin1String(soubor->Pripona);
        filtr = QString::fromUtf8(soubor->Filtr);
    } catch (const Exception &e) {
        MsgError(kTitulekExportuHB,
                 QStringLiteral("Chyba při exportu: %1. Export nebyl proveden.").arg(e.Message()));
        return;
    }

    try {
        QFileDialog &dialog = *SaveDialog1();
        dialog.setNameFilters({filtr, QStringLiteral("Všechny soubory (*)")});
        dialog.setDefaultSuffix(pripona);
        const QString slozka = !ucet.CestaProPP.trimmed().isEmpty()
                                   ? AddBackslash(ExpandLongPath(ucet.CestaProPP))
                                   : ExpandLongPath(m_exportDir);
        if (!slozka.isEmpty())
            dialog.setDirectory(slozka);
        dialog.selectFile(RemoveBadFileChars(TDateTime::today().toDate().toString(QStringLiteral("ddMM")) +
                                             TextPoleExportu(doklady, "DoklCislo") + u'.' + pripona));
        if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const QString soubor = dialog.selectedFiles().constFirst();
        const QString nativni = QDir::toNativeSeparators(soubor);
        if (QFileInfo::exists(soubor) &&
            !AnoExportu(MsgQuestion(kTitulekExportuHB,
                                    QStringLiteral("Soubor %1 již existuje, přepsat?").arg(nativni),
                                    mb::YESNO)))
            return;
        // Written beside the old file and renamed over it: a failed write leaves the old one.
        SaveBytesToFile(soubor, KodovaniHomebankingu().encode(text));
        m_exportDir = QDir::toNativeSeparators(QFileInfo(soubor).absolutePath());
        const QString hotovo =
            QStringLiteral("Export příkazu k úhradě do souboru %1 byl proveden.").arg(nativni);
        const QString program = ucet.CestaKeKomunikSW.trimmed();
        if (!program.isEmpty() && QFileInfo(ExpandLongPath(program)).isFile()) {
            MsgInfo(kTitulekExportuHB, hotovo + QStringLiteral(" Spustí se komunikační program"));
            QString chyba;
            if (!StartUserProgram(program, chyba))
                MsgError(kTitulekExportuHB, QStringLiteral("Chyba při uložení souboru: ") + chyba);
        } else {
            MsgInfo(kTitulekExportuHB, hotovo);
        }
    } catch (const Exception &e) {
        MsgError(kTitulekExportuHB, QStringLiteral("Chyba při uložení souboru: ") + e.Message());
    }
}
