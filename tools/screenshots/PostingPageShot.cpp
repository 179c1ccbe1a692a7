// The posting page of a document window over a sample firm with double entry: a cash receipt of
// 1 000 posted by hand with one row of 600, so that 400,00 is left to post.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "tests/agendas/PostingHost.h"

#include <QtCore/QDate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

// Stores a cash receipt with its series, kind, centre and accounts, opens the firm and module, and
// posts one row through the module's own Zauctuj instead of writing the posting table directly. A
// small host window then shows the receipt with its posting page, and the frame around it is
// saved. The posting has to come before the window is created, so that the page finds the row when
// it opens.
bool SavePostingPage(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"P", "Hlavní pokladna", "P", "P0002", "CZK", "211100"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby"}, {{"TRZ", "Tržby za výrobky", "P"}});
    ShotRows(s, "LSTRED.DB", {"Stredisko", "Nazev"}, {{"DIL", "Dílna"}});
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
             {{"211100", "Pokladna", "A"},
              {"601100", "Tržby za výrobky", "V"},
              {"602100", "Tržby za služby", "V"}});
    ShotRows(cs, "CPOKL.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Text",
              "Castka", "CastkaVlastni", "UcetMD", "UcetD", "Stredisko", "ZpusobUctovani", "Uctovano"},
             {{"P", "0001", "P0001", "12.3.2024", "12.3.2024", "P", "TRZ", "Prodej stolu a montáž", "1000",
               "1000", "211100", "601100", "DIL", "A", "R"}});

    bool ok = sample.Open();
    if (!ok)
        return false;
    TdmC *c = ShotConnectModuleC(unit, "posting-page.png");
    if (!c)
        return false;
    TPodvojnyRadekUctovani radek;
    // The old and the new key of the document get the same value, P and 0001, which is also the
    // key of the receipt stored above: the posting finds that receipt and does not renumber it.
    radek.StaraRada = radek.DoklRada = QStringLiteral("P");
    radek.StareCislo = radek.DoklCislo = QStringLiteral("0001");
    radek.Doklad = QStringLiteral("P0001");
    radek.KdyUcPripad = TDateTime::fromDate(QDate(2024, 3, 12));
    radek.Agenda = QStringLiteral("P");
    radek.Druh = QStringLiteral("TRZ");
    radek.SmerPlatby = QStringLiteral("P");
    radek.Text = QStringLiteral("Prodej stolu");
    radek.Stredisko = QStringLiteral("DIL");
    // The receipt is for 1000, so this row leaves 1000 - 600 = 400 to post. Changing either number
    // changes the remainder in the picture.
    radek.Celkem = 600;
    radek.UcetMD = QStringLiteral("211100");
    radek.UcetD = QStringLiteral("601100");
    radek.VsechnyRadky = false;
    radek.Poradi = 1;
    // A failed posting does not end the run: the picture is still made, but the "&& ok" at the
    // save turns the result into false.
    ok = c->Zauctuj(radek);
    // The rows are read again so that the window shows the receipt as it stands after the posting,
    // and First puts the cursor on it.
    c->taPokladna->Refresh();
    c->taPokladna->First();

    QMainWindow frame;
    ShotWorkspace(frame, QSize(700, 330));
    {
        auto *host = CreateForm<TfmPostingHost>(
            TPostingHostSetup{c->dsPokladna, QStringLiteral("P"), QStringLiteral("ZauctP.DB")});
        if (QWidget *sub = host->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(680, 300);
        }
        host->FDBGrid1()->SetColumns({"Doklad", "KdyUcPripad", "Text", "CastkaVlastni", "Uctovano"});
        host->SetViewMode(2);
        host->UkazStranku(true);
        // Stranka() can be null even after the page was asked for, hence this test. The same test
        // before the save makes a missing page a failure without a picture.
        if (TfmZauctovani *stranka = host->Stranka())
            stranka->FDBGridZauctovani()->setFocus();
        ok = host->Stranka() && ShotSave(&frame, out + QStringLiteral("/posting-page.png")) && ok;
        // Closing comes while the frame still exists, and the pass over the events lets the work
        // posted by it run before the workspace is withdrawn.
        host->CloseForm();
        QApplication::processEvents();
    }
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}
