#include "system/ReportWindows.h"

#include "system/Logging.h"

TNullReportWindows::TNullReportWindows() : TNullProvider(lcSystem()) {}

QString TNullReportWindows::UserPrinterName() {
    Unanswered("UserPrinterName");
    return QString();
}

TFTable *TNullReportWindows::FindWindowTable(const QString &) {
    Unanswered("FindWindowTable");
    return nullptr;
}

QObject *TNullReportWindows::RunQueryOwner() {
    Unanswered("RunQueryOwner");
    return nullptr;
}

void TNullReportWindows::PreviewRun(TPreparedReport &, const TReportOutput &) {
    Unanswered("PreviewRun");
}

void TNullReportWindows::PrintRun(TPreparedReport &, const TReportOutput &) {
    Unanswered("PrintRun");
}

void TNullReportWindows::DesignRun(TPreparedReport &, const TReportOutput &) {
    Unanswered("DesignRun");
}
