// A new household's document series, made from the installation's images as the new-unit
// wizard makes them: the cash and bank-account series with their next numbers, titled by the
// dictionary's Czech labels.

#include "ShotUnit.h"

#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/FormLDoklRady.h"
#include "system/CreateTables.h"
#include "system/FirmaData.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"

#include <QtCore/QDate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <cstdio>

// Builds a household unit from freshly made database images, sets its currency and draws the
// window of document series with the row HOT selected. The firm's record is filled first, because
// MakeUnit works from it, and the images must exist before CreateFromTemplates copies from them.
// The settings are edited before the firm is opened, and the window is created only after the
// workspace is ready. A failure in any step before the window returns false with no picture.
bool SaveHouseholdSeries(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    TBoFirma &firma = sample.Firma();
    firma.Oznaceni = QStringLiteral("Rodina Nováková");
    firma.Nazev = QStringLiteral("Rodina Nováková");
    firma.Adresar = QStringLiteral("novakovi");
    firma.TypOrganizace = QStringLiteral("H");
    const QString unit = sample.MakeUnit();
    // The image builder reports its progress to a bar, and this one ignores the reports because
    // nothing is shown while it runs.
    struct Bar : ImageProgressBar {
        void AddMax(int) override {}
        void Step() override {}
    } bar;
    BuildDatabaseImages(SystemApp().RootDir(), bar);
    // The year is taken from today's date, so the unit made here depends on the year in which the
    // tool runs.
    if (!SystemApp().DbFirma().CreateFromTemplates(QStringLiteral("H"), TDateTime::today().toDate().year(),
                                                   true, unit, unit)) {
        std::printf("FAILED to make the household from the images\n");
        return false;
    }
    {
        // The block ends the table's life before the firm is opened below.
        TTable settings;
        ShotEditSettings(settings, sample.S());
        settings.FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("Kč"));
        settings.FieldByName(QStringLiteral("TypMeny"))->SetAsString(QStringLiteral("K"));
        settings.Post();
    }
    if (!sample.Open())
        return false;
    QMainWindow frame;
    ShotWorkspace(frame, QSize(700, 420));
    TfmLDoklRady *rady = CreateForm<TfmLDoklRady>();
    if (QWidget *sub = rady->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
        sub->move(8, 8);
        sub->resize(660, 380);
    }
    sample.DmL()->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("HOT"));
    const bool ok = ShotSave(&frame, out + QStringLiteral("/household-series.png"));
    rady->CloseForm();
    QApplication::processEvents();
    FormsHost().SetWorkspace(nullptr);
    return ok;
}
