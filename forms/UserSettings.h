#pragma once
// TUserSettings: the program-wide settings of the current user that every window and data module
// reads (colours, confirmations, the F2 mode, the passive-edit times, the thousand separator,
// folders, the printer, the background picture). One object, owned by the forms host; its
// setters store a value and, only when it changed, send the one notification Changed(setting).
// The host reacts to that notification by handing the value to the open windows and to the data
// modules, so no caller distributes a setting by itself.
//
// Storage: the user's settings file. "Tiskarna", "DirZaloh", "BkgFile" and "DirIE" are kept per
// station (the station section); every other key in the main window's own section. Colours are
// integers 0x00BBGGRR, flags 0/1, numbers integers. A value that does not parse reads as its
// default.

#include "lib/PrintersAndScreen.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <functional>

class TExIniFile;

class TUserSettings : public QObject {
    Q_OBJECT
public:
    enum TSetting {
        sAll, // everything at once (after loading)
        sToolBars,
        sPrinter,
        sDirZaloh,
        sFormColor,
        sGridColor,
        sCalcColor,
        sLookupColor,
        sMarkColor,
        sHints,
        sBkgFile,
        sBkg,
        sAskDupl,
        sZipEmail,
        sConfPost,
        sConfDel,
        sSepThousand,
        sGenerovatProtokol,
        sModalPreview,
        sInterfaceMode,
        sTiToEd,
        sTiToAb,
        sTiEdEn,
        sV1000,
        sDirIE
    };
    Q_ENUM(TSetting)

    // Background modes ("Bkg").
    enum TBkgMode { bkgNone = 0, bkgTiled = 1, bkgCentred = 2, bkgStretched = 3 };

    explicit TUserSettings(QObject *parent = nullptr);

    // The printers; default: those of the system.
    std::function<TPrinterList()> Printers;

    // Reads every key (defaults for what is missing or does not parse), then sends Changed(sAll).
    void Load(const TExIniFile &ini, const QString &section, const QString &stationSection);
    // Writes every key.
    void Save(TExIniFile &ini, const QString &section, const QString &stationSection) const;

    // --- values -----------------------------------------------------------------------------------
    bool TbFunkceVisible() const { return m_tbFunkce; }
    bool TbAgendyVisible() const { return m_tbAgendy; }
    bool TbNavigatorVisible() const { return m_tbNavigator; }
    // The current printer: an index into Printers().Names, -1 for the default printer.
    int PrinterIndex() const { return m_printerIndex; }
    // The name of the current printer (the default printer's for -1 or an index out of range).
    QString PrinterName() const;
    const QString &DirZaloh() const { return m_dirZaloh; }
    const QColor &clRForm() const { return m_clRForm; }
    const QColor &clRGrid() const { return m_clRGrid; }
    const QColor &clRCalc() const { return m_clRCalc; }
    const QColor &clRLkp() const { return m_clRLkp; }
    const QColor &clRSel() const { return m_clRSel; }
    bool Hints() const { return m_hints; }
    // As stored: absolute, or relative to the installation root.
    const QString &BkgFile() const { return m_bkgFile; }
    int Bkg() const { return m_bkg; }
    bool AskDupl() const { return m_askDupl; }
    bool ZipEmail() const { return m_zipEmail; }
    bool ConfPost() const { return m_confPost; }
    bool ConfDel() const { return m_confDel; }
    bool SepThousand() const { return m_sepThousand; }
    bool GenerovatProtokol() const { return m_generovatProtokol; }
    bool ModalPreview() const { return m_modalPreview; }
    // 1: F2 enters editing of the field; 0: F2 switches the new-records mode.
    int InterfaceMode() const { return m_interfaceMode; }
    // Seconds.
    int TiToEd() const { return m_tiToEd; }
    int TiToAb() const { return m_tiToAb; }
    bool TiEdEn() const { return m_tiEdEn; }
    bool V1000() const { return m_v1000; }
    const QString &DirIE() const { return m_dirIE; }

    // --- setters: each stores the value and notifies only when it changed -----------------------
    void SetToolBarsVisible(bool funkce, bool agendy, bool navigator);
    void SetPrinterIndex(int index);
    // Creates the folder with its missing parents first; EInOutError "Nelze vytvořit adresář"
    // for an empty name or a folder that cannot be made (the value then stays).
    void SetDirZaloh(const QString &folder);
    void SetclRForm(const QColor &color);
    void SetclRGrid(const QColor &color);
    void SetclRCalc(const QColor &color);
    void SetclRLkp(const QColor &color);
    void SetclRSel(const QColor &color);
    void SetHints(bool on);
    void SetBkgFile(const QString &fileName);
    void SetBkg(int mode);
    void SetAskDupl(bool on);
    void SetZipEmail(bool on);
    void SetConfPost(bool on);
    void SetConfDel(bool on);
    void SetSepThousand(bool on);
    void SetGenerovatProtokol(bool on);
    void SetModalPreview(bool on);
    void SetInterfaceMode(int mode);
    void SetTiToEd(int seconds);
    void SetTiToAb(int seconds);
    void SetTiEdEn(bool on);
    void SetV1000(bool on);
    void SetDirIE(const QString &folder);

signals:
    void Changed(TUserSettings::TSetting setting);

private:
    template <class T> void Assign(T &member, const T &value, TSetting setting);

    bool m_tbFunkce = true;
    bool m_tbAgendy = true;
    bool m_tbNavigator = true;
    int m_printerIndex = -1;
    QString m_dirZaloh;
    QColor m_clRForm = QColor(0xF0, 0xF0, 0xF0);
    QColor m_clRGrid = QColor(Qt::white);
    QColor m_clRCalc = QColor(0x00, 0x00, 0x80);
    QColor m_clRLkp = QColor(Qt::blue);
    QColor m_clRSel = QColor(Qt::yellow);
    bool m_hints = true;
    QString m_bkgFile;
    int m_bkg = bkgTiled;
    bool m_askDupl = true;
    bool m_zipEmail = true;
    bool m_confPost = true;
    bool m_confDel = true;
    bool m_sepThousand = true;
    bool m_generovatProtokol = false;
    bool m_modalPreview = false;
    int m_interfaceMode = 1;
    int m_tiToEd = 60;
    int m_tiToAb = 60;
    bool m_tiEdEn = true;
    bool m_v1000 = true;
    QString m_dirIE;
};

// The defaults that depend on the installation: the default background picture, the backup
// and the export folders (empty without an application object).
QString DefaultBkgFile();
QString DefaultDirZaloh();
QString DefaultDirIE();
