#include "reports/ReportsSetup.h"

#include "forms/FormAbs.h"
#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "lib/FTable.h"
#include "reports/AutoReport.h"
#include "reports/FormPreview.h"
#include "reports/FormSestavy.h"
#include "reports/ReportDesignerForm.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/StatementProviders.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

void TReports::FillReportGroups() {
    ::FillReportGroups();
}

void TReports::RefreshReportGroups() {
    ::RefreshReportGroups();
}

bool TReports::JeZakladniSestava(const QString &group) {
    return ::JeZakladniSestava(group);
}

void TReports::TiskZakladniSestavy(const QString &group, bool preview) {
    ::TiskZakladniSestavy(group, preview);
}

void TReports::TiskSeznamuMrizky(TFDBGrid *grid, const QString &title, const QString &emptyText) {
    PrintGridAsReport(grid, title, emptyText, true);
}

void TReports::SelectReportGroup(const QString &group) {
    if (TfmSestavy *manager = fmSestavy())
        manager->SelectGroup(group);
}

void TReports::OpenReportManager(const QString &group) {
    if (TfmSestavy *manager = OpenSestavy(); manager && !group.isEmpty())
        manager->SelectGroup(group);
}

void TReports::ZobrazSestavy() {
    OpenSestavy();
}

bool TReports::PreviewClosingAllowed() {
    return ::PreviewClosingAllowed();
}

void TReports::CloseAllPreviews() {
    ::CloseAllPreviews();
}

QString TReportWindows::UserPrinterName() {
    return FormsHost().Settings().PrinterName();
}

TFTable *TReportWindows::FindWindowTable(const QString &name) {
    for (TfmAbs *form : FormsHost().OpenForms())
        if (auto *table = form->findChild<TFTable *>(name))
            return table;
    return nullptr;
}

QObject *TReportWindows::RunQueryOwner() {
    return TfmMain::Instance();
}

void RegisterReportWindows() {
    SystemApp().Providers().ReportWindows.Register(std::make_unique<TReportWindows>());
}

void RegisterReports() {
    FormsProviders().Reports.Register(std::make_unique<TReports>());
    RegisterReportWindows();
    RegisterStatementProviders();
    RegisterAutoReportFunctions();
    RegisterReportDesigner();
    // Report preview window: the engine's previews open in it.
    SetReportPreviewInterface(std::make_unique<TQRMDIPreviewInterface>());
}
