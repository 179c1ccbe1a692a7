#pragma once
// TBrowseFolder: the folder-choosing dialog (a QFileDialog for folders only, shown through
// DialogService so that tests drive it), and BrowseForFolder, the one-call form of it.
//
//   QString folder = lastFolder;                       // a trailing "/" is dropped ("/" stays)
//   if (BrowseForFolder("Vyberte adresář", folder, true, this)) use(folder);
//
// The dialog opens on Directory when that is an existing folder, placed centred over the
// active window with its top a quarter of that window's height below the window's top. It may
// carry one button of its own (a push button or a check box) and a status line with the
// selected path shortened to 35 characters.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class QAbstractButton;
class QFileDialog;
class QLabel;
class QWidget;

enum TBrowseInfoFlag {
    bfFileSysDirsOnly = 0x1,
    bfDontGoBelowDomain = 0x2,
    bfStatusText = 0x4,
    bfFileSysAncestors = 0x8,
    bfBrowseForComputer = 0x10,
    bfBrowseForPrinter = 0x20,
};
enum TCustomButtonType { btPushButton, btCheckBox };
// Roots of the tree; foDesktopExpanded restricts nothing. The others open on the matching
// standard folder of the user where one exists.
enum TSHFolders {
    foDesktop,
    foDesktopExpanded,
    foPrograms,
    foControlPanel,
    foPrinters,
    foPersonal,
    foFavorites,
    foStartup,
    foRecent,
    foSendto,
    foRecycleBin,
    foStartMenu,
    foDesktopDirectory,
    foMyComputer,
    foNetwork,
    foNetworkNeighborhood,
    foFonts,
    foTemplates
};

// A path for the status line: at most 35 characters stay whole; a longer one of at least three
// parts gets "..." for its second part, then loses the parts after "..." while it is longer
// than 35 and more than three parts remain.
QString ShortenStatusPath(const QString &path);

class TBrowseFolder : public QObject {
public:
    explicit TBrowseFolder(QObject *owner = nullptr);
    ~TBrowseFolder() override;

    QString Directory;
    QString Title;
    unsigned Flags = bfFileSysDirsOnly | bfStatusText;
    bool ShowPathInStatusArea = false;
    TSHFolders RootFolder = foDesktopExpanded;
    bool CustomButtonVisible = false;
    TCustomButtonType CustomButtonType = btPushButton;
    bool CustomButtonChecked = false;
    bool SyncCustomButton = false;
    // The owner window; else the owner component when it is a widget, else the active window.
    QPointer<QWidget> OwnerWindow;

    bool CustomButtonEnabled() const { return m_customButtonEnabled; }
    void SetCustomButtonEnabled(bool enabled);
    const QString &CustomButtonCaption() const { return m_customButtonCaption; }
    void SetCustomButtonCaption(const QString &caption);
    int CustomButtonWidth() const { return m_customButtonWidth; }
    // A value <= 0 is stored as 75.
    void SetCustomButtonWidth(int width);

    std::function<void(TBrowseFolder *, QFileDialog *)> OnInitialized;
    std::function<void(TBrowseFolder *, QFileDialog *, const QString &directory)> OnSelectionChanged;
    std::function<void(TBrowseFolder *, QFileDialog *)> OnCustomButtonClick;

    // The dialog while it is shown, else null.
    QFileDialog *DialogHandle() const { return m_dialog; }
    // The path of the current selection while shown.
    const QString &SelectedPath() const { return m_selected; }

    // Shows the dialog modally; true with Directory the chosen folder, false on Cancel.
    bool Execute();

private:
    void SelectionChanged(const QString &path);

    bool m_customButtonEnabled = true;
    QString m_customButtonCaption;
    int m_customButtonWidth = 75;
    QPointer<QFileDialog> m_dialog;
    QPointer<QAbstractButton> m_customButton;
    QPointer<QLabel> m_status;
    QString m_selected;
};

// Lets the user choose a folder, starting at folder (without its trailing "/"). True with
// folder the choice; false on Cancel with folder empty. belowDomain is kept for callers; a
// local file system has no domains. form, when given, comes back to the front afterwards.
bool BrowseForFolder(const QString &title, QString &folder, bool belowDomain, QWidget *form = nullptr);
