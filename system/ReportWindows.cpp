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

bool TNullReportWindows::RunSteps(const QString &, const QString &, int, int count,
                                  const TStepRoutine &routine) {
    Unanswered("RunSteps");
    return RunStepsPlain(count, routine);
}

int TNullReportWindows::ChooseFromList(const QString &, const QStringList &) {
    Unanswered("ChooseFromList");
    return -1;
}

bool TNullReportWindows::AskNumber(int &, int, int, const QString &, const QString &, quint8) {
    Unanswered("AskNumber");
    return true;
}

TChosenNodes TNullReportWindows::ChosenNavigNodes() {
    Unanswered("ChosenNavigNodes");
    return {};
}

bool RunStepsPlain(int count, const TStepRoutine &routine) {
    TStepLoop loop{0, count};
    while (loop.Step < loop.Count) {
        if (!routine(loop))
            return false;
        ++loop.Step;
    }
    return true;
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
