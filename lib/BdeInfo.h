#pragma once
// Facts about the database engine for the system-information display: its folder and
// configuration file, its libraries, and the version, configuration and system records.
//
// Our engine is linked into the program: its folder is the program's folder and its
// libraries the shared libraries ("*.so*") found there.

#include "platform/core/TDateTime.h"
#include "platform/db/TSession.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TBdeInfo {
public:
    TBdeInfo();

    // Full: also the folder, the configuration file, the libraries and the version record.
    void Refresh(bool full);
    void ListLibraries();

    TDateTime GetVersionDateTime() const;
    QString GetNetworkType() const { return SysConfig.NetType; }
    QString GetNetUserName() const { return SysConfig.UserName; }
    QString GetLanguageDriver() const { return SysConfig.LangDriver; }

    QString DllPath;
    QString ConfigFile;
    QStringList Libraries;
    TEngineVersion Version;
    TEngineSysConfig SysConfig;
    TEngineSysInfo SysInfo;
};
