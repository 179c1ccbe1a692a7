// The internal-documents window of a double-entry sample firm (a posted settlement selected, its
// accounts in the detail) and the closing-operations window of a single-entry one (a depreciation
// selected in its series).

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCUzavOp.h"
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

// The window in a frame of its own, drawn into the picture and closed.
template <class T> bool SaveWindow(TdmC *c, TTable *doklady, const QString &path) {
    // Expects a connected module and takes it over to the end: it is disconnected here, so the
    // caller must not use c or its tables afterwards. The type T decides which window opens, and
    // doklady must be the table that this window shows, since its position decides the selected
    // row.
    QMainWindow frame;
    ShotWorkspace(frame, QSize(980, 600));
    bool ok = false;
    {
        auto *window = CreateForm<T>();
        // The position is set only when the form really sits in an MDI subwindow, and the size
        // leaves a margin inside the 980 by 600 workspace.
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(960, 580);
        }
        window->SetViewMode(5);
        window->twNavig()->setCurrentItem(window->NodeAt(1));
        // The move to the first row comes after the node is chosen, so that it applies to the rows
        // of that node.
        doklady->First();
        window->FDBGrid1()->setFocus();
        ok = ShotSave(&frame, path);
        window->CloseForm();
        // The close is worked off while the frame and its workspace still exist.
        QApplication::processEvents();
    }
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}

} // namespace

bool SaveInternalDocuments(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    // Both folders come from the unit just made: s takes the firm's registers and cs the tables of
    // module C.
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    // The next number ID0004 follows the three documents ID0001 to ID0003 written below.
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"ID", "Interní doklady", "ID", "ID0004", "CZK"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "UcetMD", "UcetD"},
             {{"ZAP", "Zápočet pohledávek", "V", "321100", "311100"},
              {"OPR", "Opravné položky", "V", "558100", "391100"}});
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
             {{"311100", "Odběratelé", "A"},
              {"321100", "Dodavatelé", "P"},
              {"391100", "Opravné položky k pohledávkám", "A"},
              {"558100", "Tvorba opravných položek", "N"}});
    // Each document carries the same account pair as its kind above, for example ZAP with 321100
    // and 311100. Every account used has its row in LROZVRH. The first two are marked A in
    // Uctovano and the third N, so the list holds both states.
    ShotRows(cs, "CINTDOKL.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Text",
              "Castka", "UcetMD", "UcetD", "ZpusobUctovani", "Uctovano", "ParZnak"},
             {{"ID", "0001", "ID0001", "31.1.2024", "31.1.2024", "V", "ZAP", "Zápočet s Lesy Brdy", "18400",
               "321100", "311100", "A", "A", "Z1"},
              {"ID", "0002", "ID0002", "29.2.2024", "29.2.2024", "V", "OPR", "Opravná položka Kovo Beneš",
               "5200", "558100", "391100", "A", "A", ""},
              {"ID", "0003", "ID0003", "31.3.2024", "31.3.2024", "V", "ZAP", "Zápočet s Pilou Hora", "7350",
               "321100", "311100", "N", "N", "Z2"}});
    if (!sample.Open())
        return false;
    TdmC *c = ShotConnectModuleC(unit, "internal-documents.png");
    if (!c)
        return false;
    return SaveWindow<TfmCIntDokl>(c, c->taIntDokl, out + QStringLiteral("/internal-documents.png"));
}

bool SaveClosingOperations(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    // The organisation type has to be set before MakeUnit, which makes the unit from this record.
    sample.Firma().TypOrganizace = QStringLiteral("J");
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    // UO0005 is the number after the four operations below.
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"UO", "Uzávěrkové operace", "UO", "UO0005", "CZK"}});
    // Three rows share column 16 and the last one has 11. The first row is the one selected in the
    // picture, and it has a note filled in so that the detail is not empty there.
    ShotRows(cs, "CUZAVOP.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Text", "TypUzavOp", "Sloupec", "Castka",
              "Poznamka"},
             {{"UO", "0001", "UO0001", "31.12.2024", "Odpis hoblovky", "H", "16", "24600", "2. rok odpisu"},
              {"UO", "0002", "UO0002", "31.12.2024", "Odpis dodávky", "H", "16", "61250", ""},
              {"UO", "0003", "UO0003", "31.12.2024", "Odpis účetního programu", "N", "16", "4800", ""},
              {"UO", "0004", "UO0004", "31.12.2024", "Pojistné plnění", "P", "11", "12000", ""}});
    if (!sample.Open())
        return false;
    TdmC *c = ShotConnectModuleC(unit, "closing-operations.png");
    if (!c)
        return false;
    // This table is opened here explicitly, before SaveWindow moves it to its first row.
    c->taUzavOp->Open();
    return SaveWindow<TfmCUzavOp>(c, c->taUzavOp, out + QStringLiteral("/closing-operations.png"));
}
