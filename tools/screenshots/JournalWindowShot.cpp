// The journal window over a sample firm with double entry (the series tree, the detail with the
// accounts and the grid whose documents alternate grey), and over a household (its own read-only
// detail box and the main rows grey).

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCDenik.h"
#include "forms/FormsHost.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "system/Firmy.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>

namespace {

// Draws one journal picture from a firm built anew on each call. The flag domacnost changes only
// the firm's record; the registers and journal rows are the same in both pictures, so the
// differences between them come from the organisation type. The name picture serves both as the
// file name and as the label handed to the connecting helper.
bool SaveJournal(const QString &out, const char *picture, void (*makeGlobalFolders)(const QString &root),
                 bool domacnost) {
    TShotFirm sample(makeGlobalFolders);
    if (domacnost) {
        // The record must be complete before MakeUnit, which uses it to make the unit.
        TBoFirma &firma = sample.Firma();
        firma.Oznaceni = firma.Nazev = QStringLiteral("Rodina Nováková");
        firma.Adresar = QStringLiteral("novakovi");
        firma.TypOrganizace = QStringLiteral("H");
    }
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    // The next numbers continue the journal below: P0004 after three cash documents, B0002 after
    // one statement and ID0003 after two internal documents.
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"P", "Hlavní pokladna", "P", "P0004", "CZK"},
              {"B", "Běžný účet", "B", "B0002", "CZK"},
              {"ID", "Interní doklady", "ID", "ID0003", "CZK"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
             {{"TRZ", "Tržby za výrobky", "P", "01"}, {"MAT", "Nákup materiálu", "V", "02"}});
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
             {{"211100", "Pokladna", "A"},
              {"221100", "Běžný účet", "A"},
              {"601100", "Tržby za výrobky", "V"},
              {"501100", "Spotřeba materiálu", "N"}});
    // P0001 appears twice with the same number and key, and only Poradi tells its rows apart: 0
    // for the sale of 12000 and 1 for the delivery of 500. It is the one document with more than
    // one row, which the shading by documents and of main rows needs to be visible.
    ShotRows(cs, "CDENIK.DB",
             {"DoklRada", "DoklCislo", "Klic", "Poradi", "Doklad", "KdyUcPripad", "Agenda", "Druh", "Text",
              "UcetMD", "UcetD", "SmerPlatby", "Sloupec", "Celkem", "Stredisko"},
             {{"B", "0001", "1", "0", "B0001", "5.3.2024", "B", "TRZ", "Úhrada faktury 2024015", "221100",
               "601100", "P", "01", "18400", "D1"},
              {"ID", "0001", "0", "0", "ID0001", "6.3.2024", "ID", "MAT", "Spotřeba prken", "501100",
               "211100", "V", "02", "2100", "D1"},
              {"ID", "0002", "0", "0", "ID0002", "8.3.2024", "ID", "MAT", "Lepidlo a šrouby", "501100",
               "211100", "V", "02", "640", "D1"},
              {"P", "0001", "0", "0", "P0001", "4.3.2024", "P", "TRZ", "Prodej stolu", "211100", "601100",
               "P", "01", "12000", "D1"},
              {"P", "0001", "0", "1", "P0001", "4.3.2024", "P", "TRZ", "Prodej stolu - doprava", "211100",
               "601100", "P", "01", "500", "D1"},
              {"P", "0002", "0", "0", "P0002", "7.3.2024", "P", "MAT", "Dubová prkna", "501100", "211100",
               "V", "02", "3180", "D1"},
              {"P", "0003", "0", "0", "P0003", "12.3.2024", "P", "TRZ", "Oprava židlí", "211100", "601100",
               "P", "01", "2400", "D1"}});

    bool ok = sample.Open();
    if (!ok)
        return false;
    TdmC *c = ShotConnectModuleC(unit, picture);
    if (!c)
        return false;

    QMainWindow frame;
    ShotWorkspace(frame, QSize(980, 520));
    {
        auto *window = CreateForm<TfmCDenik>();
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(960, 500);
        }
        window->SetViewMode(5);
        // Node 0 is the first one in the tree, so the journal is not narrowed to a later node.
        window->twNavig()->setCurrentItem(window->NodeAt(0));
        // The selection is moved to the second row after the node is chosen, leaving the first row
        // unselected.
        c->taDenik->First();
        c->taDenik->Next();
        window->FDBGrid1()->setFocus();
        // The picture is saved before ok is tested, and the cleanup below runs whether or not the
        // saving succeeded.
        ok = ShotSave(&frame, out + u'/' + QLatin1String(picture)) && ok;
        window->CloseForm();
        QApplication::processEvents();
    }
    // The host must drop the workspace before the local frame is destroyed.
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}

} // namespace

bool SaveJournalWindows(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    // The first result is kept aside so that the household picture is made even when this one
    // fails. The two runs share nothing but the output folder, because each builds and disconnects
    // its own data.
    bool ok = SaveJournal(out, "journal-window.png", makeGlobalFolders, false);
    return SaveJournal(out, "journal-window-household.png", makeGlobalFolders, true) && ok;
}
