// Pictures of register windows of module L over a sample firm with double entry: the posting
// kinds with the totals of the tracked period, the document series, and the opening balances
// wizard on its page of the bank accounts.

#include "ShotUnit.h"

#include "forms/FormsHost.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLPSPruv.h"

#include <QtCore/QDate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

namespace {

// Works on the form's parent, which is the subwindow when the form is placed in the workspace. A
// form without such a parent is left as it is.
void PlaceSubWindow(QWidget *form, QSize size) {
    if (QWidget *sub = form->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
        sub->move(8, 8);
        sub->resize(size);
    }
}

} // namespace

// One firm and one frame serve three windows in turn. Each window is closed before the next is
// created, so no picture shows another one behind it. A picture that fails does not stop the
// others, but makes the result false.
bool SaveKindsSeriesWizard(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.MakeUnit();
    const QString s = sample.S();
    // The agendas go to the shared folder from L(), while the other tables go to the firm's own
    // folder s.
    ShotRows(sample.L(), "LAGENDY.DB", {"Agenda", "Nazev"},
             {{"P", "Pokladna"},
              {"B", "Bankovní výpisy"},
              {"PZ", "Pohledávky a závazky"},
              {"PF", "Přijaté faktury"},
              {"VF", "Vydané faktury"},
              {"ID", "Interní doklady"}});
    {
        TTable settings;
        ShotEditSettings(settings, s);
        settings.FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("CZK"));
        // This code refers to the kind PS, which is added to LDRUHY below; the two must stay the
        // same.
        settings.FieldByName(QStringLiteral("DruhPS"))->SetAsString(QStringLiteral("PS"));
        // The tracked period covers the whole of 2024, both end days written out.
        settings.FieldByName(QStringLiteral("SledovaneObdobiOd"))
            ->SetAsDateTime(TDateTime::fromDate(QDate(2024, 1, 1)));
        settings.FieldByName(QStringLiteral("SledovaneObdobiDo"))
            ->SetAsDateTime(TDateTime::fromDate(QDate(2024, 12, 31)));
        settings.Post();
    }
    ShotRows(s, "LMENY.DB", {"Mena", "Nazev"}, {{"CZK", "Koruna česká"}, {"EUR", "Euro"}});
    // The two money series carry amounts that can be added up: for h, 5000 + 48250 - 39120.5
    // leaves 14129.5, and for b, 120000 + 315400 - 288730 leaves 146670. The invoice series have
    // zeros.
    ShotRows(
        s, "LDOKLADY.DB",
        {"Rada", "Nazev", "Agenda", "TypDokladu", "PristiCislo", "Mena", "Ucet", "PS", "Prijem", "Vydej"},
        {{"h", "Hlavní pokladna", "P", "", "h0017", "CZK", "211100", "5000", "48250", "39120.5"},
         {"b", "Běžný účet", "B", "", "b0009", "CZK", "221100", "120000", "315400", "288730"},
         {"FP", "Přijaté faktury", "PF", "F", "FP240031", "CZK", "321000", "0", "0", "0"},
         {"FV", "Vydané faktury", "VF", "F", "FV240052", "CZK", "311000", "0", "0", "0"},
         {"ps", "Počáteční stavy", "ID", "", "ps001", "CZK", "701000", "0", "0", "0"}});
    // The budgets cover different cases: TRZ is under its 400000, ENE with 31840 is over its
    // 30000, and SLUZ and MZDY have none.
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Obrat", "Rozpocet"},
             {{"TRZ", "Tržby za výrobky", "P", "286400", "400000"},
              {"SLUZ", "Tržby za služby", "P", "48200", "0"},
              {"MAT", "Nákup materiálu", "V", "152300.5", "180000"},
              {"ENE", "Energie", "V", "31840", "30000"},
              {"MZDY", "Mzdy", "V", "96000", "0"},
              {"PS", "Počáteční stav", "Z", "0", "0"}});

    bool ok = sample.Open();
    if (ok) {
        TdmL *l = sample.DmL();
        QMainWindow frame;
        ShotWorkspace(frame, QSize(760, 520));

        TfmLDruhy *druhy = CreateForm<TfmLDruhy>();
        PlaceSubWindow(druhy, {740, 400});
        // The totals are recalculated before the drawing, so the picture shows the state after it.
        druhy->PrepocetObratu();
        ok = ShotSave(&frame, out + QStringLiteral("/posting-kinds.png")) && ok;
        druhy->CloseForm();

        TfmLDoklRady *rady = CreateForm<TfmLDoklRady>();
        PlaceSubWindow(rady, {740, 480});
        l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("FV"));
        ok = ShotSave(&frame, out + QStringLiteral("/document-series.png")) && ok;
        rady->CloseForm();

        TfmLPSPruv *pruvodce = CreateForm<TfmLPSPruv>();
        PlaceSubWindow(pruvodce, {600, 340});
        // A single step forward brings the wizard from its opening page to the bank accounts.
        pruvodce->WizardNext();
        ok = ShotSave(&frame, out + QStringLiteral("/opening-balances-wizard.png")) && ok;
        pruvodce->CloseForm();
        QApplication::processEvents();
        // Done while the frame is still alive, since it ends with this block.
        FormsHost().SetWorkspace(nullptr);
    }
    return ok;
}
