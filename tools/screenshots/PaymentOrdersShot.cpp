// The payment-orders window over a sample firm: an order's items on the page "&Položky", and
// the items of every order of the series on the grey, read-only third page.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCPrevPrik.h"
#include "forms/FormsHost.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>

// Fills the firm's registers and the module's orders and items, opens both, and hosts the
// payment-orders window in a workspace of a local main window. One window serves two pictures: the
// code switches its page between them and saves the whole frame each time. The window is closed
// first, then the workspace is withdrawn and the module disconnected, because each of these steps
// relies on what the next one takes away.
bool SavePaymentOrders(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"PP", "Příkazy z běžného účtu", "PP", "PP0004", "CZK"}});
    ShotRows(s, "LFIRMAUC.DB", {"NazevUctu", "BaUcet", "KodBanky", "Hlavni", "PouzivaHB", "FormatHB"},
             {{"BEZNY", "19-2000145399", "0800", "T", "T", "ABO"}});
    ShotRows(s, "LADRESY.DB", {"Firma", "Nazev", "Misto", "BaUcet", "KodBanky"},
             {{"PILA", "Pila Javor s.r.o.", "Jihlava", "35-1234567", "0100"},
              {"ENERG", "Energie Vysočina a.s.", "Třebíč", "987654321", "0300"}});
    // Celkem and PocetPolozek are written by hand and have to agree with the items below: PP0001
    // has 24880.5 + 2750 = 27630.5 in 2 items, PP0002 has 8500 in 1, and PP0003 has none, so 0 and
    // 0.
    ShotRows(cs, "CPREPR.DB",
             {"DoklRada", "DoklCislo", "Doklad", "Datum", "DatumSpl", "NazevUctu", "BaUcet", "KodBanky",
              "Mena", "ProVnitPotreby", "Celkem", "PocetPolozek"},
             {{"PP", "0001", "PP0001", "2.3.2024", "5.3.2024", "BEZNY", "19-2000145399", "0800", "CZK",
               "Dřevo a energie", "27630.5", "2"},
              {"PP", "0002", "PP0002", "9.3.2024", "12.3.2024", "BEZNY", "19-2000145399", "0800", "CZK",
               "Nájem dílny", "8500", "1"},
              {"PP", "0003", "PP0003", "16.3.2024", "19.3.2024", "BEZNY", "19-2000145399", "0800", "CZK",
               "Bez položek", "0", "0"}});
    // An item belongs to its order through DoklRada and DoklCislo. Klic runs on across the orders
    // (1, 2, then 3) and does not restart.
    ShotRows(
        cs, "CPREPRP.DB",
        {"DoklRada", "DoklCislo", "Klic", "Firma", "BaUcet", "KodBanky", "Castka", "VarSym", "KonSym",
         "Zprava"},
        {{"PP", "0001", "1", "PILA", "35-1234567", "0100", "24880.5", "2024017", "0308", "Dubová prkna"},
         {"PP", "0001", "2", "ENERG", "987654321", "0300", "2750", "8801234", "0558", "Záloha elektřina"},
         {"PP", "0002", "3", "PILA", "35-1234567", "0100", "8500", "2024020", "0308", "Nájem březen"}});

    bool ok = sample.Open();
    if (!ok)
        return false;
    TdmC *c = ShotConnectModuleC(unit, "payment-orders.png");
    if (!c)
        return false;

    QMainWindow frame;
    ShotWorkspace(frame, QSize(980, 540));
    {
        auto *window = CreateForm<TfmCPrevPrik>();
        // The position is set on the subwindow, which carries the frame and title, and only if the
        // form really was wrapped in one. At 8, 8 with 960 x 520 it ends at 968, 528, inside the
        // 980 x 540 workspace.
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(960, 520);
        }
        window->SetViewMode(5);
        window->twNavig()->setCurrentItem(window->NodeAt(1));
        c->taPrevPrik->First();
        // A page that refuses to open skips its picture. The closing "&& ok" keeps an earlier
        // failure, while the second picture is still tried after a failed first one.
        ok = window->TabSet1Change(1) && ShotSave(&frame, out + QStringLiteral("/payment-orders.png")) && ok;
        ok = window->TabSet1Change(2) &&
             ShotSave(&frame, out + QStringLiteral("/payment-orders-all-items.png")) && ok;
        window->TabSet1Change(0);
        window->CloseForm();
        QApplication::processEvents();
    }
    // The workspace lives in the local frame, so the program-wide host must let go of it before
    // the frame is destroyed on return.
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}
