/*
 * Recognises an older installation in a folder by the presence of marker files together with a
 * size or a file version, and starts an outside program. The detectors are independent tests built
 * on a few small helpers; the DOS ones are also listed in a table, from which the version text,
 * the name and the yes-or-no answer are derived. RunMorkan takes a path of its own: folder from
 * the registry file, check of the file, clipboard, then the starter it was given.
 */
#include "system/OlderInstallations.h"

#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/VersionInfo.h"
#include "lib/WaitCursor.h"
#include "system/FolderLayout.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace {

QString fileIn(const QString &folder, const char *name) {
    return JoinPath(folder, QLatin1String(name));
}

bool exists(const QString &folder, const char *name) {
    return QFileInfo(fileIn(folder, name)).isFile();
}

qint64 sizeOf(const QString &folder, const char *name) {
    const QFileInfo info(fileIn(folder, name));
    // No file has a size of -1, so a missing one fails each comparison, while an empty one counts
    // as 0.
    return info.isFile() ? info.size() : -1;
}

bool isDos(const QString &folder, qint64 trgSize) {
    return exists(folder, "v.rdb") && sizeOf(folder, "varnel0.trg") == trgSize;
}

bool hasFileVersion(const QString &file, int major, int minor) {
    const TFileLongVersion v = TVersionInfo(file).GetFileLongVersion();
    return v.Major() == major && v.Minor() == minor;
}

struct DosVersion {
    bool (*test)(const QString &);
    const char *version;
};
// The expected sizes all differ, so a folder matches at most one row: 561 bytes gives "6", 560
// gives "5".
constexpr DosVersion kDosVersions[] = {
    {IsVarnelDos5, "5"}, {IsVarnelDos58, "5.8"}, {IsVarnelDos6, "6"},
    {IsVarnelDos7, "7"}, {IsVarnelDos8, "8"},    {IsVarnelDos9, "9"},
};

} // namespace

bool IsVarnelDos5(const QString &folder) {
    return isDos(folder, 560);
}
bool IsVarnelDos58(const QString &folder) {
    return isDos(folder, 1601);
}
bool IsVarnelDos6(const QString &folder) {
    return isDos(folder, 561);
}
bool IsVarnelDos7(const QString &folder) {
    return isDos(folder, 424);
}
bool IsVarnelDos8(const QString &folder) {
    return isDos(folder, 516);
}
bool IsVarnelDos9(const QString &folder) {
    return isDos(folder, 526);
}

bool IsVarnel2000(const QString &folder) {
    // The first name decides alone when it is present: a V2000DU.exe of 2.2 gives false even
    // beside a V2000.exe of 2.1.
    const char *name = exists(folder, "V2000DU.exe") ? "V2000DU.exe" : "V2000.exe";
    return exists(folder, name) && hasFileVersion(fileIn(folder, name), 2, 1);
}

bool IsVarnel2001(const QString &folder) {
    return exists(folder, "V2001.exe") && hasFileVersion(fileIn(folder, "V2001.exe"), 2, 5);
}

bool IsZorv98(const QString &folder) {
    return exists(folder, "zorv98.rdb") && sizeOf(folder, "param3.000") == 1058;
}
bool IsZorv99(const QString &folder) {
    return exists(folder, "zorv99.rdb") && sizeOf(folder, "param3.000") == 1092;
}
bool IsZorv2000(const QString &folder) {
    return exists(folder, "zorv2000.rdb") && sizeOf(folder, "param3.000") == 1199;
}
bool IsZorv2001(const QString &folder) {
    // No size is compared from this version on; the name of the .rdb file is enough.
    return exists(folder, "zorv2001.rdb");
}
bool IsZorv2002(const QString &folder) {
    return exists(folder, "zorv2002.rdb");
}

QString GetVarnelDosVersion(const QString &folder) {
    for (const DosVersion &v : kDosVersions)
        if (v.test(folder))
            return QLatin1String(v.version);
    return {};
}

QString GetVarnelDosName(const QString &folder) {
    const QString version = GetVarnelDosVersion(folder);
    return version.isEmpty() ? QString() : QStringLiteral("Varnel ") + version;
}

bool IsVarnelDosFolder(const QString &folder) {
    return !GetVarnelDosVersion(folder).isEmpty();
}

bool IsZorvFolder(const QString &folder) {
    return IsZorv2000(folder) || IsZorv2001(folder) || IsZorv2002(folder);
}

// ---- outside programs ------------------------------------------------------------------------

bool StartDetachedProgram(const QString &program, const QStringList &arguments) {
    // An existing file is required, so a bare command name that could be found through PATH alone
    // is refused.
    if (!QFileInfo(program).isFile())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The program starts in its own folder, so files it opens by relative name are sought there
    // and not in our current folder.
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    return process.startDetached();
}

QString ProgramNotFoundText(const QString &program) {
    return QStringLiteral("Program %1 nebyl nenalezen.").arg(QFileInfo(program).absoluteFilePath());
}

QString ProgramRegistryFile() {
    return JoinPath(ProgramConfigFolder(), QStringLiteral("Registry.ini"));
}

QString GetMorkanFile() {
    const QString folder =
        TExIniFile(ProgramRegistryFile())
            .ReadString(QStringLiteral("Morkan2001\\Obecne"), QStringLiteral("CurDir"), {});
    // A missing section or key reads as the empty default and means that the program is not
    // installed.
    if (folder.isEmpty())
        return {};
    const QString file = JoinPath(folder, QStringLiteral("Morkan7.exe"));
    return QFileInfo(file).isFile() ? file : QString();
}

bool IsMorkanInstalled() {
    return !GetMorkanFile().isEmpty();
}

QStringList MorkanArguments(const QString &account) {
    // A shorter account passes whole: "221100" gives "221", "22" stays "22".
    return {account.left(3)};
}

void RunMorkan(const QString &account, const TProgramStarter &start) {
    const WaitCursor wait;
    const QString program = GetMorkanFile();
    if (program.isEmpty())
        return;
    // There is no clipboard without a GUI application; the program is started all the same.
    if (QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(account.left(3));
    if (!start(program, MorkanArguments(account)))
        MsgError({}, ProgramNotFoundText(program));
}
