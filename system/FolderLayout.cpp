/*
 * Builds the program's paths by joining fixed names onto a few base folders, several of them read
 * from the program parameters of the application object. The getters build on one another, so
 * moving one base folder moves what lies beneath it. Organisation types go through one table that
 * yields both their captions and their template folders. The run log keeps its path in the
 * application object, and WriteLog stays silent until SetLogFile has filled it. Leftover run
 * folders are recognised by the lock file inside them.
 */
#include "system/FolderLayout.h"

#include "lib/EngineSettings.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace {

TBoPrgParam &param() {
    return SystemApp().PrgParam();
}

QString resourceFile(const char *name) {
    return JoinPath(GetResourceDir(), QLatin1String(name));
}

struct OrgType {
    const char16_t *letter;
    const char16_t *caption;
    const char16_t *folder;
};

// "R" and "V" share a folder word, so both types use the same templates although their captions
// differ. Letters must stay unique, since the search stops at the first match.
constexpr OrgType kOrgTypes[] = {
    {u"J", u"Jednoduché účetnictví pro podnikatele", u"JU"},
    {u"C", u"Jednoduché účetnictví pro nevýdělečné organizace", u"JUNev"},
    {u"P", u"Podvojné účetnictví pro podnikatele", u"PU"},
    {u"N", u"Podvojné účetnictví pro nevýdělečné organizace", u"PUNev"},
    {u"R", u"Podvojné účetnictví pro rozpočtové organizace", u"PURozPri"},
    {u"V", u"Podvojné účetnictví pro příspěvkové organizace", u"PURozPri"},
    {u"H", u"Domácí účetnictví", u"DU"},
};

// Compares the whole text: "P" finds its row, while "PX" or an empty text gives nullptr. The
// result points into the static table and must not be freed.
const OrgType *findOrgType(QStringView letter) {
    for (const OrgType &t : kOrgTypes)
        if (letter == QStringView(t.letter))
            return &t;
    return nullptr;
}

} // namespace

// The argument goes back without an added separator, whereas the other two results end in one;
// JoinPath accepts either form.
QString ResolveRootDir(const QStringList &arguments, const QString &programFile) {
    if (!arguments.isEmpty() && !arguments.first().isEmpty())
        return arguments.first();
    const QString programDir = AddBackslash(QFileInfo(programFile).absolutePath());
    if (IsDirWritable(programDir))
        return programDir;
    return AddBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("Varnel/");
}

QString JoinPath(const QString &folder, const QString &name) {
    return ExpandLongPath(AddBackslash(folder) + name);
}

QString GetRootDir() {
    return param().GetRootDir();
}

QString GetDataPrgDir() {
    return param().GetDataPrgDir();
}

QString GetNetDataPrgDir() {
    return param().GetNetDataPrgDir();
}

QString GetFiltryDir() {
    return param().GetFiltryDir();
}

QString GetWorkDir() {
    return param().GetWorkDir();
}

QString GetWrkDir() {
    return param().GetWrkDir();
}

QString GetUtilsDir() {
    return JoinPath(GetRootDir(), QStringLiteral("UTILS"));
}

QString GetSestavyDir() {
    return JoinPath(GetRootDir(), QStringLiteral("Sestavy"));
}

QString GetHelpDir() {
    return param().GetHelpDir();
}

QString GetZakonyHelpFile() {
    return JoinPath(GetHelpDir(), QStringLiteral("revazurad.chm"));
}

QString GetPokynyHelpFile() {
    return JoinPath(GetHelpDir(), QStringLiteral("Pokyny.chm"));
}

QString GetResourceDir() {
    return JoinPath(GetDataPrgDir(), QStringLiteral("RESOURCE"));
}

QString GetMapaDir() {
    return resourceFile("MAPA");
}

QString GetObjednavkaFile() {
    return resourceFile("Objednavka.rtf");
}

QString GetDodavatelFile() {
    return resourceFile("Dodavatel.txt");
}

QString GetEmailSablonaFile() {
    return resourceFile("EmailSablona.txt");
}

QString GetSestavyIniFile() {
    return JoinPath(GetWrkDir(), QStringLiteral("Sestavy.ini"));
}

QString GetSparvekFile() {
    return JoinPath(GetRootDir(), QStringLiteral("Sparvek.exe"));
}

QString GetObrazyDir() {
    return JoinPath(GetDataPrgDir(), QStringLiteral("OBRAZY"));
}

QString GetObrazyGDataDir() {
    return JoinPath(GetObrazyDir(), QStringLiteral("GDATA"));
}

QString GetEditionFolder() {
    return QStringLiteral("DU");
}

QString GetObrazyEditionDir() {
    return JoinPath(GetObrazyDir(), GetEditionFolder());
}

QString GetPrikladyDir() {
    return JoinPath(GetObrazyEditionDir(), QStringLiteral("PRIKLADY"));
}

QString GetPrikladyTypDir(const QString &typOrganizace) {
    return JoinPath(GetPrikladyDir(), TypFolderWord(typOrganizace));
}

QString GetNovaDir() {
    return JoinPath(GetObrazyEditionDir(), QStringLiteral("NOVA"));
}

QString GetNovaSpolecneDir() {
    return JoinPath(GetNovaDir(), QStringLiteral("SPOLECNE"));
}

QString GetNovaTypDir(const QString &typOrganizace) {
    return JoinPath(GetNovaDir(), TypFolderWord(typOrganizace));
}

// Type "P" with year 2024 gives OBRAZY/DU/NOVA/PU/2024 under the program data folder; an unknown
// type lands in NOVA/DU/2024.
QString GetNovaTypRokDir(const QString &typOrganizace, int year) {
    return JoinPath(GetNovaTypDir(typOrganizace), QString::number(year));
}

// The result depends on whether a unit is open at the moment of the call, so ask again after a
// unit is opened or closed.
QString GetVzoryDir() {
    if (IsFirmaOpen())
        return SystemApp().Providers().UnitData().CurrentFirmaVzoryDir();
    return JoinPath(GetNetDataPrgDir(), QStringLiteral("Vzory"));
}

QString GetDefaultZalohyDir() {
    // The version goes in without its dots, so "3.2" ends up as "VARNELv32".
    return JoinPath(QDir::homePath(),
                    QStringLiteral("ZALOHY/VARNELv") + TBoPrgParam::GetVersion2().remove(u'.'));
}

QString GetVarnel58Dir() {
    return JoinPath(QDir::homePath(), QStringLiteral("Varnel 5.8"));
}

void RemoveStaleRunFolders() {
    const QString work = GetWorkDir();
    const QDir dir(work);
    // The list is complete before the first deletion, so removing folders does not disturb the
    // loop.
    for (const QString &name : dir.entryList({QStringLiteral("Pri*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString lock = JoinPath(dir.filePath(name), QStringLiteral("PARADOX.LCK"));
        if (!EntryExists(lock) || IsLockFileHeld(lock))
            continue;
        DeleteDirTree(dir.filePath(name));
        // The text after "Pri" pairs the two folders: "Pri4711" leads to "Wrk4711". Work folders
        // are reached only this way, not by a scan of their own.
        DeleteDirTree(JoinPath(work, QStringLiteral("Wrk") + name.mid(3)));
    }
}

QString GetTypUcetnictviText(const QString &typOrganizace) {
    // Only the first character counts here, unlike in TypFolderWord: "P1" gets the caption of "P"
    // but the folder word "DU".
    const OrgType *t = findOrgType(QStringView(typOrganizace).left(1));
    return t ? QString::fromUtf16(t->caption) : QStringLiteral("Neznámý typ účetnictví");
}

bool IsJednoducheUcetnictvi(const QString &typOrganizace) {
    return typOrganizace == u"J" || typOrganizace == u"C";
}

// "H" and unknown letters are false both here and in IsJednoducheUcetnictvi, so neither test may
// stand for the negation of the other.
bool IsPodvojneUcetnictvi(const QString &typOrganizace) {
    return typOrganizace == u"P" || typOrganizace == u"N" || typOrganizace == u"R" || typOrganizace == u"V";
}

QString TypFolderWord(const QString &typOrganizace) {
    const OrgType *t = findOrgType(typOrganizace);
    return t ? QString::fromUtf16(t->folder) : QStringLiteral("DU");
}

// The full path is worked out once, here; a further call sends later lines to the new file.
void SetLogFile(const QString &fileName) {
    SystemApp().LogFile = JoinPath(GetWrkDir(), fileName);
}

void ClearLogFile() {
    SystemApp().LogFile.clear();
}

QString GetLogFile() {
    return SystemApp().LogFile;
}

void WriteLog(const QString &text) {
    const QString file = GetLogFile();
    if (!file.isEmpty())
        AppendTextToFile(file, text + QStringLiteral("\r\n"));
}
