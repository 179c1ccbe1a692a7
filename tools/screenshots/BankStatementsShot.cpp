// The bank statements window over a sample firm with double entry: the items page of a March
// statement (a customer's payment, a bank fee still waiting for its posting data, a supplier's
// payment), and the detail page of its first item.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCBanka.h"
#include "forms/FormsHost.h"
#include "lib/FTable.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>

bool SaveBankStatements(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(sample.L(), "LAGENDY.DB", {"Agenda", "Nazev"}, {{"B", "Bankovní výpisy"}});
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena", "Ucet"},
             {{"B", "Běžný účet", "B", "B03", "CZK", "221100"},
              {"BS", "Spořicí účet", "B", "BS01", "CZK", "221200"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "UcetMD", "UcetD"},
             {{"UHR", "Úhrada odběratele", "P", "221100", "311100"},
              {"PLA", "Platba dodavateli", "V", "321100", "221100"}});
    ShotRows(s, "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu"},
             {{"221100", "Běžný účet", "A"},
              {"311100", "Odběratelé", "A"},
              {"321100", "Dodavatelé", "P"},
              {"568100", "Bankovní poplatky", "N"}});
    ShotRows(cs, "CBANKA.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "CelkemKredit", "CelkemDebet",
              "PocetPolozek", "Poznamka"},
             {{"B", "01", "B01", "29.2.2024", "18500", "2300", "2", "Únor"},
              {"B", "02", "B02", "31.3.2024", "12500", "3365", "3", "Březen"}});
    ShotRows(cs, "CBANKAP.DB",
             {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "SmerPlatby", "VarSym", "Text", "Druh",
              "Castka", "CastkaVlastni", "UcetMD", "UcetD", "ZpusobUctovani", "Uctovano", "DokladS"},
             {{"B", "01", "1", "12.2.2024", "P", "240011", "Úhrada faktury 240011", "UHR", "18500", "18500",
               "221100", "311100", "A", "A", "FV240011"},
              {"B", "01", "2", "20.2.2024", "V", "3101", "Prkna a lišty", "PLA", "2300", "2300", "321100",
               "221100", "A", "A", "FP3101"},
              {"B", "02", "3", "4.3.2024", "P", "240015", "Úhrada faktury 240015", "UHR", "12500", "12500",
               "221100", "311100", "A", "A", "FV240015"},
              {"B", "02", "4", "29.3.2024", "V", "", "Poplatek za vedení účtu", "", "165", "165", "", "", "P",
               "N", ""},
              {"B", "02", "5", "18.3.2024", "V", "3107", "Kování a šrouby", "PLA", "3200", "3200", "321100",
               "221100", "A", "R", "FP3107"}});

    bool ok = sample.Open();
    if (!ok)
        return false;
    TdmC *c = ShotConnectModuleC(unit, "bank-statements.png");
    if (!c)
        return false;

    QMainWindow frame;
    auto *area = new QMdiArea(&frame);
    area->setBackground(QColor(0x80, 0x80, 0x80));
    frame.setCentralWidget(area);
    frame.resize(960, 560);
    frame.show();
    FormsHost().SetWorkspace(area);
    {
        auto *window = CreateForm<TfmCBanka>();
        if (QWidget *sub = window->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(940, 540);
        }
        window->SetViewMode(5);
        window->twNavig()->setCurrentItem(window->NodeAt(1));
        c->taBanka->Last();
        ok = window->TabSet1Change(1) && ok;
        c->taBankaP->First();
        ok = ShotSave(&frame, out + QStringLiteral("/bank-statements.png")) && ok;
        ok = window->TabSet1Change(2) && ok;
        ok = ShotSave(&frame, out + QStringLiteral("/bank-statement-item.png")) && ok;
        window->CloseForm();
        QApplication::processEvents();
    }
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}
