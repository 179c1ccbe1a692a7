// The tracked-period dialog over a sample firm with double entry (its second quarter chosen),
// the maintenance dialog, and the progress and protocol window after a run over the program data
// and that firm: its protocol page and its list of items with their results; the question for
// the password of a protected table.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCSledovaneObdobi.h"
#include "maintenance/FormPrgsUdrzba.h"
#include "maintenance/FormPswd.h"
#include "maintenance/FormUdrzba.h"
#include "maintenance/UdrzbaItems.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Passwords.h"
#include "system/Firmy.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

namespace {

// Makes four pictures from one connected firm. The dialogs are shown as windows of their own, with
// no workspace frame around them, and each sits in its own block so that it is closed before the
// next is created. A failed picture does not stop the later ones.
bool SaveMaintenance(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    {
        TTable settings;
        ShotEditSettings(settings, s);
        // The period must be in the settings before the firm is opened and before the dialog reads
        // it with NactiObdobi.
        settings.FieldByName(QStringLiteral("SledovaneObdobiOd"))
            ->SetAsDateTime(TDateTime::encodeDate(2024, 4, 1));
        settings.FieldByName(QStringLiteral("SledovaneObdobiDo"))
            ->SetAsDateTime(TDateTime::encodeDate(2024, 6, 30));
        settings.Post();
    }
    ShotRows(
        s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
        {{"P", "Hlavní pokladna", "P", "P0003", "CZK"}, {"ID", "Interní doklady", "ID", "ID0002", "CZK"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
             {{"TRZ", "Tržby za výrobky", "P", "01"}, {"MAT", "Nákup materiálu", "V", "02"}});
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
             {{"211100", "Pokladna", "A"},
              {"601100", "Tržby za výrobky", "V"},
              {"501100", "Spotřeba materiálu", "N"}});
    // The first document is dated in March, before the tracked quarter, and the other two in May,
    // within it. The next numbers P0003 and ID0002 above follow from these rows.
    ShotRows(cs, "CDENIK.DB",
             {"DoklRada", "DoklCislo", "Klic", "Poradi", "Doklad", "KdyUcPripad", "Agenda", "Druh", "Text",
              "UcetMD", "UcetD", "SmerPlatby", "Celkem"},
             {{"P", "0001", "0", "0", "P0001", "4.3.2024", "P", "TRZ", "Prodej stolu", "211100", "601100",
               "P", "12000"},
              {"P", "0002", "0", "0", "P0002", "7.5.2024", "P", "MAT", "Dubová prkna", "501100", "211100",
               "V", "3180"},
              {"ID", "0001", "0", "0", "ID0001", "6.5.2024", "ID", "MAT", "Spotřeba prken", "501100",
               "211100", "V", "2100"}});
    if (!sample.Open())
        return false;
    TdmC *c = ShotConnectModuleC(unit, "tracked-period.png");
    if (!c)
        return false;

    bool ok = true;
    {
        auto *dialog = CreateForm<TfmCSledovaneObdobi>();
        // Loads the period into the dialog before it is shown, so the picture has the dates filled
        // in.
        dialog->NactiObdobi();
        dialog->show();
        ok = ShotSave(dialog, out + QStringLiteral("/tracked-period.png")) && ok;
        dialog->CloseForm();
    }
    {
        auto *dialog = CreateForm<TfmUdrzba>();
        dialog->show();
        ok = ShotSave(dialog, out + QStringLiteral("/maintenance-dialog.png")) && ok;
        dialog->CloseForm();
    }
    {
        // The items are created with new and handed to this list, and nothing here deletes them.
        // The list is declared before the window and stays alive for the whole run.
        TUdrzbaItems items(true);
        items.Add(new TUdrzbaDataPrgItem);
        // The firm's item takes its identity from the sample record, so the run works on the unit
        // made above.
        items.Add(new TUdrzbaFirmaItem(sample.Firma().ID(), sample.Firma().Oznaceni, unit, unit));
        TUdrzbaOptions options;
        // All four kinds of work are switched on, which gives the protocol something to say about
        // each.
        options.RepairTables = options.RemoveOrphans = options.Calculations = options.CheckRecords = true;
        auto *window = CreateForm<TfmPrgsUdrzba>();
        window->Prepare(items, options, false);
        window->resize(640, 560);
        window->show();
        // Prepare has to come first, as it hands over the items and options. The run is finished
        // when the call returns, so the next line already draws the completed protocol.
        window->RunMaintenance();
        ok = ShotSave(window, out + QStringLiteral("/maintenance-protocol.png")) && ok;
        // The second picture reuses the same finished run: only the page and the selected line
        // change. Index 1 is the second top-level line of the list.
        window->PageControl1()->setCurrentIndex(0);
        window->lbObsah()->setCurrentItem(window->lbObsah()->topLevelItem(1));
        ok = ShotSave(window, out + QStringLiteral("/maintenance-run.png")) && ok;
        window->CloseForm();
    }
    QApplication::processEvents();
    // Follows the processing of events, so the closed windows are dealt with while the module is
    // still connected.
    c->Disconnect();
    return ok;
}

// The password dialog of the table check, a password half typed.
bool SaveTablePassword(const QString &out) {
    // Needs no firm or unit: the dialog gets the table's name and the checksum of a password, not
    // the password itself. The text typed in is shorter than that password.
    auto *dialog = CreateForm<TFormPswd>();
    dialog->Prepare(QStringLiteral("FAKTURY"), {QString()}, PxPasswordChecksum(QStringLiteral("Heslo123")));
    // The field is found by its object name, which must stay Edit1 in the form for this to work.
    dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("Hesl"));
    dialog->show();
    const bool ok = ShotSave(dialog, out + QStringLiteral("/table-password.png"));
    dialog->CloseForm();
    // The dialog is deleted here directly, after it is closed and the picture has been written.
    delete dialog;
    return ok;
}

} // namespace

bool SaveMaintenanceShots(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    // The result is stored first, so the password dialog is drawn even if the maintenance pictures
    // fail.
    const bool ok = SaveMaintenance(out, makeGlobalFolders);
    return SaveTablePassword(out) && ok;
}
