#pragma once
// TfmNastPrg ("Nastavení programu"): the program-wide settings of the main window, the backup
// folder and interval, the common colours and the background picture, and on the data-sharing
// page the shared data folder with a live tree of the sessions logged on to the shared data.
//
// Colours and the background apply at once; the shared folder at once when chosen (only the
// system user "Správce" may change it, and delete sessions); the environment page when the
// dialog closes. Every value of the environment page is checked before any is applied: a
// number that is not one is reported, its edit gets the focus and the dialog stays open with
// nothing applied.
//
// The histories of the shared folders, backup folders and background pictures are kept in the
// installation's parameters file ("Params.THistNetFileDir", ...).

#include "forms/FormAbs.h"
#include "system/UserParams.h"

#include <QtCore/QPointer>

#include <array>

#include <memory>

namespace Ui {
class fmNastPrg;
}
class QAction;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The histories of the dialog, in the installation's parameters file.
class TProgramHist : public TQParametrHist {
public:
    QString IniFileName() const override;
};
class THistNetFileDir : public TProgramHist {
public:
    QString Name() const override { return QStringLiteral("THistNetFileDir"); }
};
class THistZalohyDir : public TProgramHist {
public:
    QString Name() const override { return QStringLiteral("THistZalohyDir"); }
};
class THistBkgFaceFile : public TProgramHist {
public:
    QString Name() const override { return QStringLiteral("THistBkgFaceFile"); }
};

class TfmNastPrg : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmNastPrg(QWidget *parent = nullptr);
    ~TfmNastPrg() override;

    // Fills the pages and activates one: -1 the page of the last closing, 0 sharing,
    // 1 environment, 2 appearance.
    void Fill(int page);

    // --- sharing ----------------------------------------------------------------------------------
    // Applies the folder chosen in the combo (see the header comment); true when it changed.
    bool ApplySharedFolder();
    void btProchazetSdileneClick();
    void RefreshSessions();
    void miSessionSmazatClick();
    QTreeWidget *twSession() const;
    QAction *miSessionSmazat() const { return m_smazat; }

    // --- environment ------------------------------------------------------------------------------
    void ckProstrediZakladniNastaveniClick();
    bool ProstrediIsBasic() const;
    // Checks the numbers of the page; false after the message (the edit has the focus).
    bool CheckProstredi();
    void ApplyProstredi();

    // --- appearance -------------------------------------------------------------------------------
    void ckVzhledZakladniNastaveniClick();
    void SetBkgMode(int mode);
    int BkgMode() const;
    // The placement the buttons choose (1 tiled, 2 centred, 3 stretched), whether the picture
    // is on or not.
    int PictureMode() const;
    void btPouzitBkgFaceClick();

    void AccessChanged() override;
    bool CloseQuery() override;
    int GetDefaultLeft() const override;
    int GetDefaultTop() const override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

    // A control of the dialog by its name.
    template <class T> T *Control(const char *name) const {
        return findChild<T *>(QString::fromLatin1(name));
    }

protected:
    void SetupDesign() override;
    void FormDestroy() override;

private:
    struct TProstredi {
        QString dir, interval, timeToEdit, timeToAbort;
        bool imNew, hints, sep, protokol, modal, dupl, zip, confDel, confPost, timeLimits;
    };
    TProstredi ProstrediValues() const;
    void SetProstredi(const TProstredi &values);
    void UpdateProstrediBasic();
    void FillSdileni();
    void UpdateSharingStatus();
    void FillProstredi();
    void FillVzhled();
    void UpdateVzhled();
    void ChangeColor(int which);
    void btProchazetZalDirClick();
    void btProchazetBkgFaceFileClick();
    void DisableAllControls();

    std::unique_ptr<Ui::fmNastPrg> m_ui;
    THistNetFileDir m_histNet;
    THistZalohyDir m_histZalohy;
    THistBkgFaceFile m_histBkg;
    QMenu *m_pmSession = nullptr;
    QAction *m_obnovit = nullptr;
    QAction *m_smazat = nullptr;
    QTimer *m_timer = nullptr;
    int m_activePage = 0;
    bool m_filling = false;
    bool m_hasRight = true;
    TProstredi m_rememberedProstredi{};
    std::array<QColor, 5> m_rememberedColors;
    int m_rememberedMode = 0;
};

// Opens the dialog on the page (see Fill), modally, and releases it.
void ZobrazNastaveniProgramu(int page);
