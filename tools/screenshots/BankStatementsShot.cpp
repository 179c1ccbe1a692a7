// The bank statements window over a sample firm with double entry: the items page of a March
// statement (a customer's payment, a bank fee still waiting for its posting data, a supplier's
// payment), and the detail page of its first item; and a household's account on its items page.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCBanka.h"
#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "platform/db/TTable.h"
#include "system/Firmy.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>

#include <functional>

namespace {

// The window in a workspace of its own, on the first series' last statement and its items page,
// drawn into the picture; then what `dale` draws more.
bool Nakresli(const QString &unit, const QString &path, const std::function<bool(TfmCBanka *)> &dale) {
    TdmC *c = ShotConnectModuleC(unit, qPrintable(QFileInfo(path).fileName()));
    if (!c)
        return false;
    QMainWindow frame;
    ShotWorkspace(frame, QSize(960, 560));
    bool ok = true;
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
        ok = ShotSave(&frame, path) && ok;
        ok = dale(window) && ok;
        window->CloseForm();
        QApplication::processEvents();
    }
    FormsHost().SetWorkspace(nullptr);
    c->Disconnect();
    return ok;
}

// A household's bank account: the items of its March statement.
bool DomacnostBanka(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    {
        TTable settings;
        ShotEditSettings(settings, s);
        settings.FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("Kč"));
        settings.Post();
    }
    ShotRows(sample.L(), "LAGENDY.DB", {"Agenda", "Nazev"}, {{"B", "Bankovní výpisy"}});
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"BU", "Bankovní účet", "B", "0003", "Kč"}});
    ShotRows(s, "LSLOUPCE.DB", {"Sloupec", "Nazev"}, {{"01", "Mzda"}, {"05", "Bydlení a energie"}});
    ShotRows(
        s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
        {{"MZDA", "Výplata", "P", "01"}, {"NAJEM", "Nájem", "V", "05"}, {"ENERG", "Elektřina", "V", "05"}});
    ShotRows(cs, "CBANKA.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "CelkemKredit", "CelkemDebet",
              "PocetPolozek", "Poznamka"},
             {{"BU", "0001", "BU0001", "29.2.2024", "32000", "14500", "2", "Únor"},
              {"BU", "0002", "BU0002", "31.3.2024", "32000", "16350", "3", "Březen"}});
    ShotRows(
        cs, "CBANKAP.DB",
        {"DoklRada", "DoklCislo", "Klic", "KdyUcPripad", "SmerPlatby", "VarSym", "Text", "Druh", "Castka",
         "CastkaVlastni", "Sloupec"},
        {{"BU", "0001", "1", "12.2.2024", "P", "", "Výplata za leden", "MZDA", "32000", "32000", "01"},
         {"BU", "0001", "2", "15.2.2024", "V", "1502", "Nájem za únor", "NAJEM", "14500", "14500", "05"},
         {"BU", "0002", "3", "12.3.2024", "P", "", "Výplata za únor", "MZDA", "32000", "32000", "01"},
         {"BU", "0002", "4", "15.3.2024", "V", "1503", "Nájem za březen", "NAJEM", "14500", "14500", "05"},
         {"BU", "0002", "5", "20.3.2024", "V", "88412", "Záloha na elektřinu", "ENERG", "1850", "1850",
          "05"}});
    if (!sample.Open())
        return false;
    return Nakresli(unit, out + QStringLiteral("/bank-statements-household.png"),
                    [](TfmCBanka *) { return true; });
}

} // namespace

bool SaveBankStatements(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    const bool domacnost = DomacnostBanka(out, makeGlobalFolders);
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

    if (!sample.Open())
        return false;
    const bool ok = Nakresli(unit, out + QStringLiteral("/bank-statements.png"), [&out](TfmCBanka *window) {
        return window->TabSet1Change(2) &&
               ShotSave(window->window(), out + QStringLiteral("/bank-statement-item.png"));
    });
    return ok && domacnost;
}
