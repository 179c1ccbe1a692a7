#pragma once
// What a report's definition asks of the windows, as the discrepancy lists go through their own
// provider: the printer the user chose in the program's settings and a table of an open window
// (the source of a printout of marked records). The report framework registers its answer; with
// no windows (a run without them, a program assembled without the reports) the null provider
// names no printer (the printing, a window's work, then takes the default one) and no table, and
// says so in the log.

#include "lib/Providers.h"

#include <QtCore/QString>

class QObject;
class TFTable;

class TReportWindowsProvider {
public:
    virtual ~TReportWindowsProvider() = default;
    // The printer chosen in the user's settings; the default printer when none is chosen; empty
    // when no printer is installed.
    virtual QString UserPrinterName() = 0;
    // The first table of that object name in an open window; null when no window holds one.
    virtual TFTable *FindWindowTable(const QString &name) = 0;

    // ---- the report runs --------------------------------------------------------------------
    // The owner of the runs' auxiliary queries: the main window; null without one (the runs then
    // keep their own).
    virtual QObject *RunQueryOwner() = 0;
};

class TNullReportWindows : public TReportWindowsProvider, protected TNullProvider {
public:
    TNullReportWindows();
    QString UserPrinterName() override;                 // empty: none named
    TFTable *FindWindowTable(const QString &) override; // none
    QObject *RunQueryOwner() override;                  // none
};
