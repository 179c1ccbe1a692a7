// The size a data window opens at, with no size of the user's stored: a household's cash, its
// planned income and expenses and the calendar, each alone in a workspace of 1600 x 924, as the
// program places them.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "system/DmG.h"
#include "system/Firmy.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>

#include <cstdio>
#include <functional>

// Fills one household unit with cash and planned documents, connects it once and takes three
// pictures from that connection. The lambda gives each picture its own frame, opens one window in
// it, saves the frame and takes the workspace down again. A failure to open or connect the unit
// ends the run at once, while a failed picture only turns the result false and the remaining ones
// are still taken.
bool SaveWindowSizes(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    // PristiCislo is 0003 in both series because the rows below already use 0001 and 0002 in each.
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"HOT", "Hotovost", "P", "0003", "CZK"}, {"PL", "Plánované", "PZ", "0003", "CZK"}});
    // The cash rows below refer to these two kinds by their Druh codes, with matching directions:
    // MZDA as P and JIDLO as V.
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby"},
             {{"MZDA", "Výplata", "P"}, {"JIDLO", "Potraviny", "V"}});
    ShotRows(
        cs, "CPOKL.DB",
        {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Text",
         "Castka", "CastkaVlastni"},
        {{"HOT", "0001", "HOT0001", "1.3.2024", "1.3.2024", "P", "MZDA", "Výplata", "18000", "18000"},
         {"HOT", "0002", "HOT0002", "2.3.2024", "2.3.2024", "V", "JIDLO", "Nákup", "1845.50", "1845.50"}});
    ShotRows(
        cs, "CPZ.DB",
        {"DoklSRada", "DoklSCislo", "DokladS", "KdyVystaveno", "DatumSpl", "Text", "SmerPlatby", "Mena",
         "Celkem", "CelkemVlastni", "StavUhrad"},
        {{"PL", "0001", "PL0001", "1.3.2024", "15.3.2024", "Nájem", "V", "CZK", "12500", "12500", "N"},
         {"PL", "0002", "PL0002", "2.3.2024", "20.3.2024", "Elektřina", "V", "CZK", "1840", "1840", "N"}});
    if (!sample.Open())
        return false;
    TdmC *c = ShotConnectModuleC(unit, "window-size-cash.png");
    if (!c)
        return false;
    c->taPZ->SetMasterFields(QString());
    sample.G()->NastavPotvrzovani(false, false);
    sample.G()->OpenDatasets();

    bool ok = true;
    const auto draw = [&](const char *picture, const std::function<TfmAbs *()> &open) {
        QMainWindow frame;
        // The workspace has to exist before open() runs, so that the new window is placed inside
        // it.
        ShotWorkspace(frame, QSize(1600, 924));
        TfmAbs *window = open();
        if (!window) {
            std::printf("FAILED %s: the window did not open\n", picture);
            ok = false;
        } else {
            // The save stands before "&& ok" so that an earlier failure cannot short-circuit it
            // and skip this picture.
            ok = ShotSave(&frame, out + u'/' + QLatin1String(picture)) && ok;
            window->CloseForm();
        }
        QApplication::processEvents();
        // The frame is destroyed when the lambda returns, so the host must drop its workspace
        // pointer first or it would dangle until the next picture.
        FormsHost().SetWorkspace(nullptr);
    };
    draw("window-size-cash.png", [] { return static_cast<TfmAbs *>(CreateForm<TfmCPokladna>()); });
    draw("window-size-planned.png", [] { return static_cast<TfmAbs *>(CreateForm<TfmCPZ>()); });
    draw("window-size-calendar.png", [] { return static_cast<TfmAbs *>(CreateForm<TfmGKalendar>()); });
    // Disconnecting waits until here because all three windows work over the same connected
    // module.
    c->Disconnect();
    return ok;
}
