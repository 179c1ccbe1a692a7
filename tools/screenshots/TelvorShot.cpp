// The conversion tool over an installation of two households: the address book of the first one
// loaded and converted, a faulty number in red among the new ones; and the printout of its
// faulty rows.

#include "ShotUnit.h"

#include "platform/db/TTable.h"
#include "platform/report/view/ReportPreviewWindow.h"
#include "platform/report/view/ReportView.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"
#include "telvor/FormTelvor.h"
#include "telvor/TelGrid.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace {

// The name must be one that FindTableDefinition() knows, because its result is dereferenced at
// once. The table is made empty, ready for ShotRows().
void MakeShotTable(const QString &folder, const char *name) {
    QDir().mkpath(folder);
    TblInfoOf(*FindTableDefinition(QLatin1String(name)))->MakeTable(folder, QLatin1String(name));
}

// Keeps the preview window of the printout for its picture.
class ShotPreview : public TReportPreviewInterface {
public:
    // Unlike a preview that only keeps the pages, this one opens a real window, because the window
    // itself is the picture. The window stays owned here and closes with this object.
    QWidget *Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *) override {
        window = std::make_unique<TReportPreviewWindow>(std::move(pages));
        window->resize(900, 640);
        window->show();
        return window.get();
    }
    std::unique_ptr<TReportPreviewWindow> window;
};

} // namespace

// Builds a whole installation by hand in a temporary folder, without TShotFirm, because the tool
// is started on a folder and finds the households from there. temp is declared first, so the
// folder is deleted only after the tool's window is gone.
bool SaveTelvorShots(const QString &out) {
    QTemporaryDir temp;
    const QString root = temp.path() + QStringLiteral("/Varnel/");
    QDir().mkpath(root + QStringLiteral("UTILS"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(root + QStringLiteral("varnel")).open(QIODevice::WriteOnly);
    QFile::copy(QStringLiteral(VARNEL_KORDAN_FILE), root + QStringLiteral("UTILS/Kordan.dat"));
    QDir().mkpath(root + QStringLiteral("DATAPRG"));
    QFile cfg(root + QStringLiteral("DATAPRG/Varnel.cfg"));
    if (cfg.open(QIODevice::WriteOnly))
        cfg.write("[DataConnect]\r\nNetFileDir=\r\n");
    cfg.close();
    const QString global = root + QStringLiteral("DataPrg/GDATA/S");
    MakeShotTable(global, "GFIRMY.DB");
    // Each Adresar names the folder below DATA that holds the household's tables, so BYT and CHATA
    // must match the paths used further down.
    ShotRows(global, "GFIRMY.DB", {"Id", "Oznaceni", "Adresar", "SitovaData"},
             {{"2", "Byt Praha", "BYT", "F"}, {"3", "Chata Lipno", "CHATA", "F"}});
    const QString book = root + QStringLiteral("DATA/BYT/LDATA/S");
    MakeShotTable(book, "LADRESY.DB");
    ShotRows(book, "LADRESY.DB", {"Firma", "Nazev", "Prijmeni", "UTO", "Telefon", "Fax", "Mobil"},
             {{"ELEKT", "Elektro Novák", "Novák", "02", "24211111", "24211112", "0602 123456"},
              {"INSTA", "Instalatérství Kos", "Kos", "069", "6123456, 6123457", "", "0737 654321"},
              {"LEKAR", "MUDr. Jana Malá", "Malá", "019", "tel. 7234567 (ordinace)", "", ""},
              {"OBEC", "Obecní úřad Lipno", "", "", "038/7712345", "038/7712346", ""},
              {"POJIS", "Pojišťovna Jistota", "", "0999", "123456", "", "nemá"},
              {"SKOLA", "Základní škola", "Veselá", "048", "5123456-12", "5123457", ""}});
    // The second household gets an address book without rows.
    MakeShotTable(root + QStringLiteral("DATA/CHATA/LDATA/S"), "LADRESY.DB");

    bool ok = false;
    {
        telvor::TfmMain window(root + QStringLiteral("UTILS"));
        window.resize(1180, 640);
        window.show();
        // The button is found by its object name and click() runs its handler before returning, so
        // the grid is filled when its columns are fitted on the next line.
        window.findChild<QPushButton *>(QStringLiteral("btNacist"))->click();
        window.Grid()->resizeColumnsToContents();
        // Moves the current row to POJIS, the entry with 0999 in UTO, before the window is drawn.
        window.Data().taTel().Locate(QStringLiteral("Firma"), QStringLiteral("POJIS"));
        ok = ShotSave(&window, out + QStringLiteral("/telvor-window.png"));

        auto preview = std::make_unique<ShotPreview>();
        // Kept as a bare pointer because ownership passes to the interface; it is valid until the
        // previous interface is put back below.
        ShotPreview *shown = preview.get();
        auto previous = SetReportPreviewInterface(std::move(preview));
        window.findChild<QAction *>(QStringLiteral("miTiskChybne"))->trigger();
        // window stays null when the action brought up no preview, which counts as a failure.
        if (shown->window)
            ok = ShotSave(shown->window.get(), out + QStringLiteral("/telvor-faulty-report.png")) && ok;
        else
            ok = false;
        // Putting the previous interface back destroys ShotPreview and its window, so the picture
        // has to be saved before this.
        SetReportPreviewInterface(std::move(previous));
    }
    // Handles events still queued once both windows are closed and before the temporary folder is
    // removed.
    QApplication::processEvents();
    return ok;
}
