#pragma once
// The folder layout: every path of program data, shared data and templates is built here, so
// that no other part spells a folder name. Three roots: the installation's root folder (fixed
// for the run), the shared data root (NetFileDir of the program parameters, by default the
// root) and each accounting unit's data folder.
//
// Paths use "/" and keep the names and their letter case as the layout gives them
// ("DATAPRG/GDATA/S"); a folder that exists under another letter case ("DataPrg") is used in
// its spelling on disk. A routine that builds on a folder adds the separator itself.
//
// Folders that sit on a drive of their own elsewhere live on Linux under the user's home
// folder: the default backup folder "~/ZALOHY/VARNELv32" and the folder of the older
// version "~/Varnel 5.8".

#include <QtCore/QString>
#include <QtCore/QStringList>

// The root folder of an installation: the first command-line argument (arguments() without the
// program) when it is not empty, unchanged; else the executable's folder; when that cannot be
// written (an installed program), the user's data folder ".../share/Varnel".
QString ResolveRootDir(const QStringList &arguments, const QString &programFile);

// folder + "/" + name, the existing part of the result spelled as on disk.
QString JoinPath(const QString &folder, const QString &name);

QString GetRootDir();
QString GetDataPrgDir();    // root/DATAPRG
QString GetNetDataPrgDir(); // shared data root/DATAPRG
QString GetFiltryDir();     // shared data root/DATAPRG/GDATA/S/Filtry
QString GetWorkDir();       // root/DATAPRG/WORK
QString GetWrkDir();        // root/DATAPRG/WORK/Wrk<tick>
QString GetUtilsDir();      // root/UTILS
QString GetSestavyDir();    // root/Sestavy
QString GetHelpDir();       // root/HELP
QString GetZakonyHelpFile();
QString GetPokynyHelpFile();
QString GetResourceDir(); // root/DATAPRG/RESOURCE
QString GetMapaDir();
QString GetObjednavkaFile();
QString GetDodavatelFile();
QString GetEmailSablonaFile();
QString GetSestavyIniFile(); // the run's work folder/Sestavy.ini
QString GetSparvekFile();
QString GetObrazyDir();      // root/DATAPRG/OBRAZY
QString GetObrazyGDataDir(); // root/DATAPRG/OBRAZY/GDATA
// The folder word of the edition's images: "DU".
QString GetEditionFolder();
QString GetObrazyEditionDir(); // root/DATAPRG/OBRAZY/DU
QString GetPrikladyDir();
QString GetPrikladyTypDir(const QString &typOrganizace);
QString GetNovaDir();
QString GetNovaSpolecneDir();
QString GetNovaTypDir(const QString &typOrganizace);
QString GetNovaTypRokDir(const QString &typOrganizace, int year);
// The open accounting unit's "Vzory" folder; without an open unit the shared one.
QString GetVzoryDir();
QString GetDefaultZalohyDir();
QString GetVarnel58Dir();

// Removes the private and work folders that crashed runs left in the work folder: a run's
// "Pri<tick>" whose "PARADOX.LCK" nobody holds, with its "Wrk<tick>". A folder that a running
// copy uses (its lock held), or that shows no lock file at all, stays.
void RemoveStaleRunFolders();

// Organisation types of accounting units by their type letter.
QString GetTypUcetnictviText(const QString &typOrganizace); // by the first character
bool IsJednoducheUcetnictvi(const QString &typOrganizace);  // "J", "C"
bool IsPodvojneUcetnictvi(const QString &typOrganizace);    // "P", "N", "R", "V"
// The template folder word of a type ("JU", "PURozPri", ...; "DU" for any other).
QString TypFolderWord(const QString &typOrganizace);

// The text log of the run: a file in the run's work folder, off while its name is empty.
void SetLogFile(const QString &fileName);
void ClearLogFile();
QString GetLogFile();
// Appends the text and CR LF (Windows-1250) while the log is on; nothing while it is off.
void WriteLog(const QString &text);
