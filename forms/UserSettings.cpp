/*
 * Keeps the settings as plain members, changes them through setters and moves them to and from an
 * ini file. Setters compare before they store and emit Changed after storing, so a receiver that
 * reads the object sees the new value. Load writes the members directly and emits one sAll at the
 * end; Save uses the same keys and sections, so a setting added to one belongs in the other too.
 * The printer is held as an index but stored by name, because positions depend on the list that
 * Printers returns at that moment.
 */
#include "forms/UserSettings.h"

#include "forms/FormColors.h"
#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "lib/PrintersAndScreen.h"
#include "platform/core/Exceptions.h"
#include "system/FolderLayout.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>

// The test for the application object comes first in these three functions, so a TUserSettings can
// be constructed before one exists and then has empty paths.
QString DefaultBkgFile() {
    return HasSystemApp() ? QDir(GetResourceDir()).filePath(QStringLiteral("Pozadi.bmp")) : QString();
}

QString DefaultDirZaloh() {
    return HasSystemApp() ? GetDefaultZalohyDir() : QString();
}

QString DefaultDirIE() {
    return HasSystemApp() ? SystemApp().PrgParam().GetExportyDir() : QString();
}

TUserSettings::TUserSettings(QObject *parent) : QObject(parent) {
    Printers = [] { return InstalledPrinters(); };
    m_dirZaloh = DefaultDirZaloh();
    m_bkgFile = DefaultBkgFile();
    m_dirIE = DefaultDirIE();
}

// T is deduced from both arguments, so they must have the same type. An equal value returns
// without a signal, which also ends a loop in which a receiver sets the value it was just told of.
template <class T> void TUserSettings::Assign(T &member, const T &value, TSetting setting) {
    if (member == value)
        return;
    member = value;
    emit Changed(setting);
}

QString TUserSettings::PrinterName() const {
    // The index is checked against the list as it is now: with names "A" and "B", 1 gives "B",
    // while -1 or 2 gives the default printer.
    const TPrinterList printers = Printers();
    return m_printerIndex >= 0 && m_printerIndex < printers.Names.size() ? printers.Names[m_printerIndex]
                                                                         : printers.Default;
}

namespace {

QColor ReadColor(const TExIniFile &ini, const QString &section, const char *key, const QColor &fallback) {
    // The fallback passes through the same integer form, so a missing key gives it back: yellow
    // (255, 255, 0) is 0x0000FFFF = 65535.
    return ColorFromInt(ini.ReadInteger(section, QString::fromLatin1(key), ColorToInt(fallback)));
}

} // namespace

void TUserSettings::Load(const TExIniFile &ini, const QString &section, const QString &stationSection) {
    // A fresh object supplies the defaults, so a missing key resets a setting to its initial value
    // and does not keep what an earlier Load or setter left.
    const TUserSettings defaults;
    m_tbFunkce = ini.ReadBool(section, QStringLiteral("TbFunkceVisible"), true);
    m_tbAgendy = ini.ReadBool(section, QStringLiteral("TbAgendyVisible"), true);
    m_tbNavigator = ini.ReadBool(section, QStringLiteral("TbNavigatorVisible"), true);
    // The stored printer counts only while a printer is installed; a name the system does not
    // know leaves the default printer current.
    const TPrinterList printers = Printers();
    m_printerIndex = -1;
    if (!printers.Default.isEmpty()) {
        // Without a stored name the default printer is searched for and gets its own index if it
        // is listed: names "PDF" and "Laser" with default "Laser" give 1, not -1.
        const QString name = ini.ReadString(stationSection, QStringLiteral("Tiskarna"), printers.Default);
        for (qsizetype i = 0; i < printers.Names.size(); ++i)
            if (printers.Names[i].compare(name, Qt::CaseInsensitive) == 0) {
                m_printerIndex = int(i);
                break;
            }
    }
    // The folder is taken as stored; it is neither created nor checked here, unlike in
    // SetDirZaloh.
    m_dirZaloh = ini.ReadString(stationSection, QStringLiteral("DirZaloh"), defaults.m_dirZaloh);
    m_clRForm = ReadColor(ini, section, "clRForm", defaults.m_clRForm);
    m_clRGrid = ReadColor(ini, section, "clRGrid", defaults.m_clRGrid);
    m_clRCalc = ReadColor(ini, section, "clRCalc", defaults.m_clRCalc);
    m_clRLkp = ReadColor(ini, section, "clRLkp", defaults.m_clRLkp);
    m_clRSel = ReadColor(ini, section, "clRSel", defaults.m_clRSel);
    m_hints = ini.ReadBool(section, QStringLiteral("Hints"), true);
    m_bkgFile = ini.ReadString(stationSection, QStringLiteral("BkgFile"), defaults.m_bkgFile);
    m_bkg = ini.ReadInteger(section, QStringLiteral("Bkg"), bkgTiled);
    // A number outside the modes becomes tiled: 7 is read as 1.
    if (m_bkg < bkgNone || m_bkg > bkgStretched)
        m_bkg = bkgTiled;
    m_askDupl = ini.ReadBool(section, QStringLiteral("AskDupl"), true);
    m_zipEmail = ini.ReadBool(section, QStringLiteral("ZipEmail"), true);
    m_confPost = ini.ReadBool(section, QStringLiteral("ConfPost"), true);
    m_confDel = ini.ReadBool(section, QStringLiteral("ConfDel"), true);
    m_sepThousand = ini.ReadBool(section, QStringLiteral("SepThousand"), true);
    m_generovatProtokol = ini.ReadBool(section, QStringLiteral("GenerovatProtokol"), false);
    m_modalPreview = ini.ReadBool(section, QStringLiteral("ModalPreview"), false);
    // Any number but 0 counts as 1, as in SetInterfaceMode.
    m_interfaceMode = ini.ReadInteger(section, QStringLiteral("IM"), 1) == 0 ? 0 : 1;
    m_tiToEd = std::max(0, ini.ReadInteger(section, QStringLiteral("TiToEd"), 60));
    m_tiToAb = std::max(0, ini.ReadInteger(section, QStringLiteral("TiToAb"), 60));
    m_tiEdEn = ini.ReadBool(section, QStringLiteral("TiEdEn"), true);
    m_dirIE = ini.ReadString(stationSection, QStringLiteral("DirIE"), defaults.m_dirIE);
    m_v1000 = ini.ReadBool(section, QStringLiteral("V1000"), true);
    emit Changed(sAll);
}

void TUserSettings::Save(TExIniFile &ini, const QString &section, const QString &stationSection) const {
    ini.WriteBool(section, QStringLiteral("TbFunkceVisible"), m_tbFunkce);
    ini.WriteBool(section, QStringLiteral("TbAgendyVisible"), m_tbAgendy);
    ini.WriteBool(section, QStringLiteral("TbNavigatorVisible"), m_tbNavigator);
    // With index -1 the default printer's name is written, so the next Load looks for that printer
    // by name even if the system default has changed since.
    ini.WriteString(stationSection, QStringLiteral("Tiskarna"), PrinterName());
    ini.WriteString(stationSection, QStringLiteral("DirZaloh"), m_dirZaloh);
    ini.WriteInteger(section, QStringLiteral("clRForm"), ColorToInt(m_clRForm));
    ini.WriteInteger(section, QStringLiteral("clRGrid"), ColorToInt(m_clRGrid));
    ini.WriteInteger(section, QStringLiteral("clRCalc"), ColorToInt(m_clRCalc));
    ini.WriteInteger(section, QStringLiteral("clRLkp"), ColorToInt(m_clRLkp));
    ini.WriteInteger(section, QStringLiteral("clRSel"), ColorToInt(m_clRSel));
    ini.WriteBool(section, QStringLiteral("Hints"), m_hints);
    ini.WriteString(stationSection, QStringLiteral("BkgFile"), m_bkgFile);
    ini.WriteInteger(section, QStringLiteral("Bkg"), m_bkg);
    ini.WriteBool(section, QStringLiteral("AskDupl"), m_askDupl);
    ini.WriteBool(section, QStringLiteral("ZipEmail"), m_zipEmail);
    ini.WriteBool(section, QStringLiteral("ConfPost"), m_confPost);
    ini.WriteBool(section, QStringLiteral("ConfDel"), m_confDel);
    ini.WriteBool(section, QStringLiteral("SepThousand"), m_sepThousand);
    ini.WriteBool(section, QStringLiteral("GenerovatProtokol"), m_generovatProtokol);
    ini.WriteBool(section, QStringLiteral("ModalPreview"), m_modalPreview);
    ini.WriteInteger(section, QStringLiteral("IM"), m_interfaceMode);
    ini.WriteInteger(section, QStringLiteral("TiToEd"), m_tiToEd);
    ini.WriteInteger(section, QStringLiteral("TiToAb"), m_tiToAb);
    ini.WriteBool(section, QStringLiteral("TiEdEn"), m_tiEdEn);
    ini.WriteString(stationSection, QStringLiteral("DirIE"), m_dirIE);
    ini.WriteBool(section, QStringLiteral("V1000"), m_v1000);
}

void TUserSettings::SetToolBarsVisible(bool funkce, bool agendy, bool navigator) {
    // The three flags are compared and stored together, so that one signal covers them; three
    // calls of Assign could send three.
    if (funkce == m_tbFunkce && agendy == m_tbAgendy && navigator == m_tbNavigator)
        return;
    m_tbFunkce = funkce;
    m_tbAgendy = agendy;
    m_tbNavigator = navigator;
    emit Changed(sToolBars);
}

void TUserSettings::SetPrinterIndex(int index) {
    Assign(m_printerIndex, index, sPrinter);
}

void TUserSettings::SetDirZaloh(const QString &folder) {
    // mkpath also succeeds for an existing folder, and it runs before the comparison: setting the
    // same value again recreates a deleted folder without a signal. Blanks are trimmed for the
    // test alone; the name is stored as given.
    if (folder.trimmed().isEmpty() || !QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář"));
    Assign(m_dirZaloh, folder, sDirZaloh);
}

void TUserSettings::SetclRForm(const QColor &color) {
    Assign(m_clRForm, color, sFormColor);
}

void TUserSettings::SetclRGrid(const QColor &color) {
    Assign(m_clRGrid, color, sGridColor);
}

void TUserSettings::SetclRCalc(const QColor &color) {
    Assign(m_clRCalc, color, sCalcColor);
}

void TUserSettings::SetclRLkp(const QColor &color) {
    Assign(m_clRLkp, color, sLookupColor);
}

void TUserSettings::SetclRSel(const QColor &color) {
    Assign(m_clRSel, color, sMarkColor);
}

void TUserSettings::SetHints(bool on) {
    Assign(m_hints, on, sHints);
}

void TUserSettings::SetBkgFile(const QString &fileName) {
    Assign(m_bkgFile, fileName, sBkgFile);
}

void TUserSettings::SetBkg(int mode) {
    Assign(m_bkg, mode, sBkg);
}

void TUserSettings::SetAskDupl(bool on) {
    Assign(m_askDupl, on, sAskDupl);
}

void TUserSettings::SetZipEmail(bool on) {
    Assign(m_zipEmail, on, sZipEmail);
}

void TUserSettings::SetConfPost(bool on) {
    Assign(m_confPost, on, sConfPost);
}

void TUserSettings::SetConfDel(bool on) {
    Assign(m_confDel, on, sConfDel);
}

void TUserSettings::SetSepThousand(bool on) {
    Assign(m_sepThousand, on, sSepThousand);
}

void TUserSettings::SetGenerovatProtokol(bool on) {
    Assign(m_generovatProtokol, on, sGenerovatProtokol);
}

void TUserSettings::SetModalPreview(bool on) {
    Assign(m_modalPreview, on, sModalPreview);
}

void TUserSettings::SetInterfaceMode(int mode) {
    // Normalised before the comparison, so 5 with 1 already stored sends nothing.
    Assign(m_interfaceMode, mode == 0 ? 0 : 1, sInterfaceMode);
}

void TUserSettings::SetTiToEd(int seconds) {
    // A negative time is stored as 0; the comparison is made with the clamped value.
    Assign(m_tiToEd, std::max(0, seconds), sTiToEd);
}

void TUserSettings::SetTiToAb(int seconds) {
    Assign(m_tiToAb, std::max(0, seconds), sTiToAb);
}

void TUserSettings::SetTiEdEn(bool on) {
    Assign(m_tiEdEn, on, sTiEdEn);
}

void TUserSettings::SetV1000(bool on) {
    Assign(m_v1000, on, sV1000);
}

void TUserSettings::SetDirIE(const QString &folder) {
    // Unlike SetDirZaloh, this creates no folder and accepts an empty name.
    Assign(m_dirIE, folder, sDirIE);
}
