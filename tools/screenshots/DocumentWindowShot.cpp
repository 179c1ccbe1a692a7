// The document window pattern on its proving cash window, over a sample firm with double entry:
// the series tree with a cash desk selected, the list of its documents and the posting tab, whose
// icon says that the current document is posted.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "forms/FormsHost.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "tests/agendas/ZkusebniOkna.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>

// Fills a temporary firm with two cash series and three documents, opens it and saves one picture
// of the trial cash window. The rows have to be in the tables before the firm is opened, and
// module C is connected before the window is created, because the window shows that module's
// table. Choosing the series and then the record settles what the list and the posting tab
// display. At the end the window is closed first, then the workspace is given up and the module
// disconnected.
bool SaveDocumentWindow(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"P", "Hlavní pokladna", "P", "P0004", "CZK", "211100"},
              {"PV", "Valutová pokladna", "P", "PV0001", "CZK", "211200"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby"},
             {{"TRZ", "Tržby za výrobky", "P"}, {"MAT", "Nákup materiálu", "V"}});
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
             {{"211100", "Pokladna", "A"},
              {"601100", "Tržby za výrobky", "V"},
              {"501100", "Spotřeba materiálu", "N"}});
    // The three documents differ in Uctovano: A, R and N. The second series, PV, has no documents,
    // so its next number is still PV0001.
    ShotRows(cs, "CPOKL.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Text",
              "Castka", "CastkaVlastni", "UcetMD", "UcetD", "ZpusobUctovani", "Uctovano"},
             {{"P", "0001", "P0001", "4.3.2024", "4.3.2024", "P", "TRZ", "Prodej stolu", "12500", "12500",
               "211100", "601100", "A", "A"},
              {"P", "0002", "P0002", "7.3.2024", "7.3.2024", "V", "MAT", "Dubová prkna", "3180", "3180",
               "501100", "211100", "A", "R"},
              {"P", "0003", "P0003", "12.3.2024", "12.3.2024", "P", "TRZ", "Oprava židlí", "2400", "2400",
               "211100", "601100", "N", "N"}});

    bool ok = sample.Open();
    if (!ok)
        return false;
    TdmC *c = ShotConnectModuleC(unit, "document-window.png");
    if (!c)
        return false;

    QMainWindow frame;
    ShotWorkspace(frame, QSize(960, 520));
    {
        auto *window = CreateForm<TfmZkusPokladna>();
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(940, 500);
        }
        window->SetViewMode(5);
        window->twNavig()->setCurrentItem(window->NodeAt(1));
        // The first document is the one with A in Uctovano. Last() would stop at P0003, which has
        // N, and the tab's icon would no longer show a posted document.
        c->taPokladna->First();
        window->FDBGrid1()->setFocus();
        // A negative index means the posting tab has no icon; the picture is then not saved and
        // the result is false.
        ok = window->TabImageIndex(window->ZalozkaZauctovani()) >= 0 &&
             ShotSave(&frame, out + QStringLiteral("/document-window.png")) && ok;
        window->CloseForm();
        QApplication::processEvents();
    }
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}
