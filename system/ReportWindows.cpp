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
