// The report manager inside the main window's workspace over the sample firm with its cash-desk
// data module: the cash-desk group with its default report in bold, the printer page, and the
// envelope dialog.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "forms/FormMain.h"
#include "lib/PrintersAndScreen.h"
#include "reports/FormSestavy.h"
#include "reports/FormVlastnostiObalky.h"
#include "reports/ReportGroup.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>

#include <cstdio>

// Saves three pictures from one run: the manager's list, its printer page and the envelope dialog.
// The returns on failure all come before the printers are replaced, so they leave nothing to
// restore.
bool SaveReportManager(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    // The module's data are prepared before the firm is opened and the module is connected after
    // it; a null module ends the run without a picture.
    ShotPrepareModuleC(unit);
    if (!sample.Open())
        return false;
    // The cash-desk data module: its reports may run for all records.
    TdmC *c = ShotConnectModuleC(unit, "report-manager.png");
    if (!c)
        return false;
    const QString office = QStringLiteral("Kancelář – laserová");
    // A fixed list of printers stands in for those of the machine, so the printer page looks the
    // same everywhere. It holds for the whole program until UseSystemPrinters is called below.
    SetInstalledPrinters(
        TPrinterList{{office, QStringLiteral("Tisk do souboru PDF"), QStringLiteral("Štítky")}, office},
        {office});
    RegisterReports();
    bool ok = true;
    {
        TfmMain *fmMain = CreateForm<TfmMain>();
        fmMain->resize(1000, 700);
        fmMain->show();
        TfmSestavy *manager = OpenSestavy();
        manager->SubWindow()->resize(760, 520);
        manager->SubWindow()->move(10, 10);
        manager->SelectGroup(QStringLiteral("Pokladna"));
        // Both the list of groups and the group itself can be null, so each is tested before the
        // default report is asked for.
        TReportGroup *group =
            ReportGroups() ? ReportGroups()->FindGroup(QStringLiteral("Pokladna")) : nullptr;
        if (group && group->DefaultDefinition())
            manager->SelectDefinition(group->DefaultDefinition()->FileName());
        else
            std::printf("FAILED report-manager.png: the cash-desk group has no default report\n");
        // Lets the queued events of the new window and of the selection be handled before the
        // picture is taken.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ok = ShotSave(manager->SubWindow(), out + QStringLiteral("/report-manager.png")) && ok;
        // Pages count from 0, so 1 is the second one. The widget is found by its object name and
        // used without a null test, so the name here has to match the one in the form; the same
        // goes for the envelope's fields below.
        manager->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        ok = ShotSave(manager->SubWindow(), out + QStringLiteral("/report-manager-printer.png")) && ok;

        auto *envelope = CreateForm<TfmVlastnostiObalky>();
        envelope->findChild<QLineEdit *>(QStringLiteral("Nadpis"))
            ->setText(QStringLiteral("Truhlářství Dub"));
        envelope->findChild<QComboBox *>(QStringLiteral("Druh"))->setCurrentIndex(1);
        envelope->findChild<QPlainTextEdit *>(QStringLiteral("meZpatecniAdresa"))
            ->setPlainText(QStringLiteral("Truhlářství Dub s.r.o.\nLesní 12\n533 41 Lázně Bohdaneč"));
        envelope->findChild<QLineEdit *>(QStringLiteral("Text"))->setText(QStringLiteral("Neohýbat"));
        envelope->show();
        ok = ShotSave(envelope, out + QStringLiteral("/envelope-dialog.png")) && ok;
        // The windows go in the reverse order of their opening: envelope, manager, then the main
        // window that holds the workspace.
        envelope->CloseForm();
        manager->CloseForm();
        fmMain->hide();
        delete fmMain;
        // Carries out the deletions still waiting after the forms were closed, so that no form
        // outlives the data module disconnected below.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    UseSystemPrinters();
    c->Disconnect();
    return ok;
}

// The report manager of a household: its places' group ("Místa") lists the reports in the
// household's words, and no VAT report is offered.
bool SaveHouseholdReportManager(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    // The type and both flags are changed before MakeUnit, so everything from the making of the
    // unit onwards already sees a household.
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().PravnickaOsoba = false;
    sample.Firma().PlatDPH = false;
    const QString unit = sample.MakeUnit();
    ShotPrepareModuleC(unit);
    if (!sample.Open())
        return false;
    TdmC *c = ShotConnectModuleC(unit, "report-manager-household.png");
    if (!c)
        return false;
    RegisterReports();
    bool ok = true;
    {
        TfmMain *fmMain = CreateForm<TfmMain>();
        fmMain->resize(1000, 700);
        fmMain->show();
        TfmSestavy *manager = OpenSestavy();
        manager->SubWindow()->resize(760, 520);
        manager->SubWindow()->move(10, 10);
        // The group is chosen by its internal key, which stays Strediska even though a household
        // sees it under another title.
        manager->SelectGroup(QStringLiteral("Strediska"));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        ok = ShotSave(manager->SubWindow(), out + QStringLiteral("/report-manager-household.png")) && ok;
        manager->CloseForm();
        fmMain->hide();
        delete fmMain;
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Comes last, after the manager and the main window are gone.
    c->Disconnect();
    return ok;
}
