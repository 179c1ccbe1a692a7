// The report preview window over the sample firm's cash-desk report (the default report of the
// group "Pokladna", from its shipped definition), the first page at the width of the window, and
// its save dialog as it opens.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "platform/report/ReportExport.h"
#include "platform/report/view/ReportView.h"
#include "platform/ui/DialogService.h"
#include "reports/FormPreview.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportsSetup.h"
#include "system/DmG.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QWidget>

#include <cstdio>

// Stores seven cash-desk rows, opens the firm and module, and runs the group's default report,
// which leaves its preview in the list of open previews. The last preview is sized, zoomed and
// saved as the first picture; its own Save() then opens the file dialog, which a temporary handler
// saves as the second. The result is true only if both pictures were written. A run without a
// preview prints a failure but still goes through the closing steps.
bool SavePreviewWindow(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    const QString path = out + QStringLiteral("/report-preview.png");
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString cs = ShotPrepareModuleC(unit);
    // The rows with P add up to 12500 + 3200 + 18900 = 34600 and those with V to 1860.5 + 1450 +
    // 186 + 2740 = 6236.5, a difference of 28363.5. Two rows have no Firma and two have N in
    // Uctovano, so the report also meets these cases.
    ShotRows(
        cs, "CPOKL.DB",
        {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Text", "Druh", "Firma", "Castka",
         "CastkaVlastni", "SmerPlatby", "Uctovano"},
        {{"P", "0001", "P0001", "1.3.2024", "1.3.2024", "Tržba za stoly", "TRZ", "NOVAK", "12500", "12500",
          "P", "A"},
         {"P", "0002", "P0002", "4.3.2024", "4.3.2024", "Nákup spojovacího materiálu", "MAT", "HORN",
          "1860.5", "1860.5", "V", "A"},
         {"P", "0003", "P0003", "6.3.2024", "6.3.2024", "Oprava židlí", "TRZ", "KRAL", "3200", "3200", "P",
          "A"},
         {"P", "0004", "P0004", "8.3.2024", "8.3.2024", "Pohonné hmoty", "PHM", "", "1450", "1450", "V", "N"},
         {"P", "0005", "P0005", "11.3.2024", "11.3.2024", "Tržba za skříň", "TRZ", "DVOR", "18900", "18900",
          "P", "A"},
         {"P", "0006", "P0006", "14.3.2024", "14.3.2024", "Poštovné", "POS", "", "186", "186", "V", "A"},
         {"P", "0007", "P0007", "18.3.2024", "18.3.2024", "Lak a barvy", "MAT", "HORN", "2740", "2740", "V",
          "N"}});
    if (!sample.Open())
        return false;
    TdmC *c = ShotConnectModuleC(unit, "report-preview.png");
    if (!c)
        return false;
    // The fields take the dictionary's labels, as after opening a unit.
    sample.G()->NastavPopiskyModulu();
    // The reports are registered and the groups filled before the run below, which looks its group
    // up by name.
    RegisterReports();
    FillReportGroups();
    bool ok = false;
    TiskZakladniSestavy(QStringLiteral("Pokladna"), true);
    const std::vector<TfmPreview *> previews = OpenPreviews();
    if (previews.empty()) {
        std::printf("FAILED %s: the run made no preview\n", qPrintable(path));
    } else {
        TfmPreview *window = previews.back();
        window->resize(1000, 720);
        window->show();
        // Showing and resizing post further events. They have to run first, so that the zoom works
        // with the final width of the window.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // The action is looked up by its object name, so this text must stay equal to the name
        // given in the preview window.
        window->findChild<QAction *>(QStringLiteral("acZoomToWidth"))->trigger();
        ok = ShotSave(window, path);
        // The save dialog as it opens: PDF preselected, the report's title as the name.
        if (ReportExportFilters().Filters().empty())
            RegisterStandardReportExportFilters();
        const QString savePath = out + QStringLiteral("/report-preview-save.png");
        bool saved = false;
        // An empty temporary folder keeps the files of the machine out of the picture. It is
        // removed at the end of this block.
        QTemporaryDir sestavy;
        // The handler stands in for the modal run of the dialog. It saves the picture and answers
        // Rejected, so the dialog closes as if cancelled and no report file is chosen.
        const DialogService::Handler previous = DialogService::setHandler([&](QWidget &dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(&dialog))
                files->setDirectory(sestavy.path());
            dialog.resize(760, 460);
            dialog.show();
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            saved = ShotSave(&dialog, savePath);
            return int(QDialog::Rejected);
        });
        window->Save();
        // The handler refers to saved, sestavy and savePath by reference, so the previous one is
        // put back before these locals end.
        DialogService::setHandler(previous);
        // If Save() opened no dialog, saved is still false and the run counts as failed.
        ok = ok && saved;
        window->CloseForm();
        QApplication::processEvents();
    }
    SetReportPreviewInterface(nullptr);
    c->Disconnect();
    return ok;
}
