/*
 * Collects the facts into public fields: the constructor reads everything once, and Refresh(false)
 * later renews just the configuration and system records.
 */
#include "lib/BdeInfo.h"

#include "lib/EngineSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

TBdeInfo::TBdeInfo() {
    Refresh(true);
}

void TBdeInfo::Refresh(bool full) {
    TSession &session = Session();
    if (full) {
        // The program folder is known only once the application object exists; without it the list
        // of libraries stays empty.
        DllPath = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        ConfigFile = GetBdeConfigFile();
        ListLibraries();
        Version = session.GetEngineVersion();
    }
    SysConfig = session.GetSysConfig();
    SysInfo = session.GetSysInfo();
}

void TBdeInfo::ListLibraries() {
    Libraries.clear();
    if (DllPath.isEmpty())
        return;
    const QStringList names =
        QDir(DllPath).entryList({QStringLiteral("*.so"), QStringLiteral("*.so.*")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QString shown = name.toLower();
        shown[0] = shown[0].toUpper();
        Libraries << shown;
    }
}

// Seconds are dropped, so 10:25:47 becomes 10:25; an invalid time counts as midnight.
TDateTime TBdeInfo::GetVersionDateTime() const {
    const QTime time =
        Version.Time.isValid() ? QTime(Version.Time.hour(), Version.Time.minute()) : QTime(0, 0);
    return TDateTime::fromDateTime(Version.Date, time);
}
