// The homebanking export of the payment-orders window: the checks of the order and its own
// account, the writer of the account's format, the save dialog and the bank's communication
// program. The order and its items are only read.

#include "accounting/DmC.h"
#include "agendas/ExportPrikazu.h"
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

// A null dataset counts as not being edited, so ExportHB tries to post only a record that is
// really in edit or insert.
bool EditujeExport(const TDataSet *dataSet) {
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// The items linked to the order for the export; their index, master link and current item are
// put back however the export ends.
class TPolozkyPrikazu {
public:
    // The present index, master and master fields are copied in the initialiser list, before the
    // body changes them. The table is held by a plain pointer, so it must outlive this object.
    TPolozkyPrikazu(TTable *polozky, TDataSource *prikazy)
        : m_polozky(polozky), m_index(polozky->IndexName()), m_master(polozky->MasterSource()),
          m_masterFields(polozky->MasterFields()) {
        // Remembers the current item by its whole key. For an empty table m_klic stays empty, and
        // the destructor then looks for no row.
        if (!polozky->IsEmpty())
            m_klic = {polozky->FieldByName(QStringLiteral("DoklRada"))->AsVariant(),
                      polozky->FieldByName(QStringLiteral("DoklCislo"))->AsVariant(),
                      polozky->FieldByName(QStringLiteral("Klic"))->AsVariant()};
        // From here the table shows just the items whose DoklRada and DoklCislo match the current
        // row of the orders, whichever page or index the window had on before.
        Nastav(QString(), prikazy, QStringLiteral("DoklRada;DoklCislo"));
    }
    ~TPolozkyPrikazu() {
        // An exception leaving a destructor would end the program, so a failed restoration is only
        // logged. The link goes back first and the row is sought afterwards, because the relinking
        // moves the current record.
        try {
            Nastav(m_index, m_master, m_masterFields);
            if (!m_klic.isEmpty())
                m_polozky->Locate(QStringLiteral("DoklRada;DoklCislo;Klic"), m_klic);
        } catch (const std::exception &e) {
            qCWarning(lcAgendas) << "the items' link after the export:" << e.what();
        }
    }
    // A copy would put the link back a second time, at a moment nobody expects.
    TPolozkyPrikazu(const TPolozkyPrikazu &) = delete;
    TPolozkyPrikazu &operator=(const TPolozkyPrikazu &) = delete;

private:
    // The old master is detached first and the new one attached last, so the index and the fields
    // are never changed under a live link. A null master leaves the table unlinked.
    void Nastav(const QString &index, TDataSource *master, const QString &fields) {
        m_polozky->SetMasterSource(nullptr);
        m_polozky->SetIndexName(index);
        m_polozky->SetMasterFields(fields);
        if (master)
            m_polozky->SetMasterSource(master);
    }

    TTable *m_polozky;
    QString m_index;
    // Turns null by itself if the data source is destroyed during the export, and the destructor
    // then attaches nothing instead of a dangling source.
    QPointer<TDataSource> m_master;
    QString m_masterFields;
    QVariantList m_klic;
};

// The export's questions in the window's boxes.
class TDotazyOkna : public TDotazyExportu {
public:
    bool Pokracovat(const QString &text) override {
        return MsgWarning(kTitulekExportuHB, text, mb::YESNO) == IDYES;
    }
    // The box starts with 1. Any end other than OK gives nullopt, which keeps a cancelled question
    // apart from a number that was entered.
    std::optional<int> Cislo(const QString &text) override {
        int hodnota = 1;
        if (AskValue(QStringLiteral("Zadejte"), MsgDlgButton(mbOK) | MsgDlgButton(mbCancel), mbOK, mbCancel,
                     text, hodnota) != mrOk)
            return std::nullopt;
        return hodnota;
    }
};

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
    // The order is posted before its items, and a post that fails ends the export. Both posts come
    // before the relinking below, so that the guard notes the key of a stored item and does not
    // move a table with a pending edit.
    if (EditujeExport(doklady) && !PostWithMessage(doklady))
        return;
    if (EditujeExport(polozky) && !PostWithMessage(polozky))
        return;
    // It must stay a named local: the link then lasts through the whole of ExportujPrikaz, save
    // dialog included, and is undone on return or exception. An unnamed temporary would be undone
    // at the end of its own statement.
    const TPolozkyPrikazu vazba(polozky, DokladySource());
    ExportujPrikaz();
}

void TfmCPrevPrik::ExportujPrikaz() {
    TdmL *l = dmL();
    if (!l)
        return;
    TExportPrikazuVstup vstup;
    vstup.Doklady = DokladyTable();
    vstup.Polozky = PolozkyTable();
    vstup.Ucty = l->taFirmaUct;
    vstup.Dnes = TDateTime::today();
    vstup.Nyni = TDateTime::now();
    TExportPrikazu vyvoz(vstup);
    TDotazyOkna dotazy;
    const TProtokolExportu protokol = vyvoz.Proved(dotazy);
    using TStav = TProtokolExportu::TStav;
    // Only Hotovo goes on to saving; the other states return here, Zruseno without a message.
    // There is no default branch, so a newly added state needs its own case, or it would fall
    // through to UlozExport.
    switch (protokol.Stav) {
    case TStav::Hotovo:
        break;
    case TStav::Zruseno:
        return;
    case TStav::Info:
        MsgInfo(kTitulekExportuHB, protokol.Zprava);
        return;
    case TStav::Chyba:
        MsgError(kTitulekExportuHB, protokol.Zprava);
        return;
    case TStav::ChybiUcet:
        MsgError(kTitulekExportuHB, protokol.Zprava);
        ZobrazNastaveniFirmy();
        return;
    }
    UlozExport(vyvoz, protokol);
}

void TfmCPrevPrik::UlozExport(const TExportPrikazu &vyvoz, const TProtokolExportu &protokol) {
    try {
        QFileDialog &dialog = *SaveDialog1();
        dialog.setNameFilters({protokol.Filtr, QStringLiteral("Všechny soubory (*)")});
        dialog.setDefaultSuffix(protokol.Pripona);
        // A folder given in the protocol wins over the folder of the last export. When both are
        // empty, the dialog keeps the directory it already has.
        const QString slozka = !protokol.CestaProPP.trimmed().isEmpty()
                                   ? AddBackslash(ExpandLongPath(protokol.CestaProPP))
                                   : ExpandLongPath(m_exportDir);
        if (!slozka.isEmpty())
            dialog.setDirectory(slozka);
        dialog.selectFile(vyvoz.NavrhSouboru(protokol.Pripona));
        if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const QString soubor = dialog.selectedFiles().constFirst();
        const QString nativni = QDir::toNativeSeparators(soubor);
        // Any answer but Yes ends the whole export: the file stays as it was and the dialog does
        // not come back for another name.
        if (QFileInfo::exists(soubor) &&
            MsgQuestion(kTitulekExportuHB, QStringLiteral("Soubor %1 již existuje, přepsat?").arg(nativni),
                        mb::YESNO) != IDYES)
            return;
        TExportPrikazu::Uloz(soubor, protokol.Text);
        // Remembered only after the write, so a cancelled or failed save leaves the previous
        // folder in place.
        m_exportDir = QDir::toNativeSeparators(QFileInfo(soubor).absolutePath());
        const QString hotovo =
            QStringLiteral("Export příkazu k úhradě do souboru %1 byl proveden.").arg(nativni);
        const QString program = protokol.CestaKeKomunikSW.trimmed();
        // The program is started only if its expanded path is an existing file. With an empty or
        // stale path the export still counts as done, and the plain message is shown.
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
