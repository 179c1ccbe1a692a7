/*
 * Finds the accounting program in a folder and turns its register of units into names and data
 * folders. FindInstallationUnits checks for the program, then for the parameters file, then reads
 * the shared root and walks the register; the first two checks end early with a warning. Paths are
 * joined by plain concatenation throughout, which works because every root passes through
 * AddTrailingBackslash first.
 */
#include "telvor/Installation.h"

#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "telvor/Logging.h"

#include <QtCore/QDir>

namespace {

constexpr const char16_t *kProgramFiles[] = {u"V2002.exe", u"V2002DK.exe", u"VarnelDU.exe", u"varnel"};

QString ParametersFile() {
    return QStringLiteral("DATAPRG/Varnel.cfg");
}

QString NoUnitsText() {
    return QStringLiteral("V programu není zavedena žádná zpracovávaná firma.");
}

} // namespace

// Trailing slashes are cut and one is put back: "/opt/v//" becomes "/opt/v/". The length test
// keeps "/" itself from being cut to nothing.
QString AddTrailingBackslash(const QString &folder) {
    if (folder.isEmpty())
        return folder;
    QString out = folder;
    while (out.endsWith(u'/') && out.size() > 1)
        out.chop(1);
    return out == u"/" ? out : out + u'/';
}

QString InstallationRootOf(const QString &toolFolder) {
    QString root = AddTrailingBackslash(toolFolder);
    // The slash added above lets a folder that ends in "UTILS" match as well: "C:/V/Utils" gives
    // "C:/V/". The 6 below is the length of "UTILS/".
    const qsizetype utils = root.indexOf(QStringLiteral("UTILS/"), 0, Qt::CaseInsensitive);
    if (utils >= 0)
        root.remove(utils, 6);
    return AddTrailingBackslash(root);
}

bool HoldsAccountingProgram(const QString &folder) {
    const QString root = AddTrailingBackslash(folder);
    for (const char16_t *name : kProgramFiles)
        if (EntryExists(root + QString::fromUtf16(name)))
            return true;
    // A data root the program was started on holds its parameters file, not the program.
    return EntryExists(root + ParametersFile());
}

QString TelvorCaption() {
    return QStringLiteral("Přečíslování telefonů pro Varnel 2002");
}

TTelvorInstallation FindInstallationUnits(const QString &folder) {
    TTelvorInstallation found;
    found.Caption = TelvorCaption();
    const QString root = AddTrailingBackslash(folder);
    if (!HoldsAccountingProgram(root)) {
        found.Warning =
            QStringLiteral("Složka ") + QDir::toNativeSeparators(root) +
            QStringLiteral(" neobsahuje program Varnel 2002. Vyhledejte složku s programem Varnel "
                           "2002 volbou z nabídky Soubor.");
        return found;
    }
    const QString cfg = ExpandLongPath(root + ParametersFile());
    if (!EntryExists(cfg)) {
        found.Warning = NoUnitsText();
        return found;
    }
    // For the caption only, the slash is dropped again; a root of "/" keeps it.
    QString bare = root;
    while (bare.size() > 1 && bare.endsWith(u'/'))
        bare.chop(1);
    found.Caption += QStringLiteral(" [") + QDir::toNativeSeparators(bare) + u']';

    // The shared root as the accounting program takes it: NetFileDir, the root while that is
    // empty.
    QString shared =
        TExIniFile(cfg).ReadString(QStringLiteral("DataConnect"), QStringLiteral("NetFileDir"), {});
    // The value may be written with backslashes or blanks around it; a blank one ends up empty and
    // falls back to the root.
    shared = AddTrailingBackslash(QDir::fromNativeSeparators(shared.trimmed()));
    if (shared.isEmpty())
        shared = root;
    const QString localRoot = InstallationRootOf(root);

    TTable firmy;
    firmy.SetDatabaseName(ExpandLongPath(shared + QStringLiteral("DataPrg/GDATA/S")));
    firmy.SetTableName(QStringLiteral("GFIRMY.DB"));
    firmy.SetReadOnly(true);
    // A missing register is no error here; it leads to the same warning as an empty one.
    if (firmy.Exists()) {
        firmy.Open();
        for (firmy.First(); !firmy.Eof(); firmy.Next()) {
            const QString adresar = firmy.FieldByName(QStringLiteral("Adresar"))->AsString();
            const QString oznaceni = firmy.FieldByName(QStringLiteral("Oznaceni"))->AsString();
            // The name becomes part of a path below "DATA/", so one that fails the check drops
            // this unit alone and the walk goes on.
            if (!IsValidFileName(adresar)) {
                qCWarning(lcTelvor) << "The unit" << oznaceni << "is passed over: its folder name" << adresar
                                    << "is not a plain folder name";
                continue;
            }
            const bool sitova = firmy.FieldByName(QStringLiteral("SitovaData"))->AsBoolean();
            const QString base = sitova ? shared : localRoot;
            found.Units.push_back(
                {oznaceni, AddTrailingBackslash(ExpandLongPath(base + QStringLiteral("DATA/") + adresar))});
        }
        firmy.Close();
    }
    // Also covers a register whose units were all passed over.
    if (found.Units.empty())
        found.Warning = NoUnitsText();
    return found;
}
