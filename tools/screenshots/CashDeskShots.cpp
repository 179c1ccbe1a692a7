// The cash-desk window: a household's cash (foreign currencies on: the currency beside the
// amount and the currency panel) with three documents and the balance in its status line, a
// double-entry firm's cash desk on the VAT tab of the header, and the items page of a summary
// document (the day's takings of two receipts).

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCPokladna.h"
#include "forms/FormsHost.h"
#include "forms/StatusPanels.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TTable.h"
#include "system/Firmy.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>
#include <functional>

namespace {

// The window in a workspace of its own, on the series' node and the last document, drawn.
bool Nakresli(const QString &path, const char *picture, const QString &unit, QSize velikost,
              const std::function<bool(TfmCPokladna *)> &priprav) {
    // A null module ends the attempt here, before a workspace or a window exists; once it is
    // connected, the way out is the Disconnect at the end.
    TdmC *c = ShotConnectModuleC(unit, picture);
    if (!c)
        return false;
    QMainWindow frame;
    // The workspace is asked for 20 pixels more each way than the window. With the window moved to
    // 8, 8, a size of 1000 x 430 leaves 12 pixels free on the right and at the bottom.
    ShotWorkspace(frame, velikost + QSize(20, 20));
    bool ok = false;
    {
        auto *window = CreateForm<TfmCPokladna>();
        // The form is placed and sized through its MDI frame; if its parent is anything else, the
        // geometry stays as the form made it.
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(velikost);
        }
        window->SetViewMode(5);
        // The node is chosen before the cursor is moved, so that Last() decides which document is
        // current, whatever record the selection left.
        window->twNavig()->setCurrentItem(window->NodeAt(1));
        c->taPokladna->Last();
        window->FDBGrid1()->setFocus();
        // When priprav returns false no picture is saved, yet the window is still closed and the
        // module disconnected below.
        ok = priprav(window) && ShotSave(&frame, path);
        window->CloseForm();
        QApplication::processEvents();
    }
    // The host lets go of the workspace before frame, a local of this function, is destroyed.
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}

// Builds the household in the order the helpers need: the firm's fields, then the unit's folders
// and tables, then the rows, and Open last. Nakresli connects module C itself, so it comes after a
// successful Open.
bool DomacnostPokladna(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    {
        // The block ends the life of the settings table before further rows are written and the
        // unit is opened.
        TTable settings;
        ShotEditSettings(settings, s);
        settings.FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("Kč"));
        // The currency beside the amount and the currency's panel.
        settings.FieldByName(QStringLiteral("PouzitCiziMeny"))->SetAsBoolean(true);
        settings.Post();
    }
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"HOT", "Hotovost", "P", "0004", "Kč"}});
    ShotRows(s, "LSLOUPCE.DB", {"Sloupec", "Nazev"}, {{"01", "Mzda"}, {"02", "Jídlo"}, {"03", "Domácnost"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
             {{"MZDA", "Výplata", "P", "01"},
              {"JIDLO", "Potraviny", "V", "02"},
              {"DOMA", "Domácnost", "V", "03"}});
    // Doklad is the series and the number joined, HOT and 0003 giving HOT0003, and the next number
    // 0004 in LDOKLADY follows the last row. The codes in Druh and Sloupec have to exist in LDRUHY
    // and LSLOUPCE. Taken alone the rows come to 18000 - 1845.50 - 389 = 15765.50.
    ShotRows(cs, "CPOKL.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Text",
              "Castka", "CastkaVlastni", "Sloupec"},
             {{"HOT", "0001", "HOT0001", "1.3.2024", "1.3.2024", "P", "MZDA", "Výplata v hotovosti", "18000",
               "18000", "01"},
              {"HOT", "0002", "HOT0002", "2.3.2024", "2.3.2024", "V", "JIDLO", "Nákup na týden", "1845.50",
               "1845.50", "02"},
              {"HOT", "0003", "HOT0003", "5.3.2024", "5.3.2024", "V", "DOMA", "Žárovky a baterie", "389",
               "389", "03"}});
    if (!sample.Open())
        return false;
    return Nakresli(out + QStringLiteral("/cash-desk-household.png"), "cash-desk-household.png", unit,
                    QSize(1000, 430), [](TfmCPokladna *f) {
                        // isVisibleTo asks about visibility within the window, so the answer does
                        // not depend on the window itself being on screen. Just the start of the
                        // status text is compared; a wrong balance would not stop the picture.
                        return f->ScrollBoxDU()->isVisibleTo(f) &&
                               f->StatusPanel(2)->text().startsWith(QStringLiteral("Zůstatek"));
                    });
}

// Leaves the firm's kind and name as TShotFirm sets them and adds what the household lacks:
// accounts in the series, the chart and the documents, and the VAT fields.
bool Firma(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"P", "Hlavní pokladna", "P", "0004", "CZK", "211100"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby"},
             {{"TRZ", "Tržby za výrobky", "P"}, {"MAT", "Nákup materiálu", "V"}});
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
             {{"211100", "Pokladna", "A"},
              {"601100", "Tržby za výrobky", "V"},
              {"501100", "Spotřeba materiálu", "N"}});
    // The sums have to agree when a row is changed: 10000 + 2100 = 12100 and 2628.10 + 551.90 =
    // 3180. The receipt has the cash account 211100 in UcetMD, the expense has it in UcetD, and
    // the accounts used are those of LROZVRH.
    ShotRows(cs, "CPOKL.DB",
             {"DoklRada",       "DoklCislo",  "Doklad",    "KdyVystaveno",  "KdyUcPripad", "SmerPlatby",
              "Druh",           "Text",       "Castka",    "CastkaVlastni", "UcetMD",      "UcetD",
              "ZpusobUctovani", "Uctovano",   "DatumDPH",  "ZaklDPHz",      "DPHz",        "ZpracovatDPH",
              "Firma",          "FirmaNazev", "FirmaMisto"},
             {{"P",     "0001",  "P0001",  "4.3.2024", "4.3.2024", "P", "TRZ",      "Prodej stolu",
               "12100", "12100", "211100", "601100",   "A",        "A", "4.3.2024", "10000",
               "2100",  "T",     "",       "",         ""},
              {"P",        "0002", "P0002",    "7.3.2024",
               "7.3.2024", "V",    "MAT",      "Dubová prkna",
               "3180",     "3180", "501100",   "211100",
               "A",        "A",    "7.3.2024", "2628.10",
               "551.90",   "T",    "PILA",     "Pila Jehličí s.r.o.",
               "Bystřice"}});
    if (!sample.Open())
        return false;
    return Nakresli(out + QStringLiteral("/cash-desk.png"), "cash-desk.png", unit, QSize(900, 620),
                    [](TfmCPokladna *f) {
                        f->ShowVatOrCurrency(0);
                        // The detail scrolled to the tabs, the VAT base of the expense focused.
                        f->ScrollBox1()->ensureWidgetVisible(f->paDPH(), 0, 0);
                        // A missing field costs just the focus; the result rests on the two panels
                        // tested below.
                        if (auto *zaklad = f->findChild<QWidget *>(QStringLiteral("fedZaklDPHz")))
                            zaklad->setFocus();
                        return f->paDPH()->isVisibleTo(f) && f->paPU()->isVisibleTo(f);
                    });
}

// Stores one document marked T in SlozenyDokl and its two items in CPOKLSD. The items find their
// document by DoklRada and DoklCislo, and Klic tells them apart. Their amounts add up to the
// document's: 1210 + 3630 = 4840.
bool Polozky(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"P", "Hlavní pokladna", "P", "0002", "CZK", "211100"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby"}, {{"TRZ", "Tržby za výrobky", "P"}});
    ShotRows(cs, "CPOKL.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Text",
              "Castka", "CastkaVlastni", "SlozenyDokl", "ZpusobUctovani", "Uctovano"},
             {{"P", "0001", "P0001", "8.3.2024", "8.3.2024", "P", "TRZ", "Tržba za den", "4840", "4840", "T",
               "A", "N"}});
    ShotRows(cs, "CPOKLSD.DB",
             {"DoklRada", "DoklCislo", "Klic", "Text", "Firma", "Castka", "CastkaVlastni", "DatumDPH",
              "ZaklDPHz", "DPHz", "ZpracovatDPH"},
             {{"P", "0001", "1", "Stolička", "", "1210", "1210", "8.3.2024", "1000", "210", "T"},
              {"P", "0001", "2", "Police dubová", "", "3630", "3630", "8.3.2024", "3000", "630", "T"}});
    if (!sample.Open())
        return false;
    return Nakresli(out + QStringLiteral("/cash-desk-items.png"), "cash-desk-items.png", unit,
                    QSize(900, 480), [](TfmCPokladna *f) {
                        f->miChangeGridClick();
                        // Queued events run before the grid is examined, so work that the switch
                        // left to the event loop is done by then. The count of 2 is the number of
                        // CPOKLSD rows above and has to change with them.
                        QApplication::processEvents();
                        return f->FDBGrid2()->isVisibleTo(f) && f->FDBGrid2()->GridModel()->rowCount() == 2;
                    });
}

} // namespace

// Each picture has a TShotFirm of its own, so one that fails does not keep the others from being
// tried. The result is true when the three were saved.
bool SaveCashDesk(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    const bool domacnost = DomacnostPokladna(out, makeGlobalFolders);
    const bool polozky = Polozky(out, makeGlobalFolders);
    // Firma stands first in the condition on purpose: behind the two flags it would be skipped
    // after an earlier failure.
    return Firma(out, makeGlobalFolders) && domacnost && polozky;
}
