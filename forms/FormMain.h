#pragma once
// TfmMain: the one main window of the program, from start-up to shutdown. A window of the form
// family (its placement and settings live in the user's settings file, section "Main") holding
// the frame of the program: a QMainWindow (FormMain.ui) with the menu bar mmMain, the three
// dockable tool bars tbFunkce, tbAgendy and tbNavigator, the status bar sbMain and the workspace
// with the background picture. It is the forms host while it lives: every window finds the
// workspace, the program-wide settings (TUserSettings), the user and the rights through it; what
// the other subsystems supply (maintenance, reports, the program's dialogs) comes through their
// providers (forms/FormsProviders.h, system/SystemProviders.h).
//
// The menus and tool buttons of the program's commands are named actions here; what enables
// them and what they do is the command table of forms/MainCommands. The window menu (Okno) and
// its arrangement commands are the main window's own.
//
// Tool-bar positions are stored with Qt's own main-window state (QMainWindow::saveState,
// base64 in the key "Panely" of the section); a state that does not parse gives the default
// row of the three bars.

#include "forms/FormAbs.h"
#include "forms/FormsHost.h"

#include "platform/core/TDateTime.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class TDBNavigator97;
class TDataSource;
class TReportDesignerDialog;
class TFMainStatusBar;
class TMainWorkspace;
class TfmAbsDb;
class TfmAbsMdiData;

namespace Ui {
class fmMain;
}

class TfmMain : public TfmAbs, public TFormsHost {
    Q_OBJECT
public:
    static constexpr int HelpContext = -1040;
    // Becomes the forms host at once (the previous host comes back when it goes).
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    // --- components -------------------------------------------------------------------------------
    QMainWindow *Frame() const { return m_frame; }
    QMenuBar *mmMain() const;
    QToolBar *tbFunkce() const;
    QToolBar *tbAgendy() const;
    QToolBar *tbNavigator() const;
    TFMainStatusBar *sbMain() const;
    TMainWorkspace *MainWorkspace() const;
    TDBNavigator97 *DBNavigator971() const { return m_navigator; }
    // An action of the menus or tool bars by its name; null when there is none.
    QAction *Action(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    // The report designer dialog through which every run previews, prints and designs its
    // template.
    TReportDesignerDialog *ReportDesignerDialog1() const { return m_reportDesigner; }

    // --- the host -----------------------------------------------------------------------------------
    void RefreshWindowMenu() override { AktualizujMenuOkno(); }
    void RefreshMenus() override { AktualizujMenu(); }
    void SetActiveDataSource(TDataSource *) override { AktualizujNavigator(); }
    void SettingChanged(TUserSettings::TSetting setting) override;
    void SaveUserSettings() override { UlozNastaveni(); }

    // --- the window ---------------------------------------------------------------------------------
    bool CanCloseByEsc() const override { return true; }
    void SetFormColor(const QColor &color) override;
    int GetDefaultTop() const override;
    int GetDefaultLeft() const override;
    int GetDefaultWidth() const override;
    int GetDefaultHeight() const override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    QString GetUserIniFileName() const override;
    void AccessChanged() override;
    void CompanyChanged() override;
    void SettingsChanged() override { AktualizujMenu(); }
    void UpdateVariantTexts() override;
    QRect PlacementArea() const override;
    // The frame, title bar included, fits on the screen's available area: the client is made
    // smaller by the window system's decoration and placed so that the frame lies inside.
    void KeepOnScreen() override;
    // What the window system draws around the client (title bar and borders); nothing until
    // the window is shown under a window manager.
    virtual QSize WindowDecoration() const;

    // --- services of the main window ----------------------------------------------------------------
    void AktualizujMenu();
    void AktualizujMenuOkno();
    void AktualizujNavigator();
    void AktualizujStatusBar();
    TfmAbsDb *AktivniDataForm() const;
    TfmAbs *AktivniForm() const;
    int PocetOtevrenych(const QMetaObject &cls) const;
    int PocetOtevrenychDat() const;
    int PocetAgend(const QString &prefix) const;
    // Closes the windows of the workspace of the class, the last opened first, and stops at the
    // first that refuses (Storno, a refused save); whether every one of them closed.
    bool ZavriFormulare(const QMetaObject &cls);
    bool ZavriDatoveFormulare();
    void ZavriNahledy();
    bool UlozRozpracovane(const QString &text);
    void ObnovVsechnyFormulare();
    void VychoziPolohaLisit();
    void PrivestDoPopredi();
    void NastavTitulek();
    void NactiNastaveniPanelu();
    void UlozNastaveniPanelu();
    void UlozNastaveni();
    void PouzijPotvrzovani();
    void SetLookupActive(bool on) { SetLookupMode(on); }
    TDataSource *NavigatorSource() const;
    void NastavTiskarnu(int index);
    struct TOkrajeTiskarny {
        int Left = 10, Top = 10, Right = 10, Bottom = 10;
        bool UmiKopie = true;
        int MensiFormat = 1;
    };
    // Section "Tiskarna <name>" of the user's settings file; UmiKopie defaults to what the
    // printer's driver reports, the rest as the fields' defaults.
    TOkrajeTiskarny NactiOkrajeTiskarny(const QString &printerName) const;
    void UlozOkrajeTiskarny(const QString &printerName, const TOkrajeTiskarny &okraje);
    struct TRozsahTisku {
        TDateTime DatumOd, DatumDo;
        bool OdNastaveno = false, DoNastaveno = false;
    };
    TRozsahTisku LoadRozsahTisku() const;
    void SaveRozsahTisku(const QString &from, const QString &to);
    QString AktualniUzivatel() const;
    bool ModalniNahled() const { return Settings().ModalPreview(); }
    // The program's help file, set again for every unit and variant.
    const QString &HelpFile() const { return m_helpFile; }
    bool ClosingAfterBackup() const { return m_closingAfterBackup; }
    // The background file in use, resolved against the installation root.
    const QString &BkgFileResolved() const { return m_bkgResolved; }
    // The background file resolved against the installation root.
    static QString ResolveBkgFile(const QString &fileName, const QString &root);

    // --- the StartUp section and closing -------------------------------------------------------------
    // The program's main window (the forms host when it is one); null when there is none.
    static TfmMain *Instance();
    // Rewrites the section "StartUp": a key with value 1 per open window that asks to be
    // remembered (named by its class), "Active" the active child's class, "FirmaId" the open
    // unit (deleted without one); each window saves its settings first.
    void ZapisStartUp(TExIniFile &ini);
    // The same into the logged-on user's settings file, flushed to disk. A file that cannot be
    // written is logged and told (TIniFailuresOnce), never raised.
    void ZapisStartUpDoSouboru();
    // Asks every window of the workspace, the last opened first, whether it may close
    // (MayClose); the first that refuses stops the asking. Nothing closes here.
    bool ZeptejSeFormularu();
    // The desktop session ends: every window is asked as at the program's end and, when all of
    // them agree, the StartUp section and the settings are written; false (the session's end
    // is to be cancelled) when a window refuses, or when a window edits a record and the
    // session lets nobody be asked (interakce false). The program itself goes on: the session
    // ends it afterwards, or not at all.
    bool KonecRelace(bool interakce);
    // The close query: with the right to back up, when the backup interval of a unit of this
    // station has run out, offers the backup (Yes backs up and closes afterwards, No closes,
    // Cancel stays).
    bool MuzeSkoncit();

    // --- dialogs and openers ------------------------------------------------------------------------
    void ZobrazNastaveniProgramu(int page);
    void ZobrazFirmy();
    void ZobrazMapu();
    void ZobrazUzivatele();
    void ZobrazSestavy();
    void SpustUdrzbu();
    void SpustZalohovani(bool closeAfter);
    bool SpustObnovu();
    void Kalkulacka();
    void ZobrazNapovedu();

    // --- window menu commands -----------------------------------------------------------------------
    void miXTileVertClick();
    void miXTileHorzClick();
    void miXTileCascClick();
    void miXZakladniVelikostClick();
    void miXPanelyVseClick();
    void SetViewModeOfActive(int mode);

    // The installation root (default: the application object's root folder).
    std::function<QString()> InstallRoot;
    // Whether the start-up sequence suppresses menu updates.
    bool SuppressMenuUpdates = false;
    // Whether this is an internal build (the 800 x 573 command).
    bool InternalBuild = false;

protected:
    // The window manager tells its decoration only after the window is mapped (it moves the
    // window then): the placement is fitted again once it is known.
    void moveEvent(QMoveEvent *event) override;
    void SetupDesign() override;
    void closeEvent(QCloseEvent *event) override;
    void FormCreate() override;
    void FormDestroy() override;

private:
    void ConnectActions();
    void ApplyToolBarVisibility();
    // The tool bars' positions stored in the section; false when none are stored or they do
    // not parse.
    bool RestorePanely(TExIniFile &ini);
    void ToggleToolBar(QToolBar *bar);
    void LoadBackground();
    // The list of the workspace's windows at the end of the window menu.
    void FillWindowList();
    void FillToolsMenu();
    QString SectionKeyPanely() const;
    QString MainIniFile() const;

    std::unique_ptr<Ui::fmMain> m_ui;
    QMainWindow *m_frame = nullptr;
    TDBNavigator97 *m_navigator = nullptr;
    TReportDesignerDialog *m_reportDesigner = nullptr;
    std::vector<QAction *> m_windowList;
    TFormsHost *m_previousHost = nullptr;
    QString m_bkgResolved;
    QString m_helpFile;
    bool m_constructed = false;
    bool m_closingAfterBackup = false;
    bool m_applyingBars = false;
    // The decoration the placement was last fitted with.
    QSize m_fittedDecoration;
};
