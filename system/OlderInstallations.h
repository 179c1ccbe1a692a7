#pragma once
// Older installations of this product and of the older product line Zorv, recognised from a
// few marker files of a folder, and the outside chart-of-accounts program Morkan.
//
// Marker files are found whatever their letter case ("V.RDB" of a copied folder counts); a
// size is that of the file, -1 when it is missing. Executables of the older Windows versions
// are recognised by the file version of their version resource.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

// The DOS-era versions: "v.rdb" exists and "varnel0.trg" has the version's size.
bool IsVarnelDos5(const QString &folder);  // 560 bytes
bool IsVarnelDos58(const QString &folder); // 1601 bytes
bool IsVarnelDos6(const QString &folder);  // 561 bytes
bool IsVarnelDos7(const QString &folder);  // 424 bytes
bool IsVarnelDos8(const QString &folder);  // 516 bytes
bool IsVarnelDos9(const QString &folder);  // 526 bytes
// "V2000DU.exe" of file version 2.1; only when that file is missing, "V2000.exe" of 2.1.
bool IsVarnel2000(const QString &folder);
// "V2001.exe" of file version 2.5.
bool IsVarnel2001(const QString &folder);
bool IsZorv98(const QString &folder);   // "zorv98.rdb" and "param3.000" of 1058 bytes
bool IsZorv99(const QString &folder);   // "zorv99.rdb" and "param3.000" of 1092 bytes
bool IsZorv2000(const QString &folder); // "zorv2000.rdb" and "param3.000" of 1199 bytes
bool IsZorv2001(const QString &folder); // "zorv2001.rdb"
bool IsZorv2002(const QString &folder); // "zorv2002.rdb"

// The version text ("5", "5.8", "6" .. "9") of the first DOS-era detector that holds, in the
// order 5, 5.8, 6, 7, 8, 9; empty when none does.
QString GetVarnelDosVersion(const QString &folder);
// "Varnel " and that version text; empty when none holds.
QString GetVarnelDosName(const QString &folder);
bool IsVarnelDosFolder(const QString &folder);
// Zorv 2000, 2001 or 2002 (the 1998 and 1999 data cannot be converted).
bool IsZorvFolder(const QString &folder);

// ---- outside programs -----------------------------------------------------------------------
// Starts an outside program, detached, with an argument list (never through a shell); false
// when it could not be started.
using TProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
bool StartDetachedProgram(const QString &program, const QStringList &arguments);
// "Program %s nebyl nenalezen." with the program's full path.
QString ProgramNotFoundText(const QString &program);

// The program's own registry file: "Registry.ini" in the program's configuration folder, the
// place of the settings that belong to this computer rather than to an installation.
QString ProgramRegistryFile();

// ---- the outside chart-of-accounts program -------------------------------------------------
// Its folder is "CurDir" of section "Morkan2001\Obecne" of the program's registry file; the
// program is "Morkan7.exe" in it.
QString GetMorkanFile(); // the program when the folder is set and the file exists; else empty
bool IsMorkanInstalled();
// The arguments the program gets for an account: its first three characters.
QStringList MorkanArguments(const QString &account);
// Under the wait cursor, when the program is installed: the first three characters of the
// account go to the clipboard and the program is started with them as its argument. Nothing
// when it is not installed; when it cannot be started, the error box ProgramNotFoundText.
void RunMorkan(const QString &account, const TProgramStarter &start = StartDetachedProgram);
