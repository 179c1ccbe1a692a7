// The receivables and payables window over a sample firm with double entry (the list with a
// cancelled, a settled and an invoice row, the VAT tab of the detail) and over a household (its
// own layout of planned income and expenses).

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCPZ.h"
#include "forms/FormsHost.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TTable.h"
#include "system/Firmy.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

namespace {

bool SaveReceivables(const QString &out, void (*makeGlobalFolders)(const QString &root), bool domacnost,
                     const char *picture) {
    TShotFirm sample(makeGlobalFolders);
    if (domacnost) {
        sample.Firma().Oznaceni = QStringLiteral("Rodina Nováková");
        sample.Firma().Nazev = QStringLiteral("Rodina Nováková");
        sample.Firma().Adresar = QStringLiteral("novakovi");
        sample.Firma().TypOrganizace = QStringLiteral("H");
    }
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"FV", "Vydané faktury", "PZ", "0005", "CZK"}, {"PF", "Přijaté faktury", "PF", "0002", "CZK"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby"},
             {{"TRZ", "Tržby za výrobky", "P"}, {"MAT", "Nákup materiálu", "V"}});
    ShotRows(cs, "CPZ.DB",
             {"DoklSRada",    "DoklSCislo",  "DokladS",    "Agenda",   "TypDokladu",    "SmerPlatby",
              "KdyVystaveno", "KdyUcPripad", "DatumSpl",   "Druh",     "Text",          "Firma",
              "FirmaNazev",   "FirmaMisto",  "VarSym",     "Celkem",   "CelkemVlastni", "Uhrazeno",
              "UhrazVlastni", "Mena",        "Stornovano", "UcetMD",   "UcetD",         "ZpusobUctovani",
              "Uctovano",     "DatumDPH",    "TypDPH",     "ZaklDPHz", "DPHz"},
             {{"FV",        "0001",     "FV0001",      "PZ",    "F",         "P",      "4.3.2024", "4.3.2024",
               "18.3.2024", "TRZ",      "Stůl dubový", "NOVAK", "Jan Novák", "Brno",   "2024001",  "12100",
               "12100",     "0",        "0",           "CZK",   "",          "311100", "601100",   "A",
               "A",         "4.3.2024", "U",           "10000", "2100"},
              {"FV",
               "0002",
               "FV0002",
               "PZ",
               "F",
               "P",
               "7.3.2024",
               "7.3.2024",
               "21.3.2024",
               "TRZ",
               "Oprava židlí",
               "NOVAK",
               "Jan Novák",
               "Brno",
               "2024002",
               "2400",
               "2400",
               "2400",
               "2400",
               "CZK",
               "",
               "311100",
               "601100",
               "A",
               "A",
               "",
               "",
               "",
               ""},
              {"FV",        "0003", "FV0003", "PZ",    "F",         "P",      "9.3.2024", "9.3.2024",
               "23.3.2024", "TRZ",  "Police", "NOVAK", "Jan Novák", "Brno",   "2024003",  "1860",
               "1860",      "0",    "0",      "CZK",   "T",         "311100", "601100",   "N",
               "N",         "",     "",       "",      ""},
              {"PF",
               "0001",
               "PF0001",
               "PF",
               "F",
               "V",
               "12.3.2024",
               "12.3.2024",
               "26.3.2024",
               "MAT",
               "Dubová prkna",
               "PILA",
               "Pila Javor",
               "Jihlava",
               "77001",
               "3180",
               "3180",
               "0",
               "0",
               "CZK",
               "",
               "501100",
               "321100",
               "A",
               "A",
               "",
               "",
               "",
               ""}});
    bool ok = sample.Open();
    if (!ok)
        return false;
    TdmC *c = ShotConnectModuleC(unit, picture);
    if (!c)
        return false;
    c->taPZ->SetMasterFields(QString());

    QMainWindow frame;
    auto *area = new QMdiArea(&frame);
    area->setBackground(QColor(0x80, 0x80, 0x80));
    frame.setCentralWidget(area);
    frame.resize(980, 640);
    frame.show();
    FormsHost().SetWorkspace(area);
    {
        auto *window = CreateForm<TfmCPZ>();
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(960, 620);
        }
        window->SetViewMode(5);
        window->twNavig()->setCurrentItem(window->NodeAt(0));
        c->taPZ->First();
        window->TabSetDPHCizi()->setCurrentIndex(0);
        window->FDBGrid1()->setFocus();
        ok = ShotSave(&frame, out + u'/' + QLatin1String(picture)) && ok;
        window->CloseForm();
        QApplication::processEvents();
    }
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}

} // namespace

bool SaveReceivablesWindows(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    bool ok = SaveReceivables(out, makeGlobalFolders, false, "receivables-payables.png");
    ok = SaveReceivables(out, makeGlobalFolders, true, "receivables-payables-household.png") && ok;
    return ok;
}
